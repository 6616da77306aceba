// Zip archives written by the tests byte by byte, so that hostile variants are easy to make.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One entry and the bytes its method stores.
struct tRawEntry {
  std::string name, data, packed;  // packed: the data as the method stores it
  uint16_t method = 0, flags = 0;
  uint8_t attributes = 0;  // DOS attribute byte (kept only for entries made on MS-DOS)
  uint8_t host = 0;        // the system the entry was made on: 0 MS-DOS, 3 Unix
  // With flag bit 3: the CRC and sizes follow the data (1 with the descriptor's signature, 2
  // without), and the local header holds zeros in their place.
  int descriptor = 0;
  // The local header holds 0xFFFFFFFF for both sizes and a zip64 extra field with the real
  // ones (as Python 3.11.7 and later write an entry opened with force_zip64); the directory
  // holds the real sizes.
  bool zip64Local = false;
};

inline std::vector<uint8_t> MakeZip(const std::vector<tRawEntry>& entries, uint32_t crcOverride = 0) {
  auto put16 = [](std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  };
  auto put32 = [&](std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
  };
  auto crcOf = [](const std::string& s) {
    uint32_t c = 0xFFFFFFFF;
    for (unsigned char ch : s) {
      c ^= ch;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
  };
  std::vector<uint8_t> file, dir;
  for (const auto& e : entries) {
    const std::string& name = e.name;
    const bool after = e.descriptor != 0;
    const uint32_t offset = static_cast<uint32_t>(file.size());
    const uint32_t crc = crcOverride ? crcOverride : crcOf(e.data);
    put32(file, 0x04034B50);
    put16(file, 10);
    put16(file, e.flags | (e.descriptor ? 8 : 0));
    put16(file, e.method);
    put32(file, 0x21000000);
    put32(file, after ? 0 : crc);
    const uint32_t big = 0xFFFFFFFFu;
    put32(file, after ? 0 : e.zip64Local ? big : static_cast<uint32_t>(e.packed.size()));
    put32(file, after ? 0 : e.zip64Local ? big : static_cast<uint32_t>(e.data.size()));
    put16(file, static_cast<uint32_t>(name.size()));
    put16(file, e.zip64Local ? 20 : 0);
    file.insert(file.end(), name.begin(), name.end());
    if (e.zip64Local) {
      put16(file, 1);
      put16(file, 16);
      put32(file, static_cast<uint32_t>(e.data.size()));
      put32(file, 0);
      put32(file, static_cast<uint32_t>(e.packed.size()));
      put32(file, 0);
    }
    file.insert(file.end(), e.packed.begin(), e.packed.end());
    if (after) {
      if (e.descriptor == 1) put32(file, 0x08074B50);
      put32(file, crc);
      put32(file, static_cast<uint32_t>(e.packed.size()));
      put32(file, static_cast<uint32_t>(e.data.size()));
    }
    put32(dir, 0x02014B50);
    put16(dir, 20u | (uint32_t{e.host} << 8));
    put16(dir, 10);
    put16(dir, e.flags | (e.descriptor ? 8 : 0));
    put16(dir, e.method);
    put32(dir, 0x21000000);
    put32(dir, crc);
    put32(dir, static_cast<uint32_t>(e.packed.size()));
    put32(dir, static_cast<uint32_t>(e.data.size()));
    put16(dir, static_cast<uint32_t>(name.size()));
    put16(dir, 0);
    put16(dir, 0);
    put16(dir, 0);
    put16(dir, 0);
    put32(dir, e.attributes);
    put32(dir, offset);
    dir.insert(dir.end(), name.begin(), name.end());
  }
  const uint32_t dirOffset = static_cast<uint32_t>(file.size());
  file.insert(file.end(), dir.begin(), dir.end());
  put32(file, 0x06054B50);
  put16(file, 0);
  put16(file, 0);
  put16(file, static_cast<uint32_t>(entries.size()));
  put16(file, static_cast<uint32_t>(entries.size()));
  put32(file, static_cast<uint32_t>(dir.size()));
  put32(file, dirOffset);
  put16(file, 0);
  return file;
}

