/*
 * Prints a batch of pictures, and provides the dialog that chooses how they are printed. Entry 0
 * of the file list is joined in front of every later entry, and a list with fewer than two entries
 * prints nothing. PrintBatch either prints each picture as its own job fitted to the page, or
 * places them in the cells of a single document, starting new pages as PlacePicture directs.
 * Skipped and failed files are counted in a report along the way. TdlgBatchPrint loads its
 * controls from the viewer settings; its OK handler runs the print dialog, calls PrintBatch, saves
 * the choices and shows any failures.
 */
#include "shell/BatchPrintDialog.h"

#include <memory>

#include "foundation/SoundMessageDialog.h"
#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Label.h"
#include "framework/Printer.h"
#include "framework/RadioButton.h"
#include "framework/Text.h"
#include "framework/TrackBar.h"
#include "imaging/uGraphic.h"
#include "imaging/uImageOps.h"
#include "shell/BatchRenameDialog.h"
#include "shell/ViewerForm.h"
#include "shell/uBatchConvert.h"
#include "thumbnails/cShowControls.h"
#include "viewers/print/PrintingForm.h"

namespace {

void StretchPicture(HDC dc, tMemBmp& picture, const TRect& r) {
  tMemBmpPtr direct;
  tMemBmp* p = &picture;
  // Pictures of 15, 16 or 32 bits are drawn from a 24-bit copy; if the conversion fails, the
  // original is drawn instead.
  if (p->BitCount() == 15 || p->BitCount() == 16 || p->BitCount() == 32) {
    direct = ConvertTo24Bit(picture);
    if (direct) p = direct.get();
  }
  SetStretchBltMode(dc, HALFTONE);
  // The rectangle's edges are inclusive, so a rectangle from 0 to 99 is drawn 100 units wide.
  StretchDIBits(dc, r.Left, r.Top, r.Right - r.Left + 1, r.Bottom - r.Top + 1, 0, 0, p->Width(),
                p->Height(), p->Bits, reinterpret_cast<const BITMAPINFO*>(p->InfoHeader),
                DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace

std::string tBatchPrintReport::Text() const {
  return BatchReportText("printed", Printed, Skipped, Failures);
}

int PrintBatch(const std::vector<std::string>& files, const tBatchPrintOptions& o, TForm* owner,
               tBatchPrintReport* report) {
  TPrinter& printer = Printer();
  int printed = 0;
  tBatchPrintReport own;
  // Without a caller's report a local one collects the counts; either way it starts empty.
  tBatchPrintReport& r = report ? *report : own;
  r = tBatchPrintReport{};
  if (files.size() < 2) return 0;
  // The picture of item i, or none: a file that is not a picture is skipped, one that cannot
  // be decoded is reported (its blank rows are never printed).
  auto decode = [&](size_t i) -> std::unique_ptr<tGraphicID> {
    tBatchPicture picture = DecodeBatchPicture(JoinPath(files[0], files[i]));
    if (picture.Kind == tBatchPicture::kNotPicture) ++r.Skipped;
    if (picture.Kind == tBatchPicture::kFailed) r.Failures.push_back(files[i] + ": " + picture.Error);
    return std::move(picture.Decoder);
  };
  // Separate pictures with the per-page position at 0 prints one picture per print job.
  if (o.Style == bpSeparatePictures && o.PerPage == 0) {
    // One picture per job, fitted to its page.
    for (size_t i = 1; i < files.size(); ++i) {
      auto id = decode(i);
      if (!id) continue;
      tMemBmp& pic = *id->Bitmap;
      // A picture wider than it is high prints landscape: 64x48 turns the page, while 48x64 does
      // not.
      printer.SetOrientation(pic.Width() > pic.Height() ? poLandscape : poPortrait);
      ShowPrintingForm(owner, files[i]);
      printer.Title = files[i];
      if (printer.BeginDoc()) {
        TRect r;
        FitCenterRect(printer.PageWidth(), printer.PageHeight(), pic.Width(), pic.Height(), r);
        StretchPicture(printer.Handle(), pic, r);
        printer.EndDoc();
        // A picture is counted only when its document actually started.
        ++printed;
      }
      ClosePrintingForm();
    }
    r.Printed = printed;
    return printed;
  }
  const bool album = o.Style == bpAlbumPage;
  // Only the album page can be landscape; every other style prints portrait.
  printer.SetOrientation(album && o.Landscape ? poLandscape : poPortrait);
  const tBatchPrintLayout layout =
      BatchPrintLayout(o.Style, o.PerPage, album && o.Landscape, printer.PageWidth(),
                       printer.PageHeight(), printer.DeviceCaps(HORZSIZE), o.Border);
  printer.Title = Format(album ? "%s album page print" : "%s batch print", {Application.Title});
  // The loop stops early once the printing has been aborted.
  for (size_t i = 1; i < files.size() && !printer.Aborted(); ++i) {
    auto id = decode(i);
    if (!id) continue;  // no empty cell
    tMemBmp* pic = id->Bitmap.get();
    // The document starts with the first picture; the name is measured on the printer's page.
    if (printed == 0 && !printer.BeginDoc()) return 0;
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Arial");
    canvas.Font.SetSize(5);
    // The name's size, measured in the printer's font, is passed to PlacePicture so that the cell
    // leaves room for it; without names both sizes are 0.
    const int nameW = o.FileName ? canvas.TextWidth(files[i]) : 0;
    const int nameH = o.FileName ? canvas.TextHeight(files[i]) : 0;
    // printed serves as the cell index: the nth picture printed goes to cell n of the layout, and
    // NewPage reports whether that cell begins a page.
    const tCellPlacement place = PlacePicture(layout, printed, pic->Width(), pic->Height(), nameW, nameH);
    tMemBmpPtr turned;
    if (place.Rotate) {
      // If the rotation fails, the picture prints unturned.
      turned = RotateImage(*pic, 1);
      if (turned) pic = turned.get();
    }
    // The first page is already open from BeginDoc, so only later pages call NewPage.
    if (printed > 0 && place.NewPage) printer.NewPage();
    HDC dc = printer.Handle();
    // The dashed grid is drawn once per page, before that page's first picture.
    if (place.NewPage && o.Outline) {
      HPEN pen = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
      HGDIOBJ old = SelectObject(dc, pen);
      SetROP2(dc, R2_COPYPEN);
      for (const tGridLine& line : GridOutline(layout)) {
        MoveToEx(dc, line.From.X, line.From.Y, nullptr);
        LineTo(dc, line.To.X, line.To.Y);
      }
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    ShowPrintingForm(owner, files[i]);
    StretchPicture(dc, *pic, place.Picture);
    if (o.FileName) {
      SetBkMode(dc, TRANSPARENT);
      canvas.TextOut(place.NamePos.X, place.NamePos.Y, files[i]);
    }
    ClosePrintingForm();
    ++printed;
  }
  // EndDoc is called only when BeginDoc ran, which is once something has printed.
  if (printed > 0) printer.EndDoc();
  r.Printed = printed;
  return printed;
}

TdlgBatchPrint::TdlgBatchPrint(TComponent* owner, const std::vector<std::string>* files,
                               tViewerSettings* settings)
    : TForm(owner, bsDialog), settings_(settings) {
  // A null list leaves files_ empty, which disables OK further down.
  if (files) files_ = *files;
  SetCaption("Batch Print");
  HelpContext = 59;
  Position = poScreenCenter;
  SetClientSize(300, 236);
  auto* style = new TLabel(this, this, 12, 8, 80, 16);
  style->SetCaption(" Style ");
  rbAlbum = new TRadioButton(this, this, "Album page", 20, 28, 120, 20, true);
  rbSeparate = new TRadioButton(this, this, "Separate pictures", 20, 50, 140, 20, false);
  auto* per = new TLabel(this, this, 12, 80, 80, 16);
  per->SetCaption("Per page");
  tbPerPage = new TTrackBar(this, this, 12, 98, 180, 30);
  tbPerPage->SetRange(0, 3);
  // Four labels sit under track-bar positions 0 to 3, and StyleChanged sets their numbers.
  for (int i = 0; i < 4; ++i) PerPageLabels[i] = new TLabel(this, this, 20 + i * 52, 130, 30, 16);
  auto* border = new TLabel(this, this, 200, 28, 50, 16);
  border->SetCaption("Border");
  seBorder = new TSpinEdit(this, this, 250, 26, 40, 22, 0, 5);
  cbOutline = new TCheckBox(this, this, "Outline", 200, 60, 90, 20);
  cbFileName = new TCheckBox(this, this, "File name", 200, 84, 90, 20);
  lblCount = new TLabel(this, this, 12, 160, 280, 16);
  btnOK = new TButton(this, this, "OK", 52, 200, 75, 26);
  btnOK->SetDefault(true);
  btnCancel = new TButton(this, this, "Cancel", 134, 200, 75, 26);
  btnCancel->SetCancel(true);
  btnCancel->ModalResult = mrCancel;
  btnHelp = new TButton(this, this, "Help", 216, 200, 75, 26);
  btnHelp->OnClick = [](TComponent*) {
    if (Application.OnHelp) Application.OnHelp(59);
  };
  rbAlbum->OnClick = [this](TComponent*) { StyleChanged(); };
  rbSeparate->OnClick = [this](TComponent*) { StyleChanged(); };
  if (files_.size() >= 2) {
    // Entry 0 is not a picture, so five entries are counted as 4 pictures.
    lblCount->SetCaption(Format("Print %d pictures", {static_cast<int>(files_.size()) - 1}));
  } else {
    lblCount->SetCaption("NO PICTURES TO PRINT");
    btnOK->SetEnabled(false);
    // The beep sounds unless the settings turn message sounds off.
    if (!settings_ || settings_->MessageSounds) MessageBeep(MB_ICONHAND);
  }
  tBatchPrintOptions o;
  if (settings_) {
    o.Style = settings_->BatchPrintStyle;
    o.PerPage = settings_->BatchPrintPerPage;
    o.Border = settings_->BatchPrintBorder;
    o.Outline = settings_->BatchPrintOutline;
    o.FileName = settings_->BatchPrintFileName;
    o.Landscape = settings_->BatchPrintOrientation == 1;
  }
  SetOptions(o);
  btnOK->OnClick = [this](TComponent*) {
    tBatchPrintOptions chosen = Options();
    const bool album = chosen.Style == bpAlbumPage;
    // The album page prints as the print dialog leaves the printer's orientation; the dialog
    // starts from the one stored.
    if (album) Printer().SetOrientation(chosen.Landscape ? poLandscape : poPortrait);
    TPrintDialog PrintDialog1;
    PrintDialog1.HelpContext = HelpContext;
    tBatchPrintReport report;
    if (PrintDialog1.Execute(Handle())) {
      // After the dialog, the album keeps whatever orientation the user left on the printer.
      if (album) chosen.Landscape = Printer().Orientation() == poLandscape;
      PrintBatch(files_, chosen, this, &report);
    }
    // The choices are saved even when the print dialog is cancelled.
    if (settings_) {
      settings_->BatchPrintStyle = chosen.Style;
      settings_->BatchPrintPerPage = chosen.PerPage;
      settings_->BatchPrintBorder = chosen.Border;
      settings_->BatchPrintOutline = chosen.Outline;
      settings_->BatchPrintFileName = chosen.FileName;
      if (album) settings_->BatchPrintOrientation = Printer().Orientation() == poLandscape ? 1 : 0;
    }
    // Only failures are reported, through OnReport when it is set; skipped files are never
    // mentioned.
    if (!report.Failures.empty()) {
      if (OnReport)
        OnReport(report.Text());
      else
        SoundMessageDlg(report.Text(), mtWarning, MsgDlgButtons({mbOK}),
                        !settings_ || settings_->MessageSounds, 0);
    }
    ModalResult = mrOk;
  };
  FinishCreate();
}

tBatchPrintOptions TdlgBatchPrint::Options() const {
  tBatchPrintOptions o;
  o.Style = rbAlbum->Checked() ? bpAlbumPage : bpSeparatePictures;
  o.PerPage = tbPerPage->Position();
  o.Border = seBorder->Value();
  o.Outline = cbOutline->Checked();
  o.FileName = cbFileName->Checked();
  // Orientation has no control in this dialog; it comes from the settings and, after printing,
  // from the printer.
  o.Landscape = settings_ && settings_->BatchPrintOrientation == 1;
  return o;
}

void TdlgBatchPrint::SetOptions(const tBatchPrintOptions& o) {
  rbAlbum->SetChecked(o.Style == bpAlbumPage);
  rbSeparate->SetChecked(o.Style != bpAlbumPage);
  tbPerPage->SetPosition(o.PerPage);
  seBorder->SetValue(o.Border);
  cbOutline->SetChecked(o.Outline);
  cbFileName->SetChecked(o.FileName);
  StyleChanged();
}

void TdlgBatchPrint::StyleChanged() {
  const bool album = rbAlbum->Checked();
  // The album page offers 1, 2, 6 and 12 per page; separate pictures offer 1, 2, 4 and 8.
  const char* texts[] = {"1", "2", album ? "6" : "4", album ? "12" : "8"};
  for (int i = 0; i < 4; ++i) PerPageLabels[i]->SetCaption(texts[i]);
}

void ShowBatchPrintDialog(const std::vector<std::string>* files) {
  // ViewerForm serves both as the dialog's owner and as its settings.
  TdlgBatchPrint dlg(ViewerForm, files, ViewerForm);
  dlg.ShowModal();
}
