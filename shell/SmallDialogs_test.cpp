// The small dialogs under Wine: file, folder and drive properties on real entries, the jump
// dialog and the folder chooser.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "foundation/DialogDriver_test.h"
#include "foundation/cFileCtlDirList.h"
#include "foundation/cFileCtlFileList.h"
#include "foundation/cOrvexComboBox.h"
#include "framework/Button.h"
#include "framework/CheckBox.h"
#include "framework/Edit.h"
#include "framework/GroupBox.h"
#include "framework/Label.h"
#include "framework/Menu.h"
#include "framework/TabControl.h"
#include "shell/FilePropertiesDialog.h"
#include "shell/JumpDialog.h"
#include "shell/ScratchSettings_test.h"
#include "shell/SelectFolderDialog.h"
#include "shell/ViewerForm.h"
#include "tests/TestSupport.h"
#include "tests/WineDrives.h"
#include "thumbnails/uThumbnails.h"

namespace fs = std::filesystem;

// ApplyAttributes reports whether it wrote anything. It returns false while the boxes still match
// what ShowEntry read, and true after read-only is unchecked, so the file ends with archive alone.
TEST(FileProperties, ClearsReadOnlyOnlyWhenTheBoxChanged) {
  const fs::path dir = testsupport::ScratchDir("fileprops");
  const fs::path file = dir / "holiday notes.txt";
  testsupport::WriteFile(file, {'h', 'i'});
  const std::wstring wfile = file.wstring();
  // Read-only plus archive gives the dialog two checked boxes and an unchecked hidden box to start
  // from.
  SetFileAttributesW(wfile.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  {
    TFilePropertiesDialog dlg(nullptr);
    ASSERT_TRUE(dlg.ShowEntry(file.string()));
    EXPECT_EQ(dlg.Caption(), "holiday notes.txt properties");
    EXPECT_EQ(dlg.lblName->Caption(), "holiday notes.txt");
    EXPECT_EQ(dlg.lblLocation->Caption(), dir.string() + "\\");
    EXPECT_FALSE(dlg.lblShortName->Caption().empty());
    EXPECT_FALSE(dlg.lblType->Caption().empty());
    EXPECT_NE(dlg.lblModified->Caption().find(", 20"), std::string::npos)
        << dlg.lblModified->Caption();
    EXPECT_TRUE(dlg.chkReadOnly->Checked());
    EXPECT_TRUE(dlg.chkArchive->Checked());
    EXPECT_FALSE(dlg.chkHidden->Checked());
    EXPECT_EQ(dlg.HelpContext, 8);
    ShowWindow(dlg.Handle(), SW_SHOWNA);
    dialogtest::Pump();
    dialogtest::Screenshot(dlg.Handle(), "file-properties");
    // The order matters: this call must see the boxes as they were loaded. Unchecking read-only
    // only afterwards lets the next call report the change.
    EXPECT_FALSE(dlg.ApplyAttributes()) << "nothing changed";
    dlg.chkReadOnly->SetChecked(false);
    EXPECT_TRUE(dlg.ApplyAttributes());
  }
  // The dialog's scope has closed before the attributes are read back. Read-only is gone and
  // archive is kept.
  EXPECT_EQ(GetFileAttributesW(wfile.c_str()), DWORD(FILE_ATTRIBUTE_ARCHIVE));
  // Through the modal entry: OK without a change says nothing changed.
  dialogtest::TDriver driver;
  // The driver is started before the call because ShowFileProperties blocks in its modal loop. The
  // driver waits for a window with this caption and presses its OK.
  driver.Then([] { return dialogtest::PressButton("holiday notes.txt properties", "OK"); });
  driver.Start();
  EXPECT_FALSE(ShowFileProperties(nullptr, file.string()));
  EXPECT_TRUE(driver.Finished());
  // No driver is started for a path that does not exist, so this call has to return false without
  // leaving a dialog open and waiting.
  EXPECT_FALSE(ShowFileProperties(nullptr, (dir / "missing.txt").string()));
}

TEST(FileProperties, AFolderHasNoModifiedOrAccessedLine) {
  const fs::path dir = testsupport::ScratchDir("folderprops");
  fs::create_directories(dir / "photos");
  TFilePropertiesDialog dlg(nullptr);
  // The path ends in a backslash, and the caption still names the folder by its last component,
  // "photos".
  ASSERT_TRUE(dlg.ShowEntry((dir / "photos").string() + "\\"));
  EXPECT_EQ(dlg.Caption(), "photos properties");
  ShowWindow(dlg.Handle(), SW_SHOWNA);
  dialogtest::Pump();
  EXPECT_FALSE(IsWindowVisible(dlg.lblModified->Handle()));
  EXPECT_FALSE(IsWindowVisible(dlg.lblAccessed->Handle()));
  EXPECT_TRUE(IsWindowVisible(dlg.lblCreated->Handle()));
  // With the modified and accessed lines hidden, the attributes group sits at 146. This value pins
  // that layout.
  EXPECT_EQ(dlg.grpAttributes->Top(), 146);
  dialogtest::Screenshot(dlg.Handle(), "folder-properties");
}

TEST(DriveProperties, ShowsTheDrive) {
  TFilePropertiesDialog dlg(nullptr);
  dlg.ShowDrive('C');
  EXPECT_EQ(dlg.Caption(), "Drive C: properties");
  EXPECT_EQ(dlg.HelpContext, 9);
  // The drive view is page 1 of Pages, and its help context is 9 where a file's is 8.
  EXPECT_EQ(dlg.Pages->PageIndex(), 1);
  EXPECT_EQ(dlg.lblDriveType->Caption(), "Fixed Disk");
  EXPECT_EQ(dlg.lblDriveLabel->Caption().substr(0, 4), "C: (");
  EXPECT_EQ(dlg.lblSerial->Caption().size(), 8u);
  EXPECT_NE(dlg.lblCapacity->Caption().find(" bytes"), std::string::npos);
  // C: is a fixed disk, so the label button stays disabled.
  EXPECT_FALSE(IsWindowEnabled(dlg.btnLabelDisk->Handle())) << "offered for removable disks only";
  ShowWindow(dlg.Handle(), SW_SHOWNA);
  dialogtest::Pump();
  dialogtest::Screenshot(dlg.Handle(), "drive-properties");
  EXPECT_FALSE(dlg.ApplyLabel()) << "label unchanged";
}

namespace {
// EnumChildWindows calls this for each child window. It adds visible windows of class ComboBox,
// compared without case, to the vector passed through the LPARAM. It returns TRUE so that the
// enumeration runs to the end.
BOOL CALLBACK AddCombo(HWND h, LPARAM p) {
  wchar_t cls[32];
  GetClassNameW(h, cls, 32);
  if (lstrcmpiW(cls, L"ComboBox") == 0 && IsWindowVisible(h))
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
  return TRUE;
}

// The form's visible combo boxes, in creation order.
std::vector<HWND> Combos(HWND form) {
  std::vector<HWND> found;
  // EnumChildWindows also visits grandchildren, so combo boxes inside panels or group boxes are
  // found too.
  EnumChildWindows(form, &AddCombo, reinterpret_cast<LPARAM>(&found));
  return found;
}

// What the user's choice of a row sends.
void ChooseRow(HWND combo, int row) {
  // CB_SETCURSEL raises no CBN_SELCHANGE by itself. The notification is posted to the parent with
  // the control's ID and handle, so the form's handler runs when its message loop next pumps.
  SendMessageW(combo, CB_SETCURSEL, row, 0);
  PostMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
}
}  // namespace

// ExecuteJumpDialog returns mrOk for the page list, mrYes for the lookup list and mrCancel for
// Cancel. Each list changes only its own out parameter.
TEST(JumpDialog, ReturnsYesOnlyWhenTheLookupListWasUsed) {
  const std::vector<std::string> lookup = {"Drive C", "File name a", "File name b"};
  // A value of 0 or 1 indexes into the two combo boxes found; -1 means Cancel.
  for (int used : {0, 1, -1}) {  // the page list, the lookup list, Cancel
    dialogtest::TDriver driver;
    driver.Then([&] {
      HWND form = dialogtest::FindForm("Jump");
      if (!form) return false;
      const std::vector<HWND> combos = Combos(form);
      // Returning false makes the driver try again until the form and both of its combo boxes
      // exist.
      if (combos.size() != 2) return false;
      // Five pages give five rows. The page passed in, 1, is selected as row 1 and shown as "page
      // 2", so rows count from zero and labels from one.
      EXPECT_EQ(SendMessageW(combos[0], CB_GETCOUNT, 0, 0), 5);
      EXPECT_EQ(SendMessageW(combos[0], CB_GETCURSEL, 0, 0), 1);
      EXPECT_EQ(dialogtest::WindowText(combos[0]), "page 2");
      if (used == 0) dialogtest::Screenshot(form, "jump");
      if (used < 0)
        dialogtest::PressButton("Jump", "Cancel");
      else
        ChooseRow(combos[used], 2);
      return true;
    });
    driver.Start();
    int page = 1, index = 0;
    const int result = ExecuteJumpDialog(nullptr, page, 5, lookup, index);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(result, used == 1 ? mrYes : used == 0 ? mrOk : mrCancel) << used;
    // Choosing row 2 of the page list returns page 2, the row labelled "page 3". The lookup path
    // leaves page at 1 and sets index to the row, 2.
    EXPECT_EQ(page, used == 0 ? 2 : 1) << used;
    EXPECT_EQ(index, used == 1 ? 2 : 0) << used;
  }
}

TEST(SelectFolder, OpensAtTheFolderAndTakesTheOneChosen) {
  const fs::path dir = testsupport::ScratchDir("selectfolder");
  fs::create_directories(dir / "albums");
  fs::create_directories(dir / "backup");
  const std::string albums = (dir / "albums").string(), backup = (dir / "backup").string();
  {
    // The history holds the backup folder and a path that does not exist, so row 0 can be reached
    // and row 1 cannot.
    TSelectFolderDialog dlg(nullptr, "Copy", "3 files", {backup, "C:\\no such folder"}, false);
    dlg.OpenFolder(albums);
    EXPECT_EQ(dlg.HelpContext, 60);
    EXPECT_EQ(dlg.lblCaption->Caption(), "Copy");
    EXPECT_EQ(dlg.lblText->Caption(), "3 files");
    EXPECT_EQ(dlg.Folder(), albums);
    EXPECT_EQ(dlg.lblFolder->Caption(), albums);
    EXPECT_EQ(dlg.Pages->PageIndex(), 0);
    // The capitals mark which page is shown, and FlipPages switches both the page index and this
    // caption.
    EXPECT_EQ(dlg.btnPages->Caption(), "DRIVES / history");
    ShowWindow(dlg.Handle(), SW_SHOWNA);
    dialogtest::Pump();
    dialogtest::Screenshot(dlg.Handle(), "select-folder");
    dlg.FlipPages();
    EXPECT_EQ(dlg.Pages->PageIndex(), 1);
    EXPECT_EQ(dlg.btnPages->Caption(), "drives / HISTORY");
    ChooseRow(dlg.cbHistory->Handle(), 0);
    dialogtest::Pump();
    EXPECT_EQ(dlg.Folder(), backup);
    // Row 1 is the missing folder, and choosing it keeps Folder at the backup folder chosen
    // before.
    ChooseRow(dlg.cbHistory->Handle(), 1);
    dialogtest::Pump();
    EXPECT_EQ(dlg.Folder(), backup) << "a folder gone from the disk leaves the list where it was";
    dlg.FlipPages();
    EXPECT_EQ(dlg.btnPages->Caption(), "DRIVES / history");
  }
  for (bool ok : {true, false}) {
    dialogtest::TDriver driver;
    driver.Then([ok] { return dialogtest::PressButton("Select folder", ok ? "OK" : "Cancel"); });
    driver.Start();
    std::string folder = albums;
    // The return value follows the button pressed. Folder is unchanged either way, since no other
    // folder was picked.
    EXPECT_EQ(ExecuteSelectFolder(nullptr, POINT{40, 40}, "Move", folder, "Folder x"), ok);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(folder, albums);
  }
}

// The main window's file menu opens the properties of the current file; clearing read-only there
// and pressing OK reaches the disk.
TEST(FileProperties, OpensFromTheMainWindowsFileMenu) {
  StartCommandLine = "Tavishore32.exe";
  // The command line and the scratch settings are set before TViewerForm is built and FinishCreate
  // runs.
  testsettings::UseScratchSettings("props_ini");
  const fs::path dir = testsupport::ScratchDir("props_menu");
  const fs::path file = dir / "menu.txt";
  testsupport::WriteFile(file, {'x'});
  SetFileAttributesW(file.wstring().c_str(), FILE_ATTRIBUTE_READONLY);
  auto* form = new TViewerForm(nullptr);
  form->FinishCreate();
  form->Show();
  form->Orvex_DirList1->SetDirectory(dir.string());
  // The pump lets the file list fill from the new directory before IndexOfName looks up menu.txt.
  dialogtest::Pump();
  TOrvex_FileList& files = *form->Orvex_FileList1;
  files.SetItemIndex(files.IndexOfName("menu.txt"));
  dialogtest::TDriver driver;
  driver.Then([] {
    HWND f = dialogtest::FindForm("menu.txt properties");
    // The driver keeps trying until the box, found by its caption with its "&" accelerator,
    // exists. BM_CLICK then unchecks it as a user's click would.
    HWND box = f ? dialogtest::FindChild(f, L"Button", "&Read-only") : nullptr;
    if (!box) return false;
    SendMessageW(box, BM_CLICK, 0, 0);
    return dialogtest::PressButton("menu.txt properties", "OK");
  });
  driver.Start();
  // This test expects the popup item tagged 17 to open the properties dialog, which the driver
  // then answers.
  form->popupClick(form->filePopup->FindItemByTag(17));
  EXPECT_TRUE(driver.Finished());
  // Only the read-only bit is masked out and checked.
  EXPECT_EQ(GetFileAttributesW(file.wstring().c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  delete form;
}

// Drives of Wine's other kinds: each named by its type; only a removable disk is offered the
// database's next label, and taking it moves the database on to the following one. Wine answers
// that the label was set (and keeps the old one), so the branch taken is the success one.
TEST(DriveProperties, RemovableDisksGetTheDatabasesNextLabel) {
  StartCommandLine = "Tavishore32.exe";
  testsettings::UseScratchSettings("props_drives_ini");
  auto* form = new TViewerForm(nullptr);
  form->FinishCreate();
  // The test expects FinishCreate to have set the global ViewerForm and its database. The asserts
  // stop before either is dereferenced.
  ASSERT_NE(ViewerForm, nullptr);
  ASSERT_NE(ViewerForm->Thumbnails, nullptr);
  tThumbnails& db = *ViewerForm->Thumbnails;
  // The next label and serial are captured once, since only the removable row takes a label and
  // moves them on.
  const std::string next = db.NewVolumeLabel();
  const uint32_t serial = db.Header.VolumeSerial;
  struct Row {
    UINT type;
    const char* typeText;
    bool offered;
  } rows[] = {{DRIVE_CDROM, "CD-ROM Disc", false},
              {DRIVE_REMOTE, "Network Drive", false},
              {DRIVE_REMOVABLE, nullptr, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    // tWineDrive maps drive R to the row's type with the label "OLD" for this iteration only.
    testsupport::tWineDrive drive('R', r.type, "OLD");
    ASSERT_TRUE(drive.Ok());
    TFilePropertiesDialog dlg(nullptr);
    dlg.ShowDrive('R');
    if (r.typeText) EXPECT_EQ(dlg.lblDriveType->Caption(), r.typeText);
    EXPECT_EQ(dlg.lblDriveLabel->Caption(), "R: (OLD)");
    EXPECT_EQ(IsWindowEnabled(dlg.btnLabelDisk->Handle()) != FALSE, r.offered);
    if (!r.offered) continue;
    EXPECT_NE(dlg.lblDriveType->Caption().find("Dis"), std::string::npos)
        << dlg.lblDriveType->Caption();
    EXPECT_EQ(dlg.btnLabelDisk->Caption(), "Label disk \"" + next + "\"");
    ShowWindow(dlg.Handle(), SW_SHOWNA);
    dialogtest::Pump();
    dialogtest::Screenshot(dlg.Handle(), "drive-properties-removable");
    dlg.btnLabelDisk->Click();
    EXPECT_EQ(dlg.edLabel->Text(), next);
    EXPECT_TRUE(dlg.ApplyLabel());
    // The unary plus hands EXPECT_EQ the field's value instead of a reference to it. Taking the
    // label advanced the serial by one.
    EXPECT_EQ(+db.Header.VolumeSerial, serial + 1);
    EXPECT_NE(db.NewVolumeLabel(), next);
  }
  delete form;
}
