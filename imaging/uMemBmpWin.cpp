#include "imaging/uMemBmpWin.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/uSectionMemoryWin.h"

namespace {

HBITMAP MakeDib(const BITMAPINFO* info, const void* bits, size_t size) {
  void* dest = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &dest, nullptr, 0);
  if (bitmap && dest) std::memcpy(dest, bits, size);
  return bitmap;
}

// The header the bitmap is made from; palette pictures get a full table: pixel values past the
// picture's own colours show black instead of whatever the system makes of them.
std::vector<uint8_t> DibHeader(const tMemBmp& picture) {
  const int bits = picture.BitCount();
  if (bits > 8)
    return std::vector<uint8_t>(picture.InfoHeader,
                                picture.InfoHeader + sizeof(BITMAPINFOHEADER));
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + (size_t(4) << bits), 0);
  std::memcpy(info.data(), picture.InfoHeader, sizeof(BITMAPINFOHEADER));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biClrUsed = 0;
  std::memcpy(info.data() + sizeof(BITMAPINFOHEADER), picture.ColorTable,
              std::min<size_t>(picture.PaletteSize, size_t(4) << bits));
  return info;
}

}  // namespace

HBITMAP ShareAsBitmap(tMemBmp& picture) {
  if (!picture.HasLayout()) return nullptr;
  const int bits = picture.BitCount();
  HANDLE section = nullptr;
  uint64_t offset = 0;
  if (bits != 15 && bits != 16 && SectionOfData(*picture.Data, section, offset)) {
    // Rows must begin on a 4-byte boundary of the section.
    offset += static_cast<uint64_t>(picture.Bits - picture.Data->Memory());
    if (offset % 4 == 0 && offset <= 0xFFFFFFFFu) {
      std::vector<uint8_t> info = DibHeader(picture);
      void* rows = nullptr;
      HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()),
                                        DIB_RGB_COLORS, &rows, section,
                                        static_cast<DWORD>(offset));
      if (bitmap) return bitmap;
    }
  }
  return AssignToBitmap(picture);
}

HBITMAP AssignToBitmap(tMemBmp& picture) {
  if (!picture.HasLayout()) return nullptr;
  const int bits = picture.BitCount();
  if (bits != 15 && bits != 16) {
    std::vector<uint8_t> info = DibHeader(picture);
    return MakeDib(reinterpret_cast<const BITMAPINFO*>(info.data()), picture.Bits,
                   picture.ImageSize);
  }
  // 15- and 16-bit rows go through a 24-bit copy: their masks need not be the system's 5-5-5.
  const int width = picture.Width(), height = picture.Height();
  tMemBmp copy;
  copy.Allocate(width, height, false, nullptr, 280, 24);
  for (int y = 0; y < height; ++y)
    std::memcpy(copy.ScanLine(y), picture.GetRGBLine(y), size_t(width) * 3);
  return MakeDib(reinterpret_cast<const BITMAPINFO*>(copy.InfoHeader), copy.Bits, copy.ImageSize);
}
