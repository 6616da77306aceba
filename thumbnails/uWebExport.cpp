/*
 * Builds a static picture gallery in the pictures' own folder and keeps its settings in an INI
 * section. Loading and saving walk one shared key list (VisitSettings), so both always use the
 * same keys in the same order. Build derives the list-page names, then NamePictures identifies
 * each picture and gives it a file name. PlanPages settles which existing files may be replaced,
 * and MakeThumbnails shrinks each picture, dropping any that fail. Build then writes the table
 * rows, the picture pages and either one list page or a frameset. The four vectors pictures_,
 * facts_, outputNames_ and identified_ stay index-aligned throughout, and the escaping helpers
 * turn names and texts into addresses and HTML.
 */
#include "thumbnails/uWebExport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uIniFile.h"
#include "foundation/uPlatform.h"
#include "foundation/uUtil.h"
#include "imaging/uGraphic.h"
#include "thumbnails/uThumbMake.h"
#include "viewers/picture/uSavePicture.h"

namespace {

// The content of the generator meta line. IsOwnWebPage looks for exactly the line HeadLines
// writes, so changing this makes earlier builds' pages count as other people's files.
constexpr const char* kGenerator = "Tavishore 32";
// Lowercase hex digits. ReadColor takes a character's offset in this string as its value, and
// WebAddressText uppercases what it picks from here.
constexpr const char* kDigits = "0123456789abcdef";

// Measures with a null buffer first, then formats into a string of exactly that length; size()+1
// lets snprintf put its terminator on the string's own trailing null. A negative n (a format
// error) gives an empty string.
std::string Printf(const char* format, auto... values) {
  const int n = std::snprintf(nullptr, 0, format, values...);
  std::string text(static_cast<size_t>(std::max(n, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

// Cuts the old extension's length off the end: "cat.gif" with ".html" gives "cat.html", and an
// empty extension leaves just the stem "cat".
std::string ChangeExtension(const std::string& name, const std::string& extension) {
  const std::string old = ExtractFileExt(name);
  return name.substr(0, name.size() - old.size()) + extension;
}

bool SameText(const std::string& a, const std::string& b) {
  return Platform().CompareTextLocale(a, b) == 0;
}

// Only spaces are removed, not tabs; a text of spaces alone gives "".
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The code point of the UTF-8 sequence at text[i] (advancing i); a byte that starts no valid
// sequence becomes U+FFFD.
uint32_t NextCodePoint(const std::string& text, size_t& i) {
  // The lead byte sets how many continuation bytes follow. 0xF0–0xF4 take three, a byte from 0xE0
  // up that is not one of those takes two, and 0xC2–0xDF take one; ASCII, continuation bytes, 0xC0
  // and 0xC1 get -1.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b = byte(i);
  int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
  // The whole sequence must lie inside the text. With size 3, i=1 and extra 2, 1+2>=3, so the
  // truncated tail becomes U+FFFD.
  if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For C3 A9, cp=0x03, then (0x03<<6)|0x29 = 0xE9 = 233.
  uint32_t cp = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    // A bad continuation byte consumes only the lead byte, so the following byte is scanned again
    // as a new start.
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// Non-ASCII characters as "&#N;", the rest through plain().
std::string ReferenceText(const std::string& text, const std::function<void(char, std::string&)>& plain) {
  // Example: "é" becomes "&#233;"; every ASCII byte goes through plain one at a time.
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      plain(text[i++], out);
    } else {
      out += Printf("&#%u;", static_cast<unsigned>(NextCodePoint(text, i)));
    }
  }
  return out;
}

// A text inside a single-quoted JavaScript string.
std::string ScriptText(const std::string& text) {
  // Only backslash and single quote are escaped. StatusBarHandler passes the result on through
  // WebHtmlText, which turns double quotes into &quot; inside the attribute.
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

// A missing or empty key keeps the fallback. More than eight characters, or any non-hex character,
// reads as 0. Example: "ff0000" gives 0xFF0000, which is blue in the 00BBGGRR layout.
uint32_t ReadColor(const TIniFile& ini, const std::string& key, uint32_t fallback) {
  const std::string text = ini.ReadString(kWebPageSection, key, "");
  if (text.empty()) return fallback;
  if (text.size() > 8) return 0;
  uint32_t value = 0;
  for (char c : text) {
    const char* at = std::strchr(kDigits, LowerChar(c));
    // strchr finds the terminator when given '\0', so the c==0 test is what rejects an embedded
    // null byte.
    if (c == 0 || at == nullptr) return 0;
    value = value * 16 + static_cast<uint32_t>(at - kDigits);
  }
  return value;
}

void WriteColor(TIniFile& ini, const std::string& key, uint32_t color) {
  // Zero-padded to at least six lowercase digits, e.g. 0x80 is written as "000080", which
  // ReadColor reads back as the same value.
  ini.WriteString(kWebPageSection, key, Printf("%.6x", static_cast<unsigned>(color)));
}

// Indexed by the wc enum. VisitSettings takes colour ranges by index, so this order must match the
// enum's.
const char* const kColorKeys[wcCount] = {
    "Main page",     "Main text",    "Main link",    "Main visited",    "Main active",
    "Thumbnail color", "Picture page", "Picture text", "Picture link", "Picture visited",
    "Picture active"};

// Every key in its stored order, as one list that reading and writing share: the visitor is
// called with (key, field) for texts, numbers and flags, and Color (key, value) for colours.
template <typename Visitor>
void VisitSettings(tWebPageSettings& s, Visitor& v) {
  // The range is inclusive at both ends: colors(wcThumbRow, wcThumbRow) visits the single row
  // colour.
  const auto colors = [&](int first, int last) {
    for (int i = first; i <= last; ++i) v.Color(kColorKeys[i], s.Colors[i]);
  };
  v("File name", s.FileName);
  v("Title", s.Title);
  v("Title size", s.TitleSize);
  v("Prompt", s.Prompt);
  v("Prompt size", s.PromptSize);
  v("Main background", s.MainBackground);
  v("Main image", s.MainImage);
  colors(wcMainPage, wcMainActive);
  v("Thumbnail size", s.ThumbSize);
  v("Thumbnail columns", s.Columns);
  v("Thumbnail border", s.Border);
  v("Thumbnail spacing", s.Spacing);
  v("Thumbnail frame", s.Frame);
  v("Thumbnail quality", s.Quality);
  v("Thumbnail margin", s.Margin);
  colors(wcThumbRow, wcThumbRow);
  v("Thumbnail use color", s.UseRowColor);
  v("Tooltip name", s.TooltipName);
  v("Tooltip picture", s.TooltipPicture);
  v("Tooltip file", s.TooltipFile);
  v("Status bar name", s.StatusName);
  v("Status bar picture", s.StatusPicture);
  v("Status bar file", s.StatusFile);
  v("Link to", s.LinkTo);
  v("Picture title", s.PictureTitle);
  v("Picture title size", s.PictureTitleSize);
  v("Picture prompt", s.PicturePrompt);
  v("Picture prompt size", s.PicturePromptSize);
  v("Picture name", s.PictureName);
  v("Picture name size", s.PictureNameSize);
  v("Picture background", s.PictureBackground);
  v("Picture image", s.PictureImage);
  colors(wcPicturePage, wcPictureActive);
}

// Each read passes the field's current value as the default, so a missing key keeps whatever the
// settings already held.
struct tSettingsReader {
  const TIniFile& ini;
  void operator()(const char* key, std::string& value) {
    value = ini.ReadString(kWebPageSection, key, value);
  }
  void operator()(const char* key, int& value) {
    value = ini.ReadInteger(kWebPageSection, key, value);
  }
  void operator()(const char* key, bool& value) {
    value = ini.ReadBool(kWebPageSection, key, value);
  }
  void Color(const char* key, uint32_t& value) { value = ReadColor(ini, key, value); }
};

// The int and bool overloads keep numbers and flags apart; colours go through Color so they are
// stored as hex rather than decimal.
struct tSettingsWriter {
  TIniFile& ini;
  void operator()(const char* key, const std::string& value) {
    ini.WriteString(kWebPageSection, key, value);
  }
  void operator()(const char* key, int value) { ini.WriteInteger(kWebPageSection, key, value); }
  void operator()(const char* key, bool value) { ini.WriteBool(kWebPageSection, key, value); }
  void Color(const char* key, uint32_t value) { WriteColor(ini, key, value); }
};

}  // namespace

void LoadWebPageSettings(const TIniFile& ini, tWebPageSettings& settings) {
  tSettingsReader reader{ini};
  VisitSettings(settings, reader);
  // INI values can be anything, so every number is brought into its control's range after loading.
  ClampWebPageSettings(settings);
}

void SaveWebPageSettings(TIniFile& ini, const tWebPageSettings& settings) {
  // VisitSettings takes a non-const reference, so the const settings are copied; the writer only
  // reads from the copy.
  tWebPageSettings copy = settings;
  tSettingsWriter writer{ini};
  VisitSettings(copy, writer);
}

void ClampWebPageSettings(tWebPageSettings& s) {
  // Example: a ThumbSize of 500 becomes 200, and a LinkTo of 7 becomes wlFrame.
  const auto clamp = [](int& value, int low, int high) { value = std::clamp(value, low, high); };
  clamp(s.TitleSize, 1, 7);
  clamp(s.PromptSize, 1, 7);
  clamp(s.MainBackground, 0, 1);
  clamp(s.ThumbSize, 32, 200);
  clamp(s.Border, 0, 4);
  clamp(s.Frame, 0, 4);
  clamp(s.Quality, 5, 95);
  clamp(s.Spacing, 0, 16);
  clamp(s.Margin, 0, 16);
  clamp(s.Columns, 1, 20);
  clamp(s.LinkTo, wlPicture, wlFrame);
  clamp(s.PictureTitleSize, 1, 7);
  clamp(s.PicturePromptSize, 1, 7);
  clamp(s.PictureNameSize, 1, 7);
  clamp(s.PictureBackground, 0, 1);
}

std::string WebColorText(uint32_t color) {
  // Swaps bytes 0 and 2 to turn 00BBGGRR into RRGGBB: 0x000080 gives 0x800000 and the text
  // "\"#800000\"", quotes included.
  const uint32_t rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  return Printf("\"#%.6x\"", static_cast<unsigned>(rgb));
}

std::string WebAddressText(const std::string& name) {
  std::string out;
  for (char ch : name) {
    const auto c = static_cast<uint8_t>(ch);
    // Bytes up to the space, from 0x7F up, and the listed specials are percent-encoded. A null
    // byte is caught by c<=0x20 before strchr could match the terminator. '/' passes, so subfolder
    // names stay paths. Example: "a b.jpg" gives "a%20b.jpg".
    if (c <= 0x20 || c >= 0x7F || std::strchr("\"#%&'<>?`^{|}\\", ch) != nullptr) {
      out += '%';
      // Uppercase hex digits: byte 0xE9 becomes "%E9".
      out += static_cast<char>(std::toupper(kDigits[c >> 4]));
      out += static_cast<char>(std::toupper(kDigits[c & 15]));
    } else {
      out += ch;
    }
  }
  return out;
}

std::string WebHtmlText(const std::string& text) {
  // Each byte is mapped on its own, so an entity is never escaped twice: "Tom & Jerry's" gives
  // "Tom &amp; Jerry&#39;s".
  return ReferenceText(text, [](char c, std::string& out) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  });
}

std::string WebUserText(const std::string& text) {
  // ASCII passes unchanged, so markup in a title or prompt still works on the page.
  return ReferenceText(text, [](char c, std::string& out) { out += c; });
}

std::vector<std::string> WebGalleryNames(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    // Skips the gallery's own thumbnails, which WebThumbnailName prefixes with "(thm)"; for a name
    // shorter than five characters, substr simply yields the whole name.
    if (SameText(name.substr(0, 5), "(thm)")) continue;
    const std::string ext = ExtractFileExt(name);
    if (SameText(ext, ".gif") || SameText(ext, ".jpg") || SameText(ext, ".jpeg"))
      out.push_back(name);
  }
  return out;
}

std::string WebThumbnailName(const std::string& name) {
  // The prefix is added before the extension changes: "cat.gif" gives "(thm)cat.jpg".
  return ChangeExtension("(thm)" + name, ".jpg");
}

// "cat.gif" and "cat.jpg" would both give "cat.html"; OutputName gives the second a different stem
// before this is called.
std::string WebPicturePageName(const std::string& name) { return ChangeExtension(name, ".html"); }

bool IsOwnWebPage(const std::string& path) {
  std::unique_ptr<TStream> file = OpenFileStream(path);
  if (!file) return false;
  // The line stands in the head, after the name comment and the title: a bounded start of
  // the file holds it.
  std::string head(64 * 1024, '\0');
  // A short read shrinks head to what was read; a failed read (negative count) leaves it empty.
  const int32_t got = file->Read(head.data(), static_cast<int32_t>(head.size()));
  head.resize(static_cast<size_t>(std::max(got, 0)));
  // HTML tags are names in any case; a file with no end of a head has none to hold the line.
  std::string lower = head;
  // The lowercase copy is used only to find "</head>". tolower keeps each byte in place, so the
  // offset found is valid in head, and the generator line is then matched with its case as
  // written.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t end = lower.find("</head>");
  if (end == std::string::npos) return false;
  head.resize(end);
  // The line must stand between CRLFs exactly as SaveLines joins the lines that HeadLines makes.
  return head.find(Printf("\r\n<meta name=\"Generator\" content=\"%s\">\r\n", kGenerator)) !=
         std::string::npos;
}

tWebPageFile WebPageFileAt(const std::string& path) {
  const uint32_t attributes = Platform().ItemAttributes(path);
  constexpr uint32_t kDirectory = 16;
  // A missing path or a folder counts as nothing there; anything else is opened so its head can
  // tell an own page from another file.
  if (attributes == kNoFileAttributes || (attributes & kDirectory) != 0) return wfNone;
  return IsOwnWebPage(path) ? wfOwn : wfOther;
}

// A page to be written asks first only over someone else's file. A page not written is deleted
// only when it is own, so a foreign file at such a name is never touched.
tWebPageStep WebPageStep(bool written, tWebPageFile there) {
  if (written) return there == wfOther ? wsAsk : wsWrite;
  return there == wfOwn ? wsDelete : wsNothing;
}

// ---- the plain picture source

namespace {
// minimumSide: a JPEG may be decoded at a reduced scale that keeps this many pixels on each
// side (0: whole).
std::unique_ptr<tGraphicID> OpenPicture(const std::string& path, int minimumSide = 0) {
  std::unique_ptr<TStream> file = OpenFileStream(path);
  // A file that does not open, or does not identify as a picture, gives null.
  if (!file) return nullptr;
  auto* stream = new tBuffStream(path, std::move(file), false);
  auto id = std::make_unique<tGraphicID>(stream);
  id->MinimumSide = minimumSide;
  if (!id->IdentifyPicture()) {
    delete stream;
    return nullptr;
  }
  return id;
}
}  // namespace

// A zero display size falls back to the pixel size. The byte count comes from the open stream when
// there is one, otherwise from the file on disk.
bool tWebPictureSource::Identify(const std::string& path, tWebPictureFacts& facts) {
  std::unique_ptr<tGraphicID> id = OpenPicture(path);
  if (!id) return false;
  facts.FormatId = id->FormatId;
  facts.Width = id->Width;
  facts.Height = id->Height;
  facts.DisplayWidth = id->DisplayWidth ? id->DisplayWidth : id->Width;
  facts.DisplayHeight = id->DisplayHeight ? id->DisplayHeight : id->Height;
  facts.FileSize = id->Stream ? id->Stream->Size : FileSizeOf(path);
  facts.Gray = id->GrayFlag != 0;
  return true;
}

bool tWebPictureSource::MakeThumbnail(const std::string& path, int width, int height,
                                      const std::string& target, int quality) {
  // Twice the thumbnail's side is plenty for the shrink; a large JPEG then decodes at an
  // eighth of its size or less.
  std::unique_ptr<tGraphicID> id = OpenPicture(path, 2 * std::max(width, height));
  if (!id) return false;
  id->NotifyWindow = NotifyWindow;
  id->LoadPicture();
  // The decoder's message goes to LastError, which MakeThumbnails logs in red before dropping the
  // picture.
  if (NothingDecoded(*id)) {
    LastError = id->ErrorLine();
    return false;
  }
  // An empty or missing bitmap returns false with no LastError, so the picture is dropped without
  // a log line.
  if (!id->Bitmap || !id->Bitmap->HasLayout() || id->Bitmap->Width() < 1 ||
      id->Bitmap->Height() < 1)
    return false;
  // The save pipeline writes beside the target and renames only a complete file.
  const tSaveResult saved =
      SaveGalleryJpeg(*id, std::max(width, 1), std::max(height, 1), target, quality);
  // A failed save throws with the file name. Build does not catch it, so the exception leaves
  // Build with the files written so far.
  if (!saved.Ok) throw std::runtime_error(ExtractFileName(target) + ": " + saved.Error);
  return true;
}

// ---- the build

tWebGallery::tWebGallery(const tWebPageSettings& settings, const std::string& folder,
                         std::vector<std::string> pictures, tWebPictureSource& source)
    : s_(settings), folder_(folder), pictures_(std::move(pictures)), source_(source) {
  // Clamping here means unclamped settings from a caller never reach the pages. PageFileName
  // starts as the raw setting until Build derives the real name.
  ClampWebPageSettings(s_);
  PageFileName = s_.FileName;
}

void tWebGallery::Log(uint32_t color, const std::string& line) {
  if (OnLog) OnLog(color, line);
}

// Plain concatenation, so folder_ must already end with a separator.
std::string tWebGallery::Path(const std::string& name) const { return folder_ + name; }

// The thumbnail plus its frame and margin on both sides, plus 4: with size 80, frame 1 and margin
// 0 this gives 80+2+0+4 = 86.
int tWebGallery::CellSize() const { return s_.ThumbSize + 2 * s_.Frame + 2 * s_.Margin + 4; }

// An empty title leaves out <title>; the generator line always comes last before </head>, which
// IsOwnWebPage relies on.
std::vector<std::string> tWebGallery::HeadLines(const std::string& title) const {
  std::vector<std::string> lines{"<html>", "<head>"};
  if (!title.empty()) lines.push_back("<title>" + WebUserText(title) + "</title>");
  lines.push_back(Printf("<meta name=\"Generator\" content=\"%s\">", kGenerator));
  lines.push_back("</head>");
  lines.push_back("");
  return lines;
}

std::string tWebGallery::BackgroundAttribute(bool picturePage) const {
  const int mode = picturePage ? s_.PictureBackground : s_.MainBackground;
  const std::string& image = picturePage ? s_.PictureImage : s_.MainImage;
  // The image is used only in mode 0 and only when one is named; mode 0 with no image falls back
  // to the page colour.
  if (mode == 0 && !image.empty()) return "background=\"" + WebAddressText(image) + "\"";
  return "bgcolor=" + WebColorText(s_.Colors[picturePage ? wcPicturePage : wcMainPage]);
}

std::string tWebGallery::BodyLine(bool picturePage) const {
  // c points at the page's five colours; offsets 1 to 4 are text, link, visited and active, in the
  // wc enum's order.
  const uint32_t* c = s_.Colors + (picturePage ? wcPicturePage : wcMainPage);
  return "<body " + BackgroundAttribute(picturePage) + " link=" + WebColorText(c[2]) +
         " vlink=" + WebColorText(c[3]) + " alink=" + WebColorText(c[4]) +
         " text=" + WebColorText(c[1]) + ">";
}

std::string tWebGallery::PictureCaption(const std::string& name, const tWebPictureFacts& facts,
                                        bool withName, bool withSize, bool withBytes) const {
  // Each part adds trailing spaces and Trim removes the outer ones. With only withSize set, "
  // 640x480 " becomes "640x480"; with all three off the caption is empty.
  std::string text = withName ? name + " " : "";
  if (withSize) text = Printf("%s %dx%d ", text.c_str(), facts.Width, facts.Height);
  if (withBytes) text = text + " " + SizeText(facts.FileSize);
  return Trim(text);
}

std::string tWebGallery::StatusBarHandler(const std::string& name,
                                          const tWebPictureFacts& facts) const {
  const std::string caption =
      PictureCaption(name, facts, s_.StatusName, s_.StatusPicture, s_.StatusFile);
  // An empty caption gives no handlers at all, rather than handlers that set an empty status.
  if (caption.empty()) return "";
  return " onMouseOver=\"self.status='" + WebHtmlText(ScriptText(caption)) +
         "'; return true\" onMouseOut=\"self.status=''; return true\"";
}

void tWebGallery::SaveLines(std::vector<std::string> lines, const std::string& name) {
  // The name comment goes first, so the generator line ends up after it. Every line ends in CRLF,
  // and a write failure throws.
  lines.insert(lines.begin(), "<!--     " + WebUserText(name) + "     -->");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  if (!SaveStringToFile(text, Path(name))) throw std::runtime_error("Cannot create file " + Path(name));
}

// Two pictures of one name ("cat.gif", "cat.jpg"), or of names that differ only in case (one
// file in a Windows folder), would share a thumbnail and a page; so would a picture named as a
// list page ("Page0001.jpg"). The first picture keeps the name its files are made from; a later
// one, or one named as a page, gets "name_2" (or _3 ...), which neither another picture's own
// name nor one given before can be, and the log says so.
std::string tWebGallery::OutputName(const std::string& name, const std::set<std::string>& own,
                                    std::set<std::string>& taken,
                                    const std::map<std::string, std::string>& pages) {
  const std::string stem = ChangeExtension(name, ""), extension = ExtractFileExt(name);
  const auto key = [](const std::string& text) { return Platform().LocaleSortKey(text); };
  // The first picture to claim a stem keeps its name unchanged. Keys come from the platform's
  // locale sort key, so names that differ only in case share a key.
  if (taken.insert(key(stem)).second) return name;
  const auto page = pages.find(key(stem));
  // Tries _2, _3 and so on. A candidate is skipped if it equals any picture's own stem or a name
  // already given, so the loop stops at the first free one.
  for (int n = 2;; ++n) {
    const std::string unique = stem + Printf("_%d", n);
    if (own.count(key(unique)) || !taken.insert(key(unique)).second) continue;
    if (page != pages.end())
      Log(kLogBlack, Printf("%s shares its name with the page %s: its files are named %s",
                            name.c_str(), page->second.c_str(), unique.c_str()));
    else
      Log(kLogBlack, Printf("%s shares its name with another picture: its files are named %s",
                            name.c_str(), unique.c_str()));
    return unique + extension;
  }
}

void tWebGallery::NamePictures(const std::vector<std::string>& pages) {
  // Resets the three parallel vectors to pictures_'s size. Skipped pictures keep default facts, an
  // empty name and identified_ false.
  facts_.assign(pictures_.size(), tWebPictureFacts{});
  outputNames_.assign(pictures_.size(), "");
  identified_.assign(pictures_.size(), false);
  std::set<std::string> own, taken;
  std::map<std::string, std::string> pageKeys;
  // List-page stems go into both own and taken, so no picture keeps such a name and no suffix can
  // produce one: "Page0001.jpg" becomes "Page0001_2.jpg".
  for (const std::string& page : pages) {
    const std::string stem = Platform().LocaleSortKey(ChangeExtension(page, ""));
    pageKeys[stem] = page;
    own.insert(stem);
    taken.insert(stem);
  }
  // Every stem is known before naming begins. For "cat.gif", "cat.jpg", "cat_2.gif", the second
  // becomes "cat_3.jpg" and the third keeps "cat_2".
  for (const std::string& name : pictures_)
    own.insert(Platform().LocaleSortKey(ChangeExtension(name, "")));
  for (size_t i = 0; i < pictures_.size(); ++i) {
    const std::string& name = pictures_[i];
    // The main and picture background images are never published, and neither is a file that does
    // not identify.
    if (SameText(name, s_.MainImage) || SameText(name, s_.PictureImage) ||
        !source_.Identify(Path(name), facts_[i]))
      continue;
    identified_[i] = true;
    outputNames_[i] = OutputName(name, own, taken, pageKeys);
  }
}

tWebPagePlan PlanWebPages(const std::string& folder, const std::vector<tWebPageTarget>& pages,
                          const std::function<tWebPageFile(const std::string& path)>& there,
                          const std::function<tReplaceAnswer(const std::string& path)>& ask) {
  tWebPagePlan plan;
  // Set once the user answers Replace all; every later question is then answered raReplace without
  // asking.
  bool all = false;
  for (const tWebPageTarget& page : pages) {
    const std::string path = folder + page.Name;
    switch (WebPageStep(page.Written, there(path))) {
      case wsNothing:
      case wsWrite:
        break;
      case wsDelete:
        plan.Removed.insert(page.Name);
        break;
      case wsAsk: {
        // Replace needs no entry in the plan: the page is simply written later.
        const tReplaceAnswer answer = all ? raReplace : ask(path);
        if (answer == raReplaceAll) all = true;
        if (answer == raCancel) {
          plan.Cancelled = true;
          return plan;
        }
        // A kept page is recorded in Kept so it is not written. A kept needed page also sets
        // Refused and stops planning, because the gallery cannot exist without it.
        if (answer == raKeep) {
          plan.Kept.insert(page.Name);
          if (page.Needed) {
            plan.Refused = page.Name;
            return plan;
          }
        }
        break;
      }
    }
  }
  return plan;
}

bool tWebGallery::PlanPages(const std::string& left, const std::string& right, bool frames) {
  // The main page is always written and needed. The frame pages are written and needed only in
  // frames mode; otherwise they are planned as not written, so old own ones land in Removed.
  std::vector<tWebPageTarget> pages{
      {PageFileName, true, true}, {left, frames, frames}, {right, frames, frames}};
  // Picture pages are planned only for identified GIF and JPEG pictures. When LinkTo is wlPicture
  // they are not written, so old own pages are marked for removal.
  for (size_t i = 0; i < pictures_.size(); ++i)
    if (identified_[i] && (facts_[i].FormatId == fmtGIF || facts_[i].FormatId == fmtJPG))
      pages.push_back({WebPicturePageName(outputNames_[i]), s_.LinkTo != wlPicture, false});
  plan_ = PlanWebPages(folder_, pages, WebPageFileAt, [this](const std::string& path) {
    // With no OnAskReplace callback, every other file is kept.
    return OnAskReplace ? OnAskReplace(path) : raKeep;
  });
  if (plan_.Cancelled) {
    Log(kLogRed, "Build cancelled.");
    return false;
  }
  if (!plan_.Refused.empty()) {
    Log(kLogRed,
        "Fatal error! " + plan_.Refused + " was kept: the gallery cannot be built without it.");
    return false;
  }
  return true;
}

bool tWebGallery::MakeThumbnails() {
  const int total = static_cast<int>(pictures_.size());
  for (size_t i = 0; i < pictures_.size();) {
    // erase shrinks pictures_, so total minus the remaining count counts pictures looked at. With
    // 10 in total, 2 erased and i=3, the size is 8 and the count is 10-5 = 5.
    if (OnProgress) OnProgress(total - static_cast<int>(pictures_.size() - i), total);
    if (Cancelled) {
      Log(kLogRed, "Build cancelled.");
      return false;
    }
    const std::string name = pictures_[i];
    bool keep = false;
    if (identified_[i]) {
      const tWebPictureFacts& facts = facts_[i];
      int w = 0, h = 0;
      // Fits the display size into a ThumbSize square; each side is at least 1 pixel.
      FitRect(s_.ThumbSize, s_.ThumbSize, facts.DisplayWidth, facts.DisplayHeight, w, h);
      w = std::max(w, 1);
      h = std::max(h, 1);
      const std::string thumbnail = WebThumbnailName(outputNames_[i]);
      Log(kLogBlack, Printf("Building %d x %d thumbnail %s", w, h, thumbnail.c_str()));
      if (OnIdle) OnIdle();
      // A picture that identifies but yields no rows at all is left out like one that does
      // not identify, rather than ending the whole build.
      source_.LastError.clear();
      const bool made = source_.MakeThumbnail(Path(name), w, h, Path(thumbnail), s_.Quality);
      if (!made && !source_.LastError.empty())
        Log(kLogRed, Printf("%s: %s", name.c_str(), source_.LastError.c_str()));
      // A picture stays only when its thumbnail was made and it is a GIF or JPEG.
      keep = made && (facts.FormatId == fmtGIF || facts.FormatId == fmtJPG);
    }
    if (keep) {
      ++i;
    } else {
      // All four vectors are erased at the same index to keep them aligned. i does not advance,
      // because the next picture has moved into slot i.
      const auto at = static_cast<std::ptrdiff_t>(i);
      pictures_.erase(pictures_.begin() + at);
      facts_.erase(facts_.begin() + at);
      outputNames_.erase(outputNames_.begin() + at);
      identified_.erase(identified_.begin() + at);
    }
  }
  if (OnProgress) OnProgress(total, total);
  // Cancelled may have been set during the last picture's OnIdle, so it is checked once more after
  // the loop.
  if (Cancelled) {
    Log(kLogRed, "Build cancelled.");
    return false;
  }
  return true;
}

void tWebGallery::WritePicturePage(const std::string& name, const std::string& pageName,
                                   const tWebPictureFacts& facts) {
  std::vector<std::string> lines = HeadLines(s_.PictureTitle);
  lines.push_back(BodyLine(true));
  lines.push_back("<center>");
  // Only the wlPage mode links back to the main page; in window and frame modes the picture is
  // shown without a link.
  const bool backLink = s_.LinkTo == wlPage;
  const std::string back = WebAddressText(PageFileName);
  if (!s_.PictureTitle.empty())
    lines.push_back(Printf("<font size=%d>", s_.PictureTitleSize) + WebUserText(s_.PictureTitle) +
                    "</font>");
  if (backLink && !s_.PicturePrompt.empty())
    lines.push_back(Printf("<p><font size=%d><a href=\"", s_.PicturePromptSize) + back + "\">" +
                    WebUserText(s_.PicturePrompt) + "</font></a></p>");
  if (s_.PictureName)
    lines.push_back(Printf("<p><font size=%d>", s_.PictureNameSize) + WebHtmlText(name) +
                    "</font></p>");
  // The image uses the picture's pixel size and its own file name, not its output name.
  const std::string image = Printf("<img width=%d height=%d src=\"", facts.Width, facts.Height) +
                            WebAddressText(name) + "\"";
  if (backLink)
    lines.push_back("<p><a href=\"" + back + "\">" + image + " alt=\" Back \" border=0></a></p>");
  else
    lines.push_back("<p>" + image + " border=0></p>");
  for (const char* line : {"</center>", "", "</body>", "</html>"}) lines.push_back(line);
  SaveLines(std::move(lines), pageName);
}

bool tWebGallery::Build() {
  if (Trim(s_.FileName).empty()) {
    Log(kLogRed, "Fatal error! Output file name is blank.");
    return false;
  }
  const bool frames = s_.FramesMode();
  // Any folder and extension are dropped from the setting: "Gallery.htm" gives "Gallery.html",
  // "Gallery_left.html" and "Gallery_right.html".
  const std::string base = ChangeExtension(ExtractFileName(s_.FileName), "");
  PageFileName = base + ".html";
  const std::string left = base + "_left.html", right = base + "_right.html";
  // Nothing is written before every file of another's that a page would replace was asked
  // about.
  std::vector<std::string> listPages{PageFileName};
  if (frames) listPages.insert(listPages.end(), {left, right});
  Log(kLogBlack, "Processing pictures...");
  // Picture page names come from the output names, so naming must happen before planning.
  NamePictures(listPages);
  if (!PlanPages(left, right, frames)) return false;
  // Pages of this build replace their old copies only when complete; own pages it will not
  // write again go now, so no stale frame page outlives a switch out of frames mode.
  if (!frames)
    for (const std::string& page : {left, right})
      if (plan_.Removed.count(page)) Platform().RemoveFile(Path(page));

  const std::string rowAttribute =
      s_.UseRowColor ? "bgcolor=" + WebColorText(s_.Colors[wcThumbRow]) + " " : "";
  const std::string target = s_.LinkTo == wlWindow || s_.LinkTo == wlFrame ? " target=\"picture\"" : "";
  const int border = s_.Border;
  // Cell spacing is zero in frames mode or whenever there is a border; columns are forced to 1 in
  // frames.
  const int spacing = frames || border != 0 ? 0 : s_.Spacing;
  const int columns = frames ? 1 : s_.Columns;
  const int cell = CellSize();

  std::vector<std::string> lines = HeadLines(s_.Title);
  lines.push_back(BodyLine(false));
  lines.push_back("<center>");
  std::vector<std::string> titleBlock;
  if (!s_.Title.empty())
    titleBlock.push_back(Printf("<font size=%d>", s_.TitleSize) + WebUserText(s_.Title) + "</font>");
  if (!s_.Prompt.empty())
    titleBlock.push_back(Printf("<br><font size=%d>", s_.PromptSize) + WebUserText(s_.Prompt) +
                         "</font>");
  // In frames mode the title block goes to the right-hand start page instead of the list.
  if (!frames) {
    lines.insert(lines.end(), titleBlock.begin(), titleBlock.end());
    lines.push_back("<p>&nbsp;</p>");
  }

  // From here on the vectors hold only the pictures that are published.
  if (!MakeThumbnails()) return false;

  for (int i = 0; i < PictureCount(); ++i) {
    const std::string& name = pictures_[static_cast<size_t>(i)];
    const int column = i % columns, row = i / columns;
    const std::string& output = outputNames_[static_cast<size_t>(i)];
    const std::string thumbnail = WebThumbnailName(output);
    const tWebPictureFacts& picture = facts_[static_cast<size_t>(i)];
    tWebPictureFacts thumb;
    // The written thumbnail is identified again to learn its actual size, and a failure throws.
    if (!source_.Identify(Path(thumbnail), thumb))
      throw std::runtime_error("Cannot read " + Path(thumbnail));
    // Each row is its own table; the row before it is closed first. The last row is closed after
    // the loop.
    if (column == 0) {
      if (row > 0) {
        lines.push_back(" </tr>");
        lines.push_back("</table>");
      }
      lines.push_back("");
      if (!frames) lines.push_back(Printf("<!-- %30s row %d %30s -->", "", row + 1, ""));
      lines.push_back(Printf("<table border=%d cellpadding=%d cellspacing=%d>", border, s_.Margin,
                             spacing));
      lines.push_back(" <tr " + rowAttribute + "align=center valign=middle>");
    }
    const std::string pageName = WebPicturePageName(output);
    std::string link = name;
    // With wlPicture the thumbnail links to the picture itself. Otherwise it links to the page,
    // unless that page was kept, in which case it falls back to the picture.
    if (s_.LinkTo == wlPicture) {
      if (plan_.Removed.count(pageName)) Platform().RemoveFile(Path(pageName));
    } else if (!plan_.Kept.count(pageName)) {
      WritePicturePage(name, pageName, picture);
      link = pageName;
    }
    lines.push_back(
        Printf("  <td width=%d height=%d>", cell, cell) + "<a href=\"" + WebAddressText(link) +
        "\"" + target + StatusBarHandler(name, picture) + ">" +
        Printf("<img width=%d height=%d src=\"", thumb.Width, thumb.Height) +
        WebAddressText(thumbnail) + "\" alt=\"" +
        WebHtmlText(PictureCaption(name, picture, s_.TooltipName, s_.TooltipPicture,
                                   s_.TooltipFile)) +
        Printf("\" border=%d></a></td>", s_.Frame));
  }
  for (const char* line : {" </tr>", "</table>", "</center>", "", "</body>", "</html>"})
    lines.push_back(line);

  if (frames) {
    std::vector<std::string> frameset = HeadLines(s_.Title);
    // The left column is the cell width plus 20 pixels.
    frameset.push_back(Printf("<frameset cols=\"%d,*\" frameborder=0 border=0 >", cell + 20));
    // Quoted and encoded: a name with a space would otherwise end the address at the space.
    frameset.push_back(" <frame src=\"" + WebAddressText(left) + "\" marginwidth=0 >");
    frameset.push_back(" <frame src=\"" + WebAddressText(right) +
                       "\" marginwidth=1 name=\"picture\">");
    for (const char* line : {"</frameset>", "", "</html>"}) frameset.push_back(line);
    SaveLines(std::move(frameset), PageFileName);

    // The start page's <title> is the picture title, and none at all when the main title is blank.
    std::vector<std::string> start = HeadLines(s_.Title.empty() ? "" : s_.PictureTitle);
    start.push_back(BodyLine(true));
    start.push_back("<center>");
    start.insert(start.end(), titleBlock.begin(), titleBlock.end());
    for (const char* line : {"</center>", "", "</body>", "</html>"}) start.push_back(line);
    SaveLines(std::move(start), right);

    SaveLines(std::move(lines), left);
    // In frames mode BuiltFile is the thumbnail column page, not the frameset.
    BuiltFile = Path(left);
  } else {
    SaveLines(std::move(lines), PageFileName);
    BuiltFile = Path(PageFileName);
  }
  if (!plan_.Kept.empty()) {
    // Kept pages were not written, so their pictures are linked directly, as the log line says.
    const int kept = static_cast<int>(plan_.Kept.size());
    Log(kLogBlack, kept == 1
                       ? std::string("1 file kept: its picture is linked in its place")
                       : Printf("%d files kept: their pictures are linked in their place", kept));
  }
  Log(kLogBlack, "-- Done --");
  return true;
}
