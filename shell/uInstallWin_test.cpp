// Shortcuts made and read back through the shell's link interface, and the uninstall on Wine's
// registry and files: refused outside the installed folder, otherwise ended by starting a
// stand-in uninstaller that records what it was given.
#include "shell/uInstallWin.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/DialogDriver_test.h"
#include "foundation/uFiles.h"
#include "foundation/uRegistry.h"
#include "framework/Text.h"
#include "shell/OptionsDialog.h"
#include "shell/uSettings.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

const char kUninstallKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavishore 32";
const char kQuickLaunchKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups";

void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  testsupport::WriteFile(p, {'M', 'Z'});
}

std::string Slurp(const fs::path& p) {
  auto b = testsupport::ReadFile(p);
  return std::string(b.begin(), b.end());
}

fs::path ProgramFolder() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path();
}

// Runs a command line and returns its exit code (-1 when it could not start).
int RunCommand(const std::string& command) {
  std::wstring line = Utf8ToWide(command);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &si, &pi))
    return -1;
  WaitForSingleObject(pi.hProcess, 180000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

int RegQuery(const std::string& key) {
  return RunCommand("reg query \"HKEY_LOCAL_MACHINE\\" + key + "\"");
}

void RegisterInstall(const std::string& folder) {
  const tRegRoot lm = tRegRoot::LocalMachine;
  RegWriteValue(lm, VersionKey("Tavishore 32", "32-bit version 5.10a"), "installed to", folder);
  RegWriteValue(lm, kUninstallKey, "DisplayName", "Tavishore 32");
  RegWriteValue(lm, kUninstallKey, "UninstallString", folder + "\\Tavishore 32.Exe /u");
  RegWriteDefault(lm, ProductKey("Tavishore 32"), "32-bit version 5.10a");
  RegWriteDefault(lm, ProductKey("Tavishore 32") + "\\shell\\open\\command",
                  "\"" + folder + "\\Tavishore 32.Exe\"");
}

struct tLink {
  std::string Path, Arguments, IconFile;
  int IconIndex = -1;
  int ShowCommand = -1;
};

tLink ReadLink(const std::string& file) {
  tLink out;
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* persist = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
    if (persist && SUCCEEDED(persist->Load(Utf8ToWide(file).c_str(), STGM_READ))) {
      wchar_t text[MAX_PATH] = {};
      link->GetPath(text, MAX_PATH, nullptr, 0);
      out.Path = WideToUtf8(text);
      link->GetArguments(text, MAX_PATH);
      out.Arguments = WideToUtf8(text);
      link->GetIconLocation(text, MAX_PATH, &out.IconIndex);
      out.IconFile = WideToUtf8(text);
    }
    if (persist) persist->Release();
    link->Release();
  }
  CoUninitialize();
  // The show command straight from the file's header (Wine's reader does not hand it back).
  std::vector<uint8_t> bytes = testsupport::ReadFile(Utf8ToWide(file));
  if (bytes.size() >= 0x40) out.ShowCommand = bytes[0x3C];
  return out;
}

// One value of the registry as it was, put back (or taken away again) when the test ends.
class tSavedRegValue {
 public:
  tSavedRegValue(const wchar_t* key, const wchar_t* name) : key_(key), name_(name) {
    DWORD size = 0;
    had_ = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type_, nullptr,
                        &size) == ERROR_SUCCESS;
    data_.resize(size);
    if (had_ && size)
      had_ = RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &type_,
                          data_.data(), &size) == ERROR_SUCCESS;
  }
  ~tSavedRegValue() {
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                        nullptr) != ERROR_SUCCESS)
      return;
    if (had_)
      RegSetValueExW(k, name_, 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
    else
      RegDeleteValueW(k, name_);
    RegCloseKey(k);
  }
  tSavedRegValue(const tSavedRegValue&) = delete;
  tSavedRegValue& operator=(const tSavedRegValue&) = delete;

 private:
  const wchar_t* key_;
  const wchar_t* name_;
  bool had_ = false;
  DWORD type_ = REG_SZ;
  std::vector<BYTE> data_;
};

const wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// The folders the shortcuts go to (the desktop, the Start menu and its Startup folder) are
// folders of this program's own while it runs: Wine links the prefix's desktop to the user's,
// and a test touches nothing of the user's. Set before the first test, since the shell keeps the
// desktop's folder from its first use; the registry is put back and the folders removed at the
// end.
class tScratchShellFolders : public testing::Environment {
 public:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tavis_install_shell_" + std::to_string(GetCurrentProcessId()));
    for (const wchar_t* name : {L"Desktop", L"Start Menu", L"Startup"}) {
      saved_.push_back(std::make_unique<tSavedRegValue>(kUserShellFolders, name));
      const fs::path folder = dir_ / name;
      fs::create_directories(folder);
      const std::wstring path = folder.wstring();
      HKEY k = nullptr;
      if (RegCreateKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, nullptr, 0, KEY_SET_VALUE,
                          nullptr, &k, nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(k);
      }
    }
  }
  void TearDown() override {
    saved_.clear();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static fs::path Folder(const char* name) { return dir_ / name; }

 private:
  static inline fs::path dir_;
  std::vector<std::unique_ptr<tSavedRegValue>> saved_;
};
testing::Environment* const shellFolders =
    testing::AddGlobalTestEnvironment(new tScratchShellFolders);

// The shortcuts a test made are gone when it ends, also when it fails, and the Quick Launch
// folder and the install folder are as they were.
class tShortcutsRemoved {
 public:
  tShortcutsRemoved() = default;
  ~tShortcutsRemoved() {
    for (int k = 0; k < kShortcutKinds; ++k) RemoveShortcut(static_cast<TShortcutKind>(k));
    SetInstallFolder("");
  }
  tShortcutsRemoved(const tShortcutsRemoved&) = delete;
  tShortcutsRemoved& operator=(const tShortcutsRemoved&) = delete;

 private:
  tSavedRegValue quickLaunch_{
      L"Software\\Microsoft\\Windows\\CurrentVersion\\GrpConv\\MapGroups", L"Quick Launch"};
};

}  // namespace

TEST(Install, ShortcutsAreMadeReadBackAndRemoved) {
  fs::path dir = testsupport::ScratchDir("install_shortcuts");
  const tShortcutsRemoved removed;
  EXPECT_EQ(ShortcutFile(skDesktop),
            WideToUtf8((tScratchShellFolders::Folder("Desktop") / "Tavishore 32.lnk").wstring()));
  Touch(dir / "app" / "Tavishore 32.Exe");
  SetInstallFolder(WideToUtf8((dir / "app").wstring()));
  const std::string program = InstalledProgramFile();
  // Without a Quick Launch folder that shortcut is neither made nor looked for.
  RegWriteValue(tRegRoot::CurrentUser, kQuickLaunchKey, "Quick Launch", kRegNone);
  EXPECT_EQ(ShortcutFile(skQuickLaunch), "");
  EXPECT_FALSE(CreateProgramShortcut(skQuickLaunch));
  EXPECT_FALSE(ShortcutExists(skQuickLaunch));
  fs::create_directories(dir / "quick");
  RegWriteValue(tRegRoot::CurrentUser, kQuickLaunchKey, "Quick Launch",
                WideToUtf8((dir / "quick").wstring()));

  for (int k = 0; k < kShortcutKinds; ++k) {
    auto kind = static_cast<TShortcutKind>(k);
    const std::string file = ShortcutFile(kind);
    ASSERT_FALSE(file.empty()) << k;
    RemoveShortcut(kind);
    EXPECT_FALSE(ShortcutExists(kind)) << file;
    ASSERT_TRUE(CreateProgramShortcut(kind)) << file;
    EXPECT_TRUE(ShortcutExists(kind)) << file;
    tLink link = ReadLink(file);
    EXPECT_EQ(link.Path, program) << file;
    EXPECT_EQ(link.Arguments, Shortcuts[k].Arguments) << file;
    EXPECT_EQ(link.IconFile, program) << file;
    EXPECT_EQ(link.IconIndex, 0) << file;
    EXPECT_EQ(link.ShowCommand, Shortcuts[k].ShowCommand) << file;
    RemoveShortcut(kind);
    EXPECT_FALSE(ShortcutExists(kind)) << file;
  }
  EXPECT_EQ(ShortcutFile(skQuickLaunch),
            WideToUtf8((dir / "quick" / "Tavishore 32.lnk").wstring()));
  EXPECT_NE(ShortcutFile(skTaskTray).find("Tavishore 32 (task tray).lnk"), std::string::npos);
  RegWriteValue(tRegRoot::CurrentUser, kQuickLaunchKey, "Quick Launch", kRegNone);
  SetInstallFolder("");
}

// A shortcut made from the options dialog reaches the program file that runs, in whatever folder
// and under whatever file name it was installed (not the default "Program Files" place).
TEST(Install, AShortcutFromTheOptionsDialogReachesTheRunningProgram) {
  fs::path dir = testsupport::ScratchDir("install_options");
  const tShortcutsRemoved removed;
  EXPECT_EQ(ShortcutFile(skDesktop),
            WideToUtf8((tScratchShellFolders::Folder("Desktop") / "Tavishore 32.lnk").wstring()));
  Touch(dir / "Elsewhere" / "T32 viewer.exe");
  const std::string program = WideToUtf8((dir / "Elsewhere" / "T32 viewer.exe").wstring());
  RemoveShortcut(skDesktop);
  tViewerSettings settings = DefaultSettings(program);
  uint16_t graphic = 0;
  tOptionsHost host;
  host.Settings = &settings;
  host.GraphicOptions = &graphic;
  host.ProgramFile = program;
  auto* d = new TOptionsDialog(nullptr, host);
  d->Fill();
  ASSERT_FALSE(d->chkDesktop->Checked());
  d->chkDesktop->SetChecked(true);
  d->btnOK->Click();
  delete d;
  ASSERT_TRUE(ShortcutExists(skDesktop));
  const tLink link = ReadLink(ShortcutFile(skDesktop));
  EXPECT_EQ(link.Path, program);
  EXPECT_EQ(link.IconFile, program);
  RemoveShortcut(skDesktop);
  SetInstallFolder("");
}

TEST(Install, UninstallIsRefusedOutsideTheInstalledFolder) {
  fs::path dir = testsupport::ScratchDir("install_refused");
  Touch(dir / "Downloads" / "Tavishore 32.Exe");
  Touch(dir / "Downloads" / "uninstall.exe");
  Touch(dir / "Downloads" / "holiday.jpg");
  RegisterInstall("C:\\Program Files\\Tavishore 32");
  ASSERT_EQ(RegQuery(kUninstallKey), 0);
  tUninstallFolders f{WideToUtf8((dir / "Downloads").wstring()),
                      WideToUtf8((dir / "win").wstring()), WideToUtf8((dir / "temp").wstring())};
  EXPECT_EQ(RunUninstall(f), urRefused);
  EXPECT_EQ(RegQuery(kUninstallKey), 0);
  EXPECT_FALSE(fs::exists(dir / "temp"));
  EXPECT_FALSE(fs::exists(dir / "win"));
  EXPECT_TRUE(fs::exists(dir / "Downloads" / "holiday.jpg"));
  RemoveInstallEntries("Tavishore 32", "32-bit version 5.10a");
}

BOOL CALLBACK CollectText(HWND h, LPARAM p) {
  *reinterpret_cast<std::string*>(p) += dialogtest::WindowText(h) + "\n";
  return TRUE;
}

TEST(Install, RefusalIsToldInAMessageBoxAndTheProgramGoesOn) {
  fs::path dir = testsupport::ScratchDir("install_refusal_box");
  Touch(dir / "Desktop" / "Tavishore 32.Exe");
  RegisterInstall("C:\\Program Files\\Tavishore 32");
  std::string shown;
  dialogtest::TDriver driver;
  driver
      .Then([&] {
        HWND box = dialogtest::FindForm("Error");
        if (!box) return false;
        EnumChildWindows(box, &CollectText, reinterpret_cast<LPARAM>(&shown));
        dialogtest::Pump();
        dialogtest::Screenshot(box, "uninstall-refused");
        return true;
      })
      .Then([] { return dialogtest::PressButton("Error", "OK"); });
  driver.Start();
  Uninstall(WideToUtf8((dir / "Desktop").wstring()) + "\\", false);
  EXPECT_TRUE(driver.Finished() && !driver.TimedOut());
  EXPECT_NE(shown.find("is not the installed one, so nothing was uninstalled. Uninstall the copy "
                       "in C:\\Program Files\\Tavishore 32."),
            std::string::npos)
      << shown;
  EXPECT_EQ(RegQuery(kUninstallKey), 0);
  RemoveInstallEntries("Tavishore 32", "32-bit version 5.10a");
}

TEST(Install, UninstallStartsTheUninstallerWithItsListAndOurProcess) {
  fs::path dir = testsupport::ScratchDir("install_uninstall");
  Touch(dir / "app" / "Tavishore 32.Exe");
  Touch(dir / "app" / "Doc" / "t32guide.htm");
  fs::create_directories(dir / "win");
  ASSERT_TRUE(
      fs::copy_file(ProgramFolder() / "uninstall_standin.exe", dir / "app" / "uninstall.exe"));
  const std::string app = WideToUtf8((dir / "app").wstring());
  RegisterInstall(app);
  ASSERT_EQ(RegQuery(kUninstallKey), 0);
  tUninstallFolders f{app, WideToUtf8((dir / "win").wstring()),
                      WideToUtf8((dir / "temp").wstring())};
  HANDLE process = nullptr;
  ASSERT_EQ(RunUninstall(f, &process), urStarted);
  ASSERT_EQ(WaitForSingleObject(process, 180000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  EXPECT_EQ(code, 0u);

  const std::string copy = f.Temp + "\\uninstal.exe";
  EXPECT_EQ(Slurp(dir / "temp" / "uninstal.exe.args"),
            copy + " " + std::to_string(GetCurrentProcessId()));
  std::string list = Slurp(dir / "temp" / "uninstal.txt");
  EXPECT_EQ(
      list.rfind("D" + f.Windows + "\\Tavishore 32.scr\r\nD" + app + "\\Doc\\t32guide.htm\r\n", 0),
      0u);
  EXPECT_NE(list.find("D" + app + "\\uninstall.exe\r\n"), std::string::npos);
  EXPECT_NE(list.find("R" + app + "\r\n"), std::string::npos);
  EXPECT_EQ(Slurp(dir / "win" / "WININIT.INI"), "[Rename]\r\nNUL=" + copy + "\r\n");
  // The registry entries are gone, as reg.exe sees them.
  EXPECT_NE(RegQuery(kUninstallKey), 0);
  EXPECT_NE(RegQuery(ProductKey("Tavishore 32")), 0);
  // The program's own files are left for the uninstaller.
  EXPECT_TRUE(fs::exists(dir / "app" / "Tavishore 32.Exe"));
}

namespace {
struct tWindowSearch {
  DWORD process;
  std::wstring caption;
  HWND found = nullptr;
};

BOOL CALLBACK MatchProcessWindow(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<tWindowSearch*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != s->process || !IsWindowVisible(h)) return TRUE;
  wchar_t caption[256] = {};
  GetWindowTextW(h, caption, 256);
  if (s->caption != caption) return TRUE;
  s->found = h;
  return FALSE;
}

// Waits for the condition, at most the time; true when it came.
bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 100) {
    if (done()) return true;
    Sleep(100);
  }
  return done();
}
}  // namespace

// "/u" from start to end: the installed program (copied into a scratch install folder with
// spaces in its path) is confirmed, removes itself from the system, hands over to the real
// uninstaller and ends; the uninstaller waits for it, then deletes the files the program was
// installed with or made, and the guide's pages its kept index names. The user's own files there
// (a read-only one too, and one in "Doc") and the folder they keep pictures in stay as they
// were, and so the folders that hold them.
TEST(Install, SlashUDeletesTheInstalledProgramThroughTheUninstaller) {
  fs::path dir = testsupport::ScratchDir("install_slash_u");
  const fs::path app = dir / "Program Files" / "Tavishore 32";
  const fs::path temp = dir / "temp";
  fs::create_directories(app / "Doc");
  fs::create_directories(app / "Pictures");
  fs::create_directories(temp);
  ASSERT_TRUE(fs::copy_file(ProgramFolder() / "Tavishore32.exe", app / "Tavishore 32.Exe"));
  ASSERT_TRUE(fs::copy_file(ProgramFolder() / "uninstall.exe", app / "uninstall.exe"));
  const char* const ours[] = {"Tavishore 32.ini", "Tavishore 32.th0", "Tavishore 32.th1",
                              "Tavishore 32.th2", "Tavishore 32.th3", "Tavishore 32.th4",
                              "Script 00001.ini", "Script 00002.ini", "Version.Htm",
                              "Doc/t32guide.htm", "Doc/page2.htm",    "Doc/img/pic.gif"};
  for (const char* name : ours) Touch(app / name);
  // The index a guide update keeps beside its pages, as the downloader has it.
  const std::string index =
      "<html>\r\nFiles=3\r\nVsn=5.10a\r\nurl=http://site.example/doc/\r\n"
      "name000=t32guide.htm\r\nsize000=2\r\ndate000=1\r\nname001=page2.htm\r\nsize001=2\r\n"
      "date001=1\r\nname002=img/pic.gif\r\nsize002=2\r\ndate002=1\r\n</html>\r\n";
  testsupport::WriteFile(app / "Doc" / "t51g.htm",
                         std::vector<uint8_t>(index.begin(), index.end()));
  const std::pair<const char*, std::string> users[] = {{"holiday.bmp", "BM my holiday"},
                                                       {"my notes.txt", "buy milk"},
                                                       {"tax-2026.xls", "my taxes"},
                                                       {"Doc/mydoc.txt", "my own document"},
                                                       {"Pictures/holiday.jpg", "a picture"}};
  for (const auto& [name, text] : users)
    testsupport::WriteFile(app / name, std::vector<uint8_t>(text.begin(), text.end()));
  SetFileAttributesW((app / "tax-2026.xls").c_str(), FILE_ATTRIBUTE_READONLY);
  RegisterInstall(WideToUtf8(app.wstring()));

  // The program's temporary folder is the scratch one, so the uninstaller's copy lands there.
  wchar_t savedTmp[MAX_PATH] = {}, savedTemp[MAX_PATH] = {};
  GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH);
  GetEnvironmentVariableW(L"TEMP", savedTemp, MAX_PATH);
  SetEnvironmentVariableW(L"TMP", temp.wstring().c_str());
  SetEnvironmentVariableW(L"TEMP", temp.wstring().c_str());
  std::wstring line = L"\"" + (app / "Tavishore 32.Exe").wstring() + L"\" /u";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      app.wstring().c_str(), &si, &pi) != 0;
  SetEnvironmentVariableW(L"TMP", savedTmp);
  SetEnvironmentVariableW(L"TEMP", savedTemp);
  ASSERT_TRUE(started);
  CloseHandle(pi.hThread);
  tWindowSearch confirm{pi.dwProcessId, L"Confirm"};
  EXPECT_TRUE(WaitUntil(
      [&] {
        EnumWindows(&MatchProcessWindow, reinterpret_cast<LPARAM>(&confirm));
        return confirm.found != nullptr;
      },
      180000));
  // The user clicks OK; a click that came before the box took the input is given again.
  const HWND ok = confirm.found ? dialogtest::FindChild(confirm.found, L"Button", "OK") : nullptr;
  EXPECT_NE(ok, nullptr);
  int tries = 0;
  const auto clickOk = [&] {
    if (!ok || !IsWindow(ok) || tries++ % 30 != 0) return;
    const POINT at = testsupport::CentreOf(ok);
    WaitUntil(
        [&] {
          testsupport::MouseTo(at);
          return testsupport::MouseAt(at);
        },
        10000);
    testsupport::MouseClick();
  };
  const bool ended = WaitUntil(
      [&] {
        clickOk();
        return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
      },
      180000);
  if (!ended) TerminateProcess(pi.hProcess, 9);
  CloseHandle(pi.hProcess);
  ASSERT_TRUE(ended);

  // The uninstaller deletes its list last.
  EXPECT_TRUE(fs::exists(temp / "uninstal.exe"));
  EXPECT_TRUE(WaitUntil([&] { return !fs::exists(temp / "uninstal.txt"); }, 180000));
  std::vector<std::string> left;
  for (auto& e : fs::recursive_directory_iterator(app))
    left.push_back(WideToUtf8(fs::relative(e.path(), app).wstring()));
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{"Doc", "Doc\\mydoc.txt", "Pictures", "Pictures\\holiday.jpg",
                                      "holiday.bmp", "my notes.txt", "tax-2026.xls"}));
  for (const auto& [name, text] : users)
    EXPECT_EQ(testsupport::ReadFile(app / name), std::vector<uint8_t>(text.begin(), text.end()))
        << name;
  EXPECT_TRUE(GetFileAttributesW((app / "tax-2026.xls").c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_NE(RegQuery(kUninstallKey), 0);
  // With the user's files gone, the uninstaller run again by hand takes the folders too.
  SetFileAttributesW((app / "tax-2026.xls").c_str(), FILE_ATTRIBUTE_NORMAL);
  for (const auto& [name, text] : users) fs::remove(app / name);
  fs::remove(app / "Pictures");
  const std::string again =
      "R" + WideToUtf8((app / "Doc").wstring()) + "\r\nR" + WideToUtf8(app.wstring()) + "\r\n";
  testsupport::WriteFile(temp / "uninstal.txt", std::vector<uint8_t>(again.begin(), again.end()));
  EXPECT_EQ(RunCommand("\"" + WideToUtf8((temp / "uninstal.exe").wstring()) + "\""), 0);
  EXPECT_FALSE(fs::exists(app));
}
