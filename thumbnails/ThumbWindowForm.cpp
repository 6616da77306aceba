/*
 * A gallery window that shows the database's selected thumbnails one page at a time in a list
 * view. It lets the user edit keywords and group, tag items, toggle deleted marks, print, jump,
 * find and open pictures. BuildGallery selects and sorts the view, counts pages and posts
 * WM_THUMBS_START; ShowPage then resets the page state and posts WM_THUMBS_NEXT. Each
 * WM_THUMBS_NEXT makes AddNextItem add one item and post again, so the window stays responsive,
 * and Building blocks edits until the page is full. Page item i maps to a record through
 * RecordOfItem and to tags_[i], and the two edit boxes store their text on leave into boxRow_, the
 * row they were filled from.
 */
#include "thumbnails/ThumbWindowForm.h"

#include <algorithm>

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uMessages.h"
#include "framework/Application.h"
#include "framework/Bitmap.h"
#include "framework/Button.h"
#include "framework/Canvas.h"
#include "framework/Edit.h"
#include "framework/ListView.h"
#include "framework/Menu.h"
#include "framework/Panel.h"
#include "framework/Printer.h"
#include "framework/ScrollBox.h"
#include "framework/StatusBar.h"
#include "imaging/uMemBmpWin.h"
#include "thumbnails/GalleryDialogs.h"
#include "thumbnails/ThumbPrint.h"
#include "thumbnails/uGallery.h"
#include "thumbnails/uThumbMake.h"

namespace {

// Heights of the top button panel and the bottom edit bar, the logo's side and the small icons'
// side.
constexpr int kTopHeight = 44, kLogoSide = 40, kBarHeight = 30, kSmallSide = 32;
// OnPopup checks a view item when Tag - cmLarge equals the style's integer value, so
// cmLarge..cmDetails must keep the order of vsIcon..vsReport.
enum : int {
  cmLarge = 1,
  cmSmall,
  cmList,
  cmDetails,
  cmProperties,
  cmFind,
  cmJump,
  cmPrintAll,
  cmPrintPage,
  cmPrintTagged
};

// The tag mark of the state images: a box, ticked or empty.
tMemBmpPtr TagMark(bool ticked) {
  auto mark = std::make_unique<tMemBmp>();
  // A 16 by 16 picture with three bytes per pixel.
  mark->Allocate(16, 16, false, nullptr, 280, 24);
  for (int y = 0; y < 16; ++y) {
    uint8_t* row = mark->ScanLine(y);  // bottom-up: y 0 is the lowest row
    for (int x = 0; x < 16; ++x) {
      // The box covers 2..13 on both axes with a one-pixel dark edge and a white inside; pixels
      // outside it stay grey.
      const bool inBox = x >= 2 && x <= 13 && y >= 2 && y <= 13;
      const bool edge = inBox && (x == 2 || x == 13 || y == 2 || y == 13);
      // Two strokes three pixels thick: down from the left, then up to the right.
      const int stroke = x <= 6 ? y - (13 - x) + 4 : y - (x - 6) - 4;
      const bool tick = ticked && x >= 4 && x <= 11 && stroke >= 0 && stroke <= 2;
      uint8_t b = 192, g = 192, r = 192;
      if (edge) b = g = r = 64;
      else if (tick) b = 0, g = 128, r = 0;
      else if (inBox) b = g = r = 255;
      // Each pixel is stored as blue, green, red.
      row[3 * x] = b;
      row[3 * x + 1] = g;
      row[3 * x + 2] = r;
    }
  }
  return mark;
}

// Returns the picture's index in the list; the mask is optional.
int AddPicture(TImageList& list, tMemBmp& image, tMemBmp* mask) {
  TBitmap bitmap, maskBitmap;
  bitmap.Assign(AssignToBitmap(image));
  if (mask) maskBitmap.Assign(AssignToBitmap(*mask));
  return list.Add(bitmap, mask ? &maskBitmap : nullptr);
}

}  // namespace

TThumbWindowForm::TThumbWindowForm(TComponent* owner, tThumbnails& database, tGalleryHost host)
    : TForm(owner), View(database), host_(std::move(host)) {
  // The main window finds its gallery windows by this name to tell them of database changes.
  Name = "TThumbWindowForm";
  SetCaption("The Gallery");
  HelpContext = 12;
  KeyPreview = true;
  pnlTop = new TPanel(this, this, 0, 0, 600, kTopHeight);
  const char* const captions[] = {"&Close", "&About", "&Home", "&Back",
                                  "&Next",  "&End",   "&Select", "&Tools"};
  TButton** buttons[] = {&btnClose, &AboutButton, &btnHome, &btnBack,
                         &btnNext,  &btnEnd,      &btnSort, &btnReport};
  for (int i = 0; i < 8; ++i)
    *buttons[i] = new TButton(this, pnlTop, captions[i], 6 + i * 70 + (i >= 2 ? 10 : 0) + (i >= 6 ? 10 : 0),
                              9, 64, 25);
  btnSort->Hint = "Select / sort";
  btnReport->Hint = "Open Thumbnail Tools";
  // The program's logo at the right end of the button bar.
  Orvex_Logo = new TPaintBox(this, pnlTop, 556, 2, kLogoSide, kLogoSide);
  // If the logo does not load, the paint box only fills with the button face colour.
  logo_.LoadFromResourceName("ORVEX_40X40X256");
  Orvex_Logo->OnPaint = [this](TComponent*, TCanvas& canvas) {
    canvas.Brush.SetColor(clBtnFace);
    canvas.FillRect(Orvex_Logo->ClientRect());
    if (!logo_.Empty()) canvas.Draw(0, 0, logo_);
  };
  ListView = new TListView(this, this, 0, kTopHeight, 600, 300);
  const std::pair<const char*, int> columns[] = {
      {"File name", 140}, {"Description", 150}, {"Location", 200}, {"Group", 45},
      {"Keywords", 200},  {"File size", 80},    {"Date", 130}};
  // Only the file size column is right-aligned.
  for (const auto& [caption, width] : columns)
    ListView->AddColumn(caption, width,
                        std::string(caption) == "File size" ? taRightJustify : taLeftJustify);
  CoolBar1 = new TPanel(this, this, 0, 340, 600, kBarHeight);
  edGroup = new TEdit(this, CoolBar1, 4, 4, 30, 22);
  edKeywords = new TEdit(this, CoolBar1, 40, 4, 300, 22);
  edFullName = new TEdit(this, CoolBar1, 346, 4, 180, 22, WS_BORDER | ES_READONLY);
  btnCheck = new TButton(this, CoolBar1, "Ta&g", 532, 3, 60, 24);
  StatusBar1 = new TStatusBar(this, this);
  StatusBar1->SetPanels({110, 130, 100, -1});

  PopupMenu1 = new TPopupMenu(this);
  const std::pair<const char*, int> items[] = {
      {"Lar&ge Icons", cmLarge}, {"S&mall Icons", cmSmall}, {"&List", cmList},
      {"&Details", cmDetails},   {"-", 0},                  {"P&roperties", cmProperties},
      {"&Find", cmFind},         {"&Jump", cmJump},         {"-", 0},
      {"Print &All", cmPrintAll}, {"Print &Page", cmPrintPage}, {"Print &Tagged", cmPrintTagged}};
  for (const auto& [caption, tag] : items) {
    TMenuItem* item = PopupMenu1->Add(caption, tag);
    // Separators carry tag 0, which the switch ignores; each item keeps its own copy of its tag.
    const int command = tag;
    item->OnClick = [this, command](TComponent*) {
      switch (command) {
        case cmLarge: ListView->SetViewStyle(vsIcon); break;
        case cmSmall: ListView->SetViewStyle(vsSmallIcon); break;
        case cmList: ListView->SetViewStyle(vsList); break;
        case cmDetails: ListView->SetViewStyle(vsReport); break;
        case cmFind: Find(); break;
        case cmProperties: Properties(); break;
        case cmJump: JumpClick(); break;
        case cmPrintAll: PrintRecords(0); break;
        case cmPrintPage: PrintRecords(1); break;
        case cmPrintTagged: PrintRecords(2); break;
        default: break;
      }
    };
  }
  PopupMenu1->OnPopup = [this](TComponent*) {
    const TViewStyle style = ListView->ViewStyle();
    for (TMenuItem* item : PopupMenu1->Items()) {
      // Marks the item of the current view style.
      if (item->Tag >= cmLarge && item->Tag <= cmDetails)
        item->Checked = item->Tag - cmLarge == static_cast<int>(style);
      // Jump needs the host callback and at least one page; Properties needs a focused item; Find
      // also needs the viewer callback; Print Tagged needs a tag.
      if (item->Tag == cmJump) item->Enabled = host_.Jump != nullptr && PageCount > 0;
      if (item->Tag == cmProperties) item->Enabled = Focus >= 0;
      if (item->Tag == cmFind) item->Enabled = Focus >= 0 && host_.ShowFileInViewerForm != nullptr;
      if (item->Tag == cmPrintTagged) item->Enabled = Tagged > 0;
    }
  };

  btnClose->OnClick = [this](TComponent*) { Close(); };
  AboutButton->OnClick = [this](TComponent*) {
    if (host_.ShowAbout) host_.ShowAbout();
  };
  btnHome->OnClick = [this](TComponent*) { ShowPage(0); };
  btnBack->OnClick = [this](TComponent*) { ShowPage(Page - 1); };
  btnNext->OnClick = [this](TComponent*) { ShowPage(Page + 1); };
  btnEnd->OnClick = [this](TComponent*) { ShowPage(PageCount - 1); };
  btnReport->OnClick = [this](TComponent*) {
    if (host_.ShowTools) host_.ShowTools();
  };
  // Disabled when the host offers no tools window.
  btnReport->SetEnabled(host_.ShowTools != nullptr);
  btnSort->OnClick = [this](TComponent*) { SelectAndSort(); };
  btnCheck->OnClick = [this](TComponent*) { ToggleTag(Focus); };
  // Index 0 is the keywords box and 1 the group box; entered_ and StoreBox use the same indexes.
  boxes_[0] = edKeywords;
  boxes_[1] = edGroup;
  for (int b = 0; b < 2; ++b) {
    // A box that is merely entered stores its text on leave even if unchanged, which copies that
    // text to every edit target.
    boxes_[b]->OnEnter = [this, b](TComponent*) { entered_[b] = true; };
    boxes_[b]->OnExit = [this, b](TComponent*) { StoreBox(b); };
  }
  ListView->OnDblClick = [this](TComponent*) { OpenItem(ListView->Selected()); };
  ListView->OnKeyPress = [this](TComponent*, wchar_t& key) {
    if (key == L'\r') OpenItem(ListView->Selected());
  };
  ListView->OnKeyDown = [this](TComponent*, WORD& key, TShiftState) {
    if (key == VK_DELETE) DeleteItClick();
    if (key == VK_SPACE) ToggleTag(ListView->Selected());
  };
  OnKeyDown = [this](TComponent*, WORD& key, TShiftState shift) {
    // Ctrl+A alone, without Alt or Shift; setting key to 0 keeps it from going further.
    if (key == 'A' && (shift & ssCtrl) && !(shift & (ssAlt | ssShift))) {
      SelectAll();
      key = 0;
    }
  };
  OnMessage(WM_NOTIFY, [this](WPARAM w, LPARAM l) -> LRESULT {
    const auto* hdr = reinterpret_cast<const NMHDR*>(l);
    if (hdr->hwndFrom == ListView->Handle() && hdr->code == LVN_ITEMCHANGED) FocusChanged();
    if (hdr->hwndFrom == ListView->Handle() && hdr->code == NM_RCLICK) {
      POINT p;
      GetCursorPos(&p);
      p = ListView->ScreenToClient(p);
      // The right-click menu opens where the cursor is.
      PopupAt(p.x, p.y);
    }
    // The controls' own notifications go on to them as usual.
    if (TWindow::FromHandle(hdr->hwndFrom) != nullptr)
      return ::SendMessageW(hdr->hwndFrom, CN_NOTIFY, w, l);
    return 0;
  });
  OnMessage(WM_DEFERRED_START, [this](WPARAM, LPARAM) -> LRESULT {
    BuildGallery();
    return 0;
  });
  OnMessage(WM_THUMBS_START, [this](WPARAM, LPARAM) -> LRESULT {
    ShowPage(Page);
    return 0;
  });
  OnMessage(WM_THUMBS_NEXT, [this](WPARAM, LPARAM) -> LRESULT {
    AddNextItem();
    return 0;
  });
  OnClose = [this](TComponent*, TCloseAction& action) {
    // Bounds holds left, top, width and height, saved on close and used again by the constructor
    // when both sizes exceed 100.
    if (host_.Bounds) {
      const RECT r = BoundsRect();
      host_.Bounds[0] = r.left;
      host_.Bounds[1] = r.top;
      host_.Bounds[2] = r.right - r.left;
      host_.Bounds[3] = r.bottom - r.top;
    }
    // Closing is a way of leaving a box too.
    StoreLeftBoxes();
    action = caFree;
  };

  // Large icons are the database's box size. State image 1 is the empty box and 2 the ticked one,
  // since a list view state index of 0 means no state image.
  const int box = View.Database.BoxSize();
  large_ = std::make_unique<TImageList>(box, box);
  small_ = std::make_unique<TImageList>(kSmallSide, kSmallSide);
  state_ = std::make_unique<TImageList>(16, 16);
  AddPicture(*state_, *TagMark(false), nullptr);
  AddPicture(*state_, *TagMark(true), nullptr);
  ListView->SetImages(large_.get(), small_.get(), state_.get());
  ListView->SetViewStyle(vsIcon);
  if (host_.Bounds && host_.Bounds[2] > 100 && host_.Bounds[3] > 100)
    SetBounds(host_.Bounds[0], host_.Bounds[1], host_.Bounds[2], host_.Bounds[3]);
  else
    SetBounds(20, 20, 640, 420);
  FinishCreate();
  Arrange();
}

TThumbWindowForm::~TThumbWindowForm() {
  // A box that loses the focus while the windows go stores nothing any more.
  for (TEdit* box : boxes_)
    if (box) box->OnExit = nullptr;
  // The list view goes with the form's children; it must not draw from freed image lists.
  if (ListView && ListView->HandleAllocated()) ListView->SetImages(nullptr, nullptr, nullptr);
}

void TThumbWindowForm::Resize() {
  TForm::Resize();
  Arrange();
}

void TThumbWindowForm::Arrange() {
  // Resize can come before the controls exist.
  if (!StatusBar1 || !CoolBar1) return;
  StatusBar1->ParentResized();
  const int width = ClientWidth();
  const int bottom = ClientHeight() - StatusBar1->Height();
  pnlTop->SetBounds(0, 0, width, kTopHeight);
  // Right of the last button, at the bar's right end when the window is wide enough.
  Orvex_Logo->SetBounds(std::max(588, width - kLogoSide - 6), 2, kLogoSide, kLogoSide);
  CoolBar1->SetBounds(0, bottom - kBarHeight, width, kBarHeight);
  ListView->SetBounds(0, kTopHeight, width, std::max(0, bottom - kBarHeight - kTopHeight));
  // The keywords box takes what the fixed widths leave, at least 120. For example, a width of 640
  // less 300 gives 340, the full-name box at 386 and the Tag button at 572.
  const int keywords = std::max(120, width - 4 - 30 - 6 - 6 - 180 - 6 - 64 - 4);
  edKeywords->SetBounds(40, 4, keywords, 22);
  edFullName->SetBounds(46 + keywords, 4, 180, 22);
  btnCheck->SetBounds(232 + keywords, 3, 64, 24);
}

void TThumbWindowForm::BuildGallery() {
  // Stores first, since boxRow_ refers to the page about to be cleared.
  StoreLeftBoxes();
  Building = true;
  ItemCount = 0;
  Page = 0;
  Focus = -1;
  Tagged = 0;
  tags_.clear();
  ListView->Clear();
  large_->Clear();
  small_->Clear();
  StatusBar1->SetPanelText(3, "Sorting...");
  View.Forget();
  View.Select();
  View.Sort();
  StatusBar1->SetPanelText(1, GalleryTotalText(View.SelectionCount()));
  StatusBar1->SetPanelText(3, "");
  // The page count comes from the fresh selection and the host's page size.
  PageCount = GalleryPageCount(View.SelectionCount(), host_.PerPage);
  Post(WM_THUMBS_START);
}

void TThumbWindowForm::ShowPage(int page) {
  // A box still holding a row's text of the page that goes (the page changed by a key while
  // the user is in the box) stores it first.
  StoreLeftBoxes();
  // For example, with 3 pages, page 5 becomes 2 and -1 becomes 0; with no pages, the page is 0.
  Page = std::clamp(page, 0, std::max(PageCount - 1, 0));
  Building = true;
  ListView->Clear();
  large_->Clear();
  small_->Clear();
  ItemCount = 0;
  Focus = -1;
  Tagged = 0;
  // One flag per item on this page; its size is also the count AddNextItem fills to.
  tags_.assign(static_cast<size_t>(GalleryPageItems(View.SelectionCount(), Page, host_.PerPage)),
               false);
  edKeywords->SetText("");
  edGroup->SetText("");
  edFullName->SetText("");
  // With no row behind the boxes, a later store is ignored, because StoreKeywords and StoreGroup
  // refuse a row below 0.
  boxRow_ = -1;
  StatusBar1->SetPanelText(0, GalleryPageText(Page + 1, PageCount));
  ShowTagged();
  btnHome->SetEnabled(Page > 0);
  btnBack->SetEnabled(Page > 0);
  btnNext->SetEnabled(Page + 1 < PageCount);
  btnEnd->SetEnabled(Page + 1 < PageCount);
  Post(WM_THUMBS_NEXT);
}

uint32_t TThumbWindowForm::RecordOfItem(int i) const {
  // The page's first selection position plus i gives the item's place in the selection.
  return View.SelectedRecord(GalleryPageFirst(Page, host_.PerPage) + static_cast<uint32_t>(i));
}

void TThumbWindowForm::AddNextItem() {
  // The page is full: edits are allowed again and the first item is selected.
  if (ItemCount >= static_cast<int>(tags_.size())) {
    Building = false;
    if (ItemCount > 0) ListView->SetSelected(0);
    return;
  }
  const int i = ItemCount++;
  const uint32_t n = RecordOfItem(i);
  TThumbnailRecord r{};
  tMemBmpPtr picture;
  bool read = false;
  // If the thumbnail fails, the item gets a blank box, with its texts if the record alone can be
  // read. If both fail, r stays zeroed.
  try {
    read = ReadThumbnail(View.Database, n, &r, &picture, nullptr);
  } catch (const std::exception&) {
    // A thumbnail that cannot be read shows a blank box.
    picture.reset();
    try {
      View.Database.ReadRecord(n, r);
      read = true;
    } catch (const std::exception&) {
    }
  }
  const int box = View.Database.BoxSize();
  tBoxImage image = read && picture ? CenteredBoxImage(*picture, box) : BlankBoxImage(box);
  // The large image's index becomes the item's image.
  const int index = AddPicture(*large_, *image.Image, image.Mask.get());
  tBoxImage fitted = read && picture ? FittedBoxImage(*picture, kSmallSide) : BlankBoxImage(kSmallSide);
  AddPicture(*small_, *fitted.Image, fitted.Mask.get());
  const std::string label = r.Volume > 0 ? View.Database.VolumeLabelOf(static_cast<int>(r.Volume)) : "";
  const tGalleryItemText text = GalleryItemTexts(r, label);
  const int row = ListView->AddItem(text.Caption, text.SubItems, index);
  // Each new item starts untagged, with the empty box.
  ListView->SetItemStateIndex(row, 1);
  Post(WM_THUMBS_NEXT);
}

bool TThumbWindowForm::IsTagged(int i) const {
  return i >= 0 && i < static_cast<int>(tags_.size()) && tags_[static_cast<size_t>(i)];
}

void TThumbWindowForm::ToggleTag(int i) {
  // Items not yet added cannot be tagged; Tagged always equals the number of set flags.
  if (i < 0 || i >= ItemCount) return;
  tags_[static_cast<size_t>(i)] = !tags_[static_cast<size_t>(i)];
  Tagged += tags_[static_cast<size_t>(i)] ? 1 : -1;
  ListView->SetItemStateIndex(i, tags_[static_cast<size_t>(i)] ? 2 : 1);
  ShowTagged();
}

void TThumbWindowForm::ShowTagged() {
  StatusBar1->SetPanelText(2, GalleryTaggedText(Tagged));
  // The tagged count shows here only while the focused item is tagged.
  StatusBar1->SetPanelText(3, IsTagged(Focus) ? Format("<%d tagged>", {Tagged}) : "");
}

void TThumbWindowForm::FocusChanged() {
  const int selected = ListView->Selected();
  // Repeated notices for the same selection do nothing.
  if (selected == Focus) return;
  // A click on another row changes the selection before the box the user was typing in loses
  // the focus: its text goes to the row it showed before the box shows the next row.
  StoreLeftBoxes();
  Focus = selected;
  if (Focus < 0 || Focus >= ItemCount) {
    edFullName->SetText("");
    return;
  }
  View.LoadRecord(RecordOfItem(Focus));
  edFullName->SetText(RecordPathText(View.Record));
  edKeywords->SetText(RecordKeywords(View.Record));
  edGroup->SetText(GalleryGroupText(static_cast<char>(View.Record.Group)));
  // Filling the boxes is not typing, so their modified flags are cleared.
  for (TEdit* box : boxes_) box->SetModified(false);
  boxRow_ = Focus;
  ShowTagged();
}

void TThumbWindowForm::StoreBox(int box) {
  TEdit* edit = boxes_[box];
  // A store is due when the box was entered or its text changed.
  const bool due = entered_[box] || edit->Modified();
  // Stored once: a leave that follows stores again only what is typed meanwhile.
  entered_[box] = false;
  edit->SetModified(false);
  if (!due) return;
  if (box == 0)
    StoreKeywords(edit->Text(), boxRow_);
  else
    StoreGroup(edit->Text(), boxRow_);
}

void TThumbWindowForm::StoreLeftBoxes() {
  for (int b = 0; b < 2; ++b)
    if (boxes_[b]) StoreBox(b);
}

// GalleryEditTargets picks the items from tags_ and the row; items not yet on the page are
// skipped. Each target record is loaded, edited, saved and redrawn inside the database guard.
void TThumbWindowForm::ApplyToTargets(int row,
                                      const std::function<void(TThumbnailRecord&)>& edit) {
  View.Database.Guard([&] {
    for (int i : GalleryEditTargets(tags_, row)) {
      if (i >= ItemCount) continue;
      const uint32_t n = RecordOfItem(i);
      View.Forget();
      View.LoadRecord(n);
      const char before = View.Record.Status;
      edit(View.Record);
      View.SaveRecord(n);
      if (before != View.Record.Status) {
        // The purged count follows the deleted mark, once the record has it.
        View.Database.Header.Purged += View.Record.Status == 'D' ? 1 : -1;
        View.Database.WriteHeader();
      }
      RedrawItem(i);
    }
  });
  View.Forget();
}

void TThumbWindowForm::RedrawItem(int i) {
  View.Forget();
  View.LoadRecord(RecordOfItem(i));
  const TThumbnailRecord& r = View.Record;
  const std::string label = r.Volume > 0 ? View.Database.VolumeLabelOf(static_cast<int>(r.Volume)) : "";
  const tGalleryItemText text = GalleryItemTexts(r, label);
  for (size_t c = 0; c < text.SubItems.size(); ++c)
    ListView->SetItemText(i, static_cast<int>(c + 1), text.SubItems[c]);
  // A deleted record's item is given a blank picture, added to the large list.
  if (r.Status == 'D') {
    const tBoxImage blank = BlankBoxImage(View.Database.BoxSize());
    ListView->SetItemImage(i, AddPicture(*large_, *blank.Image, blank.Mask.get()));
  }
}

// Short forms that act on the focused row.
void TThumbWindowForm::StoreKeywords(const std::string& text) { StoreKeywords(text, Focus); }

void TThumbWindowForm::StoreGroup(const std::string& text) { StoreGroup(text, Focus); }

void TThumbWindowForm::StoreKeywords(const std::string& text, int row) {
  // Edits are ignored while a page is filling or when no row is behind the boxes.
  if (row < 0 || Building) return;
  ApplyToTargets(row, [&](TThumbnailRecord& r) { SetGalleryKeywords(r, text); });
}

void TThumbWindowForm::StoreGroup(const std::string& text, int row) {
  if (row < 0 || Building) return;
  ApplyToTargets(row, [&](TThumbnailRecord& r) { SetGalleryGroup(r, text); });
}

void TThumbWindowForm::DeleteItClick() {
  if (Focus < 0 || Building) return;
  // Delete toggles the deleted mark on the targets of the focused row.
  ApplyToTargets(Focus, [](TThumbnailRecord& r) { ToggleGalleryDeleted(r); });
}

void TThumbWindowForm::OpenItem(int i) {
  if (i < 0 || i >= ItemCount || !host_.OpenPicture) return;
  View.Forget();
  View.LoadRecord(RecordOfItem(i));
  const TThumbnailRecord r = View.Record;
  const std::string path = RecordPathText(r);
  // A record from a labelled volume asks the user to mount it, then compares the drive's label
  // with the record's; on a mismatch it says so and opens nothing. Without a DriveLabel callback,
  // the found label is empty.
  if (r.Volume > 0) {
    const std::string label = View.Database.VolumeLabelOf(static_cast<int>(r.Volume));
    const std::string drive = path.substr(0, 1);
    if (host_.Ask && !host_.Ask(Format("Mount \"%s\" in %s:", {label, drive}), true, 49)) return;
    const std::string found = host_.DriveLabel ? host_.DriveLabel(drive + ":\\") : "";
    if (!SameVolumeLabel(found, label)) {
      if (host_.Ask) host_.Ask(Format("Can't open \"%s\" in %s: Is this \"%s\"?", {label, drive, found}),
                               false, 50);
      return;
    }
  }
  host_.OpenPicture(path);
}

void TThumbWindowForm::SelectAndSort() {
  // A cancelled dialog changes nothing; otherwise the settings are saved and the gallery rebuilt.
  if (!ExecuteGallerySort(View.Settings)) return;
  View.Database.Guard([&] { View.Database.SaveGallerySettings(View.Settings); });
  BuildGallery();
}

void TThumbWindowForm::JumpClick() {
  if (!host_.Jump || PageCount < 1) return;
  std::vector<std::string> lookup;
  std::vector<char> chars;
  // Only index characters with a position above 0 are offered; chars[k] matches lookup[k].
  for (int c = tDatabaseView::kFirstIndexChar; c <= tDatabaseView::kLastIndexChar; ++c)
    if (View.FirstPosition(static_cast<char>(c)) > 0) {
      chars.push_back(static_cast<char>(c));
      lookup.push_back(View.IndexText(static_cast<char>(c)));
    }
  int page = Page, entry = 0;
  const int result = host_.Jump(page, PageCount, lookup, entry);
  // A result of 6 with a valid entry jumps to that character's page, and 1 takes the page the host
  // returned; any other result does nothing.
  if (result == 6 && entry >= 0 && entry < static_cast<int>(chars.size()))
    page = GalleryPageOfPosition(View.FirstPosition(chars[static_cast<size_t>(entry)]), host_.PerPage);
  else if (result != 1)
    return;
  ShowPage(page);
}

void TThumbWindowForm::SelectAll() {
  // Ctrl+A in an edit box selects its text; anywhere else it tags every item on the page.
  const HWND focused = GetFocus();
  for (TEdit* edit : {edGroup, edKeywords, edFullName})
    if (focused == edit->Handle()) {
      edit->SelectAll();
      return;
    }
  if (Building) return;
  for (int i = 0; i < ItemCount; ++i)
    if (!IsTagged(i)) ToggleTag(i);
}

void TThumbWindowForm::Properties() {
  if (Focus < 0 || Focus >= ItemCount) return;
  // The dialog only shows the record: there is nothing to write back.
  ShowImageProperties(View.Database, RecordOfItem(Focus));
}

void TThumbWindowForm::PrintRecords(int which) {
  std::vector<uint32_t> records;
  // which 0 prints the whole selection, 1 this page and 2 the page's tagged items.
  if (which == 0) {
    for (uint32_t i = 0; i < View.SelectionCount(); ++i) records.push_back(View.SelectedRecord(i));
  } else {
    for (int i = 0; i < ItemCount; ++i)
      if (which == 1 || IsTagged(i)) records.push_back(RecordOfItem(i));
  }
  if (records.empty()) return;
  // Defaults apply when the host keeps no settings; the dialog's choices are written back.
  int size = host_.PrintSize ? *host_.PrintSize : 1;
  bool center = host_.CenterPrint ? *host_.CenterPrint : false;
  int orientation = host_.Orientation ? *host_.Orientation : poPortrait;
  if (!ExecuteThumbPrintDialog(size, center, orientation)) return;
  if (host_.PrintSize) *host_.PrintSize = size;
  if (host_.CenterPrint) *host_.CenterPrint = center;
  if (host_.Orientation) *host_.Orientation = orientation;
  Printer().SetOrientation(orientation == poLandscape ? poLandscape : poPortrait);
  const std::string title = Application.Title.empty() ? "Tavishore 32" : Application.Title;
  // The doubled percent leaves a literal %s in the header, so a title of "X" gives "X Gallery
  // %s".
  const std::string header = Format("%s Gallery    %%s", {title});
  // A host Print callback takes the place of the built-in printing.
  if (host_.Print)
    host_.Print(View, records, header, Format("%s Gallery", {title}));
  else
    PrintThumbnails(View, records, header, Format("%s Gallery", {title}), this, center, size);
}

void TThumbWindowForm::Find() {
  if (Focus < 0 || !host_.ShowFileInViewerForm) return;
  View.Forget();
  View.LoadRecord(RecordOfItem(Focus));
  host_.ShowFileInViewerForm(RecordPathText(View.Record));
}

void TThumbWindowForm::PopupAt(int x, int y) {
  const POINT p = ListView->ClientToScreen(POINT{x, y});
  PopupMenu1->Popup(Handle(), p.x, p.y);
}

TThumbWindowForm* ShowThumbnailWindow(TComponent* owner, tThumbnails& database, tGalleryHost host) {
  auto* form = new TThumbWindowForm(owner, database, std::move(host));
  form->Show();
  // BuildGallery runs once the message queue reaches this message.
  form->Post(WM_DEFERRED_START);
  return form;
}
