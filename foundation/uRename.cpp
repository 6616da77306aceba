#include "foundation/uRename.h"

#include <vector>

#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"

bool RenameOnDisk(const std::string& from, const std::string& to, const tMoveItem& move,
                  std::string& stored) {
  stored.clear();
  bool moved = false;
  if (from != to && Platform().CompareTextLocale(from, to) == 0) {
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
