/*
 * Checks the picture window's decisions with fixed inputs. It covers the whole set of enabled
 * buttons per mode and refinement, the status and hint texts, and frame delay deadlines. It also
 * covers window fitting on a 1024-wide work area, picture placement and scroll steps, the
 * reduction table, and the pictures BuildDisplayPicture returns. The expected numbers are worked
 * out by hand from the formulas, so a changed constant or a changed order of steps shows up here.
 */
#include "viewers/picture/uPictureView.h"

#include <gtest/gtest.h>

#include <set>

#include "imaging/PictureTestUtil.h"
#include "imaging/uGraphic.h"

namespace {
// Every tag of the button enum, so EnabledIn sees the whole panel.
const int kTags[] = {pbQuit,   pbAbout, pbFullScreen, pbZoom, pbDoc,  pbPrint, pbSave,
                     pbEncode, pbCopy,  pbTweak,      pbStop, pbNext, pbDelay, pbLoop};

// Returning the set lets a test compare whole sets, which catches a button wrongly switched on as
// well as one that is missing.
std::set<int> EnabledIn(const tStatusInput& s) {
  std::set<int> on;
  for (int tag : kTags)
    if (PictureButtonEnabled(tag, s)) on.insert(tag);
  return on;
}
}  // namespace

TEST(PictureStatus, EachModeEnablesItsButtons) {
  const std::set<int> commands = {pbQuit,  pbAbout, pbFullScreen, pbZoom, pbDoc,
                                  pbPrint, pbSave,  pbEncode,     pbCopy, pbTweak};
  tStatusInput s;
  // Two frames let Loop pass its refinement in psDone. The other fields keep their defaults, and
  // these turn nothing off.
  s.FrameCount = 2;
  s.Mode = psDecoding;
  EXPECT_EQ(EnabledIn(s), (std::set<int>{pbQuit, pbStop}));
  s.Mode = psDelay;
  EXPECT_EQ(EnabledIn(s), (std::set<int>{pbQuit, pbStop, pbDelay}));
  s.Mode = psHeld;
  EXPECT_EQ(EnabledIn(s), (std::set<int>{pbQuit, pbStop, pbNext}));
  s.Mode = psPaused;
  auto paused = commands;
  paused.insert(pbNext);
  EXPECT_EQ(EnabledIn(s), paused);
  s.Mode = psDone;
  auto done = commands;
  done.insert(pbLoop);
  EXPECT_EQ(EnabledIn(s), done);
}

// The changes accumulate: each check runs with every earlier field change still in place.
TEST(PictureStatus, RefinementsOfEnabledButtons) {
  tStatusInput s;
  s.Mode = psDone;
  s.FrameCount = 1;  // a single picture: nothing to loop
  EXPECT_FALSE(PictureButtonEnabled(pbLoop, s));
  s.CanZoom = false;
  EXPECT_FALSE(PictureButtonEnabled(pbZoom, s));
  s.NoFile = true;
  EXPECT_FALSE(PictureButtonEnabled(pbEncode, s));
  EXPECT_TRUE(PictureButtonEnabled(pbSave, s));
  s.HasDecoder = false;
  EXPECT_FALSE(PictureButtonEnabled(pbDoc, s));
  EXPECT_FALSE(PictureButtonEnabled(pbTweak, s));
  // Refinements never switch on a button that the mode leaves off.
  s = tStatusInput{};
  // The default mode is psDecoding, so Loop stays off even with five frames.
  s.FrameCount = 5;
  EXPECT_FALSE(PictureButtonEnabled(pbLoop, s));
  // Modes 0 to 2 (decoding, paused, done) show the headline; delay and held do not.
  for (int mode : {0, 1, 2, 3, 4}) EXPECT_EQ(StatusShowsHeadline(mode), mode <= 2);
}

TEST(PictureStatus, NothingActsOnAPictureThatWasNeverDrawn) {
  tStatusInput s;
  s.Mode = psDone;
  // About falls to the default case of both switches, so it stays on whenever the mode allows
  // commands.
  s.FrameCount = 0;
  s.NoPicture = true;
  // Details tells why; the file itself can still be encoded; nothing works on the blank picture.
  EXPECT_EQ(EnabledIn(s), (std::set<int>{pbQuit, pbAbout, pbDoc, pbEncode}));
  s.NoPicture = false;
  // With one frame every command is on except Loop, which needs two.
  s.FrameCount = 1;
  EXPECT_EQ(EnabledIn(s), (std::set<int>{pbQuit, pbAbout, pbFullScreen, pbZoom, pbDoc, pbPrint,
                                         pbSave, pbEncode, pbCopy, pbTweak}));
}

TEST(PictureStatus, AnErrorLeadsTheStatusText) {
  EXPECT_EQ(PictureStatusText("32x32 PNG", ""), "32x32 PNG");
  EXPECT_EQ(PictureStatusText("32x32 PNG", "File damaged at 90"), "File damaged at 90 - 32x32 PNG");
}

TEST(PictureStatus, DetailsHintMentionsCommentsOnce) {
  EXPECT_EQ(DocHintWithComments("Details"), "Details and comments");
  EXPECT_EQ(DocHintWithComments("Details and comments"), "Details and comments");
}

TEST(FrameDelay, ZeroWaitsATenthAndInputWaitsForNext) {
  // tick is 1 / (100 x 86400) days. In the rows, no input with 0 gives the default of 10, input
  // with 0 waits for Next, and input with a delay still runs the timer.
  const double now = 40000.5, tick = 1.0 / 8640000.0;  // a hundredth of a second in days
  struct {
    bool input;
    uint32_t delay;
    bool waits;
    double hundredths;
  } table[] = {{false, 0, false, 10},
               {false, 7, false, 7},
               {true, 0, true, 0},
               {true, 25, false, 25},
               {false, 500, false, 500}};
  for (auto& t : table) {
    tDelayStep step = FrameDelayStep(t.input, t.delay, now);
    EXPECT_EQ(step.WaitForNext, t.waits) << t.delay;
    if (!t.waits) {
      EXPECT_NEAR(step.Deadline - now, t.hundredths * tick, 1e-9) << t.delay;
      EXPECT_FALSE(DelayOver(now, step.Deadline, false));
      EXPECT_TRUE(DelayOver(now, step.Deadline, true));
      // A deadline equal to now is already over, because the test is now >= deadline.
      EXPECT_TRUE(DelayOver(step.Deadline, step.Deadline, false));
    }
  }
}

namespace {
tFitMetrics Screen1024(int w, int h) {
  tFitMetrics m;
  m.DisplayWidth = w;
  m.DisplayHeight = h;
  m.PanelWidth = 600;
  m.PanelHeight = 44;
  m.StatusHeight = 19;
  m.WorkWidth = 1024;
  // This is 757 high. With FrameHeight 34 the client may be at most 723 high, and 1024 - 8 = 1016
  // wide.
  m.WorkHeight = 768 - 30 + 19;  // full-screen client height with the caption
  m.FrameWidth = 8;
  m.FrameHeight = 34;
  m.VScrollWidth = 16;
  m.HScrollHeight = 16;
  return m;
}
}  // namespace

TEST(FitToScreen, SmallPicturesGetRoomForButtonsAndTheLeastHeight) {
  tFitResult r = FitToScreen(Screen1024(50, 40));
  EXPECT_EQ(r.ClientWidth, 602);                 // the button panel, not the picture
  EXPECT_EQ(r.ClientHeight, 130 + 44 + 19 + 2);  // at least 130 for the picture
  EXPECT_FALSE(r.Centred);
  // Here the picture is wider than the panel, so the width is 700 + 2, and 300 is more than 130.
  r = FitToScreen(Screen1024(700, 300));
  EXPECT_EQ(r.ClientWidth, 702);
  EXPECT_EQ(r.ClientHeight, 300 + 44 + 19 + 2);
}

TEST(FitToScreen, LargePicturesFillTheWorkAreaWithBothScrollBars) {
  // 4065 high is over 723, so the vertical bar joins the width. The width of 5018 is over 1016,
  // which brings in the horizontal bar; both sides are then clamped.
  tFitMetrics m = Screen1024(5000, 4000);
  tFitResult r = FitToScreen(m);
  EXPECT_EQ(r.ClientWidth, m.WorkWidth - m.FrameWidth);
  // The whole window, caption and frame included, stays within the work area.
  EXPECT_EQ(r.ClientHeight + m.FrameHeight, m.WorkHeight);
  // Too high only: the vertical bar's width joins the wanted width, which still fits.
  m = Screen1024(600, 4000);
  r = FitToScreen(m);
  EXPECT_EQ(r.ClientWidth, 602 + 16);
  // Too wide only: the horizontal bar's height joins the wanted height.
  m = Screen1024(4000, 200);
  r = FitToScreen(m);
  EXPECT_EQ(r.ClientHeight, 200 + 44 + 19 + 2 + 16);
  // The box border adds 2 to both wanted sides: 283.
  m.ScrollBoxBorder = true;
  EXPECT_EQ(FitToScreen(m).ClientHeight, 200 + 44 + 19 + 2 + 2 + 16);
}

TEST(FitToScreen, CentresWhenTheSettingAsks) {
  // The client is 602 x 365, so Left = (1024 - 610) / 2 = 207 and Top = (757 - 399) / 2 = 179.
  tFitMetrics m = Screen1024(400, 300);
  m.WindowPlacement = 1;
  tFitResult r = FitToScreen(m);
  EXPECT_TRUE(r.Centred);
  EXPECT_EQ(r.Left, (m.WorkWidth - (r.ClientWidth + m.FrameWidth)) / 2);
  EXPECT_EQ(r.Top, (m.WorkHeight - (r.ClientHeight + m.FrameHeight)) / 2);
}

TEST(PictureLayout, CentresSmallPicturesAndStepsLargeOnes) {
  EXPECT_EQ(ScrollIncrement(100, 100), 1);
  EXPECT_EQ(ScrollIncrement(132, 100), 1);  // 32 outside
  EXPECT_EQ(ScrollIncrement(133, 100), 2);  // 33 outside: (33 + 31) / 32
  EXPECT_EQ(ScrollIncrement(4100, 100), 125);
  tLayoutMetrics m;
  m.DisplayWidth = 200;
  m.DisplayHeight = 100;
  m.ClientWidth = 602;
  m.ClientHeight = 195;
  m.PanelHeight = 44;
  m.StatusHeight = 19;
  m.VScrollWidth = m.HScrollHeight = 16;
  m.BoxClientWidth = 602;
  m.BoxClientHeight = 130;
  tViewLayout v = LayoutPicture(m);
  EXPECT_EQ(v.PaintWidth, 602);
  EXPECT_EQ(v.PaintHeight, 195);
  // The spare width 602 - 200 = 402 is more than 16 + 2, so it is halved.
  EXPECT_EQ(v.OriginX, 201);
  EXPECT_EQ(v.OriginY, 15);  // (195 - 44 - 19 - 2 - 100) / 2
  EXPECT_EQ(v.RangeX, 200);
  EXPECT_EQ(v.IncrementX, 1);
  // Within a scroll bar's width of filling: drawn at the corner.
  m.DisplayWidth = 602 - 18;
  // A spare width of 18 is not more than 16 + 2, so the picture is not centred.
  EXPECT_EQ(LayoutPicture(m).OriginX, 0);
  m.DisplayWidth = 3000;
  m.DisplayHeight = 2000;
  v = LayoutPicture(m);
  EXPECT_EQ(v.PaintWidth, 3000);
  EXPECT_EQ(v.PaintHeight, 2000);
  EXPECT_EQ(v.OriginX, 0);
  EXPECT_EQ(v.OriginY, 0);
  // (2398 + 31) / 32 = 75 and (1870 + 31) / 32 = 59, measured against the scroll box's client
  // extent, not the form's.
  EXPECT_EQ(v.IncrementX, (3000 - 602 + 31) / 32);
  EXPECT_EQ(v.IncrementY, (2000 - 130 + 31) / 32);
}

TEST(ScreenColours, PaletteScreensGetTheirReduction) {
  // A 16-bit screen needs nothing because it has 9 bits or more. A 4-bit screen dithers to 16
  // whatever the options. A 1-bit screen gets nothing, and a picture no deeper than the screen is
  // left alone.
  struct {
    int screen, picture;
    uint16_t options;
    tScreenReduction want;
  } table[] = {{24, 24, 0, srNone},
               {32, 8, 0, srNone},
               {16, 24, 0, srNone},
               {8, 24, 0, srOnePass256},
               {8, 24, goHighQuality, srOptimal256},
               {8, 8, goHighQuality, srNone},
               {8, 4, 0, srNone},
               {4, 24, 0, srDither16},
               {4, 8, goHighQuality, srDither16},
               {4, 4, 0, srNone},
               {1, 24, 0, srNone}};
  for (auto& t : table)
    EXPECT_EQ(ScreenReductionFor(t.screen, t.picture, t.options), t.want)
        << t.screen << " " << t.picture;
}

TEST(DisplayPicture, TrueColourOnTrueColourScreensIsShownAsItIs) {
  // The default request asks for a 24-bit screen, square pixels, no turn and an unchanged size, so
  // every step is skipped.
  auto pic = pictest::Pattern(40, 30, 24);
  tDisplayRequest r;
  r.DisplayWidth = 40;
  r.DisplayHeight = 30;
  r.PictureBits = 24;
  EXPECT_EQ(BuildDisplayPicture(*pic, r), nullptr);
}

TEST(DisplayPicture, EightAndFourBitScreensGetPalettePictures) {
  auto pic = pictest::Pattern(40, 30, 24);
  tDisplayRequest r;
  r.DisplayWidth = 40;
  r.DisplayHeight = 30;
  r.PictureBits = 24;
  // Both the one-pass and the high-quality quantizer must give an 8-bit picture of the same width.
  for (uint16_t options : {uint16_t(0), goHighQuality}) {
    r.ScreenBits = 8;
    r.Options = options;
    auto shown = BuildDisplayPicture(*pic, r);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->BitCount(), 8);
    EXPECT_LE(shown->PaletteEntries(), 256);
    EXPECT_EQ(shown->Width(), 40);
  }
  r.ScreenBits = 4;
  auto shown = BuildDisplayPicture(*pic, r);
  ASSERT_NE(shown, nullptr);
  // The 16 standard colours: no index past 15.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_LT(pictest::Pixel(*shown, x, y), 16u);
  // The decoder's picture is never changed.
  auto again = pictest::Pattern(40, 30, 24);
  // The input is compared against a fresh pattern with the same arguments, which shows the
  // reductions left it unaltered.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(pictest::Pixel(*pic, x, y), pictest::Pixel(*again, x, y));
}

TEST(DisplayPicture, AspectAndRotationGiveTheDisplaySize) {
  // Aspect 6:5 stretches the 20 rows to the display's 24. PictureBits 8 on the default 24-bit
  // screen adds no reduction.
  auto pic = pictest::Pattern(32, 20, 8);
  tDisplayRequest r;
  r.AspectX = 6;
  r.AspectY = 5;
  r.DisplayWidth = 32;
  r.DisplayHeight = 24;
  r.PictureBits = 8;
  auto shown = BuildDisplayPicture(*pic, r);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 32);
  EXPECT_EQ(shown->Height(), 24);
  r.Rotation = 1;
  // A quarter turn swaps the wanted size to 24 x 32, so the turned 20 x 32 picture is resized to
  // that.
  shown = BuildDisplayPicture(*pic, r);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 24);
  EXPECT_EQ(shown->Height(), 32);
  // Square pixels turned a quarter: the sides swap and nothing is stretched.
  r.AspectX = r.AspectY = 1;
  r.DisplayWidth = 32;
  r.DisplayHeight = 20;
  shown = BuildDisplayPicture(*pic, r);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 20);
  EXPECT_EQ(shown->Height(), 32);
  // A clockwise quarter turn carries the top-left pixel to the top-right, x = 19 in a 20-wide
  // picture.
  EXPECT_EQ(pictest::Pixel(*shown, 19, 0), pictest::Pixel(*pic, 0, 0));
}
