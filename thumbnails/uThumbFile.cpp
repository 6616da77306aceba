#include "thumbnails/uThumbFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#include <share.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "foundation/uPlatform.h"

namespace {

std::FILE* OpenFile(const std::string& name, bool create) {
#ifdef _WIN32
  // Wide names so that every folder the user has can hold the database.
  std::wstring wide = std::filesystem::path(std::u8string(name.begin(), name.end())).wstring();
  _doserrno = 0;
  return _wfsopen(wide.c_str(), create ? L"w+b" : L"r+b", _SH_DENYWR);
#else
  std::FILE* f = std::fopen(name.c_str(), create ? "w+b" : "r+b");
  struct stat st;
  if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
    std::fclose(f);
    f = nullptr;
  }
  return f;
#endif
}

// Whether the open that just failed was refused because another program holds the file open
// for writing (the system's sharing violation or lock violation).
bool HeldByAnother() {
#ifdef _WIN32
  return _doserrno == 32 || _doserrno == 33;
#else
  return false;
#endif
}

// The room left on the file's disk, or false where the disk does not say.
bool FreeBytesBeside(const std::string& name, uint64_t& free) {
  const size_t cut = name.find_last_of("\\/:");
  uint64_t total = 0;
  return cut != std::string::npos && Platform().DiskFreeBytes(name.substr(0, cut + 1), free, total);
}

// Whether a write of count bytes to the file failed for want of room: the disk's own answer, or,
// where the run-time does not pass that on (Windows' takes a short write for an invalid
// argument), the room the disk has left.
bool NoRoomFor(const std::string& name, int error, size_t count) {
  bool full = error == ENOSPC || error == EFBIG;
#ifdef EDQUOT
  full = full || error == EDQUOT;
#endif
  uint64_t free = 0;
  return full || (FreeBytesBeside(name, free) && free < std::max<uint64_t>(count, 65536));
}

}  // namespace

bool ThumbFileExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(std::u8string(name.begin(), name.end())),
                                 ec);
}

std::unique_ptr<tThumbFile> tThumbFile::OpenOrCreate(const std::string& name, bool& created) {
  created = false;
  if (std::FILE* f = OpenFile(name, false)) {
    std::setvbuf(f, nullptr, _IONBF, 0);
    return std::unique_ptr<tThumbFile>(new tThumbFile(f, name));
  }
  const bool held = HeldByAnother();
  if (ThumbFileExists(name)) {
    EInOutError error("Cannot open " + name, name, false);
    error.InUse = held;
    throw error;
  }
  created = true;
  return Create(name);
}

std::unique_ptr<tThumbFile> tThumbFile::Create(const std::string& name) {
  errno = 0;
  std::FILE* f = OpenFile(name, true);
  if (!f) throw EInOutError("Cannot create " + name, name, NoRoomFor(name, errno, 0));
  // Unbuffered: a failed write shows at the call that made it.
  std::setvbuf(f, nullptr, _IONBF, 0);
  return std::unique_ptr<tThumbFile>(new tThumbFile(f, name));
}

tThumbFile::~tThumbFile() {
  if (file_) std::fclose(static_cast<std::FILE*>(file_));
}

void tThumbFile::Close() {
  if (!file_) return;
  int rc = std::fclose(static_cast<std::FILE*>(file_));
  file_ = nullptr;
  if (rc != 0) throw EInOutError("Cannot close " + name_, name_, false);
}

void tThumbFile::Fail(const char* what) {
  throw EInOutError(std::string(what) + " " + name_, name_, false);
}

void tThumbFile::SeekTo(int64_t offset) {
  auto* f = static_cast<std::FILE*>(file_);
  if (!f || offset < 0) Fail("Seek error on");
#ifdef _WIN32
  if (_fseeki64(f, offset, SEEK_SET) != 0) Fail("Seek error on");
#else
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) Fail("Seek error on");
#endif
}

int64_t tThumbFile::Size() {
  auto* f = static_cast<std::FILE*>(file_);
  if (!f) Fail("Seek error on");
#ifdef _WIN32
  if (_fseeki64(f, 0, SEEK_END) != 0) Fail("Seek error on");
  return _ftelli64(f);
#else
  if (fseeko(f, 0, SEEK_END) != 0) Fail("Seek error on");
  return static_cast<int64_t>(ftello(f));
#endif
}

size_t tThumbFile::ReadSome(int64_t offset, void* buffer, size_t count) {
  if (count == 0) return 0;
  SeekTo(offset);
  auto* f = static_cast<std::FILE*>(file_);
  size_t got = std::fread(buffer, 1, count, f);
  bool error = std::ferror(f) != 0;
  std::clearerr(f);
  if (error) Fail("Read error on");
  return got;
}

void tThumbFile::ReadAt(int64_t offset, void* buffer, size_t count) {
  if (ReadSome(offset, buffer, count) != count) Fail("Read beyond end of");
}

void tThumbFile::WriteAt(int64_t offset, const void* buffer, size_t count) {
  if (count == 0) return;
  // A write that grows the file past the room the disk has left is not begun: the disk would
  // take what fits, and a part of a thumbnail left at the end could only be cut back, which the
  // system does not always do. Room enough to begin with is room for every cluster the growth
  // adds.
  const int64_t size = Size(), growth = offset + int64_t(count) - size;
  uint64_t free = 0;
  if (growth > 0 && FreeBytesBeside(name_, free) && free < uint64_t(growth))
    throw EInOutError("Write error on " + name_, name_, true);
  SeekTo(offset);
  auto* f = static_cast<std::FILE*>(file_);
  errno = 0;
  size_t put = std::fwrite(buffer, 1, count, f);
  const int error = errno;
  std::clearerr(f);
  if (put == count) return;
  throw EInOutError("Write error on " + name_, name_, NoRoomFor(name_, error, count));
}

void tThumbFile::Truncate(int64_t size) {
  auto* f = static_cast<std::FILE*>(file_);
  if (!f || size < 0 || std::fflush(f) != 0) Fail("Truncate error on");
#ifdef _WIN32
  if (_chsize_s(_fileno(f), size) != 0) Fail("Truncate error on");
#else
  if (ftruncate(fileno(f), static_cast<off_t>(size)) != 0) Fail("Truncate error on");
#endif
}
