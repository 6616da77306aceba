/*
 * Wraps the common-controls list view. Text is converted between UTF-8 and UTF-16 on the way in
 * and out, and rows and columns are read and changed through list-view messages. Columns are
 * counted locally in columns_ as AddColumn appends them; everything else is asked of the control.
 * A WndProc override turns double-click and Enter notifications into DblClick and a '\r' KeyPress.
 */
#include "framework/ListView.h"

#include <commctrl.h>

#include "framework/ImageList.h"
#include "framework/Text.h"

TListView::TListView(TComponent* owner, TWindow* parent, int x, int y, int width, int height)
    : TWindow(owner) {
  // LVS_SHAREIMAGELISTS keeps the control from destroying the image lists it is given; SetImages
  // does not own them.
  CreateControl(parent, WC_LISTVIEWW,
                WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                    LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS,
                WS_EX_CLIENTEDGE, x, y, width, height);
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void TListView::AddColumn(const std::string& caption, int width, TAlignment alignment) {
  std::wstring text = Utf8ToWide(caption);
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  col.fmt = alignment == taRightJustify ? LVCFMT_RIGHT : alignment == taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
  col.cx = width;
  col.pszText = text.data();
  // Inserting at columns_ appends after the columns this class added before.
  Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(columns_), reinterpret_cast<LPARAM>(&col));
  ++columns_;
}

int TListView::ColumnWidth(int column) const {
  return static_cast<int>(::SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

int TListView::AddItem(const std::string& caption, const std::vector<std::string>& subItems) {
  return AddItem(caption, subItems, -1);
}

int TListView::AddItem(const std::string& caption, const std::vector<std::string>& subItems,
                       int image) {
  std::wstring text = Utf8ToWide(caption);
  LVITEMW item{};
  // LVIF_IMAGE is set only for image >= 0, so -1 adds a row without an image. Using Count() as
  // iItem appends the row.
  item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
  item.iItem = Count();
  item.iImage = image;
  item.pszText = text.data();
  const int row = static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // A negative result means the insert failed; it is passed on without setting sub-items.
  if (row < 0) return row;
  // subItems[0] goes into column 1, since column 0 holds the caption.
  for (size_t i = 0; i < subItems.size(); ++i) SetItemText(row, static_cast<int>(i + 1), subItems[i]);
  return row;
}

void TListView::SetItemText(int row, int column, const std::string& text) {
  std::wstring wide = Utf8ToWide(text);
  LVITEMW s{};
  s.iSubItem = column;
  s.pszText = wide.data();
  Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&s));
}

void TListView::SetItemImage(int row, int image) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = image;
  Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void TListView::SetItemStateIndex(int row, int index) {
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  // The state index occupies bits 12 to 15 of the item state. ItemStateIndex shifts it back: index
  // 2 is stored as 0x2000, and 0x2000 >> 12 gives 2.
  item.state = INDEXTOSTATEIMAGEMASK(index);
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int TListView::ItemStateIndex(int row) const {
  const auto state = static_cast<UINT>(::SendMessageW(Handle(), LVM_GETITEMSTATE,
                                                      static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
  return static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12);
}

int TListView::ItemAt(int x, int y) const {
  LVHITTESTINFO hit{};
  hit.pt = {x, y};
  // LVM_HITTEST gives -1 when no row is at the point.
  return static_cast<int>(::SendMessageW(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void TListView::SetViewStyle(TViewStyle style) {
  // Indexed by TViewStyle, so the order must stay vsIcon, vsSmallIcon, vsList, vsReport.
  static const DWORD kStyles[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  const LONG_PTR old = GetWindowLongPtrW(Handle(), GWL_STYLE);
  // Only the view-type bits are replaced; the other style bits stay as they were.
  SetWindowLongPtrW(Handle(), GWL_STYLE, (old & ~LONG_PTR(LVS_TYPEMASK)) | kStyles[style]);
  // Icon views arrange their items anew in the new spacing.
  Send(LVM_ARRANGE, LVA_DEFAULT);
  Invalidate();
}

TViewStyle TListView::ViewStyle() const {
  switch (GetWindowLongPtrW(Handle(), GWL_STYLE) & LVS_TYPEMASK) {
    case LVS_ICON: return vsIcon;
    case LVS_SMALLICON: return vsSmallIcon;
    case LVS_LIST: return vsList;
    default: return vsReport;
  }
}

void TListView::SetImages(TImageList* large, TImageList* small, TImageList* state) {
  // A null image list clears that slot in the control.
  Send(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large ? large->Handle() : nullptr));
  Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small ? small->Handle() : nullptr));
  Send(LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(state ? state->Handle() : nullptr));
}

int TListView::Count() const {
  return static_cast<int>(::SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0));
}

std::string TListView::ItemText(int row, int column) const {
  // Text longer than the buffer comes back cut to fit.
  wchar_t buffer[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  ::SendMessageW(Handle(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return WideToUtf8(buffer);
}

void TListView::Clear() { Send(LVM_DELETEALLITEMS); }

RECT TListView::ItemRect(int row) const {
  RECT r{};
  // LVM_GETITEMRECT reads which part of the row to measure from left; LVIR_LABEL asks for the
  // caption.
  r.left = LVIR_LABEL;
  if (!::SendMessageW(Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)))
    return RECT{};
  return r;
}

int TListView::Selected() const {
  // Starting the search at -1 finds the first selected row; -1 comes back when no row is selected.
  return static_cast<int>(
      ::SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void TListView::SetSelected(int row) {
  LVITEMW item{};
  // Selecting and focusing together keeps the keyboard position on the selected row. The row is
  // then scrolled fully into view.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void TListView::SetRedraw(bool on) {
  Send(WM_SETREDRAW, on ? TRUE : FALSE);
  // Invalidation repaints what changed while redrawing was off.
  if (on) Invalidate();
}

LRESULT TListView::WndProc(UINT message, WPARAM w, LPARAM l) {
  // Enter arrives as NM_RETURN; its character would report it a second time.
  if (message == WM_CHAR && w == L'\r') return 0;
  if (message == CN_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(l);
    if (hdr->code == NM_DBLCLK) {
      // A double-click and an Enter notification are both answered here; neither goes on to
      // TWindow::WndProc.
      DblClick();
      return 0;
    }
    if (hdr->code == NM_RETURN) {
      wchar_t key = L'\r';
      KeyPress(key);
      return 0;
    }
  }
  return TWindow::WndProc(message, w, l);
}
