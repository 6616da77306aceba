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

std::vector<std::string> ItemsInFolder(const std::string& folder) {
  std::vector<tFoundItem> found;
  Platform().FindItems(JoinPath(folder, "*"), found);
  std::vector<std::string> items;
  for (const tFoundItem& f : found)
    if (f.Name != "." && f.Name != "..") items.push_back(JoinPath(folder, f.Name));
  return items;
}

namespace {
constexpr uint32_t kFaDirectory = 16, kFaReparsePoint = 1024;

bool IsFolder(uint32_t attributes) {
  return attributes != kNoFileAttributes && (attributes & kFaDirectory) != 0;
}

bool SameItem(const std::string& a, const std::string& b) {
  return Platform().CompareTextLocale(RemoveBackslash(a), RemoveBackslash(b)) == 0;
}

// What a path names below a folder ("" for the folder itself); false when it lies elsewhere.
bool Below(const std::string& path, const std::string& folder, std::string& rest) {
  const std::string f = RemoveBackslash(folder), p = RemoveBackslash(path);
  if (p.size() < f.size() || Platform().CompareTextLocale(p.substr(0, f.size()), f) != 0)
    return false;
  if (p.size() == f.size()) {
    rest.clear();
    return true;
  }
  if (p[f.size()] != '\\' && p[f.size()] != '/') return false;
  rest = p.substr(f.size());
  return true;
}

class tMovePlanner {
 public:
  tMovePlanner(const std::function<tReplaceAnswer(const std::string&)>& ask) : ask_(ask) {}

  // Asks about every file the move of one item would replace, and lays down the steps that
  // move all but the kept and refused ones: folders that merge are taken apart down to what is
  // free or let go at the target.
  void Plan(const std::string& from, const std::string& to, int depth) {
    // An item already at its target stays as it is.
    if (plan.Cancelled || SameItem(from, to)) return;
    const uint32_t source = Platform().ItemAttributes(from);
    if (source == kNoFileAttributes) return;
    std::string rest;
    if (IsFolder(source) && Below(to, from, rest)) return Refuse(from, to, mrIntoItself);
    const uint32_t target = TargetAttributes(to);
    if (target == kNoFileAttributes) return Place(from, to);
    meets_ = true;
    if (IsFolder(source) != IsFolder(target))
      return Refuse(from, to, IsFolder(target) ? mrFolderThere : mrFileThere);
    if (Merges(source, target, depth)) {
      for (const std::string& item : ItemsInFolder(from))
        Plan(item, JoinPath(to, ExtractFileName(item)), depth + 1);
      plan.LeftFolders.push_back(from);
      return;
    }
    const tReplaceAnswer answer = all_ ? raReplace : ask_(to);
    if (answer == raReplaceAll) all_ = true;
    if (answer == raCancel) {
      plan.Cancelled = true;
    } else if (answer == raKeep) {
      ++plan.Kept;
    } else {
      Place(from, to);
    }
  }

  // Where nothing meets an item of its name the move goes as it was given. Otherwise it goes
  // item by item, each to its own target: the shell of some systems moves nothing of a list
  // with a file to replace (or one it refuses), and leaves a folder that meets one of its name
  // where it is.
  bool AsGiven() const { return !meets_; }
  void Meets() { meets_ = true; }
  tMovePlan plan;

 private:
  // A folder moved onto a folder of its name: their files meet (a linked folder is one item).
  static bool Merges(uint32_t source, uint32_t target, int depth) {
    return IsFolder(source) && IsFolder(target) && (source & kFaReparsePoint) == 0 &&
           depth < kMaxFolderDepth;
  }
  // What is at a target once the steps before it have run: what an earlier step brings there
  // (or into a folder it brings), else what is on the disk.
  uint32_t TargetAttributes(const std::string& to) const {
    std::string rest;
    for (auto step = plan.Steps.rbegin(); step != plan.Steps.rend(); ++step)
      if (Below(to, step->To, rest)) return Platform().ItemAttributes(step->From + rest);
    return Platform().ItemAttributes(to);
  }
  void Place(const std::string& from, const std::string& to) { plan.Steps.push_back({from, to}); }
  void Refuse(const std::string& from, const std::string& to, tMoveRefusalReason why) {
    plan.Refused.push_back({from, to, why});
    meets_ = true;
  }
  const std::function<tReplaceAnswer(const std::string&)>& ask_;
  bool all_ = false, meets_ = false;
};
}  // namespace

namespace {
tMovePlan PlanTransfer(const std::vector<std::string>& items, const std::string& destination,
                       const std::function<tReplaceAnswer(const std::string& target)>& ask) {
  // Into a folder each item keeps its name; one item may also go to a new name.
  const bool intoFolder = IsFolder(Platform().ItemAttributes(destination));
  // One item listed twice (two masks that find one file) goes once.
  std::vector<std::string> once;
  for (const std::string& item : items)
    if (std::none_of(once.begin(), once.end(),
                     [&](const std::string& o) { return SameItem(o, item); }))
      once.push_back(item);
  tMovePlanner planner(ask);
  if (once.size() < items.size()) planner.Meets();
  for (const std::string& item : once) {
    const std::string name = ExtractFileName(RemoveBackslash(item));
    if (intoFolder && !name.empty())
      planner.Plan(item, JoinPath(destination, name), 0);
    else if (!intoFolder && once.size() == 1)
      planner.Plan(item, destination, 0);
  }
  tMovePlan plan = std::move(planner.plan);
  plan.AsGiven = plan.Cancelled || planner.AsGiven();
  if (plan.Cancelled) {
    plan.Steps.clear();
    plan.LeftFolders.clear();
    plan.Refused.clear();
  }
  return plan;
}
}  // namespace

tMovePlan PlanMove(const std::vector<std::string>& items, const std::string& destination,
                   const std::function<tReplaceAnswer(const std::string& target)>& ask) {
  return PlanTransfer(items, destination, ask);
}

tMovePlan PlanCopy(const std::vector<std::string>& items, const std::string& destination,
                   const std::function<tReplaceAnswer(const std::string& target)>& ask) {
  tMovePlan plan = PlanTransfer(items, destination, ask);
  // A copy leaves its sources where they are.
  plan.LeftFolders.clear();
  return plan;
}

std::string MoveRefusalText(const std::vector<tMoveRefusal>& refused, bool copy) {
  const char* const done = copy ? "copied" : "moved";
  std::string text;
  for (const tMoveRefusal& r : refused) {
    const std::string there = RemoveBackslash(ExtractFilePath(r.Target));
    std::string why;
    switch (r.Why) {
      case mrFolderThere:
        why = Format("there is a folder of this name in %s", {there});
        break;
      case mrFileThere:
        why = Format("there is a file of this name in %s", {there});
        break;
      case mrIntoItself:
        why = Format("a folder cannot be %s into itself or into a folder inside it", {done});
        break;
      case mrDiskFull: {
        const std::string root = PathVolumeRoot(r.Target);
        why = Format("the disk %s is full", {root.empty() ? there : root});
        break;
      }
      case mrNotWhole:
        why = Format("it did not arrive whole in %s", {there});
        break;
      case mrNotPlaced:
        why = Format("it could not take the place of the item of its name in %s", {there});
        break;
    }
    if (!text.empty()) text += "\r";
    text += Format("'%s' was not %s: %s.", {ExtractFileName(RemoveBackslash(r.Item)), done, why});
  }
  return text;
}

std::vector<size_t> TransferRuns(const std::vector<tMoveStep>& steps) {
  std::vector<size_t> runs;
  size_t begin = 0;
  std::string rest;
  for (size_t i = 0; i < steps.size(); ++i) {
    for (size_t j = begin; j < i; ++j)
      if (Below(steps[i].To, steps[j].To, rest)) {
        runs.push_back(i - begin);
        begin = i;
        break;
      }
  }
  if (begin < steps.size()) runs.push_back(steps.size() - begin);
  return runs;
}

std::string PartNameFor(const std::string& target, const std::vector<std::string>& given,
                        const std::function<bool(const std::string&)>& taken) {
  const std::string bare = RemoveBackslash(target);
  for (int n = 1; n <= kMaxFreeNameTries; ++n) {
    const std::string part = n == 1 ? bare + ".part" : Format("%s (%d).part", {bare, n});
    const bool used = std::any_of(given.begin(), given.end(), [&](const std::string& g) {
      return Platform().CompareTextLocale(g, part) == 0;
    });
    if (!used && !taken(part)) return part;
  }
  return {};
}

namespace {
constexpr uint32_t kFaReadOnly = 1;

class tDeleteRetryPlanner {
 public:
  explicit tDeleteRetryPlanner(const std::function<tReplaceAnswer(const std::string&)>& ask)
      : ask_(ask) {}

  // False when a read-only file in the item is kept (or the user stopped).
  bool LetGo(const std::string& item, int depth) {
    const uint32_t attributes = Platform().ItemAttributes(item);
    if (attributes == kNoFileAttributes) return true;
    if (IsFolder(attributes)) {
      // A linked folder goes as one item: its link, not what it points to.
      if ((attributes & kFaReparsePoint) != 0 || depth >= kMaxFolderDepth) return true;
      bool all = true;
      for (const std::string& inside : ItemsInFolder(item)) {
        if (!LetGo(inside, depth + 1)) all = false;
        if (retry.Cancelled) return false;
      }
      if (!all) retry.Kept.push_back(item);
      return all;
    }
    if ((attributes & kFaReadOnly) == 0) return true;
    const tReplaceAnswer answer = all_ ? raReplace : ask_(item);
    if (answer == raReplaceAll) all_ = true;
    if (answer == raCancel) retry.Cancelled = true;
    if (answer == raCancel || answer == raKeep) {
      retry.Kept.push_back(item);
      return false;
    }
    retry.Unlock.push_back(item);
    return true;
  }
  tDeleteRetry retry;

 private:
  const std::function<tReplaceAnswer(const std::string&)>& ask_;
  bool all_ = false;
};
}  // namespace

tDeleteRetry PlanDeleteRetry(const std::vector<std::string>& left,
                             const std::function<tReplaceAnswer(const std::string& file)>& ask) {
  tDeleteRetryPlanner planner(ask);
  for (const std::string& item : left) {
    const bool all = planner.LetGo(item, 0);
    if (planner.retry.Cancelled) {
      tDeleteRetry stopped;
      stopped.Cancelled = true;
      return stopped;
    }
    // A folder with a kept file still goes in part: all but that file.
    if (all || IsFolder(Platform().ItemAttributes(item))) planner.retry.Items.push_back(item);
  }
  return planner.retry;
}

std::string DeleteRefusalText(const std::vector<std::pair<std::string, int>>& stayed) {
  std::string text;
  for (const auto& [item, code] : stayed) {
    std::string why;
    switch (code) {
      case 5:  // access denied
        why = "access is denied";
        break;
      case 19:  // write protected
        why = "the disk is write-protected";
        break;
      case 32:  // sharing violation
      case 33:  // lock violation
        why = "it is in use by another program";
        break;
      case 145:  // folder not empty
        why = "something in it could not be deleted";
        break;
      default:
        why = Format("error %d", {code});
    }
    if (!text.empty()) text += "\r";
    text += Format("'%s' was not deleted: %s.", {ExtractFileName(RemoveBackslash(item)), why});
  }
  return text;
}
