// The media window over a player of the test's own (and, at the end, the system's player on
// real files): pages, texts, autostart, refusals, the music page, the video's size, closing.
#include "viewers/media/VideoWindow.h"

#include <gtest/gtest.h>
#include <mmsystem.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/DialogDriver_test.h"
#include "foundation/SoundMessageDialog.h"
#include "foundation/uFiles.h"
#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "framework/Text.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "viewers/media/FakeMciPlayer.h"
#include "viewers/media/uMediaWin.h"

namespace {

using dialogtest::TDriver;

std::string Data(const std::string& name) { return testsupport::TestData(name).string(); }

struct MediaWindowTest : testing::Test {
  TFakeMciPlayer* fake = nullptr;  // until the window frees it
  std::shared_ptr<std::vector<std::string>> calls;
  TVideoWindow* window = nullptr;
  int closed = 0;
  TMediaWindowSettings settings;

  void SetUp() override {
    settings.MakePlayer = [this] {
      auto p = std::make_unique<TFakeMciPlayer>();
      fake = p.get();
      calls = fake->Calls;
      fake->Info = info;
      fake->Rect = rect;
      fake->MediaLength = length;
      fake->OpenFails = openFails;
      fake->Playable = playable;
      return p;
    };
    settings.OnShowing = [this](TVideoWindow* w) { window = w; };
    settings.OnClosed = [this] { closed++; };
  }
  TMediaDeviceInfo info{mciDevWaveAudio, true, false, true, 0x8000};
  TRect rect;
  uint32_t length = 4000;
  bool openFails = false, playable = true;

  // Pumps messages until done() (a minute at most: only a failure waits that long).
  template <class F>
  bool PumpUntil(F done) {
    return dialogtest::PumpUntil(done);
  }
  void CloseWindow() {
    if (!window) return;
    PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
    PumpUntil([&] { return closed > 0; });
    Application.ProcessMessages();
  }
};

TEST_F(MediaWindowTest, WavOpensOnTheSoundPageAndPlaysByItself) {
  const std::string file = Data("media/boom.wav");
  RECT shownAt{};
  settings.OnShowing = [&](TVideoWindow* w) {
    window = w;
    shownAt = w->BoundsRect();
  };
  ASSERT_TRUE(OpenMediaWindow(nullptr, file, settings));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Page(), pgSound);
  EXPECT_EQ(window->HelpContext, 901);
  // Shown where it was made, at its new size.
  EXPECT_EQ(shownAt.left, window->InitialLeft);
  EXPECT_EQ(shownAt.top, window->InitialTop);
  EXPECT_EQ(window->Caption(), "boom.wav");
  TWaveInfo wave;
  ReadWaveInfo(*OpenFileStream(file), wave);
  ASSERT_TRUE(PumpUntil([&] { return !window->lbl_Wave->Caption().empty(); }));
  EXPECT_EQ(window->lbl_Wave->Caption(), WaveFormatText(wave));
  ASSERT_TRUE(PumpUntil([&] { return fake->Mode() == mpPlaying; })) << "autostart";
  EXPECT_EQ(calls->front(), "Open " + file);
  EXPECT_EQ(window->VolumeSlider->Position(), 50);
  EXPECT_TRUE(window->tmrVolume->Enabled());
  // Position and length follow the player.
  fake->Advance(1500);
  ASSERT_TRUE(PumpUntil([&] { return window->lSNDtime->Caption() == "0:01"; }));
  EXPECT_EQ(window->lSNDlng->Caption(), "0:04");
  ASSERT_TRUE(PumpUntil([&] { return window->PositionSlider->Position() == 38; }));
  // The volume slider sets the wave output of device 0, both channels.
  window->VolumeSlider->SetPosition(25);
  EXPECT_EQ(fake->Volume[0], PositionToVolume(25, 100));
  dialogtest::Screenshot(window->Handle(), "media-sound");
  CloseWindow();
  EXPECT_EQ(closed, 1);
}

TEST_F(MediaWindowTest, Mp3PageOnlyWithAHeader) {
  info.DeviceType = mciDevDigitalVideo;
  ASSERT_TRUE(OpenMediaWindow(nullptr, Data("media/id3v1.mp3"), settings));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Page(), pgMp3);
  EXPECT_EQ(window->HelpContext, 903);
  const auto rows = window->GridRows();
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[1].second, "III");
  EXPECT_EQ(rows[5].second, window->MP3.FormatTemplate("%T,T%"));
  PumpUntil([&] { return !window->lMP3lng->Caption().empty(); });
  dialogtest::Screenshot(window->Handle(), "media-mp3");
  CloseWindow();

  // A WAV named .mp3: no header, the sound page.
  const auto dir = testsupport::ScratchDir("media_fake_mp3");
  testsupport::WriteFile(dir / "wave.mp3", testsupport::ReadFile(testsupport::TestData("media/boom.wav")));
  window = nullptr;
  closed = 0;
  ASSERT_TRUE(OpenMediaWindow(nullptr, (dir / "wave.mp3").string(), settings));
  EXPECT_EQ(window->Page(), pgSound);
  CloseWindow();
}

TEST_F(MediaWindowTest, ALongHeaderSearchKeepsMessagesFlowing) {
  // The first frame after 200 KB of other bytes.
  const auto dir = testsupport::ScratchDir("media_late_mp3");
  std::vector<uint8_t> bytes(200000, 0);
  const std::vector<uint8_t> mp3 = testsupport::ReadFile(testsupport::TestData("media/id3v1.mp3"));
  bytes.insert(bytes.end(), mp3.begin(), mp3.end());
  testsupport::WriteFile(dir / "late.mp3", bytes);
  TWindow other;
  ASSERT_TRUE(other.Create("other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100));
  bool handledBeforeTheWindow = false;
  other.OnMessage(WM_USER + 7, [&](WPARAM, LPARAM) {
    handledBeforeTheWindow = window == nullptr;
    return LRESULT(0);
  });
  other.Post(WM_USER + 7);
  info.DeviceType = mciDevDigitalVideo;
  ASSERT_TRUE(OpenMediaWindow(nullptr, (dir / "late.mp3").string(), settings));
  EXPECT_TRUE(handledBeforeTheWindow);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Page(), pgMp3);
  TMPEGAudio original;
  original.ReadFile(Data("media/id3v1.mp3"));
  EXPECT_EQ(window->MP3.HeaderPosition, original.HeaderPosition + 200000);
  CloseWindow();
}

TEST_F(MediaWindowTest, RefusalsAndDriverWarning) {
  openFails = true;
  EXPECT_FALSE(OpenMediaWindow(nullptr, Data("media/boom.wav"), settings));
  EXPECT_EQ(window, nullptr);

  openFails = false;
  playable = false;
  std::string text;
  TDriver driver;
  driver.Then([&] {
    HWND box = dialogtest::FindForm("Warning");
    if (!box) return false;
    if (auto* form = dynamic_cast<TMessageForm*>(TWindow::FromHandle(box)))
      text = form->Message()->Caption();
    PostMessageW(box, WM_CLOSE, 0, 0);
    return true;
  });
  driver.Start();
  EXPECT_TRUE(OpenMediaWindow(nullptr, Data("media/boom.wav"), settings));
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(text, "You don't have a Windows driver installed for this type of file");
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(calls->back(), "Close");
}

// A MIDI file of one note held for two seconds (tempo 120 at 96 ticks a beat: 384 ticks).
std::string TwoSecondMidi(const std::string& scratch) {
  const std::vector<uint8_t> bytes = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,  // format 0, one track
      'M', 'T', 'r', 'k', 0, 0, 0, 20,                    //
      0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20,                 // tempo 500,000 us a beat
      0, 0x90, 60, 100,                                   // note on
      0x83, 0x00, 0x80, 60, 0,                            // 384 ticks later, note off
      0, 0xFF, 0x2F, 0};                                  // end of track
  const auto file = testsupport::ScratchDir(scratch) / "two.mid";
  testsupport::WriteFile(file, bytes);
  return file.string();
}

// What a media window said of a file that cannot be played, and its times and player then.
struct tCannotPlay {
  std::string told, position, clock;
  TMPModes mode = mpNotReady;
  bool timedOut = false;
  int closed = 0;
};

// Opens the file in a media window, which starts it by itself, waits for the box that says it
// cannot be played (after a first step, when given), clicks its OK away and closes the window.
tCannotPlay OpenUntilToldCannotPlay(const std::string& file, TMediaWindowSettings settings,
                                    TDriver::Step first = {}) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  tCannotPlay seen;
  TVideoWindow* window = nullptr;
  const auto showing = settings.OnShowing;
  settings.OnShowing = [&](TVideoWindow* w) {
    window = w;
    if (showing) showing(w);
  };
  settings.OnClosed = [&] { seen.closed++; };
  TDriver d;
  if (first) d.Then(first);
  d.Then(WaitStep([] { return dialogtest::FindForm("Warning") != nullptr; }, 60000));
  d.Then([&] {
    HWND box = dialogtest::FindForm("Warning");
    if (!box || !window) return false;
    seen.told = dialogtest::MessageText(box);
    seen.position = (window->Page() == pgMusic ? window->lMPtime : window->lSNDtime)->Caption();
    seen.clock = window->lCLtime->Caption();
    seen.mode = window->Player().Mode();
    return true;
  });
  d.Then(MoveStep([] {
     return testsupport::CentreOf(
         dialogtest::FindChild(dialogtest::FindForm("Warning"), L"Button", "OK"));
   }))
      .Then(LeftStep(true))
      .Then(LeftStep(false));
  d.Then(WaitStep([] { return dialogtest::FindForm("Warning") == nullptr; }));
  d.Then([&] {
    PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
    return true;
  });
  d.Start();
  EXPECT_TRUE(OpenMediaWindow(nullptr, file, settings));  // a MIDI file's window is modal
  d.WaitFinished();
  dialogtest::PumpUntil([&] { return seen.closed > 0; });
  seen.timedOut = d.TimedOut();
  return seen;
}

// A file that cannot be played says so once it is started, and the box goes with a click: a
// sound and a MIDI file whose play the player refuses, one whose play fails once started (as
// without a device), and a MIDI file that the player says it plays while its position stays at
// the start, which stops when the clock reaches the piece's two seconds.
TEST_F(MediaWindowTest, AFileThatCannotPlaySaysSoAndStopsAtItsEnd) {
  struct Case {
    const char* what;
    bool midi, refused, failsLater;
    std::string text, clock;
  } cases[] = {
      {"sound refused", false, true, false, "boom.wav cannot be played.\n\nfake error", ""},
      {"sound failing", false, false, true, "boom.wav cannot be played.", ""},
      {"MIDI refused", true, true, false, "two.mid cannot be played.\n\nfake error", "0:00"},
      {"MIDI standing", true, false, false, "two.mid cannot be played.", "0:02"},
  };
  const std::string midi = TwoSecondMidi("media_cannot_play");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    info.DeviceType = c.midi ? mciDevSequencer : mciDevWaveAudio;
    length = 2000;
    settings.OnShowing = [&](TVideoWindow*) { fake->PlayFails = c.refused; };
    TDriver::Step failLater;
    if (c.failsLater) {
      // The play is taken, then reported failed.
      failLater = [&] {
        if (!fake || fake->Mode() != mpPlaying) return false;
        fake->CurrentMode = mpStopped;
        fake->OnNotify(nvFailure);
        return true;
      };
    }
    const tCannotPlay seen =
        OpenUntilToldCannotPlay(c.midi ? midi : Data("media/boom.wav"), settings, failLater);
    EXPECT_FALSE(seen.timedOut);
    EXPECT_EQ(seen.told, c.text);
    EXPECT_EQ(seen.position, "0:00");
    EXPECT_EQ(seen.clock, c.clock);
    EXPECT_EQ(seen.mode, mpStopped);
    EXPECT_EQ(seen.closed, 1);
  }
}

TEST_F(MediaWindowTest, MidiOnTheSequencerGetsTheMusicPageWithResetFirst) {
  info.DeviceType = mciDevSequencer;
  // "reset.mid" beside the program plays first.
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  const std::filesystem::path reset = std::filesystem::path(module).parent_path() / "reset.mid";
  std::error_code ec;
  std::filesystem::remove(reset, ec);
  testsupport::WriteFile(reset, testsupport::ReadFile(testsupport::TestData("media/f0.mid")));
  std::string resetPath;
  ASSERT_TRUE(GetResetMidiPath(resetPath));
  const std::string file = Data("media/f1.mid");
  tMidiFile expected(file);
  expected.Analyse();
  std::string tracks, ident, length;
  std::vector<std::string> lines;
  COLORREF meterSegment = 0, meterGap = 0;
  TDriver driver;
  driver
      .Then([&] {
        if (!window || window->l_Tracks->Caption().empty()) return false;
        for (int level = 0; level <= 16; level++) {
          TBitmap* led = window->LevelBitmap(level);
          EXPECT_TRUE(led && led->Width() == 24 && led->Height() == 11) << level;
        }
        tracks = window->l_Tracks->Caption();
        ident = window->lIdent->Caption();
        length = window->lMPlng->Caption();
        lines = window->ChannelLines();
        return true;
      })
      .Then([&] {
        // Channel 1's meter: the first segment of its level's bitmap, and the background
        // (left of the text) through the bitmap's silver gap.
        TBitmap* led = window->LevelBitmap(window->ChannelLevel(0));
        if (!led) return false;
        HDC dc = GetDC(window->ChannelDisplayHandle());
        const COLORREF segment = GetPixel(dc, 0, 5), gap = GetPixel(dc, 2, 5),
                       background = GetPixel(dc, 26, 5);
        ReleaseDC(window->ChannelDisplayHandle(), dc);
        meterSegment = segment;
        meterGap = gap;
        return segment == GetPixel(led->Canvas().Handle(), 0, 4) && gap == background &&
               gap != RGB(192, 192, 192);
      })
      .Then([&] { return fake && fake->Mode() == mpPlaying; })
      .Then([&] {
        fake->Advance(expected.Length);  // to the end: stopped, levels back to 0
        return true;
      })
      .Then([&] {
        dialogtest::Screenshot(window->Handle(), "media-music");
        PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
        return true;
      });
  driver.Start();
  ASSERT_TRUE(OpenMediaWindow(nullptr, file, settings));  // modal: returns when closed
  std::filesystem::remove(reset, ec);
  EXPECT_FALSE(driver.TimedOut()) << std::hex << meterSegment << " " << meterGap;
  EXPECT_EQ(closed, 1);
  ASSERT_GE(calls->size(), 4u);
  EXPECT_NE((*calls)[0].find("reset.mid"), std::string::npos);
  EXPECT_EQ((*calls)[1], "PlayWait");
  EXPECT_EQ((*calls)[2], "Close");
  EXPECT_EQ((*calls)[3], "Open " + file);
  EXPECT_EQ(tracks, std::to_string(expected.TrackCount));
  EXPECT_EQ(ident, expected.KindText() + " Midi, " + expected.InstrumentSetText() + " instruments");
  EXPECT_EQ(length, MediaTimeText(expected.Length));
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[expected.PercussionChannel].substr(3, 10), "Percussion");

  // On another device the same file is a sound.
  info.DeviceType = mciDevWaveAudio;
  window = nullptr;
  closed = 0;
  ASSERT_TRUE(OpenMediaWindow(nullptr, file, settings));
  EXPECT_EQ(window->Page(), pgSound);
  CloseWindow();
}

TEST_F(MediaWindowTest, VideoPageSizesAndGuardsALengthOfZero) {
  info = {mciDevDigitalVideo, false, true, true, 0};
  rect = {0, 0, 160, 120};
  length = 0;
  ASSERT_TRUE(OpenMediaWindow(nullptr, Data("media/boom.wav"), settings));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Page(), pgVideo);
  EXPECT_EQ(fake->DisplayWindow, reinterpret_cast<intptr_t>(window->VidScreen->Handle()));
  EXPECT_EQ(window->Notebook->Width(), 285);
  EXPECT_EQ(window->Notebook->Height(), 170);
  EXPECT_TRUE(GetMenu(window->Handle()) != nullptr);
  EXPECT_FALSE(window->VolumeSlider->Enabled());
  // The display rectangle is the video fitted and centred in the screen panel.
  TRect fit;
  FitCenterRect(window->VidScreen->ClientWidth(), window->VidScreen->ClientHeight(), 160, 120, fit);
  EXPECT_EQ(window->VidScreen->ClientWidth(), 281);
  EXPECT_EQ(window->VidScreen->ClientHeight(), 166);
  EXPECT_EQ(fake->Rect, (TRect{fit.Left, fit.Top, fit.Right + 1, fit.Bottom + 1}));
  // Length 0: the slider timer divides by nothing.
  for (int i = 0; i < 30; i++) {
    Application.ProcessMessages();
    Sleep(10);
  }
  EXPECT_EQ(window->PositionSlider->Position(), 0);
  CloseWindow();

  settings.MovieDisplaySize = 3;  // "200%": 563 x 563 box
  window = nullptr;
  closed = 0;
  ASSERT_TRUE(OpenMediaWindow(nullptr, Data("media/boom.wav"), settings));
  EXPECT_EQ(window->Notebook->Width(), 563 + 4);
  EXPECT_EQ(fake->Rect.Right - fake->Rect.Left, 563);
  CloseWindow();
}

bool AudioExpected() {
  const char* v = std::getenv("TAVIS_AUDIO");
  return v && std::string(v) == "1";
}

// Records the default input: beside the tests' private sound server that is the monitor of its
// one null sink, so what the programs play comes back here.
class TSinkListener {
 public:
  bool Start() {
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 8000, 16000, 2, 16, 0};
    if (waveInOpen(&in_, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
      return false;
    for (size_t i = 0; i < kBuffers; i++) {
      buffers_[i].assign(4000, 0);  // half a second each
      headers_[i] = WAVEHDR{};
      headers_[i].lpData = reinterpret_cast<LPSTR>(buffers_[i].data());
      headers_[i].dwBufferLength = static_cast<DWORD>(buffers_[i].size() * 2);
      waveInPrepareHeader(in_, &headers_[i], sizeof(WAVEHDR));
      waveInAddBuffer(in_, &headers_[i], sizeof(WAVEHDR));
    }
    return waveInStart(in_) == MMSYSERR_NOERROR;
  }
  // Stops and gives the loudest sample heard.
  int Peak() {
    if (!in_) return 0;
    waveInReset(in_);
    int peak = 0;
    for (size_t i = 0; i < kBuffers; i++) {
      const size_t n = headers_[i].dwBytesRecorded / 2;
      for (size_t k = 0; k < n && k < buffers_[i].size(); k++)
        peak = std::max(peak, std::abs(static_cast<int>(buffers_[i][k])));
      waveInUnprepareHeader(in_, &headers_[i], sizeof(WAVEHDR));
    }
    waveInClose(in_);
    in_ = nullptr;
    return peak;
  }
  ~TSinkListener() { Peak(); }

 private:
  static constexpr size_t kBuffers = 60;
  HWAVEIN in_ = nullptr;
  std::vector<int16_t> buffers_[kBuffers];
  WAVEHDR headers_[kBuffers] = {};
};

// An MP3 played in the media window with the system's player comes out of the sound server's
// sink and reports its end.
TEST(MediaWindowReal, Mp3PlaysToItsEnd) {
  if (!AudioExpected()) GTEST_SKIP() << "no sound server (tests/with-sound-server.sh)";
  TSinkListener listener;
  ASSERT_TRUE(listener.Start());
  TVideoWindow* window = nullptr;
  int closed = 0, ends = 0;
  TMPNotifyValues end = nvAborted;
  TMediaWindowSettings settings;
  settings.OnShowing = [&](TVideoWindow* w) {
    window = w;
    w->Player().OnNotify = [&](TMPNotifyValues v) {
      ends++;
      end = v;
    };
  };
  settings.OnClosed = [&] { closed++; };
  ASSERT_TRUE(OpenMediaWindow(nullptr, Data("media/id3v1.mp3"), settings));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Page(), pgMp3);
  // Wine's MPEG device rewinds at the end: the furthest position shows the whole was played.
  uint32_t furthest = 0;
  const DWORD until = GetTickCount() + 60000;
  while (ends == 0 && GetTickCount() < until) {
    Application.ProcessMessages();
    Sleep(10);
    furthest = std::max(furthest, window->Player().Position());
  }
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(end, nvSuccessful);
  const uint32_t length = window->Player().Length();
  EXPECT_GT(length, 1900u);  // ffprobe: 2.04 s
  EXPECT_GT(furthest + 500, length);
  const int peak = listener.Peak();
  EXPECT_GT(peak, 1000) << "the sink heard nothing";
  PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
  const DWORD closeUntil = GetTickCount() + 120000;
  while (!closed && GetTickCount() < closeUntil) {
    Application.ProcessMessages();
    Sleep(10);
  }
  EXPECT_EQ(closed, 1);
}

// With no device for them, a sound and a MIDI file played by the system's player say that they
// cannot be played (the sound's play fails once started, the MIDI file's stays at its start),
// and the MIDI file's clock stops at its two seconds. It runs where Wine has no wave output
// (without the tests' sound server, on a machine without sound); the window's test above takes
// the same roads with a player of its own.
TEST(MediaWindowReal, WithoutADeviceAFileSaysItCannotPlay) {
  if (waveOutGetNumDevs() != 0) GTEST_SKIP() << "there is a wave output here";
  const std::pair<std::string, std::string> cases[] = {
      {Data("media/boom.wav"), ""}, {TwoSecondMidi("media_real_cannot_play"), "0:02"}};
  for (const auto& [file, clock] : cases) {
    SCOPED_TRACE(file);
    const tCannotPlay seen = OpenUntilToldCannotPlay(file, TMediaWindowSettings{});
    EXPECT_FALSE(seen.timedOut);
    EXPECT_EQ(seen.told, ExtractFileName(file) + " cannot be played.");
    EXPECT_EQ(seen.position, "0:00");
    EXPECT_EQ(seen.clock, clock);
    EXPECT_EQ(seen.closed, 1);
  }
}

// The system's player on a sound, an MPEG file, a MIDI file and a video: each opens on its
// page with its information.
TEST(MediaWindowReal, OpensEveryKindWithTheSystemPlayer) {
  struct Case {
    std::string file;
    TMediaPage page;
    const char* shot;
  } cases[] = {
      {Data("media/secosmic_lo.wav"), pgSound, "media-real-sound"},
      {Data("media/id3v1.mp3"), pgMp3, "media-real-mp3"},
      {std::string(TAVIS_MEDIA_FIXTURES) + "/clip.avi", pgVideo, "media-real-video"},
      {Data("media/abc.mid"), pgMusic, "media-real-music"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TVideoWindow* window = nullptr;
    int closed = 0;
    TMediaWindowSettings settings;
    settings.OnShowing = [&](TVideoWindow* w) { window = w; };
    settings.OnClosed = [&] { closed++; };
    TDriver driver;
    int rounds = 0;
    driver
        .Then([&] {
          // Shown, started, and played for half a second (a video for a second and a half:
          // its first frame comes when playing has begun).
          return window && ++rounds >= (c.page == pgVideo ? 75 : 25);
        })
        .Then([&] {
          // The video's frames are drawn by the device: the screen as it is, not redrawn.
          const char* dir = std::getenv("TAVIS_SCREENSHOT_DIR");
          if (c.page == pgVideo && dir && *dir)
            dialogtest::SaveScreenPicture(window->Handle(), std::string(dir) + "\\" + c.shot + ".bmp");
          else
            dialogtest::Screenshot(window->Handle(), c.shot);
          EXPECT_EQ(window->Page(), c.page);
          if (c.page == pgSound) {
            EXPECT_NE(window->lbl_Wave->Caption(), "");
          } else if (c.page == pgMusic) {
            EXPECT_NE(window->l_Tracks->Caption(), "");
          } else if (c.page == pgMp3) {
            EXPECT_TRUE(window->MP3.IsValid());
          }
          PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
          return true;
        });
    driver.Start();
    // MPEG audio too: Wine decodes it through GStreamer's plugins, which setup installs.
    ASSERT_TRUE(OpenMediaWindow(nullptr, c.file, settings)) << "refused";
    const DWORD until = GetTickCount() + 120000;
    while (!closed && GetTickCount() < until) {
      Application.ProcessMessages();
      Sleep(10);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(driver.TimedOut());
  }
}

}  // namespace
