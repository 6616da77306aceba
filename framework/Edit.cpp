/*
 * Wraps the system EDIT control: the constructor creates it with tab stop and horizontal
 * autoscroll plus the caller's styles, and WndProc gives the hint code first look at each message,
 * then turns the change and focus notifications that arrive as CN_COMMAND into OnChange, OnEnter
 * and OnExit.
 */
#include "framework/Edit.h"

#include "framework/HintWindow.h"

TEdit::TEdit(TComponent* owner, TWindow* parent, int x, int y, int width, int height,
             DWORD extraStyle)
    : TWindow(owner) {
  CreateControl(parent, L"EDIT", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | extraStyle, 0, x, y,
                width, height);
}

TEdit::~TEdit() { ForgetControlHint(Handle()); }

bool TEdit::Modified() const {
  // False while no window handle exists; otherwise the control's own modify flag, which
  // SetModified resets.
  return HandleAllocated() && ::SendMessageW(Handle(), EM_GETMODIFY, 0, 0) != 0;
}

LRESULT TEdit::WndProc(UINT message, WPARAM w, LPARAM l) {
  if (ControlHintMessage(*this, Hint, message, w, l)) return 0;
  if (message == CN_COMMAND && HIWORD(w) == EN_CHANGE) {
    if (OnChange) OnChange(this);
    return 0;
  }
  if (message == CN_COMMAND && HIWORD(w) == EN_SETFOCUS) {
    if (OnEnter) OnEnter(this);
    return 0;
  }
  if (message == CN_COMMAND && HIWORD(w) == EN_KILLFOCUS) {
    if (OnExit) OnExit(this);
    return 0;
  }
  return TWindow::WndProc(message, w, l);
}
