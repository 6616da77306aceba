/*
 * A list box that shows the process's current directory: the path to it as rows, then its
 * subfolders sorted by the locale, each drawn with a glyph, in italics when the item is marked
 * hidden. SetDirectory, TakeDirectory and DriveChanged set the process directory, read it back
 * into directory_, rebuild the rows with BuildList, and then call Change. Change hands the folder
 * to the linked file list and label and fires OnChange. Notification drops the links to the file
 * list, drive combo and label when they are removed. BuildList reads the volume's flags, which
 * decide how folder names are compared and whether they are shown in lower case.
 */
#include "foundation/cFileCtlDirList.h"

#include <algorithm>
#include <cctype>

#include "foundation/cFileCtlDriveCombo.h"
#include "foundation/cFileCtlFileList.h"
#include "foundation/cFileCtlPathLabel.h"
#include "foundation/cFileCtlProcessPath.h"
#include "foundation/cFileCtlRename.h"
#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"
#include "framework/Application.h"
#include "framework/Text.h"
#include "imaging/uGraphics.h"

namespace {
// Each hidden glyph is its plain glyph plus 3. BuildList relies on that to add 3, and DrawItem
// relies on it to test for the hidden range, so this order and the order of kGlyphNames must
// match.
enum { gClosed, gOpen, gCurrent, gHiddenClosed, gHiddenOpen, gHiddenCurrent };
const char* const kGlyphNames[6] = {"CLOSEDFOLDER", "OPENFOLDER", "CURRENTFOLDER",
                                    "HIDDENCLOSED", "HIDDENOPEN", "HIDDENCURRENT"};

// The char is cast to unsigned char because toupper is undefined for negative values other than
// EOF.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Only A to Z change, each by 32 (for example 'A' 65 becomes 'a' 97); every other byte, including
// those of multibyte names, stays as it is.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}
}  // namespace

TOrvex_DirList::TOrvex_DirList(TComponent* owner, TWindow* parent, int x, int y, int width,
                               int height)
    : TListBox(owner, parent, x, y, width, height, lbOwnerDrawFixed), nameHint_(*this) {
  directory_ = ProcessDirectory();
  LoadGlyphs();
  // The glyphs are loaded first because the row height depends on the open glyph's height.
  MeasureRowHeight();
  autoDrag_.CanDrag = [this](POINT at) { return ItemAtPos(at) >= 0; };
}

TOrvex_DirList::~TOrvex_DirList() { nameHint_.Hide(); }

LRESULT TOrvex_DirList::WndProc(UINT message, WPARAM w, LPARAM l) {
  // The drag helper sees each message first; a message it takes returns 0 and never reaches the
  // list box.
  if (autoDrag_.Filter(message, w, l)) return 0;
  return TListBox::WndProc(message, w, l);
}

void TOrvex_DirList::LoadGlyphs() {
  for (int i = 0; i < 6; ++i) glyphs_[i].LoadFromResourceName(kGlyphNames[i]);
}

void TOrvex_DirList::MeasureRowHeight() {
  TControlCanvas c(Handle());
  c.Font = Font();
  // For example, text 13 high beside a glyph 16 high gives rows of 17.
  SetItemHeight(std::max(c.TextHeight("X"), glyphs_[gOpen].Height() + 1));
}

void TOrvex_DirList::FontChanged() {
  TListBox::FontChanged();
  MeasureRowHeight();
}

void TOrvex_DirList::Notification(TComponent* component, TOperation operation) {
  TListBox::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == fileList_) fileList_ = nullptr;
  if (component == driveCombo_) driveCombo_ = nullptr;
  if (component == dirLabel_) dirLabel_ = nullptr;
}

// Links the list and the file list both ways. An old file list is unlinked first, and a new one
// gets the current folder at once.
void TOrvex_DirList::SetFileList(TOrvex_FileList* list) {
  if (list == fileList_) return;
  if (fileList_) {
    fileList_->dirList_ = nullptr;
    fileList_->RemoveFreeNotification(this);
  }
  fileList_ = list;
  if (!fileList_) return;
  fileList_->dirList_ = this;
  fileList_->FreeNotification(this);
  fileList_->SetDirectory(directory_);
}

void TOrvex_DirList::SetDirLabel(TLabel* label) {
  if (label == dirLabel_) return;
  dirLabel_ = label;
  if (dirLabel_) {
    dirLabel_->FreeNotification(this);
    dirLabel_->SetCaption(directory_);
  }
}

void TOrvex_DirList::SetShowHidden(bool show) {
  if (show == showHidden_) return;
  showHidden_ = show;
  Reload();
}

void TOrvex_DirList::Loaded() {
  TListBox::Loaded();
  BuildList();
  SetItemIndex(currentRow_);
}

// Volumes that are case sensitive compare folders exactly; others compare with the locale,
// ignoring case. While changingDrive_ is set, DriveChanged only updates directory_, so the rows
// are built and Change fires just once, below.
void TOrvex_DirList::SetDirectory(const std::string& path) {
  if (path.empty()) return;
  bool same =
      caseSensitive_ ? path == directory_ : Platform().CompareTextLocale(path, directory_) == 0;
  if (same) return;
  char drive;
  std::string folder, name;
  ProcessPath(path, drive, folder, name);
  if (drive && Upper(drive) != Upper(GetDrive())) {
    changingDrive_ = true;
    if (driveCombo_)
      driveCombo_->SetDrive(drive);
    else
      SetProcessDirectory(std::string(1, drive) + ":");
    changingDrive_ = false;
  }
  SetProcessDirectory(path);
  directory_ = ProcessDirectory();
  BuildList();
  Change();
}

// A path that differs only in case is the same folder under another spelling. It is set here, and
// the file list is told through ChangeDirectory; any other difference goes to SetDirectory.
void TOrvex_DirList::TakeDirectory(const std::string& path) {
  if (path.empty() || path == directory_) return;
  if (Platform().CompareTextLocale(path, directory_) != 0) {
    SetDirectory(path);
    return;
  }
  SetProcessDirectory(path);
  directory_ = ProcessDirectory();
  BuildList();
  if (fileList_) fileList_->ChangeDirectory(directory_);
  Change();
}

void TOrvex_DirList::DriveChanged(char letter) {
  if (Upper(letter) != Upper(GetDrive())) {
    std::string drive(1, letter);
    // On another drive the drive's own current folder ("X:") is tried first, then its root
    // ("X:\").
    if (!SetProcessDirectory(drive + ":")) SetProcessDirectory(drive + ":\\");
  } else {
    SetProcessDirectory(directory_);
  }
  directory_ = ProcessDirectory();
  if (changingDrive_) return;
  BuildList();
  // The file list reads the folder again even when it shows it already (a new disk).
  bool fileListHadIt =
      fileList_ && Platform().CompareTextLocale(fileList_->Directory(), directory_) == 0;
  Change();
  if (fileListHadIt) fileList_->ChangeDirectory(directory_);
}

void TOrvex_DirList::FixedDriveChanged(char letter) {
  if (Upper(letter) != Upper(GetDrive())) DriveChanged(letter);
}

void TOrvex_DirList::SetDrive(char letter) {
  if (Upper(letter) != Upper(GetDrive())) SetDirectory(std::string(1, letter) + ":");
}

void TOrvex_DirList::Change() {
  if (fileList_) fileList_->SetDirectory(directory_);
  if (dirLabel_) {
    // A path label shortens the folder to its width whenever it paints, so it keeps the whole
    // folder and shows more of it once it grows; another label shows only the text it is given.
    if (dynamic_cast<TPathLabel*>(dirLabel_) && !dirLabel_->AutoSize) {
      dirLabel_->SetCaption(directory_);
    } else {
      // An auto-sized label takes the list's width, since its own width follows its text.
      int width = dirLabel_->AutoSize ? Width() : dirLabel_->Width();
      TControlCanvas c(dirLabel_->Handle());
      c.Font = dirLabel_->Font();
      dirLabel_->SetCaption(MinimizePath(
          directory_, [&c](const std::string& s) { return c.TextWidth(s); }, width));
    }
  }
  if (OnChange) OnChange(this);
}

void TOrvex_DirList::Reload() {
  BuildList();
  Change();
}

// Returns true when the drive combo's refresh reports true, and in that case the list is not
// reloaded here.
bool TOrvex_DirList::Refresh() {
  if (driveCombo_ && driveCombo_->RefreshRemovable()) return true;
  Reload();
  return false;
}

std::string TOrvex_DirList::GetItemPath(int i) const { return DirItemPath(rows_, i, directory_); }

void TOrvex_DirList::BuildList() {
  BeginUpdate();
  Clear();
  std::string root = AddBackslash(ExtractFileDrive(directory_));
  DWORD flags = 0;
  // The error mode in use is restored right after the volume query.
  uint32_t mode = Platform().ExchangeErrorMode(1);
  bool known = GetVolumeInformationW(Utf8ToWide(root).c_str(), nullptr, 0, nullptr, nullptr, &flags,
                                     nullptr, 0);
  Platform().ExchangeErrorMode(mode);
  caseSensitive_ = known && (flags & FILE_CASE_SENSITIVE_SEARCH);
  // A volume whose flags cannot be read counts as case preserving, so its names are never shown in
  // lower case.
  casePreserving_ = !known || (flags & (FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES));

  rows_ = DirPathRows(directory_);
  // The last path row is the current folder, and it becomes the selected row.
  currentRow_ = static_cast<int>(rows_.size()) - 1;
  std::vector<tFoundItem> items;
  Platform().FindItems(JoinPath(directory_, "*.*"), items);
  std::vector<const tFoundItem*> subfolders;
  for (const tFoundItem& item : items) {
    // Only entries with the 16 bit set, other than . and .., become subfolder rows. Entries with
    // the 2 or 4 bit set are skipped unless showHidden_ is set.
    if (!(item.Attributes & 16) || item.Name == "." || item.Name == "..") continue;
    if (!showHidden_ && (item.Attributes & (2 | 4))) continue;
    subfolders.push_back(&item);
  }
  std::sort(subfolders.begin(), subfolders.end(), [](const tFoundItem* a, const tFoundItem* b) {
    return Platform().CompareTextLocale(a->Name, b->Name) < 0;
  });
  // Subfolder rows follow the path rows in the same order as the subfolders vector, so row i maps
  // to subfolders[i - pathRows].
  const size_t pathRows = rows_.size();
  for (const tFoundItem* item : subfolders) rows_.push_back({item->Name, drSubfolder});

  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const tDirRow& row = rows_[static_cast<size_t>(i)];
    int glyph = row.Kind == drPath ? gOpen : row.Kind == drCurrent ? gCurrent : gClosed;
    if (showHidden_) {
      // Subfolders keep the attributes their search found; only the path rows are asked for.
      size_t at = static_cast<size_t>(i);
      uint32_t a = at >= pathRows ? subfolders[at - pathRows]->Attributes
                                  : Platform().ItemAttributes(GetItemPath(i));
      // Attributes that cannot be read keep the plain glyph; otherwise the 2 bit moves gClosed (0)
      // to gHiddenClosed (3), and likewise for the others.
      if (a != kNoFileAttributes && (a & 2)) glyph += 3;
    }
    Add(row.Text, &glyphs_[glyph]);
  }
  EndUpdate();
  // Without a handle the selection is set later, in Loaded.
  if (HandleAllocated()) SetItemIndex(currentRow_);
}

int TOrvex_DirList::TextLeft(int row, TBitmap* glyph) const {
  // The text starts after the row's indent, the glyph's width (16 when there is no glyph) and a
  // gap of 4.
  return DirRowIndent(rows_, row, directory_) + (glyph ? glyph->Width() : 16) + 4;
}

void TOrvex_DirList::DrawItem(int index, const RECT& r, UINT state) {
  TCanvas& c = Canvas();
  c.FillRect(r);
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  auto* glyph = static_cast<TBitmap*>(Object(index));
  const TColor back = c.Brush.Color();
  if (glyph) {
    DrawTransparentAt(*glyph, c, back, r.left + DirRowIndent(rows_, index, directory_),
                      (r.top + r.bottom - glyph->Height()) / 2);
  }
  // The pointer range test works because glyphs_ is one array kept in glyph order.
  bool hidden = glyph >= &glyphs_[gHiddenClosed] && glyph <= &glyphs_[gHiddenCurrent];
  c.Font.SetStyle(hidden ? unsigned(fsItalic) : 0u);
  std::string text = rows_[static_cast<size_t>(index)].Text;
  // Names are shown in lower case only on a volume that neither keeps the case of names nor is
  // case sensitive.
  if (!casePreserving_ && !caseSensitive_) text = LowerAscii(text);
  c.Brush.SetColor(back);
  c.TextOut(r.left + TextLeft(index, glyph), (r.top + r.bottom - c.TextHeight("X")) / 2, text);
}

void TOrvex_DirList::DblClick() {
  TListBox::DblClick();
  int i = ItemIndex();
  if (i >= 0) SetDirectory(GetItemPath(i));
}

void TOrvex_DirList::KeyDown(WORD& key, TShiftState shift) {
  TListBox::KeyDown(key, shift);
  if (key == VK_RETURN) {
    int i = ItemIndex();
    if (i >= 0) SetDirectory(GetItemPath(i));
    // The key is set to 0 once the row is opened, so Enter is not handled any further.
    key = 0;
  }
}

void TOrvex_DirList::MouseMove(TShiftState shift, int x, int y) {
  TListBox::MouseMove(shift, x, y);
  if (!Application.ShowHint || !ItemHint) return;
  int row = ItemAtPos({x, y});
  if (!nameHint_.MovedTo(row)) return;
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  RECT r = ItemRect(row);
  int left = r.left + TextLeft(row, static_cast<TBitmap*>(Object(row)));
  TControlCanvas c(Handle());
  c.Font = Font();
  const std::string& text = rows_[static_cast<size_t>(row)].Text;
  SIZE size = c.TextExtent(text);
  // The hint appears only when the name is wider than the space to the right of its glyph, and it
  // is placed exactly over the text.
  if (size.cx <= r.right - left) return;
  nameHint_.Show({left, r.top}, size, text);
}

bool TOrvex_DirList::EditItemName(int i, std::string& oldName, std::string& newName) {
  if (i < 0 || i >= static_cast<int>(rows_.size())) return false;
  RECT r = ItemRect(i);
  r.left += TextLeft(i, static_cast<TBitmap*>(Object(i)));
  oldName = rows_[static_cast<size_t>(i)].Text;
  // The edit box covers the row from its text onward. An index out of range returns false before
  // any editing starts.
  return EditNameInPlace(*this, r, oldName, newName);
}
