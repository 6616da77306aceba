/*
 * Implements two ways of showing one of several views: a notebook of stacked frameless panels, and
 * a wrapper around the system tab control. The notebook keeps its pages and the current index
 * itself and refits every page on resize. The tab control keeps no state and asks the control for
 * count and selection by message. Its selection changes, whether reported by the control or made
 * by SelectNextTab, reach OnChange through TabChanged.
 */
#include "framework/TabControl.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/Text.h"

TNotebook::TNotebook(TComponent* owner, TWindow* parent, int x, int y, int width, int height)
    : TWindow(owner) {
  Create("", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, x, y, width, height,
         parent ? parent->Handle() : nullptr, WS_EX_CONTROLPARENT);
}

TPanel* TNotebook::AddPage() {
  RECT r = ClientRect();
  auto* page = new TPanel(Owner(), this, 0, 0, r.right, r.bottom);
  page->BevelOuter = bvNone;
  pages_.push_back(page);
  // The first page becomes current and stays visible; each later page starts hidden.
  if (pageIndex_ < 0)
    pageIndex_ = 0;
  else
    page->SetVisible(false);
  return page;
}

void TNotebook::SetPageIndex(int index) {
  // Out-of-range indices and the current index are ignored, so no page is toggled.
  if (index < 0 || index >= PageCount() || index == pageIndex_) return;
  pages_[static_cast<size_t>(index)]->SetVisible(true);
  if (pageIndex_ >= 0) pages_[static_cast<size_t>(pageIndex_)]->SetVisible(false);
  pageIndex_ = index;
}

void TNotebook::Resize() {
  TWindow::Resize();
  RECT r = ClientRect();
  for (TPanel* p : pages_) p->SetBounds(0, 0, r.right, r.bottom);
}

TTabControl::TTabControl(TComponent* owner, TWindow* parent, int x, int y, int width, int height,
                         bool bottomTabs)
    : TTabControl(owner, parent, x, y, width, height,
                  static_cast<DWORD>(bottomTabs ? TCS_BOTTOM : 0)) {}

TTabControl::TTabControl(TComponent* owner, TWindow* parent, int x, int y, int width, int height,
                         DWORD style)
    : TWindow(owner) {
  CreateControl(parent, WC_TABCONTROLW, WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | style, 0, x, y,
                width, height);
}

void TTabControl::AddTab(const std::string& caption) {
  std::wstring text = Utf8ToWide(caption);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = text.data();
  const int n = static_cast<int>(::SendMessageW(Handle(), TCM_GETITEMCOUNT, 0, 0));
  ::SendMessageW(Handle(), TCM_INSERTITEMW, static_cast<WPARAM>(n),
                 reinterpret_cast<LPARAM>(&item));
}

void TTabControl::ClearTabs() { ::SendMessageW(Handle(), TCM_DELETEALLITEMS, 0, 0); }

int TTabControl::TabIndex() const {
  return static_cast<int>(::SendMessageW(Handle(), TCM_GETCURSEL, 0, 0));
}

void TTabControl::SetTabIndex(int index) {
  ::SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int TTabControl::TabCount() const {
  return static_cast<int>(::SendMessageW(Handle(), TCM_GETITEMCOUNT, 0, 0));
}

void TTabControl::SelectNextTab(bool forward) {
  const int count = TabCount();
  if (count < 2) return;
  // With no selection (-1) counting starts at the first tab; adding count - 1 modulo count steps
  // back one, e.g. 3 tabs at index 0 going back gives (0 + 2) % 3 = 2.
  const int index = std::max(TabIndex(), 0);
  SetTabIndex((index + (forward ? 1 : count - 1)) % count);
  // Called here because a selection set by TCM_SETCURSEL raises no TCN_SELCHANGE.
  TabChanged();
}

RECT TTabControl::DisplayRect() const {
  RECT r = ClientRect();
  ::SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

void TTabControl::TabChanged() {
  if (OnChange) OnChange(this);
}

LRESULT TTabControl::WndProc(UINT message, WPARAM w, LPARAM l) {
  // The parent's Reflect sends the notification back here with the original NMHDR.
  if (message == CN_NOTIFY &&
      reinterpret_cast<NMHDR*>(l)->code == static_cast<UINT>(TCN_SELCHANGE)) {
    TabChanged();
    return 0;
  }
  return TWindow::WndProc(message, w, l);
}
