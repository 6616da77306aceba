#include "foundation/uShell.h"

#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "foundation/SoundMessageDialog.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/Text.h"

namespace {
TDialogSoundPlayer& SoundPlayer() {
  static TDialogSoundPlayer player;
  return player;
}

// COM for the calls of one routine; left as it was found.
class TComScope {
 public:
  TComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~TComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }

 private:
  HRESULT hr_;
};

HWND ApplicationWindow() { return Application.MainForm ? Application.MainForm->Handle() : nullptr; }

// NUL-separated names closed by a second NUL, in UTF-16.
std::wstring NulList(const std::string& name, const std::vector<std::string>* list) {
  std::vector<char> bytes = StringsToNulList(name, list);
  return Utf8ToWide(std::string(bytes.begin(), bytes.end()));
}
}  // namespace

bool ShellOpen(const std::string& fileName, std::string& errorText) {
  // The first release of Windows 95 takes the name only unquoted.
  std::string name = IsWin95First() ? fileName : "\"" + fileName + "\"";
  HINSTANCE result =
      ShellExecuteW(nullptr, L"open", Utf8ToWide(name).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  errorText = ShellErrorText(reinterpret_cast<intptr_t>(result));
  return errorText.empty();
}

std::string ShellFindExecutable(const std::string& fileName) {
  return FindAssociatedProgram(fileName);
}

namespace {
int RunFileOperation(const std::wstring& from, const std::wstring* to, unsigned flags,
                     unsigned operation) {
  // The shell's questions and progress belong to the window the operation was asked from.
  TAskingWindow asking;
  SHFILEOPSTRUCTW op{};
  op.hwnd = asking.Handle() ? asking.Handle() : ApplicationWindow();
  op.wFunc = operation;
  op.pFrom = from.c_str();
  op.pTo = to ? to->c_str() : nullptr;
  op.fFlags = static_cast<FILEOP_FLAGS>(flags);
  int result = SHFileOperationW(&op);
  // A user's No or Cancel can come back as 0 with only the abort flag set.
  if (result == 0 && op.fAnyOperationsAborted) result = ERROR_CANCELLED;
  return result;
}
}  // namespace

int ShellFileOperation(const std::string& name, const std::vector<std::string>* list,
                       const std::string* destination, unsigned flags, unsigned operation) {
  const std::wstring to = destination ? Utf8ToWide(*destination) + std::wstring(2, L'\0') : L"";
  return RunFileOperation(NulList(name, list), destination ? &to : nullptr, flags, operation);
}

int PathDriveType(const std::string& path) {
  // The volume the path really lies on: a folder mounted from another disk, or a network share,
  // is not the drive of the path's first letter.
  std::wstring root;
  wchar_t volume[MAX_PATH + 1] = {};
  if (!path.empty() && GetVolumePathNameW(Utf8ToWide(path).c_str(), volume, MAX_PATH))
    root = volume;
  else
    root = Utf8ToWide(PathVolumeRoot(path));
  return root.empty() ? 0 : static_cast<int>(GetDriveTypeW(root.c_str()));
}

unsigned NoConfirmFlag(const std::string& path) { return NoConfirmFlagFor(PathDriveType(path)); }

unsigned DeleteFilesFlags(const std::string& name, const std::vector<std::string>* list,
                          bool recycle) {
  if (!recycle) return DeleteFlags(false, 0);
  // The question is skipped only when every name lies on a local drive.
  int type = 0;
  if (list && !list->empty()) {
    for (const std::string& item : *list) {
      type = PathDriveType(item);
      if (NoConfirmFlagFor(type) == 0) break;
    }
  } else {
    type = PathDriveType(name);
  }
  return DeleteFlags(true, type);
}

namespace {
// The items of a call that names one item, or a list of them.
std::vector<std::string> ItemsOf(const std::string& name, const std::vector<std::string>* list) {
  return list && !list->empty() ? *list : std::vector<std::string>{name};
}

bool ItemExists(const std::string& path) {
  return Platform().ItemAttributes(path) != kNoFileAttributes;
}

// A question about one file: Yes, Yes to all, No, Cancel (or the box closed).
tReplaceAnswer AskAboutFile(const std::string& question, const std::string& file, bool soundOn,
                            const std::string& caption) {
  const int answer = SoundMessageDlg(
      Format(question, {ExtractFileName(file), RemoveBackslash(ExtractFilePath(file))}), mtWarning,
      MsgDlgButtons({mbYes, mbYesToAll, mbNo, mbCancel}), soundOn, 0, caption);
  switch (answer) {
    case mrYes:
      return raReplace;
    case mrYesToAll:
      return raReplaceAll;
    case mrNo:
      return raKeep;
    default:
      return raCancel;
  }
}

// The question the shell of some systems asks before it deletes a read-only file. The file
// list hands its current file by name alone: the question shows its folder too.
tReplaceAnswer AskDeleteReadOnly(const std::string& file, bool soundOn) {
  wchar_t full[4 * MAX_PATH] = {};
  const DWORD size = GetFullPathNameW(Utf8ToWide(file).c_str(), 4 * MAX_PATH, full, nullptr);
  return AskAboutFile("The file '%s' is read-only.\r%s\r\rDo you want to delete it anyway?",
                      size > 0 && size < 4 * MAX_PATH ? WideToUtf8(full) : file, soundOn,
                      "Confirm file delete");
}

// The shell stops at the first item it cannot delete and says nothing: the read-only files are
// asked about, each item left is tried again on its own, and those that stay are named.
void DeleteWhatTheShellLeft(const std::vector<std::string>& items, unsigned flags, bool soundOn) {
  std::vector<std::string> left;
  for (const std::string& item : items)
    if (ItemExists(item)) left.push_back(item);
  const tDeleteRetry retry = PlanDeleteRetry(
      left, [soundOn](const std::string& file) { return AskDeleteReadOnly(file, soundOn); });
  if (retry.Cancelled) return;
  for (const std::string& file : retry.Unlock)
    Platform().SetItemAttributes(file, Platform().ItemAttributes(file) & ~1u);
  std::vector<std::pair<std::string, int>> stayed;
  for (const std::string& item : retry.Items) {
    const int result = ShellFileOperation(item, nullptr, nullptr, flags, kFoDelete);
    // What the user kept, or declined now, stays by the user's choice.
    if (result == 0 || result == ERROR_CANCELLED || !ItemExists(item) ||
        std::find(retry.Kept.begin(), retry.Kept.end(), item) != retry.Kept.end())
      continue;
    stayed.emplace_back(item, result);
  }
  // A read-only file that stayed after all keeps its flag.
  for (const std::string& file : retry.Unlock)
    if (ItemExists(file)) Platform().SetItemAttributes(file, Platform().ItemAttributes(file) | 1u);
  if (!stayed.empty())
    SoundMessageDlg(DeleteRefusalText(stayed), mtError, MsgDlgButtons({mbOK}), soundOn, 0);
}
}  // namespace

bool DeleteFiles(const std::string& name, const std::vector<std::string>* list, bool recycle,
                 bool soundOn) {
  const unsigned flags = DeleteFilesFlags(name, list, recycle);
  const int result = ShellFileOperation(name, list, nullptr, flags, kFoDelete);
  if (result == 0) return true;
  const std::vector<std::string> items = ItemsOf(name, list);
  // A delete for good was confirmed once for all items: the retries ask no more.
  if (result != ERROR_CANCELLED)
    DeleteWhatTheShellLeft(items, recycle ? flags : kFofNoConfirmation, soundOn);
  return std::any_of(items.begin(), items.end(),
                     [](const std::string& item) { return !ItemExists(item); });
}

namespace {
// What an item holds: its own path ("") and every path inside a folder, with the size of each
// file (-1 for a folder). A copy is whole when it holds what its source held.
using tContents = std::vector<std::pair<std::string, int64_t>>;

void AddContents(const std::string& path, const std::string& inside, tContents& contents,
                 int depth) {
  const uint32_t attributes = Platform().ItemAttributes(path);
  if (attributes == kNoFileAttributes) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    contents.emplace_back(inside, FileSizeOf(path));
    return;
  }
  contents.emplace_back(inside, -1);
  // A linked folder is one item: its link, not what it points to.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || depth >= kMaxFolderDepth) return;
  for (const std::string& item : ItemsInFolder(path))
    AddContents(item, inside + "\\" + ExtractFileName(item), contents, depth + 1);
}

tContents ContentsOf(const std::string& path) {
  tContents contents;
  AddContents(path, "", contents, 0);
  std::sort(contents.begin(), contents.end());
  return contents;
}

int64_t BytesOf(const tContents& contents) {
  int64_t bytes = 0;
  for (const auto& [inside, size] : contents) bytes += size > 0 ? size : 0;
  return bytes;
}

// Puts what arrived whole in its target's place: a file there is replaced only now.
bool PlaceItem(const std::string& part, const std::string& target) {
  if ((Platform().ItemAttributes(part) & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return MoveFileW(Utf8ToWide(part).c_str(), Utf8ToWide(target).c_str()) != FALSE;
  return Platform().ReplaceFile(part, target);
}

// Why an item did not arrive whole: it needs more than its target's disk has free once what
// arrived of it is gone.
tMoveRefusalReason WhyNotWhole(const tContents& source, const std::string& target) {
  uint64_t free = 0, total = 0;
  if (Platform().DiskFreeBytes(AddBackslash(ExtractFilePath(target)), free, total) &&
      static_cast<uint64_t>(BytesOf(source)) > free)
    return mrDiskFull;
  return mrNotWhole;
}

// Runs the steps through the shell, each into a free name beside its target, and never takes
// the shell's word for it: each arrival is compared with its source. What arrived whole takes
// its target's place (so a file being replaced stays until its new one is whole); what did not
// is removed, its source left as it was, and goes into failed with why. The shell's result, or
// ERROR_WRITE_FAULT when an item failed.
int CheckedTransfer(const std::vector<tMoveStep>& steps, unsigned flags, unsigned operation,
                    std::vector<tMoveRefusal>& failed) {
  int result = 0;
  size_t at = 0;
  for (const size_t count : TransferRuns(steps)) {
    // An item with no free name beside its target is not handed to the shell at all.
    std::vector<std::string> from, to, parts;
    std::vector<tContents> before;
    for (size_t i = at; i < at + count; ++i) {
      parts.push_back(PartNameFor(steps[i].To, parts, ItemExists));
      before.push_back(ContentsOf(steps[i].From));
      if (parts.back().empty()) continue;
      from.push_back(steps[i].From);
      to.push_back(parts.back());
    }
    int run = 0;
    if (!from.empty()) {
      const std::wstring targets = NulList("", &to);
      run = RunFileOperation(NulList("", &from), &targets, flags | kFofMultiDestFiles, operation);
    }
    if (run != 0) result = run;
    for (size_t i = 0; i < count; ++i) {
      const tMoveStep& step = steps[at + i];
      if (parts[i].empty()) {
        failed.push_back({step.From, step.To, mrNotPlaced});
        continue;
      }
      const bool whole = ContentsOf(parts[i]) == before[i];
      if (whole && PlaceItem(parts[i], step.To)) continue;
      // A moved item that did not arrive whole stays where it was: what arrived of it goes,
      // unless its source went too (then what arrived is all there is).
      const bool sourceWhole = operation != kFoMove || ContentsOf(step.From) == before[i];
      if (whole && operation == kFoMove && !sourceWhole)
        MoveFileW(Utf8ToWide(parts[i]).c_str(), Utf8ToWide(step.From).c_str());
      else if (sourceWhole)
        RemoveTree(parts[i]);
      // Also after a stop: the shell of some systems reports a full disk as one.
      failed.push_back({step.From, step.To, whole ? mrNotPlaced : WhyNotWhole(before[i], step.To)});
    }
    at += count;
    if (run == ERROR_CANCELLED && failed.empty()) break;
  }
  if (result == 0 && !failed.empty()) result = ERROR_WRITE_FAULT;
  return result;
}

// The steps of a copy or move that renames on a collision: into an existing folder each item
// gets its own free target (see CollisionFreeTargets); a destination that is no folder is the
// new name itself.
std::vector<tMoveStep> RenamingSteps(const std::string& name, const std::vector<std::string>* list,
                                     const std::string& destination) {
  const std::vector<std::string> items = ItemsOf(name, list);
  if (!FolderExists(destination)) return {{items.front(), destination}};
  const std::vector<std::string> targets = CollisionFreeTargets(items, destination, ItemExists);
  std::vector<tMoveStep> steps;
  for (size_t i = 0; i < items.size(); ++i) steps.push_back({items[i], targets[i]});
  return steps;
}

// A checked copy or move of the steps; what was left out or failed is named in one message.
bool TransferAndTell(const std::vector<tMoveStep>& steps, std::vector<tMoveRefusal> refused,
                     unsigned flags, unsigned operation, bool soundOn) {
  std::vector<tMoveRefusal> failed;
  const int result = CheckedTransfer(steps, flags, operation, failed);
  refused.insert(refused.end(), failed.begin(), failed.end());
  if (!refused.empty())
    SoundMessageDlg(MoveRefusalText(refused, operation == kFoCopy),
                    failed.empty() ? mtWarning : mtError, MsgDlgButtons({mbOK}), soundOn, 0);
  return result == 0;
}
}  // namespace

void RemoveTree(const std::string& path, int depth) {
  const uint32_t attributes = Platform().ItemAttributes(path);
  if (attributes == kNoFileAttributes) return;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    if (attributes & FILE_ATTRIBUTE_READONLY)
      Platform().SetItemAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    Platform().RemoveFile(path);
    return;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && depth < kMaxFolderDepth)
    for (const std::string& item : ItemsInFolder(path)) RemoveTree(item, depth + 1);
  RemoveDirectoryW(Utf8ToWide(RemoveBackslash(path)).c_str());
}

tReplaceAnswer AskReplace(const std::string& target, bool soundOn) {
  return AskAboutFile(
      "This folder already contains a file called '%s'.\r%s\r\rDo you want to replace it?",
      target, soundOn, "Confirm file overwrite");
}

bool MoveFiles(const std::string& name, const std::vector<std::string>* list,
               const std::string& destination, bool allowUndo, bool soundOn, int* kept) {
  // The shell of some systems replaces files by a move without a question: the program asks.
  const std::vector<std::string> items = ItemsOf(name, list);
  const tMovePlan plan = PlanMove(items, destination, [soundOn](const std::string& target) {
    return AskReplace(target, soundOn);
  });
  if (kept) *kept = plan.Kept;
  if (plan.Cancelled) return false;
  // What the user kept stays out: each other item goes to its own target.
  const bool done =
      TransferAndTell(plan.Steps, plan.Refused, MoveFlags(allowUndo), kFoMove, soundOn);
  // A folder that held only what was moved goes too; one with a kept file stays.
  for (const std::string& folder : plan.LeftFolders) RemoveDirectoryW(Utf8ToWide(folder).c_str());
  return done;
}

bool CopyFiles(const std::string& name, const std::vector<std::string>* list,
               const std::string& destination, bool renameOnCollision, bool soundOn) {
  if (renameOnCollision)
    return TransferAndTell(RenamingSteps(name, list, destination), {}, CopyFlags(true), kFoCopy,
                           soundOn);
  // The shell of some systems copies a file over one it cannot replace whole: the program asks,
  // and each file is replaced only once its copy is whole.
  const std::vector<std::string> items = ItemsOf(name, list);
  const tMovePlan plan = PlanCopy(items, destination, [soundOn](const std::string& target) {
    return AskReplace(target, soundOn);
  });
  if (plan.Cancelled) return false;
  return TransferAndTell(plan.Steps, plan.Refused, CopyFlags(false), kFoCopy, soundOn);
}

bool MoveFileRenaming(const std::string& name, const std::string& destination, bool allowUndo,
                      bool soundOn) {
  return TransferAndTell(RenamingSteps(name, nullptr, destination), {},
                         MoveRenamingFlags(allowUndo), kFoMove, soundOn);
}

bool CopyFileRenaming(const std::string& name, const std::string& destination, bool soundOn) {
  return TransferAndTell(RenamingSteps(name, nullptr, destination), {}, kFofRenameOnCollision,
                         kFoCopy, soundOn);
}

bool CreateShortcut(const std::string& linkFile, const std::string& target,
                    const std::string& description, const std::string& arguments,
                    const std::string& workingFolder, const std::string& iconFile, int iconIndex,
                    int showCommand, unsigned short hotKey) {
  if (linkFile.empty() || target.empty()) return false;
  TComScope com;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return false;
  link->SetPath(Utf8ToWide(target).c_str());
  if (!description.empty()) link->SetDescription(Utf8ToWide(description).c_str());
  if (!arguments.empty()) link->SetArguments(Utf8ToWide(arguments).c_str());
  if (!workingFolder.empty()) link->SetWorkingDirectory(Utf8ToWide(workingFolder).c_str());
  if (!iconFile.empty()) link->SetIconLocation(Utf8ToWide(iconFile).c_str(), iconIndex);
  if (showCommand < 10) link->SetShowCmd(showCommand);
  link->SetHotkey(hotKey);
  bool saved = false;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    std::string name = linkFile.substr(0, linkFile.size() - ExtractFileExt(linkFile).size());
    saved = SUCCEEDED(file->Save(Utf8ToWide(name + ".lnk").c_str(), TRUE));
    file->Release();
  }
  link->Release();
  return saved;
}

std::string GetSpecialFolderPath(int folder) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, folder, &items)) || !items) return {};
  wchar_t path[MAX_PATH] = {};
  bool found = SHGetPathFromIDListW(items, path) != FALSE;
  IMalloc* shellMalloc = nullptr;
  if (SUCCEEDED(SHGetMalloc(&shellMalloc))) {
    shellMalloc->Free(items);
    shellMalloc->Release();
  }
  return found ? WideToUtf8(path) : std::string();
}

void PlayDialogSound(bool soundOn, int messageType) {
  if (!soundOn) return;
  std::string name = DialogSoundName(messageType);
  if (name.empty()) return;
  if (SoundPlayer())
    SoundPlayer()(name);
  else
    sndPlaySoundW(Utf8ToWide(name).c_str(), SND_ASYNC);
}

TDialogSoundPlayer SetDialogSoundPlayer(TDialogSoundPlayer player) {
  TDialogSoundPlayer old = std::move(SoundPlayer());
  SoundPlayer() = std::move(player);
  return old;
}
