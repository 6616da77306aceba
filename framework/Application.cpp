/*
 * Holds the global application and screen objects and the message pump. Run and HandleMessage
 * block in GetMessage, while ProcessMessages drains the queue with PeekMessage. Both send each
 * message through Dispatch, which offers it in turn to OnMessage, to the registered modeless
 * dialogs and to PreTranslate before translating and dispatching it. PreTranslate handles keyboard
 * messages only, on behalf of the form at the root of the target window. Terminated and exitCode_
 * are shared by every loop: a WM_QUIT seen by any loop sets both, and Terminate only posts that
 * message.
 */
#include "framework/Application.h"

#include <algorithm>

#include "framework/Form.h"
#include "framework/Text.h"

// The screen first: it is destroyed after the application, whose forms still use it.
TScreen Screen;
TApplication Application;

TApplication::TApplication() = default;

TApplication::~TApplication() {
  // Set before the forms are freed, so a ProcessMessages called while they are destroyed returns
  // at once.
  Terminated = true;
  DestroyComponents();
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

HWND TApplication::Handle() {
  if (handle_ && IsWindow(handle_)) return handle_;
  static const wchar_t* const kClass = L"TavisApplication";
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassW(&wc);  // fails harmlessly once the class exists
  // Title is read only here, so a later change of Title does not rename an existing window.
  // Without WS_VISIBLE and at zero size it is never seen; WS_EX_TOOLWINDOW keeps it off the
  // taskbar.
  handle_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, Utf8ToWide(Title).c_str(), WS_POPUP, 0, 0,
                            0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  return handle_;
}

void TApplication::FormCreated(TForm* form) {
  // Only the first form becomes the main form; later ones never replace it.
  if (!MainForm) MainForm = form;
  form->FinishCreate();
}

int TApplication::Run() {
  while (!Terminated) HandleMessage();
  DestroyComponents();
  // Cleared because DestroyComponents has just freed the form it pointed to.
  MainForm = nullptr;
  return exitCode_;
}

void TApplication::HandleMessage() {
  MSG msg;
  BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  // GetMessage returns 0 for WM_QUIT and -1 on error. Both stop the loop, but only WM_QUIT carries
  // an exit code; an error keeps the previous one.
  if (got == 0 || got == -1) {
    Terminated = true;
    if (got == 0) exitCode_ = static_cast<int>(msg.wParam);
    return;
  }
  Dispatch(msg);
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (!Terminated && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      Terminated = true;
      exitCode_ = static_cast<int>(msg.wParam);
      // PeekMessage has removed the WM_QUIT, so without this a GetMessage loop further out would
      // never see it.
      PostQuitMessage(exitCode_);
      return;
    }
    Dispatch(msg);
  }
}

void TApplication::AddModelessDialog(HWND dialog) {
  if (dialog && std::find(dialogs_.begin(), dialogs_.end(), dialog) == dialogs_.end())
    dialogs_.push_back(dialog);
}

void TApplication::RemoveModelessDialog(HWND dialog) {
  dialogs_.erase(std::remove(dialogs_.begin(), dialogs_.end(), dialog), dialogs_.end());
}

bool TApplication::ModelessDialogMessage(MSG& msg) {
  if (dialogs_.empty() || !msg.hwnd) return false;
  // Dialogs closed without RemoveModelessDialog are dropped here, on the next message.
  dialogs_.erase(std::remove_if(dialogs_.begin(), dialogs_.end(), [](HWND h) { return !IsWindow(h); }),
                 dialogs_.end());
  // The root window is matched, so messages for the dialog's own child controls are found too.
  const HWND root = GetAncestor(msg.hwnd, GA_ROOT);
  if (std::find(dialogs_.begin(), dialogs_.end(), root) == dialogs_.end()) return false;
  return IsDialogMessageW(root, &msg) != FALSE;
}

void TApplication::Dispatch(MSG& msg) {
  if (OnMessage && OnMessage(msg)) return;
  if (ModelessDialogMessage(msg)) return;
  if (PreTranslate(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void TApplication::Terminate(int exitCode) {
  exitCode_ = exitCode;
  PostQuitMessage(exitCode);
}

bool TApplication::PreTranslate(MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
  // A root window that is not a TForm, such as a system dialog, gets no form key handling.
  TForm* form = dynamic_cast<TForm*>(TWindow::FromHandle(GetAncestor(msg.hwnd, GA_ROOT)));
  if (!form) return false;
  if (form->PreviewKey(msg)) return true;
  if (form->DialogChar(msg)) return true;
  if (msg.message != WM_KEYDOWN) return false;
  WORD key = static_cast<WORD>(msg.wParam);
  if (key == VK_F1 && OnHelp) {
    // Walks from the target window up through its parents; the first nonzero HelpContext wins, and
    // with none F1 goes on as a normal key.
    for (HWND h = msg.hwnd; h; h = GetParent(h)) {
      TWindow* w = TWindow::FromHandle(h);
      if (w && w->HelpContext) {
        OnHelp(w->HelpContext);
        return true;
      }
    }
    return false;
  }
  // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp turn the pages of a tabbed form, unless
  // the focused control takes every key itself.
  if (GetKeyState(VK_CONTROL) < 0 && (key == VK_TAB || key == VK_NEXT || key == VK_PRIOR)) {
    LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg));
    // GetKeyState is negative while a key is down. Ctrl+Tab and Ctrl+PgDn go forward;
    // Ctrl+Shift+Tab and Ctrl+PgUp go back.
    const bool forward = key == VK_NEXT || (key == VK_TAB && GetKeyState(VK_SHIFT) >= 0);
    // When TurnPage refuses, Ctrl+Tab falls through to the Tab handling below.
    if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) && form->TurnPage(forward)) return true;
  }
  if (key == VK_RETURN || key == VK_ESCAPE || key == VK_TAB) {
    LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&msg));
    // A control that wants every key, such as a multi-line edit, keeps Enter, Esc and Tab.
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
    if (key == VK_TAB && (code & DLGC_WANTTAB)) return false;
    return form->DialogKey(key);
  }
  return false;
}

void TScreen::SetCursor(TCursor cursor) {
  Cursor = cursor;
  ::SetCursor(CursorHandle());
}

HCURSOR TScreen::CursorHandle() const {
  // Only crHourGlass maps to the wait cursor; every other value gives the arrow.
  LPCWSTR id = Cursor == crHourGlass ? reinterpret_cast<LPCWSTR>(IDC_WAIT)
                                     : reinterpret_cast<LPCWSTR>(IDC_ARROW);
  return LoadCursorW(nullptr, id);
}
