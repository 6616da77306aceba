#include "shell/uInstall.h"

#include <algorithm>

#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uRegistry.h"
#include "online/uGuide.h"
#include "resources/uResStrings.h"
#include "thumbnails/uThumbnails.h"

std::string InstallFolder;

namespace {
std::string installFileName;
}  // namespace

void SetInstallFolder(const std::string& folder, const std::string& programName) {
  InstallFolder = RemoveBackslash(folder);
  installFileName = programName;
}

std::string GetInstallFolder() {
  if (!InstallFolder.empty()) return InstallFolder;
  return WindowsDrive() + "Program Files" + "\\" + LoadResString(sProgramName);
}

std::string InstalledProgramFile() {
  const std::string name = InstallFolder.empty() || installFileName.empty()
                               ? LoadResString(sProgramName) + ".Exe"
                               : installFileName;
  return GetInstallFolder() + "\\" + name;
}

const tShortcutInfo Shortcuts[kShortcutKinds] = {
    {0, ".lnk", 1, ""},                       // desktop
    {11, ".lnk", 1, ""},                      // Start menu
    {7, " (task tray).lnk", 7, "/tasktray"},  // Startup, as a tray icon
    {7, ".lnk", 7, ""},                       // Startup, on the task bar
    {-1, ".lnk", 1, ""},                      // Quick Launch
};

std::string ShortcutFileIn(const std::string& folder, TShortcutKind kind) {
  if (folder.empty()) return std::string();
  return AddBackslash(folder) + LoadResString(sProgramName) + Shortcuts[kind].Suffix;
}

std::string RegisteredInstallFolder() {
  std::string folder = RegReadValue(
      tRegRoot::LocalMachine, VersionKey(LoadResString(sProgramName), LoadResString(sVersionText)),
      "installed to");
  return folder == kRegNone ? std::string() : folder;
}

bool IsInstalledFolder(const std::string& folder) {
  std::string registered = RemoveBackslash(RegisteredInstallFolder());
  std::string mine = RemoveBackslash(folder);
  return !registered.empty() && !mine.empty() &&
         Platform().CompareTextLocale(registered, mine) == 0;
}

namespace {

// The screen saver program as it is built, should the install folder hold it too.
constexpr char kSaverProgramName[] = "Tavis32_ss.scr";

bool SameName(const std::string& a, const std::string& b) {
  return Platform().CompareTextLocale(a, b) == 0;
}

// "Script 00007.ini": a slide show script's lines, beside the settings.
bool IsScriptFileName(const std::string& name) {
  const std::string head = "Script ", tail = ".ini";
  if (name.size() != head.size() + 5 + tail.size()) return false;
  for (size_t i = head.size(); i < head.size() + 5; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return SameName(name.substr(0, head.size()), head) &&
         SameName(name.substr(head.size() + 5), tail);
}

// The names of a thumbnail database's files (index, data, labels, gallery, omitted folders and
// the pack's marker).
void AddDatabaseNames(const std::string& baseName, std::vector<std::string>& names) {
  for (const char* extension : {".th0", ".th1", ".th2", ".th3", ".th4", ".thp"})
    names.push_back(ExtractFileName(ThumbnailFileName(baseName, extension)));
}

// "D" for each file directly in the folder that the test names as ours (no subfolders, no
// volume labels), then "R" for the folder, which the uninstaller leaves while it holds anything.
void ListFolder(const std::string& folder, const std::function<bool(const std::string&)>& ours,
                std::vector<std::string>& lines) {
  std::vector<tFoundItem> items;
  Platform().FindItems(AddBackslash(folder) + "*.*", items);
  for (const tFoundItem& item : items)
    if (!(item.Attributes & (8 | 16)) && ours(item.Name))
      lines.push_back("D" + AddBackslash(folder) + item.Name);
  lines.push_back("R" + folder);
}

// The guide's own files in its folder, as the index that the guide update keeps there names them
// (a name that would leave the folder never counts), then the index itself, then the subfolders
// they lie in, deepest first. Nothing when the index cannot be read.
void ListGuideIndexFiles(const std::string& doc, std::vector<std::string>& lines) {
  const std::string indexName = LoadResString(sGuideIndexName);
  std::vector<std::string> indexLines;
  if (!LoadGuideIndex(doc + "\\" + indexName, indexLines)) return;
  std::vector<std::vector<std::string>> folders;
  for (const std::string& name : GuideIndexNames(indexLines)) {
    std::vector<std::string> segments;
    for (size_t start = 0; start <= name.size();) {
      size_t end = name.find_first_of("\\/", start);
      if (end == std::string::npos) end = name.size();
      const std::string segment = name.substr(start, end - start);
      if (!segment.empty() && segment != ".") segments.push_back(segment);
      start = end + 1;
    }
    std::string path = doc;
    for (size_t i = 0; i < segments.size(); ++i) {
      path += "\\" + segments[i];
      if (i + 1 < segments.size()) folders.emplace_back(segments.begin(), segments.begin() + i + 1);
    }
    lines.push_back("D" + path);
  }
  lines.push_back("D" + doc + "\\" + indexName);
  std::stable_sort(folders.begin(), folders.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::vector<std::string> removed;
  for (const std::vector<std::string>& segments : folders) {
    std::string path = doc;
    for (const std::string& segment : segments) path += "\\" + segment;
    if (std::none_of(removed.begin(), removed.end(),
                     [&path](const std::string& r) { return SameName(r, path); })) {
      removed.push_back(path);
      lines.push_back("R" + path);
    }
  }
}

bool SameLineText(const std::string& line, const std::string& text) {
  size_t b = line.find_first_not_of(" \t");
  size_t e = line.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  return Platform().CompareTextLocale(line.substr(b, e - b + 1), text) == 0;
}

}  // namespace

std::vector<std::string> UninstallList(const std::string& windowsFolder,
                                       const std::string& installFolder,
                                       const std::string& programFile,
                                       const std::string& thumbnailBase) {
  const std::string name = LoadResString(sProgramName);
  const std::string folder = RemoveBackslash(installFolder);
  std::vector<std::string> bases{name};
  if (!programFile.empty()) {
    const std::string own = ExtractFileName(programFile);
    bases.push_back(own.substr(0, own.size() - ExtractFileExt(own).size()));
  }
  std::vector<std::string> names{"uninstall.exe", kSaverProgramName, kVersionDocumentName};
  for (const std::string& base : bases) {
    // The help file and the index the help system builds beside it.
    for (const char* extension : {".exe", ".ini", ".hlp", ".gid"})
      names.push_back(base + extension);
    AddDatabaseNames(base + ".thm", names);
  }
  // A database the settings moved elsewhere is the user's place: only one in this folder goes.
  if (!thumbnailBase.empty() && SamePath(ExtractFilePath(thumbnailBase), folder))
    AddDatabaseNames(thumbnailBase, names);
  const auto ours = [&names](const std::string& item) {
    return IsScriptFileName(item) ||
           std::any_of(names.begin(), names.end(),
                       [&item](const std::string& n) { return SameName(n, item); });
  };
  std::vector<std::string> lines;
  lines.push_back("D" + AddBackslash(windowsFolder) + name + ".scr");
  // The guide's folder: its start document, and the other pages its kept index names.
  const std::string doc = folder + "\\Doc";
  const size_t docStart = lines.size();
  std::vector<std::string> guide;
  ListGuideIndexFiles(doc, guide);
  ListFolder(
      doc, [](const std::string& item) { return SameName(item, kGuideStartName); }, lines);
  lines.insert(lines.end() - 1, guide.begin(), guide.end());
  // A page the index names and the start document both: once is enough.
  for (size_t i = docStart + 1; i < lines.size(); ++i)
    for (size_t j = docStart; j < i; ++j)
      if (SameName(lines[i], lines[j])) {
        lines.erase(lines.begin() + static_cast<ptrdiff_t>(i--));
        break;
      }
  ListFolder(folder, ours, lines);
  return lines;
}

std::string WininitWithRename(const std::string& text, const std::string& path) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
  }
  const std::string entry = "NUL=" + path;
  bool added = false;
  for (size_t i = 0; i < lines.size() && !added; ++i) {
    if (SameLineText(lines[i], "[Rename]")) {
      lines.insert(lines.begin() + static_cast<ptrdiff_t>(i) + 1, entry);
      added = true;
    }
  }
  if (!added) {
    lines.push_back("[Rename]");
    lines.push_back(entry);
  }
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

bool AddWininitRename(const std::string& wininitFile, const std::string& path) {
  std::string text;
  if (Platform().ItemAttributes(wininitFile) != kNoFileAttributes) {
    auto in = TFileStream::Open(wininitFile, TFileStream::fmOpenRead);
    // Renames the system still has to do must not be lost to a file read in part.
    if (!in || !ReadWholeStream(*in, text)) return false;
  }
  const std::string newFile = Format("%s.%u.new", {wininitFile, Platform().ProcessId()});
  if (!SaveStringToFile(WininitWithRename(text, path), newFile) ||
      !Platform().ReplaceFile(newFile, wininitFile)) {
    Platform().RemoveFile(newFile);
    return false;
  }
  return true;
}

std::string PrepareUninstall(const tUninstallFolders& folders,
                             const std::function<void()>& removeShortcuts) {
  const std::string name = LoadResString(sProgramName);
  const std::string program = RemoveBackslash(folders.Install) + "\\" + name + ".Exe";
  uint32_t associated = 0;
  RegisterFileAssociations(program, true, associated, 0);
  RegisterFileAssociations(program, false, associated, 0);
  for (int event = sSoundBadFile; event <= sSoundEndOfSlides; ++event)
    RegisterSoundEvent(LoadResString(event), "");
  if (removeShortcuts) removeShortcuts();
  RemoveInstallEntries(name, LoadResString(sVersionText));

  CreateDirectoryPath(RemoveBackslash(folders.Temp));
  const std::string copy = AddBackslash(folders.Temp) + "uninstal.exe";
  bool copied =
      CopyFileFromStart(AddBackslash(folders.Install) + "uninstall.exe", copy, nullptr) == kCopyOK;
  std::string list;
  for (const std::string& line :
       UninstallList(folders.Windows, folders.Install, folders.Program, folders.Thumbnails))
    list += line + "\r\n";
  SaveStringToFile(list, AddBackslash(folders.Temp) + "uninstal.txt");
  AddWininitRename(AddBackslash(folders.Windows) + "WININIT.INI", copy);
  return copied ? copy : std::string();
}

std::string UninstallerCommandLine(const std::string& uninstaller, uint32_t processId) {
  return Format("%s %d", {uninstaller, processId});
}
