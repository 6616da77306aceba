/*
 * Draws a group box itself: a button-face fill, an etched frame whose top runs through the middle
 * of the caption's line, and the caption over that frame edge. The caption turns gray while the
 * box is disabled; the box repaints on each enable change so that the colour follows.
 */
#include "framework/GroupBox.h"

#include "framework/Canvas.h"

TGroupBox::TGroupBox(TComponent* owner, TWindow* parent, const std::string& caption, int x, int y,
                     int width, int height)
    : TPaintedWindow(owner) {
  Font() = parent->Font();
  // WS_EX_CONTROLPARENT lets dialog navigation tab into the box's child controls.
  Create(caption, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height, parent->Handle(),
         WS_EX_CONTROLPARENT);
}

void TGroupBox::Paint(TCanvas& canvas) {
  canvas.Font = Font();
  if (!IsWindowEnabled(Handle())) canvas.Font.SetColor(clGrayText);
  RECT r = ClientRect();
  canvas.Brush.SetColor(clBtnFace);
  canvas.FillRect(r);
  const std::string caption = Caption();
  // An empty caption is measured as "X" so that the frame still starts half a line down. For
  // example, a text height of 16 puts the frame's top at 8.
  const int textHeight = canvas.TextHeight(caption.empty() ? "X" : caption);
  RECT frame{r.left, r.top + textHeight / 2, r.right, r.bottom};
  DrawEdge(canvas.Handle(), &frame, EDGE_ETCHED, BF_RECT);
  if (!caption.empty()) {
    RECT text{8, 0, r.right - 8, textHeight};
    // A caption that brings its own blanks is drawn as it is; others get one on each side.
    const bool padded = caption.front() == ' ' || caption.back() == ' ';
    canvas.DrawText(padded ? caption : " " + caption + " ", text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
}

LRESULT TGroupBox::WndProc(UINT message, WPARAM w, LPARAM l) {
  if (message == WM_ENABLE) Invalidate();
  return TPaintedWindow::WndProc(message, w, l);
}
