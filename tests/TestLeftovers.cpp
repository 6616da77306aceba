/*
 * Removes what a Windows test leaves outside its scratch folders. The trash is found from Wine's
 * environment, each entry's info file gives its original Unix path, and the entries that came from
 * this process's scratch folders are deleted. A current folder inside a scratch folder is left for
 * another folder. tLeftoverGuard records the current folder as each test starts, and as it ends
 * runs both steps, returning there.
 */
#include "tests/TestLeftovers.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <system_error>

#include "tests/TestSupport.h"
#include "tests/UnixTools.h"

namespace fs = std::filesystem;

namespace testsupport {

fs::path TrashFolder() {
  // Unix folders are reached through drive Z:; Wine gives the home folder as \??\Z:\root.
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string home = std::getenv("WINEHOMEDIR") ? std::getenv("WINEHOMEDIR") : "";
  if (home.rfind("\\??\\", 0) == 0) home.erase(0, 4);
  if (data && *data == '/') return fs::path("Z:" + std::string(data)) / "Trash";
  if (!home.empty()) return fs::path(home) / ".local" / "share" / "Trash";
  return {};
}

namespace {
// A trash entry's original path, as its info file gives it (with %XX escapes undone).
std::string OriginalPath(const fs::path& info) {
  std::ifstream in(info);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Path=", 0) != 0) continue;
    std::string path;
    // Decoding starts after "Path=": "b%20c.txt" gives "b c.txt", while a '%' without two hex
    // digits after it is kept as it is.
    for (size_t i = 5; i < line.size(); ++i) {
      if (line[i] == '%' && i + 2 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(line[i + 2]))) {
        path += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        path += line[i];
      }
    }
    // A file written with CRLF line ends leaves '\r' on the line; it is dropped.
    if (!path.empty() && path.back() == '\r') path.pop_back();
    return path;
  }
  return "";
}

// A full Windows name in one spelling: backslashes, lower case, no separator at the end.
std::wstring Spelled(const fs::path& path) {
  std::error_code ec;
  std::wstring s = fs::absolute(path, ec).lexically_normal().wstring();
  for (wchar_t& c : s) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
  while (s.size() > 3 && s.back() == L'\\') s.pop_back();
  return s;
}

bool Inside(const fs::path& path, const fs::path& folder) {
  const std::wstring p = Spelled(path), f = Spelled(folder);
  // The added separator keeps "...\dir0" from counting as inside "...\dir".
  return p == f || p.rfind(f + L"\\", 0) == 0;
}
}  // namespace

std::vector<fs::path> TrashEntriesFrom(const std::vector<fs::path>& folders) {
  std::vector<std::string> unixFolders;
  for (const fs::path& f : folders) {
    std::string unix = UnixFileName(f);
    while (unix.size() > 1 && unix.back() == '/') unix.pop_back();
    if (!unix.empty()) unixFolders.push_back(unix);
  }
  std::vector<fs::path> entries;
  const fs::path trash = TrashFolder();
  if (trash.empty() || unixFolders.empty()) return entries;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(trash / "info", ec)) {
    if (e.path().extension() != ".trashinfo") continue;
    const std::string from = OriginalPath(e.path());
    for (const std::string& f : unixFolders)
      if (from == f || from.rfind(f + "/", 0) == 0) {
        entries.push_back(e.path());
        break;
      }
  }
  return entries;
}

void TakeBackRecycled() {
  std::error_code ec;
  const fs::path trash = TrashFolder();
  for (const fs::path& info : TrashEntriesFrom(ScratchDirsMade())) {
    // The trashed item sits in "files" under its info file's name minus ".trashinfo".
    const fs::path item = trash / "files" / info.stem();
    for (const auto& e : fs::recursive_directory_iterator(item, ec))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::permissions(item, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove_all(item, ec);
    fs::remove(info, ec);
  }
}

void StepOutOfScratchFolders(const fs::path& to) {
  std::error_code ec;
  const fs::path current = fs::current_path(ec);
  if (ec) return;
  const std::vector<fs::path> dirs = ScratchDirsMade();
  auto inScratch = [&](const fs::path& p) {
    for (const fs::path& dir : dirs)
      if (Inside(p, dir)) return true;
    return false;
  };
  // A target that is itself inside a scratch folder gives way to the temporary folder.
  if (inScratch(current)) fs::current_path(inScratch(to) ? fs::temp_directory_path(ec) : to, ec);
}

void tLeftoverGuard::OnTestStart(const testing::TestInfo&) {
  std::error_code ec;
  // When current_path fails, this stays empty and OnTestEnd does not step out.
  startFolder_ = fs::current_path(ec);
}

void tLeftoverGuard::OnTestEnd(const testing::TestInfo&) {
  TakeBackRecycled();
  if (!startFolder_.empty()) StepOutOfScratchFolders(startFolder_);
}

}  // namespace testsupport
