// TWAIN acquisition from a real source: Wine's own source manager ("TWAIN_32.DLL") and its camera
// source, which reads the camera that tests/camera-session attaches (a mounted folder holding
// DCIM, two 4:4:4 JPEG files). Through the main window's Acquire command and the acquisition
// dialog, with the source's own dialog skipped and once driven with "Import All"; every picture
// opens in a picture window and matches djpeg's decoding of its file within one level.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "foundation/DialogDriver_test.h"
#include "framework/Application.h"
#include "framework/Text.h"
#include "imaging/uGraphic.h"
#include "imaging/uMemBmp.h"
#include "shell/ScratchSettings_test.h"
#include "shell/ViewerForm.h"
#include "tests/TestSupport.h"
#include "viewers/picture/PictureWindow.h"
#include "viewers/picture/TwainDialog.h"
#include "viewers/picture/uPictureView.h"

namespace {
// The camera's files as djpeg decodes them, by picture size.
std::map<std::pair<int, int>, testsupport::RgbImage> CameraPictures() {
  std::map<std::pair<int, int>, testsupport::RgbImage> pictures;
  const char* ref = std::getenv("TAVIS_CAMERA_REF");
  if (!ref) return pictures;
  for (const auto& e : std::filesystem::directory_iterator(std::string("Z:") + ref)) {
    testsupport::RgbImage image;
    if (testsupport::ParseNetpbm(testsupport::ReadFile(e.path()), image))
      pictures[{image.width, image.height}] = image;
  }
  return pictures;
}

// The camera source's own dialog: shown when enabled, or skipped.
void SkipSourceDialog(bool skip) {
  DWORD value = skip ? 1 : 0;
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Gphoto2", L"SkipUI", REG_DWORD, &value,
                  sizeof value);
}

std::vector<TPictureWindow*> PictureWindows() {
  std::vector<TPictureWindow*> windows;
  for (TForm* f : Screen.Forms)
    if (auto* p = dynamic_cast<TPictureWindow*>(f)) windows.push_back(p);
  return windows;
}

// The largest difference of any sample between the picture and the reference (256 when the
// sizes differ).
int LargestDifference(const tMemBmp& picture, const testsupport::RgbImage& ref) {
  if (picture.Width() != ref.width || picture.Height() != ref.height || picture.BitCount() != 24)
    return 256;
  int worst = 0;
  for (int y = 0; y < ref.height; ++y) {
    const uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < ref.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int want = ref.samples[static_cast<size_t>((y * ref.width + x) * 3 + c)];
        worst = std::max(worst, std::abs(row[x * 3 + 2 - c] - want));
      }
  }
  return worst;
}

class TwainCamera : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("TAVIS_CAMERA"))
      GTEST_SKIP() << "no camera attached: run the test program inside tests/camera-session";
    RegisterAllFormats();
    StartCommandLine = "Tavishore32.exe";
    testsettings::UseScratchSettings("twain_camera_ini");
    // The dialog of a previous test may have been made over another source manager.
    delete TwainDialog();
    TTwain::LibraryName = "TWAIN_32.DLL";
    for (TPictureWindow* w : PictureWindows()) delete w;
  }
  void TearDown() override {
    for (TPictureWindow* w : PictureWindows()) delete w;
    delete main_;
    delete TwainDialog();
  }

  // A main window (main_, offered acquisition) with its Acquire command pressed: the dialog.
  TTwainDialog* PressAcquire() {
    main_ = new TViewerForm(nullptr);
    main_->FinishCreate();
    main_->Show();
    EXPECT_TRUE(main_->btnAcquire->Enabled());
    main_->btnAcquire->OnClick(main_->btnAcquire);
    EXPECT_NE(TwainDialog(), nullptr);
    return TwainDialog();
  }

  // The dialog shows under the button with the camera selected; then its Acquire button.
  // Returns the picture windows opened.
  std::vector<TPictureWindow*> AcquireThroughTheMainWindow() {
    TTwainDialog* dialog = PressAcquire();
    std::vector<TPictureWindow*> opened;
    if (!dialog) return opened;
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->cbTwainSources->Text(), "Mass Storage Camera");
    EXPECT_TRUE(dialog->btnAcquire->Enabled());
    dialogtest::Pump();
    dialogtest::Screenshot(dialog->Handle(), "twain-camera");
    // While the pictures arrive the dialog cannot be closed; once they are in, it can.
    int arrivals = 0, closable = 0;
    const auto open = dialog->Twain->OnAcquire;
    dialog->Twain->OnAcquire = [&](TTwain& t) {
      ++arrivals;
      if (dialog->CloseQuery()) ++closable;
      open(t);
    };
    dialog->btnAcquire->OnClick(dialog->btnAcquire);
    dialog->Twain->OnAcquire = open;
    EXPECT_GT(arrivals, 0);
    EXPECT_EQ(closable, 0);
    EXPECT_EQ(dialog->Twain->State, 2);
    EXPECT_TRUE(dialog->CloseQuery());
    opened = PictureWindows();
    pictures_ = CameraPictures();
    for (TPictureWindow* w : opened) {
      EXPECT_NE(w->Decoder, nullptr);
      if (!w->Decoder) continue;
      EXPECT_TRUE(
          dialogtest::PumpUntil([w] { return w->StatusMode == psDone && !w->Decoder->Busy; }));
      const auto& info = w->Decoder->Info;
      EXPECT_NE(std::find(info.begin(), info.end(), "gMass Storage Camera"), info.end());
      EXPECT_NE(w->Decoder->Bitmap, nullptr);
      if (!w->Decoder->Bitmap) continue;
      const tMemBmp& bmp = *w->Decoder->Bitmap;
      SCOPED_TRACE(std::to_string(bmp.Width()) + " x " + std::to_string(bmp.Height()));
      auto ref = pictures_.find({bmp.Width(), bmp.Height()});
      EXPECT_NE(ref, pictures_.end());
      if (ref != pictures_.end()) {
        EXPECT_LE(LargestDifference(bmp, ref->second), 1);
      }
    }
    return opened;
  }

  std::map<std::pair<int, int>, testsupport::RgbImage> pictures_;
  TViewerForm* main_ = nullptr;
};

TEST_F(TwainCamera, AcquireCommandOpensEveryPictureOfTheCamera) {
  SkipSourceDialog(true);
  const auto opened = AcquireThroughTheMainWindow();
  EXPECT_EQ(pictures_.size(), 2u);
  EXPECT_EQ(opened.size(), pictures_.size());
}

// The "Import All" button of the source's own dialog, when that is up.
BOOL CALLBACK FindImportAll(HWND h, LPARAM found) {
  HWND b = dialogtest::FindChild(h, L"Button", "Import All");
  if (!b) return TRUE;
  *reinterpret_cast<HWND*>(found) = b;
  return FALSE;
}

TEST_F(TwainCamera, ImportAllInTheSourcesOwnDialog) {
  SkipSourceDialog(false);
  // The source's dialog is modal inside the enabling call: pressed from the driver's timer.
  bool sawDialog = false;
  dialogtest::TDriver driver;
  driver.Then([&] {
    HWND import = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindImportAll, reinterpret_cast<LPARAM>(&import));
    if (!import) return false;
    sawDialog = true;
    dialogtest::Screenshot(GetAncestor(import, GA_ROOT), "twain-camera-source-dialog");
    PostMessageW(import, BM_CLICK, 0, 0);
    return true;
  });
  driver.Start();
  const auto opened = AcquireThroughTheMainWindow();
  EXPECT_TRUE(sawDialog);
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(opened.size(), 2u);
  SkipSourceDialog(true);
}

// Runs this one test again in a child instance of this program with TAVIS_TWAIN_CHILD set; true
// when it ran there and passed.
bool PassesInAChild(const std::string& test) {
  wchar_t exe[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH * 2);
  const std::filesystem::path report = testsupport::ScratchDir("twain_child") / "report.xml";
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=" + Utf8ToWide(test) +
                         L" \"--gtest_output=xml:" + report.wstring() + L"\"";
  SetEnvironmentVariableW(L"TAVIS_TWAIN_CHILD", L"1");
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL started =
      CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(L"TAVIS_TWAIN_CHILD", nullptr);
  if (!started) return false;
  // Messages keep flowing meanwhile: the child's windows may broadcast to ours.
  while (MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, INFINITE, QS_ALLINPUT) ==
         WAIT_OBJECT_0 + 1)
    Application.ProcessMessages();
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  const auto bytes = testsupport::ReadFile(report);
  const std::string xml(bytes.begin(), bytes.end());
  return code == 0 && xml.find("tests=\"1\" failures=\"0\"") != std::string::npos;
}

// The camera's folder renamed away for the test's length.
struct tCameraAway {
  std::filesystem::path dcim =
      std::filesystem::path(std::string("Z:") + std::getenv("TAVIS_CAMERA")) / "DCIM";
  std::filesystem::path away = dcim.parent_path() / "DCIM.away";
  tCameraAway() { std::filesystem::rename(dcim, away); }
  ~tCameraAway() {
    std::error_code ec;
    std::filesystem::rename(away, dcim, ec);
  }
};

// With no camera attached the manager still lists the camera source, which then will not open:
// the dialog says so plainly, opens nothing and closes the manager. The manager finds its
// sources once per process, so the check runs in a child instance of this program, started
// while the camera's folder is away.
TEST_F(TwainCamera, NoCameraAttachedSaysSo) {
  if (!std::getenv("TAVIS_TWAIN_CHILD")) {
    tCameraAway away;
    EXPECT_TRUE(PassesInAChild("TwainCamera.NoCameraAttachedSaysSo"));
    return;
  }
  std::vector<std::string> errors;
  TTwainDialog::ShowError = [&](const std::string& text) { errors.push_back(text); };
  TTwainDialog* dialog = PressAcquire();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->cbTwainSources->Text(), "GPhoto2 Camera");
  dialog->btnAcquire->OnClick(dialog->btnAcquire);
  EXPECT_EQ(errors, std::vector<std::string>{
                        "Can't open \"GPhoto2 Camera\".\rIs the scanner or camera connected and "
                        "switched on?"});
  EXPECT_EQ(dialog->Twain->State, 2);
  EXPECT_TRUE(dialog->btnAcquire->Enabled());
  EXPECT_TRUE(PictureWindows().empty());
}
}  // namespace
