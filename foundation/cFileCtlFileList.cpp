/*
 * Reads one folder's entries into a sortable list and shows them as list-box rows, where rows_
 * holds pointers into those entries; each row is painted here with a tag mark, a category glyph,
 * name and detail columns, or a thumbnail. A folder change goes through SetDirectory or
 * ChangeDirectory to ReadFileNames, which reads the folder, sorts, refills the rows, recomputes
 * the columns and fires Change; a sort change only resorts and refills. Column layout comes from a
 * linked header control's section widths, or without one from the longest name and the date
 * length. Tags and thumbnail indices live on the entries themselves; they are counted there and
 * handed out as name lists owned by resultList_.
 */
#include "foundation/cFileCtlFileList.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "foundation/cFileCtlDirList.h"
#include "foundation/cFileCtlFilterCombo.h"
#include "foundation/cFileCtlProcessPath.h"
#include "foundation/cFileCtlRename.h"
#include "foundation/uFiles.h"
#include "foundation/uLocaleText.h"
#include "framework/Application.h"
#include "imaging/uGraphics.h"

namespace {
// Indexes into glyphs_, in the same order as kGlyphNames below; LoadGlyphs pairs the two by
// position.
enum {
  gKnownZip,
  gExecutable,
  gClosedFolder,
  gUnknownFile,
  gCheck,
  gKnownFile,
  gPicture,
  gMusic,
  gSound,
  gMovie,
  gDotDot
};
const char* const kGlyphNames[11] = {"KNOWNZIP", "EXECUTABLE", "CLOSEDFOLDER", "UNKNOWNFILE",
                                     "FG_CHECK", "KNOWNFILE",  "FG_PICTURE",   "FG_MUSIC",
                                     "FG_SOUND", "FG_MOVIE",   "FG_DOTDOT"};

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte "é" counts
// once.
size_t CharCount(const std::string& s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The first n characters of a UTF-8 text.
std::string FirstChars(const std::string& s, size_t n) {
  // Steps over a lead byte and its continuation bytes for each character, so the cut never splits
  // a character; n = 0 gives an empty string, and n past the length gives the whole text.
  size_t i = 0, chars = 0;
  while (i < s.size() && chars < n) {
    ++i;
    while (i < s.size() && (s[i] & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return s.substr(0, i);
}

// Pads by characters, not bytes, so names line up in the fixed-pitch font; a text already n
// characters or longer is kept whole, not cut.
std::string PadRight(const std::string& s, size_t n) {
  size_t c = CharCount(s);
  return c >= n ? s : s + std::string(n - c, ' ');
}

// A name holding * or ? is taken as a mask, not as a file.
bool IsPattern(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }
}  // namespace

TOrvex_FileList::TOrvex_FileList(TComponent* owner, TWindow* parent, int x, int y, int width,
                                 int height)
    : TListBox(owner, parent, x, y, width, height, lbOwnerDrawFixed), nameHint_(*this) {
  // Starts on the process's current directory.
  directory_ = ProcessDirectory();
  LoadGlyphs();
  // A fixed-pitch font lets a string of spaces serve as the width unit for the columns measured
  // below.
  Font().SetName("Terminal");
  Font().SetSize(9);
  Font().SetStyle(0);
  Font().SetPitch(fpFixed);
  MeasureRowHeight();
  // Only entries whose Kind() is '3' can start a drag; a press on no row gives a null entry and no
  // drag.
  autoDrag_.CanDrag = [this](POINT at) {
    const TSrchRec* e = Entry(ItemAtPos(at));
    return e && e->Kind() == '3';
  };
}

TOrvex_FileList::~TOrvex_FileList() {
  nameHint_.Hide();
  // The rows point into the entries: they go first.
  if (HandleAllocated()) Send(LB_RESETCONTENT);
  rows_.clear();
  entries_.Clear();
}

void TOrvex_FileList::LoadGlyphs() {
  for (int i = 0; i < 11; ++i) glyphs_[i].LoadFromResourceName(kGlyphNames[i]);
}

TSrchRec* TOrvex_FileList::Entry(int i) const {
  // Null for -1, for rows past the end and for any index once rows_ is cleared, so callers can
  // pass ItemIndex() or ItemAtPos results straight in.
  return i >= 0 && i < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(i)] : nullptr;
}

void TOrvex_FileList::Notification(TComponent* component, TOperation operation) {
  TListBox::Notification(component, operation);
  // Drops the link to a removed component so no pointer to it is kept; the FreeNotification calls
  // in the setters register for these calls.
  if (operation != opRemove) return;
  if (component == dirList_) dirList_ = nullptr;
  if (component == fileEdit_) fileEdit_ = nullptr;
  if (component == filterCombo_) filterCombo_ = nullptr;
  if (component == header_) header_ = nullptr;
}

void TOrvex_FileList::Loaded() {
  TListBox::Loaded();
  // When SetShowGlyphs has run since the last Loaded, this one reading is skipped; the flag is
  // cleared either way.
  if (!skipFirstRead_) ReadFileNames();
  skipFirstRead_ = false;
}

// Properties.

void TOrvex_FileList::SetMask(const std::string& mask) {
  if (mask == mask_) return;
  mask_ = mask;
  // Each setter reads the folder again only on a real change, since a reading clears the rows and
  // their tags.
  ReadFileNames();
}

void TOrvex_FileList::SetFileType(TFileType fileType) {
  if (fileType == fileType_) return;
  fileType_ = fileType;
  ReadFileNames();
  // The linked folder list shows hidden folders exactly when the type includes ftHidden.
  if (dirList_) dirList_->SetShowHidden((fileType_ & FileTypeBit(ftHidden)) != 0);
}

void TOrvex_FileList::SetFileDetails(TFileDetails details) {
  if (details == fileDetails_) return;
  fileDetails_ = details;
  UpdateLayout();
}

void TOrvex_FileList::SetSortSequence(sfb_SS sequence) {
  if (sequence == sortSequence_) return;
  sortSequence_ = sequence;
  THourGlass wait;
  // Resorts the entries already read and refills the rows without reading the disk again, so tags
  // on the entries survive.
  entries_.Sort(sortAscending_, sortSequence_);
  RefillRows();
}

void TOrvex_FileList::SetSortAscending(bool ascending) {
  if (ascending == sortAscending_) return;
  sortAscending_ = ascending;
  THourGlass wait;
  entries_.Sort(sortAscending_, sortSequence_);
  RefillRows();
}

void TOrvex_FileList::SetShowGlyphs(bool show) {
  if (show == showGlyphs_) return;
  showGlyphs_ = show;
  FitNameColumn();
  skipFirstRead_ = true;
  MeasureRowHeight();
  Invalidate();
}

void TOrvex_FileList::SetHeaderControl(THeaderControl* header) {
  if (header == header_) return;
  header_ = header;
  if (header_) {
    header_->FreeNotification(this);
    // Takes the present labels of sections 3 + d for the size, date and time details, before
    // LabelDetailSections rewrites those sections by the detail order.
    for (TFileDetail d : {fdSize, fdDate, fdTime})
      if (3 + d < header_->SectionCount()) detailLabels_[d] = header_->SectionText(3 + d);
  }
  SizeHeaderSections();
  LabelDetailSections();
  Invalidate();
}

TFileDetail TOrvex_FileList::DetailAtSection(int section) const {
  const auto order = DetailSectionOrder(fileDetails_);
  // Sections 4 to 6 map through the order of the present details; any other section, 3 included,
  // counts as the name.
  return section >= 4 && section <= 6 ? order[static_cast<size_t>(section - 4)] : fdName;
}

void TOrvex_FileList::LabelDetailSections() {
  // Needs all seven sections (0 to 6); a shorter header is left as it is.
  if (!header_ || header_->SectionCount() < 7) return;
  const auto order = DetailSectionOrder(fileDetails_);
  for (int k = 0; k < 3; ++k)
    header_->SetSectionText(4 + k, detailLabels_[order[static_cast<size_t>(k)]]);
}

void TOrvex_FileList::SetFileEdit(TEdit* edit) {
  if (edit == fileEdit_) return;
  fileEdit_ = edit;
  if (!fileEdit_) return;
  fileEdit_->FreeNotification(this);
  std::string name = GetCurrentName();
  // The edit shows the current name when there is a current row, else the mask.
  fileEdit_->SetText(ItemIndex() >= 0 ? name : mask_);
}

// Measuring.

int TOrvex_FileList::SpacesWidth(int n) {
  TControlCanvas c(Handle());
  c.Font = Font();
  // A negative count is clamped to zero spaces.
  return c.TextWidth(std::string(static_cast<size_t>(std::max(n, 0)), ' '));
}

void TOrvex_FileList::MeasureRowHeight() {
  TControlCanvas c(Handle());
  c.Font = Font();
  int h = c.TextHeight("X");
  // With glyphs the row is as tall as the text or the executable glyph plus one pixel; without
  // glyphs the thumbnail height is added, e.g. text 12 with zThumb 0 gives 13 and with zThumb 64
  // gives 77.
  if (showGlyphs_)
    h = std::max(h, glyphs_[gExecutable].Height() + 1);
  else
    h = h + zThumb + 1;
  SetItemHeight(h);
}

void TOrvex_FileList::FontChanged() {
  TListBox::FontChanged();
  MeasureRowHeight();
}

int TOrvex_FileList::GlyphAreaWidth() const {
  // The check mark plus 4 pixels, then the category glyph plus 2 when shown; e.g. a 10-pixel check
  // and a 16-pixel glyph give 14 + 18 = 32, the x at which DrawItem starts the name.
  int w = glyphs_[gCheck].Width() + 4;
  if (showGlyphs_) w += glyphs_[gKnownFile].Width() + 2;
  return w;
}

void TOrvex_FileList::SizeHeaderSections() {
  if (!header_) return;
  TControlCanvas c(Handle());
  c.Font = Font();
  auto spaces = [&c](int n) { return c.TextWidth(std::string(static_cast<size_t>(n), ' ')); };
  std::vector<int> widths =
      HeaderSectionWidths(glyphs_[gCheck].Width(), glyphs_[gKnownFile].Width(), spaces);
  // Computed widths 0 to 5 go to sections 1 to 6, as far as the header has them; the name column
  // then returns to its default width in characters.
  for (int i = 0; i < 6; ++i)
    if (i + 1 < header_->SectionCount())
      header_->SetSectionWidth(i + 1, widths[static_cast<size_t>(i)]);
  nameColumn_ = kHeaderNameColumn;
}

void TOrvex_FileList::FitNameColumn() {
  // Acts only with a shown name column and at least sections 0 to 3.
  if (!header_ || !(fileDetails_ & FileDetailBit(fdName)) || header_->SectionCount() < 4) return;
  int available = header_->SectionWidth(3);
  // Without glyphs the name is drawn from the glyph's place, so section 2's width is added to the
  // name's room.
  if (!showGlyphs_) available += header_->SectionWidth(2);
  TControlCanvas c(Handle());
  c.Font = Font();
  // nameColumn_ is a count of characters: the cut that DrawItem applies with FirstChars.
  nameColumn_ = ::FitNameColumn(
      available, [&c](int n) { return c.TextWidth(std::string(static_cast<size_t>(n), ' ')); });
}

void TOrvex_FileList::ComputeColumns() {
  // Without a window there is no canvas to measure with; readings and resizes call this again.
  if (!HandleAllocated()) return;
  tRowLayout l;
  l.CheckWidth = glyphs_[gCheck].Width();
  l.GlyphWidth = glyphs_[gKnownFile].Width();
  l.Details = fileDetails_;
  if (header_) {
    l.Header = true;
    const auto order = DetailSectionOrder(fileDetails_);
    l.Sections[fdName] = header_->SectionCount() > 3 ? header_->SectionWidth(3) : 0;
    for (int k = 0; k < 3; ++k)
      l.Sections[order[static_cast<size_t>(k)]] =
          4 + k < header_->SectionCount() ? header_->SectionWidth(4 + k) : 0;
    if (fileDetails_ & FileDetailBit(fdName)) FitNameColumn();
  } else {
    // Without a header, the row width comes from the longest name read and the length in
    // characters of today's date in the short date format.
    l.LongestName = reading_.LongestName;
    tFormatSettings s = Platform().FormatSettings();
    l.DateLength = static_cast<int>(
        CharCount(FormatDatePicture(s.ShortDateFormat, DecodeDateTime(Platform().Now()), s)));
  }
  TControlCanvas c(Handle());
  c.Font = Font();
  int row =
      RowWidth(l, [&c](int n) { return c.TextWidth(std::string(static_cast<size_t>(n), ' ')); });
  // The list's column count follows from its width and the width of one row.
  SetColumns(ColumnsFor(Width(), row));
}

void TOrvex_FileList::UpdateLayout() {
  LabelDetailSections();
  ComputeColumns();
  Invalidate();
}

void TOrvex_FileList::Resize() {
  TListBox::Resize();
  ComputeColumns();
}

// Reading and rows.

void TOrvex_FileList::SetDirectory(const std::string& folder) {
  // Only a path that differs under locale comparison rereads; naming the same folder again does
  // nothing.
  if (Platform().CompareTextLocale(folder, directory_) != 0) ChangeDirectory(folder);
}

void TOrvex_FileList::ChangeDirectory(const std::string& folder) {
  // The thumbnail lines belong to the previous folder, so they are emptied.
  if (ThumbNames) ThumbNames->clear();
  SetProcessDirectory(folder);
  // Reads the directory back from the process, so directory_ holds the form the system made
  // current, not the text passed in.
  directory_ = ProcessDirectory();
  ReadFileNames();
}

void TOrvex_FileList::ReadFileNames() {
  // Without a window handle nothing is read; Loaded reads once loading is done.
  if (!HandleAllocated()) return;
  nameHint_.Reset();
  // Makes the shown folder the process's current directory before reading.
  SetProcessDirectory(directory_);
  // The rows point into the entries: they go before the entries are read again.
  BeginUpdate();
  Clear();
  rows_.clear();
  // The reading's callback sets the hourglass; the cursor that was in place before is put back
  // afterwards.
  TCursor saved = Screen.Cursor;
  reading_ =
      ReadFolder(entries_, directory_, mask_, fileType_, [] { Screen.SetCursor(crHourGlass); });
  Screen.SetCursor(saved);
  entries_.Sort(sortAscending_, sortSequence_);
  // EndUpdate comes before RefillRows, which opens its own update.
  EndUpdate();
  RefillRows();
  ComputeColumns();
  // Change fires after each reading, even when the row index is unchanged, so the edit and the
  // listeners see the new folder.
  Change();
}

void TOrvex_FileList::RefillRows() {
  // Fresh format settings, so the date and time texts follow the present locale.
  settings_ = Platform().FormatSettings();
  BeginUpdate();
  Clear();
  const int n = entries_.Count();
  // rows_[i] and list item i hold the same entry; DrawItem and the tag methods index rows_ by list
  // index.
  rows_.resize(static_cast<size_t>(n));
  Reserve(n, n * 4);
  for (int i = 0; i < n; ++i) {
    rows_[static_cast<size_t>(i)] = entries_.Objects(i);
    Add(entries_.Strings(i), entries_.Objects(i));
  }
  EndUpdate();
  // Every row finds its thumbnail now, not only the rows drawn: what the batch commands take
  // must not depend on where the list was scrolled.
  LookUpThumbnails();
}

void TOrvex_FileList::Reread() {
  // Keeps the scroll position and the current row by index, wherever the new reading still has
  // that many rows.
  int top = TopIndex(), index = ItemIndex();
  ReadFileNames();
  if (top < Count()) SetTopIndex(top);
  if (index < Count()) SetItemIndex(index);
}

void TOrvex_FileList::Refresh() {
  // When the folder list reports that it handled the refresh through its drive combo (true),
  // nothing more happens here; otherwise the list rereads itself.
  if (dirList_ && dirList_->Refresh()) return;
  Reread();
}

// The current row.

std::string TOrvex_FileList::GetItemName(int i) const {
  const TSrchRec* e = Entry(i);
  return e ? e->Name : std::string();
}

std::string TOrvex_FileList::GetCurrentName() const {
  int i = ItemIndex();
  // The current row counts only while it is selected; otherwise the name is empty.
  return i >= 0 && Selected(i) ? GetItemName(i) : std::string();
}

std::string TOrvex_FileList::GetFileName() const {
  std::string name = GetCurrentName();
  return name.empty() ? std::string() : JoinPath(directory_, name);
}

char TOrvex_FileList::GetCurrentKind() const {
  int i = ItemIndex();
  const TSrchRec* e = i >= 0 && Selected(i) ? Entry(i) : nullptr;
  // Gives '2' when there is no selected current row.
  return e ? e->Kind() : '2';
}

int TOrvex_FileList::IndexOfName(const std::string& name) const {
  return ::IndexOfName(rows_, name);
}

void TOrvex_FileList::SelectName(const std::string& name) {
  // Does nothing when the name is already current, so no Change fires.
  if (name == GetCurrentName()) return;
  // The row texts hold only a first character: the row is found by its entry's whole name.
  SetItemIndex(IndexOfName(name));
  Change();
}

void TOrvex_FileList::SetFileName(const std::string& path) {
  // An empty path and the path already current are ignored.
  if (path.empty() || path == GetFileName()) return;
  std::string name = ExtractFileName(path);
  // An existing path, a path ending in a separator (empty name) and a pattern all pass; any other
  // name without attributes throws before anything changes.
  if (!name.empty() && !IsPattern(name) && Platform().ItemAttributes(path) == kNoFileAttributes)
    throw EInvalidOperation("Invalid file name - " + path);
  char drive;
  std::string folder, fileName;
  ProcessPath(path, drive, folder, fileName);
  // A drive letter is joined again as "C:" plus the folder; without one the folder is used as
  // given.
  std::string target = drive ? std::string(1, drive) + ":" + folder : folder;
  // Goes through the folder list when one is linked, so its rows follow the new folder too.
  if (dirList_)
    dirList_->SetDirectory(target);
  else
    SetDirectory(target);
  if (IsPattern(fileName)) {
    SetMask(fileName);
    return;
  }
  if (fileName.empty()) return;
  SelectName(fileName);
  // A name hidden by the mask becomes the mask itself and is then selected; e.g. mask "*.txt" with
  // path "C:\a\b.doc" leaves only b.doc shown, as the current row.
  if (ItemIndex() < 0) {
    SetMask(fileName);
    SelectName(fileName);
  }
}

void TOrvex_FileList::Change() {
  // Click compares against lastIndex_, so it fires Change only on a real move.
  lastIndex_ = ItemIndex();
  if (fileEdit_) {
    fileEdit_->SetText(lastIndex_ >= 0 ? GetCurrentName() : mask_);
    // Selects the edit's text so that typing replaces it.
    fileEdit_->SelectAll();
  }
  if (OnChange) OnChange(this);
  // Tag listeners also hear of each row change.
  if (OnTagChange) OnTagChange(this);
}

void TOrvex_FileList::Click() {
  TListBox::Click();
  if (ItemIndex() != lastIndex_) Change();
}

void TOrvex_FileList::RedrawItem(int i) {
  if (i < 0 || i >= Count()) return;
  RECT r = ItemRect(i);
  // Invalidates only row i's rectangle, without erasing, and paints it at once rather than at the
  // next paint.
  InvalidateRect(Handle(), &r, FALSE);
  Update();
}

// Tags.

bool TOrvex_FileList::IsTagged(int i) const {
  const TSrchRec* e = Entry(i);
  return e && e->Tagged;
}

int TOrvex_FileList::TaggedCount() const {
  return static_cast<int>(
      std::count_if(rows_.begin(), rows_.end(), [](const TSrchRec* e) { return e->Tagged; }));
}

int64_t TOrvex_FileList::TaggedSize() const {
  int64_t size = 0;
  for (const TSrchRec* e : rows_)
    if (e->Tagged) size += e->Size;
  return size;
}

bool TOrvex_FileList::SetTag(int i, int mode) {
  TSrchRec* e = Entry(i);
  if (!e) return false;
  // TagFor decides the new state from the mode and the entry; nothing repaints when the state does
  // not change.
  bool tagged = TagFor(*e, mode);
  if (tagged == e->Tagged) return false;
  e->Tagged = tagged;
  RedrawItem(i);
  return true;
}

void TOrvex_FileList::ToggleTag(int i) {
  // A negative row does nothing; OnTagChange fires only on a real change.
  if (i >= 0 && SetTag(i, kToggleTag) && OnTagChange) OnTagChange(this);
}

void TOrvex_FileList::ToggleAllTags() {
  // If any row is tagged, all are untagged; if none is, all are tagged.
  int mode = TaggedCount() > 0 ? kUntag : kTag;
  bool changed = false;
  // SetTag comes first, so the || never skips a row once changed is true; OnTagChange fires once,
  // after the loop.
  for (int i = 0; i < Count(); ++i) changed = SetTag(i, mode) || changed;
  if (changed && OnTagChange) OnTagChange(this);
}

void TOrvex_FileList::TagAndAdvance() {
  int i = ItemIndex();
  if (i < 0) return;
  ToggleTag(i);
  // After the last row, the current row goes back to the first.
  SetItemIndex(i + 1 < Count() ? i + 1 : 0);
}

void TOrvex_FileList::TagRange(int i) {
  // When TagRangeFor gives no range, nothing happens; both ends of the range are inclusive.
  auto range = TagRangeFor(rows_, i);
  if (!range) return;
  bool changed = false;
  for (int k = range->first; k <= range->second; ++k) changed = SetTag(k, kTag) || changed;
  if (changed && OnTagChange) OnTagChange(this);
}

// Name lists and thumbnails.

const std::vector<std::string>* TOrvex_FileList::GetTaggedList() {
  // The previous list is freed first, so a pointer from the last call is not valid after this one.
  resultList_.reset();
  std::vector<std::string> list = TaggedNameList(directory_, rows_);
  // An empty result leaves null, not an empty list.
  if (!list.empty()) resultList_ = std::make_unique<std::vector<std::string>>(std::move(list));
  return resultList_.get();
}

const std::vector<std::string>* TOrvex_FileList::GetTaggedSelection() {
  int i = ItemIndex();
  // Lists only when the current row is tagged; otherwise any held list is freed and null is
  // returned.
  if (Count() > 0 && i >= 0 && IsTagged(i)) return GetTaggedList();
  FreeList();
  return nullptr;
}

const std::vector<std::string>* TOrvex_FileList::GetThumbnailedList() {
  resultList_.reset();
  if (Count() == 0) return nullptr;
  // Every row is looked up first, so rows never drawn count as well.
  LookUpThumbnails();
  std::vector<std::string> list = ThumbnailedNameList(directory_, rows_);
  if (!list.empty()) resultList_ = std::make_unique<std::vector<std::string>>(std::move(list));
  return resultList_.get();
}

bool TOrvex_FileList::HasThumbnail(int i) const {
  const TSrchRec* e = Entry(i);
  return e && e->ThumbIndex >= 0;
}

int TOrvex_FileList::ThumbnailCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(),
                                        [](const TSrchRec* e) { return e->ThumbIndex >= 0; }));
}

void TOrvex_FileList::ResetThumbnails() {
  // Lookups stay suspended until ResumeThumbnails, so drawing does not refill the indices from
  // stale lines.
  for (TSrchRec* e : rows_) e->ThumbIndex = -1;
  thumbsSuspended_ = true;
  Invalidate();
}

void TOrvex_FileList::ResumeThumbnails() {
  thumbsSuspended_ = false;
  LookUpThumbnails();
  Invalidate();
}

int TOrvex_FileList::ThumbIndexOfLine(const std::string& line, size_t eq) const {
  // The text after the first '=' must parse wholly as a decimal number within ThumbImages' range;
  // e.g. with 5 images "a.jpg=3" gives 3, while "a.jpg=7", "a.jpg=" and "a.jpg=3x" give -1.
  const std::string value = line.substr(eq + 1);
  char* end = nullptr;
  long index = std::strtol(value.c_str(), &end, 10);
  bool number = !value.empty() && end && *end == '\0';
  return number && index >= 0 && ThumbImages && index < ThumbImages->Count()
             ? static_cast<int>(index)
             : -1;
}

void TOrvex_FileList::LookUpThumbnail(TSrchRec& e) {
  // -1 means not yet found; a failed lookup leaves -1, so the row is tried again at every draw.
  if (e.ThumbIndex != -1 || !ThumbNames || thumbsSuspended_) return;
  for (const std::string& line : *ThumbNames) {
    size_t eq = line.find('=');
    if (eq == std::string::npos || Platform().CompareTextLocale(line.substr(0, eq), e.Name) != 0)
      continue;
    e.ThumbIndex = ThumbIndexOfLine(line, eq);
    return;
  }
}

void TOrvex_FileList::LookUpThumbnails() {
  if (!ThumbNames || ThumbNames->empty() || thumbsSuspended_) return;
  // Nothing to do when no row still has -1.
  if (std::none_of(rows_.begin(), rows_.end(), [](const TSrchRec* e) { return e->ThumbIndex == -1; }))
    return;
  // The first line of each name, found by its locale key: a folder of thousands of rows is not
  // compared line by line for every row.
  std::unordered_map<std::string, const std::string*> lines;
  for (const std::string& line : *ThumbNames) {
    const size_t eq = line.find('=');
    // emplace keeps the first line for each key, matching LookUpThumbnail's first-match rule.
    if (eq != std::string::npos) lines.emplace(Platform().LocaleSortKey(line.substr(0, eq)), &line);
  }
  for (TSrchRec* e : rows_) {
    if (e->ThumbIndex != -1) continue;
    const auto it = lines.find(Platform().LocaleSortKey(e->Name));
    // Names are matched through their locale sort keys.
    if (it != lines.end()) e->ThumbIndex = ThumbIndexOfLine(*it->second, it->second->find('='));
  }
}

// Drawing.

TBitmap& TOrvex_FileList::GlyphOf(const TSrchRec& e) {
  switch (e.Category()) {
    case kCategoryFolder:
      // Folders with attribute bit 2 or 4 (hidden, system) take the folder list's hidden glyph
      // when a folder list is linked.
      if (dirList_ && (e.Attr & (2 | 4))) return dirList_->HiddenClosedGlyph();
      return glyphs_[gClosedFolder];
    case kCategoryParent:
      return glyphs_[gDotDot];
    case kCategoryExecutable:
      return glyphs_[gExecutable];
    case kCategoryZip:
      return glyphs_[gKnownZip];
    case kCategoryDocument:
      return glyphs_[gKnownFile];
    case kCategoryPicture:
      return glyphs_[gPicture];
    case kCategoryMusic:
      return glyphs_[gMusic];
    case kCategorySound:
      return glyphs_[gSound];
    case kCategoryMovie:
      return glyphs_[gMovie];
    default:
      return glyphs_[gUnknownFile];
  }
}

void TOrvex_FileList::DrawItem(int index, const RECT& r, UINT state) {
  TCanvas& c = Canvas();
  // The brush is the one the list box set for this row's state; its color is kept as back for the
  // transparent glyphs and the text.
  c.FillRect(r);
  TSrchRec* e = Entry(index);
  if (!e) return;
  const TColor back = c.Brush.Color();
  // The check mark is drawn at left + 2 only on tagged rows, but its space is kept on every row so
  // the names align.
  if (e->Tagged) DrawTransparentAt(glyphs_[gCheck], c, back, r.left + 2, r.top);
  int x = glyphs_[gCheck].Width() + 4;
  if (showGlyphs_) {
    TBitmap& g = GlyphOf(*e);
    // The glyph is centered vertically in the row.
    DrawTransparentAt(g, c, back, r.left + x, (r.top + r.bottom - g.Height()) / 2);
    x += glyphs_[gKnownFile].Width() + 2;
  }
  // Hidden and system entries are drawn in italics.
  c.Font.SetStyle((e->Attr & (2 | 4)) ? unsigned(fsItalic) : 0u);
  c.Brush.SetColor(back);
  // The header-driven layout needs all seven sections; otherwise the row is one padded line of
  // text.
  if (header_ && header_->SectionCount() >= 7) {
    if (fileDetails_ & FileDetailBit(fdName)) {
      // The name is cut to nameColumn_ characters; x then moves by section 3, plus section 2 when
      // the name took the glyph's place.
      c.TextOut(r.left + x, r.top, FirstChars(e->Name, static_cast<size_t>(nameColumn_)));
      x += header_->SectionWidth(3) + (showGlyphs_ ? 0 : header_->SectionWidth(2));
    }
    // Each shown column under its own section: the shown ones take the sections in order.
    int section = 4;
    for (TFileDetail d : DetailSectionOrder(fileDetails_)) {
      // Stops at the first detail that is not shown, relying on the shown details coming first in
      // the order.
      if (!(fileDetails_ & FileDetailBit(d))) break;
      c.TextOut(r.left + x, r.top,
                d == fdSize ? e->SizeText() : d == fdDate ? e->DateText(settings_)
                                                          : e->TimeText(settings_));
      x += header_->SectionWidth(section++);
    }
  } else {
    std::string text;
    if (fileDetails_ & FileDetailBit(fdName))
      text += PadRight(e->Name, static_cast<size_t>(reading_.LongestName)) + " ";
    if (fileDetails_ & FileDetailBit(fdSize)) text += e->SizeText() + " ";
    if (fileDetails_ & FileDetailBit(fdDate)) text += e->DateText(settings_) + " ";
    if (fileDetails_ & FileDetailBit(fdTime)) text += e->TimeText(settings_);
    c.TextOut(r.left + x, r.top, text);
  }
  // Each row drawn looks up its own thumbnail if it has none yet.
  LookUpThumbnail(*e);
  if (zThumb > 0) {
    // Draws a frame line along the right and bottom edges of each thumbnail row.
    c.Polyline({{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left + 1, r.bottom - 1}});
    if (e->ThumbIndex >= 0 && ThumbImages) {
      const int charHeight = c.TextHeight("X");
      if (ThumbCaptions && static_cast<int>(ThumbCaptions->size()) > e->ThumbIndex) {
        // The caption sits right of the thumbnail, 16 pixels below the first text line, wrapped
        // within the row.
        RECT cr{r.left + zThumb + 4, r.top + (charHeight - 1) + 16, r.right - 3, r.bottom - 3};
        c.Brush.SetStyle(bsClear);
        c.DrawText((*ThumbCaptions)[static_cast<size_t>(e->ThumbIndex)], cr,
                   DT_WORDBREAK | DT_NOPREFIX);
      }
      // The image starts just under the first text line, at left + 2.
      ThumbImages->Draw(c, r.left + 2, r.top + charHeight - 1, e->ThumbIndex);
    }
  }
}

// Mouse, keys and tooltips.

LRESULT TOrvex_FileList::WndProc(UINT message, WPARAM w, LPARAM l) {
  // The auto-drag filter sees each message first; a message it consumes goes no further.
  if (autoDrag_.Filter(message, w, l)) return 0;
  if (message == WM_LBUTTONDOWN) {
    // Coordinates are cast to short so that positions left of or above the list stay negative.
    int row = ItemAtPos({static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))});
    if (row >= 0) {
      // Shift tags the range and Control toggles one row; the message then goes on, so the list
      // box still moves the current row.
      if (w & MK_SHIFT)
        TagRange(row);
      else if (w & MK_CONTROL)
        ToggleTag(row);
    }
  }
  return TListBox::WndProc(message, w, l);
}

void TOrvex_FileList::KeyUp(WORD& key, TShiftState shift) {
  // Acts only on Ctrl with neither Shift nor Alt.
  if (key == 'A' && (shift & (ssShift | ssCtrl | ssAlt)) == ssCtrl) ToggleAllTags();
  TListBox::KeyUp(key, shift);
}

void TOrvex_FileList::MouseMove(TShiftState shift, int x, int y) {
  TListBox::MouseMove(shift, x, y);
  if (!Application.ShowHint || !ItemHint) return;
  int row = ItemAtPos({x, y});
  // Acts only when the pointer has moved to another row.
  if (!nameHint_.MovedTo(row)) return;
  const TSrchRec* e = Entry(row);
  if (!e) return;
  RECT r = ItemRect(row);
  int left = r.left + GlyphAreaWidth();
  TControlCanvas c(Handle());
  c.Font = Font();
  // The name's room is header section 3, or else the smaller of the row space after the glyphs and
  // the width of the longest name plus one space.
  int available =
      header_ && header_->SectionCount() > 3
          ? header_->SectionWidth(3)
          : std::min<int>(r.right - left, c.TextWidth(std::string(
                                              static_cast<size_t>(reading_.LongestName + 1), ' ')));
  SIZE text = c.TextExtent(e->Name);
  // A name that fits shows no tooltip.
  if (text.cx <= available) return;
  nameHint_.Show({left, r.top}, text, e->Name);
}

bool TOrvex_FileList::EditItemName(int i, std::string& oldName, std::string& newName) {
  if (!Entry(i)) return false;
  RECT r = ItemRect(i);
  // The editor starts after the check mark and the glyph, over the name.
  r.left += GlyphAreaWidth();
  oldName = GetItemName(i);
  return EditNameInPlace(*this, r, oldName, newName);
}
