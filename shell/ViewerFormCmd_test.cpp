// The main window's command families driven by real messages: keys sent to the lists and the
// window, menu items chosen by their command numbers, a drop of files from the shell, the
// timer's one-time messages, the parental levels, the options button, and the windows the
// buttons and the batch submenu open over the pictures that have thumbnails.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "foundation/DialogDriver_test.h"
#include "foundation/uFiles.h"
#include "framework/Application.h"
#include "framework/Clipboard.h"
#include "framework/DragDrop.h"
#include "framework/RadioButton.h"
#include "framework/ListView.h"
#include "online/AboutBox.h"
#include "shell/BatchRenameDialog.h"
#include "shell/InspectorForm.h"
#include "shell/SelectFolderDialog.h"
#include "shell/ViewerForm.h"
#include "thumbnails/ScriptEditorDialog.h"
#include "thumbnails/ThumbToolsForm.h"
#include "thumbnails/ThumbWindowForm.h"
#include "shell/MainWindowDriver_test.h"
#include "shell/ScratchSettings_test.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "tests/UnixTools.h"
#include "tests/WineDrives.h"
#include "viewers/hex/HexWindow.h"
#include "viewers/picture/PictureWindow.h"

namespace fs = std::filesystem;
using mainwindowtest::FindFormOf;
using mainwindowtest::Key;
using mainwindowtest::PopUpAndClose;
using mainwindowtest::Window;

namespace {
struct Start {
  Start() {
    StartCommandLine = "Tavishore32.exe";
    testsettings::UseScratchSettings("cmd_ini");
  }
} start;

fs::path MakeScratch(const std::string& name, std::initializer_list<const char*> files) {
  fs::path dir = testsupport::ScratchDir("cmd_" + name);
  for (const char* f : files) testsupport::WriteFile(dir / f, std::vector<uint8_t>(100, 'x'));
  return dir;
}

bool Exists(const fs::path& p) { return fs::exists(p); }

// Files from the shell dropped on a window: the DROPFILES block the shell hands over.
void PostShellDrop(TViewerForm& form, const std::vector<fs::path>& files) {
  std::wstring names;
  for (const fs::path& f : files) names += f.wstring() + L'\0';
  names += L'\0';
  HGLOBAL g = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(g));
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = POINT{200, 200};
  drop->fWide = TRUE;
  std::memcpy(drop + 1, names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(g);
  form.Post(WM_DROPFILES, reinterpret_cast<WPARAM>(g));
}

// The shell's question before it deletes for good.
const char* const kConfirmDelete = "Confirm file deletion";

// Delete (with Shift when asked) on a file of the window's list, the shell's question answered
// with the button; true when the question came and was answered.
bool DeleteAnswering(Window& w, const std::string& name, const char* button, bool shift = false) {
  w.Select(name);
  dialogtest::TDriver answer;
  answer.Then([button] { return dialogtest::PressButton(kConfirmDelete, button); });
  answer.Start();
  Key(&w.Files(), VK_DELETE, shift);
  dialogtest::Pump();
  return answer.Finished() && !answer.TimedOut();
}
}  // namespace

TEST(ViewerFormCommands, DeleteKeys) {
  // Shift+Delete deletes; in a folder named "Recycled" plain Delete deletes too.
  fs::path plain = MakeScratch("del", {"a.txt", "b.txt"});
  fs::path recycled = MakeScratch("del2", {});
  fs::create_directory(recycled / "Recycled");
  testsupport::WriteFile(recycled / "Recycled" / "c.txt", std::vector<uint8_t>(10, 'c'));
  {
    Window w(plain);
    ASSERT_EQ(w.Files().Count(), 2);
    // Deleting for good: the shell asks first.
    EXPECT_TRUE(DeleteAnswering(w, "a.txt", "&Yes", true));
    EXPECT_FALSE(Exists(plain / "a.txt"));
    EXPECT_TRUE(Exists(plain / "b.txt"));
    EXPECT_EQ(w.Files().IndexOfName("a.txt"), -1);
  }
  {
    Window w(recycled / "Recycled");
    EXPECT_FALSE(w.form->MayRecycleHere());
    EXPECT_TRUE(DeleteAnswering(w, "c.txt", "&Yes"));
    EXPECT_FALSE(Exists(recycled / "Recycled" / "c.txt"));
  }
}

// Removable and network drives have no recycle bin: plain Delete deletes, and the shell still
// asks first. Drive letters of those kinds, as Wine makes them from its configuration; each
// drive's folder is gone once the drive is (the window left the process's current folder on it).
TEST(ViewerFormCommands, DeleteOnRemovableAndNetworkDrivesAsksAndDeletes) {
  for (const UINT type : {UINT{DRIVE_REMOVABLE}, UINT{DRIVE_REMOTE}, UINT{DRIVE_CDROM}}) {
    SCOPED_TRACE(type);
    fs::path root;
    {
      testsupport::tWineDrive drive('R', type);
      root = drive.UnixRoot();
      ASSERT_TRUE(drive.Ok()) << "Wine did not make drive R: of this type";
      fs::create_directories(root / "trip");
      testsupport::WriteFile(root / "trip" / "old.txt", std::vector<uint8_t>(10, 'o'));
      testsupport::WriteFile(root / "trip" / "new.txt", std::vector<uint8_t>(10, 'n'));
      Window w(fs::path("R:\\trip"));
      ASSERT_EQ(w.Files().Count(), 2);
      EXPECT_FALSE(w.form->MayRecycleHere());
      EXPECT_TRUE(DeleteAnswering(w, "old.txt", "&Yes"));
      EXPECT_FALSE(Exists(root / "trip" / "old.txt"));
      EXPECT_TRUE(Exists(root / "trip" / "new.txt"));
      // Answered No, the shell keeps the file.
      EXPECT_TRUE(DeleteAnswering(w, "new.txt", "&No"));
      EXPECT_TRUE(Exists(root / "trip" / "new.txt"));
    }
    EXPECT_FALSE(Exists(root)) << "left behind: " << root.string();
  }
}

TEST(ViewerFormCommands, NothingChangesAboveLevelZero) {
  fs::path dir = MakeScratch("level", {"keep.txt"});
  Window w(dir);
  w.form->ParentalLevel = 1;
  w.form->ApplyParentalLevel();
  w.Select("keep.txt");
  Key(&w.Files(), VK_DELETE, true);
  Key(&w.Files(), VK_F2);
  EXPECT_TRUE(Exists(dir / "keep.txt"));
  w.form->ParentalLevel = 0;
}

TEST(ViewerFormCommands, RenameInPlaceWithF2) {
  fs::path dir = MakeScratch("ren", {"old.txt", "taken.txt"});
  Window w(dir);
  w.Select("old.txt");
  dialogtest::TDriver type;
  type.Then([] {
    HWND edit = GetFocus();
    wchar_t cls[16] = {};
    GetClassNameW(edit, cls, 16);
    if (lstrcmpiW(cls, L"Edit") != 0) return false;
    SetWindowTextW(edit, L"new name.txt");
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    return true;
  });
  type.Start();
  Key(&w.Files(), VK_F2);
  dialogtest::Pump();
  EXPECT_TRUE(Exists(dir / "new name.txt"));
  EXPECT_FALSE(Exists(dir / "old.txt"));
  EXPECT_GE(w.Files().IndexOfName("new name.txt"), 0);

  // A name that is taken: the message says so and nothing moves.
  std::string text;
  dialogtest::TDriver refuse;
  refuse.Then([&] {
    HWND box = dialogtest::FindForm("Error");
    if (!box) return false;
    HWND label = dialogtest::FindChild(box, L"Static", "") ;
    (void)label;
    text = "shown";
    return dialogtest::PressButton("Error", "OK");
  });
  refuse.Start();
  EXPECT_FALSE(RenameWithMessage((dir / "new name.txt").string(), (dir / "taken.txt").string(),
                                 w.form));
  EXPECT_EQ(text, "shown");
  EXPECT_TRUE(Exists(dir / "new name.txt"));
}

TEST(ViewerFormCommands, CopyNamesFromTheMenu) {
  fs::path dir = MakeScratch("names", {"one.txt", "two.txt", "three.txt"});
  Window w(dir);
  w.Select("two.txt");
  w.Choose(w.form->filePopup, 16);
  EXPECT_EQ(GetClipboardText(), (dir / "two.txt").string());
  // With "All tagged": every tagged name, one a line.
  w.Files().SetTag(w.Files().IndexOfName("one.txt"), 1);
  w.Files().SetTag(w.Files().IndexOfName("two.txt"), 1);
  w.form->filePopup->FindItemByTag(8)->Checked = true;
  w.Choose(w.form->filePopup, 16);
  const std::string text = GetClipboardText();
  EXPECT_NE(text.find((dir / "one.txt").string() + "\r\n"), std::string::npos);
  EXPECT_NE(text.find((dir / "two.txt").string() + "\r\n"), std::string::npos);
  EXPECT_EQ(text.find("three"), std::string::npos);
}

TEST(ViewerFormCommands, ShellDropCopiesIntoTheFolder) {
  fs::path from = MakeScratch("dropfrom", {"p1.txt", "p2.txt"});
  fs::path to = MakeScratch("dropto", {});
  Window w(to);
  if (!w.form->AcceptingDrops) w.form->ToggleDropAccept();
  // The drop menu comes up; "&Copy here" is chosen by its key.
  dialogtest::TDriver choose;
  choose.Then([&] {
    if (!FindWindowW(L"#32768", nullptr)) return false;
    PostMessageW(w.form->Handle(), WM_CHAR, 'c', 1);
    return true;
  });
  choose.Start();
  PostShellDrop(*w.form, {from / "p1.txt", from / "p2.txt"});
  dialogtest::PumpUntil([&] {
    return Exists(to / "p1.txt") && Exists(to / "p2.txt") && w.Files().IndexOfName("p2.txt") >= 0;
  });
  EXPECT_TRUE(Exists(to / "p1.txt"));
  EXPECT_TRUE(Exists(to / "p2.txt"));
  EXPECT_TRUE(Exists(from / "p1.txt"));
  EXPECT_GE(w.Files().IndexOfName("p2.txt"), 0);
}

TEST(ViewerFormCommands, WindowKeys) {
  fs::path dir = MakeScratch("keys", {"x.txt"});
  Window w(dir);
  testsupport::WriteFile(dir / "later.txt", std::vector<uint8_t>(5, 'l'));
  EXPECT_EQ(w.Files().IndexOfName("later.txt"), -1);
  Key(&w.Files(), VK_F5);
  dialogtest::Pump();
  EXPECT_GE(w.Files().IndexOfName("later.txt"), 0);
  w.form->HeaderControl1->SetSectionWidth(3, 300);
  Key(&w.Files(), VK_F12, false, true);
  EXPECT_EQ(w.form->HeaderControl1->SectionWidth(0), 160);
  EXPECT_EQ(w.form->HeaderControl1->SectionWidth(3), 136);
  EXPECT_EQ(w.form->Width(), 30 + 561);
}

TEST(ViewerFormCommands, ParentalLevels) {
  fs::path dir = MakeScratch("parental", {"x.txt"});
  Window w(dir);
  struct Row {
    int level;
    const char* section;
    bool hidden, drives, folders;
  } rows[] = {{2, "Folders", false, true, true},
              {3, "Folders", false, false, true},
              {4, "Folders", false, false, false},
              {0, "DRIVES / history / bookmarks", true, true, true}};
  for (const Row& r : rows) {
    w.form->ParentalLevel = static_cast<uint16_t>(r.level);
    w.form->ApplyParentalLevel();
    EXPECT_EQ(w.form->HeaderControl1->SectionText(0), r.section);
    EXPECT_EQ(w.form->btn_h->Visible(), r.hidden);
    EXPECT_EQ(w.form->btnGallery->Visible(), r.level < 2);
    EXPECT_EQ(w.form->Orvex_DriveCombo1->Enabled(), r.drives);
    EXPECT_EQ(w.form->btnClone->Enabled(), r.drives);
    EXPECT_EQ(w.form->Orvex_DirList1->Enabled(), r.folders);
  }
}

TEST(ViewerFormCommands, TimerShowsTheWelcomeOnce) {
  fs::path dir = MakeScratch("timer", {});
  Window w(dir);
  w.form->VersionChanged = true;
  w.form->BuildDate = 0x2B41;
  int boxes = 0;
  dialogtest::TDriver close;
  close.Then([&] {
    if (!dialogtest::PressButton("Information", "OK")) return false;
    ++boxes;
    return true;
  });
  close.Start();
  dialogtest::PumpUntil([&] { return !w.form->VersionChanged && boxes != 0; });
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(w.form->VersionChanged);
  // A build of 2001 is old: the reminder is due for the next tick.
  EXPECT_TRUE(w.form->OldBuildReminderDue);
  w.form->OldBuildReminderDue = false;
}

namespace {
BOOL CALLBACK AddChildText(HWND child, LPARAM all) {
  *reinterpret_cast<std::string*>(all) += dialogtest::WindowText(child) + "\n";
  return TRUE;
}
// The texts of a top-level window's child windows, one after another.
std::string ChildTexts(HWND window) {
  std::string all;
  EnumChildWindows(window, &AddChildText, reinterpret_cast<LPARAM>(&all));
  return all;
}
}  // namespace

// The reminder of an old build and the about box (its title page and its information page)
// name the one build date of the program, the main window's; the box has no date of its own,
// such as the day it was compiled. A date other than the usual one shows where each text
// takes its date from.
TEST(ViewerFormCommands, ReminderAndAboutBoxShowTheOneBuildDate) {
  fs::path dir = MakeScratch("builddate", {});
  Window w(dir);
  ASSERT_EQ(ViewerForm, w.form);
  EXPECT_EQ(w.form->BuildDate, 0x2B41);  // 1 October 2001
  w.form->BuildDate = static_cast<uint16_t>((2019 - 1980) << 9 | 7 << 5 | 14);
  const std::string date = "14-Jul-2019";

  std::string reminder;
  dialogtest::TDriver answer;
  answer.Then([&] {
    HWND box = dialogtest::FindForm("Information");
    if (!box) return false;
    reminder = ChildTexts(box);
    return dialogtest::PressButton("Information", "OK");
  });
  answer.Start();
  w.form->OldBuildReminderDue = true;
  ASSERT_TRUE(answer.WaitFinished());
  EXPECT_NE(reminder.find("This program was created " + date + " "), std::string::npos)
      << reminder;

  // The About button clicked as a hand clicks it.
  std::string compiled, written;
  HWND about = nullptr;
  const POINT button = testsupport::CentreOf(w.form->btnAbout->Handle());
  dialogtest::TDriver d;
  d.Then(testsupport::MoveStep(button))
      .Then(testsupport::LeftStep(true))
      .Then(testsupport::LeftStep(false))
      .Then([&] { return (about = dialogtest::FindForm("About")) != nullptr; })
      .Then([&] {
        auto* box = FindFormOf<TAboutBox>();
        if (!box) return false;
        compiled = box->Compiled->Caption();
        dialogtest::Screenshot(about, "about-box");
        box->btnInfoClick();
        written = box->info_written->Caption();
        box->btnInfoDoneClick();
        return true;
      })
      .Then([&] { return dialogtest::PressButton("About", "&Close"); })
      .Then([&] { return dialogtest::FindForm("About") == nullptr; });
  d.Start();
  ASSERT_TRUE(d.WaitFinished());
  EXPECT_NE(about, nullptr);
  EXPECT_EQ(compiled, "[" + date + "]");
  EXPECT_EQ(written.rfind(date + "\r\n(", 0), 0u) << written;
}

TEST(ViewerFormCommands, OptionsButtonOpensTheDialog) {
  fs::path dir = MakeScratch("options", {});
  Window w(dir);
  ASSERT_TRUE(w.form->btnOptions->Enabled());
  bool seen = false;
  dialogtest::TDriver cancel;
  cancel.Then([&] {
    seen = dialogtest::FindForm("Tavishore 32 Options") != nullptr;
    return dialogtest::PressButton("Tavishore 32 Options", "Cancel");
  });
  cancel.Start();
  w.form->btnOptions->Click();
  EXPECT_TRUE(seen);
}

namespace {
// A folder of pictures (and one text file) whose thumbnails the window has made.
fs::path ThumbnailedFolder(Window& w, const std::string& name) {
  fs::path dir = testsupport::ScratchDir("cmd_" + name);
  for (const char* source : {"gif/flag_fr.gif", "png/basn2c08.png", "bmp/pal8.bmp"})
    fs::copy_file(testsupport::TestData(source), dir / fs::path(source).filename());
  testsupport::WriteFile(dir / "notes.txt", std::vector<uint8_t>(40, 'n'));
  w.form->Orvex_DirList1->SetDirectory(dir.string());
  dialogtest::PumpUntil([&] { return w.form->ThumbState() == 0 && w.Files().ThumbnailCount() == 3; });
  return dir;
}

// The whole screen while a menu is up, then the menu closed.
bool ShootMenu(const char* name) {
  if (!FindWindowW(L"#32768", nullptr)) return false;
  dialogtest::Pump(2);
  dialogtest::Screenshot(GetDesktopWindow(), name);
  EndMenu();
  return true;
}
}  // namespace

TEST(ViewerFormCommands, ThumbnailedPicturesReachTheBatchMenuTheInspectorAndTheGallery) {
  Window w(MakeScratch("thumbsroot", {}));
  ASSERT_NE(w.form->Thumbnails, nullptr);
  ThumbnailedFolder(w, "thumbs");
  ASSERT_EQ(w.Files().ThumbnailCount(), 3);
  EXPECT_TRUE(w.form->btnInspect->Enabled());
  EXPECT_TRUE(w.form->btnGallery->Enabled());
  EXPECT_TRUE(w.form->btnAbout->Enabled());

  // The file menu offers the batch submenu; seen on the screen with the mouse key.
  w.Select("flag_fr.gif");
  dialogtest::TDriver shoot;
  shoot.Then([] { return ShootMenu("main-file-popup"); });
  shoot.Start();
  Key(&w.Files(), VK_APPS);
  EXPECT_TRUE(shoot.Finished() && !shoot.TimedOut());
  EXPECT_TRUE(w.form->fileBatch->Enabled);
  // The folder menu too.
  w.form->Orvex_DirList1->SetFocus();
  dialogtest::TDriver shootDirs;
  shootDirs.Then([] { return ShootMenu("main-folder-popup"); });
  shootDirs.Start();
  Key(w.form->Orvex_DirList1, VK_APPS);
  EXPECT_TRUE(shootDirs.Finished() && !shootDirs.TimedOut());

  // Batch print by its command number: its dialog comes up for the three pictures.
  bool printSeen = false;
  dialogtest::TDriver cancel;
  cancel.Then([&] {
    printSeen = dialogtest::FindForm("Batch Print") != nullptr;
    return dialogtest::PressButton("Batch Print", "Cancel");
  });
  cancel.Start();
  w.form->filePopup->Handle();
  ASSERT_TRUE(w.form->filePopup->DispatchCommand(w.form->batchPrint->Command()));
  dialogtest::Pump();
  EXPECT_TRUE(printSeen);
  // With only a file without a thumbnail tagged, the dialog comes up and says there is nothing.
  const int notes = w.Files().IndexOfName("notes.txt");
  w.Files().ToggleTag(notes);
  bool nothingSaid = false;
  dialogtest::TDriver nothing;
  nothing.Then([&] {
    HWND form = dialogtest::FindForm("Batch Print");
    if (!form) return false;
    nothingSaid = dialogtest::FindChild(form, L"Static", "NO PICTURES TO PRINT") != nullptr;
    return dialogtest::PressButton("Batch Print", "Cancel");
  });
  nothing.Start();
  ASSERT_TRUE(w.form->filePopup->DispatchCommand(w.form->batchPrint->Command()));
  dialogtest::Pump();
  EXPECT_TRUE(nothing.Finished() && !nothing.TimedOut());
  EXPECT_TRUE(nothingSaid);
  w.Files().ToggleTag(notes);

  // The inspector goes through the pictures with their thumbnails.
  w.form->btnInspect->Click();
  dialogtest::Pump();
  TInspectorForm* inspector = FindFormOf<TInspectorForm>();
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(inspector->ListBox->Count(), 3);
  EXPECT_EQ(GetForegroundWindow(), inspector->Handle());
  dialogtest::PumpUntil([&] { return !inspector->Busy; });
  dialogtest::Pump();
  dialogtest::Screenshot(inspector->Handle(), "inspector-thumbnails");
  inspector->Close();
  dialogtest::Pump();
  EXPECT_EQ(FindFormOf<TInspectorForm>(), nullptr);

  // The gallery over the database.
  w.form->btnGallery->Click();
  dialogtest::Pump();
  TThumbWindowForm* gallery = FindFormOf<TThumbWindowForm>();
  ASSERT_NE(gallery, nullptr);
  EXPECT_EQ(gallery->Caption(), "The Gallery");
  // Its Tools button opens the tools window over the same database.
  ASSERT_TRUE(gallery->btnReport->Enabled());
  gallery->btnReport->Click();
  dialogtest::Pump();
  TThumbToolsForm* tools = FindFormOf<TThumbToolsForm>();
  ASSERT_NE(tools, nullptr);
  delete tools;
  delete gallery;

  // The about box, closed by its button.
  bool aboutSeen = false;
  dialogtest::TDriver close;
  close.Then([&] {
    aboutSeen = dialogtest::FindForm("About") != nullptr;
    return dialogtest::PressButton("About", "&Close");
  });
  close.Start();
  w.form->btnAbout->Click();
  EXPECT_TRUE(aboutSeen);
}

TEST(ViewerFormCommands, AFolderLeftOutOfAutomaticThumbnailsGetsNone) {
  Window w(MakeScratch("autoroot", {}));
  ASSERT_NE(w.form->Thumbnails, nullptr);
  const fs::path parent = ThumbnailedFolder(w, "auto");
  const fs::path sub = parent / "scans";
  fs::create_directory(sub);
  fs::copy_file(testsupport::TestData("gif/flag_fr.gif"), sub / "scan.gif");
  w.form->Post(WM_FOLDER_CHANGED);
  dialogtest::Pump();
  // "Auto thumbnail" on the subfolder's item: its check goes off, the folder is left out.
  TOrvex_DirList& dirs = *w.form->Orvex_DirList1;
  dirs.SetItemIndex(dirs.CurrentRow() + 1);
  ASSERT_EQ(RemoveBackslash(dirs.GetItemPath(dirs.ItemIndex())), sub.string());
  PopUpAndClose([&] { w.form->ShowFolderPopup(); });
  TMenuItem* autoThumbs = w.form->dirPopup->FindItemByTag(5);
  EXPECT_TRUE(autoThumbs->Enabled);
  EXPECT_FALSE(autoThumbs->Checked);
  w.Choose(w.form->dirPopup, 5);
  PopUpAndClose([&] { w.form->ShowFolderPopup(); });
  EXPECT_TRUE(autoThumbs->Checked);
  // The folder gets no thumbnails of its own; "Thumbnails" is offered, and once chosen the
  // folder counts as known.
  dirs.SetDirectory(sub.string());
  dialogtest::PumpUntil([&] { return w.form->ThumbView->Folder == sub.string(); });
  dialogtest::PumpUntil([&] { return w.form->ThumbState() == 0; });
  EXPECT_EQ(w.Files().ThumbnailCount(), 0);
  w.Select("scan.gif");
  PopUpAndClose([&] { w.form->ShowFilePopup(); });
  TMenuItem* show = w.form->filePopup->FindItemByTag(12);
  EXPECT_TRUE(show->Enabled);
  EXPECT_FALSE(show->Checked);
  w.Choose(w.form->filePopup, 12);
  dialogtest::PumpUntil([&] { return w.form->ThumbState() == 0; });
  EXPECT_EQ(w.Files().ThumbnailCount(), 1);
  PopUpAndClose([&] { w.form->ShowFilePopup(); });
  EXPECT_TRUE(show->Checked);
  EXPECT_FALSE(show->Enabled);
  // Automatic thumbnails on again: the folder fills in.
  dirs.SetDirectory(parent.string());
  dialogtest::PumpUntil([&] { return w.form->ThumbView->Folder == parent.string(); });
  dialogtest::PumpUntil([&] { return w.form->ThumbState() == 0; });
  dirs.SetItemIndex(dirs.CurrentRow() + 1);
  PopUpAndClose([&] { w.form->ShowFolderPopup(); });
  w.Choose(w.form->dirPopup, 5);
  dirs.SetDirectory(sub.string());
  dialogtest::PumpUntil([&] { return w.Files().ThumbnailCount() == 1; });
  EXPECT_EQ(w.Files().ThumbnailCount(), 1);
}

// What the folder and file menus offer follows the kind of drive: removable disks and CD-ROMs
// get no automatic thumbnails, and only a fixed drive has a recycle bin, so elsewhere the menus
// offer Delete alone. Drive letters of each kind, as Wine makes them from its configuration.
TEST(ViewerFormCommands, FolderAndFileMenusFollowTheDriveKind) {
  struct tCase {
    UINT type;
    bool autoThumbnail, recycle;
  };
  for (const tCase& c : {tCase{DRIVE_REMOVABLE, false, false}, tCase{DRIVE_CDROM, false, false},
                         tCase{DRIVE_REMOTE, true, false}, tCase{DRIVE_FIXED, true, true}}) {
    SCOPED_TRACE(c.type);
    testsupport::tWineDrive drive('R', c.type);
    ASSERT_TRUE(drive.Ok()) << "Wine did not make drive R: of this type";
    fs::create_directories(drive.UnixRoot() / "trip" / "scans");
    testsupport::WriteFile(drive.UnixRoot() / "trip" / "note.txt", std::vector<uint8_t>(10, 'n'));
    Window w(fs::path("R:\\trip"));
    ASSERT_NE(w.form->Thumbnails, nullptr);
    ASSERT_EQ(w.Files().Count(), 1);
    // The folder menu on the subfolder's item.
    TOrvex_DirList& dirs = w.Dirs();
    dirs.SetItemIndex(dirs.CurrentRow() + 1);
    ASSERT_EQ(RemoveBackslash(dirs.GetItemPath(dirs.ItemIndex())), "R:\\trip\\scans");
    PopUpAndClose([&] { w.form->ShowFolderPopup(); });
    EXPECT_EQ(w.form->dirPopup->FindItemByTag(5)->Enabled, c.autoThumbnail);
    EXPECT_EQ(w.form->dirPopup->FindItemByTag(2)->Enabled, c.recycle);
    EXPECT_TRUE(w.form->dirPopup->FindItemByTag(3)->Enabled);
    // The file menu on the file.
    w.Select("note.txt");
    PopUpAndClose([&] { w.form->ShowFilePopup(); });
    EXPECT_EQ(w.form->filePopup->FindItemByTag(9)->Enabled, c.recycle);
    EXPECT_TRUE(w.form->filePopup->FindItemByTag(10)->Enabled);
  }
}

namespace {
using testsupport::LeftStep;
using testsupport::MoveStep;
using testsupport::TypeText;
using testsupport::WaitStep;

// The middle of a row, on the screen.
POINT OnRow(TListBox& list, int row) {
  RECT r = list.ItemRect(row);
  return list.ClientToScreen({r.left + 30, (r.top + r.bottom) / 2});
}

// A step that acts once.
dialogtest::TDriver::Step Once(std::function<void()> act) {
  return [act] {
    act();
    return true;
  };
}

bool MenuUp() { return FindWindowW(L"#32768", nullptr) != nullptr; }

// A drag by the real mouse from a point to another: pressed, moved past the drag rectangle,
// moved on and released. What comes after (the drop's menu) is the caller's next steps.
void DragSteps(dialogtest::TDriver& d, std::function<POINT()> from, std::function<POINT()> to) {
  auto start = std::make_shared<POINT>();
  // A press soon after the last drag's on the same row would be a double click (it opens the
  // file): the double-click time is waited out first.
  static DWORD lastPress = 0;
  d.Then(MoveStep([=] { return *start = from(); }))
      .Then([] { return GetTickCount() - lastPress > GetDoubleClickTime() + 100; })
      .Then(LeftStep(true))
      .Then([] {
        lastPress = GetTickCount();
        return true;
      })
      .Then(MoveStep([=] {
        return POINT{start->x + 12, start->y + 6};
      }))
      .Then(MoveStep(to))
      .Then(WaitStep([] { return DragSource() != nullptr; }))
      .Then(LeftStep(false));
}

void RunSteps(dialogtest::TDriver& d) {
  d.Start();
  d.WaitFinished();
  dialogtest::Pump();
  EXPECT_FALSE(d.TimedOut());
}

// Two windows side by side, the second partly over the first's lower right corner (each drag
// presses in the first, which comes to the front, and drops where the second still shows).
struct TwoWindows {
  Window a, b;
  TwoWindows(const fs::path& first, const fs::path& second) : a(first), b(second) {
    a.form->SetBounds(0, 0, 630, 475);
    b.form->SetBounds(390, 290, 630, 475);
    dialogtest::Pump();
  }
  // A point of the second window's file list that the first does not cover.
  POINT IntoB() const { return b.form->Orvex_FileList1->ClientToScreen({300, 250}); }
};

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}
}  // namespace

// Files dragged from one window's file list to another's: the drop menu copies or moves, and
// the windows whose folders changed read them again.
TEST(ViewerFormDrag, FileListOntoAnotherWindowsFileList) {
  struct Case {
    const char* what;
    std::vector<const char*> tagged;
    const char* pressed;
    WORD key;
    bool sameFolder;
    std::set<std::string> from, to;  // afterwards
    bool moveEnabled;
  } cases[] = {
      {"copy the tagged files", {"a.txt", "b.txt"}, "a.txt", 'C', false,
       {"a.txt", "b.txt", "c.txt"}, {"a.txt", "b.txt"}, true},
      {"move the file pressed", {}, "c.txt", 'M', false, {"a.txt", "b.txt"},
       {"a.txt", "b.txt", "c.txt"}, true},
      {"cancel", {"a.txt"}, "a.txt", VK_ESCAPE, false, {"a.txt", "b.txt"},
       {"a.txt", "b.txt", "c.txt"}, true},
  };
  const fs::path from = MakeScratch("dragfrom", {"a.txt", "b.txt", "c.txt"});
  const fs::path to = MakeScratch("dragto", {});
  TwoWindows w(from, to);
  for (const Case& c : cases) {
    TOrvex_FileList& source = w.a.Files();
    for (int i = 0; i < source.Count(); ++i) source.SetTag(i, kUntag);
    for (const char* t : c.tagged) source.SetTag(source.IndexOfName(t), kTag);
    bool moveEnabled = false, showVisible = true;
    dialogtest::TDriver d;
    DragSteps(d, [&] { return OnRow(source, source.IndexOfName(c.pressed)); },
              [&] { return w.IntoB(); });
    d.Then(WaitStep(MenuUp)).Then(Once([&] {
      moveEnabled = w.b.form->cpyMenu->Items()[1]->Enabled;
      showVisible = w.b.form->cpyMenu->Items()[2]->Visible;
      if (c.key == 'C') dialogtest::ScreenshotWithCursor("drag-drop-menu");
      testsupport::KeyStroke(c.key);
    }));
    RunSteps(d);
    dialogtest::PumpUntil([&] { return Names(from) == c.from && Names(to) == c.to; });
    EXPECT_EQ(Names(from), c.from) << c.what;
    EXPECT_EQ(Names(to), c.to) << c.what;
    EXPECT_EQ(moveEnabled, c.moveEnabled) << c.what;
    EXPECT_FALSE(showVisible) << c.what;
    // Both windows show their folders as they are now.
    dialogtest::PumpUntil([&] {
      return w.a.Files().Count() == static_cast<int>(c.from.size()) &&
             w.b.Files().Count() == static_cast<int>(c.to.size());
    });
    for (const std::string& n : c.from) EXPECT_GE(w.a.Files().IndexOfName(n), 0) << c.what << n;
    for (const std::string& n : c.to) EXPECT_GE(w.b.Files().IndexOfName(n), 0) << c.what << n;
    EXPECT_EQ(w.a.Files().Count(), static_cast<int>(c.from.size())) << c.what;
  }
}

// Onto a window of the same folder: Move is not offered and a copy comes under a new name.
TEST(ViewerFormDrag, SameFolderCopyGetsANewName) {
  const fs::path dir = MakeScratch("dragsame", {"a.txt", "b.txt"});
  TwoWindows w(dir, dir);
  const std::vector<uint8_t> before = testsupport::ReadFile(dir / "a.txt");
  bool moveEnabled = true;
  dialogtest::TDriver d;
  DragSteps(d, [&] { return OnRow(w.a.Files(), w.a.Files().IndexOfName("a.txt")); },
            [&] { return w.IntoB(); });
  d.Then(WaitStep(MenuUp)).Then(Once([&] {
    moveEnabled = w.b.form->cpyMenu->Items()[1]->Enabled;
    testsupport::KeyStroke('C');
  }));
  RunSteps(d);
  dialogtest::PumpUntil([&] { return Names(dir).size() == 3; });
  EXPECT_FALSE(moveEnabled);
  const std::set<std::string> names = Names(dir);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(testsupport::ReadFile(dir / "a.txt"), before);
  for (const std::string& n : names) {
    if (n != "a.txt" && n != "b.txt") {
      EXPECT_EQ(testsupport::ReadFile(dir / n), before) << n;
    }
  }
  // The window dropped on reads the folder again.
  dialogtest::PumpUntil([&] { return w.b.Files().Count() == 3; });
  EXPECT_EQ(w.b.Files().Count(), 3);
}

// At parental level 1 the file list drags nothing.
TEST(ViewerFormDrag, LevelOneStartsNoDrag) {
  const fs::path from = MakeScratch("draglevel", {"a.txt"});
  const fs::path to = MakeScratch("draglevelto", {});
  TwoWindows w(from, to);
  w.a.form->ParentalLevel = 1;
  w.a.form->ApplyParentalLevel();
  bool dragged = false;
  dialogtest::TDriver d;
  d.Then(MoveStep([&] { return OnRow(w.a.Files(), 0); }))
      .Then(LeftStep(true))
      .Then(MoveStep([&] { return w.IntoB(); }))
      .Then(WaitStep([&] { return (dragged = DragSource() != nullptr); }, 500))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return MenuUp(); }, 500));
  RunSteps(d);
  EXPECT_FALSE(dragged);
  EXPECT_FALSE(MenuUp());
  EXPECT_EQ(Names(to).size(), 0u);
  w.a.form->ParentalLevel = 0;
  w.a.form->ApplyParentalLevel();
}

namespace {
// The row of a folder list that shows the folder (-1 none).
int FolderRow(TOrvex_DirList& list, const fs::path& folder) {
  for (int i = 0; i < list.Count(); ++i)
    if (RemoveBackslash(list.GetItemPath(i)) == folder.string()) return i;
  return -1;
}
}  // namespace

// Files and folders dragged onto a folder list: its menu, then the folder dialog proposing the
// folder under the drop point (or the list's own), then the copy or move.
TEST(ViewerFormDrag, OntoAFolderListThroughTheFolderDialog) {
  const fs::path from = MakeScratch("dragdirfrom", {"a.txt", "b.txt"});
  fs::create_directory(from / "pics");
  testsupport::WriteFile(from / "pics" / "p.gif", std::vector<uint8_t>(9, 'p'));
  const fs::path to = MakeScratch("dragdirto", {});
  fs::create_directory(to / "sub");
  TwoWindows w(from, to);
  w.a.form->SetBounds(0, 0, 630, 330);  // the second window's folder rows stay in sight
  dialogtest::Pump();
  struct Case {
    const char* what;
    std::function<POINT()> press, drop;
    int menuDowns;  // 1 "Copy to...", 2 "Move to..."
    const char *caption, *text;
    fs::path proposed;
  } cases[] = {
      {"tagged files copied into the folder under the point",
       [&] { return OnRow(w.a.Files(), w.a.Files().IndexOfName("a.txt")); },
       [&] {
         TOrvex_DirList& dirs = *w.b.form->Orvex_DirList1;
         return OnRow(dirs, FolderRow(dirs, to / "sub"));
       },
       1, "Copy", "2 files", to / "sub"},
      {"a folder moved to the list's own folder",
       [&] {
         TOrvex_DirList& dirs = *w.a.form->Orvex_DirList1;
         return OnRow(dirs, FolderRow(dirs, from / "pics"));
       },
       [&] { return w.b.form->Orvex_DirList1->ClientToScreen({60, w.b.form->Orvex_DirList1->ClientHeight() - 8}); },
       2, "Move", nullptr, to},
  };
  w.a.Files().SetTag(w.a.Files().IndexOfName("a.txt"), kTag);
  w.a.Files().SetTag(w.a.Files().IndexOfName("b.txt"), kTag);
  for (const Case& c : cases) {
    std::string caption, text, proposed;
    dialogtest::TDriver d;
    DragSteps(d, c.press, c.drop);
    d.Then(WaitStep(MenuUp)).Then(Once([&] {
      if (c.menuDowns == 1) dialogtest::ScreenshotWithCursor("drag-folder-menu");
      for (int i = 0; i < c.menuDowns; ++i) testsupport::KeyStroke(VK_DOWN);
      testsupport::KeyStroke(VK_RETURN);
    }));
    d.Then([&] {
      auto* dialog = FindFormOf<TSelectFolderDialog>();
      if (!dialog || !dialog->Visible()) return false;
      caption = dialog->lblCaption->Caption();
      text = dialog->lblText->Caption();
      proposed = dialog->Folder();
      dialogtest::Screenshot(dialog->Handle(), std::string("drag-select-folder-") + caption);
      return dialogtest::PressButton("Select folder", "OK");
    });
    RunSteps(d);
    EXPECT_EQ(caption, c.caption) << c.what;
    if (c.text) {
      EXPECT_EQ(text, c.text) << c.what;
    } else {
      EXPECT_EQ(text, "Folder " + (from / "pics").string()) << c.what;
    }
    EXPECT_EQ(proposed, c.proposed.string()) << c.what;
  }
  dialogtest::PumpUntil([&] { return fs::exists(to / "pics" / "p.gif"); });
  EXPECT_EQ(Names(to / "sub"), (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(Names(from), (std::set<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(testsupport::ReadFile(to / "pics" / "p.gif").size(), 9u);
  // Both folder lists show the folders as they are now.
  dialogtest::PumpUntil([&] { return FolderRow(*w.a.form->Orvex_DirList1, from / "pics") < 0; });
  EXPECT_LT(FolderRow(*w.a.form->Orvex_DirList1, from / "pics"), 0);
  EXPECT_GE(FolderRow(*w.b.form->Orvex_DirList1, to / "pics"), 0);
}

namespace {
// The program's question before a move replaces a file.
const char* const kConfirmOverwrite = "Confirm file overwrite";

void WriteText(const fs::path& p, const std::string& text) {
  testsupport::WriteFile(p, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const fs::path& p) {
  const std::vector<uint8_t> bytes = testsupport::ReadFile(p);
  return std::string(bytes.begin(), bytes.end());
}

// Each file of a folder with what it holds.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir))
    files[e.path().filename().string()] = fs::is_directory(e) ? "<folder>" : ReadText(e.path());
  return files;
}

// How the user answers one question: a key, or a click on the button of that caption.
struct tAnswer {
  WORD key;
  const char* button;
};

// The steps that answer the questions in turn, each once the box is in front (a question that
// does not come is not answered); then, once the move has ended (or the time is up), a
// question more is counted and cancelled.
void AnswerSteps(dialogtest::TDriver& d, const std::vector<tAnswer>& answers, int& asked,
                 int& extra, std::function<bool()> ended) {
  for (const tAnswer& a : answers) {
    auto box = std::make_shared<HWND>();
    d.Then(WaitStep(
        [box, &asked] {
          HWND found = dialogtest::FindForm(kConfirmOverwrite);
          *box = found && GetForegroundWindow() == found ? found : nullptr;
          if (!*box) return false;
          if (asked++ == 0) dialogtest::Screenshot(*box, "move-overwrite-question");
          return true;
        },
        20000));
    if (a.button) {
      auto down = LeftStep(true), up = LeftStep(false);
      d.Then(MoveStep([box, a] {
         HWND b = *box ? dialogtest::FindChild(*box, L"Button", a.button) : nullptr;
         return b ? testsupport::CentreOf(b) : testsupport::LastMousePlace();
       }))
          .Then([box, down] { return !*box || down(); })
          .Then([box, up] { return !*box || up(); });
    } else {
      d.Then(Once([box, a] {
        if (*box) testsupport::KeyStroke(a.key);
      }));
    }
    // The box goes before the next one comes.
    d.Then(WaitStep([] { return !dialogtest::FindForm(kConfirmOverwrite); }, 5000));
  }
  d.Then(WaitStep([ended] { return ended() || dialogtest::FindForm(kConfirmOverwrite); }, 5000))
      .Then([&extra] {
        if (!dialogtest::FindForm(kConfirmOverwrite)) return true;
        ++extra;
        return dialogtest::PressButton(kConfirmOverwrite, "Cancel");
      });
}
}  // namespace

// Every road that moves files asks before a file of the same name is replaced (Yes, Yes to
// all, No, Cancel): No keeps the old file there and this one here while the others move,
// Cancel moves nothing; where nothing would be replaced nothing is asked. A folder moved onto
// one of its name comes beside it under a new name, replacing nothing.
TEST(ViewerFormDrag, MovesAskBeforeReplacingAFile) {
  const fs::path from = MakeScratch("moveaskfrom", {});
  const fs::path to = MakeScratch("moveaskto", {});
  const fs::path sub2 = to / "sub2";
  TwoWindows w(from, to);
  w.a.form->SetBounds(0, 0, 630, 330);  // the second window's folder rows stay in sight
  if (!w.b.form->AcceptingDrops) w.b.form->ToggleDropAccept();
  enum tRoad { FolderList, FileList, ShellDrop };
  using Files = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    tRoad road;
    std::vector<const char*> moved;  // tagged (or the one pressed)
    std::vector<const char*> there;  // old files of those names in sub2
    std::vector<tAnswer> answers;
    Files fromAfter, sub2After;
  } cases[] = {
      {"folder list: No keeps the old file, the other moves",
       FolderList,
       {"rose.bmp", "tulip.bmp"},
       {"rose.bmp"},
       {{'N', nullptr}},
       {{"rose.bmp", "new rose"}},
       {{"rose.bmp", "old rose"}, {"tulip.bmp", "new tulip"}}},
      {"folder list: Yes (clicked) replaces",
       FolderList,
       {"rose.bmp"},
       {"rose.bmp"},
       {{0, "&Yes"}},
       {{"tulip.bmp", "new tulip"}},
       {{"rose.bmp", "new rose"}}},
      {"folder list: Cancel moves nothing",
       FolderList,
       {"rose.bmp", "tulip.bmp"},
       {"rose.bmp"},
       {{VK_ESCAPE, nullptr}},
       {{"rose.bmp", "new rose"}, {"tulip.bmp", "new tulip"}},
       {{"rose.bmp", "old rose"}}},
      {"file lists: No (clicked) for one, Yes for the other",
       FileList,
       {"rose.bmp", "tulip.bmp"},
       {"rose.bmp", "tulip.bmp"},
       {{0, "&No"}, {'Y', nullptr}},
       {{"rose.bmp", "new rose"}},
       {{"rose.bmp", "old rose"}, {"tulip.bmp", "new tulip"}}},
      {"file lists: nothing asked where nothing is replaced",
       FileList,
       {"tulip.bmp"},
       {},
       {},
       {{"rose.bmp", "new rose"}},
       {{"tulip.bmp", "new tulip"}}},
      {"shell drop: Yes to all",
       ShellDrop,
       {"rose.bmp", "tulip.bmp"},
       {"rose.bmp", "tulip.bmp"},
       {{'A', nullptr}},
       {},
       {{"rose.bmp", "new rose"}, {"tulip.bmp", "new tulip"}}},
  };
  for (const Case& c : cases) {
    // The files as the case begins, shown by both windows.
    // (Emptied, not removed: a window showing a folder holds it.)
    fs::create_directories(sub2);
    for (const fs::path& folder : {from, sub2})
      for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    WriteText(from / "rose.bmp", "new rose");
    WriteText(from / "tulip.bmp", "new tulip");
    for (const char* n : c.there) WriteText(sub2 / n, "old " + fs::path(n).stem().string());
    // Every rescan the last case asked for is done before the tags are set (one clears them).
    dialogtest::Pump();
    w.b.form->Orvex_DirList1->SetDirectory((c.road == FolderList ? to : sub2).string());
    for (Window* x : {&w.a, &w.b}) {
      x->form->Send(WM_FOLDER_CHANGED);
      dialogtest::PumpUntil([x] { return x->form->ThumbState() == 0; });
    }
    ASSERT_EQ(w.a.Files().Count(), 2) << c.what;
    TOrvex_FileList& source = w.a.Files();
    for (int i = 0; i < source.Count(); ++i) source.SetTag(i, kUntag);
    if (c.moved.size() > 1)
      for (const char* t : c.moved) source.SetTag(source.IndexOfName(t), kTag);

    int asked = 0, extra = 0;
    auto ended = [&] { return Contents(from) == c.fromAfter && Contents(sub2) == c.sub2After; };
    dialogtest::TDriver d;
    if (c.road == ShellDrop) {
      d.Then(WaitStep(MenuUp)).Then(Once([] { testsupport::KeyStroke('M'); }));
    } else {
      DragSteps(
          d, [&] { return OnRow(source, source.IndexOfName(c.moved[0])); },
          [&] {
            if (c.road == FileList) return w.IntoB();
            TOrvex_DirList& dirs = *w.b.form->Orvex_DirList1;
            return OnRow(dirs, FolderRow(dirs, sub2));
          });
      d.Then(WaitStep(MenuUp));
      if (c.road == FileList) {
        d.Then(Once([] { testsupport::KeyStroke('M'); }));
      } else {
        d.Then(Once([] {
           testsupport::KeyStroke(VK_DOWN);
           testsupport::KeyStroke(VK_DOWN);
           testsupport::KeyStroke(VK_RETURN);
         })).Then([] { return dialogtest::PressButton("Select folder", "OK"); });
      }
    }
    AnswerSteps(d, c.answers, asked, extra, ended);
    if (c.road == ShellDrop) PostShellDrop(*w.b.form, {from / "rose.bmp", from / "tulip.bmp"});
    RunSteps(d);
    dialogtest::PumpUntil(ended, 10000);
    EXPECT_EQ(asked, static_cast<int>(c.answers.size())) << c.what;
    EXPECT_EQ(extra, 0) << c.what;
    EXPECT_EQ(Contents(from), c.fromAfter) << c.what;
    EXPECT_EQ(Contents(sub2), c.sub2After) << c.what;
  }

  // A folder dragged onto the folder list of a folder that holds one of its name, with a file of
  // the same name inside: nothing asked, nothing replaced, the folder comes under a new name.
  fs::create_directories(from / "pics");
  WriteText(from / "pics" / "rose.bmp", "new rose");
  fs::create_directories(to / "pics");
  WriteText(to / "pics" / "rose.bmp", "old rose");
  w.a.form->Orvex_DirList1->Refresh();
  w.b.form->Orvex_DirList1->SetDirectory(to.string());
  dialogtest::Pump();
  int asked = 0, extra = 0;
  auto ended = [&] { return !fs::exists(from / "pics"); };
  dialogtest::TDriver d;
  DragSteps(
      d,
      [&] {
        TOrvex_DirList& dirs = *w.a.form->Orvex_DirList1;
        return OnRow(dirs, FolderRow(dirs, from / "pics"));
      },
      [&] {
        TOrvex_DirList& dirs = *w.b.form->Orvex_DirList1;
        return dirs.ClientToScreen({60, dirs.ClientHeight() - 8});
      });
  d.Then(WaitStep(MenuUp)).Then(Once([] {
    testsupport::KeyStroke(VK_DOWN);
    testsupport::KeyStroke(VK_DOWN);
    testsupport::KeyStroke(VK_RETURN);
  }));
  d.Then([] { return dialogtest::PressButton("Select folder", "OK"); });
  AnswerSteps(d, {}, asked, extra, ended);
  RunSteps(d);
  dialogtest::PumpUntil(ended, 10000);
  EXPECT_EQ(asked + extra, 0);
  EXPECT_FALSE(fs::exists(from / "pics"));
  EXPECT_EQ(ReadText(to / "pics" / "rose.bmp"), "old rose");
  EXPECT_EQ(ReadText(to / "Copy of pics" / "rose.bmp"), "new rose");
}

// A delete the system refuses is not silent: a read-only file is asked about by name (Yes
// deletes it, Yes to all the others too, No and Cancel keep it, read-only still), the rest
// goes, and a file that stays for another reason (held open) is named with why, after a
// delete for good and after recycling alike.
TEST(ViewerFormCommands, ADeleteTheSystemRefusesAsksOrSaysWhy) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  const fs::path dir = MakeScratch("delrefused", {});
  const char* const kConfirmReadOnly = "Confirm file delete";
  struct Case {
    const char* what;
    bool shift;
    std::vector<const char*> readOnly, tagged;  // none tagged: the current file alone
    const char* current;
    bool held;                                          // busy.txt held open, as by another program
    std::vector<std::pair<const char*, WORD>> answers;  // the read-only question, by name
    std::string message;                                // '' none
    std::set<std::string> after;
  } cases[] = {
      {"for good: a read-only file let go",
       true,
       {"note.txt"},
       {"note.txt", "pic1.jpg"},
       "note.txt",
       false,
       {{"note.txt", 'Y'}},
       "",
       {"busy.txt", "memo.txt", "other.txt"}},
      {"for good: a read-only file kept",
       true,
       {"note.txt"},
       {"note.txt", "pic1.jpg"},
       "pic1.jpg",
       false,
       {{"note.txt", 'N'}},
       "",
       {"busy.txt", "memo.txt", "note.txt", "other.txt"}},
      {"for good: one read-only file alone, Cancel",
       true,
       {"note.txt"},
       {},
       "note.txt",
       false,
       {{"note.txt", VK_ESCAPE}},
       "",
       {"busy.txt", "memo.txt", "note.txt", "other.txt", "pic1.jpg"}},
      {"for good: Yes to all read-only files",
       true,
       {"memo.txt", "note.txt"},
       {"memo.txt", "note.txt", "pic1.jpg"},
       "note.txt",
       false,
       {{"memo.txt", 'A'}},
       "",
       {"busy.txt", "other.txt"}},
      {"for good: a file in use stays, named",
       true,
       {},
       {"busy.txt", "pic1.jpg"},
       "busy.txt",
       true,
       {},
       "'busy.txt' was not deleted: it is in use by another program.",
       {"busy.txt", "memo.txt", "note.txt", "other.txt"}},
      {"recycled: a file in use stays, named",
       false,
       {},
       {"busy.txt", "pic1.jpg"},
       "pic1.jpg",
       true,
       {},
       "'busy.txt' was not deleted: it is in use by another program.",
       {"busy.txt", "memo.txt", "note.txt", "other.txt"}},
      {"recycled: a read-only file goes with the others, unasked",
       false,
       {"note.txt"},
       {"note.txt", "pic1.jpg"},
       "note.txt",
       false,
       {},
       "",
       {"busy.txt", "memo.txt", "other.txt"}},
  };
  Window w(dir);
  for (const Case& c : cases) {
    for (const auto& e : fs::directory_iterator(dir)) {
      SetFileAttributesW(e.path().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
      fs::remove_all(e.path());
    }
    for (const char* n : {"busy.txt", "memo.txt", "note.txt", "other.txt", "pic1.jpg"})
      testsupport::WriteFile(dir / n, std::vector<uint8_t>(10, 'x'));
    for (const char* n : c.readOnly)
      SetFileAttributesW((dir / n).wstring().c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE held = c.held ? CreateFileW((dir / "busy.txt").wstring().c_str(), GENERIC_READ,
                                       FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                         : INVALID_HANDLE_VALUE;
    w.form->Send(WM_FOLDER_CHANGED);
    dialogtest::PumpUntil([&] { return w.form->ThumbState() == 0 && w.Files().Count() == 5; });
    ASSERT_EQ(w.Files().Count(), 5) << c.what;
    for (const char* n : c.tagged) w.Files().SetTag(w.Files().IndexOfName(n), kTag);
    w.Select(c.current);

    auto ended = [&] { return Names(dir) == c.after; };
    auto inFront = [](const char* caption) {
      HWND box = dialogtest::FindForm(caption);
      return box && GetForegroundWindow() == box ? box : nullptr;
    };
    std::vector<std::string> asked;
    std::string message;
    int extra = 0;
    dialogtest::TDriver d;
    d.Then(Once([&] {
      if (c.shift)
        testsupport::KeyStrokeWith(VK_SHIFT, VK_DELETE);
      else
        testsupport::KeyStroke(VK_DELETE);
    }));
    if (c.shift) {
      // The shell's own question, answered Yes by a click.
      auto down = LeftStep(true), up = LeftStep(false);
      d.Then(WaitStep([&] { return inFront(kConfirmDelete) != nullptr; }, 20000))
          .Then(MoveStep([&] {
            return testsupport::CentreOf(
                dialogtest::FindChild(dialogtest::FindForm(kConfirmDelete), L"Button", "&Yes"));
          }))
          .Then(down)
          .Then(up)
          .Then(WaitStep([] { return !dialogtest::FindForm(kConfirmDelete); }, 5000));
    }
    for (const auto& [name, key] : c.answers) {
      const std::string n = name;
      const WORD k = key;
      d.Then(WaitStep([&inFront, kConfirmReadOnly] { return inFront(kConfirmReadOnly) != nullptr; },
                      20000))
          .Then([&, n, k] {
            const std::string text = dialogtest::MessageText(inFront(kConfirmReadOnly));
            // The file by name, and its folder.
            const bool named = text.find("'" + n + "'") != std::string::npos &&
                               text.find(dir.string()) != std::string::npos;
            asked.push_back(named ? n : text);
            if (asked.size() == 1)
              dialogtest::Screenshot(inFront(kConfirmReadOnly), "delete-read-only-question");
            testsupport::KeyStroke(k);
            return true;
          })
          .Then(WaitStep([kConfirmReadOnly] { return !dialogtest::FindForm(kConfirmReadOnly); },
                         5000));
    }
    if (!c.message.empty()) {
      d.Then(WaitStep([&] { return inFront("Error") != nullptr; }, 20000)).Then([&] {
        message = dialogtest::MessageText(inFront("Error"));
        dialogtest::Screenshot(inFront("Error"), "delete-not-deleted-message");
        testsupport::KeyStroke(VK_RETURN);
        return true;
      });
    }
    // Then no box more (one that comes is counted and closed).
    d.Then(WaitStep([&] { return (ended() && !inFront("Error")) || inFront(kConfirmReadOnly); },
                    10000))
        .Then([&] {
          for (const char* caption : {kConfirmReadOnly, "Error"}) {
            if (!dialogtest::FindForm(caption)) continue;
            ++extra;
            return dialogtest::PressButton(caption, caption == kConfirmReadOnly ? "Cancel" : "OK");
          }
          return true;
        });
    d.Start();
    d.WaitFinished();
    dialogtest::PumpUntil(ended, 10000);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    EXPECT_FALSE(d.TimedOut()) << c.what;
    std::vector<std::string> expected;
    for (const auto& [name, key] : c.answers) expected.push_back(name);
    EXPECT_EQ(asked, expected) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
    EXPECT_EQ(extra, 0) << c.what;
    EXPECT_EQ(Names(dir), c.after) << c.what;
    // What stays read-only stays so.
    for (const char* n : c.readOnly)
      if (Exists(dir / n))
        EXPECT_TRUE(GetFileAttributesW((dir / n).wstring().c_str()) & FILE_ATTRIBUTE_READONLY)
            << c.what << ": " << n;
  }
}

// A move whose items meet each other asks as it does about a file already there: No keeps
// the later one where it is, Yes lets it replace the earlier; one file listed twice moves once.
// A file onto a folder of its name and a folder into its own subfolder stay where they are,
// the rest moves (or is copied), and a message names what stayed and why.
TEST(ViewerFormDrag, AMoveMeetsItsOwnItemsAndNamesWhatItCannotMove) {
  const fs::path a = MakeScratch("moveowna", {}), b = MakeScratch("moveownb", {});
  const fs::path to = MakeScratch("moveownto", {});
  TwoWindows w(a, to);
  w.a.form->SetBounds(0, 0, 630, 330);  // the second window's folder rows stay in sight
  if (!w.b.form->AcceptingDrops) w.b.form->ToggleDropAccept();
  using Files = std::map<std::string, std::string>;
  // Dropped from the shell, dragged from the first window's file list (tagged) onto the
  // second's, or the first moved dragged from the first window's folder list onto the second's.
  enum tRoad { Drop, FileDrag, FolderDrag };
  struct Case {
    const char* what;
    tRoad road;
    std::vector<fs::path> moved;   // tagged or dropped
    fs::path into;                 // the second window's folder
    std::vector<tAnswer> answers;  // to the replace question
    std::string message;           // '' none
    Files aAfter, bAfter, intoAfter;
    bool copy = false;  // "Copy here" or "Copy to..." in place of the move
  } cases[] = {
      {"two of one name dropped: No keeps the later one",
       Drop,
       {a / "rose.bmp", b / "rose.bmp"},
       to,
       {{'N', nullptr}},
       "",
       {{"pics", "<folder>"}, {"x.jpg", "a x"}, {"y.jpg", "a y"}},
       {{"rose.bmp", "b rose"}},
       {{"rose.bmp", "a rose"}, {"x.jpg", "<folder>"}}},
      {"two of one name dropped: Yes (clicked) lets the later one replace the earlier",
       Drop,
       {a / "rose.bmp", b / "rose.bmp"},
       to,
       {{0, "&Yes"}},
       "",
       {{"pics", "<folder>"}, {"x.jpg", "a x"}, {"y.jpg", "a y"}},
       {},
       {{"rose.bmp", "b rose"}, {"x.jpg", "<folder>"}}},
      {"one file dropped twice moves once, unasked",
       Drop,
       {a / "y.jpg", a / "y.jpg"},
       to,
       {},
       "",
       {{"pics", "<folder>"}, {"rose.bmp", "a rose"}, {"x.jpg", "a x"}},
       {{"rose.bmp", "b rose"}},
       {{"x.jpg", "<folder>"}, {"y.jpg", "a y"}}},
      {"a file dragged onto a folder of its name stays, the other moves",
       FileDrag,
       {a / "x.jpg", a / "y.jpg"},
       to,
       {},
       "'x.jpg' was not moved: there is a folder of this name in " + to.string() + ".",
       {{"pics", "<folder>"}, {"rose.bmp", "a rose"}, {"x.jpg", "a x"}},
       {{"rose.bmp", "b rose"}},
       {{"x.jpg", "<folder>"}, {"y.jpg", "a y"}}},
      {"a folder dropped into its own subfolder stays, the file moves",
       Drop,
       {a / "pics", a / "rose.bmp"},
       a / "pics" / "sub",
       {},
       "'pics' was not moved: a folder cannot be moved into itself or into a folder inside it.",
       {{"pics", "<folder>"}, {"x.jpg", "a x"}, {"y.jpg", "a y"}},
       {{"rose.bmp", "b rose"}},
       {{"rose.bmp", "a rose"}}},
      {"a folder dragged from the folder list into its own subfolder stays",
       FolderDrag,
       {a / "pics"},
       a / "pics" / "sub",
       {},
       "'pics' was not moved: a folder cannot be moved into itself or into a folder inside it.",
       {{"pics", "<folder>"}, {"rose.bmp", "a rose"}, {"x.jpg", "a x"}, {"y.jpg", "a y"}},
       {{"rose.bmp", "b rose"}},
       {}},
      {"a file copied onto a folder of its name is not copied, the other is",
       FileDrag,
       {a / "x.jpg", a / "y.jpg"},
       to,
       {},
       "'x.jpg' was not copied: there is a folder of this name in " + to.string() + ".",
       {{"pics", "<folder>"}, {"rose.bmp", "a rose"}, {"x.jpg", "a x"}, {"y.jpg", "a y"}},
       {{"rose.bmp", "b rose"}},
       {{"x.jpg", "<folder>"}, {"y.jpg", "a y"}},
       true},
      {"a folder copied from the folder list into its own subfolder is not copied",
       FolderDrag,
       {a / "pics"},
       a / "pics" / "sub",
       {},
       "'pics' was not copied: a folder cannot be copied into itself or into a folder inside it.",
       {{"pics", "<folder>"}, {"rose.bmp", "a rose"}, {"x.jpg", "a x"}, {"y.jpg", "a y"}},
       {{"rose.bmp", "b rose"}},
       {},
       true},
      {"a folder dropped with Copy into its own subfolder is not copied, the file is",
       Drop,
       {a / "pics", a / "rose.bmp"},
       a / "pics" / "sub",
       {},
       "'pics' was not copied: a folder cannot be copied into itself or into a folder inside it.",
       {{"pics", "<folder>"}, {"rose.bmp", "a rose"}, {"x.jpg", "a x"}, {"y.jpg", "a y"}},
       {{"rose.bmp", "b rose"}},
       {{"rose.bmp", "a rose"}},
       true},
  };
  for (const Case& c : cases) {
    // (Emptied, not removed: a window showing a folder holds it.)
    w.b.form->Orvex_DirList1->SetDirectory(to.string());
    dialogtest::Pump();
    for (const fs::path& folder : {a, b, to})
      for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    WriteText(a / "rose.bmp", "a rose");
    WriteText(b / "rose.bmp", "b rose");
    WriteText(a / "x.jpg", "a x");
    WriteText(a / "y.jpg", "a y");
    fs::create_directories(a / "pics" / "sub");
    fs::create_directories(to / "x.jpg");
    dialogtest::Pump();
    w.a.form->Orvex_DirList1->Refresh();
    w.b.form->Orvex_DirList1->SetDirectory(c.into.string());
    for (Window* x : {&w.a, &w.b}) {
      x->form->Send(WM_FOLDER_CHANGED);
      dialogtest::PumpUntil([x] { return x->form->ThumbState() == 0; });
    }
    auto ended = [&] {
      return Contents(a) == c.aAfter && Contents(b) == c.bAfter && Contents(c.into) == c.intoAfter;
    };
    int asked = 0, extra = 0;
    std::string message;
    dialogtest::TDriver d;
    if (c.road == FileDrag) {
      TOrvex_FileList& source = w.a.Files();
      for (int i = 0; i < source.Count(); ++i) source.SetTag(i, kUntag);
      for (const fs::path& m : c.moved)
        source.SetTag(source.IndexOfName(m.filename().string()), kTag);
      DragSteps(
          d, [&] { return OnRow(source, source.IndexOfName(c.moved[0].filename().string())); },
          [&] { return w.IntoB(); });
    }
    if (c.road == FolderDrag) {
      DragSteps(
          d,
          [&] {
            TOrvex_DirList& dirs = *w.a.form->Orvex_DirList1;
            return OnRow(dirs, FolderRow(dirs, c.moved[0]));
          },
          [&] {
            TOrvex_DirList& dirs = *w.b.form->Orvex_DirList1;
            return OnRow(dirs, FolderRow(dirs, c.into));
          });
      // "Move to..." (or "Copy to..."), and the folder proposed (the one under the drop) taken.
      d.Then(WaitStep(MenuUp))
          .Then(Once([&c] {
            for (int i = c.copy ? 1 : 2; i > 0; --i) testsupport::KeyStroke(VK_DOWN);
            testsupport::KeyStroke(VK_RETURN);
          }))
          .Then([] { return dialogtest::PressButton("Select folder", "OK"); });
    } else {
      d.Then(WaitStep(MenuUp)).Then(Once([&c] { testsupport::KeyStroke(c.copy ? 'C' : 'M'); }));
    }
    AnswerSteps(d, c.answers, asked, extra, ended);
    // The message, once it is in front, read and closed with Enter; none is counted as extra.
    auto inFront = [] {
      HWND box = dialogtest::FindForm("Warning");
      return box && GetForegroundWindow() == box ? box : nullptr;
    };
    if (!c.message.empty()) {
      d.Then(WaitStep([&] { return inFront() != nullptr; }, 20000)).Then(Once([&] {
        message = dialogtest::MessageText(inFront());
        dialogtest::Screenshot(inFront(), "move-not-moved-message");
        testsupport::KeyStroke(VK_RETURN);
      }));
    }
    d.Then(WaitStep([&] { return ended() && (c.message.empty() || !inFront()); }, 10000)).Then([&] {
      if (!dialogtest::FindForm("Warning")) return true;
      ++extra;
      return dialogtest::PressButton("Warning", "OK");
    });
    if (c.road == Drop) PostShellDrop(*w.b.form, c.moved);
    RunSteps(d);
    dialogtest::PumpUntil(ended, 10000);
    EXPECT_EQ(asked, static_cast<int>(c.answers.size())) << c.what;
    EXPECT_EQ(extra, 0) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
    EXPECT_EQ(Contents(a), c.aAfter) << c.what;
    EXPECT_EQ(Contents(b), c.bAfter) << c.what;
    EXPECT_EQ(Contents(c.into), c.intoAfter) << c.what;
  }
  w.b.form->Orvex_DirList1->SetDirectory(to.string());
}

// A copy or move onto a full disk, by every road that copies: the user's file there stays whole
// until a new one is (here: for good), no cut copy is left, the source of a move stays, and a
// message names the file and the cause. The disk is a real one: a small tmpfs given a letter.
TEST(ViewerFormDrag, ACopyOrMoveOntoAFullDiskLeavesNoCutFileAndSaysWhy) {
  testsupport::tSmallDrive drive('R', 8);
  if (!drive.Ok()) GTEST_SKIP() << "no tmpfs can be mounted here (it needs root)";
  // Settings of the test's own: the thumbnail database is not on the small disk.
  testsettings::UseScratchSettings("cmd_fulldisk");
  const fs::path from = MakeScratch("fulldiskfrom", {});
  const fs::path disk = drive.UnixRoot();
  std::vector<uint8_t> picture(33846);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 251);
  const std::vector<uint8_t> old(307, 'o');
  testsupport::WriteFile(from / "big.jpg", picture);
  testsupport::WriteFile(from / "new.jpg", picture);
  testsupport::WriteFile(disk / "big.jpg", old);
  TwoWindows w(from, drive.Root());
  w.a.form->SetBounds(0, 0, 630, 330);  // the second window's folder rows stay in sight
  if (!w.b.form->AcceptingDrops) w.b.form->ToggleDropAccept();
  enum tRoad { FileDrag, FolderListDrop, ShellDrop };
  struct Case {
    const char* what;
    tRoad road;
    const char* file;
    WORD key;    // the drop menu's choice: 'C' copy, 'M' move (the folder list: "Copy to...")
    bool asked;  // the question before big.jpg is replaced, answered Yes
    const char* told;
  } cases[] = {
      {"a file dragged from another window replaces one: Yes", FileDrag, "big.jpg", 'C', true,
       "'big.jpg' was not copied: the disk R:\\ is full."},
      {"a new file dragged from another window", FileDrag, "new.jpg", 'C', false,
       "'new.jpg' was not copied: the disk R:\\ is full."},
      {"a file moved", FileDrag, "new.jpg", 'M', false,
       "'new.jpg' was not moved: the disk R:\\ is full."},
      {"Copy to... on the folder list", FolderListDrop, "big.jpg", 'C', true,
       "'big.jpg' was not copied: the disk R:\\ is full."},
      {"dropped from the shell", ShellDrop, "new.jpg", 'C', false,
       "'new.jpg' was not copied: the disk R:\\ is full."},
  };
  for (const Case& c : cases) {
    TOrvex_FileList& source = w.a.Files();
    for (int i = 0; i < source.Count(); ++i) source.SetTag(i, kUntag);
    bool asked = false;
    std::string told, seen;
    dialogtest::TDriver d;
    if (c.road == ShellDrop) {
      d.Then(WaitStep(MenuUp)).Then(Once([&c] { testsupport::KeyStroke(c.key); }));
    } else {
      DragSteps(
          d, [&] { return OnRow(source, source.IndexOfName(c.file)); },
          [&] {
            if (c.road == FileDrag) return w.IntoB();
            TOrvex_DirList& dirs = *w.b.form->Orvex_DirList1;
            return dirs.ClientToScreen({60, dirs.ClientHeight() - 8});
          });
      d.Then(WaitStep(MenuUp));
      if (c.road == FileDrag) {
        d.Then(Once([&c] { testsupport::KeyStroke(c.key); }));
      } else {
        d.Then(Once([] {
           testsupport::KeyStroke(VK_DOWN);
           testsupport::KeyStroke(VK_RETURN);
         })).Then([] { return dialogtest::PressButton("Select folder", "OK"); });
      }
    }
    auto inFront = [](const char* caption) {
      HWND box = dialogtest::FindForm(caption);
      return box && GetForegroundWindow() == box ? box : nullptr;
    };
    if (c.asked)
      d.Then(WaitStep([&] {
        if (!inFront(kConfirmOverwrite)) return false;
        asked = true;
        testsupport::KeyStroke('Y');
        return true;
      }));
    // Read and answered in the tick that finds it in front.
    d.Then(WaitStep(
               [&] {
                 HWND box = inFront("Error");
                 if (!box) return false;
                 told = dialogtest::MessageText(box);
                 dialogtest::Screenshot(box, "copy-disk-full-message");
                 testsupport::KeyStroke(VK_RETURN);
                 return true;
               },
               60000))
        .Then(Once([&] {
          if (told.empty()) seen = dialogtest::ThreadWindows();
        }));
    d.Then(WaitStep([] { return !dialogtest::FindForm("Error"); }, 10000));
    if (c.road == ShellDrop) PostShellDrop(*w.b.form, {from / c.file});
    RunSteps(d);
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(told, c.told) << c.what << "; the windows then: " << seen;
    // The user's picture as it was, nothing beside it, and both sources whole.
    EXPECT_EQ(Names(disk), std::set<std::string>{"big.jpg"}) << c.what;
    EXPECT_EQ(testsupport::ReadFile(disk / "big.jpg"), old) << c.what;
    EXPECT_EQ(Names(from), (std::set<std::string>{"big.jpg", "new.jpg"})) << c.what;
    for (const char* f : {"big.jpg", "new.jpg"})
      EXPECT_EQ(testsupport::ReadFile(from / f), picture) << c.what << ": " << f;
    dialogtest::PumpUntil(
        [&] { return w.a.form->ThumbState() == 0 && w.b.form->ThumbState() == 0; });
  }
  // A file that fits is copied whole, replacing the old one only then.
  const std::vector<uint8_t> small(1000, 's');
  testsupport::WriteFile(from / "big.jpg", small);
  w.a.form->Send(WM_FOLDER_CHANGED);
  dialogtest::PumpUntil([&] { return w.a.form->ThumbState() == 0; });
  dialogtest::TDriver d;
  DragSteps(
      d, [&] { return OnRow(w.a.Files(), w.a.Files().IndexOfName("big.jpg")); },
      [&] { return w.IntoB(); });
  d.Then(WaitStep(MenuUp)).Then(Once([] { testsupport::KeyStroke('C'); }));
  d.Then(WaitStep([] { return dialogtest::FindForm(kConfirmOverwrite) != nullptr; }, 20000))
      .Then(Once([] { testsupport::KeyStroke('Y'); }));
  RunSteps(d);
  dialogtest::PumpUntil([&] { return testsupport::ReadFile(disk / "big.jpg") == small; });
  EXPECT_EQ(testsupport::ReadFile(disk / "big.jpg"), small);
  EXPECT_EQ(Names(disk), std::set<std::string>{"big.jpg"});
  EXPECT_FALSE(dialogtest::FindForm("Error"));
}

// Files dragged onto the Scripts button: the script editor offers them.
TEST(ViewerFormDrag, OntoTheScriptsButton) {
  const fs::path from = MakeScratch("dragscripts", {"s1.gif", "s2.gif", "s3.gif"});
  TwoWindows w(from, MakeScratch("dragscriptsto", {}));
  // Each press on another row: two presses on one row in a short time make a double click.
  struct Case {
    std::vector<const char*> tagged;
    const char* pressed;
    std::vector<std::string> offered;
  } cases[] = {
      {{"s1.gif", "s3.gif"}, "s1.gif", {(from / "s1.gif").string(), (from / "s3.gif").string()}},
      {{}, "s2.gif", {(from / "s2.gif").string()}},
  };
  for (const Case& c : cases) {
    TOrvex_FileList& files = w.a.Files();
    for (int i = 0; i < files.Count(); ++i) files.SetTag(i, kUntag);
    for (const char* t : c.tagged) files.SetTag(files.IndexOfName(t), kTag);
    std::vector<std::string> offered;
    dialogtest::TDriver d;
    DragSteps(d, [&] { return OnRow(files, files.IndexOfName(c.pressed)); }, [&] {
      TButton& scripts = *w.b.form->btnScripts;
      return scripts.ClientToScreen({scripts.ClientWidth() / 2, scripts.ClientHeight() / 2});
    });
    d.Then([&] {
      auto* editor = FindFormOf<TScriptDlg>();
      if (!editor || !editor->Visible()) return false;
      for (int i = 0; i < editor->SrcList->Count(); ++i) offered.push_back(editor->SrcList->String(i));
      editor->Post(WM_CLOSE);
      return true;
    });
    RunSteps(d);
    EXPECT_EQ(offered, c.offered);
  }
}

// The gallery opened with Alt+G from the file list, as a hand gives it (a click on a file, then
// the keys): a BMP double-clicked in the gallery, and a TGA chosen there with the mouse and
// opened with Enter, each open as a picture, not as a hex dump (the Alt of Alt+G is long up).
TEST(ViewerFormCommands, PicturesOpenedFromTheGalleryAfterAltGArePictures) {
  Window w(MakeScratch("altg_root", {}));
  ASSERT_NE(w.form->Thumbnails, nullptr);
  fs::path dir = testsupport::ScratchDir("cmd_altg");
  for (const char* source : {"bmp/pal8.bmp", "tga/ctc24.tga"})
    fs::copy_file(testsupport::TestData(source), dir / fs::path(source).filename());
  testsupport::WriteFile(dir / "notes.txt", std::vector<uint8_t>(40, 'n'));
  w.form->Orvex_DirList1->SetDirectory(dir.string());
  dialogtest::PumpUntil(
      [&] { return w.form->ThumbState() == 0 && w.Files().ThumbnailCount() == 2; });
  ASSERT_EQ(w.Files().ThumbnailCount(), 2);
  SetForegroundWindow(w.form->Handle());
  dialogtest::Pump();
  TThumbWindowForm* gallery = nullptr;
  dialogtest::TDriver open;
  open.Then(MoveStep([&] { return OnRow(w.Files(), w.Files().IndexOfName("notes.txt")); }))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return w.Files().GetCurrentName() == "notes.txt"; }))
      .Then(Once([] { testsupport::KeyStrokeWith(VK_MENU, 'G'); }))
      .Then(WaitStep([&] {
        gallery = FindFormOf<TThumbWindowForm>();
        return gallery && !gallery->Building && gallery->ItemCount > 0;
      }));
  RunSteps(open);
  ASSERT_NE(gallery, nullptr);
  gallery->ListView->SetViewStyle(vsReport);
  // The database holds the other tests' pictures too: the row of this folder's file.
  const auto row = [&](const char* name) {
    for (int i = 0; i < gallery->ListView->Count(); ++i) {
      std::string place = gallery->ListView->ItemText(i, 2);
      for (char& ch : place) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (gallery->ListView->ItemText(i, 0) == name && place.find("cmd_altg") != std::string::npos)
        return i;
    }
    return -1;
  };
  const auto onRow = [&](const char* name) {
    return [&gallery, &row, name] {
      gallery->ListView->Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row(name)), FALSE);
      const RECT r = gallery->ListView->ItemRect(row(name));
      return gallery->ListView->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    };
  };
  const auto viewers = [] {
    int n = 0;
    for (TForm* f : Screen.Forms)
      n += dynamic_cast<TPictureWindow*>(f) != nullptr || dynamic_cast<THexWindow*>(f) != nullptr;
    return n;
  };
  struct Case {
    const char* name;
    bool enter;  // chosen by a click and opened with Enter, else double-clicked
  } cases[] = {{"pal8.bmp", false}, {"ctc24.tga", true}};
  for (const Case& c : cases) {
    ASSERT_GE(row(c.name), 0) << c.name;
    SetForegroundWindow(gallery->Handle());
    dialogtest::TDriver d;
    d.Then(MoveStep(onRow(c.name)));
    if (c.enter) {
      d.Then(LeftStep(true)).Then(LeftStep(false));
      d.Then(WaitStep([&] { return gallery->Focus == row(c.name); }));
      d.Then(Once([] { testsupport::KeyStroke(VK_RETURN); }));
    } else {
      d.Then(Once([] { testsupport::MouseDoubleClick(); }));
    }
    d.Then(WaitStep([&] { return viewers() > 0; }));
    RunSteps(d);
    EXPECT_EQ(FindFormOf<THexWindow>(), nullptr) << c.name;
    EXPECT_NE(FindFormOf<TPictureWindow>(), nullptr) << c.name;
    if (!c.enter) dialogtest::Screenshot(GetDesktopWindow(), "gallery-after-alt-g-opens-a-picture");
    for (TForm* f : std::vector<TForm*>(Screen.Forms.begin(), Screen.Forms.end()))
      if (dynamic_cast<TPictureWindow*>(f) || dynamic_cast<THexWindow*>(f)) f->Close();
    dialogtest::PumpUntil([&] { return viewers() == 0; });
  }
  gallery->Close();
  dialogtest::Pump();
}

namespace {
// The edit box that has the focus and shows this text (null when none does).
HWND EditShowing(const std::string& text) {
  HWND edit = GetFocus();
  wchar_t cls[16] = {};
  GetClassNameW(edit, cls, 16);
  return lstrcmpiW(cls, L"Edit") == 0 && dialogtest::WindowText(edit) == text ? edit : nullptr;
}

// A copy of a picture that the user owns.
void CopyPicture(const fs::path& to) {
  fs::copy_file(testsupport::TestData("bmp/pal8.bmp"), to);
  fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
}

// The steps of a rename typed in place and refused: the keys that open the edit, the edit
// showing the old name, the new name typed and Enter; then the message, whose text is kept and
// whose picture is taken, closed with Enter.
void RefusedRenameSteps(dialogtest::TDriver& d, std::function<void()> open,
                        const std::string& oldName, const std::wstring& typed, std::string& said,
                        const std::string& shot) {
  d.Then(Once(std::move(open)))
      .Then(WaitStep([=] { return EditShowing(oldName) != nullptr; }))
      .Then(Once([=] {
        if (!EditShowing(oldName)) return;
        TypeText(typed);
        testsupport::KeyStroke(VK_RETURN);
      }))
      .Then(WaitStep([] { return dialogtest::FindForm("Error") != nullptr; }))
      .Then(Once([&said, shot] {
        HWND box = dialogtest::FindForm("Error");
        if (!box) return;
        said = ChildTexts(box);
        dialogtest::Screenshot(box, shot);
        testsupport::KeyStroke(VK_RETURN);
      }))
      .Then(WaitStep([] { return dialogtest::FindForm("Error") == nullptr; }));
}
}  // namespace

// A name with path parts typed in place, for a file in the file list, for a folder in the folder
// list and for a picture in the inspector: a message says the name is not valid, and the file or
// folder stays where it was, under its name, on the disk and in the list.
TEST(ViewerFormCommands, NamesWithPathPartsAreRefusedWhereverANameIsTypedInPlace) {
  const fs::path root = testsupport::ScratchDir("cmd_refused");
  const fs::path dir = root / "in";
  fs::create_directories(dir / "album");
  CopyPicture(dir / "photo2.bmp");
  CopyPicture(dir / "other.bmp");
  Window w(dir);
  ASSERT_EQ(w.Files().Count(), 2);
  const std::string shown = "\"..\\escaped\" is not a valid name.";

  {
    SCOPED_TRACE("file list");
    w.Select("photo2.bmp");
    std::string said;
    dialogtest::TDriver d;
    RefusedRenameSteps(d, [] { testsupport::KeyStroke(VK_F2); }, "photo2.bmp",
                       L"..\\escaped.bmp", said, "rename-refused-file");
    RunSteps(d);
    EXPECT_NE(said.find("\"..\\escaped.bmp\" is not a valid name."), std::string::npos) << said;
    EXPECT_TRUE(Exists(dir / "photo2.bmp"));
    EXPECT_FALSE(Exists(root / "escaped.bmp"));
    EXPECT_GE(w.Files().IndexOfName("photo2.bmp"), 0);
    EXPECT_EQ(w.Files().Count(), 2);
  }
  {
    SCOPED_TRACE("folder list");
    int row = -1;
    for (int i = 0; i < w.Dirs().Count(); ++i)
      if (fs::path(w.Dirs().GetItemPath(i)).filename() == "album") row = i;
    ASSERT_GE(row, 0);
    w.Dirs().SetItemIndex(row);
    w.Dirs().SetFocus();
    std::string said;
    dialogtest::TDriver d;
    RefusedRenameSteps(d, [] { testsupport::KeyStroke(VK_F2); }, "album", L"..\\escaped", said,
                       "rename-refused-folder");
    RunSteps(d);
    EXPECT_NE(said.find(shown), std::string::npos) << said;
    EXPECT_TRUE(fs::is_directory(dir / "album"));
    EXPECT_FALSE(Exists(root / "escaped"));
    EXPECT_EQ(w.Dirs().Directory(), dir.string());
    bool listed = false;
    for (int i = 0; i < w.Dirs().Count(); ++i)
      listed = listed || fs::path(w.Dirs().GetItemPath(i)).filename() == "album";
    EXPECT_TRUE(listed);
  }
  {
    SCOPED_TRACE("inspector");
    const std::vector<std::string> names{dir.string() + "\\", "other.bmp", "photo2.bmp"};
    TInspectorForm* f = ShowInspector(w.form, nullptr, {}, &names);
    ASSERT_NE(f, nullptr);
    const HWND handle = f->Handle();
    SetForegroundWindow(handle);
    f->ListBox->SetItemIndex(1);
    f->ListBox->SetFocus();
    std::string said;
    dialogtest::TDriver d;
    // The menu key, then the menu's "Rena&me".
    d.Then(Once([] { testsupport::KeyStroke(VK_APPS); })).Then(WaitStep(MenuUp));
    RefusedRenameSteps(d, [] { testsupport::KeyStroke('M'); }, "photo2.bmp", L"..\\escaped.bmp",
                       said, "rename-refused-inspector");
    RunSteps(d);
    EXPECT_NE(said.find("\"..\\escaped.bmp\" is not a valid name."), std::string::npos) << said;
    EXPECT_TRUE(Exists(dir / "photo2.bmp"));
    EXPECT_FALSE(Exists(root / "escaped.bmp"));
    EXPECT_EQ(f->ListBox->String(1), "photo2.bmp");
    f->Close();
    dialogtest::PumpUntil([&] { return !IsWindow(handle); });
  }
}

// Shift+F10 opens the menus of the file and folder lists as the menu key does, and Enter on the
// focused Options button opens the options.
TEST(ViewerFormCommands, ShiftF10OpensTheListMenusAndEnterPressesTheFocusedButton) {
  const fs::path dir = MakeScratch("cmd_keys", {"a.txt"});
  Window w(dir);
  w.Select("a.txt");
  std::vector<bool> menus;
  bool options = false;
  dialogtest::TDriver d;
  for (TWindow* list : {static_cast<TWindow*>(&w.Files()), static_cast<TWindow*>(&w.Dirs())})
    d.Then(Once([list] {
       list->SetFocus();
       testsupport::KeyStrokeWith(VK_SHIFT, VK_F10);
     }))
        .Then(WaitStep([&] { return MenuUp(); }))
        .Then(Once([&] {
          menus.push_back(MenuUp());
          testsupport::KeyStroke(VK_ESCAPE);
        }))
        .Then(WaitStep([] { return !MenuUp(); }));
  d.Then(Once([&] {
     w.form->btnOptions->SetFocus();
     testsupport::KeyStroke(VK_RETURN);
   }))
      .Then(WaitStep([&] { return (options = dialogtest::FindForm("Tavishore 32 Options") != nullptr); }))
      .Then(Once([] {
        if (HWND box = dialogtest::FindForm("Tavishore 32 Options")) PostMessageW(box, WM_CLOSE, 0, 0);
      }));
  RunSteps(d);
  EXPECT_EQ(menus, (std::vector<bool>{true, true}));
  EXPECT_TRUE(options);
}

// A new name that differs from the old in case alone, typed in place with the real keys for a
// file in the file list, for a folder below the shown one and for the shown folder itself: the
// folder lists the new name, case and all, and so do the lists, with nothing said.
TEST(ViewerFormCommands, ACaseOnlyRenameHappensWhereverANameIsTypedInPlace) {
  const fs::path root = testsupport::ScratchDir("cmd_case");
  const fs::path dir = root / "in";
  fs::create_directories(dir / "album");
  CopyPicture(dir / "rose.bmp");
  CopyPicture(dir / "other.bmp");
  Window w(dir);
  ASSERT_EQ(w.Files().Count(), 2);
  const auto rename = [](std::function<void()> open, const std::string& oldName,
                         const std::wstring& typed, std::function<bool()> done) {
    bool said = false;
    dialogtest::TDriver d;
    d.Then(Once(std::move(open)))
        .Then(WaitStep([=] { return EditShowing(oldName) != nullptr; }))
        .Then(Once([=] {
          if (!EditShowing(oldName)) return;
          TypeText(typed);
          testsupport::KeyStroke(VK_RETURN);
        }))
        .Then(WaitStep([&] {
          said = said || dialogtest::FindForm("Error") != nullptr;
          return done();
        }));
    RunSteps(d);
    EXPECT_FALSE(said);
  };
  const auto folderRow = [&](const char* name) {
    for (int i = 0; i < w.Dirs().Count(); ++i)
      if (w.Dirs().String(i) == name) return i;
    return -1;
  };
  {
    SCOPED_TRACE("file list");
    w.Select("rose.bmp");
    rename([] { testsupport::KeyStroke(VK_F2); }, "rose.bmp", L"ROSE.bmp",
           [&] {
             const int i = w.Files().IndexOfName("ROSE.bmp");
             return i >= 0 && w.Files().GetItemName(i) == "ROSE.bmp";
           });
    dialogtest::Screenshot(w.form->Handle(), "rename-case-file");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"ROSE.bmp", "album", "other.bmp"}));
    EXPECT_EQ(w.Files().GetItemName(w.Files().IndexOfName("rose.bmp")), "ROSE.bmp");
    EXPECT_EQ(w.Files().Count(), 2);
  }
  {
    SCOPED_TRACE("folder below the shown one");
    ASSERT_GE(folderRow("album"), 0);
    w.Dirs().SetItemIndex(folderRow("album"));
    w.Dirs().SetFocus();
    rename([] { testsupport::KeyStroke(VK_F2); }, "album", L"Album",
           [&] { return folderRow("Album") >= 0; });
    dialogtest::Screenshot(w.form->Handle(), "rename-case-folder");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"ROSE.bmp", "Album", "other.bmp"}));
    EXPECT_EQ(folderRow("album"), -1);
  }
  {
    SCOPED_TRACE("the shown folder");
    ASSERT_GE(folderRow("in"), 0);
    w.Dirs().SetItemIndex(folderRow("in"));
    w.Dirs().SetFocus();
    rename([] { testsupport::KeyStroke(VK_F2); }, "in", L"IN",
           [&] { return folderRow("IN") >= 0; });
    EXPECT_EQ(Names(root), (std::set<std::string>{"IN"}));
    EXPECT_EQ(w.Dirs().Directory(), (root / "IN").string());
    EXPECT_EQ(w.Files().Directory(), (root / "IN").string());
    EXPECT_EQ(w.Files().Count(), 2);
  }
}

// A folder of a disk that tells case apart (a Linux folder under Wine) holding files and folders
// whose names differ in case alone: renaming one to the other's name, or to the name in a third
// case, typed in place or by batch rename to lower case with the real keys and mouse, is refused
// as a taken name, and the disk holds each item under its own name and nothing else.
TEST(ViewerFormCommands, ACaseOnlyRenameOntoAnotherItemLeavesBothAsTheyWere) {
  const fs::path dir = testsupport::ScratchDir("cmd_case_clash") / "in";
  fs::create_directories(dir / "Pics");
  CopyPicture(dir / "CaseA.bmp");
  // Wine finds a name whatever its case: the second of each pair is made on the Unix side.
  const std::string unixDir = testsupport::UnixFileName(dir);
  ASSERT_FALSE(unixDir.empty()) << "the second names are made by Debian's shell";
  testsupport::RunUnixForResult(
      "/bin/sh",
      {"-c", "cp '" + unixDir + "/CaseA.bmp' '" + unixDir + "/casea.bmp' && mkdir '" + unixDir +
                 "/pics' && echo >'" + unixDir + "/../made'"},
      dir.parent_path() / "made");
  const std::set<std::string> both{"CaseA.bmp", "casea.bmp", "Pics", "pics"};
  ASSERT_EQ(Names(dir), both);
  Window w(dir);
  ASSERT_EQ(w.Files().Count(), 2);
  const auto fileRow = [&](const char* name) {
    for (int i = 0; i < w.Files().Count(); ++i)
      if (w.Files().GetItemName(i) == name) return i;
    return -1;
  };
  const auto folderRow = [&](const char* name) {
    for (int i = 0; i < w.Dirs().Count(); ++i)
      if (w.Dirs().String(i) == name) return i;
    return -1;
  };
  const struct {
    const char* what;
    bool folder;
    const char* from;
    const wchar_t* typed;
  } renames[] = {
      {"file onto the other's name", false, "CaseA.bmp", L"casea.bmp"},
      {"file onto a third case", false, "CaseA.bmp", L"CASEA.BMP"},
      {"folder onto the other's name", true, "Pics", L"pics"},
  };
  for (const auto& r : renames) {
    SCOPED_TRACE(r.what);
    SetForegroundWindow(w.form->Handle());
    if (r.folder) {
      ASSERT_GE(folderRow(r.from), 0);
      w.Dirs().SetItemIndex(folderRow(r.from));
      w.Dirs().SetFocus();
    } else {
      ASSERT_GE(fileRow(r.from), 0);
      w.Files().SetItemIndex(fileRow(r.from));
      w.Files().SetFocus();
    }
    std::string said;
    dialogtest::TDriver d;
    RefusedRenameSteps(
        d, [] { testsupport::KeyStroke(VK_F2); }, r.from, r.typed, said, "rename-case-clash");
    RunSteps(d);
    EXPECT_NE(said.find("I can't rename"), std::string::npos) << said;
    EXPECT_EQ(Names(dir), both);
  }
  {
    SCOPED_TRACE("batch rename to lower case");
    SetForegroundWindow(w.form->Handle());
    w.Files().SetItemIndex(0);
    w.Files().SetFocus();
    const auto dialog = [] {
      auto* f = FindFormOf<TdlgBatchRename>();
      return f && f->Visible() ? f : nullptr;
    };
    // Whatever the renames that failed are told with is closed as a user closes it.
    const auto message = [] {
      for (const char* caption : {"Error", "Warning", "Information"})
        if (HWND box = dialogtest::FindForm(caption)) return box;
      return HWND{};
    };
    auto pressed = std::make_shared<HWND>();
    dialogtest::TDriver d;
    d.Then(Once([] { testsupport::KeyStroke(VK_SPACE); }))
        .Then(WaitStep([&] { return w.Files().TaggedCount() == 1; }))
        .Then(Once([] { testsupport::KeyStroke(VK_SPACE); }))
        .Then(WaitStep([&] { return w.Files().TaggedCount() == 2; }))
        .Then(Once([] { testsupport::KeyStroke(VK_HOME); }))
        .Then(WaitStep([&] { return w.Files().ItemIndex() == 0; }))
        .Then(Once([] { testsupport::KeyStroke(VK_F2); }))
        .Then(WaitStep([&] { return dialog() != nullptr; }))
        .Then(MoveStep([&] { return testsupport::CentreOf(dialog()->rbLower->Handle()); }))
        .Then(LeftStep(true))
        .Then(LeftStep(false))
        .Then(WaitStep([&] { return dialog()->rbLower->Checked(); }))
        .Then(MoveStep([&] { return testsupport::CentreOf(dialog()->btnOK->Handle()); }))
        .Then(LeftStep(true))
        .Then(LeftStep(false))
        .Then(WaitStep([&] {
          HWND box = message();
          if (box && box != *pressed && GetForegroundWindow() == box) {
            *pressed = box;
            testsupport::KeyStroke(VK_RETURN);
          }
          return !dialog() && !message();
        }));
    RunSteps(d);
    EXPECT_EQ(Names(dir), both);
  }
}

// A picture with a thumbnail, renamed outside the program once its folder is left: the gallery
// still shows it, and a double-click of the real mouse on it says that its file cannot be found,
// with the path, and opens nothing.
TEST(ViewerFormCommands, AGalleryPictureWhoseFileIsGoneIsToldOf) {
  // A database of the test's own, so that its two pictures are the gallery's first page.
  const std::string settings = SettingsProgramFile;
  struct tRestore {
    const std::string& was;
    ~tRestore() { SettingsProgramFile = was; }
  } restore{settings};
  testsettings::UseScratchSettings("cmd_gallery_gone");
  const fs::path dir = testsupport::ScratchDir("cmd_gallery_gone_pics");
  fs::copy_file(testsupport::TestData("gif/flag_fr.gif"), dir / "kept.gif");
  fs::copy_file(testsupport::TestData("png/basn2c08.png"), dir / "gone.png");
  Window w(dir);
  ASSERT_NE(w.form->Thumbnails, nullptr);
  ASSERT_TRUE(dialogtest::PumpUntil(
      [&] { return w.form->ThumbState() == 0 && w.Files().ThumbnailCount() == 2; }));
  w.form->Orvex_DirList1->SetDirectory(MakeScratch("gallery_gone_elsewhere", {}).string());
  dialogtest::Pump();
  fs::rename(dir / "gone.png", dir / "renamed.png");
  const std::string gone = (dir / "gone.png").string();

  const auto gallery = []() -> TThumbWindowForm* {
    auto* g = FindFormOf<TThumbWindowForm>();
    return g && g->Visible() && !g->Building && g->ItemCount == 2 ? g : nullptr;
  };
  const auto goneRow = [&] {
    for (int i = 0; gallery() && i < gallery()->ItemCount; ++i)
      if (gallery()->ListView->ItemText(i, 0) == "gone.png") return i;
    return -1;
  };
  std::string said;
  dialogtest::TDriver d;
  d.Then(MoveStep([&] { return testsupport::CentreOf(w.form->btnGallery->Handle()); }))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return goneRow() >= 0; }))
      .Then(MoveStep([&] {
        const RECT r = gallery()->ListView->ItemRect(goneRow());
        return gallery()->ListView->ClientToScreen(
            {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      }))
      .Then(Once([] { testsupport::MouseDoubleClick(); }))
      .Then(WaitStep([] { return dialogtest::FindForm("Error") != nullptr; }))
      .Then(Once([&] {
        HWND box = dialogtest::FindForm("Error");
        if (!box) return;
        said = ChildTexts(box);
        dialogtest::Screenshot(box, "gallery-file-gone");
        testsupport::KeyStroke(VK_RETURN);
      }))
      .Then(WaitStep([] { return dialogtest::FindForm("Error") == nullptr; }));
  RunSteps(d);
  EXPECT_NE(said.find(gone), std::string::npos) << said;
  EXPECT_NE(said.find("cannot be found"), std::string::npos) << said;
  EXPECT_EQ(FindFormOf<TPictureWindow>(), nullptr);
  delete FindFormOf<TThumbWindowForm>();
}

// Delete sends a file to the recycle bin with nothing tagged; a click on another file and F2
// then rename that file in place, as they do before any Delete.
TEST(ViewerFormCommands, F2RenamesInPlaceAfterDelete) {
  const fs::path dir = MakeScratch("del_then_f2", {"gone.txt", "kept.txt", "third.txt"});
  Window w(dir);
  ASSERT_EQ(w.Files().Count(), 3);
  w.Select("gone.txt");
  ASSERT_TRUE(w.form->MayRecycleHere());
  dialogtest::TDriver d;
  d.Then(Once([] { testsupport::KeyStroke(VK_DELETE); }))
      .Then(WaitStep([&] { return !Exists(dir / "gone.txt") && w.Files().Count() == 2; }))
      .Then(MoveStep([&] { return OnRow(w.Files(), w.Files().IndexOfName("kept.txt")); }))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return w.Files().GetCurrentName() == "kept.txt"; }))
      .Then(Once([] { testsupport::KeyStroke(VK_F2); }))
      .Then(WaitStep([] { return EditShowing("kept.txt") != nullptr; }))
      .Then(Once([&] {
        if (!EditShowing("kept.txt")) return;
        dialogtest::Screenshot(GetDesktopWindow(), "f2-after-delete");
        TypeText(L"renamed.txt");
        testsupport::KeyStroke(VK_RETURN);
      }))
      .Then(WaitStep([&] { return w.Files().IndexOfName("renamed.txt") >= 0; }));
  RunSteps(d);
  EXPECT_FALSE(Exists(dir / "gone.txt"));
  EXPECT_TRUE(Exists(dir / "renamed.txt"));
  EXPECT_FALSE(Exists(dir / "kept.txt"));
  EXPECT_GE(w.Files().IndexOfName("renamed.txt"), 0);
  EXPECT_FALSE(w.form->filePopup->FindItemByTag(8)->Checked);
}
