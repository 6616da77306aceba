/*
 * Tests the batch size rule on its own and the batch run against real files, which ImageMagick
 * both creates and reads back. Each fixture test registers every picture format in SetUp and
 * removes them in TearDown. Each test drives a run by calling Step until it returns false, then
 * checks the counts, the failure lines, the output files and their pixels. Tests that need the
 * tools skip when HaveTools reports that ImageMagick is missing.
 */
#include "shell/uBatchConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "foundation/uFiles.h"
#include "imaging/PictureTestUtil.h"
#include "tests/TestSupport.h"
#include "viewers/picture/uSavePicture.h"

namespace fs = std::filesystem;

// Each case gives the rule, the picture size, the batch size and the expected output. Traced
// examples: shrink larger fits 600x960 into 640x480 by the height ratio 480/960, which gives
// 300x480. Rescale all fits 200x400 by 480/400, which gives 240x480. A picture already 640 wide
// under rescale all keeps 640x200.
TEST(BatchConvertSize, Rule) {
  struct Case {
    const char* what;
    int rule, w, h, bw, bh;
    int outW, outH;
  };
  const Case cases[] = {
      {"original size never changes", bsOriginalSize, 4000, 3000, 640, 480, 4000, 3000},
      {"shrink larger shrinks", bsShrinkLarger, 1280, 960, 640, 480, 640, 480},
      {"shrink larger: one side too tall", bsShrinkLarger, 600, 960, 640, 480, 300, 480},
      {"shrink larger never enlarges", bsShrinkLarger, 320, 240, 640, 480, 320, 240},
      {"rescale all enlarges", bsRescaleAll, 320, 240, 640, 480, 640, 480},
      {"rescale all: batch width already", bsRescaleAll, 640, 200, 640, 480, 640, 200},
      {"rescale all: batch height already", bsRescaleAll, 100, 480, 640, 480, 100, 480},
      {"rescale all keeps proportions", bsRescaleAll, 200, 400, 640, 480, 240, 480},
  };
  for (const Case& c : cases) {
    // Fresh options for each case, so only the size rule and the batch size differ from the
    // defaults.
    TSaveOptions o;
    o.BatchSize = c.rule;
    o.BatchWidth = c.bw;
    o.BatchHeight = c.bh;
    int w = 0, h = 0;
    BatchOutputSize(o, c.w, c.h, w, h);
    EXPECT_EQ(w, c.outW) << c.what;
    EXPECT_EQ(h, c.outH) << c.what;
  }
}

namespace {

class BatchConvertTest : public testsupport::tPlainPlatformTest {
 protected:
  void SetUp() override {
    tPlainPlatformTest::SetUp();
    // Registered in SetUp so that decoding and saving find every format; TearDown unregisters them
    // before the base class tears down, the reverse of this order.
    RegisterAllFormats();
  }
  void TearDown() override {
    UnregisterAllFormats();
    tPlainPlatformTest::TearDown();
  }
  static std::string Utf8(const fs::path& p) { return p.string(); }
  // Pixels as ImageMagick decodes them, turned upright (it keeps a bottom-up Targa's rows as
  // they are stored and only notes the orientation).
  static std::vector<uint8_t> Pixels(const fs::path& file) {
    std::vector<uint8_t> out;
    // ImageMagick writes raw 8-bit RGB bytes to its output, which is captured into out. Two
    // vectors are therefore equal only when the pictures have the same size and the same pixels.
    // The path is wrapped in single quotes for the shell.
    testsupport::Run("/usr/bin/convert '" + file.string() + "' -auto-orient -depth 8 rgb:-", &out);
    return out;
  }
};

}  // namespace

TEST_F(BatchConvertTest, MixedFolderToEachFormat) {
  if (!testsupport::HaveTools()) GTEST_SKIP() << "ImageMagick not available";
  const fs::path dir = testsupport::ScratchDir("batch_convert");
  // A 40x30 true-colour gradient BMP and a 17x9 checkerboard GIF reduced to two colours.
  ASSERT_EQ(testsupport::Run("cd '" + dir.string() +
                             "' && /usr/bin/convert -size 40x30 gradient:red-blue -type TrueColor"
                             " photo.bmp && /usr/bin/convert -size 17x9 pattern:checkerboard"
                             " -colors 2 small.gif"),
            0);
  // Not a picture, so the run counts it as skipped and writes nothing for it.
  testsupport::WriteFile(dir / "notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
  struct Case {
    int format;
    const char* ext;
    bool lossless;
  };
  const Case cases[] = {{sfGIF, ".gif", false}, {sfPCX, ".pcx", true}, {sfBMP, ".bmp", true},
                        {sfTGA, ".tga", true},  {sfTIF, ".tif", true}, {sfJPG, ".jpg", false},
                        {sfPNG, ".png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    TSaveOptions o;
    o.Format = c.format;
    o.Colors = 280;
    o.JpegQuality = 90;
    // Item 0 is the folder, with its trailing slash, and the names follow it. The comment text is
    // handed to the run with the options.
    tBatchConvertRun run({dir.string() + "/", "photo.bmp", "notes.txt", "small.gif"}, o, "batch note");
    while (run.Step()) {
    }
    EXPECT_EQ(run.Converted, 2) << run.ReportText();
    EXPECT_EQ(run.Skipped, 1);
    EXPECT_EQ(run.Failed, 0);
    // Outputs holds only converted files, in list order, so the skipped text file leaves the photo
    // at index 0 and the GIF at index 1.
    ASSERT_EQ(run.Outputs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const fs::path out = run.Outputs[i];
      const fs::path source = dir / (i == 0 ? "photo.bmp" : "small.gif");
      EXPECT_EQ(out.extension(), c.ext);
      // The output path must differ from its source even when the formats match, as for the GIF
      // converted to GIF.
      EXPECT_NE(out, source) << "nothing is overwritten";
      const std::vector<uint8_t> want = Pixels(source), got = Pixels(out);
      // Equal byte counts mean the output has the source's width and height. Pixel equality is
      // checked only for the lossless cases below.
      ASSERT_EQ(got.size(), want.size()) << out;
      // GIF keeps the two-colour picture exactly; the photo is reduced to 256 colours.
      if (c.lossless || (c.format == sfGIF && i == 1)) {
        EXPECT_EQ(got, want) << out;
      }
      // Removed, so that each format's pass starts with only the three source files in the folder.
      fs::remove(out);
    }
  }
  // No half-written files are left behind.
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().extension().string().find("part"), std::string::npos) << e.path();
}

// Two-colour pictures, a coloured table (also one of 256 entries) and black and white in either
// order, converted to every format in true colour and with two colours asked: ImageMagick reads
// back what it reads from each source, exactly where the format is lossless and closely for
// JPEG.
TEST_F(BatchConvertTest, TwoColourPicturesKeepTheirColours) {
  if (!testsupport::HaveTools()) GTEST_SKIP() << "ImageMagick not available";
  const fs::path dir = testsupport::ScratchDir("batch_convert_two_colour");
  // Writes every picture listed in kTwoColourPictures into the scratch folder.
  ASSERT_TRUE(pictest::MakeTwoColourPictures(dir));
  // Item 0 is the folder and the names follow in table order, so files[i + 1] is the source of
  // Outputs[i].
  std::vector<std::string> files = {dir.string() + "/"};
  for (const pictest::tTwoColourPicture& p : pictest::kTwoColourPictures) files.push_back(p.name);
  const int formats[] = {sfPNG, sfJPG, sfTIF, sfTGA, sfPCX, sfBMP, sfGIF};
  // The batch window saves through the save pipeline; the run's own default calls the writers.
  // Two colours, which the batch window's save dialog offers on every page but JPEG's, are the
  // pipeline's to keep.
  const struct {
    int colors;
    tBatchSaver saver;
    const char* what;
  } runs[] = {{280, BatchSaveThroughPipeline, "pipeline"},
              {280, BatchSaveWithWriters, "writers"},
              {2, BatchSaveThroughPipeline, "pipeline, two colours"}};
  for (int format : formats)
    for (const auto& [colors, saver, what] : runs) {
      // JPEG has no two-colour case, so it runs only the two true-colour runs.
      if (colors == 2 && format == sfJPG) continue;
      SCOPED_TRACE(testing::Message() << SaveExtension(format) << " " << what);
      TSaveOptions o;
      o.Format = format;
      o.Colors = colors;
      o.JpegQuality = 95;
      // The saver is passed explicitly, so each run compares the pipeline with the writers on the
      // same sources.
      tBatchConvertRun run(files, o, "", saver);
      while (run.Step()) {
      }
      const size_t count = std::size(pictest::kTwoColourPictures);
      EXPECT_EQ(run.Converted, int(count)) << run.ReportText();
      ASSERT_EQ(run.Outputs.size(), count);
      for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(files[i + 1]);
        // ImageMagick 6 reads every 1-bit PCX file as black and white, inverted; netpbm reads
        // its palette.
        std::vector<uint8_t> got;
        if (format == sfPCX)
          testsupport::Run(
              "pcxtoppm '" + run.Outputs[i] + "' | /usr/bin/convert ppm:- -depth 8 rgb:-", &got);
        else
          got = Pixels(run.Outputs[i]);
        const std::vector<uint8_t> want = Pixels(dir / files[i + 1]);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_FALSE(want.empty());
        // JPEG is compared by mean absolute difference per byte. For example, 1200 bytes differing
        // by 3000 in total give 2.5, which passes the limit of 3.0.
        if (format == sfJPG) {
          double error = 0;
          for (size_t k = 0; k < want.size(); ++k) error += std::abs(int(got[k]) - int(want[k]));
          EXPECT_LT(error / double(want.size()), 3.0);
        } else {
          EXPECT_EQ(got, want);
        }
        // Removed, so the next run's outputs are named just as this run's were.
        fs::remove(run.Outputs[i]);
      }
    }
}

// a.gif already exists, so the GIF output takes the numbered name "a (2).gif". ImageMagick's
// identify, with '%c', reads back the comment the run wrote into the file.
TEST_F(BatchConvertTest, GifToGifMakesANumberedCopyAndCarriesTheComment) {
  if (!testsupport::HaveTools()) GTEST_SKIP() << "ImageMagick not available";
  const fs::path dir = testsupport::ScratchDir("batch_convert_gif");
  ASSERT_EQ(testsupport::Run("/usr/bin/convert -size 8x8 xc:red '" + (dir / "a.gif").string() + "'"), 0);
  TSaveOptions o;
  o.Format = sfGIF;
  tBatchConvertRun run({dir.string() + "/", "a.gif"}, o, "made in a batch");
  // LastIndex is the number of names after the folder item, here one.
  EXPECT_EQ(run.LastIndex, 1);
  while (run.Step()) {
  }
  ASSERT_EQ(run.Outputs.size(), 1u);
  EXPECT_EQ(fs::path(run.Outputs[0]).filename(), "a (2).gif");
  std::vector<uint8_t> comment;
  testsupport::Run("/usr/bin/identify -format '%c' '" + run.Outputs[0] + "'", &comment);
  EXPECT_EQ(std::string(comment.begin(), comment.end()), "made in a batch");
}

TEST_F(BatchConvertTest, AFailingFileIsCountedAndTheRestDone) {
  if (!testsupport::HaveTools()) GTEST_SKIP() << "ImageMagick not available";
  const fs::path dir = testsupport::ScratchDir("batch_convert_fail");
  for (const char* name : {"1.bmp", "2.bmp", "3.bmp", "4.bmp"})
    ASSERT_EQ(testsupport::Run("/usr/bin/convert -size 4x4 xc:blue '" + (dir / name).string() + "'"), 0);
  TSaveOptions o;
  o.Format = sfPNG;
  int calls = 0;
  // The second file's writer throws, the third claims success but writes nothing.
  tBatchSaver saver = [&](tGraphicID& d, const TSaveOptions& opts) {
    ++calls;
    if (calls == 2) throw std::runtime_error("disk full");
    if (calls == 3) return tBatchSaveOutcome{true, d.FileName + ".nothing", ""};
    return BatchSaveWithWriters(d, opts);
  };
  // missing.bmp is not on disk, so it fails at opening and never reaches the saver. The four saver
  // calls therefore fall on 1.bmp, 2.bmp, 3.bmp and 4.bmp in that order.
  std::vector<std::string> files = {dir.string() + "/", "1.bmp", "2.bmp", "missing.bmp", "3.bmp",
                                    "4.bmp"};
  tBatchConvertRun run(files, o, "", saver);
  // Clearing the caller's list after construction shows that the run steps through its own copy.
  files.clear();  // the run keeps its own copy
  int steps = 0;
  while (run.Step()) ++steps;
  // Five names give five steps that return true; the sixth call returns false.
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(run.Finished());
  EXPECT_EQ(run.Converted, 2);
  EXPECT_EQ(run.Failed, 3);
  // The failures are in list order, each with its own reason: the exception's text, the failed
  // open, and the output that does not exist.
  EXPECT_EQ(run.Failures, (std::vector<std::string>{"2.bmp: disk full", "missing.bmp: cannot open",
                                                    "3.bmp: no output file"}));
  EXPECT_TRUE(fs::exists(dir / "1.png"));
  EXPECT_TRUE(fs::exists(dir / "4.png"));
  // The saver threw before writing anything, so no PNG exists for the second file.
  EXPECT_FALSE(fs::exists(dir / "2.png"));
  EXPECT_NE(run.ReportText().find("2 converted, 0 skipped, 3 failed"), std::string::npos);
}

TEST_F(BatchConvertTest, ResizedOutputHasTheBatchSize) {
  if (!testsupport::HaveTools()) GTEST_SKIP() << "ImageMagick not available";
  const fs::path dir = testsupport::ScratchDir("batch_convert_size");
  // A 200x100 picture shrunk to fit 50x50 scales by 50/200 to 50x25; identify prints it as
  // "50x25".
  ASSERT_EQ(testsupport::Run("/usr/bin/convert -size 200x100 gradient: -type TrueColor '" +
                             (dir / "wide.bmp").string() + "'"),
            0);
  TSaveOptions o;
  o.Format = sfBMP;
  o.BatchSize = bsShrinkLarger;
  o.BatchWidth = 50;
  o.BatchHeight = 50;
  tBatchConvertRun run({dir.string() + "/", "wide.bmp"}, o, "");
  while (run.Step()) {
  }
  ASSERT_EQ(run.Outputs.size(), 1u);
  std::vector<uint8_t> size;
  testsupport::Run("/usr/bin/identify -format '%wx%h' '" + run.Outputs[0] + "'", &size);
  EXPECT_EQ(std::string(size.begin(), size.end()), "50x25");
}

// Pictures that cannot be decoded beside good ones (a PNG with a damaged chunk, one cut short,
// a JPEG-compressed TIFF): only the good ones become files, read back by ImageMagick as their
// sources; the others leave no file behind (no black picture) and are reported as failed with
// the decoder's error.
TEST_F(BatchConvertTest, UndecodablePicturesWriteNoFileAndAreReportedAsFailed) {
  if (!testsupport::HaveTools()) GTEST_SKIP() << "ImageMagick not available";
  const fs::path dir = testsupport::ScratchDir("batch_convert_undecodable");
  ASSERT_EQ(testsupport::Run("cd '" + dir.string() +
                             "' && /usr/bin/convert -size 24x16 gradient:red-blue -type TrueColor"
                             " -depth 8 good.png && /usr/bin/convert -size 20x12"
                             " gradient:green-yellow -type TrueColor -depth 8 -compress none"
                             " plain.tif && /usr/bin/tiffcp -c jpeg plain.tif jpegcomp.tif &&"
                             " /usr/bin/convert -size 9x7 pattern:checkerboard -type TrueColor"
                             " check.bmp"),
            0);
  // The intact PNG bytes, used for two broken copies. The first copy keeps only the first half of
  // the file.
  std::vector<uint8_t> png = testsupport::ReadFile(dir / "good.png");
  testsupport::WriteFile(dir / "truncated.png",
                         std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
  // Finds the chunk type "IDAT". The end iterator stops one short so that the string's terminating
  // NUL is not searched for.
  const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  ASSERT_NE(idat, png.end());
  // idat[6] is two bytes into the chunk's data, which starts four bytes after the type name.
  idat[6] ^= 0x55;  // a byte of the compressed rows: the chunk's check fails
  testsupport::WriteFile(dir / "damaged.png", png);
  // Only the JPEG-compressed copy of the TIFF stays as an input.
  fs::remove(dir / "plain.tif");

  TSaveOptions o;
  o.Format = sfPNG;
  o.Colors = 280;
  tBatchConvertRun run({dir.string() + "/", "good.png", "damaged.png", "truncated.png",
                        "jpegcomp.tif", "check.bmp"},
                       o, "");
  while (run.Step()) {
  }
  EXPECT_EQ(run.Converted, 2) << run.ReportText();
  EXPECT_EQ(run.Failed, 3) << run.ReportText();
  ASSERT_EQ(run.Failures.size(), 3u);
  const char* failed[] = {"damaged.png: ", "truncated.png: ", "jpegcomp.tif: "};
  for (size_t i = 0; i < 3; ++i) {
    // rfind with position 0 tests whether the line starts with the file's name and ": ".
    EXPECT_EQ(run.Failures[i].rfind(failed[i], 0), 0u) << run.Failures[i];
    EXPECT_GT(run.Failures[i].size(), std::string(failed[i]).size()) << "the decoder's error";
  }
  // Only the two good pictures were written, each as its source reads.
  std::set<std::string> written;
  for (const auto& e : fs::directory_iterator(dir)) written.insert(e.path().filename().string());
  // Every name in the folder: the five sources plus "good (2).png", numbered because good.png
  // exists, and "check.png". None of the failed pictures left a file.
  EXPECT_EQ(written, (std::set<std::string>{"good.png", "damaged.png", "truncated.png",
                                            "jpegcomp.tif", "check.bmp", "good (2).png",
                                            "check.png"}));
  ASSERT_EQ(run.Outputs.size(), 2u);
  EXPECT_EQ(Pixels(run.Outputs[0]), Pixels(dir / "good.png"));
  EXPECT_EQ(Pixels(run.Outputs[1]), Pixels(dir / "check.bmp"));
  EXPECT_NE(run.ReportText().find("2 converted, 0 skipped, 3 failed"), std::string::npos);
}
