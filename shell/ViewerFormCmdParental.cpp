// The parental level: what each level takes away from the window.
#include "shell/ViewerForm.h"
#include "shell/uCommandRules.h"

// The main window's level applies when ViewerForm is set; otherwise this form's own field is used.
int TViewerForm::ProgramParentalLevel() const {
  return ViewerForm ? ViewerForm->ParentalLevel : ParentalLevel;
}

void TViewerForm::ApplyParentalLevelEverywhere() {
  for (TViewerForm* f : AllViewerForms()) f->ApplyParentalLevel();
}

void TViewerForm::ApplyParentalLevel() {
  const int level = ProgramParentalLevel();
  const tParentalControls c = ParentalControls(level, btn_h->Down());
  Orvex_FileList1->SetDragMode(c.DragFiles ? dmAutomatic : dmManual);
  // Folder dragging follows FileCommandsAllowed for the level, not the control table.
  Orvex_DirList1->SetDragMode(FileCommandsAllowed(level) ? dmAutomatic : dmManual);
  // The button is released and SortButtonClick run before it is hidden, so the list stops showing
  // hidden files.
  if (c.SwitchOffHidden) {
    btn_h->SetDown(false);
    SortButtonClick(btn_h);
  }
  btn_h->SetEnabled(c.HiddenButton);
  btn_h->SetVisible(c.HiddenButton);
  if (c.NotebookToFirstPage) nbookLeftTop->SetPageIndex(0);
  HeaderControl1->SetSectionText(0, c.SectionZeroText);
  if (c.SetCloneFolder && ViewerForm) ViewerForm->CloneFolder = Orvex_DirList1->Directory();
  btnGallery->SetVisible(c.GalleryButton);
  // Enabling needs both the level's permission and GalleryAvailable.
  btnGallery->SetEnabled(c.GalleryButton && GalleryAvailable());
  Orvex_DriveCombo1->SetEnabled(c.DriveCombo);
  btnClone->SetEnabled(c.CloneButton);
  Orvex_DirList1->SetEnabled(c.FolderList);
}
