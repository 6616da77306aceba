#include "framework/ScrollBox.h"

#include <algorithm>

#include "framework/Canvas.h"

TScrollBox::TScrollBox(TComponent* owner, TWindow* parent, int x, int y, int width, int height,
                       bool border)
    : TWindow(owner), border_(border) {
  // Made without bars: with nothing to scroll yet they would be hidden again at once.
  Create("", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height,
         parent ? parent->Handle() : nullptr, border ? WS_EX_CLIENTEDGE : 0);
  UpdateScrollBars();
}

int TScrollBox::MaxPosition(bool vertical) const {
  RECT r = ClientRect();
  const int extent = vertical ? r.bottom : r.right;
  return std::max(0, bars_[vertical].Range - extent);
}

void TScrollBox::UpdateScrollBars() {
  if (!HandleAllocated() || updating_) return;
  // Decide from the room without bars: bars shown now would otherwise keep each other (each
  // takes the room the other needs) after the content shrank to fit.
  RECT r = ClientRect();
  const LONG style = GetWindowLongW(Handle(), GWL_STYLE);
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
  const int fullWidth = r.right + ((style & WS_VSCROLL) ? barWidth : 0);
  const int fullHeight = r.bottom + ((style & WS_HSCROLL) ? barHeight : 0);
  bool show[2] = {bars_[0].Range > fullWidth, bars_[1].Range > fullHeight};
  // A bar takes room from the other direction (twice: the second bar may call for the first).
  for (int round = 0; round < 2; ++round) {
    if (show[0] && !show[1]) show[1] = bars_[1].Range > fullHeight - barHeight;
    if (show[1] && !show[0]) show[0] = bars_[0].Range > fullWidth - barWidth;
  }
  const int extents[2] = {fullWidth - (show[1] ? barWidth : 0),
                          fullHeight - (show[0] ? barHeight : 0)};
  updating_ = true;
  // Bars that come or go change the frame once for both (setting a range would show or hide each
  // bar with a frame change of its own), and are drawn with the frame's next paint.
  const LONG wanted = (style & ~(WS_HSCROLL | WS_VSCROLL)) | (show[0] ? WS_HSCROLL : 0) |
                      (show[1] ? WS_VSCROLL : 0);
  const bool frameChange = wanted != style;
  if (frameChange) SetWindowLongW(Handle(), GWL_STYLE, wanted);
  for (int v = 0; v < 2; ++v) {
    const int extent = extents[v];
    TScrollBarInfo& b = bars_[v];
    b.Position = std::clamp(b.Position, 0, std::max(0, b.Range - extent));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    si.nMax = show[v] ? b.Range - 1 : 0;
    si.nPage = show[v] ? static_cast<UINT>(extent) : 0;
    si.nPos = b.Position;
    SetScrollInfo(Handle(), v ? SB_VERT : SB_HORZ, &si, show[v] && !frameChange);
  }
  if (frameChange)
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  updating_ = false;
  for (int v = 0; v < 2; ++v) SetPosition(v != 0, bars_[v].Position);
}

void TScrollBox::SetPosition(bool vertical, int position) {
  TScrollBarInfo& b = bars_[vertical];
  b.Position = std::clamp(position, 0, MaxPosition(vertical));
  if (!HandleAllocated()) return;
  // The bar is drawn again only when its thumb moves.
  if (GetScrollPos(Handle(), vertical ? SB_VERT : SB_HORZ) != b.Position)
    SetScrollPos(Handle(), vertical ? SB_VERT : SB_HORZ, b.Position, TRUE);
  const int delta = shown_[vertical] - b.Position;
  if (delta == 0) return;
  shown_[vertical] = b.Position;
  ScrollWindowEx(Handle(), vertical ? 0 : delta, vertical ? delta : 0, nullptr, nullptr, nullptr,
                 nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

void TScrollBox::Scroll(bool vertical, UINT code) {
  TScrollBarInfo& b = bars_[vertical];
  RECT r = ClientRect();
  const int page = vertical ? r.bottom : r.right;
  SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(Handle(), vertical ? SB_VERT : SB_HORZ, &si);
  int pos = b.Position;
  switch (code) {
    case SB_LINEUP:
      pos -= b.Increment;
      break;
    case SB_LINEDOWN:
      pos += b.Increment;
      break;
    case SB_PAGEUP:
      pos -= page;
      break;
    case SB_PAGEDOWN:
      pos += page;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      pos = b.Range;
      break;
    case SB_THUMBTRACK:
      if (!b.Tracking) return;
      pos = si.nTrackPos;
      break;
    case SB_THUMBPOSITION:
      pos = si.nTrackPos;
      break;
    default:
      return;
  }
  SetPosition(vertical, pos);
}

LRESULT TScrollBox::WndProc(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (l == 0) {
        Scroll(message == WM_VSCROLL, LOWORD(w));
        return 0;
      }
      break;
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA;
      SetPosition(true, bars_[1].Position - notches * 3 * bars_[1].Increment);
      return 0;
    }
    case WM_ERASEBKGND: {
      TCanvas canvas(reinterpret_cast<HDC>(w));
      canvas.Brush.SetColor(Color);
      canvas.FillRect(ClientRect());
      return 1;
    }
    case WM_SIZE: {
      LRESULT r = TWindow::WndProc(message, w, l);
      UpdateScrollBars();
      return r;
    }
  }
  return TWindow::WndProc(message, w, l);
}

TPaintBox::TPaintBox(TComponent* owner, TWindow* parent, int x, int y, int width, int height)
    : TPaintedWindow(owner) {
  Create("", WS_CHILD | WS_VISIBLE, x, y, width, height, parent ? parent->Handle() : nullptr);
}

void TPaintBox::Paint(TCanvas& canvas) {
  if (OnPaint) {
    OnPaint(this, canvas);
    return;
  }
  canvas.Brush.SetColor(Color);
  canvas.FillRect(ClientRect());
}
