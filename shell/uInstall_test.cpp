/*
 * Tests the install helpers on a plain platform: the default and chosen install folder, the
 * program and shortcut file names, which folder the registry marks as installed, the lines an
 * uninstaller is given, the registry cleanup before uninstalling, the WININIT.INI rename edit and
 * the uninstaller's command line. The fixture clears the shared InstallFolder before and after
 * each test, so one test's SetInstallFolder cannot reach the next. The uninstall-list tests build
 * their own scratch folders and read each line as a leading letter, 'D' before a file and 'R'
 * before a folder, followed by a full path.
 */
#include "shell/uInstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/uRegistry.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Copies the path's UTF-8 form byte for byte into a std::string, so expectations built from narrow
// text compare with what the install code returns; a char8_t string does not convert to
// std::string directly.
std::string Utf8(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Plain-platform fixture that also resets the install folder and can mark a folder as installed in
// the registry.
class InstallTest : public testsupport::tPlainPlatformTest {
 protected:
  void SetUp() override {
    tPlainPlatformTest::SetUp();
    // GetInstallFolder reads this shared value, so clearing it lets each test start from the
    // default folder.
    InstallFolder.clear();
  }
  void TearDown() override {
    InstallFolder.clear();
    tPlainPlatformTest::TearDown();
  }
  // Writes the registry value that names the installed folder; IsInstalledFolder and
  // RegisteredInstallFolder are checked against it below.
  void RegisterInstalledTo(const std::string& folder) {
    RegWriteValue(tRegRoot::LocalMachine, VersionKey("Tavishore 32", "32-bit version 5.10a"),
                  "installed to", folder);
  }
};

TEST_F(InstallTest, InstallFolderAndShortcutNames) {
  // With nothing set the folder is the default; a set folder loses its trailing backslash, so
  // "D:\Apps\T32\" reads back as "D:\Apps\T32", and the program file is that folder plus the fixed
  // program name.
  EXPECT_EQ(GetInstallFolder(), "C:\\Program Files\\Tavishore 32");
  SetInstallFolder("D:\\Apps\\T32\\");
  EXPECT_EQ(GetInstallFolder(), "D:\\Apps\\T32");
  EXPECT_EQ(InstalledProgramFile(), "D:\\Apps\\T32\\Tavishore 32.Exe");
  // The running program's own file name, when the folder is read from it.
  SetInstallFolder("D:\\Apps\\T32\\", "Tavishore32.exe");
  EXPECT_EQ(InstalledProgramFile(), "D:\\Apps\\T32\\Tavishore32.exe");
  // For each shortcut kind: the file it makes in a given folder, its show command and its
  // arguments; only the task-tray kind has a name of its own and an argument, "/tasktray".
  struct {
    TShortcutKind kind;
    const char* file;
    int show;
    const char* arguments;
  } cases[] = {{skDesktop, "F:\\Desk\\Tavishore 32.lnk", 1, ""},
               {skStartMenu, "F:\\Desk\\Tavishore 32.lnk", 1, ""},
               {skTaskTray, "F:\\Desk\\Tavishore 32 (task tray).lnk", 7, "/tasktray"},
               {skTaskBar, "F:\\Desk\\Tavishore 32.lnk", 7, ""},
               {skQuickLaunch, "F:\\Desk\\Tavishore 32.lnk", 1, ""}};
  for (auto& c : cases) {
    EXPECT_EQ(ShortcutFileIn("F:\\Desk", c.kind), c.file);
    EXPECT_EQ(Shortcuts[c.kind].ShowCommand, c.show);
    EXPECT_STREQ(Shortcuts[c.kind].Arguments, c.arguments);
  }
  // An empty folder gives an empty file name rather than a bare shortcut name.
  EXPECT_EQ(ShortcutFileIn("", skQuickLaunch), "");
  EXPECT_EQ(Shortcuts[skDesktop].Folder, 0);
  EXPECT_EQ(Shortcuts[skStartMenu].Folder, 11);
  EXPECT_EQ(Shortcuts[skTaskTray].Folder, 7);
}

// Nothing counts as installed until the registry names a folder; then only that folder matches,
// regardless of case and a trailing backslash, and neither its parent, an unrelated folder nor an
// empty string does.
TEST_F(InstallTest, OnlyTheRegisteredFolderCountsAsInstalled) {
  EXPECT_FALSE(IsInstalledFolder("C:\\Program Files\\Tavishore 32"));
  RegisterInstalledTo("C:\\Program Files\\Tavishore 32");
  struct {
    const char* folder;
    bool installed;
  } cases[] = {{"C:\\Program Files\\Tavishore 32", true},
               {"c:\\program files\\TAVISHORE 32\\", true},
               {"C:\\Users\\me\\Downloads", false},
               {"C:\\Program Files", false},
               {"", false}};
  // The folder is streamed into each failure so the failing case can be told apart.
  for (auto& c : cases) EXPECT_EQ(IsInstalledFolder(c.folder), c.installed) << c.folder;
}

// Only what the program was installed with or made is listed; the user's own files (whatever
// their flags) and folders stay, and with them the folders that hold them.
TEST_F(InstallTest, UninstallListHoldsOnlyTheProgramsOwnFiles) {
  fs::path dir = testsupport::ScratchDir("install_list");
  const struct {
    const char* name;
    bool listed;
  } cases[] = {
      {"Tavishore 32.Exe", true},
      {"Tavishore32.exe", true},  // the running program's own name
      {"uninstall.exe", true},
      {"Tavis32_ss.scr", true},
      {"Tavishore 32.ini", true},
      {"TAVISHORE32.INI", true},
      {"Tavishore 32.th0", true},
      {"Tavishore 32.th4", true},
      {"Tavishore32.th1", true},
      {"Tavishore 32.thp", true},
      {"pics.th0", true},  // the database the settings name, in this folder
      {"pics.th3", true},
      {"Script 00001.ini", true},
      {"script 29999.INI", true},
      {"Version.Htm", true},
      {"Tavishore 32.hlp", true},
      {"Tavishore 32.GID", true},
      {"holiday.bmp", false},
      {"my notes.txt", false},
      {"tax-2026.xls", false},
      {"Tavishore 32.txt", false},
      {"Tavishore 32.Exe.bak", false},
      {"Script 7.ini", false},
      {"Script 0000x.ini", false},
      {"My Script 00001.ini", false},
      {"Script 00001.ini.txt", false},
      {"pics.jpg", false},
      {"Doc/t32guide.htm", true},
      {"Doc/mydoc.txt", false},
      {"Doc/img/pic.gif", false},
      {"Extra/keep.txt", false},
  };
  // Every case is written to disk whether listed or not, creating the Doc, Doc/img and Extra
  // subfolders first.
  for (const auto& c : cases) {
    fs::create_directories((dir / c.name).parent_path());
    testsupport::WriteFile(dir / c.name, {1, 2});
  }
  // The read-only user file must still stay out of the list, so the choice cannot rest on file
  // flags; write permission is restored after the call so the scratch folder can be removed.
  fs::permissions(dir / "tax-2026.xls", fs::perms::owner_write, fs::perm_options::remove);
  const std::string folder = Utf8(dir);
  // The arguments are the Windows folder, the install folder with a trailing backslash, the
  // running program's own name and the database the settings name, a .thm file in this folder,
  // whose pics.th0 and pics.th3 are then expected in the list.
  std::vector<std::string> lines =
      UninstallList("C:\\WINDOWS", folder + "\\", "Tavishore32.exe", folder + "\\pics.thm");
  fs::permissions(dir / "tax-2026.xls", fs::perms::owner_write, fs::perm_options::add);
  // Four is the least the checks below need, and ASSERT stops the test before lines[0] or back()
  // could read a short list.
  ASSERT_GE(lines.size(), 4u);
  // The screen-saver copy in the Windows folder comes first, before any file of the install
  // folder.
  EXPECT_EQ(lines[0], "DC:\\WINDOWS\\Tavishore 32.scr");
  // The guide's folder first, then the program's: each folder after its files.
  const auto doc = std::find(lines.begin(), lines.end(), "R" + folder + "\\Doc");
  ASSERT_NE(doc, lines.end());
  EXPECT_EQ(lines.back(), "R" + folder);
  for (const auto& c : cases) {
    std::string path = folder + "\\" + c.name;
    // Case names use '/' for subfolders; only the part after the folder is turned into '\' so the
    // path takes the list's form, while the folder itself stays as the platform wrote it.
    std::replace(path.begin() + folder.size(), path.end(), '/', '\\');
    const auto at = std::find(lines.begin(), lines.end(), "D" + path);
    EXPECT_EQ(at != lines.end(), c.listed) << c.name;
    // A listed file under Doc must come before the Doc folder line and every other listed file
    // after it, which is how each folder follows its own files.
    if (at != lines.end()) EXPECT_EQ(at < doc, fs::path(c.name).parent_path() == "Doc") << c.name;
  }
  const size_t listed =
      std::count_if(std::begin(cases), std::end(cases), [](const auto& c) { return c.listed; });
  // Three lines besides the listed files: the Windows-folder file, the Doc folder and the install
  // folder; so Extra and Doc/img, which hold only user files, give no line.
  EXPECT_EQ(lines.size(), listed + 3);
  // A database the settings keep in another folder is not looked for here.
  lines = UninstallList("C:\\WINDOWS", folder, "", Utf8(dir / "Extra" / "pics.thm"));
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "D" + folder + "\\pics.th0"), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "D" + folder + "\\Tavishore32.exe"), lines.end());
}

// The guide's pages are known by the index the guide update keeps in "Doc": each name it gives
// that stays in the folder goes, with the index and the subfolders (removed only when empty);
// the user's own files there stay. Without a readable index the list is the start document only.
TEST_F(InstallTest, UninstallListTakesTheGuidePagesItsKeptIndexNames) {
  fs::path dir = testsupport::ScratchDir("install_guide_list");
  fs::create_directories(dir / "Doc" / "img" / "deep");
  // Guide pages, a page two folders down, the user's own picture and text inside Doc, and a file
  // beside Doc that no index name may reach.
  const char* const files[] = {"Doc/t32guide.htm",   "Doc/page2.htm",    "Doc/img/pic.gif",
                               "Doc/img/deep/a.gif", "Doc/img/mine.gif", "Doc/mydoc.txt",
                               "outside.txt"};
  for (const char* name : files) testsupport::WriteFile(dir / name, {1, 2});
  // Plain and nested pages, a name with '.' segments, a page that is not on disk, and names that
  // climb out of Doc, start at a drive, a root or a network share, or are empty; each of the
  // latter gives no line.
  const struct {
    const char* name;    // as the index gives it
    const char* listed;  // the line it makes; '' for none
  } cases[] = {
      {"t32guide.htm", "D\\Doc\\t32guide.htm"},
      {"page2.htm", "D\\Doc\\page2.htm"},
      {"img/pic.gif", "D\\Doc\\img\\pic.gif"},
      {"img\\.\\deep\\a.gif", "D\\Doc\\img\\deep\\a.gif"},
      {"gone.htm", "D\\Doc\\gone.htm"},  // not there: the uninstaller passes it by
      {"../outside.txt", ""},
      {"img/../../outside.txt", ""},
      {"C:\\outside.txt", ""},
      {"C:outside.txt", ""},
      {"\\outside.txt", ""},
      {"/outside.txt", ""},
      {"\\\\server\\share\\outside.txt", ""},
      {"", ""},
  };
  // The index as the guide update keeps it: a Files count, a version, then name, size and date
  // keys for each entry, numbered with three digits.
  std::string index = "<html>\nFiles=" + std::to_string(std::size(cases)) + "\nVsn=5.10a\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    char key[16];
    // "%.3d" pads the entry number, so entry 7 gives the keys name007, size007 and date007.
    snprintf(key, sizeof key, "%.3d", static_cast<int>(i));
    index += std::string("name") + key + "=" + cases[i].name + "\nsize" + key + "=2\ndate" + key +
             "=1\n";
  }
  index += "</html>\n";
  const std::string folder = Utf8(dir);
  // Keeps the lines after the first, the Windows-folder file, and before the Doc folder line, with
  // the folder cut out after the leading letter so expectations read as "D\Doc\page2.htm".
  const auto guideLines = [&] {
    std::vector<std::string> lines = UninstallList("C:\\WINDOWS", folder);
    const auto doc = std::find(lines.begin(), lines.end(), "R" + folder + "\\Doc");
    EXPECT_NE(doc, lines.end());
    std::vector<std::string> guide;
    for (auto at = lines.begin() + 1; at < doc; ++at)
      guide.push_back(at->substr(0, 1) + at->substr(1 + folder.size()));
    return guide;
  };
  // With no index in Doc only the start document is listed.
  const std::vector<std::string> asBefore{"D\\Doc\\t32guide.htm"};
  EXPECT_EQ(guideLines(), asBefore);

  // Once the index exists its valid names are listed in index order, then the index file itself,
  // then the two subfolders deepest first; img/mine.gif and mydoc.txt are never listed.
  testsupport::WriteFile(dir / "Doc" / "t51g.htm",
                         std::vector<uint8_t>(index.begin(), index.end()));
  std::vector<std::string> expected;
  for (const auto& c : cases)
    if (*c.listed) expected.push_back(c.listed);
  expected.push_back("D\\Doc\\t51g.htm");
  expected.push_back("R\\Doc\\img\\deep");
  expected.push_back("R\\Doc\\img");
  EXPECT_EQ(guideLines(), expected);

  // An index that is no index, or too long for one, is as none.
  const std::string bad = "Files=many\nname000=page2.htm\n";
  testsupport::WriteFile(dir / "Doc" / "t51g.htm", std::vector<uint8_t>(bad.begin(), bad.end()));
  EXPECT_EQ(guideLines(), (std::vector<std::string>{"D\\Doc\\t32guide.htm", "D\\Doc\\t51g.htm"}));
  // 1 << 20 is 1048576, so this file is 1048577 bytes; the result is exactly the no-index list,
  // without even the index file.
  testsupport::WriteFile(dir / "Doc" / "t51g.htm", std::vector<uint8_t>((1 << 20) + 1, 'x'));
  EXPECT_EQ(guideLines(), asBefore);
}

// The files it writes (copy, list, WININIT.INI) are checked on Windows paths by the Windows test.
TEST_F(InstallTest, PrepareUninstallRemovesWhatTheProgramPutIntoTheSystem) {
  const std::string app = "C:\\Apps\\Tavishore 32";
  const std::string program = app + "\\Tavishore 32.Exe";
  uint32_t none = 0;
  // The first call records its mask in none; the second, with true and a zero mask, must leave
  // none as the first call set it.
  RegisterFileAssociations(program, false, none, 0x041);
  RegisterFileAssociations(program, true, none, 0);
  ASSERT_EQ(none, 0x041u);
  RegisterSoundEvent("Tavishore 32 bad file", "C:\\ding.wav");
  RegisterSoundEvent("Tavishore 32 end of slides", "C:\\end.wav");
  const std::string uninstallKey =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavishore 32";
  RegWriteValue(tRegRoot::LocalMachine, uninstallKey, "DisplayName", "Tavishore 32");
  RegWriteDefault(tRegRoot::LocalMachine, ProductKey("Tavishore 32"), "32-bit version 5.10a");
  RegisterInstalledTo(app);
  int shortcutCalls = 0;
  fs::path dir = testsupport::ScratchDir("install_prepare");
  // The install folder, then Windows and temp folders under the scratch directory, where the
  // uninstaller copy and its files are written.
  tUninstallFolders f{app, Utf8(dir / "win"), Utf8(dir / "temp")};
  // The callback removes the shortcuts; PrepareUninstall must call it exactly once, and the checks
  // inside see the registry at that moment.
  PrepareUninstall(f, [&] {
    ++shortcutCalls;
    // The shortcuts go after the sound events and before the registry entries.
    EXPECT_EQ(
        RegReadValue(tRegRoot::CurrentUser, "AppEvents\\EventLabels\\Tavishore 32 bad file", ""),
        kRegNone);
    EXPECT_EQ(ReadInstalledVersion("Tavishore 32"), "32-bit version 5.10a");
  });
  EXPECT_EQ(shortcutCalls, 1);
  // After the call the file associations, both sound events, the uninstall key, the product
  // version and the installed-folder value are all gone.
  EXPECT_EQ(ClassesRead(".gif"), kRegNone);
  EXPECT_EQ(ClassesRead(".png"), kRegNone);
  EXPECT_EQ(
      RegReadValue(tRegRoot::CurrentUser, "AppEvents\\EventLabels\\Tavishore 32 end of slides", ""),
      kRegNone);
  EXPECT_FALSE(Platform().Registry().KeyExists(tRegRoot::LocalMachine, uninstallKey));
  EXPECT_EQ(ReadInstalledVersion("Tavishore 32"), "");
  EXPECT_EQ(RegisteredInstallFolder(), "");
}

TEST(Wininit, RenameLineGoesFirstInItsSection) {
  struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"", "[Rename]\r\nNUL=C:\\T\\u.exe\r\n"},
      {"[Other]\r\nx=1", "[Other]\r\nx=1\r\n[Rename]\r\nNUL=C:\\T\\u.exe\r\n"},
      {"[rename]\nNUL=C:\\old.exe\n[Other]\n",
       "[rename]\r\nNUL=C:\\T\\u.exe\r\nNUL=C:\\old.exe\r\n[Other]\r\n"},
      {"; note\r\n  [RENAME]  \r\n\r\n", "; note\r\n  [RENAME]  \r\nNUL=C:\\T\\u.exe\r\n\r\n"},
  };
  // The input text is printed with each failure.
  for (auto& c : cases) EXPECT_EQ(WininitWithRename(c.text, "C:\\T\\u.exe"), c.want) << c.text;
}

// Two calls build on each other, the later rename first, and leave exactly one entry in the
// folder, so no backup or temporary file stays beside it.
TEST(Wininit, FileIsReplacedWhole) {
  fs::path dir = testsupport::ScratchDir("wininit");
  std::string file = Utf8(dir / "WININIT.INI");
  ASSERT_TRUE(AddWininitRename(file, "C:\\T\\u.exe"));
  ASSERT_TRUE(AddWininitRename(file, "C:\\T\\v.exe"));
  auto bytes = testsupport::ReadFile(dir / "WININIT.INI");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "[Rename]\r\nNUL=C:\\T\\v.exe\r\nNUL=C:\\T\\u.exe\r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // A folder in the file's place cannot be read: nothing is written.
  fs::create_directory(dir / "BLOCKED.INI");
  EXPECT_FALSE(AddWininitRename(Utf8(dir / "BLOCKED.INI"), "C:\\x"));
  // The folder in the file's place is left untouched.
  EXPECT_TRUE(fs::is_directory(dir / "BLOCKED.INI"));
}

TEST(Uninstaller, CommandLineIsItsPathAndOurProcess) {
  // The path is given as it stands, then one blank and the process number.
  EXPECT_EQ(UninstallerCommandLine("C:\\TEMP\\uninstal.exe", 4242), "C:\\TEMP\\uninstal.exe 4242");
}

}  // namespace
