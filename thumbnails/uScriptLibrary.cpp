/*
 * Keeps a library of numbered slide show scripts. Each script's settings sit in the program INI
 * under "Scripts" as keys suffixed by its number, and its lines sit in a per-script INI file
 * beside it. A number is free when its title is missing or equals kFreeScriptTitle, and the
 * "Count" key of used numbers lets smList stop scanning early. WriteScript writes the lines to a
 * temporary file, swaps it in, then stores the settings. If a step fails it undoes the earlier
 * ones, so the lines and settings change together or not at all.
 */
#include "thumbnails/uScriptLibrary.h"

#include <algorithm>

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uIniFile.h"
#include "foundation/uNewFile.h"
#include "foundation/uPlatform.h"
#include "foundation/uReadOnly.h"

namespace {

constexpr const char* kSection = "Scripts";

// Builds the numbered key, e.g. Key("Title", 3) gives "Title 3".
std::string Key(const char* name, int n) { return Format("%s %d", {name, n}); }

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  // Only spaces and tabs are stripped; an all-blank text gives "".
  return text.substr(first, last - first + 1);
}

// With withTitle false, Title and Hidden keep whatever the caller had (smReadForShow); missing
// keys read as the defaults given here.
void ReadSettings(const TIniFile& ini, int n, bool withTitle, tScriptSettings& s) {
  if (withTitle) {
    s.Title = ini.ReadString(kSection, Key("Title", n), "?");
    s.Hidden = ini.ReadBool(kSection, Key("Hidden", n), false);
  }
  s.OriginalSize = ini.ReadBool(kSection, Key("Original size", n), true);
  s.Delay = ini.ReadInteger(kSection, Key("Delay", n), 20);
  s.Color = IniTextToColor(ini.ReadString(kSection, Key("Color", n), "000000"));
  s.Wallpaper = ini.ReadBool(kSection, Key("Wallpaper", n), false);
  s.Paper = ini.ReadString(kSection, Key("Paper", n), "");
}

// Every key is written, so freeing a number with default settings also resets its delay, colour
// and the rest.
void WriteSettings(TIniFile& ini, int n, const tScriptSettings& s) {
  ini.WriteString(kSection, Key("Title", n), s.Title);
  ini.WriteBool(kSection, Key("Hidden", n), s.Hidden);
  ini.WriteBool(kSection, Key("Original size", n), s.OriginalSize);
  ini.WriteInteger(kSection, Key("Delay", n), s.Delay);
  ini.WriteString(kSection, Key("Color", n), ColorToIniText(s.Color));
  ini.WriteBool(kSection, Key("Wallpaper", n), s.Wallpaper);
  ini.WriteString(kSection, Key("Paper", n), s.Paper);
}

std::vector<std::string> ReadLines(const TIniFile& file, const std::string& section) {
  std::vector<std::string> lines;
  for (int i = 1;; ++i) {
    std::string value = file.ReadString(section, Key("Line", i), "");
    if (value.empty()) break;
    lines.push_back(std::move(value));
  }
  return lines;
}

// A complete lines file under the given name; nothing of an old file of that name is kept, so a
// shorter script never reads back stale lines after its own. When it cannot be written (a full
// disk) an old file stays as it was.
bool WriteLinesFile(const std::string& fileName, int n, const std::vector<std::string>& lines) {
  TIniFile file(fileName);
  file.Clear();
  const std::string section = Key("Script", n);
  for (size_t i = 0; i < lines.size(); ++i)
    file.WriteString(section, Key("Line", static_cast<int>(i + 1)), lines[i]);
  return file.UpdateFile();
}

bool Exists(const std::string& path) {
  return Platform().ItemAttributes(path) != kNoFileAttributes;
}

// The first number free in the INI whose lines file this call could create, as an empty file of
// its own; 0 when none (failedFile: the file that could not be created for another reason).
int TakeFreeNumber(const tVList& library, const TIniFile& ini, std::string& failedFile) {
  for (int n = 1; n < kScriptNumberLimit; ++n) {
    // Skips used numbers; a missing title reads as the free title, so an absent key counts as
    // free.
    if (ini.ReadString(kSection, Key("Title", n), kFreeScriptTitle) != kFreeScriptTitle) continue;
    const std::string fileName = ScriptLinesFileName(library, n);
    if (MakeNewFile(fileName)) return n;
    // The file already standing means another save holds this number, so the scan goes on; any
    // other failure ends it.
    if (!Exists(fileName)) {
      failedFile = fileName;
      return 0;
    }
  }
  // Every number below the limit is used or held, so the INI itself is named as the file that
  // failed.
  failedFile = library.IniPath;
  return 0;
}

void RemoveLinesFile(const std::string& fileName) {
  if (Exists(fileName)) Platform().RemoveFile(fileName);
}

}  // namespace

// Six hexadecimal digits with leading zeros, e.g. 0 gives "000000".
std::string ColorToIniText(uint32_t color) { return Format("%.6x", {color}); }

uint32_t IniTextToColor(const std::string& text) {
  int32_t value = 0;
  // Text that IniTextToInt rejects gives 0.
  if (!IniTextToInt("$" + text, value)) return 0;
  return static_cast<uint32_t>(value);
}

std::string ScriptLinesFileName(const tVList& library, int n) {
  std::string digits = std::to_string(n);
  // Pads to five digits: 7 becomes "00007", while 29999 is unchanged.
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  return ExtractFilePath(library.IniPath) + "Script " + digits + ".ini";
}

std::string ScriptEntryText(const std::string& title, int n) {
  return Format("%s [%d]", {title, n});
}

int ScriptEntryNumber(const std::string& entry) {
  const std::string text = Trimmed(entry);
  const auto blank = text.find_last_of(" \t");
  // Takes the last blank-separated word, e.g. "Holiday in Rome [12]" gives "[12]" and then "12"
  // once the brackets are erased.
  std::string word = blank == std::string::npos ? text : text.substr(blank + 1);
  word.erase(std::remove_if(word.begin(), word.end(), [](char c) { return c == '[' || c == ']'; }),
             word.end());
  // At most nine digits, so stoi cannot overflow an int.
  if (word.empty() || word.size() > 9 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(word);
}

std::vector<std::string> ReadScriptFileLines(const std::string& fileName) {
  TIniFile file(fileName);
  std::vector<std::string> sections;
  file.ReadSections(sections);
  // A file without a section, or a missing file, has no lines.
  if (sections.empty()) return {};
  return ReadLines(file, sections.front());
}

bool ScriptLibraryEntry(const tVList& library, tScriptMode mode, int number,
                        tScriptSettings& settings, int& other, std::vector<std::string>& lines) {
  TIniFile ini(library.IniPath);
  // -1 marks a missing Count key, and any negative count is then treated as 0.
  int32_t count = ini.ReadInteger(kSection, "Count", -1);
  const bool countMissing = count == -1;
  if (count < 0) count = 0;
  const bool validNumber = number > 0 && number < kScriptNumberLimit;

  switch (mode) {
    case smList: {
      lines.clear();
      other = 0;
      int listed = 0, skipped = 0;
      for (int n = 1; n < kScriptNumberLimit; ++n) {
        // Stops once a free number is known and all counted scripts were met. For example, with
        // Count=2 and 2 free, the loop breaks at n=4 after listing 1 and 3. An overstated count
        // scans to the limit, and other stays 0 when no number is free.
        if (other != 0 && listed + skipped >= count) break;
        const std::string title = ini.ReadString(kSection, Key("Title", n), kFreeScriptTitle);
        if (title == kFreeScriptTitle) {
          if (other == 0) other = n;
          continue;
        }
        if (library.Restricted && ini.ReadBool(kSection, Key("Hidden", n), false)) {
          ++skipped;
        } else {
          lines.push_back(ScriptEntryText(title, n));
          ++listed;
        }
      }
      // Stores Count=0 only when the key was missing, so a new library gets one.
      if (countMissing) {
        ini.WriteInteger(kSection, "Count", 0);
        return ini.UpdateFile();
      }
      return true;
    }
    case smRead:
    case smReadForShow:
      if (!validNumber) return false;
      ReadSettings(ini, number, mode == smRead, settings);
      // The lines come from section "Script n" of the script's own file.
      lines = ReadLines(TIniFile(ScriptLinesFileName(library, number)), Key("Script", number));
      return true;
    case smWrite: {
      std::string failedFile;
      // The title and number checks happen in WriteScript; the failed file name is dropped here.
      return validNumber && WriteScript(library, number, other, settings, lines, failedFile) != 0;
    }
    case smDelete: {
      if (!validNumber) return false;
      ini.WriteInteger(kSection, "Count", std::max<int32_t>(0, count - 1));
      tScriptSettings freed;
      freed.Title = kFreeScriptTitle;
      WriteSettings(ini, number, freed);
      // The INI is saved before the lines file goes, so a failed save leaves the script whole.
      if (!ini.UpdateFile()) return false;
      RemoveLinesFile(ScriptLinesFileName(library, number));
      return true;
    }
  }
  return false;
}

int WriteScript(const tVList& library, int number, int replaced, const tScriptSettings& settings,
                const std::vector<std::string>& lines, std::string& failedFile) {
  failedFile.clear();
  const std::string title = Trimmed(settings.Title);
  // The title is checked trimmed, so " (none) " and blanks are refused.
  if (number < 0 || number >= kScriptNumberLimit || title.empty() || title == kFreeScriptTitle)
    return 0;
  const bool isNew = number == 0;
  // A new script's number comes with its empty lines file already created, which is why placed
  // starts true and a failure removes it.
  if (isNew && (number = TakeFreeNumber(library, TIniFile(library.IniPath), failedFile)) == 0)
    return 0;
  const std::string linesFile = ScriptLinesFileName(library, number);
  const std::string pid = std::to_string(Platform().ProcessId());
  // The process id keeps temporary files of two program copies apart.
  const std::string newFile = linesFile + "." + pid + ".new";
  // The old lines stand aside until the settings are stored, then go; a failure puts them back,
  // and takes away a lines file that had none before.
  std::string oldFile;
  bool placed = isNew;
  auto fail = [&](const std::string& file) {
    Platform().RemoveFile(newFile);
    if (!oldFile.empty())
      Platform().ReplaceFile(oldFile, linesFile);
    else if (placed)
      Platform().RemoveFile(linesFile);
    failedFile = file;
    return 0;
  };
  // Nothing has changed yet, so failing here only removes the temporary file (and a new script's
  // empty file).
  if (IsReadOnlyFile(linesFile) || !WriteLinesFile(newFile, number, lines)) return fail(linesFile);
  if (!isNew && Exists(linesFile)) {
    // The old lines move aside to ".old" so that a later failure can put them back.
    if (!Platform().ReplaceFile(linesFile, linesFile + "." + pid + ".old")) return fail(linesFile);
    oldFile = linesFile + "." + pid + ".old";
  }
  if (!Platform().ReplaceFile(newFile, linesFile)) return fail(linesFile);
  placed = true;

  // Read again just before the change: the settings of scripts saved meanwhile stay.
  TIniFile ini(library.IniPath);
  int32_t count = std::max<int32_t>(0, ini.ReadInteger(kSection, "Count", 0));
  // Count grows only when the number is not the one being replaced. Rewriting script n with
  // replaced n keeps it, and a new script with replaced 0 adds one.
  if (number != replaced) ++count;
  ini.WriteInteger(kSection, "Count", count);
  WriteSettings(ini, number, settings);
  if (!ini.UpdateFile()) return fail(library.IniPath);
  // The old lines go only after the settings are stored.
  if (!oldFile.empty()) Platform().RemoveFile(oldFile);
  return number;
}
