/*
 * Reads a path's read-only bit through the platform's attributes, where a missing item counts as
 * writable, and words the message shown when replacing such a file failed.
 */
#include "foundation/uReadOnly.h"

#include "foundation/uPlatform.h"

bool IsReadOnlyFile(const std::string& path) {
  const uint32_t attributes = Platform().ItemAttributes(path);
  return attributes != kNoFileAttributes && (attributes & kReadOnlyAttribute);
}

std::string ReplaceFailureText(const std::string& path, const std::string& otherwise) {
  return IsReadOnlyFile(path) ? path + " is read-only: it was not replaced" : otherwise;
}
