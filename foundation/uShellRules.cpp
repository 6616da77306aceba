#include "foundation/uShellRules.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"

std::string ShellErrorText(intptr_t code) {
  if (code > 32) return {};
  static const struct {
    intptr_t code;
    const char* name;
  } kNames[] = {
      {2, "ERROR_FILE_NOT_FOUND"},
      {3, "ERROR_PATH_NOT_FOUND"},
      {11, "ERROR_BAD_FORMAT"},
      {5, "SE_ERR_ACCESSDENIED"},
      {27, "SE_ERR_ASSOCINCOMPLETE"},
      {30, "SE_ERR_DDEBUSY"},
      {29, "SE_ERR_DDEFAIL"},
      {28, "SE_ERR_DDETIMEOUT"},
      {32, "SE_ERR_DLLNOTFOUND"},
      {31, "SE_ERR_NOASSOC"},
      {8, "SE_ERR_OOM"},
      {26, "SE_ERR_SHARE"},
  };
  for (const auto& n : kNames)
    if (n.code == code) return n.name;
  return "Undefined error";
}

std::string DialogSoundName(int messageType) {
  static const char* const kSounds[] = {"SystemExclamation", "SystemHand", "SystemAsterisk",
                                        "SystemQuestion"};
  if (messageType < 0 || messageType > 3) return {};
  return kSounds[messageType];
}

unsigned NoConfirmFlagFor(int driveType) {
  return driveType == 3 || driveType == 6 ? kFofNoConfirmation : 0u;
}

unsigned DeleteFlags(bool recycle, int driveType) {
  return recycle ? kFofAllowUndo | NoConfirmFlagFor(driveType) : 0u;
}

unsigned MoveFlags(bool allowUndo) { return allowUndo ? kFofAllowUndo : 0u; }

unsigned CopyFlags(bool renameOnCollision) {
  return renameOnCollision ? kFofRenameOnCollision : 0u;
}

unsigned MoveRenamingFlags(bool allowUndo) {
  return kFofRenameOnCollision | (allowUndo ? kFofAllowUndo : 0u);
}

std::string PathVolumeRoot(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '/', '\\');
  // "\\?\X:\..." and "\\?\UNC\server\share\..." are the long forms of the two kinds.
  if (p.compare(0, 4, "\\\\?\\") == 0 || p.compare(0, 4, "\\\\.\\") == 0) {
    p.erase(0, 4);
    if (p.size() >= 4 && (p.compare(0, 4, "UNC\\") == 0 || p.compare(0, 4, "unc\\") == 0))
      p.replace(0, 3, "\\");
  }
  if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])))
    return p.substr(0, 2) + "\\";
  if (p.compare(0, 2, "\\\\") != 0) return {};
  // A network root needs a server and a share.
  const size_t server = p.find('\\', 2);
  if (server == std::string::npos || server == 2) return {};
  const size_t share = p.find('\\', server + 1);
  const std::string root = p.substr(0, share);
  return root.size() > server + 1 ? root + "\\" : std::string();
}

std::vector<std::string> CollisionFreeTargets(const std::vector<std::string>& items,
                                              const std::string& destination,
                                              const std::function<bool(const std::string&)>& taken) {
  std::vector<std::string> targets, given;
  auto inUse = [&](const std::string& name) {
    for (const std::string& g : given)
      if (Platform().CompareTextLocale(g, name) == 0) return true;
    return taken(JoinPath(destination, name));
  };
  for (const std::string& item : items) {
    const std::string name = ExtractFileName(RemoveBackslash(item));
    std::string target = name;
    for (int n = 1; inUse(target); ++n)
      target = n == 1 ? "Copy of " + name : Format("Copy (%d) of %s", {n, name});
    given.push_back(target);
    targets.push_back(JoinPath(destination, target));
  }
  return targets;
}

namespace {
constexpr uint32_t kFaDirectory = 16, kFaReparsePoint = 1024;
// Deeper than any path the shell takes; only a folder that links back into itself goes on.
constexpr int kMaxMergeDepth = 128;

bool IsFolder(uint32_t attributes) {
  return attributes != kNoFileAttributes && (attributes & kFaDirectory) != 0;
}

bool SamePath(const std::string& a, const std::string& b) {
  return Platform().CompareTextLocale(RemoveBackslash(a), RemoveBackslash(b)) == 0;
}

// The items of a folder, full names.
std::vector<std::string> FolderItems(const std::string& folder) {
  std::vector<tFoundItem> found;
  Platform().FindItems(JoinPath(folder, "*"), found);
  std::vector<std::string> items;
  for (const tFoundItem& f : found)
    if (f.Name != "." && f.Name != "..") items.push_back(JoinPath(folder, f.Name));
  return items;
}

class tMovePlanner {
 public:
  tMovePlanner(const std::function<tReplaceAnswer(const std::string&)>& ask) : ask_(ask) {}

  // Asks about every file the move of one item would replace.
  void Ask(const std::string& from, const std::string& to, int depth) {
    if (plan.Cancelled || SamePath(from, to)) return;
    const uint32_t source = Platform().ItemAttributes(from);
    const uint32_t target = Platform().ItemAttributes(to);
    if (source == kNoFileAttributes || target == kNoFileAttributes) return;
    // A file against a folder replaces nothing: the shell refuses.
    if (IsFolder(source) != IsFolder(target)) return;
    meets_ = true;
    if (Merges(source, target, depth)) {
      for (const std::string& item : FolderItems(from))
        Ask(item, JoinPath(to, ExtractFileName(item)), depth + 1);
      return;
    }
    const tReplaceAnswer answer = all_ ? raReplace : ask_(to);
    if (answer == raReplaceAll) all_ = true;
    if (answer == raKeep) {
      kept_.insert(from);
      ++plan.Kept;
    }
    if (answer == raCancel) plan.Cancelled = true;
  }

  // The steps that move all but the kept files: folders that merge are taken apart down to
  // what is free or let go at the target.
  void Build(const std::string& from, const std::string& to, int depth) {
    // An item already at its target stays as it is.
    if (kept_.count(from) || SamePath(from, to)) return;
    if (Merges(Platform().ItemAttributes(from), Platform().ItemAttributes(to), depth)) {
      for (const std::string& item : FolderItems(from))
        Build(item, JoinPath(to, ExtractFileName(item)), depth + 1);
      plan.LeftFolders.push_back(from);
      return;
    }
    plan.Steps.push_back({from, to});
  }

  // Where nothing meets an item of its name the move goes as it was given. Otherwise it goes
  // item by item, each to its own target: the shell of some systems moves nothing of a list
  // with a file to replace, and leaves a folder that meets one of its name where it is.
  bool AsGiven() const { return !meets_; }
  tMovePlan plan;

 private:
  // A folder moved onto a folder of its name: their files meet (a linked folder is one item).
  static bool Merges(uint32_t source, uint32_t target, int depth) {
    return IsFolder(source) && IsFolder(target) && (source & kFaReparsePoint) == 0 &&
           depth < kMaxMergeDepth;
  }
  const std::function<tReplaceAnswer(const std::string&)>& ask_;
  std::set<std::string> kept_;
  bool all_ = false, meets_ = false;
};
}  // namespace

tMovePlan PlanMove(const std::vector<std::string>& items, const std::string& destination,
                   const std::function<tReplaceAnswer(const std::string& target)>& ask) {
  // Into a folder each item keeps its name; one item may also be moved to a new name.
  const bool intoFolder = IsFolder(Platform().ItemAttributes(destination));
  std::vector<tMoveStep> moves;
  for (const std::string& item : items) {
    const std::string name = ExtractFileName(RemoveBackslash(item));
    if (intoFolder && !name.empty())
      moves.push_back({item, JoinPath(destination, name)});
    else if (!intoFolder && items.size() == 1)
      moves.push_back({item, destination});
  }
  tMovePlanner planner(ask);
  for (const tMoveStep& m : moves) planner.Ask(m.From, m.To, 0);
  if (planner.plan.Cancelled || planner.AsGiven()) return planner.plan;
  planner.plan.AsGiven = false;
  for (const tMoveStep& m : moves) planner.Build(m.From, m.To, 0);
  return planner.plan;
}
