/*
 * Prints a rich edit control's contents on the shared printer. Pages are formatted one per call
 * into twips rectangles, derived from the printer's resolution and from margins measured in the
 * font, and the caller's header is drawn first on each page. If a formatting call makes no
 * progress, the remaining text is printed as word-wrapped lines, each in the control's colour for
 * its first character. Messages are pumped between pages so a cancel can stop the job.
 */
#include "viewers/print/PrintRichText.h"

#include <richedit.h>

#include <algorithm>

#include "framework/Application.h"
#include "framework/Printer.h"
#include "framework/RichEdit.h"
#include "framework/Text.h"

namespace {

std::wstring ControlText(HWND edit) {
  // Counts UTF-16 characters (codepage 1200) precisely, and one extra slot is allocated for the
  // terminator.
  GETTEXTLENGTHEX lengthOf{GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT n = SendMessageW(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthOf), 0);
  std::wstring text(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, L'\0');
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  get.flags = GT_DEFAULT;
  get.codepage = 1200;
  const LRESULT got = SendMessageW(edit, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get),
                                   reinterpret_cast<LPARAM>(text.data()));
  // Clamped to the buffer, with a negative result becoming 0, so a failed call gives an empty
  // string.
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, static_cast<LRESULT>(text.size()))));
  return text;
}

// The colour of the control's character at pos (black for the automatic colour); the
// selection is put back.
TColor ColorAt(HWND edit, int64_t pos) {
  // The format is read through the selection, so the user's selection is saved here and put back
  // afterwards.
  CHARRANGE keep{};
  SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&keep));
  CHARRANGE one{static_cast<LONG>(pos), static_cast<LONG>(pos + 1)};
  SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_COLOR;
  SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&keep));
  return (cf.dwEffects & CFE_AUTOCOLOR) ? clBlack : static_cast<TColor>(cf.crTextColor);
}

// The text from start on as word-wrapped lines in the font, each in the colour the control
// gives its first character, a new page (with its header) whenever the next line no longer
// fits the area.
void PrintRemainingLines(HWND edit, const std::wstring& all, int64_t start, const TFont& font,
                         const RECT& area, const std::function<void()>& pageHeader) {
  TPrinter& printer = Printer();
  TCanvas& canvas = printer.Canvas();
  // A start past the end gives empty text, which still prints one blank line.
  const std::wstring text = all.substr(std::min<size_t>(all.size(), static_cast<size_t>(start)));
  int y = area.top;
  size_t from = 0;
  int64_t pairs = 0;  // CR LF pairs passed: the control counts each as one character
  while (from <= text.size() && printer.Printing()) {
    size_t end = text.find_first_of(L"\r\n", from);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(from, end - from);
    // Text positions count CR LF as two characters, so subtracting pairs gives the control's
    // index. For example, in "ab\r\ncd" "cd" is at from 4 with one pair, which is index 3.
    const TColor color = line.empty() ? clBlack : ColorAt(edit, start + int64_t(from) - pairs);
    // An empty line is drawn as a space so DT_CALCRECT measures one line's height instead of zero.
    if (line.empty()) line = L" ";
    canvas.Font = font;
    canvas.Font.SetColor(color);
    canvas.Brush.SetStyle(bsClear);
    const std::string utf8 = WideToUtf8(line);
    RECT box{area.left, 0, area.right, 0};
    // The wrapped height is measured before drawing to decide whether a page break is needed.
    const int h = canvas.DrawText(utf8, box, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_CALCRECT);
    // A break also requires y below area.top, so a line taller than the whole area is drawn once
    // instead of breaking endlessly.
    if (y + h > area.bottom && y > area.top) {
      printer.NewPage();
      if (pageHeader) pageHeader();
      // Font and colour are set again because the header may have changed the canvas.
      canvas.Font = font;
      canvas.Font.SetColor(color);
      y = area.top;
    }
    RECT r{area.left, y, area.right, y + h};
    canvas.DrawText(utf8, r, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    y += h;
    if (end >= text.size()) break;
    // CR LF counts as one separator and a lone CR or LF as one each, so two LFs leave an empty
    // line between them.
    const bool pair = text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n';
    pairs += pair;
    from = end + (pair ? 2 : 1);
  }
}

}  // namespace

bool PrintRichTextDocument(HWND richEdit, const TFont& font, const std::string& title,
                           const tRichPrintMargins& margins, const std::function<void()>& pageHeader) {
  TPrinter& printer = Printer();
  printer.Title = title;
  // Returns false only when the job cannot start; once begun, it returns true even if aborted.
  if (!printer.BeginDoc()) return false;
  HDC dc = printer.Handle();
  const int ppiX = GetDeviceCaps(dc, LOGPIXELSX), ppiY = GetDeviceCaps(dc, LOGPIXELSY);
  TCanvas& canvas = printer.Canvas();
  canvas.Font = font;
  // Margins are counted in lines and characters of the font, using the height of "H" and the width
  // of "W" on the printer canvas.
  const int line = canvas.TextHeight("H"), chr = canvas.TextWidth("W");
  // Pixels become twips at 1440 per inch; for example, 4800 pixels at 600 ppi are 11520 twips.
  const RECT page{0, 0, MulDiv(printer.PageWidth(), 1440, ppiX), MulDiv(printer.PageHeight(), 1440, ppiY)};
  const RECT render{page.left + MulDiv(margins.LeftChars * chr, 1440, ppiX),
                    page.top + MulDiv(margins.TopLines * line, 1440, ppiY),
                    page.right - MulDiv(margins.RightChars * chr, 1440, ppiX),
                    page.bottom - MulDiv(margins.BottomLines * line, 1440, ppiY)};
  const int oldMode = SetMapMode(dc, MM_TEXT);
  FormatRichRange(richEdit, nullptr, page, render, 0, -1, false);
  const std::wstring text = ControlText(richEdit);
  const auto length = static_cast<int64_t>(text.size());
  int64_t start = 0;
  for (;;) {
    if (pageHeader) pageHeader();
    const int64_t next = FormatRichRange(richEdit, dc, page, render, start, -1, true);
    // Lets Cancel be handled between pages.
    Application.ProcessMessages();
    // No progress with text remaining would loop forever, so the rest goes to the line printer.
    // Its area is the render rectangle converted back to pixels.
    if (next <= start && start < length) {
      PrintRemainingLines(richEdit, text, start, font,
                          {MulDiv(render.left, ppiX, 1440), MulDiv(render.top, ppiY, 1440),
                           MulDiv(render.right, ppiX, 1440), MulDiv(render.bottom, ppiY, 1440)},
                          pageHeader);
      break;
    }
    // Stops when aborted, at the end of the text, or when formatting returns -1; otherwise a new
    // page begins at next.
    if (!printer.Printing() || next >= length || next == -1) break;
    start = next;
    printer.NewPage();
  }
  FormatRichRange(richEdit, nullptr, page, render, 0, -1, false);
  // The old map mode is restored and the document ended only when the job was not aborted.
  if (printer.Printing()) {
    SetMapMode(dc, oldMode);
    printer.EndDoc();
  }
  return true;
}
