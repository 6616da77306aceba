// Entries of a zip archive opened from the zip window, edited and saved as a user does: with
// the real mouse and keys, through the main window's road to the viewers. Copies of entries go
// when the program ends, so a save of one lands in the archive's folder, and no entry viewed
// replaces the copy of another.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

#include "foundation/DialogDriver_test.h"
#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/ListView.h"
#include "framework/RichEdit.h"
#include "framework/StatusBar.h"
#include "framework/Text.h"
#include "shell/MainWindowDriver_test.h"
#include "shell/ScratchSettings_test.h"
#include "shell/ViewerForm.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "tests/UnixTools.h"
#include "viewers/picture/PictureWindow.h"
#include "viewers/picture/SaveDialog.h"
#include "viewers/picture/uSaveOptions.h"
#include "viewers/text/TextWindow.h"
#include "viewers/zip/ZipForm.h"
#include "viewers/zip/uZipCopies.h"
#include "viewers/zip/uZipRows.h"

namespace fs = std::filesystem;
using testsupport::LeftStep;
using testsupport::MoveStep;
using testsupport::WaitStep;

namespace {

struct Start {
  Start() {
    StartCommandLine = "Tavishore32.exe";
    testsettings::UseScratchSettings("zipsave_ini");
  }
} start;

// Python writes the archive (deflated) and the bytes each text must hold once a letter is typed
// at its start: the copy of b's text has its lines ended by LF alone, and keeps them so.
constexpr char kMakeArchive[] = R"(import os, sys, zipfile
folder, picture, done = sys.argv[1:]
texts = {"a/readme.txt": b"text of a\r\nsecond line\r\n", "b/readme.txt": b"text of b\nunix line\n"}
with zipfile.ZipFile(os.path.join(folder, "docs.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in texts.items():
        z.writestr(name, data)
    z.write(picture, "pics/flag.gif")
for name, data in texts.items():
    open(os.path.join(folder, name[0] + ".want"), "wb").write(b"x" + data)
open(done + ".tmp", "w").write("made")
os.replace(done + ".tmp", done)
)";

// The program's folder of copies goes with the test, also when it fails; so does the process's
// current folder, which the browser leaves in the scratch folder.
struct tViewFolderGone {
  fs::path current = fs::current_path();
  ~tViewFolderGone() {
    std::error_code ec;
    fs::current_path(current, ec);
    const fs::path folder(Utf8ToWide(
        RemoveBackslash(ZipViewFolder(Platform().TempFolder(), Platform().ProcessId()))));
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
    ForgetZipCopies();
  }
};

template <class T>
int CountForms() {
  int n = 0;
  for (TForm* f : Screen.Forms) n += dynamic_cast<T*>(f) != nullptr;
  return n;
}

template <class T>
T* NewestForm() {
  for (auto it = Screen.Forms.rbegin(); it != Screen.Forms.rend(); ++it)
    if (auto* f = dynamic_cast<T*>(*it)) return f;
  return nullptr;
}

dialogtest::TDriver::Step Once(std::function<void()> act) {
  return [act] {
    act();
    return true;
  };
}

void RunSteps(dialogtest::TDriver& d) {
  d.Start();
  d.WaitFinished();
  dialogtest::Pump();
  EXPECT_FALSE(d.TimedOut());
}

void Click(dialogtest::TDriver& d, std::function<POINT()> where) {
  d.Then(MoveStep(std::move(where))).Then(LeftStep(true)).Then(LeftStep(false));
}

struct tTextSearch {
  std::string text;
  bool found = false;
};

BOOL CALLBACK ChildShows(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<tTextSearch*>(p);
  if (dialogtest::WindowText(h).find(s->text) != std::string::npos) s->found = true;
  return !s->found;
}

struct tDialogSearch {
  std::string text;
  HWND found = nullptr;
};

BOOL CALLBACK DialogShows(HWND h, LPARAM p) {
  auto* s = reinterpret_cast<tDialogSearch*>(p);
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  if (!IsWindowVisible(h) || lstrcmpW(cls, L"#32770") != 0) return TRUE;
  tTextSearch child{s->text};
  EnumChildWindows(h, &ChildShows, reinterpret_cast<LPARAM>(&child));
  if (child.found) s->found = h;
  return s->found == nullptr;
}

// A visible dialog of the system's (a file dialog, a message box) with a control that shows the
// text; null when none does.
HWND SystemDialogShowing(const std::string& text) {
  tDialogSearch s{text};
  EnumThreadWindows(GetCurrentThreadId(), &DialogShows, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The system's dialog that saves a file.
HWND SaveFileDialog() { return SystemDialogShowing("Save"); }

// Double-clicks the row of the zip window with the real mouse; done when a new viewer shows.
void OpenRow(TZipForm* zip, int row, const std::function<bool()>& shown) {
  SetForegroundWindow(zip->Handle());
  dialogtest::TDriver d;
  d.Then(MoveStep([zip, row] {
     const RECT r = zip->List->ItemRect(row);
     return zip->List->ClientToScreen({r.left + 20, (r.top + r.bottom) / 2});
   }))
      .Then(Once([] { testsupport::MouseDoubleClick(); }))
      .Then(WaitStep(shown));
  RunSteps(d);
}

// Edit, a letter typed at the start of the text, and Save, with the real mouse and keys; the
// steps go on until the save dialog shows.
void EditAndClickSave(dialogtest::TDriver& d, TTextWindow* w) {
  Click(d, [w] { return testsupport::CentreOf(w->btnEdit->Handle()); });
  d.Then(WaitStep([w] { return w->Editing() && GetFocus() == w->Memo->Handle(); }))
      .Then(Once([] {
        testsupport::KeyStrokeWith(VK_CONTROL, VK_HOME);
        testsupport::KeyStroke('X');
      }))
      .Then(WaitStep([w] { return w->Memo->Modified(); }));
  Click(d, [w] { return testsupport::CentreOf(w->btnSave->Handle()); });
  d.Then(WaitStep([] { return SaveFileDialog() != nullptr; }));
}

// The picture of a window, first fitted to the screen: the screen copy holds only what is on it.
void Shoot(TForm* form, const std::string& name) {
  form->SetBounds(20, 20, form->Width(), 300);
  dialogtest::Pump();
  dialogtest::Screenshot(form->Handle(), name);
}

std::string Bytes(const fs::path& p) {
  const std::vector<uint8_t> b = testsupport::ReadFile(p);
  return std::string(b.begin(), b.end());
}
std::string Bytes(const std::string& path) { return Bytes(fs::path(Utf8ToWide(path))); }

}  // namespace

// A zip holds a/readme.txt, b/readme.txt and a picture. Each text opened from the zip window is
// edited and saved: the save asks for a name in the archive's folder (the second one's proposed
// name is taken by then: the question before replacing it is answered No, and another name
// typed); the window shows the saved file and says where it is. The picture saved from its
// window lands in the archive's folder too. Each entry's copy is its own, and nothing is saved
// into the folder of copies.
TEST(ZipEntrySaves, GoIntoTheArchivesFolderAndNoEntryReplacesAnothersCopy) {
  tViewFolderGone gone;
  const fs::path dir = testsupport::ScratchDir("zipsave");
  fs::copy_file(testsupport::TestData("gif/flag_fr.gif"), dir / "source.gif");
  ASSERT_FALSE(testsupport::UnixFileName(dir).empty()) << "Python makes the archive";
  testsupport::WriteFile(dir / "make.py", {kMakeArchive, kMakeArchive + sizeof kMakeArchive - 1});
  ASSERT_EQ(
      testsupport::RunUnixForResult(
          "/usr/bin/python3",
          {testsupport::UnixFileName(dir / "make.py"), testsupport::UnixFileName(dir),
           testsupport::UnixFileName(dir / "source.gif"), testsupport::UnixFileName(dir) + "/done"},
          dir / "done"),
      "made");
  const std::string archiveBytes = Bytes(dir / "docs.zip");
  const std::string viewFolder = ZipViewFolder(Platform().TempFolder(), Platform().ProcessId());

  mainwindowtest::Window main(dir);
  ASSERT_TRUE(main.form->OpenFileByType((dir / "docs.zip").string()));
  TZipForm* zip = NewestForm<TZipForm>();
  ASSERT_NE(zip, nullptr);
  ASSERT_EQ(zip->List->Count(), 3);

  // a/readme.txt: the name proposed, in the archive's folder, is taken with Enter.
  OpenRow(zip, 0, [] { return CountForms<TTextWindow>() == 1; });
  TTextWindow* a = NewestForm<TTextWindow>();
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(dialogtest::PumpUntil([a] { return a->Memo->TextLength() > 0 && !a->Working(); }));
  SetForegroundWindow(a->Handle());
  dialogtest::TDriver saveA;
  EditAndClickSave(saveA, a);
  saveA.Then(Once([] { dialogtest::Screenshot(SaveFileDialog(), "zip-entry-save-dialog"); }))
      .Then(Once([] { testsupport::KeyStroke(VK_RETURN); }))
      .Then(WaitStep([a] { return !a->Memo->Modified(); }));
  RunSteps(saveA);
  EXPECT_EQ(Bytes(dir / "readme.txt"), Bytes(dir / "a.want"));
  EXPECT_EQ(a->StatusBar1->PanelText(2), "Saved as " + (dir / "readme.txt").string());
  Shoot(a, "zip-entry-text-saved");

  // b/readme.txt, while a's window is still open: a copy of its own.
  OpenRow(zip, 1, [] { return CountForms<TTextWindow>() == 2; });
  TTextWindow* b = NewestForm<TTextWindow>();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(dialogtest::PumpUntil([b] { return b->Memo->TextLength() > 0 && !b->Working(); }));
  EXPECT_EQ(Bytes(viewFolder + "docs.zip\\a\\readme.txt"), Bytes(dir / "a.want").substr(1));
  EXPECT_EQ(Bytes(viewFolder + "docs.zip\\b\\readme.txt"), Bytes(dir / "b.want").substr(1));
  SetForegroundWindow(b->Handle());
  dialogtest::TDriver saveB;
  EditAndClickSave(saveB, b);
  // readme.txt is a's now: the dialog asks before replacing it; No, and another name.
  saveB.Then(Once([] { testsupport::KeyStroke(VK_RETURN); })).Then(WaitStep([] {
    return SystemDialogShowing("already exists") != nullptr;
  }));
  Click(saveB, [] {
    return testsupport::CentreOf(
        dialogtest::FindChild(SystemDialogShowing("already exists"), L"Button", "&No"));
  });
  saveB.Then(WaitStep([] { return SystemDialogShowing("already exists") == nullptr; }))
      .Then(Once([] {
        for (int i = 0; i < 20; ++i) testsupport::KeyStroke(VK_BACK);
        for (const char c : std::string("SECOND")) testsupport::KeyStroke(static_cast<WORD>(c));
        testsupport::KeyStroke(VK_OEM_PERIOD);
        for (const char c : std::string("TXT")) testsupport::KeyStroke(static_cast<WORD>(c));
      }))
      .Then(WaitStep([] { return dialogtest::WindowText(GetFocus()) == "second.txt"; }))
      .Then(Once([] { testsupport::KeyStroke(VK_RETURN); }))
      .Then(WaitStep([b] { return !b->Memo->Modified(); }));
  RunSteps(saveB);
  EXPECT_EQ(Bytes(dir / "second.txt"), Bytes(dir / "b.want"));
  EXPECT_EQ(Bytes(dir / "readme.txt"), Bytes(dir / "a.want"));
  EXPECT_EQ(b->Caption(), "\"Text\" file second.txt");
  EXPECT_EQ(b->StatusBar1->PanelText(2), "Saved as " + (dir / "second.txt").string());
  Shoot(b, "zip-entry-second-text-saved");

  // The picture: Save, the PNG page, OK; its usual name, in the archive's folder.
  OpenRow(zip, 2, [] { return CountForms<TPictureWindow>() == 1; });
  TPictureWindow* p = NewestForm<TPictureWindow>();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(dialogtest::PumpUntil([p] { return p->StatusMode == psDone && p->Painted; }));
  SetForegroundWindow(p->Handle());
  dialogtest::TDriver saveP;
  Click(saveP, [p] { return testsupport::CentreOf(p->SaveButton->Handle()); });
  saveP.Then([] {
    TSaveDialog* dialog = NewestForm<TSaveDialog>();
    if (!dialog || !IsWindowVisible(dialog->Handle())) return false;
    dialog->Tabs->SetTabIndex(sfPNG);
    dialog->Tabs->OnChange(dialog->Tabs);
    return true;
  });
  Click(saveP, [] { return testsupport::CentreOf(NewestForm<TSaveDialog>()->btnOK->Handle()); });
  saveP.Then(
      WaitStep([p] { return NewestForm<TSaveDialog>() == nullptr && !p->LastSave.empty(); }));
  RunSteps(saveP);
  EXPECT_EQ(p->LastSave, (dir / "flag.png").string());
  EXPECT_EQ(Bytes(dir / "flag.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(p->StatusBar->PanelText(0), "Saved as " + (dir / "flag.png").string());
  dialogtest::Screenshot(p->Handle(), "zip-entry-picture-saved");

  // The archive is as it was; the folder of copies holds the three copies only.
  EXPECT_EQ(Bytes(dir / "docs.zip"), archiveBytes);
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(fs::path(Utf8ToWide(viewFolder))))
    files += e.is_regular_file();
  EXPECT_EQ(files, 3);
  for (TForm* f : std::vector<TForm*>(Screen.Forms.begin(), Screen.Forms.end()))
    if (f != main.form) f->Close();
  dialogtest::PumpUntil([] {
    return CountForms<TTextWindow>() + CountForms<TPictureWindow>() + CountForms<TZipForm>() == 0;
  });
}
