#include "foundation/uRename.h"

#include <vector>

#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"

namespace {
// Whether the folder holds another item whose name differs from the item's in case alone, as a
// folder of a disk that tells case apart may (a Linux folder under Wine).
bool NameSharedInAnotherCase(const std::string& path) {
  std::vector<tFoundItem> items;
  if (!Platform().FindItems(ExtractFilePath(path) + "*", items)) return false;
  const std::string name = ExtractFileName(path);
  int holders = 0;
  for (const tFoundItem& item : items)
    if (Platform().CompareTextLocale(item.Name, name) == 0) ++holders;
  return holders > 1;
}
}  // namespace

bool RenameOnDisk(const std::string& from, const std::string& to, const tMoveItem& move,
                  std::string& stored) {
  stored.clear();
  bool moved = false;
  if (from != to && Platform().CompareTextLocale(from, to) == 0) {
    // With a second item of the name in another case, a disk that finds names whatever their
    // case takes both the new name and, once the item has left it, the old one as that other
    // item's: the item could neither arrive nor come back. Such a name counts as taken.
    if (NameSharedInAnotherCase(from)) return false;
    std::string between;
    for (int n = 1; n <= kMaxFreeNameTries && between.empty(); ++n) {
      const std::string candidate = from + ".~" + std::to_string(n);
      if (Platform().ItemAttributes(candidate) == kNoFileAttributes) between = candidate;
    }
    if (between.empty() || !move(from, between)) return false;
    moved = move(between, to);
    if (!moved) move(between, from);
  } else {
    moved = move(from, to);
  }
  std::vector<tFoundItem> items;
  if (!moved || !Platform().FindItems(to, items) || items.empty()) return false;
  stored = items.front().Name;
  return stored != ExtractFileName(from);
}
