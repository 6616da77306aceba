/*
 * Keeps a thumbnail database as a family of files that share one base name: an index of fixed-size
 * records behind a header, a data file of coded thumbnails, a settings file and two text lists
 * held in tSortedLines. tThumbnails opens them in a fixed order, keeps the header in memory and
 * writes it back after each change, and reads and writes records and data through the open file
 * objects. Pack copies the records it keeps into new files, then commits them through a marker
 * file; each later open finishes any renames still owed. I/O failures raise EInOutError, which
 * Guard and ReportFailure turn into text for OnFailure.
 */
#include "thumbnails/uThumbnails.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uReadOnly.h"
#include "foundation/uUtil.h"

namespace {

constexpr const char* kSignature = "Tavis";
// Indexed by the number passed to FileName, so index 0 is the index file and index 1 the data
// file, as Pack and FinishPack assume.
constexpr const char* kExtensions[5] = {".th0", ".th1", ".th2", ".th3", ".th4"};

// Pack's transfer and write-behind sizes: compaction of a large database is a few large writes.
constexpr size_t kTransferSize = 16384;
// Before the fourth 16384-byte transfer the buffer holds 49152 bytes and 65536 would not fit, so
// it is written and a new buffer run begins.
constexpr size_t kDataBehind = 63488;
// Counted in records: the record buffer's capacity is this many times kThumbRecordSize bytes.
constexpr size_t kRecordsBehind = 370;

// Extensions without their dot, compared by IsNonPictureFile case by case through
// CompareTextLocale.
const char* const kNonPictures[tThumbnails::kNonPictureCount] = {
    "$$$", "38_", "386", "AOL", "ARJ", "ASM", "BAK", "BAT", "BGI", "BIN", "C",   "CPP",
    "CFG", "CHR", "CLP", "COM", "CPI", "CVX", "DAT", "DCR", "DCU", "DFM", "DL_", "DLL",
    "DOC", "DPR", "DSK", "DRV", "EXE", "FNT", "FO_", "FON", "FOT", "GRP", "H",   "HLP",
    "HL_", "HTM", "INI", "LIB", "MID", "MOV", "NL_", "NLS", "OBJ", "OPT", "OVL", "OVR",
    "PAS", "PIF", "PRG", "RC",  "RES", "SDU", "SWP", "SYS", "TPL", "TPU", "TTF", "TXT",
    "UUE", "VBX", "WAV", "WFW", "WP_", "WPD", "WPG", "WPM", "WRI", "ZIP"};

// Lowers one char at a time through LowerChar, for the substring match of IsFolderInOmitList.
std::string Lower(std::string s) {
  for (char& c : s) c = LowerChar(c);
  return s;
}

// "name=value" split at the first "=".
void SplitLine(const std::string& line, std::string& name, std::string& value) {
  size_t eq = line.find('=');
  // A line with no "=" is all name with an empty value, so it never matches a number.
  name = eq == std::string::npos ? line : line.substr(0, eq);
  value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

// A decimal number, -1 when the text is empty or not a number (or does not fit).
int ParseNumber(const std::string& text) {
  int value = -1;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // ptr must reach the end, so "12a" or " 12" give -1, as does a value out of int's range.
  if (text.empty() || ec != std::errc() || ptr != end) return -1;
  return value;
}

// Buffered appends to a new file at increasing offsets.
class tWriteBehind {
 public:
  tWriteBehind(tThumbFile& file, size_t capacity) : file_(file) { buffer_.reserve(capacity); }
  // Bytes at contiguous offsets gather in one buffer and reach the file in one WriteAt; a gap, or
  // a chunk the buffer has no room for, writes what is held first, so offsets always reach the
  // file in order.
  void Put(int64_t offset, const uint8_t* data, size_t count) {
    if (!buffer_.empty() &&
        (start_ + int64_t(buffer_.size()) != offset || buffer_.size() + count > buffer_.capacity()))
      Flush();
    // A chunk larger than the whole buffer goes straight to the file after the flush above.
    if (count > buffer_.capacity()) {
      file_.WriteAt(offset, data, count);
      return;
    }
    // start_ is the file offset of the buffer's first byte; it is set only when a new run begins.
    if (buffer_.empty()) start_ = offset;
    buffer_.insert(buffer_.end(), data, data + count);
  }
  void Flush() {
    if (!buffer_.empty()) file_.WriteAt(start_, buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  tThumbFile& file_;
  std::vector<uint8_t> buffer_;
  int64_t start_ = 0;
};

}  // namespace

std::string ThumbnailFileName(const std::string& baseName, const std::string& extension) {
  size_t sep = baseName.find_last_of("\\/:");
  size_t dot = baseName.rfind('.');
  // The dot counts only when it lies after the last separator: "C:\pics\db.dat" gives
  // "C:\pics\db.th0", but "C:\my.dir\db" gives "C:\my.dir\db.th0".
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
    return baseName.substr(0, dot) + extension;
  return baseName + extension;
}

int ThumbnailBoxSize(int sizeCode) {
  // Code 8 gives 80; code 3 falls back to 7 and gives 91, by integer division.
  if (sizeCode < 4 || sizeCode > 12) sizeCode = 7;
  return 640 / sizeCode;
}

// ---- tSortedLines

int tSortedLines::IndexOf(const std::string& text) const {
  // Binary search; it needs lines_ sorted by this same comparison, which holds because Add is the
  // only way a line is put in.
  auto it = std::lower_bound(lines_.begin(), lines_.end(), text, [](const std::string& a,
                                                                     const std::string& b) {
    return Platform().CompareTextLocale(a, b) < 0;
  });
  // lower_bound gives the first line not less than text; only an equal one is a match.
  if (it != lines_.end() && Platform().CompareTextLocale(*it, text) == 0)
    return static_cast<int>(it - lines_.begin());
  return -1;
}

int tSortedLines::Add(const std::string& text) {
  auto it = std::lower_bound(lines_.begin(), lines_.end(), text, [](const std::string& a,
                                                                     const std::string& b) {
    return Platform().CompareTextLocale(a, b) < 0;
  });
  if (it != lines_.end() && Platform().CompareTextLocale(*it, text) == 0)
    return static_cast<int>(it - lines_.begin());
  // Inserting at the lower bound keeps the order, and the returned index is where the new line
  // landed.
  return static_cast<int>(lines_.insert(it, text) - lines_.begin());
}

void tSortedLines::Delete(int index) {
  // Indexes out of range, including the -1 from IndexOf, are ignored.
  if (index >= 0 && index < Count()) lines_.erase(lines_.begin() + index);
}

void tSortedLines::LoadFromFile(const std::string& path) {
  lines_.clear();
  const std::string text = LoadStringFromFile(path);
  size_t at = 0;
  while (at < text.size()) {
    // "a\r\nb", "a\nb" and "a\rb" all end the line at the first break char.
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    // An empty line would, as an omit entry, cover every folder: it is no entry.
    if (end > at) Add(text.substr(at, end - at));
    at = end;
    // A CR and a following LF are one break; a second CR or LF starts a new, empty line that is
    // then skipped.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
}

void tSortedLines::SaveToFile(const std::string& path) const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  // An empty text is written by creating the file, so the file on disk is emptied rather than left
  // with its old lines.
  if (text.empty()) {
    if (!CreateFileStream(path)) throw EInOutError("Cannot create " + path);
  } else if (!SaveStringToFile(text, path)) {
    throw EInOutError("Write error on " + path);
  }
}

// ---- tThumbnails

tThumbnails::tThumbnails(const std::string& baseName) : BaseName(baseName) {
  // Open can raise EInOutError, in which case the object is not built.
  Open();
  MasterSwitch = 1;
}

tThumbnails::~tThumbnails() {
  try {
    // Close saves both lists first, so a write failure there leaves the files open for their
    // destructors.
    Close();
  } catch (const EInOutError&) {
    // Nothing to report to at this point; the files keep what was last written.
  }
}

std::string tThumbnails::FileName(int number) const {
  // Numbers out of 0..4 are clamped: -1 names ".th0" and 9 names ".th4".
  return ThumbnailFileName(BaseName, kExtensions[std::clamp(number, 0, 4)]);
}

void tThumbnails::FreshHeader() {
  // Every field not set below is zero, including Count and Purged.
  std::memset(&Header, 0, sizeof Header);
  SetShortString(Header.Signature, 8, kSignature);
  Header.SizeCode = 7;
  Header.Flags = kFlagsAtCreation;
}

// A finished pack's marker: the new index file on its first line, the new data file on its
// second. Written whole before the first rename, removed after the last.
std::string tThumbnails::PackMarkerName() const { return ThumbnailFileName(BaseName, ".thp"); }

// Puts a finished pack's new files in place. A rename that fails leaves its new file to be used
// under its own name (see OpenFiles) and the marker for the next open. A marker that does not
// name two of this database's own new files is no pack of ours and is dropped whole: renaming
// one file of it would pair the other with a file of another generation.
void tThumbnails::FinishPack() {
  // Reset first, so an open without a marker, or with one that is dropped, reads the database's
  // own files.
  live_[0] = FileName(0);
  live_[1] = FileName(1);
  const std::string marker = PackMarkerName();
  if (Platform().ItemAttributes(marker) == kNoFileAttributes) return;
  std::string text;
  auto in = TFileStream::Open(marker, TFileStream::fmOpenRead);
  // The stream is released before any rename or removal of the marker.
  bool read = in && ReadWholeStream(*in, text);
  in.reset();
  if (!read) return;  // kept: an unreadable marker may still name files that must not be lost
  std::string parts[2];
  // Each name must end in '\n'; a marker cut short leaves a part empty, which fails the check
  // below and drops the marker.
  for (int i = 0, pos = 0; i < 2; ++i) {
    size_t end = text.find('\n', size_t(pos));
    if (end == std::string::npos) break;
    parts[i] = text.substr(size_t(pos), end - size_t(pos));
    pos = int(end + 1);
  }
  // Pack's new files: the file's own name, maybe numbered, then ".part" (see UniqueFileName).
  auto ours = [this](int i, const std::string& part) {
    const std::string own = FileName(i);
    return part.size() >= own.size() + 5 && part.compare(0, own.size(), own) == 0 &&
           part.find('\\', own.size()) == std::string::npos &&
           part.compare(part.size() - 5, 5, ".part") == 0;
  };
  if (!ours(0, parts[0]) || !ours(1, parts[1])) {
    Platform().RemoveFile(marker);
    return;
  }
  bool done = true;
  for (int i = 0; i < 2; ++i) {
    const std::string& part = parts[i];
    // A part already gone was renamed by an earlier open that failed on the other file.
    if (Platform().ItemAttributes(part) == kNoFileAttributes) continue;  // already in place
    if (!Platform().ReplaceFile(part, FileName(i))) {
      // The failed file is opened under its part name, and the marker stays so the next open
      // retries.
      live_[i] = part;
      done = false;
    }
  }
  if (done) Platform().RemoveFile(marker);
}

void tThumbnails::OpenThumbnailDatabase() {
  bool created = false;
  index_ = tThumbFile::OpenOrCreate(live_[0], created);
  // A file just created is taken as length 0 without asking its size.
  const int64_t length = created ? 0 : index_->Size();
  if (length < kThumbRecordSize) {
    // No whole header: there is no record either, so a fresh header loses nothing.
    FreshHeader();
    WriteHeader();
    return;
  }
  index_->ReadAt(0, &Header, sizeof Header);
  // Record 0 is the header, so a file holding 10 whole records plus 100 bytes has 9 records; a
  // header claiming 12 drops to 9 through SetRecordCount, which also writes the header.
  const int64_t present = length / kThumbRecordSize - 1;
  if (present < int64_t(Header.Count)) SetRecordCount(static_cast<uint32_t>(present));
  // When neither of the 0x0C bits is set, 0x08 is set and stored at once.
  if ((Header.Flags & 0x0C) == 0) {
    Header.Flags |= 0x08;
    WriteHeader();
  }
}

void tThumbnails::LoadGallerySettings() {
  bool created = false;
  settings_ = tThumbFile::OpenOrCreate(FileName(3), created);
  const int64_t length = created ? 0 : settings_->Size();
  if (length != 0) {
    // A short file gives what it has; the rest reads as zero.
    std::memset(&Gallery, 0, sizeof Gallery);
    // Reads at most sizeof Gallery bytes, so a longer file's tail is ignored.
    settings_->ReadAt(0, &Gallery, static_cast<size_t>(std::min<int64_t>(length, sizeof Gallery)));
  } else {
    TGallerySettings zero{};
    // SaveGallerySettings also copies the zeros into Gallery and writes the whole block.
    SaveGallerySettings(zero);
  }
}

void tThumbnails::OpenFiles() {
  // Must come before opening: it settles live_, which names the index and data files opened next.
  FinishPack();
  OpenThumbnailDatabase();
  bool created = false;
  data_ = tThumbFile::OpenOrCreate(live_[1], created);
  // Settings always come from their own name; only the index and data files take part in a pack.
  LoadGallerySettings();
}

void tThumbnails::Open() {
  OpenFiles();
  labels_.LoadFromFile(FileName(2));
  omitted_.LoadFromFile(FileName(4));
}

void tThumbnails::CloseFiles() {
  // Moving the pointers out first nulls the members before any Close, so IsOpen is false from here
  // on.
  std::unique_ptr<tThumbFile> files[3] = {std::move(index_), std::move(data_),
                                          std::move(settings_)};
  for (auto& f : files)
    if (f) f->Close();
}

void tThumbnails::Close() {
  if (!IsOpen()) return;
  // Lists are saved before the files close; a save that raises returns before CloseFiles and
  // leaves the files open.
  labels_.SaveToFile(FileName(2));
  omitted_.SaveToFile(FileName(4));
  CloseFiles();
}

void tThumbnails::Clear() {
  Close();
  for (int n = 0; n < 5; ++n) Platform().RemoveFile(FileName(n));
  // Part files still in use after a failed rename are removed too, and the marker after them, so
  // Open starts fresh.
  for (int n = 0; n < 2; ++n)
    if (live_[n] != FileName(n)) Platform().RemoveFile(live_[n]);
  Platform().RemoveFile(PackMarkerName());
  Open();
}

void tThumbnails::SetRecordCount(uint32_t n) {
  Header.Count = n;
  TouchHeader();
}

uint32_t tThumbnails::ActiveCount() const {
  // Count 10 with Purged 3 gives 7; a Purged of Count or more gives 0 rather than wrapping.
  return Header.Count > Header.Purged ? Header.Count - Header.Purged : 0;
}

void tThumbnails::SetActiveCount(uint32_t n) {
  Header.Purged = Header.Count - n;
  WriteHeader();
}

void tThumbnails::SetThumbnailSizeCode(int code) {
  // The code changes only while there are no records, within 4..12 and when it differs; otherwise
  // it is silently kept.
  if (Header.Count != 0 || code < 4 || code > 12 || code == Header.SizeCode) return;
  Header.SizeCode = static_cast<uint8_t>(code);
  WriteHeader();
}

void tThumbnails::WriteHeader() {
  if (!index_) throw EInOutError("File not open");
  // The header takes the slot of record 0, which is why records are numbered from 1.
  index_->WriteAt(0, &Header, sizeof Header);
}

void tThumbnails::TouchHeader() {
  ++Header.ChangeCounter;
  WriteHeader();
}

void tThumbnails::IncVolumeSerial() {
  ++Header.VolumeSerial;
  WriteHeader();
}

void tThumbnails::ReadRecord(uint32_t n, TThumbnailRecord& record) {
  if (!index_) throw EInOutError("File not open");
  // The offset is computed in int64_t, so large record numbers do not overflow 32 bits.
  index_->ReadAt(int64_t(n) * kThumbRecordSize, &record, sizeof record);
}

void tThumbnails::WriteRecord(uint32_t n, const TThumbnailRecord& record) {
  if (!index_) throw EInOutError("File not open");
  index_->WriteAt(int64_t(n) * kThumbRecordSize, &record, sizeof record);
}

void tThumbnails::ReadRecords(uint32_t first, uint32_t count, TThumbnailRecord* records) {
  if (!index_) throw EInOutError("File not open");
  // One read for the whole run; records must point at room for count records.
  index_->ReadAt(int64_t(first) * kThumbRecordSize, records, size_t(count) * kThumbRecordSize);
}

void tThumbnails::ForEachRecord(
    const std::function<void(uint32_t, const TThumbnailRecord&)>& visit) {
  constexpr uint32_t kBlock = 256;
  std::vector<TThumbnailRecord> block(kBlock);
  const uint32_t count = RecordCount();
  // With 600 records the blocks are 1..256, 257..512 and 513..600 (n 88); with 0 records visit is
  // never called.
  for (uint32_t first = 1; first <= count; first += kBlock) {
    const uint32_t n = std::min(kBlock, count - first + 1);
    ReadRecords(first, n, block.data());
    for (uint32_t i = 0; i < n; ++i) visit(first + i, block[i]);
  }
}

uint32_t tThumbnails::AppendRecord(const TThumbnailRecord& record, const void* data,
                                   size_t length) {
  if (!index_ || !data_) throw EInOutError("File not open");
  // Snapshots of the header and both file sizes, used to undo a half-done append.
  const TThumbnailHeader header = Header;
  const int64_t indexSize = index_->Size(), dataSize = data_->Size();
  // The record goes after the header's last record, not after the index file's end, so bytes past
  // Count are overwritten.
  const uint32_t number = Header.Count + 1;
  try {
    if (length > 0) data_->WriteAt(dataSize, data, length);
    index_->WriteAt(int64_t(number) * kThumbRecordSize, &record, sizeof record);
    Header.Count = number;
    // A record added as anything but 'A' counts as purged at once, so ActiveCount is unchanged.
    if (record.Status != 'A') ++Header.Purged;
    WriteHeader();
  } catch (const EInOutError&) {
    // Cutting the files back needs no room on the disk; the header is rewritten in its place.
    // Each is tried whatever became of the one before.
    Header = header;
    const std::function<void()> undo[3] = {
        [&] { data_->Truncate(dataSize); },
        [&] { index_->Truncate(std::max<int64_t>(indexSize, kThumbRecordSize)); },
        [&] { WriteHeader(); }};
    for (const auto& step : undo) {
      try {
        step();
      } catch (const EInOutError&) {
        // What could not be taken back lies past the header's count.
      }
    }
    // The original error is raised again after the undo steps; their own failures are not
    // reported.
    throw;
  }
  return number;
}

int64_t tThumbnails::DataSize() {
  if (!data_) throw EInOutError("File not open");
  return data_->Size();
}

void tThumbnails::ReadData(int64_t offset, void* buffer, size_t count) {
  if (!data_) throw EInOutError("File not open");
  data_->ReadAt(offset, buffer, count);
}

void tThumbnails::WriteData(int64_t offset, const void* buffer, size_t count) {
  if (!data_) throw EInOutError("File not open");
  data_->WriteAt(offset, buffer, count);
}

void tThumbnails::SaveGallerySettings(const TGallerySettings& settings) {
  // Gallery changes even when the file is not open and the call raises.
  Gallery = settings;
  if (!settings_) throw EInOutError("File not open");
  settings_->WriteAt(0, &Gallery, sizeof Gallery);
  // Cuts off what an older, longer settings file had past the new block.
  settings_->Truncate(sizeof Gallery);
}

void tThumbnails::GetStatistics(TThumbnailStats& stats) {
  std::memset(&stats, 0, sizeof stats);
  stats.HeaderZero = Header.Zero;
  std::memcpy(stats.Signature, Header.Signature, sizeof stats.Signature);
  stats.SizeCode = Header.SizeCode;
  stats.HeaderCount = Header.Count;
  stats.ChangeCounter = Header.ChangeCounter;
  stats.Flags = Header.Flags;
  stats.Byte22 = Header.Byte22;
  stats.Purged = Header.Purged;
  stats.RecordSize = kThumbRecordSize;
  stats.SettingsSize = kGallerySettingsSize;
  stats.BoxWidth = stats.BoxHeight = static_cast<uint32_t>(BoxSize());
  SetShortString(stats.NextLabel, 11, NewVolumeLabel());

  // The scan goes by the file's length, not Header.Count, so records past the count are counted
  // and the count repaired.
  const int64_t bytes = index_->Size();
  const int64_t records = bytes / kThumbRecordSize;
  stats.IndexRecords = static_cast<uint32_t>(records);
  stats.DataBytes = static_cast<uint32_t>(DataSize());
  stats.IndexBytes = static_cast<uint32_t>(bytes);
  // A partial record at the end is cut off, e.g. 5 records plus 20 bytes leaves 5 records.
  if (records * kThumbRecordSize < bytes) index_->Truncate(records * kThumbRecordSize);

  TThumbnailRecord record;
  for (int64_t r = 1; r < records; ++r) {
    ReadRecord(static_cast<uint32_t>(r), record);
    ++stats.Scanned;
    stats.AllBytes += record.DataLength;
    if (record.Status == 'A') {
      ++stats.Active;
      stats.ActiveBytes += record.DataLength;
    } else {
      ++stats.Other;
      stats.OtherBytes += record.DataLength;
      // Every record not 'A' is stored as 'p' if it is not already.
      if (record.Status != 'p') {
        record.Status = 'p';
        WriteRecord(static_cast<uint32_t>(r), record);
      }
    }
  }
  // The header takes the scanned counts and is written only when they differ from the ones it
  // held.
  if (Header.Count != stats.Scanned || Header.Purged != stats.Other) {
    Header.Count = stats.Scanned;
    Header.Purged = stats.Other;
    TouchHeader();
  }
}

void tThumbnails::Pack() {
  // A pack whose renames are still owed is finished first: one marker names one pair, and a
  // second pair built beside the first would leave it half in place.
  if (Platform().ItemAttributes(PackMarkerName()) != kNoFileAttributes) {
    // Reopening runs FinishPack again; if it still cannot rename, the marker stays and Pack raises
    // instead of building a second pair.
    CloseFiles();
    OpenFiles();
    if (Platform().ItemAttributes(PackMarkerName()) != kNoFileAttributes) {
      // Names ".th0" when the index is still read from its part file, else ".th1".
      const std::string stuck = FileName(live_[0] != FileName(0) ? 0 : 1);
      throw EInOutError(ReplaceFailureText(
          stuck, "Cannot replace " + stuck + ": the last compaction is still waiting to take its place"));
    }
  }
  // Nothing is purged when Count does not exceed the active count, so there is nothing to drop.
  if (RecordCount() <= ActiveCount()) return;
  // Both files are replaced or neither: a read-only one keeps the pair as it is.
  for (int i : {0, 1})
    if (IsReadOnlyFile(FileName(i))) throw EInOutError(ReplaceFailureText(FileName(i), ""));
  const uint32_t count = Header.Count;
  // Progress takes int, so positions are clamped to INT32_MAX.
  const int total = static_cast<int>(std::min<uint32_t>(count, INT32_MAX));
  if (Progress) Progress(0, total);

  const std::string names[2] = {UniqueFileName(FileName(0) + ".part"),
                                UniqueFileName(FileName(1) + ".part")};
  TThumbnailHeader packed = Header;
  try {
    std::unique_ptr<tThumbFile> newIndex = tThumbFile::Create(names[0]);
    std::unique_ptr<tThumbFile> newData = tThumbFile::Create(names[1]);
    {
      tWriteBehind records(*newIndex, kRecordsBehind * kThumbRecordSize);
      tWriteBehind data(*newData, kDataBehind);
      std::vector<uint8_t> transfer(kTransferSize);
      const int64_t dataSize = DataSize();
      int64_t write = 0;
      uint32_t next = 1;
      TThumbnailRecord record;
      // Records keep their order; kept records are renumbered from 1 with no gaps.
      for (uint32_t r = 1; r <= count; ++r) {
        if (Progress) Progress(static_cast<int>(std::min<uint32_t>(r, INT32_MAX)), total);
        ReadRecord(r, record);
        // Records whose status is any uppercase letter 'A'..'Z' are kept; all others are dropped
        // with their data.
        if (record.Status < 'A' || record.Status > 'Z') continue;
        // Data that lies past the end of ".th1" is no thumbnail: the record stays, empty.
        int64_t length = record.DataLength;
        // A record at offset 1000, length 500 in a 1200-byte data file is kept but with length 0.
        if (int64_t(record.DataOffset) + length > dataSize) length = 0;
        for (int64_t done = 0; done < length;) {
          // At most 16384 bytes per read; the write-behind buffer joins these contiguous writes
          // into larger ones.
          size_t n = static_cast<size_t>(std::min<int64_t>(length - done, kTransferSize));
          ReadData(int64_t(record.DataOffset) + done, transfer.data(), n);
          data.Put(write + done, transfer.data(), n);
          done += int64_t(n);
        }
        // The new offset is where the kept data now begins, packed end to end from 0.
        record.DataOffset = static_cast<uint32_t>(write);
        record.DataLength = static_cast<uint16_t>(length);
        records.Put(int64_t(next) * kThumbRecordSize, reinterpret_cast<uint8_t*>(&record),
                    sizeof record);
        write += length;
        ++next;
      }
      // The buffers must be written before the header and before they go out of scope, since they
      // hold the files by reference.
      data.Flush();
      records.Flush();
      packed.Count = next - 1;
      packed.Purged = 0;
      // Written last, so the new index has its header only once all records are in.
      newIndex->WriteAt(0, &packed, sizeof packed);
    }
    newIndex->Close();
    newData->Close();
  } catch (...) {
    // Any failure, of any type, removes both part files; the old pair is untouched and stays the
    // database.
    Platform().RemoveFile(names[0]);
    Platform().RemoveFile(names[1]);
    throw;
  }
  // The pair is committed once the marker names it; from then on the new files are the
  // database, renamed into place now or by a later open.
  const std::string marker = PackMarkerName();
  // The marker is written under a new name and then renamed onto the real name, so the marker is
  // either whole or absent.
  const std::string markerNew = UniqueFileName(marker + ".new");
  bool committed = false;
  {
    const std::string text = names[0] + "\n" + names[1] + "\n";
    auto out = TFileStream::Open(markerNew, TFileStream::fmCreate);
    // The stream is closed at the end of this block, before the rename.
    committed = out && out->Write(text.data(), int32_t(text.size())) == int32_t(text.size());
  }
  committed = committed && Platform().ReplaceFile(markerNew, marker);
  if (!committed) {
    // Without the marker the part files mean nothing, so they are removed and the old pair stays.
    Platform().RemoveFile(markerNew);
    Platform().RemoveFile(names[0]);
    Platform().RemoveFile(names[1]);
    throw EInOutError("Cannot write " + marker);
  }
  CloseFiles();
  // Reopening runs FinishPack, which renames the new files into place or opens them under their
  // part names.
  OpenFiles();
  if (Progress) Progress(-1, total);
}

// ---- Failures

std::string tThumbnails::FailureText(const EInOutError& error) const {
  const auto folderOf = [](const std::string& path) {
    const size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  };
  // An error without a path is laid to the index file.
  const std::string path = error.Path.empty() ? FileName(0) : error.Path;
  std::string disk = folderOf(path);
  // "D:\pics\db.th0" gives the disk "D:\"; "\\server\share\dir\db.th0" gives "\\server\share\";
  // other paths keep their folder.
  if (path.size() >= 2 && path[1] == ':') {
    disk = path.substr(0, 2) + "\\";
  } else if (path.compare(0, 2, "\\\\") == 0) {
    const size_t server = path.find('\\', 2);
    const size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
    if (share != std::string::npos) disk = path.substr(0, share + 1);
  }
  const std::string folder = folderOf(FileName(0));
  if (error.DiskFull)
    return Format(
        "The thumbnail database cannot be written: the disk %s is full.\r\r"
        "The database in %s stays as it was.",
        {disk, folder});
  return Format("The thumbnail database in %s cannot be written (%s).\r\rIt stays as it was.",
                {folder, std::string(error.what())});
}

void tThumbnails::ReportFailure(const EInOutError& error) {
  // A failure raised while OnFailure runs, or with no OnFailure set, is dropped.
  if (reporting_ || !OnFailure) return;
  reporting_ = true;
  try {
    OnFailure(FailureText(error));
  } catch (...) {
    // The flag is cleared before rethrowing, so later failures can still be reported.
    reporting_ = false;
    throw;
  }
  reporting_ = false;
}

bool tThumbnails::Guard(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const EInOutError& error) {
    ReportFailure(error);
    return false;
  }
}

// ---- Omitted folders

bool tThumbnails::IsFolderInOmitList(const std::string& folder, bool exact) const {
  // A trailing backslash is added, so "C:\Temp" and "C:\Temp\" are one folder.
  const std::string f = AddBackslash(folder);
  const std::string lower = Lower(f);
  for (const std::string& entry : omitted_.Lines()) {
    if (exact ? Platform().CompareTextLocale(entry, f) == 0
              : lower.find(Lower(entry)) != std::string::npos)
      return true;
  }
  return false;
}

bool tThumbnails::IsFolderOmitted(const std::string& folder, bool exact) const {
  // With the switch off every folder counts as omitted.
  return MasterSwitch == 0 || IsFolderInOmitList(folder, exact);
}

void tThumbnails::ToggleOmittedFolder(const std::string& folder) {
  const std::string f = AddBackslash(folder);
  int found = omitted_.IndexOf(f);
  // A copy of the list is kept so a failed save can put it back.
  const tSortedLines before = omitted_;
  if (found >= 0)
    omitted_.Delete(found);
  else
    omitted_.Add(f);
  try {
    omitted_.SaveToFile(FileName(4));
  } catch (const EInOutError&) {
    omitted_ = before;  // the list stays as its file has it
    throw;
  }
}

// ---- Volume labels

std::string tThumbnails::VolumeLabelOf(int number) const {
  if (number <= 0) return "";
  // Values are compared as text, so a line "Disk=07" is not found for 7.
  const std::string text = std::to_string(number);
  std::string name, value;
  for (const std::string& line : labels_.Lines()) {
    SplitLine(line, name, value);
    // The list is sorted by whole line, not by number, so this is a linear scan; the first match
    // wins.
    if (value == text) return name;
  }
  return "";
}

int tThumbnails::VolumeNumberOf(const std::string& label) const {
  std::string name, value;
  for (const std::string& line : labels_.Lines()) {
    SplitLine(line, name, value);
    // The first line with this name wins; a damaged value gives -1 here.
    if (Platform().CompareTextLocale(name, label) == 0) return ParseNumber(value);
  }
  return -1;
}

int tThumbnails::AddVolumeLabel(const std::string& label) {
  int number = VolumeNumberOf(label);
  // -1 means no line of this label or one whose number is unreadable; the latter is removed below.
  if (number != -1) return number;
  const tSortedLines before = labels_;
  // A line of this label whose number is unreadable would hide every new one: it goes.
  std::string name, value;
  // Counts down so deletions do not shift the lines still to be checked.
  for (int i = labels_.Count() - 1; i >= 0; --i) {
    SplitLine(labels_.Lines()[static_cast<size_t>(i)], name, value);
    if (Platform().CompareTextLocale(name, label) == 0) labels_.Delete(i);
  }
  // The count of lines, as a rule; but a damaged or deleted line can leave that number taken by
  // another label, and two disks must never share one.
  number = labels_.Count() + 1;
  auto taken = [this, &name, &value](int n) {
    for (const std::string& line : labels_.Lines()) {
      SplitLine(line, name, value);
      if (ParseNumber(value) == n) return true;
    }
    return false;
  };
  while (taken(number)) ++number;
  labels_.Add(Format("%s=%d", {label, number}));
  try {
    labels_.SaveToFile(FileName(2));
  } catch (const EInOutError&) {
    labels_ = before;  // a number its file does not keep would be given out again
    throw;
  }
  return number;
}

std::string tThumbnails::NewVolumeLabel() const {
  // A serial of 41 gives the signature followed by "000042"; the uint64_t widening keeps serial +
  // 1 from wrapping.
  return std::string(kSignature) + ZeroPad(std::to_string(uint64_t(Header.VolumeSerial) + 1), 6);
}

// ---- Non-picture files

std::string tThumbnails::NonPictureExtension(int index) {
  // Any index outside 0..kNonPictureCount-1 gives an empty string.
  if (index < 0 || index >= kNonPictureCount) return "";
  return kNonPictures[index];
}

bool tThumbnails::IsNonPictureFile(const std::string& name) const {
  // Always false while the header's skip-non-pictures flag is off.
  if (!SkipsNonPictures()) return false;
  std::string ext = ExtractFileExt(name);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // A name without an extension, or ending in a bare dot, is never a non-picture.
  if (ext.empty()) return false;
  for (const char* entry : kNonPictures)
    if (Platform().CompareTextLocale(ext, entry) == 0) return true;
  return false;
}
