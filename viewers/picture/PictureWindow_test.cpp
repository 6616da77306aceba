// Picture windows driven by their messages under the real window system: every format of the
// independent test files decoded to the end with the status showing its headline, an animation
// running its frames, a picture larger than the screen fitted, palette screens, and a close
// during decoding that stops the decoder.
#include "viewers/picture/PictureWindow.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "foundation/DialogDriver_test.h"
#include "foundation/uFiles.h"
#include "foundation/uSectionMemoryWin.h"
#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "imaging/formats/gJPG.h"
#include "imaging/formats/gWMFWin.h"
#include "imaging/uGraphic.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "viewers/picture/PictureCompanions.h"
#include "viewers/picture/TweakForm.h"

namespace {
struct Formats {
  Formats() {
    InstallMetafileReader();
    RegisterAllFormats();
  }
} formats;

using dialogtest::PumpUntil;

// The picture window opened last.
TPictureWindow* LastPictureWindow() {
  for (auto it = Screen.Forms.rbegin(); it != Screen.Forms.rend(); ++it)
    if (auto* w = dynamic_cast<TPictureWindow*>(*it)) return w;
  return nullptr;
}

int PictureWindowCount() {
  int n = 0;
  for (TForm* f : Screen.Forms) n += dynamic_cast<TPictureWindow*>(f) != nullptr;
  return n;
}

TPictureWindow* Open(const std::string& path) {
  std::unique_ptr<TStream> file = OpenFileStream(path);
  if (!file) return nullptr;
  auto stream = std::make_unique<tBuffStream>(path, std::move(file), false);
  if (!OpenPictureWindow(nullptr, stream.get(), 0)) return nullptr;
  stream.release();
  return LastPictureWindow();
}

bool Decoded(TPictureWindow* w) {
  return w->StatusMode == psDone && w->Decoder && !w->Decoder->Busy;
}

void CloseAndWait(TPictureWindow* w) {
  const int before = PictureWindowCount();
  w->Close();
  EXPECT_TRUE(PumpUntil([&] { return PictureWindowCount() < before; }));
}

std::string Data(const char* relative) { return testsupport::TestData(relative).string(); }
}  // namespace

class PictureWindowFormats : public testing::TestWithParam<const char*> {};

TEST_P(PictureWindowFormats, DecodesToTheEndWithItsHeadline) {
  TPictureWindow* w = Open(Data(GetParam()));
  ASSERT_NE(w, nullptr) << GetParam();
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); })) << GetParam();
  EXPECT_EQ(w->Decoder->ErrorCode, 0) << GetParam();
  EXPECT_GE(w->FrameCount, 1);
  ASSERT_TRUE(w->Display && !w->Display->Empty());
  EXPECT_EQ(w->Display->Width(), w->Decoder->DisplayWidth);
  EXPECT_EQ(w->Display->Height(), w->Decoder->DisplayHeight);
  EXPECT_EQ(w->StatusBar->PanelText(0), w->Decoder->InfoHeadline());
  EXPECT_EQ(w->Caption(), ExtractFileName(Data(GetParam())));
  // Done: Stop is off, Close on; Loop only for more than one frame.
  EXPECT_FALSE(w->StopButton->Enabled());
  EXPECT_TRUE(w->QuitButton->Enabled());
  EXPECT_EQ(w->LoopButton->Enabled(), w->FrameCount >= 2);
  PumpUntil([&] { return w->Painted != 0; });
  EXPECT_EQ(w->Painted, 1);
  CloseAndWait(w);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, PictureWindowFormats,
                         testing::Values("gif/flag_fr.gif", "gif/video-001.interlaced.gif",
                                         "jpeg/video-001.jpeg", "jpeg/video-001.progressive.jpeg",
                                         "jpeg/video-005.gray.jpeg", "png/basn2c08.png",
                                         "png/basi3p02.png", "png/basn6a08.png", "bmp/pal8.bmp",
                                         "bmp/rgb24.bmp", "bmp/pal4rle.bmp", "tga/ctc24.tga",
                                         "tga/cbw8.tga", "tiff/video-001-uncompressed.tiff",
                                         "tiff/blue-purple-pink.lzwcompressed.tiff",
                                         "tiff/bw-packbits.tiff", "ico/llama-blue.ico",
                                         "pcx/green.pcx", "wmf/sample2.wmf"));

TEST(PictureWindow, NonPicturesOpenNoWindow) {
  const int before = PictureWindowCount();
  EXPECT_EQ(Open(Data("README.md")), nullptr);
  EXPECT_EQ(PictureWindowCount(), before);
}

namespace {
// What the window showed right after each frame delay began (seen after its handler returned):
// a slow machine may run several frames within one round of messages.
struct DelaySeen {
  int delays = 0;
  bool skipOn = true, stopOn = true, loopOff = true;
};
DelaySeen* delaySeen = nullptr;
TPictureWindow* delayWindow = nullptr;

LRESULT CALLBACK AfterMessage(int code, WPARAM w, LPARAM l) {
  auto* m = reinterpret_cast<CWPRETSTRUCT*>(l);
  if (code == HC_ACTION && delaySeen && delayWindow && m->hwnd == delayWindow->Handle() &&
      m->message == WM_GRAPHIC_DELAY) {
    ++delaySeen->delays;
    delaySeen->skipOn &= delayWindow->DelayButton->Enabled();
    delaySeen->stopOn &= delayWindow->StopButton->Enabled();
    delaySeen->loopOff &= !delayWindow->LoopButton->Enabled();
  }
  return CallNextHookEx(nullptr, code, w, l);
}
}  // namespace

TEST(PictureWindow, AnimationRunsItsFramesWithTheirDelays) {
  DelaySeen seen;
  delaySeen = &seen;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &AfterMessage, nullptr, GetCurrentThreadId());
  TPictureWindow* w = Open(Data("gif/anim_dog.gif"));
  ASSERT_NE(w, nullptr);
  delayWindow = w;
  // Between frames the window waits out each delay with Stop and Skip on.
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  UnhookWindowsHookEx(hook);
  delaySeen = nullptr;
  delayWindow = nullptr;
  EXPECT_GE(seen.delays, 3);
  EXPECT_TRUE(seen.skipOn);
  EXPECT_TRUE(seen.stopOn);
  EXPECT_TRUE(seen.loopOff);
  EXPECT_EQ(w->FrameCount, 4);
  EXPECT_TRUE(w->LoopButton->Enabled());
  // Loop replays the frames until Stop.
  w->LoopButton->Click();
  ASSERT_TRUE(PumpUntil([&] { return w->Replaying && w->DelayTimer->Enabled(); }));
  w->StopButton->Click();
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w) && !w->DelayTimer->Enabled(); }));
  EXPECT_EQ(w->Replaying, 0);
  CloseAndWait(w);
}

TEST(PictureWindow, APictureLargerThanTheScreenIsFitted) {
  // A picture of twice the screen each way, made here.
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const int width = sw * 2, height = sh * 2;
  std::vector<uint8_t> bmp(54 + size_t(width) * 3 * height);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, uint32_t(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  bmp[26] = 1;
  bmp[28] = 24;
  for (size_t i = 54; i < bmp.size(); ++i) bmp[i] = uint8_t(i * 7);
  auto dir = testsupport::ScratchDir("picturewindow");
  testsupport::WriteFile(dir / "big.bmp", bmp);
  TPictureWindow* w = Open((dir / "big.bmp").string());
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  // The window fills the work area, frame and caption included.
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_NEAR(w->Height(), work.bottom - work.top, 2);
  EXPECT_NEAR(w->Width(), work.right - work.left, 2);
  EXPECT_LE(w->Height(), sh);
  EXPECT_LE(w->Width(), sw);
  // Both bars range over the whole picture, and the paint box holds it.
  EXPECT_EQ(w->PicScroller->HorzScrollBar().Range, width);
  EXPECT_EQ(w->PicScroller->VertScrollBar().Range, height);
  EXPECT_EQ(w->PaintBox->Width(), width);
  EXPECT_EQ(w->PaintBox->Height(), height);
  EXPECT_GT(w->PicScroller->HorzScrollBar().Increment, 1);
  // End scrolls to the far corner, Home back.
  w->ArrowScroll(5);
  EXPECT_EQ(w->PicScroller->HorzScrollBar().Position, w->PicScroller->MaxPosition(false));
  EXPECT_GT(w->PicScroller->VertScrollBar().Position, 0);
  EXPECT_LT(w->PaintBox->Left(), 0);
  w->ArrowScroll(4);
  EXPECT_EQ(w->PicScroller->HorzScrollBar().Position, 0);
  EXPECT_EQ(w->PaintBox->Left(), 0);
  CloseAndWait(w);
}

TEST(PictureWindow, SmallPicturesKeepTheLeastHeightAndAreCentred) {
  TPictureWindow* w = Open(Data("png/basn2c08.png"));  // 32 x 32
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  EXPECT_GE(w->PicScroller->ClientHeight(), 128);
  EXPECT_GT(w->PaintOrigin.x, 0);
  EXPECT_GT(w->PaintOrigin.y, 0);
  // The window cannot be dragged smaller than 120 x 130.
  MINMAXINFO info{};
  w->Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 120);
  EXPECT_EQ(info.ptMinTrackSize.y, 130);
  CloseAndWait(w);
}

TEST(PictureWindow, PaletteScreensGetPalettePictures) {
  for (int bits : {8, 4}) {
    TPictureWindow::ScreenBitsOverride = bits;
    TPictureWindow* w = Open(Data("jpeg/video-001.jpeg"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(w->Display->Handle(), sizeof ds, &ds), int(sizeof ds));
    EXPECT_LE(ds.dsBmih.biBitCount, 8) << bits;
    EXPECT_NE(w->Display->Palette(), nullptr) << bits;
    if (bits == 4) {
      // The 16 standard colours at most.
      RGBQUAD table[256];
      UINT n = GetDIBColorTable(w->Display->Canvas().Handle(), 0, 256, table);
      std::set<uint32_t> colours;
      for (UINT i = 0; i < n; ++i)
        colours.insert(uint32_t(table[i].rgbRed) << 16 | table[i].rgbGreen << 8 | table[i].rgbBlue);
      EXPECT_LE(colours.size(), 16u);
    }
    CloseAndWait(w);
  }
  TPictureWindow::ScreenBitsOverride = 0;
}

TEST(PictureWindow, ClosingWhileDecodingStopsTheDecoderFirst) {
  const uint16_t saved = GraphicOptions;
  GraphicOptions |= goDisplayInterlace;
  TPictureWindow* w = Open(Data("jpeg/video-001.progressive.jpeg"));
  ASSERT_NE(w, nullptr);
  // The close arrives while the first partial picture is shown: it stops the decoder and the
  // window stays.
  w->Post(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  GraphicOptions = saved;
  EXPECT_EQ(w->Decoder->Abort, 1);
  EXPECT_EQ(LastPictureWindow(), w);
  EXPECT_TRUE(w->QuitButton->Enabled());
  // Asked again, it closes.
  CloseAndWait(w);
}

// With TAVIS_SCREENSHOT_DIR set: a photo, an 8-bit picture reduced for a palette screen, and an
// animation between two frames, as a user sees them.
TEST(PictureWindow, Screenshots) {
  const char* dir = std::getenv("TAVIS_SCREENSHOT_DIR");
  if (!dir || !*dir) GTEST_SKIP() << "TAVIS_SCREENSHOT_DIR not set";
  auto shoot = [](TPictureWindow* w, const std::string& name) {
    w->SetBounds(30, 30, w->Width(), w->Height());
    PumpUntil([&] { return w->Painted != 0; });
    for (int i = 0; i < 20; ++i) {
      Application.ProcessMessages();
      Sleep(10);
    }
    dialogtest::Screenshot(w->Handle(), name);
  };
  TPictureWindow* w = Open(Data("jpeg/video-001.jpeg"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  shoot(w, "picture-photo");
  CloseAndWait(w);
  TPictureWindow::ScreenBitsOverride = ScreenColorBits() <= 8 ? 0 : 8;
  w = Open(Data("png/basn3p08.png"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  shoot(w, "picture-8bit");
  CloseAndWait(w);
  w = Open(Data("jpeg/video-001.jpeg"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  shoot(w, "picture-photo-on-256-colours");
  CloseAndWait(w);
  TPictureWindow::ScreenBitsOverride = 0;
  // A picture of which no row could be drawn shows its error.
  w = Open(Data("tiff/video-001-tile-64x64.tiff"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  w->SetBounds(30, 30, w->Width(), w->Height());
  w->Repaint();
  dialogtest::Screenshot(w->Handle(), "picture-failed");
  CloseAndWait(w);
  w = Open(Data("gif/anim_dog.gif"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return w->FrameCount >= 2 && w->StatusMode == psDelay; }));
  // Taken at once, while the frame's delay runs.
  w->SetBounds(30, 30, w->Width(), w->Height());
  w->Repaint();
  dialogtest::Screenshot(w->Handle(), "picture-animation");
  PumpUntil([&] { return Decoded(w); });
  CloseAndWait(w);
}

namespace {
// An uncompressed TIFF of grey square pages (8 x 8 unless sides are given), each page a flat
// level, chained IFD to IFD.
std::vector<uint8_t> GreyPagesTiff(const std::vector<uint8_t>& levels,
                                   std::vector<uint16_t> sides = {}) {
  sides.resize(levels.size(), 8);
  std::vector<uint8_t> f = {'I', 'I', 42, 0, 0, 0, 0, 0};
  auto put16 = [&](uint16_t v) {
    f.push_back(uint8_t(v));
    f.push_back(uint8_t(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
  };
  auto set32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  size_t link = 4;  // where the next IFD's offset goes
  for (size_t page = 0; page < levels.size(); ++page) {
    const uint16_t n = sides[page];
    const uint32_t pixels = uint32_t(f.size());
    f.insert(f.end(), size_t(n) * n, levels[page]);
    set32(link, uint32_t(f.size()));
    const struct {
      uint16_t tag, type;
      uint32_t value;
    } entries[] = {{256, 3, n}, {257, 3, n}, {258, 3, 8},
                   {259, 3, 1}, {262, 3, 1}, {273, 4, pixels},
                   {277, 3, 1}, {278, 3, n}, {279, 4, uint32_t(n) * n}};
    put16(uint16_t(std::size(entries)));
    for (auto& e : entries) {
      put16(e.tag);
      put16(e.type);
      put32(1);
      if (e.type == 3) {
        put16(uint16_t(e.value));
        put16(0);
      } else {
        put32(e.value);
      }
    }
    link = f.size();
    put32(0);
  }
  return f;
}
}  // namespace

TEST(PictureWindow, PagesWaitForTheNextButton) {
  auto dir = testsupport::ScratchDir("picturepages");
  testsupport::WriteFile(dir / "pages.tif", GreyPagesTiff({40, 120, 200}));
  TPictureWindow* w = Open((dir / "pages.tif").string());
  ASSERT_NE(w, nullptr);
  // The first page, then a pause with Next and the commands on.
  ASSERT_TRUE(PumpUntil([&] { return w->StatusMode == psPaused; }));
  EXPECT_EQ(w->FrameCount, 1);
  EXPECT_TRUE(w->NextButton->Enabled());
  EXPECT_FALSE(w->StopButton->Enabled());
  EXPECT_EQ(w->Display->Canvas().Pixel(3, 3), RGB(40, 40, 40));
  w->NextButton->Click();
  ASSERT_TRUE(PumpUntil([&] { return w->FrameCount == 2 && w->StatusMode == psPaused; }));
  EXPECT_EQ(w->Display->Canvas().Pixel(3, 3), RGB(120, 120, 120));
  // Enter is the Next button's key.
  w->KeyPreview = true;
  MSG msg{w->QuitButton->Handle(), WM_KEYUP, VK_RETURN, 0, 0, {}};
  w->PreviewKey(msg);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  EXPECT_EQ(w->FrameCount, 3);
  EXPECT_EQ(w->Display->Canvas().Pixel(3, 3), RGB(200, 200, 200));
  EXPECT_FALSE(w->NextButton->Enabled());
  CloseAndWait(w);
}

namespace {
bool ScrollBarShown(TScrollBox* box, DWORD bar) {
  return (GetWindowLongW(box->Handle(), GWL_STYLE) & bar) != 0;
}

// The standard CRC of PNG chunks (type and data).
uint32_t ChunkCrc(const uint8_t* bytes, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A test-suite PNG whose header says it is 12000 pixels wide, past the picture size limit.
std::string TooWidePng() {
  // True colour: its limit is 10000 pixels a side.
  std::vector<uint8_t> png = testsupport::ReadFile(testsupport::TestData("png/basn2c08.png"));
  // Signature (8), IHDR length and type (8): the width follows, the CRC after the 13 bytes.
  png[16] = 0, png[17] = 0, png[18] = 12000 >> 8, png[19] = 12000 & 255;
  png[20] = 0, png[21] = 0, png[22] = 0, png[23] = 60;
  const uint32_t crc = ChunkCrc(png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
  auto dir = testsupport::ScratchDir("picturewide");
  testsupport::WriteFile(dir / "wide.png", png);
  return (dir / "wide.png").string();
}

// The first half of a test file.
std::string Truncated(const char* relative, const char* name) {
  std::vector<uint8_t> bytes = testsupport::ReadFile(testsupport::TestData(relative));
  bytes.resize(bytes.size() / 2);
  auto dir = testsupport::ScratchDir(std::string("picturecut_") + name);
  testsupport::WriteFile(dir / name, bytes);
  return (dir / name).string();
}
}  // namespace

TEST(PictureWindow, APictureWithNoRowDrawnShowsItsErrorAndNoCommands) {
  const struct {
    std::string file, error;
  } cases[] = {
      {Data("png/xcsn0g01.png"), "File damaged at "},  // its first data block is damaged
      {Data("tiff/video-001-tile-64x64.tiff"), "Tiled TIFF images are not supported"},
      {Data("tiff/bw-deflate.tiff"), "Unknown Compression at "},
      {TooWidePng(), "Invalid Image at "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TPictureWindow* w = Open(c.file);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
    EXPECT_EQ(w->NoPicture, 1);
    EXPECT_EQ(w->DecodeError.rfind(c.error, 0), 0u) << w->DecodeError;
    EXPECT_EQ(w->StatusBar->PanelText(0).rfind(w->DecodeError + " - ", 0), 0u)
        << w->StatusBar->PanelText(0);
    for (TBitBtn* b : {w->SaveButton, w->PrintButton, w->CopyButton, w->FullScreenButton,
                       w->ZoomButton, w->TweakButton, w->LoopButton, w->StopButton})
      EXPECT_FALSE(b->Enabled()) << b->Hint;
    EXPECT_TRUE(w->QuitButton->Enabled());
    EXPECT_EQ(w->DocButton->Enabled(), HasDetailsShower());  // the details tell why
    EXPECT_TRUE(!w->Display || w->Display->Empty());
    CloseAndWait(w);
  }
}

TEST(PictureWindow, APartlyDrawnPictureStaysWithItsError) {
  for (const std::string& file :
       {Truncated("gif/video-001.gif", "half.gif"), Truncated("pcx/green.pcx", "half.pcx")}) {
    SCOPED_TRACE(file);
    TPictureWindow* w = Open(file);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
    EXPECT_NE(w->Decoder->ErrorCode, 0);
    EXPECT_EQ(w->NoPicture, 0);
    EXPECT_FALSE(w->DecodeError.empty());
    EXPECT_EQ(w->StatusBar->PanelText(0), w->DecodeError + " - " + w->Decoder->InfoHeadline());
    ASSERT_TRUE(w->Display && !w->Display->Empty());
    EXPECT_TRUE(w->SaveButton->Enabled());
    EXPECT_TRUE(w->CopyButton->Enabled());
    PumpUntil([&] { return w->Painted != 0; });
    EXPECT_EQ(w->Painted, 1);
    CloseAndWait(w);
  }
}

namespace {
TTweakForm* OpenTool(TPictureWindow* w) {
  w->TweakButton->Click();
  for (TForm* f : Screen.Forms)
    if (auto* t = dynamic_cast<TTweakForm*>(f)) return t;
  return nullptr;
}
}  // namespace

TEST(PictureWindow, ClosingThePictureWindowDuringApplyEndsTheApply) {
  TPictureWindow* w = Open(Data("jpeg/video-001.jpeg"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  TTweakForm* tool = OpenTool(w);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->btnRotate->Hint, "Rotate image");
  EXPECT_EQ(tool->btnApply->Hint, "Apply changes to picture window");
  EXPECT_EQ(tool->btnReset->Hint, "Reset original colors and orientation");
  EXPECT_EQ(tool->btnClose->Hint, "Close window");
  // Apply lets messages run: the close waiting among them takes the window and its tool away
  // once the Apply click's handling has returned (not under the button that runs it), and
  // Apply ends without touching either.
  const int before = PictureWindowCount();
  w->Post(WM_CLOSE);
  tool->SetRotation(1);
  tool->btnApply->Click();
  auto toolShown = [] {
    for (TForm* f : Screen.Forms)
      if (dynamic_cast<TTweakForm*>(f)) return true;
    return false;
  };
  EXPECT_TRUE(toolShown());
  EXPECT_TRUE(PumpUntil([&] { return PictureWindowCount() == before - 1 && !toolShown(); }));
}

TEST(PictureWindow, ResetAfterATurnLeavesNoScrollBarsWhenThePictureFits) {
  TPictureWindow* w = Open(Data("jpeg/video-001.jpeg"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  ASSERT_FALSE(ScrollBarShown(w->PicScroller, WS_VSCROLL));
  ASSERT_FALSE(ScrollBarShown(w->PicScroller, WS_HSCROLL));
  TTweakForm* tool = OpenTool(w);
  ASSERT_NE(tool, nullptr);
  tool->SetRotation(1);
  tool->btnApply->Click();
  // Turned, the picture is higher than the window.
  ASSERT_EQ(w->Display->Width(), w->Decoder->DisplayHeight);
  EXPECT_TRUE(ScrollBarShown(w->PicScroller, WS_VSCROLL));
  tool->btnReset->Click();
  EXPECT_EQ(w->Display->Width(), w->Decoder->DisplayWidth);
  EXPECT_FALSE(ScrollBarShown(w->PicScroller, WS_VSCROLL));
  EXPECT_FALSE(ScrollBarShown(w->PicScroller, WS_HSCROLL));
  CloseAndWait(w);
}

namespace {
// The display bitmap is made over the decoder's own picture (no second copy of a large one), and
// what the window paints at a point is the decoded pixel there.
void ExpectShownFromTheDecodedRows(TPictureWindow* w, int x, int y) {
  ASSERT_TRUE(w->Display && !w->Display->Empty());
  HANDLE section = nullptr;
  uint64_t offset = 0;
  ASSERT_TRUE(SectionOfData(*w->Decoder->Bitmap->Data, section, offset));
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(w->Display->Handle(), sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dshSection, section);
  const uint8_t* rgb = w->Decoder->Bitmap->GetRGBLine(y);  // blue, green, red
  const COLORREF decoded = RGB(rgb[3 * x + 2], rgb[3 * x + 1], rgb[3 * x]);
  EXPECT_EQ(w->Display->Canvas().Pixel(x, y), decoded);
  w->Repaint();
  HDC dc = GetDC(w->PaintBox->Handle());
  const COLORREF painted = GetPixel(dc, w->PaintOrigin.x + x, w->PaintOrigin.y + y);
  ReleaseDC(w->PaintBox->Handle(), dc);
  EXPECT_EQ(painted, decoded);
}
}  // namespace

TEST(PictureWindow, ALargePictureIsShownFromItsOwnRows) {
  auto dir = testsupport::ScratchDir("picturelarge");
  // Pages of over 1 MB each: the second replaces the first in the decoder's picture.
  testsupport::WriteFile(dir / "pages.tif", GreyPagesTiff({40, 120}, {1100, 1100}));
  TPictureWindow* w = Open((dir / "pages.tif").string());
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return w->StatusMode == psPaused; }));
  ExpectShownFromTheDecodedRows(w, 3, 3);
  EXPECT_EQ(w->Display->Canvas().Pixel(3, 3), RGB(40, 40, 40));
  w->NextButton->Click();
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  ExpectShownFromTheDecodedRows(w, 3, 3);
  EXPECT_EQ(w->Display->Canvas().Pixel(3, 3), RGB(120, 120, 120));
  CloseAndWait(w);

  // A progressive photo painted pass by pass ends showing the last pass.
  tMemBmp photo;
  photo.Allocate(1200, 800, false, nullptr, 280, 24);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1200; ++x) {
      uint8_t* p = photo.ScanLine(y) + 3 * x;
      p[0] = uint8_t(x / 5), p[1] = uint8_t(y / 4), p[2] = uint8_t((x + y) / 8);
    }
  {
    auto out = std::make_unique<tBuffStream>(
        "photo.jpg", TFileStream::Open((dir / "photo.jpg").string(), TFileStream::fmCreate),
        true);
    WriteJPEG(photo, *out, "", 90, true);
  }
  const uint16_t saved = GraphicOptions;
  GraphicOptions |= goDisplayInterlace;
  w = Open((dir / "photo.jpg").string());
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  GraphicOptions = saved;
  EXPECT_EQ(w->Decoder->ErrorCode, 0);
  ExpectShownFromTheDecodedRows(w, 300, 200);
  ExpectShownFromTheDecodedRows(w, 5, 7);
  CloseAndWait(w);
}

TEST(PictureWindow, TheNextPageShowsAloneAtItsOwnSize) {
  auto dir = testsupport::ScratchDir("picturepages");
  testsupport::WriteFile(dir / "sizes.tif", GreyPagesTiff({40, 120}, {60, 8}));
  TPictureWindow* w = Open((dir / "sizes.tif").string());
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return w->StatusMode == psPaused; }));
  EXPECT_EQ(w->Display->Width(), 60);
  EXPECT_EQ(w->StatusBar->PanelText(0).rfind(w->Decoder->SizeText(), 0), 0u);
  w->NextButton->Click();
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  EXPECT_EQ(w->Decoder->ErrorCode, 0);
  EXPECT_EQ(w->Display->Width(), 8);
  EXPECT_EQ(w->Display->Height(), 8);
  EXPECT_EQ(w->Decoder->Width, 8);
  EXPECT_EQ(w->StatusBar->PanelText(0), w->Decoder->InfoHeadline());
  EXPECT_EQ(w->StatusBar->PanelText(0).rfind(w->Decoder->SizeText(), 0), 0u);
  // Where the first page was, the box shows its own colour around the small page.
  w->Repaint();
  HDC dc = GetDC(w->PaintBox->Handle());
  const COLORREF around = GetPixel(dc, w->PaintOrigin.x + 30, w->PaintOrigin.y + 30);
  const COLORREF inside = GetPixel(dc, w->PaintOrigin.x + 3, w->PaintOrigin.y + 3);
  ReleaseDC(w->PaintBox->Handle(), dc);
  EXPECT_EQ(inside, RGB(120, 120, 120));
  EXPECT_NE(around, RGB(40, 40, 40));
  CloseAndWait(w);
}

namespace {
// A window's client area as the screen shows it now.
std::vector<uint8_t> ShownPixels(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  TBitmap picture;
  if (!picture.SetSize(r.right - r.left, r.bottom - r.top)) return {};
  HDC screen = GetDC(nullptr);
  BitBlt(picture.Canvas().Handle(), 0, 0, picture.Width(), picture.Height(), screen, r.left, r.top,
         SRCCOPY);
  ReleaseDC(nullptr, screen);
  std::vector<uint8_t> info, bits;
  picture.GetDIB(info, bits);
  return bits;
}

// The same area as the window paints it now, drawn apart from the screen.
std::vector<uint8_t> FreshPixels(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  TBitmap picture;
  if (!picture.SetSize(r.right, r.bottom)) return {};
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture.Canvas().Handle()),
               PRF_CLIENT | PRF_ERASEBKGND);
  std::vector<uint8_t> info, bits;
  picture.GetDIB(info, bits);
  return bits;
}

// A point of the window's caption, away from its icon and buttons.
POINT CaptionPoint(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const int x = std::max<int>(r.left, 0) + 60;
  for (int y = std::max<int>(r.top, 0); y < r.bottom; ++y)
    if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCAPTION) return POINT{x, y + 4};
  return POINT{x, r.top + 10};
}
}  // namespace

// A picture window maximised through its caption, as a hand does it (a double click), and
// restored again the same way: each time, the status bar on the screen is the bar as it paints
// itself now, with the text and the size grip where they belong and nothing of them where they
// were before.
TEST(PictureWindow, MaximisedOrRestoredItsStatusBarIsPaintedAnew) {
  TPictureWindow* w = Open(Data("png/basn2c08.png"));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(w); }));
  w->SetBounds(30, 30, 320, w->Height());
  SetForegroundWindow(w->Handle());
  const HWND bar = w->StatusBar->Handle();
  ASSERT_FALSE(w->StatusBar->PanelText(0).empty());
  for (const bool maximised : {true, false}) {
    SCOPED_TRACE(maximised ? "maximised" : "restored");
    const POINT caption = CaptionPoint(w->Handle());
    dialogtest::TDriver d;
    d.Then(testsupport::MoveStep(caption)).Then([] {
      testsupport::MouseDoubleClick();
      return true;
    });
    d.Start();
    ASSERT_TRUE(d.WaitFinished());
    ASSERT_TRUE(PumpUntil([&] { return (IsZoomed(w->Handle()) != 0) == maximised; }));
    EXPECT_TRUE(PumpUntil([&] { return ShownPixels(bar) == FreshPixels(bar); }));
    // The screen as it is, not painted afresh for the picture.
    if (const char* dir = std::getenv("TAVIS_SCREENSHOT_DIR"); dir && *dir)
      dialogtest::SaveScreenPicture(GetDesktopWindow(),
                                    std::string(dir) + (maximised ? "\\picture-maximised.bmp"
                                                                  : "\\picture-restored.bmp"));
  }
  CloseAndWait(w);
}
