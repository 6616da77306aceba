#include "viewers/picture/TwainDialog.h"

#include "foundation/SoundMessageDialog.h"
#include "framework/Application.h"
#include "shell/ViewerForm.h"
#include "viewers/picture/PictureWindow.h"

namespace {
TTwainDialog* theDialog = nullptr;
}

std::function<void(const std::string&)> TTwainDialog::ShowError = [](const std::string& text) {
  SoundMessageDlg(text, mtError, MsgDlgButtons({mbOK, mbHelp}),
                  ViewerForm ? ViewerForm->MessageSounds : true, 62);
};

TTwainDialog::TTwainDialog(TComponent* owner) : TOKBottomDlg(owner, false) {
  SetCaption("Acquire");
  HelpContext = 62;
  Position = poDesigned;
  // The list comes first inside the frame: its text is the one the label speaks of as above.
  cbTwainSources = new TComboBox(this, this, 20, 24, 273, 200, csDropDownList);
  lblHelp = new TLabel(this, this, 20, 64, 273, 96);
  lblHelp->WordWrap = true;
  lblHelp->SetCaption(
      "Select the source (scanner, camera, etc.) from the list. If you have a single source, its "
      "name appears above, and it's already selected. Push the Acquire button to acquire an "
      "image from the selected source.");
  // The inherited buttons: modeless here, so they carry no modal result.
  btnAcquire = OKBtn;
  btnAcquire->SetCaption("Acquire");
  btnAcquire->ModalResult = mrNone;
  btnAcquire->SetBounds(39, 180, 75, 25);
  btnClose = CancelBtn;
  btnClose->SetCaption("Close");
  btnClose->ModalResult = mrNone;
  btnClose->SetBounds(119, 180, 75, 25);
  btnHelp = new TButton(this, this, "&Help", 199, 180, 75, 25);
  Twain = new TTwain(this);
  Twain->OnAcquire = [](TTwain& t) { OpenAcquiredPicture(t.Picture, t.SourceName); };
  btnAcquire->OnClick = [this](TComponent*) { AcquireClick(); };
  btnClose->OnClick = [this](TComponent*) { Close(); };
  btnHelp->OnClick = [this](TComponent*) {
    if (Application.OnHelp) Application.OnHelp(HelpContext);
  };
  cbTwainSources->OnChange = [this](TComponent*) { UpdateAcquire(); };
  // Closing hides: the dialog lives as long as the program.
  OnClose = [](TComponent*, TCloseAction& action) { action = caHide; };
  FinishCreate();
  FillSources();
}

TTwainDialog::~TTwainDialog() {
  if (theDialog == this) theDialog = nullptr;
}

void TTwainDialog::FillSources() {
  cbTwainSources->Clear();
  Twain->EnumerateSources(Handle());
  for (const auto& s : Twain->Sources) cbTwainSources->Add(s->ProductName());
  if (Twain->Sources.size() == 1) {
    cbTwainSources->SetItemIndex(0);
  } else {
    cbTwainSources->SetItemIndex(-1);
    // A drop-down list shows a text only as an item: the hint goes in as a row of its own that
    // is never a source.
    cbTwainSources->Add(Twain->Sources.empty() ? "(no available devices)" : "(select device)");
    cbTwainSources->SetItemIndex(cbTwainSources->Count() - 1);
  }
  UpdateAcquire();
}

void TTwainDialog::UpdateAcquire() {
  const int i = cbTwainSources->ItemIndex();
  btnAcquire->SetEnabled(i >= 0 && i < static_cast<int>(Twain->Sources.size()));
}

void TTwainDialog::AcquireClick() {
  const int i = cbTwainSources->ItemIndex();
  if (i < 0 || i >= static_cast<int>(Twain->Sources.size()) || Twain->State >= 3) return;
  btnAcquire->SetEnabled(false);
  const bool started = Twain->Acquire(Handle(), i, 1);
  UpdateAcquire();
  // A camera that is not attached still has its source listed; opening it fails.
  if (!started && ShowError)
    ShowError("Can't open \"" + Twain->Sources[static_cast<size_t>(i)]->ProductName() +
              "\".\rIs the scanner or camera connected and switched on?");
}

bool TTwainDialog::CloseQuery() { return Twain->State < 3 && TForm::CloseQuery(); }

bool TwainAvailable() {
  if (!theDialog) theDialog = new TTwainDialog(&Application);
  return !theDialog->Twain->Sources.empty();
}

TTwainDialog* TwainDialog() { return theDialog; }

void ShowTwainDialog(POINT p) {
  if (!TwainAvailable() && !theDialog) return;
  theDialog->SetBounds(p.x - theDialog->Width() / 2, p.y + 4, theDialog->Width(),
                       theDialog->Height());
  theDialog->Show();
}
