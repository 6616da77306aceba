/*
 * Tests TIniFile against real files in a scratch directory per test: each test writes the file's
 * bytes with testsupport helpers, opens it by the UTF-8 form of its path, and checks reads, writes
 * and the exact bytes UpdateFile leaves behind. Two stream wrappers cut writes or reads short.
 * They enter through CreateNewFile and the protected constructor, so TIniFile's own load and save
 * code runs unchanged around them. The failure tests check that the old file keeps its bytes and
 * that no other file is left in the directory.
 */
#include "foundation/uIniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/UnwritableFile_test.h"
#include "foundation/uBuffStream.h"
#include "foundation/uFormat.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}
std::string Text(const fs::path& p) {
  auto b = testsupport::ReadFile(p);
  return std::string(b.begin(), b.end());
}
// TIniFile takes its name as a UTF-8 std::string; u8string gives char8_t, which is copied byte for
// byte into char so that a non-ASCII file name reaches it unchanged.
std::string Utf8(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// Written by hand: odd spacing, tabs, mixed line ends, a comment, a repeated section.
const char kHandWritten[] =
    "; settings\r\n"
    "  [ Main Window ]  \r\n"
    "  Left =  10 \r\n"
    "Top=0x1F\n"
    "\tName\t=\t some text \t\r\n"
    "; Hidden=1\r\n"
    "Flag=2\r"
    "Neg=-5\r\n"
    "Color=$FFFFFFFF\r\n"
    "Bad=12abc\r\n"
    "Empty=\r\n"
    "no equals sign\r\n"
    "\r\n"
    "[Other]\r\n"
    "x=1\r\n"
    "[main WINDOW]\r\n"
    "Late=7\r\n";

class IniFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own directory named after it, so the counts of directory entries below
    // see only that test's files.
    dir_ = testsupport::ScratchDir(std::string("ini_") +
                                   testing::UnitTest::GetInstance()->current_test_info()->name());
    path_ = dir_ / "Tavishore32.ini";
  }
  fs::path dir_, path_;
};

TEST_F(IniFileTest, ReadsHandWrittenFileWithoutRegardToCaseOrSpacing) {
  testsupport::WriteFile(path_, Bytes(kHandWritten));
  TIniFile ini(Utf8(path_));
  EXPECT_EQ(ini.ReadInteger("main window", "LEFT", 0), 10);
  // 0x1F is hexadecimal, so it reads as 31.
  EXPECT_EQ(ini.ReadInteger("Main Window", "Top", 0), 31);
  EXPECT_EQ(ini.ReadString("Main Window", "name", "-"), "some text");
  EXPECT_EQ(ini.ReadInteger("Main Window", "Neg", 0), -5);
  // $FFFFFFFF is 8 hex digits taken as 32 bits; with all bits set, it reads as -1.
  EXPECT_EQ(ini.ReadInteger("Main Window", "Color", 0), -1);
  // 12abc is no integer as a whole, so the default 99 comes back rather than 12.
  EXPECT_EQ(ini.ReadInteger("Main Window", "Bad", 99), 99);
  EXPECT_EQ(ini.ReadString("Main Window", "Empty", "-"), "");  // empty is a value
  EXPECT_EQ(ini.ReadInteger("Main Window", "Empty", 3), 3);
  // Flag=2 ends in a lone CR and still ends its line; 2 is nonzero, so it reads as true.
  EXPECT_TRUE(ini.ReadBool("Main Window", "Flag", false));
  // A line that starts with ';' is a comment, not a key, even though it holds an '='.
  EXPECT_FALSE(ini.ValueExists("Main Window", "; Hidden"));
  EXPECT_FALSE(ini.ValueExists("Main Window", "Hidden"));
  EXPECT_EQ(ini.ReadInteger("Main Window", "Late", 0), 7);  // the repeated section joins
  EXPECT_EQ(ini.ReadString("Missing", "Left", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("Other", "Left", 4), 4);
  EXPECT_FALSE(ini.SectionExists("Missing"));

  std::vector<std::string> names;
  ini.ReadSections(names);
  // Names come back as first written, with the blanks inside the brackets trimmed; the repeated
  // section counts once.
  EXPECT_EQ(names, (std::vector<std::string>{"Main Window", "Other"}));
  // The repeated [main WINDOW] adds Late after the keys read before it, and the line with no
  // equals sign gives no key.
  ini.ReadSection("MAIN window", names);
  EXPECT_EQ(names, (std::vector<std::string>{"Left", "Top", "Name", "Flag", "Neg", "Color", "Bad",
                                             "Empty", "Late"}));
}

TEST(IniTextToInt, DecimalAndHexadecimal) {
  struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"0", true, 0},
               {"+7", true, 7},
               {"-2147483648", true, INT32_MIN},
               {"2147483647", true, INT32_MAX},
               {"2147483648", false, 0},
               {"0x1f", true, 31},
               {"0X10", true, 16},
               {"$ff", true, 255},
               {"0x", false, 0},
               {"0x123456789", false, 0},
               {"0xG", false, 0},
               {"", false, 0},
               {"-", false, 0},
               {"1.5", false, 0},
               {" 1", false, 0},
               {"0010", true, 10}};
  for (auto& c : cases) {
    // v starts at a value that no case expects, so a success that stored nothing would show.
    int32_t v = 12345;
    EXPECT_EQ(IniTextToInt(c.text, v), c.ok) << c.text;
    // On failure only the result is checked, not what is left in v.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST_F(IniFileTest, ValuesInMatchingQuotesAreReadWithoutThem) {
  testsupport::WriteFile(path_, Bytes("[S]\r\nA=\"C:\\a b\"\r\nB= 'x' \r\nC=\"12\"\r\n"
                                      "D=\"x'\r\nE=\"\r\nF=''\r\nG=\"a\"b\"\r\n"));
  TIniFile ini(Utf8(path_));
  struct {
    const char* key;
    const char* value;
  } cases[] = {{"A", "C:\\a b"}, {"B", "x"}, {"C", "12"},  {"D", "\"x'"},
               {"E", "\""},      {"F", ""},  {"G", "a\"b"}};
  // Quotes are dropped only when the first and last characters are the same kind of quote and
  // there are at least two: D mixes kinds, E is one quote alone, and G keeps its inner quote.
  for (auto& c : cases) EXPECT_EQ(ini.ReadString("S", c.key, "?"), c.value) << c.key;
  // The quotes are gone before the integer is parsed, so "12" reads as 12.
  EXPECT_EQ(ini.ReadInteger("S", "C", 0), 12);
}

TEST_F(IniFileTest, BooleansAreOneAndZero) {
  TIniFile ini(Utf8(path_));
  ini.WriteBool("S", "On", true);
  ini.WriteBool("S", "Off", false);
  ini.WriteString("S", "Word", "yes");
  ini.WriteString("S", "Hex", "0x0");
  EXPECT_EQ(ini.ReadString("S", "On", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "Off", ""), "0");
  EXPECT_TRUE(ini.ReadBool("S", "On", false));
  EXPECT_FALSE(ini.ReadBool("S", "Off", true));
  // 'yes' is no integer, so ReadBool gives whichever default it is asked with.
  EXPECT_TRUE(ini.ReadBool("S", "Word", true));
  EXPECT_FALSE(ini.ReadBool("S", "Word", false));
  // 0x0 is hexadecimal zero, so the result is false despite the default of true.
  EXPECT_FALSE(ini.ReadBool("S", "Hex", true));
}

TEST_F(IniFileTest, NewFileIsWrittenAsWindowsWritesIt) {
  TIniFile ini(Utf8(path_));
  ini.WriteInteger("Main Window", "Left", -3);
  // The value is stored trimmed, as the expected text below shows.
  ini.WriteString("Main Window", "Caption", "  Tavishore 32  ");
  ini.WriteBool("Preferences", "Message sounds", true);
  // Each CR and LF in a key or a value becomes one blank (a CR LF gives two), so the entry stays
  // on one line.
  ini.WriteString("Main Window", "Two\r\nlines", "a\nb");
  ASSERT_TRUE(ini.UpdateFile());
  // CR LF line ends, with a blank line between sections but none after the last.
  EXPECT_EQ(Text(path_),
            "[Main Window]\r\nLeft=-3\r\nCaption=Tavishore 32\r\nTwo  lines=a b\r\n\r\n"
            "[Preferences]\r\nMessage sounds=1\r\n");
  // Only the settings file remains: the new file written beside it has been renamed over it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);
}

// Clearing a read file and writing it anew (a script's lines replaced) leaves only the new text,
// and the names read before no longer lead anywhere.
TEST_F(IniFileTest, ClearedFileIsWrittenAnew) {
  testsupport::WriteFile(path_, Bytes("; old\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n"));
  TIniFile ini(Utf8(path_));
  // Clear drops the preamble comment as well, so it is not written again.
  ini.Clear();
  EXPECT_EQ(ini.ReadString("A", "x", "none"), "none");
  ini.WriteString("B", "z", "3");
  ini.WriteString("A", "x", "4");
  ASSERT_TRUE(ini.UpdateFile());
  // Sections come out in the order they were written after Clear, so B comes before A.
  EXPECT_EQ(Text(path_), "[B]\r\nz=3\r\n\r\n[A]\r\nx=4\r\n");
}

TEST_F(IniFileTest, ChangesKeepCommentsBlankLinesAndOrder) {
  testsupport::WriteFile(path_, Bytes("; mine\r\n[A]\r\n; about x\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n"));
  TIniFile ini(Utf8(path_));
  // "a" and "X" find [A] and x, so the line keeps its place and its spelling x; the blanks around
  // '=' are not written back.
  ini.WriteInteger("a", "X", 5);
  ini.WriteString("A", "z", "new");
  // A section new to the file goes at the end, after a blank line.
  ini.WriteString("C", "k", "v");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(Text(path_),
            "; mine\r\n[A]\r\n; about x\r\nx=5\r\nz=new\r\n\r\n[B]\r\ny=2\r\n\r\n[C]\r\nk=v\r\n");

  // Names match without regard to case, so "b" erases [B].
  ini.EraseSection("b");
  ini.DeleteKey("A", "X");
  // Deleting a key that is not there changes nothing and is no error.
  ini.DeleteKey("A", "missing");
  EXPECT_FALSE(ini.SectionExists("B"));
  EXPECT_FALSE(ini.ValueExists("A", "x"));
  ASSERT_TRUE(ini.UpdateFile());
  // The comment about x stays although its key is gone, because comment lines are kept as entries
  // of their own.
  EXPECT_EQ(Text(path_), "; mine\r\n[A]\r\n; about x\r\nz=new\r\n\r\n[C]\r\nk=v\r\n");
  // A second object reads the saved file back, with names in other cases.
  TIniFile again(Utf8(path_));
  EXPECT_EQ(again.ReadString("c", "K", ""), "v");
}

// A file of 200,000 sections and 100,000 keys, their names alike up to the last digits, loads,
// reads, changes and saves in time linear in its size (looking each name up along the whole
// file, comparing names letter by letter, would take far past the test limit).
TEST_F(IniFileTest, HugeFilesAreHandledKeyByKey) {
  // All names share a long prefix and differ only in their last six digits (%.6d pads with zeros),
  // so any lookup that compares whole names costs nearly their full length.
  constexpr int kSections = 200000, kKeys = 100000;
  auto section = [](int i) { return Format("Section of a rather long name %.6d", {i}); };
  auto key = [](int i) { return Format("Key of a rather long name %.6d", {i}); };
  std::string text;
  for (int i = 0; i < kSections; i++)
    text += "[" + section(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
  text += "[Many]\r\n";
  for (int i = 0; i < kKeys; i++) text += key(i) + "=v" + std::to_string(i) + "\r\n";
  testsupport::WriteFile(path_, Bytes(text));

  TIniFile ini(Utf8(path_));
  std::vector<std::string> names;
  ini.ReadSections(names);
  ASSERT_EQ(names.size(), static_cast<size_t>(kSections + 1));
  // "K" finds the "k" written in each section.
  for (int i = 0; i < kSections; i++) ASSERT_EQ(ini.ReadInteger(section(i), "K", -1), i);
  for (int i = 0; i < kKeys; i++)
    ASSERT_EQ(ini.ReadString("many", key(i), ""), "v" + std::to_string(i));
  ini.ReadSection("Many", names);
  ASSERT_EQ(names.size(), static_cast<size_t>(kKeys));

  // Every section erased but the last, every key rewritten and as many added, as a script save
  // does.
  for (int i = 0; i < kSections; i++) ini.EraseSection(section(i));
  // Every existing key is rewritten in place.
  for (int i = 0; i < kKeys; i++) ini.WriteString("Many", key(i), "w");
  // Another kKeys new keys are appended to the section.
  for (int i = kKeys; i < 2 * kKeys; i++) ini.WriteString("Many", key(i), "n");
  ASSERT_TRUE(ini.UpdateFile());
  TIniFile again(Utf8(path_));
  again.ReadSections(names);
  // Only the one section left by the erasures is saved.
  EXPECT_EQ(names, std::vector<std::string>{"Many"});
  EXPECT_EQ(again.ReadString("Many", key(0), ""), "w");
  EXPECT_EQ(again.ReadString("Many", key(2 * kKeys - 1), ""), "n");
}

// Duplicates: the first of two keys counts; deleting it brings up the second.
TEST_F(IniFileTest, RepeatedKeysAndSections) {
  testsupport::WriteFile(path_, Bytes("[A]\r\nx=1\r\nX=2\r\n[B]\r\ny=3\r\n[a]\r\nx=4\r\nz=5\r\n"));
  TIniFile ini(Utf8(path_));
  std::vector<std::string> keys;
  ini.ReadSection("A", keys);
  // Each key is listed once, in the order first seen; the repeated [a] joins [A], so z follows x.
  EXPECT_EQ(keys, (std::vector<std::string>{"x", "z"}));
  // Of x=1 and X=2, the first counts.
  EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
  EXPECT_EQ(ini.ReadString("A", "z", ""), "5");
  ini.DeleteKey("A", "x");
  // Once the first x is deleted, the second line, X=2, comes up.
  EXPECT_EQ(ini.ReadString("A", "x", ""), "2");
  ini.WriteString("A", "x", "6");
  ini.WriteString("A", "new", "7");
  ASSERT_TRUE(ini.UpdateFile());
  // The repeated [a] is written under [A] with its x=4 kept as a later entry; WriteString changed
  // X in place, keeping its spelling, and new goes at the end of the section.
  EXPECT_EQ(Text(path_), "[A]\r\nX=6\r\nx=4\r\nz=5\r\nnew=7\r\n[B]\r\ny=3\r\n");
}

TEST_F(IniFileTest, Utf8NamesAndValues) {
  fs::path path = dir_ / fs::path(u8"Einstellungen \u00fc.ini");
  // The file opens with a UTF-8 byte order mark, yet the first section is still found as
  // Directory.
  testsupport::WriteFile(path,
                         Bytes("\xEF\xBB\xBF[Directory]\r\nLast=C:\\Bilder\\M\xC3\xBCller\r\n"));
  TIniFile ini(Utf8(path));
  EXPECT_EQ(ini.ReadString("Directory", "Last", ""), "C:\\Bilder\\M\xC3\xBCller");
  ini.WriteString("Directory", "Next", "\xE6\x97\xA5\xE6\x9C\xAC");
  ASSERT_TRUE(ini.UpdateFile());
  // The non-ASCII value survives a save and a fresh read.
  EXPECT_EQ(TIniFile(Utf8(path)).ReadString("Directory", "Next", ""), "\xE6\x97\xA5\xE6\x9C\xAC");
}

// A stream that stores only the first `room` bytes, as a full disk or a crash would leave it.
class TShortStream : public TStream {
 public:
  TShortStream(std::unique_ptr<TStream> file, int32_t room) : file_(std::move(file)), room_(room) {}
  int32_t Read(void* b, int32_t n) override { return file_->Read(b, n); }
  // room_ counts down by what was stored; once it reaches 0, every write stores nothing and
  // reports 0 bytes.
  int32_t Write(const void* b, int32_t n) override {
    int32_t put = file_->Write(b, std::min(n, room_));
    room_ -= put;
    return put;
  }
  int64_t Seek(int64_t o, tSeekOrigin w) override { return file_->Seek(o, w); }

 private:
  std::unique_ptr<TStream> file_;
  int32_t room_;
};

// Replaces where the new file is made: a negative room gives no file at all, any other gives a
// real file whose writes stop after room bytes; created keeps the name asked for, so the test can
// check where the file was made and that it is gone.
class TFailingIniFile : public TIniFile {
 public:
  TFailingIniFile(const std::string& name, int32_t room) : TIniFile(name), room_(room) {}
  std::string created;

 protected:
  std::unique_ptr<TStream> CreateNewFile(const std::string& name) override {
    created = name;
    if (room_ < 0) return nullptr;
    return std::make_unique<TShortStream>(TFileStream::Open(name, TFileStream::fmCreate), room_);
  }

 private:
  int32_t room_;
};

TEST_F(IniFileTest, FailedSaveLeavesTheOldFileWhole) {
  const std::string old = "[Main Window]\r\nLeft=10\r\n[Other]\r\nx=1\r\n";
  // -1: the new file cannot be made; 0: nothing fits in it; 20: only part of the text fits.
  for (int32_t room : {-1, 0, 20}) {
    testsupport::WriteFile(path_, Bytes(old));
    TFailingIniFile ini(Utf8(path_), room);
    ini.WriteInteger("Main Window", "Left", 11);
    ini.EraseSection("Other");
    EXPECT_FALSE(ini.UpdateFile()) << room;
    EXPECT_EQ(Text(path_), old) << room;
    EXPECT_EQ(fs::path(ini.created).parent_path(), dir_);  // the new file is made beside the old
    // The partly written new file does not remain after the failed save.
    EXPECT_FALSE(fs::exists(ini.created)) << room;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1) << room;
  }
}

// A settings file that cannot be replaced (read-only, or not even for root) keeps its bytes, the
// save says so, and nothing is left beside it.
TEST_F(IniFileTest, UnwritableFileIsKeptAndTheSaveFails) {
  const std::string old = "[Main Window]\r\nLeft=10\r\n";
  // Each way of making the file unwritable is tried in turn, each on a fresh copy of the old
  // bytes.
  for (unwritable::tWay way : unwritable::Ways()) {
    SCOPED_TRACE(unwritable::Name(way));
    testsupport::WriteFile(path_, Bytes(old));
    {
      unwritable::tFile locked(Utf8(path_), way);
      ASSERT_TRUE(locked.Made());
      // The file can still be read, so only the replace step can fail.
      TIniFile ini(Utf8(path_));
      ini.WriteInteger("Main Window", "Left", 11);
      EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_EQ(Text(path_), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);
  }
}

// A file that gives at most `cut` bytes in its first read and nothing after it.
class TCutStream : public TMemoryStream {
 public:
  TCutStream(const std::string& text, int32_t cut) : TMemoryStream(Bytes(text)), cut_(cut) {}
  // read_ makes every read after the first give 0, as at the end of a file, so a cut shorter than
  // the text leaves it read only in part.
  int32_t Read(void* buffer, int32_t count) override {
    return read_ ? 0 : (read_ = true, TMemoryStream::Read(buffer, std::min(count, cut_)));
  }

 private:
  int32_t cut_;
  bool read_ = false;
};

// Loads through the protected constructor from a TCutStream, while UpdateFile still writes to the
// named file.
class TCutIniFile : public TIniFile {
 public:
  TCutIniFile(const std::string& name, const std::string& text, int32_t cut)
      : TIniFile(name, std::make_unique<TCutStream>(text, cut)) {}
};

TEST_F(IniFileTest, FileReadOnlyInPartIsNeverReplaced) {
  const std::string old = "[Main Window]\r\nLeft=10\r\n[Other]\r\nx=1\r\n";
  testsupport::WriteFile(path_, Bytes(old));
  // Only 20 of the 38 bytes are read, which ends inside the first section, and the save is
  // refused.
  TCutIniFile ini(Utf8(path_), old, 20);
  ini.WriteInteger("Main Window", "Left", 11);
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_EQ(Text(path_), old);

  TCutIniFile whole(Utf8(path_), old, 1000);  // read to its end: an ordinary file
  EXPECT_EQ(whole.ReadInteger("Other", "x", 0), 1);
  whole.WriteInteger("Main Window", "Left", 11);
  EXPECT_TRUE(whole.UpdateFile());
}

TEST_F(IniFileTest, FileThatCannotBeReadIsNeverReplaced) {
  fs::create_directory(path_);  // exists, but cannot be read as a file
  TIniFile ini(Utf8(path_));
  ini.WriteString("A", "b", "c");
  // The path exists but gives no text, so the save is refused and the directory stays as it was.
  EXPECT_FALSE(ini.UpdateFile());
  EXPECT_TRUE(fs::is_directory(path_));
}

}  // namespace
