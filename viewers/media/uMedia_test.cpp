/*
 * Checks uMedia's free functions against tables of cases, and tMediaSession over TFakeMciPlayer.
 * SessionTest supplies an opened fake player and a clock value `now` that the tests advance by
 * hand, so the session's wall clock and the player's position move independently. The fake records
 * its calls in Calls, which tests clear and inspect to see what Timer did.
 */
#include "viewers/media/uMedia.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "viewers/media/FakeMciPlayer.h"

namespace {

TEST(MediaRules, VolumeScaling) {
  EXPECT_EQ(VolumeToPosition(0xFFFF, 100), 100);
  EXPECT_EQ(VolumeToPosition(0x12340000, 100), 0);  // the left channel only
  EXPECT_EQ(VolumeToPosition(0x8000, 100), 50);
  EXPECT_EQ(PositionToVolume(100, 100), 0xFFFFFFFFu);
  EXPECT_EQ(PositionToVolume(50, 100), 0x7FFF7FFFu);
  EXPECT_EQ(PositionToVolume(0, 100), 0u);
  EXPECT_EQ(PositionToVolume(5, 0), 0u);
  // Both directions truncate, so a round trip may lose at most one place.
  for (int p = 0; p <= 100; p++) EXPECT_NEAR(VolumeToPosition(PositionToVolume(p, 100), 100), p, 1);
}

TEST(MediaRules, Pages) {
  struct Case {
    const char* ext;
    bool mp3, video;
    uint32_t device;
    TMediaPage page;
  } cases[] = {
      {".mp3", true, false, mciDevDigitalVideo, pgMp3},
      {".mp3", false, false, mciDevDigitalVideo, pgSound},  // no header: the sound page
      {".mp2", true, false, mciDevDigitalVideo, pgSound},
      {".avi", false, true, mciDevDigitalVideo, pgVideo},
      {".mid", false, false, mciDevSequencer, pgMusic},
      {".mid", false, false, mciDevDigitalVideo, pgSound},  // music only on the sequencer
      {".wav", false, false, mciDevWaveAudio, pgSound},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseMediaPage(c.ext, c.mp3, c.video, c.device), c.page) << c.ext << c.device;
}

TEST(MediaRules, TimesSliderAndSizes) {
  EXPECT_EQ(MediaTimeText(0), "0:00");
  EXPECT_EQ(MediaTimeText(61999), "1:01");
  // One hour later the minutes wrap to 0.
  EXPECT_EQ(MediaTimeText(3600000 + 5000), "0:05");
  EXPECT_EQ(PositionToSlider(500, 1000), 50);
  EXPECT_EQ(PositionToSlider(5, 1000), 1);  // rounded
  EXPECT_EQ(PositionToSlider(2000, 1000), 100);
  EXPECT_EQ(PositionToSlider(500, 0), 0);  // a length of 0 divided
  EXPECT_EQ(SliderToPosition(50, 3000), 1500u);
  // The product exceeds 32 bits and must still come back whole.
  EXPECT_EQ(SliderToPosition(100, 0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(PositionTickFrequency(199), 10);
  EXPECT_EQ(PositionTickFrequency(200), 2);
  EXPECT_EQ(PositionTickFrequency(400), 1);
  int w, h;
  VideoDisplaySize(0, 285, 160, 120, w, h);
  EXPECT_EQ(w * 1000 + h, 160120);
  // 285 - 4 = 281 wide; the height keeps the 4:3 ratio.
  VideoDisplaySize(1, 285, 160, 120, w, h);  // target 281
  EXPECT_EQ(w, 281);
  EXPECT_EQ(h, 211);
  VideoDisplaySize(3, 285, 160, 120, w, h);  // target 563
  EXPECT_EQ(w, 563);
  VideoDisplaySize(2, 285, 640, 480, w, h);  // wider than the target: kept
  EXPECT_EQ(w, 640);
}

TEST(MediaRules, DeviceInfo) {
  struct Case {
    const char* name;
    TMediaDeviceInfo reported;
    bool adjustable;
  } cases[] = {
      {"wave", {mciDevWaveAudio, true, false, true, 0x4000}, true},
      {"video", {mciDevDigitalVideo, true, true, true, 0x4000}, true},
      {"sequencer", {mciDevSequencer, true, false, true, 0x4000}, true},
      {"no audio", {mciDevWaveAudio, true, false, false, 0x4000}, false},
      {"CD audio", {mciDevCdAudio, true, false, true, 0x4000}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeMciPlayer player;
    player.Info = c.reported;
    TMediaDeviceInfo info;
    // Before Open the player's id is not accepted, so info stays at its default type 0.
    GetMediaDeviceInfo(0, player, player.DeviceId(), info);
    EXPECT_EQ(info.DeviceType, 0u) << "nothing open";
    player.Open("x");
    GetMediaDeviceInfo(0, player, player.DeviceId() + 1, info);
    EXPECT_EQ(info.DeviceType, 0u) << "another device";
    GetMediaDeviceInfo(0, player, player.DeviceId(), info);
    EXPECT_EQ(info.DeviceType, c.reported.DeviceType);
    EXPECT_EQ(info.HasVideo, c.reported.HasVideo);
    EXPECT_EQ(info.HasAudio, c.reported.HasAudio);
    EXPECT_EQ(info.VolumeAdjustable, c.adjustable);
    // The volume is kept only where it can be set and cleared to 0 otherwise.
    EXPECT_EQ(info.Volume, c.adjustable ? 0x4000u : 0u);
  }
}

struct SessionTest : testing::Test {
  TFakeMciPlayer player;
  uint64_t now = 1000;
  void SetUp() override { player.Open("x"); }
  tMediaSession Session(TMediaPage page) {
    // The lambda reads the fixture's `now`, so changing `now` moves the session's clock. The
    // returned session holds a reference to the fixture's player.
    tMediaSession s(player, page, [this] { return now; });
    s.Length = player.Length();
    return s;
  }
};

TEST_F(SessionTest, ButtonsFollowTheModeAndRefreshOffTheVideoPage) {
  tMediaSession s = Session(pgSound);
  EXPECT_EQ(s.Enabled, (TMPButtons{true, false, false, true}));
  EXPECT_TRUE(s.ButtonClick(btPlay));
  EXPECT_EQ(s.Enabled, (TMPButtons{false, true, true, true}));
  EXPECT_TRUE(s.ButtonClick(btPause));
  EXPECT_EQ(player.Mode(), mpPaused);
  EXPECT_TRUE(s.ButtonClick(btPause));  // resumes
  EXPECT_EQ(player.Mode(), mpPlaying);
  EXPECT_FALSE(s.ButtonClick(btStop));
  EXPECT_EQ(player.Mode(), mpStopped);
  tMediaSession v = Session(pgVideo);
  EXPECT_FALSE(v.ButtonClick(btPlay));
}

TEST_F(SessionTest, LoopRestartsOnlyAfterPlay) {
  tMediaSession s = Session(pgSound);
  s.Loop = true;
  s.ButtonClick(btPlay);
  player.Advance(20000);  // ends
  // The clip ended and LastButton is btPlay, so Timer rewinds and plays again; the slider still
  // shows 100 from before the rewind.
  EXPECT_EQ(s.Timer(), 100);
  EXPECT_EQ(player.Mode(), mpPlaying);
  EXPECT_EQ(player.Position(), 0u);
  EXPECT_EQ(s.Enabled, (TMPButtons{false, true, true, false}));
  // Stopped by the Stop button: no restart, the buttons come back.
  s.ButtonClick(btStop);
  // Only calls made by Timer remain; after Stop, no restart is expected.
  player.Calls->clear();
  s.Timer();
  EXPECT_TRUE(player.Calls->empty());
  // Without the loop button a stopped clip stays stopped.
  s.Loop = false;
  s.ButtonClick(btPlay);
  player.Advance(20000);
  s.Timer();
  EXPECT_EQ(player.Mode(), mpStopped);
  EXPECT_TRUE(s.AutoEnable);
  EXPECT_EQ(s.Enabled, (TMPButtons{true, false, false, true}));
}

TEST_F(SessionTest, MusicPageClockAndButtons) {
  tMediaSession s = Session(pgMusic);
  s.ButtonClick(btPlay);
  now += 3000;
  EXPECT_EQ(s.ClockTime(), 3000u);
  s.ButtonClick(btPause);
  now += 5000;  // paused time does not count
  EXPECT_EQ(s.ClockTime(), 3000u);
  s.ButtonClick(btPause);
  now += 1000;
  // The five paused seconds are left out: 3000 + 1000.
  EXPECT_EQ(s.ClockTime(), 4000u);
  s.UseWallClock = true;
  EXPECT_EQ(s.ShownPosition(), 4000u);
  s.ButtonClick(btStop);
  EXPECT_FALSE(s.AutoEnable);
  EXPECT_EQ(s.Enabled, (TMPButtons{true, false, false, true}));
  now += 1000;
  EXPECT_EQ(s.ClockTime(), 4000u);
  s.ButtonClick(btBack);
  EXPECT_EQ(s.Enabled, (TMPButtons{true, false, false, false}));
  EXPECT_EQ(s.ClockTime(), 0u);
  EXPECT_EQ(player.Position(), 0u);
  s.MidiLength = 11001;
  // The fake's length is 10000 (40 places seek to 4000), so 11001 is more than a second away and
  // 11000 is not.
  EXPECT_TRUE(s.LengthDiffers());
  s.MidiLength = 11000;
  EXPECT_FALSE(s.LengthDiffers());
}

// A play that the player refuses is told with its reason, and is neither clocked nor looped.
TEST_F(SessionTest, APlayRefusedIsToldAndNeitherClockedNorLooped) {
  for (TMediaPage page : {pgSound, pgMusic}) {
    SCOPED_TRACE(page);
    tMediaSession s = Session(page);
    s.Loop = true;
    player.PlayFails = true;
    s.ButtonClick(btPlay);
    EXPECT_TRUE(s.CannotPlay);
    EXPECT_EQ(s.CannotPlayWhy, "fake error");
    // A refused play leaves the player stopped, so the buttons are those of the stopped mode, and
    // no clock was started.
    EXPECT_EQ(s.Enabled, (TMPButtons{true, false, false, true}));
    now += 5000;
    EXPECT_EQ(s.ClockTime(), 0u);
    player.Calls->clear();
    s.Timer();
    // The refused play set LastButton to btStop, so the loop does not try again.
    EXPECT_EQ(std::count(player.Calls->begin(), player.Calls->end(), "Play"), 0);
  }
}

// On the music page the clock runs no further than the piece's length. A player that stayed
// where it started meanwhile plays nothing: it is stopped and the file cannot be played. One
// that plays ends by itself.
TEST_F(SessionTest, TheMusicClockStopsAtThePiecesLength) {
  for (const bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "playing" : "standing");
    player.Rewind();
    tMediaSession s = Session(pgMusic);
    s.MidiLength = 2000;
    s.ButtonClick(btPlay);
    now += 1500;
    if (moving) player.Advance(1500);
    s.Timer();
    EXPECT_EQ(s.ClockTime(), 1500u);
    EXPECT_EQ(player.Mode(), mpPlaying);
    now += 750;
    if (moving) player.Advance(750);
    s.Timer();
    // 2250 ms have passed, but ClockTime is capped at MidiLength 2000. A standing player was
    // stopped here and marked as unplayable.
    EXPECT_EQ(s.ClockTime(), 2000u);
    EXPECT_EQ(s.CannotPlay, !moving);
    EXPECT_TRUE(s.CannotPlayWhy.empty());
    EXPECT_EQ(player.Mode(), moving ? mpPlaying : mpStopped);
    now += 30000;
    s.Timer();
    EXPECT_EQ(s.ClockTime(), 2000u);
    EXPECT_EQ(s.Enabled, AutoEnabledButtons(player.Mode()));
    // Played again: the clock counts from the start.
    player.Rewind();
    s.CannotPlay = false;
    // The clock ended at the length, so this play counts from 0 again.
    s.ButtonClick(btPlay);
    now += 100;
    EXPECT_EQ(s.ClockTime(), 100u);
  }
}

TEST_F(SessionTest, SliderSeeksAndGoesOnPlaying) {
  tMediaSession s = Session(pgSound);
  s.ButtonClick(btPlay);
  s.SliderMoved(40);
  EXPECT_EQ(player.Position(), 4000u);
  EXPECT_EQ(player.Mode(), mpPlaying);
  player.MediaLength = 0;
  s.Length = 0;
  // A length of 0 gives slider place 0 and a seek to position 0.
  EXPECT_EQ(s.Timer(), 0);
  s.SliderMoved(40);
  EXPECT_EQ(player.Position(), 0u);
}

}  // namespace
