/*
 * Decides where a script is saved and moves entries between and within string lists, apart from
 * any window.
 */
#include "thumbnails/uScriptEditor.h"

#include "foundation/uFormat.h"

tScriptSaveTarget ScriptSaveTarget(int loadedNumber, const std::string& loadedTitle,
                                   const std::string& title, bool linesChanged) {
  tScriptSaveTarget target;
  // No script loaded or a changed title: the default target, a new script with nothing replaced.
  if (loadedNumber <= 0 || title != loadedTitle) return target;
  target.Number = loadedNumber;
  target.Replaced = loadedNumber;
  target.AskReplace = linesChanged;
  return target;
}

void MoveSelected(std::vector<std::string>& from, std::vector<bool>& selected,
                  std::vector<std::string>& to) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < from.size(); ++i) {
    // Entries beyond the selection flags count as unselected; moved and kept entries keep their
    // order.
    if (i < selected.size() && selected[i])
      to.push_back(std::move(from[i]));
    else
      kept.push_back(std::move(from[i]));
  }
  from.swap(kept);
  selected.assign(from.size(), false);
}

void MoveWithin(std::vector<std::string>& list, size_t from, size_t to) {
  if (from >= list.size()) return;
  std::string entry = std::move(list[from]);
  // The entry is removed before `to` is used, so `to` indexes the shortened list: {1,2,3,4} from 0
  // to 2 gives {2,3,1,4}.
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  if (to > list.size()) to = list.size();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(entry));
}

bool ShuffleScript(std::vector<std::string>& lines, const tShuffler::tClock& clock) {
  // Fewer than 6 lines never reach ShuffleList.
  return lines.size() >= 6 && ShuffleList(lines, clock);
}

std::vector<std::string> OfferedFiles(const std::vector<std::string>& list) {
  std::vector<std::string> files;
  // Entry 0 is prepended as it stands, so it must end with a separator.
  for (size_t i = 1; i < list.size(); ++i) files.push_back(Format("%s%s", {list[0], list[i]}));
  return files;
}
