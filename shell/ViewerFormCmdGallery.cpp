// The gallery button: the thumbnail window over the first window's database, with the main
// window's services (opening pictures, finding a file in a main window, printing, the about box).
#include <windows.h>

#include "foundation/SoundMessageDialog.h"
#include "foundation/cFileCtlDriveCombo.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "framework/Text.h"
#include "online/AboutBox.h"
#include "resources/uResStrings.h"
#include "shell/ViewerForm.h"
#include "shell/JumpDialog.h"
#include "thumbnails/ThumbToolsForm.h"
#include "thumbnails/ThumbWindowForm.h"

namespace {

// The sound message box with the first window's sounds setting; true for OK or Yes.
bool AskWithSounds(const std::string& text, bool question, int help) {
  const bool sounds = ViewerForm && ViewerForm->MessageSounds;
  if (!question)
    return SoundMessageDlg(text, mtInformation, MsgDlgButtons({mbOK}), sounds, help) == mrOk;
  return SoundMessageDlg(text, mtConfirmation, MsgDlgButtons({mbYes, mbNo}), sounds, help) ==
         mrYes;
}
}  // namespace

bool TViewerForm::GalleryAvailable() const {
  return ViewerForm && ViewerForm->Thumbnails != nullptr;
}

void TViewerForm::ShowGallery() {
  if (!GalleryAvailable()) return;
  TViewerForm& s = *ViewerForm;
  // The window writes its place back here when it closes; the settings take it from here.
  const tFormBounds& b = s.GalleryBounds;
  s.GalleryPlace = {b.Left, b.Top, b.Width, b.Height};
  tGalleryHost host;
  host.PerPage = s.GalleryPerPage;
  host.Bounds = s.GalleryPlace.data();
  host.MessageSounds = s.MessageSounds;
  host.PrintSize = &s.GalleryPrintSize;
  host.CenterPrint = &s.GalleryCenterPrint;
  host.Orientation = &s.GalleryOrientation;
  host.OpenPicture = [](const std::string& path) {
    if (!ViewerForm) return;
    // The database outlives the files it shows: one renamed or deleted since is told of.
    if (Platform().ItemAttributes(path) == kNoFileAttributes) {
      SoundMessageDlg(Format("The file\r\"%s\"\rcannot be found.", {path}), mtError,
                      MsgDlgButtons({mbOK}), ViewerForm->MessageSounds, 0);
      return;
    }
    ViewerForm->OpenFileByType(path);
  };
  host.ShowFileInViewerForm = [](const std::string& path) {
    if (ViewerForm) ViewerForm->ShowFileInViewerForm(path);
  };
  host.ShowAbout = [] { ShowAboutBox(); };
  host.DriveLabel = [](const std::string& root) { return DriveVolumeLabel(root[0]); };
  host.Ask = &AskWithSounds;
  // No printer hook: the gallery asks its print options and prints the pages itself.
  host.Jump = [](int& page, int pageCount, const std::vector<std::string>& lookup,
                 int& lookupIndex) {
    return ExecuteJumpDialog(ViewerForm, page, pageCount, lookup, lookupIndex);
  };
  host.ShowTools = [] {
    if (ViewerForm) ViewerForm->ShowTools();
  };
  ShowThumbnailWindow(this, *s.Thumbnails, std::move(host));
}

void TViewerForm::ShowTools() {
  if (!GalleryAvailable()) return;
  tThumbToolsHost host;
  host.ShowFileInViewerForm = [](const std::string& path) {
    if (ViewerForm) ViewerForm->ShowFileInViewerForm(path);
  };
  host.ShowAbout = [] { ShowAboutBox(); };
  // Update start and end: the event sounds, each under its own setting.
  host.PlaySound = [](int event) {
    if (ViewerForm) ViewerForm->PlayEventSound(event);
  };
  host.Ask = [](const std::string& text, bool question) {
    return AskWithSounds(text, question, 0);
  };
  host.NotifyThumbnailsChanged = [] {
    if (ViewerForm) ViewerForm->NotifyAllViewerForms(4);
    NotifyThumbWindows(0);
    NotifyThumbToolsWindows(0);
  };
  ShowThumbnailTools(ViewerForm, *ViewerForm->Thumbnails, std::move(host));
}

void TViewerForm::KeepGalleryPlace() {
  if (GalleryPlace[2] > 0 && GalleryPlace[3] > 0)
    GalleryBounds = {GalleryPlace[0], GalleryPlace[1], GalleryPlace[2], GalleryPlace[3]};
}
