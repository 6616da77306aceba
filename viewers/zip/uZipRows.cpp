/*
 * Turns the zip reader's entry records into list rows and builds the zip window's status, warning
 * and question texts. Each function works from its arguments alone. ZipRowOf drops end records and
 * folder entries before formatting. The warnings rely on ZipFailureCause to say why an entry
 * failed, so a code it has no case for shows as "error code N".
 */
#include "viewers/zip/uZipRows.h"

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uLocaleText.h"

namespace {
// Strips spaces only, not tabs: "  a b " gives "a b", and a string of nothing but spaces gives "".
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}
}  // namespace

bool ZipRowOf(const TZipEntryInfo& info, tZipRow& row) {
  // The end record closes a run and is not an entry, so it never becomes a row.
  if (info.RecordCode == kZipRecRunEnd) return false;
  const std::string name(info.Name);
  const std::string file = Trim(ExtractFileName(name));
  // A name whose file part is empty or all spaces, such as "docs\", is a folder entry and gets no
  // row.
  if (file.empty()) return false;
  const std::string folder = Trim(ExtractFilePath(name));
  // The year is shown as two digits, so 2017 becomes "17".
  const tDateTimeFields f = DosDateTimeToFields(static_cast<uint32_t>(info.DateTime));
  row.Caption = file;
  // The order must match the list's columns. Sizes are padded to 11 characters with thousands
  // separators, so 1234567 gives "  1,234,567".
  row.SubItems = {Format("%.2d/%.2d/%.2d", {f.Month, f.Day, f.Year % 100}),
                  Format("%.2d:%.2d", {f.Hour, f.Minute}),
                  Format("%11.0n", {static_cast<double>(info.Size)}),
                  Format("%d%%", {static_cast<int>(info.Ratio)}),
                  Format("%11.0n", {static_cast<double>(info.PackedSize)}),
                  folder};
  return true;
}

std::string ZipSummaryText(int rows, int64_t sizeTotal) {
  return Format("%d files %.0n bytes", {rows, static_cast<double>(sizeTotal)});
}

std::string ZipExtractResultText(int32_t result, int extracted, int kept) {
  // A negative result wins over any counts: (-5, 1, 1) still gives "ERROR CODE -5".
  if (result < 0) return Format("ERROR CODE %d", {result});
  if (kept > 0) return Format("%d files extracted, %d kept", {extracted, kept});
  return Format("%d files extracted", {extracted});
}

std::string ZipFailureCause(int32_t code) {
  switch (code) {
    case kZipCrcError:
      return "CRC error, the data is damaged";
    case kZipWriteError:
      return "the file cannot be written";
    case kZipReadError:
      return "the archive cannot be read";
    case kZipBadData:
      return "the data is damaged";
    case kZipAborted:
      return "stopped";
    case kZipUnsupported:
      return "compression method not supported";
    case kZipEncrypted:
      return "password protected";
    case kZipRefusedName:
      return "name refused: it leaves the folder or names a device";
    case kZipDiskFull:
      return "not enough space on the disk";
    case kZipOverlapped:
      return "its data overlaps another entry's, a zip bomb";
    default:
      return Format("error code %d", {code});
  }
}

std::string ZipPartialWarning(int extracted, int rows, int32_t failure, const std::string& failedName,
                              int kept) {
  // Kept files count as done: (3, 5, 0, "", 2) gives no warning.
  if (extracted + kept == rows) return "";
  const std::string done = kept > 0 ? Format("%d of %d files extracted, %d kept", {extracted, rows, kept})
                                    : Format("%d of %d files extracted", {extracted, rows});
  // Only a run that gave nothing at all is put down to a password as a guess.
  if (extracted + kept == 0 && (failure == 0 || failure == kZipEncrypted))
    return done + " (some may be password protected)";
  if (failure == 0) return done;
  // Only the file part of failedName is shown: "C:\out\c.txt" with a CRC error adds "(c.txt: CRC
  // error, the data is damaged)".
  return Format("%s (%s: %s)", {done, ExtractFileName(failedName), ZipFailureCause(failure)});
}

std::string ZipReplaceQuestion(const std::string& path) {
  // The folder loses its trailing separator: "C:\out\sub\b.txt" gives "C:\out\sub" and "b.txt".
  return Format("The folder\n%s\nalready contains a file named \"%s\".\n\nWould you like to replace the "
                "existing file with the one from the archive?",
                {RemoveBackslash(ExtractFilePath(path)), ExtractFileName(path)});
}

std::string ZipNotExtractedWarning(int32_t failure) {
  // This is the same guess as in ZipPartialWarning: no reported cause, or an encrypted entry,
  // points to a password.
  if (failure == 0 || failure == kZipEncrypted) return "No files extracted (may be password protected)";
  return Format("No files extracted (%s)", {ZipFailureCause(failure)});
}

std::string ZipViewFolder(const std::string& tempFolder, uint32_t processId) {
  // AddBackslash accepts tempFolder with or without its separator. The process id gives each
  // running instance its own folder: ("C:\TEMP\", 42) ends in " zip 42\".
  return AddBackslash(tempFolder) + Format("Tavishore zip %u", {processId}) + "\\";
}
