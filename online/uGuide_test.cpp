/*
 * Tests the guide downloader and its text helpers against a site held as a map from address to
 * body, so no network is used. GuideTest gives each test a scratch program folder, routes
 * TGuide2::Fetch to that map and records every progress state, checking on each byte report that
 * the received counts stay within their totals. The guide tests follow the order the class needs:
 * Serve sets the index and its address, GetIndex loads it, CountFilesToGet sizes the batch, and
 * UpdateGuide transfers. The free tests cover folder-bound names, percentages, the version
 * document, line and key parsing, and the version check across several addresses.
 */
#include "online/uGuide.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uUtil.h"
#include "online/uHttpProtocol.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Goes through the UTF-8 form so paths reach the code under test as UTF-8 bytes rather than in the
// platform's narrow encoding.
std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// 2026-03-04 10:20:30 packed as the file system packs it.
constexpr uint32_t kDate1 =
    ((2026u - 1980) << 25 | 3u << 21 | 4u << 16) | (10u << 11 | 20u << 5 | 15u);
// Packed like kDate1: the year counted from 1980 sits in the top seven bits, and the low five bits
// hold the seconds halved, as DOS stamps keep them. It differs from kDate1 so a test can change
// one entry's stamp and see only that file fetched again.
constexpr uint32_t kDate2 =
    ((2025u - 1980) << 25 | 12u << 21 | 31u << 16) | (23u << 11 | 59u << 5 | 29u);

// The documents a site serves, by address; anything else is a 404.
struct tSite {
  // Bodies keyed by full address; the index's base url joined with an entry's name must match one
  // of these keys exactly, or the fetch fails with 404.
  std::map<std::string, std::string> documents;
  // Every requested address in order, including those answered with 404; tests clear it and then
  // check which files an update asked for.
  std::vector<std::string> asked;
  // Cut this document short: deliver half, then fail as the client does.
  std::string cutShort;

  // The routine follows tFetch's contract: it writes the body into the target, reports (total,
  // received so far) after each piece, and throws on failure. It captures this, so the tSite must
  // outlive the guide that holds the routine.
  TGuide2::tFetch Fetcher() {
    return [this](const std::string& url, TStream& target,
                  const std::function<void(int64_t, int64_t)>& progress) -> int64_t {
      asked.push_back(url);
      auto it = documents.find(url);
      if (it == documents.end()) throw EHttpException("Not Found", 404);
      const std::string& body = it->second;
      const int64_t total = static_cast<int64_t>(body.size());
      // Only half of the cut-short address is delivered, e.g. 11 of the 22 bytes of "<html>new
      // guide</html>".
      size_t sent = url == cutShort ? body.size() / 2 : body.size();
      // Seven-byte pieces give several progress reports per file: a 9-byte body arrives as 7 and
      // then 2 bytes, reporting 7 and then 9 received.
      for (size_t i = 0; i < sent; i += 7) {
        const size_t n = std::min<size_t>(7, sent - i);
        target.Write(body.data() + i, static_cast<int32_t>(n));
        progress(total, static_cast<int64_t>(i + n));
      }
      // Throwing after partial data, with the client's connection-lost code, lets a test check
      // that a short transfer leaves the old file in place.
      if (sent < body.size())
        throw EHttpException("Connection closed before the whole document arrived",
                             kHttpConnectionLost);
      return total;
    };
  }
};

class GuideTest : public testsupport::tPlainPlatformTest {
 protected:
  void SetUp() override {
    tPlainPlatformTest::SetUp();
#ifndef _WIN32
    // Time stamps go through local time: a zone with an offset shows a wrong conversion.
    const char* tz = getenv("TZ");
    savedTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    // TZ is restored in TearDown from savedTz_ and hadTz_, so the zone does not leak into other
    // tests.
    setenv("TZ", "EST5EDT", 1);
    tzset();
#endif
    folder_ = testsupport::ScratchDir("guide");
    // ProgramFolder must end in a separator; DocPath expects the guide's files under Doc beside
    // it.
    guide_.ProgramFolder = Utf8(folder_) + "/";
    guide_.LocalGuideName = "t32guide.htm";
    guide_.Fetch = site_.Fetcher();
    guide_.OnUpdate = [this](TGuide2& g, uint8_t state) {
      states_.push_back(state);
      if (state == guideBytes) {
        EXPECT_LE(g.Received, g.ContentLength);
        // When TotalToGet is 0 (no batch sized yet) the bound falls back to TotalReceived itself,
        // so only a sized batch is checked.
        EXPECT_LE(g.TotalReceived, g.TotalToGet == 0 ? g.TotalReceived : g.TotalToGet);
      }
    };
  }
  void TearDown() override {
#ifndef _WIN32
    if (hadTz_)
      setenv("TZ", savedTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
#endif
    tPlainPlatformTest::TearDown();
  }

  // Calling this again with other text swaps the index at the same address, so one test can change
  // stamps between updates.
  void Serve(const std::string& index) {
    site_.documents["http://site.example/t51g.htm"] = index;
    guide_.IndexURL = "http://site.example/t51g.htm";
  }

  std::string DocPath(const std::string& name) { return Utf8(folder_ / "Doc" / name); }

  fs::path folder_;
  tSite site_;
  TGuide2 guide_;
  std::vector<uint8_t> states_;
  std::string savedTz_;
  bool hadTz_ = false;
};

// The markup lines and the blank line are dropped by GuideIndexLines; the second name key is in
// capitals to show that keys match without regard to case. Sizes 20 and 9 match the bodies served
// below and add up to the 29 bytes TotalToGet expects.
const char* kIndex =
    "<html>\r\n"
    "Files=2\r\nVsn=5.10a\r\nurl=http://site.example/doc/\r\n\r\n"
    "name000=t32guide.htm\r\nsize000=20\r\ndate000=%u\r\n"
    "NAME001=img/pic.gif\r\nsize001=9\r\ndate001=%u\r\n"
    "</html>\r\n";

// Fills in the two %u stamps; 512 bytes hold the template plus two ten-digit numbers.
std::string IndexText(uint32_t d0, uint32_t d1) {
  char text[512];
  snprintf(text, sizeof text, kIndex, d0, d1);
  return text;
}

TEST_F(GuideTest, IndexWrappedInHtmlLoadsAsBareLines) {
  Serve(IndexText(kDate1, kDate2));
  EXPECT_EQ(guide_.GetIndex(), 2);
  EXPECT_EQ(guide_.Vsn(), "5.10a");
  // The first kept line is "Files=2" because the leading markup line was dropped.
  EXPECT_EQ(guide_.IndexLines.front(), "Files=2");
  EXPECT_EQ(guide_.Entry(1).Name, "img/pic.gif");
  EXPECT_EQ(guide_.Entry(1).Date, kDate2);
  EXPECT_EQ(guide_.CurrentName, "<contents>");
  EXPECT_EQ(states_.front(), guideBatchBegin);
  EXPECT_EQ(states_.back(), guideBatchEnd);
}

TEST_F(GuideTest, LastEntryWithoutDateIsNoIndex) {
  // A last entry with a zero date makes GetIndex return 0 rather than the count.
  Serve(IndexText(kDate1, 0));
  EXPECT_EQ(guide_.GetIndex(), 0);
  // A count that is no number makes GuideFileCount throw out of GetIndex.
  Serve("Files=x\r\n");
  EXPECT_THROW(guide_.GetIndex(), EConvertError);
}

TEST_F(GuideTest, UpdateFetchesWhatDiffersThenNothing) {
  Serve(IndexText(kDate1, kDate2));
  site_.documents["http://site.example/doc/t32guide.htm"] = "<html>guide</html>\r\n";
  site_.documents["http://site.example/doc/img/pic.gif"] = "GIF89a...";
  // Nothing has been downloaded yet, so there is neither a guide path nor a date.
  EXPECT_TRUE(guide_.LocalGuidePath().empty());
  EXPECT_TRUE(guide_.LocalGuideDate().empty());
  ASSERT_EQ(guide_.GetIndex(), 2);
  EXPECT_EQ(guide_.CountFilesToGet(), 2);
  EXPECT_EQ(guide_.TotalToGet, 29);
  guide_.UpdateGuide();
  EXPECT_EQ(guide_.FilesGot, 2);
  EXPECT_EQ(guide_.TotalReceived, 29);
  // The missing Doc folder and its subfolder were made; each file carries the index's stamp.
  EXPECT_EQ(FileAge(DocPath("t32guide.htm")), kDate1);
  EXPECT_EQ(FileAge(DocPath("img/pic.gif")), kDate2);
  EXPECT_EQ(testsupport::ReadFile(DocPath("img/pic.gif")).size(), 9u);
  EXPECT_FALSE(guide_.LocalGuidePath().empty());
  EXPECT_EQ(guide_.LocalGuideDate(), "03/04/2026");

  // Same stamps and sizes on disk: the second update must not ask the site for anything.
  site_.asked.clear();
  EXPECT_EQ(guide_.CountFilesToGet(), 0);
  guide_.UpdateGuide();
  EXPECT_TRUE(site_.asked.empty());

  // One entry's stamp changes: only that one is fetched again.
  Serve(IndexText(kDate1, kDate1));
  ASSERT_EQ(guide_.GetIndex(), 2);
  EXPECT_EQ(guide_.CountFilesToGet(), 1);
  site_.asked.clear();
  guide_.UpdateGuide();
  // Only the entry whose stamp changed is fetched again.
  EXPECT_EQ(site_.asked, std::vector<std::string>{"http://site.example/doc/img/pic.gif"});
}

TEST_F(GuideTest, CutShortFileKeepsTheOldOneAndIsFetchedAgain) {
  Serve(IndexText(kDate1, kDate2));
  site_.documents["http://site.example/doc/t32guide.htm"] = "<html>new guide</html>";
  site_.documents["http://site.example/doc/img/pic.gif"] = "GIF89a...";
  // A three-byte old guide is placed first so the test can see whether the cut-short transfer
  // replaced it.
  fs::create_directories(folder_ / "Doc");
  testsupport::WriteFile(DocPath("t32guide.htm"), {'o', 'l', 'd'});
  site_.cutShort = "http://site.example/doc/t32guide.htm";
  ASSERT_EQ(guide_.GetIndex(), 2);
  ASSERT_EQ(guide_.CountFilesToGet(), 2);
  EXPECT_THROW(guide_.UpdateGuide(), EHttpException);
  EXPECT_EQ(testsupport::ReadFile(DocPath("t32guide.htm")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // The partial download must be removed, not left beside the old file.
  EXPECT_FALSE(fs::exists(folder_ / "Doc" / "t32guide.htm.part"));
  // Even a failed batch ends with guideBatchEnd, so a progress display can close.
  EXPECT_EQ(states_.back(), guideBatchEnd);
  site_.cutShort.clear();
  // The failed page still counts as needed, so a later update tries it again.
  EXPECT_EQ(guide_.CountFilesToGet(), 2);
}

// A page must be what the index describes before it replaces the one there.
TEST_F(GuideTest, PageUnlikeItsIndexEntryKeepsTheOldOne) {
  // Each page's length differs from the index's 20 bytes: 0, 33 and 5, as the messages give.
  const std::pair<const char*, const char*> cases[] = {
      {"", "\"t32guide.htm\" arrived with 0 bytes where the index gives 20"},
      {"<html>garbage</html>, much longer",
       "\"t32guide.htm\" arrived with 33 bytes where the index gives 20"},
      {"short", "\"t32guide.htm\" arrived with 5 bytes where the index gives 20"},
  };
  // The stand-in site ignores the transfer limit, so progress may pass the index's sizes.
  guide_.OnUpdate = nullptr;
  for (const auto& [page, message] : cases) {
    Serve(IndexText(kDate1, kDate2));
    site_.documents["http://site.example/doc/t32guide.htm"] = page;
    site_.documents["http://site.example/doc/img/pic.gif"] = "GIF89a...";
    fs::create_directories(folder_ / "Doc");
    testsupport::WriteFile(DocPath("t32guide.htm"), {'o', 'l', 'd'});
    ASSERT_EQ(guide_.GetIndex(), 2);
    // After GetIndex the limit is still the index's own limit.
    EXPECT_EQ(guide_.TransferLimit, kOnlineTextLimit);
    ASSERT_EQ(guide_.CountFilesToGet(), 2);
    try {
      guide_.UpdateGuide();
      ADD_FAILURE() << "accepted " << page;
    } catch (const EHttpException& e) {
      EXPECT_EQ(e.what(), std::string(message));
      EXPECT_EQ(e.ErrorCode, kHttpBadAnswer);
    }
    // During the page transfer the limit became the page's size in the index, 20.
    EXPECT_EQ(guide_.TransferLimit, 20);
    EXPECT_EQ(testsupport::ReadFile(DocPath("t32guide.htm")),
              (std::vector<uint8_t>{'o', 'l', 'd'}));
    // The refused page must not carry the index's stamp onto the kept file.
    EXPECT_NE(FileAge(DocPath("t32guide.htm")), kDate1);
    EXPECT_FALSE(fs::exists(folder_ / "Doc" / "t32guide.htm.part"));
  }
}

TEST_F(GuideTest, NamesOutsideTheFolderAreRefused) {
  const std::pair<const char*, bool> names[] = {{"a.htm", true},
                                                {"img/a.gif", true},
                                                {"img\\a.gif", true},
                                                {"", false},
                                                {"..\\evil.exe", false},
                                                {"../evil.exe", false},
                                                {"img/../../x", false},
                                                {"C:\\x.htm", false},
                                                {"\\\\server\\share\\x", false},
                                                {"/etc/passwd", false},
                                                {"\\x.htm", false},
                                                {"a/.. /x", false},
                                                {"a:stream", false},
                                                {"dir/", false},
                                                {"a*b", false}};
  // Names with a drive, a root, a UNC prefix, a ".." segment, a colon, a trailing separator, a
  // wildcard, or no text at all are refused; plain names and subfolders with either separator
  // pass.
  for (const auto& [name, safe] : names) EXPECT_EQ(SafeGuideName(name), safe) << name;

  // Three entries: one that climbs out of the folder, one with an empty name, and one valid page
  // of two bytes.
  Serve(
      "Files=3\r\nurl=http://site.example/doc/\r\n"
      "name000=..\\..\\outside.htm\r\ndate000=1\r\n"
      "name001=\r\ndate001=1\r\n"
      "name002=ok.htm\r\nsize002=2\r\ndate002=5\r\n");
  site_.documents["http://site.example/doc/ok.htm"] = "ok";
  ASSERT_EQ(guide_.GetIndex(), 3);
  // Only the valid entry counts; refused names are skipped, not fetched.
  EXPECT_EQ(guide_.CountFilesToGet(), 1);
  guide_.UpdateGuide();
  EXPECT_EQ(guide_.FilesGot, 1);
  EXPECT_FALSE(fs::exists(folder_ / "outside.htm"));
  // Neither the program folder nor its parent may receive the climbing name.
  EXPECT_FALSE(fs::exists(folder_.parent_path() / "outside.htm"));
}

TEST(GuideMath, PercentagesAreGuarded) {
  const std::tuple<int64_t, int64_t, int> cases[] = {{50, 100, 50}, {0, 0, 0},       {10, -1, 0},
                                                     {10, 0, 0},    {150, 100, 100}, {-5, 100, 0}};
  for (const auto& [part, whole, want] : cases) EXPECT_EQ(PercentOf(part, whole), want);
}

TEST(VersionDocument, ValidityTable) {
  // Keys match without regard to case and markup lines are ignored. A cst of 701 or 3499 passes
  // while 700 and 3500 do not; VersionNumberW keeps 5200 even when the document is invalid for
  // another key, and is 0 when vsw itself is invalid.
  const std::tuple<const char*, bool, int> cases[] = {
      {"vsn=5.20\r\nvsw=5200\r\ncst=2000\r\n", true, 5200},
      {"<html>\r\n<p>\r\nVSN=5.20\r\nVsw=5200\r\nCST=701\r\n</html>", true, 5200},
      {"vsn=5.20\r\nvsw=5200\r\ncst=3499", true, 5200},
      {"vsn=5.20\r\nvsw=5200\r\ncst=3500", false, 5200},
      {"vsn=5.20\r\nvsw=5200\r\ncst=700", false, 5200},
      {"vsn=5.20\r\nvsw=1000\r\ncst=2000", false, 0},
      {"vsn=5.20\r\nvsw=52x\r\ncst=2000", false, 0},
      {"vsn=\r\nvsw=5200\r\ncst=2000", false, 5200},
      {"vsw=5200\r\ncst=2000", false, 5200},
      {"", false, 0},
  };
  for (const auto& [text, valid, number] : cases) {
    const tVersionDocument doc = ParseVersionDocument(text);
    EXPECT_EQ(doc.Valid, valid) << text;
    EXPECT_EQ(doc.VersionNumberW, number) << text;
  }
  EXPECT_TRUE(IsNewerVersion(5200, 5101));
  EXPECT_FALSE(IsNewerVersion(5199, 5101));
  EXPECT_FALSE(IsNewerVersion(5101, 5101));
}

TEST(GuideText, LinesAndKeys) {
  // A final CR LF adds no empty last line, and mixed line ends each end one line.
  EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A blank line between two lines is kept as an empty string.
  EXPECT_EQ(SplitTextLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  std::string v;
  // With two matching keys, the first one wins.
  EXPECT_TRUE(FindKeyValue({"x=1", "KEY=first", "key=second"}, "Key", v));
  EXPECT_EQ(v, "first");
  // The key must match the whole text before '=', so "keyx" is not "key".
  EXPECT_FALSE(FindKeyValue({"keyx=1"}, "key", v));
  EXPECT_EQ(StrToInt64(" 42 "), 42);
  EXPECT_EQ(StrToInt64("-7"), -7);
  // A hexadecimal prefix is not a number here.
  EXPECT_THROW(StrToInt64("0x10"), EConvertError);
  EXPECT_THROW(StrToInt64(""), EConvertError);
}

}  // namespace

namespace {

TEST(VersionCheck, TriesAddressesUntilOneIsValid) {
  const std::map<std::string, std::string> site = {
      {"http://a.example/t32v.htm", "vsn=5.20\r\nvsw=5200\r\ncst=3500\r\n"},  // invalid
      {"http://c.example/t32v.htm", "vsn=5.20\r\nvsw=5200\r\ncst=2000\r\n"},
  };
  std::vector<std::string> asked;
  auto fetch = [&](const std::string& url) -> std::string {
    asked.push_back(url);
    auto it = site.find(url);
    if (it == site.end()) throw EHttpException("Not Found", 404);
    return it->second;
  };
  int sounds = 0;
  std::string body;
  const tVersionDocument doc = CheckPublishedVersion(
      {"http://a.example/", "http://b.example/", "http://c.example/", "http://d.example/"}, fetch,
      [&] { ++sounds; }, body);
  EXPECT_TRUE(doc.Valid);
  EXPECT_EQ(doc.VersionNumberW, 5200);
  // Two calls to invalid(): the invalid answer from a.example and the 404 from b.example.
  EXPECT_EQ(sounds, 2);
  // The search stops at c.example, so d.example is never asked.
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(body, site.at("http://c.example/t32v.htm"));

  // A null invalid() is accepted; with no valid answer the body comes back empty.
  const tVersionDocument none = CheckPublishedVersion({"http://b.example/"}, fetch, nullptr, body);
  EXPECT_FALSE(none.Valid);
  EXPECT_TRUE(body.empty());
}

}  // namespace
