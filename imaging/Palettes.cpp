/*
 * Builds fixed and computed palettes and converts between their two layouts: RGB triples store
 * red, green, blue, and quads store blue, green, red and a zero byte. Ega64Palette feeds
 * EgaRegistersToRGB. CubePalette, GrayPalette and VgaPalette are joined in BrowserPalette.
 * MergePalette adds a picture's colours to a quad palette, using ExactEntry to reuse equal entries
 * and NearestColor once there is no room left.
 */
#include "imaging/Palettes.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/uPlatform.h"

namespace {

constexpr uint8_t kVga[16 * 3] = {0,   0,   0,   0,   0, 128, 0,   128, 0, 0,   128, 128,
                                  128, 0,   0,   128, 0, 128, 128, 128, 0, 128, 128, 128,
                                  192, 192, 192, 0,   0, 255, 0,   255, 0, 0,   255, 255,
                                  255, 0,   0,   255, 0, 255, 255, 255, 0, 255, 255, 255};

constexpr uint8_t kEga[16 * 3] = {0,   0,  0,  0,   0,  170, 0,   170, 0,  0,   170, 170,
                                  170, 0,  0,  170, 0,  170, 170, 85,  0,  170, 170, 170,
                                  85,  85, 85, 85,  85, 255, 85,  255, 85, 85,  255, 255,
                                  255, 85, 85, 255, 85, 255, 255, 255, 85, 255, 255, 255};

constexpr uint8_t kCga[4 * 4 * 3] = {0, 0, 0, 0, 255, 0,   255, 0, 0,   255, 255, 0,
                                     0, 0, 0, 0, 119, 0,   119, 0, 0,   119, 119, 0,
                                     0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 255,
                                     0, 0, 0, 0, 119, 119, 119, 0, 119, 119, 119, 119};

// The first 16 thumbnail colours, and the grid points they stand in for.
constexpr uint8_t kThumbBase[16 * 3] = {0,   0,  0,  31,  31, 159, 31,  159, 31, 31,  159, 159,
                                        159, 31, 31, 159, 31, 159, 159, 95,  31, 159, 159, 159,
                                        95,  95, 95, 95,  95, 223, 95,  255, 95, 95,  255, 223,
                                        255, 95, 95, 255, 95, 223, 255, 255, 95, 255, 255, 255};
constexpr uint8_t kThumbLeftOut[16 * 3] = {31,  31, 31, 31,  31, 159, 31,  159, 31, 31,  159, 159,
                                           95,  95, 95, 95,  95, 223, 95,  255, 95, 95,  255, 223,
                                           159, 31, 31, 159, 31, 159, 159, 95,  31, 159, 159, 159,
                                           255, 95, 95, 255, 95, 223, 255, 255, 95, 255, 255, 223};

// The casts keep only the low 8 bits of each value, and the caller keeps i inside the array.
void SetEntry(uint8_t* p, int i, int r, int g, int b) {
  p[i * 3] = static_cast<uint8_t>(r);
  p[i * 3 + 1] = static_cast<uint8_t>(g);
  p[i * 3 + 2] = static_cast<uint8_t>(b);
}

}  // namespace

tPalette16 VgaPalette() {
  tPalette16 p;
  std::copy(std::begin(kVga), std::end(kVga), p.begin());
  return p;
}

tPalette16 EgaPalette() {
  tPalette16 p;
  std::copy(std::begin(kEga), std::end(kEga), p.begin());
  return p;
}

std::array<uint8_t, 4 * 4 * 3> CgaPalettes() {
  std::array<uint8_t, 4 * 4 * 3> p;
  std::copy(std::begin(kCga), std::end(kCga), p.begin());
  return p;
}

// Each channel adds 170 for its primary index bit and 85 for its secondary bit, so it takes 0, 85,
// 170 or 255. For example, i = 36 has bits 5 and 2 set, which gives red 255, green 0 and blue 0.
std::array<uint8_t, 64 * 3> Ega64Palette() {
  std::array<uint8_t, 64 * 3> p;
  auto level = [](int i, int primary, int secondary) {
    return ((i >> primary) & 1) * 170 + ((i >> secondary) & 1) * 85;
  };
  for (int i = 0; i < 64; ++i)
    SetEntry(p.data(), i, level(i, 2, 5), level(i, 1, 4), level(i, 0, 3));
  return p;
}

// Each channel has six levels in steps of 51, with red changing slowest. For example, i = 43 gives
// 43/36 = 1, 43/6%6 = 1 and 43%6 = 1, which is 51, 51, 51.
std::array<uint8_t, 216 * 3> CubePalette() {
  std::array<uint8_t, 216 * 3> p;
  for (int i = 0; i < 216; ++i) SetEntry(p.data(), i, i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51);
  return p;
}

// After the 16 base entries, the loops walk a grid of 8 red × 8 green × 4 blue = 256 points. Any
// point equal to a kThumbLeftOut entry is skipped, and the rest are appended from entry 16 on.
tRGBPalette ThumbnailPalette() {
  tRGBPalette p{};
  std::copy(std::begin(kThumbBase), std::end(kThumbBase), p.begin());
  int n = 16;
  for (int r = 31; r <= 255; r += 32) {
    for (int g = 31; g <= 255; g += 32) {
      for (int b = 31; b <= 255; b += 64) {
        bool left_out = false;
        for (int k = 0; k < 16; ++k) {
          const uint8_t* e = kThumbLeftOut + k * 3;
          if (e[0] == r && e[1] == g && e[2] == b) left_out = true;
        }
        if (!left_out) SetEntry(p.data(), n++, r, g, b);
      }
    }
  }
  return p;
}

// The palette starts as the identity ramp. For n from 2 to 128, entries 1 to n-1 become evenly
// spaced levels, while entry 0 stays black and entries from n on keep the ramp. For example, n = 8
// gives a step of 32 and entries 63, 95, …, 255.
tRGBPalette GrayPalette(int n) {
  tRGBPalette p;
  for (int k = 0; k < 256; ++k) SetEntry(p.data(), k, k, k, k);
  if (n >= 2 && n <= 128) {
    for (int k = 1; k < n; ++k) {
      int v = 256 / n * (k + 1) - 1;
      SetEntry(p.data(), k, v, v, v);
    }
  }
  return p;
}

// The parts hold 216 + 8 + 16 + 16 = 256 entries, which fills every entry of p.
tRGBPalette BrowserPalette() {
  tRGBPalette p;
  auto cube = CubePalette();
  auto grey8 = GrayPalette(8);
  auto vga = VgaPalette();
  auto grey16 = GrayPalette(16);
  auto out = std::copy(cube.begin(), cube.end(), p.begin());
  out = std::copy(grey8.begin(), grey8.begin() + 8 * 3, out);
  out = std::copy(vga.begin(), vga.end(), out);
  std::copy(grey16.begin(), grey16.begin() + 16 * 3, out);
  return p;
}

// The index is split into 3 bits of red, 3 of green and 2 of blue, and each level sits at the top
// of its band. Entry 0 is then forced to black, and the blue of entry 255 (otherwise 223) is
// raised so that this entry is pure white.
tRGBPalette Palette332() {
  tRGBPalette p;
  for (int i = 0; i < 256; ++i) {
    SetEntry(p.data(), i, (i >> 5) * 32 + 31, (i >> 2 & 7) * 32 + 31, (i & 3) * 64 + 31);
  }
  SetEntry(p.data(), 0, 0, 0, 0);
  p[255 * 3 + 2] = 255;
  return p;
}

// The channel order is swapped from red-first to blue-first, and the fourth byte is cleared.
tQuadPalette RGBToQuads(const tRGBPalette& rgb) {
  tQuadPalette q;
  for (int i = 0; i < 256; ++i) {
    q[i * 4] = rgb[i * 3 + 2];
    q[i * 4 + 1] = rgb[i * 3 + 1];
    q[i * 4 + 2] = rgb[i * 3];
    q[i * 4 + 3] = 0;
  }
  return q;
}

tRGBPalette QuadsToRGB(const tQuadPalette& quads) {
  tRGBPalette p;
  for (int i = 0; i < 256; ++i)
    SetEntry(p.data(), i, quads[i * 4 + 2], quads[i * 4 + 1], quads[i * 4]);
  return p;
}

// Unlike RGBToQuads, the order is kept as it is; only the fourth byte is added.
tQuadPalette BGRTriplesToQuads(const tRGBPalette& bgr) {
  tQuadPalette q;
  for (int i = 0; i < 256; ++i) {
    q[i * 4] = bgr[i * 3];
    q[i * 4 + 1] = bgr[i * 3 + 1];
    q[i * 4 + 2] = bgr[i * 3 + 2];
    q[i * 4 + 3] = 0;
  }
  return q;
}

tRGBPalette QuadsToBGRTriples(const tQuadPalette& quads) {
  tRGBPalette p;
  for (int i = 0; i < 256; ++i)
    SetEntry(p.data(), i, quads[i * 4], quads[i * 4 + 1], quads[i * 4 + 2]);
  return p;
}

// colormap holds three separate channel arrays indexed [channel][entry], copied into bytes 0 to 2
// unswapped. Entries past n, and the whole palette when colormap is null, stay zero.
tQuadPalette ColormapToQuads(const uint8_t* const* colormap, int n) {
  tQuadPalette q{};
  if (!colormap) return q;
  n = std::clamp(n, 0, 256);
  for (int i = 0; i < n; ++i) {
    q[i * 4] = colormap[0][i];
    q[i * 4 + 1] = colormap[1][i];
    q[i * 4 + 2] = colormap[2][i];
  }
  return q;
}

tPalette16 EgaRegistersToRGB(const uint8_t registers[16]) {
  tPalette16 p;
  auto ega64 = Ega64Palette();
  for (int i = 0; i < 16; ++i) {
    // Register bytes come from files; only the low 6 bits select a colour.
    const uint8_t* e = ega64.data() + (registers[i] & 0x3F) * 3;
    SetEntry(p.data(), i, e[0], e[1], e[2]);
  }
  return p;
}

// A positive shift moves bits left, and the cast drops what overflows: 200 << 1 = 400 is stored as
// 144. A magnitude of 8 or more clears every byte.
void ShiftPalette(std::span<uint8_t> palette, int shift) {
  if (shift == 0) return;
  for (uint8_t& v : palette) {
    if (shift >= 8 || shift <= -8) {
      v = 0;
    } else {
      v = static_cast<uint8_t>(shift > 0 ? v << shift : v >> -shift);
    }
  }
}

// The end points are fixed. Each interior entry is a power g of i scaled down by a constant
// factor, so g = 1 gives the identity. Capping v at 1e6 keeps lround within range before the clamp
// to 0–255.
tGammaTable GammaTable(double g) {
  tGammaTable t;
  t[0] = 0;
  t[255] = 255;
  for (int i = 1; i < 255; ++i) {
    double v = std::exp(g * std::log(static_cast<double>(i)) - (g - 1) * 5.5413);
    t[i] = static_cast<uint8_t>(std::clamp<long>(std::lround(std::min(v, 1e6)), 0, 255));
  }
  return t;
}

// The platform value has red in its low byte, which is taken first.
std::array<uint8_t, 3> SysColorToRGB(int index) {
  uint32_t c = Platform().SysColor(index);  // 0x00BBGGRR
  return {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
}

// Returns the smallest bit depth whose 2^b entries cover n: 2 gives 1, 3 gives 2, 17 gives 5.
// Counts above 256 give 8, and zero or negative counts give 1.
int BitsForColors(int n) {
  for (int b = 1; b <= 8; ++b) {
    if (n <= (1 << b)) return b;
  }
  return 8;
}

bool IsGrayPalette(int bits, int count, const uint8_t* quads) {
  // A 1-bit picture without a table is black and white; with one, its entries decide, in
  // whichever order they come.
  if (!quads) return bits == 1;
  // Depths above 8 have no palette to inspect. A count of zero passes the loop and counts as gray.
  if (bits > 8) return false;
  for (int i = 0; i < std::min(count, 256); ++i) {
    const uint8_t* e = quads + i * 4;
    if (e[0] != e[1] || e[1] != e[2]) return false;
  }
  return true;
}

// Channels are compared with their low 2 bits dropped, so (10,10,10) and (8,8,8) are at distance
// 0. On a tie the first entry wins. A null table or a count of zero returns index 0 with distance
// INT_MAX.
tNearest NearestColor(uint8_t r, uint8_t g, uint8_t b, const uint8_t* quads, int count) {
  tNearest best{0, INT_MAX};
  if (!quads) return best;
  count = std::min(count, 256);
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = quads + i * 4;
    int db = (e[0] >> 2) - (b >> 2), dg = (e[1] >> 2) - (g >> 2), dr = (e[2] >> 2) - (r >> 2);
    int d = dr * dr + dg * dg + db * db;
    if (d < best.Distance) best = {i, d};
  }
  return best;
}

namespace {
// c is in RGB order while the quads are blue-first, hence the crossed indices. Returns -1 when no
// entry among the first used ones matches.
int ExactEntry(const uint8_t* c, const uint8_t* quads, int used) {
  for (int i = 0; i < used; ++i)
    if (quads[i * 4] == c[2] && quads[i * 4 + 1] == c[1] && quads[i * 4 + 2] == c[0]) return i;
  return -1;
}

// True when every colour found an equal entry or room for one.
bool MergeInto(int& used, const uint8_t* rgb, int count, uint8_t* indexMap, uint8_t* quads) {
  // For each colour, an equal entry is reused, so duplicate colours share one slot. Otherwise the
  // colour is appended while fewer than 256 entries are used. Once the palette is full, the
  // nearest used entry is taken and the merge is marked lossy. indexMap[i] records the slot for
  // colour i.
  bool lossless = true;
  for (int i = 0; i < count; ++i) {
    const uint8_t* c = rgb + i * 3;
    int at = ExactEntry(c, quads, used);
    if (at < 0 && used < 256) {
      uint8_t* e = quads + used * 4;
      e[0] = c[2];
      e[1] = c[1];
      e[2] = c[0];
      e[3] = 0;
      at = used++;
    }
    if (at < 0) {
      at = NearestColor(c[0], c[1], c[2], quads, used).Index;
      lossless = false;
    }
    indexMap[i] = static_cast<uint8_t>(at);
  }
  return lossless;
}
}  // namespace

void MergePalette(int& colorsInUse, const uint8_t* rgb, int count, uint8_t* indexMap,
                  uint8_t* quads) {
  colorsInUse = std::clamp(colorsInUse, 0, 256);
  count = std::clamp(count, 0, 256);
  if (colorsInUse == 1 && count > 0) {
    // A background entry and a full palette cannot all fit. Rather than merge two of the
    // picture's colours (its pixels would change, and a save would keep the change), the
    // background gives way to the picture's colour nearest it.
    uint8_t trial[1024];
    // The trial runs on a copy so that a failed merge leaves quads untouched. quads must hold all
    // 1024 bytes.
    std::copy(quads, quads + 1024, trial);
    int used = 1;
    if (!MergeInto(used, rgb, count, indexMap, trial)) {
      int best = 0, bestDistance = INT_MAX;
      for (int i = 0; i < count; ++i) {
        const uint8_t* c = rgb + i * 3;
        // Distance here uses full 8-bit channels, with quads[2] being the background's red.
        const int dr = c[0] - quads[2], dg = c[1] - quads[1], db = c[2] - quads[0];
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) best = i, bestDistance = d;
      }
      quads[0] = rgb[best * 3 + 2];
      quads[1] = rgb[best * 3 + 1];
      quads[2] = rgb[best * 3];
    }
  }
  // After the background was replaced, it equals one picture colour, so that colour maps to entry
  // 0 and the other colours fit after it. When the trial succeeded, this repeats the same merge on
  // the real palette.
  MergeInto(colorsInUse, rgb, count, indexMap, quads);
}
