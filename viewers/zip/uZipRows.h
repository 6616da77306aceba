// What the zip window shows of the reader's records: one list row per file entry, and the
// texts of its status bar.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "viewers/zip/Unzip.h"

struct tZipRow {
  std::string Caption;                // the file name
  std::vector<std::string> SubItems;  // date, time, size, ratio, packed size, folder
};

// False for the end record and for folder entries (a name without a file part).
bool ZipRowOf(const TZipEntryInfo& info, tZipRow& row);
// "%d files %.0n bytes".
std::string ZipSummaryText(int rows, int64_t sizeTotal);
// Status panel 1 after extracting all: the error code, or the count extracted (and of the
// existing files kept, when any were).
std::string ZipExtractResultText(int32_t result, int extracted, int kept = 0);
// Why an entry was not extracted, from the code its failure record carried ("CRC error, the
// data is damaged").
std::string ZipFailureCause(int32_t code);
// The warning after a run that extracted (or kept) fewer files than the list holds ('' when all
// were), naming the entry that stopped the run and why (failure 0: none was reported). Only a
// run that neither extracted nor kept a file, stopped by an encrypted entry or by none
// reported, gives "(some may be password protected)".
std::string ZipPartialWarning(int extracted, int rows, int32_t failure = 0,
                              const std::string& failedName = "", int kept = 0);
// The question before an extraction replaces the existing file at path.
std::string ZipReplaceQuestion(const std::string& path);
// The warning when an entry opened for viewing was not extracted.
std::string ZipNotExtractedWarning(int32_t failure);
// A private folder for the entries opened for viewing, inside the temporary folder (with a
// trailing separator): other programs' files of the same name are left alone.
std::string ZipViewFolder(const std::string& tempFolder, uint32_t processId);
