/*
 * Runs the Save dialog: size, colour, option and per-format controls stand over a tSaveDialogModel
 * (Model) that holds every choice and decides what is checked, enabled and visible. Each control
 * handler passes its change to a Model method and then calls ShowModel, which copies the whole
 * model back onto the controls. ReadChecks does the opposite for the check boxes and the two spin
 * boxes, and runs before any model step that depends on them. While ShowModel is running, showing_
 * is set so that guarded handlers ignore the clicks caused by its own updates. ExecuteSaveDialog
 * shows the form modally and, on OK, writes the model back into the caller's TSaveOptions.
 */
#include "viewers/picture/SaveDialog.h"

#include <commctrl.h>

#include <cstdlib>
#include <functional>

#include "framework/Application.h"
#include "imaging/uGraphic.h"
#include "viewers/picture/PictureCompanions.h"

namespace {
// Each index is a radio button's tag and its index into Model.Radios. "&&" shows a single
// ampersand, because a lone "&" marks an accelerator in a button caption.
const char* const kColorCaptions[kColorRadioCount] = {
    "2 (B&&W)", "8",          "16 (best)",         "16 (standard)", "32",  "64",
    "128",      "256 (best)", "256 (\"browser\")", "32k",           "64k", "16m"};
// The tab order must match the order of the pages added to Pages below, because Model.Page indexes
// both.
const char* const kPages[] = {"GIF", "PCX", "BMP", "TGA", "TIF", "JPG", "PNG"};

// An edit that reports when the focus leaves it.
class TLeaveEdit : public TEdit {
 public:
  TLeaveEdit(TComponent* owner, TWindow* parent, int x, int y, int w, int h)
      : TEdit(owner, parent, x, y, w, h, WS_BORDER | ES_NUMBER) {}
  std::function<void()> OnLeave;

 protected:
  LRESULT WndProc(UINT message, WPARAM w, LPARAM l) override {
    // The edit receives EN_KILLFOCUS as a reflected CN_COMMAND. The message still goes on to the
    // base class after OnLeave has run.
    if (message == CN_COMMAND && HIWORD(w) == EN_KILLFOCUS && OnLeave) OnLeave();
    return TEdit::WndProc(message, w, l);
  }
};

// The gamma box: the window's colour while it can be used, the inactive caption's colour when
// not (a disabled edit asks its parent for the static colours).
class TGammaSpin : public TSpinEdit {
 public:
  using TSpinEdit::TSpinEdit;

 protected:
  LRESULT WndProc(UINT message, WPARAM w, LPARAM l) override {
    // Only the disabled state is recoloured. While the box is enabled, the base class paints it as
    // usual.
    if (message == CN_BASE + WM_CTLCOLORSTATIC && !IsWindowEnabled(Handle())) {
      HDC dc = reinterpret_cast<HDC>(w);
      SetBkColor(dc, GetSysColor(COLOR_INACTIVECAPTION));
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      // The returned brush is one owned by the system, obtained from GetSysColorBrush.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_INACTIVECAPTION));
    }
    return TSpinEdit::WndProc(message, w, l);
  }
};

// atoi gives 0 for an empty or non-numeric text, so a cleared size edit reads as 0.
int Number(const TEdit* e) { return std::atoi(e->Text().c_str()); }

// A check or radio caption as set on the control. Wine draws a disabled button's caption into a
// box measured a little short and cuts its last letter ("Compressec"); a trailing blank, which
// no system shows, gives the letters their room.
std::string Shown(const std::string& caption) { return caption + " "; }

void Mirror(TChoiceButton* b, const tChoiceState& s) {
  b->SetChecked(s.Checked);
  b->SetEnabled(s.Enabled);
  b->SetVisible(s.Visible);
}
}  // namespace

TSaveDialog::TSaveDialog(TComponent* owner, TSaveOptions& options)
    : TForm(owner, bsDialog), options_(options) {
  SetCaption("Save");
  HelpContext = 21;
  Position = poScreenCenter;
  SetClientSize(526, 322);

  // Size: a notebook of the single-picture and batch pages.
  auto* sizeBox = new TGroupBox(this, this, " Size ", 8, 4, 218, 92);
  // Page 0 holds the single-picture edits and page 1 the batch rules. ShowModel selects the page
  // from Model.Batch.
  SizePages = new TNotebook(this, sizeBox, 6, 16, 206, 72);
  TPanel* single = SizePages->AddPage();
  chkKeepProportions = Check(single, "Keep proportions", 4, 2, 150);
  (new TLabel(this, single, 4, 32, 30, 16))->SetCaption("Wide");
  edWidth = SizeEdit(single, 36, 28, true);
  (new TLabel(this, single, 104, 32, 30, 16))->SetCaption("High");
  edHeight = SizeEdit(single, 136, 28, false);
  TPanel* batch = SizePages->AddPage();
  const char* rules[] = {"Original size", "Shrink larger", "Rescale all"};
  for (int i = 0; i < 3; ++i) {
    BatchSizes[i] = new TRadioButton(this, batch, rules[i], 4, i * 22, 110, 20, i == 0);
    // This handler has no showing_ check. It records the rule and redraws at once.
    BatchSizes[i]->OnClick = [this, i](TComponent*) {
      Model.BatchSizeClicked(i);
      ShowModel();
    };
  }
  edBatchWidth = SizeEdit(batch, 130, 6, true);
  edBatchHeight = SizeEdit(batch, 130, 36, false);

  // Colours.
  auto* colorBox = new TGroupBox(this, this, " Colors ", 8, 100, 218, 184);
  chkGrayscale = Check(colorBox, "Grayscale", 8, 18, 100);
  chkGrayscale->OnClick = [this](TComponent*) {
    if (showing_) return;
    Model.GrayscaleClicked(chkGrayscale->Checked());
    ShowModel();
  };
  chkDither = Check(colorBox, "Dither", 116, 18, 90);
  for (int tag = 0; tag < kColorRadioCount; ++tag) {
    // The tags fill the columns top to bottom, six to a column. For example, tag 7 gives col 1 and
    // row 1, which places it at x 108, y 62.
    const int col = tag / 6, row = tag % 6;
    // The second column is the wider: it holds "256 ("browser")".
    Radios[tag] = new TRadioButton(this, colorBox, Shown(kColorCaptions[tag]), 8 + col * 100, 42 + row * 20,
                                   col == 0 ? 98 : 108, 18, tag == 0);
    Radios[tag]->Tag = tag;
    Radios[tag]->OnClick = [this, tag](TComponent*) {
      if (showing_) return;
      Model.ColorClicked(tag);
      ShowModel();
    };
  }
  btnSpecial = new TButton(this, colorBox, "Special", 116, 158, 90, 22);
  btnSpecial->OnClick = [this](TComponent*) {
    // Without a picture there are no colours to choose from, so the button does nothing.
    tGraphicID* picture = options_.Picture;
    if (!picture) return;
    // The choice counts at once, also when the dialog is cancelled.
    ChooseGifColors(this, picture->Colors, picture->Palette, options_.Transparent,
                    options_.Background);
  };

  // Options.
  auto* optionBox = new TGroupBox(this, this, " Options ", 234, 4, 284, 92);
  chkCompressed = Check(optionBox, "Compressed", 10, 16, 140);
  chkCompressed->OnClick = [this](TComponent*) {
    // These two checks only update the model and do not redraw. Nothing else shown depends on them
    // here.
    if (!showing_) Model.CompressedClicked(chkCompressed->Checked());
  };
  chkInterlaced = Check(optionBox, "Interlaced", 10, 40, 140);
  chkInterlaced->OnClick = [this](TComponent*) {
    if (!showing_) Model.InterlacedClicked(chkInterlaced->Checked());
  };
  chkTrim = Check(optionBox, "Trim", 10, 64, 110);
  btnComments = new TButton(this, optionBox, "Comments", 166, 36, 104, 24);
  btnComments->OnClick = [this](TComponent*) {
    if (options_.Picture) EditCommentsOf(this, *options_.Picture);
  };

  // The format pages, tabs at the bottom.
  Tabs = new TTabControl(this, this, 234, 100, 284, 184, true);
  // Narrow tabs: all seven formats in one row, without scroll arrows.
  Tabs->Send(TCM_SETPADDING, 0, MAKELPARAM(4, 3));
  Tabs->Send(TCM_SETMINTABWIDTH, 0, 24);
  for (const char* p : kPages) Tabs->AddTab(p);
  // DisplayRect is relative to the tab control, so the control's origin (234, 100) is added to lay
  // Pages over its display area.
  RECT inside = Tabs->DisplayRect();
  Pages = new TNotebook(this, this, 234 + inside.left, 100 + inside.top, inside.right - inside.left,
                        inside.bottom - inside.top);
  Tabs->OnChange = [this](TComponent*) {
    // The checks are read first, so that the model keeps the states chosen on the old page before
    // it rearranges for the new one.
    ReadChecks();
    Model.PageChanged(Tabs->TabIndex());
    ShowModel();
  };
  TPanel* gif = Pages->AddPage();
  chkTile = Check(gif, "Tile", 4, 4, 100);
  chkCenter = Check(gif, "Center", 4, 24, 100);
  chkThumbPalette = Check(gif, "Thumbnail palette", 4, 44, 120);
  chkEmboss = Check(gif, "Emboss (BW)", 4, 64, 100);
  chkImprint = Check(gif, "Imprint", 4, 84, 100);
  chkPlusLime = Check(gif, "Plus lime", 124, 4, 100);
  chkOptimize = Check(gif, "Optimize", 124, 24, 100);
  lblForce = new TLabel(this, gif, 124, 48, 100, 16);
  lblForce->SetCaption("Force:");
  chkSmooth = Check(gif, "Smooth", 124, 64, 100);
  chkRescale = Check(gif, "Rescale", 124, 84, 100);
  // This empty page keeps the page indexes in step with the tab indexes.
  Pages->AddPage();  // PCX has no options of its own
  TPanel* bmp = Pages->AddPage();
  auto* styleBox = new TGroupBox(this, bmp, "Style", 4, 2, 140, 86);
  const char* styles[] = {"Windows BMP", "Windows RLE", "OS/2 BMP"};
  for (int i = 0; i < 3; ++i) {
    BmpStyles[i] = new TRadioButton(this, styleBox, styles[i], 8, 18 + i * 22, 120, 20, i == 0);
    BmpStyles[i]->OnClick = [this, i](TComponent*) {
      if (showing_) return;
      // The check states are read into the model before the style change, which may change which
      // boxes are enabled.
      ReadChecks();
      Model.BmpStyleClicked(i);
      ShowModel();
    };
  }
  chkWallpaper = Check(bmp, "Wallpaper", 4, 96, 120);
  TPanel* tga = Pages->AddPage();
  chkTopDown = Check(tga, "Top down", 4, 4, 120);
  TPanel* tif = Pages->AddPage();
  chkCCITT = Check(tif, "CCITT", 4, 4, 120);
  TPanel* jpg = Pages->AddPage();
  (new TLabel(this, jpg, 4, 8, 140, 16))->SetCaption("Image Quality: (1..100)");
  spnQuality = new TSpinEdit(this, jpg, 150, 4, 56, 22, 1, 100);
  SendMessageW(spnQuality->Handle(), EM_LIMITTEXT, 2, 0);
  TPanel* png = Pages->AddPage();
  chkStoreGamma = Check(png, "Store Image Gamma", 4, 4, 160);
  chkStoreGamma->OnClick = [this](TComponent*) {
    if (showing_) return;
    Model.StoreGammaClicked(chkStoreGamma->Checked());
    ShowModel();
  };
  lblGamma = new TLabel(this, png, 4, 34, 268, 32);
  lblGamma->SetCaption("Gamma:   (20..800)        100 = Gamma 1.00");
  // A value of 100 stands for gamma 1.00, so 20..800 covers 0.20 to 8.00.
  spnGamma = new TGammaSpin(this, png, 60, 66, 64, 22, 20, 800);

  btnOK = new TButton(this, this, "OK", 274, 292, 76, 24);
  btnOK->ModalResult = mrOk;
  btnOK->SetDefault(true);
  btnCancel = new TButton(this, this, "Cancel", 358, 292, 76, 24);
  btnCancel->ModalResult = mrCancel;
  btnCancel->SetCancel(true);
  btnHelp = new TButton(this, this, "&Help", 442, 292, 76, 24);
  btnHelp->OnClick = [](TComponent*) {
    if (Application.OnHelp) Application.OnHelp(21);
  };

  // When there is no picture, the model is filled with an empty file name.
  Model.Fill(options, options.Picture ? options.Picture->FileName : std::string());
  // In batch mode, the caption set by Fill is replaced with the picture's file name.
  if (options.BatchMode) Model.Caption = options.Picture ? options.Picture->FileName : "";
  // The spin values are pushed only here, since ShowModel never sets them. ReadChecks reads them
  // back.
  spnQuality->SetValue(Model.JpegQuality);
  spnGamma->SetValue(Model.PngGamma);
  ShowModel();
  FinishCreate();
}

// Every check box is 20 pixels high, and its caption is padded by Shown.
TCheckBox* TSaveDialog::Check(TWindow* parent, const std::string& caption, int x, int y, int w) {
  return new TCheckBox(this, parent, Shown(caption), x, y, w, 20);
}

TEdit* TSaveDialog::SizeEdit(TWindow* parent, int x, int y, bool widthEdit) {
  auto* e = new TLeaveEdit(this, parent, x, y, 60, 22);
  // With at most four digits, a size can reach 9999 at most.
  SendMessageW(e->Handle(), EM_LIMITTEXT, 4, 0);
  e->OnLeave = [this, widthEdit]() {
    if (!showing_) SizeLeft(widthEdit);
  };
  return e;
}

// The size edits report to the model only when they lose focus. A value typed into an edit that
// never loses focus is picked up by ExecuteSaveDialog instead.
void TSaveDialog::SizeLeft(bool widthEdit) {
  ReadChecks();
  // In batch mode, both batch edits are passed on whichever one was left. In single mode, only the
  // edit that was left is passed, and ShowModel then rewrites both.
  if (Model.Batch) {
    Model.WidthLeft(Number(edBatchWidth));
    Model.HeightLeft(Number(edBatchHeight));
  } else if (widthEdit) {
    Model.WidthLeft(Number(edWidth));
  } else {
    Model.HeightLeft(Number(edHeight));
  }
  ShowModel();
}

// ReadChecks and ShowModel both use this list, so they cover the same 19 boxes. A box added to the
// dialog must also be added here to follow the model.
std::vector<std::pair<TChoiceButton*, tChoiceState*>> TSaveDialog::Boxes() {
  tSaveDialogModel& m = Model;
  return {{chkGrayscale, &m.Grayscale},
          {chkDither, &m.Dither},
          {chkCompressed, &m.Compressed},
          {chkInterlaced, &m.Interlaced},
          {chkTrim, &m.Trim},
          {chkKeepProportions, &m.KeepProportions},
          {chkTopDown, &m.TopDown},
          {chkCCITT, &m.CCITT},
          {chkStoreGamma, &m.StoreGamma},
          {chkWallpaper, &m.Wallpaper},
          {chkTile, &m.Tile},
          {chkCenter, &m.Center},
          {chkThumbPalette, &m.ThumbnailPalette},
          {chkEmboss, &m.Emboss},
          {chkImprint, &m.Imprint},
          {chkPlusLime, &m.PlusLime},
          {chkOptimize, &m.Optimize},
          {chkSmooth, &m.Smooth},
          {chkRescale, &m.Rescale}};
}

void TSaveDialog::ReadChecks() {
  // Only Checked is read back from the boxes. Enabled and Visible belong to the model alone.
  for (const auto& [box, state] : Boxes()) state->Checked = box->Checked();
  Model.JpegQuality = spnQuality->Value();
  Model.PngGamma = spnGamma->Value();
}

void TSaveDialog::ShowModel() {
  // The flag is cleared again at the end, so the guarded handlers work once the update is
  // finished.
  showing_ = true;
  const tSaveDialogModel& m = Model;
  SetCaption(m.Caption);
  // The tab is set only when it differs, so a tab already showing the right page is left
  // untouched.
  if (Tabs->TabIndex() != m.Page) Tabs->SetTabIndex(m.Page);
  Pages->SetPageIndex(m.Page);
  SizePages->SetPageIndex(m.Batch ? 1 : 0);
  // Only the active pair of edits receives the model's size. The other pair keeps whatever text it
  // last had.
  TEdit* w = m.Batch ? edBatchWidth : edWidth;
  TEdit* h = m.Batch ? edBatchHeight : edHeight;
  w->SetText(std::to_string(m.Width));
  h->SetText(std::to_string(m.Height));
  // Only the batch edits follow SizeEditsEnabled. The single-picture edits are never disabled
  // here.
  edBatchWidth->SetEnabled(m.SizeEditsEnabled);
  edBatchHeight->SetEnabled(m.SizeEditsEnabled);
  for (int i = 0; i < 3; ++i) BatchSizes[i]->SetChecked(m.BatchSize == i);
  for (int i = 0; i < 3; ++i) BmpStyles[i]->SetChecked(m.BmpStyle == i);
  for (int tag = 0; tag < kColorRadioCount; ++tag) Mirror(Radios[tag], m.Radios[tag]);
  // Radio 2 is the "16 (best)" button. The model supplies its caption and the best-256 caption.
  Radios[2]->SetCaption(Shown(m.Best16Caption));
  Radios[crtBest256]->SetCaption(Shown(m.Best256Caption));
  chkInterlaced->SetCaption(Shown(m.InterlacedCaption));
  for (const auto& [box, state] : Boxes()) Mirror(box, *state);
  lblForce->SetVisible(m.GifPanelVisible);
  spnGamma->SetEnabled(m.GammaEnabled);
  lblGamma->SetEnabled(m.GammaEnabled);
  // Changing the colour does not repaint the label by itself, hence the two Invalidate calls that
  // follow.
  lblGamma->Color = m.GammaEnabled ? clBtnFace : clBtnShadow;
  lblGamma->Invalidate();
  spnGamma->Invalidate();
  // Comments needs the model's consent, an available editor and a picture.
  btnComments->SetEnabled(m.CommentsEnabled && HasCommentsEditor() && options_.Picture);
  btnSpecial->SetEnabled(m.SpecialEnabled && options_.Picture);
  showing_ = false;
}

bool ExecuteSaveDialog(TForm* owner, TSaveOptions& options) {
  auto* dialog = new TSaveDialog(owner, options);
  const bool ok = dialog->ShowModal() == mrOk;
  if (ok) {
    // On OK, the check boxes and spin values are read in even though no handler has reported them
    // since the last change.
    dialog->ReadChecks();
    if (dialog->Model.Batch) {
      dialog->Model.WidthLeft(Number(dialog->edBatchWidth));
      dialog->Model.HeightLeft(Number(dialog->edBatchHeight));
    } else {
      dialog->Model.Width = Number(dialog->edWidth);
      dialog->Model.Height = Number(dialog->edHeight);
    }
    dialog->Model.WriteBack(options);
  }
  // The form is released whatever the result. Only the returned flag tells the caller whether
  // options changed.
  dialog->Release();
  return ok;
}
