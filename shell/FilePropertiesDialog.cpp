/*
 * Shows a two-page properties dialog, one page for a file or folder and one for a drive's volume.
 * ShowEntry or ShowDrive fills the page from Win32 queries and keeps the old attribute word or
 * volume label. After a modal OK, ApplyAttributes or ApplyLabel writes back only when the user
 * changed something. ShowFileProperties and ShowDriveProperties create the dialog, run it, apply
 * the change and release it, returning whether the disk changed. A single icon control, which owns
 * the HICON it is given, is moved onto whichever page is shown.
 */
#include "shell/FilePropertiesDialog.h"

#include <shellapi.h>

#include "foundation/SoundMessageDialog.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Canvas.h"
#include "framework/CheckBox.h"
#include "framework/Edit.h"
#include "framework/GroupBox.h"
#include "framework/Label.h"
#include "framework/PaintedWindow.h"
#include "framework/TabControl.h"
#include "framework/Text.h"
#include "shell/ViewerForm.h"
#include "thumbnails/uThumbnails.h"

// The shell's large icon of the entry, drawn on the dialog's face.
class TPropertiesIcon : public TPaintedWindow {
 public:
  // A fixed 32 by 32 child window at x, y inside the parent's window.
  TPropertiesIcon(TComponent* owner, TWindow* parent, int x, int y) : TPaintedWindow(owner) {
    Create("", WS_CHILD | WS_VISIBLE, x, y, 32, 32, parent->Handle());
  }
  // Passing null through SetIcon destroys the icon still held, so the shell's HICON does not
  // outlive the control.
  ~TPropertiesIcon() override { SetIcon(nullptr); }
  // Takes ownership of the new icon and destroys the previous one first; null only frees. The
  // invalidate repaints it when the window exists.
  void SetIcon(HICON icon) {
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
    if (Handle()) InvalidateRect(Handle(), nullptr, TRUE);
  }
  HICON Icon() const { return icon_; }

 protected:
  // The whole client area is filled with the button face first, so an empty or replaced icon
  // leaves no trace.
  void Paint(TCanvas& canvas) override {
    RECT r = ClientRect();
    FillRect(canvas.Handle(), &r, GetSysColorBrush(COLOR_BTNFACE));
    if (icon_) DrawIconEx(canvas.Handle(), 0, 0, icon_, 32, 32, 0, nullptr, DI_NORMAL);
  }

 private:
  HICON icon_ = nullptr;
};

namespace {
constexpr int kRow = 20;  // a folder's missing time lines move the attributes up two rows
// Top of the attribute frame for a file: below the Accessed row at 156. For a folder it becomes
// 146, just below the Created row at 116.
constexpr int kAttributesTop = 186;

// Every label is 16 pixels high; the caption defaults to empty for value labels that are filled in
// later.
TLabel* Text(TComponent* owner, TWindow* parent, int x, int y, int width,
             const std::string& caption = "") {
  auto* l = new TLabel(owner, parent, x, y, width, 16);
  l->SetCaption(caption);
  return l;
}

// A row of the file page: its caption and its value.
TLabel* Row(TComponent* owner, TWindow* page, int y, const std::string& caption,
            TLabel** captionLabel = nullptr) {
  TLabel* c = Text(owner, page, 12, y, 92, caption);
  if (captionLabel) *captionLabel = c;
  return Text(owner, page, 108, y, 256);
}

// A file time as a local DOS date-time; false when it cannot be one (before 1980).
bool LocalDosTime(const FILETIME& time, uint32_t& dos) {
  FILETIME local;
  WORD date = 0, clock = 0;
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToDosDateTime(&local, &date, &clock))
    return false;
  dos = (uint32_t(date) << 16) | clock;
  return true;
}

// The known flag lets EntryTimeText render a time that cannot be a DOS time; withTime chooses
// whether the clock part is shown.
std::string TimeText(const FILETIME& time, bool withTime) {
  uint32_t dos = 0;
  const bool known = LocalDosTime(time, dos);
  return EntryTimeText(known, dos, withTime, Platform().FormatSettings());
}

// For example 'C' gives "C:\".
std::string RootOf(char letter) { return std::string(1, letter) + ":\\"; }

// Without a viewer form, message sounds default to on.
bool MessageSounds() { return ViewerForm ? ViewerForm->MessageSounds : true; }

// Null without a viewer form; each caller checks before use.
tThumbnails* Database() { return ViewerForm ? ViewerForm->Thumbnails.get() : nullptr; }
}  // namespace

// Page 0 of the notebook holds the file page and page 1 the drive page; every control sits at a
// fixed position.
TFilePropertiesDialog::TFilePropertiesDialog(TComponent* owner) : TForm(owner, bsDialog) {
  Position = poScreenCenter;
  SetClientSize(380, 318);
  Pages = new TNotebook(this, this, 0, 0, 380, 276);
  TPanel* file = Pages->AddPage();
  TPanel* drive = Pages->AddPage();
  Icon = new TPropertiesIcon(this, file, 16, 12);

  // File page.
  Text(this, file, 60, 14, 40, "Type:");
  lblType = Text(this, file, 108, 14, 256);
  lblName = Row(this, file, 56, "Name:");
  lblShortName = Row(this, file, 56 + kRow, "MS_DOS name:");
  lblLocation = Row(this, file, 56 + 2 * kRow, "Location:");
  lblCreated = Row(this, file, 56 + 3 * kRow, "Created:");
  // The captions of the Modified and Accessed rows are kept so that ShowEntry can hide them for a
  // folder together with their values.
  lblModified = Row(this, file, 56 + 4 * kRow, "Modified:", &capModified);
  lblAccessed = Row(this, file, 56 + 5 * kRow, "Accessed:", &capAccessed);
  // The frame with its boxes lies on the form over the file page.
  grpAttributes = new TGroupBox(this, this, "Attributes", 12, kAttributesTop, 356, 76);
  // The check boxes are created as children of the group box, so their coordinates are relative to
  // the frame.
  auto check = [&](const char* caption, int x, int y) {
    return new TCheckBox(this, grpAttributes, caption, x, y, 150, 20);
  };
  chkReadOnly = check("&Read-only", 12, 20);
  chkHidden = check("Hi&dden", 12, 46);
  chkSystem = check("S&ystem", 184, 20);
  chkArchive = check("Ar&chive", 184, 46);

  // Drive page.
  lblDriveType = Text(this, drive, 60, 8, 300);
  lblDriveType->Font().SetStyle(fsBold);
  lblDriveLabel = Text(this, drive, 60, 26, 300);
  Text(this, drive, 12, 52, 92, "Serial number:");
  lblSerial = Text(this, drive, 108, 52, 120);
  Text(this, drive, 12, 72, 92, "File system:");
  lblFileSystem = Text(this, drive, 108, 72, 120);
  Text(this, drive, 12, 99, 92, "Label:");
  edLabel = new TEdit(this, drive, 108, 96, 120, 22);
  btnLabelDisk = new TButton(this, drive, "Label disk", 236, 95, 132, 24);
  // Only copies the offered label into the edit; nothing reaches the disk until ApplyLabel runs
  // after OK.
  btnLabelDisk->OnClick = [this](TComponent*) { edLabel->SetText(NextLabel); };
  // One row of space figures: a caption, then a byte count and a size, each right-aligned in its
  // own column.
  auto space = [&](int y, const char* caption, TLabel*& bytes, TLabel*& size) {
    Text(this, drive, 12, y, 92, caption);
    bytes = Text(this, drive, 108, y, 160);
    bytes->Alignment = taRightJustify;
    size = Text(this, drive, 280, y, 88);
    size->Alignment = taRightJustify;
  };
  space(132, "Capacity:", lblCapacity, lblCapacitySize);
  space(152, "Used space:", lblUsed, lblUsedSize);
  space(172, "Free space:", lblFree, lblFreeSize);
  // The three geometry lines have no caption label; their whole text comes from DriveSpaceTexts.
  lblBytesPerSector = Text(this, drive, 108, 204, 260);
  lblSectorsPerCluster = Text(this, drive, 108, 224, 260);
  lblClusters = Text(this, drive, 108, 244, 260);

  btnOK = new TButton(this, this, "OK", 116, 284, 80, 25);
  // The modal results decide whether the Show functions apply anything; DefaultButton and
  // CancelButton tie Enter and Escape to them.
  btnOK->ModalResult = mrOk;
  btnOK->SetDefault(true);
  DefaultButton = btnOK;
  btnCancel = new TButton(this, this, "Cancel", 204, 284, 80, 25);
  btnCancel->ModalResult = mrCancel;
  CancelButton = btnCancel;
  btnHelp = new TButton(this, this, "&Help", 292, 284, 80, 25);
  // Sends the current HelpContext, which ShowEntry sets to 8 and ShowDrive to 9.
  btnHelp->OnClick = [this](TComponent*) {
    if (Application.OnHelp) Application.OnHelp(HelpContext);
  };
  FinishCreate();
}

TFilePropertiesDialog::~TFilePropertiesDialog() = default;

std::vector<TWindow*> TFilePropertiesDialog::AttributeControls() const {
  // The boxes are the frame's children: they move and hide with it.
  return {grpAttributes};
}

// Reparents to the page currently selected, so each caller must set the page index first; the
// icon's ownership passes to the control.
void TFilePropertiesDialog::SetIcon(HICON icon) {
  // One icon for both pages: it moves to the page shown.
  ::SetParent(Icon->Handle(), Pages->Page(Pages->PageIndex())->Handle());
  Icon->SetIcon(icon);
}

bool TFilePropertiesDialog::ShowEntry(const std::string& path) {
  Path = path;
  // Drops one trailing separator, for example "C:\dir\" becomes "C:\dir", so FindFirstFileW finds
  // the entry itself; a root such as "C:\" has length 3 and is kept.
  if (Path.size() > 3 && (Path.back() == '\\' || Path.back() == '/')) Path.pop_back();
  WIN32_FIND_DATAW found{};
  const HANDLE h = FindFirstFileW(Utf8ToWide(Path).c_str(), &found);
  // An entry that cannot be found returns false before any control is filled, and
  // ShowFileProperties then skips the dialog.
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  // The page is selected before SetIcon so the icon lands on the file page.
  Pages->SetPageIndex(0);
  SetCaption(PropertiesCaption(Path));
  HelpContext = 8;
  SHFILEINFOW info{};
  // The result is not checked; on failure info stays zeroed, which gives a null icon and an empty
  // type name.
  SHGetFileInfoW(Utf8ToWide(Path).c_str(), 0, &info, sizeof info,
                 SHGFI_TYPENAME | SHGFI_ICON | SHGFI_LARGEICON);
  lblType->SetCaption(TypeNameText(WideToUtf8(info.szTypeName)));
  SetIcon(info.hIcon);
  // The full attribute word is kept so that ApplyAttributes can compare against it and carry the
  // bits that have no check box.
  OldAttributes = found.dwFileAttributes;
  const tAttributeChecks checks = AttributeChecks(OldAttributes);
  chkReadOnly->SetChecked(checks.ReadOnly);
  chkHidden->SetChecked(checks.Hidden);
  chkSystem->SetChecked(checks.System);
  chkArchive->SetChecked(checks.Archive);
  const std::string name = WideToUtf8(found.cFileName);
  lblName->SetCaption(name);
  lblShortName->SetCaption(ShortNameText(WideToUtf8(found.cAlternateFileName), name));
  lblLocation->SetCaption(ExtractFilePath(Path));
  lblCreated->SetCaption(TimeText(found.ftCreationTime, true));
  lblModified->SetCaption(TimeText(found.ftLastWriteTime, true));
  // The access time is shown without its clock part.
  lblAccessed->SetCaption(TimeText(found.ftLastAccessTime, false));
  const bool folder = (OldAttributes & faDirectory) != 0;
  for (TLabel* l : {capModified, lblModified, capAccessed, lblAccessed}) l->SetVisible(!folder);
  // The shift is measured from the frame's current top, so repeated calls do not add up: a folder
  // moves a frame at 186 by -40 to 146, and a later file moves it back by +40.
  const int shift = (folder ? kAttributesTop - 2 * kRow : kAttributesTop) - grpAttributes->Top();
  for (TWindow* w : AttributeControls()) {
    const RECT r = w->BoundsRect();
    w->SetBounds(r.left, r.top + shift, r.right - r.left, r.bottom - r.top);
  }
  return true;
}

// Returns true only when a new attribute word was written to the disk.
bool TFilePropertiesDialog::ApplyAttributes() {
  const tAttributeChecks checks{chkReadOnly->Checked(), chkHidden->Checked(),
                                chkSystem->Checked(), chkArchive->Checked()};
  const uint32_t word = AttributesFromChecks(OldAttributes, checks);
  // Unchanged check boxes write nothing and report no change.
  if (word == OldAttributes) return false;
  // The system sets neither the directory bit nor "normal" beside other bits.
  DWORD set = word & ~DWORD(faDirectory | FILE_ATTRIBUTE_NORMAL);
  // When nothing but the directory or normal bits is left, for example a folder with every box
  // cleared, the call is made with FILE_ATTRIBUTE_NORMAL alone.
  if (set == 0) set = FILE_ATTRIBUTE_NORMAL;
  // On failure OldAttributes keeps the old word and no message is shown; the caller only sees
  // false.
  if (!SetFileAttributesW(Utf8ToWide(Path).c_str(), set)) return false;
  OldAttributes = word;
  return true;
}

// Fills the drive page for the root of the given letter; the entry fields on the file page are
// left as they are.
void TFilePropertiesDialog::ShowDrive(char letter) {
  Drive = letter;
  const std::string root = RootOf(letter);
  const std::wstring wroot = Utf8ToWide(root);
  Pages->SetPageIndex(1);
  // The attribute frame lies on the form rather than on a page, so it must be hidden explicitly.
  for (TWindow* w : AttributeControls()) w->SetVisible(false);
  SetCaption(Format("Drive %s: properties", {std::string(1, letter)}));
  HelpContext = 9;
  const UINT type = GetDriveTypeW(wroot.c_str());
  SHFILEINFOW info{};
  SHGetFileInfoW(wroot.c_str(), 0, &info, sizeof info,
                 SHGFI_TYPENAME | SHGFI_ICON | SHGFI_LARGEICON);
  SetIcon(info.hIcon);
  lblDriveType->SetCaption(DriveTypeText(static_cast<int>(type), WideToUtf8(info.szTypeName)));
  wchar_t label[MAX_PATH + 1] = {}, system[MAX_PATH + 1] = {};
  DWORD serial = 0, longest = 0, flags = 0;
  // SEM_FAILCRITICALERRORS makes a drive with no medium fail the queries quietly instead of
  // raising a system error box; the old mode is restored only after both space queries.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const bool readable = GetVolumeInformationW(wroot.c_str(), label, MAX_PATH + 1, &serial,
                                              &longest, &flags, system, MAX_PATH + 1) != 0;
  // An unreadable volume gives an empty old label and edit, and "?" for the serial number and the
  // file system.
  OldLabel = readable ? WideToUtf8(label) : "";
  lblDriveLabel->SetCaption(DriveLabelLine(letter, readable, OldLabel));
  lblSerial->SetCaption(readable ? DriveSerialText(serial) : "?");
  lblFileSystem->SetCaption(readable ? WideToUtf8(system) : "?");
  edLabel->SetText(OldLabel);
  tDriveSpace space;
  ULARGE_INTEGER available{}, total{}, free{};
  // When the query fails, the byte counts keep their default values; the free figure is the space
  // available to the caller, not the disk's total free space.
  if (GetDiskFreeSpaceExW(wroot.c_str(), &available, &total, &free)) {
    space.TotalBytes = total.QuadPart;
    space.FreeBytes = available.QuadPart;
  }
  DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
  // ClustersKnown tells DriveSpaceTexts whether the cluster counts are valid; on failure they stay
  // zero.
  space.ClustersKnown =
      GetDiskFreeSpaceW(wroot.c_str(), &sectors, &bytes, &freeClusters, &clusters) != 0;
  SetErrorMode(oldMode);
  space.SectorsPerCluster = sectors;
  space.BytesPerSector = bytes;
  space.FreeClusters = freeClusters;
  space.TotalClusters = clusters;
  const tDriveSpaceTexts t = DriveSpaceTexts(space);
  lblCapacity->SetCaption(t.Capacity);
  lblCapacitySize->SetCaption(t.CapacitySize);
  lblUsed->SetCaption(t.Used);
  lblUsedSize->SetCaption(t.UsedSize);
  lblFree->SetCaption(t.Free);
  lblFreeSize->SetCaption(t.FreeSize);
  lblBytesPerSector->SetCaption(t.BytesPerSector);
  lblSectorsPerCluster->SetCaption(t.SectorsPerCluster);
  lblClusters->SetCaption(t.Clusters);
  tThumbnails* db = Database();
  NextLabel = db ? db->NewVolumeLabel() : "";
  // The Label disk button is enabled only for removable drives, and only when the database offers
  // a label.
  const bool offer = type == DRIVE_REMOVABLE && !NextLabel.empty();
  btnLabelDisk->SetCaption(offer ? LabelDiskCaption(NextLabel) : "Label disk");
  btnLabelDisk->SetEnabled(offer);
}

bool TFilePropertiesDialog::ApplyLabel() {
  const std::string text = edLabel->Text();
  // Compares against the label read by ShowDrive, so an untouched edit writes nothing.
  if (text == OldLabel) return false;
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const bool ok =
      SetVolumeLabelW(Utf8ToWide(RootOf(Drive)).c_str(), Utf8ToWide(text).c_str()) != 0;
  SetErrorMode(oldMode);
  if (!ok) {
    // Reports a failed write with help context 33 and returns false, leaving OldLabel unchanged.
    SoundMessageDlg("Could not set the volume label", mtError, MsgDlgButtons({mbOK, mbHelp}),
                    MessageSounds(), 33);
    return false;
  }
  OldLabel = text;
  // The disk took the database's next label: the next disk gets the one after it.
  tThumbnails* db = Database();
  // The serial advances only when the text written is exactly the offered label, and it is
  // incremented inside db->Guard.
  if (db && !NextLabel.empty() && text == NextLabel) db->Guard([db] { db->IncVolumeSerial(); });
  return true;
}

// When the entry is missing, the dialog is never shown; in every case it is released rather than
// deleted.
bool ShowFileProperties(TComponent* owner, const std::string& path) {
  auto* dialog = new TFilePropertiesDialog(owner);
  bool changed = false;
  if (dialog->ShowEntry(path) && dialog->ShowModal() == mrOk) changed = dialog->ApplyAttributes();
  dialog->Release();
  return changed;
}

// The && short-circuit makes ApplyLabel run only after OK.
bool ShowDriveProperties(TComponent* owner, char letter) {
  auto* dialog = new TFilePropertiesDialog(owner);
  dialog->ShowDrive(letter);
  const bool changed = dialog->ShowModal() == mrOk && dialog->ApplyLabel();
  dialog->Release();
  return changed;
}
