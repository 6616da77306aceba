// Windows of their own class that paint their whole client area in Paint: the background is not
// erased first (so it does not flicker) and a change of size repaints all of it. They click as
// buttons do: a left press released inside the window is a click, and a quick second press a
// double click (which also counts as a press, so a control that acts on presses misses none).
#pragma once
#include <string>

#include "framework/Window.h"

class TCanvas;

class TPaintedWindow : public TWindow {
 public:
  ~TPaintedWindow() override;
  // Shown below the mouse resting on the window (see framework/HintWindow.h).
  std::string Hint;

 protected:
  using TWindow::TWindow;
  // A class of their own: a class is registered once with the style of its first window, and
  // plain windows have no redraw on resize.
  const wchar_t* ClassName() const override { return L"TavisPaintedWindow"; }
  UINT ClassStyle() const override { return CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS; }
  LRESULT WndProc(UINT message, WPARAM w, LPARAM l) override;
  virtual void Paint(TCanvas& canvas) = 0;

 private:
  bool pressed_ = false;  // a left press began inside and may end as a click
  bool double_ = false;   // the press being handled is the second of a double click
};
