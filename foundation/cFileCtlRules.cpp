/*
 * Pure functions over the row pointers and a caller-supplied measure of space runs, so nothing
 * here touches a window. The width functions feed the column count, TagFor and TagRangeFor decide
 * tags, and the name lists and IndexOfName only read the rows.
 */
#include "foundation/cFileCtlRules.h"

#include "foundation/uFileList.h"
#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"

std::vector<int> HeaderSectionWidths(int checkWidth, int glyphWidth, const TSpacesWidth& spaces) {
  return {checkWidth + 4, glyphWidth + 2, spaces(13), spaces(12), spaces(11), spaces(10)};
}

std::array<TFileDetail, 3> DetailSectionOrder(TFileDetails details) {
  std::array<TFileDetail, 3> order{};
  size_t k = 0;
  // The shown pass runs first, then the hidden one, so each of the three details lands exactly
  // once; name|time gives {fdTime, fdSize, fdDate}.
  for (const bool shown : {true, false})
    for (TFileDetail d : {fdSize, fdDate, fdTime})
      if (((details & FileDetailBit(d)) != 0) == shown) order[k++] = d;
  return order;
}

int FitNameColumn(int available, const TSpacesWidth& spaces) {
  int n = 1;
  while (n < 255 && spaces(n) <= available) ++n;
  return n;
}

int RowWidth(const tRowLayout& l, const TSpacesWidth& spaces) {
  int width = l.CheckWidth + 4 + l.GlyphWidth + 2;
  if (l.Header) {
    // Sections is indexed by the detail's number, so only shown columns add their header width.
    for (int d = fdName; d <= fdTime; ++d)
      if (l.Details & (1u << d)) width += l.Sections[d];
    return width;
  }
  // Counts characters, then measures them once: a 12-character name and 10-character date give
  // (12+1)+12+(10+1)+10 = 46 spaces.
  int run = 0;
  if (l.Details & FileDetailBit(fdName)) run += l.LongestName + 1;
  if (l.Details & FileDetailBit(fdSize)) run += 12;
  if (l.Details & FileDetailBit(fdDate)) run += l.DateLength + 1;
  if (l.Details & FileDetailBit(fdTime)) run += 10;
  return width + spaces(run);
}

int ColumnsFor(int controlWidth, int rowWidth) {
  // Guards the division below.
  if (rowWidth <= 0) return 0;
  int columns = controlWidth / rowWidth;
  return columns < 2 ? 0 : columns;
}

bool TagFor(const TSrchRec& entry, int mode) {
  if (entry.Kind() != '3') return false;
  switch (mode) {
    case kUntag:
      return false;
    case kToggleTag:
      return !entry.Tagged;
    default:
      return true;
  }
}

std::optional<std::pair<int, int>> TagRangeFor(const std::vector<TSrchRec*>& rows, int i) {
  const int n = static_cast<int>(rows.size());
  if (i < 0 || i >= n) return std::nullopt;
  // The backward search runs first, so with rows 2 and 8 tagged and i = 5 the range is (3, 5).
  for (int t = i - 1; t >= 0; --t)
    if (rows[static_cast<size_t>(t)]->Tagged) return std::make_pair(t + 1, i);
  for (int t = i + 1; t < n; ++t)
    if (rows[static_cast<size_t>(t)]->Tagged) return std::make_pair(i, t - 1);
  return std::nullopt;
}

namespace {
std::vector<std::string> NameList(const std::string& folder, const std::vector<TSrchRec*>& rows,
                                  const std::function<bool(const TSrchRec&)>& pick) {
  std::vector<std::string> list{AddBackslash(folder)};
  for (const TSrchRec* e : rows)
    if (pick(*e)) list.push_back(e->Name);
  // Only the folder line means no name matched, so the caller gets an empty list.
  if (list.size() < 2) list.clear();
  return list;
}
}  // namespace

std::vector<std::string> TaggedNameList(const std::string& folder,
                                        const std::vector<TSrchRec*>& rows) {
  return NameList(folder, rows, [](const TSrchRec& e) { return e.Tagged; });
}

std::vector<std::string> ThumbnailedNameList(const std::string& folder,
                                             const std::vector<TSrchRec*>& rows) {
  bool anyTagged = false;
  // Decided over all rows before filtering, because it changes which thumbnailed rows qualify.
  for (const TSrchRec* e : rows) anyTagged = anyTagged || e->Tagged;
  return NameList(folder, rows, [anyTagged](const TSrchRec& e) {
    return e.ThumbIndex >= 0 && (!anyTagged || e.Tagged);
  });
}

int IndexOfName(const std::vector<TSrchRec*>& rows, const std::string& name) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (Platform().CompareTextLocale(rows[i]->Name, name) == 0) return static_cast<int>(i);
  return -1;
}
