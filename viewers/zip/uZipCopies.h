// The copies of zip entries opened for viewing: each gets a place of its own inside the
// program's folder for them, and a viewer showing one asks here where a save of it belongs
// (that folder goes when the program ends).
#pragma once
#include <string>

// The entry's name as a path inside a folder, at most `most` bytes long: its folders and file
// name, without the pieces that would leave the folder or that a file name cannot hold (drives,
// "." and "..", leading separators, device names, characters such as ":" and "?", dots and
// blanks at a part's end); folders are dropped from the front, and then the name shortened,
// until it fits. Never empty.
std::string ZipEntryViewPath(const std::string& entryName, size_t most);
// The place of the copy of the archive's entry inside viewFolder (a folder of the program's
// own, with its trailing separator): "<archive's name>\<entry's path>", the archive's name
// numbered ("docs.zip (2)") when that place, or a folder it needs, is another entry's already.
// The same entry of the same archive always gets the same place.
std::string ZipCopyPlace(const std::string& viewFolder, const std::string& archive,
                         const std::string& entryName);
// The archive whose entry the file is a copy of; '' for any other file.
std::string ZipCopyArchive(const std::string& file);
// Where a save of the file is named after: a copy of a zip entry, by its name in the archive's
// folder; any other file, the file itself.
std::string SavePlaceOf(const std::string& file);
// The copies are gone (the program ends).
void ForgetZipCopies();
