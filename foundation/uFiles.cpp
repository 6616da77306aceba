/*
 * Path text handling, folder checks and creation, searches for free names, file size and date
 * lookups, and disk queries; every question to the system goes through Platform(). Paths are split
 * by ExtractFilePath, which scans back to the last separator or drive colon; the name and
 * extension routines build on it. The free-name routines build numbered candidates and take the
 * first one IsFree reports as unused. FileSizeOf and FileAge both read the first item a directory
 * search returns. tStopwatch keeps two Platform().Now() values and formats either one, or their
 * difference, as a time of day.
 */
#include "foundation/uFiles.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "foundation/uLocaleText.h"
#include "foundation/uPlatform.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsFree(const std::string& path) {
  // A name is free only when the platform reports no attributes for it, so an existing folder
  // blocks it as much as a file does.
  return Platform().ItemAttributes(path) == kNoFileAttributes;
}

// The first item a directory search finds for the path.
bool FindFirstItem(const std::string& path, tFoundItem& item) {
  std::vector<tFoundItem> items;
  // False both when the search fails and when it finds nothing.
  if (!Platform().FindItems(path, items) || items.empty()) return false;
  item = items.front();
  return true;
}

void ForceDirectories(std::string path) {
  // Dropping a final separator makes ExtractFilePath return the parent: "C:\a\b\" becomes
  // "C:\a\b", whose parent is "C:\a\".
  if (!path.empty() && IsSeparator(path.back())) path.pop_back();
  // Stops at short paths such as "C:" (what "C:\" becomes once trimmed) and at folders that
  // already exist.
  if (path.size() < 3 || IsDirectory(path)) return;
  const std::string parent = ExtractFilePath(path);
  // The check guards against endless recursion when no shorter parent can be cut off, as for a
  // path ending in ":".
  if (parent != path) ForceDirectories(parent);
  // Parents are made before the child; whatever MakeFolder returns is not checked.
  Platform().MakeFolder(path);
}

}  // namespace

std::string AddBackslash(const std::string& path) {
  // Only a final backslash counts; an empty path stays empty.
  if (path.empty() || path.back() == '\\') return path;
  return path + "\\";
}

std::string RemoveBackslash(const std::string& path) {
  // The length test keeps a drive root whole: "C:\a\" becomes "C:\a", while "C:\" stays as it is.
  if (path.size() > 3 && path.back() == '\\') return path.substr(0, path.size() - 1);
  return path;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // An empty folder gives "\" followed by the name.
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder + name;
  return folder + "\\" + name;
}

std::string ExtractFilePath(const std::string& path) {
  size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1]) && path[cut - 1] != ':') --cut;
  return path.substr(0, cut);
}

std::string ExtractFileName(const std::string& path) {
  return path.substr(ExtractFilePath(path).size());
}

std::string ExtractFileExt(const std::string& path) {
  const std::string name = ExtractFileName(path);
  // Searching only the name means a dot in a folder name is never taken; "x.tar.gz" gives ".gz".
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string FullPathName(const std::string& path) {
  if (path.empty()) return path;
  std::string text = path;
  // Either separator stands for a folder step, on every host.
  const char other = std::filesystem::path::preferred_separator == '/' ? '\\' : '/';
  for (char& c : text)
    if (c == other) c = static_cast<char>(std::filesystem::path::preferred_separator);
  std::error_code ec;
  std::filesystem::path p(std::u8string(text.begin(), text.end()));
  std::filesystem::path full = std::filesystem::absolute(p, ec);
  // If absolute() fails, the path is used as given, still normalised below.
  if (ec) full = p;
  full = full.lexically_normal();
  // lexically_normal leaves a final separator as an empty file name; it is dropped unless the path
  // is a root, so "/a/b/" becomes "/a/b" and "/" stays.
  if (!full.has_filename() && full != full.root_path()) full = full.parent_path();
  const std::u8string out = full.u8string();
  return std::string(out.begin(), out.end());
}

bool SamePath(const std::string& a, const std::string& b) {
  // An empty path matches nothing, not even another empty path.
  if (a.empty() || b.empty()) return false;
  return Platform().CompareTextLocale(FullPathName(a), FullPathName(b)) == 0;
}

void ExpandFolderList(std::vector<std::string>& list) {
  // A list holding only the folder ends up empty.
  if (list.empty()) return;
  const std::string folder = AddBackslash(list.front());
  list.erase(list.begin());
  for (std::string& line : list) line = folder + line;
}

bool FolderExists(const std::string& path) {
  const std::string p = RemoveBackslash(path);
  // A drive root is taken as present without asking the drive; anything else must be a real
  // folder (a wildcard name is no folder).
  if (p.size() == 3 && p[1] == ':' && IsSeparator(p[2])) return true;
  return IsDirectory(p);
}

bool IsDirectory(const std::string& path) {
  const uint32_t attributes = Platform().ItemAttributes(path);
  // A missing item is ruled out before bit 16 is tested.
  return attributes != kNoFileAttributes && (attributes & 16) != 0;
}

void CreateDirectoryPath(const std::string& path) {
  // Only an empty path raises an error; the failure of any single step goes unreported.
  if (path.empty()) throw std::runtime_error("Unable to create directory");
  ForceDirectories(path);
}

std::string WindowsDirectory() { return Platform().WindowsFolder(); }

// "C:\Windows" gives "C:\".
std::string WindowsDrive() { return WindowsDirectory().substr(0, 3); }

std::string TempDirectory() {
  const std::string temp = Platform().EnvVariable("TEMP");
  // An empty TEMP variable falls back to the Windows folder with "TEMP" added.
  return temp.empty() ? AddBackslash(WindowsDirectory()) + "TEMP" : temp;
}

std::string FindAssociatedProgram(const std::string& path) {
  return Platform().AssociatedProgram(path);
}

bool IsDosDeviceName(const std::string& name) {
  // "nul .x" gives the stem "NUL" once it is cut at the dot, trimmed and uppercased.
  std::string stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kDevices)
    if (stem == device) return true;
  // COM1..COM9 and LPT1..LPT9, also with a superscript digit (UTF-8 of the Latin-1 one).
  if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
  // "COM0" and "COM10" fail this test; only one digit from 1 to 9, or one of the three two-byte
  // forms, counts.
  const std::string digit = stem.substr(3);
  return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

std::string NewFolderName(const std::string& folder) {
  for (int64_t n = 1; n <= kMaxFreeNameTries; ++n) {
    const std::string candidate =
        n < 2 ? std::string("New Folder") : "New Folder (" + std::to_string(n) + ")";
    if (IsFree(AddBackslash(folder) + candidate)) return candidate;
  }
  return "";
}

std::string UniqueFileName(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  const std::string name = ExtractFileName(path);
  const std::string extension = ExtractFileExt(name);
  std::string base = name.substr(0, name.size() - extension.size());
  int64_t n = 1;
  // "pic (3)": first moves back from the ")" at 6 to the digit at 5, digits is 1, and "(" is at 4,
  // so n becomes 3 and the base becomes "pic".
  if (!base.empty() && base.back() == ')') {
    size_t first = base.size() - 1;  // index of the first digit before ")"
    while (first > 0 && std::isdigit(static_cast<unsigned char>(base[first - 1]))) --first;
    const size_t digits = base.size() - 1 - first;
    // "(" at position 2 or later, at least one digit, a number that fits.
    if (digits > 0 && digits <= 9 && first >= 2 && base[first - 1] == '(') {
      n = std::stoll(base.substr(first, digits));
      base.resize(first - 1);
      while (!base.empty() && static_cast<unsigned char>(base.back()) <= ' ') base.pop_back();
    }
  }
  // "con.txt" gives "" at once.
  if (IsDosDeviceName(base + extension)) return "";
  for (int tries = 0; tries < kMaxFreeNameTries; ++tries, ++n) {
    const std::string candidate =
        folder + (n < 2 ? base : base + " (" + std::to_string(n) + ")") + extension;
    if (IsFree(candidate)) return candidate;
  }
  return "";
}

std::string Unique83FileName(const std::string& path, const std::string& extension) {
  const std::string folder = ExtractFilePath(path);
  std::string name = ExtractFileName(path);
  // "report.final.txt" is cut to "report".
  name = name.substr(0, name.find('.'));
  if (IsFree(folder + name + extension)) return folder + name + extension;
  for (int64_t counter = 0; counter < kMaxFreeNameTries; ++counter) {
    const std::string digits = std::to_string(counter);
    // Shortening is kept for later tries: "longname9" with "0" becomes "longnam0", and with "10"
    // it is cut to 6 characters.
    if (name.size() + digits.size() > 8) name.resize(digits.size() < 8 ? 8 - digits.size() : 0);
    const std::string candidate = folder + name + digits + extension;
    if (IsFree(candidate)) return candidate;
  }
  return "";
}

int64_t FileSizeOf(const std::string& path) {
  tFoundItem item;
  return FindFirstItem(path, item) ? item.Size : 0;
}

int64_t FileAge(const std::string& path) {
  tFoundItem item;
  // Gives -1 both for a missing item and for one with the folder bit set.
  if (!FindFirstItem(path, item) || (item.Attributes & 16) != 0) return -1;
  return item.DosTime;
}

bool FileSetDate(const std::string& path, uint32_t dosTime) {
  return Platform().SetItemDosTime(path, dosTime);
}

bool IsRemovableDriveType(int driveType) { return driveType == 2 || driveType == 5; }

bool IsRemoteDriveType(int driveType) { return driveType == 4; }

bool GetDiskSpace(char driveLetter, uint64_t& freeBytes, uint64_t& totalBytes) {
  // 'c' gives "C:\".
  const std::string root =
      std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(driveLetter)))) +
      ":\\";
  uint64_t freeNow = 0, totalNow = 0;
  if (!Platform().DiskFreeBytes(root, freeNow, totalNow)) return false;
  freeBytes = freeNow;
  totalBytes = totalNow;
  return true;
}

bool GetDiskGeometry(const std::string& root, uint32_t& sectorsPerCluster, uint32_t& bytesPerSector,
                     uint32_t& freeClusters, uint32_t& totalClusters) {
  // The platform writes into locals, which are copied to the outputs only once it reports success.
  uint32_t spc = 0, bps = 0, freeC = 0, totalC = 0;
  if (!Platform().DiskClusters(root, spc, bps, freeC, totalC)) return false;
  sectorsPerCluster = spc;
  bytesPerSector = bps;
  freeClusters = freeC;
  totalClusters = totalC;
  return true;
}

void tStopwatch::Start() { StartTime = Platform().Now(); }

void tStopwatch::Stop() { StopTime = Platform().Now(); }

// StopTime stays 0 until Stop is called, so Elapsed before then is 0 minus the start time.
TDateTime tStopwatch::Elapsed() const { return StopTime - StartTime; }

std::string tStopwatch::TimeText(int which) const {
  const TDateTime value = which == 0 ? StartTime : which == 1 ? Elapsed() : StopTime;
  // 3723004 ms is shown as 01:02:03.004.
  const int32_t ms = TimeOfDayMs(value);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return text;
}
