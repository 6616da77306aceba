/*
 * Tests uuencode, xxencode and base64 coding end to end on files in a scratch folder. It covers
 * the layout and names EncodeFile writes, round trips with the sharutils and base64 tools when
 * they are installed, renaming of the decoded text file, placement beside a zip archive, cleaning
 * of announced names, broken blocks with their error lines, and detection. UUCodeTest supplies the
 * folder, and P turns a name into a path inside it. One test swaps in a platform that reports
 * names as free, so that creating the output fails.
 */
#include "viewers/text/uUUCode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/uFiles.h"
#include "online/uGuide.h"
#include "tests/TestSupport.h"
#include "viewers/zip/uZipCopies.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

// A fixed seed gives the same bytes on every run, so a failing size repeats.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

class UUCodeTest : public testsupport::tPlainPlatformTest {
 protected:
  void SetUp() override {
    tPlainPlatformTest::SetUp();
    dir_ = testsupport::ScratchDir("uucode");
  }
  std::string P(const std::string& name) { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(UUCodeTest, EncodedLayout) {
  WriteFile(dir_ / "Forty.Five.BIN", std::vector<uint8_t>(45, 'a'));
  WriteFile(dir_ / "empty", {});
  std::string out;
  ASSERT_EQ(UUEncodeFile(P("Forty.Five.BIN"), out), 0);
  // The output name takes the part of the input's name before its first dot.
  EXPECT_EQ(out, P("Forty.uue"));
  auto lines = SplitTextLines(Text(ReadFile(out)));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "section 1 of uuencode of file forty.five.bin by Tavishore");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "begin 644 forty.five.bin");
  // 45 bytes fill one line: the length character M, which is 45 in the UU alphabet, and 60
  // characters for 15 groups of 3 bytes.
  EXPECT_EQ(lines[3].size(), 61u);
  EXPECT_EQ(lines[3][0], 'M');
  // The line announcing 0 bytes closes the data, before end.
  EXPECT_EQ(lines[4], "`");
  EXPECT_EQ(lines[5], "end");
  // The next free 8-character name.
  ASSERT_EQ(UUEncodeFile(P("Forty.Five.BIN"), out), 0);
  // Forty.uue is taken by the first run, so the next free variant gets a digit.
  EXPECT_EQ(out, P("Forty0.uue"));

  ASSERT_EQ(XXEncodeFile(P("Forty.Five.BIN"), out), 0);
  lines = SplitTextLines(Text(ReadFile(out)));
  EXPECT_EQ(lines[0], "section 1 of xxencode of file forty.five.bin by Tavishore");
  // In the XX alphabet, h stands for 45 and + for 0.
  EXPECT_EQ(lines[3][0], 'h');
  EXPECT_EQ(lines[4], "+");

  ASSERT_EQ(UUEncodeFile(P("empty"), out), 0);
  lines = SplitTextLines(Text(ReadFile(out)));
  ASSERT_EQ(lines.size(), 5u);
  // %13s right-aligns the name in 13 characters, so empty gets 8 blanks in front, while
  // forty.five.bin, at 14 characters, is not padded.
  EXPECT_EQ(lines[0], "section 1 of uuencode of file         empty by Tavishore");
  EXPECT_EQ(lines[3], "`");
  EXPECT_EQ(lines[4], "end");

  EXPECT_EQ(UUEncodeFile(P("missing"), out), 1);
}

TEST_F(UUCodeTest, OurUuencodeDecodesWithSharutils) {
  if (!testsupport::HaveTool("uudecode")) GTEST_SKIP() << "sharutils missing";
  // Sizes 1 to 3 give short groups, and 44 to 46 sit around one full line.
  for (size_t size : {1u, 2u, 3u, 44u, 45u, 46u, 10000u}) {
    const auto data = RandomBytes(size, static_cast<uint32_t>(size));
    WriteFile(dir_ / "data.bin", data);
    std::string out;
    ASSERT_EQ(UUEncodeFile(P("data.bin"), out), 0);
    // uudecode -o writes to check.bin whatever name the begin line carries.
    ASSERT_EQ(testsupport::Run("cd " + dir_.string() + " && uudecode -o check.bin " + out), 0);
    EXPECT_EQ(ReadFile(dir_ / "check.bin"), data) << size;
    fs::remove(out);
  }
}

TEST_F(UUCodeTest, SharutilsUuencodeDecodesHere) {
  if (!testsupport::HaveTool("uuencode")) GTEST_SKIP() << "sharutils missing";
  // Size 0 gives a block whose only data line is the bare length character, which DetectEncoding
  // accepts in a .txt file.
  for (size_t size : {0u, 1u, 45u, 4000u}) {
    const auto data = RandomBytes(size, 7 + static_cast<uint32_t>(size));
    WriteFile(dir_ / "in.bin", data);
    ASSERT_EQ(testsupport::Run("cd " + dir_.string() + " && uuencode in.bin result.dat > mail.txt"), 0);
    std::string outName, renamed;
    int line = -1;
    EXPECT_EQ(DecodeToFiles(P("mail.txt"), outName, renamed, line), ueNone) << size;
    EXPECT_EQ(line, 0);
    EXPECT_EQ(outName, "result.dat");
    EXPECT_EQ(renamed, "mail.uue");
    EXPECT_EQ(ReadFile(dir_ / "result.dat"), data) << size;
    fs::remove(dir_ / "result.dat");
    fs::remove(dir_ / "mail.uue");
  }
}

// The text file's whole name is taken in lower case: the renamed file has a lower-case name.
TEST_F(UUCodeTest, RenamedTextFileTakesTheLowerCaseName) {
  const auto data = RandomBytes(100, 11);
  WriteFile(dir_ / "Pic.BIN", data);
  std::string encoded;
  ASSERT_EQ(UUEncodeFile(P("Pic.BIN"), encoded), 0);
  // The upper-case .TXT extension differs from .uue, so the decoder renames the text.
  fs::rename(encoded, dir_ / "Holiday Mail.TXT");
  fs::remove(dir_ / "Pic.BIN");
  std::string outName, renamed;
  int line = -1;
  ASSERT_EQ(DecodeToFiles(P("Holiday Mail.TXT"), outName, renamed, line), ueNone);
  EXPECT_EQ(outName, "pic.bin");
  EXPECT_EQ(renamed, "holiday mail.uue");
  EXPECT_TRUE(fs::exists(dir_ / "holiday mail.uue"));
  EXPECT_FALSE(fs::exists(dir_ / "Holiday Mail.TXT"));
  EXPECT_EQ(ReadFile(dir_ / "pic.bin"), data);
}

// The copy of a zip entry lies in a folder that goes when the program ends: what is encoded
// from it or decoded from it goes beside the archive.
TEST_F(UUCodeTest, CopiesOfZipEntriesAreCodedIntoTheArchivesFolder) {
#ifndef _WIN32
  GTEST_SKIP() << "the places of copies are Windows paths, which file streams here do not take";
#endif
  const std::string copies = P("copies") + "\\";
  // ZipCopyPlace puts each entry's copy under copies, but encoding and decoding must write next to
  // docs.zip, in dir_.
  const std::string picture = ZipCopyPlace(copies, P("docs.zip"), "pics/Pic.BIN");
  const std::string mail = ZipCopyPlace(copies, P("docs.zip"), "mail/Mail.TXT");
  CreateDirectoryPath(ExtractFilePath(picture));
  CreateDirectoryPath(ExtractFilePath(mail));
  const auto data = RandomBytes(100, 12);
  ASSERT_TRUE(SaveStringToFile(Text(data), picture));
  std::string encoded;
  ASSERT_EQ(UUEncodeFile(picture, encoded), 0);
  EXPECT_EQ(encoded, P("Pic.uue"));
  ASSERT_TRUE(SaveStringToFile(LoadStringFromFile(encoded), mail));
  std::string outName, renamed;
  int line = -1;
  ASSERT_EQ(DecodeToFiles(mail, outName, renamed, line), ueNone);
  EXPECT_EQ(outName, "pic.bin");
  EXPECT_EQ(ReadFile(dir_ / "pic.bin"), data);
  EXPECT_EQ(FileSizeOf(ExtractFilePath(mail) + "pic.bin"), 0);
  ForgetZipCopies();
}

TEST_F(UUCodeTest, XxRoundTrip) {
  const auto data = RandomBytes(5000, 3);
  WriteFile(dir_ / "x.bin", data);
  std::string out, outName, renamed;
  ASSERT_EQ(XXEncodeFile(P("x.bin"), out), 0);
  int line = -1;
  EXPECT_EQ(DecodeToFiles(out, outName, renamed, line), ueNone);
  EXPECT_EQ(outName, "x (2).bin");  // x.bin itself is still there
  EXPECT_EQ(renamed, "");           // already ".xxe"
  EXPECT_EQ(ReadFile(dir_ / outName), data);
}

// Builds a multipart mail whose one part announces a name and base64 encoding. The base64 text
// follows the blank line after the part's headers, and tail decides what ends it.
std::string MimeMail(const std::string& name, const std::string& base64Text, const std::string& tail) {
  return "From: someone\r\nSubject: pictures\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\n--XYZ\r\n"
         "Content-Type: application/octet-stream; name=\"" +
         name + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Text + tail;
}

TEST_F(UUCodeTest, Base64FromTheBase64Tool) {
  if (!testsupport::HaveTool("base64")) GTEST_SKIP();
  for (size_t size : {1u, 2u, 3u, 57u, 3000u}) {
    const auto data = RandomBytes(size, 11 + static_cast<uint32_t>(size));
    WriteFile(dir_ / "in.bin", data);
    std::vector<uint8_t> encoded;
    ASSERT_EQ(testsupport::Run("base64 " + (dir_ / "in.bin").string(), &encoded), 0);
    // Ended by the boundary line, and by a blank line.
    for (const char* tail : {"--XYZ--\r\n", "\r\nmore text\r\n"}) {
      WriteFile(dir_ / "mail.eml", Bytes(MimeMail("pic.bin", Text(encoded), tail)));
      std::string outName, renamed;
      int line = -1;
      EXPECT_EQ(DecodeToFiles(P("mail.eml"), outName, renamed, line), ueNone);
      EXPECT_EQ(outName, "pic.bin");
      // .eml is renamed to .mme, the base64 extension.
      EXPECT_EQ(renamed, "mail.mme");
      EXPECT_EQ(ReadFile(dir_ / "pic.bin"), data) << size;
      fs::remove(dir_ / "pic.bin");
      fs::remove(dir_ / "mail.mme");
    }
  }
}

TEST_F(UUCodeTest, LongBase64LinesDecodeWhole) {
  // One line far longer than any fixed buffer.
  const auto data = RandomBytes(30000, 5);
  if (!testsupport::HaveTool("base64")) GTEST_SKIP();
  WriteFile(dir_ / "in.bin", data);
  std::vector<uint8_t> encoded;
  // -w0 writes all 40,000 characters on one line.
  ASSERT_EQ(testsupport::Run("base64 -w0 " + (dir_ / "in.bin").string(), &encoded), 0);
  WriteFile(dir_ / "mail.eml", Bytes(MimeMail("long.bin", Text(encoded), "\r\n\r\n")));
  std::string outName, renamed;
  int line = 0;
  EXPECT_EQ(DecodeToFiles(P("mail.eml"), outName, renamed, line), ueNone);
  EXPECT_EQ(ReadFile(dir_ / "long.bin"), data);
}

TEST_F(UUCodeTest, AnnouncedNamesStayInTheFolder) {
  struct {
    const char* announced;
    const char* expected;
  } cases[] = {{"../../evil.bin", "evil.bin"},   {"C:\\Windows\\evil.bin", "evil.bin"},
               {"/etc/passwd", "passwd"},        {"a<b>c|d?.bin", "abcd.bin"},
               {"..", "default.dat"},            {"dir/", "default.dat"},
               {"plain.gif", "plain.gif"},      {"with space.gif", "with space.gif"}};
  for (const auto& c : cases) EXPECT_EQ(SafeOutputName(c.announced), c.expected) << c.announced;

  const fs::path inner = dir_ / "inner";
  fs::create_directories(inner);
  // The begin line names a file one folder up; the decoder must keep only its last part and write
  // it into inner.
  WriteFile(inner / "m.txt", Bytes("begin 644 ../escape.bin\n#86)C\n`\nend\n"));
  std::string outName, renamed;
  int line = 0;
  EXPECT_EQ(DecodeToFiles((inner / "m.txt").string(), outName, renamed, line), ueNone);
  EXPECT_EQ(outName, "escape.bin");
  EXPECT_EQ(ReadFile(inner / "escape.bin"), Bytes("abc"));
  EXPECT_FALSE(fs::exists(dir_ / "escape.bin"));
}

TEST_F(UUCodeTest, BrokenBlocks) {
  struct {
    const char* text;
    int error;
    int line;
  } cases[] = {
      // A character outside the alphabet in the data.
      {"begin 644 a.bin\n#86)C\n#8~)C\n`\nend\n", ueBadLine, 3},
      // An empty line inside the data.
      {"begin 644 a.bin\n#86)C\n\n`\nend\n", ueEmptyLine, 3},
      // A line shorter than its count says.
      {"begin 644 a.bin\nM86)C\nend\n", ueBadLine, 2},
  };
  for (const auto& c : cases) {
    WriteFile(dir_ / "b.txt", Bytes(c.text));
    std::string outName, renamed;
    int line = 0;
    // Each broken case must return its error and its first broken line, leave no a.bin behind, and
    // keep b.txt under its own name.
    EXPECT_EQ(DecodeToFiles(P("b.txt"), outName, renamed, line), c.error) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_FALSE(fs::exists(dir_ / "a.bin")) << c.text;
    EXPECT_TRUE(fs::exists(dir_ / "b.txt"));
  }
}

TEST_F(UUCodeTest, OnlyTheFirstBlock) {
  WriteFile(dir_ / "two.uue", Bytes("begin 644 one.bin\n#86)C\n`\nend\nbegin 644 two.bin\n#86)C\n`\nend\n"));
  std::string outName, renamed;
  int line = 0;
  // After the first end the parser is finished, so the second block yields nothing. two.uue
  // already has the .uue extension, so it is not renamed.
  EXPECT_EQ(DecodeToFiles(P("two.uue"), outName, renamed, line), ueNone);
  EXPECT_EQ(outName, "one.bin");
  EXPECT_FALSE(fs::exists(dir_ / "two.bin"));
}

TEST_F(UUCodeTest, TextThatCannotBeRead) {
  // The folder of the text is gone by the time it is decoded.
  std::string outName, renamed;
  int line = 0;
  const std::string ghost = (dir_ / "nofolder" / "t.txt").string();
  EXPECT_EQ(DecodeToFiles(ghost, outName, renamed, line), ueNone);  // nothing to read, no block
  EXPECT_EQ(outName, "");
}

namespace {
// Names that are free when the decoder looks and taken (by folders) when it creates the file.
class tTakenMeanwhile : public tPlainPlatform {
 public:
  std::set<std::string> Taken;
  // Taken paths are reported as having no attributes, as if nothing were there, while the real
  // folders of those names make creating the file fail.
  uint32_t ItemAttributes(const std::string& path) override {
    return Taken.count(path) ? kNoFileAttributes : tPlainPlatform::ItemAttributes(path);
  }
};
}  // namespace

TEST_F(UUCodeTest, OutputThatCannotBeCreated) {
  WriteFile(dir_ / "t.txt", Bytes("begin 644 a.bin\n#86)C\n`\nend\n"));
  tTakenMeanwhile platform;
  for (const char* name : {"a.bin", "default.dat"}) {
    fs::create_directory(dir_ / name);
    platform.Taken.insert(P(name));
  }
  // The global platform is swapped in for the call and set back to the fixture's before the
  // checks.
  SetPlatform(&platform);
  std::string outName, renamed, error;
  int line = 0;
  try {
    DecodeToFiles(P("t.txt"), outName, renamed, line);
  } catch (const ECantOpenOut& e) {
    error = e.what();
  }
  SetPlatform(&plain_);
  // The announced name failed, then the stand-in name: the error names the last one tried.
  EXPECT_EQ(error, "Unable to open output file default.dat");
  EXPECT_EQ(renamed, "");
  EXPECT_TRUE(fs::exists(dir_ / "t.txt"));
  EXPECT_TRUE(fs::is_directory(dir_ / "a.bin"));
}

// A section 1 line, a .xxe extension on the begin line, and a base64 header each settle the mode
// on their own line. A plain begin in a .txt file needs its first data line, and section 2 makes
// the block unsupported.
TEST(UUDetect, Table) {
  struct {
    std::vector<std::string> lines;
    const char* ext;
    bool found;
  } cases[] = {
      {{"hello", "world"}, ".txt", false},
      {{"begin 644 a.bin", "#86)C", "`", "end"}, ".txt", true},
      {{"section 1 of uuencode of file a.bin by x", "", "begin 644 a.bin", "#86)C"}, ".txt", true},
      {{"section 2 of uuencode of file a.bin by x"}, ".txt", false},
      {{"Content-Type: image/gif; name=a.gif", "Content-Transfer-Encoding: base64", "", "R0lG"}, ".eml", true},
      {{"begin 644 a.bin", "h+"}, ".xxe", true},
      {{}, ".txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasEncodedData(c.lines, c.ext), c.found) << c.lines.size();
}

TEST(UUParser, Base64Details) {
  tUUparser p;
  p.Mode = umBase64;
  p.BuildTable();
  p.DecodeBase64Line("QUJD");
  // QUJD is one full group: 24 bits, or 3 bytes.
  EXPECT_EQ(p.ByteCount, 3);
  EXPECT_EQ(std::string(p.Bytes.begin(), p.Bytes.begin() + 3), "ABC");
  p.DecodeBase64Line("QQ==");
  // QQ== holds 12 bits of data, since = adds none, and 12 / 8 gives 1 byte.
  EXPECT_EQ(p.ByteCount, 1);
  EXPECT_EQ(p.Bytes[0], 'A');
  p.DecodeBase64Line("Q=QQ");  // "=" too early
  EXPECT_EQ(p.ErrorCode, ueBadLine);
}

}  // namespace
