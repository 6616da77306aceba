/*
 * Checks the zip window's texts against fixed strings. Info builds a file entry record with a
 * known date and known sizes. RowTexts checks the six columns and which records give no row.
 * StatusTexts covers the counts and the warnings. FailureCauses checks that each failure code
 * reaches both warnings with its own cause.
 */
#include "viewers/zip/uZipRows.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/TestSupport.h"

namespace {

// Uses the plain platform test setup and adds nothing of its own.
class ZipRowsTest : public testsupport::tPlainPlatformTest {};

// Builds a progress record for a file entry. Every field not set here stays zero, and name must
// fit in info.Name.
TZipEntryInfo Info(const char* name, uint32_t size, uint32_t packed) {
  TZipEntryInfo info{};
  std::strcpy(info.Name, name);
  // In the DOS packing, the high half holds years since 1980 (37), month 9 and day 12. The low
  // half holds hour 18, minute 57 and seconds in two-second steps. The row shows "09/12/17" and
  // "18:57".
  info.DateTime = static_cast<int32_t>((((2017 - 1980) << 9 | 9 << 5 | 12) << 16) | (18 << 11 | 57 << 5 | 3));
  info.Size = size;
  info.PackedSize = packed;
  info.Ratio = static_cast<int8_t>(ZipRatio(size, packed));
  // Any code but the end record gives a row.
  info.RecordCode = kZipRecProgress;
  return info;
}

TEST_F(ZipRowsTest, RowTexts) {
  tZipRow row;
  ASSERT_TRUE(ZipRowOf(Info("docs\\sub\\read me.txt", 1234567, 234567), row));
  EXPECT_EQ(row.Caption, "read me.txt");
  ASSERT_EQ(row.SubItems.size(), 6u);
  EXPECT_EQ(row.SubItems[0], "09/12/17");
  EXPECT_EQ(row.SubItems[1], "18:57");
  // Sizes are right-aligned in 11 characters: "1,234,567" is 9 characters, so two spaces lead.
  EXPECT_EQ(row.SubItems[2], "  1,234,567");
  EXPECT_EQ(row.SubItems[3], "82%");
  EXPECT_EQ(row.SubItems[4], "    234,567");
  // The folder column keeps its trailing separator.
  EXPECT_EQ(row.SubItems[5], "docs\\sub\\");
  // A name ending in a separator has no file part, so it is a folder entry.
  EXPECT_FALSE(ZipRowOf(Info("docs\\", 0, 0), row));
  TZipEntryInfo end = Info("a.zip", 0, 0);
  end.RecordCode = kZipRecRunEnd;
  EXPECT_FALSE(ZipRowOf(end, row));
}

TEST_F(ZipRowsTest, StatusTexts) {
  EXPECT_EQ(ZipSummaryText(0, 0), "0 files 0 bytes");
  EXPECT_EQ(ZipSummaryText(3, 1234567), "3 files 1,234,567 bytes");
  EXPECT_EQ(ZipExtractResultText(-9, 0), "ERROR CODE -9");
  EXPECT_EQ(ZipExtractResultText(4, 4), "4 files extracted");
  EXPECT_EQ(ZipPartialWarning(3, 3), "");
  // A password is guessed at only when the run gave nothing at all; otherwise the entry that
  // stopped it is named, or nothing is said of a cause when none was reported.
  EXPECT_EQ(ZipPartialWarning(0, 3), "0 of 3 files extracted (some may be password protected)");
  // With nothing extracted or kept, an encrypted failure gives the guess rather than the entry's
  // name.
  EXPECT_EQ(ZipPartialWarning(0, 3, kZipEncrypted, "C:\\out\\a.txt"),
            "0 of 3 files extracted (some may be password protected)");
  EXPECT_EQ(ZipPartialWarning(2, 3), "2 of 3 files extracted");
  // One kept file means the run gave something, so no password guess is made. With no failure
  // reported, only the counts appear.
  EXPECT_EQ(ZipPartialWarning(0, 3, 0, "", 1), "0 of 3 files extracted, 1 kept");
  EXPECT_EQ(ZipPartialWarning(1, 3, kZipEncrypted, "C:\\out\\b.txt"),
            "1 of 3 files extracted (b.txt: password protected)");
  // A kept file rules out the guess, so the encrypted entry is named instead.
  EXPECT_EQ(ZipPartialWarning(0, 3, kZipEncrypted, "C:\\out\\b.txt", 1),
            "0 of 3 files extracted, 1 kept (b.txt: password protected)");
  EXPECT_EQ(ZipNotExtractedWarning(kZipEncrypted), "No files extracted (may be password protected)");
  // Existing files that the user kept count apart from those extracted.
  EXPECT_EQ(ZipExtractResultText(3, 3, 2), "3 files extracted, 2 kept");
  EXPECT_EQ(ZipExtractResultText(-5, 1, 1), "ERROR CODE -5");
  // Three extracted plus two kept make all five rows, so there is no warning.
  EXPECT_EQ(ZipPartialWarning(3, 5, 0, "", 2), "");
  EXPECT_EQ(ZipPartialWarning(1, 5, kZipCrcError, "C:\\out\\c.txt", 2),
            "1 of 5 files extracted, 2 kept (c.txt: CRC error, the data is damaged)");
  EXPECT_EQ(ZipReplaceQuestion("C:\\out\\sub\\b.txt"),
            "The folder\nC:\\out\\sub\nalready contains a file named \"b.txt\".\n\n"
            "Would you like to replace the existing file with the one from the archive?");
}

// A refused entry is named with its real cause, not blamed on a password.
TEST_F(ZipRowsTest, FailureCauses) {
  const struct {
    int32_t code;
    const char* warning;
  } cases[] = {
      {kZipRefusedName, "1 of 3 files extracted (aux.txt: name refused: it leaves the folder or names a device)"},
      {kZipDiskFull, "1 of 3 files extracted (aux.txt: not enough space on the disk)"},
      {kZipCrcError, "1 of 3 files extracted (aux.txt: CRC error, the data is damaged)"},
      {kZipUnsupported, "1 of 3 files extracted (aux.txt: compression method not supported)"},
      {kZipWriteError, "1 of 3 files extracted (aux.txt: the file cannot be written)"},
      {kZipOverlapped, "1 of 3 files extracted (aux.txt: its data overlaps another entry's, a zip bomb)"},
  };
  // Each code must give its named cause in the partial warning and the same cause in the
  // not-extracted warning.
  for (const auto& c : cases) {
    EXPECT_EQ(ZipPartialWarning(1, 3, c.code, "C:\\out\\aux.txt"), c.warning);
    EXPECT_EQ(ZipNotExtractedWarning(c.code), "No files extracted (" + ZipFailureCause(c.code) + ")");
  }
  // The process id goes into the folder's name, which ends with a separator.
  EXPECT_EQ(ZipViewFolder("C:\\TEMP\\", 42), "C:\\TEMP\\Tavishore zip 42\\");
}

}  // namespace
