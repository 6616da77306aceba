#include "thumbnails/uScriptLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/UnwritableFile_test.h"
#include "foundation/uIniFile.h"
#include "foundation/uPlatform.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class ScriptLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::ScratchDir("scripts");
    lib_.IniPath = (dir_ / "Tavishore32.ini").string();
  }
  std::string Read(const std::string& key, const std::string& def = "-") {
    return TIniFile(lib_.IniPath).ReadString("Scripts", key, def);
  }
  // Saves a new script and returns its number.
  int SaveNew(const std::string& title, std::vector<std::string> lines) {
    int freeNumber = 0;
    std::vector<std::string> list;
    tScriptSettings s;
    EXPECT_TRUE(ScriptLibraryEntry(lib_, smList, 0, s, freeNumber, list));
    s.Title = title;
    int replaced = 0;
    EXPECT_TRUE(ScriptLibraryEntry(lib_, smWrite, freeNumber, s, replaced, lines));
    return freeNumber;
  }
  std::vector<std::string> List(int* freeNumber = nullptr) {
    int f = 0;
    std::vector<std::string> list;
    tScriptSettings s;
    EXPECT_TRUE(ScriptLibraryEntry(lib_, smList, 0, s, f, list));
    if (freeNumber) *freeNumber = f;
    return list;
  }
  fs::path dir_;
  tVList lib_;
};

TEST_F(ScriptLibraryTest, NewLibraryWritesCountZeroAndOffersNumberOne) {
  int freeNumber = 0;
  EXPECT_TRUE(List(&freeNumber).empty());
  EXPECT_EQ(freeNumber, 1);
  EXPECT_EQ(Read("Count"), "0");
}

TEST_F(ScriptLibraryTest, LinesFileNameAndEntryTexts) {
  EXPECT_EQ(ScriptLinesFileName(lib_, 7), (dir_ / "Script 00007.ini").string());
  EXPECT_EQ(ScriptLinesFileName(lib_, 29999), (dir_ / "Script 29999.ini").string());
  EXPECT_EQ(ScriptEntryText("Holiday", 12), "Holiday [12]");
  EXPECT_EQ(ScriptEntryNumber("Holiday in Rome [12]"), 12);
  EXPECT_EQ(ScriptEntryNumber("no number"), 0);
  EXPECT_EQ(ScriptEntryNumber("[x]"), 0);
}

TEST_F(ScriptLibraryTest, WriteAndReadBackEverySetting) {
  tScriptSettings s;
  s.Title = "Garden";
  s.Hidden = true;
  s.OriginalSize = false;
  s.Delay = 0;
  s.Color = 0x0000FF;
  s.Wallpaper = true;
  s.Paper = "C:\\pics\\paper.bmp";
  std::vector<std::string> lines = {"C:\\pics\\a.gif", "C:\\pics\\b.jpg", "C:\\music\\x.mid"};
  int replaced = 0;
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smWrite, 3, s, replaced, lines));
  EXPECT_EQ(Read("Color 3"), "0000FF");
  EXPECT_EQ(Read("Count"), "1");
  // The lines file as the screen saver finds it.
  const std::string linesFile = ScriptLinesFileName(lib_, 3);
  EXPECT_EQ(TIniFile(linesFile).ReadString("Script 3", "Line 2", ""), "C:\\pics\\b.jpg");
  EXPECT_EQ(ReadScriptFileLines(linesFile), lines);

  tScriptSettings r;
  std::vector<std::string> back;
  int other = 0;
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smRead, 3, r, other, back));
  EXPECT_EQ(back, lines);
  EXPECT_EQ(r.Title, "Garden");
  EXPECT_TRUE(r.Hidden);
  EXPECT_FALSE(r.OriginalSize);
  EXPECT_EQ(r.Delay, 0);
  EXPECT_EQ(r.Color, 0x0000FFu);
  EXPECT_TRUE(r.Wallpaper);
  EXPECT_EQ(r.Paper, "C:\\pics\\paper.bmp");

  tScriptSettings show;
  show.Title = "unchanged";
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smReadForShow, 3, show, other, back));
  EXPECT_EQ(show.Title, "unchanged");
  EXPECT_FALSE(show.Hidden);
  EXPECT_EQ(show.Color, 0x0000FFu);
}

TEST_F(ScriptLibraryTest, DeleteFreesTheNumberForTheNextNewScript) {
  EXPECT_EQ(SaveNew("one", {"a.gif"}), 1);
  EXPECT_EQ(SaveNew("two", {"b.gif"}), 2);
  EXPECT_EQ(SaveNew("three", {"c.gif"}), 3);
  tScriptSettings s;
  int other = 0;
  std::vector<std::string> none;
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smDelete, 2, s, other, none));
  EXPECT_EQ(Read("Title 2"), "(none)");
  EXPECT_EQ(Read("Delay 2"), "20");
  EXPECT_EQ(Read("Color 2"), "000000");
  EXPECT_EQ(Read("Count"), "2");
  EXPECT_FALSE(fs::exists(ScriptLinesFileName(lib_, 2)));
  int freeNumber = 0;
  EXPECT_EQ(List(&freeNumber), (std::vector<std::string>{"one [1]", "three [3]"}));
  EXPECT_EQ(freeNumber, 2);
  EXPECT_EQ(SaveNew("four", {"d.gif"}), 2);
}

TEST_F(ScriptLibraryTest, ReplacingKeepsCountAndLeavesNoStaleLines) {
  const int n = SaveNew("long", {"1.gif", "2.gif", "3.gif", "4.gif"});
  tScriptSettings s;
  s.Title = "long";
  std::vector<std::string> shorter = {"x.gif"};
  int replaced = n;
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smWrite, n, s, replaced, shorter));
  EXPECT_EQ(Read("Count"), "1");
  EXPECT_EQ(ReadScriptFileLines(ScriptLinesFileName(lib_, n)), shorter);
}

// A replacement that cannot be written (a full disk, here a folder standing where the new file
// goes) leaves the old script whole: its lines and its settings.
TEST_F(ScriptLibraryTest, FailedReplacementKeepsTheOldScript) {
  const std::vector<std::string> old = {"1.gif", "2.gif"};
  const int n = SaveNew("kept", old);
  const std::string linesFile = ScriptLinesFileName(lib_, n);
  const fs::path blocker = linesFile + "." + std::to_string(Platform().ProcessId()) + ".new";
  fs::create_directory(blocker);
  tScriptSettings s;
  s.Title = "kept";
  s.Delay = 5;
  std::vector<std::string> replacement = {"x.gif"};
  int replaced = n;
  EXPECT_FALSE(ScriptLibraryEntry(lib_, smWrite, n, s, replaced, replacement));
  fs::remove(blocker);
  EXPECT_EQ(ReadScriptFileLines(linesFile), old);
  EXPECT_EQ(Read("Delay " + std::to_string(n)), "20");
}

// Two copies of the program, each with its editor open since the library offered number 1: the
// first has just made its lines file and not yet stored its settings when the second saves. A
// new script takes its number as it is written, never where a lines file stands: the second
// gets number 2, and each file keeps its own lines.
TEST_F(ScriptLibraryTest, NewScriptTakesItsNumberWhenWrittenAndNeverAnotherScriptsFile) {
  int offered = 0;
  List(&offered);
  ASSERT_EQ(offered, 1);
  const std::string first = ScriptLinesFileName(lib_, 1);
  const std::string firstText = "[Script 1]\r\nLine 1=first.gif\r\n";
  testsupport::WriteFile(first, std::vector<uint8_t>(firstText.begin(), firstText.end()));

  tScriptSettings s;
  s.Title = "second";
  std::string failed;
  EXPECT_EQ(WriteScript(lib_, 0, 0, s, {"second.gif"}, failed), 2);
  EXPECT_EQ(failed, "");
  EXPECT_EQ(ReadScriptFileLines(first), std::vector<std::string>{"first.gif"});
  EXPECT_EQ(ReadScriptFileLines(ScriptLinesFileName(lib_, 2)),
            std::vector<std::string>{"second.gif"});
  EXPECT_EQ(Read("Title 2"), "second");
  EXPECT_EQ(Read("Title 1"), "-");
  // Once the first copy has stored its settings, the next new script goes on to 3.
  s.Title = "first";
  int replaced = 0;
  std::vector<std::string> firstLines = {"first.gif"};
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smWrite, 1, s, replaced, firstLines));
  s.Title = "third";
  EXPECT_EQ(WriteScript(lib_, 0, 0, s, {"third.gif"}, failed), 3);
  EXPECT_EQ(Read("Count"), "3");
}

// A save whose settings or lines file cannot be written stores nothing: the script's file keeps
// its lines, a new script leaves no file, the settings stay as they were, nothing is left beside
// them, and the file that could not be written is named.
TEST_F(ScriptLibraryTest, SaveThatCannotWriteBothFilesWritesNeither) {
  const int n = SaveNew("kept", {"1.gif", "2.gif", "3.gif"});
  const std::string linesFile = ScriptLinesFileName(lib_, n);
  const auto oldLines = testsupport::ReadFile(linesFile);
  const auto oldIni = testsupport::ReadFile(lib_.IniPath);
  tScriptSettings s;
  s.Title = "kept";
  s.Delay = 5;
  const std::vector<std::string> edited = {"1.gif", "3.gif"};
  struct {
    const char* what;
    std::string locked;
    int number;  // 0: a new script
  } cases[] = {
      {"replace, settings locked", lib_.IniPath, n},
      {"new, settings locked", lib_.IniPath, 0},
      {"replace, lines locked", linesFile, n},
  };
  for (const auto& c : cases) {
    for (unwritable::tWay way : unwritable::Ways()) {
      SCOPED_TRACE(std::string(c.what) + ", " + unwritable::Name(way));
      std::string failed;
      {
        unwritable::tFile locked(c.locked, way);
        ASSERT_TRUE(locked.Made());
        EXPECT_EQ(WriteScript(lib_, c.number, c.number, s, edited, failed), 0);
      }
      EXPECT_EQ(failed, c.locked);
      EXPECT_EQ(testsupport::ReadFile(linesFile), oldLines);
      EXPECT_EQ(testsupport::ReadFile(lib_.IniPath), oldIni);
      EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 2);  // the INI and one script
    }
  }
  // Writable again, the same save stores both.
  std::string failed;
  EXPECT_EQ(WriteScript(lib_, n, n, s, edited, failed), n);
  EXPECT_EQ(ReadScriptFileLines(linesFile), edited);
  EXPECT_EQ(Read("Delay " + std::to_string(n)), "5");
  EXPECT_EQ(Read("Count"), "1");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 2);
}

TEST_F(ScriptLibraryTest, TitlesThatWouldLookFreeAreRefused) {
  for (const char* title : {"(none)", " (none) ", ""}) {
    tScriptSettings s;
    s.Title = title;
    std::vector<std::string> lines = {"a.gif"};
    int replaced = 0;
    EXPECT_FALSE(ScriptLibraryEntry(lib_, smWrite, 1, s, replaced, lines)) << title;
  }
  EXPECT_FALSE(fs::exists(ScriptLinesFileName(lib_, 1)));
  EXPECT_EQ(Read("Count"), "-");
}

TEST_F(ScriptLibraryTest, RestrictedLibraryHidesHiddenScriptsButCountsThem) {
  tScriptSettings s;
  std::vector<std::string> lines = {"a.gif"};
  int replaced = 0;
  s.Title = "public";
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smWrite, 1, s, replaced, lines));
  s.Title = "secret";
  s.Hidden = true;
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smWrite, 2, s, replaced, lines));
  s.Title = "later";
  s.Hidden = false;
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smWrite, 3, s, replaced, lines));
  lib_.Restricted = true;
  int freeNumber = 0;
  EXPECT_EQ(List(&freeNumber), (std::vector<std::string>{"public [1]", "later [3]"}));
  EXPECT_EQ(freeNumber, 4);
  lib_.Restricted = false;
  EXPECT_EQ(List().size(), 3u);
}

TEST_F(ScriptLibraryTest, OverstatedCountScansToTheLimit) {
  {
    std::ofstream ini(lib_.IniPath);
    ini << "[Scripts]\nCount=5\nTitle 1=a\nTitle 2=(none)\nTitle 40=far\n";
  }
  int freeNumber = 0;
  EXPECT_EQ(List(&freeNumber), (std::vector<std::string>{"a [1]", "far [40]"}));
  EXPECT_EQ(freeNumber, 2);
}

TEST_F(ScriptLibraryTest, ColoursAreHexTextAndAnythingElseIsBlack) {
  EXPECT_EQ(ColorToIniText(0x00FF8040), "FF8040");
  EXPECT_EQ(ColorToIniText(0), "000000");
  EXPECT_EQ(IniTextToColor("0000ff"), 0xFFu);
  EXPECT_EQ(IniTextToColor("ff8040"), 0xFF8040u);
  EXPECT_EQ(IniTextToColor("red"), 0u);
  EXPECT_EQ(IniTextToColor(""), 0u);
}

// A script of 300,000 lines saves and reads back whole, in time linear in its lines (each line
// looked up along the whole file took minutes, past the test limit).
TEST_F(ScriptLibraryTest, HugeScriptSavesAndReadsBack) {
  std::vector<std::string> lines;
  for (int i = 0; i < 300000; i++) lines.push_back("C:\\Pictures\\p" + std::to_string(i) + ".jpg");
  const int n = SaveNew("Huge", lines);
  tScriptSettings s;
  int other = 0;
  std::vector<std::string> back;
  ASSERT_TRUE(ScriptLibraryEntry(lib_, smRead, n, s, other, back));
  EXPECT_EQ(back, lines);
  EXPECT_EQ(ReadScriptFileLines(ScriptLinesFileName(lib_, n)), lines);
}

TEST_F(ScriptLibraryTest, ScriptFileWithoutSectionHasNoLines) {
  const auto path = (dir_ / "empty.ini").string();
  { std::ofstream f(path); f << "Line 1=a.gif\n"; }
  EXPECT_TRUE(ReadScriptFileLines(path).empty());
  EXPECT_TRUE(ReadScriptFileLines((dir_ / "missing.ini").string()).empty());
  { std::ofstream f(path); f << "[Anything]\nLine 1=a.gif\nLine 2=b.gif\nLine 4=d.gif\n"; }
  EXPECT_EQ(ReadScriptFileLines(path), (std::vector<std::string>{"a.gif", "b.gif"}));
}

}  // namespace
