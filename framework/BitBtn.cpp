/*
 * Two button kinds built on TButton by changing the style of its existing BUTTON window after
 * construction. TBitBtn becomes owner-drawn: its parent's reflected CN_DRAWITEM reaches WndProc,
 * and DrawButton paints a frame, the glyph centred above the caption, and the focus rectangle.
 * TSpeedButton becomes a push-like check box whose down state is kept in down_ and mirrored with
 * BM_SETCHECK. Putting one speed button down brings up every other one with the same owner and the
 * same nonzero GroupIndex.
 */
#include "framework/BitBtn.h"

#include "framework/Canvas.h"
#include "framework/Text.h"

TBitBtn::TBitBtn(TComponent* owner, TWindow* parent, const std::string& caption, int x, int y,
                 int width, int height)
    : TButton(owner, parent, caption, x, y, width, height) {
  // The old type bits are cleared first because button types are values within BS_TYPEMASK, not
  // independent flags.
  SetWindowLongW(Handle(), GWL_STYLE,
                 (GetWindowLongW(Handle(), GWL_STYLE) & ~BS_TYPEMASK) | BS_OWNERDRAW);
}

bool TBitBtn::LoadGlyph(const std::string& resourceName) {
  bool ok = glyph_.LoadFromResourceName(resourceName);
  // Repainted whether or not the resource loaded.
  Invalidate();
  return ok;
}

LRESULT TBitBtn::WndProc(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case CN_DRAWITEM:
      DrawButton(*reinterpret_cast<DRAWITEMSTRUCT*>(l));
      return TRUE;
    case WM_ENABLE:
      // Drawn in its new state with the next paint: the control would also draw at once, so a
      // row of buttons changing state drew each twice, and before anything else waiting.
      Invalidate();
      return 0;
    case BM_SETSTYLE:
      // Owner-drawn buttons keep their style; the default frame is drawn from the form's field.
      Invalidate();
      return 0;
  }
  return TButton::WndProc(message, w, l);
}

void TBitBtn::DrawButton(const DRAWITEMSTRUCT& d) {
  TCanvas canvas(d.hDC);
  RECT r = d.rcItem;
  const bool pressed = (d.itemState & ODS_SELECTED) != 0;
  const bool disabled = (d.itemState & ODS_DISABLED) != 0;
  DrawFrameControl(d.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  const int shift = pressed ? 1 : 0;
  const std::string caption = Caption();
  canvas.Font = Font();
  // An empty caption is measured as "X", so the layout still keeps a text line's height.
  const SIZE text = canvas.TextExtent(caption.empty() ? "X" : caption);
  const int gw = glyph_.Empty() ? 0 : glyph_.Width(), gh = glyph_.Empty() ? 0 : glyph_.Height();
  const int spacing = gh ? 1 : 0;
  const int total = gh + spacing + text.cy;
  // Example: a 50-pixel-high button with a 16x16 glyph and 13-pixel text gives total 16+1+13 = 30
  // and top (50-30)/2 = 10. The glyph then spans 10..26 and the text starts at 27, each one pixel
  // lower while pressed.
  int top = (r.bottom - r.top - total) / 2 + shift;
  if (gh) {
    const int left = (r.right - r.left - gw) / 2 + shift;
    if (disabled) {
      // Drawn as the system draws a disabled image: embossed in the shadow colours.
      HBITMAP mono = CreateBitmap(gw, gh, 1, 1, nullptr);
      HDC mdc = CreateCompatibleDC(d.hDC);
      HGDIOBJ old = SelectObject(mdc, mono);
      HDC gdc = glyph_.Canvas().Handle();
      // The glyph's bottom-left pixel is taken as its background. Copying to a one-bit bitmap
      // turns pixels of that colour white and all others black, giving the shape that DrawStateW
      // embosses.
      SetBkColor(gdc, GetPixel(gdc, 0, gh - 1));
      BitBlt(mdc, 0, 0, gw, gh, gdc, 0, 0, SRCCOPY);
      SelectObject(mdc, old);
      DeleteDC(mdc);
      DrawStateW(d.hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(mono), 0, left, top, gw, gh,
                 DST_BITMAP | DSS_DISABLED);
      DeleteObject(mono);
    } else {
      canvas.Brush.SetColor(clBtnFace);
      canvas.BrushCopy(RECT{left, top, left + gw, top + gh}, glyph_, RECT{0, 0, gw, gh},
                       glyph_.Canvas().Pixel(0, gh - 1));
    }
    top += gh + spacing;
  }
  RECT tr{r.left + 2 + shift, top, r.right - 2 + shift, top + text.cy};
  SetBkMode(d.hDC, TRANSPARENT);
  const UINT flags = DT_CENTER | DT_SINGLELINE | DT_TOP;
  if (disabled) {
    // A highlight copy one pixel down and right, then the shadow copy in place, gives the engraved
    // disabled text.
    OffsetRect(&tr, 1, 1);
    canvas.Font.SetColor(clBtnHighlight);
    canvas.Brush.SetStyle(bsClear);
    canvas.DrawText(caption, tr, flags);
    OffsetRect(&tr, -1, -1);
    canvas.Font.SetColor(clBtnShadow);
    canvas.DrawText(caption, tr, flags);
  } else {
    canvas.Font.SetColor(clBtnText);
    canvas.Brush.SetStyle(bsClear);
    canvas.DrawText(caption, tr, flags);
  }
  if (d.itemState & ODS_FOCUS) {
    RECT f = r;
    InflateRect(&f, -4, -4);
    DrawFocusRect(d.hDC, &f);
  }
}

TSpeedButton::TSpeedButton(TComponent* owner, TWindow* parent, const std::string& caption, int x,
                           int y, int width, int height, int groupIndex, bool allowAllUp)
    : TButton(owner, parent, caption, x, y, width, height),
      GroupIndex(groupIndex),
      AllowAllUp(allowAllUp) {
  SetWindowLongW(Handle(), GWL_STYLE,
                 (GetWindowLongW(Handle(), GWL_STYLE) & ~BS_TYPEMASK) | BS_CHECKBOX | BS_PUSHLIKE);
}

void TSpeedButton::SetDown(bool down) {
  down_ = down;
  Send(BM_SETCHECK, down ? BST_CHECKED : BST_UNCHECKED);
  // A button going up, or one outside any group, changes no other button.
  if (!down || GroupIndex == 0 || !Parent()) return;
  // The others of the group come up.
  for (int i = 0; i < Owner()->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(Owner()->Components(i));
    // The test uses down_, not the window's check state, so only buttons set down through SetDown
    // are brought up.
    if (other && other != this && other->GroupIndex == GroupIndex && other->down_) {
      other->down_ = false;
      other->Send(BM_SETCHECK, BST_UNCHECKED);
    }
  }
}

void TSpeedButton::Click() {
  if (ClickRunning()) return;  // refused as a whole: the button keeps its state
  // Without AllowAllUp a click on a down button leaves it down.
  if (AllowAllUp)
    SetDown(!down_);
  else
    SetDown(true);
  TButton::Click();
}
