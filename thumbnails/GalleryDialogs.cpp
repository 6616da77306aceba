/*
 * Builds the gallery's three modal dialogs: select and sort, print thumbnails, and image
 * properties. Each Execute or Show function creates its dialog, fills it from the caller's values,
 * runs it modally, and writes results back only when it closes with OK. The dialogs share two
 * helpers: one adds a label, and the other adds the button row, whose Help button passes the
 * form's help context to the application's help handler. The properties dialog reads a record and
 * its thumbnail from the database and paints the picture centred in a white square.
 */
#include "thumbnails/GalleryDialogs.h"

#include <algorithm>

#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "framework/Application.h"
#include "framework/Bitmap.h"
#include "framework/Button.h"
#include "framework/Canvas.h"
#include "framework/CheckBox.h"
#include "framework/Edit.h"
#include "framework/GroupBox.h"
#include "framework/Label.h"
#include "framework/Printer.h"
#include "framework/RadioButton.h"
#include "framework/ScrollBox.h"
#include "framework/TrackBar.h"
#include "imaging/uMemBmpWin.h"
#include "thumbnails/uGallery.h"
#include "thumbnails/uThumbMake.h"
#include "thumbnails/uThumbnails.h"

namespace {

// The side, in pixels, of the square paint box; a 120x90 picture is drawn at (20, 35) inside it.
constexpr int kThumbBox = 160;

// Every label is 16 high. The owner frees it and the parent shows it.
TLabel* AddLabel(TComponent* owner, TWindow* parent, int x, int y, int w, const std::string& text) {
  auto* l = new TLabel(owner, parent, x, y, w, 16);
  l->SetCaption(text);
  return l;
}

// OK, Cancel (when asked for) and Help in a row from x; Help shows the form's help context.
void AddDialogButtons(TForm* form, int x, int y, TButton*& ok, TButton** cancel, TButton*& help) {
  ok = new TButton(form, form, "OK", x, y, 76, 25);
  ok->ModalResult = mrOk;
  ok->SetDefault(true);
  form->DefaultButton = ok;
  // Each button is 76 wide and sits 84 from the one before. With Cancel, Help lands at x+168;
  // without it, Help lands at x+84.
  if (cancel) {
    x += 84;
    *cancel = new TButton(form, form, "Cancel", x, y, 76, 25);
    (*cancel)->ModalResult = mrCancel;
    form->CancelButton = *cancel;
  }
  help = new TButton(form, form, "&Help", x + 84, y, 76, 25);
  // The form's HelpContext is read at click time. Nothing happens when the application has no help
  // handler.
  help->OnClick = [form](TComponent*) {
    if (Application.OnHelp) Application.OnHelp(form->HelpContext);
  };
}

// Only OK gives true. It is both the OK button's ModalResult and the default button, so Enter
// counts as OK too.
bool RunModal(TForm* form) { return form->ShowModal() == mrOk; }

}  // namespace

TGallerySort::TGallerySort(TComponent* owner) : TForm(owner, bsDialog) {
  SetCaption("Gallery select / sort");
  HelpContext = 11;
  Position = poScreenCenter;
  SetClientSize(420, 300);
  auto* select = new TGroupBox(this, this, "Select", 8, 8, 404, 92);
  // Each label's letter takes the focus to its edit.
  const char* const captions[3] = {"&Drive", "&Group", "&Keyword"};
  // Pointers to the member fields let one loop create all three edits. The keyword edit is wider:
  // 306 against 200.
  TEdit** edits[3] = {&edDrives, &edClass, &edKeyword};
  for (int i = 0; i < 3; ++i) {
    TLabel* label = AddLabel(this, select, 12, 23 + 24 * i, 70, captions[i]);
    *edits[i] = new TEdit(this, select, 86, 20 + 24 * i, i == 2 ? 306 : 200, 22);
    label->FocusControl = *edits[i];
  }
  auto* sortBy = new TGroupBox(this, this, "Sort by", 8, 108, 220, 148);
  const char* const keys[8] = {"f&ull name", "file &name", "file da&te", "file si&ze",
                               "&resolution", "co&lors",  "grou&p",     "ke&ywords"};
  // The keys sit in two columns of four. For example, i=5 lands at x=116, y=52. The first key
  // starts checked.
  for (int i = 0; i < 8; ++i)
    SortKeys[i] = new TRadioButton(this, sortBy, keys[i], 12 + 104 * (i / 4), 22 + 30 * (i % 4), 96,
                                   18, i == 0);
  auto* order = new TGroupBox(this, this, "Sort order", 236, 108, 176, 66);
  rbFwd = new TRadioButton(this, order, "&Forward", 12, 20, 150, 18, true);
  rbBak = new TRadioButton(this, order, "&Backward", 12, 42, 150, 18);
  auto* include = new TGroupBox(this, this, "Include", 236, 180, 176, 76);
  rbActive = new TRadioButton(this, include, "A&ctive", 12, 18, 150, 18, true);
  rbAll = new TRadioButton(this, include, "&All", 12, 36, 150, 18);
  rbDeleted = new TRadioButton(this, include, "D&eleted", 12, 54, 150, 18);
  AddDialogButtons(this, 168, 266, btnOK, &btnCancel, btnHelp);
  FinishCreate();
}

void TGallerySort::Load(const TGallerySettings& s) {
  edDrives->SetText(DrivesFilter(s));
  edClass->SetText(GroupsFilter(s));
  edKeyword->SetText(KeywordsFilter(s));
  // A SortKey above 7 checks the first key, so one key always shows as checked.
  for (int i = 0; i < 8; ++i) SortKeys[i]->SetChecked(s.SortKey == i || (i == 0 && s.SortKey > 7));
  rbFwd->SetChecked(s.Order == 0);
  rbBak->SetChecked(s.Order != 0);
  const std::string status = StatusFilter(s);
  // "AD" means All and "D" means Deleted. Any other status shows as Active.
  rbAll->SetChecked(status == "AD");
  rbDeleted->SetChecked(status == "D");
  rbActive->SetChecked(status != "AD" && status != "D");
}

void TGallerySort::Store(TGallerySettings& s) const {
  SetDrivesFilter(s, edDrives->Text());
  SetGroupsFilter(s, edClass->Text());
  SetKeywordsFilter(s, edKeyword->Text());
  // The key stays 0 when nothing is checked; when several are checked, the last one wins.
  s.SortKey = 0;
  for (int i = 0; i < 8; ++i)
    if (SortKeys[i]->Checked()) s.SortKey = static_cast<uint8_t>(i);
  s.Order = rbBak->Checked() ? 1 : 0;
  // "A" is stored whenever neither All nor Deleted is checked.
  SetStatusFilter(s, rbAll->Checked() ? "AD" : rbDeleted->Checked() ? "D" : "A");
}

bool ExecuteGallerySort(TGallerySettings& settings) {
  TGallerySort dialog(nullptr);
  dialog.Load(settings);
  // On Cancel the settings are left unchanged.
  if (!RunModal(&dialog)) return false;
  dialog.Store(settings);
  return true;
}

TThumbPrintDialog::TThumbPrintDialog(TComponent* owner) : TForm(owner, bsDialog) {
  SetCaption("Print thumbnails");
  Position = poScreenCenter;
  SetClientSize(270, 150);
  TrackBar1 = new TTrackBar(this, this, 12, 10, 246, 30);
  // Positions 0 to 2 match the Small, Medium and Large labels below the track.
  TrackBar1->SetRange(0, 2);
  TrackBar1->SetFrequency(1);
  const char* const sizes[3] = {"Small", "Medium", "Large"};
  for (int i = 0; i < 3; ++i) {
    TLabel* l = AddLabel(this, this, 8 + 91 * i, 42, 72, sizes[i]);
    // The three labels are left, centre and right aligned under the track's left end, middle and
    // right end.
    l->Alignment = i == 0 ? taLeftJustify : i == 1 ? taCenter : taRightJustify;
  }
  chkCenter = new TCheckBox(this, this, "C&enter on page", 12, 72, 150, 20);
  btnSetup = new TButton(this, this, "&Print setup", 170, 70, 90, 25);
  btnSetup->OnClick = [this](TComponent*) {
    TPrinterSetupDialog setup;
    // The orientation changes only when the setup dialog is confirmed. It is then taken from the
    // printer.
    if (setup.Execute(Handle())) Orientation = Printer().Orientation();
  };
  AddDialogButtons(this, 16, 114, btnOK, &btnCancel, btnHelp);
  FinishCreate();
}

bool ExecuteThumbPrintDialog(int& printSize, bool& center, int& orientation) {
  // Refused, as the system's print dialog is, while another print runs.
  if (Printer().Busy()) return false;
  TThumbPrintDialog dialog(nullptr);
  // An out-of-range size is clamped, so 5 shows as Large (2) and -1 as Small (0).
  dialog.TrackBar1->SetPosition(std::clamp(printSize, 0, 2));
  dialog.chkCenter->SetChecked(center);
  dialog.Orientation = orientation;
  // Any value other than poLandscape sets the printer to portrait. The dialog still keeps the
  // caller's value until setup changes it.
  Printer().SetOrientation(orientation == poLandscape ? poLandscape : poPortrait);
  if (!RunModal(&dialog)) return false;
  // The outputs are written only after OK.
  printSize = dialog.TrackBar1->Position();
  center = dialog.chkCenter->Checked();
  orientation = dialog.Orientation;
  return true;
}

TImagePropertiesDialog::TImagePropertiesDialog(TComponent* owner, tThumbnails& database,
                                               uint32_t n)
    : TForm(owner, bsDialog) {
  SetCaption("Image Properties");
  HelpContext = 14;
  Position = poScreenCenter;
  SetClientSize(520, 210);
  TThumbnailRecord r{};
  tMemBmpPtr picture;
  bool read = false;
  try {
    // If this returns false, read stays false and no fallback runs. The record-only fallback below
    // runs only when a throw occurs.
    read = ReadThumbnail(database, n, &r, &picture, nullptr);
  } catch (const std::exception&) {
    // Facts without a picture: the record alone.
    picture.reset();
    try {
      database.ReadRecord(n, r);
      read = true;
    } catch (const std::exception&) {
    }
  }
  // A picture of zero width is not shown, and the box stays white.
  if (picture && picture->Width() > 0) {
    picture_ = std::make_unique<TBitmap>();
    picture_->Assign(AssignToBitmap(*picture));
  }
  const std::string label =
      read && r.Volume > 0 ? database.VolumeLabelOf(static_cast<int>(r.Volume)) : "";
  const tGalleryItemText text = read ? GalleryItemTexts(r, label) : tGalleryItemText{};
  // Strips leading and trailing spaces, so "  12 " becomes "12" and a string of only spaces
  // becomes "".
  const auto trimmed = [](const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
  };
  std::string values[7];
  // The list texts are placed in a different order here. SubItems 1 is the location, 4 the size
  // (given " bytes"), 5 the date, 0 the image, 2 the group and 3 the keywords. An unread record
  // leaves every value empty.
  if (read) {
    values[0] = text.Caption;
    values[1] = text.SubItems[1];
    values[2] = trimmed(text.SubItems[4]) + " bytes";
    values[3] = trimmed(text.SubItems[5]);
    values[4] = text.SubItems[0];
    values[5] = trimmed(text.SubItems[2]);
    values[6] = trimmed(text.SubItems[3]);
  }
  const char* const names[7] = {"Name:", "Location:", "Size:", "Date:", "Image:", "Group:", "Keywords:"};
  for (int i = 0; i < 7; ++i) {
    AddLabel(this, this, 180, 12 + 22 * i, 70, names[i]);
    Values[i] = AddLabel(this, this, 254, 12 + 22 * i, 258, values[i]);
  }
  Thumbnail = new TPaintBox(this, this, 10, 10, kThumbBox, kThumbBox);
  Thumbnail->Color = clWhite;
  // The whole box is cleared to white on each paint before the picture is drawn centred.
  Thumbnail->OnPaint = [this](TComponent*, TCanvas& canvas) {
    const RECT all{0, 0, kThumbBox, kThumbBox};
    canvas.Brush.SetColor(clWhite);
    canvas.FillRect(all);
    if (picture_)
      canvas.Draw((kThumbBox - picture_->Width()) / 2, (kThumbBox - picture_->Height()) / 2,
                  *picture_);
  };
  // With no Cancel, Help sits at 436, right after OK.
  TButton* help = nullptr;
  AddDialogButtons(this, 352, 176, btnOK, nullptr, help);
  FinishCreate();
}

// Returns only whether the dialog was closed with OK; the dialog writes nothing back.
bool ShowImageProperties(tThumbnails& database, uint32_t record) {
  TImagePropertiesDialog dialog(nullptr, database, record);
  return RunModal(&dialog);
}
