// The thumbnail database on a disk that is full, as a user meets it: a folder of pictures whose
// thumbnails do not fit, and Pack with no byte free. The disk is a real one: a small tmpfs that
// Debian mounts where Wine runs, given a drive letter.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <random>
#include <string>

#include "foundation/DialogDriver_test.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "framework/Application.h"
#include "shell/MainWindowDriver_test.h"
#include "shell/OptionsDialog.h"
#include "shell/ScratchSettings_test.h"
#include "shell/ViewerForm.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "tests/WineDrives.h"
#include "thumbnails/FullDisk_test.h"
#include "thumbnails/uThumbView.h"

namespace fs = std::filesystem;

using testsupport::tSmallDrive;

namespace {

// The error box: its text kept, the screen kept as the user sees it, clicked away with the mouse.
void ClickAwayTheError(dialogtest::TDriver& d, std::string& told, const std::string& shot) {
  d.Then(testsupport::WaitStep([] { return dialogtest::FindForm("Error") != nullptr; }, 120000));
  d.Then([&told, shot] {
    HWND box = dialogtest::FindForm("Error");
    if (!box) return false;
    told = dialogtest::MessageText(box);
    dialogtest::ScreenshotWithCursor(shot);
    return true;
  });
  d.Then(testsupport::MoveStep([] {
     return testsupport::CentreOf(
         dialogtest::FindChild(dialogtest::FindForm("Error"), L"Button", "OK"));
   }))
      .Then(testsupport::LeftStep(true))
      .Then(testsupport::LeftStep(false));
  d.Then(testsupport::WaitStep([] { return dialogtest::FindForm("Error") == nullptr; }));
}

void EndByClosing(TViewerForm* form) {
  form->Post(WM_CLOSE);
  EXPECT_EQ(Application.Run(), 0);
  Application.Terminated = false;
}

}  // namespace

// A folder of 60 pictures whose thumbnails do not fit on the database's disk: the pass stops
// with one message naming the disk, the window runs on (another folder opens, the settings are
// saved when it closes), and the database keeps whole records only. Then Pack, by the user's
// clicks in the options, on the same disk with no byte left: the same message, the database as
// it was, no new file left beside it, and the options dialog still there.
TEST(ThumbDiskFull, APassAndAPackOnAFullDiskStopWithAMessageAndTheProgramRunsOn) {
  testsupport::tSmallDrive drive('R', 128);
  if (!drive.Ok()) GTEST_SKIP() << "no tmpfs can be mounted here (it needs root)";
  const std::string base = drive.Root() + "Tavishore32.thm";
  const fs::path ini =
      testsettings::UseScratchSettings("diskfull", "[Thumbnails]\r\nFile name=" + base + "\r\n");
  const fs::path pictures = testsupport::ScratchDir("diskfull_pictures");
  for (int i = 0; i < 60; ++i)
    fs::copy_file(testsupport::TestData("jpeg/video-001.jpeg"),
                  pictures / ("photo" + std::to_string(100 + i) + ".jpg"));
  const fs::path other = testsupport::ScratchDir("diskfull_other");
  testsupport::WriteFile(other / "notes.txt", {'h', 'i'});
  auto shown = [](TViewerForm* f, const fs::path& folder) {
    return Platform().CompareTextLocale(f->Orvex_FileList1->Directory(),
                                        RemoveBackslash(folder.string())) == 0;
  };

  Application.Terminated = false;
  auto* form = Application.CreateForm<TViewerForm>();
  ASSERT_NE(form->Thumbnails, nullptr);
  form->SetBounds(30, 30, 630, 475);
  form->Orvex_DirList1->SetDirectory(pictures.string());
  std::string told;
  {
    dialogtest::TDriver driver;
    ClickAwayTheError(driver, told, "thumbs-disk-full-pass");
    driver.Start();
    form->Show();
    SetForegroundWindow(form->Handle());
    EXPECT_TRUE(dialogtest::PumpUntil([&] { return driver.Finished() && form->ThumbState() == 0; },
                                      240000));
    EXPECT_FALSE(driver.TimedOut());
  }
  EXPECT_NE(told.find("the disk R:\\ is full"), std::string::npos) << told;
  const uint32_t stored = form->Thumbnails->RecordCount();
  EXPECT_GT(stored, 0u);
  EXPECT_LT(stored, 60u);
  EXPECT_EQ(form->StatusBar1->PanelText(3),
            Format("%d active (%d total)", {int64_t(stored), int64_t(stored)}));
  EXPECT_TRUE(form->btnOptions->Enabled());
  // The window runs on: another folder opens, and the pass there ends with no second message.
  form->Orvex_DirList1->SetDirectory(other.string());
  EXPECT_TRUE(dialogtest::PumpUntil([&] { return shown(form, other) && form->ThumbState() == 0; }));
  EXPECT_EQ(form->Orvex_FileList1->IndexOfName("notes.txt") >= 0, true);
  EXPECT_EQ(dialogtest::FindForm("Error"), nullptr);
  EndByClosing(form);
  const auto saved = testsupport::ReadFile(ini);
  EXPECT_NE(std::string(saved.begin(), saved.end()).find("Last=" + RemoveBackslash(other.string())),
            std::string::npos)
      << "the settings were not saved at the end";
  ASSERT_EQ(CheckWholeRecords(base), stored);

  // A third of the records purged (as when their pictures went), then no byte left free.
  {
    tThumbnails db(base);
    tThumbnailView view(db);
    for (uint32_t n = 1; n <= stored; n += 3) view.SetRecordActive(n, false);
  }
  drive.Fill();
  const auto before0 = testsupport::ReadFile(drive.Root() + "Tavishore32.th0");
  const auto before1 = testsupport::ReadFile(drive.Root() + "Tavishore32.th1");
  const auto names = drive.Names();

  form = Application.CreateForm<TViewerForm>();
  ASSERT_NE(form->Thumbnails, nullptr);
  form->SetBounds(30, 30, 630, 475);
  form->Orvex_DirList1->SetDirectory(other.string());
  form->Show();
  SetForegroundWindow(form->Handle());
  ASSERT_TRUE(dialogtest::PumpUntil([&] { return form->ThumbState() == 0; }));
  dialogtest::Pump();
  told.clear();
  bool stillOpen = false;
  {
    using testsupport::LeftStep;
    using testsupport::MoveStep;
    using testsupport::WaitStep;
    auto options = [] { return mainwindowtest::FindFormOf<TOptionsDialog>(); };
    dialogtest::TDriver driver;
    auto click = [&driver](std::function<POINT()> where) {
      driver.Then(MoveStep(std::move(where))).Then(LeftStep(true)).Then(LeftStep(false));
    };
    click([form] { return testsupport::CentreOf(form->btnOptions->Handle()); });
    driver.Then(WaitStep([&] { return options() && IsWindowVisible(options()->Handle()); }));
    // The "Thumbnail stats" tab, where the tab control shows it.
    click([&] {
      RECT r{};
      HWND tabs = options()->Pages->Handle();
      SendMessageW(tabs, TCM_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r));
      POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(tabs, &p);
      return p;
    });
    driver.Then(WaitStep([&] {
      return options()->Pages->PageIndex() == 5 && options()->btnThumbP->Enabled() &&
             IsWindowVisible(options()->btnThumbP->Handle());
    }));
    click([&] { return testsupport::CentreOf(options()->btnThumbP->Handle()); });
    ClickAwayTheError(driver, told, "thumbs-disk-full-pack");
    driver.Then([&] {
      stillOpen = options() && IsWindowVisible(options()->Handle());
      return true;
    });
    click([&] { return testsupport::CentreOf(options()->btnCancel->Handle()); });
    driver.Then(WaitStep([&] { return options() == nullptr; }));
    driver.Start();
    EXPECT_TRUE(driver.WaitFinished());
  }
  EXPECT_TRUE(stillOpen);
  EXPECT_NE(told.find("the disk R:\\ is full"), std::string::npos) << told;
  EXPECT_EQ(form->Thumbnails->RecordCount(), stored);
  EndByClosing(form);
  EXPECT_EQ(testsupport::ReadFile(drive.Root() + "Tavishore32.th0"), before0);
  EXPECT_EQ(testsupport::ReadFile(drive.Root() + "Tavishore32.th1"), before1);
  EXPECT_EQ(drive.Names(), names);
  EXPECT_EQ(CheckWholeRecords(base), stored);
}
