/*
 * Builds the adjustment tool for one picture window and keeps its controls, a reduced preview copy
 * and the window's stored values in step. The constructor lays out the controls, disables the
 * window's tool button, copies the window's values into the controls and makes the preview copy.
 * Sliders, check boxes and rotation buttons only rebuild the colour table and redraw the preview.
 * Apply, and the sharpness bar while preview is on, run ApplyAdjustment, which transforms the full
 * decoded picture and writes the controls and table back into the window. Closing enables the
 * button again and frees the form.
 */
#include "viewers/picture/TweakForm.h"

#include <cstdio>
#include <cstring>

#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "framework/Palette.h"
#include "imaging/uImageOps.h"
#include "imaging/uMemBmpWin.h"
#include "viewers/picture/PictureWindow.h"

namespace {
// Index order matters: slider i takes its starting value from, and writes it back to, the window's
// SliderValues[i].
const char* const kSliderNames[kTweakSliders] = {"Gamma", "Contrast", "Brightness",
                                                 "Red",   "Green",    "Blue"};
constexpr int kPreviewWidth = 200, kPreviewHeight = 150;

// Right-aligned to three characters, so -5 becomes " -5" and 7 becomes "  7".
std::string Number3(int v) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d", v);
  return text;
}
}  // namespace

TTweakForm::TTweakForm(TPictureWindow& target) : TForm(&target, bsSingle), Target(target) {
  SetCaption("Tools");
  HelpContext = 13;
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetClientSize(460, 262);
  for (int i = 0; i < kTweakSliders; ++i) {
    // Rows are 28 pixels apart: slider 2 sits at y 64 and its two labels at y 68.
    const int y = 8 + i * 28;
    (new TLabel(this, this, 8, y + 4, 70, 16))->SetCaption(kSliderNames[i]);
    Sliders[i] = new TSlider(this, this, 80, y, 130, 24);
    Sliders[i]->Tag = i;
    ValueLabels[i] = new TLabel(this, this, 214, y + 4, 30, 16);
    // Capturing i gives each slider's handler its own index.
    Sliders[i]->OnChange = [this, i](TComponent*) { SliderChanged(i); };
  }
  (new TLabel(this, this, 8, 184, 70, 16))->SetCaption("Sharpness");
  tbSharp = new TTrackBar(this, this, 80, 178, 130, 28);
  tbSharp->SetRange(-4, 4);
  tbSharp->SetFrequency(1);
  lblSharp = new TLabel(this, this, 214, 184, 30, 16);
  // With preview off a move neither updates the label nor applies. Adjusted is set only when
  // ApplyAdjustment reports that the window still exists.
  tbSharp->OnChange = [this](TComponent*) {
    if (!PreviewOn) return;
    lblSharp->SetCaption(Number3(tbSharp->Position()));
    if (ApplyAdjustment()) Target.Adjusted = 1;
  };
  chkGray = new TCheckBox(this, this, "Gray", 8, 212, 60, 20);
  chkNegate = new TCheckBox(this, this, "Negative", 72, 212, 80, 20);
  chkPreview = new TCheckBox(this, this, "Preview", 156, 212, 80, 20);
  // Grey, negative and mirror are applied per pixel by the transform, not through the table, so a
  // redraw without BuildTable is enough.
  auto refresh = [this](TComponent*) {
    UpdatePreview();
    Preview->Repaint();
  };
  chkGray->OnClick = refresh;
  chkNegate->OnClick = refresh;
  // Only the flag changes: the preview keeps its last bitmap until the next control change
  // rebuilds it.
  chkPreview->OnClick = [this](TComponent*) { PreviewOn = chkPreview->Checked(); };
  btnMirror = new TSpeedButton(this, this, "Mirror", 8, 236, 60, 22, 1, true);
  btnMirror->Hint = "Create mirror image";
  btnMirror->OnClick = refresh;
  const char* captions[4] = {"0", "90", "180", "270"};
  const char* hints[4] = {"Original", "Rotate 90 degrees CW", "Rotate 180 degrees",
                          "Rotate 270 degrees CW"};
  for (int i = 0; i < 4; ++i) {
    RotationButtons[i] = new TSpeedButton(this, this, captions[i], 72 + i * 34, 236, 32, 22, 2);
    RotationButtons[i]->Tag = i;
    RotationButtons[i]->Hint = hints[i];
    RotationButtons[i]->OnClick = [this, i](TComponent*) {
      Rotation = i;
      UpdatePreview();
      Preview->Repaint();
    };
  }
  btnRotate = new TButton(this, this, "Rotate", 210, 236, 54, 22);
  btnRotate->Hint = "Rotate image";
  // The mask wraps the quarter turn from 3 back to 0.
  btnRotate->OnClick = [this](TComponent*) { SetRotation((Rotation + 1) & 3); };
  Preview = new TPaintBox(this, this, 252, 8, kPreviewWidth, kPreviewHeight);
  Preview->Color = clBtnFace;
  Preview->OnPaint = [this](TComponent*, TCanvas& canvas) { PreviewPaint(canvas); };
  btnApply = new TButton(this, this, "&Apply", 270, 200, 86, 24);
  btnApply->Hint = "Apply changes to picture window";
  btnApply->OnClick = [this](TComponent*) {
    if (ApplyAdjustment()) Target.Adjusted = 1;
  };
  btnReset = new TButton(this, this, "&Reset", 366, 200, 86, 24);
  btnReset->Hint = "Reset original colors and orientation";
  btnReset->OnClick = [this](TComponent*) { Reset(); };
  btnClose = new TButton(this, this, "&Close", 366, 232, 86, 24);
  btnClose->Hint = "Close window";
  btnClose->OnClick = [this](TComponent*) { Close(); };
  FinishCreate();

  // DoClose enables the button again.
  Target.TweakButton->SetEnabled(false);
  PlaceBeside();
  ReadWindowValues();
  // The preview works on a copy of the decoded picture reduced to the preview's size.
  if (Target.Decoder && Target.Decoder->Bitmap && Target.TweakSource) {
    int w = 0, h = 0;
    // The size comes from TweakSource, but the copy is resized from the decoder's bitmap; std::max
    // keeps a very thin picture at least one pixel wide. A failed resize leaves no preview source,
    // and UpdatePreview then does nothing.
    FitRect(kPreviewWidth, kPreviewHeight, Target.TweakSource->Width(),
            Target.TweakSource->Height(), w, h);
    try {
      PreviewSource = ResizeImage(*Target.Decoder->Bitmap, std::max(1, w), std::max(1, h), 0);
    } catch (const std::exception&) {
      PreviewSource.reset();
    }
  }
  Busy = false;
  // The override lets a test choose the screen depth. At 8 bits or fewer the preview is switched
  // off, and PreviewPaint shows a note instead.
  const int bits = TPictureWindow::ScreenBitsOverride > 0 ? TPictureWindow::ScreenBitsOverride
                                                          : ScreenColorBits();
  if (bits < 9) {
    chkPreview->SetEnabled(false);
    chkPreview->SetChecked(false);
    PreviewOn = false;
  } else {
    chkPreview->SetEnabled(true);
    chkPreview->SetChecked(true);
    PreviewOn = true;
    BuildTable();
    UpdatePreview();
  }
}

TTweakForm::~TTweakForm() = default;

// Tries the spots right of, below, left of and above the picture window, then the screen's
// bottom-right corner, and takes the first that lies wholly on the screen. If none fits, the
// system places the form.
void TTweakForm::PlaceBeside() {
  RECT t;
  GetWindowRect(Target.Handle(), &t);
  const int w = Width(), h = Height();
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  const POINT candidates[] = {{t.right, t.top},
                              {t.left, t.bottom},
                              {t.left - w, t.top},
                              {t.left, t.top - h},
                              {sw - w, sh - h}};
  for (const POINT& p : candidates) {
    if (p.x >= 0 && p.y >= 0 && p.x + w <= sw && p.y + h <= sh) {
      Position = poDesigned;
      SetBounds(p.x, p.y, w, h);
      return;
    }
  }
  Position = poDefaultPosOnly;
}

void TTweakForm::ReadWindowValues() {
  for (int i = 0; i < kTweakSliders; ++i) Sliders[i]->SetPosition(Target.SliderValues[i]);
  // PreviewOn is still false when the constructor calls this, so SetRotation's preview rebuild
  // returns at once.
  SetRotation(Target.Rotation & 3);
  tbSharp->SetPosition(Target.Sharpen);
  lblSharp->SetCaption(Number3(Target.Sharpen));
  btnMirror->SetDown(Target.Mirror != 0);
  chkGray->SetChecked(Target.Grey == 2);
  chkNegate->SetChecked(Target.Negate != 0);
}

void TTweakForm::WriteWindowValues() {
  for (int i = 0; i < kTweakSliders; ++i) Target.SliderValues[i] = Sliders[i]->Position();
  Target.Sharpen = tbSharp->Position();
  Target.Rotation = Rotation;
  Target.Mirror = btnMirror->Down();
  // Grey is stored as 2 or 0, the value ReadWindowValues tests for.
  Target.Grey = chkGray->Checked() ? 2 : 0;
  Target.Negate = chkNegate->Checked();
}

void TTweakForm::SetRotation(int rotation) {
  Rotation = rotation & 3;
  for (int i = 0; i < 4; ++i) RotationButtons[i]->SetDown(i == Rotation);
  UpdatePreview();
  if (Preview) Preview->Repaint();
}

void TTweakForm::SliderChanged(int i) {
  // The label shows the position less 50, so the middle position 50 reads 0 and 80 reads 30. A
  // disabled slider shows nothing.
  ValueLabels[i]->SetCaption(Sliders[i]->Enabled() ? Number3(Sliders[i]->Position() - 50) : "");
  if (!PreviewOn) return;
  BuildTable();
  UpdatePreview();
  Preview->Repaint();
}

void TTweakForm::BuildTable() {
  int32_t values[kTweakSliders];
  for (int i = 0; i < kTweakSliders; ++i) values[i] = Sliders[i]->Position();
  // Both the preview and Apply read the 256-entry, three-channel Table that this fills.
  BuildTweakTable(values, Table);
}

void TTweakForm::UpdatePreview() {
  // The chkGray test covers calls that arrive before the check boxes exist.
  if (!PreviewOn || !PreviewSource || !chkGray) return;
  PreviewBitmap.reset();
  try {
    // Sharpness is passed as 0, so the preview is never sharpened. If the transform throws,
    // PreviewBitmap stays empty and the box shows only its background.
    tMemBmpPtr shown =
        ApplyImageTransforms(*PreviewSource, &Table[0][0], Rotation, btnMirror->Down(),
                             chkNegate->Checked(), 0, chkGray->Checked() ? 2 : 0);
    if (HBITMAP h = AssignToBitmap(*shown)) {
      PreviewBitmap = std::make_unique<TBitmap>();
      PreviewBitmap->Assign(h);
    }
  } catch (const std::exception&) {
  }
}

void TTweakForm::PreviewPaint(TCanvas& canvas) {
  RECT all = Preview->ClientRect();
  canvas.Brush.SetColor(clBtnFace);
  canvas.FillRect(all);
  if (!chkPreview->Enabled()) {
    RECT text{all.left + 4, all.top + 4, all.right - 4, all.bottom - 4};
    SetBkMode(canvas.Handle(), TRANSPARENT);
    DrawTextW(canvas.Handle(), L"Preview is unavailable when windows is 256 colors or less", -1,
              &text, DT_WORDBREAK);
    return;
  }
  if (PreviewBitmap && !PreviewBitmap->Empty()) {
    // The bitmap's palette is selected into the canvas for the draw.
    TSelectedPalette palette(canvas.Handle(), PreviewBitmap->Palette());
    canvas.Draw(0, 0, *PreviewBitmap);
  }
}

bool TTweakForm::ApplyAdjustment() {
  // Busy stops re-entry from handlers that ProcessMessages runs below. With no decoded bitmap
  // there is nothing to do, and true is returned.
  if (Busy || !Target.Decoder || !Target.Decoder->Bitmap) return true;
  Busy = true;
  // Messages run below: a close of the picture window meanwhile must not free it (and this
  // tool, which it owns) under our feet. It is freed when the hold ends.
  TPictureWindow& target = Target;
  target.KeepOpen();
  {
    THourGlass wait;
    Application.ProcessMessages();
    // Checked again because the messages just run may have cleared the decoder.
    if (target.Decoder && target.Decoder->Bitmap) {
      BuildTable();
      tMemBmpPtr result;
      try {
        result = ApplyImageTransforms(*target.Decoder->Bitmap, &Table[0][0], Rotation,
                                      btnMirror->Down(), chkNegate->Checked(), tbSharp->Position(),
                                      chkGray->Checked() ? 2 : 0);
      } catch (const std::exception&) {
        result.reset();
      }
      const int oldRotation = target.Rotation;
      WriteWindowValues();
      // Copies sizeof Table bytes, so the window's ColorTables must be at least that large.
      std::memcpy(target.ColorTables, Table, sizeof Table);
      if (target.Rotation != oldRotation) target.RotationChanged = 1;
      // When the transform fails the values are still written back, but the display is left
      // unchanged.
      if (result) target.ShowBitmap(*result, false, true);
    }
  }
  Busy = false;
  // The window was closed meanwhile: it goes, and this tool with it, once the handler that
  // called this has returned.
  return target.EndKeepOpen();
}

void TTweakForm::Reset() {
  if (Busy) return;
  const bool preview = PreviewOn;
  PreviewOn = false;  // one rebuild at the end, not one per slider
  // Every slider returns to 50, which SliderChanged labels as 0.
  for (TSlider* s : Sliders) s->SetPosition(50);
  tbSharp->SetPosition(0);
  lblSharp->SetCaption(Number3(0));
  btnMirror->SetDown(false);
  chkGray->SetChecked(false);
  chkNegate->SetChecked(false);
  PreviewOn = preview;
  // The preview flag is restored first, so this rotation call can redraw.
  SetRotation(0);
  // False means this tool is being freed, so no member may be touched after it.
  if (!ApplyAdjustment()) return;
  Target.Adjusted = 0;
  // The table is rebuilt from the reset sliders, since SetRotation redrew with the old one.
  if (PreviewOn) {
    BuildTable();
    UpdatePreview();
    Preview->Repaint();
  }
}

void TTweakForm::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  Target.TweakButton->SetEnabled(true);
  PreviewSource.reset();
  PreviewBitmap.reset();
  // caFree makes the form free itself. The preview bitmaps are dropped at once.
  action = caFree;
}

void ShowTweakForm(TPictureWindow& window) {
  // The picture window owns the form, which is shown without being modal.
  auto* form = new TTweakForm(window);
  form->Show();
}
