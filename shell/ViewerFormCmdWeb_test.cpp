// The file menu's web page command on a real main window: the dialog opens on the folder with
// the GIF and JPEG pictures that have thumbnails (the tagged ones when rows are tagged), and
// with none it still opens and says so; its build asks before a page replaces a file of the
// user's.
#include <gtest/gtest.h>
#include <windows.h>

#include <richedit.h>

#include <filesystem>
#include <map>

#include "foundation/DialogDriver_test.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Label.h"
#include "framework/PageControl.h"
#include "framework/RadioButton.h"
#include "framework/RichEdit.h"
#include "shell/MainWindowDriver_test.h"
#include "shell/ScratchSettings_test.h"
#include "shell/ViewerForm.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "thumbnails/WebPageDialog.h"

namespace fs = std::filesystem;

namespace {

struct tShownDialog {
  std::vector<std::string> pictures;
  std::string stats;
  bool buildEnabled = false;
  std::string log;
};

// Chooses "Web page..." and reads the dialog it brings up, then closes it.
bool ChooseWebPage(TViewerForm* form, tShownDialog& shown) {
  bool seen = false;
  dialogtest::TDriver driver;
  driver.Then([&] {
    HWND h = dialogtest::FindForm("Build Web Page");
    if (!h) return false;
    auto* d = static_cast<TdlgHTML*>(TWindow::FromHandle(h));
    shown.pictures = d->Pictures;
    shown.stats = d->lblStats->Caption();
    shown.buildEnabled = d->btnBuild->Enabled();
    shown.log = d->BuildLog->Caption();
    seen = true;
    return true;
  });
  driver.Then([] { return dialogtest::PressButton("Build Web Page", "Close"); });
  driver.Start();
  form->filePopup->Handle();
  form->filePopup->DispatchCommand(form->batchHTML->Command());
  dialogtest::Pump();
  return seen && driver.Finished() && !driver.TimedOut();
}

}  // namespace

TEST(MainWindowWebPage, OpensOnTheThumbnailedPicturesOrSaysThereAreNone) {
  testsettings::UseScratchSettings("cmdweb_ini");
  const fs::path dir = testsupport::ScratchDir("cmdweb");
  for (const char* source : {"gif/flag_fr.gif", "jpeg/video-001.jpeg", "png/basn2c08.png"})
    fs::copy_file(testsupport::TestData(source), dir / fs::path(source).filename());
  testsupport::WriteFile(dir / "notes.txt", std::vector<uint8_t>(40, 'n'));
  auto* form = new TViewerForm(nullptr);
  form->FinishCreate();
  form->SetBounds(30, 30, 630, 475);
  form->Show();
  SetForegroundWindow(form->Handle());
  form->Orvex_DirList1->SetDirectory(dir.string());
  TOrvex_FileList& files = *form->Orvex_FileList1;
  ASSERT_TRUE(dialogtest::PumpUntil(
      [&] { return form->ThumbState() == 0 && files.ThumbnailCount() == 3; }));
  const std::string folder = dir.string() + "\\";

  tShownDialog all;
  ASSERT_TRUE(ChooseWebPage(form, all));
  EXPECT_EQ(all.pictures, (std::vector<std::string>{"flag_fr.gif", "video-001.jpeg"}));
  EXPECT_EQ(all.stats, "2 pictures in folder " + folder);
  EXPECT_TRUE(all.buildEnabled);

  // Only a row without a thumbnail tagged: no list to hand over, the dialog opens all the same.
  files.SetTag(files.IndexOfName("notes.txt"), 1);
  tShownDialog none;
  ASSERT_TRUE(ChooseWebPage(form, none));
  EXPECT_TRUE(none.pictures.empty());
  EXPECT_EQ(none.stats, "0 pictures in folder " + folder);
  EXPECT_FALSE(none.buildEnabled);
  EXPECT_NE(none.log.find("Fatal error! No pictures in this folder (or no pictures tagged)"),
            std::string::npos)
      << none.log;
  delete form;
}

// A folder whose thumbnails come from the database, shown with thumbnails (so that only a few
// rows are ever drawn) and its list read again for a mask; every row tagged with Ctrl+A. The list of thumbnailed rows that the batch commands take, and the web
// page with it, holds every tagged picture, not only the rows drawn on the screen.
TEST(MainWindowWebPage, TakesEveryTaggedPictureWhereverTheListIsScrolled) {
  testsettings::UseScratchSettings("cmdweb_many_ini");
  const fs::path dir = testsupport::ScratchDir("cmdweb_many");
  constexpr int kCount = 90;
  for (int i = 0; i < kCount; ++i)
    fs::copy_file(testsupport::TestData("gif/flag_fr.gif"),
                  dir / ("flag" + std::to_string(100 + i) + ".gif"));
  mainwindowtest::Window w(dir);
  TViewerForm* form = w.form;
  TOrvex_FileList& files = w.Files();
  ASSERT_TRUE(dialogtest::PumpUntil(
      [&] { return form->ThumbState() == 0 && files.ThumbnailCount() == kCount; }));
  form->ToggleThumbnailDisplay();
  ASSERT_TRUE(form->ShowsThumbnails());
  form->SetFileMask("*.gif");
  ASSERT_TRUE(dialogtest::PumpUntil([&] { return form->ThumbState() == 0; }));
  files.SetFocus();
  mainwindowtest::Key(&files, 'A', false, true);
  ASSERT_EQ(files.TaggedCount(), kCount);

  const std::vector<std::string>* list = files.GetThumbnailedList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->size(), size_t(kCount) + 1);
  files.FreeList();
  tShownDialog shown;
  ASSERT_TRUE(ChooseWebPage(form, shown));
  EXPECT_EQ(shown.pictures.size(), size_t(kCount));
  EXPECT_EQ(shown.stats, std::to_string(kCount) + " pictures in folder " + dir.string() + "\\");
}

namespace {
const char* const kOverwrite = "Confirm file overwrite";
const std::string kOwnPage =
    "<!--     old     -->\r\n<html>\r\n<head>\r\n<meta name=\"Generator\" content=\"Tavishore "
    "32\">\r\n</head>\r\n";

std::string ReadText(const fs::path& p) {
  const std::vector<uint8_t> bytes = testsupport::ReadFile(p);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const fs::path& p, const std::string& text) {
  testsupport::WriteFile(p, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string LogOf(TdlgHTML* d) {
  std::string text;
  for (char16_t c : d->BuildLog->Text())
    text += c == u'\r' ? '\n' : static_cast<char>(c < 128 ? c : '?');
  return text;
}

// Steps that click a window's button with the mouse, once the button is there (found again at
// the time of the click).
void ClickSteps(dialogtest::TDriver& d, std::function<HWND()> button) {
  d.Then(testsupport::WaitStep([button] { return button() != nullptr; }))
      .Then(testsupport::MoveStep([button] {
        HWND b = button();
        return b ? testsupport::CentreOf(b) : testsupport::LastMousePlace();
      }))
      .Then(testsupport::LeftStep(true))
      .Then(testsupport::LeftStep(false));
}
}  // namespace

// A folder holds the user's own cat.html, dog.html and frame pages beside the pictures, and
// bird.html of an earlier build. Batch > Web page, Build (clicked): the build's own page is
// replaced unasked, the user's files of the names it would remove stay, and each file of the
// user's that a page would replace is asked about first, the answers clicked: No keeps it and
// its thumbnail links to the picture, Cancel writes nothing, Yes to all asks no more, and a kept
// frame page stops the build with a red line naming it.
TEST(MainWindowWebPage, BuildAsksBeforeReplacingTheUsersOwnFiles) {
  testsettings::UseScratchSettings("cmdweb_ask_ini");
  const fs::path dir = testsupport::ScratchDir("cmdweb_ask");
  using Files = std::map<std::string, std::string>;
  const Files mine = {{"cat.html", "my cat"},
                      {"dog.html", "my dog"},
                      {"Page0001_left.html", "my left"},
                      {"Page0001_right.html", "my right"},
                      {"bird.html", kOwnPage}};
  struct tCase {
    const char* what;
    int linkTo;
    std::vector<const char*> clicks;  // the buttons of the questions, in turn
    Files after;                      // "new": a page of this build; "-": no file
    const char* logged;
    bool thumbnails;
  } cases[] = {
      {"Yes replaces cat.html, No keeps dog.html",
       wlPage,
       {"&Yes", "&No"},
       {{"cat.html", "new"},
        {"dog.html", "my dog"},
        {"bird.html", "new"},
        {"Page0001.html", "new"},
        {"Page0001_left.html", "my left"},
        {"Page0001_right.html", "my right"}},
       "1 file kept: its picture is linked in its place",
       true},
      {"Cancel writes nothing", wlPage, {"Cancel"}, mine, "Build cancelled.", false},
      {"Yes to all replaces both",
       wlWindow,
       {"Yes to &All"},
       {{"cat.html", "new"}, {"dog.html", "new"}, {"Page0001_left.html", "my left"}},
       "-- Done --",
       true},
      {"a kept frame page stops the build",
       wlFrame,
       {"&No"},
       mine,
       "Fatal error! Page0001_left.html was kept: the gallery cannot be built without it.",
       false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    for (const auto& [from, to] : {std::pair{"jpeg/video-001.jpeg", "cat.jpg"},
                                   {"jpeg/video-005.gray.jpeg", "dog.jpg"},
                                   {"gif/flag_fr.gif", "bird.gif"}}) {
      fs::copy_file(testsupport::TestData(from), dir / to);
      // Writable, so that the next case can clear the folder.
      fs::permissions(dir / to, fs::perms::owner_write, fs::perm_options::add);
    }
    for (const auto& [name, text] : mine) WriteText(dir / name, text);
    mainwindowtest::Window w(dir);
    TViewerForm* form = w.form;
    ASSERT_TRUE(dialogtest::PumpUntil(
        [&] { return form->ThumbState() == 0 && w.Files().ThumbnailCount() == 3; }));

    TdlgHTML* dialog = nullptr;
    int asked = 0;
    std::string log;
    COLORREF lastColor = 0;
    dialogtest::TDriver d;
    d.Then([&] {
      HWND h = dialogtest::FindForm("Build Web Page");
      if (!h) return false;
      dialog = static_cast<TdlgHTML*>(TWindow::FromHandle(h));
      SendMessageW(dialog->rbLink[c.linkTo]->Handle(), BM_CLICK, 0, 0);
      dialog->PageControl1->SetPageIndex(3);
      return true;
    });
    ClickSteps(d, [&]() -> HWND {
      return dialog && IsWindowVisible(dialog->btnBuild->Handle()) ? dialog->btnBuild->Handle()
                                                                   : nullptr;
    });
    for (const char* button : c.clicks) {
      d.Then(testsupport::WaitStep([&] {
        HWND box = dialogtest::FindForm(kOverwrite);
        if (!box || GetForegroundWindow() != box) return false;
        if (asked++ == 0)
          dialogtest::Screenshot(box, "webpage-overwrite-question-" + std::to_string(&c - cases));
        return true;
      }));
      ClickSteps(d, [button] {
        HWND box = dialogtest::FindForm(kOverwrite);
        return box ? dialogtest::FindChild(box, L"Button", button) : nullptr;
      });
      d.Then(testsupport::WaitStep([] { return !dialogtest::FindForm(kOverwrite); }));
    }
    // The build has ended (a question more would be counted and cancelled).
    d.Then(testsupport::WaitStep([&] {
       return dialogtest::FindForm(kOverwrite) ||
              (!dialog->Building() && dialog->btnBuild->Enabled());
     })).Then([&] {
      if (dialogtest::FindForm(kOverwrite)) {
        ++asked;
        return dialogtest::PressButton(kOverwrite, "Cancel");
      }
      log = LogOf(dialog);
      dialogtest::Screenshot(dialog->Handle(), "webpage-ask-" + std::to_string(&c - cases));
      dialog->BuildLog->SetSelection(static_cast<int64_t>(log.rfind('\n', log.size() - 2) + 1), 1);
      CHARFORMAT2W cf{};
      cf.cbSize = sizeof cf;
      dialog->BuildLog->Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
      lastColor = cf.crTextColor;
      return true;
    });
    d.Then([] { return dialogtest::PressButton("Build Web Page", "Close"); });
    d.Start();
    form->filePopup->Handle();
    form->filePopup->DispatchCommand(form->batchHTML->Command());
    ASSERT_TRUE(d.WaitFinished());
    EXPECT_EQ(asked, static_cast<int>(c.clicks.size()));
    EXPECT_NE(log.find(std::string(c.logged) + "\n"), std::string::npos) << log;
    // A build that did not end says so in red on its last line.
    EXPECT_EQ(lastColor, c.thumbnails ? RGB(0, 0, 0) : RGB(255, 0, 0)) << log;
    for (const auto& [name, text] : c.after) {
      if (text == "-") {
        EXPECT_FALSE(fs::exists(dir / name)) << name;
      } else if (text == "new") {
        const std::string page = ReadText(dir / name);
        EXPECT_NE(page.find("<meta name=\"Generator\""), std::string::npos) << name;
        EXPECT_NE(page, kOwnPage) << name;
      } else {
        EXPECT_EQ(ReadText(dir / name), text) << name;
      }
    }
    EXPECT_EQ(fs::exists(dir / "(thm)cat.jpg"), c.thumbnails);
    if (!c.thumbnails) {
      EXPECT_EQ(ReadText(dir / "bird.html"), kOwnPage);
    }
    if (c.linkTo == wlPage && c.thumbnails) {
      // The kept page's thumbnail links to its picture.
      const std::string main = ReadText(dir / "Page0001.html");
      EXPECT_NE(main.find("<a href=\"dog.jpg\"><img"), std::string::npos) << main;
      EXPECT_NE(main.find("<a href=\"cat.html\"><img"), std::string::npos) << main;
    }
  }
}
