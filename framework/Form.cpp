/*
 * Implements top-level forms: construction registers the form in Screen.Forms and creates its
 * hidden window, Show places it once and raises it, and Close or ShowModal run the CloseQuery,
 * OnClose, close-action sequence. ShowModal disables the other visible forms and pumps messages
 * until ModalResult leaves mrNone and CloseModal accepts it. The keyboard helpers walk the form's
 * child windows with EnumChildWindows callbacks to find tab stops, accelerated buttons or labels,
 * and tab controls.
 */
#include "framework/Form.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Label.h"
#include "framework/TabControl.h"
#include "framework/Text.h"

namespace {
// bsSizeable falls out of the switch to WS_OVERLAPPEDWINDOW, as does any value outside the enum.
DWORD StyleOf(TFormBorderStyle border) {
  switch (border) {
    case bsDialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME;
    case bsNone:
      return WS_POPUP;
    case bsSingle:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_BORDER;
    case bsSizeable:
      break;
  }
  return WS_OVERLAPPEDWINDOW;
}
}  // namespace

// Climbs Parent() to the topmost window; the cast yields null when that window is not a form, and
// a null argument returns null.
TForm* ParentForm(TWindow* window) {
  while (window && window->Parent()) window = window->Parent();
  return dynamic_cast<TForm*>(window);
}

// The form is listed in Screen.Forms before its window exists, and the destructor unlists it.
// bsDialog gets the modal frame, bsNone a tool window, and WS_EX_CONTROLPARENT lets dialog
// navigation descend into child containers.
TForm::TForm(TComponent* owner, TFormBorderStyle border, HWND ownerWindow) : TWindow(owner) {
  Screen.Forms.push_back(this);
  DWORD ex = border == bsDialog ? WS_EX_DLGMODALFRAME : 0;
  if (border == bsNone) ex |= WS_EX_TOOLWINDOW;
  Create("", StyleOf(border) | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, ownerWindow,
         ex | WS_EX_CONTROLPARENT);
}

// OnDestroy runs first, while the form is still listed and may still be the main form; clearing
// MainForm leaves the application no pointer to the destroyed form.
TForm::~TForm() {
  if (OnDestroy) OnDestroy(this);
  if (Application.MainForm == this) Application.MainForm = nullptr;
  auto& forms = Screen.Forms;
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void TForm::FinishCreate() {
  // A second call does nothing, so each component gets Loaded once, and all of them before
  // OnCreate runs.
  if (created_) return;
  created_ = true;
  for (int i = 0; i < ComponentCount(); ++i) Components(i)->Loaded();
  DoCreate();
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}
void TForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TForm::DoHide() {
  if (OnHide) OnHide(this);
}
void TForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

// Clears the button and control pointers that name a removed component, so DialogKey, Show and
// WM_ACTIVATE never reach it.
void TForm::Notification(TComponent* component, TOperation operation) {
  TWindow::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == DefaultButton) DefaultButton = nullptr;
  if (component == CancelButton) CancelButton = nullptr;
  if (component == ActiveControl) ActiveControl = nullptr;
}

// Adds the frame and caption the current styles need and keeps the top-left corner; if the frame
// adds 8 pixels a side and the caption 23 more on top, a 300x200 client becomes 316x239.
void TForm::SetClientSize(int width, int height) {
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE)));
  RECT b = BoundsRect();
  SetBounds(b.left, b.top, r.right - r.left, r.bottom - r.top);
}

// Works only on the first Show, so a form the user moved is not centred again. Without an owner
// window, poOwnerFormCenter centres on the screen; e.g. a 400x300 form on a 1920x1080 screen goes
// to 760,390. A form larger than the area, or an owner near the left or top edge, gives a negative
// position, which is clamped to 0.
void TForm::PlaceOnShow() {
  if (placed_) return;
  placed_ = true;
  RECT b = BoundsRect();
  int w = b.right - b.left, h = b.bottom - b.top;
  RECT area{0, 0, Screen.Width(), Screen.Height()};
  if (Position == poOwnerFormCenter) {
    HWND owner = GetWindow(Handle(), GW_OWNER);
    if (owner) GetWindowRect(owner, &area);
  }
  if (Position == poScreenCenter || Position == poOwnerFormCenter) {
    int x = area.left + (area.right - area.left - w) / 2;
    int y = area.top + (area.bottom - area.top - h) / 2;
    SetBounds(std::max(0, x), std::max(0, y), w, h);
  }
}

void TForm::Show() {
  PlaceOnShow();
  // Read before showing, so OnShow fires only on a change from hidden to visible, while the focus
  // goes to ActiveControl on every call.
  bool wasVisible = Visible();
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  if (ActiveControl) ActiveControl->SetFocus();
  if (!wasVisible) DoShow();
}

void TForm::Hide() {
  if (!Visible()) return;
  ShowWindow(Handle(), SW_HIDE);
  DoHide();
}

LRESULT TForm::WndProc(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CLOSE:
      // Routed through Close so that CloseQuery and OnClose decide what a click on the close box
      // does.
      Close();
      return 0;
    case WM_SIZE:
      // The main form's minimising and restoring are the application's.
      if (Application.MainForm == this) {
        // minimized_ makes OnMinimize and OnRestore fire once per change of state, not for each
        // WM_SIZE.
        if (w == SIZE_MINIMIZED && !minimized_) {
          minimized_ = true;
          if (Application.OnMinimize) Application.OnMinimize(&Application);
        } else if (w != SIZE_MINIMIZED && minimized_) {
          minimized_ = false;
          if (Application.OnRestore) Application.OnRestore(&Application);
        }
      }
      break;
    case WM_ACTIVATE:
      // Returning 0 keeps TWindow::WndProc from handling this activation after the focus is put
      // back on ActiveControl.
      if (LOWORD(w) != WA_INACTIVE && ActiveControl && ActiveControl->HandleAllocated()) {
        ActiveControl->SetFocus();
        return 0;
      }
      break;
  }
  return TWindow::WndProc(message, w, l);
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// During ShowModal a close only sets mrCancel and the modal loop runs CloseModal. Otherwise the
// action starts as caHide; for the main form any action but caNone terminates the application, and
// caFree or any unlisted action goes through Release.
void TForm::Close() {
  if (modal_) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application.MainForm == this) {
    Application.Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    ShowWindow(Handle(), SW_MINIMIZE);
  } else {
    Release();
  }
}

// A refusal from CloseQuery or caNone from OnClose resets ModalResult to mrNone and returns false,
// so the modal loop keeps running; caHide and caMinimize both end the run, since ShowModal hides
// the form.
bool TForm::CloseModal() {
  TCloseAction action = caNone;
  if (CloseQuery()) {
    action = caHide;
    DoClose(action);
  }
  if (action == caNone) {
    ModalResult = mrNone;
    return false;
  }
  if (action == caFree) Release();
  return true;
}

int TForm::ShowModal() {
  // A form already modal or visible returns mrNone at once.
  if (modal_ || Visible()) return mrNone;
  // Held for the whole run: a close that frees the form takes effect when the run is over.
  Hold();
  // Only forms that were enabled are disabled and recorded, so a form disabled beforehand stays
  // disabled after the run.
  std::vector<HWND> disabled;
  for (TForm* f : Screen.Forms) {
    if (f != this && f->HandleAllocated() && f->Visible() && IsWindowEnabled(f->Handle())) {
      EnableWindow(f->Handle(), FALSE);
      disabled.push_back(f->Handle());
    }
  }
  // The window active before the run is activated again after the form hides.
  HWND previous = GetActiveWindow();
  modal_ = true;
  ModalResult = mrNone;
  Show();
  for (;;) {
    // No message is awaited once ModalResult is set, so a result set by Show or a handler is
    // checked at once; when CloseModal refuses, the result is back to mrNone and the loop waits
    // again.
    if (ModalResult == mrNone) Application.HandleMessage();
    if (Application.Terminated) {
      // Termination ends the run with mrCancel when no result was chosen.
      if (ModalResult == mrNone) ModalResult = mrCancel;
      break;
    }
    if (ModalResult != mrNone && CloseModal()) break;
  }
  modal_ = false;
  int result = ModalResult;
  for (HWND h : disabled)
    if (IsWindow(h)) EnableWindow(h, TRUE);
  Hide();
  if (previous && IsWindow(previous)) SetActiveWindow(previous);
  Unhold();
  return result;
}

// Previews only when KeyPreview is set and the message is not addressed to the form itself.
// KeyDown, KeyUp or KeyPress may change the key: zero means eaten and true is returned, otherwise
// the possibly changed key is written back into the message.
bool TForm::PreviewKey(MSG& msg) {
  if (!KeyPreview || msg.hwnd == Handle()) return false;
  if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
    WORD key = static_cast<WORD>(msg.wParam);
    KeyDown(key, KeyboardShiftState());
    if (!key) return true;
    msg.wParam = key;
  } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
    WORD key = static_cast<WORD>(msg.wParam);
    KeyUp(key, KeyboardShiftState());
    if (!key) return true;
    msg.wParam = key;
  } else if (msg.message == WM_CHAR) {
    wchar_t key = static_cast<wchar_t>(msg.wParam);
    KeyPress(key);
    if (!key) return true;
    msg.wParam = key;
  }
  return false;
}

namespace {
// Carries the key DialogChar looks for into FindAcceleratedButton and brings back the first
// matching window, null when none matches.
struct tAcceleratorSearch {
  wchar_t Key;
  HWND Found;
  bool Label = false;  // found through a label: focus only
};

// Returning FALSE stops the enumeration, so the first match in enumeration order wins. A label
// with FocusControl answers for that control when the label and control are visible and the
// control enabled; otherwise visible, enabled Button-class windows other than group boxes are
// matched by their caption's accelerator letter.
BOOL CALLBACK FindAcceleratedButton(HWND w, LPARAM data) {
  auto* search = reinterpret_cast<tAcceleratorSearch*>(data);
  wchar_t cls[16] = {};
  GetClassNameW(w, cls, 16);
  // A label whose letter leads to a control counts as that control's.
  if (const auto* label = dynamic_cast<TLabel*>(TWindow::FromHandle(w)); label && label->FocusControl) {
    TWindow* target = label->FocusControl;
    if (!IsWindowVisible(w) || !target->Visible() || !target->Enabled()) return TRUE;
    if (static_cast<wchar_t>(CaptionAccelerator(label->Caption())) != search->Key) return TRUE;
    search->Found = target->Handle();
    search->Label = true;
    return FALSE;
  }
  if (lstrcmpiW(cls, L"Button") != 0 || !IsWindowVisible(w) || !IsWindowEnabled(w)) return TRUE;
  if ((GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) return TRUE;
  const int length = GetWindowTextLengthW(w);
  // One extra slot for the terminator GetWindowTextW writes, cut off again before conversion.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(w, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  const char letter = CaptionAccelerator(WideToUtf8(text));
  if (letter == 0 || static_cast<wchar_t>(letter) != search->Key) return TRUE;
  search->Found = w;
  return FALSE;
}

// Focus that the keyboard gives (Tab, a label's letter), as the system's dialogs give it: an
// edit box's whole text is selected, so that what is typed replaces it.
void FocusFromKeyboard(HWND control) {
  ::SetFocus(control);
  wchar_t cls[16] = {};
  GetClassNameW(control, cls, 16);
  // Only the system Edit class has its text selected; other controls just take the focus.
  if (lstrcmpiW(cls, L"Edit") == 0) SendMessageW(control, EM_SETSEL, 0, -1);
}

// Takes the first window in enumeration order that has WS_TABSTOP and is visible and enabled;
// EnumChildWindows visits nested children too, so a tab stop inside a container can be found.
BOOL CALLBACK FindFirstTabStop(HWND w, LPARAM data) {
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  if (!(style & WS_TABSTOP) || !IsWindowVisible(w) || !IsWindowEnabled(w)) return TRUE;
  *reinterpret_cast<HWND*>(data) = w;
  return FALSE;
}
}  // namespace

bool TForm::FocusFirstControl(TWindow* within) {
  HWND first = nullptr;
  EnumChildWindows(within ? within->Handle() : Handle(), FindFirstTabStop,
                   reinterpret_cast<LPARAM>(&first));
  if (!first) return false;
  FocusFromKeyboard(first);
  return true;
}

bool TForm::DialogChar(const MSG& msg) {
  // For WM_CHAR, characters to the form itself are skipped, and a control whose WM_GETDLGCODE asks
  // for characters, all keys or this message, or reports text selection, keeps the character;
  // WM_SYSCHAR always searches.
  if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR) return false;
  if (msg.message == WM_CHAR) {
    if (msg.hwnd == Handle()) return false;
    LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam,
                                reinterpret_cast<LPARAM>(const_cast<MSG*>(&msg)));
    if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_HASSETSEL))
      return false;
  }
  wchar_t key = static_cast<wchar_t>(msg.wParam);
  // Only ASCII is upper-cased: 'o' becomes 'O', while a non-ASCII letter is compared as typed.
  if (key < 0x80) key = static_cast<wchar_t>(std::toupper(static_cast<int>(key)));
  tAcceleratorSearch search{key, nullptr};
  EnumChildWindows(Handle(), FindAcceleratedButton, reinterpret_cast<LPARAM>(&search));
  if (!search.Found) return false;
  // A label's letter only moves the focus to its control, selecting an edit box's text, and never
  // clicks.
  if (search.Label) {
    FocusFromKeyboard(search.Found);
    return true;
  }
  ::SetFocus(search.Found);
  // A framework button gets Click so that its own handling runs; any other button window gets
  // BM_CLICK.
  if (auto* button = dynamic_cast<TButton*>(TWindow::FromHandle(search.Found)))
    button->Click();
  else
    SendMessageW(search.Found, BM_CLICK, 0, 0);
  return true;
}

bool TForm::DialogKey(WORD key) {
  if (key == VK_TAB) {
    // GetKeyState is negative while Shift is held, which makes GetNextDlgTabItem step backwards.
    HWND next = GetNextDlgTabItem(Handle(), GetFocus(), GetKeyState(VK_SHIFT) < 0);
    if (!next) return false;
    FocusFromKeyboard(next);
    return true;
  }
  if (key == VK_RETURN) {
    // As Space would: the push button with the focus is the one Enter means.
    auto* focused = dynamic_cast<TButton*>(TWindow::FromHandle(GetFocus()));
    // The button must belong to this form, so Enter in one form never presses a button of another.
    if (focused && ParentForm(focused) == this && focused->Enabled() && focused->Visible()) {
      focused->Click();
      return true;
    }
  }
  // Enter falls back to DefaultButton, Escape to CancelButton; any other key, or a missing,
  // disabled or hidden button, returns false.
  TButton* button = key == VK_RETURN ? DefaultButton : key == VK_ESCAPE ? CancelButton : nullptr;
  if (!button || !button->Enabled() || !button->Visible()) return false;
  button->Click();
  return true;
}

namespace {
// Filled by FindTabs with the first visible, enabled tab control and the one around the focus.
struct tTabSearch {
  HWND focus;
  TTabControl* first = nullptr;
  TTabControl* around = nullptr;  // holds the focus, or its area holds the focused control
};

// A tab control is around the focus when it is the focused window or its screen rectangle holds
// the centre of the focused window's; e.g. a focused edit at 100,100 to 200,120 has centre
// 150,110, inside tabs at 50,50 to 400,300. Without a focus only first is recorded.
BOOL CALLBACK FindTabs(HWND w, LPARAM data) {
  auto* search = reinterpret_cast<tTabSearch*>(data);
  auto* tabs = dynamic_cast<TTabControl*>(TWindow::FromHandle(w));
  if (!tabs || !IsWindowVisible(w) || !IsWindowEnabled(w)) return TRUE;
  if (!search->first) search->first = tabs;
  RECT area{}, focused{};
  GetWindowRect(w, &area);
  if (search->focus) GetWindowRect(search->focus, &focused);
  const POINT centre{(focused.left + focused.right) / 2, (focused.top + focused.bottom) / 2};
  if (search->focus == w || (search->focus && PtInRect(&area, centre))) {
    search->around = tabs;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

bool TForm::TurnPage(bool forward) {
  tTabSearch search{GetFocus()};
  // A focus in another top-level window is ignored, so the form's first tabs are turned.
  if (search.focus && GetAncestor(search.focus, GA_ROOT) != Handle()) search.focus = nullptr;
  EnumChildWindows(Handle(), FindTabs, reinterpret_cast<LPARAM>(&search));
  TTabControl* tabs = search.around ? search.around : search.first;
  if (!tabs) return false;
  tabs->SelectNextTab(forward);
  // The page that held the focus is hidden now; the tabs show where the keyboard is.
  if (tabs->HandleAllocated() && IsWindow(tabs->Handle())) ::SetFocus(tabs->Handle());
  return true;
}
