// The window's buttons and keys, the options dialog and acquisition, and the wiring of every
// command family to its menus and controls.
#include <windows.h>

#include "foundation/uFormPlacementWin.h"
#include "framework/Text.h"
#include "imaging/uGraphic.h"
#include "online/AboutBox.h"
#include "foundation/cFileCtlDirList.h"
#include "foundation/cFileCtlDriveCombo.h"
#include "shell/FilePropertiesDialog.h"
#include "shell/InspectorForm.h"
#include "shell/OptionsDialog.h"
#include "shell/SuperTreeForm.h"
#include "shell/uInspectorRules.h"
#include "shell/ViewerForm.h"
#include "shell/uCommandRules.h"
#include "viewers/picture/TwainDialog.h"

namespace {
// The program file that settings are named after: SettingsProgramFile when it is set, else the
// running module's file name.
std::string ProgramFileName() {
  return SettingsProgramFile.empty() ? ModuleFileName() : SettingsProgramFile;
}

}  // namespace

// Options act on the first main window (ViewerForm) when there is one, else on this window. Every
// host callback captures that window, so font, tray, database and close changes from a second
// window reach the first one. ApplyParentalLevelEverywhere runs once ShowOptionsDialog returns.
void TViewerForm::OptionsClick() {
  TViewerForm* first = ViewerForm ? ViewerForm : this;
  tOptionsHost host;
  host.Settings = first;
  host.GraphicOptions = &GraphicOptions;
  host.ProgramFile = ProgramFileName();
  host.ListFont = &first->Orvex_FileList1->Font();
  // One chosen font goes to both the file list and the folder list of that window.
  host.SetListFont = [first](const TFont& font) {
    first->Orvex_FileList1->Font() = font;
    first->Orvex_DirList1->Font() = font;
  };
  host.SetTrayIcon = [first](bool on) { first->TrayIcon->SetActive(on); };
  host.NotifyAll = [first](int command) { first->NotifyAllViewerForms(command); };
  // The close is posted, so the message loop handles it after this call returns rather than during
  // it.
  host.CloseProgram = [first] { first->Post(WM_CLOSE_REQUEST); };
  // The database pages (statistics, pack, refresh, size, omitted folders) act on the first
  // window's database.
  host.Database = first->Thumbnails.get();
  // After the database pages change the counts, the status is redrawn and both kinds of thumbnail
  // windows are notified with command 0.
  host.ShowCounts = [first] {
    first->ShowThumbStatus();
    NotifyThumbWindows(0);
    NotifyThumbToolsWindows(0);
  };
  ShowOptionsDialog(this, host);
  ApplyParentalLevelEverywhere();
}

// Setting key to 0 marks the key as handled. F5 counts only without Ctrl or Alt. Ctrl+F12 needs
// Ctrl whatever else is held.
void TViewerForm::WindowKeyUp(WORD& key, TShiftState shift) {
  if (key == VK_F5 && !(shift & (ssCtrl | ssAlt))) {
    Post(WM_FOLDER_CHANGED);
    key = 0;
  } else if (key == VK_F12 && (shift & ssCtrl)) {
    HeaderWidthsFromText(*HeaderControl1, kDefaultHeaderWidths);
    pnlLeft->SetWidth(HeaderControl1->SectionWidth(0));
    // A maximized window keeps its size. Otherwise only the width changes, to fit the default
    // sections, and the height is kept.
    if (!IsZoomed(Handle())) {
      RECT r = BoundsRect();
      SetBounds(r.left, r.top, WindowWidthForSections(kDefaultHeaderWidths), r.bottom - r.top);
    }
    ArrangeControls();
    key = 0;
  }
}

void TViewerForm::ConnectCommands() {
  // A dragged divider shows where it will land, across the list below it: the folder list
  // while the left panel's divider is over it, else the file list (the glyph sections are fixed).
  HeaderControl1->TrackLineWindow = [this](int section, int screenX) -> TWindow* {
    // Example: dragging section 0 while the divider is still left of the folder list's right edge
    // draws across the folder list. Once it is widened past that edge, the line is drawn across
    // the file list. Sections 1 and 2 get no line.
    if (section == 1 || section == 2) return nullptr;
    RECT r;
    GetWindowRect(Orvex_DirList1->Handle(), &r);
    return section == 0 && screenX < r.right ? static_cast<TWindow*>(Orvex_DirList1)
                                             : static_cast<TWindow*>(Orvex_FileList1);
  };
  // Only items with a nonzero Tag go to popupClick. The tag-0 folder item is skipped by the loop
  // and gets the folder-size window here instead.
  for (TPopupMenu* menu : {dirPopup, filePopup})
    for (TMenuItem* item : menu->Items())
      if (item->Tag) item->OnClick = [this, item](TComponent*) { popupClick(item); };
  dirPopup->FindItemByTag(0)->OnClick = [this](TComponent*) {
    ShowFolderSizeWindow(Orvex_DirList1->GetDrive());
  };
  Orvex_DriveCombo1->OnRightClick = [this](TComponent*) {
    TOrvex_DriveCombo& drives = *Orvex_DriveCombo1;
    // Removable drives are refreshed only when the properties dialog returns true.
    if (ShowDriveProperties(this, drives.Drive()) && drives.DriveIsRemovable())
      drives.RefreshRemovable();
  };

  // The existing handler is captured and chained. FileListKeyDown runs first, and if it zeroes the
  // key the earlier handler is not called.
  auto fileKeys = Orvex_FileList1->OnKeyDown;
  Orvex_FileList1->OnKeyDown = [this, fileKeys](TComponent* sender, WORD& key, TShiftState shift) {
    FileListKeyDown(key, shift);
    if (key && fileKeys) fileKeys(sender, key, shift);
  };
  // Here the earlier handler runs first, and a right button then brings up the file popup.
  auto fileMouse = Orvex_FileList1->OnMouseUp;
  Orvex_FileList1->OnMouseUp = [this, fileMouse](TComponent* sender, TMouseButton button,
                                                 TShiftState shift, int x, int y) {
    if (fileMouse) fileMouse(sender, button, shift, x, y);
    if (button == mbRight) ShowFilePopup();
  };
  Orvex_DirList1->OnKeyDown = [this](TComponent*, WORD& key, TShiftState shift) {
    FolderListKeyDown(key, shift);
  };
  Orvex_DirList1->OnMouseUp = [this](TComponent*, TMouseButton button, TShiftState, int, int) {
    if (button == mbRight) ShowFolderPopup();
  };
  OnKeyUp = [this](TComponent*, WORD& key, TShiftState shift) { WindowKeyUp(key, shift); };
  ConnectMaskCommands();
  ConnectHeaderGlyphs();

  ConnectBatchCommands();
  btnGallery->SetEnabled(GalleryAvailable());
  btnGallery->OnClick = [this](TComponent*) { ShowGallery(); };
  btnAbout->SetEnabled(true);
  btnAbout->OnClick = [this](TComponent*) { ShowAboutBox(this, Handle()); };
  btnOptions->SetEnabled(true);
  btnOptions->OnClick = [this](TComponent*) { OptionsClick(); };
  btnInspect->OnClick = [this](TComponent*) {
    // Inspect does nothing while a thumbnail pass is running. Only entries with thumbnails become
    // lines.
    if (ThumbState() != 0) return;
    TOrvex_FileList& list = *Orvex_FileList1;
    std::vector<std::string> lines;
    for (int i = 0; i < list.Count(); ++i)
      if (list.HasThumbnail(i)) lines.push_back(InspectorLine(list.GetItemName(i), list.Entry(i)->ThumbIndex));
    TInspectorForm* inspector = ShowInspector(this, list.ThumbImages, lines, list.GetThumbnailedList());
    // The thumbnailed list is released only after ShowInspector has been given it.
    list.FreeList();
    // The list keeps the selection; the inspector, when it opened, stays in front.
    if (inspector)
      inspector->SetFocus();
    else
      list.SetFocus();
  };
  // After the earlier OnChange, Inspect is enabled only while at least one thumbnail exists.
  auto listChanged = Orvex_FileList1->OnChange;
  Orvex_FileList1->OnChange = [this, listChanged](TComponent* sender) {
    if (listChanged) listChanged(sender);
    btnInspect->SetEnabled(Orvex_FileList1->ThumbnailCount() > 0);
  };
  // Enabled at creation when a source exists.
  btnAcquire->SetEnabled(false);
  btnAcquire->OnClick = [this](TComponent*) {
    RECT r = btnAcquire->BoundsRect();
    // BoundsRect is in the parent's coordinates, so the point below the button's centre is
    // converted through the parent to the screen.
    POINT below = btnAcquire->Parent()->ClientToScreen(POINT{(r.left + r.right) / 2, r.bottom});
    ShowTwainDialog(below);
  };
}
