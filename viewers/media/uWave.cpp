#include "viewers/media/uWave.h"

#include <algorithm>
#include <cstring>

#include "foundation/uFormat.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint32_t kBasicFormatSize = 16;
constexpr uint32_t kExtensibleSize = 40;  // the basic body, cbSize, and 24 bytes of extension
constexpr uint16_t kExtensibleTag = 0xFFFE;

// Reads exactly count bytes at offset; short reads leave zeros.
void ReadAt(TStream& stream, int64_t offset, uint8_t* buffer, int32_t count) {
  std::memset(buffer, 0, static_cast<size_t>(count));
  if (stream.Seek(offset, soFromBeginning) != offset) return;
  int32_t done = 0;
  while (done < count) {
    int32_t n = stream.Read(buffer + done, count - done);
    if (n <= 0) break;
    done += n;
  }
}

// The format tag that decides the record: an extensible format (0xFFFE, written for more than
// 16 bits or 2 channels) carries the real one in its sub-format, a GUID whose first two bytes
// are the tag when the rest is the common suffix.
uint16_t EffectiveTag(const uint8_t* body, uint32_t size) {
  static const uint8_t kGuidSuffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  const uint16_t tag = Le16(body);
  if (tag != kExtensibleTag) return tag;
  if (size < kExtensibleSize || std::memcmp(body + 26, kGuidSuffix, sizeof kGuidSuffix) != 0)
    return 0;
  return Le16(body + 24);
}

}  // namespace

void ReadWaveInfo(TStream& stream, TWaveInfo& info) {
  info = TWaveInfo{};
  const int64_t size = stream.Size();
  int64_t position = 12;
  while (position + 8 <= size) {
    uint8_t header[8];
    ReadAt(stream, position, header, 8);
    const uint32_t chunkSize = Le32(header + 4);
    const int64_t next = position + 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      // A format body shorter than the basic 16 bytes is refused, never read past its end.
      uint8_t body[kExtensibleSize] = {};
      if (chunkSize >= kBasicFormatSize) {
        ReadAt(stream, next, body, static_cast<int32_t>(std::min(chunkSize, kExtensibleSize)));
        const uint16_t tag = EffectiveTag(body, chunkSize);
        if (tag == 1 || tag == 2) {
          const uint16_t channels = Le16(body + 2);
          const uint16_t bits = Le16(body + 14);
          info.SampleRate = Le32(body + 4);
          info.BytesPerSecond = Le32(body + 8);
          info.Stereo = channels == 2;
          info.SixteenBit = bits > 8;
          info.Signed = bits > 8;
        }
      }
    } else if (std::memcmp(header, "data", 4) == 0) {
      info.DataSize = chunkSize;
      info.DataOffset = next;
    }
    position = next + chunkSize;
    // RIFF pads a chunk of odd size with a zero byte; files written without it have the next
    // chunk's id there, which never starts with a zero byte.
    if ((chunkSize & 1) != 0 && position < size) {
      uint8_t pad = 1;
      ReadAt(stream, position, &pad, 1);
      if (pad == 0) position++;
    }
    if (info.DataSize > 0 && info.SampleRate != 0) break;
  }
}

std::string WaveFormatText(const TWaveInfo& info) {
  return Format("%d samples per second %s-bit %ssigned %s",
                {info.SampleRate, info.SixteenBit ? "16" : "8", info.Signed ? "" : "un-",
                 info.Stereo ? "stereo" : "mono"});
}
