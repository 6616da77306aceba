/*
 * Checks the palette tables and layout conversions by comparing chosen entries with expected
 * colours, and checks the grey, gamma, nearest-colour and merge rules with small traced cases.
 * Entry reads triple i from any table stored as RGB triples. HasEntries turns a list of (index,
 * colour) pairs into one assertion. The merge tests build RGBQUAD tables by hand, blue byte first,
 * and compare them with the RGB triples they were made from.
 */
#include "imaging/Palettes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <span>
#include <tuple>
#include <vector>

namespace {

using tRGB = std::tuple<int, int, int>;

// The tuple compares red first, then green, then blue; the thumbnail grid-order check relies on
// that.
tRGB Entry(std::span<const uint8_t> p, int i) { return {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]}; }

// Entries of a palette against their expected colours; a failure names the first that differs.
testing::AssertionResult HasEntries(std::span<const uint8_t> p,
                                    std::initializer_list<std::pair<int, tRGB>> want) {
  // Stops at the first mismatch, so a failure names only that entry.
  for (const auto& [i, rgb] : want)
    if (Entry(p, i) != rgb)
      return testing::AssertionFailure()
             << "entry " << i << " is " << testing::PrintToString(Entry(p, i)) << ", not "
             << testing::PrintToString(rgb);
  return testing::AssertionSuccess();
}

// The VGA order puts light grey at 8 and the bright colours at 9 to 15; the EGA table has dark
// grey at 8.
TEST(Palettes, SixteenColourTables) {
  EXPECT_TRUE(HasEntries(VgaPalette(), {{1, {0, 0, 128}},
                                        {6, {128, 128, 0}},
                                        {8, {192, 192, 192}},
                                        {13, {255, 0, 255}},
                                        {15, {255, 255, 255}}}));
  // EGA levels are 0, 85, 170 and 255; brown is the one text colour with green at 85 instead of 0
  // or 170.
  EXPECT_TRUE(
      HasEntries(EgaPalette(), {{6, {170, 85, 0}}, {8, {85, 85, 85}}, {14, {255, 255, 85}}}));
  // The four 4-colour palettes lie back to back: index 6 is palette 1, entry 2, and index 15 is
  // the last entry of palette 3.
  EXPECT_TRUE(HasEntries(
      CgaPalettes(),
      {{3, {255, 255, 0}}, {6, {119, 0, 0}}, {11, {255, 255, 255}}, {15, {119, 119, 119}}}));
}

TEST(Palettes, EgaRegistersGiveTheStandardColoursAndIgnoreHighBits) {
  // Register value 1 gives blue at 170 and value 4 gives red at 170; 63, with every bit set, is
  // white.
  EXPECT_TRUE(HasEntries(
      Ega64Palette(), {{0, {0, 0, 0}}, {1, {0, 0, 170}}, {4, {170, 0, 0}}, {63, {255, 255, 255}}}));
  // The adapter's power-on register values select the 16 text colours.
  uint8_t regs[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  EXPECT_EQ(EgaRegistersToRGB(regs), EgaPalette());
  // Setting bits 6 and 7 must leave the result unchanged, because only the low 6 bits are read.
  for (auto& r : regs) r |= 0xC0;  // bytes from a file may carry anything above bit 5
  EXPECT_EQ(EgaRegistersToRGB(regs), EgaPalette());
}

TEST(Palettes, CubeAndThumbnailPalettes) {
  // Index 51 = 36·1 + 6·2 + 3 gives levels 1, 2 and 3 of the cube, each step worth 51.
  EXPECT_TRUE(HasEntries(CubePalette(), {{36 + 12 + 3, {51, 102, 153}}, {215, {255, 255, 255}}}));

  auto t = ThumbnailPalette();
  EXPECT_TRUE(HasEntries(t, {{1, {31, 31, 159}},
                             {6, {159, 95, 31}},
                             {15, {255, 255, 255}},
                             {16, {31, 31, 95}},  // (31,31,31) is left out
                             {255, {255, 255, 159}}}));
  std::set<tRGB> distinct;
  for (int i = 0; i < 256; ++i) distinct.insert(Entry(t, i));
  EXPECT_EQ(distinct.size(), 256u);
  // Comparing from index 17 on, each entry must be greater than the one before it (red first, then
  // green, then blue), starting after entry 16.
  for (int i = 17; i < 256; ++i) EXPECT_LT(Entry(t, i - 1), Entry(t, i)) << i;  // grid order
}

TEST(Palettes, GrayPalette) {
  auto ramp = GrayPalette(256);
  for (int k = 0; k < 256; ++k) ASSERT_EQ(Entry(ramp, k), tRGB(k, k, k));
  // 200, 1 and 0 all fall outside 2 to 128, so each gives the plain ramp.
  EXPECT_EQ(GrayPalette(200), ramp);
  EXPECT_EQ(GrayPalette(1), ramp);
  EXPECT_EQ(GrayPalette(0), ramp);
  // For n = 2, entry 1 is (256 div 2)·2 − 1 = 255; entry 2 is not overwritten and keeps its ramp
  // value.
  EXPECT_TRUE(HasEntries(GrayPalette(2), {{0, {0, 0, 0}}, {1, {255, 255, 255}}, {2, {2, 2, 2}}}));
  auto g16 = GrayPalette(16);
  // Step 256 div 16 = 16, so entry k is 16(k + 1) − 1: 31 for k = 1 and 255 for k = 15.
  std::vector<int> want = {0, 31, 47, 63, 79, 95, 111, 127, 143, 159, 175, 191, 207, 223, 239, 255};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(g16[k * 3], want[k]) << k;
  EXPECT_EQ(Entry(g16, 16), tRGB(16, 16, 16));
  // For n = 3 the step is 85, so the entries are 169 and 254; the top entry reaches 255 only when
  // n divides 256.
  auto g3 = GrayPalette(3);
  EXPECT_EQ(g3[3], 169);
  EXPECT_EQ(g3[6], 254);
  EXPECT_EQ(GrayPalette(128)[127 * 3], 255);
}

TEST(Palettes, BrowserAnd332Palettes) {
  // Layout: 0 to 215 the cube, 216 to 223 eight greys, 224 to 239 the Windows colours, 240 to 255
  // sixteen greys.
  EXPECT_TRUE(HasEntries(BrowserPalette(), {{215, {255, 255, 255}},
                                            {216, {0, 0, 0}},
                                            {217, {63, 63, 63}},
                                            {223, {255, 255, 255}},
                                            {224, {0, 0, 0}},
                                            {225, {0, 0, 128}},
                                            {241, {31, 31, 31}},
                                            {255, {255, 255, 255}}}));
  // Index = 32 red + 4 green + blue level: 87 takes red level 2, green 5 and blue 3. Entries 0 and
  // 255 are forced to black and white, so 254 shows the plain grid value.
  EXPECT_TRUE(HasEntries(Palette332(), {{0, {0, 0, 0}},
                                        {1, {31, 31, 95}},
                                        {32 * 2 + 4 * 5 + 3, {95, 191, 223}},
                                        {254, {255, 255, 159}},
                                        {255, {255, 255, 255}}}));
}

TEST(Palettes, LayoutConversions) {
  tRGBPalette rgb;
  // i·7 + 3 (mod 256) makes neighbouring bytes differ, so a swapped channel would show.
  for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(i * 7 + 3);
  auto q = RGBToQuads(rgb);
  EXPECT_EQ(q[4], rgb[5]);  // blue of entry 1
  EXPECT_EQ(q[6], rgb[3]);  // red of entry 1
  EXPECT_EQ(q[7], 0);
  EXPECT_EQ(QuadsToRGB(q), rgb);
  auto bq = BGRTriplesToQuads(rgb);
  // The input already lies blue first, so its first byte becomes the first byte of each quad
  // unchanged.
  EXPECT_EQ(bq[4], rgb[3]);
  EXPECT_EQ(bq[7], 0);
  EXPECT_EQ(QuadsToBGRTriples(bq), rgb);

  uint8_t blue[3] = {1, 2, 3}, green[3] = {4, 5, 6}, red[3] = {7, 8, 9};
  const uint8_t* map[3] = {blue, green, red};
  auto cq = ColormapToQuads(map, 2);
  // Byte 0 of each quad comes from map[0], and entries past n stay zero.
  EXPECT_EQ(std::vector<int>(cq.begin(), cq.begin() + 12),
            (std::vector<int>{1, 4, 7, 0, 2, 5, 8, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ColormapToQuads(nullptr, 5), tQuadPalette{});
}

TEST(Palettes, ShiftPalette) {
  std::vector<uint8_t> p = {0x3F, 0x01, 0xC0};
  ShiftPalette(p, 2);
  // 0xC0 << 2 loses both set bits, and the right shift back does not restore them.
  EXPECT_EQ(p, (std::vector<uint8_t>{0xFC, 0x04, 0x00}));
  ShiftPalette(p, -2);
  EXPECT_EQ(p, (std::vector<uint8_t>{0x3F, 0x01, 0x00}));
  ShiftPalette(p, 0);
  EXPECT_EQ(p, (std::vector<uint8_t>{0x3F, 0x01, 0x00}));
  // A shift of 40 moves every bit out and leaves zeros.
  ShiftPalette(p, 40);
  EXPECT_EQ(p, (std::vector<uint8_t>{0, 0, 0}));
}

TEST(Palettes, GammaTable) {
  auto id = GammaTable(1.0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(id[i], i);
  auto g = GammaTable(1.7);
  EXPECT_EQ(g[0], 0);
  EXPECT_EQ(g[255], 255);
  EXPECT_EQ(g[128], 79);  // 255 (128/255)^1.7
  // 255·(1/255)^1.7 is far below one half, so it rounds to 0.
  EXPECT_EQ(g[1], 0);
  for (int i = 1; i < 256; ++i) ASSERT_LE(g[i - 1], g[i]);
  auto dark = GammaTable(0.5);
  // 255·√(64/255) ≈ 127.7, which rounds to 128.
  EXPECT_EQ(dark[64], 128);
}

TEST(Palettes, BitsForColors) {
  const std::pair<int, int> cases[] = {{-3, 1},  {0, 1},   {1, 1},   {2, 1},     {3, 2},
                                       {4, 2},   {5, 3},   {16, 4},  {17, 5},    {128, 7},
                                       {129, 8}, {256, 8}, {257, 8}, {100000, 8}};
  // Counts up to 2, negative ones included, need 1 bit; 17 needs 5 bits because 16 is the most
  // that 4 bits hold.
  for (auto [n, bits] : cases) EXPECT_EQ(BitsForColors(n), bits) << n;
}

TEST(Palettes, IsGrayPalette) {
  auto grey = RGBToQuads(GrayPalette(256));
  auto colour = RGBToQuads(BrowserPalette());
  // Two entries are grey only when both are, in either order; without a table, black and white.
  const uint8_t blackWhite[] = {0, 0, 0, 0, 255, 255, 255, 0};
  const uint8_t whiteBlack[] = {255, 255, 255, 0, 0, 0, 0, 0};
  // Quads are blue first: {0, 165, 255} is orange.
  const uint8_t orangeBlue[] = {0, 165, 255, 0, 255, 0, 0, 0};
  const uint8_t blackBlue[] = {0, 0, 0, 0, 255, 0, 0, 0};
  EXPECT_TRUE(IsGrayPalette(1, 2, blackWhite));
  EXPECT_TRUE(IsGrayPalette(1, 2, whiteBlack));
  EXPECT_FALSE(IsGrayPalette(1, 2, orangeBlue));
  EXPECT_FALSE(IsGrayPalette(1, 2, blackBlue));
  // Browser entries 0 and 1 are cube black and (0, 0, 51), so the second one is not grey.
  EXPECT_FALSE(IsGrayPalette(1, 2, colour.data()));
  EXPECT_TRUE(IsGrayPalette(1, 2, nullptr));
  EXPECT_FALSE(IsGrayPalette(8, 256, nullptr));
  EXPECT_FALSE(IsGrayPalette(24, 0, grey.data()));
  EXPECT_TRUE(IsGrayPalette(8, 256, grey.data()));
  EXPECT_FALSE(IsGrayPalette(8, 256, colour.data()));
  // With a count of 0 no entry is checked, so the answer is true; with a count of 1 only entry 0
  // is examined.
  EXPECT_TRUE(IsGrayPalette(8, 0, colour.data()));
  EXPECT_TRUE(IsGrayPalette(8, 1, colour.data()));  // entry 0 is black
}

TEST(Palettes, NearestColor) {
  auto q = RGBToQuads(GrayPalette(2));
  // Top 6 bits: (3, 3, 3) is black exactly.
  EXPECT_EQ(NearestColor(3, 3, 3, q.data(), 2).Index, 0);
  EXPECT_EQ(NearestColor(3, 3, 3, q.data(), 2).Distance, 0);
  EXPECT_EQ(NearestColor(200, 200, 200, q.data(), 2).Index, 1);
  EXPECT_EQ(NearestColor(200, 200, 200, q.data(), 2).Distance, 3 * 13 * 13);  // 50 against 63
  uint8_t twins[8] = {10, 10, 10, 0, 10, 10, 10, 0};
  EXPECT_EQ(NearestColor(50, 50, 50, twins, 2).Index, 0);  // first of equals
  EXPECT_EQ(NearestColor(50, 50, 50, twins, 0).Index, 0);
}

// The first case has five colours beside one entry, so they fit and entry 0 keeps its blue.
// Matching is on full 8-bit values: (0, 0, 254) gets its own entry.
TEST(Palettes, MergePaletteAppendsReusesAndStopsWhenFull) {
  tQuadPalette q{};
  q[0] = 255;  // entry 0: blue (0, 0, 255)
  int used = 1;
  // The entry's own colour, a colour equal to it on 6 bits only (kept apart: merging it would
  // change the picture), a colour twice, another.
  uint8_t rgb[5 * 3] = {0, 0, 255, 0, 0, 254, 10, 20, 30, 10, 20, 30, 200, 0, 0};
  uint8_t map[5];
  MergePalette(used, rgb, 5, map, q.data());
  EXPECT_EQ(used, 4);
  EXPECT_EQ(std::vector<int>(map, map + 5), (std::vector<int>{0, 1, 2, 2, 3}));
  // Entries 1 to 3 in quad order: the appended colours with blue first and a zero fourth byte.
  EXPECT_EQ(std::vector<int>(q.begin() + 4, q.begin() + 16),
            (std::vector<int>{254, 0, 0, 0, 30, 20, 10, 0, 0, 0, 200, 0}));

  int full = 256;
  tQuadPalette grey = RGBToQuads(GrayPalette(256));
  uint8_t one[3] = {100, 101, 180};
  // The table is full, so nothing is added and used stays 256.
  MergePalette(full, one, 1, map, grey.data());
  EXPECT_EQ(full, 256);
  EXPECT_EQ(map[0], NearestColor(100, 101, 180, grey.data(), 256).Index);
}

// A background entry and 256 colours: every colour keeps its own entry (the background takes
// the colour nearest to it); with a colour equal to the background, that entry is shared.
TEST(Palettes, MergePaletteOf256ColoursBesideABackgroundKeepsEveryColour) {
  tRGBPalette rgb;
  // A 16 × 16 grid of red and green with blue 100; colours 7 and 200 are replaced by dark colours
  // that differ only in blue.
  for (int i = 0; i < 256; ++i) {  // distinct, two dark ones that differ in blue only
    rgb[i * 3] = static_cast<uint8_t>((i & 15) * 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>((i >> 4) * 16);
    rgb[i * 3 + 2] = 100;
  }
  rgb[7 * 3] = 9, rgb[7 * 3 + 1] = 8, rgb[7 * 3 + 2] = 23;
  rgb[200 * 3] = 9, rgb[200 * 3 + 1] = 8, rgb[200 * 3 + 2] = 9;
  struct tCase {
    const char* what;
    uint8_t background[3];  // red, green, blue
    int backgroundTakes;    // the colour whose value entry 0 ends with
  };
  const tCase cases[] = {
      {"white window: the lightest colour", {255, 255, 255}, 255},
      {"the background is one of the colours", {160, 32, 100}, 2 * 16 + 10},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tQuadPalette q{};
    // The background is written blue first, as RGBQUAD.
    q[0] = c.background[2], q[1] = c.background[1], q[2] = c.background[0];
    int used = 1;
    uint8_t map[256];
    MergePalette(used, rgb.data(), 256, map, q.data());
    EXPECT_EQ(used, 256);
    // 256 distinct indices mean no two colours share an entry.
    EXPECT_EQ(std::set<int>(map, map + 256).size(), 256u);
    for (int i = 0; i < 256; ++i) {
      const uint8_t* e = &q[map[i] * 4];
      ASSERT_EQ(std::vector<int>({e[2], e[1], e[0]}),
                std::vector<int>({rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]}))
          << "colour " << i;
    }
    // For white, colour 255 (240, 240, 100) is the nearest, because every other bright colour has
    // less red or green and the same blue.
    EXPECT_EQ(std::vector<int>({q[2], q[1], q[0]}),
              std::vector<int>({rgb[c.backgroundTakes * 3], rgb[c.backgroundTakes * 3 + 1],
                                rgb[c.backgroundTakes * 3 + 2]}));
  }
}

TEST(Palettes, SysColorFromThePlatform) {
  // The test programs run on the plain platform: the classic Windows scheme.
  EXPECT_EQ(SysColorToRGB(15), (std::array<uint8_t, 3>{212, 208, 200}));  // COLOR_BTNFACE
  EXPECT_EQ(SysColorToRGB(1), (std::array<uint8_t, 3>{58, 110, 165}));    // COLOR_BACKGROUND
  // An index beyond the system colours is expected to give black.
  EXPECT_EQ(SysColorToRGB(10000), (std::array<uint8_t, 3>{0, 0, 0}));
}

}  // namespace
