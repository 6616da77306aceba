/*
 * Computes the new name of each file under the rename page's settings, checks that a name can be a
 * file name, and runs the rename loop. The loop passes the count of successful renames into the
 * name rule, so that sequence numbers advance only on success. It calls back for each rename and
 * each refusal. RenameRefusalText turns the refused items into one message.
 */
#include "shell/uBatchRename.h"

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uUtil.h"

namespace {

// Any byte up to the space counts as blank, control characters included. The unsigned cast keeps
// bytes of 128 and above, such as UTF-8, from counting as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string TrimBoth(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string TrimLeft(const std::string& text) {
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return text.substr(first);
}

std::string TrimRight(const std::string& text) {
  size_t last = text.size();
  while (last > 0 && IsBlank(text[last - 1])) --last;
  return text.substr(0, last);
}

// Case of the ASCII letters; other characters stay as they are.
std::string ChangeCase(std::string text, bool upper) {
  for (char& c : text) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string WithoutExtension(const std::string& name) {
  return name.substr(0, name.size() - ExtractFileExt(name).size());
}

}  // namespace

// For example, " jpg " becomes ".jpg", and "." becomes empty unless keepDot is set.
std::string NormaliseExtension(const std::string& text, bool keepDot) {
  std::string ext = TrimBoth(text);
  if (ext.empty()) return ext;
  if (ext == ".") return keepDot ? ext : std::string();
  if (ext[0] != '.') ext.insert(ext.begin(), '.');
  return ext;
}

bool BatchNewName(const tBatchRenameParams& p, const std::string& oldName, int renamed,
                  std::string& newName) {
  switch (p.Page) {
    case rpCase:
      // CaseIndex 0 turns the name to uppercase; any other value turns it to lowercase.
      newName = ChangeCase(oldName, p.CaseIndex == 0);
      return true;
    case rpBase: {
      const std::string base = TrimBoth(p.Base);
      if (base.empty()) return false;
      newName = base + ExtractFileExt(oldName);
      return true;
    }
    case rpExtension:
      // An empty or "." extension text removes the old extension entirely.
      newName = WithoutExtension(oldName) + NormaliseExtension(p.Extension, false);
      return true;
    case rpReplace:
      if (p.Find.empty()) return false;
      newName = oldName;
      ReplaceAllText(newName, p.Find, p.Replace);
      return true;
    case rpSequence: {
      // keepDot is set, so "." stays as typed; empty text falls back to the old extension.
      std::string ext = NormaliseExtension(p.SequenceExtension, true);
      if (ext.empty()) ext = ExtractFileExt(oldName);
      const std::string part1 = TrimLeft(p.Part1);
      // Digits is clamped to 1..8 whatever the dialog holds.
      const int digits = p.Digits < 1 ? 1 : (p.Digits > 8 ? 8 : p.Digits);
      // With Part1 "img", 3 digits and number 5, leading zeros give "img005" and no leading zeros
      // give "img  5". An empty Part1 always pads with zeros, so a name never starts with blanks.
      const char* format = part1.empty() || p.LeadingZeros ? "%s%.*d%s%s" : "%s%*d%s%s";
      newName = Format(format, {part1, digits, p.Start + renamed, TrimRight(p.Part2), ext});
      return true;
    }
    default:
      return false;
  }
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32) return false;
    switch (c) {
      case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return false;
      default:
        break;
    }
  }
  const char last = name.back();
  return last != ' ' && last != '.';
}

int RunBatchRename(const tBatchRenameParams& params, const std::vector<std::string>& names,
                   const tRenameFile& rename, const tRenamed& renamed,
                   const tRenameRefused& refused) {
  int count = 0;
  for (const std::string& oldName : names) {
    std::string newName;
    // count is the number of successes so far, so a refused file does not use up a sequence
    // number.
    if (!BatchNewName(params, oldName, count, newName)) continue;
    if (newName == oldName) continue;
    // A name that fails IsPlainFileName never reaches rename and is reported as refused.
    if (!IsPlainFileName(newName) || !rename(oldName, newName)) {
      if (refused) refused(oldName, newName);
      continue;
    }
    ++count;
    if (renamed) renamed(oldName, newName);
  }
  return count;
}

std::string RenameRefusalText(const std::vector<tRenameRefusalItem>& refused) {
  std::string text;
  for (const tRenameRefusalItem& r : refused) {
    std::string why;
    switch (r.Why) {
      case rrNotAName:
        why = Format("'%s' cannot be a file name", {r.NewName});
        break;
      case rrNameTaken:
        why = Format("there is already a file called '%s'", {r.NewName});
        break;
      case rrFailed:
        why = Format("it could not be renamed to '%s'", {r.NewName});
        break;
    }
    // Lines are joined by "\r", with no separator after the last.
    if (!text.empty()) text += "\r";
    text += Format("'%s' was not renamed: %s.", {r.OldName, why});
  }
  return text;
}
