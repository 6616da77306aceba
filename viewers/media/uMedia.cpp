/*
 * Implements the media window's rules that need no window, plus tMediaSession, the playing state
 * over a TMciPlayer. The free functions cover volume scaling, the page choice, time and slider
 * conversions, video sizing and button enabling. In the session, ButtonClick, Timer, PlayEnded and
 * SliderMoved each act on the player first and then on the shared state: Enabled, AutoEnable,
 * LastButton, CannotPlay and the music-page clock. The clock fields are changed by StartClock and
 * StopClock and reset together by the Back button.
 */
#include "viewers/media/uMedia.h"

#include <algorithm>

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uUtil.h"

int VolumeToPosition(uint32_t volume, int max) {
  // Only the low word counts. For example, 0x8000 × 100 / 65535 truncates to 50.
  return static_cast<int>(static_cast<int64_t>(volume & 0xFFFF) * max / 65535);
}

uint32_t PositionToVolume(int position, int max) {
  // A max of 0 or less would divide by zero, so it gives silence.
  if (max <= 0) return 0;
  // 50 × 65535 / 100 truncates to 32767 = 0x7FFF; the word is copied to both channels, giving
  // 0x7FFF7FFF.
  const uint32_t v = static_cast<uint32_t>(static_cast<int64_t>(position) * 65535 / max) & 0xFFFF;
  return v | (v << 16);
}

TMediaPage ChooseMediaPage(const std::string& lowerExt, bool mp3HeaderFound, bool hasVideo,
                           uint32_t deviceType) {
  // The MP3 check comes first, so an MP3 with a found header gets its own page even on a device
  // that could also show video.
  if (lowerExt == ".mp3" && mp3HeaderFound) return pgMp3;
  if (hasVideo) return pgVideo;
  return deviceType == mciDevSequencer ? pgMusic : pgSound;
}

void GetMediaDeviceInfo(intptr_t /*window*/, TMciPlayer& player, uint32_t deviceId,
                        TMediaDeviceInfo& info) {
  // info is reset first, so a rejected device id leaves every field at its default.
  info = TMediaDeviceInfo{};
  if (deviceId == 0 || deviceId != player.DeviceId()) return;
  info = player.DeviceInfo();
  // Only these three device types can have their volume set; any other type, or a device without
  // audio, has the volume cleared to 0.
  const bool volumeKind = info.DeviceType == mciDevDigitalVideo ||
                          info.DeviceType == mciDevWaveAudio || info.DeviceType == mciDevSequencer;
  if (!info.HasAudio || !volumeKind) {
    info.VolumeAdjustable = false;
    info.Volume = 0;
  }
}

std::string MediaTimeText(uint64_t ms) {
  // The milliseconds are reduced to within one day and the minutes to within one hour, so 3605000
  // gives "0:05". Seconds truncate, so 61999 gives "1:01".
  const uint64_t inDay = ms % 86400000;
  return Format("%d:%.2d", {(inDay / 60000) % 60, (inDay / 1000) % 60});
}

int PositionToSlider(uint32_t position, uint32_t length) {
  if (length == 0) return 0;
  // Adding length / 2 rounds to the nearest place (5 of 1000 gives 1). The 64-bit product cannot
  // overflow, and positions past the length are capped at 100.
  const uint64_t place = (static_cast<uint64_t>(position) * 100 + length / 2) / length;
  return static_cast<int>(std::min<uint64_t>(place, 100));
}

uint32_t SliderToPosition(int place, uint32_t length) {
  place = std::clamp(place, 0, 100);
  // place is clamped to 0..100 and multiplied in 64 bits, so 100 × 0xFFFFFFFF fits and gives the
  // full length.
  return static_cast<uint32_t>(static_cast<uint64_t>(length) * place / 100);
}

int PositionTickFrequency(int width) {
  if (width < 200) return 10;
  if (width < 400) return 2;
  return 1;
}

void VideoDisplaySize(int movieDisplaySize, int notebookWidth, int videoWidth, int videoHeight,
                      int& width, int& height) {
  width = videoWidth;
  height = videoHeight;
  if (movieDisplaySize < 1 || movieDisplaySize > 3 || videoWidth <= 0 || videoHeight <= 0) return;
  // The extras for settings 1..3; the range check above keeps the index within 0..2.
  static const int kExtra[3] = {-4, 96, 278};
  const int target = notebookWidth + kExtra[movieDisplaySize - 1];
  // Only enlarges: a video already as wide as the target keeps its own size.
  if (target > videoWidth) FitRect(target, target, videoWidth, videoHeight, width, height);
}

TMPButtons AutoEnabledButtons(TMPModes mode) {
  switch (mode) {
    // Fields are Play, Pause, Stop, Back in that order.
    case mpPlaying: return {false, true, true, true};
    case mpPaused: return {true, true, true, true};
    case mpStopped:
    case mpSeeking:
    case mpOpen: return {true, false, false, true};
    default: return {};
  }
}

tMediaSession::tMediaSession(TMciPlayer& player, TMediaPage page, std::function<uint64_t()> now)
    : Page(page), player_(player), now_(std::move(now)) {
  // Enabled matches the player's mode from the start.
  UpdateButtons();
}

void tMediaSession::UpdateButtons() {
  if (AutoEnable) Enabled = AutoEnabledButtons(player_.Mode());
}

uint64_t tMediaSession::ClockTime() const {
  // While paused, the time is frozen at the pause; when neither running nor paused, it is 0.
  const uint64_t t = clockRunning_ ? now_() - clockStart_
                     : clockPause_ ? clockPause_ - clockStart_
                                   : 0;
  return MidiLength > 0 ? std::min(t, MidiLength) : t;
}

void tMediaSession::StartClock() {
  if (clockRunning_) return;
  const uint64_t now = now_();
  // Resuming after a pause moves the start forward by the paused span. For example, a start of
  // 1000, a pause at 4000 and a resume at 9000 make the start 6000, so at 10000 the clock shows
  // 4000. After an end, or from 0, it counts from now.
  clockStart_ = clockPause_ && !clockEnded_ ? clockStart_ + (now - clockPause_) : now;
  clockPause_ = 0;
  clockEnded_ = false;
  clockRunning_ = true;
  // Timer compares the player's position with this one to tell a player that never moved.
  clockFrom_ = player_.Position();
}

void tMediaSession::StopClock() {
  if (!clockRunning_) return;
  clockPause_ = now_();
  clockRunning_ = false;
}

bool tMediaSession::Play() {
  if (player_.Play(false)) return true;
  CannotPlay = true;
  CannotPlayWhy = player_.ErrorMessage();
  return false;
}

bool tMediaSession::ButtonClick(TMPBtnType button) {
  // Set first so that UpdateButtons at the end follows the mode, unless the music page below fixes
  // the buttons itself.
  AutoEnable = true;
  const bool paused = player_.Mode() == mpPaused;
  bool played = false, refused = false;
  switch (button) {
    case btPlay:
      played = Play();
      refused = !played;
      break;
    // Pause again resumes.
    case btPause:
      if (paused) {
        played = Play();
        refused = !played;
      } else {
        player_.Pause();
      }
      break;
    case btStop: player_.Stop(); break;
    case btBack: player_.Rewind(); break;
  }
  if (Page == pgMusic) {
    // The clock counts only what the player took up.
    switch (button) {
      case btPlay:
        if (played) StartClock();
        break;
      case btPause:
        if (clockRunning_)
          StopClock();
        else if (played)
          StartClock();
        break;
      case btStop:
        StopClock();
        AutoEnable = false;
        // On the music page, Stop leaves Play and Back enabled whatever the mode reports.
        Enabled = {true, false, false, true};
        break;
      case btBack:
        // A full reset: not running and no pause time, so ClockTime gives 0 and the next play
        // counts from now.
        clockRunning_ = clockEnded_ = false;
        clockStart_ = clockPause_ = 0;
        AutoEnable = false;
        Enabled = {true, false, false, false};
        break;
    }
  }
  UpdateButtons();
  // A play refused is no play to loop.
  LastButton = refused ? btStop : button;
  // The video page gets no refresh request, and neither do Stop and Back.
  return Page != pgVideo && (button == btPlay || button == btPause);
}

int tMediaSession::Timer() {
  // The place is taken before any stop or rewind below changes the position.
  const int place = PositionToSlider(player_.Position(), Length);
  if (clockRunning_) {
    const uint32_t position = player_.Position();
    // The elapsed wall time is measured without the MidiLength cap, so the end is seen as soon as
    // it is reached.
    if (MidiLength > 0 && now_() - clockStart_ >= MidiLength) {
      // The piece's time is up. A player that stayed where it started plays nothing (it may
      // say it plays all the same): it is stopped, and the file cannot be played.
      StopClock();
      clockEnded_ = true;
      if (position == clockFrom_) {
        player_.Stop();
        CannotPlay = true;
        CannotPlayWhy.clear();
        LastButton = btStop;
        AutoEnable = true;
        UpdateButtons();
      }
    } else if (player_.Mode() == mpStopped && Length > 0 && position >= Length) {
      StopClock();  // played to its end
      clockEnded_ = true;
    }
  }
  if (player_.Mode() == mpStopped) {
    if (!Loop) {
      AutoEnable = true;
      UpdateButtons();
    } else if (LastButton == btPlay) {
      player_.Rewind();
      if (Play()) {
        if (Page == pgMusic) StartClock();
        AutoEnable = false;
        // Back stays disabled while a looped clip plays.
        Enabled = {false, true, true, false};
      } else {
        LastButton = btStop;
        AutoEnable = true;
        UpdateButtons();
      }
    }
  }
  return place;
}

void tMediaSession::PlayEnded(TMPNotifyValues how) {
  // Other notifications change nothing; ends by reaching the length are handled in Timer.
  if (how != nvFailure) return;
  StopClock();
  CannotPlay = true;
  CannotPlayWhy.clear();
  LastButton = btStop;
}

uint64_t tMediaSession::ShownPosition() {
  return UseWallClock ? ClockTime() : player_.Position();
}

bool tMediaSession::LengthDiffers() const {
  const uint64_t a = Length, b = MidiLength;
  // Either order of the two lengths; for example, 10000 and 11001 differ by 1001 and count as
  // different, while 10000 and 11000 do not.
  return (a > b ? a - b : b - a) > 1000;
}

void tMediaSession::SliderMoved(int place) {
  const bool wasPlaying = player_.Mode() == mpPlaying;
  // The slider place is scaled by Length, so a length of 0 always seeks to 0.
  player_.Seek(SliderToPosition(place, Length));
  // A seek stops the device; a playing clip goes on from the new place.
  if (wasPlaying) player_.Play(false);
  UpdateButtons();
}

std::string CannotPlayText(const std::string& fileName, const std::string& why) {
  std::string text = ExtractFileName(fileName) + " cannot be played.";
  if (!why.empty()) text += "\n\n" + why;
  return text;
}
