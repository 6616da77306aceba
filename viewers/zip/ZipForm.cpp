#include "viewers/zip/ZipForm.h"

#include <numeric>
#include <vector>

#include "foundation/SelectDirDialog.h"
#include "foundation/SoundMessageDialog.h"
#include "foundation/cProgress.h"
#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"
#include "foundation/uShell.h"
#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/ListView.h"
#include "framework/Panel.h"
#include "framework/StatusBar.h"
#include "framework/Text.h"
#include "viewers/ViewerHost.h"
#include "viewers/zip/uZipCopies.h"
#include "viewers/zip/uZipRows.h"

namespace {

constexpr int kTopHeight = 41;
constexpr int kColumnWidths[] = {96, 58, 39, 68, 37, 68, 120};

void Sound(int n) {
  if (ViewerHost().PlayOperationSound) ViewerHost().PlayOperationSound(n);
}

}  // namespace

TZipForm::TZipForm(TComponent* owner) : TForm(owner) {
  SetCaption("Zip");
  pnlTop = new TPanel(this, this, 0, 0, 500, kTopHeight);
  btnExit = new TButton(this, pnlTop, "&Close", 8, 8, 75, 25);
  btnAbout = new TButton(this, pnlTop, "&About", 88, 8, 75, 25);
  btnExtract = new TButton(this, pnlTop, "&Extract", 168, 8, 75, 25);
  btnExit->Hint = "Exit program";
  btnAbout->Hint = "About";
  List = new TListView(this, this, 0, kTopHeight, 500, 300);
  static const char* const kColumns[] = {"Name", "Date", "Time", "Size", "Ratio", "Packed", "Path"};
  for (int i = 0; i < 7; ++i)
    List->AddColumn(kColumns[i], kColumnWidths[i], (i >= 3 && i <= 5) ? taRightJustify : taLeftJustify);
  StatusBar1 = new TStatusBar(this, this);
  StatusBar1->SetPanels({120, 120});
  Progress = new TProgress(this, StatusBar1, 120, 2, 100, 16);
  Progress->SetSegmentColor(0x00FFFF);
  btnExit->OnClick = [this](TComponent*) { Close(); };
  btnAbout->OnClick = [](TComponent*) {
    if (ViewerHost().ShowAbout) ViewerHost().ShowAbout();
  };
  btnExtract->OnClick = [this](TComponent*) { btnExtractClick(); };
  List->OnDblClick = [this](TComponent*) { ListDblClick(); };
  List->OnKeyPress = [this](TComponent*, wchar_t& key) {
    if (key == L'\r') ListDblClick();
  };
  OnClose = [this](TComponent*, TCloseAction& action) {
    if (closing_) {  // closed once already; it goes when its run has stopped
      action = caNone;
      return;
    }
    if (running_) {
      closing_ = true;
      Hide();
    }
    if (ViewerHost().DecViewerCount) ViewerHost().DecViewerCount(this);
    action = caFree;
  };
  FormCreate();
  FinishCreate();
}

void TZipForm::FormCreate() {
  HelpContext = 63;
  Progress->SetVisible(false);
  const int width = std::accumulate(std::begin(kColumnWidths), std::end(kColumnWidths), 0);
  int fullWidth = 0, fullHeight = 0;
  FullScreenSize(fullWidth, fullHeight);
  SetClientSize(width + GetSystemMetrics(SM_CXVSCROLL) + 4, 200);
  const int height = fullHeight < 801 ? fullHeight - 120 : fullHeight - 240;
  const int top = fullHeight < 801 ? 60 : 120;
  SetBounds((fullWidth - Width()) / 2, top, Width(), height);
  Position = ViewerHost().WindowPlacement < 1 ? poDefaultPosOnly : poDesigned;
  Arrange();
}

void TZipForm::Resize() {
  TForm::Resize();
  Arrange();
}

void TZipForm::Arrange() {
  if (!StatusBar1 || !List) return;
  StatusBar1->ParentResized();
  pnlTop->SetBounds(0, 0, ClientWidth(), kTopHeight);
  List->SetBounds(0, kTopHeight, ClientWidth(), ClientHeight() - kTopHeight - StatusBar1->Height());
}

void TZipForm::AddEntry(void* data, int32_t, TZipEntryInfo* info) {
  auto* form = static_cast<TZipForm*>(data);
  tZipRow row;
  if (!ZipRowOf(*info, row)) return;
  form->PackedTotal += info->PackedSize;
  form->SizeTotal += info->Size;
  form->List->AddItem(row.Caption, row.SubItems);
  form->entryNames_.push_back(info->Name);
}

void TZipForm::ExtractProgress(void* data, int32_t value, TZipEntryInfo* info) {
  auto* form = static_cast<TZipForm*>(data);
  // An entry whose existing file was kept comes as progress, then as extracted, with method 9:
  // it is counted once there, an empty file too.
  const bool kept = info->Method == 9;
  if (info->RecordCode == kZipRecExtracted && !info->IsDirectory) {
    if (kept)
      ++form->KeptCount;
    else
      ++form->ExtractedCount;
  } else if (info->RecordCode == kZipRecFailed || value == kZipFatalValue) {
    // After a fatal error the record code is the error itself.
    form->failure_ = info->RecordCode == kZipRecFailed ? value : info->RecordCode;
    form->failedName_ = info->Name;
  } else if (info->RecordCode == kZipRecProgress && value >= 1) {
    form->progressPosition_ += value;
    form->Progress->SetPercent(TProgress::PercentOf(form->progressPosition_, form->SizeTotal));
  }
}

void TZipForm::ListArchive(const std::string& fileName) {
  FileName = fileName;
  PackedTotal = SizeTotal = 0;
  List->BeginUpdate();
  List->Clear();
  entryNames_.clear();
  ZipProcess(FileName, "*.*", &TZipForm::AddEntry, this);
  List->EndUpdate();
  StatusBar1->SetPanelText(0, ZipSummaryText(List->Count(), SizeTotal));
}

bool TZipForm::AskReplace(void* data, TZipEntryInfo* info) {
  auto* form = static_cast<TZipForm*>(data);
  if (form->replaceAll_) return true;
  if (form->closing_ || form->cancelled_) return false;  // the run stops at once
  // The run's hourglass gives way to the arrow while the user answers.
  const TCursor running = Screen.Cursor;
  Screen.SetCursor(crDefault);
  const int answer = SoundMessageDlg(ZipReplaceQuestion(info->Name), mtConfirmation,
                                     MsgDlgButtons({mbYes, mbYesToAll, mbNo, mbCancel}),
                                     ViewerHost().MessageSounds, 0);
  Screen.SetCursor(running);
  form->replaceAll_ = answer == mrYesToAll;
  // Closed without an answer: as Cancel.
  form->cancelled_ = answer != mrYes && answer != mrYesToAll && answer != mrNo;
  return answer == mrYes || answer == mrYesToAll;
}

// Between blocks of an extraction: keep the windows alive; Esc, Cancel on a question, closing
// the window or ending the program stops the run.
bool TZipForm::Pump(void* data, int) {
  auto* form = static_cast<TZipForm*>(data);
  Application.ProcessMessages();
  return form->closing_ || form->cancelled_ || Application.Terminated ||
         (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

bool TZipForm::BeginRun() {
  if (running_ || ZipBusy()) return false;
  running_ = true;
  btnExtract->SetEnabled(false);
  // Held while the run pumps messages: a close frees the window only once the run is over.
  Hold();
  return true;
}

bool TZipForm::EndRun() {
  running_ = false;
  if (!closing_) btnExtract->SetEnabled(true);
  return Unhold();
}

void TZipForm::btnExtractClick() {
  if (running_) return;
  if (ZipBusy()) {  // another zip window's run: its state stays as it is
    StatusBar1->SetPanelText(1, ZipExtractResultText(kZipBusy, 0));
    Sound(0);
    return;
  }
  std::string folder = RemoveBackslash(ExtractFilePath(FileName));
  if (!BrowseForDirectory(folder, 7, 64)) return;
  ExtractAllTo(folder);
}

void TZipForm::ExtractAllTo(const std::string& folder) {
  if (!BeginRun()) return;
  ExtractAll(folder);
  EndRun();
}

void TZipForm::ExtractAll(const std::string& folder) {
  THourGlass hourglass;
  Application.ProcessMessages();
  if (closing_) return;
  const RECT panel = StatusBar1->PanelRect(1);
  Progress->SetBounds(panel.left, panel.top + 1, StatusBar1->ClientWidth() - panel.left - 16,
                      panel.bottom - panel.top - 2);
  Progress->SetSegmentGap(1);
  Progress->SetSegmentWidth(6);
  Progress->SetPercent(0);
  Progress->SetVisible(true);
  progressPosition_ = 0;
  ExtractedCount = 0;
  KeptCount = 0;
  replaceAll_ = cancelled_ = false;
  failure_ = 0;
  ZipSetJunkPaths(false);
  ZipSetPump(&TZipForm::Pump, this);
  const int32_t r = ZipExtractAll(FileName, folder, "*.*", &TZipForm::AskReplace, this,
                                  &TZipForm::ExtractProgress, this);
  ZipSetPump(nullptr, nullptr);
  cancelled_ = false;
  if (ViewerHost().FolderChanged) ViewerHost().FolderChanged(folder);
  if (closing_) return;
  Progress->SetVisible(false);
  StatusBar1->SetPanelText(1, ZipExtractResultText(r, ExtractedCount, KeptCount));
  if (r < 0) {
    Sound(0);
  } else if (List->Count() != ExtractedCount + KeptCount) {
    SoundMessageDlg(ZipPartialWarning(ExtractedCount, List->Count(), failure_, failedName_, KeptCount),
                    mtWarning,
                    MsgDlgButtons({mbOK}),
                    ViewerHost().MessageSounds, 0);
  } else {
    Sound(3);
  }
}

std::string TZipForm::OpenEntry(int row) {
  if (row < 0 || !BeginRun()) return "";
  std::string target = ExtractEntry(row);
  return EndRun() ? target : "";
}

std::string TZipForm::ExtractEntry(int row) {
  if (row >= static_cast<int>(entryNames_.size())) return "";
  // A folder of this program's own inside the temporary folder: a file of the same name that
  // another program keeps there is never overwritten or deleted. Each entry has a place of its
  // own in it, so that no entry viewed replaces the copy of another.
  const std::string folder = ZipViewFolder(Platform().TempFolder(), Platform().ProcessId());
  if (!IsDirectory(RemoveBackslash(folder))) Platform().MakeFolder(RemoveBackslash(folder));
  const std::string target = ZipCopyPlace(folder, FileName, entryNames_[static_cast<size_t>(row)]);
  ExtractedCount = 0;
  progressPosition_ = 0;
  failure_ = 0;
  ZipSetPump(&TZipForm::Pump, this);
  ZipExtractEntryAs(FileName, target, row, &TZipForm::ExtractProgress, this);
  ZipSetPump(nullptr, nullptr);
  if (ViewerHost().FolderChanged) ViewerHost().FolderChanged(ExtractFilePath(target));
  if (ExtractedCount < 1 || closing_) return "";
  if (ViewerHost().AddTempFile) ViewerHost().AddTempFile(target);
  return target;
}

void TZipForm::ListDblClick() {
  const int row = List->Selected();
  if (row < 0 || running_ || ZipBusy()) return;
  // Double-click and Enter come as messages: the window outlives them even when it was closed
  // while the entry was extracted.
  const std::string target = OpenEntry(row);
  if (closing_) return;
  if (target.empty()) {
    SoundMessageDlg(ZipNotExtractedWarning(failure_), mtWarning, MsgDlgButtons({mbOK}),
                    ViewerHost().MessageSounds, 0);
    return;
  }
  const bool opened = ViewerHost().TryKnownViewers && ViewerHost().TryKnownViewers(this, target);
  if (!opened)
    SoundMessageDlg("Unknown file type", mtWarning, MsgDlgButtons({mbOK}), ViewerHost().MessageSounds, 0);
}

bool OpenZipWindow(TForm* owner, std::unique_ptr<tBuffStream>& stream) {
  if (!stream) return false;
  stream->Rewind();
  uint8_t sig[4] = {};
  if (stream->Size < 4) return false;
  std::copy(stream->Buffer, stream->Buffer + 4, sig);
  if (!(sig[0] == 'P' && sig[1] == 'K' && sig[2] == 3 && sig[3] == 4)) return false;
  auto* form = new TZipForm(owner);
  const std::string name = stream->Name;
  stream.reset();
  form->SetCaption("Zip file " + ExtractFileName(name));
  form->ListArchive(name);
  form->Show();
  return true;
}

void RemoveZipViewFolder() {
  // The folder's files (an entry may have brought its read-only attribute along), in its
  // folders too, and then the folder.
  RemoveTree(RemoveBackslash(ZipViewFolder(Platform().TempFolder(), Platform().ProcessId())));
  ForgetZipCopies();
}
