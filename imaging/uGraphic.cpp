/*
 * Keeps an ordered list of picture-format handlers and drives one picture through identification,
 * optional decoding ahead on a worker thread, loading, further images and replay.
 * RegisterAllFormats fills the list. IdentifyPicture tries each handler at stream base 0, then
 * 128, until one sets FormatId, and remembers that handler's index for Load, Next and Ahead.
 * DecodeAhead lends the stream and bitmap to a thread, and TakeAhead, called first by every load
 * path, joins it and takes them back. Info lines and the remark being gathered share one byte
 * count, textBytes_, checked against TextRoom.
 */
#include "imaging/uGraphic.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uUtil.h"
#include "imaging/formats/gBMP.h"
#include "imaging/formats/gGIF.h"
#include "imaging/formats/gHLO.h"
#include "imaging/formats/gICO.h"
#include "imaging/formats/gIMG.h"
#include "imaging/formats/gJPG.h"
#include "imaging/formats/gLBM.h"
#include "imaging/formats/gMAC.h"
#include "imaging/formats/gPBM.h"
#include "imaging/formats/gPCX.h"
#include "imaging/formats/gPIC.h"
#include "imaging/formats/gPNG.h"
#include "imaging/formats/gRIP.h"
#include "imaging/formats/gRIX.h"
#include "imaging/formats/gRLE.h"
#include "imaging/formats/gTGA.h"
#include "imaging/formats/gTIF.h"

// Global option bits read when identifying and notifying; DecodeAhead copies them into the ahead
// picture so its thread never reads this variable.
uint16_t GraphicOptions = 0;
// When set, used in place of std::thread to start the ahead decode; anything it throws is caught
// and the decode then happens at load time.
std::function<std::thread(std::function<void()>)> StartAheadThread;

namespace {

// Only the pointer is kept; RegisterAllFormats copies the handler, so a handler set after that
// call has no effect until the next registration.
const tGraphicFile* metafileHandler = nullptr;

// A function-local static, so the list exists whenever the first registering call comes.
std::vector<tGraphicFile>& FormatList() {
  static std::vector<tGraphicFile> list;
  return list;
}

// Indexed by format id, with the last entry belonging to fmtNone; the order must follow the format
// ids.
const char* const kFormatNames[] = {"CompuServe GIF",
                                    "CompuServe RLE",
                                    "MacPaint",
                                    "PC Paintbrush PCX",
                                    "PC Paint/Pictor",
                                    "Dr. Halo",
                                    "Rix",
                                    "Targa",
                                    "IFF/ILBM/HAM",
                                    "BitMaP",
                                    "Tiff",
                                    "GEM/Ventura IMG",
                                    "JPEG",
                                    "RIP Icon",
                                    "PBMPLUS",
                                    "PNG",
                                    "Windows icon",
                                    "Windows metafile",
                                    "Not a graphic"};

// Indexed by error code minus one; the 13 entries cover codes 1 to 13.
const char* const kErrorNames[] = {
    "Bad Block ID",           "Bad MinCde",         "End Of File",
    "Interlace Overrun",      "Sequential Overrun", "Bad Code",
    "Invalid Image",          "Run Length Error",   "Unknown Compression",
    "Insufficient Memory",    "Disk full?",         "File damaged",
    "Unsupported color space"};

// A screen size and the aspect x:y that DetectAspect gives a picture of exactly that size.
struct tDisplayMode {
  int width, height, x, y;
};
constexpr tDisplayMode kDisplayModes[] = {
    {320, 200, 6, 5},   {320, 400, 3, 5}, {360, 480, 9, 16},   {640, 200, 12, 5},
    {640, 350, 48, 35}, {640, 400, 6, 5}, {1280, 1024, 15, 16}};

// Keeps at most the first 255 bytes; used for error texts and the headline.
std::string Cut255(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}

// An info line: its kind letter, then the text. (Built by append: GCC 12 warns falsely about
// "x" + text on 32-bit targets.)
std::string Line(char kind, const std::string& text) {
  std::string line(1, kind);
  line += text;
  return line;
}

// Both separators count; with neither the whole path is returned, and a trailing separator gives
// an empty name.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The unsigned cast keeps bytes of 128 and above from comparing as negative, so only spaces and
// control bytes are trimmed.
void RightTrim(std::string& s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so a replacement that contains the searched text is
  // not matched again.
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
    s.replace(pos, from.size(), to);
}

}  // namespace

std::string FormatName(int formatId) {
  // Ids outside 0..fmtNone give an empty name.
  return formatId >= 0 && formatId <= fmtNone ? kFormatNames[formatId] : "";
}

std::string ErrorName(int code) { return code >= 1 && code <= 13 ? kErrorNames[code - 1] : ""; }

bool CheckPictureSize(int width, int height, int colors) {
  // 256 colors or fewer take the palette limit, anything more the true-color limit; zero or
  // negative sizes pass here.
  int limit = colors <= 256 ? kMaxPaletteSide : kMaxTrueColorSide;
  return width <= limit && height <= limit;
}

bool ValidPictureSize(int width, int height, int colors) {
  return width > 0 && height > 0 && CheckPictureSize(width, height, colors);
}

// The span must be non-empty and start no later than 10000: (5,5) and (10001,20000) both fail.
bool SpanFits(int start, int end) { return end > start && start <= 10000; }

std::string NormalizeLineBreaks(const std::string& text, char c) {
  std::string s = text, to(1, c);
  // The two-byte pairs go first so each becomes one c: "a\r\nb" gives a, c, b rather than two c.
  for (const char* from : {"\r\n", "\n\r", "\r", "\n"}) ReplaceAll(s, from, to);
  return s;
}

const std::vector<tGraphicFile>& GraphicFiles() { return FormatList(); }

// Appended, so call order is identification order.
void RegisterFormat(tGraphicProc identify, tGraphicProc load, tGraphicProc next, tAheadProc ahead) {
  FormatList().push_back({identify, load, next, ahead});
}

void RegisterAllFormats() {
  // Cleared first so calling again does not register handlers twice.
  FormatList().clear();
  // The order is the order of identification: BMP, ICO, GIF, PNG, TGA, RLE, MAC, PBM, IMG, RIP,
  // RIX, PIC, PCX, HLO, LBM, TIF, WMF, JPG. Each format unit's Register call goes in its place.
  RegisterBMP();
  RegisterICO();
  RegisterGIF();
  RegisterPNG();
  RegisterTGA();
  RegisterRLE();
  RegisterMAC();
  RegisterPBM();
  RegisterIMG();
  RegisterRIP();
  RegisterRIX();
  RegisterPIC();
  RegisterPCX();
  RegisterHLO();
  RegisterLBM();
  RegisterTIF();
  // Metafiles come after TIF and before JPG (the Win32 build installs their handler).
  if (metafileHandler) FormatList().push_back(*metafileHandler);
  RegisterJPG();
}

// The handler must stay valid until RegisterAllFormats copies it.
void SetMetafileHandler(const tGraphicFile* handler) { metafileHandler = handler; }

void UnregisterAllFormats() {
  FormatList().clear();
  // Frees the capacity as well as the entries.
  FormatList().shrink_to_fit();
}

// Next handler for single-image formats: setting Done makes LoadNextPicture finish or, with Loop
// set, load again.
void NoNextImage(tGraphicID& id) { id.Done = 1; }

// A null stream is used for the ahead picture, which gets its stream later.
tGraphicID::tGraphicID(tBuffStream* stream) : Stream(stream) {
  if (stream) FileName = stream->Name;
}

// A decode started ahead: the thread and the picture it decodes into, whose stream and bitmap
// are the owner's, lent until TakeAhead.
struct tGraphicID::tAhead {
  std::unique_ptr<tGraphicID> picture;
  std::thread thread;
  // Written by the thread and read only after the join in TakeAhead.
  bool decoded = false;
  // Joining here means a tAhead is never freed while its thread can still touch the picture.
  ~tAhead() {
    if (thread.joinable()) thread.join();
  }
};

tGraphicID::~tGraphicID() {
  // While a decode is ahead, the lent stream belongs to the ahead picture, whose destructor frees
  // it after the join, and Stream here is null. A stream that was never identified is not deleted.
  ahead_.reset();  // the thread may still be reading the stream
  if (FormatId != fmtNone) delete Stream;
}

bool tGraphicID::IdentifyPicture() {
  // Brings a lent stream and bitmap back before the stream is read again.
  TakeAhead();
  if (!Stream || !Stream->HasStream()) return false;
  ResetState(0);
  ImageCount = 0;
  HandlerIndex = -1;
  StartInfo();
  const std::vector<tGraphicFile>& list = FormatList();
  // Base 128 is tried only when no handler matched at 0; the info line below reports it as a
  // skipped MacBinary header.
  for (int32_t base : {0, 128}) {
    if (FormatId != fmtNone) break;
    Stream->SetBase(base);
    // A base the stream did not take is skipped.
    if (Stream->Base != base) continue;
    // The first handler that sets FormatId wins and stops the search.
    for (size_t i = 0; i < list.size() && FormatId == fmtNone; ++i) {
      try {
        list[i].Identify(*this);
      } catch (const std::bad_alloc&) {
        // The format is known but its picture cannot be had; Load reports it.
        if (FormatId != fmtNone) ErrorCode = errInsufficientMemory;
        Bitmap.reset();
      }
      // This index selects the Load, Next and Ahead procedures used later.
      if (FormatId != fmtNone) HandlerIndex = static_cast<int32_t>(i);
    }
  }
  if (FormatId == fmtNone) {
    // On failure the base and any partly built state are dropped.
    Stream->SetBase(0);
    Bitmap.reset();
    CodecState.reset();
    return false;
  }
  // Kept so the memory copy and the ahead decode read from the same offset.
  identBase_ = Stream->Base;
  // Ensures a bitmap object exists even without a layout, so LoadPicture can report the memory
  // error.
  if (!Bitmap) Bitmap = std::make_unique<tMemBmp>();
  ResetState(1);
  AddInfoLine(Line('b', InfoHeadline()));
  if (Stream->Base > 0) AddInfoLine(Format("%sMacBinary header (skipped)", {"b"}));
  DetectAspect();
  // A sum above 2 means the aspect is not 1:1.
  if (AspectX + AspectY > 2)
    AddInfoLine(
        Format("%sAspect %d:%d (%dx%d)", {"b", AspectX, AspectY, DisplayWidth, DisplayHeight}));
  if (FormatId == fmtGIF || FormatId == fmtJPG)
    AddInfoLine(
        Format("%s<img width=%d height=%d src=\"%s\">", {"m", Width, Height, BaseName(FileName)}));
  return true;
}

void tGraphicID::DecodeAhead() {
  // Only one decode ahead at a time, and only with a laid-out bitmap and an identified handler
  // that has an Ahead procedure.
  if (ahead_ || HandlerIndex <= -1 || !Stream || !Bitmap || !Bitmap->HasLayout()) return;
  const tAheadProc proc = FormatList()[HandlerIndex].Ahead;
  if (!proc) return;
  // Wherever this fails the window's own thread decodes, as without it.
  std::unique_ptr<tAhead> ahead;
  std::function<void()> work;
  try {
    ahead = std::make_unique<tAhead>();
    ahead->picture = std::make_unique<tGraphicID>(nullptr);
    tGraphicID& p = *ahead->picture;
    // What a reader's decode reads of the identified picture, and of the options, taken now:
    // the thread reads nothing that the window's thread may write meanwhile.
    p.FileName = FileName;
    p.FormatId = FormatId;
    p.FormatName = FormatName;
    p.Width = Width;
    p.Height = Height;
    p.BitsPerPixel = BitsPerPixel;
    p.Colors = Colors;
    p.GrayFlag = GrayFlag;
    p.MinimumSide = MinimumSide;
    p.optionsAtStart_ = GraphicOptions;
    p.HandlerIndex = HandlerIndex;
    p.identBase_ = identBase_;
    // A raw pointer is enough: the tAhead owns the thread and joins it before being freed.
    tAhead* a = ahead.get();
    work = [a, proc] {
      try {
        a->decoded = proc(*a->picture);
      } catch (...) {
        // Left to the load, which meets the same trouble where it can be reported.
        a->decoded = false;
      }
    };
  } catch (const std::bad_alloc&) {
    // Nothing has been lent yet, so returning leaves everything as it was.
    return;
  }
  // The stream and the picture are lent to the thread; until it runs they are still ours, and
  // come back when it cannot be started (the lending picture would free the stream).
  tGraphicID& p = *ahead->picture;
  p.Stream = Stream;
  p.Bitmap = std::move(Bitmap);
  // Null while lent, so nothing here reads or frees the stream until TakeAhead returns it.
  Stream = nullptr;
  try {
    ahead->thread =
        StartAheadThread ? StartAheadThread(std::move(work)) : std::thread(std::move(work));
  } catch (...) {  // no thread to be had (std::system_error), or no memory for one
    Stream = p.Stream;
    Bitmap = std::move(p.Bitmap);
    // Cleared so the ahead picture, freed on return, does not delete the stream given back.
    p.Stream = nullptr;
    return;
  }
  // Kept only once the thread is running.
  ahead_ = std::move(ahead);
}

// Always returns stream and bitmap; returns true only when the ahead result can stand in for a
// load here.
bool tGraphicID::TakeAhead() {
  if (!ahead_) return false;
  std::unique_ptr<tAhead> ahead = std::move(ahead_);
  // Blocks until the thread ends, however far it got.
  ahead->thread.join();
  tGraphicID& p = *ahead->picture;
  Stream = p.Stream;
  Bitmap = std::move(p.Bitmap);
  p.Stream = nullptr;
  // Taken over only where it gives exactly what decoding here would: no fault, and all its text
  // fits the room left here, so that no line is dropped where it was kept there.
  if (!ahead->decoded || p.ErrorCode != 0 || !p.remark_.empty() || !remark_.empty() ||
      p.textBytes_ > TextRoom())
    return false;
  // Nor where the options changed since, so that a load here would show it otherwise.
  if ((p.DecodeOptions() ^ GraphicOptions) & goDisplayInterlace) return false;
  // Adds the lines through AddInfoLine so they are counted in textBytes_ like lines made here.
  for (const std::string& line : p.Info) AddInfoLine(line);
  RowsDone = p.RowsDone;
  WarningCode = p.WarningCode;
  return true;
}

// aheadTaken_ is true only for the duration of the handler's Load call.
void tGraphicID::LoadPicture() {
  if (HandlerIndex <= -1) return;
  Done = 0;
  Abort = 0;
  WarningCode = 0;
  Busy = 1;
  aheadTaken_ = TakeAhead();
  if (!Bitmap || !Bitmap->HasLayout()) {
    // Identification could not lay out the picture: nothing to decode into.
    if (!ErrorCode) ErrorCode = errInsufficientMemory;
    FinishDecoding();
  } else {
    try {
      FormatList()[HandlerIndex].Load(*this);
    } catch (const std::bad_alloc&) {
      ErrorCode = errInsufficientMemory;
      // FinishDecoding leaves Stream null, so it runs here only while the stream is still open.
      if (Stream) FinishDecoding();
    }
  }
  // Cleared after every load, failed ones included.
  if (Bitmap) Bitmap->Blank = 0;
  aheadTaken_ = false;
  Busy = 0;
}

void tGraphicID::LoadNextPicture() {
  if (HandlerIndex <= -1) return;
  TakeAhead();
  // An abort finishes without calling the handler's Next.
  if (Abort) {
    FinishDecoding();
    return;
  }
  Busy = 1;
  try {
    FormatList()[HandlerIndex].Next(*this);
  } catch (const std::bad_alloc&) {
    ErrorCode = errInsufficientMemory;
    // With Done set and Loop cleared, the steps below finish decoding.
    Done = 1;
    Loop = 0;
  }
  Busy = 0;
  if (!Done) return;
  if (!Loop) {
    FinishDecoding();
  } else {
    // With Loop set, the error is cleared and the picture is loaded again.
    ErrorCode = 0;
    LoadPicture();
  }
}

// Reopens the file by name and reads it whole into memory, replacing the current stream.
bool tGraphicID::OpenMemoryCopy() {
  std::unique_ptr<TStream> file = OpenFileStream(FileName);
  if (!file) return false;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  // Reading stops at the first call returning zero or less.
  for (int32_t n; (n = file->Read(chunk, sizeof chunk)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  delete Stream;
  Stream = new tBuffStream(FileName, std::make_unique<TMemoryStream>(std::move(bytes)), false);
  Stream->SetBase(identBase_);
  // Reset so the next close records the stop position in the new stream.
  stopRecorded_ = false;
  StopPosition = 0;
  return true;
}

void tGraphicID::Replay() {
  if (HandlerIndex <= -1) return;
  TakeAhead();
  // Set before opening, so the load below runs as a loop repeat.
  Loop = 1;
  if (!OpenMemoryCopy()) {
    ErrorCode = errEndOfFile;
    Loop = 0;
    FinishDecoding();
    return;
  }
  // Stops info lines from being added a second time.
  InfoOff = 1;
  ErrorCode = 0;
  LoadPicture();
}

void tGraphicID::FinishDecoding() {
  // Closing records the stop position that ErrorLine reports.
  CloseStream();
  if (ErrorCode != 0) AddInfoLine(Line('k', ErrorLine()));
  Send(WM_GRAPHIC_DONE, 0);
}

void tGraphicID::Send(unsigned message, uintptr_t wparam) {
  // A NotifyWindow of zero or less means no window; nothing is sent.
  if (NotifyWindow > 0) Platform().SendWindowMessage(NotifyWindow, message, wparam, 0);
}

void tGraphicID::NotifyPartial() {
  // A wparam of 1 marks partial progress and is only sent when interlaced display is on.
  if (DecodeOptions() & goDisplayInterlace) Send(WM_GRAPHIC_PROGRESS, 1);
}

void tGraphicID::NotifyImageDone() {
  ++ImageCount;
  Send(WM_GRAPHIC_PROGRESS, 0);
}

void tGraphicID::NotifyDelay() { Send(WM_GRAPHIC_DELAY, 0); }
void tGraphicID::NotifyPause() { Send(WM_GRAPHIC_PAUSE, 0); }

void tGraphicID::ResetState(int level) {
  // Level 0 resets everything and falls through to level 2, not level 1; level 1 snapshots the
  // identified size and palette, level 2 clears only the timing.
  if (level == 0) {
    FormatId = fmtNone;
    ErrorCode = WarningCode = 0;
    Abort = 0;
    Gamma = 0;
    BackgroundIndex = 0;
    level = 2;
  }
  if (level == 1) {
    IdentWidth = Width;
    IdentHeight = Height;
    IdentBits = BitsPerPixel;
    IdentColors = Colors;
    std::memcpy(SavedPalette, Palette, sizeof Palette);
    HandlerByte = 0;
    Work0 = Work1 = RowsDone = Work3 = 0;
  }
  if (level == 2) {
    Delay = 0;
    WaitForInput = 0;
  }
}

void tGraphicID::SaveBits() {
  if (!Bitmap || !Bitmap->HasLayout()) return;
  // Copies the whole image so RestoreBits can undo later drawing.
  SavedBits.assign(Bitmap->Bits, Bitmap->Bits + Bitmap->ImageSize);
}

void tGraphicID::RestoreBits() {
  if (Bitmap && Bitmap->HasLayout())
    std::memcpy(Bitmap->Bits, SavedBits.data(),
                std::min<size_t>(SavedBits.size(), Bitmap->ImageSize));
  SavedBits.clear();
  SavedBits.shrink_to_fit();
}

// The first call records the position; later calls return that value until OpenMemoryCopy resets
// it.
int32_t tGraphicID::GetStopPosition() {
  if (!stopRecorded_ && Stream) {
    StopPosition = Stream->Position();
    stopRecorded_ = true;
  }
  return StopPosition;
}

void tGraphicID::CloseStream() {
  if (!Stream) return;
  GetStopPosition();
  delete Stream;
  Stream = nullptr;
}

void tGraphicID::ClearInfo() {
  Info.clear();
  InfoOff = 0;
  // The pending remark's bytes stay counted after clearing.
  textBytes_ = remark_.size();
}

void tGraphicID::StartInfo() {
  ClearInfo();
  AddInfoLine(Line('k', FileName));
}

void tGraphicID::AddInfoLine(const std::string& line) {
  // Lines longer than the room left are dropped whole, never cut.
  if (InfoOff || line.size() > TextRoom()) return;
  Info.push_back(line);
  textBytes_ += line.size();
}

std::string tGraphicID::SizeText() const { return ImageSizeText(Width, Height, Colors); }

std::string tGraphicID::GetFormatName() {
  // ::FormatName names the free function, which the member of the same name would otherwise hide.
  if (FormatName.empty()) FormatName = ::FormatName(FormatId);
  return FormatName;
}

void tGraphicID::SetErrorText(const std::string& text) { ErrorText = Cut255(text); }

std::string tGraphicID::ErrorLine() {
  if (!ErrorText.empty()) return ErrorText;
  if (ErrorCode < 1) return "";
  // For example code 3 stopped at position 1000 gives "End Of File at 1000".
  return Format("%s at %d", {ErrorName(ErrorCode), GetStopPosition()});
}

bool NothingDecoded(const tGraphicID& decoder) {
  // True when an error or error text exists and not a single row was decoded.
  return (decoder.ErrorCode != 0 || !decoder.ErrorText.empty()) && decoder.RowsDone == 0;
}

std::string tGraphicID::InfoHeadline() {
  return Cut255(Format("%s %s %s", {SizeText(), GetFormatName(), SubType}));
}

void tGraphicID::DetectAspect() {
  if (!(GraphicOptions & goStandardAspect)) {
    AspectX = AspectY = 1;
  } else {
    int sw = 0, sh = 0;
    Platform().ScreenSize(sw, sh);
    if (Width == sw && Height == sh) {
      AspectX = AspectY = 1;
    } else {
      for (const tDisplayMode& m : kDisplayModes)
        if (Width == m.width && Height == m.height) {
          AspectX = static_cast<uint16_t>(m.x);
          AspectY = static_cast<uint16_t>(m.y);
          break;
        }
    }
  }
  ComputeDisplaySize();
}

void tGraphicID::SetAspect(int x, int y) {
  while (x > 16384 || y > 16384) x /= 2, y /= 2;
  // Zero or negative parts become 1.
  AspectX = static_cast<uint16_t>(std::max(1, x));
  AspectY = static_cast<uint16_t>(std::max(1, y));
  ComputeDisplaySize();
}

void tGraphicID::ComputeDisplaySize() {
  auto scaled = [](int size, int mul, int div) {
    // Rounds to nearest in 64 bits and clamps to 65535. For 640x350 at 48:35: (350*48+17)/35 =
    // 480, so DisplayHeight is 480.
    int64_t v = (int64_t(size) * mul + div / 2) / div;
    return static_cast<uint16_t>(std::min<int64_t>(v, 0xFFFF));
  };
  // Both parts are at least 1, so a sum under 3 means 1:1 and the size is unchanged.
  if (AspectX + AspectY < 3) {
    DisplayWidth = Width;
    DisplayHeight = Height;
  } else if (AspectY >= AspectX) {
    DisplayWidth = scaled(Width, AspectY, std::max<int>(AspectX, 1));
    DisplayHeight = Height;
  } else {
    DisplayWidth = Width;
    DisplayHeight = scaled(Height, AspectX, std::max<int>(AspectY, 1));
  }
}

void tGraphicID::ClearRemark() {
  // The min keeps the unsigned count from wrapping below zero.
  textBytes_ -= std::min(textBytes_, remark_.size());
  remark_.clear();
}

void tGraphicID::AddRemarkChar(char c) {
  // NUL and ^Z end a remark; any other byte is appended only while room is left, otherwise
  // silently dropped.
  if (c != '\0' && c != '\x1A') {
    if (TextRoom() > 0) {
      remark_ += c;
      ++textBytes_;
    }
    return;
  }
  if (!remark_.empty()) {
    // The remark's bytes were counted as they came, so its line goes in whatever room is left.
    std::string line = Line('r', remark_);
    // The remark's bytes are already counted; only the kind letter is added, even when InfoOff
    // keeps the line out.
    textBytes_ += line.size() - remark_.size();
    if (!InfoOff) Info.push_back(std::move(line));
    remark_.clear();
  }
}

void tGraphicID::EndRemark() { AddRemarkChar('\x1A'); }

bool tGraphicID::HasRemarks() const {
  return std::any_of(Info.begin(), Info.end(), [](const std::string& line) {
    return !line.empty() && (line[0] == 'R' || line[0] == 'r');
  });
}

std::string tGraphicID::RemarksText(const std::string& heading) {
  // Once cached, the same text is returned whatever heading later calls pass.
  if (remarksCached_) return remarksCache_;
  std::string text;
  bool first = true, brokeLine = false;
  for (const std::string& line : Info) {
    if (line.empty() || (line[0] != 'R' && line[0] != 'r')) continue;
    std::string t = line.substr(1);
    // Lines starting with "Created " and with RemarkSkipText are left out.
    if (t.rfind("Created ", 0) == 0) continue;
    if (!RemarkSkipText.empty() && t.rfind(RemarkSkipText, 0) == 0) continue;
    if (!heading.empty()) {
      size_t pos = t.find(heading);
      // Only the first occurrence is removed.
      if (pos != std::string::npos) t.erase(pos, heading.size());
    }
    if (!RemarkDeleteText.empty()) {
      size_t pos = t.find(RemarkDeleteText);
      if (pos != std::string::npos) t.erase(pos, RemarkDeleteText.size());
    }
    // Lines are joined with CRLF unless the previous line already ended in a line break.
    if (!first && !brokeLine) text += "\r\n";
    text += t;
    brokeLine = !t.empty() && (t.back() == '\r' || t.back() == '\n');
    first = false;
  }
  remarksCache_ = text;
  remarksCached_ = true;
  return text;
}

void tGraphicID::SetRemarksText(const std::string& text) {
  remarksCache_ = text;
  remarksCached_ = true;
}

std::string tGraphicID::FormatRemarks(const std::string& heading, int mode) {
  std::string s = RemarksText(heading);
  // Modes 0 and 5 put the heading first and end with CRLF; mode 4 turns line breaks into NUL and
  // adds a space; mode 6 turns them into LF and adds one. Other modes are only trimmed, and a
  // result that trims to nothing stays empty.
  if (mode == 0 || mode == 5) s = heading + "\r\n" + s;
  RightTrim(s);
  if (!s.empty()) {
    if (mode == 0 || mode == 5) {
      s += "\r\n";
    } else if (mode == 4) {
      s = NormalizeLineBreaks(s, '\0') + " ";
    } else if (mode == 6) {
      s = NormalizeLineBreaks(s, '\n') + "\n";
    }
  }
  return s;
}
