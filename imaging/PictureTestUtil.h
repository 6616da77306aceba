// Small pictures for the tests of the picture operations and colour reduction.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/Palettes.h"
#include "imaging/uMemBmp.h"
#include "tests/TestSupport.h"

namespace pictest {

// A picture at the given stored depth (1, 4, 8, 15, 16, 24, 32); palette depths get a table of
// distinct colours (entry i = (i * 37, 255 - i * 11, i * 73) mod 256).
std::unique_ptr<tMemBmp> Blank(int width, int height, int bits);
// A stored pixel value as an integer (palette index, or the little-endian pixel bytes).
uint32_t Pixel(tMemBmp& picture, int x, int y);
void SetPixel(tMemBmp& picture, int x, int y, uint32_t value);
// A picture whose pixel values vary with x and y, within the depth's range.
std::unique_ptr<tMemBmp> Pattern(int width, int height, int bits);
// A 24-bit picture from blue, green, red bytes, top row first.
std::unique_ptr<tMemBmp> FromBgr(int width, int height, const std::vector<uint8_t>& bgr);
// A 24-bit picture of an 8-bit RGB image (netpbm layout).
std::unique_ptr<tMemBmp> FromRgbImage(const testsupport::RgbImage& image);
// The test photo decoded by djpeg (native runs with the tools only).
bool LoadPhoto(testsupport::RgbImage& image);
// Mean absolute difference per channel between a picture and an RGB image of the same size.
double MeanError(tMemBmp& picture, const testsupport::RgbImage& image);

// Two-colour pictures made by ImageMagick in dir (native runs with the tools only): cat.gif and
// cat.bmp, 200 x 200 orange with a blue rectangle, orange first in the table, the BMP at 1 bit;
// cat256.gif, the same picture with a table of 256 entries (as PIL and many programs write);
// bw.bmp, 64 x 48 at 1 bit with black first, and wb.bmp, the same picture with white first.
struct tTwoColourPicture {
  const char* name;
  bool grey;    // both entries grey
  int entries;  // of the file's table
};
inline constexpr tTwoColourPicture kTwoColourPictures[] = {{"cat.gif", false, 2},
                                                           {"cat.bmp", false, 2},
                                                           {"cat256.gif", false, 256},
                                                           {"bw.bmp", true, 2},
                                                           {"wb.bmp", true, 2}};
bool MakeTwoColourPictures(const std::filesystem::path& dir);

}  // namespace pictest
