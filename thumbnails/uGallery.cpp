/*
 * Computes the gallery's paging, row texts and record edits without a window. Pages are fixed-size
 * slices of the selection, and a per-page value below 1 stands for the default of 40. The row
 * texts format a record's name, location, group, keywords, size and date with the platform's
 * locale settings. The edits change one record's keywords, group letter or status.
 */
#include "thumbnails/uGallery.h"

#include <algorithm>

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uLocaleText.h"
#include "foundation/uPlatform.h"
#include "thumbnails/uThumbMake.h"

namespace {
int PerPage(int perPage) { return perPage < 1 ? kGalleryPerPageDefault : perPage; }

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
}  // namespace

int GalleryPageCount(uint32_t count, int perPage) {
  const int64_t n = PerPage(perPage);
  // Ceiling division in 64 bits, so count + n - 1 cannot wrap: 81 items at 40 give (81 + 39) / 40
  // = 3 pages, and 0 items give 0.
  return static_cast<int>((count + n - 1) / n);
}

uint32_t GalleryPageFirst(int page, int perPage) {
  // A negative page counts as page 0; page 2 at 40 per page starts at 80.
  return static_cast<uint32_t>(std::max(page, 0)) * static_cast<uint32_t>(PerPage(perPage));
}

int GalleryPageItems(uint32_t count, int page, int perPage) {
  const uint32_t first = GalleryPageFirst(page, perPage);
  // A page past the end holds nothing, and the last page holds the rest, e.g. 81 items, page 2: 81
  // - 80 = 1.
  if (first >= count) return 0;
  return static_cast<int>(std::min<uint32_t>(count - first, static_cast<uint32_t>(PerPage(perPage))));
}

int GalleryPageOfPosition(uint32_t position, int perPage) {
  // Positions are 1-based, so 40 at 40 per page is on page 0 and 41 on page 1.
  return position == 0 ? 0 : static_cast<int>((position - 1) / static_cast<uint32_t>(PerPage(perPage)));
}

std::string GalleryPageText(int page, int pages) {
  return Format("Page %d of %d", {page, pages});
}

std::string GalleryTotalText(uint32_t count) {
  return Format("%.0n total items", {static_cast<double>(count)});
}

std::string GalleryTaggedText(int tagged) { return Format("%d tagged", {tagged}); }

std::string GalleryLocationText(const TThumbnailRecord& record, const std::string& volumeLabel) {
  std::string folder = ExtractFilePath(RecordPathText(record));
  // The trailing backslash goes, except on a drive root such as "C:\" whose three characters keep
  // it.
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  if (record.Volume == 0) return folder;
  return Format("[%s]  %s", {volumeLabel, folder});
}

tGalleryItemText GalleryItemTexts(const TThumbnailRecord& record, const std::string& volumeLabel) {
  tGalleryItemText t;
  t.Caption = ExtractFileName(RecordPathText(record));
  const tFormatSettings settings = Platform().FormatSettings();
  const tDateTimeFields when = DosDateTimeToFields(record.DosTime);
  const std::string date = FormatDatePicture(settings.ShortDateFormat, when, settings);
  const std::string time = FormatTimePicture(settings.LongTimeFormat, when, settings);
  // Keywords are padded to 52 columns, the size right-aligned in 11 with separators, and the date
  // and time joined in the short date and long time formats; a group of 0 shows as a blank.
  t.SubItems = {ThumbnailCaption(record),
                GalleryLocationText(record, volumeLabel),
                std::string(1, record.Group == 0 ? ' ' : record.Group),
                Format("%-52s", {RecordKeywords(record)}),
                Format("%11.0n", {static_cast<double>(record.FileSize)}),
                Format("%10s", {Format("%s %s", {date, time})})};
  return t;
}

std::vector<int> GalleryEditTargets(const std::vector<bool>& tagged, int focused) {
  std::vector<int> targets;
  // An out-of-range focus reaches nothing; an untagged focus reaches itself alone even when others
  // are tagged.
  if (focused < 0 || focused >= static_cast<int>(tagged.size())) return targets;
  if (!tagged[static_cast<size_t>(focused)]) return {focused};
  for (size_t i = 0; i < tagged.size(); ++i)
    if (tagged[i]) targets.push_back(static_cast<int>(i));
  return targets;
}

void SetGalleryKeywords(TThumbnailRecord& record, const std::string& text) {
  SetRecordKeywords(record, text.substr(0, kKeywordsCapacity));
}

void SetGalleryGroup(TThumbnailRecord& record, const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // Only spaces are skipped, so " k" gives 'k'; an all-space or empty text gives ' '.
  record.Group = first == std::string::npos ? ' ' : text[first];
}

std::string GalleryGroupText(char group) {
  return group == 0 || group == ' ' ? std::string() : std::string(1, group);
}

void ToggleGalleryDeleted(TThumbnailRecord& record) {
  if (record.Status == 'A')
    record.Status = 'D';
  else if (record.Status == 'D')
    record.Status = 'A';
}

bool SameVolumeLabel(const std::string& driveLabel, const std::string& recordLabel) {
  return Platform().CompareTextLocale(Trimmed(driveLabel), Trimmed(recordLabel)) == 0;
}
