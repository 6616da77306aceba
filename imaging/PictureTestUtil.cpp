/*
 * Builds tMemBmp pictures for the tests, reads and writes stored pixel values at any depth, and
 * makes reference data with djpeg, ImageMagick and PIL. Pattern starts from Blank and fills it
 * through SetPixel. FromRgbImage turns netpbm samples into blue-first bytes for FromBgr. MeanError
 * compares a decoded picture with such a reference image.
 */
#include "imaging/PictureTestUtil.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace pictest {

std::unique_ptr<tMemBmp> Blank(int width, int height, int bits) {
  auto p = std::make_unique<tMemBmp>();
  p->AllowDeepColor = bits == 32;
  p->AllowOddDepths = bits == 4;
  tQuadPalette quads{};
  for (int i = 0; i < 256; ++i) {
    // Quads are blue first, so entry i reads (i·37, 255 − i·11, i·73) as RGB, matching the header.
    quads[i * 4] = static_cast<uint8_t>(i * 73);
    quads[i * 4 + 1] = static_cast<uint8_t>(255 - i * 11);
    quads[i * 4 + 2] = static_cast<uint8_t>(i * 37);
  }
  // Deep depths pass 256 + bits, the same count IdentifyBMP gives; 24 bits gives 280, as in
  // FromBgr.
  int colors = bits <= 8 ? 1 << bits : 256 + bits;
  p->Allocate(width, height, false, quads.data(), colors, bits);
  return p;
}

uint32_t Pixel(tMemBmp& picture, int x, int y) {
  int bits = picture.BitCount();
  // Palette depths are read through the byte line, one index per byte at any packing; deeper ones
  // join (bits + 7)/8 bytes with the low byte first: 2 bytes for 15 and 16 bits, 3 for 24, 4 for
  // 32.
  if (bits <= 8) return picture.GetByteLine(y)[x];
  const uint8_t* row = picture.ScanLine(y) + x * ((bits + 7) / 8);
  uint32_t v = 0;
  for (int i = 0; i < (bits + 7) / 8; ++i) v |= uint32_t(row[i]) << (8 * i);
  return v;
}

void SetPixel(tMemBmp& picture, int x, int y, uint32_t value) {
  int bits = picture.BitCount();
  if (bits <= 8) {
    // The whole index line is copied, one entry changed, and the line stored back through
    // SetByteLine.
    std::vector<uint8_t> row(picture.GetByteLine(y), picture.GetByteLine(y) + picture.Width());
    row[x] = static_cast<uint8_t>(value);
    picture.SetByteLine(y, row.data());
    if (bits == 8) picture.ScanLine(y)[x] = static_cast<uint8_t>(value);
    return;
  }
  uint8_t* row = picture.ScanLine(y) + x * ((bits + 7) / 8);
  for (int i = 0; i < (bits + 7) / 8; ++i) row[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::unique_ptr<tMemBmp> Pattern(int width, int height, int bits) {
  auto p = Blank(width, height, bits);
  // The range is 2^bits up to 24 bits and 2^32 at 32 bits; 15 bits is capped at 0x8000.
  uint64_t range = bits == 32 ? 0x100000000ull : 1ull << std::min(bits, 24);
  if (bits == 15) range = 0x8000;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // For example, at 8 bits, x = 1 and y = 0 give (2654435761 + 7) mod 256 = 184, and (0, 0)
      // gives 7.
      uint64_t v = (uint64_t(x) * 2654435761u + uint64_t(y) * 40503u + 7) % range;
      SetPixel(*p, x, y, static_cast<uint32_t>(v));
    }
  }
  return p;
}

std::unique_ptr<tMemBmp> FromBgr(int width, int height, const std::vector<uint8_t>& bgr) {
  auto p = std::make_unique<tMemBmp>();
  p->Allocate(width, height, false, nullptr, 280, 24);
  for (int y = 0; y < height && width > 0; ++y) {
    // Input rows are packed with no padding, so row y starts at y·width·3; a zero width copies
    // nothing.
    std::memcpy(p->ScanLine(y), bgr.data() + size_t(y) * width * 3, size_t(width) * 3);
  }
  return p;
}

std::unique_ptr<tMemBmp> FromRgbImage(const testsupport::RgbImage& image) {
  std::vector<uint8_t> bgr(size_t(image.width) * image.height * 3);
  for (size_t i = 0; i < bgr.size() / 3; ++i) {
    for (int c = 0; c < 3; ++c) {
      // With three or more channels, c = 0 takes sample 2 so blue comes first; a one-channel image
      // repeats sample 0 three times.
      int v = image.samples[i * image.channels + (image.channels >= 3 ? 2 - c : 0)];
      // Integer scaling truncates: with maxval 15, a sample of 7 gives 119.
      bgr[i * 3 + c] = static_cast<uint8_t>(v * 255 / image.maxval);
    }
  }
  return FromBgr(image.width, image.height, bgr);
}

bool LoadPhoto(testsupport::RgbImage& image) {
  std::vector<uint8_t> ppm;
  std::string file = testsupport::TestData("jpeg/video-001.jpeg").string();
  // False when djpeg fails, the output does not parse, or the image is not RGB.
  return testsupport::Run("djpeg -pnm '" + file + "'", &ppm) == 0 &&
         testsupport::ParseNetpbm(ppm, image) && image.channels == 3;
}

bool MakeTwoColourPictures(const std::filesystem::path& dir) {
  const std::string cat =
      "/usr/bin/convert -size 200x200 xc:orange -fill blue -draw "
      "'rectangle 20,20 100,180' ";
  const std::string folder = "cd '" + dir.string() + "' && ";
  if (testsupport::Run(folder + cat + "cat.gif && " + cat + "-type palette BMP3:cat.bmp && " +
                       "/usr/bin/convert -size 64x48 xc:black -fill white -draw "
                       "'rectangle 8,8 30,40' -type palette BMP3:bw.bmp && " +
                       "/usr/bin/python3 -c 'from PIL import Image, ImageDraw\n"
                       "im = Image.new(\"P\", (200, 200), 0)\n"
                       "im.putpalette([255, 165, 0, 0, 0, 255] + [0] * 762)\n"
                       "ImageDraw.Draw(im).rectangle((20, 20, 100, 180), fill=1)\n"
                       "im.save(\"cat256.gif\", optimize=False)'") != 0)
    return false;
  // ImageMagick always puts black first: the other order has the entries swapped and every
  // pixel bit inverted.
  std::vector<uint8_t> bmp = testsupport::ReadFile(dir / "bw.bmp");
  // 62 bytes covers the 54 header bytes and two 4-byte entries; byte 28 is the bit count, and 54
  // and 58 are the blue bytes of entries 0 and 1.
  if (bmp.size() < 62 || bmp[28] != 1 || bmp[54] != 0 || bmp[58] != 255) return false;
  // The pixel data offset from the file header must lie past the table and inside the file.
  const uint32_t rows = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | uint32_t(bmp[13]) << 24;
  if (rows < 62 || rows > bmp.size()) return false;
  for (int i = 0; i < 4; ++i) std::swap(bmp[54 + i], bmp[58 + i]);
  // Inverting every byte from the pixel offset on, padding included, makes each pixel pick the
  // same colour from the swapped table.
  for (size_t i = rows; i < bmp.size(); ++i) bmp[i] = static_cast<uint8_t>(~bmp[i]);
  testsupport::WriteFile(dir / "wb.bmp", bmp);
  return true;
}

double MeanError(tMemBmp& picture, const testsupport::RgbImage& image) {
  double total = 0;
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = picture.GetRGBLine(y);
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        int theirs = image.samples[(size_t(y) * image.width + x) * image.channels + c];
        // The line is blue first, so 2 − c maps the image's red-first channel c to its byte.
        total += std::abs(row[x * 3 + 2 - c] - theirs);
      }
    }
  }
  return total / (3.0 * image.width * image.height);
}

}  // namespace pictest
