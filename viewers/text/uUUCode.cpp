// UU, XX and Base64 coding.
#include "viewers/text/uUUCode.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uUtil.h"
#include "online/uGuide.h"
#include "viewers/zip/uZipCopies.h"

namespace {

// Each alphabet lists its 64 characters in value order, so a character's position is the 6-bit
// value it stands for. BuildTable turns this around into Table.
constexpr char kUUAlphabet[] = "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";
constexpr char kXXAlphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char kB64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A full line of 45 bytes encodes to a length character and 60 data characters, 61 in all.
constexpr int kBytesPerLine = 45;
constexpr size_t kMaxOutputName = 260;
constexpr size_t kDetectLines = 500;

std::string Lower(std::string s) {
  for (char& c : s) c = LowerChar(c);
  return s;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

bool IsThreeDigits(const std::string& w) {
  return w.size() == 3 && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Allowing at most 9 digits keeps std::stoi within int range.
bool IsNumber(const std::string& w) {
  return !w.empty() && w.size() < 10 &&
         std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

const char* UUAlphabet(uint8_t mode) {
  return mode == umXX ? kXXAlphabet : mode == umBase64 ? kB64Alphabet : kUUAlphabet;
}

tUUparser::tUUparser() { std::fill(std::begin(Table), std::end(Table), int16_t{-1}); }

// Table maps a byte to its value: -1 for bytes outside the alphabet and, in base64, -2 for the =
// padding. For umUnknown and umUnsupported every entry stays -1, so every counted line fails
// CheckLength.
void tUUparser::BuildTable() {
  std::fill(std::begin(Table), std::end(Table), int16_t{-1});
  if (Mode != umUU && Mode != umXX && Mode != umBase64) return;
  const char* a = UUAlphabet(Mode);
  for (int i = 0; i < 64; ++i) Table[static_cast<uint8_t>(a[i])] = static_cast<int16_t>(i);
  if (Mode == umBase64) Table[static_cast<uint8_t>('=')] = -2;
}

// Blanks are read as this character, which stands for 0: ` in UU, + in XX and A in base64.
char tUUparser::FillChar() const {
  return (Mode == umUU || Mode == umXX || Mode == umBase64) ? UUAlphabet(Mode)[0] : ' ';
}

// The first character gives the byte count n, and the line must hold at least (n*8+5)/6+1
// characters; for n = 45 that is 365/6 + 1 = 61. A count of 0 passes, as the closing line needs. A
// line that is too short sets ueBadLine, but n is still returned.
int tUUparser::CheckLength(const std::string& line) {
  if (line.empty()) {
    ErrorCode = ueBadLine;
    return 0;
  }
  const int n = Table[static_cast<uint8_t>(line[0])];
  if (n < 0) {
    ErrorCode = ueBadLine;
    return 0;
  }
  if (n > 0 && (n * 8 + 5) / 6 + 1 > static_cast<int>(line.size())) ErrorCode = ueBadLine;
  return n;
}

// Tries UU before XX, so a line valid in both is read as UU. Each try rebuilds Table for its mode
// and probes a copy of the line with its blanks filled.
void tUUparser::DetectEncoding(const std::string& line) {
  for (uint8_t mode : {umUU, umXX}) {
    Mode = mode;
    BuildTable();
    std::string probe = line;
    std::replace(probe.begin(), probe.end(), ' ', FillChar());
    // CheckLength records failures in ErrorCode, so the earlier value is put back and a failed try
    // leaves no error behind.
    const int saved = ErrorCode;
    const int n = CheckLength(probe);
    // A line of no bytes (an empty file's only line) fits as well when it is the bare length
    // character: otherwise a block holding nothing could never be decoded.
    const bool fits = ErrorCode == ueNone && (n > 0 || Trim(probe).size() == 1);
    ErrorCode = saved;
    // The probed line is decoded in the mode found, so its bytes are not lost.
    if (fits) {
      DecodeCountedLine(line);
      return;
    }
  }
  Mode = umUnsupported;
  ErrorCode = ueBadLine;
  InData = false;
}

// Takes the line by value because its blanks are replaced. ByteCount is cleared first so that a
// line that fails yields no bytes.
void tUUparser::DecodeCountedLine(std::string line) {
  ByteCount = 0;
  if (line.empty()) {
    ErrorCode = ueEmptyLine;
    return;
  }
  if (Lower(Trim(line)) == "end") {
    InData = false;
    Finished = true;
    return;
  }
  std::replace(line.begin(), line.end(), ' ', FillChar());
  const int n = CheckLength(line);
  // An n of 0 is the closing line: it gives no bytes, and the data goes on until end.
  if (ErrorCode != ueNone || n < 1) return;
  Bytes.assign(static_cast<size_t>(n) + 3, 0);
  int done = 0;
  // Each group of 4 characters after the length character gives 3 bytes. Writing stops at n, so
  // the extra bytes of the last group are dropped: n = 4 takes two groups and keeps one byte of
  // the second.
  for (size_t i = 1; done < n; i += 4) {
    int c[4];
    for (int k = 0; k < 4; ++k) {
      c[k] = 0;
      // Characters past the line's end count as 0, so with n = 1 the three characters CheckLength
      // demands are enough.
      if (i + k < line.size()) {
        c[k] = Table[static_cast<uint8_t>(line[i + k])];
        if (c[k] < 0) {
          ErrorCode = ueBadLine;
          return;
        }
      }
    }
    // The four 6-bit values are packed into 24 bits, and the casts drop the bits shifted above 8.
    const uint8_t b[3] = {static_cast<uint8_t>((c[0] << 2) | (c[1] >> 4)),
                          static_cast<uint8_t>((c[1] << 4) | (c[2] >> 2)),
                          static_cast<uint8_t>((c[2] << 6) | c[3])};
    for (int k = 0; k < 3 && done < n; ++k) Bytes[static_cast<size_t>(done++)] = b[k];
  }
  ByteCount = static_cast<uint16_t>(n);
}

// An empty line ends the base64 data.
void tUUparser::DecodeBase64Line(const std::string& line) {
  ByteCount = 0;
  if (line.empty()) {
    InData = false;
    Finished = true;
    return;
  }
  // Sized from the line: a line of any length decodes into its own buffer.
  Bytes.assign(line.size() * 3 / 4 + 3, 0);
  uint32_t acc = 0;
  size_t bits = 0, out = 0;
  int inGroup = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const uint8_t ch = static_cast<uint8_t>(line[i]);
    int v = Table[ch];
    // The = sign counts as 0 to fill its group but adds no data bits, so ByteCount leaves it out:
    // QQ== holds 12 data bits and gives 12 / 8 = 1 byte.
    if (v == -2) {
      if (i + 2 < line.size()) {  // "=" only among the last two characters
        ErrorCode = ueBadLine;
        break;
      }
      v = 0;
    } else if (v < 0) {
      if (ch == '-') {  // a MIME boundary: the data ends here
        InData = false;
        Finished = true;
        break;
      }
      ErrorCode = ueBadLine;
      break;
    } else {
      bits += 6;
    }
    acc = (acc << 6) | static_cast<uint32_t>(v);
    if (++inGroup == 4) {
      Bytes[out] = static_cast<uint8_t>(acc >> 16);
      Bytes[out + 1] = static_cast<uint8_t>(acc >> 8);
      Bytes[out + 2] = static_cast<uint8_t>(acc);
      out += 3;
      acc = 0;
      inGroup = 0;
    }
  }
  if (inGroup > 0) {  // a last group short of characters: missing ones count as 0
    // The values are shifted as if the missing characters were there, so the bytes land in the
    // same positions as in a full group.
    acc <<= 6 * (4 - inGroup);
    Bytes[out] = static_cast<uint8_t>(acc >> 16);
    Bytes[out + 1] = static_cast<uint8_t>(acc >> 8);
    Bytes[out + 2] = static_cast<uint8_t>(acc);
  }
  // Capped to fit uint16_t, which only a line of more than about 87,000 characters would reach.
  ByteCount = static_cast<uint16_t>(std::min<size_t>(bits / 8, 0xFFFF));
}

// After an error the parser is finished. A finished parser clears its state and yields no bytes
// for every later line, which is why only the first block is decoded.
void tUUparser::ParseLine(const std::string& line) {
  if (ErrorCode != ueNone) Finished = true;
  if (Finished) {
    BeginSeen = WaitBlank = InData = false;
    ByteCount = 0;
    return;
  }
  ByteCount = 0;
  // The begin line only sets BeginSeen; Table is built and data started on the line after it, in
  // whatever mode is known by then.
  if (BeginSeen) {
    BeginSeen = false;
    BuildTable();
    if (Mode == umBase64)
      WaitBlank = true;
    else
      InData = true;
  }
  // Base64 data starts after the blank line that ends the part's headers.
  if (WaitBlank && line.empty()) {
    InData = true;
    WaitBlank = false;
    return;
  }
  // Inside the data, the mode picks the decoder, and umUnknown lets the first data line choose
  // between UU and XX.
  if (InData) {
    if (Mode == umUU || Mode == umXX)
      DecodeCountedLine(line);
    else if (Mode == umBase64)
      DecodeBase64Line(line);
    else if (Mode == umUnknown)
      DetectEncoding(line);
    return;
  }
  // Outside the data, each line is read as a possible header or begin line.
  ParseWords(line);
}

void tUUparser::ParseWords(const std::string& line) {
  const std::string first = Lower(GetWord(line, 1));
  // Once a word starting with content- is seen, MimeHeaders stays on for the rest of the text.
  if (first.rfind("content-", 0) == 0) MimeHeaders = true;
  const int words = WordCount(line);
  if (first == "section") {
    // In a line such as section 1 of uuencode of file a.bin, the words from the third on name the
    // coding and, after file, the announced name, which the loop then skips.
    for (int i = 3; i <= words; ++i) {
      const std::string w = Lower(GetWord(line, i));
      if (w == "uuencode") Mode = umUU;
      if (w == "xxencode") Mode = umXX;
      if (w == "file" && i < words) AnnouncedName = GetWord(line, ++i);
    }
    if (!AnnouncedName.empty() && Mode != umUnknown) {
      const std::string w2 = GetWord(line, 2);
      // A second word that is not a number counts as 0, and any section but 1 makes the block
      // unsupported.
      Section = IsNumber(w2) ? std::stoi(w2) : 0;
      if (Section != 1) Mode = umUnsupported;
    }
  } else if (first == "begin") {
    const std::string w2 = GetWord(line, 2);
    if (IsThreeDigits(w2)) {
      // The search for the digits starts past begin, so the name is everything after them, blanks
      // included: begin 644 with space.gif gives with space.gif.
      const size_t at = line.find(w2, line.find_first_not_of(" \t") + 5);
      OutputName = Trim(at == std::string::npos ? "" : line.substr(at + 3));
      if (OutputName.size() > kMaxOutputName) OutputName.resize(kMaxOutputName);
      if (Mode == umUnknown) {
        // Only these extensions settle an unknown mode here; otherwise DetectEncoding settles it
        // on the first data line.
        if (SourceExt == ".uue") Mode = umUU;
        if (SourceExt == ".xxe") Mode = umXX;
      }
      BeginSeen = true;
    }
  } else if (first == "content-transfer-encoding:") {
    if (Lower(GetWord(line, 2)) == "base64") Base64Announced = true;
  }
  if (MimeHeaders) {
    for (int i = 1; i <= words; ++i) {
      const std::string w = GetWord(line, i);
      // name= is found inside any word, so filename= counts too. Quotes and semicolons are
      // dropped, and a later name replaces an earlier one.
      const size_t at = Lower(w).find("name=");
      if (at == std::string::npos) continue;
      std::string name = w.substr(at + 5);
      name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == ';'; }),
                 name.end());
      if (!name.empty()) AnnouncedName = name;
    }
    // Base64 starts once both the encoding and a name are known, in whichever order their headers
    // come.
    if (Base64Announced && !AnnouncedName.empty()) {
      OutputName = AnnouncedName;
      Mode = umBase64;
      BeginSeen = true;
    }
  }
}

std::string SafeOutputName(const std::string& announced) {
  std::string name = announced;
  // Only the part after the last slash, backslash or colon is kept, so ../../evil.bin gives
  // evil.bin.
  const size_t cut = name.find_last_of("/\\:");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  name.erase(std::remove_if(name.begin(), name.end(),
                            [](char c) {
                              return static_cast<unsigned char>(c) < 32 ||
                                     std::strchr("<>\"|?*", c) != nullptr;
                            }),
             name.end());
  // Windows drops trailing dots and blanks; a name of only those is no name.
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  // Leading blanks are dropped as well; .. or dir/ is left empty and so becomes default.dat.
  const size_t lead = name.find_first_not_of(' ');
  name = lead == std::string::npos ? "" : name.substr(lead);
  return name.empty() ? "default.dat" : name;
}

bool HasEncodedData(const std::vector<std::string>& lines, const std::string& sourceExt) {
  tUUparser parser;
  parser.SourceExt = Lower(sourceExt);
  // Reading stops as soon as a line settles the mode, or after 500 lines; a mode still unknown by
  // then counts as unsupported.
  for (size_t i = 0; i < lines.size() && i < kDetectLines && parser.Mode == umUnknown; ++i)
    parser.ParseLine(lines[i]);
  if (parser.Mode == umUnknown) parser.Mode = umUnsupported;
  return parser.Mode != umUnsupported;
}

int EncodeFile(uint8_t mode, const std::string& fileName, std::string& outputName) {
  outputName.clear();
  auto in = OpenFileStream(fileName);
  if (!in) return 1;
  // Beside the file, or, for the copy of a zip entry, beside the archive.
  outputName = Unique83FileName(SavePlaceOf(fileName), mode == umXX ? ".xxe" : ".uue");
  auto out = CreateFileStream(outputName);
  if (!out) {
    outputName.clear();
    return 2;
  }
  // A write that fails (a full disk) takes away what was written: no text cut short stays.
  const auto fail = [&] {
    // The stream is closed before its file is removed.
    out.reset();
    Platform().RemoveFile(outputName);
    return 2;
  };
  const char* a = UUAlphabet(mode);
  const std::string name = Lower(ExtractFileName(fileName));
  // %13s right-aligns the lower-case name in 13 characters; longer names are not cut.
  std::string text = Format("section 1 of %sencode of file %13s by Tavishore\r\n\r\nbegin 644 %s\r\n",
                            {mode == umXX ? "xx" : "uu", name, name});
  uint8_t buf[kBytesPerLine];
  for (;;) {
    // A short read is the last group of data, and a read of 0 or less ends the input.
    const int32_t n = in->Read(buf, kBytesPerLine);
    const int count = n > 0 ? n : 0;
    // Bytes past count are zeroed, so a last group of 1 or 2 bytes encodes with zero padding.
    std::fill(buf + count, buf + kBytesPerLine, uint8_t{0});
    text += a[count];
    for (int i = 0; i < count; i += 3) {
      const uint8_t b0 = buf[i], b1 = buf[i + 1], b2 = buf[i + 2];
      text += a[b0 >> 2];
      text += a[((b0 << 4) | (b1 >> 4)) & 63];
      text += a[((b1 << 2) | (b2 >> 6)) & 63];
      text += a[b2 & 63];
    }
    text += "\r\n";
    // The line of 0 bytes, which is the length character alone, has just been added and closes the
    // data.
    if (count == 0) break;
    // Text is written in pieces of a little over 64 KiB, and each piece ends on a line end.
    if (text.size() > 65536) {
      if (out->Write(text.data(), static_cast<int32_t>(text.size())) != static_cast<int32_t>(text.size()))
        return fail();
      text.clear();
    }
  }
  text += "end\r\n";
  if (out->Write(text.data(), static_cast<int32_t>(text.size())) != static_cast<int32_t>(text.size()))
    return fail();
  return 0;
}

int DecodeToFiles(const std::string& textFileName, std::string& outputName, std::string& newTextName,
                  int& errorLine) {
  outputName.clear();
  newTextName.clear();
  errorLine = 0;
  const std::vector<std::string> lines = SplitTextLines(LoadStringFromFile(textFileName));
  // The name in lower case (its folder as it is, for file systems that tell case apart): its
  // extension is the parser's, and a renamed text file takes its base.
  const std::string lowered = ExtractFilePath(textFileName) + Lower(ExtractFileName(textFileName));
  tUUparser parser;
  parser.SourceExt = ExtractFileExt(lowered);
  const std::string folder = ExtractFilePath(SavePlaceOf(textFileName));
  std::unique_ptr<TStream> out;
  std::string outPath;
  bool writeFailed = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The output file is opened on the line where BeginSeen turns on, and only once.
    const bool wasBegin = parser.BeginSeen;
    parser.ParseLine(lines[i]);
    // Only the first line that breaks the format is kept, counted from 1.
    if (parser.ErrorCode != ueNone && errorLine == 0) errorLine = static_cast<int>(i + 1);
    if (parser.BeginSeen && !wasBegin && !out) {
      // The cleaned announced name is tried first, then default.dat; UniqueFileName gives a free
      // variant of each.
      for (const std::string& candidate : {SafeOutputName(parser.OutputName), std::string("default.dat")}) {
        outPath = UniqueFileName(folder + candidate);
        out = CreateFileStream(outPath);
        if (out) break;
      }
      if (!out)
        throw ECantOpenOut(Format("Unable to open output file %s", {ExtractFileName(outPath)}));
      outputName = ExtractFileName(outPath);
    }
    // A line's bytes are written only when it decoded without error.
    if (out && parser.ByteCount > 0 && parser.ErrorCode == ueNone) {
      const int32_t n = parser.ByteCount;
      if (out->Write(parser.Bytes.data(), n) != n) writeFailed = true;
    }
  }
  out.reset();
  if (writeFailed) {  // a full disk: no partial file is left behind
    Platform().RemoveFile(outPath);
    throw ECantOpenOut(Format("Unable to open output file %s", {outputName}));
  }
  if (parser.ErrorCode != ueNone) {
    // outputName is set only once the file exists, so a block that broke before any output leaves
    // nothing to remove.
    if (!outPath.empty() && !outputName.empty()) Platform().RemoveFile(outPath);
    return parser.ErrorCode;
  }
  const char* ext = parser.Mode == umUU ? ".uue" : parser.Mode == umXX ? ".xxe"
                                                 : parser.Mode == umBase64 ? ".mme" : nullptr;
  // The text is renamed only when a known mode decoded into a file and the extension is not
  // already the coding's. For example, Holiday Mail.TXT becomes holiday mail.uue, built from the
  // lower-case name less its extension.
  if (ext && !outputName.empty() && parser.SourceExt != ext) {
    const std::string base = lowered.substr(0, lowered.size() - parser.SourceExt.size());
    const std::string renamed = UniqueFileName(base + ext);
    // newTextName is set only when the replace succeeds; a failed rename still returns ueNone.
    if (Platform().ReplaceFile(textFileName, renamed)) newTextName = ExtractFileName(renamed);
  }
  return ueNone;
}
