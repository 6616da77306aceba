/*
 * A two-page tools window over a thumbnail database. The first page is a folder report:
 * BuildThumbFolderRows fills Rows inside the database guard, and each list row shows one of them.
 * The Delete key toggles a row's mark, and Apply purges the marked folders and then rebuilds the
 * report. The second page updates a whole drive: tThumbFolderWalk yields each folder, and a
 * tDirectoryView held in scan_ brings that folder in step by step. Between steps the loop pumps
 * messages, so Cancel clicks and WM_GRAPHIC_DONE reach the form while the shared Updating, Cancel
 * and scan_ state says a walk is running.
 */
#include "thumbnails/ThumbToolsForm.h"

#include <algorithm>

#include "foundation/cDirOutline.h"
#include "foundation/cFileCtlDriveCombo.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uMessages.h"
#include "foundation/uPlatform.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Label.h"
#include "framework/ListView.h"
#include "framework/PageControl.h"
#include "framework/StatusBar.h"
#include "framework/Text.h"
#include "imaging/uGraphic.h"
#include "resources/uResStrings.h"
#include "thumbnails/uThumbnails.h"

namespace {

// Height kept free below the page control for the Close and About buttons; Arrange subtracts it
// from the client height.
constexpr int kBottom = 40;

// Strips leading and trailing spaces only, not tabs; empty or all-space text gives an empty
// string. For example, "  TRIPS " gives a = 2 and a last non-space of 6, so substr(2, 5) is
// "TRIPS".
std::string Trimmed(const std::string& text) {
  const size_t a = text.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// A probe that asks the real file system and the Windows drive type, for hosts that supply no
// probe of their own.
tThumbFolderProbe SystemProbe() {
  tThumbFolderProbe probe;
  probe.FolderExists = [](const std::string& folder) { return FolderExists(folder); };
  probe.DriveType = [](const std::string& root) {
    return static_cast<int>(GetDriveTypeW(Utf8ToWide(root).c_str()));
  };
  return probe;
}

}  // namespace

TThumbToolsForm::TThumbToolsForm(TComponent* owner, tThumbnails& database, tThumbToolsHost host)
    : TForm(owner), View(database), host_(std::move(host)) {
  // The main window finds its tools windows by this name to tell them of database changes.
  Name = "TThumbToolsForm";
  SetCaption("Thumbnail Tools");
  // Both probe functions are needed; if either one is missing, both are replaced by the system
  // probe.
  if (!host_.Probe.FolderExists || !host_.Probe.DriveType) host_.Probe = SystemProbe();
  PageControl1 = new TPageControl(this, this, 8, 8, 560, 330);
  tsFolders = PageControl1->AddPage("Thumbnail Folder View");
  tsUpdate = PageControl1->AddPage("Thumbnail Update");

  // List row i always stands for Rows[i], because ShowFolders fills both in the same order; the
  // Delete key and double-click handlers rely on that index match.
  StringGrid1 = new TListView(this, tsFolders, 6, 6, 540, 256);
  StringGrid1->AddColumn("Delete", 60);
  StringGrid1->AddColumn("Count", 70, taRightJustify);
  StringGrid1->AddColumn("Folder", 380);
  StringGrid1->SetViewStyle(vsReport);
  btnFgo = new TButton(this, tsFolders, "A&pply", 6, 268, 80, 25);
  btnFshow = new TButton(this, tsFolders, "&Display", 94, 268, 80, 25);
  btnFgo->OnClick = [this](TComponent*) { ApplyClick(); };
  btnFshow->OnClick = [this](TComponent*) { ShowFolders(); };
  StringGrid1->OnKeyDown = [this](TComponent*, WORD& key, TShiftState) {
    if (key == VK_DELETE) ToggleMark(StringGrid1->Selected());
  };
  StringGrid1->OnDblClick = [this](TComponent*) {
    const int row = StringGrid1->Selected();
    // An empty selection (-1), a stale row or a host with no viewer callback does nothing.
    if (row < 0 || row >= static_cast<int>(Rows.size()) || !host_.ShowFileInViewerForm) return;
    // The row's First is a position in the view's selection; SelectedRecord turns it into a record
    // number, and RecordPath gives that record's file path.
    host_.ShowFileInViewerForm(View.RecordPath(View.SelectedRecord(Rows[static_cast<size_t>(row)].First)));
  };

  Orvex_DriveCombo1 = new TOrvex_DriveCombo(this, tsUpdate, 6, 8, 200, 300);
  btnStart = new TButton(this, tsUpdate, "&Start", 214, 6, 80, 25);
  btnCancel = new TButton(this, tsUpdate, "&Cancel", 300, 6, 80, 25);
  btnCancel->SetEnabled(false);
  Orvex_DirOutline1 = new TOrvex_DirOutline(this, tsUpdate, 6, 40, 290, 250);
  // Counters[0] shows the folder name, so it is wider; Counters[1..6] take numbers from
  // ShowCounters in this caption order.
  const char* const captions[7] = {"Folder:", "Folders:", "Files:", "Kept:", "Updated:", "Added:", "Deleted:"};
  for (int i = 0; i < 7; ++i) {
    auto* caption = new TLabel(this, tsUpdate, 306, 44 + 24 * i, 64, 16);
    caption->SetCaption(captions[i]);
    Counters[i] = new TLabel(this, tsUpdate, 372, 44 + 24 * i, i == 0 ? 176 : 80, 16);
  }
  btnStart->OnClick = [this](TComponent*) { UpdateDrive(); };
  btnCancel->OnClick = [this](TComponent*) { Cancel = true; };
  Orvex_DriveCombo1->OnChange = [this](TComponent*) {
    // A drive of zero means none is chosen, and the outline is left as it is.
    if (Orvex_DriveCombo1->Drive()) Orvex_DirOutline1->SetDrive(Orvex_DriveCombo1->Drive());
  };

  btnClose = new TButton(this, this, "&Close", 400, 346, 80, 25);
  AboutButton = new TButton(this, this, "&About", 488, 346, 80, 25);
  btnClose->OnClick = [this](TComponent*) { Close(); };
  AboutButton->OnClick = [this](TComponent*) {
    if (host_.ShowAbout) host_.ShowAbout();
  };
  StatusBar1 = new TStatusBar(this, this);
  StatusBar1->SetPanels({260, 120, -1});

  // Posted by ShowThumbnailTools after Show, so the first report is built once the window is up.
  // It is skipped while an update runs, because the update's ProcessMessages can dispatch it.
  OnMessage(WM_DEFERRED_START, [this](WPARAM, LPARAM) -> LRESULT {
    if (!Updating) ShowFolders();
    return 0;
  });
  // The decoder's finished picture goes into the database as it arrives.
  OnMessage(WM_GRAPHIC_DONE, [this](WPARAM, LPARAM) -> LRESULT {
    // scan_ exists only inside UpdateDrive, so a picture that arrives later is dropped.
    if (scan_) scan_->AddNewThumbnail();
    return 0;
  });
  OnCloseQuery = [this](TComponent*, bool& canClose) {
    // A running update stops first; the window closes once it has.
    if (Updating) {
      Cancel = true;
      canClose = false;
    }
  };
  // The form frees itself on close, so a caller must not use its pointer after Close.
  OnClose = [](TComponent*, TCloseAction& action) { action = caFree; };
  SetBounds(40, 40, 592, 440);
  FinishCreate();
  Arrange();
}

TThumbToolsForm::~TThumbToolsForm() = default;

void TThumbToolsForm::Resize() {
  TForm::Resize();
  Arrange();
}

void TThumbToolsForm::Arrange() {
  // Resize can come before the constructor has made the controls.
  if (!StatusBar1 || !PageControl1) return;
  StatusBar1->ParentResized();
  const int width = ClientWidth(), bottom = ClientHeight() - StatusBar1->Height();
  PageControl1->SetBounds(8, 8, std::max(200, width - 16), std::max(120, bottom - kBottom - 8));
  btnClose->SetBounds(width - 176, bottom - kBottom + 7, 80, 25);
  AboutButton->SetBounds(width - 88, bottom - kBottom + 7, 80, 25);
  // pageWidth and pageHeight are the page control's size less its border and tabs. For example,
  // with a bottom of 378 the control is 330 high, pageHeight is 296, the grid is 252 high and the
  // buttons sit at y 264.
  const int pageWidth = std::max(200, width - 16) - 20, pageHeight = std::max(120, bottom - kBottom - 8) - 34;
  StringGrid1->SetBounds(6, 6, pageWidth, std::max(40, pageHeight - 44));
  btnFgo->SetBounds(6, pageHeight - 32, 80, 25);
  btnFshow->SetBounds(94, pageHeight - 32, 80, 25);
  Orvex_DirOutline1->SetBounds(6, 40, 290, std::max(40, pageHeight - 46));
}

std::string TThumbToolsForm::YesWord() const {
  const std::string yes = Platform().ResourceString(sToolsYes);
  // Falls back to "YES" when the resource string is empty.
  return yes.empty() ? "YES" : yes;
}

void TThumbToolsForm::ShowFolders() {
  StringGrid1->Clear();
  Rows.clear();
  // Clearing Rows and the marks panels first means every early return below leaves an empty report
  // with zero counts.
  ShowMarks();
  if (View.Database.ActiveCount() == 0) {
    StatusBar1->SetPanelText(0, "");
    return;
  }
  StatusBar1->SetPanelText(0, "Sorting...");
  // Repaints the status bar now, before the long build blocks the message loop.
  StatusBar1->Update();
  {
    THourGlass wait;
    if (host_.PlaySound) host_.PlaySound(1);
    // When Guard reports failure, any partial Rows left by the lambda are dropped.
    if (!View.Database.Guard([&] { Rows = BuildThumbFolderRows(View, host_.Probe); })) {
      Rows.clear();
      StatusBar1->SetPanelText(0, "");
      return;
    }
  }
  // The selection count with no decimals, for example "4 total items".
  StatusBar1->SetPanelText(0, Format("%.0n total items", {static_cast<double>(View.SelectionCount())}));
  if (host_.PlaySound) host_.PlaySound(2);
  StringGrid1->BeginUpdate();
  for (const tThumbFolderRow& row : Rows)
    StringGrid1->AddItem(row.Delete ? YesWord() : "", {std::to_string(row.Count), row.Folder});
  StringGrid1->EndUpdate();
  // Counted again now that Rows carries the Delete flags that BuildThumbFolderRows set.
  ShowMarks();
}

void TThumbToolsForm::ShowMarks() {
  StatusBar1->SetPanelText(1, ThumbFolderMarksText(Rows));
  StatusBar1->SetPanelText(2, ThumbDeleteCountText(Rows));
}

void TThumbToolsForm::ToggleMark(int row) {
  // A row of -1, when nothing is selected, or one past the end is ignored.
  if (row < 0 || row >= static_cast<int>(Rows.size())) return;
  tThumbFolderRow& r = Rows[static_cast<size_t>(row)];
  r.Delete = !r.Delete;
  StringGrid1->SetItemText(row, 0, r.Delete ? YesWord() : "");
  ShowMarks();
}

void TThumbToolsForm::ApplyClick() {
  // With nothing marked there is nothing to purge and no rebuild.
  if (std::none_of(Rows.begin(), Rows.end(), [](const auto& r) { return r.Delete; })) return;
  {
    THourGlass wait;
    View.Database.Guard([&] { PurgeMarkedFolders(View, Rows); });
  }
  // Rows no longer match the database after a purge, so the report is built afresh.
  ShowFolders();
}

void TThumbToolsForm::ShowCounters(const std::string& folder, int folders,
                                   const tDirectoryView::tCounters& c) {
  // Same order as the captions of Counters[1..6].
  const int values[6] = {folders, c.Seen, c.Unchanged, c.Changed, c.Stored, c.Vanished};
  Counters[0]->SetCaption(folder);
  for (int i = 0; i < 6; ++i) Counters[i + 1]->SetCaption(std::to_string(values[i]));
}

// A letter of zero keeps the drive already chosen in the combo. Returns false when an update is
// running, no drive is chosen, a removable disk has no label or the user declines. Returns true
// once a walk has run, even if it was cancelled or a write failed.
bool TThumbToolsForm::UpdateDrive(char letter) {
  if (Updating) return false;
  if (letter) Orvex_DriveCombo1->SetDrive(letter);
  // A removable disk may have been changed since the drive was chosen.
  Orvex_DriveCombo1->RefreshRemovable();
  // Uppercased so the root reads like "T:\"; a drive of zero stops here.
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(Orvex_DriveCombo1->Drive())));
  if (!drive) return false;
  const std::string root = std::string(1, drive) + ":\\";
  const int type = static_cast<int>(GetDriveTypeW(Utf8ToWide(root).c_str()));
  const std::string label = Trimmed(Orvex_DriveCombo1->VolumeName());
  // The label goes with every folder to OpenFolder, so a removable disk without one is refused.
  if (IsRemovableDriveType(type) && label.empty()) {
    if (host_.Ask) host_.Ask("I can't update a removable disk unless it has a Volume Label", false);
    return false;
  }
  // The true flag asks for a yes or no, and a no ends the update. A host with no Ask callback
  // updates without asking.
  if (host_.Ask &&
      !host_.Ask(Format(Platform().ResourceString(sToolsConfirmUpdate), {std::string(1, drive)}), true))
    return false;
  Drive = drive;
  // Set before any message is pumped: Updating makes a second Start, the deferred report and a
  // close request back off, and Cancel is cleared for this run.
  Updating = true;
  Cancel = false;
  btnStart->SetEnabled(false);
  btnCancel->SetEnabled(true);
  if (host_.PlaySound) host_.PlaySound(1);
  // Created before the walk so WM_GRAPHIC_DONE handled during ProcessMessages finds it.
  scan_ = std::make_unique<tDirectoryView>(View.Database, nullptr);
  // total sums the counters of finished folders; shown adds the current folder's counters to it.
  tDirectoryView::tCounters total;
  int folders = 0;
  tThumbFolderWalk walk(root);
  std::string folder;
  // A write of the database that fails ends the update like a cancel; the user is told last,
  // when the window is done with it.
  std::unique_ptr<EInOutError> failure;
  try {
    // Cancel is also checked between folders, so the walk stops at the next folder boundary.
    while (!Cancel && walk.Next(folder)) {
      // Omitted folders are neither scanned nor counted.
      if (View.Database.IsFolderOmitted(folder, false)) continue;
      ++folders;
      scan_->OpenFolder(folder, label, 0, type);
      scan_->BeginUpdate();
      bool more = true;
      while (more) {
        // UpdateStep returns true while the folder has work left; the form's handle goes with each
        // step.
        more = scan_->UpdateStep(reinterpret_cast<intptr_t>(Handle()));
        tDirectoryView::tCounters shown = total;
        const tDirectoryView::tCounters& now = scan_->Counters();
        shown.Seen += now.Seen;
        shown.Unchanged += now.Unchanged;
        shown.Changed += now.Changed;
        shown.Stored += now.Stored;
        shown.Vanished += now.Vanished;
        ShowCounters(folder, folders, shown);
        StatusBar1->SetPanelText(0, folder);
        // Lets Cancel clicks, decoded pictures and repaints through between steps.
        Application.ProcessMessages();
        // A cancel in mid-folder ends that folder at once; the outer loop then sees Cancel and
        // stops.
        if (more && Cancel) {
          // What was stored stays; the folder's vanished records are left as they are.
          scan_->EndUpdate();
          more = false;
        }
        // Once the folder is done, its counts join the total.
        if (!more) total = shown;
      }
    }
  } catch (const EInOutError& error) {
    failure = std::make_unique<EInOutError>(error);
    Cancel = true;
  }
  // Dropped before the header write, so any picture that arrives later is ignored.
  scan_.reset();
  try {
    // The change counter goes up and the header is written after every walk, including a cancelled
    // or failed one.
    View.Database.Header.ChangeCounter++;
    View.Database.WriteHeader();
  } catch (const EInOutError& error) {
    // Only the first failure is kept for the report.
    if (!failure) failure = std::make_unique<EInOutError>(error);
  }
  if (Cancel) {
    StatusBar1->SetPanelText(0, Format("====> Drive %s: update CANCELLED <====", {std::string(1, drive)}));
  } else {
    StatusBar1->SetPanelText(0, Format("Drive %s: update complete", {std::string(1, drive)}));
    if (host_.PlaySound) host_.PlaySound(2);
  }
  // The window is back at rest before any failure is reported.
  Updating = false;
  btnStart->SetEnabled(true);
  btnCancel->SetEnabled(false);
  // The host hears of a change after every walk, cancelled or not.
  if (host_.NotifyThumbnailsChanged) host_.NotifyThumbnailsChanged();
  if (failure) View.Database.ReportFailure(*failure);
  return true;
}

TThumbToolsForm* ShowThumbnailTools(TComponent* owner, tThumbnails& database, tThumbToolsHost host) {
  auto* form = new TThumbToolsForm(owner, database, std::move(host));
  form->Show();
  // Runs the first ShowFolders once the message queue reaches it.
  form->Post(WM_DEFERRED_START);
  return form;
}
