/*
 * Runs the screen saver's full-screen slide show as a form. DoCreate reads the saver settings and
 * sizes the layout, then either starts the picture sequence or posts an immediate close when there
 * is no script or it is empty. Any key, click or real mouse move goes to Input, which sets the
 * stop request and, when nothing running would read it, posts WM_CLOSE_REQUEST itself.
 * CloseRequest then either closes outright or asks for the desktop password first. The running
 * flag is set on activation and cleared in both DoClose and the destructor.
 */
#include "screensaver/ScreenSaverWindow.h"

#include <algorithm>

#include "foundation/uMessages.h"
#include "framework/Application.h"
#include "screensaver/uSaverSystem.h"
#include "thumbnails/uScriptLibrary.h"

TScreenSaver::TScreenSaver(TComponent* owner, const std::string& programPath)
    : TShowForm(owner), programPath_(programPath) {
  SetCaption(Application.Title);
  // A WPARAM above zero closes without a password check; zero, as Input posts it, asks for the
  // password first.
  OnMessage(WM_CLOSE_REQUEST, [this](WPARAM w, LPARAM) -> LRESULT {
    CloseRequest(w);
    return 0;
  });
  // Posted by DoCreate so that the first picture is shown from the message loop once creation is
  // over; it is skipped if closing has started in the meantime.
  OnMessage(WM_DEFERRED_START, [this](WPARAM, LPARAM) -> LRESULT {
    if (!Closing) Sequence.ShowNextPicture();
    return 0;
  });
}

TScreenSaver::~TScreenSaver() {
  // Also when the window is freed without closing: the desktop must not be left thinking that
  // a screen saver runs, and the music must stop.
  ReleaseShow();
  SetRunningFlag(false);
}

void TScreenSaver::DoCreate() {
  RegisterAllFormats();
  ScreenSaverIni(true, programPath_, Settings);
  GraphicOptions = SaverGraphicOptions(programPath_, GraphicOptions);
  Layout.Init(Layout.ScreenWidth, Layout.ScreenHeight, Settings.Mode, Settings.OriginalSize,
              Settings.Position, Settings.FloatX, Settings.FloatY);
  BackColor = Settings.Color;
  Delay = Settings.Delay;
  // The float speed also serves as the tick interval, never below 10: a speed of 3 gives 10, and a
  // speed of 25 gives 25.
  TickInterval = static_cast<uint32_t>(std::max(10, Settings.FloatSpeed));
  if (Settings.ScriptNumber <= 0) {
    // With no script chosen, the window is placed just past the right edge of the screen (x =
    // width + 10) and closes without a password, so nothing appears.
    SetBounds(Layout.ScreenWidth + 10, 0, Layout.ScreenWidth, Layout.ScreenHeight);
    Post(WM_CLOSE_REQUEST, 1);
    TShowForm::DoCreate();
    return;
  }
  CoverScreen(false);
  HideCursor();
  FindResetMidi();
  std::vector<std::string> lines = ReadScriptFileLines(Settings.ScriptFileName);
  // An empty or unreadable script leaves nothing to show, so the close is posted at once with
  // WPARAM 1, which skips the password.
  if (lines.empty()) {
    Post(WM_CLOSE_REQUEST, 1);
  } else {
    if (Settings.Wallpaper) LoadWallpaper(Settings.Paper);
    Sequence.Start(std::move(lines), Settings.Random);
    Post(WM_DEFERRED_START);
  }
  TShowForm::DoCreate();
}

void TScreenSaver::SetRunningFlag(bool running) {
  // Only a change reaches the system, so the repeated calls from activation, DoClose and the
  // destructor set or clear the flag just once.
  if (running == runningFlag_) return;
  BOOL old = FALSE;
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &old, 0);
  runningFlag_ = running;
}

void TScreenSaver::FormActivate() {
  if (Closing) return;
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetRunningFlag(true);
  SetMouseCapture(true);
}

void TScreenSaver::Input() {
  // Input is ignored while the password dialog is open, so keys and clicks aimed at that dialog
  // cannot start a second check.
  if (Closing || checkingPassword_) return;
  SetStop();
  // Nothing running would read the stop request (no picture, music only, a single picture
  // kept after a refused password): ask for the close here.
  if (Idle()) Post(WM_CLOSE_REQUEST, 0);
}

void TScreenSaver::MouseMove(TShiftState shift, int x, int y) {
  TShowForm::MouseMove(shift, x, y);
  // While the origin is -86,-86 (as CloseRequest leaves it), a move only records the pointer's
  // position; only a later move to a different point counts as input.
  if (mouseOrigin_.x == -86 && mouseOrigin_.y == -86) {
    mouseOrigin_ = POINT{x, y};
    return;
  }
  if (x != mouseOrigin_.x || y != mouseOrigin_.y) Input();
}

void TScreenSaver::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TShowForm::MouseDown(button, shift, x, y);
  Input();
}

void TScreenSaver::KeyDown(WORD& key, TShiftState shift) {
  TShowForm::KeyDown(key, shift);
  Input();
}

void TScreenSaver::CloseRequest(WPARAM how) {
  if (Closing || checkingPassword_) return;
  if (how > 0) {
    Close();
    return;
  }
  // The cursor is shown for the password dialog and hidden again if the check is refused.
  ShowTheCursor();
  checkingPassword_ = true;
  const bool pass = VerifySaverPassword(Handle(), SaverMode);
  checkingPassword_ = false;
  if (pass) {
    Close();
    return;
  }
  // Refused: the stop is cleared, the origin is reset so the next move only records a position,
  // and the show goes on with the next picture.
  HideCursor();
  ClearStop();
  mouseOrigin_ = POINT{-86, -86};
  Sequence.ShowNextPicture();
}

void TScreenSaver::DoClose(TCloseAction& action) {
  TShowForm::DoClose(action);
  Closing = true;
  Hide();
  // The icon erase goes to the application's window, not to this form, which is already hidden.
  SendMessageW(Application.Handle(), WM_ICONERASEBKGND, 0, 0);
  // Pending messages are handled before the show's resources are released and the formats
  // unregistered.
  Application.ProcessMessages();
  ReleaseShow();
  ShowTheCursor();
  UnregisterAllFormats();
  SetRunningFlag(false);
  SetMouseCapture(false);
  action = caFree;
}

LRESULT TScreenSaver::WndProc(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(w) != WA_INACTIVE) FormActivate();
      break;
    case WM_SHOWWINDOW:
      // The window is put back on top each time it is shown.
      if (w) SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      break;
    case WM_SYSKEYDOWN:
      // Alt and F10 end the show too, without the system's menu handling.
      TShowForm::WndProc(message, w, l);
      return 0;
  }
  return TShowForm::WndProc(message, w, l);
}
