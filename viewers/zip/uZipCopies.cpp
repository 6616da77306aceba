#include "viewers/zip/uZipCopies.h"

#include <algorithm>
#include <vector>

#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"

namespace {

// Room for the place inside the folder: Windows creates no folder whose path is longer than
// 247 characters.
constexpr size_t kMaxPath = 240;
constexpr size_t kMaxPart = 100;
constexpr size_t kMaxArchiveName = 40;
constexpr size_t kLeastRoom = 24;

void CutUtf8(std::string& s, size_t n) {
  if (s.size() <= n) return;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
}

// Dots and blanks at the end of a name: Windows drops them, so "a." would be "a".
void TrimEnd(std::string& s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
}

// One part of a path made a name that stays where it is put ('' for none).
std::string SafePart(std::string part, size_t most) {
  for (char& c : part) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string("<>:\"|?*").find(c) != std::string::npos) c = '_';
  }
  TrimEnd(part);
  if (part.empty()) return "";
  if (IsDosDeviceName(part)) part = "_" + part;
  if (part.size() > most) {
    // The extension stays, so that the copy opens as the entry would.
    std::string ext = ExtractFileExt(part);
    if (ext.size() > 16 || ext.size() >= most) ext.clear();
    std::string base = part.substr(0, part.size() - ext.size());
    CutUtf8(base, most - ext.size());
    TrimEnd(base);
    part = (base.empty() ? "_" : base) + ext;
  }
  return part;
}

// Windows takes names that differ only in case for one.
bool SameText(const std::string& a, const std::string& b) {
  return a == b || Platform().CompareTextLocale(a, b) == 0;
}

// One path is the other, or a folder on the way to it.
bool Meets(const std::string& a, const std::string& b) {
  const std::string& shorter = a.size() <= b.size() ? a : b;
  const std::string& longer = a.size() <= b.size() ? b : a;
  if (longer.size() == shorter.size()) return SameText(a, b);
  return longer[shorter.size()] == '\\' && SameText(longer.substr(0, shorter.size()), shorter);
}

struct tCopy {
  std::string path, archive, entry;
};

std::vector<tCopy>& Copies() {
  static std::vector<tCopy> copies;
  return copies;
}

}  // namespace

std::string ZipEntryViewPath(const std::string& entryName, size_t most) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = entryName.find_first_of("\\/", start);
    std::string part =
        SafePart(entryName.substr(start, end == std::string::npos ? end : end - start), kMaxPart);
    if (!part.empty()) parts.push_back(std::move(part));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (parts.empty()) parts.push_back("_");
  most = std::max(most, size_t{8});
  size_t first = 0, length = parts.back().size();
  for (size_t i = parts.size() - 1; i-- > 0;) {
    if (length + 1 + parts[i].size() > most) {
      first = i + 1;
      break;
    }
    length += 1 + parts[i].size();
  }
  parts.back() = SafePart(parts.back(), most);
  std::string path;
  for (size_t i = first; i < parts.size(); ++i) path += (path.empty() ? "" : "\\") + parts[i];
  return path;
}

std::string ZipCopyPlace(const std::string& viewFolder, const std::string& archive,
                         const std::string& entryName) {
  std::string name = ExtractFileName(archive);
  name = SafePart(name, kMaxArchiveName);
  if (name.empty()) name = "zip";
  const std::string folder = AddBackslash(viewFolder);
  for (int n = 1;; ++n) {
    const std::string slot =
        folder + (n == 1 ? name : name + " (" + std::to_string(n) + ")") + "\\";
    const size_t room = slot.size() < kMaxPath - kLeastRoom ? kMaxPath - slot.size() : kLeastRoom;
    const std::string path = slot + ZipEntryViewPath(entryName, room);
    bool free = true;
    for (const tCopy& c : Copies()) {
      if (!Meets(c.path, path)) continue;
      if (SameText(c.path, path) && SameText(c.archive, archive) && c.entry == entryName)
        return path;
      free = false;
      break;
    }
    if (free) {
      Copies().push_back({path, archive, entryName});
      return path;
    }
  }
}

std::string ZipCopyArchive(const std::string& file) {
  for (const tCopy& c : Copies())
    if (SameText(c.path, file)) return c.archive;
  return "";
}

std::string SavePlaceOf(const std::string& file) {
  const std::string archive = ZipCopyArchive(file);
  return archive.empty() ? file : ExtractFilePath(archive) + ExtractFileName(file);
}

void ForgetZipCopies() { Copies().clear(); }
