/*
 * Shows the screen saver's settings, fills them from the script library and the INI, and writes
 * them back. The constructor builds the controls, Load fills them, and Save writes them. Choosing
 * a script in the list records its number and file name in Settings and takes the script's delay
 * and colour; the other controls are copied into Settings only when saving. Load copies the INI's
 * slide position into the host's, Save copies the host's position back into Settings, and
 * ShowScreenSaverSettings restores the host's earlier value once the window is gone.
 */
#include "thumbnails/ScreenSaverSettingsForm.h"

#include <algorithm>

#include "foundation/SoundMessageDialog.h"
#include "foundation/uReadOnly.h"
#include "framework/Application.h"
#include "framework/Text.h"

namespace {
constexpr int kHelpContext = 22, kNoScriptsHelp = 23;

// Labels are 16 high unless a caller passes a height; the script title label under the list passes
// 32.
TLabel* MakeLabel(TComponent* owner, TWindow* parent, const std::string& text, int x, int y, int w,
                  int h = 16) {
  auto* label = new TLabel(owner, parent, x, y, w, h);
  label->SetCaption(text);
  return label;
}
}  // namespace

TScreenSaverSettingsForm::TScreenSaverSettingsForm(TComponent* owner, tSaverSettingsHost& host)
    : TForm(owner, bsDialog), host_(host) {
  SetCaption(Application.Title + " Screen Saver Settings");
  HelpContext = kHelpContext;
  Position = poScreenCenter;
  SetClientSize(500, 356);

  MakeLabel(this, this, "Slide show scripts:", 10, 8, 220);
  ViewList = new TListBox(this, this, 10, 26, 220, 218);
  ViewList->OnClick = [this](TComponent*) { ViewListClick(); };
  ViewList->OnDblClick = [this](TComponent*) { ViewListDblClick(); };
  Title = MakeLabel(this, this, "", 10, 250, 390, 32);

  MakeLabel(this, this, "Delay (seconds):", 245, 28, 110);
  ListDelay = new TSpinEdit(this, this, 360, 24, 60, 22, kSaverDelayMin, kSaverDelayMax);
  // Only a starting value: Load overwrites it before the window is ever shown.
  ListDelay->SetValue(20);
  chkOrig = new TCheckBox(this, this, "Never enlarge pictures", 245, 56, 240, 20);
  chkRandom = new TCheckBox(this, this, "Random order", 245, 80, 240, 20);
  chkWP = new TCheckBox(this, this, "Wallpaper", 245, 108, 100, 20);
  btnWallpaper = new TButton(this, this, "Wallpaper...", 350, 106, 100, 24);
  btnWallpaper->OnClick = [this](TComponent*) { btnWallpaperClick(); };
  btnBG = new TButton(this, this, "Background color...", 245, 136, 150, 24);
  btnBG->OnClick = [this](TComponent*) { btnBGClick(); };

  // Positions 0 to 2 line up with the Center, Cycle and Float labels below; tbModeChange compares
  // the position with kSaverFloat.
  tbMode = new TModeTrackBar(this, this, 245, 168, 160, 30, 0, 2);
  tbMode->OnChange = [this](TComponent*) { tbModeChange(); };
  MakeLabel(this, this, "Center", 245, 198, 50);
  MakeLabel(this, this, "Cycle", 308, 198, 40);
  MakeLabel(this, this, "Float", 368, 198, 40);

  // The float settings sit on a panel of their own, so that disabling it greys them together.
  FloatGroup = new TPanel(this, this, 10, 286, 390, 60);
  FloatGroup->BevelOuter = bvLowered;
  floatLabels_.push_back(MakeLabel(this, FloatGroup, "Float", 8, 4, 60));
  floatLabels_.push_back(MakeLabel(this, FloatGroup, "Speed (ms):", 8, 32, 76));
  seTimerInt = new TSpinEdit(this, FloatGroup, 84, 28, 60, 22, kFloatSpeedMin, kFloatSpeedMax,
                             kFloatSpeedStep);
  floatLabels_.push_back(MakeLabel(this, FloatGroup, "X step:", 162, 32, 48));
  seXincr = new TSpinEdit(this, FloatGroup, 210, 28, 50, 22, kFloatStepMin, kFloatStepMax);
  floatLabels_.push_back(MakeLabel(this, FloatGroup, "Y step:", 278, 32, 48));
  seYincr = new TSpinEdit(this, FloatGroup, 326, 28, 50, 22, kFloatStepMin, kFloatStepMax);

  btnOK = new TButton(this, this, "OK", 410, 254, 80, 26);
  btnOK->ModalResult = mrOk;
  // OK stores the settings before the window goes: when they cannot be written, the user is
  // told and the window stays with the choices made.
  OnCloseQuery = [this](TComponent*, bool& canClose) {
    // Only OK stores anything; every other way of closing leaves the INI as it was.
    if (ModalResult == mrOk) canClose = SaveOrSay();
  };
  btnOK->SetDefault(true);
  auto* cancel = new TButton(this, this, "Cancel", 410, 286, 80, 26);
  cancel->ModalResult = mrCancel;
  cancel->SetCancel(true);
  auto* help = new TButton(this, this, "&Help", 410, 320, 80, 26);
  help->OnClick = [](TComponent*) {
    // Help asks the application's help handler, when one is set, for the window's own context.
    if (Application.OnHelp) Application.OnHelp(kHelpContext);
  };
  FinishCreate();
}

bool TScreenSaverSettingsForm::Load() {
  library_.IniPath = ProgramIniPath(host_.ProgramPath);
  // Parental level 2 or above opens the library restricted and level 1 does not, whereas the
  // script editor restricts at any level above 0.
  library_.Restricted = host_.ParentalLevel >= 2;
  std::vector<std::string> entries;
  tScriptSettings unused;
  int freeNumber = 0;
  ScriptLibraryEntry(library_, smList, 0, unused, freeNumber, entries);
  // Sorts without regard to case in the user's locale, comparing the UTF-8 entries as wide
  // strings; std::sort is not stable, so entries that differ only in case keep no fixed order.
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, Utf8ToWide(a).c_str(), -1,
                          Utf8ToWide(b).c_str(), -1) == CSTR_LESS_THAN;
  });
  ViewList->Clear();
  for (const auto& e : entries) ViewList->Add(e);
  // With no entries the other controls keep their constructor values, and the caller shows the
  // no-scripts message instead of the window.
  if (entries.empty()) return false;

  ScreenSaverIni(true, host_.ProgramPath, Settings);
  if (host_.SlidePosition) *host_.SlidePosition = Settings.Position;
  // A stored number of 0 or less means no script: nothing is selected, and Save later writes
  // nothing.
  if (Settings.ScriptNumber > 0) SelectScript(Settings.ScriptNumber);
  // A stored delay below kSaverDelayMin is raised to that minimum.
  ListDelay->SetValue(std::max(kSaverDelayMin, Settings.Delay));
  chkWP->SetChecked(Settings.Wallpaper);
  chkWP->SetEnabled(!Settings.Paper.empty());
  chkOrig->SetChecked(Settings.OriginalSize);
  chkRandom->SetChecked(Settings.Random);
  // Keeps the mode within the track bar's range, e.g. a stored 5 becomes 2 and -1 becomes 0.
  tbMode->SetPosition(std::clamp(Settings.Mode, 0, 2));
  seTimerInt->SetValue(Settings.FloatSpeed);
  seXincr->SetValue(Settings.FloatX);
  seYincr->SetValue(Settings.FloatY);
  // Called directly so that the float controls are enabled or greyed to match the loaded mode.
  tbModeChange();
  return true;
}

// If no entry carries the number, nothing is selected and Settings keeps the number read from the
// INI.
void TScreenSaverSettingsForm::SelectScript(int number) {
  for (int i = 0; i < ViewList->Count(); ++i) {
    if (ScriptEntryNumber(ViewList->String(i)) == number) {
      ViewList->SetItemIndex(i);
      ViewListClick();
      return;
    }
  }
}

void TScreenSaverSettingsForm::ViewListClick() {
  const int index = ViewList->ItemIndex();
  if (index < 0) return;
  const int number = ScriptEntryNumber(ViewList->String(index));
  tScriptSettings script;
  std::vector<std::string> lines;
  int other = 0;
  // When the entry cannot be read, Settings keeps the previous script's number, file name and
  // colour.
  if (!ScriptLibraryEntry(library_, smRead, number, script, other, lines)) return;
  Settings.ScriptNumber = number;
  Settings.ScriptFileName = ScriptLinesFileName(library_, number);
  // Choosing a script replaces any delay set before with the script's own, raised to the minimum
  // if needed.
  ListDelay->SetValue(std::max(kSaverDelayMin, script.Delay));
  Settings.Color = script.Color;
  // The title line is built from the script's title, the number of lines read and the script's
  // file name.
  Title->SetCaption(SaverScriptTitle(script.Title, lines.size(), Settings.ScriptFileName));
}

void TScreenSaverSettingsForm::ViewListDblClick() {
  const int index = ViewList->ItemIndex();
  // Without a test-show handler, a double click does nothing.
  if (index < 0 || !host_.RunTestShow) return;
  THourGlass wait;
  tScriptSettings script;
  std::vector<std::string> lines;
  int other = 0;
  if (!ScriptLibraryEntry(library_, smReadForShow, ScriptEntryNumber(ViewList->String(index)),
                          script, other, lines))
    return;
  // The test uses the window's current delay, colour and size flag, and passes the wallpaper only
  // when its box is checked; otherwise it passes the empty string.
  host_.RunTestShow(lines, ListDelay->Value(), chkWP->Checked() ? Settings.Paper : "",
                    Settings.Color, chkOrig->Checked());
}

void TScreenSaverSettingsForm::btnBGClick() {
  // The colour goes straight into Settings.Color, but it reaches the INI only if OK later saves.
  PickColor(Handle(), Settings.Color, host_.CustomColors);
}

void TScreenSaverSettingsForm::btnWallpaperClick() {
  // A picked wallpaper enables its box and checks it; cancelling the picker leaves both as they
  // were.
  if (!PickWallpaper(Handle(), Settings.Paper)) return;
  chkWP->SetEnabled(true);
  chkWP->SetChecked(true);
}

void TScreenSaverSettingsForm::tbModeChange() {
  const bool floating = tbMode->Position() == kSaverFloat;
  for (TWindow* label : floatLabels_) {
    // floatLabels_ holds only labels made by MakeLabel, so the cast holds; greying is done through
    // the font colour, followed by a repaint.
    static_cast<TLabel*>(label)->Font().SetColor(floating ? clWindowText : clGrayText);
    label->Invalidate();
  }
  seTimerInt->SetEnabled(floating);
  seXincr->SetEnabled(floating);
  seYincr->SetEnabled(floating);
}

bool TScreenSaverSettingsForm::Save() {
  // With no script it returns false without reading the controls or writing anything.
  if (Settings.ScriptNumber <= 0) return false;
  Settings.Delay = ListDelay->Value();
  Settings.Wallpaper = chkWP->Checked();
  Settings.OriginalSize = chkOrig->Checked();
  Settings.Random = chkRandom->Checked();
  Settings.Mode = tbMode->Position();
  Settings.FloatSpeed = seTimerInt->Value();
  Settings.FloatX = seXincr->Value();
  Settings.FloatY = seYincr->Value();
  // The host's current slide position is stored with the rest.
  if (host_.SlidePosition) Settings.Position = *host_.SlidePosition;
  return ScreenSaverIni(false, host_.ProgramPath, Settings);
}

bool TScreenSaverSettingsForm::SaveOrSay() {
  // No script chosen counts as success without writing, so OK still closes; only a failed write
  // keeps the window open.
  if (Settings.ScriptNumber <= 0 || Save()) return true;
  const std::string ini = ProgramIniPath(host_.ProgramPath);
  SoundMessageDlg("The screen saver settings were not saved:\n" +
                      ReplaceFailureText(ini, ini + " could not be written"),
                  mtError, MsgDlgButtons({mbOK}), host_.MessageSounds, 0);
  return false;
}

int ShowScreenSaverSettings(TComponent* owner, tSaverSettingsHost& host) {
  // -1 is kept when the host has no position; in that case nothing is restored.
  const int32_t keptPosition = host.SlidePosition ? *host.SlidePosition : -1;
  auto* form = new TScreenSaverSettingsForm(owner, host);
  int result = mrNone;
  if (!form->Load()) {
    SoundMessageDlg("No scripts available for screen saver. (Push Help)", mtInformation,
                    MsgDlgButtons({mbOK, mbHelp}), host.MessageSounds, kNoScriptsHelp);
  } else {
    result = form->ShowModal();
  }
  delete form;
  // The host's position goes back to its value from before Load, whether the window was shown,
  // saved or cancelled.
  if (host.SlidePosition) *host.SlidePosition = keptPosition;
  return result;
}
