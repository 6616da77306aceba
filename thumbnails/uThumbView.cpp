/*
 * Gives windows access to the thumbnail database through a one-record cache: LoadRecord reads a
 * record into Record unless CachedRecord already names it, and SaveRecord writes Record back, so
 * every accessor overwrites the same buffer. tDirectoryView gathers one folder's records in
 * OpenFolder, and BeginUpdate lists the folder. Repeated UpdateStep calls then compare each entry
 * with those records, decode new pictures and at the end purge records whose files went. A window
 * handler can reenter through AddNewThumbnail during a decode, and turn_ tells a step that the
 * view moved on meanwhile. tDatabaseView filters the whole database in Select, orders it in Sort
 * through the record sort, and keeps the first position of each index character for jumps.
 */
#include "thumbnails/uThumbView.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uRecordSort.h"
#include "foundation/uUtil.h"
#include "imaging/Palettes.h"
#include "imaging/uImageOps.h"
#include "imaging/uJpegError.h"
#include "thumbnails/uThumbMake.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = LowerChar(c);
  return s;
}

// Only ASCII a–z change; every other byte passes through unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool SameText(const std::string& a, const std::string& b) {
  return Platform().CompareTextLocale(a, b) == 0;
}

// True when path lies in folder or below it: the folder must be followed by its separator, so
// that "C:\Pics" does not take in "C:\Pics2".
bool InFolder(const std::string& path, const std::string& folder) {
  const std::string prefix = AddBackslash(folder);
  // The path must be longer than the prefix, so the folder itself is not in it: folder "C:\Pics"
  // gives prefix "C:\Pics\", and "C:\Pics\a.jpg" passes while "C:\Pics\" does not.
  return path.size() > prefix.size() && SameText(path.substr(0, prefix.size()), prefix);
}

std::string FolderOf(const std::string& path) { return RemoveBackslash(ExtractFilePath(path)); }

}  // namespace

// ---- tThumbnailView

void tThumbnailView::LoadRecord(uint32_t n) {
  // A hit skips the read, so consecutive accessors on one record cost a single read.
  if (CachedRecord == int64_t(n)) return;
  // Cleared before the read, so a read that throws leaves no cache claiming a record whose buffer
  // is half overwritten.
  CachedRecord = -1;
  Database.ReadRecord(n, Record);
  CachedRecord = n;
}

// Writes whatever Record holds, so the caller must have loaded record n (or filled Record for it)
// first.
void tThumbnailView::SaveRecord(uint32_t n) {
  Database.WriteRecord(n, Record);
  CachedRecord = n;
}

// These accessors share Record: a value taken from one must be copied before another record is
// loaded.
std::string tThumbnailView::RecordPath(uint32_t n) {
  LoadRecord(n);
  return RecordPathText(Record);
}

void tThumbnailView::SetRecordPath(uint32_t n, const std::string& path) {
  LoadRecord(n);
  SetRecordPathText(Record, path);
  SaveRecord(n);
}

uint32_t tThumbnailView::RecordVolume(uint32_t n) {
  LoadRecord(n);
  return Record.Volume;
}

uint32_t tThumbnailView::RecordFileDate(uint32_t n) {
  LoadRecord(n);
  return Record.DosTime;
}

std::string tThumbnailView::RecordFolder(uint32_t n) { return FolderOf(RecordPath(n)); }

// Both 'A' and 'D' count as live; only 'p' does not.
bool tThumbnailView::IsRecordLive(uint32_t n) {
  LoadRecord(n);
  return Record.Status != 'p';
}

void tThumbnailView::SetRecordActive(uint32_t n, bool active) {
  LoadRecord(n);
  // Taken before Status is overwritten. For example, 'A' made 'p' adds one to Purged, 'D' made 'A'
  // takes one away, and 'D' made 'p' leaves it.
  const bool wasActive = Record.Status == 'A';
  Record.Status = active ? 'A' : 'p';
  SaveRecord(n);
  // The purged count is the number of records that are not 'A': it moves only when a record
  // crosses that line (a 'D' made 'p' was counted already).
  TThumbnailHeader& h = Database.Header;
  if (wasActive && !active)
    ++h.Purged;
  else if (!wasActive && active && h.Purged > 0)
    --h.Purged;
  // The header is written on every call, also when the count did not move.
  Database.WriteHeader();
}

void tThumbnailView::PurgeFolder(const std::string& folder) {
  std::vector<uint32_t> hits;
  // Records are gathered first and changed after the walk, so the walk never meets records this
  // method has already altered.
  Database.ForEachRecord([&](uint32_t n, const TThumbnailRecord& r) {
    if (r.Status != 'p' && InFolder(RecordPathText(r), folder)) hits.push_back(n);
  });
  // Dropped so that each change below reads its record from the database and not from a buffer
  // filled before the walk.
  Forget();
  for (uint32_t n : hits) SetRecordActive(n, false);
}

void tThumbnailView::RenameFolder(const std::string& parent, const std::string& oldName,
                                  const std::string& newName) {
  const std::string oldFolder = AddBackslash(parent) + oldName;
  const std::string newFolder = AddBackslash(parent) + newName;
  std::vector<uint32_t> hits;
  // Unlike PurgeFolder, this matches purged records too, so they follow the rename.
  Database.ForEachRecord([&](uint32_t n, const TThumbnailRecord& r) {
    if (InFolder(RecordPathText(r), oldFolder)) hits.push_back(n);
  });
  Forget();
  for (uint32_t n : hits) {
    const std::string path = RecordPath(n);
    // With parent "C:\Pics", old "A" and new "B", the path "C:\Pics\A\x.jpg" keeps its tail
    // "\x.jpg" after "C:\Pics\A" and becomes "C:\Pics\B\x.jpg".
    SetRecordPath(n, newFolder + path.substr(oldFolder.size()));
  }
}

// ---- Box images

namespace {

// Builds a 1-bit mask, one byte per pixel per row, with 0 inside the picture's rectangle and 1
// elsewhere. For box 4 with x=1, y=1 and a 2×2 size, rows 0 and 3 are 1 1 1 1, and rows 1 and 2
// are 1 0 0 1.
tMemBmpPtr BoxMask(int box, int x, int y, int width, int height) {
  auto mask = std::make_unique<tMemBmp>();
  const uint8_t quads[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  mask->Allocate(box, box, false, quads, 2, 1);
  std::vector<uint8_t> row(static_cast<size_t>(box));
  for (int r = 0; r < box; ++r) {
    for (int c = 0; c < box; ++c)
      row[size_t(c)] = (r >= y && r < y + height && c >= x && c < x + width) ? 0 : 1;
    mask->SetByteLine(r, row.data());
  }
  return mask;
}

}  // namespace

tBoxImage BlankBoxImage(int box) {
  tBoxImage out;
  out.Image = std::make_unique<tMemBmp>();
  const tQuadPalette quads = RGBToQuads(ThumbnailPalette());
  out.Image->Allocate(box, box, false, quads.data(), 256, 8);
  // A zero-size rectangle sets every mask pixel to 1, so the whole box counts as empty; the image
  // pixels are left as allocated.
  out.Mask = BoxMask(box, 0, 0, 0, 0);
  return out;
}

tBoxImage CenteredBoxImage(tMemBmp& picture, int box) {
  tMemBmp* source = &picture;
  tMemBmpPtr converted;
  // Depths other than 8 and 24 bits are converted, so a row copy is always a whole number of bytes
  // per pixel.
  if (source->BitCount() != 8 && source->BitCount() != 24) {
    converted = ConvertTo24Bit(*source);
    source = converted.get();
  }
  const int bits = source->BitCount();
  tBoxImage out;
  out.Image = std::make_unique<tMemBmp>();
  // An 8-bit picture keeps its own palette, so its index bytes can be copied unchanged.
  out.Image->Allocate(box, box, false, bits == 8 ? source->ColorTable : nullptr,
                      bits == 8 ? source->PaletteEntries() : 0, bits);
  // A picture larger than the box is clipped to its top-left box×box part, not shrunk.
  const int width = std::min(source->Width(), box), height = std::min(source->Height(), box);
  int x = 0, y = 0;
  // A 64×48 picture in a 96 box fills columns x to x+63 and rows y to y+47, at 1 or 3 bytes per
  // pixel, and the mask is 0 on exactly those pixels.
  CenterOffset(box, box, width, height, x, y);
  const int bytes = bits / 8;
  for (int r = 0; r < height; ++r)
    std::memcpy(out.Image->ScanLine(y + r) + size_t(x) * bytes, source->ScanLine(r),
                size_t(width) * bytes);
  out.Mask = BoxMask(box, x, y, width, height);
  return out;
}

tBoxImage FittedBoxImage(tMemBmp& picture, int box) {
  int width = 0, height = 0;
  FitRect(box, box, picture.Width(), picture.Height(), width, height);
  // The clamp keeps each side between 1 and the box, so a very thin picture still resizes to at
  // least one pixel.
  tMemBmpPtr fitted = ResizeSmooth(picture, std::clamp(width, 1, box), std::clamp(height, 1, box));
  return CenteredBoxImage(*fitted, box);
}

// ---- tThumbScanner

bool tThumbScanner::ListFolder(const std::string& folder, std::vector<tFoundItem>& items) {
  // Returns the search's own result; items receives what FindItems puts there.
  return Platform().FindItems(AddBackslash(folder) + "*.*", items);
}

std::unique_ptr<tGraphicID> tThumbScanner::Identify(const std::string& path) {
#ifdef _WIN32
  std::unique_ptr<TStream> file = OpenFileStream(path);
#else
  // Unix hosts (native tests and tools) open by "/" paths; the view joins names with "\".
  std::string unixPath = path;
  // Only the opened name is converted; the stream keeps the original backslash path.
  std::replace(unixPath.begin(), unixPath.end(), '\\', '/');
  std::unique_ptr<TStream> file = OpenFileStream(unixPath);
#endif
  if (!file) return nullptr;
  auto* stream = new tBuffStream(path, std::move(file), false);
  auto id = std::make_unique<tGraphicID>(stream);
  id->BackgroundColor = 0xDFDFDF;
  // Set before IdentifyPicture, so identification already sees the scan's background colour and
  // smallest side.
  id->MinimumSide = MinimumSide;
  if (!id->IdentifyPicture()) {
    delete stream;
    return nullptr;
  }
  return id;
}

// The window receives the decoder's messages during LoadPicture, so handlers such as
// AddNewThumbnail or EndUpdate can run before it returns.
void tThumbScanner::Decode(tGraphicID& decoder, intptr_t window) {
  decoder.NotifyWindow = window;
  decoder.LoadPicture();
}

// ---- tDirectoryView

tDirectoryView::tDirectoryView(tThumbnails& database, tThumbListHost* host,
                               std::unique_ptr<tThumbScanner> scanner)
    : tThumbnailView(database),
      Host(host),
      scanner_(scanner ? std::move(scanner) : std::make_unique<tThumbScanner>()) {
  // BeginUpdate later renews this only while it is positive, so a scanner set to 0 (full size)
  // stays at full size.
  scanner_->MinimumSide = 2 * database.BoxSize();
}

tDirectoryView::~tDirectoryView() = default;

bool tDirectoryView::IsFolderOmitted(const std::string& folder) const {
  return Database.IsFolderOmitted(folder, false);
}

// Removable drives and omitted folders are temporary: OpenFolder gives them status 'p' and no
// volume unless their label is known.
bool tDirectoryView::IsTemporaryFolder() const { return IsRemovable() || IsFolderOmitted(Folder); }

bool tDirectoryView::AutoThumbnailsAllowed(const std::string& folder) const {
  return !IsRemovable() && !IsFolderOmitted(folder);
}

bool tDirectoryView::IsFolderListed(const std::string& folder) const {
  return !IsRemovable() && Database.IsFolderInOmitList(folder, true);
}

// True when automatic thumbnails are allowed, or when the folder is on the omit list with the
// second argument true.
bool tDirectoryView::FolderThumbnailState(const std::string& folder) const {
  return AutoThumbnailsAllowed(folder) || IsFolderListed(folder);
}

void tDirectoryView::OpenFolder(const std::string& folder, const std::string& volumeLabel,
                                uint32_t flags, int driveType) {
  // Abandons any scan and raises turn_, so a step still decoding for the old folder leaves the
  // view alone.
  EndUpdate();
  Folder = RemoveBackslash(folder);
  // Empty folder gives ' '; otherwise the first character upper-cased, for example "c:\pics" gives
  // 'C'.
  DriveLetter = Folder.empty() ? ' ' : Upper(Folder.substr(0, 1))[0];
  DriveType = driveType;
  VolumeLabel = volumeLabel;
  Flags = flags;
  const int known = volumeLabel.empty() ? -1 : Database.VolumeNumberOf(volumeLabel);
  // A temporary folder starts as 'p' with volume -1, which makes BeginUpdate skip the listing. A
  // removable disk whose label is already numbered gets 'A' and that number instead. Any other
  // folder gets 'A' and volume 0.
  if (IsTemporaryFolder()) {
    Status = 'p';
    Volume = -1;
    if (IsRemovable() && known >= 0) {
      Status = 'A';
      Volume = known;
    }
  } else {
    Status = 'A';
    Volume = 0;
  }
  if (!Host) {
    // The drive walk of the tools window: a labelled removable disk is catalogued under its
    // label (its records must not pass for a fixed disk's).
    Status = 'A';
    Volume = 0;
    if (IsRemovable() && !volumeLabel.empty())
      Volume = known >= 0 ? known : Database.AddVolumeLabel(volumeLabel);
  }
  // The per-item vectors are emptied together so that index i means the same item in each.
  records_.clear();
  names_.clear();
  captions_.clear();
  stale_.clear();
  ItemCount = ItemCountAtBegin = 0;
  Forget();
  Database.ForEachRecord([&](uint32_t n, const TThumbnailRecord& r) {
    // Purged records and those with volume 256 or more are never shown.
    if (r.Status == 'p' || r.Volume >= 256) return;
    // Volume 0 records match any view volume, including -1; others must equal the view's volume
    // exactly.
    if (r.Volume != 0 && int64_t(r.Volume) != Volume) return;
    const std::string path = RecordPathText(r);
    if (!SameText(FolderOf(path), Folder)) return;
    records_.push_back(n);
    ++ItemCount;
    if (!Host) names_.push_back(ExtractFileName(path));
  });
  // A temporary folder that already has records gets volume 0, so BeginUpdate scans it.
  if (ItemCount > 0 && Volume == -1) Volume = 0;
}

void tDirectoryView::BeginUpdate() {
  EndUpdate();
  // Every record starts as a purge candidate; UpdateStep zeroes the entries it finds unchanged.
  stale_ = records_;
  ItemCountAtBegin = ItemCount;
  counters_ = {};
  found_.clear();
  foundAt_ = 0;
  scanning_ = false;
  // With volume -1, records_ is empty and no listing is made, so the first UpdateStep ends the
  // scan with nothing to purge.
  if (Volume != -1) {
    if (scanner_->MinimumSide > 0) scanner_->MinimumSide = 2 * Database.BoxSize();
    scanner_->ListFolder(Folder, found_);
    scanning_ = true;
  }
}

void tDirectoryView::EndUpdate() {
  // A step whose decode is running compares this counter afterwards and, seeing it moved, returns
  // without touching the view.
  ++turn_;
  scanning_ = false;
  found_.clear();
  foundAt_ = 0;
  stale_.clear();
  // A decode running beneath: a decoder that can stop early does, and its step drops it.
  if (decoder_) decoder_->Abort = 1;
  // Drops only the view's share; the step keeps its own until it unwinds out of the decoder.
  decoder_.reset();
  // A failure pending from the abandoned scan is never raised.
  failure_ = nullptr;
}

int tDirectoryView::IndexOfName(const std::string& name) const {
  // Linear search with the locale comparison; the first match wins.
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], name)) return static_cast<int>(i);
  return -1;
}

bool tDirectoryView::UpdateStep(intptr_t window) {
  // The end of the listing, or a scan abandoned by EndUpdate, lands here: the scan stops and the
  // stale records are purged.
  if (!scanning_ || foundAt_ >= found_.size()) {
    scanning_ = false;
    found_.clear();
    PurgeVanished();
    return false;
  }
  const tFoundItem item = found_[foundAt_++];
  // Entries with either of these attribute bits are skipped without being counted as seen.
  if ((item.Attributes & (8 | 16)) != 0) return true;
  ++counters_.Seen;
  const int i = IndexOfName(item.Name);
  bool isNew = i < 0;
  if (!isNew) {
    const int64_t n = RecordOfItem(i);
    // A changed date marks the old item gone and treats the file as new. Its record keeps its
    // stale entry, so PurgeVanished purges it at the end. A record number of 0 takes the unchanged
    // branch.
    if (n > 0 && RecordFileDate(static_cast<uint32_t>(n)) != item.DosTime) {
      MarkItemGone(i);
      isNew = true;
      if (!Host) ++counters_.Changed;
    } else {
      ++counters_.Unchanged;
      // Zeroing every stale entry of this record keeps PurgeVanished from purging it.
      for (uint32_t& s : stale_)
        if (int64_t(s) == n) s = 0;
    }
  }
  if (!isNew) return true;
  // Only new or changed files reach here; a known non-picture extension is counted as skipped and
  // never opened.
  if (IsNonPictureFile(item.Name)) {
    ++counters_.Skipped;
    return true;
  }
  const std::string path = AddBackslash(Folder) + item.Name;
  std::shared_ptr<tGraphicID> decoder = scanner_->Identify(path);
  if (!decoder) {
    ++counters_.NotIdentified;
    return true;
  }
  // Icons not allowed are dropped without counting; Stored below counts each picture that reaches
  // the decoder, whether it stores or not.
  if (decoder->FormatId == fmtICO && !AllowIcons) return true;
  ++counters_.Stored;
  // Set before the decode because AddNewThumbnail, run from the window's handler, reads them.
  decoding_ = item;
  decoderStored_ = false;
  decoder_ = decoder;
  // Captured so the checks after the decode can tell whether OpenFolder, BeginUpdate or EndUpdate
  // ran meanwhile.
  const uint64_t turn = turn_;
  try {
    scanner_->Decode(*decoder, window);
    // Left meanwhile: what the view holds now is the next folder's or scan's.
    if (turn != turn_) return true;
    // No window took the decoder's message: store the finished picture here, or the record of
    // a picture that failed before its first row (it delivers no image, only its error).
    if (decoder->ImageCount > 0 || decoder->ErrorCode != 0 || !decoder->ErrorText.empty())
      AddNewThumbnail();
  } catch (const EInOutError&) {
    // If the view moved on, decoder_ may already belong to another scan, so it is left alone.
    if (turn == turn_) decoder_.reset();
    throw;
  } catch (const std::exception&) {
    // A picture that cannot be shrunk or mapped gets no record, like one that cannot be read.
  }
  // Also reached after a swallowed exception, so a stale step never resets the new scan's decoder.
  if (turn != turn_) return true;
  decoder_.reset();
  // The database could not take the picture: the scan ended there, and its caller hears it now
  // that the decoder has unwound.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return true;
}

void tDirectoryView::AddNewThumbnail() {
  // Both the window's handler and the step can call this for one decode; decoderStored_ lets only
  // the first store.
  if (!decoder_ || decoderStored_) return;
  if (decoder_->FormatId == fmtICO && !AllowIcons) return;
  // A decode that produced no bitmap layout stores nothing and leaves decoderStored_ false.
  if (!decoder_->Bitmap || !decoder_->Bitmap->HasLayout()) return;
  decoderStored_ = true;
  std::string caption;
  tMemBmpPtr picture;
  // Path, size and date come from the directory entry, so the next scan's date comparison in
  // UpdateStep matches this record.
  tThumbFileFacts facts{AddBackslash(Folder) + decoding_.Name, decoding_.Size, decoding_.DosTime};
  uint32_t n = 0;
  try {
    // Volume -1 is stored as 0.
    n = StoreThumbnail(Database, *decoder_, Status,
                       static_cast<uint32_t>(std::max<int64_t>(Volume, 0)), &caption, nullptr,
                       &picture, facts);
  } catch (const EInOutError&) {
    // Called from the window's message handler, in the middle of a decode: the failure must not
    // pass through the window. The scan stops here (nothing more is stored, nothing purged) and
    // the step raises it once the decoder has unwound.
    failure_ = std::current_exception();
    scanning_ = false;
    found_.clear();
    foundAt_ = 0;
    stale_.clear();
    decoder_->Abort = 1;
    return;
  }
  // records_ grows here and names_ grows here or inside AddItem, keeping both in item order.
  records_.push_back(n);
  ++ItemCount;
  if (!Host) names_.push_back(decoding_.Name);
  AddItem(decoding_.Name, caption, picture.get(), Status);
}

void tDirectoryView::ShowStoredThumbnail(int i) {
  // Nothing is shown for an item without a record or for record 0.
  const int64_t n = RecordOfItem(i);
  if (n <= 0) return;
  TThumbnailRecord r;
  tMemBmpPtr picture;
  std::string caption;
  bool read = false;
  try {
    // The item is left out when ReadThumbnail reports false; a read error instead shows the
    // record's caption over a blank box.
    read = ReadThumbnail(Database, static_cast<uint32_t>(n), &r, &picture, &caption);
  } catch (const EInOutError&) {
    // A record whose data cannot be read shows a blank box under its name.
    Database.ReadRecord(static_cast<uint32_t>(n), r);
    picture.reset();
    caption = ThumbnailCaption(r);
    read = true;
  }
  if (!read) return;
  const std::string name = ExtractFileName(RecordPathText(r));
  AddItem(name, caption, picture.get(), r.Status);
}

void tDirectoryView::AddItem(const std::string& name, const std::string& caption, tMemBmp* picture,
                             char status) {
  // With a host the names are kept here; without one, AddNewThumbnail and OpenFolder keep them, so
  // names_ is never added to twice.
  if (Host) {
    names_.push_back(name);
    captions_.push_back(caption);
    const int box = Database.BoxSize();
    // Deleted records ('D') and items without a picture show a blank box.
    tBoxImage image =
        (status == 'D' || !picture) ? BlankBoxImage(box) : CenteredBoxImage(*picture, box);
    // The index is stored on the entry and then redrawn, matching the host's promise that the
    // image is in place before that redraw.
    const int index = Host->AddImage(name, *image.Image, *image.Mask, caption);
    if (TSrchRec* entry = Host->FindEntry(name)) {
      entry->ThumbIndex = index;
      Host->EntryChanged(*entry);
    }
  } else {
    captions_.push_back(caption);
  }
  // Called for both the file list and the plain name list.
  if (OnItemAdded) OnItemAdded();
}

void tDirectoryView::RenameFile(const std::string& oldName, const std::string& newName) {
  // With the master switch at 0, neither the item name nor the record changes.
  if (Database.MasterSwitch == 0) return;
  const int i = IndexOfName(oldName);
  if (i < 0) return;
  names_[size_t(i)] = newName;
  const int64_t n = RecordOfItem(i);
  if (n > 0) SetRecordPath(static_cast<uint32_t>(n), AddBackslash(Folder) + newName);
}

void tDirectoryView::MarkItemGone(int i) {
  // Does nothing for an index out of range or an item already gone, so the host hears of each item
  // at most once.
  if (i < 0 || size_t(i) >= names_.size() || names_[size_t(i)] == kGoneEntry) return;
  if (Host) Host->ImageGone(names_[size_t(i)]);
  names_[size_t(i)] = kGoneEntry;
}

int64_t tDirectoryView::RecordOfItem(int i) const {
  // -1 for any index outside the records.
  if (i < 0 || size_t(i) >= records_.size()) return -1;
  return records_[size_t(i)];
}

void tDirectoryView::PurgeVanished() {
  // Stale entries are in item order, so each names its own item: a changed file's new item,
  // which bears the same name, keeps its thumbnail.
  for (size_t i = 0; i < stale_.size(); ++i) {
    const uint32_t n = stale_[i];
    // Entries zeroed as unchanged and records already purged are skipped, so Vanished counts only
    // records purged here.
    if (n == 0 || !IsRecordLive(n)) continue;
    MarkItemGone(static_cast<int>(i));
    SetRecordActive(n, false);
    ++counters_.Vanished;
  }
  stale_.clear();
}

bool tDirectoryView::GetTaggedRecords(std::vector<uint32_t>& numbers, bool taggedOnly) {
  numbers.clear();
  const TSrchRec* current = Host ? Host->CurrentEntry() : nullptr;
  // The tagged filter applies only when the focused entry is itself tagged; otherwise every item
  // with an image is returned.
  const bool onlyTagged = taggedOnly && current && current->Tagged;
  for (size_t i = 0; i < names_.size() && i < records_.size(); ++i) {
    if (names_[i] == kGoneEntry) continue;
    if (Host) {
      const TSrchRec* entry = Host->FindEntry(names_[i]);
      // Items whose list entry is missing or has no image index are left out.
      if (!entry || entry->ThumbIndex < 0) continue;
      if (onlyTagged && !entry->Tagged) continue;
    }
    numbers.push_back(records_[i]);
  }
  return !numbers.empty();
}

bool tDirectoryView::CatalogRemovable(const std::string& volumeLabel, bool store) {
  // Only a 'p' view with items is catalogued.
  if (Status != 'p' || ItemCount == 0) return false;
  int number = 0;
  if (store) {
    std::string label = volumeLabel;
    // Leading and trailing spaces are trimmed; a label that is empty after trimming leaves
    // everything unchanged.
    label.erase(0, label.find_first_not_of(' '));
    TrimTrailingSpaces(label);
    if (label.empty()) return false;
    number = Database.VolumeNumberOf(label);
    // An unknown label is added, and its new number is used.
    if (number < 0) number = Database.AddVolumeLabel(label);
  }
  Status = 'A';
  Volume = number;
  // Without store, every item gets volume 0.
  for (uint32_t n : records_) {
    LoadRecord(n);
    Record.Status = 'A';
    Record.Volume = static_cast<uint32_t>(number);
    SaveRecord(n);
    // Purged drops by one per record but never below zero.
    if (Database.Header.Purged > 0) --Database.Header.Purged;
  }
  // The header is written once, after all records.
  Database.WriteHeader();
  return true;
}

// ---- tDatabaseView

namespace {

// Record number and sort key as the record sort takes them: fixed size, key zero-padded.
struct tSortJob {
  tDatabaseView* view;
  const std::vector<uint32_t>* input;
  std::vector<uint32_t>* output;
  size_t keySize;
  bool backward;
  size_t next = 0;
  // One sort record: 4 bytes of record number followed by the key, zero-padded to keySize.
  std::vector<uint8_t> buffer;
};

}  // namespace

tDatabaseView::tDatabaseView(tThumbnails& database) : tThumbnailView(database) {
  // An empty status filter is set to "A", so a fresh view selects only active records.
  Settings = database.Gallery;
  if (StatusFilter(Settings).empty()) SetStatusFilter(Settings, "A");
}

bool tDatabaseView::Passes(const TThumbnailRecord& r) const {
  const std::string status = StatusFilter(Settings);
  // A record passes only if every filter that is set accepts it; status is always tested, drives
  // and groups only when not empty.
  if (r.Status == 0 || status.find(r.Status) == std::string::npos) return false;
  const std::string drives = DrivesFilter(Settings);
  // The drive filter is compared with the path's first stored character as it stands, case
  // included.
  if (!drives.empty() && (r.Path[0] == 0 || drives.find(r.Path[0]) == std::string::npos))
    return false;
  const std::string groups = GroupsFilter(Settings);
  if (!groups.empty() && (r.Group == 0 || groups.find(r.Group) == std::string::npos)) return false;
  // With no words, the filters above decide alone; otherwise any one matching word is enough.
  if (Words.empty()) return true;
  const std::string keywords = RecordKeywords(r);
  // Padding with spaces lets a word such as " CAT " (from "[cat]" in Select) match only a whole
  // keyword, not part of one.
  const std::string text = Upper(" " + keywords + " ");
  // Two spaces as a word (from "[]") match only records with no keywords, and are never looked for
  // in the file name.
  const bool noKeywords = text.find_first_not_of(' ') == std::string::npos;
  for (const std::string& w : Words)
    if (w == "  " ? noKeywords : text.find(w) != std::string::npos) return true;
  if (Database.FileNameKeywords) {
    const std::string path = Upper(" " + RecordPathText(r) + " ");
    for (const std::string& w : Words)
      if (w != "  " && path.find(w) != std::string::npos) return true;
  }
  return false;
}

void tDatabaseView::Select() {
  Words.clear();
  const std::string filter = KeywordsFilter(Settings);
  // At most 10 words are taken, each cut to 60 characters before its brackets become spaces.
  for (int i = 1; i <= WordCount(filter) && Words.size() < 10; ++i) {
    std::string w = GetWord(filter, i).substr(0, 60);
    for (char& c : w)
      if (c == '[' || c == ']') c = ' ';
    Words.push_back(Upper(w));
  }
  selected_.clear();
  Database.ForEachRecord([&](uint32_t n, const TThumbnailRecord& r) {
    if (Passes(r)) selected_.push_back(n);
  });
  FillFirstPositions();
}

std::string tDatabaseView::SortKey(uint32_t n) {
  LoadRecord(n);
  const TThumbnailRecord& r = Record;
  // The path is lowered, so names and folders sort without regard to case.
  const std::string path = Lower(RecordPathText(r));
  // Split at the last backslash, slash or colon; the folder part keeps that separator.
  const size_t cut = path.find_last_of("\\/:");
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  std::string folder = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  // The label of the record's volume, padded to 11, goes after the first two characters, so
  // "c:\pics\" becomes "c:", the padded label, then "\pics\".
  folder = Format("%s%-11s%s", {folder.substr(0, 2), Database.VolumeLabelOf(int(r.Volume)),
                                folder.size() > 2 ? folder.substr(2) : std::string()});
  // Dates and sizes are unsigned: sizes of 2 GB and more and late dates sort after the rest.
  switch (Settings.SortKey) {
    case 1:
      // Fixed widths (260 for names, 271 for folders) make the joined text compare field by field.
      return Format("%-*s%-*s", {260, name, 271, folder});
    case 2:
      return Format("%10u%-*s%-*s", {r.DosTime, 271, folder, 260, name});
    case 3:
      return Format("%10u%-*s%-*s", {r.FileSize, 271, folder, 260, name});
    case 4:
      // Numbers are right-aligned in 5 or 10 columns, so text order equals numeric order for
      // non-negative values.
      return Format("%5d%5d%5d%-*s%-*s", {r.Width, r.Height, r.ColorCode, 271, folder, 260, name});
    case 5:
      return Format("%5d%5d%5d%-*s%-*s", {r.ColorCode, r.Width, r.Height, 271, folder, 260, name});
    case 6:
      return Format("%s%-*s%-*s", {r.Group == 0 ? ' ' : r.Group, 271, folder, 260, name});
    case 7:
      return Format("%-52s%-*s%-*s", {RecordKeywords(r), 271, folder, 260, name});
    default:
      return Format("%-*s%-*s", {271, folder, 260, name});
  }
}

void tDatabaseView::Sort() {
  if (selected_.size() < 2) {
    FillFirstPositions();
    return;
  }
  // Keys as fixed-size records for the record sort: the longest key decides the size.
  size_t keySize = 0;
  // Every key is built once here for its length and again when fed to the sort, loading each
  // record twice.
  for (uint32_t n : selected_) keySize = std::max(keySize, SortKey(n).size());
  // Capped at 60000, so 4 + keySize fits the 16-bit record size; longer keys are cut.
  keySize = std::min<size_t>(keySize, 60000);
  std::vector<uint32_t> sorted;
  sorted.reserve(selected_.size());
  // Order 1 sorts backward.
  tSortJob job{this, &selected_, &sorted, keySize, Settings.Order == 1, 0, {}};
  job.buffer.resize(4 + keySize);
  const uint16_t recordSize = static_cast<uint16_t>(4 + keySize);
  auto input = [](void* context) {
    auto& j = *static_cast<tSortJob*>(context);
    for (uint32_t n : *j.input) {
      const std::string key = j.view->SortKey(n);
      // Zero padding makes a shorter key sort first: with keySize 3, "ab" becomes "ab\0" and
      // precedes "abc".
      std::fill(j.buffer.begin(), j.buffer.end(), 0);
      std::memcpy(j.buffer.data(), &n, 4);
      std::memcpy(j.buffer.data() + 4, key.data(), std::min(key.size(), j.keySize));
      // A refused record stops the input, and the sort's result code decides what follows.
      if (!SortPutRecord(j.buffer.data())) return;
    }
  };
  auto less = [](void* context, const void* a, const void* b) {
    auto& j = *static_cast<tSortJob*>(context);
    const int c = std::memcmp(static_cast<const uint8_t*>(a) + 4,
                              static_cast<const uint8_t*>(b) + 4, j.keySize);
    // Bytes compare as unsigned through memcmp; the record number is not part of the comparison.
    return j.backward ? c > 0 : c < 0;
  };
  auto output = [](void* context) {
    auto& j = *static_cast<tSortJob*>(context);
    // Record numbers are read back in sorted order from the first 4 bytes of each record.
    while (SortGetRecord(j.buffer.data())) {
      uint32_t n;
      std::memcpy(&n, j.buffer.data(), 4);
      j.output->push_back(n);
    }
  };
  const uint16_t code = SortRecords(&job, recordSize, input, less, output, nullptr);
  // On failure the selection keeps its previous order.
  if (code != sortOk) throw EInOutError("Sort error " + std::to_string(code));
  selected_ = std::move(sorted);
  FillFirstPositions();
}

char tDatabaseView::IndexChar(uint32_t n, uint32_t position) {
  LoadRecord(n);
  const std::string path = RecordPathText(Record);
  char c = '!';
  switch (Settings.SortKey) {
    case 0:
      c = path.empty() ? '!' : path[0];
      break;
    case 1: {
      const std::string name = ExtractFileName(path);
      c = name.empty() ? '!' : Upper(name.substr(0, 1))[0];
      break;
    }
    case 5:
      c = ColorLetter(Format("%5d", {Record.ColorCode}));
      break;
    case 6:
      c = Record.Group;
      break;
    default: {
      // Any other key groups by hundreds of position: 1–100 give '!', 101–200 give '"', and 250
      // gives '#'. From 9401 on, hundred is 94 or more and gives '!' again.
      const uint32_t hundred = (position - 1) / 100;
      c = hundred >= 94 ? '!' : static_cast<char>('!' + hundred);
    }
  }
  return c;
}

void tDatabaseView::FillFirstPositions() {
  // 0 means no position, which is unambiguous because positions start at 1.
  first_.fill(0);
  for (uint32_t i = 0; i < selected_.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(IndexChar(selected_[i], i + 1));
    // Only the first occurrence is kept, and characters outside 33–126 are never indexed.
    if (c >= kFirstIndexChar && c <= kLastIndexChar && first_[c - kFirstIndexChar] == 0)
      first_[c - kFirstIndexChar] = i + 1;
  }
}

uint32_t tDatabaseView::FirstPosition(char c) const {
  const unsigned char u = static_cast<unsigned char>(c);
  // Characters outside 33–126 always report 0.
  if (u < kFirstIndexChar || u > kLastIndexChar) return 0;
  return first_[u - kFirstIndexChar];
}

std::string tDatabaseView::IndexText(char c) const {
  switch (Settings.SortKey) {
    case 0:
      return Format("Drive %s", {c});
    case 1:
      return Format("File name %s", {c});
    case 6:
      return Format("Group %s", {c});
    case 5: {
      // A letter without a colour count, such as 'Z', reads as unknown.
      const int colors = ColorOfLetter(c);
      return Format("%s colors ", {colors == 0 ? std::string("unknown")
                                               : ColorCountText(static_cast<uint16_t>(colors))});
    }
    default:
      return Format("item %d", {FirstPosition(c)});
  }
}

char tDatabaseView::ColorLetter(const std::string& key) {
  // Only the first five characters count; they are trimmed of spaces and must be all digits, or
  // the letter is 'Z'.
  std::string head = key.substr(0, 5);
  head.erase(0, head.find_first_not_of(' '));
  TrimTrailingSpaces(head);
  int v = 0;
  // The head is at most five characters here, so this size test never rejects a head.
  if (head.empty() || head.size() > 5) return 'Z';
  for (char ch : head) {
    if (ch < '0' || ch > '9') return 'Z';
    v = v * 10 + (ch - '0');
  }
  // Counts 2 to 256 fall into power-of-two ranges '1' to '8': 6 gives '3' and 200 gives '8'.
  // Counts 0, 1 and 257 up to 267 give 'Z'.
  if (v == 2) return '1';
  if (v >= 3 && v <= 4) return '2';
  if (v >= 5 && v <= 8) return '3';
  if (v >= 9 && v <= 16) return '4';
  if (v >= 17 && v <= 32) return '5';
  if (v >= 33 && v <= 64) return '6';
  if (v >= 65 && v <= 128) return '7';
  if (v >= 129 && v <= 256) return '8';
  // Only these five exact counts map to 'A'–'E'; any other count above 256 gives 'Z'.
  switch (v) {
    case 268:
      return 'A';
    case 271:
      return 'B';
    case 272:
      return 'C';
    case 274:
      return 'D';
    case 280:
      return 'E';
  }
  return 'Z';
}

int tDatabaseView::ColorOfLetter(char letter) {
  // Each letter maps to the top of its range, so '3' gives 8 even though ColorLetter gives '3' for
  // 5 to 8.
  static const char kLetters[] = "12345678ABCDE";
  static const int kColors[] = {2, 4, 8, 16, 32, 64, 128, 256, 268, 271, 272, 274, 280};
  for (int i = 0; i < 13; ++i)
    if (kLetters[i] == letter) return kColors[i];
  return 0;
}
