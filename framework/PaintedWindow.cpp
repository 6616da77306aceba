/*
 * Windows that paint themselves: hint messages go first, erasing is skipped, WM_PAINT hands a
 * paint canvas to Paint, and left presses are tracked so that a release inside the client area
 * calls Click. A double click is passed on first and then replayed as a press.
 */
#include "framework/PaintedWindow.h"

#include "framework/Canvas.h"
#include "framework/HintWindow.h"

TPaintedWindow::~TPaintedWindow() { ForgetControlHint(Handle()); }

LRESULT TPaintedWindow::WndProc(UINT message, WPARAM w, LPARAM l) {
  if (ControlHintMessage(*this, Hint, message, w, l)) return 0;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      TPaintCanvas canvas(Handle());
      Paint(canvas);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // During the replayed press double_ is set, so the second press of a double click never
      // becomes a click.
      pressed_ = !double_;
      break;
    case WM_LBUTTONDBLCLK: {
      pressed_ = false;
      TWindow::WndProc(message, w, l);  // the double click first
      double_ = true;
      // Through the virtual procedure, so the windows that handle presses themselves see it.
      const LRESULT r = WndProc(WM_LBUTTONDOWN, w, l);
      double_ = false;
      return r;
    }
    case WM_MOUSEMOVE:
      // A move without the button means it was let go where this window did not see it.
      if (!(w & MK_LBUTTON)) pressed_ = false;  // released outside, unseen
      break;
    case WM_LBUTTONUP: {
      const bool click = pressed_;
      pressed_ = false;
      const LRESULT r = TWindow::WndProc(message, w, l);
      // Cast to short so points left of or above the window come out negative.
      const POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
      const RECT client = ClientRect();
      if (click && PtInRect(&client, p)) Click();
      return r;
    }
  }
  return TWindow::WndProc(message, w, l);
}
