/*
 * Supports TWAIN acquisition through stateless helpers. They fill and read fixed-width string
 * fields, build the program's identity record, look up the state an operation leads to, and turn a
 * native transfer's packed DIB into a complete BMP file. Each helper works only on its arguments,
 * so they can be called in any order.
 */
#include "viewers/picture/uTwain.h"

#include <algorithm>
#include <cstring>

// The field is zero-filled before copying and at most 31 characters are copied, so at least three
// zero bytes always end it.
void SetTwainString(char (&field)[34], const std::string& text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min<size_t>(text.size(), 31));
}

// Reads up to the first zero byte but never past 34 bytes, so an unterminated field yields all 34
// characters.
std::string TwainString(const char (&field)[34]) {
  return std::string(field, strnlen(field, sizeof field));
}

TW_IDENTITY ProgramIdentity(const std::string& manufacturer) {
  TW_IDENTITY id;
  std::memset(&id, 0, sizeof id);
  id.Version.MajorNum = 1;
  id.Version.MinorNum = 0;
  id.Version.Language = 13;
  id.Version.Country = 1;
  SetTwainString(id.Version.Info, "App version 1.0");
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 9;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  SetTwainString(id.Manufacturer, manufacturer);
  SetTwainString(id.ProductFamily, "Tavishore");
  SetTwainString(id.ProductName, "Tavishore 32");
  return id;
}

// Searches the table for the operation with its required from-state. For example,
// toEndTransferMore in state 7 gives 6, toEndTransferLast gives 5, and toSetCount keeps 4. Any
// other pair, such as toTransfer in state 5, gives -1.
int TwainNextState(TTwainOp op, int state) {
  struct Step {
    TTwainOp op;
    int from, to;
  };
  static const Step steps[] = {
      {toOpenManager, 2, 3},     {toCloseManager, 3, 2},     {toOpenSource, 3, 4},
      {toCloseSource, 4, 3},     {toSetCount, 4, 4},         {toEnable, 4, 5},
      {toDisable, 5, 4},         {toTransfer, 6, 7},         {toEndTransferMore, 7, 6},
      {toEndTransferLast, 7, 5}, {toReset, 6, 5},
  };
  for (const Step& s : steps)
    if (s.op == op && s.from == state) return s.to;
  return -1;
}

namespace {
uint32_t Get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
constexpr uint32_t kBitFields = 3;
}  // namespace

bool DibToBmpFile(const uint8_t* dib, size_t dibSize, std::vector<uint8_t>& bmp) {
  // Cleared first and resized only after every check, so bmp is empty whenever false is returned.
  bmp.clear();
  if (!dib || dibSize < 40) return false;
  const uint32_t headerSize = Get32(dib);
  if (headerSize < 40 || headerSize > dibSize) return false;
  const int64_t width = static_cast<int32_t>(Get32(dib + 4));
  const int64_t height = static_cast<int32_t>(Get32(dib + 8));
  const uint16_t bits = static_cast<uint16_t>(dib[14] | (dib[15] << 8));
  const uint32_t compression = Get32(dib + 16);
  uint32_t colorsUsed = Get32(dib + 32);
  // A negative height is a top-down DIB and is kept; only its magnitude sizes the rows.
  if (width <= 0 || width > kTwainMaxSide || height == 0 || std::abs(height) > kTwainMaxSide) return false;

  uint16_t outBits;
  int64_t rowBytes;
  uint32_t palette = 0;
  // Bit counts from 9 to 15 become 15, and 17 to 31 or above 32 become 24. Counts 0 or 1 become 1,
  // 2 to 4 become 4, and 5 to 8 become 8, each with a full palette.
  if (bits > 8) {
    outBits = bits <= 15 ? 15 : bits == 16 ? 16 : bits == 32 ? 32 : 24;
    rowBytes = width * (outBits == 15 || outBits == 16 ? 2 : outBits == 32 ? 4 : 3);
  } else if (bits <= 1) {
    outBits = 1;
    rowBytes = (width + 7) / 8;
    palette = 2;
  } else if (bits <= 4) {
    outBits = 4;
    rowBytes = (width + 1) / 2;
    palette = 16;
  } else {
    outBits = 8;
    rowBytes = width;
    palette = 256;
  }
  // Rows are padded to 4 bytes. For example, 101 pixels at 24 bits are 303 bytes, padded to 304,
  // and 10 pixels at 1 bit are 2 bytes, padded to 4.
  rowBytes = (rowBytes + 3) / 4 * 4;
  const uint64_t imageSize = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(std::abs(height));
  if (imageSize > kTwainMaxImage) return false;
  // A true-colour DIB may carry an optimisation table of colours-used entries before its rows;
  // the rows are taken from behind it and the table is not kept.
  const uint64_t skipped = (!palette && colorsUsed <= 256) ? uint64_t{colorsUsed} * 4 : 0;
  if (!palette && colorsUsed > 256) return false;
  // A shorter table, such as 16 of 256 entries, is kept with its count. Otherwise the full table
  // is assumed and colours-used is written as 0, as it is for true colour once the table is
  // dropped.
  if (palette && colorsUsed >= 2 && colorsUsed < palette)
    palette = colorsUsed;
  else
    colorsUsed = 0;
  // Bit-field masks sit between the header and the rows and count in the pixel offset.
  const uint32_t masks = (compression == kBitFields && outBits >= 15 && headerSize == 40) ? 12 : 0;
  const uint64_t front = uint64_t{headerSize} + masks + uint64_t{palette} * 4;
  // Every term is 64-bit and bounded, so the sum cannot wrap before it is compared with the block.
  if (front + skipped + imageSize > dibSize) return false;

  const uint64_t offset = 14 + front;
  const uint64_t fileSize = offset + imageSize;
  bmp.resize(static_cast<size_t>(fileSize));
  uint8_t* out = bmp.data();
  out[0] = 'B';
  out[1] = 'M';
  Put32(out + 2, static_cast<uint32_t>(fileSize));
  Put32(out + 6, 0);
  Put32(out + 10, static_cast<uint32_t>(offset));
  std::memcpy(out + 14, dib, static_cast<size_t>(front));
  std::memcpy(out + offset, dib + front + skipped, static_cast<size_t>(imageSize));
  uint8_t* header = out + 14;
  // 15-bit rows are stored as BMP's 16-bit 5-5-5 layout: a bit count of 15 is no BMP.
  Put16(header + 14, outBits == 15 ? 16 : outBits);
  // The size and colour counts in the copied header are overwritten with the computed values,
  // whatever the source held.
  Put32(header + 20, static_cast<uint32_t>(imageSize));
  Put32(header + 32, colorsUsed);
  if (colorsUsed) Put32(header + 36, colorsUsed);
  return true;
}
