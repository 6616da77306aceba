// The system's media player on real files: devices by type, lengths, positions, the video's
// rectangle, refusals, and a play to its end where the machine has a sound output
// (TAVIS_AUDIO=1, set by the test script when a sound server runs).
#include "framework/Mci.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/Application.h"
#include "tests/TestSupport.h"

namespace {

std::string Data(const std::string& name) { return testsupport::TestData(name).string(); }

// The media window's own fixtures (viewers/media/testdata).
std::string MediaFixture(const std::string& name) {
  return std::string(TAVIS_MEDIA_FIXTURES) + "/" + name;
}

bool AudioExpected() {
  const char* v = std::getenv("TAVIS_AUDIO");
  return v && std::string(v) == "1";
}

TEST(MciPlayer, RefusesWhatItCannotOpen) {
  auto player = CreateMciPlayer();
  EXPECT_FALSE(player->Open((testsupport::TestData("media") / "no such file.wav").string()));
  EXPECT_NE(player->Error(), 0u);
  EXPECT_FALSE(player->ErrorMessage().empty());
  EXPECT_FALSE(player->IsOpen());
  EXPECT_EQ(player->Mode(), mpNotReady);
  EXPECT_FALSE(player->Play(false));
  EXPECT_EQ(player->Length(), 0u);
}

TEST(MciPlayer, DevicesByFileType) {
  struct Case {
    std::string file;
    uint32_t type;
    bool video;
    uint32_t minLength, maxLength;
  } cases[] = {
      {Data("media/boom.wav"), mciDevWaveAudio, false, 100, 60000},
      {Data("media/f1.mid"), mciDevSequencer, false, 1, 600000},
      {MediaFixture("clip.avi"), mciDevDigitalVideo, true, 1500, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto player = CreateMciPlayer();
    ASSERT_TRUE(player->Open(c.file)) << player->ErrorMessage();
    const TMediaDeviceInfo info = player->DeviceInfo();
    EXPECT_EQ(info.DeviceType, c.type);
    EXPECT_EQ(info.HasVideo, c.video);
    EXPECT_EQ(player->UsesWindow(), c.video);
    EXPECT_TRUE(player->CanPlay());
    const uint32_t length = player->Length();
    EXPECT_GE(length, c.minLength);
    EXPECT_LE(length, c.maxLength);
    EXPECT_EQ(player->Mode(), mpStopped);
    EXPECT_TRUE(player->Seek(length / 2));
    EXPECT_NEAR(player->Position(), length / 2, length / 10 + 1);
    EXPECT_TRUE(player->Rewind());
    EXPECT_EQ(player->Position(), 0u);
    if (c.video) {
      TRect r;
      ASSERT_TRUE(player->DisplayRect(r));
      EXPECT_EQ(r.Right - r.Left, 160);
      EXPECT_EQ(r.Bottom - r.Top, 120);
      EXPECT_TRUE(player->SetDisplayRect({10, 10, 90, 70}));
      ASSERT_TRUE(player->DisplayRect(r));
      EXPECT_EQ(r, (TRect{10, 10, 90, 70}));
    }
    player->Close();
    EXPECT_FALSE(player->IsOpen());
  }
}

// A piece's end is noticed on the driver's own playing thread, and the next piece closes the
// device at once: the driver must not be unloaded under that thread as it returns.
TEST(MciPlayer, TheDriverStaysLoadedAfterItsDeviceCloses) {
  // The wave driver's name on the NT family (and Wine), and on the 9x family.
  auto loaded = [] {
    return GetModuleHandleW(L"mciwave.dll") != nullptr ||
           GetModuleHandleW(L"mciwave.drv") != nullptr;
  };
  auto player = CreateMciPlayer();
  ASSERT_TRUE(player->Open(Data("media/boom.wav"))) << player->ErrorMessage();
  EXPECT_TRUE(loaded());
  player->Close();
  EXPECT_TRUE(loaded());
}

// A short sound and an MP3 (decoded by Wine's GStreamer) played to the end report success;
// without a sound output the play is refused or reports failure, and never a false success.
TEST(MciPlayer, PlaysToTheEndAndNotifies) {
  for (const char* file : {"media/boom.wav", "media/id3v1.mp3"}) {
    SCOPED_TRACE(file);
    auto player = CreateMciPlayer();
    ASSERT_TRUE(player->Open(Data(file)));
    int notes = 0;
    TMPNotifyValues last = nvAborted;
    player->OnNotify = [&](TMPNotifyValues v) {
      notes++;
      last = v;
    };
    const bool started = player->Play(false);
    // Wine's MPEG device rewinds at the end: the furthest position shows the whole was played.
    uint32_t furthest = 0;
    const DWORD until = GetTickCount() + 30000;
    while (started && notes == 0 && GetTickCount() < until) {
      Application.ProcessMessages();
      Sleep(10);
      furthest = std::max(furthest, player->Position());
    }
    if (AudioExpected()) {
      ASSERT_TRUE(started) << player->ErrorMessage();
      EXPECT_EQ(notes, 1);
      EXPECT_EQ(last, nvSuccessful);
      if (std::string(file).ends_with(".wav")) {
        EXPECT_EQ(player->Position(), player->Length());
      } else {
        EXPECT_GT(furthest + 500, player->Length());
      }
    } else {
      // Without a sound server nothing says whether a play should succeed: the machine may
      // have an output of its own, or none, and either answer is right.
      GTEST_SKIP() << "no sound server (run in tests/with-sound-server.sh): the play of " << file
                   << " was not checked ("
                   << (!started ? "refused: " + player->ErrorMessage()
                       : notes  ? "it reported " + std::to_string(static_cast<int>(last))
                                : std::string("no notification"))
                   << ")";
    }
  }
}

// The volume of wave output device 0, as the media window's slider reads it. Beside a sound
// server there is a device; Wine then reads and sets a volume only through an open device, not
// by the device's number (the slider stays disabled): that skip names Wine's answer.
TEST(MciPlayer, OutputVolume) {
  auto player = CreateMciPlayer();
  uint32_t before = 0;
  const UINT devices = waveOutGetNumDevs();
  if (AudioExpected()) {
    ASSERT_GT(devices, 0u) << "a sound server runs but Wine has no wave output";
  }
  if (devices == 0) GTEST_SKIP() << "no wave output device";
  if (!player->OutputVolume(false, before)) {
    DWORD v = 0;
    const MMRESULT byNumber = waveOutGetVolume(reinterpret_cast<HWAVEOUT>(0), &v);
    // The same device opened: its volume reads there.
    HWAVEOUT open = nullptr;
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    MMRESULT opened = waveOutOpen(&open, 0, &format, 0, 0, CALLBACK_NULL), throughOpen = opened;
    if (opened == MMSYSERR_NOERROR) {
      throughOpen = waveOutGetVolume(open, &v);
      waveOutClose(open);
    }
    GTEST_SKIP() << "Wine cannot read the wave output volume by device number: waveOutGetVolume "
                 << "of device 0 gives error " << byNumber << " with " << devices
                 << " wave output device(s), and " << throughOpen << " through the device opened";
  }
  EXPECT_TRUE(player->SetOutputVolume(false, 0x40004000u));
  uint32_t now = 0;
  EXPECT_TRUE(player->OutputVolume(false, now));
  EXPECT_NEAR(static_cast<double>(now & 0xFFFF), 0x4000, 0x200);
  player->SetOutputVolume(false, before);
}

}  // namespace
