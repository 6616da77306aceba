#include "framework/RichEdit.h"

#include <commdlg.h>  // the search flags
#include <psapi.h>
#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/uLineEnds.h"
#include "framework/Text.h"

namespace {

void LoadRichEditLibrary() {
  static HMODULE module = LoadLibraryW(L"riched20.dll");
  (void)module;
}

// Text is read and converted in blocks of this size.
constexpr size_t kBlock = 1 << 16;
// How much of a file is loaded and measured to tell the memory the whole would take.
constexpr uint64_t kSample = 256 << 10;
static_assert(sizeof(wchar_t) == sizeof(char16_t), "the control's characters are UTF-16 units");

// Where a block's complete characters end: an incomplete UTF-8 sequence, or a lone lead byte of
// a double-byte code page, at its end waits for the next block.
size_t CompleteLength(const char* p, size_t n, UINT page) {
  if (page == CP_UTF8) {
    size_t i = n;
    for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(p[i - 1]) & 0xC0) == 0x80; ++k) --i;
    if (i == 0) return n;
    const unsigned char lead = static_cast<unsigned char>(p[i - 1]);
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return lead >= 0xC0 && n - (i - 1) < need ? i - 1 : n;
  }
  CPINFO info{};
  if (!GetCPInfo(page, &info) || info.MaxCharSize < 2) return n;
  size_t j = 0;
  while (j < n) j += IsDBCSLeadByteEx(page, static_cast<BYTE>(p[j])) ? 2 : 1;
  return j > n ? n - 1 : n;
}

using tByteSource = std::function<size_t(char* to, size_t most)>;

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// The encoding a text is read in, from what its file holds; the save writes it back so. A text
// of plain ASCII is valid in both: it stays with the code page, as texts were always written.
tTextEncoding EncodingOf(const TRichEdit::TFileScan& scan, bool plain) {
  if (!plain && scan.rtf) return tTextEncoding::Rtf;
  if (scan.utf8 && scan.bom) return tTextEncoding::Utf8Bom;
  if (scan.utf8 && !scan.ascii) return tTextEncoding::Utf8;
  return tTextEncoding::Ansi;
}

// The source past its first n bytes (a byte-order mark, which is not part of the text).
tByteSource After(tByteSource source, size_t n) {
  auto left = std::make_shared<size_t>(n);
  return [source = std::move(source), left](char* to, size_t most) {
    while (*left > 0) {
      const size_t got = source(to, std::min(most, *left));
      if (got == 0) return size_t{0};
      *left -= got;
    }
    return source(to, most);
  };
}

// One pass over the bytes: whether they are UTF-8, their lines, a backspace, an RTF start.
TRichEdit::TFileScan Scan(const tByteSource& source) {
  TRichEdit::TFileScan scan;
  scan.opened = true;
  std::vector<char> block(kBlock + 4);
  size_t carry = 0;
  bool first = true;
  tLineEnds ends;
  for (;;) {
    const size_t got = source(block.data() + carry, kBlock);
    if (first) {
      scan.rtf = got >= 5 && std::memcmp(block.data(), "{\\rtf", 5) == 0;
      scan.bom = got >= 3 && std::memcmp(block.data(), kUtf8Bom, 3) == 0;
    }
    first = false;
    const char* fresh = block.data() + carry;
    for (size_t i = 0; i < got; ++i) {
      scan.lines += fresh[i] == '\n';
      scan.backspace |= fresh[i] == '\b';
      scan.ascii &= static_cast<unsigned char>(fresh[i]) < 0x80;
    }
    ends.Add(fresh, got);
    scan.bytes += got;
    const size_t n = carry + got;
    const size_t whole = got == 0 ? n : CompleteLength(block.data(), n, CP_UTF8);
    if (scan.utf8 && whole > 0 &&
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, block.data(), static_cast<int>(whole), nullptr, 0) == 0)
      scan.utf8 = false;
    if (got == 0) break;
    carry = n - whole;
    std::memmove(block.data(), block.data() + whole, carry);
  }
  scan.lfOnly = ends.LfOnly();
  return scan;
}

// Hands the control UTF-16 text converted block by block from a source of bytes: at most one
// block of the text is held outside the control.
class tTextStreamer {
 public:
  tTextStreamer(tByteSource source, UINT page)
      : source_(std::move(source)), page_(page), raw_(kBlock + 4), wide_(kBlock + 4) {}

  static DWORD CALLBACK Callback(DWORD_PTR cookie, LPBYTE buffer, LONG want, LONG* got) {
    auto* s = reinterpret_cast<tTextStreamer*>(cookie);
    *got = 0;
    const size_t most = static_cast<size_t>(want) / sizeof(wchar_t);
    if (s->pos_ == s->len_ && !s->Refill()) return 0;
    const size_t n = std::min(most, s->len_ - s->pos_);
    std::memcpy(buffer, s->wide_.data() + s->pos_, n * sizeof(wchar_t));
    s->pos_ += n;
    *got = static_cast<LONG>(n * sizeof(wchar_t));
    return 0;
  }

 private:
  // The next block's characters; false at the end.
  bool Refill() {
    pos_ = len_ = 0;
    while (len_ == 0) {
      if (ended_ && carry_ == 0) return false;
      const size_t got = ended_ ? 0 : source_(raw_.data() + carry_, kBlock);
      ended_ = got == 0;
      const size_t n = carry_ + got;
      const size_t whole = ended_ ? n : CompleteLength(raw_.data(), n, page_);
      if (whole > 0)
        len_ = static_cast<size_t>(MultiByteToWideChar(page_, 0, raw_.data(), static_cast<int>(whole),
                                                        wide_.data(), static_cast<int>(wide_.size())));
      carry_ = n - whole;
      std::memmove(raw_.data(), raw_.data() + whole, carry_);
    }
    return true;
  }
  tByteSource source_;
  UINT page_;
  std::vector<char> raw_;
  std::vector<wchar_t> wide_;
  size_t carry_ = 0, pos_ = 0, len_ = 0;
  bool ended_ = false;
};

tByteSource MemorySource(const std::string& bytes) {
  auto pos = std::make_shared<size_t>(0);
  return [&bytes, pos](char* to, size_t most) {
    const size_t n = std::min(most, bytes.size() - *pos);
    std::memcpy(to, bytes.data() + *pos, n);
    *pos += n;
    return n;
  };
}

// A file read in blocks; a read that fails ends it.
struct tFileSource {
  HANDLE file = INVALID_HANDLE_VALUE;
  explicit tFileSource(const std::string& name)
      : file(CreateFileW(Utf8ToWide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {}
  ~tFileSource() {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  bool Opened() const { return file != INVALID_HANDLE_VALUE; }
  tByteSource Source() {
    return [this](char* to, size_t most) {
      DWORD got = 0;
      if (!ReadFile(file, to, static_cast<DWORD>(most), &got, nullptr)) return size_t{0};
      return static_cast<size_t>(got);
    };
  }
};

// Hands the control the bytes as they are (RTF, which it reads itself).
struct tRawStreamer {
  const tByteSource& source;
  static DWORD CALLBACK Callback(DWORD_PTR cookie, LPBYTE buffer, LONG want, LONG* got) {
    *got = static_cast<LONG>(reinterpret_cast<tRawStreamer*>(cookie)->source(
        reinterpret_cast<char*>(buffer), static_cast<size_t>(want)));
    return 0;
  }
};

// The memory committed to the program now (0 when the system does not say).
uint64_t CommittedBytes() {
  using tInfo = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
  static const tInfo info = [] {
    auto f = reinterpret_cast<tInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "K32GetProcessMemoryInfo")));
    if (!f)
      if (HMODULE psapi = LoadLibraryW(L"psapi.dll"))
        f = reinterpret_cast<tInfo>(reinterpret_cast<void*>(GetProcAddress(psapi, "GetProcessMemoryInfo")));
    return f;
  }();
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!info || !info(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PagefileUsage;
}

struct tStreamState {
  const char* data;
  size_t size, pos;
  std::string* out;
};

DWORD CALLBACK WriteCallback(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done) {
  auto* s = reinterpret_cast<tStreamState*>(cookie);
  s->out->append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
  *done = count;
  return 0;
}

std::u16string ToU16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }
std::wstring ToW(const std::u16string& u) { return std::wstring(u.begin(), u.end()); }

}  // namespace

TRichEdit::TRichEdit(TComponent* owner, TWindow* parent, int x, int y, int width, int height)
    : TWindow(owner) {
  LoadRichEditLibrary();
  CreateControl(parent, RICHEDIT_CLASSW,
                WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL |
                    ES_SAVESEL | ES_WANTRETURN,
                WS_EX_CLIENTEDGE, x, y, width, height);
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
  SetPlainText(true);
}

void TRichEdit::SetPlainText(bool plain) {
  plain_ = plain;
  Send(EM_SETTEXTMODE, plain ? (TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE)
                             : (TM_RICHTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE));
}

bool TRichEdit::LoadFromBytes(const std::string& bytes) {
  const TFileScan scan = Scan(MemorySource(bytes));
  const bool loaded = LoadInto(Handle(), MemorySource(bytes), scan);
  encoding_ = EncodingOf(scan, plain_);
  lfOnly_ = scan.lfOnly;
  SetModified(false);
  return loaded;
}

uint64_t TRichEdit::AvailableOverride = 0;

TRichEdit::TFileScan TRichEdit::ScanFile(const std::string& fileName) {
  tFileSource file(fileName);
  if (!file.Opened()) return TFileScan{};
  return Scan(file.Source());
}

uint64_t TRichEdit::MemoryNeeded(const std::string& fileName, const TFileScan& scan) const {
  // Every byte gives at most one UTF-16 character: the least the control can take.
  const uint64_t least = scan.bytes * sizeof(wchar_t);
  if (scan.bytes <= kSample) return least;
  tFileSource file(fileName);
  std::string sample(kSample, '\0');
  DWORD got = 0;
  if (!file.Opened() || !::ReadFile(file.file, sample.data(), static_cast<DWORD>(kSample), &got, nullptr))
    return least;
  sample.resize(got);
  const size_t lineEnd = sample.rfind('\n');
  if (lineEnd != std::string::npos && lineEnd > 0) sample.resize(lineEnd + 1);
  const uint64_t before = CommittedBytes();
  if (before == 0) return least;
  RECT r{};
  GetClientRect(Handle(), &r);
  HWND probe = CreateWindowExW(0, RICHEDIT_CLASSW, L"",
                               static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)) & ~WS_VISIBLE,
                               0, 0, r.right, r.bottom, GetParent(Handle()), nullptr, nullptr, nullptr);
  if (!probe) return least;
  ::SendMessageW(probe, WM_SETFONT, ::SendMessageW(Handle(), WM_GETFONT, 0, 0), FALSE);
  ::SendMessageW(probe, EM_SETTEXTMODE, ::SendMessageW(Handle(), EM_GETTEXTMODE, 0, 0), 0);
  ::SendMessageW(probe, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(kSample * 2));
  LoadInto(probe, MemorySource(sample), scan);
  // Laid out to its end, as the shown text will be.
  ::SendMessageW(probe, EM_GETLINECOUNT, 0, 0);
  POINTL end{};
  ::SendMessageW(probe, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&end), static_cast<LPARAM>(sample.size()));
  const uint64_t after = CommittedBytes();
  DestroyWindow(probe);
  const uint64_t took = std::max<uint64_t>(after > before ? after - before : 0, sample.size() * sizeof(wchar_t));
  // Scaled to the whole file, with a quarter to spare.
  return std::max(least, took / sample.size() * scan.bytes + took % sample.size() * scan.bytes / sample.size()) / 4 * 5;
}

uint64_t TRichEdit::MemoryAvailable() {
  if (AvailableOverride) return AvailableOverride;
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return UINT64_MAX;
  // The address space left to the program (what limits the 32-bit build) and the memory the
  // system can still commit.
  return std::min<uint64_t>(status.ullAvailVirtual, status.ullAvailPageFile);
}

bool TRichEdit::LoadFromFile(const std::string& fileName, const TFileScan& scan) {
  tFileSource file(fileName);
  if (!file.Opened()) return false;
  const bool loaded = LoadInto(Handle(), file.Source(), scan);
  encoding_ = EncodingOf(scan, plain_);
  lfOnly_ = scan.lfOnly;
  SetModified(false);
  return loaded;
}

bool TRichEdit::LoadInto(HWND edit, const std::function<size_t(char*, size_t)>& source,
                         const TFileScan& scan) const {
  EDITSTREAM es{};
  const tTextEncoding encoding = EncodingOf(scan, plain_);
  if (encoding == tTextEncoding::Rtf) {
    // The control reads RTF itself, block by block.
    tRawStreamer raw{source};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&raw);
    es.pfnCallback = tRawStreamer::Callback;
    ::SendMessageW(edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
  } else {
    tTextStreamer streamer(encoding == tTextEncoding::Utf8Bom ? After(source, 3) : source,
                           scan.utf8 ? CP_UTF8 : CP_ACP);
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&streamer);
    es.pfnCallback = tTextStreamer::Callback;
    ::SendMessageW(edit, EM_STREAMIN, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&es));
  }
  return es.dwError == 0;
}

bool TRichEdit::SaveToBytes(std::string& out) {
  out.clear();
  tStreamState state{nullptr, 0, 0, &out};
  EDITSTREAM es{};
  es.dwCookie = reinterpret_cast<DWORD_PTR>(&state);
  es.pfnCallback = WriteCallback;
  if (encoding_ == tTextEncoding::Rtf) {
    Send(EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&es));
    return es.dwError == 0;
  }
  // A text read as text is written as text, also from rich mode.
  Send(EM_STREAMOUT, SF_TEXT | SF_UNICODE, reinterpret_cast<LPARAM>(&es));
  std::wstring w(reinterpret_cast<const wchar_t*>(out.data()), out.size() / sizeof(wchar_t));
  UINT page = CP_UTF8;
  int n = 0;
  if (encoding_ == tTextEncoding::Ansi) {
    BOOL lossy = FALSE;
    n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0,
                            nullptr, &lossy);
    if (!lossy) page = CP_ACP;
  }
  if (page == CP_UTF8)
    n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  const size_t bom = encoding_ == tTextEncoding::Utf8Bom ? 3 : 0;
  out.assign(bom + static_cast<size_t>(n), '\0');
  std::memcpy(out.data(), kUtf8Bom, bom);
  WideCharToMultiByte(page, page == CP_ACP ? WC_NO_BEST_FIT_CHARS : 0, w.data(), static_cast<int>(w.size()),
                      out.data() + bom, n, nullptr, nullptr);
  // The control ends every line with CR LF.
  if (lfOnly_) MakeLfLineEnds(out);
  return es.dwError == 0;
}

// The text is copied once, straight into the string returned (the text can be large).
std::u16string TRichEdit::Text() const {
  GETTEXTLENGTHEX gl{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT n = ::SendMessageW(Handle(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&gl), 0);
  std::u16string w(static_cast<size_t>(n) + 1, u'\0');
  GETTEXTEX gt{};
  gt.cb = static_cast<DWORD>((n + 1) * sizeof(wchar_t));
  gt.flags = GT_DEFAULT;
  gt.codepage = 1200;
  const LRESULT got = ::SendMessageW(Handle(), EM_GETTEXTEX, reinterpret_cast<WPARAM>(&gt),
                                     reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<size_t>(got));
  return w;
}

void TRichEdit::SetText(const std::u16string& text) {
  SETTEXTEX st{ST_DEFAULT, 1200};
  Send(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&st), reinterpret_cast<LPARAM>(text.c_str()));
}

int64_t TRichEdit::TextLength() const {
  GETTEXTLENGTHEX gl{GTL_NUMCHARS | GTL_PRECISE, 1200};
  return ::SendMessageW(Handle(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&gl), 0);
}

int TRichEdit::LineCount() const {
  // An empty last line after a final line end does not count, as a list of lines has none.
  int n = static_cast<int>(::SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0));
  const LRESULT lastStart = ::SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(n - 1), 0);
  if (n > 0 && ::SendMessageW(Handle(), EM_LINELENGTH, static_cast<WPARAM>(lastStart), 0) == 0) --n;
  return n;
}

bool TRichEdit::ReadOnly() const { return (GetWindowLongW(Handle(), GWL_STYLE) & ES_READONLY) != 0; }
void TRichEdit::SetReadOnly(bool readOnly) { Send(EM_SETREADONLY, readOnly ? TRUE : FALSE); }
bool TRichEdit::Modified() const { return ::SendMessageW(Handle(), EM_GETMODIFY, 0, 0) != 0; }
void TRichEdit::SetModified(bool modified) { Send(EM_SETMODIFY, modified ? TRUE : FALSE); }
void TRichEdit::SetMaxLength(int64_t chars) { Send(EM_EXLIMITTEXT, 0, static_cast<LPARAM>(chars)); }

int64_t TRichEdit::SelStart() const {
  CHARRANGE r{};
  ::SendMessageW(Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  return r.cpMin;
}

int64_t TRichEdit::SelLength() const {
  CHARRANGE r{};
  ::SendMessageW(Handle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  return r.cpMax - r.cpMin;
}

void TRichEdit::SetSelection(int64_t start, int64_t length) {
  CHARRANGE r{static_cast<LONG>(start), static_cast<LONG>(start + length)};
  Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
}

std::u16string TRichEdit::SelText() const {
  const int64_t n = SelLength();
  std::wstring w(static_cast<size_t>(n) + 1, L'\0');
  const LRESULT got = ::SendMessageW(Handle(), EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(w.data()));
  w.resize(static_cast<size_t>(got));
  return ToU16(w);
}

void TRichEdit::SetSelText(const std::u16string& text) {
  const std::wstring w = ToW(text);
  Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(w.c_str()));
}

int64_t TRichEdit::SearchText(const std::u16string& what, int64_t start, int64_t length,
                            bool wholeWord, bool matchCase) const {
  const std::wstring w = ToW(what);
  FINDTEXTEXW ft{};
  ft.chrg.cpMin = static_cast<LONG>(start);
  ft.chrg.cpMax = static_cast<LONG>(start + length);
  ft.lpstrText = w.c_str();
  const WPARAM flags = FR_DOWN | (wholeWord ? FR_WHOLEWORD : 0) | (matchCase ? FR_MATCHCASE : 0);
  return ::SendMessageW(Handle(), EM_FINDTEXTEXW, flags, reinterpret_cast<LPARAM>(&ft));
}

void TRichEdit::SetDefaultFormat(const TFont& font) {
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  const std::wstring face = Utf8ToWide(font.Name());
  lstrcpynW(cf.szFaceName, face.c_str(), LF_FACESIZE);
  cf.yHeight = font.Size() * 20;
  cf.crTextColor = ColorToRGB(font.Color());
  cf.dwEffects = ((font.Style() & fsBold) ? CFE_BOLD : 0) | ((font.Style() & fsItalic) ? CFE_ITALIC : 0) |
                 ((font.Style() & fsUnderline) ? CFE_UNDERLINE : 0) |
                 ((font.Style() & fsStrikeOut) ? CFE_STRIKEOUT : 0);
  Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
}

int64_t TRichEdit::FormatRange(HDC dc, const RECT& pageTwips, const RECT& renderTwips, int64_t start,
                               int64_t end, bool render) {
  return FormatRichRange(Handle(), dc, pageTwips, renderTwips, start, end, render);
}

int64_t FormatRichRange(HWND edit, HDC dc, const RECT& pageTwips, const RECT& renderTwips,
                        int64_t start, int64_t end, bool render) {
  if (!dc) return SendMessageW(edit, EM_FORMATRANGE, FALSE, 0);
  FORMATRANGE fr{};
  fr.hdc = dc;
  fr.hdcTarget = dc;
  fr.rc = renderTwips;
  fr.rcPage = pageTwips;
  fr.chrg.cpMin = static_cast<LONG>(start);
  fr.chrg.cpMax = static_cast<LONG>(end);
  return SendMessageW(edit, EM_FORMATRANGE, render ? TRUE : FALSE, reinterpret_cast<LPARAM>(&fr));
}

LRESULT TRichEdit::WndProc(UINT message, WPARAM w, LPARAM l) {
  if (message == WM_KEYDOWN && w == VK_RETURN && !ReadOnly() &&
      (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0)) {
    // Shift+Enter and Ctrl+Enter start a new line too, as Enter does: the control would put a
    // soft break (saved as a blank) or, in a form, nothing at all.
    Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r"));
    return 0;
  }
  if (message == WM_GETDLGCODE && ReadOnly()) {
    // Enter and Tab are typed only where text can be: in a text that is only read they are the
    // form's, for its buttons and the focus, as in a dialog's read-only box.
    LRESULT code = DefaultProc(message, w, l) & ~static_cast<LRESULT>(DLGC_WANTTAB);
    const auto* msg = reinterpret_cast<const MSG*>(l);
    if (msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_TAB))
      code &= ~static_cast<LRESULT>(DLGC_WANTMESSAGE);
    return code;
  }
  if (message == CN_COMMAND && HIWORD(w) == EN_CHANGE) {
    if (OnChange) OnChange(this);
    return 0;
  }
  return TWindow::WndProc(message, w, l);
}
