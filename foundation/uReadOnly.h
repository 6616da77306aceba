// Read-only files: the platform's ReplaceFile never renames a new file over one (Windows' own
// replace refuses it; Wine's would let it through and drop the flag), so a save keeps it as it
// is, and the user is told which file it was.
#pragma once
#include <cstdint>
#include <string>

// The read-only bit of a file's attributes.
constexpr uint32_t kReadOnlyAttribute = 1;

bool IsReadOnlyFile(const std::string& path);
// What to tell the user when a file could not be replaced by its new version: a read-only file
// is named as such, anything else gets the caller's own message.
std::string ReplaceFailureText(const std::string& path, const std::string& otherwise);
