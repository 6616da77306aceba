/*
 * Wraps the system push button. The parent reflects BN_CLICKED as CN_COMMAND, which WndProc turns
 * into Click; Click hands a nonzero ModalResult to the button's form. SetDefault and SetCancel
 * record the button in that form's DefaultButton and CancelButton fields.
 */
#include "framework/Button.h"

#include "framework/Form.h"
#include "framework/HintWindow.h"

TButton::TButton(TComponent* owner, TWindow* parent, const std::string& caption, int x, int y,
                 int width, int height)
    : TWindow(owner) {
  CreateControl(parent, L"BUTTON", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, x, y, width, height,
                caption);
}

// The window may outlive this object by a moment: the hint must not wait for its last messages.
TButton::~TButton() { ForgetControlHint(Handle()); }

void TButton::SetDefault(bool value) {
  TForm* form = ParentForm(this);
  if (!form) return;
  if (value) {
    form->DefaultButton = this;
  } else if (form->DefaultButton == this) {
    form->DefaultButton = nullptr;
  }
  // BS_DEFPUSHBUTTON gives the heavy default frame; the TRUE asks the button to redraw at once.
  Send(BM_SETSTYLE, value ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::SetCancel(bool value) {
  TForm* form = ParentForm(this);
  if (!form) return;
  if (value) {
    form->CancelButton = this;
  } else if (form->CancelButton == this) {
    form->CancelButton = nullptr;
  }
}

void TButton::Click() {
  // A failed ClickOnce or a ModalResult of 0 leaves the form's ModalResult as it was.
  if (!ClickOnce() || ModalResult == 0) return;
  if (TForm* form = ParentForm(this)) form->ModalResult = ModalResult;
}

LRESULT TButton::WndProc(UINT message, WPARAM w, LPARAM l) {
  // Hint messages are consumed here and reach no other handling.
  if (ControlHintMessage(*this, Hint, message, w, l)) return 0;
  if (message == CN_COMMAND && HIWORD(w) == BN_CLICKED) {
    Click();
    return 0;
  }
  return TWindow::WndProc(message, w, l);
}
