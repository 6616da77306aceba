// What a test leaves outside its scratch folders: the entries it recycled into the Unix user's
// trash are taken out again, and only those (a program running beside keeps its own); a test
// that ends standing in a scratch folder steps back out of it.
#include "tests/TestLeftovers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/uShell.h"
#include "tests/TestSupport.h"
#include "tests/UnixTools.h"

namespace fs = std::filesystem;

TEST(TestLeftovers, OnlyWhatThisProcessRecycledLeavesTheTrash) {
  const fs::path trash = testsupport::TrashFolder();
  ASSERT_FALSE(trash.empty());
  const fs::path dir = testsupport::ScratchDir("leftovers");
  const std::string unix = testsupport::UnixFileName(dir);
  ASSERT_FALSE(unix.empty());
  // Entries as other programs leave them: the same folder name in another prefix, a folder whose
  // name begins with this one's (another process's id with one more digit), and one of this
  // folder's whose name the info file escapes.
  struct tEntry {
    std::string name, path;
    bool taken;
  };
  const std::string stem = "tavis_leftovers_" + std::to_string(GetCurrentProcessId());
  const std::vector<tEntry> written = {
      {stem + "_other_prefix", "/elsewhere/drive_c/users/root/Temp/" + dir.filename().string() + "/a.txt", false},
      {stem + "_longer_name", unix + "0/a.txt", false},
      {stem + "_escaped", unix + "/b%20c.txt", true},
  };
  struct tWrittenGo {
    const fs::path& trash;
    const std::vector<tEntry>& entries;
    ~tWrittenGo() {
      std::error_code ec;
      for (const tEntry& e : entries) {
        fs::remove(trash / "files" / e.name, ec);
        fs::remove(trash / "info" / (e.name + ".trashinfo"), ec);
      }
    }
  } writtenGo{trash, written};
  fs::create_directories(trash / "files");
  fs::create_directories(trash / "info");
  for (const tEntry& e : written) {
    testsupport::WriteFile(trash / "files" / e.name, {'x'});
    const std::string info = "[Trash Info]\nPath=" + e.path + "\nDeletionDate=2026-01-01T00:00:00\n";
    testsupport::WriteFile(trash / "info" / (e.name + ".trashinfo"), {info.begin(), info.end()});
  }
  // Recycled for real: a file with a blank in its name, and a folder with a file in it.
  testsupport::WriteFile(dir / "a b.txt", {'a'});
  fs::create_directories(dir / "gone");
  testsupport::WriteFile(dir / "gone" / "inner.txt", {'i'});
  ASSERT_TRUE(DeleteFiles((dir / "a b.txt").string(), nullptr, true));
  ASSERT_TRUE(DeleteFiles((dir / "gone").string(), nullptr, true));
  const std::vector<fs::path> ours = testsupport::TrashEntriesFrom({dir});
  ASSERT_EQ(ours.size(), 3u);

  testsupport::TakeBackRecycled();
  EXPECT_TRUE(testsupport::TrashEntriesFrom({dir}).empty());
  for (const fs::path& info : ours) {
    EXPECT_FALSE(fs::exists(info)) << info;
    EXPECT_FALSE(fs::exists(trash / "files" / info.stem())) << info;
  }
  for (const tEntry& e : written) {
    EXPECT_EQ(fs::exists(trash / "info" / (e.name + ".trashinfo")), !e.taken) << e.name;
    EXPECT_EQ(fs::exists(trash / "files" / e.name), !e.taken) << e.name;
  }
}

namespace {
// A folder's name as one spelling (fs::equivalent cannot open a folder here).
std::wstring SameSpelling(const fs::path& p) {
  std::wstring s = p.lexically_normal().wstring();
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  while (s.size() > 3 && (s.back() == L'\\' || s.back() == L'/')) s.pop_back();
  return s;
}
}  // namespace

TEST(TestLeftovers, ATestStandingInAScratchFolderStepsBackOut) {
  const fs::path start = fs::current_path();
  struct tBack {
    fs::path to;
    ~tBack() {
      std::error_code ec;
      fs::current_path(to, ec);
    }
  } back{start};
  const fs::path dir = testsupport::ScratchDir("leftovers_current");
  fs::create_directories(dir / "sub");
  const fs::path outside = fs::temp_directory_path();
  struct tCase {
    fs::path standIn, after;
  } cases[] = {{dir / "sub", start}, {dir, start}, {outside, outside}};
  for (const tCase& c : cases) {
    fs::current_path(c.standIn);
    testsupport::StepOutOfScratchFolders(start);
    EXPECT_EQ(SameSpelling(fs::current_path()), SameSpelling(c.after)) << c.standIn;
  }
  // Nothing holds the folder now.
  std::error_code ec;
  fs::remove_all(dir, ec);
  EXPECT_FALSE(fs::exists(dir)) << ec.message();
}
