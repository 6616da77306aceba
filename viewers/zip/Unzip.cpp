// The zip reader's directory walk, listing and extraction runs.
#include "viewers/zip/Unzip.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"
#include "foundation/uUtil.h"
#include "viewers/zip/UnzipCodec.h"

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDirSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
constexpr int kEndSearchWindow = 4096;
constexpr int kEndRecordSize = 22;
constexpr int kDirHeaderSize = 46;
constexpr int kLocalHeaderSize = 30;
constexpr int kMaxName = 259;
constexpr int64_t kMaxDirectory = 0x7FFFFFEF;
constexpr int64_t kStaleBusyMs = 30000;
constexpr uint32_t kUnknownSize = 0x7FFFFFFF;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The program's paths use "\"; a Unix host (the native tests) opens them with "/".
std::string NativeName(std::string path) {
#ifndef _WIN32
  std::replace(path.begin(), path.end(), '\\', '/');
#endif
  return path;
}

std::unique_ptr<TStream> OpenArchive(const std::string& name) {
  return OpenFileStream(NativeName(name));
}

bool EndsInSeparator(const std::string& s) {
  return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

// The characters of bytes 128..255 in code page 437, the zip format's own for names.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::string Cp437ToUtf8(const std::string& raw) {
  std::string out;
  for (const unsigned char c : raw) {
    const unsigned u = c < 128 ? c : kCp437High[c - 128];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsUtf8(const std::string& s) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  for (size_t i = 0; i < s.size();) {
    if (bytes[i] < 0x80) {
      ++i;
    } else if (const size_t n = Utf8CharLength(bytes + i, s.size() - i)) {
      i += n;
    } else {
      return false;
    }
  }
  return true;
}

// An entry's name as text (UTF-8). With flag bit 11 the name is UTF-8 already. Without it the
// zip format has it in code page 437, as DOS and Windows programs write it; but Unix programs
// store their own (UTF-8) bytes without the flag, so a name from a Unix host that is valid UTF-8
// stays as it is. Host numbers: 0 MS-DOS, 6 OS/2, 11 NTFS, 14 VFAT (code page names).
std::string EntryNameText(const std::string& raw, uint16_t flags, uint8_t host) {
  if ((flags & 0x0800) != 0) return raw;
  const bool codePageHost = host == 0 || host == 6 || host == 11 || host == 14;
  if (!codePageHost && IsUtf8(raw)) return raw;
  return Cp437ToUtf8(raw);
}

// Cuts a UTF-8 text to at most n bytes without splitting a character.
void CutUtf8(std::string& s, size_t n) {
  if (s.size() <= n) return;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
}

void CopyName(char (&dest)[260], const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), sizeof dest - 1);
  std::memcpy(dest, text.data(), n);
  dest[n] = 0;
}

struct tZipDirEntry {
  uint32_t DateTime = 0;
  uint32_t Size = 0;
  uint32_t PackedSize = 0;
  uint32_t LocalOffset = 0;
  std::string Name;  // every "/" turned into "\"
  uint16_t Method = 0;
  uint8_t Attributes = 0;
};

// Walks the central directory, read whole into memory.
class tZipDirCursor {
 public:
  // Finds the end record and reads the directory; 0 or a result code.
  int First(const std::string& archive);
  // The next entry into Entry; kZipNoMoreEntries at the end.
  int Next();
  // The sums of the sizes over every entry, leaving the walk where it is.
  void Totals(uint32_t& size, uint32_t& packed);
  // The archive, open for the whole walk (an extraction reads every entry through it).
  TStream& File() { return *file_; }
  // Where the central directory and the end record lie in the archive.
  int64_t DirStart() const { return dirStart_; }
  int64_t DirEnd() const { return dirEnd_; }
  int64_t ArchiveSize() const { return size_; }
  tZipDirEntry Entry;

 private:
  int64_t dirStart_ = 0, dirEnd_ = 0, size_ = 0;
  std::unique_ptr<TStream> file_;
  std::vector<uint8_t> dir_;
  size_t pos_ = 0;
};

int tZipDirCursor::First(const std::string& archive) {
  file_ = OpenArchive(archive);
  if (!file_) return kZipCannotRead;
  TStream* file = file_.get();
  const int64_t size = file->Size();
  if (size <= 0) return kZipCannotRead;
  // Search backwards for the end record through windows of 4096 bytes that overlap by 22.
  int64_t start = std::max<int64_t>(0, size - kEndSearchWindow);
  std::vector<uint8_t> window(kEndSearchWindow);
  int64_t found = -1;
  for (;;) {
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(kEndSearchWindow, size - start));
    if (file->Seek(start, soFromBeginning) != start) return kZipCannotRead;
    const int32_t got = file->Read(window.data(), want);
    if (got <= 0) return kZipCannotRead;
    for (int32_t i = got - kEndRecordSize; i >= 0; --i) {
      if (Get32(&window[static_cast<size_t>(i)]) == kEndSignature) {
        found = start + i;
        break;
      }
    }
    if (found >= 0 || got < want || start == 0) break;
    start = std::max<int64_t>(0, start - (kEndSearchWindow - kEndRecordSize));
  }
  if (found < 0) return kZipCannotRead;
  uint8_t end[kEndRecordSize];
  if (file->Seek(found, soFromBeginning) != found || file->Read(end, kEndRecordSize) != kEndRecordSize)
    return kZipCannotRead;
  const int64_t dirOffset = Get32(end + 16);
  // Too close to the start for any entry, or a directory said to start behind its own end.
  if (found < kDirHeaderSize || dirOffset > found) return kZipNoDirectory;
  const int64_t dirSize = std::min<int64_t>(found + 4 - dirOffset, kMaxDirectory);
  try {
    dir_.assign(static_cast<size_t>(dirSize), 0);
  } catch (const std::bad_alloc&) {
    return kZipNoDirectory;
  }
  if (file->Seek(dirOffset, soFromBeginning) != dirOffset ||
      file->Read(dir_.data(), static_cast<int32_t>(dirSize)) != dirSize)
    return kZipNoDirectory;
  dirStart_ = dirOffset;
  dirEnd_ = found + kEndRecordSize;
  size_ = size;
  pos_ = 0;
  return Next();
}

void tZipDirCursor::Totals(uint32_t& size, uint32_t& packed) {
  const size_t pos = pos_;
  const tZipDirEntry entry = Entry;
  size = packed = 0;
  pos_ = 0;
  while (Next() == 0) {
    size += Entry.Size;
    packed += Entry.PackedSize;
  }
  pos_ = pos;
  Entry = entry;
}

int tZipDirCursor::Next() {
  const size_t left = dir_.size() - std::min(pos_, dir_.size());
  if (left < 4) return kZipNoMoreEntries;
  const uint8_t* p = dir_.data() + pos_;
  if (Get32(p) != kDirSignature || left < kDirHeaderSize) return kZipNoMoreEntries;
  const size_t nameLen = Get16(p + 28), extraLen = Get16(p + 30), commentLen = Get16(p + 32);
  if (left < kDirHeaderSize + nameLen + extraLen + commentLen) return kZipNoMoreEntries;
  Entry.Method = Get16(p + 10);
  Entry.DateTime = Get32(p + 12);
  Entry.PackedSize = Get32(p + 20);
  Entry.Size = Get32(p + 24);
  Entry.Attributes = p[5] == 0 ? p[38] : 0;
  Entry.LocalOffset = Get32(p + 42);
  // The whole name is taken as text first and only then cut, between characters: a name cut
  // first could end inside a character.
  Entry.Name.assign(reinterpret_cast<const char*>(p + kDirHeaderSize), nameLen);
  // A name ends at its first zero byte, as a C string would.
  Entry.Name.resize(std::strlen(Entry.Name.c_str()));
  Entry.Name = EntryNameText(Entry.Name, Get16(p + 8), p[5]);
  CutUtf8(Entry.Name, kMaxName);
  std::replace(Entry.Name.begin(), Entry.Name.end(), '/', '\\');
  pos_ += kDirHeaderSize + nameLen + extraLen + commentLen;
  return 0;
}

// Unit-wide engine state: one run at a time.
struct tEngine {
  TZipCallback callback = nullptr;
  void* callbackData = nullptr;
  TZipPump pump = nullptr;
  void* pumpData = nullptr;
  bool junkPaths = false;
  bool busy = false;
  std::chrono::steady_clock::time_point lastPump{};
  TZipEntryInfo record{};
};
tEngine engine;

void Report(int32_t value) {
  if (engine.callback) engine.callback(engine.callbackData, value, &engine.record);
}


// A name that would write outside the target folder (a drive, a leading separator or a ".."
// part) or into a device (a part named con, aux.txt, LPT1 ...). Such an entry is refused.
bool RefusedName(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name.find(':') != std::string::npos) return true;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find('\\', start);
    const std::string part = name.substr(start, end == std::string::npos ? end : end - start);
    if (part == ".." || IsDosDeviceName(part)) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

// The stretches of the archive that the run has read entries from, and the central directory:
// an honest archive never uses a byte twice.
class tTakenSpans {
 public:
  // Takes [start, end); false when it overlaps a stretch taken before.
  bool Take(int64_t start, int64_t end) {
    const auto next = taken_.lower_bound(start);
    if (next != taken_.end() && next->first < end) return false;
    if (next != taken_.begin() && std::prev(next)->second > start) return false;
    taken_.emplace(start, end);
    return true;
  }

 private:
  std::map<int64_t, int64_t> taken_;  // start -> end, none overlapping
};

// What one extraction run keeps from entry to entry: the input and window buffers (never
// cleared: no decoder reads what its own entry has not written), the folders known to exist,
// and the settings it started with (a window that sets them while the run pumps its messages
// does not change the run).
struct tRun {
  std::unique_ptr<uint8_t[]> input{new uint8_t[unzip::tInput::kBlock]};
  std::unique_ptr<uint8_t[]> window{new uint8_t[unzip::tOutput::kWindow]};
  std::unordered_set<std::string> folders;
  tTakenSpans spans;
  // Where the archive stands after the last entry (-1: not known): entries that follow one
  // another need no seek.
  int64_t position = -1;
  int64_t archiveSize = 0;
  TZipPump pump = engine.pump;
  void* pumpData = engine.pumpData;
  bool junkPaths = engine.junkPaths;
};

bool PumpThrough(void* data, int percent) {
  engine.lastPump = std::chrono::steady_clock::now();
  const tRun* run = static_cast<const tRun*>(data);
  return run->pump ? run->pump(run->pumpData, percent) : false;
}

// Creates the folders of a path up to (not including) its last part.
void MakeFolders(const std::string& path, std::unordered_set<std::string>& known) {
  const size_t last = path.find_last_of('\\');
  if (last == std::string::npos || known.count(path.substr(0, last))) return;
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '\\') continue;
    std::string folder = path.substr(0, i);
    if (folder.size() == 2 && folder[1] == ':') continue;  // a drive root
    if (known.count(folder)) continue;
    if (Platform().ItemAttributes(folder) == kNoFileAttributes && !Platform().MakeFolder(folder)) return;
    known.insert(std::move(folder));
  }
}

// The CRC stored after an entry's data, read from the archive itself: the block reads stop
// a little past the data, so the descriptor may lie beyond what they fetched.
int ReadDescriptorCrc(TStream& file, int64_t at, uint32_t dataCrc, uint32_t& crc) {
  uint8_t d[8];
  if (file.Seek(at, soFromBeginning) != at) return kZipReadError;
  const int32_t got = file.Read(d, sizeof d);
  if (got < 4) return kZipReadError;
  crc = Get32(d);
  // Most writers put a signature in front of the descriptor.
  if (crc == kDescriptorSignature && dataCrc != kDescriptorSignature) {
    if (got < 8) return kZipReadError;
    crc = Get32(d + 4);
  }
  return 0;
}

// Puts the new file in place of the old. A read-only file in the way refuses the rename: its
// attributes are cleared for a second try and put back when that fails too, so that the old
// file stays as it was unless it is really replaced.
bool ReplaceOutput(const std::string& partPath, const std::string& outputPath) {
  if (Platform().ReplaceFile(partPath, outputPath)) return true;
  const uint32_t old = Platform().ItemAttributes(outputPath);
  if (old == kNoFileAttributes || (old & 16) != 0 || (old & 7) == 0) return false;
  Platform().SetItemAttributes(outputPath, 0);
  if (Platform().ReplaceFile(partPath, outputPath)) return true;
  Platform().SetItemAttributes(outputPath, old);
  return false;
}

// The free space of the target's disk, asked again only when an entry seems not to fit into
// what is left of the last answer: entries that share their data (a bomb) stop before the
// disk is full, and an archive of many small files costs few questions.
class tDiskRoom {
 public:
  explicit tDiskRoom(std::string folder) : folder_(std::move(folder)) {}
  bool Fits(uint64_t size) {
    if (known_ && size <= left_) return true;
    if (!Ask()) return true;  // no answer: the writes will tell
    return size <= left_;
  }
  void Used(uint64_t size) { left_ = size < left_ ? left_ - size : 0; }

 private:
  // The target folder may not exist yet: its nearest existing parent is on the same disk.
  bool Ask() {
    std::string path = folder_;
    for (;;) {
      uint64_t total = 0;
      if (Platform().DiskFreeBytes(path, left_, total)) return known_ = true;
      const size_t cut = path.find_last_of('\\', path.size() >= 2 ? path.size() - 2 : 0);
      if (cut == std::string::npos || cut == 0) return known_ = false;
      path.resize(cut + 1);
    }
  }
  std::string folder_;
  uint64_t left_ = 0;
  bool known_ = false;
};

// The sizes that a local header holds as 0xFFFFFFFF, from its zip64 extra field (id 1), which
// holds the uncompressed size, then the compressed one (each 8 bytes). A size beyond 32 bits
// stays 0xFFFFFFFF. Leaves the archive at the end of the extra field.
int ReadZip64Sizes(TStream& file, int64_t at, int32_t extraLen, uint32_t& size, uint32_t& packedSize) {
  std::vector<uint8_t> extra(static_cast<size_t>(extraLen));
  if (file.Seek(at, soFromBeginning) != at || file.Read(extra.data(), extraLen) != extraLen)
    return kZipReadError;
  for (size_t i = 0; i + 4 <= extra.size();) {
    const size_t length = Get16(&extra[i + 2]), body = i + 4, end = body + length;
    if (end > extra.size()) break;
    if (Get16(&extra[i]) != 1) {
      i = end;
      continue;
    }
    // A local header's field has both sizes; a shorter one only those the header lacks.
    const bool both = length >= 16;
    size_t k = body;
    const auto take = [&](uint32_t& field, bool present) {
      if (!present || k + 8 > end) return;
      const uint64_t value = Get32(&extra[k]) | uint64_t{Get32(&extra[k + 4])} << 32;
      k += 8;
      if (field == 0xFFFFFFFFu && value < 0xFFFFFFFFu) field = static_cast<uint32_t>(value);
    };
    take(size, both || size == 0xFFFFFFFFu);
    take(packedSize, both || packedSize == 0xFFFFFFFFu);
    break;
  }
  return 0;
}

bool Exists(const std::string& path) { return Platform().ItemAttributes(path) != kNoFileAttributes; }

// Decodes one entry into path. The data goes into a new file beside the target, which
// replaces the target only when the entry decoded with the right CRC.
int ZipExtractOne(TStream* file, const std::string& outputPath, const tZipDirEntry& entry, tRun& run,
                  tDiskRoom& room) {
  const int64_t at = run.position;
  run.position = -1;
  if (at != entry.LocalOffset && file->Seek(entry.LocalOffset, soFromBeginning) != entry.LocalOffset)
    return kZipReadError;
  uint8_t h[kLocalHeaderSize];
  if (file->Read(h, kLocalHeaderSize) != kLocalHeaderSize || Get32(h) != kLocalSignature)
    return kZipBadData;
  const uint16_t flags = Get16(h + 6);
  const uint16_t method = Get16(h + 8);
  uint32_t crc = Get32(h + 14);
  uint32_t packedSize = Get32(h + 18);
  uint32_t size = Get32(h + 22);
  const bool descriptor = (flags & 8) != 0;
  if (descriptor) {
    // The local header holds no sizes; the central directory always does.
    packedSize = entry.PackedSize;
    size = entry.Size;
    if (packedSize == 0xFFFFFFFFu) packedSize = kUnknownSize;
  }
  if (method != 0 && method != 1 && method != 6 && method != 8) return kZipUnsupported;
  if (flags & 1) return kZipEncrypted;
  const int32_t extraLen = Get16(h + 28);
  const int32_t between = Get16(h + 26) + extraLen;
  const int64_t dataStart = int64_t{entry.LocalOffset} + kLocalHeaderSize + between;
  bool atData = false;
  if (!descriptor && (packedSize == 0xFFFFFFFFu || size == 0xFFFFFFFFu)) {
    // A zip64 header: the sizes are in its extra field, and the directory has them too.
    const int r = ReadZip64Sizes(*file, dataStart - extraLen, extraLen, size, packedSize);
    if (r != 0) return r;
    if (size == 0xFFFFFFFFu) size = entry.Size;
    if (packedSize == 0xFFFFFFFFu) packedSize = entry.PackedSize;
    atData = true;
  }
  // Data said to run past the end of the archive: the archive ends early.
  if (dataStart + packedSize > run.archiveSize) return kZipReadError;
  // The header, the data and the descriptor after it (12 bytes at least) must lie where no
  // other entry's do: many entries over one block of data would fill the disk many times.
  if (!run.spans.Take(entry.LocalOffset, dataStart + packedSize + (descriptor ? 12 : 0)))
    return kZipOverlapped;
  // A short name and extra field are read past rather than sought over.
  uint8_t skip[512];
  if (!atData && (between <= static_cast<int32_t>(sizeof skip)
                      ? file->Read(skip, between) != between
                      : file->Seek(dataStart, soFromBeginning) != dataStart))
    return kZipReadError;

  MakeFolders(outputPath, run.folders);
  if (EndsInSeparator(outputPath)) return 0;
  // The output is cut off at the local size; the directory's may be the larger. Either may
  // be the one a hostile archive understates, so the room is asked for the larger.
  if (!room.Fits(std::max<uint64_t>(size, entry.Size))) return kZipDiskFull;
  const std::string partPath = UniqueFileName(outputPath + ".part");
  auto out = partPath.empty() ? nullptr : CreateFileStream(NativeName(partPath));
  if (!out) return kZipWriteError;

  PumpThrough(&run, 0);
  unzip::tInput in(*file, packedSize, PumpThrough, &run, run.input.get());
  unzip::tOutput window(
      *out,
      [](uint32_t n) {
        engine.record.RecordCode = kZipRecProgress;
        Report(static_cast<int32_t>(n));
      },
      run.window.get());
  window.SetLimit(size);
  int r;
  switch (method) {
    case 0:
      r = unzip::Unstore(in, window, packedSize);
      break;
    case 1:
      r = unzip::Unshrink(in, window, packedSize);
      break;
    case 6:
      r = unzip::Explode(in, window, flags, packedSize, size);
      break;
    default:
      r = unzip::Inflate(in, window);
      break;
  }
  if (r == 0 && descriptor) {
    in.AlignToByte();
    r = ReadDescriptorCrc(*file, dataStart + static_cast<int64_t>(in.BitsConsumed() / 8),
                          window.Crc(), crc);
  }
  out.reset();
  if (r == 0 && !descriptor) run.position = dataStart + static_cast<int64_t>(in.BytesRead());
  if (r == 0 && window.Overflow()) r = kZipBadData;
  if (r == 0 && window.Crc() != crc) r = kZipCrcError;
  if (r != 0) {
    Platform().RemoveFile(partPath);
    return r;
  }
  if (!ReplaceOutput(partPath, outputPath)) {
    Platform().RemoveFile(partPath);
    return kZipWriteError;
  }
  room.Used(window.Total());
  Platform().SetItemDosTime(outputPath, entry.DateTime);
  Platform().SetItemAttributes(outputPath, entry.Attributes);
  return 0;
}

void FillRecord(TZipEntryInfo& rec, const tZipDirEntry& e, const std::string& name) {
  CopyName(rec.Name, name);
  rec.DateTime = static_cast<int32_t>(e.DateTime);
  rec.Size = e.Size;
  rec.PackedSize = e.PackedSize;
  rec.Attributes = e.Attributes;
  rec.Method = e.Method;
  rec.Ratio = static_cast<int8_t>(ZipRatio(e.Size, e.PackedSize));
  rec.IsDirectory = EndsInSeparator(e.Name) ? 1 : 0;
}

void EndRecord(TZipEntryInfo& rec, const std::string& archive, uint32_t size, uint32_t packed) {
  CopyName(rec.Name, archive);
  rec.DateTime = -1;
  rec.Attributes = -1;
  rec.Method = 0;
  rec.Size = size;
  rec.PackedSize = packed;
  rec.Ratio = static_cast<int8_t>(ZipRatio(size, packed));
  rec.IsDirectory = 0;
  rec.RecordCode = kZipRecRunEnd;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

bool MatchFrom(const char* mask, const char* name) {
  for (;;) {
    if (*mask == 0) return *name == 0;
    if (*mask == '*') {
      if (mask[1] == 0) return true;
      for (const char* n = name;; ++n) {
        if (MatchFrom(mask + 1, n)) return true;
        if (*n == 0) return false;
      }
    }
    if (*name == 0) return false;
    if (*mask != '?' && *mask != *name) return false;
    ++mask;
    ++name;
  }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

int ZipRatio(uint32_t size, uint32_t packed) {
  if (size == 0) return 0;
  int64_t s = size, p = packed;
  if (p > 21474836) {
    s /= 100;
    p /= 100;
  }
  if (s == 0) return 0;
  const int64_t r = 100 - p * 100 / s;
  return static_cast<int>(std::clamp<int64_t>(r, -128, 100));
}

bool ZipMaskMatches(const std::string& mask, const std::string& name) {
  if (mask.empty() || mask == "*.*") return true;
  std::string m = mask, n = name;
  std::transform(m.begin(), m.end(), m.begin(), Upper);
  std::transform(n.begin(), n.end(), n.begin(), Upper);
  return MatchFrom(m.c_str(), n.c_str());
}

bool IsZipFile(const std::string& name) {
  std::string path = name;
  if (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  const uint32_t attributes = Platform().ItemAttributes(path);
  if (attributes != kNoFileAttributes && (attributes & 16)) return false;
  auto file = OpenArchive(name);
  if (!file) return false;
  uint8_t sig[4];
  return file->Read(sig, 4) == 4 && Get32(sig) == kLocalSignature;
}

uint32_t ZipTotalSizes(const std::string& archive, uint32_t& packedTotal) {
  packedTotal = 0;
  if (!IsZipFile(archive)) {
    packedTotal = static_cast<uint32_t>(FileSizeOf(archive));
    return 0;
  }
  tZipDirCursor cursor;
  uint32_t total = 0;
  for (int r = cursor.First(archive); r == 0; r = cursor.Next()) {
    total += cursor.Entry.Size;
    packedTotal += cursor.Entry.PackedSize;
  }
  return total;
}

int32_t ZipProcess(const std::string& archive, const std::string& mask, TZipCallback callback,
                   void* userData) {
  const std::string name = Trim(archive);
  if (name.empty() || !callback) return kZipBadArguments;
  if (!IsZipFile(name)) return kZipNotZip;
  tZipDirCursor cursor;
  if (cursor.First(name) != 0) return kZipNoDirectory;
  TZipEntryInfo rec{};
  int32_t count = 0;
  uint32_t size = 0, packed = 0;
  int r = 0;
  for (; r == 0; r = cursor.Next()) {
    const tZipDirEntry& e = cursor.Entry;
    if (!ZipMaskMatches(mask, e.Name)) continue;
    FillRecord(rec, e, e.Name);
    rec.RecordCode = kZipRecProgress;
    size += e.Size;
    packed += e.PackedSize;
    ++count;
    callback(userData, 0, &rec);
  }
  EndRecord(rec, name, size, packed);
  callback(userData, count, &rec);
  return count;
}

namespace {

// The run of ZipExtract; with asPath given, the one selected entry goes into that file.
int32_t ExtractRun(const std::string& archiveIn, const std::string& folderIn,
                   const std::string& mask, TZipQuestion question, void* questionData,
                   TZipCallback callback, void* userData, int32_t index,
                   const std::string& asPath) {
  const std::string archive = Trim(archiveIn);
  std::string folder = Trim(folderIn);
  if (archive.empty() || folder.empty()) return kZipBadArguments;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  if (folder.back() != '\\') folder += '\\';
  if (!IsZipFile(archive)) return kZipNotZip;
  // A run started while another pumps messages is refused before it touches the engine's
  // state, unless the other has not pumped for 30 seconds (its mark is then stale).
  if (ZipBusy()) return kZipBusy;
  engine.busy = true;
  struct tClearBusy {
    ~tClearBusy() { engine.busy = false; }
  } clearBusy;
  engine.lastPump = std::chrono::steady_clock::now();
  engine.record = TZipEntryInfo{};
  engine.callback = callback;
  engine.callbackData = userData;
  auto finish = [] {
    engine.callback = nullptr;
    engine.callbackData = nullptr;
  };
  tZipDirCursor cursor;
  if (cursor.First(archive) != 0) {
    finish();
    return kZipNoDirectory;
  }
  // Start record: the archive's totals.
  uint32_t sizeAll = 0, packedAll = 0;
  cursor.Totals(sizeAll, packedAll);
  CopyName(engine.record.Name, archive);
  engine.record.Size = sizeAll;
  engine.record.PackedSize = packedAll;
  engine.record.Ratio = static_cast<int8_t>(ZipRatio(sizeAll, packedAll));
  engine.record.RecordCode = kZipRecRunStart;
  Report(kZipRecRunStart);

  int32_t counter = -1, extracted = 0;
  uint32_t runSize = 0, runPacked = 0;
  tDiskRoom room(folder);
  tRun run;
  run.archiveSize = cursor.ArchiveSize();
  run.spans.Take(cursor.DirStart(), cursor.DirEnd());
  for (int walk = 0; walk == 0; walk = cursor.Next()) {
    const tZipDirEntry& e = cursor.Entry;
    const bool isDir = EndsInSeparator(e.Name);
    if (!isDir) ++counter;
    const bool selected = index < 0 ? ZipMaskMatches(mask, e.Name) : (!isDir && counter == index);
    if (!selected) continue;
    runSize += e.Size;
    runPacked += e.PackedSize;
    const std::string name = run.junkPaths ? ExtractFileName(e.Name) : e.Name;
    const std::string outputPath = asPath.empty() ? folder + name : asPath;
    FillRecord(engine.record, e, outputPath);
    engine.record.RecordCode = kZipRecEntryStart;
    const bool quiet = isDir && run.junkPaths;
    if (!quiet) Report(kZipRecEntryStart);

    int r;
    const bool refused = asPath.empty() && RefusedName(name);
    const bool ask = !refused && !isDir && question && Exists(outputPath);
    const bool replace = !ask || question(questionData, &engine.record);
    if (refused) {
      r = kZipRefusedName;
    } else if (ask && PumpThrough(&run, 0)) {
      // A stop asked for while the question was open (its Cancel among them) ends the run here.
      r = kZipAborted;
    } else if (!replace) {
      engine.record.RecordCode = kZipRecProgress;
      engine.record.Method = 9;
      Report(static_cast<int32_t>(e.Size));
      r = 0;
    } else {
      r = ZipExtractOne(&cursor.File(), outputPath, e, run, room);
    }
    if (r != 0) {
      engine.record.RecordCode = kZipRecFailed;
      switch (r) {
        case kZipCannotOpen:
        case kZipCannotRead:
        case kZipNoDirectory:
        case kZipBusy:
        case kZipAborted:
        case kZipBadData:
        case kZipReadError:
          engine.record.RecordCode = r;
          Report(kZipFatalValue);
          finish();
          return r;
        default:
          Report(r);
          break;
      }
      break;
    }
    ++extracted;
    engine.record.RecordCode = kZipRecExtracted;
    if (!quiet) Report(kZipRecExtracted);
  }
  EndRecord(engine.record, archive, runSize, runPacked);
  Report(kZipRecRunEnd);
  finish();
  return extracted;
}

}  // namespace

int32_t ZipExtract(const std::string& archive, const std::string& folder, const std::string& mask,
                   TZipQuestion question, void* questionData, TZipCallback callback, void* userData,
                   int32_t index) {
  return ExtractRun(archive, folder, mask, question, questionData, callback, userData, index, "");
}

int32_t ZipExtractEntryAs(const std::string& archive, const std::string& path, int32_t index,
                          TZipCallback callback, void* userData) {
  std::string target = Trim(path);
  if (index < 0 || target.empty() || EndsInSeparator(target)) return kZipBadArguments;
  std::replace(target.begin(), target.end(), '/', '\\');
  return ExtractRun(archive, ExtractFilePath(target), "*.*", nullptr, nullptr, callback, userData,
                    index, target);
}

int32_t ZipExtractAll(const std::string& archive, const std::string& folder,
                      const std::string& mask, TZipQuestion question, void* questionData,
                      TZipCallback callback, void* userData) {
  return ZipExtract(archive, folder, mask, question, questionData, callback, userData, -2);
}

int32_t ZipExtractEntry(const std::string& archive, const std::string& folder, int32_t index,
                        TZipQuestion question, void* questionData, TZipCallback callback,
                        void* userData) {
  return ZipExtract(archive, folder, "*.*", question, questionData, callback, userData, index);
}

bool ZipSetJunkPaths(bool junk) {
  const bool old = engine.junkPaths;
  engine.junkPaths = junk;
  return old;
}

TZipCallback ZipSetCallback(TZipCallback callback, void* userData) {
  const TZipCallback old = engine.callback;
  engine.callback = callback;
  engine.callbackData = userData;
  return old;
}

void ZipSetPump(TZipPump pump, void* userData) {
  engine.pump = pump;
  engine.pumpData = userData;
}

bool ZipBusy() {
  if (!engine.busy) return false;
  const auto idle = std::chrono::steady_clock::now() - engine.lastPump;
  return std::chrono::duration_cast<std::chrono::milliseconds>(idle).count() <= kStaleBusyMs;
}

void ZipReset() { engine = tEngine{}; }
