/*
 * A non-modal details window for one picture, owned by its picture window. ShowPictureDetails
 * creates it, disables the owner's DocButton and fills a rich edit with coloured detail lines. It
 * shows a palette grid for images of 1 to 8 bits and sizes the window to the line count. DoClose
 * re-enables the button and frees the window. The "All details" box refills the text with or
 * without optional lines, Font restyles all text, and Print sends the rich text to the printer
 * with the caption as heading.
 */
#include "viewers/picture/DetailsWindow.h"

#include <richedit.h>

#include <algorithm>

#include "framework/Printer.h"
#include "framework/Text.h"
#include "viewers/ViewerFontDialog.h"
#include "viewers/picture/PictureWindow.h"
#include "viewers/print/PrintRichText.h"
#include "viewers/print/PrintingForm.h"

namespace {
constexpr int kButtonPanelHeight = 36;
constexpr int kPalPanelHeight = 72;
constexpr int kLineHeight = 18;

// On Windows wchar_t is 16 bits, so copying element by element keeps the UTF-16 code units
// unchanged.
std::u16string Utf16(const std::string& text) {
  const std::wstring w = Utf8ToWide(text);
  return std::u16string(w.begin(), w.end());
}
}  // namespace

TDocWindow::TDocWindow(TComponent* owner, tGraphicID& picture, TPictureWindow* window)
    : TForm(owner), picture_(picture), window_(window) {
  HelpContext = 6;
  SetBounds(40, 40, 440, 320);
  ButtonPanel = new TPanel(this, this, 0, 0, 440, kButtonPanelHeight);
  CloseBtn = new TButton(this, ButtonPanel, "&Close", 6, 6, 70, 24);
  FontBtn = new TButton(this, ButtonPanel, "&Font", 80, 6, 70, 24);
  PrintBtn = new TButton(this, ButtonPanel, "&Print", 154, 6, 70, 24);
  CloseBtn->Hint = "Close Window";
  FontBtn->Hint = "Font";
  PrintBtn->Hint = "Print";
  chkOptional = new TCheckBox(this, ButtonPanel, "&All details", 236, 9, 110, 20);
  RichMemo = new TRichEdit(this, this, 0, kButtonPanelHeight, 440, 200);
  RichMemo->SetReadOnly(true);
  PalPanel = new TPanel(this, this, 0, 240, 440, kPalPanelHeight);
  LblColor = NewInfoText(this, PalPanel, 8, 4, 150, 64);
  // The grid sits in a lowered bevel two pixels wider on each side.
  Bevel = new TPanel(this, PalPanel, 158, 2, 260, 68);
  Bevel->BevelOuter = bvLowered;
  Grid = new TPaletteGrid(this, Bevel, 2, 2, 256, 64);
  Grid->SetGridShape(gs_8x2);
  CloseBtn->OnClick = [this](TComponent*) { Close(); };
  FontBtn->OnClick = [this](TComponent*) { FontBtnClick(); };
  PrintBtn->OnClick = [this](TComponent*) { PrintBtnClick(); };
  chkOptional->OnClick = [this](TComponent*) { FillText(); };
  Grid->OnChange = [this](TComponent*) {
    SetInfoText(LblColor,
                DetailsPaletteText(Grid->PaletteIndex(), picture_.Palette, paletteCount_));
  };
  FinishCreate();
}

void TDocWindow::FillText() {
  // optional_ is passed to DetailLines together with the checkbox state; ShowPictureDetails reads
  // OptionalCount only after this call.
  shown_ = DetailLines(picture_.Info, chkOptional->Checked(), optional_);
  RichMemo->Clear();
  for (const tDetailLine& line : shown_) {
    const int64_t end = RichMemo->TextLength();
    // Collapsing the selection at the end and setting its colour makes the next inserted text take
    // that colour, so each line keeps its own.
    RichMemo->SetSelection(end, 0);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = line.Color;
    RichMemo->Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    RichMemo->SetSelText(Utf16(line.Text + "\r\n"));
  }
  // Returns the caret to the top so the view starts at the first line.
  RichMemo->SetSelection(0, 0);
}

void TDocWindow::ShowPalette() {
  const int bits = picture_.BitsPerPixel;
  const bool palette = bits > 0 && bits <= 8;
  paletteCount_ = 0;
  if (palette) {
    // A Colors value of zero falls back to the full range for the depth, e.g. 4 bits gives 1 << 4
    // = 16 entries.
    paletteCount_ = PaletteCopyCount(picture_.Colors ? picture_.Colors : 1 << bits);
    Grid->SetPalette(paletteCount_, picture_.Palette, clBtnFace);
    SetInfoText(LblColor, "Image Palette:");
  }
  PalPanel->SetVisible(palette);
}

void TDocWindow::Arrange() {
  if (!PalPanel) return;
  const int w = ClientWidth(), h = ClientHeight();
  // The panel's own flag: the window may not be showing yet.
  const int pal = paletteCount_ > 0 ? kPalPanelHeight : 0;
  ButtonPanel->SetBounds(0, 0, w, kButtonPanelHeight);
  RichMemo->SetBounds(0, kButtonPanelHeight, w, std::max(0, h - kButtonPanelHeight - pal));
  // With no palette, pal is 0 and the panel sits just below the client area.
  PalPanel->SetBounds(0, h - pal, w, kPalPanelHeight);
  // The grid keeps 16 pixels from the panel's right edge.
  const tGridMetrics& m = Grid->Metrics();
  // Example: w = 440 and a grid 256 wide puts the bevel at 440 - 16 - 256 - 2 = 166; a narrow
  // window pins it at -2, leaving the grid at the left edge.
  Bevel->SetBounds(std::max(0, w - 16 - m.Width) - 2, 2, m.Width + 4, m.Height + 4);
  Grid->SetBounds(2, 2, m.Width, m.Height);
}

void TDocWindow::Resize() {
  TForm::Resize();
  Arrange();
}

void TDocWindow::FontBtnClick() {
  TFont font = RichMemo->Font();
  if (!ChooseViewerFont(Handle(), font)) return;
  RichMemo->Font() = font;
  // Selecting all text applies face, size, bold and italic to every line; CFM_COLOR is not in the
  // mask, so per-line colours survive.
  RichMemo->SetSelection(0, -1);
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC;
  const std::wstring face = Utf8ToWide(font.Name());
  lstrcpynW(cf.szFaceName, face.c_str(), LF_FACESIZE);
  // yHeight is in twips: a 10 point font gives 200.
  cf.yHeight = font.Size() * 20;
  cf.dwEffects = ((font.Style() & fsBold) ? CFE_BOLD : 0) | ((font.Style() & fsItalic) ? CFE_ITALIC : 0);
  RichMemo->Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  RichMemo->SetSelection(0, 0);
}

void TDocWindow::PrintBtnClick() {
  // Messages run in the print dialog and between pages: a close of the picture window then
  // must not free it, and this window which it owns, under our feet. When the close came
  // meanwhile, both go once this click's handling has returned; nothing here is touched after.
  TPictureWindow* const window = window_;
  if (window) window->KeepOpen();
  PrintDocument();
  if (window) window->EndKeepOpen();
}

void TDocWindow::PrintDocument() {
  TPrinter& printer = Printer();
  printer.SetOrientation(poPortrait);
  TPrintDialog dialog;
  if (!dialog.Execute(Handle())) return;
  // Copies: messages run between pages, and the picture window may close this window then.
  const std::string title = Caption();
  const TFont font = RichMemo->Font();
  const HWND memo = RichMemo->Handle();
  ShowPrintingForm(this, title);
  tRichPrintMargins margins;
  margins.TopLines = 3;  // the caption and a blank line above the text
  const int left = margins.LeftChars;
  // The heading lambda captures title and font by value and only the printer by reference, so it
  // needs nothing from this window while pages print.
  PrintRichTextDocument(memo, font, title, margins, [&printer, title, font, left] {
    TCanvas& canvas = printer.Canvas();
    canvas.Font = font;
    // The width of "W" in the printing font turns the left margin in characters into pixels,
    // aligning the heading with the body text.
    const int chr = canvas.TextWidth("W");
    canvas.Font.SetStyle(canvas.Font.Style() | fsBold);
    canvas.Font.SetColor(clBlack);
    canvas.Brush.SetStyle(bsClear);
    canvas.TextOut(left * chr, 0, title);
  });
  ClosePrintingForm();
}

void TDocWindow::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  if (window_ && window_->DocButton) window_->DocButton->SetEnabled(true);
  // caFree makes the form free itself after closing, matching the new without a delete in
  // ShowPictureDetails.
  action = caFree;
}

TDocWindow* ShowPictureDetails(TPictureWindow* window, tGraphicID& picture, POINT at) {
  auto* doc = new TDocWindow(window, picture, window);
  // The button stays disabled while this window is open, so one picture window has at most one
  // details window made through it.
  if (window && window->DocButton) window->DocButton->SetEnabled(false);
  doc->Position = poDesigned;
  doc->SetCaption(DetailsCaption(picture.FileName, picture.HasRemarks()));
  // FillText runs before OptionalCount is read below, and ShowPalette before the size is computed,
  // since both values come from those calls.
  doc->FillText();
  const int rows = DetailsRows(static_cast<int>(picture.Info.size()));
  doc->ShowPalette();
  const int pal = doc->PaletteCount() > 0 ? kPalPanelHeight : 0;
  // Example: a palette and 10 rows give a client height of 36 + 72 + 18 * 10 = 288.
  doc->SetClientSize(440, kButtonPanelHeight + pal + kLineHeight * rows);
  RECT b = doc->BoundsRect();
  // Keeps the size just computed and moves only the origin to the requested point.
  doc->SetBounds(at.x, at.y, b.right - b.left, b.bottom - b.top);
  // Checked exactly when there is nothing more to show.
  doc->chkOptional->SetEnabled(doc->OptionalCount() > 0);
  doc->chkOptional->SetChecked(doc->OptionalCount() == 0);
  doc->Show();
  return doc;
}
