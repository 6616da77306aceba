// The strips of one TIFF page: each strip's decoder hands over stored rows, which are unpacked,
// undone from the predictor, converted to the picture's layout and put at the page's next row.
#include <algorithm>
#include <cstring>

#include "foundation/uFormat.h"
#include "imaging/formats/gTIFState.h"
#include "imaging/formats/uCCITTCodes.h"
#include "imaging/formats/uTiffLzw.h"

namespace {

// Decodes one page's strips. The constructor sizes the row buffers from the page and picture
// sizes. Run then seeks to each strip and hands it to the reader for its compression. Every reader
// passes whole stored rows to PutRow, which converts them and calls Advance. A true result from
// PutRow tells the reader to stop, either because the strip has all its rows or because the page
// is full.
class tTiffPage {
 public:
  tTiffPage(tGraphicID& id, tTiffState& st) : id_(id), st_(st), pic_(*id.Bitmap), s_(*id.Stream) {
    // Both sizes are clamped to the picture, so no row is written past the picture's width and no
    // row index lies outside it.
    width_ = std::min<int>(id.IdentWidth, pic_.Width());
    height_ = std::min<int>(id.IdentHeight, pic_.Height());
    bits_ = st.PixelBits;
    // Stored row length: packed bits rounded up to whole bytes at 8 bits or fewer, four bytes a
    // pixel at 32 bits, three otherwise. For example, 10 pixels at 1 bit take (10 + 7) / 8 = 2
    // bytes. The 64-bit product keeps a wide row from overflowing before the narrowing cast.
    st.RawRowBytes = static_cast<int32_t>(bits_ <= 8    ? (int64_t(bits_) * width_ + 7) / 8
                                          : bits_ == 32 ? int64_t(width_) * 4
                                                        : int64_t(width_) * 3);
    st.RowBytes = bits_ > 8 ? width_ * 3 : width_;
    fax_ = TiffIsFax(st);
    // Bit reversal is applied here only to non-fax pages with FillOrder 2; fax pages reach the fax
    // decoder as stored.
    order_ = !fax_ && st.FillOrder == 2 ? fax::ReversedBits() : nullptr;
    row_ = st.TopDown ? 0 : height_ - 1;
    // The max keeps the buffers non-empty for a zero-width row. pixels_ must hold a 1-bit row
    // unpacked to one byte per pixel, up to eight times the stored length, plus slack.
    const size_t raw = size_t(std::max(st.RawRowBytes, 1));
    row_buffer_.resize(raw);
    pixels_.resize(raw * 8 + 8);
    unpacked_.resize(size_t((width_ + 7) / 8) * 8 + 8);
  }

  // The number of rows put into the picture.
  int Run();

 private:
  bool PutRow(const uint8_t* raw);
  bool Advance();
  void PutPixels(const uint8_t* pixels, bool packed);
  void Uncompressed();
  void PackBits();
  void Lzw();
  void Fax(tFaxCodec& codec);

  tGraphicID& id_;
  tTiffState& st_;
  tMemBmp& pic_;
  tBuffStream& s_;
  int width_ = 0, height_ = 0, bits_ = 1;
  bool fax_ = false;
  const uint8_t* order_ = nullptr;
  int row_ = 0;
  int rowsPut_ = 0;
  bool imageComplete_ = false;
  std::vector<uint8_t> row_buffer_;  // a stored row as read
  std::vector<uint8_t> pixels_;      // one byte per pixel, or a row undone from the predictor
  std::vector<uint8_t> unpacked_;    // a 1-bit row as one byte per pixel
  std::unique_ptr<tTiffLzwDecoder> lzw_;
};

// One row of page pixels (one byte each, or the stored 1-bit row when packed) into the picture.
void tTiffPage::PutPixels(const uint8_t* pixels, bool packed) {
  uint8_t* line = pic_.ScanLine(row_);
  const int picBits = pic_.BitCount();
  // The packed row is copied straight in only when it fills the picture's whole line. A narrower
  // page goes pixel by pixel, so the picture's pixels past width_ keep their values.
  if (picBits == 1 && packed && width_ == pic_.Width()) {
    std::memcpy(line, pixels, static_cast<size_t>((width_ + 7) / 8));
    return;
  }
  if (packed) {
    uint8_t* unpacked = unpacked_.data();
    UnpackPixels(pixels, unpacked, (width_ + 7) / 8, 1);
    pixels = unpacked;
  }
  // An 8-bit picture takes the indices as they are. Other depths other than 24 go through the
  // picture's own byte-line conversion.
  if (picBits == 8) {
    std::memcpy(line, pixels, static_cast<size_t>(width_));
  } else if (picBits == 24) {
    // A page of indices in a true-colour picture: through the page's own colour table.
    const uint8_t* pal = id_.SavedPalette;
    for (int x = 0; x < width_; ++x, line += 3) {
      const uint8_t* c = pal + pixels[x] * 3;
      // Colour table entries are red, green, blue; the picture's line is blue, green, red, hence
      // the reversed order.
      line[0] = c[2];
      line[1] = c[1];
      line[2] = c[0];
    }
  } else {
    uint8_t* bytes = pic_.GetByteLine(row_);
    std::memcpy(bytes, pixels, static_cast<size_t>(width_));
    pic_.SetByteLine(row_, bytes);
  }
}

bool tTiffPage::PutRow(const uint8_t* raw) {
  if (imageComplete_) return true;
  // Horizontal differencing: each stored sample is added to the one on its left. For example,
  // stored 10, 5, 250 becomes 10, 15, 9, because 15 + 250 wraps to 9.
  const bool predictor = st_.Predictor && !fax_;
  if (bits_ <= 8) {
    // Only a 1-bit row without a predictor stays packed. Every other case first becomes one byte
    // per pixel in pixels_.
    if (bits_ == 1 && !predictor) {
      PutPixels(raw, true);
    } else {
      uint8_t* px = pixels_.data();
      if (bits_ < 8) {
        UnpackPixels(raw, px, st_.RawRowBytes, bits_);
      } else {
        std::memcpy(px, raw, static_cast<size_t>(width_));
      }
      if (predictor)
        for (int x = 1; x < width_; ++x) px[x] = static_cast<uint8_t>(px[x] + px[x - 1]);
      PutPixels(px, false);
    }
  } else {
    // A 32-bit pixel is four samples, either CMYK or RGB with a fourth sample that is dropped.
    // Everything else above 8 bits is three samples.
    const int step = bits_ == 32 ? 4 : 3;
    const uint8_t* px = raw;
    if (predictor && step == 3) {
      // Undo the differences and store blue, green, red in one pass.
      uint8_t* line = pic_.ScanLine(row_);
      uint8_t r = 0, g = 0, b = 0;
      for (int x = 0; x < width_; ++x, px += 3, line += 3) {
        line[2] = r = static_cast<uint8_t>(r + px[0]);
        line[1] = g = static_cast<uint8_t>(g + px[1]);
        line[0] = b = static_cast<uint8_t>(b + px[2]);
      }
      return Advance();
    }
    if (predictor) {
      uint8_t* w = pixels_.data();
      std::memcpy(w, raw, static_cast<size_t>(st_.RawRowBytes));
      // The sum runs over bytes at a distance of one pixel, so each of the four samples is undone
      // on its own.
      for (int i = step; i < st_.RawRowBytes; ++i) w[i] = static_cast<uint8_t>(w[i] + w[i - step]);
      px = w;
    }
    uint8_t* line = pic_.ScanLine(row_);
    // CMYK to RGB: each channel is 255 minus its ink and minus black, stopped at 0. For example,
    // C=255, M=Y=K=0 gives red 0, green 255, blue 255.
    if (step == 4 && st_.Photometric == 5) {
      for (int x = 0; x < width_; ++x, px += 4, line += 3) {
        const int k = px[3];
        line[2] = static_cast<uint8_t>(std::max(0, 255 - px[0] - k));
        line[1] = static_cast<uint8_t>(std::max(0, 255 - px[1] - k));
        line[0] = static_cast<uint8_t>(std::max(0, 255 - px[2] - k));
      }
    } else if (step == 3) {
      CopySwapRedBlue(px, line, width_);
    } else {
      for (int x = 0; x < width_; ++x, px += step, line += 3) {
        line[0] = px[2];
        line[1] = px[1];
        line[2] = px[0];
      }
    }
  }
  return Advance();
}

// RowsDone is kept as a 16-bit count of rows reached, for partial display.
bool tTiffPage::Advance() {
  ++rowsPut_;
  // Rows past the page's last one are never written: decoding stops there.
  if (st_.TopDown) {
    ++row_;
    id_.RowsDone = static_cast<uint16_t>(row_);
    imageComplete_ = row_ >= height_;
  } else {
    --row_;
    id_.RowsDone = static_cast<uint16_t>(std::max(row_, 0));
    // Bottom-up pages count down, so row_ reaching -1 means row 0 has been written.
    imageComplete_ = row_ < 0;
  }
  ++st_.RowsInStrip;
  // RowsPerStrip defaults to INT32_MAX, so without that tag a strip runs until the page is full.
  return imageComplete_ || st_.RowsInStrip >= st_.RowsPerStrip;
}

// Reads fixed-size stored rows one at a time. A short read ends the page with errEndOfFile. The
// row is put before the strip's byte budget is checked, so a strip whose byte count runs out
// mid-row still shows that row before errFileDamaged.
void tTiffPage::Uncompressed() {
  const int32_t n = st_.RawRowBytes;
  uint8_t* row = row_buffer_.data();
  for (;;) {
    s_.Read(row, n);
    if (s_.LastCount < n) {
      id_.ErrorCode = errEndOfFile;
      return;
    }
    if (order_)
      for (int32_t i = 0; i < n; ++i) row[i] = order_[row[i]];
    const bool done = PutRow(row);
    st_.StripBytesLeft -= n;
    if (st_.StripBytesLeft < 0) {
      id_.ErrorCode = errFileDamaged;
      return;
    }
    if (done) return;
  }
}

// PackBits control bytes: 0..127 copy the next c+1 bytes, -1..-127 repeat the next byte 1-c times,
// and -128 does nothing. A run that does not fit the row is cut at the row's end.
void tTiffPage::PackBits() {
  const int32_t n = st_.RawRowBytes;
  uint8_t* row = row_buffer_.data();
  // The budget starts at INT32_MAX instead of the strip's count; the bytes used are found from
  // what is left after each row.
  tStripBytes in{s_, INT32_MAX, order_};
  for (;;) {
    int32_t filled = 0;
    while (filled < n) {
      uint8_t control, b;
      if (!in.Next(control)) {
        id_.ErrorCode = errFileDamaged;
        return;
      }
      const int c = static_cast<int8_t>(control);
      if (c >= 0) {
        // A copy cut at the row's end drops the rest of its bytes.
        const int32_t length = c + 1;
        // The fast path is allowed only without bit reversal, and only when the copy fits the row,
        // the budget and the bytes already in the stream's buffer.
        if (!order_ && filled + length <= n && in.Left >= length && s_.Index >= 0 &&
            s_.BytesValid - s_.Index >= length) {
          // The whole copy is in the stream's buffer.
          std::memcpy(row + filled, s_.Buffer + s_.Index, static_cast<size_t>(length));
          s_.Index += length;
          in.Left -= length;
          filled += length;
          continue;
        }
        for (int i = 0; i <= c; ++i) {
          if (!in.Next(b)) {
            id_.ErrorCode = errFileDamaged;
            return;
          }
          if (filled < n) row[filled++] = b;
        }
      } else if (c != -128) {
        if (!in.Next(b)) {
          id_.ErrorCode = errFileDamaged;
          return;
        }
        // A repeat longer than the rest of the row is cut to fit. For example, 0xFD (-3) with 9
        // and two bytes left writes 9, 9.
        const int count = std::min(1 - c, n - filled);
        std::memset(row + filled, b, static_cast<size_t>(count));
        filled += count;
      }
    }
    const bool done = PutRow(row);
    // INT32_MAX minus Left is the number of bytes used so far in this strip; using more than the
    // strip's count is errFileDamaged.
    if (INT32_MAX - in.Left > st_.StripBytesLeft) {
      id_.ErrorCode = errFileDamaged;
      return;
    }
    if (done) return;
  }
}

void tTiffPage::Lzw() {
  tStripBytes in{s_, st_.StripBytesLeft, order_};
  tLzwNotes notes;
  // The decoder is made once for the page and kept across its strips, with its row length fixed at
  // RawRowBytes.
  if (!lzw_) lzw_ = std::make_unique<tTiffLzwDecoder>(st_.RawRowBytes);
  const int result = lzw_->Decode(
      in, [&](const uint8_t* row) { return PutRow(row); }, notes);
  if (result != 0) id_.ErrorCode = result;
  // Observations from the decoder become info lines: each run of clear codes and each stretch
  // written with a full table.
  for (int run : notes.ClearRuns)
    id_.AddInfoLine(Format("%s%d consecutive clear codes", {"g", run}));
  for (int64_t bytes : notes.FullTableBytes)
    id_.AddInfoLine(Format("%s%.0n bytes output with full table", {"g", double(bytes)}));
}

void tTiffPage::Fax(tFaxCodec& codec) {
  // The codec is the one Run created for the page, shared by all its strips. The callback's result
  // tells the decoder when to stop.
  const int result = FaxDecodeStrip(codec, st_.StripBytesLeft, s_,
                                    [&](const uint8_t* row) { return PutRow(row); });
  if (result != 0) id_.ErrorCode = result;
}

int tTiffPage::Run() {
  // No strips or an empty size yields zero rows with no error set here.
  if (st_.StripOffsets.empty() || width_ <= 0 || height_ <= 0) return 0;
  // Deep rows are written only as 24-bit blue, green, red lines, so any other picture depth is
  // refused before a row is drawn.
  if (bits_ > 8 && pic_.BitCount() != 24) {
    id_.ErrorCode = errInvalidImage;  // the file changed since it was identified
    return 0;
  }
  id_.RowsDone = static_cast<uint16_t>(std::max(row_, 0));
  if (!st_.HasByteCounts)
    id_.AddInfoLine(Format(
        "%sRequired \"StripByteCounts\" tag (279) is missing! Attempting to continue.", {"b"}));
  std::unique_ptr<tFaxCodec> codec;
  if (fax_) {
    tFaxParams params = st_.Fax;
    params.ImageWidth = static_cast<uint32_t>(width_);
    // Photometric is passed as 0 to the codec.
    params.Photometric = 0;
    codec = FaxCreate(params);
  }
  // The picture shows this page's colours (pages may bring tables of their own).
  if (id_.HandlerByte && pic_.BitCount() <= 8) pic_.SetPalette(id_.SavedPalette);
  const size_t strips = st_.StripOffsets.size();
  // Stops at the first error, a full page or an abort; the strips left over are not read.
  for (size_t i = 0; i < strips && id_.ErrorCode == 0 && !imageComplete_ && !id_.Abort; ++i) {
    int32_t count = i < st_.StripByteCounts.size() ? st_.StripByteCounts[i] : -1;
    // Without a usable byte count, the whole stream size is the strip's budget, so reading goes on
    // until the rows or the file end.
    if (!st_.HasByteCounts || count < 0) count = s_.Size;
    st_.StripBytesLeft = count;
    st_.RowsInStrip = 0;
    const int32_t offset = st_.StripOffsets[i];
    // A negative offset seeks to the end, so the first read of that strip fails.
    s_.Seek(offset < 0 ? s_.Size : offset);
    // TIFF compression codes: 1 none, 2 to 4 the CCITT fax codings, 5 LZW, 32773 PackBits.
    switch (st_.Compression) {
      case 1:
        Uncompressed();
        break;
      case 2:
      case 3:
      case 4:
        Fax(*codec);
        break;
      case 5:
        Lzw();
        break;
      case 32773:
        PackBits();
        break;
      default:
        id_.ErrorCode = errUnknownCompression;
        break;
    }
    // The picture is reported after every strip, whether or not the strip ended in an error.
    id_.NotifyPartial();
  }
  return rowsPut_;
}

}  // namespace

// A fresh page object is built for each call, so no buffer or LZW table carries over from one page
// to the next.
int DecodeTiffStrips(tGraphicID& id, tTiffState& st) { return tTiffPage(id, st).Run(); }
