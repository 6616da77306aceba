/*
 * Builds the start-up splash form and the shared OK/Cancel dialog base. The splash's constructor
 * loads the picture chosen for the screen's colour depth and the name and version strings, and
 * stamps an end time. DoShow then clips the window to a rounded region, and WndProc sends painting
 * and palette messages to FormPaint, which draws the bevels and the picture itself.
 * ShowSplashIfNormal and CloseSplashWhenDue bracket start-up through the global Splash pointer,
 * which the destructor clears. Both act only when the command line carries no arguments.
 */
#include "shell/Splash.h"

#include "foundation/uPlatform.h"
#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "framework/Canvas.h"
#include "resources/uResStrings.h"
#include "shell/uStartup.h"

TSplash* Splash = nullptr;
TOKBottomDlg* OKBottomDlg = nullptr;

TSplash::TSplash(TComponent* owner) : TForm(owner, bsNone) {
  // SWP_NOMOVE and SWP_NOSIZE make the zero position and size ignored, so only the z-order
  // changes; SWP_NOACTIVATE keeps focus where it was.
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Position = poScreenCenter;
  Font().SetName("Tahoma");
  Font().SetSize(10);
  SetClientSize(285, 266);
  lblProgramName = new TLabel(this, this, 6, 200, 268, 18);
  lblProgramName->Alignment = taCenter;
  lblProgramVersion = new TLabel(this, this, 6, 220, 268, 36);
  lblProgramVersion->Alignment = taCenter;
  lblProgramVersion->WordWrap = true;
  // FormCreate.
  SplashBitmap = std::make_unique<TBitmap>();
  // The bitmap resource is picked from the screen's colour depth, and the chosen name is kept on
  // the form.
  BitmapName = SplashBitmapName(ScreenColorBits());
  SplashBitmap->LoadFromResourceName(BitmapName);
  lblProgramName->SetCaption(LoadResString(sProgramName));
  lblProgramVersion->SetCaption(LoadResString(sVersionText));
  // Now() counts in days, so the end time is a day count too; CloseSplashWhenDue keeps the splash
  // up until the clock passes it.
  EndTime = Platform().Now() + kSplashDays;
  FinishCreate();
}

TSplash::~TSplash() {
  // The global is cleared only when it points at this form, and CloseSplashWhenDue's loop relies
  // on it becoming null once the splash is freed.
  if (Splash == this) Splash = nullptr;
}

LRESULT TSplash::WndProc(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // opaque: the paint covers everything
    case WM_PAINT: {
      FormPaint();
      return 0;
    }
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: {
      // A palette change caused by this window's own realisation is ignored, which keeps two
      // windows from answering each other's changes in a loop.
      if (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(w) == Handle()) return 0;
      HPALETTE p = SplashBitmap ? SplashBitmap->Palette() : nullptr;
      if (!p) break;
      HDC dc = GetDC(Handle());
      // The last argument is TRUE for WM_PALETTECHANGED, so the palette is realised as a
      // background palette there and as the foreground palette on WM_QUERYNEWPALETTE.
      HPALETTE old = SelectPalette(dc, p, message == WM_PALETTECHANGED);
      // The window is repainted only when realising actually remapped palette entries.
      if (RealizePalette(dc)) InvalidateRect(Handle(), nullptr, FALSE);
      SelectPalette(dc, old, TRUE);
      ReleaseDC(Handle(), dc);
      // Returns TRUE for WM_QUERYNEWPALETTE, telling the system the palette was realised, and 0
      // for WM_PALETTECHANGED.
      return message == WM_QUERYNEWPALETTE;
    }
  }
  return TForm::WndProc(message, w, l);
}

void TSplash::DoShow() {
  // The round region replaces the frame; if the system refuses it the window stays square.
  SetWindowRgn(Handle(), nullptr, FALSE);
  RECT r;
  if (GetWindowRect(Handle(), &r)) {
    FormFrameVisible = false;
    HRGN round = CreateRoundRectRgn(0, 0, r.right - r.left, r.bottom - r.top, 48, 48);
    if (round) {
      // On success the system takes ownership of the region; only on failure is it deleted here.
      if (SetWindowRgn(Handle(), round, TRUE))
        Rounded = true;
      else
        DeleteObject(round);
    }
  }
  TForm::DoShow();
}

void TSplash::FormPaint() {
  // Counts every paint, so callers can tell the splash has drawn at least once.
  ++PaintCount;
  TPaintCanvas canvas(Handle());
  const int w = ClientWidth(), h = ClientHeight();
  canvas.Brush.SetColor(clBtnFace);
  canvas.FillRect(RECT{0, 0, w, h});
  canvas.Brush.SetStyle(bsSolid);
  canvas.Pen.SetColor(clBtnHighlight);
  SelectObject(canvas.Handle(), canvas.Pen.Handle());
  SelectObject(canvas.Handle(), canvas.Brush.Handle());
  // A highlight outline over the face colour, then a shadow outline one pixel further in, makes a
  // raised rounded edge.
  RoundRect(canvas.Handle(), 3, 3, w - 5, h - 5, 40, 40);
  canvas.Pen.SetColor(clBtnShadow);
  SelectObject(canvas.Handle(), canvas.Pen.Handle());
  // The null brush keeps the second RoundRect from filling over the first.
  SelectObject(canvas.Handle(), GetStockObject(NULL_BRUSH));
  RoundRect(canvas.Handle(), 4, 4, w - 4, h - 4, 40, 40);
  if (FormFrameVisible) {
    RECT f = FormFrame;
    canvas.Frame3D(f, clBtnHighlight, clBtnShadow, 1);
  }
  RECT p = PictureFrame;
  canvas.Frame3D(p, clBtnShadow, clBtnHighlight, 1);
  if (SplashBitmap && !SplashBitmap->Empty()) {
    HPALETTE pal = SplashBitmap->Palette();
    HPALETTE old = pal ? SelectPalette(canvas.Handle(), pal, TRUE) : nullptr;
    if (pal) RealizePalette(canvas.Handle());
    // The picture sits 4 pixels inside the sunken picture frame.
    canvas.Draw(PictureFrame.left + 4, PictureFrame.top + 4, *SplashBitmap);
    if (old) SelectPalette(canvas.Handle(), old, TRUE);
  }
}

void TSplash::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  // The bitmap is dropped as soon as the form closes, and caFree then frees the form, which runs
  // the destructor and nulls Splash.
  SplashBitmap.reset();
  action = caFree;
}

void ShowSplashIfNormal() {
  // Any command-line argument means a special start, so no splash is shown.
  if (!CommandLineArguments(Platform().CommandLine()).empty()) return;
  Splash = new TSplash(&Application);
  Splash->Show();
  // Pumping messages and calling Update lets the splash appear and paint before start-up work
  // blocks the message loop.
  Application.ProcessMessages();
  Splash->Update();
}

void CloseSplashWhenDue() {
  if (!CommandLineArguments(Platform().CommandLine()).empty()) return;
  // The loop ends when the splash has been freed, its end time has passed or the application is
  // terminating; the 10 ms sleep keeps it from spinning.
  while (Splash && Platform().Now() < Splash->EndTime && !Application.Terminated) {
    Application.ProcessMessages();
    Sleep(10);
  }
  if (Splash) Splash->Close();
}

// Builds the plain dialog and finishes creation at once; derived dialogs call the protected
// constructor with false so they can add controls first.
TOKBottomDlg::TOKBottomDlg(TComponent* owner) : TOKBottomDlg(owner, true) {}

TOKBottomDlg::TOKBottomDlg(TComponent* owner, bool finish) : TForm(owner, bsDialog) {
  SetCaption("Dialog");
  Position = poScreenCenter;
  SetClientSize(313, 214);
  Bevel1 = new TPanel(this, this, 8, 8, 297, 161);
  Bevel1->BevelOuter = bvLowered;
  OKBtn = new TButton(this, this, "OK", 79, 180, 75, 25);
  OKBtn->ModalResult = mrOk;
  OKBtn->SetDefault(true);
  CancelBtn = new TButton(this, this, "Cancel", 159, 180, 75, 25);
  CancelBtn->ModalResult = mrCancel;
  CancelBtn->SetCancel(true);
  if (finish) FinishCreate();
}
