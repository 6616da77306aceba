#include "viewers/picture/uSavePicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/uPlatform.h"
#include "imaging/Palettes.h"
#include "imaging/PictureTestUtil.h"
#include "imaging/formats/gReader_testkit.h"
#include "imaging/uImageOps.h"
#include "tests/DiffDecode.h"
#include "viewers/picture/uPictureView.h"
#include "tests/TestSupport.h"

namespace {
namespace fs = std::filesystem;
using testsupport::ComparePixels;
using testsupport::PictureToRgb;
using testsupport::RgbImage;

// A decoded picture as the picture window holds it.
std::unique_ptr<tGraphicID> Decoded(tMemBmpPtr picture, const std::string& file = "pic.gif") {
  auto id = std::make_unique<tGraphicID>(nullptr);
  id->DisplayWidth = static_cast<uint16_t>(picture->Width());
  id->DisplayHeight = static_cast<uint16_t>(picture->Height());
  id->Width = id->DisplayWidth;
  id->Height = id->DisplayHeight;
  id->GrayFlag = picture->GrayFlag;
  id->Bitmap = std::move(picture);
  id->FileName = file;
  return id;
}

// 8-bit greys with a ramp of `levels` distinct levels.
tMemBmpPtr Grey(int width, int height, int levels) {
  tQuadPalette quads = RGBToQuads(GrayPalette(256));
  auto p = std::make_unique<tMemBmp>();
  p->Allocate(width, height, true, quads.data(), 256, 8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p->ScanLine(y)[x] = static_cast<uint8_t>(((x + y) % levels) * (255 / (levels - 1)));
  return p;
}

// True colour with many colours (a smooth gradient plus noise-like bits).
tMemBmpPtr Photo(int width, int height) {
  std::vector<uint8_t> bgr(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &bgr[(size_t(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
      p[2] = static_cast<uint8_t>((x + y) * 255 / (width + height - 2));
    }
  return pictest::FromBgr(width, height, bgr);
}

TSaveOptions Options(int format, int colors, int width, int height) {
  TSaveOptions o;
  o.Format = format;
  o.Colors = colors;
  o.Width = width;
  o.Height = height;
  o.Transparent = -1;
  return o;
}

fs::path Scratch(const std::string& name) { return testsupport::ScratchDir("save_" + name); }

// One picture of each colour class through the colour step, and which rule it met.
TEST(SaveColorRule, FirstMatchingRuleByColourClassAndChoice) {
  struct tCase {
    const char* what;
    int bits;  // 0 grey ramp
    int colors;
    void (*set)(TSaveOptions&);
    tColorRule rule;
    int outBits;   // bit count of the result, 0 = unchanged picture
    int used = 0;  // 8-bit with a full table whose pixels use this many scattered entries
  };
  auto none = [](TSaveOptions&) {};
  const tCase cases[] = {
      // A table larger than the pixels use: what counts is the entries in use.
      {"2 of 256 entries asked for 2", 8, 2, none, crCompact, 1, 2},
      {"2 of 256 entries asked for 2 undithered", 8, 2, [](TSaveOptions& o) { o.NoDither = 1; },
       crCompact, 1, 2},
      {"2 of 256 grey entries asked for 2", 0, 2, none, crCompact, 1, 2},
      {"3 of 256 entries asked for 2", 8, 2, none, crBlackWhite, 1, 3},
      {"5 of 256 entries asked for 8", 8, 8, none, crCompact, 8, 5},
      {"16 of 256 entries asked for 16 standard", 8, 16,
       [](TSaveOptions& o) { o.StandardPalette = 1; }, crCompact, 8, 16},
      {"17 of 256 entries asked for 16", 8, 16, none, crOptimal, 8, 17},
      {"100 of 256 entries asked for 128", 8, 128, none, crCompact, 8, 100},
      {"2 of 256 grey entries asked for 16 greys", 0, 16, [](TSaveOptions& o) { o.Grayscale = 1; },
       crGrey, 8, 2},
      {"1-bit kept at 256", 1, 256, none, crFits, 0},
      {"4-bit kept at 16", 4, 16, none, crFits, 0},
      {"8-bit to 16 optimal", 8, 16, none, crOptimal, 8},
      {"8-bit to 16 VGA nearest", 8, 16, [](TSaveOptions& o) { o.NoDither = 1; }, crVga16, 8},
      {"8-bit to 16 standard", 8, 16, [](TSaveOptions& o) { o.StandardPalette = 1; }, crDither16,
       8},
      {"24-bit to 2 dithered", 24, 2, none, crBlackWhite, 1},
      {"24-bit to 2 nearest", 24, 2, [](TSaveOptions& o) { o.NoDither = 1; }, crThreshold, 1},
      {"grey asked with 2 colours is black and white", 24, 2,
       [](TSaveOptions& o) { o.Grayscale = 1; }, crBlackWhite, 1},
      {"24-bit to 8", 24, 8, none, crOptimal, 8},
      {"24-bit to 64", 24, 64, none, crOptimal, 8},
      {"24-bit to 256 optimal", 24, 256, none, crOptimal, 8},
      {"24-bit to 256 undithered", 24, 256, [](TSaveOptions& o) { o.NoDither = 1; }, crReduce256,
       8},
      {"24-bit browser", 24, 256, [](TSaveOptions& o) { o.StandardPalette = 1; }, crBrowserPalette,
       8},
      {"24-bit thumbnail palette", 24, 256, [](TSaveOptions& o) { o.ThumbnailPalette = 1; },
       crThumbPalette, 8},
      {"24-bit kept for 16m", 24, 280, none, crFits, 0},
      {"8-bit to 32k passes as it is", 8, 271, none, crFits, 0},
      {"24-bit to 32k: the writer takes the depth", 24, 271, none, crDirect, 0},
      {"24-bit to 16 greys", 24, 16, [](TSaveOptions& o) { o.Grayscale = 1; }, crGrey, 8},
      {"grey source at its level count", 0, 256,
       [](TSaveOptions& o) { o.Grayscale = o.SourceGrey = 1; }, crGreyKept, 0},
      {"8-bit optimise", 8, 256, [](TSaveOptions& o) { o.Optimize = 1; }, crCompact, 8},
      {"plus lime", 24, 16, [](TSaveOptions& o) { o.PlusLime = 1; }, crPlusLime, 8},
      {"emboss wins over imprint", 24, 280, [](TSaveOptions& o) { o.Emboss = o.Imprint = 1; },
       crEmboss, 8},
      {"imprint", 8, 280, [](TSaveOptions& o) { o.Imprint = 1; }, crImprint, 8},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tMemBmpPtr picture = c.bits == 0    ? Grey(40, 30, 256)
                         : c.bits == 24 ? Photo(40, 30)
                                        : pictest::Pattern(40, 30, c.bits);
    if (c.used) {
      if (c.bits != 0) picture = pictest::Blank(40, 30, 8);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) pictest::SetPixel(*picture, x, y, 3 + (x + y) % c.used * 2);
    }
    TSaveOptions o = Options(sfBMP, c.colors, 40, 30);
    c.set(o);
    tColorRule rule = crFits;
    tMemBmpPtr out = ApplySaveColorRule(*picture, o, rule);
    EXPECT_EQ(rule, c.rule);
    if (c.outBits == 0) {
      EXPECT_EQ(out, nullptr);
    } else {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(out->BitCount(), c.outBits);
      EXPECT_LE(out->ColorCount(), std::max(256, o.Colors));
      EXPECT_EQ(out->Width(), 40);
    }
    if (rule == crCompact && c.used) {
      // Exactly the picture's colours, in a table the asked depth holds; greys stay grey.
      EXPECT_LE(out->PaletteEntries(), 1 << SaveBitDepth(o.Colors));
      EXPECT_EQ(out->GrayFlag, picture->GrayFlag);
      for (int y = 0; y < 30; ++y)
        EXPECT_EQ(0, std::memcmp(out->GetRGBLine(y), picture->GetRGBLine(y), 40 * 3)) << y;
    }
  }
}

// A table cut down to the entries in use keeps the GIF's transparent and background colours.
TEST(SaveColorRule, CompactedTableKeepsTheTransparentAndBackgroundColours) {
  const struct {
    int transparent, background;  // entries of the full table
    int wantTransparent, wantBackground;
  } cases[] = {{5, 3, 1, 0}, {3, 5, 0, 1}, {4, 200, -1, 0}, {-1, 3, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transparent << " " << c.background);
    tMemBmpPtr picture = pictest::Blank(40, 30, 8);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) pictest::SetPixel(*picture, x, y, x < 20 ? 3 : 5);
    for (bool optimize : {false, true}) {
      TSaveOptions o = Options(sfGIF, optimize ? 256 : 2, 40, 30);
      o.Optimize = optimize;
      o.Transparent = c.transparent;
      o.Background = c.background;
      tColorRule rule = crFits;
      tMemBmpPtr out = ApplySaveColorRule(*picture, o, rule);
      ASSERT_EQ(rule, crCompact);
      EXPECT_EQ(o.Transparent, c.wantTransparent);
      EXPECT_EQ(o.Background, c.wantBackground);
    }
  }
}

// Every format written from the same picture and read back by independent tools: pixel for
// pixel where the format is lossless, closely for JPEG.
TEST(SavePicture, EveryFormatReadsBackWithIndependentTools) {
  if (!testsupport::HaveTools()) GTEST_SKIP() << "reference tools run natively only";
  struct tCase {
    int format;
    int colors;
    int sourceBits;
    const char* check;  // a validity check of the format's own tool ("" none)
    int tolerance;
    void (*set)(TSaveOptions&);
    // ImageMagick 6 misreads colour-mapped Targa files; PIL reads them as written.
    testsupport::tReference reference = testsupport::tReference::ImageMagick;
  };
  auto none = [](TSaveOptions&) {};
  const tCase cases[] = {
      {sfGIF, 256, 8, "giftext", 0, none},
      {sfGIF, 256, 8, "giftext", 0, [](TSaveOptions& o) { o.Interlaced = 1; }},
      {sfPCX, 256, 8, "", 0, none},
      {sfPCX, 280, 24, "", 0, none},
      {sfBMP, 280, 24, "", 0, none},
      {sfBMP, 256, 8, "", 0, [](TSaveOptions& o) { o.BmpStyle = 1; }},
      {sfBMP, 256, 8, "", 0, [](TSaveOptions& o) { o.BmpStyle = 2; }},
      {sfTGA, 280, 24, "", 0, [](TSaveOptions& o) { o.Compressed = o.TopDown = 1; }},
      {sfTGA, 256, 8, "", 0, none, testsupport::tReference::Pil},
      {sfTIF, 280, 24, "tiffinfo", 0, [](TSaveOptions& o) { o.Compressed = 1; }},
      {sfTIF, 256, 8, "tiffinfo", 0, none},
      {sfJPG, 280, 24, "djpeg", 8, [](TSaveOptions& o) { o.JpegQuality = 95; }},
      {sfJPG, 280, 24, "djpeg", 8,
       [](TSaveOptions& o) {
         o.JpegQuality = 95;
         o.Interlaced = 1;
       }},
      {sfPNG, 280, 24, "pngcheck", 0, none},
      {sfPNG, 256, 8, "pngcheck", 0, [](TSaveOptions& o) { o.Interlaced = 1; }},
  };
  const fs::path dir = Scratch("formats");
  int n = 0;
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "format " << c.format << " colours " << c.colors << " #" << n);
    tMemBmpPtr source = c.sourceBits == 24 ? Photo(61, 37) : pictest::Pattern(61, 37, 8);
    const RgbImage expected = PictureToRgb(*source);
    auto id = Decoded(std::move(source));
    TSaveOptions o = Options(c.format, c.colors, 61, 37);
    c.set(o);
    const std::string name =
        (dir / ("out" + std::to_string(n++) + "." + SaveExtension(c.format))).string();
    tSaveResult r = SavePicture(*id, name, o, tSaveAdjustments{}, scWhole, TRect{});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.FileName, name);
    EXPECT_EQ(testsupport::Run("identify '" + name + "' >/dev/null 2>&1"), 0);
    if (*c.check) {
      const std::string cmd = std::string(c.check) + " '" + name + "' >/dev/null 2>&1";
      EXPECT_EQ(testsupport::Run(cmd), 0) << cmd;
    }
    RgbImage theirs;
    ASSERT_TRUE(testsupport::DecodeReference(c.reference, name, theirs));
    EXPECT_EQ(ComparePixels(expected, theirs, c.tolerance), "");
    // Nothing of the write is left beside the file.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir))
      files += e.path().string().find("~") != std::string::npos;
    EXPECT_EQ(files, 0);
  }
}

TEST(SavePicture, AdjustmentsClipTrimAndSizeInOrder) {
  // A 24-bit picture: white border of 5 pixels round a coloured block.
  auto make = [] {
    tMemBmpPtr p = Photo(50, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x)
        if (x < 5 || y < 5 || x >= 45 || y >= 35) std::memset(p->ScanLine(y) + x * 3, 255, 3);
    return p;
  };
  const fs::path dir = Scratch("steps");
  struct tCase {
    const char* what;
    int width, height;  // wanted size
    int rotation;
    int choice;
    TRect clip;
    bool trim;
    int outWidth, outHeight;
  };
  const tCase cases[] = {
      {"trim follows an untouched size", 50, 40, 0, scWhole, {}, true, 40, 30},
      {"a chosen size stretches the trimmed part", 80, 60, 0, scWhole, {}, true, 80, 60},
      {"a quarter turn swaps the sides", 40, 50, 1, scWhole, {}, false, 40, 50},
      {"clip, inclusive corners", 20, 10, 0, scClip, {10, 10, 29, 19}, false, 20, 10},
      {"a clip under 8 pixels keeps the whole", 50, 40, 0, scClip, {1, 1, 5, 30}, false, 50, 40},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto id = Decoded(make());
    TSaveOptions o = Options(sfPNG, 280, c.width, c.height);
    o.Trim = c.trim;
    tSaveAdjustments a;
    a.Rotation = c.rotation;
    const std::string name = (dir / "steps.png").string();
    tSaveResult r = SavePicture(*id, name, o, a, c.choice, c.clip);
    ASSERT_TRUE(r.Ok) << r.Error;
    // The size from the PNG header itself, so the Windows build checks it too.
    const std::vector<uint8_t> png = testsupport::ReadFile(name);
    ASSERT_GE(png.size(), 24u);
    auto be32 = [&](size_t at) {
      return int(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    };
    EXPECT_EQ(std::to_string(be32(16)) + " " + std::to_string(be32(20)),
              std::to_string(c.outWidth) + " " + std::to_string(c.outHeight));
  }
  // The decoded picture itself is untouched by all of it.
  auto id = Decoded(make());
  const RgbImage before = PictureToRgb(*id->Bitmap);
  uint8_t table[256][3];
  for (int i = 0; i < 256; ++i) table[i][0] = table[i][1] = table[i][2] = uint8_t(255 - i);
  tSaveAdjustments a;
  a.Adjusted = 1;
  a.ColorTables = &table[0][0];
  a.Mirror = 1;
  TSaveOptions o = Options(sfBMP, 280, 50, 40);
  ASSERT_TRUE(SavePicture(*id, (dir / "adj.bmp").string(), o, a, scWhole, {}).Ok);
  EXPECT_EQ(ComparePixels(PictureToRgb(*id->Bitmap), before), "");
  // ... and the saved one is the mirrored negative (read by ImageMagick where it runs).
  if (!testsupport::HaveTools()) return;
  RgbImage theirs;
  ASSERT_TRUE(
      testsupport::DecodeReference(testsupport::tReference::ImageMagick, dir / "adj.bmp", theirs));
  tMemBmpPtr expected = ApplyImageTransforms(*id->Bitmap, &table[0][0], 0, true, false, 0, 0);
  EXPECT_EQ(ComparePixels(PictureToRgb(*expected), theirs), "");
}

// A clip is taken on the displayed picture, which is turned first and then brought to its
// display size; the saved part must be the same pixels, also for pixels that are not square.
TEST(SavePicture, ClipOfATurnedPictureIsTheDisplayedPart) {
  const fs::path dir = Scratch("aspect");
  struct tCase {
    const char* what;
    int aspectX, aspectY;
  };
  const tCase cases[] = {
      {"square pixels with a stated aspect", 2835, 2835},
      {"pixels twice as high as wide", 1, 2},
  };
  for (const tCase& c : cases)
    for (int rotation = 0; rotation < 4; ++rotation) {
      SCOPED_TRACE(testing::Message() << c.what << ", rotation " << rotation);
      auto id = Decoded(Photo(50, 30));
      id->SetAspect(c.aspectX, c.aspectY);
      tDisplayRequest request;
      request.DisplayWidth = id->DisplayWidth;
      request.DisplayHeight = id->DisplayHeight;
      request.AspectX = id->AspectX;
      request.AspectY = id->AspectY;
      request.Rotation = rotation;
      tMemBmpPtr made = BuildDisplayPicture(*id->Bitmap, request);
      tMemBmp& shown = made ? *made : *id->Bitmap;
      // Near the far corner of the shown picture, where a wrong size falls outside.
      const TRect clip{shown.Width() - 25, shown.Height() - 22, shown.Width() - 3,
                       shown.Height() - 2};
      tMemBmpPtr expected = CropToRect(shown, clip);
      TSaveOptions o = Options(sfBMP, 280, expected->Width(), expected->Height());
      tSaveAdjustments a;
      a.Rotation = rotation;
      const std::string name = (dir / ("turned" + std::to_string(rotation) + ".bmp")).string();
      tSaveResult r = SavePicture(*id, name, o, a, scClip, clip);
      ASSERT_TRUE(r.Ok) << r.Error;
      testsupport::tOurDecode back = testsupport::DecodeOurs(name);
      EXPECT_EQ(ComparePixels(PictureToRgb(*expected), back.image), "");
      if (!testsupport::HaveTools()) continue;
      RgbImage theirs;
      ASSERT_TRUE(testsupport::DecodeReference(testsupport::tReference::ImageMagick, name, theirs));
      EXPECT_EQ(ComparePixels(PictureToRgb(*expected), theirs), "");
    }
}

// A 256-colour picture opened in a window (which puts its background colour into the palette)
// and saved again without an edit keeps every pixel, in each 8-bit format.
TEST(SavePicture, UneditedPictureOf256ColoursKeepsItsPixels) {
  const fs::path source = testsupport::TestData("gif/video-001.gif");
  ASSERT_TRUE(fs::exists(source)) << source;
  RegisterAllFormats();
  const fs::path dir = Scratch("unedited");
  const int formats[] = {sfGIF, sfPCX, sfBMP};
  for (int format : formats) {
    SCOPED_TRACE(SaveExtension(format));
    auto* stream = new tBuffStream(source.string(), OpenFileStream(source.string()), false);
    tGraphicID id(stream);
    id.BackgroundColor = 0xFFFFFF;  // the window's colour
    ASSERT_TRUE(id.IdentifyPicture());
    id.LoadPicture();
    ASSERT_TRUE(id.Bitmap && id.Bitmap->HasLayout());
    TSaveOptions o = Options(format, id.Colors, id.Width, id.Height);
    o.Picture = &id;
    o.Background = id.BackgroundIndex;
    const std::string name = (dir / ("again." + SaveExtension(format))).string();
    tSaveResult r = SavePicture(id, name, o, tSaveAdjustments{}, scWhole, TRect{});
    ASSERT_TRUE(r.Ok) << r.Error;
    EXPECT_EQ(r.BitDepth, 8);
    testsupport::tOurDecode back = testsupport::DecodeOurs(name);
    EXPECT_EQ(ComparePixels(PictureToRgb(*id.Bitmap), back.image), "");
    if (!testsupport::HaveTools()) continue;
    RgbImage original, saved;
    ASSERT_TRUE(testsupport::DecodeReference(testsupport::tReference::ImageMagick, source, original));
    ASSERT_TRUE(testsupport::DecodeReference(testsupport::tReference::ImageMagick, name, saved));
    EXPECT_EQ(ComparePixels(original, saved), "");
  }
}

TEST(SavePicture, OneBitPictureKeepsItsPixelsWithTheAskedDepth) {
  auto id = Decoded(pictest::Pattern(33, 9, 1));
  const RgbImage expected = PictureToRgb(*id->Bitmap);
  const fs::path dir = Scratch("onebit");
  tSaveResult r =
      SavePicture(*id, (dir / "b.bmp").string(), Options(sfBMP, 256, 33, 9), {}, scWhole, {});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Rule, crFits);
  EXPECT_EQ(r.BitDepth, 8);
  if (!testsupport::HaveTools()) return;
  RgbImage theirs;
  ASSERT_TRUE(
      testsupport::DecodeReference(testsupport::tReference::ImageMagick, dir / "b.bmp", theirs));
  EXPECT_EQ(ComparePixels(expected, theirs), "");
}

// Two-colour pictures decoded as the picture window decodes them, written in every format, asked
// for two colours (the save dialog's choice for them, which batch convert may ask of any
// picture), for their table's count (as the picture window asks) and for true colour:
// ImageMagick reads back what it reads from the source, exactly where the format is lossless.
// A coloured table keeps its colours, also one of 256 entries; black and white stay so in
// either order.
TEST(SavePicture, TwoColourPicturesKeepTheirColoursInEveryFormat) {
  if (!testsupport::HaveTools()) GTEST_SKIP() << "reference tools run natively only";
  const fs::path dir = Scratch("twocolour");
  ASSERT_TRUE(pictest::MakeTwoColourPictures(dir));
  RegisterAllFormats();
  const int formats[] = {sfPNG, sfJPG, sfTIF, sfTGA, sfPCX, sfBMP, sfGIF};
  for (const pictest::tTwoColourPicture& source : pictest::kTwoColourPictures) {
    SCOPED_TRACE(source.name);
    const fs::path file = dir / source.name;
    auto decoded = readertest::Decode(testsupport::ReadFile(file), source.name);
    ASSERT_TRUE(decoded && decoded->Bitmap && decoded->Bitmap->HasLayout());
    tGraphicID& id = *decoded;
    ASSERT_EQ(id.Colors, source.entries);
    EXPECT_EQ(id.GrayFlag != 0, source.grey);
    EXPECT_EQ(id.Bitmap->GrayFlag != 0, source.grey);
    RgbImage want;
    ASSERT_TRUE(testsupport::DecodeReference(testsupport::tReference::ImageMagick, file, want));
    for (int colors : {2, source.entries, 280}) {
      if (colors == source.entries && colors == 2) continue;
      for (int format : formats) {
        SCOPED_TRACE(testing::Message() << SaveExtension(format) << " colours " << colors);
        TSaveOptions o = Options(format, colors, id.Width, id.Height);
        o.Picture = &id;
        o.SourceGrey = id.GrayFlag;
        o.JpegQuality = 95;
        const std::string name = (dir / ("out." + SaveExtension(format))).string();
        tSaveResult r = SavePicture(id, name, o, tSaveAdjustments{}, scWhole, TRect{});
        ASSERT_TRUE(r.Ok) << r.Error;
        // ImageMagick 6 misreads colour-mapped Targa files, and reads every 1-bit PCX file (as
        // black and white stay) with 1 as black; PIL and netpbm read them as written.
        std::vector<testsupport::tReference> references = {
            format == sfTGA   ? testsupport::tReference::Pil
            : format == sfPCX ? testsupport::tReference::Netpbm
                              : testsupport::tReference::ImageMagick};
        if (format == sfPCX && !source.grey)
          references.push_back(testsupport::tReference::ImageMagick);
        for (const testsupport::tReference reference : references) {
          RgbImage theirs;
          ASSERT_TRUE(testsupport::DecodeReference(reference, name, theirs, "pcxtoppm"));
          if (format == sfJPG) {
            ASSERT_EQ(theirs.width, want.width);
            ASSERT_EQ(theirs.height, want.height);
            EXPECT_LT(pictest::MeanError(*pictest::FromRgbImage(theirs), want), 3.0);
          } else {
            EXPECT_EQ(ComparePixels(want, theirs), "") << static_cast<int>(reference);
          }
        }
        fs::remove(name);
      }
    }
  }
}

TEST(SavePicture, FreeNameBesideTheSourceNeverOverwrites) {
  const fs::path dir = Scratch("names");
  const std::string source = (dir / "pic.gif").string();
  testsupport::WriteFile(source, {'G', 'I', 'F'});
  auto id = Decoded(pictest::Pattern(16, 16, 8), source);
  tSaveResult first = SaveConvertedPicture(*id, Options(sfGIF, 256, 16, 16), {}, scWhole, {});
  tSaveResult second = SaveConvertedPicture(*id, Options(sfGIF, 256, 16, 16), {}, scWhole, {});
  tSaveResult png = SaveConvertedPicture(*id, Options(sfPNG, 256, 16, 16), {}, scWhole, {});
  ASSERT_TRUE(first.Ok && second.Ok && png.Ok);
  EXPECT_EQ(testsupport::ReadFile(source).size(), 3u);
  EXPECT_NE(first.FileName, source);
  EXPECT_NE(first.FileName, second.FileName);
  EXPECT_EQ(png.FileName, (dir / "pic.png").string());
}

TEST(SavePicture, FailedWritesLeaveTheOldFileWholeAndSayWhy) {
  const fs::path dir = Scratch("fail");
  const std::string target = (dir / "keep.tif").string();
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  testsupport::WriteFile(target, old);
  auto id = Decoded(Photo(200, 100));
  // A device that takes a few blocks and then is full (a full disk cannot be mounted here).
  class tFullDevice : public TMemoryStream {
   public:
    int32_t Write(const void* b, int32_t n) override {
      const int32_t room = std::max<int32_t>(0, 500 - written_);
      const int32_t k = std::min(n, room);
      written_ += k;
      return TMemoryStream::Write(b, k);
    }
    int32_t written_ = 0;
  };
  std::vector<std::string> opened;
  SetSaveStreamFactory([&](const std::string& name) -> std::unique_ptr<TStream> {
    opened.push_back(name);
    testsupport::WriteFile(name, {});  // the partial file the system would leave
    return std::make_unique<tFullDevice>();
  });
  for (int format : {sfTIF, sfPNG, sfBMP, sfJPG}) {
    SCOPED_TRACE(format);
    TSaveOptions o = Options(format, 280, 200, 100);
    tSaveResult r = SavePicture(*id, target, o, {}, scWhole, {});
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_EQ(testsupport::ReadFile(target), old);
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(opened.back(), target);
    EXPECT_FALSE(fs::exists(opened.back()));
  }
  SetSaveStreamFactory(nullptr);
  // A folder that does not exist: nothing made, the failure named.
  tSaveResult r = SavePicture(*id, (dir / "no" / "such.png").string(),
                              Options(sfPNG, 280, 200, 100), {}, scWhole, {});
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(r.Error.empty());
  // A target that cannot be replaced (a folder of that name) stays; no partial file remains.
  fs::create_directory(dir / "busy.png");
  r = SavePicture(*id, (dir / "busy.png").string(), Options(sfPNG, 280, 200, 100), {}, scWhole, {});
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(fs::is_directory(dir / "busy.png"));
  int left = 0;
  for (const auto& e : fs::directory_iterator(dir))
    left += e.path().string().find('~') != std::string::npos;
  EXPECT_EQ(left, 0);
}

class SaveTarget : public testsupport::tPlainPlatformTest {};

// A device name takes the bytes and keeps nothing: the save is refused before anything is
// written, in any spelling Windows takes as the device.
TEST_F(SaveTarget, DeviceNamesAreRefused) {
  const fs::path dir = Scratch("devices");
  auto id = Decoded(pictest::Pattern(16, 16, 8));
  std::vector<std::string> opened;
  SetSaveStreamFactory([&](const std::string& name) -> std::unique_ptr<TStream> {
    opened.push_back(name);
    return std::make_unique<TMemoryStream>();
  });
  for (const char* name : {"con", "AUX.png", "nul .png", "prn..", "com1.gif", "LPT9.tar.gz",
                           "Con  .bmp"}) {
    SCOPED_TRACE(name);
    tSaveResult r = SavePicture(*id, (dir / name).string(), Options(sfPNG, 256, 16, 16), {},
                                scWhole, {});
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find("device"), std::string::npos) << r.Error;
  }
  EXPECT_TRUE(opened.empty());
  SetSaveStreamFactory(nullptr);
  // Near misses are ordinary names.
  for (const char* name : {"console.png", "com10.png", "lpt0.png", "nul-x.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(SavePicture(*id, (dir / name).string(), Options(sfPNG, 256, 16, 16), {}, scWhole, {}).Ok);
    EXPECT_TRUE(fs::exists(dir / name));
  }
}

// Every temporary name beside the target taken: the search gives up and says so.
TEST_F(SaveTarget, TemporaryNameSearchEnds) {
  struct tAllTaken : tPlainPlatform {
    int asked = 0;
    uint32_t ItemAttributes(const std::string& path) override {
      if (path.find(".~") == std::string::npos) return tPlainPlatform::ItemAttributes(path);
      if (++asked > 100000) throw std::runtime_error("the search does not end");
      return 0;
    }
  } taken;
  SetPlatform(&taken);
  const fs::path dir = Scratch("taken");
  auto id = Decoded(pictest::Pattern(16, 16, 8));
  tSaveResult r = SavePicture(*id, (dir / "pic.png").string(), Options(sfPNG, 256, 16, 16), {},
                              scWhole, {});
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Error.find("temporary"), std::string::npos) << r.Error;
  EXPECT_FALSE(fs::exists(dir / "pic.png"));
  SetPlatform(&plain_);
}

class SaveWallpaper : public testsupport::tPlainPlatformTest {};

TEST_F(SaveWallpaper, BmpGoesToTheWindowsFolderAndIsSetOthersSaveNormally) {
  const fs::path dir = Scratch("wall");
  fs::create_directories(dir / "win");
  fs::create_directories(dir / "pics");
  plain_.WindowsDir = (dir / "win").string();
  // Windows names, with a backslash before the file name, opened as the system would.
  auto onDisk = [](std::string n) {
    for (char& c : n)
      if (c == '\\') c = '/';
    return n;
  };
  SetSaveStreamFactory([&](const std::string& n) { return CreateFileStream(onDisk(n)); });
  std::vector<std::string> set;
  SetWallpaperSetter([&](const std::string& f) {
    set.push_back(f);
    return true;
  });
  auto id = Decoded(pictest::Pattern(20, 10, 8), (dir / "pics" / "sky.gif").string());
  TSaveOptions o = Options(sfBMP, 256, 20, 10);
  o.Wallpaper = 1;
  tSaveResult r = SaveConvertedPicture(*id, o, {}, scWhole, {});
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.FileName, (dir / "win").string() + "\\sky.bmp");
  EXPECT_TRUE(fs::exists(onDisk(r.FileName)));
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0], r.FileName);
  // Saved again: the wallpaper file is replaced, not numbered.
  r = SaveConvertedPicture(*id, o, {}, scWhole, {});
  EXPECT_EQ(r.FileName, (dir / "win").string() + "\\sky.bmp");
  // Another format ignores the flag.
  o.Format = sfPNG;
  r = SaveConvertedPicture(*id, o, {}, scWhole, {});
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.FileName, (dir / "pics" / "sky.png").string());
  EXPECT_EQ(set.size(), 2u);
  // A system that refuses the wallpaper is reported.
  SetWallpaperSetter([](const std::string&) { return false; });
  o.Format = sfBMP;
  EXPECT_FALSE(SaveConvertedPicture(*id, o, {}, scWhole, {}).Ok);
  SetWallpaperSetter(nullptr);
  SetSaveStreamFactory(nullptr);
}

// A BMP in the Windows folder saved as wallpaper would become its own wallpaper copy: however
// its name is spelled, the save is refused, the picture's file stays as it was and the desktop
// is not touched. A picture of another kind there makes a wallpaper file of its own.
TEST_F(SaveWallpaper, NeverReplacesThePictureItIsMadeFrom) {
  const fs::path dir = Scratch("wall_own");
  const std::string win = dir.string() + "/win";
  fs::create_directories(win);
  fs::create_directories(dir / "win" / "sub");
  plain_.WindowsDir = win;
  testsupport::WriteFile(dir / "win" / "mine.bmp", {'m', 'i', 'n', 'e'});
  SetSaveStreamFactory([](std::string n) {
    std::replace(n.begin(), n.end(), '\\', '/');
    return CreateFileStream(n);
  });
  int set = 0;
  SetWallpaperSetter([&](const std::string&) { return ++set, true; });
  TSaveOptions o = Options(sfBMP, 8, 20, 10);
  o.Wallpaper = 1;
  const struct {
    std::string file;
    bool refused;
  } cases[] = {
      {win + "/mine.bmp", true},   {win + "\\MINE.BMP", true}, {win + "/sub/../Mine.Bmp", true},
      {win + "/./mine.bmp", true}, {win + "/mine.gif", false}, {win + "/sub/mine.bmp", false},
  };
  for (const auto& c : cases) {
    auto id = Decoded(pictest::Pattern(20, 10, 24), c.file);
    const tSaveResult r = SaveConvertedPicture(*id, o, {}, scWhole, {});
    EXPECT_EQ(r.Ok, !c.refused) << c.file << ": " << r.Error;
    if (c.refused) {
      EXPECT_NE(r.Error.find("the picture's own file"), std::string::npos) << r.Error;
      EXPECT_EQ(testsupport::ReadFile(dir / "win" / "mine.bmp"),
                (std::vector<uint8_t>{'m', 'i', 'n', 'e'}))
          << c.file;
    }
    // Put back for the next case.
    testsupport::WriteFile(dir / "win" / "mine.bmp", {'m', 'i', 'n', 'e'});
  }
  EXPECT_EQ(set, 2);
  SetWallpaperSetter(nullptr);
  SetSaveStreamFactory(nullptr);
}

TEST(SavePicture, GalleryJpegIsColourAtTheGivenSize) {
  if (!testsupport::HaveTools()) GTEST_SKIP();
  const fs::path dir = Scratch("gallery");
  auto id = Decoded(Photo(80, 60));
  tSaveResult r = SaveGalleryJpeg(*id, 40, 30, (dir / "t.jpg").string(), 80);
  ASSERT_TRUE(r.Ok) << r.Error;
  std::vector<uint8_t> out;
  ASSERT_EQ(testsupport::Run(
                "identify -format '%w %h %[colorspace]' '" + (dir / "t.jpg").string() + "'", &out),
            0);
  EXPECT_EQ(std::string(out.begin(), out.end()), "40 30 sRGB");
}
}  // namespace
