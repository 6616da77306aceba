// Inside the zip reader: the bit input, the output window and the decoders of the four
// methods. Every decoder returns 0 or one of the reader's result codes.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "viewers/zip/Unzip.h"

class TStream;

namespace unzip {

// The compressed data of one entry, read in blocks of up to kBlock bytes, never past the
// entry's compressed size. Bits come from the low end of a 64-bit bit buffer. Reading past the
// data hands out zero bits and marks the overrun, which the decoders turn into a read error.
class tInput {
 public:
  static constexpr int kBlock = 65536;
  // buffer: kBlock bytes, the caller's (one for a whole run).
  tInput(TStream& stream, uint32_t packedSize, TZipPump pump, void* pumpData, uint8_t* buffer);

  // Makes n (at most 32) bits available.
  void Need(int n) {
    if (bitCount_ >= n) return;
    if (len_ - pos_ >= 8) {
      // Whole bytes at once while the block has them.
      uint64_t v;
      std::memcpy(&v, buffer_ + pos_, 8);
      if constexpr (std::endian::native == std::endian::big) v = ByteSwap64(v);
      const int take = (63 - bitCount_) >> 3;
      bits_ |= v << bitCount_;
      bitCount_ += take * 8;
      bits_ &= (uint64_t{1} << bitCount_) - 1;
      pos_ += take;
      bytesTaken_ += static_cast<uint64_t>(take);
      return;
    }
    NeedSlowly(n);
  }
  uint32_t Peek(int n) const { return static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1)); }
  void Drop(int n) {
    bits_ >>= n;
    bitCount_ -= n;
    if (bitCount_ < padBits_) overrun_ = true;
  }
  uint32_t Get(int n) {
    Need(n);
    uint32_t v = Peek(n);
    Drop(n);
    return v;
  }
  // Drops the bits up to the next byte boundary.
  void AlignToByte() { Drop(bitCount_ & 7); }
  // Whole bytes, after the bits still buffered; false when the data ended first.
  bool ReadBytes(uint8_t* dest, uint32_t count, uint32_t& got);

  bool Overrun() const { return overrun_; }
  // Bytes fetched from the stream so far: where the stream stands, counted from the data.
  uint64_t BytesRead() const { return bytesRead_; }
  bool Aborted() const { return aborted_; }
  uint64_t BitsConsumed() const { return bytesTaken_ * 8 - static_cast<uint64_t>(bitCount_ - padBits_); }

 private:
  static uint64_t ByteSwap64(uint64_t v) {
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r = (r << 8) | ((v >> (8 * i)) & 0xFF);
    return r;
  }
  void NeedSlowly(int n);
  bool Refill();
  // Up to most bytes of the data into to (after the pump has had its say); 0 at the end.
  int32_t Fetch(uint8_t* to, uint32_t most);

  TStream& stream_;
  uint32_t packedSize_;
  TZipPump pump_;
  void* pumpData_;
  uint8_t* buffer_;
  int pos_ = 0, len_ = 0;
  uint64_t bytesRead_ = 0, bytesTaken_ = 0;
  uint64_t bits_ = 0;
  int bitCount_ = 0, padBits_ = 0;
  bool ended_ = false, overrun_ = false, aborted_ = false;
};

// The 32,768-byte window through which all output leaves: flushed when it fills and at the
// end; each flush writes the bytes, adds them to the CRC and reports their count. The window
// is the caller's and is not cleared: only bytes of this entry are ever read back from it.
class tOutput {
 public:
  static constexpr uint32_t kWindow = 32768;
  // window: kWindow bytes.
  tOutput(TStream& out, std::function<void(uint32_t)> flushed, uint8_t* window);

  void Put(uint8_t b) {
    window_[pos_++] = b;
    if (++total_ > limit_) overflow_ = true;
    if (pos_ == kWindow) Flush();
  }
  // Copies length bytes from distance back; bytes before the start of the output are zeros.
  void Copy(uint32_t distance, uint32_t length);
  // Stored data goes straight into the window: the free room up to its end, then how much of
  // it was filled.
  uint8_t* Space(uint32_t& room) {
    room = kWindow - pos_;
    return window_ + pos_;
  }
  void Commit(uint32_t n) { Advance(n); }
  bool Flush();
  uint32_t Crc() const { return crc_; }
  uint64_t Total() const { return total_; }
  bool Failed() const { return failed_; }
  // More output than the entry's size: the data lies about what it holds.
  void SetLimit(uint64_t limit) { limit_ = limit; }
  bool Overflow() const { return overflow_; }

 private:
  void Advance(uint32_t n) {
    pos_ += n;
    total_ += n;
    if (total_ > limit_) overflow_ = true;
    if (pos_ == kWindow) Flush();
  }
  TStream& out_;
  std::function<void(uint32_t)> flushed_;
  uint8_t* window_;
  uint32_t pos_ = 0, flushedTo_ = 0, crc_ = 0;
  uint64_t total_ = 0, limit_ = UINT64_MAX;
  bool failed_ = false, overflow_ = false;
};

// Canonical prefix codes from code lengths, decoded through a lookup table of fastBits bits
// and, for longer codes, bit by bit.
class tHuffman {
 public:
  static constexpr int kMaxLength = 16;
  // False for lengths that over-subscribe the code space or exceed kMaxLength. An incomplete
  // code is kept: its unused codes decode as invalid.
  bool Build(const uint8_t* lengths, int n, int fastBits);
  // The next symbol, -1 for an invalid code. With invert, every bit is read inverted.
  int Decode(tInput& in, bool invert) const {
    in.Need(kMaxLength);
    const uint32_t flip = invert ? 0xFFFFFFFFu : 0;
    const uint32_t e = fast_[(in.Peek(fastBits_) ^ flip) & fastMask_];
    if (e != 0) {
      in.Drop(static_cast<int>(e >> 11));
      return static_cast<int>(e & 0x7FF);
    }
    return DecodeSlowly(in, flip);
  }

 private:
  int DecodeSlowly(tInput& in, uint32_t flip) const;
  int16_t count_[kMaxLength + 1] = {};
  std::vector<int16_t> symbols_;
  std::vector<uint16_t> fast_;  // (length << 11) | symbol; 0 when longer or unused
  int fastBits_ = 0;
  uint32_t fastMask_ = 0;
};

// Copies length bytes as they stand from the input to the output: 0 or the error's code.
int CopyStored(tInput& in, tOutput& out, uint32_t length);
// Method 0: the data as it is.
int Unstore(tInput& in, tOutput& out, uint32_t packedSize);
int Inflate(tInput& in, tOutput& out);
// flags: bit 1 8 KB window, bit 2 literal tree present.
int Explode(tInput& in, tOutput& out, uint16_t flags, uint32_t packedSize, uint32_t size);
int Unshrink(tInput& in, tOutput& out, uint32_t packedSize);
// The end result of a decoder from the input's and the output's state (checked after every
// symbol, so kept inline).
inline int CheckStreams(const tInput& in, const tOutput& out) {
  if (out.Failed()) return kZipWriteError;
  if (in.Aborted()) return kZipAborted;
  if (in.Overrun()) return kZipReadError;
  if (out.Overflow()) return kZipBadData;
  return 0;
}

}  // namespace unzip
