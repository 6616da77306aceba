/*
 * Shows a bitmap over the whole screen in one borderless modal window: the whole picture or a
 * selection, each fitted and centred, or a magnifier that pans with the pointer. Each Show
 * function makes the window through the constructor and sets the source size and SourceRect. The
 * magnifier also sets DestRect, and the other modes call FitDest. Painting stretches SourceRect of
 * the bitmap into DestRect and blacks out the rest. The global ZoomWindow points at the window
 * from construction until its modal run ends or it is destroyed. Any click or key ends the run,
 * and Release then frees the window.
 */
#include "viewers/picture/ZoomWindow.h"

#include <algorithm>

#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "framework/Cursor.h"
#include "framework/Palette.h"

TZoomWindow* ZoomWindow = nullptr;

TZoomWindow::TZoomWindow(TComponent* owner, TBitmap& source)
    : TForm(owner, bsNone), Source(source) {
  KeyPreview = true;
  // Saved before any change, so DoClose can restore it after the magnifier's cursor.
  SavedCursor = Screen.Cursor;
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  Position = poDesigned;
  SetBounds(0, 0, w, h);
  PaintBox = new TPaintBox(this, this, 0, 0, w, h);
  PaintBox->Color = clBlack;
  PaintBox->OnPaint = [this](TComponent*, TCanvas& canvas) { PaintBoxPaint(canvas); };
  PaintBox->OnMouseDown = [this](TComponent*, TMouseButton, TShiftState, int, int) { Finish(); };
  // Only the magnifier pans: each move recomputes SourceRect from the pointer and repaints.
  PaintBox->OnMouseMove = [this](TComponent*, TShiftState, int x, int y) {
    if (!Magnifier) return;
    PanTo(x, y);
    PaintBox->Repaint();
  };
  FinishCreate();
  ZoomWindow = this;
}

TZoomWindow::~TZoomWindow() {
  if (ZoomWindow == this) ZoomWindow = nullptr;
}

void TZoomWindow::FitDest() {
  TRect r;
  FitCenterRect(ClientWidth(), ClientHeight(), SourceWidth, SourceHeight, r);
  // Inclusive corners: the last pixel of the box is covered.
  DestRect = RECT{r.Left, r.Top, r.Right + 1, r.Bottom + 1};
}

void TZoomWindow::PanTo(int x, int y) {
  // The part's size comes from MagnifierSource. MagnifierPan places it within the picture by where
  // the pointer sits in the client area.
  tMagnifierSize part{SourceWidth, SourceHeight};
  TRect r =
      MagnifierPan(Source.Width(), Source.Height(), part, x, y, ClientWidth(), ClientHeight());
  SourceRect = RECT{r.Left, r.Top, r.Right, r.Bottom};
}

void TZoomWindow::PaintBoxPaint(TCanvas& canvas) {
  HDC dc = canvas.Handle();
  RECT all = PaintBox->ClientRect();
  // Around the picture the screen is black.
  HRGN rest = CreateRectRgnIndirect(&all);
  HRGN pic = CreateRectRgnIndirect(&DestRect);
  // The region outside DestRect is painted black, and StretchBlt covers the rest. Both regions are
  // deleted afterwards.
  CombineRgn(rest, rest, pic, RGN_DIFF);
  FillRgn(dc, rest, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DeleteObject(pic);
  DeleteObject(rest);
  SetStretchBltMode(dc, COLORONCOLOR);
  TSelectedPalette palette(dc, Source.Palette());
  StretchBlt(dc, DestRect.left, DestRect.top, DestRect.right - DestRect.left,
             DestRect.bottom - DestRect.top, Source.Canvas().Handle(), SourceRect.left,
             SourceRect.top, SourceRect.right - SourceRect.left, SourceRect.bottom - SourceRect.top,
             SRCCOPY);
}

void TZoomWindow::KeyDown(WORD& key, TShiftState shift) {
  TForm::KeyDown(key, shift);
  // Zeroing the key after the base handler stops any further handling of it.
  key = 0;
  Finish();
}

void TZoomWindow::Finish() {
  // Outside a modal run a click or key does nothing.
  if (Modal()) ModalResult = mrCancel;
}

void TZoomWindow::DoShow() {
  TForm::DoShow();
  // Cursor slot 1 holds the glass that ShowMagnifier loads before showing.
  if (Magnifier) Screen.SetCursor(static_cast<TCursor>(1));
}

void TZoomWindow::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  if (Screen.Cursor != SavedCursor) Screen.SetCursor(SavedCursor);
}

namespace {
void RunModal(TZoomWindow* w) {
  w->ShowModal();
  // Gone from view at once; freed when no handler of it runs any more.
  if (ZoomWindow == w) ZoomWindow = nullptr;
  w->Release();
}
}  // namespace

TZoomWindow* CreateZoomWindow(TForm* owner, TBitmap& source) {
  // The constructor saves the cursor, covers the screen and makes the window the global one.
  return new TZoomWindow(owner, source);
}

void ShowZoomWindow() {
  if (!ZoomWindow) return;
  ZoomWindow->FitDest();
  RunModal(ZoomWindow);
}

void ShowFullScreen(TForm* owner, TBitmap& source) {
  if (source.Empty()) return;
  TZoomWindow* w = CreateZoomWindow(owner, source);
  w->SourceWidth = source.Width();
  w->SourceHeight = source.Height();
  w->SourceRect = RECT{0, 0, source.Width(), source.Height()};
  ShowZoomWindow();
}

bool ShowZoomedSelection(TForm* owner, TBitmap& source, const RECT& selection) {
  TRect s{selection.left, selection.top, selection.right, selection.bottom};
  if (source.Empty() || !SelectionZoomable(s)) return false;
  // Normalized so that a selection dragged up or to the left gives a positive width and height.
  NormalizeRect(s);
  TZoomWindow* w = CreateZoomWindow(owner, source);
  w->SourceRect = RECT{s.Left, s.Top, s.Right, s.Bottom};
  w->SourceWidth = s.Right - s.Left;
  w->SourceHeight = s.Bottom - s.Top;
  ShowZoomWindow();
  return true;
}

void ShowMagnifier(TForm* owner, TBitmap& source, POINT point, int zoomPercent) {
  if (source.Empty()) return;
  TZoomWindow* w = CreateZoomWindow(owner, source);
  // Loaded before the window is shown, because DoShow switches to this slot.
  SetCursorSlot(1, LoadCursorResource("MAG_GLASS"));
  w->Magnifier = true;
  // The magnifier fills the whole client area and runs without ShowZoomWindow, so FitDest never
  // replaces this rectangle.
  w->DestRect = RECT{0, 0, w->ClientWidth(), w->ClientHeight()};
  tMagnifierSize part = MagnifierSource(source.Width(), source.Height(), zoomPercent);
  w->SourceWidth = part.Width;
  w->SourceHeight = part.Height;
  w->PanTo(point.x, point.y);
  RunModal(w);
}
