// The inspector over a folder of pictures under the real window system: the pictures decoded
// into the window as they are chosen, the click setting, rows, and deleting to the last item,
// which closes the window and has the main window rescan its folder.
#include "shell/InspectorForm.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>

#include "foundation/DialogDriver_test.h"
#include "framework/Application.h"
#include "framework/Bitmap.h"
#include "framework/HintWindow.h"
#include "framework/TrackBar.h"
#include "imaging/uGraphic.h"
#include "shell/ScratchSettings_test.h"
#include "shell/ViewerForm.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "viewers/picture/PictureWindow.h"

namespace fs = std::filesystem;

namespace {
struct Formats {
  Formats() {
    RegisterAllFormats();
    StartCommandLine = "Tavishore32.exe";
    testsettings::UseScratchSettings("inspect_ini");
  }
} formats;

fs::path PictureFolder() {
  fs::path dir = testsupport::ScratchDir("inspect");
  fs::copy_file(testsupport::TestData("bmp/pal8.bmp"), dir / "a pal8.bmp");
  fs::copy_file(testsupport::TestData("bmp/bit16_565.bmp"), dir / "b 565.bmp");
  fs::copy_file(testsupport::TestData("bmp/pal4.bmp"), dir / "c pal4.bmp");
  // The test data is read-only; the copies are the user's own pictures.
  for (const auto& e : fs::directory_iterator(dir))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  return dir;
}

bool Alive(HWND h) { return IsWindow(h) != 0; }

// The main window the inspector belongs to, showing the folder.
TViewerForm* MainWindowAt(const fs::path& dir) {
  auto* main = new TViewerForm(nullptr);
  main->FinishCreate();
  main->Show();
  main->Orvex_DirList1->SetDirectory(dir.string());
  dialogtest::Pump();
  return main;
}

void Click(TWindow* w, int x, int y, bool dbl = false) {
  w->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  w->Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  if (dbl) {
    w->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    w->Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  dialogtest::Pump(4);
}

void ShiftDelete(TWindow* w) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  w->Send(WM_KEYDOWN, VK_DELETE, 1);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  dialogtest::Pump(4);
}
}  // namespace

TEST(Inspector, GoesThroughAFolderAndClosesAfterTheLastDelete) {
  const fs::path dir = PictureFolder();
  TViewerForm* main = MainWindowAt(dir);
  ASSERT_EQ(main->Orvex_FileList1->Count(), 3);

  const std::vector<std::string> names{dir.string() + "\\", "a pal8.bmp", "b 565.bmp",
                                       "c pal4.bmp"};
  TInspectorForm* f = ShowInspector(main, nullptr, {}, &names);
  ASSERT_NE(f, nullptr);
  const HWND handle = f->Handle();
  EXPECT_EQ(f->Caption(), "Inspect " + dir.string());
  EXPECT_EQ(f->HelpContext, 57);
  EXPECT_EQ(f->StatusBar->PanelText(0), "3 pictures");
  // The first picture is shown at once.
  EXPECT_FALSE(f->Busy);
  EXPECT_EQ(f->Shown, 0);
  ASSERT_TRUE(f->Picture);
  EXPECT_FALSE(f->Picture->Empty());
  EXPECT_EQ(f->StatusBar->PanelText(1), "a pal8.bmp");
  EXPECT_EQ(f->PictureHint, "Click to open");
  dialogtest::Pump();
  dialogtest::Screenshot(handle, "inspector");

  // At "Click" a single click shows; at "Double-click" it only selects.
  RECT second = f->ListBox->ItemRect(1);
  Click(f->ListBox, second.left + 5, second.top + 5);
  EXPECT_EQ(f->Shown, 1);
  f->tbClick->SetPosition(0);
  RECT third = f->ListBox->ItemRect(2);
  Click(f->ListBox, third.left + 5, third.top + 5);
  EXPECT_EQ(f->ListBox->ItemIndex(), 2);
  EXPECT_EQ(f->Shown, 1);
  Click(f->ListBox, third.left + 5, third.top + 5, true);
  EXPECT_EQ(f->Shown, 2);

  // "+" adds a row only while the picture keeps 200 pixels.
  const int rows = f->Rows;
  f->SetBounds(5, 5, 500, 320);
  f->LayOut();
  f->AddRow();
  EXPECT_EQ(f->Rows, rows);

  // Deleting every picture: the last delete closes the window; the main window rescans.
  // Deleting for good: the shell asks each time.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(Alive(handle));
    f->ListBox->SetItemIndex(0);
    dialogtest::TDriver yes;
    yes.Then([] { return dialogtest::PressButton("Confirm file deletion", "&Yes"); });
    yes.Start();
    ShiftDelete(f->ListBox);
    EXPECT_TRUE(yes.Finished() && !yes.TimedOut());
  }
  dialogtest::PumpUntil([&] { return !Alive(handle); });
  EXPECT_FALSE(Alive(handle));
  dialogtest::Pump();
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_EQ(main->Orvex_FileList1->Count(), 0);
  delete main;
}

TEST(Inspector, NothingWithoutPictures) {
  const std::vector<std::string> folderOnly{"C:\\"};
  EXPECT_EQ(ShowInspector(nullptr, nullptr, {}, &folderOnly), nullptr);
  EXPECT_EQ(ShowInspector(nullptr, nullptr, {}, nullptr), nullptr);
}

// "Properties" of the selected picture: a read-only box set there reaches the disk and marks the
// folder changed (the owner rescans when the inspector closes); OK without a change marks
// nothing.
TEST(Inspector, PropertiesOfTheSelectedPicture) {
  const fs::path dir = PictureFolder();
  TViewerForm* main = MainWindowAt(dir);
  const std::vector<std::string> names{dir.string() + "\\", "a pal8.bmp", "b 565.bmp"};
  TInspectorForm* f = ShowInspector(main, nullptr, {}, &names);
  ASSERT_NE(f, nullptr);
  f->ListBox->SetItemIndex(1);
  const std::wstring file = (dir / "b 565.bmp").wstring();
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only set" : "nothing changed");
    dialogtest::TDriver driver;
    driver.Then([readOnly] {
      HWND form = dialogtest::FindForm("b 565.bmp properties");
      HWND box = form ? dialogtest::FindChild(form, L"Button", "&Read-only") : nullptr;
      if (!box) return false;
      if (readOnly) SendMessageW(box, BM_CLICK, 0, 0);
      return dialogtest::PressButton("b 565.bmp properties", "OK");
    });
    driver.Start();
    f->Popup->Handle();
    ASSERT_TRUE(f->Popup->DispatchCommand(f->miProperties->Command()));
    dialogtest::Pump();
    EXPECT_TRUE(driver.Finished() && !driver.TimedOut());
    EXPECT_EQ(f->Changed, readOnly);
    EXPECT_EQ((GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY) != 0, readOnly);
  }
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  f->Close();
  dialogtest::Pump();
  delete main;
}

namespace {
int PictureWindows() {
  int n = 0;
  for (TForm* f : Screen.Forms) n += dynamic_cast<TPictureWindow*>(f) != nullptr;
  return n;
}

// The inspector over the folder's first two pictures, in front.
TInspectorForm* InspectorInFront(TViewerForm* main, const fs::path& dir) {
  const std::vector<std::string> names{dir.string() + "\\", "a pal8.bmp", "b 565.bmp"};
  TInspectorForm* f = ShowInspector(main, nullptr, {}, &names);
  if (f) {
    SetForegroundWindow(f->Handle());
    dialogtest::Pump();
  }
  return f;
}

// The text of the controls' hint while it shows, else "".
std::string ShownHint() {
  THintWindow* hint = ControlHintShowing();
  return hint ? hint->Caption() : "";
}
}  // namespace

// With the real mouse: the picture opens in a picture window on a click or a double click as the
// track bar says (a single click at "Double-click" opens nothing), the hints on the picture and
// the strip say so, and the first picture's palette is the window's.
TEST(Inspector, ThePictureOpensOnAClickOrDoubleClickAndTheHintsSaySo) {
  const fs::path dir = PictureFolder();
  TViewerForm* main = MainWindowAt(dir);
  TInspectorForm* f = InspectorInFront(main, dir);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Shown, 0);
  ASSERT_TRUE(f->Picture);
  EXPECT_NE(f->Picture->Palette(), nullptr);
  EXPECT_EQ(f->Send(WM_QUERYNEWPALETTE), TRUE) << "the window answers with its picture's palette";

  const int pause = Application.HintPause;
  Application.HintPause = 300;
  struct Case {
    int track;
    bool dbl;
    int opened;
    const char *pictureHint, *listHint;
  } cases[] = {{1, false, 1, "Click to open", "Click to display"},
               {0, false, 0, "Double-click to open", "Double-click to display"},
               {0, true, 1, "Double-click to open", "Double-click to display"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.track) + (c.dbl ? " double" : " single"));
    f->tbClick->SetPosition(c.track);
    f->tbClick->OnChange(f->tbClick);
    const int before = PictureWindows();
    // Hints: onto the strip, then onto the picture.
    std::string listHint, pictureHint;
    dialogtest::TDriver d;
    d.Then(testsupport::MoveStep(testsupport::CentreOf(f->ListBox->Handle())))
        .Then(testsupport::WaitStep([&] { return !(listHint = ShownHint()).empty(); }))
        .Then(testsupport::MoveStep(testsupport::CentreOf(f->PaintBox->Handle())))
        .Then(testsupport::WaitStep([&] { return (pictureHint = ShownHint()) == c.pictureHint; }))
        .Then([&] {
          dialogtest::ScreenshotWithCursor("inspector-hint-" + std::to_string(c.track));
          return true;
        })
        .Then([&] {
          if (c.dbl) {
            testsupport::MouseDoubleClick();
          } else {
            testsupport::MouseClick();
          }
          return true;
        })
        .Then(testsupport::WaitStep([&] { return PictureWindows() > before; }, c.opened ? 250 : 25));
    d.Start();
    d.WaitFinished();
    dialogtest::Pump();
    EXPECT_FALSE(d.TimedOut());
    EXPECT_EQ(listHint, c.listHint);
    EXPECT_EQ(pictureHint, c.pictureHint);
    EXPECT_EQ(PictureWindows() - before, c.opened);
    // The picture window goes again, so that it covers nothing of the inspector.
    for (TForm* w : std::vector<TForm*>(Screen.Forms.begin(), Screen.Forms.end()))
      if (dynamic_cast<TPictureWindow*>(w)) w->Close();
    dialogtest::PumpUntil([] { return PictureWindows() == 0; });
    SetForegroundWindow(f->Handle());
    dialogtest::Pump();
  }
  Application.HintPause = pause;
  testsupport::MouseTo(POINT{0, 0});
  f->Close();
  dialogtest::Pump();
  delete main;
}

// With the real mouse and keys: "Rename" to a name in a subfolder where a file of that name
// lies moves nothing and replaces nothing; the box says so.
TEST(Inspector, ARenameOntoAFileOfThatNameReplacesNothing) {
  const fs::path dir = PictureFolder();
  // A name with path parts is refused before any rename: the other file stands in the folder.
  fs::copy_file(dir / "b 565.bmp", dir / "ba pal8.bmp");
  const std::vector<uint8_t> there = testsupport::ReadFile(dir / "ba pal8.bmp");
  const std::vector<uint8_t> here = testsupport::ReadFile(dir / "a pal8.bmp");
  TViewerForm* main = MainWindowAt(dir);
  TInspectorForm* f = InspectorInFront(main, dir);
  ASSERT_NE(f, nullptr);
  std::string error;
  dialogtest::TDriver d;
  const RECT first = f->ListBox->ItemRect(0);
  d.Then(testsupport::MoveStep(f->ListBox->ClientToScreen({first.left + 10, first.top + 10})))
      .Then([] {
        // The right button: the popup menu; "Rena&me" by its letter.
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_MOUSE;
        in[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        in[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        SendInput(2, in, sizeof in[0]);
        return true;
      })
      .Then(testsupport::WaitStep([] { return FindWindowW(L"#32768", nullptr) != nullptr; }))
      .Then([] {
        testsupport::KeyStroke('M');
        return true;
      })
      .Then(testsupport::WaitStep(
          [&] { return f->Edit1->Visible() && GetFocus() == f->Edit1->Handle(); }))
      .Then([] {
        // "b" before the name: "ba pal8.bmp", which is there.
        for (WORD key : {WORD(VK_HOME), WORD('B'), WORD(VK_RETURN)})
          testsupport::KeyStroke(key);
        return true;
      })
      .Then([&] {
        HWND box = dialogtest::FindForm("Error");
        if (!box || GetForegroundWindow() != box) return false;
        error = dialogtest::MessageText(box);
        testsupport::KeyStroke(VK_RETURN);
        return true;
      })
      .Then(testsupport::WaitStep([] { return !dialogtest::FindForm("Error"); }));
  d.Start();
  d.WaitFinished();
  dialogtest::Pump();
  EXPECT_FALSE(d.TimedOut());
  EXPECT_NE(error.find("I can't rename"), std::string::npos) << error;
  EXPECT_EQ(testsupport::ReadFile(dir / "ba pal8.bmp"), there);
  EXPECT_EQ(testsupport::ReadFile(dir / "a pal8.bmp"), here);
  EXPECT_FALSE(f->Changed);
  f->Close();
  dialogtest::Pump();
  delete main;
}

namespace {
// The centre of the item of the popup menu on screen whose text is given (0,0 when none shows).
POINT MenuItemCentre(const wchar_t* text) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (!popup) return POINT{0, 0};
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    wchar_t item[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), item, 64, MF_BYPOSITION);
    RECT r;
    if (lstrcmpW(item, text) == 0 && GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &r))
      return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  return POINT{0, 0};
}
}  // namespace

// With the real mouse and keys: "Rename" of the picture shown to its name in capitals renames it
// on the disk, case and all, and the list and the status bar show the name that the disk holds.
TEST(Inspector, ACaseOnlyRenameHappensAndTheStatusBarShowsTheNameOnDisk) {
  const fs::path dir = testsupport::ScratchDir("inspect_case");
  fs::copy_file(testsupport::TestData("bmp/pal8.bmp"), dir / "Photo.jpg");
  fs::copy_file(testsupport::TestData("bmp/pal4.bmp"), dir / "other.bmp");
  for (const auto& e : fs::directory_iterator(dir))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  TViewerForm* main = MainWindowAt(dir);
  const std::vector<std::string> names{dir.string() + "\\", "Photo.jpg", "other.bmp"};
  TInspectorForm* f = ShowInspector(main, nullptr, {}, &names);
  ASSERT_NE(f, nullptr);
  SetForegroundWindow(f->Handle());
  dialogtest::PumpUntil([&] { return f->Shown == 0 && !f->Busy; });
  ASSERT_EQ(f->StatusBar->PanelText(1), "Photo.jpg");
  const RECT first = f->ListBox->ItemRect(0);
  const POINT onFirst = f->ListBox->ClientToScreen({first.left + 10, first.top + 10});
  bool said = false;
  dialogtest::TDriver d;
  d.Then(testsupport::MoveStep(onFirst))
      .Then([] {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_MOUSE;
        in[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        in[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        SendInput(2, in, sizeof in[0]);
        return true;
      })
      .Then(testsupport::WaitStep([] { return MenuItemCentre(L"Rena&me").x != 0; }))
      .Then(testsupport::MoveStep([] { return MenuItemCentre(L"Rena&me"); }))
      .Then(testsupport::LeftStep(true))
      .Then(testsupport::LeftStep(false))
      .Then(testsupport::WaitStep(
          [&] { return f->Edit1->Visible() && GetFocus() == f->Edit1->Handle(); }))
      .Then([] {
        // The name selected in the edit, typed over.
        testsupport::TypeText(L"PHOTO.JPG");
        return true;
      })
      .Then([&] {
        HWND edit = f->Edit1->Handle();
        if (dialogtest::WindowText(edit) != "PHOTO.JPG") return false;
        testsupport::KeyStroke(VK_RETURN);
        return true;
      })
      .Then(testsupport::WaitStep([&] {
        said = said || dialogtest::FindForm("Error") != nullptr;
        return !f->Edit1->Visible() && f->ListBox->String(0) != "Photo.jpg";
      }));
  d.Start();
  d.WaitFinished();
  dialogtest::Pump();
  EXPECT_FALSE(d.TimedOut());
  EXPECT_FALSE(said);
  dialogtest::Screenshot(f->Handle(), "inspector-rename-case");
  std::set<std::string> onDisk;
  for (const auto& e : fs::directory_iterator(dir)) onDisk.insert(e.path().filename().string());
  EXPECT_EQ(onDisk, (std::set<std::string>{"PHOTO.JPG", "other.bmp"}));
  EXPECT_EQ(f->ListBox->String(0), "PHOTO.JPG");
  EXPECT_EQ(f->StatusBar->PanelText(1), "PHOTO.JPG");
  EXPECT_EQ(f->StatusBar->PanelText(2), (dir / "PHOTO.JPG").string());
  EXPECT_TRUE(f->Changed);
  f->Close();
  dialogtest::Pump();
  delete main;
}

// With the real mouse and keys: "Delete" from the popup is a question (the shell's, as for the
// program's window); after the answer No the inspector is in front again with the focus where it
// was, so the next key moves its own selection and not the main window's.
TEST(Inspector, AfterAQuestionIsAnsweredTheInspectorHasTheKeys) {
  const fs::path dir = PictureFolder();
  TViewerForm* main = MainWindowAt(dir);
  TForm* const program = Application.MainForm;
  Application.MainForm = main;
  main->Orvex_FileList1->SetItemIndex(0);
  TInspectorForm* f = InspectorInFront(main, dir);
  ASSERT_NE(f, nullptr);
  dialogtest::PumpUntil([&] { return f->Shown == 0 && !f->Busy; });
  f->ListBox->SetFocus();
  const RECT first = f->ListBox->ItemRect(0);
  const POINT onFirst = f->ListBox->ClientToScreen({first.left + 10, first.top + 10});
  auto noButton = [] {
    HWND box = dialogtest::FindForm("Confirm file deletion");
    HWND no = box ? dialogtest::FindChild(box, L"Button", "&No") : nullptr;
    return no ? testsupport::CentreOf(no) : POINT{0, 0};
  };
  dialogtest::TDriver d;
  d.Then(testsupport::MoveStep(onFirst))
      .Then([] {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_MOUSE;
        in[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        in[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        SendInput(2, in, sizeof in[0]);
        return true;
      })
      .Then(testsupport::WaitStep([] { return MenuItemCentre(L"&Delete").x != 0; }))
      .Then(testsupport::MoveStep([] { return MenuItemCentre(L"&Delete"); }))
      .Then(testsupport::LeftStep(true))
      .Then(testsupport::LeftStep(false))
      .Then(testsupport::WaitStep([&] { return noButton().x != 0; }))
      .Then(testsupport::MoveStep(noButton))
      .Then(testsupport::LeftStep(true))
      .Then(testsupport::LeftStep(false))
      .Then(testsupport::WaitStep([&] {
        return !dialogtest::FindForm("Confirm file deletion") &&
               GetForegroundWindow() == f->Handle() && GetFocus() == f->ListBox->Handle();
      }))
      .Then([] {
        testsupport::KeyStroke(VK_RIGHT);
        return true;
      })
      .Then(testsupport::WaitStep([&] { return f->Shown == 1 && !f->Busy; }));
  d.Start();
  d.WaitFinished();
  dialogtest::Pump();
  EXPECT_FALSE(d.TimedOut());
  EXPECT_EQ(GetForegroundWindow(), f->Handle());
  EXPECT_EQ(GetActiveWindow(), f->Handle());
  EXPECT_EQ(GetFocus(), f->ListBox->Handle());
  EXPECT_EQ(f->ListBox->ItemIndex(), 1);
  EXPECT_EQ(f->Shown, 1);
  EXPECT_EQ(main->Orvex_FileList1->ItemIndex(), 0);
  EXPECT_TRUE(fs::exists(dir / "a pal8.bmp"));
  EXPECT_FALSE(f->Changed);
  Application.MainForm = program;
  f->Close();
  dialogtest::Pump();
  delete main;
}
