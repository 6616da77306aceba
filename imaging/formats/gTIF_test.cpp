/*
 * Checks the TIFF reader and its fax codec against reference tools (tifftopnm, PIL, tiffcp,
 * pamtotiff, fax2tiff), skipping those tests when the tools are missing. Files the reader refuses
 * must end with the expected error and no picture. Hand-made pages built with MakePage and
 * BuildTiff, and decoded with DecodeBytes, pin down tag reading in both byte orders, predictors,
 * CMYK, PackBits, strip limits, IFD chains, hostile sizes and info lines. Every test registers all
 * formats first and unregisters them afterwards.
 */
#include "imaging/formats/gTIF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "imaging/formats/gTIFTestUtil.h"
#include "imaging/formats/uCCITT.h"
#include "tests/DiffDecode.h"
#include "tests/TestSupport.h"

namespace {

using testsupport::RgbImage;
using testsupport::tReference;
using namespace tifftest;

// A missing file fails the expectation but still returns the path, so the test goes on and reports
// which file it was.
std::filesystem::path TiffFile(const std::string& name) {
  auto path = testsupport::TestData("tiff") / name;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return path;
}

// Info lines must match exactly, including their leading one-letter prefix.
bool HasLine(const tGraphicID& id, const std::string& line) {
  return std::find(id.Info.begin(), id.Info.end(), line) != id.Info.end();
}

// Decodes with ours and with tifftopnm; empty when the pictures are the same.
std::string CompareWithTifftopnm(const std::filesystem::path& file, int image = 1) {
  // Returns the first problem found, in order: not identified, a decode error, no reference, then
  // any pixel difference.
  testsupport::tOurDecode ours = testsupport::DecodeOurs(file, image);
  if (!ours.identified) return "not identified";
  if (ours.errorCode) return "error " + std::to_string(ours.errorCode);
  RgbImage ref;
  if (!testsupport::DecodeReference(tReference::Netpbm, file, ref, "tifftopnm"))
    return "no reference";
  return testsupport::ComparePixels(ours.image, ref);
}

class TiffTest : public testing::Test {
 protected:
  void SetUp() override { RegisterAllFormats(); }
  void TearDown() override { UnregisterAllFormats(); }
};

TEST_F(TiffTest, TestDataAgainstTifftopnm) {
  if (!testsupport::HaveTools()) GTEST_SKIP() << "no reference tools";
  // Each name is reported on its own, so one bad file does not hide the others.
  for (const char* name : {"blue-purple-pink.lzwcompressed.tiff", "bw-gopher_ccittGroup3.tiff",
                           "bw-gopher_ccittGroup4.tiff", "bw-packbits.tiff", "bw-uncompressed.tiff",
                           "turquoise.tif", "video-001-gray.tiff", "video-001-uncompressed.tiff"})
    EXPECT_EQ(CompareWithTifftopnm(TiffFile(name)), "") << name;
}

TEST_F(TiffTest, RgbaDropsAlphaAsPilDoes) {
  // tifftopnm and tiff2rgba blend unassociated alpha into the colours; the fourth sample is
  // dropped here, as PIL's RGB conversion does.
  if (!testsupport::HaveTools()) GTEST_SKIP() << "no reference tools";
  // Both files have four samples a pixel; the fourth must be dropped and the rest must match PIL's
  // RGB.
  for (const char* name : {"no_compress.tiff", "no_rps.tiff"}) {
    auto ours = testsupport::DecodeOurs(TiffFile(name));
    RgbImage ref;
    ASSERT_TRUE(testsupport::DecodeReference(tReference::Pil, TiffFile(name), ref)) << name;
    EXPECT_EQ(ours.errorCode, 0) << name;
    EXPECT_EQ(testsupport::ComparePixels(ours.image, ref), "") << name;
  }
}

TEST_F(TiffTest, TestDataThatIsRefused) {
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"bw-deflate.tiff", errUnknownCompression},
               {"video-001.tiff", errUnknownCompression},
               {"video-001-paletted.tiff", errUnknownCompression},
               {"video-001-strip-64.tiff", errUnknownCompression},
               {"video-001-16bit.tiff", errInvalidImage},
               {"video-001-gray-16bit.tiff", errInvalidImage}};
  for (const Case& c : cases) {
    auto ours = testsupport::DecodeOurs(TiffFile(c.name));
    EXPECT_TRUE(ours.identified) << c.name;
    EXPECT_EQ(ours.errorCode, c.error) << c.name;
    // An error before the first row means no picture is delivered at all.
    EXPECT_EQ(ours.imageCount, 0) << c.name;  // refused before a row: no picture
  }
}

// A JPEG-compressed page (what scanners and ImageMagick's -compress JPEG write) is refused before
// its first row: its error and no picture, never a blank one. In YCbCr (tiffcp's default) the
// colour model is refused first, in RGB the compression.
TEST_F(TiffTest, JpegCompressedPageIsRefusedWithoutAPicture) {
  if (!testsupport::HaveTool("tiffcp")) GTEST_SKIP() << "no tiffcp";
  // Each case writes the same scratch file anew before decoding it.
  const auto dir = testsupport::ScratchDir("tiff_jpeg");
  const struct {
    const char* codec;
    int error;
  } cases[] = {{"jpeg", errUnsupportedColorSpace}, {"jpeg:r", errUnknownCompression}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codec);
    const std::string file = (dir / "jpeg.tiff").string();
    ASSERT_EQ(testsupport::Run(std::string("tiffcp -c ") + c.codec + " -r 16 " +
                               TiffFile("video-001-uncompressed.tiff").string() + " " + file),
              0);
    auto ours = testsupport::DecodeOurs(file);
    EXPECT_TRUE(ours.identified);
    EXPECT_EQ(ours.errorCode, c.error);
    EXPECT_EQ(ours.imageCount, 0);
  }
}

TEST_F(TiffTest, TiledFileIsRefusedWithItsReason) {
  // Tiles are not read: the page ends with an error that says so, never as a blank picture
  // (no row was drawn, so no image is delivered).
  auto ours = testsupport::DecodeOurs(TiffFile("video-001-tile-64x64.tiff"));
  ASSERT_TRUE(ours.identified);
  EXPECT_EQ(ours.errorCode, errInvalidImage);
  EXPECT_EQ(ours.imageCount, 0);
  // The leading "k" is the info line's one-letter prefix.
  EXPECT_NE(std::find(ours.info.begin(), ours.info.end(), "kTiled TIFF images are not supported"),
            ours.info.end());
}

TEST_F(TiffTest, GeneratedFilesAgainstTifftopnm) {
  if (!testsupport::HaveTools() || !testsupport::HaveTool("tiffcp") ||
      !testsupport::HaveTool("pamtotiff"))
    GTEST_SKIP() << "no reference tools";
  auto dir = testsupport::ScratchDir("tiff_generated");
  const std::string rgb = TiffFile("video-001-uncompressed.tiff").string();
  const std::string gray = TiffFile("video-001-gray.tiff").string();
  const std::string bw = TiffFile("bw-uncompressed.tiff").string();
  const std::string pal = TiffFile("turquoise.tif").string();
  // The bitmap is enlarged sevenfold, to 153 pixels wide in the fax test below, as a source for
  // pamtotiff and pbmtog3.
  ASSERT_EQ(testsupport::Run("tifftopnm " + bw + " 2>/dev/null | pamenlarge 7 > " +
                             (dir / "bw.pbm").string()),
            0);
  std::vector<std::string> commands;
  int n = 0;
  // Files are named g0, g1, ... in the order the commands are pushed, so index i at the check
  // below names the file of commands[i].
  auto file = [&] { return (dir / ("g" + std::to_string(n++) + ".tif")).string(); };
  // Every compression with every source, in both byte orders; -B writes big-endian files.
  for (const char* c : {"none", "lzw", "packbits"})
    for (const std::string& src : {rgb, gray, bw, pal})
      for (const char* order : {"", "-B "}) {
        commands.push_back(std::string("tiffcp ") + order + "-c " + c + " " + src + " " + file());
      }
  for (const std::string& src : {rgb, gray})
    for (const char* order : {"", "-B "})
      commands.push_back(std::string("tiffcp ") + order + "-c lzw:2 " + src + " " + file());
  // Each fax coding with each fill order, and big-endian with 13 rows per strip.
  for (const char* c : {"g3", "g3:2d", "g3:2d:fill", "g3:fill", "g4"})
    for (const char* extra : {"", "-f lsb2msb ", "-B -r 13 ", "-f msb2lsb "})
      commands.push_back(std::string("tiffcp ") + extra + "-c " + c + " " + bw + " " + file());
  const std::string pbm = (dir / "bw.pbm").string();
  for (const char* o : {"-g3", "-g3 -2d", "-g3 -2d -fill", "-g4", "-g4 -miniswhite",
                        "-g4 -minisblack", "-g4 -lsb2msb", "-minisblack", "-miniswhite -packbits"})
    commands.push_back(std::string("pamtotiff ") + o + " " + pbm + " > " + file() + " 2>/dev/null");
  commands.push_back("tifftopnm " + rgb + " 2>/dev/null | pamtotiff -lzw -predictor=2 > " + file() +
                     " 2>/dev/null");
  const std::string raw = (dir / "bw.g3").string();
  commands.push_back("pbmtog3 " + pbm + " > " + raw + " 2>/dev/null && fax2tiff -o " + file() +
                     " " + raw + " >/dev/null 2>&1");
  commands.push_back("fax2tiff -4 -r 50 -o " + file() + " " + raw + " >/dev/null 2>&1");
  commands.push_back("fax2tiff -5 -p -m -o " + file() + " " + raw + " >/dev/null 2>&1");
  for (size_t i = 0; i < commands.size(); ++i) {
    ASSERT_EQ(testsupport::Run(commands[i]), 0) << commands[i];
    EXPECT_EQ(CompareWithTifftopnm(dir / ("g" + std::to_string(i) + ".tif")), "") << commands[i];
  }
}

TEST_F(TiffTest, RawFaxStreamsDecodeLikeFax2tiff) {
  if (!testsupport::HaveTools() || !testsupport::HaveTool("fax2tiff"))
    GTEST_SKIP() << "no reference tools";
  auto dir = testsupport::ScratchDir("tiff_rawfax");
  for (const char* kind : {"3", "4"}) {
    auto raw = TiffFile(std::string("bw-gopher.ccitt_group") + kind);
    auto out = dir / (std::string("g") + kind + ".tif");
    ASSERT_EQ(testsupport::Run(std::string("fax2tiff -M -X 153 -") + kind + " -o " + out.string() +
                               " " + raw.string() + " >/dev/null 2>&1"),
              0);
    RgbImage ref;
    ASSERT_TRUE(testsupport::DecodeReference(tReference::Netpbm, out, ref, "tifftopnm"));
    // The same stream straight through the fax codec, 55 rows (the gopher's height).
    std::vector<uint8_t> bytes = testsupport::ReadFile(raw);
    tBuffStream stream("raw", std::make_unique<TMemoryStream>(bytes), false);
    tFaxParams params;
    // The digit names the coding: '3' gives compression 3 and '4' gives 4.
    params.Compression = static_cast<uint16_t>(*kind - '0');
    params.ImageWidth = 153;
    auto codec = FaxCreate(params);
    int rows = 0;
    bool same = true;
    EXPECT_EQ(FaxDecodeStrip(*codec, static_cast<int32_t>(bytes.size()), stream,
                             [&](const uint8_t* row) {
                               for (int x = 0; x < 153 && rows < ref.height; ++x) {
                                 // Bits are read high bit first. A set bit counts as white and
                                 // must meet reference sample 1.
                                 bool white = (row[x >> 3] >> (7 - (x & 7))) & 1;
                                 same &= ref.samples[size_t(rows) * 153 + x] == (white ? 1 : 0);
                               }
                               // Returning true after row 55 tells the codec to stop.
                               return ++rows == 55;
                             }),
              0)
        << kind;
    EXPECT_EQ(rows, 55) << kind;
    EXPECT_TRUE(same) << kind;
  }
}

TEST_F(TiffTest, PagesOneAfterAnotherWithPauses) {
  if (!testsupport::HaveTools() || !testsupport::HaveTool("tiffcp"))
    GTEST_SKIP() << "no reference tools";
  auto dir = testsupport::ScratchDir("tiff_pages");
  std::vector<std::string> parts = {"-c g4 " + TiffFile("bw-uncompressed.tiff").string(),
                                    "-c lzw " + TiffFile("turquoise.tif").string(),
                                    "-c packbits " + TiffFile("video-001-gray.tiff").string(),
                                    "-c lzw:2 " + TiffFile("video-001-uncompressed.tiff").string()};
  std::string all;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string p = (dir / ("p" + std::to_string(i) + ".tif")).string();
    ASSERT_EQ(testsupport::Run("tiffcp " + parts[i] + " " + p), 0);
    all += " " + p;
  }
  auto multi = dir / "multi.tif";
  ASSERT_EQ(testsupport::Run("tiffcp" + all + " " + multi.string()), 0);
  tDecoded d = DecodeBytes(testsupport::ReadFile(multi));
  ASSERT_TRUE(d.Id);
  EXPECT_EQ(d.Id->ErrorCode, 0);
  // Four pages with a pause between each pair, so three pauses.
  EXPECT_EQ(d.Images, 4);
  EXPECT_EQ(d.Pauses, 3);
  EXPECT_TRUE(HasLine(*d.Id, "b4 images"));
  for (int page = 1; page <= 4; ++page) {
    auto ours = testsupport::DecodeOurs(multi, page);
    auto single = dir / ("p" + std::to_string(page - 1) + ".tif");
    RgbImage ref;
    ASSERT_TRUE(testsupport::DecodeReference(tReference::Netpbm, single, ref, "tifftopnm"));
    // Each page is a picture of its own size.
    EXPECT_EQ(ours.image.width, ref.width) << page;
    EXPECT_EQ(ours.image.height, ref.height) << page;
    // Each page is compared only over the reference's rows and columns.
    RgbImage crop = testsupport::CropRows(ours.image, 0, ref.height);
    RgbImage left = crop;
    left.width = ref.width;
    left.samples.clear();
    for (int y = 0; y < ref.height; ++y)
      left.samples.insert(left.samples.end(), crop.samples.begin() + size_t(y) * crop.width * 3,
                          crop.samples.begin() + (size_t(y) * crop.width + ref.width) * 3);
    EXPECT_EQ(testsupport::ComparePixels(left, ref), "") << page;
  }
}

TEST_F(TiffTest, OrientationFlipsRowsOnlyFor3And4) {
  if (!testsupport::HaveTools() || !testsupport::HaveTool("tiffset"))
    GTEST_SKIP() << "no reference tools";
  auto dir = testsupport::ScratchDir("tiff_orientation");
  const std::string bw = TiffFile("bw-uncompressed.tiff").string();
  const std::string rgb = TiffFile("blue-purple-pink.lzwcompressed.tiff").string();
  int n = 0;
  for (const std::string& src : {std::string("-c g4 ") + bw, std::string("-c none ") + bw, rgb}) {
    for (int orientation : {1, 2, 3, 4, 5, 7, 8}) {
      auto f = dir / ("o" + std::to_string(n++) + ".tif");
      ASSERT_EQ(testsupport::Run("tiffcp " + src + " " + f.string() + " && tiffset -s 274 " +
                                 std::to_string(orientation) + " " + f.string()),
                0);
      auto ours = testsupport::DecodeOurs(f);
      RgbImage raw;
      // The stored rows as they are, turned upside down for orientations 3 and 4 (the mirror
      // and transposition of the others are not applied).
      const char* flip = orientation == 3 || orientation == 4 ? " | pamflip -tb" : "";
      std::vector<uint8_t> out;
      ASSERT_EQ(
          testsupport::Run("tifftopnm -orientraw " + f.string() + " 2>/dev/null" + flip, &out), 0);
      ASSERT_TRUE(testsupport::ParseNetpbm(out, raw));
      EXPECT_EQ(testsupport::ComparePixels(ours.image, raw), "") << src << " " << orientation;
    }
  }
}

// Hand-made pages: the recipe is the fixture.

std::vector<uint8_t> Gray8(int width, int height) {
  // Pixel (x, y) is x * 16 + y: for example, (3, 1) is 49.
  std::vector<uint8_t> v;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) v.push_back(static_cast<uint8_t>(x * 16 + y));
  return v;
}

TEST_F(TiffTest, BothByteOrdersReadTheSameTags) {
  for (bool motorola : {false, true}) {
    tPage page = MakePage(4, 2, {8}, 1);
    // One row per strip, so the page is read from two strips.
    page.Tags.push_back({278, 3, {1}});  // a SHORT left-justified in MM files
    page.Strips = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    tDecoded d = DecodeBytes(BuildTiff({page}, motorola));
    ASSERT_TRUE(d.Id) << motorola;
    EXPECT_EQ(d.Id->ErrorCode, 0);
    EXPECT_EQ(d.Id->Width, 4);
    EXPECT_EQ(d.Id->Height, 2);
    EXPECT_EQ(d.Id->SubType, motorola ? "Order MM Compression none" : "Order II Compression none");
    // The last pixel of row 1 comes from the second strip; the first of row 0 from the first.
    EXPECT_EQ(d.Id->Bitmap->ScanLine(1)[3], 8);
    EXPECT_EQ(d.Id->Bitmap->GetRGBLine(0)[0], 1);
  }
}

TEST_F(TiffTest, PhotometricZeroIsInvertedGrey) {
  tPage page = MakePage(2, 1, {8}, 0);
  // With photometric 0, stored 0 shows as white (255) and 255 as black.
  page.Strips = {{0, 255}};
  tDecoded d = DecodeBytes(BuildTiff({page}));
  ASSERT_TRUE(d.Id);
  const uint8_t* rgb = d.Id->Bitmap->GetRGBLine(0);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[3], 0);
}

TEST_F(TiffTest, SampleListsAndColourModels) {
  struct Case {
    std::vector<uint32_t> bits;
    int photometric;
    int identBits;  // after identification
    int error;      // after loading
  } cases[] = {
      {{8, 8, 8}, 2, 24, 0},
      {{16, 16, 16}, 2, 24, errInvalidImage},
      {{8, 8, 8, 8}, 2, 24, 0},
      {{16}, 1, 24, errInvalidImage},
      {{3}, 1, 3, errInvalidImage},
      {{8, 8}, 1, 24, errInvalidImage},
      {{8}, 2, 8, errInvalidImage},
      {{8, 8, 8}, 6, 24, errUnsupportedColorSpace},
      {{8, 8, 8}, 8, 24, errUnsupportedColorSpace},
      {{8, 8, 8}, 5, 24, errInvalidImage},
  };
  for (const Case& c : cases) {
    tPage page = MakePage(2, 1, c.bits, c.photometric);
    // Sixty-four bytes of 1 are more than any case's row needs, so only the bits and colour model
    // decide the result.
    page.Strips = {std::vector<uint8_t>(64, 1)};
    tDecoded d = DecodeBytes(BuildTiff({page}));
    ASSERT_TRUE(d.Id) << c.bits.size();
    // The bits after identification and the error after loading are checked separately: several
    // cases pass identification and fail only when loaded.
    EXPECT_EQ(d.Id->BitsPerPixel, c.identBits) << c.bits[0] << " x" << c.bits.size();
    EXPECT_EQ(d.Id->ErrorCode, c.error)
        << c.bits[0] << " x" << c.bits.size() << " " << c.photometric;
  }
}

TEST_F(TiffTest, CmykAndPredictor) {
  tPage page = MakePage(2, 1, {8, 8, 8, 8}, 5);
  // Pixel 0 is all black ink and shows black. Pixel 1 is full cyan and shows blue and green at
  // 255, red at 0, in blue-green-red order.
  page.Strips = {{0, 0, 0, 255, 255, 0, 0, 0}};
  tDecoded d = DecodeBytes(BuildTiff({page}));
  ASSERT_TRUE(d.Id);
  EXPECT_EQ(d.Id->SubType, "Order II Compression none CMYK");
  const uint8_t* bgr = d.Id->Bitmap->ScanLine(0);
  EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 6), (std::vector<uint8_t>{0, 0, 0, 255, 255, 0}));

  tPage pred = MakePage(3, 1, {8}, 1);
  pred.Tags.push_back({317, 3, {2}});
  pred.Strips = {{10, 5, 250}};
  d = DecodeBytes(BuildTiff({pred}));
  ASSERT_TRUE(d.Id);
  const uint8_t* row = d.Id->Bitmap->ScanLine(0);
  // 10, 10+5, then 15+250 wrapped to 9.
  EXPECT_EQ(std::vector<uint8_t>(row, row + 3), (std::vector<uint8_t>{10, 15, 9}));
}

TEST_F(TiffTest, PackBitsRowsAndTheNoOperation) {
  tPage page = MakePage(6, 2, {8}, 1, 32773);
  // Row 0: copy 2, no-op, repeat 4. Row 1: a copy of 8 cut at the row's end (2 dropped).
  page.Strips = {{1, 7, 8, 0x80, 0xFD, 9, 7, 1, 2, 3, 4, 5, 6, 7, 8}};
  tDecoded d = DecodeBytes(BuildTiff({page}));
  ASSERT_TRUE(d.Id);
  EXPECT_EQ(d.Id->ErrorCode, 0);
  const uint8_t* r0 = d.Id->Bitmap->ScanLine(0);
  const uint8_t* r1 = d.Id->Bitmap->ScanLine(1);
  EXPECT_EQ(std::vector<uint8_t>(r0, r0 + 6), (std::vector<uint8_t>{7, 8, 9, 9, 9, 9}));
  EXPECT_EQ(std::vector<uint8_t>(r1, r1 + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

// Without StripByteCounts, the strip runs to the file's end and still gives both rows.
TEST_F(TiffTest, MissingByteCountsWarnAndReadToTheEnd) {
  tPage page = MakePage(4, 2, {8}, 1);
  page.Strips = {Gray8(4, 2)};
  page.ByteCounts = false;
  tDecoded d = DecodeBytes(BuildTiff({page}));
  ASSERT_TRUE(d.Id);
  EXPECT_EQ(d.Id->ErrorCode, 0);
  EXPECT_TRUE(HasLine(
      *d.Id, "bRequired \"StripByteCounts\" tag (279) is missing! Attempting to continue."));
  EXPECT_EQ(d.Id->Bitmap->ScanLine(1)[3], 3 * 16 + 1);
}

// Four one-row strips for a two-row page: only the first two are drawn. With orientation 4 the
// rows go upwards, so the first strip lands on row 1.
TEST_F(TiffTest, StripsPastTheLastRowAreNotDrawn) {
  for (int orientation : {1, 4}) {
    tPage page = MakePage(4, 2, {8}, 1);
    page.Tags.push_back({274, 3, {static_cast<uint32_t>(orientation)}});
    page.Tags.push_back({278, 3, {1}});
    page.Strips = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
    tDecoded d = DecodeBytes(BuildTiff({page}));
    ASSERT_TRUE(d.Id);
    EXPECT_EQ(d.Id->ErrorCode, 0);
    const tMemBmp& pic = *d.Id->Bitmap;
    EXPECT_EQ(pic.ScanLine(0)[0], orientation == 1 ? 1 : 2) << orientation;
    EXPECT_EQ(pic.ScanLine(1)[0], orientation == 1 ? 2 : 1) << orientation;
  }
}

TEST_F(TiffTest, LoopingChainEndsAtAPageAlreadySeen) {
  tPage a = MakePage(2, 1, {8}, 1), b = MakePage(2, 1, {8}, 1);
  a.Strips = {{1, 1}};
  b.Strips = {{2, 2}};
  // The chain links back either to the first page or to the second; both ways give two pages and
  // one pause.
  for (int loopTo : {0, 1}) {
    tDecoded d = DecodeBytes(BuildTiff({a, b}, false, loopTo), 1000);
    ASSERT_TRUE(d.Id);
    EXPECT_EQ(d.Images, 2) << loopTo;
    EXPECT_EQ(d.Pauses, 1) << loopTo;
    EXPECT_EQ(d.Id->Stream, nullptr) << loopTo;
  }
}

TEST_F(TiffTest, HostileSizesAndCounts) {
  // Too large for the picture limits: identified, refused as an invalid image.
  tPage wide = MakePage(30001, 1, {8}, 1);
  wide.Strips = {{0}};
  tDecoded d = DecodeBytes(BuildTiff({wide}));
  ASSERT_TRUE(d.Id);
  EXPECT_EQ(d.Id->ErrorCode, errInvalidImage);
  tPage rgb = MakePage(10001, 1, {8, 8, 8}, 2);
  rgb.Strips = {{0}};
  d = DecodeBytes(BuildTiff({rgb}));
  ASSERT_TRUE(d.Id);
  EXPECT_EQ(d.Id->ErrorCode, errInvalidImage);

  // A strip count far beyond what the file holds: read as far as the file goes.
  tPage many = MakePage(4, 2, {8}, 1);
  many.Strips = {Gray8(4, 2)};
  std::vector<uint8_t> bytes = BuildTiff({many});
  // Walks the 12-byte IFD entries from the first one and finds tag 273 by its little-endian bytes
  // 0x11, 0x01.
  for (size_t i = 8 + 2; i + 12 <= bytes.size(); i += 12) {
    if (bytes[i] == 273 - 256 && bytes[i + 1] == 1) {
      // The strip count becomes 0x7FFFFFFF.
      bytes[i + 4] = bytes[i + 5] = bytes[i + 6] = 0xFF;
      bytes[i + 7] = 0x7F;
      bytes[i + 8] = 8;  // the offsets start at the header
    }
  }
  d = DecodeBytes(bytes);
  ASSERT_TRUE(d.Id);
  // The file ends before a row could be read: an error and no picture.
  EXPECT_EQ(d.Id->ErrorCode, errEndOfFile);
  EXPECT_EQ(d.Images, 0);
}

TEST_F(TiffTest, PageWithoutStripsIsRefused) {
  tPage page = MakePage(4, 2, {8}, 1);  // no strips: an empty offset list
  tDecoded d = DecodeBytes(BuildTiff({page}));
  ASSERT_TRUE(d.Id);
  EXPECT_EQ(d.Id->ErrorCode, errInvalidImage);
  EXPECT_TRUE(HasLine(*d.Id, "kNo image data: the strip offsets are missing"));
  EXPECT_EQ(d.Images, 0);
}

TEST_F(TiffTest, ShortIfdIsEndOfFile) {
  tPage page = MakePage(4, 2, {8}, 1);
  page.Strips = {Gray8(4, 2)};
  std::vector<uint8_t> bytes = BuildTiff({page});
  // Claim more entries than the file holds.
  bytes[8] = 200;
  bytes.resize(8 + 2 + 12 * 7);
  tDecoded d = DecodeBytes(bytes);
  ASSERT_TRUE(d.Id);
  EXPECT_EQ(d.Id->ErrorCode, errEndOfFile);
}

TEST_F(TiffTest, InfoLinesDumpTheTags) {
  tPage page = MakePage(4, 2, {8, 8, 8}, 2, 5);
  page.Tags.push_back({317, 3, {2}});
  page.Tags.push_back({270, 2, {'h', 'i', 0}});
  page.Tags.push_back({282, 5, {300, 2}});
  page.Strips = {{0x80, 0x40, 0x40}};  // clear, end
  tDecoded d = DecodeBytes(BuildTiff({page}));
  ASSERT_TRUE(d.Id);
  const tGraphicID& id = *d.Id;
  EXPECT_EQ(id.SubType, "Order II Compression LZW+");
  // The last argument prints the third info line when the check fails.
  EXPECT_TRUE(HasLine(id, "gIFD at 8, 11 entries")) << id.Info[2];
  EXPECT_TRUE(HasLine(id, "gTag 256 (ImageWidth)            type 4 (long)     count=  1 value=4"));
  const std::string eight = "            8=00000008h ";
  EXPECT_TRUE(HasLine(id, "g   " + eight + eight + eight));
  EXPECT_TRUE(HasLine(id, "g        300/2"));
  EXPECT_TRUE(HasLine(id, "rhi"));
  EXPECT_TRUE(HasLine(id, "bImage  1: 4x2x16m"));
}

}  // namespace

TEST_F(TiffTest, EachPageIsAPictureOfItsOwn) {
  // A 4 x 2 page, then a smaller one, or one of the same size cut after its first row: the
  // second page has its own size and nothing of the first shows through.
  tPage big = MakePage(4, 2, {8}, 1);
  big.Strips = {std::vector<uint8_t>(8, 200)};
  tPage small = MakePage(2, 1, {8}, 1);
  // The second page is smaller than the first, so a wrong size or leftover pixels from the first
  // page would show.
  small.Strips = {{7, 9}};
  tPage cut = MakePage(4, 2, {8}, 1);
  // Four bytes for a page of 4 x 2 eight-bit pixels: one row's worth.
  cut.Strips = {{1, 2, 3, 4}};
  tDecoded first = DecodeBytes(BuildTiff({big, small}), 0);
  ASSERT_TRUE(first.Id);
  EXPECT_EQ(first.Images, 1);
  EXPECT_EQ(first.Id->Bitmap->Width(), 4);
  tDecoded second = DecodeBytes(BuildTiff({big, small}), 1);
  ASSERT_TRUE(second.Id);
  EXPECT_EQ(second.Images, 2);
  EXPECT_EQ(second.Id->ErrorCode, 0);
  EXPECT_EQ(second.Id->Bitmap->Width(), 2);
  EXPECT_EQ(second.Id->Bitmap->Height(), 1);
  EXPECT_EQ(second.Id->Width, 2);
  EXPECT_EQ(second.Id->Height, 1);
  EXPECT_EQ(second.Id->DisplayWidth, 2);
  EXPECT_EQ(second.Id->InfoHeadline().rfind(second.Id->SizeText(), 0), 0u);
  EXPECT_EQ(second.Id->Bitmap->ScanLine(0)[0], 7);
  EXPECT_EQ(second.Id->Bitmap->ScanLine(0)[1], 9);
  tDecoded partly = DecodeBytes(BuildTiff({big, cut}), 1);
  ASSERT_TRUE(partly.Id);
  EXPECT_NE(partly.Id->ErrorCode, 0);
  EXPECT_EQ(partly.Images, 2);  // a row was drawn: the page is delivered with its error
  const uint8_t firstRow[4] = {1, 2, 3, 4}, rest[4] = {0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(partly.Id->Bitmap->ScanLine(0), firstRow, 4), 0);
  // The row the strip did not reach stays zero, not the first page's 200.
  EXPECT_EQ(std::memcmp(partly.Id->Bitmap->ScanLine(1), rest, 4), 0);
}
