/*
 * Tests tPlainPlatform in two ways. First, its clock returns FixedNow when that is set and the
 * host's time when it is 0. Second, off Windows, a folder listing must give each entry the same
 * attributes, size and DOS time as a search for that one name. The listing test builds a scratch
 * folder holding a plain file, a file with its write bits removed, a dot file, a folder, and two
 * symbolic links, one of them dangling.
 */
#include "foundation/uPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/uUtil.h"
#include "tests/TestSupport.h"

TEST(PlainPlatform, ClockIsFixedOrTheHosts) {
  tPlainPlatform platform;
  // Adding 0.5 to the day count gives noon of that day.
  const TDateTime moment = EncodeDate(2011, 3, 14) + 0.5;
  platform.FixedNow = moment;
  EXPECT_EQ(platform.Now(), moment);
  platform.FixedNow = 0;
  int year, month, day;
  // With FixedNow at 0 the host's clock answers, so the test checks only for a plausible year.
  ASSERT_TRUE(DecodeDate(platform.Now(), year, month, day));
  EXPECT_GE(year, 2020);
}

#ifndef _WIN32
// A folder's listing gives each entry exactly what a search for its own name gives: kind,
// read-only and hidden bits, the link mark, size and date (the listing reads them its own way).
TEST(PlainPlatform, FolderListingAgreesWithTheSearchForEachName) {
  namespace fs = std::filesystem;
  const fs::path dir = testsupport::ScratchDir("plain_listing");
  testsupport::WriteFile(dir / "plain.txt", std::vector<uint8_t>(1234, 'x'));
  testsupport::WriteFile(dir / "kept.txt", std::vector<uint8_t>(7, 'k'));
  fs::permissions(dir / "kept.txt", fs::perms::owner_write | fs::perms::group_write |
                                        fs::perms::others_write, fs::perm_options::remove);
  testsupport::WriteFile(dir / ".hidden", {1});
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "plain.txt", dir / "link.txt");
  fs::create_symlink(dir / "gone", dir / "broken");
  fs::last_write_time(dir / "plain.txt", fs::file_time_type::clock::now() - std::chrono::hours(50));
  tPlainPlatform platform;
  std::vector<tFoundItem> listed;
  ASSERT_TRUE(platform.FindItems(dir.string() + "/*", listed));
  // The listing also holds . and .., which the per-name check skips.
  const std::set<std::string> expected = {".",        "..",     "plain.txt", "kept.txt",
                                          ".hidden",  "folder", "link.txt",  "broken"};
  std::set<std::string> names;
  for (const tFoundItem& item : listed) {
    names.insert(item.Name);
    if (item.Name == "." || item.Name == "..") continue;
    std::vector<tFoundItem> one;
    ASSERT_TRUE(platform.FindItems((dir / item.Name).string(), one)) << item.Name;
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(item.Attributes, one[0].Attributes) << item.Name;
    EXPECT_EQ(item.Size, one[0].Size) << item.Name;
    EXPECT_EQ(item.DosTime, one[0].DosTime) << item.Name;
  }
  EXPECT_EQ(names, expected);
  for (const tFoundItem& item : listed) {
    // The link reports its target's 1234 bytes. The bits checked are 1 for read-only, 2 for
    // hidden, 16 for a folder and 0x400 for the link mark, which even the dangling link carries.
    if (item.Name == "plain.txt" || item.Name == "link.txt") EXPECT_EQ(item.Size, 1234) << item.Name;
    if (item.Name == "kept.txt") EXPECT_EQ(item.Attributes & 1, 1u);
    if (item.Name == ".hidden") EXPECT_EQ(item.Attributes & 2, 2u);
    if (item.Name == "folder") EXPECT_EQ(item.Attributes & 16, 16u);
    if (item.Name == "link.txt" || item.Name == "broken") EXPECT_EQ(item.Attributes & 0x400, 0x400u);
  }
  std::vector<tFoundItem> texts;
  // Only plain.txt, kept.txt and link.txt match the pattern.
  ASSERT_TRUE(platform.FindItems(dir.string() + "/*.txt", texts));
  EXPECT_EQ(texts.size(), 3u);
}
#endif
