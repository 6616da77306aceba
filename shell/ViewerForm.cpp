/*
 * Builds the main browser window in code and wires its controls to handlers that lay it out,
 * switch the left notebook, sort and filter the file list, and keep the caption and status bar
 * current. The constructor runs in a fixed order: thumbnail pipeline, controls, menus, command and
 * drop wiring, then one layout pass once every control exists. Settings, histories and the logo
 * are read from the first window through the global ViewerForm, falling back to this window when
 * it is null. When the first window is destroyed, it releases every window's thumbnail view before
 * its own database.
 */
#include "shell/ViewerForm.h"

#include <algorithm>

#include "foundation/SoundMessageDialog.h"
#include "foundation/uFormat.h"
#include "foundation/uIniHistoryWin.h"
#include "foundation/uPlatform.h"
#include "framework/Application.h"
#include "framework/Canvas.h"
#include "framework/Clipboard.h"
#include "framework/DropFiles.h"
#include "framework/Palette.h"
#include "imaging/uGraphic.h"
#include "resources/uResStrings.h"
#include "thumbnails/ScriptEditorDialog.h"
#include "viewers/picture/PictureWindow.h"

// Every method below reads it with a null check and falls back to this window.
TViewerForm* ViewerForm = nullptr;

// Pairs of label and semicolon-separated patterns, all joined by '|': five entries.
const char* const kViewerFormFilter =
    "All files|*.*|"
    "Known files|*.avi;*.bmp;*.gif;*.ico;*.iff;*.img;*.jp*;*.lbm;*.mid;*.mov;*.mp*;*.as?;*.pcx;"
    "*.png;*.qt;*.tga;*.tif;*.wav;*.wmf|"
    "Pictures|*.bmp;*.gif;*.ico;*.iff;*.img;*.jp*;*.lbm;*.pcx;*.png;*.tga;*.tif;*.wmf|"
    "Movies|*.mov;*.qt;*.avi;*.mp*;*.as?;*.wmv|"
    "Music and sounds|*.wav;*.mid;*.mp3";

namespace {
// Height of the top panel; the header starts at this y.
constexpr int kTopHeight = 48;
// Initial width of the left panel and of header section 0; after that, ArrangeControls takes the
// width from section 0.
constexpr int kLeftWidth = 180;
constexpr int kButtonWidth = 54;
constexpr int kSortButton = 20;
constexpr int kRowHeight = 24;
// The history box is a drop-down list, which shows only its rows: the folder's row is chosen
// (none when the folder is not in the history).
void ShowFolderInHistory(TComboBox& history, const std::string& folder) {
  // Stays -1 when no entry matches, so SetItemIndex clears the selection; the loop stops at the
  // first match.
  int found = -1;
  for (int i = 0; i < history.Count() && found < 0; ++i)
    if (Platform().CompareTextLocale(history.String(i), folder) == 0) found = i;
  history.SetItemIndex(found);
}

// Indexed by notebook page 0 to 2; the upper-case word names the page shown.
const char* const kSectionTexts[] = {"DRIVES / history / bookmarks", "drives / HISTORY / bookmarks",
                                     "drives / history / BOOKMARKS"};
}  // namespace

TViewerForm::TViewerForm(TComponent* owner) : TForm(owner) {
  SetCaption(LoadResString(sProgramName));
  // Keeps the current position and sets the size to 630 by 475.
  RECT placed = BoundsRect();
  SetBounds(placed.left, placed.top, 630, 475);
  KeyPreview = true;
  CreateThumbnailPipeline();
  CreateControls();
  CreateMenus();
  ConnectCommands();
  ConnectDropCommands();
  // Runs after all controls exist, so the first layout sees them all.
  ArrangeControls();
}

TViewerForm::~TViewerForm() {
  // Only the first window owns the database and the format registrations; any other window leaves
  // them alone.
  if (ViewerForm != this) return;
  // The other windows' views read this window's database: they go first.
  for (TForm* f : Screen.Forms)
    if (auto* other = dynamic_cast<TViewerForm*>(f); other && other != this)
      other->DropThumbView();
  DropThumbView();
  // The database goes only after every view on it has been dropped.
  Thumbnails.reset();
  UnregisterAllFormats();
  ViewerForm = nullptr;
}

bool TViewerForm::IsFirst() const { return ViewerForm == this; }

// Positions here are only a start; ArrangeControls recomputes them from the client size and header
// section 0.
void TViewerForm::CreateControls() {
  pnlTop = new TPanel(this, this, 0, 0, 622, kTopHeight);
  Orvex_Logo = new TPaintBox(this, pnlTop, 4, 4, 40, 40);
  Orvex_Logo->OnPaint = [this](TComponent*, TCanvas& canvas) {
    // Draws the first window's logo, so every window shows the same bitmap; the face is filled
    // even when nothing is drawn.
    TBitmap* logo = ViewerForm ? ViewerForm->LogoBitmap.get() : nullptr;
    canvas.Brush.SetColor(clBtnFace);
    canvas.FillRect(Orvex_Logo->ClientRect());
    if (Interactive && logo && !logo->Empty()) canvas.Draw(0, 0, *logo);
  };
  int x = 48;
  btnMaster = new TSpeedButton(this, pnlTop, "&Master", x, 12, kButtonWidth, kRowHeight, 1, true);
  btnMaster->Hint = "Thumbnail master switch";
  // Advances x before creating, so the first button sits at 48 + 56 = 104, just right of Master at
  // 48.
  auto button = [this, &x](const char* caption) {
    x += kButtonWidth + 2;
    return new TButton(this, pnlTop, caption, x, 12, kButtonWidth, kRowHeight);
  };
  btnExit = button("e&Xit");
  btnExit->Hint = "Exit program";
  btnAbout = button("&About");
  btnClone = button("Ne&w");
  btnClone->Hint = "New window";
  btnOptions = button("&Options");
  btnOptions->Hint = "Program options";
  btnPaste = button("&Paste");
  btnPaste->Hint = "Paste from the clipboard";
  btnScripts = button("Sc&ripts");
  btnScripts->Hint = "Slide show scripts";
  btnGallery = button("&Gallery");
  btnGallery->Hint = "Picture Gallery";
  btnInspect = button("&Inspect");
  btnInspect->Hint = "Inspect pictures";
  btnAcquire = button("ac&Quire");
  btnAcquire->Hint = "Acquire a picture from a (Twain) scanner, camera, etc.";
  StatusBar1 = new TStatusBar(this, this);
  // Free space, tagged files, listed files, thumbnails.
  StatusBar1->SetPanels({170, 130, 130, 150});

  pnlLeft = new TPanel(this, this, 0, 0, kLeftWidth, 400);
  pnlLeft->BevelOuter = bvNone;
  nbookLeftTop = new TNotebook(this, pnlLeft, 0, 2, kLeftWidth, kRowHeight);
  TPanel* drives = nbookLeftTop->AddPage();
  TPanel* history = nbookLeftTop->AddPage();
  TPanel* marks = nbookLeftTop->AddPage();
  Orvex_DriveCombo1 = new TOrvex_DriveCombo(this, drives, 0, 0, kLeftWidth, 300);
  cbDir = new TOrvex_ComboBox(this, history, 0, 0, kLeftWidth, 300);
  cbDir->ItemHint = true;
  cbMarks = new TOrvex_ComboBox(this, marks, 0, 0, kLeftWidth, 300);
  cbMarks->ItemHint = true;
  Orvex_DirList1 = new TOrvex_DirList(this, pnlLeft, 0, 28, kLeftWidth, 370);

  pnlRight = new TPanel(this, this, kLeftWidth, 0, 442, 400);
  pnlRight->BevelOuter = bvNone;
  int sx = 0;
  // Each sort button is 20 wide. F sits at 0 and B at 20; after a 4-pixel gap come U at 44 through
  // D at 124; after another gap, H at 148. That leaves sx at 168.
  auto sort = [this, &sx](const char* caption, int group, bool allUp) {
    auto* b = new TSpeedButton(this, pnlRight, caption, sx, 2, kSortButton, kSortButton + 2, group,
                               allUp);
    sx += kSortButton;
    b->OnClick = [this, b](TComponent*) { SortButtonClick(b); };
    return b;
  };
  // Order, sequence and hidden files: three groups.
  btn_f = sort("F", 2, false);
  btn_b = sort("B", 2, false);
  sx += 4;
  btn_u = sort("U", 3, false);
  btn_n = sort("N", 3, false);
  btn_e = sort("E", 3, false);
  btn_s = sort("S", 3, false);
  btn_d = sort("D", 3, false);
  sx += 4;
  btn_h = sort("H", 4, true);
  btn_f->Hint = "Forward order";
  btn_b->Hint = "Backward order";
  btn_u->Hint = "Unsorted";
  btn_n->Hint = "Sort by name";
  btn_e->Hint = "Sort by extension";
  btn_s->Hint = "Sort by size";
  btn_d->Hint = "Sort by date";
  btn_h->Hint = "Hidden files";
  // With sx at 168, the filter starts at 172 and the mask combo at 316.
  Orvex_FilterCombo1 = new TOrvex_FilterCombo(this, pnlRight, sx + 4, 2, 140, 200);
  cbMask = new TComboBox(this, pnlRight, sx + 148, 2, 90, 200, csDropDown);
  Orvex_FileList1 = new TOrvex_FileList(this, pnlRight, 0, 28, 442, 370);

  HeaderControl1 = new THeaderControl(this, this, 0, kTopHeight, 622, 20);
  // Section 0 spans the left panel; sections 1 to 6 follow at 60 each: two unlabelled, then Name,
  // Size, Date and Time.
  HeaderControl1->AddSection("", kLeftWidth);
  for (const char* text : {"", "", "Name", "Size", "Date", "Time"})
    HeaderControl1->AddSection(text, 60);

  Timer1 = new TTimer(this);
  // Timer1Timer runs once a second.
  Timer1->SetInterval(1000);
  TrayIcon = new TTrayIcon(this);
  TrayIcon->SetHint("Tavishore 32");
  TrayIcon->SetIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));

  // The chain: drive combo, folder list, file list; the type filter feeds the file list.
  Orvex_DriveCombo1->SetDirList(Orvex_DirList1);
  Orvex_DirList1->SetFileList(Orvex_FileList1);
  Orvex_FilterCombo1->SetFileList(Orvex_FileList1);
  Orvex_DirList1->ItemHint = true;
  Orvex_FileList1->ItemHint = true;

  HeaderControl1->OnSectionResize = [this](TComponent*, int section) {
    HeaderControl1SectionResize(section);
  };
  HeaderControl1->OnSectionClick = [this](TComponent*, int section) {
    HeaderControl1SectionClick(section);
  };
  Orvex_FileList1->OnDblClick = [this](TComponent*) {
    // Stored before opening, so OpenSelectedFiles sees the modifiers of this double-click.
    ShiftState = KeyboardShiftState();
    OpenSelectedFiles();
  };
  Orvex_FileList1->OnKeyDown = [this](TComponent*, WORD& key, TShiftState shift) {
    ShiftState = shift;
    if (key == VK_RETURN) {
      OpenSelectedFiles();
      // Zeroing the key stops the list's own handling of Enter.
      key = 0;
    }
  };
  Orvex_FileList1->OnMouseDown = [this](TComponent*, TMouseButton, TShiftState shift, int, int) {
    // Only Shift, Alt and Ctrl are kept; mouse-button bits are dropped.
    ShiftState = shift & (ssShift | ssAlt | ssCtrl);
  };
  Orvex_FileList1->OnChange = [this](TComponent*) { FileListChanged(); };
  // A change of tags also refreshes the counts and sizes in the status bar.
  Orvex_FileList1->OnTagChange = [this](TComponent*) { FileListChanged(); };
  Orvex_DirList1->OnChange = [this](TComponent*) { FolderChanged(); };
  auto goToCombo = [this](TComboBox* combo) {
    std::string folder = combo->Text();
    // Empty text is ignored; a folder that no longer exists is replaced by ValidFolderOr's
    // fallback.
    if (!folder.empty()) Orvex_DirList1->SetDirectory(ValidFolderOr(folder));
  };
  cbDir->OnChange = [goToCombo, this](TComponent*) { goToCombo(cbDir); };
  cbMarks->OnChange = [goToCombo, this](TComponent*) { goToCombo(cbMarks); };
  Orvex_FilterCombo1->OnChange = [this](TComponent*) {
    // Puts the chosen mask into the mask combo's text, then makes the first row current.
    cbMask->SetText(Orvex_FilterCombo1->GetMask());
    FirstRowCurrent();
  };
  cbMask->OnChange = [this](TComponent*) {
    // Only a chosen list entry applies; typed text alone is not applied here.
    if (cbMask->ItemIndex() >= 0) SetFileMask(cbMask->Text());
  };

  btnExit->OnClick = [this](TComponent*) { Close(); };
  btnClone->OnClick = [this](TComponent*) {
    // Opens at the folder a non-first window last recorded in the first window (see
    // FolderChanged); empty when there is no first window.
    OpenViewerFormAt(this, ViewerForm ? ViewerForm->CloneFolder : std::string());
  };
  btnPaste->OnClick = [this](TComponent*) {
    if (!OpenClipboardPicture(this, Orvex_FileList1->Directory())) {
      // The first window's MessageSounds decides whether the warning plays a sound.
      SoundMessageDlg("Clipboard bitmap invalid!", mtWarning, MsgDlgButtons({mbOK}),
                      ViewerForm ? ViewerForm->MessageSounds : true, 52);
      SetClipboardText("ugh!");
    }
  };
  btnMaster->OnClick = [this](TComponent*) {
    if (!ViewerForm) return;
    // The switch becomes 1 when the button is down and 0 when it is up; every main window then
    // gets command 2 (thumbnails on) or 3 (off).
    if (ViewerForm->Thumbnails) ViewerForm->Thumbnails->MasterSwitch = btnMaster->Down() ? 1 : 0;
    ViewerForm->NotifyAllViewerForms(btnMaster->Down() ? 2 : 3);
  };
  btnScripts->OnClick = [this](TComponent*) { ShowScriptEditorFor({}); };
  // Commands whose windows come with their own units: disabled until then, never a dead click.
  for (TButton* b : {btnAbout, btnOptions, btnGallery, btnInspect, btnAcquire})
    if (!b->OnClick) b->SetEnabled(false);
  Timer1->OnTimer = [this](TComponent*) { Timer1Timer(); };
}

void TViewerForm::CreateMenus() {
  dirPopup = new TPopupMenu(this);
  dirPopup->HelpContext = 66;
  // Tags feed the tag dispatcher; SuperTree has tag 0. All items start disabled.
  for (auto [caption, tag] : std::initializer_list<std::pair<const char*, int>>{
           {"Ne&w", 1}, {"Rec&ycle", 2}, {"&Delete", 3}, {"Rena&me", 4}, {"&Auto thumbnail", 5},
           {"&Bookmark", 6}, {"P&roperties", 7}, {"&SuperTree", 0}})
    dirPopup->Add(caption, tag)->Enabled = false;
  filePopup = new TPopupMenu(this);
  filePopup->HelpContext = 65;
  for (auto [caption, tag] : std::initializer_list<std::pair<const char*, int>>{
           {"&All tagged", 8}, {"Rec&ycle", 9}, {"&Delete", 10}, {"Rena&me", 11},
           {"&Thumbnails", 12}, {"&Store", 13}, {"&Print", 14}, {"Find && Replace", 15},
           {"&Copy name", 16}, {"P&roperties", 17}})
    filePopup->Add(caption, tag)->Enabled = false;
  // Disabling the submenu item disables all three batch entries beneath it.
  fileBatch = filePopup->Add("&Batch");
  fileBatch->Enabled = false;
  batchPrint = fileBatch->Add("&Print...");
  batchConvert = fileBatch->Add("&Convert...");
  batchHTML = fileBatch->Add("&Web page...");
  // Copying the full name needs no other unit.
  filePopup->FindItemByTag(16)->Enabled = true;
  filePopup->FindItemByTag(16)->OnClick = [this](TComponent*) {
    std::string name = Orvex_FileList1->GetFileName();
    if (!name.empty()) SetClipboardText(name);
  };
  cpyMenu = new TPopupMenu(this);
  cpyMenu->HelpContext = 2;
  cpyMenu->Add("&Copy here")->Enabled = false;
  cpyMenu->Add("&Move here")->Enabled = false;
  TMenuItem* show = cpyMenu->Add("&Show");
  cpyMenu->Add("Cancel");
  show->OnClick = [this](TComponent*) {
    if (!DropList) return;
    // The list is taken and cleared before opening, so a second Show finds nothing and each name
    // opens once.
    std::vector<std::string> names = std::move(*DropList);
    DropList.reset();
    for (const std::string& name : names) OpenFileByType(name);
  };
  cpy2Menu = new TPopupMenu(this);
  cpy2Menu->Add("Copy to...")->Enabled = false;
  cpy2Menu->Add("Move to...")->Enabled = false;
  cpy2Menu->Add("Cancel");
  TrayPopupMenu = new TPopupMenu(this);
  TMenuItem* restore = TrayPopupMenu->Add("&Restore");
  restore->Default = true;
  restore->OnClick = [this](TComponent*) {
    // Restores a minimised window, then shows one that was hidden.
    ShowWindow(Handle(), SW_RESTORE);
    Show();
  };
  TrayPopupMenu->Add("e&Xit")->OnClick = [this](TComponent*) {
    // The tray is deactivated first because a close is refused while the tray icon keeps the
    // program.
    const bool inTray = TrayIcon->Active();
    TrayIcon->SetActive(false);
    Hold();
    Close();
    // A close that a window's unsaved work stopped leaves the program in the tray.
    if (Unhold() && !Closing) TrayIcon->SetActive(inTray);
  };
  // A double-click on the tray icon runs the same handler as Restore.
  TrayIcon->OnDblClick = [restore](TComponent*) { restore->OnClick(restore); };
}

void TViewerForm::DoCreate() {
  // FormCreate runs before the base class's own creation step.
  FormCreate();
  TForm::DoCreate();
}

void TViewerForm::Resize() {
  TForm::Resize();
  // Relays the controls after the base resize has updated the client size.
  ArrangeControls();
}

void TViewerForm::ArrangeControls() {
  // Called from the size messages of the construction too: only once everything exists.
  if (!HeaderControl1) return;
  const int w = ClientWidth(), h = ClientHeight();
  pnlTop->SetBounds(0, 0, w, kTopHeight);
  StatusBar1->ParentResized();
  const int statusHeight = StatusBar1->Visible() ? StatusBar1->Height() : 0;
  const int headerHeight = HeaderControl1->PreferredHeight();
  HeaderControl1->SetBounds(0, kTopHeight, w, headerHeight);
  const int top = kTopHeight + headerHeight;
  // The left panel follows the width the user dragged header section 0 to.
  const int left = HeaderControl1->SectionWidth(0);
  // Clamped to 0 so a window shorter than the header and status bar gives no negative heights.
  const int rest = std::max(0, h - top - statusHeight);
  pnlLeft->SetBounds(0, top, left, rest);
  nbookLeftTop->SetBounds(0, 2, left, Orvex_DriveCombo1->Height());
  // All three notebook combos get the same width, so switching pages keeps the layout.
  for (TWindow* c : std::initializer_list<TWindow*>{Orvex_DriveCombo1, cbDir, cbMarks})
    c->SetBounds(0, 0, left, 300);
  const int comboBottom = 2 + Orvex_DriveCombo1->Height() + 2;
  Orvex_DirList1->SetBounds(0, comboBottom, left, std::max(0, rest - comboBottom));
  const int right = std::max(0, w - left);
  pnlRight->SetBounds(left, top, right, rest);
  const int filterLeft = btn_h->Left() + btn_h->Width() + 4;
  // Example: with H at 148 and 20 wide, filterLeft is 172. For right = 442, the filter is
  // clamp(170, 60, 180) = 170 wide, and the mask combo starts at 346 and is max(40, 94) = 94 wide.
  // For right = 300, the filter is 60 and the mask is 62.
  const int filterWidth = std::clamp(right - filterLeft - 100, 60, 180);
  Orvex_FilterCombo1->SetBounds(filterLeft, 2, filterWidth, 300);
  cbMask->SetBounds(filterLeft + filterWidth + 4, 2,
                    std::max(40, right - filterLeft - filterWidth - 6), 300);
  const int filterBottom = 2 + Orvex_FilterCombo1->Height() + 2;
  Orvex_FileList1->SetBounds(0, filterBottom, right, std::max(0, rest - filterBottom));
}

void TViewerForm::HeaderControl1SectionResize(int section) {
  // Section 0 sets the panel split, so the whole layout is redone; any other section only changes
  // the file list's columns.
  if (section == 0)
    ArrangeControls();
  else
    Orvex_FileList1->UpdateLayout();
}

void TViewerForm::HeaderControl1SectionClick(int section) {
  switch (section) {
    case 0: {
      // At parental level 2 or above, the left notebook stays on its page.
      if (ProgramParentalLevel() >= 2) return;
      // Cycles through pages 0, 1, 2 and back to 0. On the history page, the current folder's
      // entry is selected.
      int page = (nbookLeftTop->PageIndex() + 1) % 3;
      nbookLeftTop->SetPageIndex(page);
      HeaderControl1->SetSectionText(0, kSectionTexts[page]);
      if (page == 1) ShowFolderInHistory(*cbDir, Orvex_DirList1->Directory());
      break;
    }
    case 1:
      Orvex_FileList1->ToggleAllTags();
      break;
    case 2:
      ToggleThumbnailDisplay();
      break;
    case 4:
    case 5:
    case 6: {
      // The column under the section: its label follows it when columns before it are hidden.
      const TFileDetails bit = FileDetailBit(Orvex_FileList1->DetailAtSection(section));
      // XOR toggles that one detail bit and leaves the others as they were.
      Orvex_FileList1->SetFileDetails(Orvex_FileList1->FileDetails() ^ bit);
      break;
    }
  }
}

void TViewerForm::SortButtonClick(TSpeedButton* b) {
  TOrvex_FileList& list = *Orvex_FileList1;
  if (b == btn_h) {
    // The hidden button adds or removes the hidden and system bits together.
    const TFileType hidden = FileTypeBit(ftHidden) | FileTypeBit(ftSystem);
    list.SetFileType(b->Down() ? (list.FileType() | hidden) : (list.FileType() & ~hidden));
  } else if (b == btn_f || b == btn_b) {
    // F sets ascending order and B descending.
    list.SetSortAscending(b == btn_f);
  } else {
    // Any button not matched before falls through to SS_date, which is btn_d.
    const sfb_SS seq = b == btn_u   ? SS_unsorted
                       : b == btn_n ? SS_name
                       : b == btn_e ? SS_extension
                       : b == btn_s ? SS_size
                                    : SS_date;
    list.SetSortSequence(seq);
  }
}

void TViewerForm::FirstRowCurrent() {
  TOrvex_FileList& list = *Orvex_FileList1;
  // Does nothing on an empty list or when a row is already current.
  if (list.Count() == 0 || list.ItemIndex() >= 0) return;
  list.SetItemIndex(0);
  // Fires the list's change so the handlers that depend on it run.
  list.Change();
}

void TViewerForm::SetFileMask(const std::string& mask) {
  // An entry of the filter with this mask is chosen; any other mask becomes the custom entry.
  const auto& masks = Orvex_FilterCombo1->Masks();
  for (size_t i = 0; i < masks.size(); ++i) {
    if (masks[i] == mask) {
      Orvex_FilterCombo1->SetItemIndex(static_cast<int>(i));
      Orvex_FileList1->SetMask(mask);
      FirstRowCurrent();
      return;
    }
  }
  std::string filter = Orvex_FilterCombo1->Filter();
  // Removes the one leading custom entry so custom entries do not pile up. Example:
  // "Custom|*.x|All files|*.*|..." with mask "*.y" becomes "Custom|*.y|All files|*.*|...". The
  // search starts at index 7, just after "Custom|"; when no '|' follows, the whole filter is
  // dropped.
  if (filter.rfind("Custom|", 0) == 0) {
    size_t end = filter.find('|', 7);
    filter.erase(0, end == std::string::npos ? filter.size() : end + 1);
  }
  Orvex_FilterCombo1->SetFilter("Custom|" + mask + "|" + filter);
  // Index 0 is the custom entry just put in front.
  Orvex_FilterCombo1->SetItemIndex(0);
  Orvex_FileList1->SetMask(mask);
  // The text goes into the first window's mask history, with "*.*" passed as the default entry.
  AddComboHistory(*cbMask, ViewerForm ? ViewerForm->MaskHistory : MaskHistory, cbMask->Text(),
                  "*.*");
  KeepMaskHistory();
  FirstRowCurrent();
}

void TViewerForm::FolderChanged() {
  const std::string folder = Orvex_DirList1->Directory();
  // The caption reads "program [ folder ]".
  SetCaption(Format("%s [ %s ]", {LoadResString(sProgramName), folder}));
  // A non-first window records its folder in the first window, where New picks it up.
  if (!IsFirst() && ViewerForm) ViewerForm->CloneFolder = folder;
  if (nbookLeftTop->PageIndex() == 1) ShowFolderInHistory(*cbDir, folder);
  // A thumbnail pass is requested only after the first show and only when this window has a view.
  if (FirstShowDone && ThumbView) Post(WM_THUMBS_START);
}

void TViewerForm::FileListChanged() {
  TOrvex_FileList& list = *Orvex_FileList1;
  // Panel 2 shows the listed files; panel 1 shows the tagged files and is empty when none are
  // tagged.
  StatusBar1->SetPanelText(2, Format("%d (%s)", {list.FileCount(), SizeText(list.TotalSize())}));
  const int tagged = list.TaggedCount();
  StatusBar1->SetPanelText(
      1, tagged ? Format("%d (%s) tagged", {tagged, SizeText(list.TaggedSize())}) : "");
  uint64_t freeBytes = 0, totalBytes = 0;
  const std::string folder = list.Directory();
  // The drive root is the first two characters plus a backslash, e.g. "C:\Pics" gives "C:\". When
  // the call fails, panel 0 keeps its old text.
  if (folder.size() >= 2 &&
      Platform().DiskFreeBytes(folder.substr(0, 2) + "\\", freeBytes, totalBytes))
    StatusBar1->SetPanelText(
        0, Format("%s free (of %s)", {SizeText(static_cast<int64_t>(freeBytes)),
                                      SizeText(static_cast<int64_t>(totalBytes))}));
}

void TViewerForm::Timer1Timer() {
  // While minimised, neither the Paste state nor the timer jobs are updated.
  if (IsIconic(Handle())) return;
  btnPaste->SetEnabled(ClipboardHasBitmap());
  TimerJobs();
}

void TViewerForm::ShowScriptEditorFor(const std::vector<std::string>& files) {
  TViewerForm& s = ViewerForm ? *ViewerForm : *this;
  const std::string program = SettingsProgramFile.empty() ? ModuleFileName() : SettingsProgramFile;
  tScriptEditorHost host;
  // The settings file is the program's path with its extension swapped for ".ini", e.g.
  // "D:\App\tav.exe" gives "D:\App\tav.ini".
  host.IniPath = ExtractFilePath(program) + ExtractFileName(program).substr(
                     0, ExtractFileName(program).size() - ExtractFileExt(program).size()) + ".ini";
  // The parental level, sounds and custom colours come from the first window when there is one.
  host.ParentalLevel = s.ParentalLevel;
  host.MessageSounds = s.MessageSounds;
  host.CustomColors = &s.CustomColors;
  host.OwnerWindow = Handle();
  host.SlideShow = SlideShowHostOf(*this);
  ShowScriptEditor(this, host, files);
}
