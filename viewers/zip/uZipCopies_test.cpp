#include "viewers/zip/uZipCopies.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/TestSupport.h"

namespace {

class ZipCopiesTest : public testsupport::tPlainPlatformTest {
 protected:
  void TearDown() override {
    ForgetZipCopies();
    tPlainPlatformTest::TearDown();
  }
};

// Hostile names stay inside the folder: nothing leaves it, nothing names a drive or a device,
// and what is left is what Windows would create under that name.
TEST_F(ZipCopiesTest, EntryNamesBecomePathsInsideTheFolder) {
  const std::string longName(300, 'n');
  const struct {
    std::string entry, path;
  } cases[] = {
      {"a\\readme.txt", "a\\readme.txt"},
      {"a/b/readme.txt", "a\\b\\readme.txt"},
      {"..\\..\\evil.txt", "evil.txt"},
      {"a\\..\\..\\b\\evil.txt", "a\\b\\evil.txt"},
      {"\\windows\\win.ini", "windows\\win.ini"},
      {"\\\\server\\share\\x.txt", "server\\share\\x.txt"},
      {"C:\\autoexec.bat", "C_\\autoexec.bat"},
      {"C:evil.txt", "C_evil.txt"},
      {".\\.\\x.txt", "x.txt"},
      {"...\\x.txt", "x.txt"},
      {"a.\\b \\x.txt. ", "a\\b\\x.txt"},
      {"con\\aux.txt", "_con\\_aux.txt"},
      {"what?.txt", "what_.txt"},
      {"tab\there|<>*\".txt", "tab_here_____.txt"},
      {"..", "_"},
      {"", "_"},
      {"a\\" + longName + ".txt", "a\\" + std::string(96, 'n') + ".txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZipEntryViewPath(c.entry, 200), c.path) << c.entry;
  // Too long a path loses folders from the front, then the name is shortened.
  EXPECT_EQ(ZipEntryViewPath("first\\second\\third\\name.txt", 20), "third\\name.txt");
  EXPECT_EQ(ZipEntryViewPath("first\\a-long-file-name.txt", 16), "a-long-file-.txt");
}

TEST_F(ZipCopiesTest, EachEntryOfEachArchiveHasAPlaceOfItsOwn) {
  const std::string view = "C:\\TEMP\\Tavishore zip 7\\";
  const std::string docs = "D:\\work\\docs.zip", other = "E:\\docs.zip";
  const std::string a = ZipCopyPlace(view, docs, "a\\readme.txt");
  const std::string b = ZipCopyPlace(view, docs, "b\\readme.txt");
  EXPECT_EQ(a, view + "docs.zip\\a\\readme.txt");
  EXPECT_EQ(b, view + "docs.zip\\b\\readme.txt");
  // The same entry again: the same place.
  EXPECT_EQ(ZipCopyPlace(view, docs, "a\\readme.txt"), a);
  // Another archive of the same name, a name that comes out as another's, a file where another
  // entry needs a folder, and names differing only in case: each a place of its own.
  EXPECT_EQ(ZipCopyPlace(view, other, "a\\readme.txt"), view + "docs.zip (2)\\a\\readme.txt");
  EXPECT_EQ(ZipCopyPlace(view, docs, "..\\a\\readme.txt"), view + "docs.zip (3)\\a\\readme.txt");
  EXPECT_EQ(ZipCopyPlace(view, docs, "a"), view + "docs.zip (4)\\a");
  EXPECT_EQ(ZipCopyPlace(view, docs, "B\\README.TXT"), view + "docs.zip (2)\\B\\README.TXT");
  // Where a save of each goes: the archive's folder.
  EXPECT_EQ(ZipCopyArchive(b), docs);
  EXPECT_EQ(SavePlaceOf(b), "D:\\work\\readme.txt");
  EXPECT_EQ(SavePlaceOf(view + "DOCS.ZIP (2)\\a\\readme.txt"), "E:\\readme.txt");
  // Any other file is saved where it is.
  EXPECT_EQ(ZipCopyArchive("D:\\work\\notes.txt"), "");
  EXPECT_EQ(SavePlaceOf("D:\\work\\notes.txt"), "D:\\work\\notes.txt");
  ForgetZipCopies();
  EXPECT_EQ(ZipCopyArchive(b), "");
}

}  // namespace
