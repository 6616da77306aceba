// The thumbnail database follows what the main window's commands do to files and folders: a
// renamed file keeps its record (and is not decoded again), a renamed folder takes its records
// along, and a recycled or deleted folder leaves no active record behind. Each road is driven as
// the user takes it: keys and menu items of the main window, the inspector and batch rename.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "foundation/DialogDriver_test.h"
#include "foundation/uFiles.h"
#include "framework/Application.h"
#include "shell/BatchRenameDialog.h"
#include "shell/InspectorForm.h"
#include "shell/MainWindowDriver_test.h"
#include "shell/ScratchSettings_test.h"
#include "shell/ViewerForm.h"
#include "tests/TestSupport.h"
#include "tests/WineDrives.h"
#include "thumbnails/uThumbRecords.h"

namespace fs = std::filesystem;
using mainwindowtest::FindFormOf;
using mainwindowtest::Key;
using mainwindowtest::PopUpAndClose;

namespace {
struct Start {
  Start() {
    StartCommandLine = "Tavishore32.exe";
    testsettings::UseScratchSettings("records_ini");
  }
} start;

// Types a name into the in-place edit that has the focus and ends it with Enter.
bool TypeInPlace(const wchar_t* name) {
  HWND edit = GetFocus();
  wchar_t cls[16] = {};
  GetClassNameW(edit, cls, 16);
  if (lstrcmpiW(cls, L"Edit") != 0) return false;
  SetWindowTextW(edit, name);
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  return true;
}

// Answers the shell's question before a folder goes, whatever its wording.
BOOL CALLBACK PressYes(HWND h, LPARAM done) {
  HWND yes = IsWindowVisible(h) ? dialogtest::FindChild(h, L"Button", "&Yes") : nullptr;
  if (!yes) return TRUE;
  PostMessageW(yes, BM_CLICK, 0, 0);
  *reinterpret_cast<bool*>(done) = true;
  return FALSE;
}

bool AnswerYes() {
  bool done = false;
  EnumThreadWindows(GetCurrentThreadId(), &PressYes, reinterpret_cast<LPARAM>(&done));
  return done;
}

// A main window whose folder changes wait for the thumbnail pass.
struct Window : mainwindowtest::Window {
  explicit Window(const fs::path& folder) : mainwindowtest::Window(folder) { Open(folder); }
  // Shows a folder and waits until its thumbnail pass is over.
  void Open(const fs::path& folder) {
    Dirs().SetDirectory(folder.string());
    dialogtest::PumpUntil(
        [&] { return form->ThumbView && form->ThumbView->Folder == folder.string(); });
    Idle();
  }
  void Idle() {
    dialogtest::Pump();
    dialogtest::PumpUntil([&] { return form->ThumbState() == 0; });
  }
  // The folder list's item of a sub-folder of the shown folder becomes the current item.
  void SelectSubFolder(const fs::path& sub) {
    for (int i = Dirs().CurrentRow() + 1; i < Dirs().Count(); ++i)
      if (RemoveBackslash(Dirs().GetItemPath(i)) == sub.string()) Dirs().SetItemIndex(i);
    Dirs().SetFocus();
  }
};

// A folder with two pictures of the user's (writable, unlike the test data).
fs::path Pictures(const fs::path& dir) {
  fs::create_directories(dir);
  fs::copy_file(testsupport::TestData("gif/flag_fr.gif"), dir / "a.gif");
  fs::copy_file(testsupport::TestData("png/basn2c08.png"), dir / "b.png");
  for (const auto& e : fs::directory_iterator(dir))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  return dir;
}

tThumbnails& Database() { return *ViewerForm->Thumbnails; }

// The file menu's "Thumbnails" and "Store" items as the menu shows them: "show"/"store" when
// enabled, "-" when not, "+" when checked.
std::string ShowAndStoreState(Window& w) {
  PopUpAndClose([&] { w.form->ShowFilePopup(); });
  const TMenuItem* show = w.form->filePopup->FindItemByTag(12);
  const TMenuItem* store = w.form->filePopup->FindItemByTag(13);
  return std::string(show->Enabled ? "show" : "-") + (show->Checked ? "+" : "") + " " +
         (store->Enabled ? "store" : "-") + (store->Checked ? "+" : "");
}

// The bare names of the active records in a folder (not below it), sorted.
std::vector<std::string> ActiveIn(const fs::path& folder) {
  std::vector<std::string> names;
  Database().ForEachRecord([&](uint32_t, const TThumbnailRecord& r) {
    const std::string path = RecordPathText(r);
    if (r.Status == 'A' && RemoveBackslash(ExtractFilePath(path)) == folder.string())
      names.push_back(ExtractFileName(path));
  });
  std::sort(names.begin(), names.end());
  return names;
}

using Names = std::vector<std::string>;
}  // namespace

// Every road that renames a file: the record moves to the new name, the list still shows the
// thumbnail after the re-read, and the next pass over the folder decodes nothing.
TEST(ViewerFormRecords, ARenamedFileKeepsItsThumbnail) {
  struct Road {
    const char* name;
    std::function<void(Window&)> rename;
    Names after;
  } roads[] = {
      {"in place (F2)",
       [](Window& w) {
         w.Select("a.gif");
         dialogtest::TDriver type;
         type.Then([] { return TypeInPlace(L"z.gif"); });
         type.Start();
         Key(&w.Files(), VK_F2);
         EXPECT_TRUE(type.Finished());
       },
       {"b.png", "z.gif"}},
      {"in the inspector",
       [](Window& w) {
         w.form->btnInspect->Click();
         dialogtest::Pump();
         TInspectorForm* inspector = FindFormOf<TInspectorForm>();
         ASSERT_NE(inspector, nullptr);
         dialogtest::PumpUntil([&] { return !inspector->Busy; });
         inspector->ListBox->SetItemIndex(0);
         ASSERT_EQ(inspector->ListBox->String(0), "a.gif");
         inspector->StartRename();
         inspector->Edit1->SetText("z.gif");
         Key(inspector->Edit1, VK_RETURN);
         EXPECT_EQ(inspector->ListBox->String(0), "z.gif");
         inspector->Close();
         dialogtest::Pump();
       },
       {"b.png", "z.gif"}},
      {"by batch rename",
       [](Window& w) {
         w.Files().SetTag(w.Files().IndexOfName("a.gif"), 1);
         w.Files().SetTag(w.Files().IndexOfName("b.png"), 1);
         w.Select("a.gif");
         // The menu checks "All tagged" by itself: the current file is one of two tagged.
         PopUpAndClose([&] { w.form->ShowFilePopup(); });
         ASSERT_TRUE(w.form->filePopup->FindItemByTag(8)->Checked);
         // A common base: every name becomes "z" with its own extension.
         dialogtest::TDriver ok;
         ok.Then([] {
           auto* dlg = FindFormOf<TdlgBatchRename>();
           if (!dlg || !dlg->Visible()) return false;
           dlg->SetPage(1);
           dlg->edBase->SetText("z");
           return dialogtest::PressButton("Batch Rename", "OK");
         });
         ok.Start();
         w.Choose(w.form->filePopup, 11);
         EXPECT_TRUE(ok.Finished());
       },
       {"z.gif", "z.png"}},
  };
  int n = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const fs::path dir = Pictures(testsupport::ScratchDir("rec_file") / std::to_string(n++));
    Window w(dir);
    ASSERT_EQ(w.Files().ThumbnailCount(), 2);
    ASSERT_EQ(ActiveIn(dir), (Names{"a.gif", "b.png"}));
    const uint32_t records = Database().RecordCount();
    road.rename(w);
    w.Idle();
    EXPECT_EQ(ActiveIn(dir), road.after);
    for (const std::string& name : road.after) {
      EXPECT_TRUE(fs::exists(dir / name)) << name;
      const int i = w.Files().IndexOfName(name);
      ASSERT_GE(i, 0) << name;
      w.Files().RedrawItem(i);
      dialogtest::PumpUntil([&] { return w.Files().Entry(i)->ThumbIndex != -1; });
      EXPECT_NE(w.Files().Entry(i)->ThumbIndex, -1) << name << " shows its thumbnail";
    }
    // The next pass finds every picture known: no new record, none purged as vanished.
    w.form->Post(WM_FOLDER_CHANGED);
    w.Idle();
    EXPECT_EQ(Database().RecordCount(), records);
    EXPECT_EQ(ActiveIn(dir), road.after);
  }
}

// A folder renamed from the folder menu takes its records along, below it too.
TEST(ViewerFormRecords, ARenamedFolderTakesItsRecords) {
  const fs::path root = testsupport::ScratchDir("rec_folder_ren");
  const fs::path holiday = Pictures(root / "holiday");
  const fs::path nested = Pictures(holiday / "day one");
  Window w(nested);
  w.Open(holiday);
  ASSERT_EQ(ActiveIn(holiday), (Names{"a.gif", "b.png"}));
  ASSERT_EQ(ActiveIn(nested), (Names{"a.gif", "b.png"}));
  const uint32_t active = Database().ActiveCount();
  w.Open(root);
  w.SelectSubFolder(holiday);
  dialogtest::TDriver type;
  type.Then([] { return TypeInPlace(L"summer"); });
  type.Start();
  Key(&w.Dirs(), VK_F2);
  EXPECT_TRUE(type.Finished());
  w.Idle();
  ASSERT_TRUE(fs::exists(root / "summer"));
  EXPECT_EQ(ActiveIn(holiday), Names{});
  EXPECT_EQ(ActiveIn(nested), Names{});
  EXPECT_EQ(ActiveIn(root / "summer"), (Names{"a.gif", "b.png"}));
  EXPECT_EQ(ActiveIn(root / "summer" / "day one"), (Names{"a.gif", "b.png"}));
  EXPECT_EQ(Database().ActiveCount(), active);
  // The renamed folder's pictures are known there: a visit decodes nothing.
  const uint32_t records = Database().RecordCount();
  w.Open(root / "summer");
  EXPECT_EQ(w.Files().ThumbnailCount(), 2);
  EXPECT_EQ(Database().RecordCount(), records);
}

// F2 renames any folder below the drive root, not only those below the shown one: the shown
// folder's own item and an ancestor of it, the list then showing the same place under the new
// name and the records following.
TEST(ViewerFormRecords, F2RenamesTheShownFolderAndItsAncestors) {
  const fs::path root = testsupport::ScratchDir("rec_folder_up");
  const fs::path day = Pictures(root / "trip" / "day");
  Window w(day);
  const auto select = [&](const fs::path& folder) {
    for (int i = 0; i < w.Dirs().Count(); ++i)
      if (RemoveBackslash(w.Dirs().GetItemPath(i)) == folder.string()) w.Dirs().SetItemIndex(i);
    w.Dirs().SetFocus();
    return RemoveBackslash(w.Dirs().GetItemPath(w.Dirs().ItemIndex())) == folder.string();
  };
  struct Case {
    fs::path item;
    const wchar_t* newName;
    fs::path shownAfter;
  } cases[] = {
      {root / "trip" / "day", L"day two", root / "trip" / "day two"},     // the shown folder
      {root / "trip", L"journey", root / "journey" / "day two"},         // its parent
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.string());
    ASSERT_TRUE(select(c.item));
    dialogtest::TDriver type;
    type.Then([&] { return TypeInPlace(c.newName); });
    type.Start();
    Key(&w.Dirs(), VK_F2);
    EXPECT_TRUE(type.Finished() && !type.TimedOut());
    w.Idle();
    EXPECT_FALSE(fs::exists(c.item));
    EXPECT_TRUE(fs::exists(c.shownAfter / "a.gif"));
    EXPECT_EQ(w.Dirs().Directory(), c.shownAfter.string());
    EXPECT_EQ(w.Files().Count(), 2);
    EXPECT_EQ(ActiveIn(c.shownAfter), (Names{"a.gif", "b.png"}));
  }
  // The drive root is never renamed.
  ASSERT_TRUE(select(root.root_path()));
  bool edited = false;
  dialogtest::TDriver escape;
  escape.Then([&] {
    wchar_t cls[16] = {};
    GetClassNameW(GetFocus(), cls, 16);
    if (lstrcmpiW(cls, L"Edit") == 0) {
      edited = true;
      PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    }
    return false;
  });
  escape.Start();
  Key(&w.Dirs(), VK_F2);
  dialogtest::Pump();
  EXPECT_FALSE(edited);
  EXPECT_EQ(w.Dirs().Directory(), (root / "journey" / "day two").string());
}

// A folder recycled or deleted from the folder menu leaves no active record, and the status bar
// shows the database's new counts.
TEST(ViewerFormRecords, AFolderThatGoesLeavesNoActiveRecord) {
  for (const int tag : {3, 2}) {
    SCOPED_TRACE(tag == 2 ? "recycle" : "delete");
    const fs::path root = testsupport::ScratchDir("rec_folder_del" + std::to_string(tag));
    const fs::path gone = Pictures(root / "gone");
    const fs::path nested = Pictures(gone / "inner");
    const fs::path kept = Pictures(root / "kept");
    Window w(nested);
    w.Open(gone);
    w.Open(kept);
    w.Open(root);
    const uint32_t active = Database().ActiveCount();
    w.SelectSubFolder(gone);
    PopUpAndClose([&] { w.form->ShowFolderPopup(); });
    dialogtest::TDriver yes;
    yes.Then(AnswerYes);
    yes.Start();
    w.Choose(w.form->dirPopup, tag);
    w.Idle();
    ASSERT_FALSE(fs::exists(gone));
    EXPECT_EQ(ActiveIn(gone), Names{});
    EXPECT_EQ(ActiveIn(nested), Names{});
    EXPECT_EQ(ActiveIn(kept), (Names{"a.gif", "b.png"}));
    EXPECT_EQ(Database().ActiveCount(), active - 4);
    EXPECT_EQ(w.form->StatusBar1->PanelText(3), std::to_string(active - 4) + " active (" +
                                                    std::to_string(Database().RecordCount()) +
                                                    " total)");
  }
}


// A removable disk or a CD-ROM (a drive of that kind as Wine makes it, with a volume label): its
// folder gets no thumbnails of its own accord, "Thumbnails" makes them as temporary records,
// "Store" catalogues them for good under the disk's label; the next time the disk is shown its
// records are known by that label. A folder on a fixed drive gets its thumbnails at once.
TEST(ViewerFormRecords, ARemovableDiskIsCataloguedUnderItsLabel) {
  struct tCase {
    UINT type;
    const char* label;
    const char* folder;  // a folder of each disk's own, so one row's records are not the next's
  };
  for (const tCase& c : {tCase{DRIVE_REMOVABLE, "TRIPS", "pics"},
                         tCase{DRIVE_CDROM, "PHOTOCD", "album"}}) {
    SCOPED_TRACE(c.label);
    testsupport::tWineDrive disk('R', c.type, c.label);
    ASSERT_TRUE(disk.Ok()) << "Wine did not make drive R: of this type";
    Pictures(disk.UnixRoot() / c.folder);
    const fs::path folder(std::string("R:\\") + c.folder);
    auto records = [&](char status) {
      std::vector<TThumbnailRecord> found;
      Database().ForEachRecord([&](uint32_t, const TThumbnailRecord& r) {
        const std::string path = RecordPathText(r);
        if (r.Status == status && RemoveBackslash(ExtractFilePath(path)) == folder.string())
          found.push_back(r);
      });
      return found;
    };
    {
      Window w(folder);
      ASSERT_NE(w.form->ThumbView, nullptr);
      EXPECT_EQ(w.form->ThumbView->Volume, -1);
      EXPECT_EQ(w.form->ThumbView->Status, 'p');
      EXPECT_TRUE(records('p').empty() && records('A').empty());
      EXPECT_EQ(ShowAndStoreState(w), "show -");
      w.Choose(w.form->filePopup, 12);
      w.Idle();
      EXPECT_EQ(records('p').size(), 2u);
      EXPECT_EQ(w.Files().ThumbnailCount(), 2);
      EXPECT_EQ(ShowAndStoreState(w), "-+ store");
      w.Choose(w.form->filePopup, 13);
      const int number = Database().VolumeNumberOf(c.label);
      EXPECT_GT(number, 0);
      const auto stored = records('A');
      ASSERT_EQ(stored.size(), 2u);
      for (const TThumbnailRecord& r : stored) EXPECT_EQ(static_cast<int>(r.Volume), number);
      EXPECT_EQ(ShowAndStoreState(w), "-+ -+");
    }
    Window w(folder);  // the disk again: known by its label, its records shown at once
    EXPECT_EQ(w.form->ThumbView->Volume, Database().VolumeNumberOf(c.label));
    EXPECT_EQ(w.form->ThumbView->Status, 'A');
    EXPECT_EQ(w.Files().ThumbnailCount(), 2);
  }
  const fs::path fixed = Pictures(testsupport::ScratchDir("records_fixed") / "pics");
  Window w(fixed);
  EXPECT_EQ(w.form->ThumbView->Volume, 0);
  EXPECT_EQ(w.Files().ThumbnailCount(), 2);
  EXPECT_EQ(ShowAndStoreState(w), "-+ -+");
}

namespace {
// Each picture's description in the thumbnail view as the list would draw it ("" for none).
std::vector<std::string> Descriptions(Window& w) {
  TOrvex_FileList& list = w.Files();
  list.Repaint();  // the entries find their thumbnails while they are drawn
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) {
    const TSrchRec* e = list.Entry(i);
    if (!e || e->Kind() != '3') continue;
    const int k = e->ThumbIndex;
    out.push_back(e->Name + ": " +
                  (k >= 0 && list.ThumbCaptions && k < int(list.ThumbCaptions->size())
                       ? (*list.ThumbCaptions)[size_t(k)]
                       : std::string()));
  }
  return out;
}

// Two folders of the user's: "pics" holds a JPEG beside the two pictures, "other" only those.
struct ThumbnailFolders {
  fs::path pics, other;
  explicit ThumbnailFolders(const std::string& name) {
    const fs::path root = testsupport::ScratchDir(name);
    pics = Pictures(root / "pics");
    fs::copy_file(testsupport::TestData("jpeg/video-001.jpeg"), pics / "c.jpeg");
    fs::permissions(pics / "c.jpeg", fs::perms::owner_write, fs::perm_options::add);
    other = Pictures(root / "other");
  }
};

// A main window at a folder, wide enough for the descriptions, its list showing thumbnails.
struct ThumbnailWindow : Window {
  explicit ThumbnailWindow(const fs::path& folder) : Window(folder) {
    form->SetBounds(0, 0, 1000, 700);
    form->ToggleThumbnailDisplay();
  }
  // F5 after a file came into the folder: the refresh is known to have run when it is listed.
  void RefreshWithNewFile(const fs::path& file) {
    const int before = Files().Count();
    testsupport::WriteFile(file, {'d'});
    Key(form, VK_F5);
    dialogtest::PumpUntil([&] { return Files().Count() == before + 1; });
    Idle();
  }
};
}  // namespace

// The thumbnail view's descriptions stay with their pictures after F5 and after leaving the
// folder and coming back.
TEST(ViewerFormRecords, ThumbnailDescriptionsStayAfterARefreshAndAReturn) {
  const ThumbnailFolders folders("rec_captions");
  const fs::path &pics = folders.pics, &other = folders.other;
  ThumbnailWindow w(other);
  w.Open(pics);
  const std::vector<std::string> first = Descriptions(w);
  ASSERT_EQ(first.size(), 3u);
  for (const std::string& d : first) EXPECT_NE(d.find(" x "), std::string::npos) << d;
  dialogtest::Screenshot(w.form->Handle(), "main-thumbs-first");
  // F5 sees a file that came meanwhile, and keeps what was there.
  w.RefreshWithNewFile(pics / "d.txt");
  ASSERT_EQ(w.Files().Count(), 4);
  std::vector<std::string> now = first;
  now.push_back("d.txt: ");  // no picture, no description
  EXPECT_EQ(Descriptions(w), now) << "after F5";
  dialogtest::Screenshot(w.form->Handle(), "main-thumbs-f5");
  w.Open(other);
  w.Open(pics);
  EXPECT_EQ(Descriptions(w), now) << "after a return";
  dialogtest::Screenshot(w.form->Handle(), "main-thumbs-return");
}

namespace {
// Pixels of row i's description area (right of its thumbnail, below its name line) that differ
// from the row's own background, read from what the list shows now: nothing is redrawn first.
int DescriptionInk(TOrvex_FileList& list, int i) {
  HWND h = list.Handle();
  RECT row{}, client{};
  if (SendMessageW(h, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row)) ==
      LB_ERR)
    return -1;
  GetClientRect(h, &client);
  if (row.top < 0 || row.bottom > client.bottom) return -1;  // not wholly in view
  HDC dc = GetDC(h);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  SIZE x{};
  GetTextExtentPoint32W(dc, L"X", 1, &x);
  if (old) SelectObject(dc, old);
  const RECT area{row.left + list.zThumb + 4, row.top + x.cy, row.right - 3, row.bottom - 3};
  const COLORREF back = GetPixel(dc, area.right - 1, area.bottom - 1);
  int ink = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int px = area.left; px < area.right; ++px) ink += GetPixel(dc, px, y) != back;
  ReleaseDC(h, dc);
  return ink;
}

// The rows in view, each with "drawn" or "none" as the user sees its description now.
std::vector<std::string> DrawnDescriptions(Window& w) {
  std::vector<std::string> out;
  for (int i = 0; i < w.Files().Count(); ++i) {
    const int ink = DescriptionInk(w.Files(), i);
    if (ink >= 0) out.push_back(w.Files().GetItemName(i) + (ink > 0 ? ": drawn" : ": none"));
  }
  return out;
}

// The window as the screen shows it, without asking it to draw first.
void ShotAsShown(HWND window, const std::string& name) {
  const char* dir = std::getenv("TAVIS_SCREENSHOT_DIR");
  if (dir && *dir) dialogtest::SaveScreenPicture(window, std::string(dir) + "\\" + name + ".bmp");
}
}  // namespace

// What the user sees: each picture's description is drawn beside its thumbnail once the pass is
// over, when the thumbnails are made, after F5 and after a return to the folder; a file without
// a thumbnail shows none. Nothing is redrawn to look: a row drawn before its description was
// known keeps showing none.
TEST(ViewerFormRecords, ThumbnailDescriptionsAreDrawnAfterARefreshAndAReturn) {
  const ThumbnailFolders folders("rec_drawn_captions");
  const fs::path &pics = folders.pics, &other = folders.other;
  ThumbnailWindow w(other);
  std::vector<std::string> shown = {"a.gif: drawn", "b.png: drawn", "c.jpeg: drawn"};
  auto drawn = [&] { return DrawnDescriptions(w) == shown; };

  w.Open(pics);
  EXPECT_TRUE(dialogtest::PumpUntil(drawn)) << testing::PrintToString(DrawnDescriptions(w));
  ShotAsShown(w.form->Handle(), "main-thumbs-drawn-first");

  w.RefreshWithNewFile(pics / "d.txt");
  shown.push_back("d.txt: none");
  EXPECT_TRUE(dialogtest::PumpUntil(drawn))
      << "after F5: " << testing::PrintToString(DrawnDescriptions(w));
  ShotAsShown(w.form->Handle(), "main-thumbs-drawn-f5");

  w.Open(other);
  w.Open(pics);
  EXPECT_TRUE(dialogtest::PumpUntil(drawn))
      << "after a return: " << testing::PrintToString(DrawnDescriptions(w));
  ShotAsShown(w.form->Handle(), "main-thumbs-drawn-return");
}

// A picture overwritten by a file that is no picture loses its thumbnail and its description,
// and never takes another picture's: after F5, after F5 again (when the records of the folder
// are fewer than before) and after the list is read again for another mask.
TEST(ViewerFormRecords, APictureReplacedByANonPictureShowsNoDescription) {
  const ThumbnailFolders folders("rec_replaced");
  ThumbnailWindow w(folders.other);
  w.Open(folders.pics);
  const std::vector<std::string> first = Descriptions(w);
  ASSERT_EQ(first.size(), 3u);
  const fs::path a = folders.pics / "a.gif";
  testsupport::WriteFile(a, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
  fs::last_write_time(a, fs::last_write_time(a) - std::chrono::hours(1));
  const std::vector<std::string> now = {"a.gif: ", first[1], first[2]};
  auto gone = [&] {
    return w.form->ThumbState() == 0 && !w.Files().HasThumbnail(w.Files().IndexOfName("a.gif"));
  };
  for (const char* step : {"after F5", "after F5 again"}) {
    Key(w.form, VK_F5);
    dialogtest::PumpUntil(gone);
    w.Idle();
    EXPECT_EQ(Descriptions(w), now) << step;
  }
  w.form->SetFileMask("*.gif;*.png;*.jpeg");
  w.Idle();
  EXPECT_EQ(Descriptions(w), now) << "read again for a mask";
  dialogtest::Screenshot(w.form->Handle(), "main-thumbs-replaced");
}
