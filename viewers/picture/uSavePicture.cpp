#include "viewers/picture/uSavePicture.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

#include "foundation/uFiles.h"
#include "foundation/uIdentity.h"
#include "foundation/uPlatform.h"
#include "foundation/uReadOnly.h"
#include "imaging/Palettes.h"
#include "imaging/Quantize.h"
#include "imaging/formats/gBMP.h"
#include "imaging/formats/gGIF.h"
#include "imaging/formats/gJPG.h"
#include "imaging/formats/gPCX.h"
#include "imaging/formats/gPNG.h"
#include "imaging/formats/gTGA.h"
#include "imaging/formats/gTIF.h"
#include "imaging/uImageOps.h"
#include "viewers/zip/uZipCopies.h"

namespace {
tSaveStreamFactory& StreamFactory() {
  static tSaveStreamFactory factory;
  return factory;
}

tWallpaperSetter& WallpaperSetter() {
  static tWallpaperSetter setter;
  return setter;
}

// Forwards to the file and remembers any short write: the buffered stream's end flag tells
// only of its last block, and the TIFF writer goes back to patch offsets.
class tCheckedStream : public TStream {
 public:
  tCheckedStream(std::unique_ptr<TStream> inner, bool& failed)
      : inner_(std::move(inner)), failed_(failed) {}
  int32_t Read(void* buffer, int32_t count) override { return inner_->Read(buffer, count); }
  int32_t Write(const void* buffer, int32_t count) override {
    const int32_t n = inner_->Write(buffer, count);
    if (n != count) failed_ = true;
    return n;
  }
  int64_t Seek(int64_t offset, tSeekOrigin origin) override {
    const int64_t p = inner_->Seek(offset, origin);
    if (p < 0) failed_ = true;
    return p;
  }

 private:
  std::unique_ptr<TStream> inner_;
  bool& failed_;  // outlives the stream: the write is judged after the file is closed
};

// Replaces the working picture by a step's result; the decoder's own picture is never freed.
void Take(tMemBmpPtr& work, tMemBmp*& current, tMemBmpPtr next) {
  if (!next) return;
  work = std::move(next);
  current = work.get();
}

tRGBPalette PaletteFrom(const uint8_t* rgb, int entries) {
  tRGBPalette p{};
  std::memcpy(p.data(), rgb, size_t(entries) * 3);
  return p;
}

// Same folder, so the rename never crosses a disk; '' when every candidate is taken.
std::string TempNameBeside(const std::string& name) {
  for (int i = 0; i < kMaxFreeNameTries; ++i) {
    std::string candidate = name + ".~" + std::to_string(i) + "~";
    if (Platform().ItemAttributes(candidate) == kNoFileAttributes) return candidate;
  }
  return "";
}
}  // namespace

void SetSaveStreamFactory(tSaveStreamFactory factory) { StreamFactory() = std::move(factory); }

void SetWallpaperSetter(tWallpaperSetter setter) { WallpaperSetter() = std::move(setter); }

std::string SaveExtension(int format) {
  static const char* const kExt[] = {"gif", "pcx", "bmp", "tga", "tif", "jpg", "png"};
  return format >= 0 && format <= 6 ? kExt[format] : "";
}

int SaveBitDepth(int colors) { return colors > 256 ? colors - 256 : BitsForColors(colors); }

namespace {
// The GIF's transparent and background entries name colours of the table: when the table keeps
// only the entries in use, they follow their colours (an entry no pixel uses leaves none).
void FollowCompaction(tMemBmp& picture, TSaveOptions& o) {
  int32_t counts[256];
  Histogram(picture, counts, nullptr);
  auto moved = [&counts](int32_t index, int32_t none) {
    if (index < 0 || index > 255 || !counts[index]) return none;
    return int32_t(std::count_if(counts, counts + index, [](int32_t n) { return n != 0; }));
  };
  o.Transparent = moved(o.Transparent, -1);
  o.Background = moved(o.Background, 0);
}
}  // namespace

tMemBmpPtr ApplySaveColorRule(tMemBmp& picture, TSaveOptions& o, tColorRule& rule) {
  const int c = picture.ColorCount();
  int t = o.Colors;
  auto grey256 = [&](tMemBmpPtr& keep) -> tMemBmp& {
    if (picture.GrayFlag) return picture;
    keep = ReduceToGray(picture, 256);
    return *keep;
  };
  if (o.Emboss || o.Imprint) {
    rule = o.Emboss ? crEmboss : crImprint;
    tMemBmpPtr grey;
    tMemBmp& g = grey256(grey);
    return o.Emboss ? EmbossImage(g) : ImprintImage(g);
  }
  if (o.PlusLime) {
    rule = crPlusLime;
    o.Colors = 256;
    return o.Grayscale ? GrayPlusLime(picture) : ReducePlusLime(picture);
  }
  if (o.Grayscale && t > 2) {
    const int levels = std::min(256, t);
    if (o.SourceGrey && levels == c) {
      rule = crGreyKept;
      return nullptr;
    }
    rule = crGrey;
    return ReduceToGray(picture, levels);
  }
  if (c < 257 && o.Optimize) {
    rule = crCompact;
    FollowCompaction(picture, o);
    return CompactPalette(picture);
  }
  if (c <= t) {
    rule = crFits;
    return nullptr;
  }
  // A table larger than its pixels use (a GIF shown on the window's background holds 256
  // entries for its two colours) is no reason to reduce: pixels that use no more entries than
  // asked keep their colours, in a table of only those entries, which the asked depth holds.
  if (c <= 256 && Histogram(picture, nullptr, nullptr) <= t) {
    rule = crCompact;
    FollowCompaction(picture, o);
    tMemBmpPtr used = CompactPalette(picture);
    used->GrayFlag = picture.GrayFlag &&
                     IsGrayPalette(used->BitCount(), used->PaletteEntries(), used->ColorTable);
    return used;
  }
  switch (t) {
    case 2:
      // Any picture here uses more than two colours.
      if (o.NoDither) {
        rule = crThreshold;
        return ThresholdBlackWhite(picture);
      }
      rule = crBlackWhite;
      return ReduceToBlackWhite(picture);
    case 8:
    case 32:
    case 64:
    case 128:
      rule = crOptimal;
      return ReduceOptimalDithered(picture, t);
    case 16:
      if (o.NoDither) {
        rule = crVga16;
        tPalette16 vga = VgaPalette();
        return MapToPalette(picture, 16, PaletteFrom(vga.data(), 16));
      }
      if (o.StandardPalette) {
        rule = crDither16;
        return DitherTo16(picture);
      }
      rule = crOptimal;
      return ReduceOptimalDithered(picture, 16);
    case 256: {
      if (o.ThumbnailPalette || o.StandardPalette) {
        rule = o.ThumbnailPalette ? crThumbPalette : crBrowserPalette;
        const tRGBPalette p = o.ThumbnailPalette ? ThumbnailPalette() : BrowserPalette();
        const int n = o.ThumbnailPalette ? 256 : 216;
        return o.NoDither ? MapToPalette(picture, n, p) : MapToPaletteDithered(picture, n, p);
      }
      if (o.NoDither) {
        rule = crReduce256;
        return ReduceTo256(picture);
      }
      rule = crOptimal;
      return ReduceOptimalDithered(picture, 256);
    }
    default:
      rule = crDirect;
      return nullptr;
  }
}

tSaveResult WritePictureFile(tMemBmp& picture, const std::string& name, const TSaveOptions& o,
                             const std::string& remarks) {
  tSaveResult r;
  r.FileName = name;
  r.BitDepth = SaveBitDepth(o.Colors);
  r.Width = picture.Width();
  r.Height = picture.Height();
  if (o.Format < sfGIF || o.Format > sfPNG) {
    r.Error = "Unknown picture format";
    return r;
  }
  // A device takes the bytes and keeps nothing; its temporary name would be a device too.
  if (IsDosDeviceName(ExtractFileName(name))) {
    r.Error = "Cannot save to " + name + ": the name is a device's";
    return r;
  }
  const std::string temp = TempNameBeside(name);
  if (temp.empty()) {
    r.Error = "Cannot create a temporary file beside " + name;
    return r;
  }
  std::unique_ptr<TStream> file = StreamFactory() ? StreamFactory()(temp) : CreateFileStream(temp);
  if (!file) {
    r.Error = "Cannot create " + temp;
    return r;
  }
  bool failed = false;
  auto checked = std::make_unique<tCheckedStream>(std::move(file), failed);
  std::string failure;
  try {
    tBuffStream out(temp, std::move(checked), true);
    const int bits = r.BitDepth;
    switch (o.Format) {
      case sfGIF:
        WriteGIF(picture, out, remarks, o.Transparent, o.Background, o.Interlaced != 0);
        break;
      case sfPCX:
        WritePCX(picture, out);
        break;
      case sfBMP:
        WriteBMP(picture, out, o.BmpStyle == 2, o.BmpStyle == 1, bits);
        break;
      case sfTGA:
        WriteTGA(picture, out, o.Compressed != 0, bits, o.TopDown != 0);
        break;
      case sfTIF:
        WriteTIFF(picture, out, remarks, bits, o.CCITT != 0, true, o.Compressed != 0);
        break;
      case sfJPG:
        WriteJPEG(picture, out, remarks, o.JpegQuality & 0xFF, o.Interlaced != 0);
        break;
      case sfPNG:
        WritePNG(picture, out, ProgramNameAndVersion(), remarks, o.Interlaced, 5,
                 o.StorePngGamma ? o.PngGamma : 0);
        break;
    }
    out.Flush();
    if (out.AtEnd) failed = true;
    out.Stream.reset();  // closes the file before it is renamed
  } catch (const std::bad_alloc&) {
    failure = "Not enough memory to save the picture";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (failure.empty() && failed) failure = "Disk full or write error";
  if (failure.empty() && !Platform().ReplaceFile(temp, name))
    failure = ReplaceFailureText(name, "Cannot replace " + name);
  if (!failure.empty()) {
    Platform().RemoveFile(temp);
    r.Error = failure;
    return r;
  }
  r.Ok = true;
  return r;
}

std::string WallpaperFileName(const std::string& pictureFile) {
  const std::string name = ExtractFileName(pictureFile);
  return AddBackslash(WindowsDirectory()) +
         name.substr(0, name.size() - ExtractFileExt(name).size()) + ".bmp";
}

tSaveResult SavePicture(tGraphicID& decoder, const std::string& fileName, TSaveOptions o,
                        const tSaveAdjustments& adjust, int choice, const TRect& clip) {
  tSaveResult r;
  if (!decoder.Bitmap || !decoder.Bitmap->HasLayout()) {
    r.Error = "No picture to save";
    return r;
  }
  const bool wallpaper = o.Format == sfBMP && o.Wallpaper;
  // A BMP in the Windows folder would be turned into its own wallpaper copy: the picture lost.
  if (wallpaper && SamePath(WallpaperFileName(decoder.FileName), decoder.FileName)) {
    r.FileName = WallpaperFileName(decoder.FileName);
    r.Wallpaper = true;
    r.Error =
        "It is the picture's own file, which the wallpaper would replace. Save the picture under "
        "another name or in another folder first.";
    return r;
  }
  tMemBmpPtr work;
  tMemBmp* current = decoder.Bitmap.get();
  tColorRule rule = crFits;
  try {
    // 1. The adjustment tool's changes. Grey output is the colour step's.
    if (adjust.Adjusted || adjust.Mirror || adjust.Rotation != 0) {
      Take(work, current,
           ApplyImageTransforms(*current, adjust.Adjusted ? adjust.ColorTables : nullptr,
                                adjust.Rotation & 3, adjust.Mirror != 0, adjust.Negate != 0,
                                adjust.Sharpen, 0));
    }
    // 2. Pixels that are not square: the turned picture at its turned display size, as the
    // window shows it, so that a clip taken on the screen falls on the same pixels.
    if (decoder.AspectX + decoder.AspectY > 2) {
      int w = decoder.DisplayWidth, h = decoder.DisplayHeight;
      if ((adjust.Rotation & 3) == 1 || (adjust.Rotation & 3) == 3) std::swap(w, h);
      if (w != current->Width() || h != current->Height())
        Take(work, current, ResizeImage(*current, w, h, 0));
    }
    // 3. The clipped part.
    if (choice == scClip) Take(work, current, CropToRect(*current, clip));
    // 4. Trim; an untouched size follows the trim, a size the user chose stays.
    if (o.Trim) {
      const bool sizeUntouched = current->Width() == o.Width && current->Height() == o.Height;
      Take(work, current, AutoTrim(*current));
      if (sizeUntouched) {
        o.Width = current->Width();
        o.Height = current->Height();
      }
    }
    // 5. Size.
    if (o.Width > 0 && o.Height > 0 &&
        (current->Width() != o.Width || current->Height() != o.Height)) {
      const int mode = o.Smooth ? 1 : o.Rescale ? -1 : 0;
      Take(work, current, ResizeImage(*current, o.Width, o.Height, mode));
    }
    // 6. Colours.
    Take(work, current, ApplySaveColorRule(*current, o, rule));
  } catch (const std::bad_alloc&) {
    r.Error = "Not enough memory to save the picture";
    return r;
  } catch (const std::exception& e) {
    r.Error = e.what();
    return r;
  }
  // 7. The name.
  std::string name;
  if (wallpaper) {
    name = WallpaperFileName(decoder.FileName);
  } else if (!fileName.empty()) {
    name = fileName;
  } else {
    // A copy of a zip entry is saved where the user finds it, never in the folder of copies.
    const std::string place = SavePlaceOf(decoder.FileName);
    const std::string ext = ExtractFileExt(place);
    name =
        UniqueFileName(place.substr(0, place.size() - ext.size()) + "." + SaveExtension(o.Format));
  }
  // 8. Write.
  const std::string remarks = decoder.FormatRemarks(ProgramNameAndVersion(), o.Format);
  r = WritePictureFile(*current, name, o, remarks);
  r.Rule = rule;
  r.Wallpaper = wallpaper;
  // 9. The desktop shows it.
  if (r.Ok && wallpaper && WallpaperSetter() && !WallpaperSetter()(name)) {
    r.Ok = false;
    r.Error = "The wallpaper could not be set";
  }
  return r;
}

tSaveResult SaveConvertedPicture(tGraphicID& decoder, const TSaveOptions& options,
                                 const tSaveAdjustments& adjust, int choice, const TRect& clip) {
  return SavePicture(decoder, "", options, adjust, choice, clip);
}

tSaveResult SaveGalleryJpeg(tGraphicID& decoder, int width, int height, const std::string& fileName,
                            int quality) {
  TSaveOptions o{};
  o = TSaveOptions{};
  o.Width = width;
  o.Height = height;
  o.Colors = 280;
  o.Format = sfJPG;
  o.JpegQuality = quality;
  o.Picture = &decoder;
  o.SourceGrey = o.Grayscale = decoder.GrayFlag;
  o.Compressed = 1;
  o.TopDown = 1;
  o.PngGamma = 0;
  o.BatchWidth = o.BatchHeight = 0;
  o.Transparent = 0;
  return SavePicture(decoder, fileName, o, tSaveAdjustments{}, scWhole, TRect{});
}
