// Renaming a file or folder so that what the user sees is what the disk holds.
#pragma once
#include <functional>
#include <string>

// The system's own rename of a file or folder; it refuses a name that another item holds.
using tMoveItem = std::function<bool(const std::string& from, const std::string& to)>;

// Renames a file or folder within its folder (full paths) through move and gives the name that
// the disk then holds, read back from it. A change of case alone goes through a free name
// between, since some file systems take such a rename as done and change nothing; when the
// second step fails, the old name is put back. Another item holding the name in another case
// makes it a taken name. False when the disk does not hold the item under a new name.
bool RenameOnDisk(const std::string& from, const std::string& to, const tMoveItem& move,
                  std::string& stored);
