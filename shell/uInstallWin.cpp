/*
 * Makes, checks and deletes the program's shortcuts through the shell, and runs the Windows side
 * of uninstalling. RunUninstall refuses any folder that is not the registered installed one before
 * it changes anything. Otherwise it lets PrepareUninstall do the portable steps, with
 * RemoveAllShortcuts as its callback, and then starts the copied uninstaller hidden, passing this
 * process's identifier. Uninstall builds the folders from the running module, tells a refusal in a
 * message box, and otherwise ends the process so the uninstaller can delete the files.
 */
#include "shell/uInstallWin.h"

#include "foundation/SoundMessageDialog.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uRegistry.h"
#include "foundation/uShell.h"
#include "foundation/uUtilWin.h"
#include "framework/Text.h"
#include "resources/uResStrings.h"

namespace {
constexpr int kProgramsFolder = 2;  // CSIDL_PROGRAMS

bool FileExists(const std::string& path) {
  uint32_t a = Platform().ItemAttributes(path);
  // The 16 bit is the directory attribute, so a folder with the shortcut's name counts as no
  // shortcut.
  return a != kNoFileAttributes && !(a & 16);
}
}  // namespace

std::string ShortcutFile(TShortcutKind kind) {
  const int folder = Shortcuts[kind].Folder;
  // A negative Folder selects the user's Quick Launch folder; when that folder is '',
  // ShortcutFileIn gives '', which the callers check.
  return ShortcutFileIn(folder < 0 ? GetQuickLaunchFolder() : GetSpecialFolderPath(folder), kind);
}

bool ShortcutExists(TShortcutKind kind) {
  std::string file = ShortcutFile(kind);
  return !file.empty() && FileExists(file);
}

bool CreateProgramShortcut(TShortcutKind kind) {
  const std::string program = InstalledProgramFile();
  // The same program path serves as target and icon file, so the shortcut reaches the file named
  // with SetInstallFolder, not the default place.
  return CreateShortcut(ShortcutFile(kind), program, "", Shortcuts[kind].Arguments, "", program, 0,
                        Shortcuts[kind].ShowCommand, 0);
}

void RemoveShortcut(TShortcutKind kind) {
  std::string file = ShortcutFile(kind);
  if (!file.empty()) Platform().RemoveFile(file);
}

void RemoveAllShortcuts() {
  for (int kind = 0; kind < kShortcutKinds; ++kind)
    RemoveShortcut(static_cast<TShortcutKind>(kind));
  std::string programs = GetSpecialFolderPath(kProgramsFolder);
  if (programs.empty()) return;
  const std::string group = AddBackslash(programs) + LoadResString(sProgramName);
  Platform().RemoveFile(group + "\\Uninstall.lnk");
  Platform().RemoveFile(group + "\\" + LoadResString(sProgramName) + ".lnk");
  // The group's shortcuts go first because RemoveDirectoryW removes only an empty folder; a group
  // holding other files stays.
  RemoveDirectoryW(Utf8ToWide(group).c_str());
}

TUninstallResult RunUninstall(const tUninstallFolders& folders, HANDLE* process) {
  // The refusal comes before SetInstallFolder and PrepareUninstall, so a stray copy changes no
  // registry entry or file.
  if (!IsInstalledFolder(folders.Install)) return urRefused;
  SetInstallFolder(folders.Install);
  const std::string copy = PrepareUninstall(folders, RemoveAllShortcuts);
  // By now the registry entries and shortcuts are already gone and the list is written; only the
  // uninstaller's copy failed.
  if (copy.empty()) return urNoUninstaller;
  std::wstring command =
      Utf8ToWide(UninstallerCommandLine(copy, static_cast<uint32_t>(GetCurrentProcessId())));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into its command-line buffer, hence the writable command.data().
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                      nullptr, nullptr, &startup, &info))
    return urNoUninstaller;
  // The thread handle is never needed; the process handle goes to the caller or is closed here.
  CloseHandle(info.hThread);
  if (process)
    *process = info.hProcess;
  else
    CloseHandle(info.hProcess);
  return urStarted;
}

void Uninstall(const std::string& programFolder, bool messageSounds,
               const std::string& thumbnailBase) {
  tUninstallFolders folders{RemoveBackslash(programFolder), Platform().WindowsFolder(),
                            TempDirectory(), ExtractFileName(ModuleFileName()), thumbnailBase};
  if (RunUninstall(folders) == urRefused) {
    const std::string name = LoadResString(sProgramName);
    const std::string installed = RegisteredInstallFolder();
    // The message depends on whether any installed-to folder is registered; when one is, the user
    // is pointed to it.
    std::string text =
        installed.empty()
            ? Format(
                  "This copy of %s (in %s) was not installed by its setup program, so nothing "
                  "was uninstalled.",
                  {name, folders.Install})
            : Format(
                  "This copy of %s (in %s) is not the installed one, so nothing was "
                  "uninstalled. Uninstall the copy in %s.",
                  {name, folders.Install, installed});
    SoundMessageDlg(text, mtError, MsgDlgButtons({mbOK}), messageSounds, 53);
    return;
  }
  // The uninstaller waits for this process to end before it deletes the program's files.
  ExitProcess(0);
}
