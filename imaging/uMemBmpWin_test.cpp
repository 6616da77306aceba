#include "imaging/uMemBmpWin.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/uSectionMemoryWin.h"

namespace {

// Reads a DIB back as 24-bit bottom-up rows.
std::vector<uint8_t> Rows24(HBITMAP bitmap, int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  const int stride = (width * 3 + 3) & ~3;
  std::vector<uint8_t> rows(size_t(stride) * height);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, height, rows.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return rows;
}

TEST(MemBmpWin, PaletteAndSixteenBitPicturesBecomeDibs) {
  struct Case {
    int bits;
  } cases[] = {{8}, {16}, {24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    tMemBmp picture;
    uint8_t quads[2 * 4] = {0x10, 0x20, 0x30, 0, 0xF0, 0xE0, 0xD0, 0};
    picture.Allocate(3, 2, false, quads, 2, c.bits);
    // Top row: blue, green, red of the second entry in every depth.
    if (c.bits == 8) {
      picture.ScanLine(0)[1] = 1;
    } else {
      if (c.bits == 16) {
        picture.ChannelMasks[0] = 0x001F, picture.ChannelMasks[1] = 0x07E0,
        picture.ChannelMasks[2] = 0xF800;
      }
      uint8_t row[9] = {0, 0, 0, 0xF0, 0xE0, 0xD0, 0, 0, 0};
      picture.SetRGBLine(0, row);
    }
    HBITMAP bitmap = AssignToBitmap(picture);
    ASSERT_NE(bitmap, nullptr);
    std::vector<uint8_t> rows = Rows24(bitmap, 3, 2);
    DeleteObject(bitmap);
    const uint8_t* top = rows.data() + 12;  // bottom-up: the second stored row
    const uint8_t* expect = picture.GetRGBLine(0);
    EXPECT_EQ(top[3], expect[3]);
    EXPECT_EQ(top[4], expect[4]);
    EXPECT_EQ(top[5], expect[5]);
    EXPECT_NE(top[5], 0);
  }
}

TEST(MemBmpWin, ValuesPastTheTableShowBlack) {
  tMemBmp picture;
  uint8_t quads[2 * 4] = {0x10, 0x20, 0x30, 0, 0xF0, 0xE0, 0xD0, 0};
  picture.Allocate(2, 1, false, quads, 2, 8);
  picture.ScanLine(0)[0] = 1;
  picture.ScanLine(0)[1] = 200;
  HBITMAP bitmap = AssignToBitmap(picture);
  ASSERT_NE(bitmap, nullptr);
  std::vector<uint8_t> rows = Rows24(bitmap, 2, 1);
  DeleteObject(bitmap);
  EXPECT_EQ(rows[0], 0xF0);
  EXPECT_EQ(rows[3], 0);
  EXPECT_EQ(rows[4], 0);
  EXPECT_EQ(rows[5], 0);
}

// A large picture's bitmap is made over its own rows: the section of the picture's memory is the
// bitmap's, the pixels agree, what is written to the picture later shows in the bitmap, and the
// bitmap keeps the rows when the picture goes. Palette pictures get the full table as before.
TEST(MemBmpWin, LargePicturesAreSharedWithTheirBitmapNotCopied) {
  struct Case {
    int bits;
    int colors;
  } cases[] = {{24, 280}, {8, 2}, {32, 288}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const int width = 1400, height = 800;  // over 1 MB at every depth
    auto picture = std::make_unique<tMemBmp>();
    picture->AllowDeepColor = 1;
    uint8_t quads[2 * 4] = {0x10, 0x20, 0x30, 0, 0xF0, 0xE0, 0xD0, 0};
    picture->Allocate(width, height, false, quads, c.colors, c.bits);
    const int bytes = c.bits / 8;
    picture->ScanLine(0)[bytes * 5] = 1;  // the top row: a pixel of the second entry or blue 1
    HANDLE section = nullptr;
    uint64_t offset = 0;
    ASSERT_TRUE(SectionOfData(*picture->Data, section, offset));
    HBITMAP bitmap = ShareAsBitmap(*picture);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dshSection, section);
    EXPECT_EQ(ds.dsBmih.biBitCount, c.bits);
    EXPECT_EQ(ds.dsBm.bmWidth, width);
    EXPECT_EQ(ds.dsBm.bmHeight, height);
    const uint8_t* top = static_cast<const uint8_t*>(ds.dsBm.bmBits) +
                         size_t(height - 1) * size_t(ds.dsBm.bmWidthBytes);
    EXPECT_EQ(top[bytes * 5], 1);
    picture->ScanLine(0)[bytes * 6] = 1;
    EXPECT_EQ(top[bytes * 6], 1);
    picture.reset();
    std::vector<uint8_t> rows = Rows24(bitmap, width, height);
    DeleteObject(bitmap);
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    const uint8_t* shown = rows.data() + (height - 1) * stride;
    if (c.bits == 8) {
      EXPECT_EQ(shown[5 * 3 + 2], 0xD0);  // red of the second entry
      EXPECT_EQ(shown[4 * 3 + 2], 0x30);
    } else {
      EXPECT_EQ(shown[5 * 3], 1);
      EXPECT_EQ(shown[6 * 3], 1);
      EXPECT_EQ(shown[7 * 3], 0);
    }
  }
}

// Small pictures, and 15- and 16-bit ones, whose masks may not be the system's, are copied.
TEST(MemBmpWin, SmallAndSixteenBitPicturesAreCopied) {
  struct Case {
    int width, height, bits;
  } cases[] = {{40, 30, 24}, {900, 700, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    tMemBmp picture;
    picture.Allocate(c.width, c.height, false, nullptr, 280, c.bits);
    HBITMAP bitmap = ShareAsBitmap(picture);
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dshSection, nullptr);
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);
    DeleteObject(bitmap);
  }
}

TEST(MemBmpWin, NoLayoutNoBitmap) {
  tMemBmp picture;
  EXPECT_EQ(AssignToBitmap(picture), nullptr);
}

}  // namespace
