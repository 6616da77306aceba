/*
 * Google Test cases for uUtil, mostly tables of inputs with expected results, each checked with
 * EXPECT_EQ with the input streamed as the failure message. The PlatformTest fixture has a plain_
 * object whose fields (screen size, colour bits, version, command line) the platform-dependent
 * functions are expected to report. Those tests therefore set plain_ first and then call the
 * function. The date test also round-trips days across the whole supported range.
 */
#include "foundation/uUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/uPlatform.h"
#include "tests/TestSupport.h"

namespace {

using PlatformTest = testsupport::tPlainPlatformTest;

// For the 300x100 box and 16x16 picture, the width fit scales to 300 rows, which is too tall, so
// the height becomes 100 and the width 99 * 15 / 15 + 1 = 100. A 0x0 picture takes the width < 2
// branch: one column by the box height.
TEST(Util, FitRect) {
  struct {
    int bw, bh, pw, ph, w, h;
  } cases[] = {
      {200, 200, 1000, 500, 200, 100}, {200, 200, 500, 1000, 100, 200},
      {200, 200, 1, 300, 1, 200},      {200, 200, 300, 1, 200, 1},
      {640, 480, 640, 480, 640, 480},  {100, 100, 3, 2, 100, 51},  // 99 * 1 / 2 = 49.5 -> 50
      {300, 100, 16, 16, 100, 100},    {7, 7, 0, 0, 1, 7},
  };
  for (const auto& c : cases) {
    int w = -1, h = -1;
    FitRect(c.bw, c.bh, c.pw, c.ph, w, h);
    EXPECT_EQ(w, c.w) << c.pw << "x" << c.ph;
    EXPECT_EQ(h, c.h) << c.pw << "x" << c.ph;
  }
}

// 200 - 51 = 149 halved gives 74. The FitCenterRect cases centre a 200x100 fit vertically (offset
// 50) and a 100x100 fit horizontally (offset 100), with inclusive right and bottom edges.
TEST(Util, CenterAndFitCenterRect) {
  int x, y;
  CenterOffset(200, 100, 51, 120, x, y);
  EXPECT_EQ(x, 74);
  EXPECT_EQ(y, 0);  // taller than the box: not moved
  TRect r;
  FitCenterRect(200, 200, 1000, 500, r);
  EXPECT_EQ(r, (TRect{0, 50, 199, 149}));
  FitCenterRect(300, 100, 16, 16, r);
  EXPECT_EQ(r, (TRect{100, 0, 199, 99}));
}

TEST(Util, RectanglesAndIntegers) {
  TRect r{10, 20, 5, 8};
  // The rectangle starts with its corners swapped. After NormalizeRect the half-open bounds put
  // 9,19 inside and 10,19 outside.
  NormalizeRect(r);
  EXPECT_EQ(r, (TRect{5, 8, 10, 20}));
  EXPECT_TRUE(PointInRect({5, 8}, r));
  EXPECT_TRUE(PointInRect({9, 19}, r));
  EXPECT_FALSE(PointInRect({10, 19}, r));  // right edge outside, as PtInRect
  EXPECT_FALSE(PointInRect({9, 20}, r));
  EXPECT_FALSE(PointInRect({4, 10}, r));
  // A rectangle with Left 10 and Right 5 contains no point at all.
  EXPECT_FALSE(PointInRect({6, 10}, TRect{10, 20, 5, 8}));

  EXPECT_EQ(ClampRange(10, -3), 0);
  EXPECT_EQ(ClampRange(10, 4), 4);
  EXPECT_EQ(ClampRange(10, 40), 10);
  EXPECT_EQ(IntMax(-2, 3), 3);
  EXPECT_EQ(IntMin(-2, 3), -2);
  EXPECT_EQ(CompareInt(1, 2), -1);
  EXPECT_EQ(CompareInt(2, 2), 0);
  EXPECT_EQ(CompareInt(INT_MAX, INT_MIN), 1);
  // 65535 squared exceeds 16 bits but fits the uint32_t product.
  EXPECT_EQ(MulWords(65535, 65535), 4294836225u);
}

// rows = max(1, min(space / rowHeight, items)), so 300 / 16 gives 18 rows.
TEST(Util, DropDownRowCount) {
  struct Case {
    int space, rowHeight, items, rows;
  } cases[] = {
      {300, 16, 40, 18},  // the space decides
      {300, 16, 5, 5},    // the items decide
      {15, 16, 5, 1},     // no room: one row still
      {300, 16, 0, 1},    // an empty list
      {300, 0, 5, 1},     // no row height known yet
      {-20, 16, 5, 1},    // a window squeezed shut
  };
  for (const Case& c : cases)
    EXPECT_EQ(DropDownRowCount(c.space, c.rowHeight, c.items), c.rows)
        << c.space << " " << c.rowHeight << " " << c.items;
}

// Every sign combination of 5 * 3 / 2 = 7.5 rounds away from zero to ±8. 7/3 = 2.33 gives 2, 8/3 =
// 2.67 gives 3, and 999 * 1279 / 1999 = 639.18 gives 639. INT32_MAX * INT32_MAX fits only the
// 64-bit intermediate, and the quotient returns to INT32_MAX.
TEST(Util, MulDivRoundsHalvesAwayFromZero) {
  struct {
    int32_t a, b, c, want;
  } cases[] = {
      {5, 3, 2, 8},
      {-5, 3, 2, -8},
      {5, -3, 2, -8},
      {5, 3, -2, -8},
      {-5, -3, -2, -8},
      {-5, -3, 2, 8},
      {7, 1, 3, 2},
      {8, 1, 3, 3},
      {-8, 1, 3, -3},
      {1, 1, 0, -1},
      {INT32_MAX, 2, 1, -1},  // does not fit: -1
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
      {999, 1279, 1999, 639},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

// Halves land on the even neighbour (0.5 to 0, 2.5 to 2, -1.5 to -2), while values just off a half
// round normally. Truncation drops the fraction towards zero, ±1e30 saturate at the int64_t ends,
// and NaN gives 0 in both.
TEST(Util, RoundHalfEvenAndTrunc) {
  struct {
    double v;
    int64_t round, trunc;
  } cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 1},
      {2.5, 2, 2},
      {-0.5, 0, 0},
      {-1.5, -2, -1},
      {-2.5, -2, -2},
      {2.4999999, 2, 2},
      {2.5000001, 3, 2},
      {-2.9, -3, -2},
      {1e30, INT64_MAX, INT64_MAX},
      {-1e30, INT64_MIN, INT64_MIN},
      {NAN, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundHalfEven(c.v), c.round) << c.v;
    EXPECT_EQ(TruncInt(c.v), c.trunc) << c.v;
  }
}

// The screen wrappers are expected to return what the fixture's plain_ holds.
TEST_F(PlatformTest, ScreenFactsComeFromThePlatform) {
  plain_.ScreenWidth = 800;
  plain_.ScreenHeight = 575;
  plain_.ColorBits = 16;
  int w, h;
  FullScreenSize(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 575);
  EXPECT_EQ(ScreenColorBits(), 16);
}

// Copies the string's bytes. Cases that need a NUL inside build the std::string with an explicit
// length, since a plain literal would stop at the NUL.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// 300 bytes allow 300 / 128 = 2 binary bytes, so SOH and ESC pass and DEL, the third, fails.
TEST(Util, IsTextData) {
  auto text = [](std::vector<uint8_t> b) { return IsTextData(b.data(), b.size()); };
  std::vector<uint8_t> b(300, 'x');
  b[10] = 1;
  b[200] = 0x1B;
  EXPECT_TRUE(text(b));  // 2 binary bytes allowed in 300
  b[250] = 0x7F;
  EXPECT_FALSE(text(b));

  // 151 bytes fall under the short rule. The 100 letters before the mark count; the SOH bytes
  // after it are not classified and could only affect page letters, of which there are none.
  std::vector<uint8_t> eof(100, 'a');
  eof.push_back(26);
  eof.insert(eof.end(), 50, 0x01);
  EXPECT_TRUE(text(eof));  // nothing after the end-of-file mark counts
  // At 400 bytes the allowance is 3, and the 100 counted letters fall far short of 397.
  eof.insert(eof.end(), 249, 0x01);
  EXPECT_FALSE(text(eof));  // 400 bytes: the uncounted ones still count in the length

  // One letter is below the minimum of two. A final NUL is ignored, but a NUL inside is binary.
  EXPECT_FALSE(text(Bytes("A")));
  EXPECT_TRUE(text(Bytes(std::string("AB\0", 3))));
  EXPECT_FALSE(text(Bytes(std::string("A\0B", 3))));
  EXPECT_TRUE(text(Bytes("line\r\n\tmore\f")));
  EXPECT_FALSE(IsTextData(b.data(), 0));

  // Every 0xC4 but the last is a line-drawing byte; the last is a UTF-8 lead byte cut by the
  // block's end, which also counts as text.
  std::vector<uint8_t> box(256, 0xC4);  // line-drawing characters
  EXPECT_TRUE(text(box));
}

// Texts as editors write them: accented letters in UTF-8 or in the ANSI code page (the plain
// platform's is Windows-1252) are text, however many; control bytes, NULs, bytes the page leaves
// undefined and broken UTF-8 are not. Letters of the page count only in a block without control
// bytes, where nothing but a text has them: headers of pictures and archives have both.
TEST(Util, IsTextDataTakesLettersOfUtf8AndTheAnsiPage) {
  // Appends whole copies until the length reaches n, so a result can overshoot n.
  auto repeat = [](const std::string& s, size_t n) {
    std::string out;
    while (out.size() < n) out += s;
    return out;
  };
  // Forty printable bytes with CR LF keep the short cases above the two-byte minimum without any
  // binary byte.
  const std::string ascii40 = "A short note, forty bytes long, typed.\r\n";
  // Spaces between the page letters keep any two high bytes from forming a UTF-8 character, so
  // each is judged by the ANSI page.
  const std::string letters1252 = "\xE9 \xFC \xDF \x80";          // e acute, u umlaut, sharp s, euro
  // Two- and three-byte UTF-8 sequences, counted as text with all their bytes.
  const std::string lettersUtf8 = "\xC3\xA9\xC3\xBC\xC3\x9F\xE2\x82\xAC";  // the same in UTF-8
  const std::string prose = repeat("plain words of a longer text, line by line\r\n", 462);
  struct {
    std::string bytes;
    bool isText;
  } cases[] = {
      {ascii40, true},
      {letters1252 + ascii40, true},
      {lettersUtf8 + ascii40, true},
      {prose.substr(0, 458) + "\xC3\xA9\xC3\xBC\xC3\x9F\xC3\xB6", true},  // 462 bytes, 8 high ones
      {repeat("\xE9t\xE9 \xE0 la f\xEAte, ", 600), true},  // page letters throughout
      {repeat("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ", 600), true},  // Cyrillic UTF-8
      {repeat("\xE2\x82\xAC\xF0\x9F\x98\x80 ", 600), true},  // three- and four-byte characters
      {prose.substr(0, 4095) + "\xE2", true},        // a character that the block's end cuts
      {prose.substr(0, 4094) + "\xE2\x82", true},
      {repeat("\x81\x8D\x8F\x90\x9D", 300), false},  // undefined in the page, no UTF-8 either
      {repeat("\xE2\x90x", 300), false},  // broken UTF-8: 0x90 is no letter of the page
      {repeat(std::string("text\0", 5), 300), false},
      {repeat("\x01\x02\x03\x04\x1B", 300), false},
      {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01", 20), false},  // a PNG's start
      {repeat("\xE9t\xE9 ", 300) + "\x1B", false},  // page letters beside a control byte
      {repeat("\xC3\xA9t\xC3\xA9 ", 300) + "\x1B", true},  // UTF-8 letters: a stray one allowed
      {"\x81x", false},
      {"\x7Fx", false},
      {"\xC3\xA9", true},
  };
  // Page letters beside a control byte join the binary count, but UTF-8 letters never do. That is
  // why the ESC case with UTF-8 passes: its 301 bytes allow 2 binary bytes and the ESC is only 1.
  for (const auto& c : cases)
    EXPECT_EQ(IsTextData(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
              c.isText)
        << c.bytes.size() << " bytes from " << std::hex << int(static_cast<uint8_t>(c.bytes[0]));
}

// A truncated sequence ("\xC3", "\xE2\x82") gives 0 without cut and its byte count with cut. A
// present but wrong continuation ("\xE2x") gives 0 either way.
TEST(Util, Utf8CharLength) {
  struct {
    std::string bytes;
    size_t length, withCut;
  } cases[] = {
      {"\xC3\xA9", 2, 2},     {"\xE2\x82\xAC", 3, 3}, {"\xF0\x9F\x98\x80", 4, 4},
      {"\xC0\x80", 0, 0},     {"\xE0\x80\x80", 0, 0},  // overlong
      {"\xED\xA0\x80", 0, 0},                          // a surrogate
      {"\xF4\x90\x80\x80", 0, 0},                      // past U+10FFFF
      {"\xC3", 0, 1},         {"\xE2\x82", 0, 2},      {"\xE2x", 0, 0},
      {"\x80", 0, 0},         {"A", 0, 0},
  };
  for (const auto& c : cases) {
    const auto* d = reinterpret_cast<const uint8_t*>(c.bytes.data());
    EXPECT_EQ(Utf8CharLength(d, c.bytes.size()), c.length) << c.bytes.size();
    bool cut = false;
    EXPECT_EQ(Utf8CharLength(d, c.bytes.size(), &cut), c.withCut) << c.bytes.size();
    // cut must be set exactly when the two calls disagree.
    EXPECT_EQ(cut, c.withCut != c.length);
  }
}

// "Fish && &Chips" skips the pair and takes C, and "Fish &&Chips" has only the pair. A trailing &
// has nothing after it, and a digit passes toupper unchanged.
TEST(Util, CaptionAccelerator) {
  const std::pair<const char*, char> cases[] = {
      {"&Yes", 'Y'}, {"N&o to All", 'O'}, {"Yes to &All", 'A'}, {"&no", 'N'}, {"OK", 0},
      {"Fish && &Chips", 'C'}, {"Fish &&Chips", 0}, {"Trailing&", 0}, {"&1st", '1'}, {"", 0}};
  for (auto [caption, letter] : cases) EXPECT_EQ(CaptionAccelerator(caption), letter) << caption;
}

TEST(Util, StringsToNulList) {
  auto str = [](const std::vector<char>& v) { return std::string(v.begin(), v.end()); };
  std::vector<std::string> lines{"C:\\a.gif", "C:\\b c.gif"};
  EXPECT_EQ(str(StringsToNulList("ignored", &lines)),
            std::string("C:\\a.gif\0C:\\b c.gif\0\0", 21));
  EXPECT_EQ(str(StringsToNulList("C:\\one")), std::string("C:\\one\0\0", 8));
  std::vector<std::string> none;
  EXPECT_EQ(str(StringsToNulList("x", &none)), std::string("\0", 1));
}

TEST(Util, ColorCountAndImageSizeTexts) {
  struct {
    uint16_t code;
    const char* want;
  } cases[] = {{2, "2"},     {256, "256"}, {264, "???k"}, {271, "32k"},  {272, "64k"}, {280, "16m"},
               {288, "16m"}, {283, ""},    {259, "8"},    {257, "???k"}, {0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(ColorCountText(c.code), c.want) << c.code;
  EXPECT_EQ(ImageSizeText(640, 480, 256), "640x480x256");
  EXPECT_EQ(ImageSizeText(70000, -1, 280), "4464x65535x16m");
}

// Each unit switches at its exact power of 1024, so a byte short of 1 MiB still prints in KB,
// rounded up to 1,024.00. 5 TiB stays in GB.
TEST_F(PlatformTest, SizeText) {
  struct {
    int64_t bytes;
    const char* want;
  } cases[] = {
      {0, "0.00KB"},
      {512, "0.50KB"},
      {1048575, "1,024.00KB"},
      {1048576, "1.00MB"},
      {1073741823, "1,024.00MB"},
      {1073741824, "1.00GB"},
      {5LL << 40, "5,120.00GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.want) << c.bytes;
}

// 0x040003B6 + 200 has a low half of 950 + 200 = 1150 and a high half of 1024; the low build above
// 1000 makes that case OSR2 while it is still named 95. Texts without a detail end in a space.
TEST_F(PlatformTest, WindowsVersion) {
  struct {
    tWindowsVersion v;
    const char* text;
    const char* build;
    bool osr2, first, nt, nt4;
  } cases[] = {
      {{1, 4, 0, 950}, "32 bit Windows (95)", "950 (0)", false, true, false, false},
      {{1, 4, 0, 0x040003B6 + 200},
       "32 bit Windows (95)",
       "1150 (1024)",
       true,
       false,
       false,
       false},
      {{1, 4, 10, 1998}, "32 bit Windows (98)", "1998 (0)", true, false, false, false},
      {{1, 4, 90, 3000}, "32 bit Windows ", "3000 (0)", true, false, false, false},
      {{2, 4, 0, 1381}, "Windows NT 4.0", "1381 (0)", false, false, true, true},
      {{2, 6, 1, 7601}, "Windows NT 6.1", "7601 (0)", false, false, true, false},
      {{0, 3, 10, 0}, "Windows 3.1 + Win32s ", "0 (0)", false, false, false, false},
      {{3, 1, 0, 0}, "unknown ", "0 (0)", false, false, false, false},
      {{-1, 1, 0, 0}, "unknown ", "0 (0)", false, false, false, false},
  };
  for (const auto& c : cases) {
    plain_.Version = c.v;
    EXPECT_EQ(WindowsVersionText(), c.text);
    EXPECT_EQ(WindowsBuildText(), c.build);
    EXPECT_EQ(IsWin95OSR2(), c.osr2) << c.text;
    EXPECT_EQ(IsWin95First(), c.first) << c.text;
    EXPECT_EQ(IsWinNT(), c.nt) << c.text;
    EXPECT_EQ(IsWinNT4(), c.nt4) << c.text;
  }
}

TEST(Util, Dates) {
  // 2000-01-01 is 36526, and the range's ends match kFirstDay and kLastDay. 2023 has no 29
  // February.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2024, 13, 1), EConvertError);
  EXPECT_EQ(EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 1) - 1);

  // Packs year offset 44, month 5 and day 17 into the DOS fields.
  uint16_t may17 = (2024 - 1980) << 9 | 5 << 5 | 17;
  EXPECT_EQ(DosDateToDateTime(may17), EncodeDate(2024, 5, 17));
  // 0x21 is day 1 and month 1 with year bits 0, so 1980-01-01. 2 << 5 | 30 is 30 February 1980 and
  // 0xFFFF has month 15, so both give 0.
  EXPECT_EQ(DosDateToDateTime(0x21), EncodeDate(1980, 1, 1));
  EXPECT_EQ(DosDateToDateTime(0), 0);            // month 0: no day
  EXPECT_EQ(DosDateToDateTime(2 << 5 | 30), 0);  // 30 February 1980
  EXPECT_EQ(DosDateToDateTime(0xFFFF), 0);       // month 15
  EXPECT_EQ(DateToMDYText(DosDateToDateTime(may17)), "05/17/2024");
  // The time of day is dropped, so 18:00 on 31 December stays that day. 1e12 lies past 9999 and
  // NaN fails every comparison, so both give an empty text.
  EXPECT_EQ(DateToMDYText(EncodeDate(1999, 12, 31) + 0.75), "12/31/1999");
  EXPECT_EQ(DateToMDYText(-1.25), "12/29/1899");
  EXPECT_EQ(DateToMDYText(EncodeDate(5, 1, 2)), "01/02/0005");
  EXPECT_EQ(DateToMDYText(1e12), "");
  EXPECT_EQ(DateToMDYText(NAN), "");

  // Every 997th day from the first valid one to the last must decode and encode back to the same
  // number.
  for (int day = -693593; day <= 2958465; day += 997) {
    int y, m, d;
    ASSERT_TRUE(DecodeDate(day, y, m, d));
    ASSERT_EQ(EncodeDate(y, m, d), day);
  }
}

TEST(Util, EncodeSpaces) {
  EXPECT_EQ(EncodeSpaces("my  pic.gif"), "my%20%20pic.gif");
  EXPECT_EQ(EncodeSpaces(""), "");
}

TEST(Util, VersionNumbers) {
  struct {
    const char* text;
    int number;
    const char* digits;
  } cases[] = {
      {"Tavishore version 5.10a", 5101, "5.1.0.1"},
      {"Tavishore version 5.10", 510, "510"},
      {"Tavishore version 5.10b", 5102, "5.1.0.2"},
      {"a b 5.10ab", 51012, "51.0.1.2"},
      {"a b 5.10c", 0, "0"},
      {"a b", 0, "0"},
      {"a b 99999999999", 0, "0"},
      {"a b +12", 12, "12"},
      {"a b -", 0, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VersionNumberOf(c.text), c.number) << c.text;
    EXPECT_EQ(VersionNumberText(c.text), c.digits) << c.text;
  }
  EXPECT_EQ(VersionDigitsText(5101), "5.1.0.1");
  EXPECT_EQ(VersionDigitsText(999), "999");
  EXPECT_EQ(VersionDigitsText(65536 + 1234), "1.2.3.4");
}

// Leading, trailing and mixed delimiter runs each count as one gap, and a vertical tab stays part
// of a word. A text longer than 255 bytes is read whole.
TEST(Util, Words) {
  const std::string text = "  one\ttwo\r\nthree\f four  ";
  EXPECT_EQ(WordCount(text), 4);
  EXPECT_EQ(GetWord(text, 1), "one");
  EXPECT_EQ(GetWord(text, 3), "three");
  EXPECT_EQ(GetWord(text, 4), "four");
  EXPECT_EQ(GetWord(text, 5), "");
  EXPECT_EQ(GetWord(text, 0), "");
  EXPECT_EQ(WordCount(""), 0);
  EXPECT_EQ(WordCount(" \t "), 0);
  EXPECT_EQ(WordCount("a\vb"), 1);                      // vertical tab is no delimiter
  EXPECT_EQ(GetWord(std::string("a\0b c", 5), 2), "");  // the text ends at a NUL
  std::string longText(300, 'x');
  longText += " last";
  EXPECT_EQ(WordCount(longText), 2);
  EXPECT_EQ(GetWord(longText, 2), "last");
  EXPECT_EQ(WordCountZ(nullptr), 0);
  EXPECT_EQ(GetWordZ(nullptr, 1), "");
}

// A plain word may hold a quote, and an opening quote with no close runs to the text's end. An
// empty pair "" yields nothing, so the next word is taken. A tab ends a quoted word, and the rest
// starts a plain word that keeps the closing quote.
TEST(Util, GetQuotedWord) {
  const char* line = "C:\\prog.exe  \"C:\\my pics\\a b.gif\" /s";
  struct {
    const char* text;
    int n;
    const char* want;
  } cases[] = {
      {line, 1, "C:\\prog.exe"},
      {line, 2, "C:\\my pics\\a b.gif"},
      {line, 3, "/s"},
      {line, 4, ""},
      {line, 0, ""},
      {"ab\"cd ef", 1, "ab\"cd"},  // a quote inside a plain word belongs to it
      {"ab\"cd ef", 2, "ef"},
      {"\"open ended", 1, "open ended"},
      {"\"\" x", 1, "x"},
      {"\"a\"\"b c\"", 2, "b c"},
      {"\"two\twords\"", 2, "words\""},  // the tab ended the quoted word
      {"", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetQuotedWord(c.text, c.n), c.want) << c.text << " " << c.n;
  EXPECT_EQ(GetQuotedWord(static_cast<const char*>(nullptr), 1), "");
}

TEST_F(PlatformTest, CommandLineWord) {
  plain_.CommandLineText = "\"C:\\Program Files\\T32\\Tavis32.exe\" \"D:\\pics\\my cat.jpg\" /x";
  // The program path is word 0 and comes back without its quotes, and a negative n gives an empty
  // text.
  EXPECT_EQ(CommandLineWord(0), "C:\\Program Files\\T32\\Tavis32.exe");
  EXPECT_EQ(CommandLineWord(1), "D:\\pics\\my cat.jpg");
  EXPECT_EQ(CommandLineWord(2), "/x");
  EXPECT_EQ(CommandLineWord(3), "");
  EXPECT_EQ(CommandLineWord(-1), "");
}

TEST(Util, FindCharAndLowerChar) {
  int pos = -1;
  // The position is 1-based (the dot at index 1 is 2) and resets to 0 on a miss. LowerChar leaves
  // bytes outside A..Z alone, high ones included.
  EXPECT_TRUE(FindChar('.', "a.b.c", pos));
  EXPECT_EQ(pos, 2);
  EXPECT_FALSE(FindChar('x', "a.b.c", pos));
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(LowerChar('Q'), 'q');
  EXPECT_EQ(LowerChar('q'), 'q');
  EXPECT_EQ(LowerChar('['), '[');
  EXPECT_EQ(LowerChar('\xC9'), '\xC9');
}

// Each removal is followed by a trim, so "x [1]  " keeps no trailing blanks, while a text without
// a match keeps its spaces.
TEST(Util, RemoveAllText) {
  struct {
    const char* text;
    const char* what;
    const char* want;
  } cases[] = {
      {"Copy of Photo copy of x", "copy of ", "Photo x"},
      {"aabb", "AB", ""},  // removing joins a new occurrence, which goes too
      {"  keep  ", "zz", "  keep  "},
      {"  keep  ", "", "  keep  "},
      {"x [1]  ", "[1]", "x"},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    RemoveAllText(s, c.what);
    EXPECT_EQ(s, c.want) << c.text;
  }
}

// Inserted text is never searched again: "a" to "aa" gives exactly three replacements, and "%1" to
// "%1%1" does not loop.
TEST(Util, ReplaceAllText) {
  struct {
    const char* text;
    const char* oldText;
    const char* newText;
    int count;
    const char* want;
  } cases[] = {
      {"aaa", "a", "aa", 3, "aaaaaa"},
      {"Hello HELLO hello", "hello", "bye", 3, "bye bye bye"},
      {"abab", "aba", "x", 1, "xb"},
      {"abc", "", "x", 0, "abc"},
      {"abc", "d", "x", 0, "abc"},
      {"a-b-c", "-", "", 2, "abc"},
      {"%1 and %1", "%1", "%1%1", 2, "%1%1 and %1%1"},
  };
  for (const auto& c : cases) {
    std::string s = c.text;
    EXPECT_EQ(ReplaceAllText(s, c.oldText, c.newText), c.count) << c.text;
    EXPECT_EQ(s, c.want);
  }
}

TEST(Util, ShortTexts) {
  // Both short-text builders cap at 255 characters. TrimTrailingSpaces removes spaces only, so a
  // trailing tab stays.
  EXPECT_EQ(CharString(3, 'x'), "xxx");
  EXPECT_EQ(CharString(0, 'x'), "");
  EXPECT_EQ(CharString(-5, 'x'), "");
  EXPECT_EQ(CharString(300, 'x').size(), 255u);
  EXPECT_EQ(SpaceString(2), "  ");
  EXPECT_EQ(ZeroPad("7", 3), "007");
  EXPECT_EQ(ZeroPad("1234", 3), "1234");
  EXPECT_EQ(ZeroPad("7", -5), "7");
  EXPECT_EQ(ZeroPad("7", 300).size(), 255u);
  std::string s = " a b  ";
  TrimTrailingSpaces(s);
  EXPECT_EQ(s, " a b");
  s = "   ";
  TrimTrailingSpaces(s);
  EXPECT_EQ(s, "");
  s = "tab\t";
  TrimTrailingSpaces(s);
  EXPECT_EQ(s, "tab\t");
  AppendChar(s, '!');
  EXPECT_EQ(s, "tab\t!");
}

// b is changed in place: first two bytes are swapped, then the first four are reversed, and size 8
// again reverses only the first four. Sizes 3, 1 and 0 leave it unchanged.
TEST(Util, SwapBytes) {
  uint16_t w = 0x1234;
  SwapBytes(w);
  EXPECT_EQ(w, 0x3412);
  uint32_t d = 0x12345678;
  SwapBytes(d);
  EXPECT_EQ(d, 0x78563412u);
  uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SwapBytes(b, 2);
  EXPECT_EQ(0, std::memcmp(b, "\2\1\3\4\5\6\7\10", 8));
  SwapBytes(b, 4);
  EXPECT_EQ(0, std::memcmp(b, "\4\3\1\2\5\6\7\10", 8));
  SwapBytes(b, 8);  // more than four: the first four, as for a 32-bit field
  EXPECT_EQ(0, std::memcmp(b, "\2\1\3\4\5\6\7\10", 8));
  SwapBytes(b, 3);  // fewer than four: nothing to reverse safely
  SwapBytes(b, 1);
  SwapBytes(b, 0);
  EXPECT_EQ(0, std::memcmp(b, "\2\1\3\4\5\6\7\10", 8));
}

}  // namespace
