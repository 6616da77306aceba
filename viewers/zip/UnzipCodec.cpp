// Bit input, output window and prefix codes shared by the zip reader's decoders.
#include "viewers/zip/UnzipCodec.h"

#include <algorithm>
#include <cstring>

#include "foundation/uBuffStream.h"
#include "imaging/formats/gPNG.h"

namespace unzip {

tInput::tInput(TStream& stream, uint32_t packedSize, TZipPump pump, void* pumpData, uint8_t* buffer)
    : stream_(stream), packedSize_(packedSize), pump_(pump), pumpData_(pumpData), buffer_(buffer) {}

void tInput::NeedSlowly(int n) {
  while (bitCount_ < n) {
    int b;
    if (pos_ < len_ || Refill()) {
      b = buffer_[pos_++];
      ++bytesTaken_;
    } else {
      b = 0;
      padBits_ += 8;
    }
    bits_ |= static_cast<uint64_t>(b) << bitCount_;
    bitCount_ += 8;
  }
}

bool tInput::Refill() {
  const int32_t got = Fetch(buffer_, kBlock);
  if (got <= 0) return false;
  pos_ = 0;
  len_ = got;
  return true;
}

int32_t tInput::Fetch(uint8_t* to, uint32_t most) {
  // The data ends at the compressed size: what follows (a descriptor, the next entry) is none
  // of the decoder's business.
  if (ended_ || aborted_ || bytesRead_ >= packedSize_) {
    ended_ = true;
    return 0;
  }
  const int percent = static_cast<int>(std::min<uint64_t>(100, bytesRead_ * 100 / packedSize_));
  if (pump_ && pump_(pumpData_, percent)) {
    aborted_ = true;
    ended_ = true;
    return 0;
  }
  const int32_t want = static_cast<int32_t>(std::min<uint64_t>(most, packedSize_ - bytesRead_));
  const int32_t got = stream_.Read(to, want);
  if (got <= 0) {
    ended_ = true;
    return 0;
  }
  bytesRead_ += static_cast<uint64_t>(got);
  return got;
}

bool tInput::ReadBytes(uint8_t* dest, uint32_t count, uint32_t& got) {
  got = 0;
  // First what the bit buffer holds (after AlignToByte, whole bytes only).
  while (got < count && bitCount_ >= 8 && bitCount_ > padBits_) {
    dest[got++] = static_cast<uint8_t>(bits_);
    Drop(8);
  }
  while (got < count) {
    if (pos_ == len_) {
      // Large pieces go straight from the archive to their place.
      if (count - got >= static_cast<uint32_t>(kBlock) / 4) {
        const int32_t n = Fetch(dest + got, count - got);
        if (n <= 0) return false;
        bytesTaken_ += static_cast<uint64_t>(n);
        got += static_cast<uint32_t>(n);
        continue;
      }
      if (!Refill()) return false;
    }
    const uint32_t n = std::min<uint32_t>(count - got, static_cast<uint32_t>(len_ - pos_));
    std::memcpy(dest + got, buffer_ + pos_, n);
    pos_ += static_cast<int>(n);
    bytesTaken_ += n;
    got += n;
  }
  return true;
}

tOutput::tOutput(TStream& out, std::function<void(uint32_t)> flushed, uint8_t* window)
    : out_(out), flushed_(std::move(flushed)), window_(window) {}

void tOutput::Copy(uint32_t distance, uint32_t length) {
  if (total_ < distance) {
    // Reaches before the start of the output, which holds zeros (implode allows this).
    uint32_t from = (pos_ - distance) & (kWindow - 1);
    while (length-- > 0) {
      const uint8_t b = (total_ < distance) ? 0 : window_[from];
      from = (from + 1) & (kWindow - 1);
      Put(b);
    }
    return;
  }
  while (length > 0) {
    const uint32_t from = (pos_ - distance) & (kWindow - 1);
    const uint32_t n = std::min({length, kWindow - pos_, kWindow - from});
    uint8_t* to = window_ + pos_;
    const uint8_t* source = window_ + from;
    if (distance >= n) {
      // The source lies wholly behind what this piece writes (it may share the window's
      // bytes only where they are read before they are written).
      std::memmove(to, source, n);
    } else if (distance == 1) {
      std::memset(to, *source, n);
    } else {
      // A pattern of distance bytes repeated: copied a pattern at a time.
      for (uint32_t done = 0; done < n;) {
        const uint32_t k = std::min(distance, n - done);
        std::memcpy(to + done, source + done, k);
        done += k;
      }
    }
    length -= n;
    Advance(n);
  }
}

bool tOutput::Flush() {
  if (pos_ > flushedTo_ && !failed_) {
    const uint32_t n = pos_ - flushedTo_;
    const uint8_t* p = window_ + flushedTo_;
    crc_ = PngCrc(p, crc_, n);
    if (out_.Write(p, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) failed_ = true;
    if (flushed_) flushed_(n);
  }
  if (pos_ == kWindow) pos_ = 0;
  flushedTo_ = pos_;
  return !failed_;
}

bool tHuffman::Build(const uint8_t* lengths, int n, int fastBits) {
  std::fill(std::begin(count_), std::end(count_), 0);
  for (int i = 0; i < n; ++i) {
    if (lengths[i] > kMaxLength) return false;
    ++count_[lengths[i]];
  }
  count_[0] = 0;
  int left = 1;
  for (int len = 1; len <= kMaxLength; ++len) {
    left <<= 1;
    left -= count_[len];
    if (left < 0) return false;  // over-subscribed
  }
  int offsets[kMaxLength + 2] = {};
  for (int len = 1; len <= kMaxLength; ++len) offsets[len + 1] = offsets[len] + count_[len];
  symbols_.assign(static_cast<size_t>(std::max(n, 1)), 0);
  for (int i = 0; i < n; ++i)
    if (lengths[i] != 0) symbols_[static_cast<size_t>(offsets[lengths[i]]++)] = static_cast<int16_t>(i);

  // The lookup table: each code up to fastBits long fills every entry that ends in it
  // (codes are read starting with their first bit in the lowest position).
  fastBits_ = fastBits;
  fastMask_ = (1u << fastBits) - 1;
  fast_.assign(size_t{1} << fastBits, 0);
  uint32_t code = 0;
  int index = 0;
  for (int len = 1; len <= kMaxLength; ++len) {
    for (int k = 0; k < count_[len]; ++k, ++index, ++code) {
      if (len > fastBits) continue;
      uint32_t reversed = 0;
      for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
      for (uint32_t fill = reversed; fill < (1u << fastBits); fill += 1u << len)
        fast_[fill] = static_cast<uint16_t>((len << 11) | symbols_[static_cast<size_t>(index)]);
    }
    code <<= 1;
  }
  return true;
}

int tHuffman::DecodeSlowly(tInput& in, uint32_t flip) const {
  // Bit by bit through the counts: the canonical code of each length is a run of values.
  const uint32_t bits = in.Peek(kMaxLength) ^ flip;
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= kMaxLength; ++len) {
    code |= static_cast<int>((bits >> (len - 1)) & 1u);
    const int count = count_[len];
    if (code - first < count) {
      in.Drop(len);
      return symbols_[static_cast<size_t>(index + code - first)];
    }
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  return -1;
}

int CopyStored(tInput& in, tOutput& out, uint32_t length) {
  for (uint32_t left = length; left > 0;) {
    uint32_t room = 0;
    uint8_t* to = out.Space(room);
    const uint32_t n = std::min(left, room);
    uint32_t got = 0;
    const bool whole = in.ReadBytes(to, n, got);
    out.Commit(got);
    if (!whole) return in.Aborted() ? kZipAborted : kZipReadError;
    if (out.Failed()) return kZipWriteError;
    left -= n;
  }
  return 0;
}

int Unstore(tInput& in, tOutput& out, uint32_t packedSize) {
  if (const int error = CopyStored(in, out, packedSize)) return error;
  return out.Flush() ? 0 : kZipWriteError;
}

}  // namespace unzip
