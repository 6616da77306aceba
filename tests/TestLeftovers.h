// What a Windows test leaves outside its scratch folders goes when the test ends, also when it
// fails: win_test_main.cpp installs tLeftoverGuard for every test of every Windows test program.
// - Wine's recycle bin is the Unix user's desktop trash: the entries a test recycled from this
//   process's scratch folders are taken out of it again. They are known by their original Unix
//   path, which holds this prefix and this process's id, so a test program running beside in the
//   same or another prefix keeps its own.
// - The browser controls make each folder they show the process's current one, and Windows keeps
//   a folder that is a process's current one: a test that ends standing in a scratch folder goes
//   back to the folder it started in, so that the folder can be removed.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The Windows name of the Unix user's trash (holding "files" and "info"); empty when unknown.
std::filesystem::path TrashFolder();
// The trash's entries (their .trashinfo files) whose original path lies in one of the folders.
std::vector<std::filesystem::path> TrashEntriesFrom(const std::vector<std::filesystem::path>& folders);
// Takes the trash's entries that came from this process's scratch folders out of it.
void TakeBackRecycled();
// Steps out of this process's scratch folders into the given folder, when standing in one.
void StepOutOfScratchFolders(const std::filesystem::path& to);

class tLeftoverGuard : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override;
  void OnTestEnd(const testing::TestInfo&) override;

 private:
  std::filesystem::path startFolder_;
};

}  // namespace testsupport
