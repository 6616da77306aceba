// More of the main window's commands through real messages: printing the folder's thumbnails
// through the real spooler, and the window that printed active again when its print ends; the
// buttons' hints under the real mouse.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

#include "foundation/DialogDriver_test.h"
#include "foundation/uFormat.h"
#include "framework/Application.h"
#include "framework/HintWindow.h"
#include "framework/ListView.h"
#include "framework/TrackBar.h"
#include "shell/ScratchSettings_test.h"
#include "shell/SuperTreeForm.h"
#include "shell/ViewerForm.h"
#include "tests/MouseInput.h"
#include "tests/PrintedPages.h"
#include "tests/TestSupport.h"
#include "tests/WineDrives.h"
#include "thumbnails/GalleryDialogs.h"
#include "thumbnails/ThumbWindowForm.h"
#include "viewers/hex/HexWindow.h"
#include "viewers/print/PrintingForm.h"

namespace fs = std::filesystem;

namespace {
// The windows of this program keep their settings in a scratch folder of their own.
const bool settingsReady = [] {
  StartCommandLine = "Tavishore32.exe";
  testsettings::UseScratchSettings("cmd2_ini");
  return true;
}();

// A main window on a folder of pictures (and one text file), once their thumbnails are made.
struct PictureWindow {
  TViewerForm* form;
  fs::path dir;
  explicit PictureWindow(const std::string& name) {
    dir = testsupport::ScratchDir("cmd2_" + name);
    for (const char* source : {"gif/flag_fr.gif", "png/basn2c08.png", "bmp/pal8.bmp"})
      fs::copy_file(testsupport::TestData(source), dir / fs::path(source).filename());
    testsupport::WriteFile(dir / "notes.txt", std::vector<uint8_t>(40, 'n'));
    form = new TViewerForm(nullptr);
    form->FinishCreate();
    form->SetBounds(30, 30, 630, 475);
    form->Show();
    SetForegroundWindow(form->Handle());
    form->Orvex_DirList1->SetDirectory(dir.string());
    dialogtest::PumpUntil([&] { return form->ThumbState() == 0 && Files().ThumbnailCount() == 3; });
  }
  ~PictureWindow() { delete form; }
  TOrvex_FileList& Files() { return *form->Orvex_FileList1; }
};

// A file menu item chosen by its command number, as the menu reports it.
bool ChooseFileCommand(TViewerForm* form, int tag) {
  form->filePopup->Handle();
  const bool taken = form->filePopup->DispatchCommand(form->filePopup->FindItemByTag(tag)->Command());
  dialogtest::Pump();
  return taken;
}

// The file popup brought up (its items set for the state) and closed again.
void PopUpFileMenu(TViewerForm* form) {
  dialogtest::TDriver close;
  close.Then([] { return FindWindowW(L"#32768", nullptr) && EndMenu(); });
  close.Start();
  form->ShowFilePopup();
  dialogtest::Pump();
}

class MainWindowPrint : public testing::Test {
 protected:
  void SetUp() override {
    if (!output_.Start()) GTEST_SKIP() << "no printer (run in tests/cups-session)";
  }
  testsupport::PrintOutput output_;
};
}  // namespace

TEST_F(MainWindowPrint, PrintsTheFolderCatalogOrTheTaggedPictures) {
  PictureWindow w("print");
  ASSERT_EQ(w.Files().ThumbnailCount(), 3);
  w.Files().SetItemIndex(w.Files().IndexOfName("flag_fr.gif"));
  PopUpFileMenu(w.form);
  EXPECT_TRUE(w.form->filePopup->FindItemByTag(14)->Enabled);
  TViewerForm& settings = *ViewerForm;
  settings.GalleryPrintSize = 1;
  settings.GalleryCenterPrint = false;
  settings.GalleryOrientation = poPortrait;
  const std::string program = "Tavishore 32";
  struct Case {
    bool tagged;
    int orientation;  // what the printer setup hands back
    std::vector<const char*> names, absent;
  } cases[] = {
      {false, poPortrait, {"flag_fr.gif", "basn2c08.png", "pal8.bmp"}, {"notes.txt"}},
      {true, poLandscape, {"flag_fr.gif", "pal8.bmp"}, {"basn2c08.png", "notes.txt"}},
  };
  for (const Case& c : cases) {
    if (c.tagged) {
      w.Files().SetTag(w.Files().IndexOfName("flag_fr.gif"), 1);
      w.Files().SetTag(w.Files().IndexOfName("pal8.bmp"), 1);
      w.form->filePopup->FindItemByTag(8)->Checked = true;
    }
    int shownSize = -1;
    dialogtest::TDriver driver;
    driver.Then([&] {
      HWND h = dialogtest::FindForm("Print thumbnails");
      if (!h) return false;
      auto* d = static_cast<TThumbPrintDialog*>(TWindow::FromHandle(h));
      shownSize = d->TrackBar1->Position();
      d->TrackBar1->SetPosition(2);
      d->Orientation = c.orientation;
      return true;
    });
    driver.Then([] { return dialogtest::PressButton("Print thumbnails", "OK"); });
    driver.Start();
    EXPECT_TRUE(ChooseFileCommand(w.form, 14));
    EXPECT_TRUE(driver.Finished() && !driver.TimedOut());
    // The dialog starts from the settings; only the orientation is kept.
    EXPECT_EQ(shownSize, 1);
    EXPECT_EQ(settings.GalleryPrintSize, 1);
    EXPECT_EQ(settings.GalleryOrientation, c.orientation);

    const std::string pdf = output_.NextPdf("Tavishore_32_catalog");
    ASSERT_FALSE(pdf.empty());
    testsupport::RgbImage page;
    ASSERT_TRUE(output_.PagePicture(pdf, 20, page));
    EXPECT_EQ(page.width > page.height, c.orientation == poLandscape);
    const std::vector<std::string> pages = output_.PageTexts(pdf);
    output_.Remove(pdf);
    // A 32-bit program under qemu gets no text back from the Unix text tool it starts.
    if (pages.empty()) continue;
    ASSERT_EQ(pages.size(), 1u);
    const std::string header = Format("%s catalog of %s", {program, w.dir.string()});
    EXPECT_NE(pages[0].find(header), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Page 1"), std::string::npos);
    EXPECT_EQ(pages[0].find("Page 1 of"), std::string::npos);
    for (const char* name : c.names) EXPECT_NE(pages[0].find(name), std::string::npos) << name;
    for (const char* name : c.absent) EXPECT_EQ(pages[0].find(name), std::string::npos) << name;
  }
  // Cancel prints nothing and keeps the orientation.
  dialogtest::TDriver cancel;
  cancel.Then([] { return dialogtest::PressButton("Print thumbnails", "Cancel"); });
  cancel.Start();
  EXPECT_TRUE(ChooseFileCommand(w.form, 14));
  EXPECT_EQ(settings.GalleryOrientation, poLandscape);
  settings.GalleryOrientation = poPortrait;
}

namespace {
using testsupport::LeftStep;
using testsupport::MoveStep;
using testsupport::WaitStep;

// A step that acts once.
dialogtest::TDriver::Step Once(std::function<void()> act) {
  return [act] {
    act();
    return true;
  };
}

// A click of the real mouse at a point of the screen.
void ClickSteps(dialogtest::TDriver& d, std::function<POINT()> where, bool right = false) {
  d.Then(MoveStep(std::move(where)));
  if (right) {
    d.Then(Once([] {
      testsupport::MouseEvent(MOUSEEVENTF_RIGHTDOWN, testsupport::LastMousePlace());
      testsupport::MouseEvent(MOUSEEVENTF_RIGHTUP, testsupport::LastMousePlace());
    }));
  } else {
    d.Then(LeftStep(true)).Then(LeftStep(false));
  }
}

// The OK button of the visible form with this caption, once it is there.
HWND OkOf(const char* form) {
  HWND f = dialogtest::FindForm(form);
  return f ? dialogtest::FindChild(f, L"Button", "OK") : nullptr;
}

int MainWindows() {
  int n = 0;
  for (TForm* f : Screen.Forms) n += dynamic_cast<TViewerForm*>(f) != nullptr;
  return n;
}

bool IsForm(TForm* form) {
  for (TForm* f : Screen.Forms)
    if (f == form) return true;
  return false;
}

// The PDFs in the printer's output folder whose names begin so.
std::set<std::string> Pdfs(const std::string& prefix) {
  std::set<std::string> names;
  const char* out = std::getenv("TAVIS_PRINT_OUT");
  std::error_code ec;
  for (const auto& p : fs::directory_iterator(fs::path(std::string("Z:") + out), ec)) {
    const std::string name = p.path().filename().string();
    if (p.path().extension() == ".pdf" && name.rfind(prefix, 0) == 0) names.insert(name);
  }
  return names;
}
}  // namespace

// A print from a window of its own (a hex dump, the folder-size tree, the gallery) ends with that
// window active, not the main window. The job's progress form keeps the window disabled while it
// shows; the print is started with the real mouse, its dialog answered with OK, the job awaited,
// and then the window's own button is clicked where, behind it, the main window's New button
// lies: the click must reach the window that printed (a Close closes it) and make no new main
// window.
TEST_F(MainWindowPrint, TheWindowThatPrintedIsActiveWhenItsPrintEnds) {
  PictureWindow w("printend");
  ASSERT_EQ(MainWindows(), 1);
  const fs::path dump = w.dir / "dump.bin";
  testsupport::WriteFile(dump, std::vector<uint8_t>(100 * 16, 'h'));
  testsupport::tWineDrive drive('V', DRIVE_FIXED);
  ASSERT_TRUE(drive.Ok()) << "Wine did not make drive V:";
  fs::create_directories(drive.UnixRoot() / "photos");
  testsupport::WriteFile(drive.UnixRoot() / "photos" / "a.jpg", std::vector<uint8_t>(1000, 'j'));
  struct Road {
    const char* name;
    std::function<TForm*()> open;            // the window that prints, ready to
    std::function<void(dialogtest::TDriver&, TForm*)> print;  // real input that starts its print
    const char* dialog;                      // the print dialog, answered with OK
    const char* job;                         // the start of the printed file's name
    std::function<TButton*(TForm*)> next;    // clicked after the print
    bool closes;                             // that click closes the window
  };
  auto gallery = [&]() -> TForm* {
    w.form->btnGallery->Click();
    TThumbWindowForm* g = nullptr;
    dialogtest::PumpUntil([&] {
      for (TForm* f : Screen.Forms)
        if (auto* t = dynamic_cast<TThumbWindowForm*>(f)) g = t;
      return g && !g->Building && g->ItemCount > 0;
    });
    return g;
  };
  auto menuChoice = [](char key) {
    return [key](dialogtest::TDriver& d, TForm* f) {
      auto* g = static_cast<TThumbWindowForm*>(f);
      ClickSteps(d, [g] {
        const RECT r = g->ListView->ItemRect(0);
        return g->ListView->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      }, true);
      d.Then(WaitStep([] { return FindWindowW(L"#32768", nullptr) != nullptr; }))
          .Then(Once([key] { testsupport::KeyStroke(key); }));
    };
  };
  const Road roads[] = {
      {"hex dump Print",
       [&]() -> TForm* {
         THexWindow* h = OpenHexWindow(w.form, dump.string());
         dialogtest::PumpUntil([&] { return h->PrintBtn->Enabled(); });
         return h;
       },
       [](dialogtest::TDriver& d, TForm* f) {
         TButton* print = static_cast<THexWindow*>(f)->PrintBtn;
         ClickSteps(d, [print] { return testsupport::CentreOf(print->Handle()); });
       },
       "Print", "", [](TForm* f) { return static_cast<THexWindow*>(f)->QuitButton; }, true},
      {"folder-size tree Print",
       []() -> TForm* {
         TSuperTree32* t = ShowFolderSizeWindow('v');
         t->btnGoClick();
         return t;
       },
       [](dialogtest::TDriver& d, TForm* f) {
         TButton* print = static_cast<TSuperTree32*>(f)->btnPrint;
         ClickSteps(d, [print] { return testsupport::CentreOf(print->Handle()); });
       },
       "Print", "Tavishore_32_SuperTree",
       [](TForm* f) { return static_cast<TSuperTree32*>(f)->btnExpand; }, false},
      {"gallery Print All", gallery, menuChoice('A'), "Print thumbnails", "Tavishore_32_Gallery",
       [](TForm* f) { return static_cast<TThumbWindowForm*>(f)->btnClose; }, true},
      {"gallery Print Page", gallery, menuChoice('P'), "Print thumbnails", "Tavishore_32_Gallery",
       [](TForm* f) { return static_cast<TThumbWindowForm*>(f)->btnClose; }, true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    TForm* win = road.open();
    ASSERT_NE(win, nullptr);
    TButton* next = road.next(win);
    const HWND window = win->Handle(), nextButton = next->Handle();
    // The button clicked after the print lies over the main window's New button.
    const POINT newButton = testsupport::CentreOf(w.form->btnClone->Handle());
    const POINT at = testsupport::CentreOf(nextButton);
    const RECT b = win->BoundsRect();
    win->SetBounds(b.left + newButton.x - at.x, b.top + newButton.y - at.y, b.right - b.left,
                   b.bottom - b.top);
    SetForegroundWindow(window);
    dialogtest::PumpUntil([&] { return GetForegroundWindow() == window; });
    HWND clicked = nullptr;
    Application.OnMessage = [&](MSG& m) {
      if (m.message == WM_LBUTTONUP && m.hwnd == nextButton) clicked = m.hwnd;
      if (m.message == WM_LBUTTONUP && m.hwnd == w.form->btnClone->Handle()) clicked = m.hwnd;
      return false;
    };
    const std::set<std::string> before = Pdfs(road.job);
    bool ended = false, active = false;
    dialogtest::TDriver d;
    road.print(d, win);
    d.Then(WaitStep([&] { return OkOf(road.dialog) != nullptr; }));
    ClickSteps(d, [&] { return testsupport::CentreOf(OkOf(road.dialog)); });
    // The job's state, not a time: its document reached the printer (which the job ends, its
    // progress form going without letting messages through first) and the printer is free.
    d.Then(WaitStep([&] {
           return ended = Pdfs(road.job).size() > before.size() && !PrintingFrm && !Printer().Busy();
         }, 50000))
        .Then(WaitStep([&] {
          return active = GetActiveWindow() == window && GetForegroundWindow() == window;
        }))
        .Then(Once([&] {
          std::string shot = std::string("print-ended-") + road.name;
          for (char& c : shot) c = c == ' ' ? '-' : c;
          dialogtest::Screenshot(GetDesktopWindow(), shot);
        }));
    ClickSteps(d, [&] { return testsupport::CentreOf(nextButton); });
    d.Then(WaitStep([&] { return clicked != nullptr && (!road.closes || !IsForm(win)); }));
    d.Start();
    d.WaitFinished();
    dialogtest::Pump();
    Application.OnMessage = nullptr;
    EXPECT_FALSE(d.TimedOut());
    EXPECT_TRUE(ended);
    EXPECT_TRUE(active) << "active " << GetActiveWindow() << ", main window " << w.form->Handle();
    EXPECT_EQ(clicked, nextButton);
    EXPECT_EQ(IsForm(win), !road.closes);
    EXPECT_EQ(MainWindows(), 1);
    // What the job printed, and whatever the click made, goes.
    if (ended) output_.Remove(output_.NextPdf(road.job));
    for (TForm* f : std::vector<TForm*>(Screen.Forms.begin(), Screen.Forms.end()))
      if (f != w.form && IsForm(f) && (f == win || dynamic_cast<TViewerForm*>(f))) delete f;
    dialogtest::Pump();
  }
}

// The hint that comes up with the mouse resting on a button ("" when none comes in the time).
std::string HintOver(TButton* button, int wait = 60000) {
  // A loaded machine may lose the pointer's arrival (its leaving is polled for and may be seen
  // first): the pointer then goes away and comes again, the wait shared among the tries.
  for (int attempt = 0; attempt < 4; ++attempt) {
    testsupport::MouseTo(POINT{0, 0});
    dialogtest::PumpUntil(testsupport::HoldMouseStill);
    dialogtest::Pump(60);
    // A move back to where the pointer last was in this program may not reach it: a new spot.
    static int spot = 0;
    POINT at = testsupport::CentreOf(button->Handle());
    at.x += 3 * (spot++ % 5 - 2);
    testsupport::MouseTo(at);
    dialogtest::PumpUntil(testsupport::HoldMouseStill);
    if (dialogtest::PumpUntil([] { return ControlHintShowing() != nullptr; }, wait / 4))
      return ControlHintShowing()->Caption();
  }
  return "";
}

TEST(MainWindowHints, ButtonsNameTheirCommands) {
  PictureWindow w("hints");
  EXPECT_EQ(HintOver(w.form->btnOptions), "Program options");
  EXPECT_EQ(HintOver(w.form->btnExit), "Exit program");
  // A new window closes only itself.
  TViewerForm* second = OpenViewerFormAt(w.form, w.dir.string());
  // Timers wait while a thumbnail pass keeps the queue full.
  dialogtest::PumpUntil([&] { return second->ThumbState() == 0; });
  EXPECT_EQ(HintOver(second->btnExit), "Close this Window");
  delete second;
  // Hints switched off in the options: none comes.
  Application.ShowHint = false;
  EXPECT_EQ(HintOver(w.form->btnOptions, 4000), "");
  Application.ShowHint = true;
  testsupport::MouseTo(POINT{0, 0});
}

namespace {
// A right click on the tray icon, as the system reports it to the icon's window; the menu that
// comes up is looked at and the item with the given key is chosen.
bool TrayMenuChoice(TViewerForm* form, wchar_t key, const char* shot) {
  bool shown = false;
  dialogtest::TDriver choose;
  choose.Then([&] {
    if (!FindWindowW(L"#32768", nullptr)) return false;
    shown = true;
    dialogtest::Pump(2);
    dialogtest::Screenshot(GetDesktopWindow(), shot);
    PostMessageW(form->Handle(), WM_CHAR, key, 1);
    return true;
  });
  choose.Start();
  SendMessageW(form->TrayIcon->WindowHandle(), WM_TRAYICON, 1, WM_RBUTTONUP);
  dialogtest::Pump();
  return shown;
}
}  // namespace

TEST(MainWindowTray, TheIconsMenuRestoresAndEnds) {
  Application.Terminated = false;
  auto* form = Application.CreateForm<TViewerForm>();
  form->Orvex_DirList1->SetDirectory(testsupport::ScratchDir("cmd2_tray").string());
  form->Show();
  dialogtest::Pump();
  form->TrayIcon->SetActive(true);
  // Closing takes the window to the tray.
  form->Close();
  dialogtest::Pump();
  ASSERT_FALSE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(form->TrayIcon->IconShown());
  EXPECT_TRUE(TrayMenuChoice(form, 'r', "main-tray-popup"));
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  EXPECT_FALSE(IsIconic(form->Handle()));
  EXPECT_FALSE(form->TrayIcon->IconShown());
  EXPECT_FALSE(Application.Terminated);
  // Away again, then "e&Xit": the icon goes and the program ends.
  ShowWindow(form->Handle(), SW_MINIMIZE);
  dialogtest::Pump();
  ASSERT_FALSE(IsWindowVisible(form->Handle()));
  EXPECT_TRUE(TrayMenuChoice(form, 'x', "main-tray-popup-exit"));
  EXPECT_FALSE(form->TrayIcon->Active());
  EXPECT_FALSE(form->TrayIcon->IconShown());
  EXPECT_TRUE(form->Closing);
  EXPECT_TRUE(Application.Terminated);
  // The program's end is taken back, so the tests after this one still have a message loop.
  MSG quit;
  while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  Application.DestroyComponents();
  Application.MainForm = nullptr;
  Application.Terminated = false;
}

namespace {
// The header's divider at the right end of a section, on the screen.
POINT DividerOf(THeaderControl& header, int section) {
  RECT r{};
  SendMessageW(header.Handle(), HDM_GETITEMRECT, static_cast<WPARAM>(section),
               reinterpret_cast<LPARAM>(&r));
  POINT p{r.right - 1, (r.top + r.bottom) / 2};
  ClientToScreen(header.Handle(), &p);
  return p;
}

// The mouse moved and the header's answer to it seen: the drag line where the move puts it.
void MouseToAndSettle(POINT p, THeaderControl& header, std::function<bool()> seen) {
  testsupport::MouseTo(p);
  EXPECT_TRUE(dialogtest::PumpUntil([&] { return testsupport::HoldMouseStill() && seen(); }))
      << p.x << "," << p.y << " line at " << header.TrackLineX();
}

// The colours of the list's pixel on the drag line and of one beside it, near its bottom.
std::pair<COLORREF, COLORREF> LineAndBeside(HWND list, int screenX) {
  RECT inside;
  GetClientRect(list, &inside);
  POINT line{screenX, 0};
  ScreenToClient(list, &line);
  HDC dc = GetDC(list);
  const COLORREF onLine = GetPixel(dc, line.x, inside.bottom - 4);
  const COLORREF beside = GetPixel(dc, line.x + 6, inside.bottom - 4);
  ReleaseDC(list, dc);
  return {onLine, beside};
}
}  // namespace

TEST(MainWindowHeader, DraggingADividerShowsALineAndResizes) {
  PictureWindow w("header");
  THeaderControl& header = *w.form->HeaderControl1;
  struct Case {
    int section, by;
    TWindow* crossed;
  } cases[] = {{3, 40, w.form->Orvex_FileList1},
               {0, 30, w.form->Orvex_FileList1},  // widened: the line is past the folder list
               {0, -20, w.form->Orvex_DirList1}};
  for (const Case& c : cases) {
    const int before = header.SectionWidth(c.section);
    const POINT from = DividerOf(header, c.section);
    MouseToAndSettle(from, header, [] { return true; });
    testsupport::MouseEvent(MOUSEEVENTF_LEFTDOWN, testsupport::LastMousePlace());
    EXPECT_TRUE(dialogtest::PumpUntil([&] { return header.TrackLineX() >= 0; })) << c.section;
    // Each step is taken once the line has followed the one before.
    for (int step = 1; step <= 4; ++step) {
      const POINT to{from.x + c.by * step / 4, from.y};
      MouseToAndSettle(to, header, [&] { return std::abs(header.TrackLineX() - to.x) <= 2; });
    }
    // Mid-drag: the line follows the mouse across the list below, which keeps its layout.
    EXPECT_NEAR(header.TrackLineX(), from.x + c.by, 2) << c.section;
    EXPECT_EQ(header.SectionWidth(c.section), before);
    HWND list = c.crossed->Handle();
    std::pair<COLORREF, COLORREF> pixels;
    dialogtest::PumpUntil([&] {
      pixels = LineAndBeside(list, header.TrackLineX());
      return pixels.first != pixels.second;
    });
    EXPECT_NE(pixels.first, pixels.second) << c.section;
    dialogtest::Screenshot(w.form->Handle(), c.section     ? "main-header-drag"
                                              : c.by > 0 ? "main-header-drag-left-wider"
                                                         : "main-header-drag-left-narrower");
    testsupport::MouseEvent(MOUSEEVENTF_LEFTUP, testsupport::LastMousePlace());
    dialogtest::PumpUntil([&] {
      return header.TrackLineX() == -1 &&
             std::abs(header.SectionWidth(c.section) - before - c.by) <= 2;
    });
    EXPECT_EQ(header.TrackLineX(), -1);
    EXPECT_NEAR(header.SectionWidth(c.section), before + c.by, 2) << c.section;
  }
  // The left panel follows its section.
  EXPECT_EQ(w.form->pnlLeft->Width(), header.SectionWidth(0));
  testsupport::MouseTo(POINT{0, 0});
}
