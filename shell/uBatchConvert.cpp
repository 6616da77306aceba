/*
 * Converts a list of pictures one file per Step: each file is decoded, its output size is worked
 * out from the batch options, and it is handed to a saver. The saver is the one given to the run,
 * else the process-wide default, else BatchSaveWithWriters, which writes the chosen format into a
 * ".part" file and renames it onto the target. Each run keeps counts of converted, skipped and
 * failed files, plus failure lines that ReportText joins into one text.
 */
#include "shell/uBatchConvert.h"

#include <exception>
#include <memory>

#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uUtil.h"
#include "imaging/formats/gBMP.h"
#include "imaging/formats/gGIF.h"
#include "imaging/formats/gJPG.h"
#include "imaging/formats/gPCX.h"
#include "imaging/formats/gPNG.h"
#include "imaging/formats/gTGA.h"
#include "imaging/formats/gTIF.h"
#include "imaging/uImageOps.h"
#include "viewers/picture/uSavePicture.h"

namespace {

// This saver is empty until SetDefaultBatchSaver sets it. While it is empty, runs fall back to
// BatchSaveWithWriters.
tBatchSaver& DefaultSaver() {
  static tBatchSaver saver;
  return saver;
}

// Maps format indexes 0 to 6 to extensions. Any other value gives null, which BatchSaveWithWriters
// reports as "nothing to save".
const char* ExtensionOf(int format) {
  static const char* const kExt[] = {".gif", ".pcx", ".bmp", ".tga", ".tif", ".jpg", ".png"};
  return format >= 0 && format <= 6 ? kExt[format] : nullptr;
}

// Step stores the run's comment as "R" plus the text, so the info line "Rhello" gives "hello".
// With no such line the result is empty.
std::string CommentOf(tGraphicID& decoder) {
  for (const std::string& line : decoder.Info)
    if (!line.empty() && (line[0] == 'R' || line[0] == 'r')) return line.substr(1);
  return "";
}

void WriteByFormat(tMemBmp& picture, tBuffStream& out, const TSaveOptions& o,
                   const std::string& comment) {
  // These are the bits of the picture after any conversion or resize. They select the BMP palette
  // flag and whether TIFF may use CCITT, which needs 1 bit.
  const int bits = picture.BitCount();
  switch (o.Format) {
    case sfGIF:
      WriteGIF(picture, out, comment, o.Transparent, o.Background, o.Interlaced != 0);
      break;
    case sfPCX:
      WritePCX(picture, out);
      break;
    case sfBMP:
      WriteBMP(picture, out, o.BmpStyle == 2, o.BmpStyle == 1 && bits <= 8, bits);
      break;
    case sfTGA:
      WriteTGA(picture, out, o.Compressed != 0, bits, o.TopDown != 0);
      break;
    case sfTIF:
      WriteTIFF(picture, out, comment, bits, o.CCITT != 0 && bits == 1, o.TopDown != 0,
                o.Compressed != 0);
      break;
    case sfJPG:
      WriteJPEG(picture, out, comment, o.JpegQuality, o.Interlaced != 0);
      break;
    case sfPNG:
      WritePNG(picture, out, "", comment, o.Interlaced, 5, o.StorePngGamma ? o.PngGamma : 0);
      break;
    default:
      break;
  }
}

}  // namespace

// With bsShrinkLarger, an 800x600 picture in a 640x480 box gives true and a 600x400 one gives
// false. Modes not listed never resize.
bool BatchNeedResize(int batchSize, int width, int height, int batchWidth, int batchHeight) {
  switch (batchSize) {
    case bsShrinkLarger:
      return width > batchWidth || height > batchHeight;
    case bsRescaleAll:
      return width != batchWidth && height != batchHeight;
    default:
      return false;
  }
}

void BatchOutputSize(const TSaveOptions& o, int width, int height, int& outWidth,
                     int& outHeight) {
  // The output starts at the source size. A box with a side below 1 leaves it there.
  outWidth = width;
  outHeight = height;
  if (o.BatchWidth < 1 || o.BatchHeight < 1) return;
  if (BatchNeedResize(o.BatchSize, width, height, o.BatchWidth, o.BatchHeight))
    FitRect(o.BatchWidth, o.BatchHeight, width, height, outWidth, outHeight);
}

tBatchSaveOutcome BatchSaveWithWriters(tGraphicID& decoder, const TSaveOptions& options) {
  tBatchSaveOutcome result;
  const char* ext = ExtensionOf(options.Format);
  if (!ext || !decoder.Bitmap || !decoder.Bitmap->HasLayout()) {
    result.Error = "nothing to save";
    return result;
  }
  // picture moves to a converted or resized copy only when that step returned one. The locals
  // resized and direct keep those copies alive until the write ends.
  tMemBmp* picture = decoder.Bitmap.get();
  tMemBmpPtr resized, direct;
  // A direct-colour code asks for 24 bits whatever the source held; GIF reduces by itself.
  if (options.Colors > 256 && options.Format != sfGIF && picture->BitCount() < 24) {
    direct = ConvertTo24Bit(*picture);
    if (direct) picture = direct.get();
  }
  // The picture is resized only when both requested sides are positive and at least one differs
  // from the current size.
  if (options.Width > 0 && options.Height > 0 &&
      (options.Width != picture->Width() || options.Height != picture->Height())) {
    resized = ResizeImage(*picture, options.Width, options.Height, 1);
    if (resized) picture = resized.get();
  }
  const std::string source = decoder.FileName;
  // "c:\pics\cat.bmp" gives the base "c:\pics\cat". For PNG, "c:\pics\cat.png" is then passed
  // through UniqueFileName.
  const std::string base = source.substr(0, source.size() - ExtractFileExt(source).size());
  const std::string target = UniqueFileName(base + ext);
  // Written beside the target and renamed when complete, so a failed write leaves nothing.
  const std::string part = UniqueFileName(target + ".part");
  {
    auto file = CreateFileStream(part);
    if (!file) {
      result.Error = "cannot create " + ExtractFileName(target);
      return result;
    }
    tBuffStream out(part, std::move(file), true);
    try {
      WriteByFormat(*picture, out, options, CommentOf(decoder));
      out.Flush();
    } catch (...) {
      // The stream is released first so the part file is closed before it is removed. The
      // exception then goes on to the caller; Step catches it.
      out.Stream.reset();
      Platform().RemoveFile(part);
      throw;
    }
    // If the stream reports AtEnd after flushing, the write counts as short and the part file
    // goes.
    if (out.AtEnd) {
      out.Stream.reset();
      Platform().RemoveFile(part);
      result.Error = "short write";
      return result;
    }
  }
  // Only a successful rename makes the target exist; if the rename fails, the part file is
  // removed.
  if (!Platform().ReplaceFile(part, target)) {
    Platform().RemoveFile(part);
    result.Error = "cannot rename to " + ExtractFileName(target);
    return result;
  }
  result.Ok = true;
  result.FileName = target;
  return result;
}

// This saves through SaveConvertedPicture with no adjustments and the scWhole region with an empty
// rect, then copies its result field by field.
tBatchSaveOutcome BatchSaveThroughPipeline(tGraphicID& decoder, const TSaveOptions& options) {
  const tSaveResult r = SaveConvertedPicture(decoder, options, tSaveAdjustments{}, scWhole, TRect{});
  return {r.Ok, r.FileName, r.Error};
}

void SetDefaultBatchSaver(tBatchSaver saver) { DefaultSaver() = std::move(saver); }

// There are three results: kNotPicture when the file is not identified, an Error text, or kDecoded
// with the decoder handed over.
tBatchPicture DecodeBatchPicture(const std::string& path) {
  tBatchPicture result;
  auto file = OpenFileStream(path);
  if (!file) {
    result.Error = "cannot open";
    return result;
  }
  auto* stream = new tBuffStream(path, std::move(file), false);
  auto decoder = std::make_unique<tGraphicID>(stream);
  decoder->FileName = path;
  if (!decoder->IdentifyPicture()) {
    delete stream;  // not taken over by the decoder
    result.Kind = tBatchPicture::kNotPicture;
    return result;
  }
  try {
    decoder->NotifyWindow = 0;
    decoder->LoadPicture();  // with no window to tell, the first image decodes at once
  } catch (const std::exception& e) {
    result.Error = e.what();
    return result;
  } catch (...) {
    result.Error = "unexpected error";
    return result;
  }
  // The decoder's error line is used when there is one, else a generic text.
  if (NothingDecoded(*decoder)) {
    result.Error = decoder->ErrorLine();
    if (result.Error.empty()) result.Error = "cannot decode";
    return result;
  }
  if (!decoder->Bitmap || !decoder->Bitmap->HasLayout()) {
    result.Error = decoder->ErrorText.empty() ? "cannot decode" : decoder->ErrorText;
    return result;
  }
  result.Kind = tBatchPicture::kDecoded;
  result.Decoder = std::move(decoder);
  return result;
}

std::string BatchReportText(const std::string& done, int doneCount, int skipped,
                            const std::vector<std::string>& failures) {
  // 3 converted, 1 skipped and 2 failures give "3 converted, 1 skipped, 2 failed", followed by one
  // line per failure.
  std::string text = Format("%d %s, %d skipped, %d failed",
                            {doneCount, done, skipped, static_cast<int>(failures.size())});
  for (const std::string& f : failures) text += "\n" + f;
  return text;
}

tBatchConvertRun::tBatchConvertRun(const std::vector<std::string>& files,
                                   const TSaveOptions& options, std::string comments,
                                   tBatchSaver saver)
    : files_(files), options_(options), comments_(std::move(comments)), saver_(std::move(saver)) {
  // An empty list gives a LastIndex of 0.
  LastIndex = files_.empty() ? 0 : static_cast<int>(files_.size()) - 1;
  if (!saver_) saver_ = DefaultSaver() ? DefaultSaver() : tBatchSaver(BatchSaveWithWriters);
}

bool tBatchConvertRun::Step() {
  if (Finished()) return false;
  // Index advances before decoding, so a failing file is not tried again. Every file's outcome
  // returns true; only a finished run returns false.
  CurrentName = files_[static_cast<size_t>(Index)];
  CurrentPath = JoinPath(files_[0], CurrentName);
  ++Index;
  auto fail = [&](const std::string& why) {
    ++Failed;
    Failures.push_back(CurrentName + ": " + why);
  };
  tBatchPicture picture = DecodeBatchPicture(CurrentPath);
  if (picture.Kind == tBatchPicture::kNotPicture) {
    ++Skipped;  // not a picture: skipped without a word
    return true;
  }
  if (picture.Kind == tBatchPicture::kFailed) {
    fail(picture.Error);
    return true;
  }
  tGraphicID& decoder = *picture.Decoder;
  try {
    // Info is cleared so the saver sees only the run's comment, or none.
    decoder.ClearInfo();
    if (!comments_.empty()) decoder.AddInfoLine("R" + comments_);
    TSaveOptions o = options_;
    int width = 0, height = 0;
    BatchOutputSize(o, decoder.DisplayWidth, decoder.DisplayHeight, width, height);
    // Each file gets its own copy of the options, with batch mode off, the computed size,
    // transparency off and the decoder's background.
    o.BatchMode = 0;
    o.Width = width;
    o.Height = height;
    o.SourceGrey = decoder.GrayFlag;
    o.Picture = &decoder;
    o.Background = decoder.BackgroundIndex;
    o.Transparent = -1;
    const tBatchSaveOutcome outcome = saver_(decoder, o);
    // A save that says it succeeded but left no file is a failure all the same.
    if (!outcome.Ok)
      fail(outcome.Error.empty() ? "not saved" : outcome.Error);
    else if (outcome.FileName.empty() ||
             Platform().ItemAttributes(outcome.FileName) == kNoFileAttributes)
      fail("no output file");
    else {
      ++Converted;
      Outputs.push_back(outcome.FileName);
    }
  } catch (const std::exception& e) {
    fail(e.what());
  } catch (...) {
    fail("unexpected error");
  }
  return true;
}

std::string tBatchConvertRun::ReportText() const {
  return BatchReportText("converted", Converted, Skipped, Failures);
}
