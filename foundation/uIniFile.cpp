/*
 * Keeps an INI text as an optional preamble followed by sections, each an ordered list of entries,
 * so that comments, blank lines and unknown lines survive a rewrite. Load splits the text into
 * lines and sorts them into the preamble, key entries or raw entries. Each section gets a
 * case-folded index of its keys (name to entry position), and the file gets one of its sections
 * (name to position in sections_). Every read goes through FindSection and FindKey, and every
 * write sets modified_. UpdateFile renders Text() into a side file and replaces the original with
 * it, unless the file existed but could not be read.
 */
#include "foundation/uIniFile.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"

namespace {

std::filesystem::path PathOf(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Trims only blanks and tabs, and returns an empty string when nothing else is there; line breaks
// are already gone because lines are split at them.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Folds ASCII letters only, so bytes of other characters compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII case: equal names have equal folded forms.
std::string Folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = Lower(c);
  return out;
}

// A line break inside a name or value would turn the rest into lines of their own.
std::string OneLine(const std::string& s) {
  std::string out = s;
  std::replace(out.begin(), out.end(), '\r', ' ');
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

// Accepts hex after "0x", "0X" or "$" with up to 8 digits, taken as a bit pattern so "$FFFFFFFF"
// gives -1, or decimal with one optional sign. Blanks, an empty text, a lone sign, "0x" alone and
// "$" alone all fail. On failure value is left untouched.
bool IniTextToInt(const std::string& text, int32_t& value) {
  size_t hex = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    hex = 2;
  else if (text.size() > 1 && text[0] == '$')
    hex = 1;
  if (hex) {
    if (text.size() - hex > 8) return false;
    uint32_t v = 0;
    for (size_t i = hex; i < text.size(); ++i) {
      int d = HexDigit(text[i]);
      if (d < 0) return false;
      v = v << 4 | static_cast<uint32_t>(d);
    }
    value = static_cast<int32_t>(v);
    return true;
  }
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    // Stopping at one past INT32_MAX keeps a long run of digits from overflowing v, and still
    // admits "-2147483648", which negates to INT32_MIN. "2147483648" gets through this loop and
    // then fails below.
    if (v > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<int32_t>(v);
  return true;
}

TIniFile::TIniFile(const std::string& fileName)
    : TIniFile(fileName, TFileStream::Open(fileName, TFileStream::fmOpenRead)) {}

TIniFile::TIniFile(const std::string& fileName, std::unique_ptr<TStream> source)
    : fileName_(fileName) {
  Load(source.get());
}

TIniFile::~TIniFile() = default;

// A null source sets unreadable_ only when the file exists, so a missing file starts out empty and
// UpdateFile may create it, while an existing file that could not be opened is never overwritten.
void TIniFile::Load(TStream* file) {
  if (!file) {
    std::error_code ec;
    unreadable_ = std::filesystem::exists(PathOf(fileName_), ec);
    return;
  }
  std::string text;
  if (!ReadWholeStream(*file, text)) {
    // Part of a file is no file: nothing of it is used and it is never written back.
    unreadable_ = true;
    return;
  }
  // Drops a UTF-8 byte order mark; kept, it would stand before a first "[" and hide that section
  // header.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

  tSection* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    // A line ends at "\r\n", "\r" or "\n", and "\r\n" counts as one break: "a\r\n\nb" gives the
    // lines "a", "" and "b".
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;

    std::string t = Trim(line);
    if (!t.empty() && t[0] == '[') {
      // Without a closing "]" the rest of the line is the name ("[abc" gives "abc"). Text after
      // "]" is not kept, because Text writes the header anew.
      size_t close = t.find(']');
      std::string name =
          Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      // A section that appears twice is one section: its later keys join the first.
      current = FindSection(name);
      if (!current) current = &AddSection(name, true);
      continue;
    }
    // Lines before the first header, even ones holding "=", stay in the preamble verbatim and are
    // never read as keys.
    if (!current) {
      preamble_.push_back(line);
      continue;
    }
    tEntry e;
    size_t eq = t.find('=');
    // A key line is non-empty, does not start with ";" and has "=" after its first character; "a =
    // b" gives key "a" and value "b". Any other line keeps its untrimmed text as a raw entry.
    if (!t.empty() && t[0] != ';' && eq != std::string::npos && eq > 0) {
      e.isKey = true;
      e.key = Trim(t.substr(0, eq));
      e.value = Trim(t.substr(eq + 1));
    } else {
      e.raw = line;
    }
    current->AddEntry(std::move(e), current->entries.size());
  }
}

// Inserts at `at`; callers insert only where no key follows, so the indexed positions hold.
void TIniFile::tSection::AddEntry(tEntry e, size_t at) {
  // emplace leaves an existing mapping alone, so of a key that appears twice in a section only the
  // first entry is found.
  if (e.isKey) keyIndex.emplace(Folded(e.key), at);
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
}

// Rebuilds the index from scratch, and the first of any repeated key wins again.
void TIniFile::tSection::IndexKeys() {
  keyIndex.clear();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].isKey) keyIndex.emplace(Folded(entries[i].key), i);
}

// sectionIndex_ holds a position in sections_, which lets EraseSection remove a section and its
// index entry together. The loaded flag tells Text which sections came from the file.
TIniFile::tSection& TIniFile::AddSection(const std::string& name, bool loaded) {
  tSection s;
  s.name = name;
  s.loaded = loaded;
  auto it = sections_.insert(sections_.end(), std::move(s));
  sectionIndex_.emplace(Folded(name), it);
  return *it;
}

TIniFile::tSection* TIniFile::FindSection(const std::string& name) {
  auto it = sectionIndex_.find(Folded(name));
  return it == sectionIndex_.end() ? nullptr : &*it->second;
}

const TIniFile::tSection* TIniFile::FindSection(const std::string& name) const {
  auto it = sectionIndex_.find(Folded(name));
  return it == sectionIndex_.end() ? nullptr : &*it->second;
}

const TIniFile::tEntry* TIniFile::FindKey(const std::string& section,
                                          const std::string& key) const {
  const tSection* s = FindSection(section);
  if (!s) return nullptr;
  // The key is trimmed and folded, as loaded keys are, so " Width" finds "width".
  auto it = s->keyIndex.find(Folded(Trim(key)));
  return it == s->keyIndex.end() ? nullptr : &s->entries[it->second];
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const tEntry* e = FindKey(section, key);
  if (!e) return defaultValue;
  // As the system's profile reader: a value in a pair of matching quotes comes without them.
  const std::string& v = e->value;
  // "'x'" gives x, while "\"x'" and a single quote character come back unchanged.
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
    return v.substr(1, v.size() - 2);
  return v;
}

// A missing key reads as an empty text, which does not parse, so it gives the default, as a text
// that is not a number does.
int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t defaultValue) const {
  int32_t v;
  return IniTextToInt(ReadString(section, key, std::string()), v) ? v : defaultValue;
}

// Any nonzero number is true; a word such as "true" is not a number and gives the default.
bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  int32_t v;
  return IniTextToInt(ReadString(section, key, std::string()), v) ? v != 0 : defaultValue;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  // The key and value are made one line and trimmed here so that Load reads back what was written.
  std::string k = Trim(OneLine(key));
  std::string v = Trim(OneLine(value));
  tSection* s = FindSection(section);
  if (!s) s = &AddSection(Trim(OneLine(section)), false);
  auto known = s->keyIndex.find(Folded(k));
  if (known != s->keyIndex.end()) {
    tEntry& e = s->entries[known->second];
    // Writing the value a key already holds leaves modified_ unset, so UpdateFile has nothing to
    // do; the key keeps the spelling it was stored with.
    if (e.value != v) modified_ = true;
    e.value = v;
    return;
  }
  // A new key goes after the last key, so blank lines that part sections stay at the end.
  auto at = s->entries.end();
  // Steps back only over blank raw lines, since a comment stops the walk. For entries [a=1, "",
  // ""] at becomes 1, and the new key goes between a=1 and the blanks, where no key follows it.
  while (at != s->entries.begin() && !std::prev(at)->isKey && Trim(std::prev(at)->raw).empty())
    --at;
  tEntry e;
  e.isKey = true;
  e.key = k;
  e.value = v;
  s->AddEntry(std::move(e), static_cast<size_t>(at - s->entries.begin()));
  modified_ = true;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::ReadSection(const std::string& section, std::vector<std::string>& keys) const {
  keys.clear();
  const tSection* s = FindSection(section);
  if (!s) return;
  // The index holds each name once, at its first entry.
  for (size_t i = 0; i < s->entries.size(); ++i) {
    const tEntry& e = s->entries[i];
    // Keys come in file order and in their stored case, each repeated key only once.
    if (e.isKey && s->keyIndex.at(Folded(e.key)) == i) keys.push_back(e.key);
  }
}

void TIniFile::ReadSections(std::vector<std::string>& sections) const {
  sections.clear();
  // Names come in file order, with sections added since loading at the end.
  for (auto& s : sections_) sections.push_back(s.name);
}

void TIniFile::EraseSection(const std::string& section) {
  auto it = sectionIndex_.find(Folded(section));
  if (it == sectionIndex_.end()) return;
  // The section goes with all its entries; the preamble is untouched.
  sections_.erase(it->second);
  sectionIndex_.erase(it);
  modified_ = true;
}

// Only the indexed, first entry of a repeated key is removed; after the reindex a later entry
// under that name is found instead.
void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  tSection* s = FindSection(section);
  if (!s) return;
  auto it = s->keyIndex.find(Folded(Trim(key)));
  if (it == s->keyIndex.end()) return;
  s->entries.erase(s->entries.begin() + static_cast<std::ptrdiff_t>(it->second));
  s->IndexKeys();  // the entries after it moved up
  modified_ = true;
}

bool TIniFile::SectionExists(const std::string& section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindKey(section, key) != nullptr;
}

// Lines end in "\r\n". Keys come out as "key=value" with no blanks, so a read "a = b" is written
// as "a=b"; raw lines and the preamble come out verbatim.
std::string TIniFile::Text() const {
  std::string out;
  for (auto& line : preamble_) out += line + "\r\n";
  auto endsWithBlankLine = [&out] {
    // True when out ends in an empty line: either out is one empty line, or it ends as "x\r\n\r\n"
    // does.
    return out == "\r\n" || (out.size() >= 3 && out.compare(out.size() - 3, 3, "\n\r\n") == 0);
  };
  for (auto& s : sections_) {
    // A new section after other text is set apart by a blank line; read ones stay as they were.
    if (!s.loaded && !out.empty() && !endsWithBlankLine()) out += "\r\n";
    out += "[" + s.name + "]\r\n";
    for (auto& e : s.entries) out += (e.isKey ? e.key + "=" + e.value : e.raw) + "\r\n";
  }
  return out;
}

// Setting modified_ makes UpdateFile write an empty file, and clearing unreadable_ lets it replace
// even a file that could not be read.
void TIniFile::Clear() {
  preamble_.clear();
  sections_.clear();
  sectionIndex_.clear();
  unreadable_ = false;
  modified_ = true;
}

std::unique_ptr<TStream> TIniFile::CreateNewFile(const std::string& name) {
  return TFileStream::Open(name, TFileStream::fmCreate);
}

// Returns false for an unreadable file and true, writing nothing, when nothing changed. The side
// file carries the process id, so two processes never write the same one.
bool TIniFile::UpdateFile() {
  if (unreadable_) return false;
  if (!modified_) return true;
  std::string text = Text();
  std::string newName = fileName_ + "." + std::to_string(Platform().ProcessId()) + ".new";
  std::error_code ec;
  bool complete = false;
  if (auto file = CreateNewFile(newName)) {
    complete = true;
    for (size_t done = 0; done < text.size() && complete;) {
      // Chunks of at most 1 << 20 bytes keep each count within int32_t.
      int32_t n = static_cast<int32_t>(std::min<size_t>(text.size() - done, 1 << 20));
      complete = file->Write(text.data() + done, n) == n;
      done += static_cast<size_t>(n);
    }
  }  // closed here: a file must be closed before it can be renamed on Windows
  // Checking the size on disk after closing catches a short write the stream did not report.
  if (complete) complete = std::filesystem::file_size(PathOf(newName), ec) == text.size() && !ec;
  // Through the platform, which keeps a read-only file as Windows does (Wine would replace it).
  if (complete) complete = Platform().ReplaceFile(newName, fileName_);
  // On any failure the side file is removed and modified_ stays set, so a later call writes again.
  if (!complete) {
    std::filesystem::remove(PathOf(newName), ec);
    return false;
  }
  modified_ = false;
  return true;
}
