// Drive letters of every kind for the Windows tests: Wine decides a drive's type from its own
// configuration (a link in the prefix's dosdevices and the type under HKLM\Software\Wine\Drives),
// which its mount manager writes when asked as Wine's configuration program asks it. A removable,
// CD-ROM or network drive is then a Unix folder that answers GetDriveType with that type; its
// volume label is the first line of ".windows-label" in its root, read when it is mapped.
#pragma once
#include <windows.h>
#include <winioctl.h>

#include <cctype>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace testsupport {

// Points a drive letter of the prefix at a Unix folder, or takes it away (an empty path); false
// when the manager refuses.
inline bool DefineUnixDrive(char letter, const std::string& unixPath, UINT type) {
  struct tUnixDrive {  // the mount manager's request
    ULONG Size, Type, FsType;
    DWORD Serial;
    ULONGLONG UnixDev;
    WCHAR Letter;
    USHORT MountPoint, Device, Label;
  };
  static_assert(sizeof(tUnixDrive) == 32);
  std::vector<char> request(sizeof(tUnixDrive));
  tUnixDrive drive{};
  drive.Type = type;
  drive.Letter = static_cast<WCHAR>(std::tolower(letter));
  if (!unixPath.empty()) {
    drive.MountPoint = static_cast<USHORT>(request.size());
    request.insert(request.end(), unixPath.begin(), unixPath.end());
    request.push_back('\0');
  }
  drive.Size = static_cast<ULONG>(request.size());
  std::memcpy(request.data(), &drive, sizeof drive);
  HANDLE manager =
      CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const DWORD code = CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
  const BOOL ok = DeviceIoControl(manager, code, request.data(), static_cast<DWORD>(request.size()),
                                  nullptr, 0, &returned, nullptr);
  CloseHandle(manager);
  return ok != FALSE;
}

// A window that browsed a drive leaves the process's current folder there, and a folder that is
// some process's current one is not removed: the test's goes to the temporary folder first.
inline void LeaveDriveIfCurrent(char letter, const std::filesystem::path& unixRoot) {
  wchar_t current[MAX_PATH] = {};
  if (!GetCurrentDirectoryW(MAX_PATH, current)) return;
  const std::wstring now = current, unix = unixRoot.wstring();
  const bool onDrive = now.size() >= 2 && now[1] == L':' &&
                       std::towupper(now[0]) == std::towupper(static_cast<wchar_t>(letter));
  const bool inRoot = _wcsnicmp(now.c_str(), unix.c_str(), unix.size()) == 0;
  wchar_t temp[MAX_PATH] = {};
  if ((onDrive || inRoot) && GetTempPathW(MAX_PATH, temp)) SetCurrentDirectoryW(temp);
}

// A drive letter over a fresh folder under /tmp for a test's length: mapped with a type (and a
// label when given), taken away and its folder removed at the end.
class tWineDrive {
 public:
  tWineDrive(char letter, UINT type, const std::string& label = "") : letter_(letter) {
    // A folder of this drive's own: Windows process ids repeat from one Wine server to the
    // next, so test sessions running side by side named the same folder after theirs.
    std::random_device random;
    std::error_code ec;
    for (int tries = 0; tries < 100; ++tries) {
      unix_ = "/tmp/tavis-drive-" + std::string(1, letter) + "-" + std::to_string(random());
      root_ = std::filesystem::path("Z:" + unix_);
      if (std::filesystem::create_directory(root_, ec)) break;
    }
    Map(type, label);
  }
  ~tWineDrive() {
    LeaveDriveIfCurrent(letter_, root_);
    if (mapped_) DefineUnixDrive(letter_, "", DRIVE_NO_ROOT_DIR);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  tWineDrive(const tWineDrive&) = delete;
  tWineDrive& operator=(const tWineDrive&) = delete;

  // Maps the letter again (another disk put in): with this type and label.
  bool Map(UINT type, const std::string& label = "") {
    std::error_code ec;
    std::filesystem::remove(root_ / ".windows-label", ec);
    if (!label.empty()) {
      const std::string line = label + "\n";
      WriteFile(root_ / ".windows-label", std::vector<uint8_t>(line.begin(), line.end()));
    }
    mapped_ = DefineUnixDrive(letter_, unix_, type);
    const std::wstring root = {static_cast<wchar_t>(letter_), L':', L'\\'};
    ok_ = mapped_ && GetDriveTypeW(root.c_str()) == type;
    return ok_;
  }
  // Whether the letter answers with the type asked for.
  bool Ok() const { return ok_; }
  // The drive's root as the program names it ("Q:\") and the same folder through Z:.
  std::string Root() const { return std::string(1, letter_) + ":\\"; }
  const std::filesystem::path& UnixRoot() const { return root_; }

 private:
  char letter_;
  std::string unix_;
  std::filesystem::path root_;
  bool mapped_ = false, ok_ = false;
};

// A fixed drive over a tmpfs of a few KiB for the test's length: mounted by Debian's side in the
// namespace the Windows programs run in, unmounted and its folder removed at the end, also when
// the test fails. Ok() is false where nothing can be mounted (it needs root).
class tSmallDrive {
 public:
  tSmallDrive(char letter, int kib) : letter_(letter) {
    std::random_device random;
    unix_ = "/tmp/tavis-small-" + std::string(1, letter) + "-" + std::to_string(random());
    root_ = std::filesystem::path("Z:" + unix_);
    std::error_code ec;
    if (!std::filesystem::create_directory(root_, ec)) return;
    mounted_ =
        Run("mount -t tmpfs -o size=" + std::to_string(kib) + "k tavis-small '" + unix_ + "'") == 0;
    mapped_ = mounted_ && DefineUnixDrive(letter_, unix_, DRIVE_FIXED);
  }
  ~tSmallDrive() {
    LeaveDriveIfCurrent(letter_, root_);
    if (mapped_) DefineUnixDrive(letter_, "", DRIVE_NO_ROOT_DIR);
    if (mounted_) Run("umount '" + unix_ + "' || umount -l '" + unix_ + "'");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  tSmallDrive(const tSmallDrive&) = delete;
  tSmallDrive& operator=(const tSmallDrive&) = delete;

  bool Ok() const { return mapped_; }
  std::string Root() const { return std::string(1, letter_) + ":\\"; }
  // The drive's root through Z:, for the test's own checks.
  const std::filesystem::path& UnixRoot() const { return root_; }
  // Takes every byte still free with a file of its own.
  void Fill() const { Run("cat /dev/zero >'" + unix_ + "/filler' 2>/dev/null"); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root_))
      names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  char letter_;
  std::string unix_;
  std::filesystem::path root_;
  bool mounted_ = false, mapped_ = false;
};

}  // namespace testsupport
