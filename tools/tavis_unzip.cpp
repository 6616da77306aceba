// Developer tool: lists or extracts a zip archive through the program's own zip reader.
//   tavis_unzip -l ARCHIVE          one line per entry: size, packed size, name
//   tavis_unzip -d FOLDER ARCHIVE   extracts every entry (existing files are replaced)
// Exits 1 when the reader reports an error code or any entry fails (each failure is named on
// standard error).
#include <cstdio>
#include <cstring>
#include <string>

#include "viewers/zip/Unzip.h"
#include "viewers/zip/uZipRows.h"

namespace {

void PrintEntry(void*, int32_t, TZipEntryInfo* info) {
  if (info->RecordCode == kZipRecProgress)
    std::printf("%10u %10u %s\n", info->Size, info->PackedSize, info->Name);
}

// Counts the entries that failed and says why.
void NoteFailure(void* data, int32_t value, TZipEntryInfo* info) {
  int32_t code = 0;
  if (info->RecordCode == kZipRecFailed)
    code = value;
  else if (value == kZipFatalValue)
    code = info->RecordCode;  // a fatal error: the record carries the code itself
  if (code == 0) return;
  ++*static_cast<int*>(data);
  std::fprintf(stderr, "tavis_unzip: %s: %s (%d)\n", info->Name, ZipFailureCause(code).c_str(), code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "-l") == 0) {
    const int32_t r = ZipProcess(argv[2], "*.*", PrintEntry, nullptr);
    std::printf("%d entries\n", r);
    return r < 0 ? 1 : 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "-d") == 0) {
    int failures = 0;
    const int32_t r = ZipExtractAll(argv[3], argv[2], "*.*", nullptr, nullptr, NoteFailure, &failures);
    std::printf("%d extracted\n", r);
    if (r < 0 && failures == 0) std::fprintf(stderr, "tavis_unzip: %s (%d)\n", ZipFailureCause(r).c_str(), r);
    return r < 0 || failures > 0 ? 1 : 0;
  }
  std::fprintf(stderr, "usage: tavis_unzip -l ARCHIVE | -d FOLDER ARCHIVE\n");
  return 2;
}
