// The picture window's commands under the real window system: saving in every format through
// the save dialog (read back by our own readers), a two-colour picture saved by clicks and shown
// again in its colours, a failed save that is reported and keeps the picture unsaved, the
// wallpaper set and read back from the system, the adjustment tool applying and resetting, the
// zoom window and magnifier opening and closing by click and key, and copying to the clipboard,
// and the companion dialogs the commands open once the program connected them.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "foundation/DialogDriver_test.h"
#include "foundation/SoundMessageDialog.h"
#include "foundation/uFiles.h"
#include "framework/Application.h"
#include "framework/Clipboard.h"
#include "imaging/formats/gBMP.h"
#include "imaging/uGraphic.h"
#include "tests/MouseInput.h"
#include "tests/PrintedPages.h"
#include "tests/TestSupport.h"
#include "tests/WineDrives.h"
#include "viewers/picture/CommentWindow.h"
#include "viewers/picture/DetailsWindow.h"
#include "viewers/picture/FullClipDialog.h"
#include "viewers/picture/PaletteDialog.h"
#include "viewers/picture/PictureCompanions.h"
#include "viewers/picture/PictureDialogs.h"
#include "viewers/picture/PictureWindow.h"
#include "viewers/picture/SaveDialog.h"
#include "viewers/picture/TweakForm.h"
#include "viewers/picture/ZoomWindow.h"
#include "viewers/picture/uSavePicture.h"

namespace {
namespace fs = std::filesystem;
using dialogtest::TDriver;

// The formats are registered by the picture window tests of this program.
using dialogtest::PumpUntil;

template <class T>
T* FindForm() {
  for (auto it = Screen.Forms.rbegin(); it != Screen.Forms.rend(); ++it)
    if (auto* f = dynamic_cast<T*>(*it)) return f;
  return nullptr;
}

// A copy of a test picture in a scratch folder, opened and decoded in a window.
class PictureCommands : public testing::Test {
 protected:
  TPictureWindow* Open(const char* relative, const std::string& scratch) {
    dir_ = testsupport::ScratchDir(scratch);
    const fs::path source = testsupport::TestData(relative);
    file_ = (dir_ / source.filename()).string();
    // The test files are read-only: the copy is made writable, so that it can go again.
    std::error_code ec;
    fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::copy_file(source, file_, fs::copy_options::overwrite_existing);
    fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add);
    return OpenFile();
  }
  // The picture at file_, in a scratch folder dir_.
  TPictureWindow* OpenFile() {
    auto stream = std::make_unique<tBuffStream>(file_, OpenFileStream(file_), false);
    if (!OpenPictureWindow(nullptr, stream.get(), 0)) return nullptr;
    stream.release();
    TPictureWindow* w = FindForm<TPictureWindow>();
    if (!w || !PumpUntil([&] { return w->StatusMode == psDone && w->Painted; })) return nullptr;
    window_ = w;
    return w;
  }
  void TearDown() override {
    if (window_) {
      window_->Saved = 1;
      window_->Close();
      PumpUntil([] { return FindForm<TPictureWindow>() == nullptr; });
    }
  }
  // Clicks a button of the window while the driver's steps run in the modal loops it opens.
  void ClickWith(TBitBtn* button, TDriver& driver) {
    driver.Start();
    button->Click();
    driver.WaitFinished();
    EXPECT_FALSE(driver.TimedOut());
  }
  fs::path dir_;
  std::string file_;
  TPictureWindow* window_ = nullptr;
};

// The dialog's OK pressed after its tab is chosen (as a click on the tab would).
TDriver::Step SaveOn(int page, const std::function<void(TSaveDialog&)>& more = {}) {
  return [page, more]() {
    TSaveDialog* d = FindForm<TSaveDialog>();
    if (!d || !IsWindowVisible(d->Handle())) return false;
    d->Tabs->SetTabIndex(page);
    d->Tabs->OnChange(d->Tabs);
    if (more) more(*d);
    static const char* const kNames[] = {"gif", "pcx", "bmp", "tga", "tif", "jpg", "png"};
    dialogtest::Screenshot(d->Handle(), std::string("save-dialog-") + kNames[page]);
    PostMessageW(d->btnOK->Handle(), BM_CLICK, 0, 0);
    return true;
  };
}

BOOL CALLBACK AddChildText(HWND c, LPARAM p) {
  *reinterpret_cast<std::string*>(p) += dialogtest::WindowText(c) + " | ";
  return TRUE;
}

// Waits for the save to end; an error box is a failure, reported with its text, and closed.
TDriver::Step SaveEnded(TPictureWindow* w, const std::string& before) {
  return [w, before]() {
    if (HWND e = dialogtest::FindForm("Error")) {
      std::string text;
      EnumChildWindows(e, &AddChildText, reinterpret_cast<LPARAM>(&text));
      ADD_FAILURE() << "save failed: " << text;
      return dialogtest::PressButton("Error", "OK");
    }
    return FindForm<TSaveDialog>() == nullptr && w->LastSave != before;
  };
}

TEST_F(PictureCommands, SavesEveryFormatThroughTheDialog) {
  TPictureWindow* w = Open("bmp/rgb24.bmp", "pic_save_all");
  ASSERT_NE(w, nullptr);
  const uint8_t expected[] = {fmtGIF, fmtPCX, fmtBMP, fmtTGA, fmtTIF, fmtJPG, fmtPNG};
  for (int page = 0; page < 7; ++page) {
    SCOPED_TRACE(page);
    TDriver d;
    d.Then(SaveOn(page)).Then(SaveEnded(w, w->LastSave));
    ClickWith(w->SaveButton, d);
    ASSERT_FALSE(w->LastSave.empty());
    EXPECT_NE(w->LastSave, file_);
    ASSERT_TRUE(fs::exists(w->LastSave)) << w->LastSave;
    // Read back by our own registry: the format and size the dialog asked for.
    auto in = std::make_unique<tBuffStream>(w->LastSave, OpenFileStream(w->LastSave), false);
    tGraphicID id(in.get());
    ASSERT_TRUE(id.IdentifyPicture());
    in.release();
    EXPECT_EQ(id.FormatId, expected[page]);
    EXPECT_EQ(id.Width, w->Display->Width());
    EXPECT_EQ(id.Height, w->Display->Height());
  }
  // The user's last choices are offered again: the record holds the PNG page.
  TDriver again;
  again.Then([] {
    TSaveDialog* d = FindForm<TSaveDialog>();
    if (!d || !IsWindowVisible(d->Handle())) return false;
    EXPECT_EQ(d->Tabs->TabIndex(), sfPNG);
    PostMessageW(d->btnCancel->Handle(), BM_CLICK, 0, 0);
    return true;
  });
  const std::string before = w->LastSave;
  ClickWith(w->SaveButton, again);
  EXPECT_EQ(w->LastSave, before);
}

// Near a colour, channel by channel.
bool ColourNear(COLORREF c, int r, int g, int b, int tolerance) {
  return std::abs(GetRValue(c) - r) <= tolerance && std::abs(GetGValue(c) - g) <= tolerance &&
         std::abs(GetBValue(c) - b) <= tolerance;
}

// A picture of two colours from a coloured table (orange with a blue block, 1 bit) saved by real
// clicks on Save and on the dialog's OK as PNG, JPEG, TIFF and PCX, and each saved file opened in a
// picture window: it paints orange and blue, as the source does, not black and white.
TEST_F(PictureCommands, TwoColourPictureSavedAndOpenedAgainShowsItsColours) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  dir_ = testsupport::ScratchDir("pic_save_two_colour");
  file_ = (dir_ / "cat.bmp").string();
  {
    const uint8_t quads[8] = {0, 165, 255, 0, 255, 0, 0, 0};  // orange, blue
    tMemBmp picture;
    picture.Allocate(48, 40, false, quads, 2, 1);
    std::vector<uint8_t> row(48);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 48; ++x) row[x] = x >= 8 && x < 24 && y >= 8 && y < 32;
      picture.SetByteLine(y, row.data());
    }
    tBuffStream out(file_, CreateFileStream(file_), true);
    WriteBMP(picture, out, false, false, 1);
    out.Flush();
  }
  TPictureWindow* w = OpenFile();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Decoder->GrayFlag, 0);
  const std::pair<int, int> saves[] = {{sfPNG, 0}, {sfJPG, 16}, {sfTIF, 0}, {sfPCX, 0}};
  for (const auto& [page, tolerance] : saves) {
    SCOPED_TRACE(page);
    TDriver d;
    const auto click = [&d](std::function<POINT()> where) {
      d.Then(MoveStep(std::move(where))).Then(LeftStep(true)).Then(LeftStep(false));
    };
    click([w] { return testsupport::CentreOf(w->SaveButton->Handle()); });
    // The format's tab chosen (as a click on it would), then a click on OK.
    d.Then([page = page]() {
      TSaveDialog* dialog = FindForm<TSaveDialog>();
      if (!dialog || !IsWindowVisible(dialog->Handle())) return false;
      dialog->Tabs->SetTabIndex(page);
      dialog->Tabs->OnChange(dialog->Tabs);
      return true;
    });
    click([] { return testsupport::CentreOf(FindForm<TSaveDialog>()->btnOK->Handle()); });
    d.Then(SaveEnded(w, w->LastSave));
    d.Start();
    d.WaitFinished();
    ASSERT_FALSE(d.TimedOut());
    const std::string saved = w->LastSave;
    ASSERT_TRUE(fs::exists(saved)) << saved;
    auto stream = std::make_unique<tBuffStream>(saved, OpenFileStream(saved), false);
    ASSERT_TRUE(OpenPictureWindow(nullptr, stream.get(), 0));
    stream.release();
    TPictureWindow* shown = FindForm<TPictureWindow>();
    ASSERT_TRUE(shown && shown != w);
    ASSERT_TRUE(PumpUntil([&] { return shown->StatusMode == psDone && shown->Painted; }));
    dialogtest::Screenshot(shown->Handle(),
                           "two-colour-saved-" + fs::path(saved).extension().string().substr(1));
    shown->Repaint();
    HDC dc = GetDC(shown->PaintBox->Handle());
    const struct {
      int x, y, r, g, b;
    } points[] = {{2, 2, 255, 165, 0}, {40, 36, 255, 165, 0}, {15, 20, 0, 0, 255}};
    for (const auto& p : points) {
      const COLORREF stored = shown->Display->Canvas().Pixel(p.x, p.y);
      const COLORREF painted = GetPixel(dc, shown->PaintOrigin.x + p.x, shown->PaintOrigin.y + p.y);
      EXPECT_TRUE(ColourNear(stored, p.r, p.g, p.b, tolerance))
          << p.x << "," << p.y << " " << std::hex << stored;
      EXPECT_TRUE(ColourNear(painted, p.r, p.g, p.b, tolerance))
          << p.x << "," << p.y << " " << std::hex << painted;
    }
    ReleaseDC(shown->PaintBox->Handle(), dc);
    shown->Saved = 1;
    shown->Close();
    ASSERT_TRUE(PumpUntil([w] { return FindForm<TPictureWindow>() == w; }));
  }
}

// A picture file as 8-bit red, green, blue samples, as Debian's tools read it, one reading per
// tool: ImageMagick, and netpbm too for PCX; PIL for Targa (ImageMagick 6 misreads colour-mapped
// Targa files). A reading is empty when its tool fails.
std::vector<std::vector<uint8_t>> ReferencePixels(const std::string& file) {
  const std::string f = "'" + file + "'", ext = fs::path(file).extension().string();
  std::vector<std::string> commands = {"/usr/bin/convert " + f + " -depth 8 rgb:-"};
  if (ext == ".pcx")
    commands.push_back("pcxtoppm " + f + " | /usr/bin/convert ppm:- -depth 8 rgb:-");
  if (ext == ".tga")
    commands = {"/usr/bin/python3 -c 'import sys\nfrom PIL import Image\n"
                "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' " +
                f};
  std::vector<std::vector<uint8_t>> readings;
  for (const std::string& command : commands) {
    readings.emplace_back();
    if (testsupport::Run(command, &readings.back()) != 0) readings.back().clear();
  }
  return readings;
}

// A GIF of two colours made by ImageMagick (orange with a blue block), which the window decodes
// onto its background with a table of 256 entries, saved by real clicks on Save, the format's
// tab and OK, with the dialog's defaults ("2 (B&W)" chosen, Dither on): every format that offers
// that choice writes orange and blue where they were, as ImageMagick reads them.
TEST_F(PictureCommands, TwoColourGifSavedWithTheDialogsDefaultsKeepsItsColours) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  dir_ = testsupport::ScratchDir("pic_save_cat_gif");
  file_ = (dir_ / "cat.gif").string();
  ASSERT_EQ(testsupport::Run("/usr/bin/convert -size 200x200 xc:orange -fill blue -draw "
                             "'rectangle 20,20 100,180' '" +
                             file_ + "'"),
            0);
  const std::vector<uint8_t> want = ReferencePixels(file_)[0];
  ASSERT_EQ(want.size(), 200u * 200u * 3u);
  TPictureWindow* w = OpenFile();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->Decoder->Colors, 2);
  ASSERT_EQ(w->Decoder->Bitmap->PaletteEntries(), 256);
  for (int page : {sfPNG, sfBMP, sfGIF, sfPCX, sfTGA, sfTIF}) {
    SCOPED_TRACE(SaveExtension(page));
    TDriver d;
    const auto click = [&d](std::function<POINT()> where) {
      d.Then(MoveStep(std::move(where))).Then(LeftStep(true)).Then(LeftStep(false));
    };
    TSaveDialog* dialog = nullptr;
    bool blackAndWhite = false, dither = false;
    click([w] { return testsupport::CentreOf(w->SaveButton->Handle()); });
    d.Then([&] {
      dialog = FindForm<TSaveDialog>();
      return dialog && IsWindowVisible(dialog->Handle()) &&
             GetForegroundWindow() == dialog->Handle();
    });
    click([&] {
      RECT r{};
      SendMessageW(dialog->Tabs->Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(page),
                   reinterpret_cast<LPARAM>(&r));
      return dialog->Tabs->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    });
    d.Then([&] {
      if (dialog->Tabs->TabIndex() != page) return false;
      blackAndWhite = dialog->Radios[0]->Checked();
      dither = dialog->chkDither->Checked();
      dialogtest::Screenshot(dialog->Handle(), "save-dialog-cat-gif-" + SaveExtension(page));
      return true;
    });
    click([&] { return testsupport::CentreOf(dialog->btnOK->Handle()); });
    d.Then(SaveEnded(w, w->LastSave));
    d.Start();
    d.WaitFinished();
    ASSERT_FALSE(d.TimedOut());
    EXPECT_TRUE(blackAndWhite);
    EXPECT_TRUE(dither);
    const std::string saved = w->LastSave;
    ASSERT_TRUE(fs::exists(saved)) << saved;
    EXPECT_EQ(fs::path(saved).extension().string(), "." + SaveExtension(page));
    for (const std::vector<uint8_t>& got : ReferencePixels(saved)) {
      ASSERT_EQ(got.size(), want.size()) << saved;
      size_t wrong = 0;
      for (size_t i = 0; i < want.size(); i += 3)
        wrong += !std::equal(&want[i], &want[i] + 3, &got[i]);
      // One pixel of the orange and one of the blue, as read, for the message.
      const size_t orange = 3 * (5 * 200 + 5), blue = 3 * (100 * 200 + 50);
      EXPECT_EQ(wrong, 0u) << "orange read as " << int(got[orange]) << ","
                           << int(got[orange + 1]) << "," << int(got[orange + 2]) << "; blue as "
                           << int(got[blue]) << "," << int(got[blue + 1]) << ","
                           << int(got[blue + 2]);
    }
  }
}

TEST_F(PictureCommands, FailedSaveIsReportedAndThePictureStaysUnsaved) {
  TPictureWindow* w = Open("bmp/pal8.bmp", "pic_save_fail");
  ASSERT_NE(w, nullptr);
  w->Saved = 0;  // as an acquired picture
  w->Decoder->FileName = (dir_ / "gone" / "pal8.bmp").string();
  TDriver d;
  d.Then(SaveOn(sfPNG)).Then([] { return dialogtest::PressButton("Error", "OK"); });
  ClickWith(w->SaveButton, d);
  EXPECT_EQ(w->Saved, 0);
  EXPECT_FALSE(fs::exists(w->LastSave));
  // Closing now asks first.
  TDriver ask;
  bool asked = false;
  ask.Then([&] {
    asked = dialogtest::PressButton("Confirm", "&Yes");
    return asked;
  });
  ask.Start();
  w->Close();
  ask.WaitFinished();
  EXPECT_TRUE(asked);
  PumpUntil([] { return FindForm<TPictureWindow>() == nullptr; });
  window_ = nullptr;
}

// A wallpaper file marked read-only is not replaced (Wine would, dropping the flag), even when
// the user says Yes to replacing it: the save is refused with the file named, and the desktop
// keeps its wallpaper.
TEST_F(PictureCommands, ReadOnlyWallpaperFileIsKept) {
  TPictureWindow* w = Open("bmp/pal8.bmp", "pic_wallpaper_readonly");
  ASSERT_NE(w, nullptr);
  const std::string paper = AddBackslash(WindowsDirectory()) + "pal8.bmp";
  const fs::path paperPath(Utf8ToWide(paper));
  testsupport::WriteFile(paperPath, {'o', 'l', 'd'});
  SetFileAttributesW(paperPath.c_str(), FILE_ATTRIBUTE_READONLY);
  wchar_t before[MAX_PATH] = {};
  SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, before, 0);
  std::string told;
  TDriver d;
  d.Then(SaveOn(sfBMP, [](TSaveDialog& dlg) { dlg.chkWallpaper->SetChecked(true); }))
      .Then([] { return dialogtest::PressButton("Confirm file overwrite", "&Yes"); })
      .Then([&] {
        HWND e = dialogtest::FindForm("Error");
        if (!e) return false;
        EnumChildWindows(e, &AddChildText, reinterpret_cast<LPARAM>(&told));
        return dialogtest::PressButton("Error", "OK");
      });
  ClickWith(w->SaveButton, d);
  EXPECT_NE(told.find(paper + " is read-only: it was not replaced"), std::string::npos) << told;
  EXPECT_EQ(testsupport::ReadFile(paperPath), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_TRUE(GetFileAttributesW(paperPath.c_str()) & FILE_ATTRIBUTE_READONLY);
  wchar_t after[MAX_PATH] = {};
  SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, after, 0);
  EXPECT_EQ(std::wstring(after), std::wstring(before));
  SetFileAttributesW(paperPath.c_str(), FILE_ATTRIBUTE_NORMAL);
  fs::remove(paperPath);
}

TEST_F(PictureCommands, WallpaperIsSavedAsBmpAndSetForTheDesktop) {
  TPictureWindow* w = Open("bmp/pal8.bmp", "pic_wallpaper");
  ASSERT_NE(w, nullptr);
  // The desktop gets its own wallpaper back, so later pictures of the screen show no trace.
  wchar_t before[MAX_PATH] = {};
  SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, before, 0);
  TDriver d;
  d.Then(SaveOn(sfBMP, [](TSaveDialog& dlg) { dlg.chkWallpaper->SetChecked(true); }));
  ClickWith(w->SaveButton, d);
  ASSERT_TRUE(fs::exists(w->LastSave)) << w->LastSave;
  EXPECT_EQ(ExtractFilePath(w->LastSave), AddBackslash(WindowsDirectory()));
  wchar_t paper[MAX_PATH] = {};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, paper, 0));
  EXPECT_EQ(WideToUtf8(paper), w->LastSave);
  SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, before, SPIF_SENDCHANGE);
  fs::remove(w->LastSave);
}

// A wallpaper save asks before it replaces a file of its name in the Windows folder, and never
// writes over the picture it is made from. Each case by real clicks: Save, the BMP tab, "8",
// Wallpaper, OK, then a button of the question or of the message; the files checked on disk.
TEST_F(PictureCommands, WallpaperAsksBeforeReplacingAndNeverOverwritesItsPicture) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  const std::string win = AddBackslash(WindowsDirectory());
  const std::string tag = "tavis" + std::to_string(GetCurrentProcessId()) + "-";
  const fs::path mine(Utf8ToWide(win + tag + "mine.bmp")), pic2(Utf8ToWide(win + tag + "pic2.bmp"));
  // The desktop's wallpaper and the Windows folder as they were, also when a check fails.
  struct tPutBack {
    wchar_t paper[MAX_PATH] = {};
    std::vector<fs::path> files;
    ~tPutBack() {
      SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, paper, SPIF_SENDCHANGE);
      std::error_code ec;
      for (const fs::path& f : files) fs::remove(f, ec);
    }
  } putBack;
  SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, putBack.paper, 0);
  putBack.files = {mine, pic2};
  const std::string before = WideToUtf8(putBack.paper);
  auto wallpaper = [] {
    wchar_t now[MAX_PATH] = {};
    SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, now, 0);
    return WideToUtf8(now);
  };
  dir_ = testsupport::ScratchDir("pic_wallpaper_ask");
  fs::copy_file(testsupport::TestData("bmp/rgb24.bmp"), mine);
  fs::permissions(mine, fs::perms::owner_write, fs::perm_options::add);
  const std::vector<uint8_t> minePicture = testsupport::ReadFile(mine);
  const std::string jpeg = (dir_ / (tag + "pic2.jpg")).string();
  fs::copy_file(testsupport::TestData("jpeg/video-001.jpeg"), jpeg);
  const std::vector<uint8_t> users = {'t', 'h', 'e', ' ', 'u', 's', 'e', 'r', '\'', 's'};
  const char* const kQuestion = "Confirm file overwrite";
  const struct {
    const char* what;
    bool own;  // the picture is the file the wallpaper would be
    const char* box;
    const char* button;
    bool replaced;
  } cases[] = {
      {"own picture", true, "Error", "OK", false},
      {"No", false, kQuestion, "&No", false},
      {"Cancel", false, kQuestion, "Cancel", false},
      {"Yes", false, kQuestion, "&Yes", true},
      {"Yes to all", false, kQuestion, "Yes to &All", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::WriteFile(pic2, users);
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, putBack.paper, SPIF_SENDCHANGE);
    file_ = c.own ? WideToUtf8(mine.wstring()) : jpeg;
    TPictureWindow* w = OpenFile();
    ASSERT_NE(w, nullptr);
    const fs::path paper = c.own ? mine : pic2;
    std::string told;
    TDriver d;
    const auto click = [&d](std::function<POINT()> where) {
      d.Then(MoveStep(std::move(where))).Then(LeftStep(true)).Then(LeftStep(false));
    };
    const auto dialog = [] {
      TSaveDialog* s = FindForm<TSaveDialog>();
      return s && IsWindowVisible(s->Handle()) ? s : nullptr;
    };
    click([w] { return testsupport::CentreOf(w->SaveButton->Handle()); });
    d.Then(WaitStep([&] { return dialog() != nullptr; }));
    click([&] {
      RECT r{};
      SendMessageW(dialog()->Tabs->Handle(), TCM_GETITEMRECT, sfBMP, reinterpret_cast<LPARAM>(&r));
      POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ClientToScreen(dialog()->Tabs->Handle(), &p);
      return p;
    });
    d.Then(WaitStep([&] { return dialog()->chkWallpaper->Enabled(); }));
    click([&] { return testsupport::CentreOf(dialog()->Radios[1]->Handle()); });
    click([&] { return testsupport::CentreOf(dialog()->chkWallpaper->Handle()); });
    d.Then(WaitStep(
        [&] { return dialog()->Radios[1]->Checked() && dialog()->chkWallpaper->Checked(); }));
    click([&] { return testsupport::CentreOf(dialog()->btnOK->Handle()); });
    auto box = std::make_shared<HWND>();
    d.Then(WaitStep([&, box] {
      *box = dialogtest::FindForm(c.box);
      if (!*box || GetForegroundWindow() != *box) return false;
      EnumChildWindows(*box, &AddChildText, reinterpret_cast<LPARAM>(&told));
      dialogtest::Pump();
      dialogtest::Screenshot(*box, c.own ? "wallpaper-own-picture" : "wallpaper-replace-question");
      return true;
    }));
    click([&, box] {
      return testsupport::CentreOf(dialogtest::FindChild(*box, L"Button", c.button));
    });
    d.Then(WaitStep([&] { return !dialogtest::FindForm(c.box) && !dialog(); }));
    d.Start();
    d.WaitFinished();
    EXPECT_FALSE(d.TimedOut());
    const std::string paperName = WideToUtf8(paper.wstring());
    if (c.own) {
      EXPECT_NE(told.find(paperName), std::string::npos) << told;
      EXPECT_NE(told.find("the picture's own file"), std::string::npos) << told;
      EXPECT_EQ(testsupport::ReadFile(mine), minePicture);
    } else {
      EXPECT_NE(told.find("'" + tag + "pic2.bmp'"), std::string::npos) << told;
      EXPECT_NE(told.find(RemoveBackslash(win)), std::string::npos) << told;
    }
    if (c.replaced) {
      auto in = std::make_unique<tBuffStream>(paperName, OpenFileStream(paperName), false);
      tGraphicID id(in.get());
      ASSERT_TRUE(id.IdentifyPicture());
      in.release();
      EXPECT_EQ(id.FormatId, fmtBMP);
      EXPECT_LE(id.BitsPerPixel, 4);  // the 8 colours asked for, not the photo's 24 bits
      EXPECT_EQ(wallpaper(), paperName);
      EXPECT_EQ(w->Saved, 1);
    } else {
      if (!c.own) EXPECT_EQ(testsupport::ReadFile(pic2), users);
      EXPECT_EQ(wallpaper(), before);
    }
    // Nothing half-written is left beside the files.
    for (const auto& e : fs::directory_iterator(fs::path(Utf8ToWide(win))))
      EXPECT_TRUE(e.path().filename().wstring().rfind(Utf8ToWide(tag), 0) != 0 ||
                  e.path() == mine || e.path() == pic2)
          << e.path();
    w->Saved = 1;
    w->Close();
    ASSERT_TRUE(PumpUntil([] { return FindForm<TPictureWindow>() == nullptr; }));
    window_ = nullptr;
  }
}

std::vector<uint8_t> DisplayBits(TPictureWindow& w) {
  std::vector<uint8_t> info, bits;
  w.Display->GetDIB(info, bits);
  return bits;
}

TEST_F(PictureCommands, AdjustmentToolChangesAndResetsThePicture) {
  TPictureWindow* w = Open("bmp/rgb24.bmp", "pic_tweak");
  ASSERT_NE(w, nullptr);
  const std::vector<uint8_t> original = DisplayBits(*w);
  const int width = w->Display->Width(), height = w->Display->Height();
  w->TweakButton->Click();
  TTweakForm* t = FindForm<TTweakForm>();
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(w->TweakButton->Enabled());
  t->Sliders[tsBright]->SetPosition(80);
  dialogtest::Pump();
  dialogtest::Screenshot(GetDesktopWindow(), "tweak-beside-picture");
  PostMessageW(t->btnApply->Handle(), BM_CLICK, 0, 0);
  PumpUntil([&] { return w->Adjusted == 1; });
  EXPECT_EQ(w->SliderValues[tsBright], 80);
  EXPECT_NE(DisplayBits(*w), original);
  // A quarter turn swaps the sides.
  t->SetRotation(1);
  PostMessageW(t->btnApply->Handle(), BM_CLICK, 0, 0);
  PumpUntil([&] { return w->Rotation == 1; });
  EXPECT_EQ(w->Display->Width(), height);
  EXPECT_EQ(w->Display->Height(), width);
  PostMessageW(t->btnReset->Handle(), BM_CLICK, 0, 0);
  PumpUntil([&] { return w->Adjusted == 0 && w->Rotation == 0; });
  EXPECT_EQ(DisplayBits(*w), original);
  PostMessageW(t->btnClose->Handle(), BM_CLICK, 0, 0);
  PumpUntil([] { return FindForm<TTweakForm>() == nullptr; });
  EXPECT_TRUE(w->TweakButton->Enabled());
}

// A real click on each bar of the tool, away from its thumb, moves it (the sharpness bar applies
// at once, running messages while the bar handles the press); a real click on "Gray" then still
// reaches it, and in the end one on "Close" closes the tool.
TEST_F(PictureCommands, AfterAClickOnEachBarOfTheAdjustmentToolTheMouseStillWorks) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  TPictureWindow* w = Open("bmp/rgb24.bmp", "pic_tweak_mouse");
  ASSERT_NE(w, nullptr);
  w->TweakButton->Click();
  TTweakForm* t = FindForm<TTweakForm>();
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->chkPreview->Checked());
  SetForegroundWindow(t->Handle());
  dialogtest::Pump();
  std::vector<TWindow*> bars(t->Sliders, t->Sliders + kTweakSliders);
  bars.push_back(t->tbSharp);
  const auto moved = [t](size_t i) {
    return i < kTweakSliders ? t->Sliders[i]->Position() != 50 : t->tbSharp->Position() != 0;
  };
  const auto click = [](TDriver& d, std::function<POINT()> where) {
    d.Then(MoveStep(std::move(where))).Then(LeftStep(true)).Then(LeftStep(false));
  };
  bool gray = t->chkGray->Checked();
  for (size_t i = 0; i < bars.size(); ++i) {
    TWindow* bar = bars[i];
    TDriver d;
    // Three quarters along the groove, right of the thumb, which stands in the middle: a quick
    // click, whose release is waiting while the press is handled.
    d.Then(MoveStep([bar] {
      const RECT r = bar->ClientRect();
      return bar->ClientToScreen({r.right * 3 / 4, r.bottom / 2});
    }));
    d.Then([] {
      testsupport::MouseClick();
      return true;
    });
    d.Then(WaitStep([&] { return moved(i) && (i < kTweakSliders || w->Adjusted == 1); }));
    click(d, [t] { return testsupport::CentreOf(t->chkGray->Handle()); });
    d.Then(WaitStep([&] { return t->chkGray->Checked() != gray; }));
    d.Start();
    d.WaitFinished();
    EXPECT_FALSE(d.TimedOut()) << i;
    EXPECT_TRUE(moved(i)) << i;
    EXPECT_NE(t->chkGray->Checked(), gray) << "bar " << i << ": the click on Gray was lost";
    gray = t->chkGray->Checked();
  }
  EXPECT_EQ(w->Adjusted, 1);
  EXPECT_EQ(w->Sharpen, t->tbSharp->Position());
  dialogtest::Screenshot(GetDesktopWindow(), "tweak-after-bar-clicks");
  TDriver close;
  click(close, [t] { return testsupport::CentreOf(t->btnClose->Handle()); });
  close.Then(WaitStep([] { return FindForm<TTweakForm>() == nullptr; }));
  close.Start();
  close.WaitFinished();
  EXPECT_EQ(FindForm<TTweakForm>(), nullptr);
}

TEST_F(PictureCommands, ZoomWindowsOpenAndCloseByClickAndKey) {
  TPictureWindow* w = Open("bmp/rgb24.bmp", "pic_zoom");
  ASSERT_NE(w, nullptr);
  auto shown = [] { return ZoomWindow && IsWindowVisible(ZoomWindow->Handle()); };
  // The magnifier, closed by a key.
  TDriver magnifier;
  magnifier.Then([&] {
    if (!shown()) return false;
    EXPECT_TRUE(ZoomWindow->Magnifier);
    dialogtest::Screenshot(ZoomWindow->Handle(), "magnifier");
    PostMessageW(ZoomWindow->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    return true;
  });
  ClickWith(w->ZoomButton, magnifier);
  EXPECT_EQ(ZoomWindow, nullptr);
  // Full screen, closed by a click.
  TDriver full;
  full.Then([&] {
    if (!shown()) return false;
    EXPECT_FALSE(ZoomWindow->Magnifier);
    PostMessageW(ZoomWindow->PaintBox->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    return true;
  });
  ClickWith(w->FullScreenButton, full);
  EXPECT_EQ(ZoomWindow, nullptr);
  // A selection dragged on the picture zooms it; a thin one does not.
  TDriver zoomed;
  zoomed.Then([&] {
    if (!shown()) return false;
    EXPECT_EQ(ZoomWindow->SourceWidth, 20);
    PostMessageW(ZoomWindow->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    return true;
  });
  zoomed.Start();
  const int ox = w->PaintOrigin.x, oy = w->PaintOrigin.y;
  w->PictureMouseDown(mbLeft, ox + 4, oy + 4);
  w->PictureMouseMove(ox + 24, oy + 24);
  w->PictureMouseUp(mbLeft, ox + 24, oy + 24);
  zoomed.WaitFinished();
  EXPECT_EQ(w->ZoomShown, 1);
  EXPECT_EQ(w->Selection.left, 4);
  EXPECT_EQ(w->Selection.right, 24);
  w->PictureMouseDown(mbLeft, ox + 4, oy + 4);
  w->PictureMouseUp(mbLeft, ox + 10, oy + 50);
  EXPECT_EQ(w->ZoomShown, 0);
}

TEST_F(PictureCommands, CreateZoomWindowMakesTheScreenWideWindowThatShowZoomWindowShows) {
  TPictureWindow* w = Open("bmp/rgb24.bmp", "pic_zoomcreate");
  ASSERT_NE(w, nullptr);
  TZoomWindow* z = CreateZoomWindow(w, *w->Display);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(ZoomWindow, z);
  EXPECT_EQ(z->Owner(), w);
  EXPECT_EQ(&z->Source, w->Display.get());
  EXPECT_FALSE(z->Magnifier);
  EXPECT_EQ(z->SavedCursor, Screen.Cursor);
  EXPECT_FALSE(IsWindowVisible(z->Handle()));
  EXPECT_EQ(z->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(z->Height(), GetSystemMetrics(SM_CYSCREEN));
  z->SourceWidth = w->Display->Width();
  z->SourceHeight = w->Display->Height();
  z->SourceRect = RECT{0, 0, z->SourceWidth, z->SourceHeight};
  RECT dest{};
  TDriver shown;
  shown.Then([&] {
    if (!ZoomWindow || !IsWindowVisible(ZoomWindow->Handle())) return false;
    dest = ZoomWindow->DestRect;
    PostMessageW(ZoomWindow->Handle(), WM_KEYDOWN, VK_SPACE, 0);
    return true;
  });
  shown.Start();
  ShowZoomWindow();
  shown.WaitFinished();
  EXPECT_EQ(ZoomWindow, nullptr);
  // Fitted to the screen, centred: it touches two opposite edges.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_TRUE((dest.left == 0 && dest.right == sw) || (dest.top == 0 && dest.bottom == sh));
  EXPECT_NEAR(dest.left, sw - dest.right, 1);
  EXPECT_NEAR(dest.top, sh - dest.bottom, 1);
}

bool ClipboardSize(int& width, int& height) {
  std::vector<uint8_t> image;
  if (!GetClipboardBmpImage(image) || image.size() < 26) return false;
  const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(image.data() + 14);
  width = info->biWidth;
  height = std::abs(info->biHeight);
  return true;
}

TEST_F(PictureCommands, CopyPutsTheWholePictureOrTheSelectionOnTheClipboard) {
  TPictureWindow* w = Open("bmp/rgb24.bmp", "pic_copy");
  ASSERT_NE(w, nullptr);
  w->Selection = RECT{};
  w->CopyButton->Click();
  int cw = 0, ch = 0;
  ASSERT_TRUE(ClipboardSize(cw, ch));
  EXPECT_EQ(cw, w->Display->Width());
  EXPECT_EQ(ch, w->Display->Height());
  // The part, when the whole-or-part dialog answers so: one pixel less than a save of it.
  SetFullOrClipChooser([](TForm*, TBitmap&, const RECT&, const std::string&) { return 2; });
  w->Selection = RECT{30, 20, 10, 5};
  w->CopyButton->Click();
  SetFullOrClipChooser(nullptr);
  ASSERT_TRUE(ClipboardSize(cw, ch));
  EXPECT_EQ(cw, 20);
  EXPECT_EQ(ch, 15);
  // The clipboard's picture opens as a picture of its own.
  ASSERT_TRUE(OpenClipboardPicture(nullptr, dir_.string()));
  TPictureWindow* clip = FindForm<TPictureWindow>();
  ASSERT_NE(clip, w);
  EXPECT_TRUE(PumpUntil([&] { return clip->StatusMode == psDone; }));
  EXPECT_EQ(clip->Decoder->Width, 20);
  EXPECT_FALSE(clip->EncodeButton->Enabled());
  clip->Close();
  PumpUntil([&] { return FindForm<TPictureWindow>() == w; });
}
}  // namespace

namespace {
TEST_F(PictureCommands, EncodeWritesTheFileOnceAndIsThenOff) {
  TPictureWindow* w = Open("gif/flag_fr.gif", "pic_encode");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->EncodeButton->Enabled());
  TDriver d;
  d.Then([] { return dialogtest::PressButton("Confirm", "&Yes"); }).Then([] {
    return dialogtest::PressButton("Information", "OK");
  });
  ClickWith(w->EncodeButton, d);
  int encoded = 0;
  for (const auto& e : fs::directory_iterator(dir_)) encoded += e.path().extension() == ".xxe";
  EXPECT_EQ(encoded, 1);
  EXPECT_FALSE(w->EncodeButton->Enabled());
  w->ShowStatus(psDone);
  EXPECT_FALSE(w->EncodeButton->Enabled());
}
}  // namespace

namespace {
// A picture on a disk with less room left than its encoded text needs: Encode, answered Yes and
// then OK with the real mouse, says that it failed, and the disk holds the picture alone, no
// part of the text.
TEST_F(PictureCommands, AnEncodeThatDoesNotFitLeavesNoPartOfItsText) {
  testsupport::tSmallDrive drive('R', 16);
  if (!drive.Ok()) GTEST_SKIP() << "no tmpfs can be mounted here (it needs root)";
  dir_ = drive.Root();
  file_ = (dir_ / "enc.gif").string();
  fs::copy_file(testsupport::TestData("gif/video-001.5bpp.gif"), file_);
  ULARGE_INTEGER room{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(L"R:\\", &room, nullptr, nullptr));
  ASSERT_LT(room.QuadPart, fs::file_size(file_) * 4 / 3) << "the encoded text must not fit";
  TPictureWindow* w = OpenFile();
  ASSERT_NE(w, nullptr);
  const auto box = [](const char* caption) {
    HWND h = dialogtest::FindForm(caption);
    return h ? dynamic_cast<TMessageForm*>(TWindow::FromHandle(h)) : nullptr;
  };
  const auto click = [](TDriver& d, std::function<POINT()> where) {
    d.Then(testsupport::MoveStep(std::move(where)))
        .Then(testsupport::LeftStep(true))
        .Then(testsupport::LeftStep(false));
  };
  std::string said;
  TDriver d;
  click(d, [w] { return testsupport::CentreOf(w->EncodeButton->Handle()); });
  d.Then(testsupport::WaitStep([&] { return box("Confirm") != nullptr; }));
  click(d, [&] { return testsupport::CentreOf(box("Confirm")->Button(mbYes)->Handle()); });
  d.Then(testsupport::WaitStep([&] {
    if (box("Warning")) said = box("Warning")->Message()->Caption();
    return !said.empty();
  }));
  click(d, [&] { return testsupport::CentreOf(box("Warning")->Button(mbOK)->Handle()); });
  d.Then(testsupport::WaitStep([&] { return box("Warning") == nullptr; }));
  d.Start();
  d.WaitFinished();
  EXPECT_FALSE(d.TimedOut());
  EXPECT_EQ(said, "enc.gif failed!");
  EXPECT_EQ(drive.Names(), std::vector<std::string>{"enc.gif"});
  // The window goes before its disk does.
  window_->Saved = 1;
  window_->Close();
  PumpUntil([] { return FindForm<TPictureWindow>() == nullptr; });
  window_ = nullptr;
}
}  // namespace

namespace {
template <class T>
T* VisibleForm() {
  T* f = FindForm<T>();
  return f && IsWindowVisible(f->Handle()) ? f : nullptr;
}

// The program connects the real dialogs at start; the other tests here run with the fallbacks.
class PictureCompanionDialogs : public PictureCommands {
 protected:
  void SetUp() override {
    ConnectPictureDialogs();
    CommentsProgramFile =
        (testsupport::ScratchDir("pic_companions_cmt") / "Tavishore32.exe").string();
  }
  void TearDown() override {
    PictureCommands::TearDown();
    SetFullOrClipChooser(nullptr);
    SetDetailsShower(nullptr);
    SetCommentsEditor(nullptr);
    SetPaletteColorChooser(nullptr);
    CommentsProgramFile.clear();
  }
};

TEST_F(PictureCompanionDialogs, DetailsOpenBesideThePictureAndFreeTheButtonWhenClosed) {
  TPictureWindow* w = Open("bmp/pal8.bmp", "pic_companions_details");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->DocButton->Enabled());
  w->DocButton->Click();
  TDocWindow* doc = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (doc = VisibleForm<TDocWindow>()) != nullptr; }));
  EXPECT_EQ(doc->Caption(), "pal8.bmp details");
  EXPECT_EQ(doc->PaletteCount(), 252);
  EXPECT_FALSE(w->DocButton->Enabled());
  dialogtest::Screenshot(GetDesktopWindow(), "details-window");
  doc->Close();
  EXPECT_TRUE(PumpUntil([] { return FindForm<TDocWindow>() == nullptr; }));
  EXPECT_TRUE(w->DocButton->Enabled());
}

TEST_F(PictureCompanionDialogs, CopyOfASelectionAsksWholeOrPart) {
  TPictureWindow* w = Open("bmp/pal8.bmp", "pic_companions_copy");
  ASSERT_NE(w, nullptr);
  w->Selection = RECT{10, 10, 40, 30};
  TDriver d;
  d.Then([] {
    TFullClipDlg* dlg = VisibleForm<TFullClipDlg>();
    if (!dlg) return false;
    EXPECT_EQ(dlg->Caption(), "Copy to clipboard...");
    EXPECT_TRUE(dlg->FullBtn->Down());
    dialogtest::Screenshot(dlg->Handle(), "full-or-clip");
    dlg->PartBtn->Click();
    PostMessageW(dlg->OKBtn->Handle(), BM_CLICK, 0, 0);
    return true;
  });
  ClickWith(w->CopyButton, d);
  int cw = 0, ch = 0;
  ASSERT_TRUE(ClipboardSize(cw, ch));
  EXPECT_EQ(cw, 30);
  EXPECT_EQ(ch, 20);
}

// Every caption of the save dialog fits its control at the dialog's font; the group captions
// carry their blanks.
BOOL CALLBACK CollectCutCaptions(HWND c, LPARAM p) {
  auto* cut = reinterpret_cast<std::vector<std::string>*>(p);
  if (!IsWindowVisible(c)) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(c, cls, 64);
  const std::string text = dialogtest::WindowText(c);
  if (text.empty() || lstrcmpiW(cls, L"Edit") == 0 || lstrcmpiW(cls, L"msctls_updown32") == 0)
    return TRUE;
  std::wstring shown;  // as drawn: "&&" is one "&", a single "&" marks the next letter
  const std::wstring w = Utf8ToWide(text);
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] == L'&' && i + 1 < w.size()) ++i;
    shown += w[i];
  }
  while (!shown.empty() && shown.back() == L' ') shown.pop_back();  // blanks show nothing
  HDC dc = GetDC(c);
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(c, dc);
  RECT r;
  GetClientRect(c, &r);
  int room = r.right - r.left;
  const LONG style = GetWindowLongW(c, GWL_STYLE);
  if (lstrcmpiW(cls, L"Button") == 0) {
    const LONG kind = style & BS_TYPEMASK;
    if (kind == BS_GROUPBOX) room -= 16;  // the frame's corners beside the caption
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
        kind == BS_AUTORADIOBUTTON || kind == BS_3STATE || kind == BS_AUTO3STATE)
      room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the box and its gap
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) room -= 6;
  }
  if (size.cx > room) cut->push_back(text + " (" + std::to_string(size.cx) + " > " + std::to_string(room) + ")");
  return TRUE;
}

TEST_F(PictureCompanionDialogs, SaveDialogCaptionsFitAndTheGammaBoxShowsItsState) {
  TPictureWindow* w = Open("bmp/pal8.bmp", "pic_companions_save_fit");
  ASSERT_NE(w, nullptr);
  std::vector<std::string> cut, groups;
  COLORREF gammaOff = 0, gammaOn = 0;
  TColor labelOff = 0, labelOn = 0;
  // Sets "Store Image Gamma"; the step is done once the gamma box shows the wanted colour.
  auto showGamma = [](bool on, int sysColor, COLORREF& seen, TColor& label) {
    return [on, sysColor, &seen, &label] {
      TSaveDialog* s = VisibleForm<TSaveDialog>();
      if (!s) return false;
      if (s->chkStoreGamma->Checked() != on) {
        s->chkStoreGamma->SetChecked(on);
        s->Model.StoreGammaClicked(on);
        s->ShowModel();
      }
      HDC dc = GetDC(s->spnGamma->Handle());
      seen = GetPixel(dc, 3, 3);
      ReleaseDC(s->spnGamma->Handle(), dc);
      label = s->lblGamma->Color;
      if (seen != GetSysColor(sysColor)) return false;
      dialogtest::Screenshot(s->Handle(), on ? "save-dialog-png-gamma-on" : "save-dialog-png-gamma-off");
      return true;
    };
  };
  TDriver d;
  d.Then([&] {
     TSaveDialog* s = VisibleForm<TSaveDialog>();
     if (!s) return false;
     for (int page = 0; page < 7; ++page) {
       s->Tabs->SetTabIndex(page);
       s->Tabs->OnChange(s->Tabs);
       EnumChildWindows(s->Handle(), &CollectCutCaptions, reinterpret_cast<LPARAM>(&cut));
     }
     for (const char* c : {" Size ", " Colors ", " Options "})
       if (!dialogtest::FindChild(s->Handle(), L"TavisGroupBox", c)) groups.push_back(c);
     return true;
   })
      .Then(showGamma(false, COLOR_INACTIVECAPTION, gammaOff, labelOff))
      .Then(showGamma(true, COLOR_WINDOW, gammaOn, labelOn))
      .Then([] {
        PostMessageW(VisibleForm<TSaveDialog>()->btnCancel->Handle(), BM_CLICK, 0, 0);
        return true;
      })
      .Then([] { return VisibleForm<TSaveDialog>() == nullptr; });
  ClickWith(w->SaveButton, d);
  EXPECT_EQ(cut, std::vector<std::string>{});
  EXPECT_EQ(groups, std::vector<std::string>{});
  EXPECT_EQ(gammaOff, GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(gammaOn, GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(labelOff, clBtnShadow);
  EXPECT_EQ(labelOn, clBtnFace);
}

// The details window's Font button: the font dialog's choice becomes the font of all the text.
TEST_F(PictureCompanionDialogs, DetailsFontAppliesTheChosenFaceToAllTheText) {
  TPictureWindow* w = Open("bmp/pal8.bmp", "pic_companions_details_font");
  ASSERT_NE(w, nullptr);
  w->DocButton->Click();
  TDocWindow* doc = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (doc = VisibleForm<TDocWindow>()) != nullptr; }));
  std::wstring chosen;
  TDriver d;
  d.Then([&] {
    HWND dlg = dialogtest::FindForm("Font");
    HWND faces = dlg ? GetDlgItem(dlg, 0x470) : nullptr;  // the face name box
    if (!faces || SendMessageW(faces, CB_GETCOUNT, 0, 0) < 2) return false;
    const std::wstring current = Utf8ToWide(doc->RichMemo->Font().Name());
    for (LRESULT i = 0; i < SendMessageW(faces, CB_GETCOUNT, 0, 0) && chosen.empty(); ++i) {
      wchar_t name[LF_FACESIZE] = {};
      if (SendMessageW(faces, CB_GETLBTEXTLEN, i, 0) >= LF_FACESIZE) continue;
      SendMessageW(faces, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
      if (lstrcmpiW(name, current.c_str()) != 0 && name[0] != L'@') {
        chosen = name;
        SendMessageW(faces, CB_SETCURSEL, i, 0);
        SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE), reinterpret_cast<LPARAM>(faces));
      }
    }
    PostMessageW(GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
    return true;
  });
  d.Then([] { return dialogtest::FindForm("Font") == nullptr; });
  d.Start();
  PostMessageW(doc->FontBtn->Handle(), BM_CLICK, 0, 0);
  ASSERT_TRUE(d.WaitFinished());
  ASSERT_FALSE(chosen.empty());
  EXPECT_EQ(doc->RichMemo->Font().Name(), WideToUtf8(chosen));
  // One face over the whole text (a mixed selection would leave CFM_FACE out of the mask).
  doc->RichMemo->SetSelection(0, -1);
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  doc->RichMemo->Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  EXPECT_TRUE(cf.dwMask & CFM_FACE);
  EXPECT_EQ(std::wstring(cf.szFaceName), chosen);
  doc->Close();
  EXPECT_TRUE(PumpUntil([] { return FindForm<TDocWindow>() == nullptr; }));
}

TEST_F(PictureCompanionDialogs, SaveDialogOpensThePaletteAndCommentsDialogs) {
  TPictureWindow* w = Open("bmp/pal8.bmp", "pic_companions_save");
  ASSERT_NE(w, nullptr);
  bool palette = false, comments = false;
  TDriver d;
  d.Then([] {
     TSaveDialog* s = VisibleForm<TSaveDialog>();
     if (!s) return false;
     s->Tabs->SetTabIndex(sfGIF);
     s->Tabs->OnChange(s->Tabs);
     EXPECT_TRUE(s->btnSpecial->Enabled());
     EXPECT_TRUE(s->btnComments->Enabled());
     PostMessageW(s->btnSpecial->Handle(), BM_CLICK, 0, 0);
     return true;
   })
      .Then([&] {
        TPaletteDialog* p = VisibleForm<TPaletteDialog>();
        if (!p) return false;
        palette = true;
        dialogtest::Screenshot(p->Handle(), "palette-dialog");
        PostMessageW(p->CancelBtn->Handle(), BM_CLICK, 0, 0);
        return true;
      })
      .Then([] {
        TSaveDialog* s = VisibleForm<TSaveDialog>();
        if (!s || VisibleForm<TPaletteDialog>()) return false;
        PostMessageW(s->btnComments->Handle(), BM_CLICK, 0, 0);
        return true;
      })
      .Then([&] {
        TCommentWindow* c = VisibleForm<TCommentWindow>();
        if (!c) return false;
        comments = true;
        c->SetText("Said in the test");
        PostMessageW(c->CloseBtn->Handle(), BM_CLICK, 0, 0);
        return true;
      })
      .Then([] {
        TSaveDialog* s = VisibleForm<TSaveDialog>();
        if (!s || VisibleForm<TCommentWindow>()) return false;
        PostMessageW(s->btnCancel->Handle(), BM_CLICK, 0, 0);
        return true;
      })
      .Then([] { return VisibleForm<TSaveDialog>() == nullptr; });
  ClickWith(w->SaveButton, d);
  EXPECT_TRUE(palette);
  EXPECT_TRUE(comments);
  EXPECT_EQ(w->Decoder->FormatRemarks("", 1), "Said in the test");
}
}  // namespace

// Printing through the real printer (tests/PrintedPages.h): the page, made a picture again by
// pdftoppm, shows the picture the right way up, fitted to the page, in its own colours.
namespace {
struct tRgb {
  int r, g, b;
};
constexpr tRgb kQuarters[4] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {255, 220, 0}};

// A picture of four flat quarters (red, green / blue, yellow), taller than wide.
std::vector<uint8_t> QuartersPpm(int width, int height) {
  const std::string head =
      "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<uint8_t> data(head.begin(), head.end());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const tRgb& c = kQuarters[(y >= height / 2) * 2 + (x >= width / 2)];
      data.insert(data.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    }
  return data;
}

tRgb PixelAt(const testsupport::RgbImage& page, int x, int y) {
  const size_t i = (static_cast<size_t>(y) * page.width + x) * 3;
  return {page.samples[i], page.samples[i + 1], page.samples[i + 2]};
}

bool Near(const tRgb& a, const tRgb& b) {
  return std::abs(a.r - b.r) < 60 && std::abs(a.g - b.g) < 60 && std::abs(a.b - b.b) < 60;
}

// The smallest rectangle holding every pixel that is not paper white.
RECT InkBounds(const testsupport::RgbImage& page) {
  RECT r{page.width, page.height, 0, 0};
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const tRgb p = PixelAt(page, x, y);
      if (p.r > 235 && p.g > 235 && p.b > 235) continue;
      r.left = std::min<LONG>(r.left, x);
      r.top = std::min<LONG>(r.top, y);
      r.right = std::max<LONG>(r.right, x + 1);
      r.bottom = std::max<LONG>(r.bottom, y + 1);
    }
  return r;
}

class PicturePrinting : public PictureCommands {
 protected:
  void SetUp() override {
    if (!output_.Start()) GTEST_SKIP() << "no printer (run in tests/cups-session)";
  }
  void TearDown() override {
    SetFullOrClipChooser(nullptr);
    PictureCommands::TearDown();
  }
  // Prints through the print dialog; the first page as a picture.
  bool PrintPage(TPictureWindow* w, testsupport::RgbImage& page) {
    TDriver d;
    d.Then([] { return dialogtest::PressButton("Print", "OK"); });
    ClickWith(w->PrintButton, d);
    const std::string pdf = output_.NextPdf();
    if (pdf.empty()) return false;
    const bool ok = output_.PagePicture(pdf, 20, page);
    output_.Remove(pdf);
    return ok;
  }
  testsupport::PrintOutput output_;
};

TEST_F(PicturePrinting, ATallPictureFillsAnUprightPageTheRightWayUp) {
  dir_ = testsupport::ScratchDir("pic_print_tall");
  file_ = (dir_ / "quarters.ppm").string();
  testsupport::WriteFile(file_, QuartersPpm(100, 160));
  TPictureWindow* w = OpenFile();
  ASSERT_NE(w, nullptr);
  testsupport::RgbImage page;
  ASSERT_TRUE(PrintPage(w, page));
  EXPECT_LT(page.width, page.height);
  const RECT ink = InkBounds(page);
  const int iw = ink.right - ink.left, ih = ink.bottom - ink.top;
  ASSERT_GT(iw, 0);
  // Fitted: as wide as the page but for its margins, in the picture's proportions.
  EXPECT_GT(iw, page.width * 8 / 10);
  EXPECT_NEAR(double(ih) / iw, 1.6, 0.06);
  for (int q = 0; q < 4; ++q) {
    const tRgb p =
        PixelAt(page, ink.left + iw / 4 + (q % 2) * iw / 2, ink.top + ih / 4 + (q / 2) * ih / 2);
    EXPECT_TRUE(Near(p, kQuarters[q])) << q << ": " << p.r << "," << p.g << "," << p.b;
  }
}

// The details window prints its rich text under its caption, each line in its colour: the
// blue lines of facts about the picture come out blue.
TEST_F(PicturePrinting, DetailsPrintTheColouredTextUnderTheCaption) {
  dir_ = testsupport::ScratchDir("pic_print_details");
  file_ = (dir_ / "quarters.ppm").string();
  testsupport::WriteFile(file_, QuartersPpm(100, 160));
  ConnectPictureDialogs();
  TPictureWindow* w = OpenFile();
  ASSERT_NE(w, nullptr);
  w->DocButton->Click();
  SetDetailsShower(nullptr);
  TDocWindow* doc = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    doc = FindForm<TDocWindow>();
    return doc && IsWindowVisible(doc->Handle());
  }));
  bool blueLine = false;
  for (const tDetailLine& line : doc->ShownLines()) blueLine |= line.Color == RGB(0, 0, 255);
  ASSERT_TRUE(blueLine);
  TDriver d;
  d.Then([] { return dialogtest::PressButton("Print", "OK"); });
  d.Start();
  doc->PrintBtn->Click();  // returns when the print dialog was answered and the text printed
  EXPECT_TRUE(d.Finished());
  const std::string pdf = output_.NextPdf("quarters.ppm_details");
  ASSERT_FALSE(pdf.empty());
  const std::vector<std::string> pages = output_.PageTexts(pdf);
  ASSERT_FALSE(pages.empty());
  const size_t caption = pages[0].find("quarters.ppm details");
  EXPECT_NE(caption, std::string::npos) << pages[0];
  const std::string& first = doc->ShownLines().front().Text;
  const size_t text = pages[0].find(first.substr(0, 12));
  EXPECT_NE(text, std::string::npos) << pages[0];
  EXPECT_LT(caption, text);
  testsupport::RgbImage page;
  ASSERT_TRUE(output_.PagePicture(pdf, 100, page));
  int blue = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const tRgb p = PixelAt(page, x, y);
      blue += p.b > 160 && p.r < 100 && p.g < 100;
    }
  EXPECT_GT(blue, 20);
  output_.Remove(pdf);
  doc->Close();
  PumpUntil([] { return FindForm<TDocWindow>() == nullptr; });
}

// The picture window closed while its details print (messages run in the print dialog and
// between pages): the print ends, and only once the Print click's handling has returned do the
// picture window and its details go (freeing them from within the click freed the button that
// was still running it).
TEST_F(PicturePrinting, ClosingThePictureWindowWhileItsDetailsPrint) {
  dir_ = testsupport::ScratchDir("pic_print_details_close");
  file_ = (dir_ / "quarters.ppm").string();
  testsupport::WriteFile(file_, QuartersPpm(100, 160));
  ConnectPictureDialogs();
  TPictureWindow* w = OpenFile();
  ASSERT_NE(w, nullptr);
  w->DocButton->Click();
  SetDetailsShower(nullptr);
  TDocWindow* doc = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    doc = FindForm<TDocWindow>();
    return doc && IsWindowVisible(doc->Handle());
  }));
  const HWND picture = w->Handle();
  w->Post(WM_CLOSE);  // handled inside the print dialog's own message loop
  TDriver d;
  d.Then([] { return dialogtest::PressButton("Print", "OK"); });
  d.Start();
  doc->PrintBtn->Click();
  EXPECT_TRUE(d.Finished());
  EXPECT_EQ(FindForm<TDocWindow>(), doc);
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(picture) && !FindForm<TDocWindow>(); }));
  window_ = nullptr;
  const std::string pdf = output_.NextPdf("quarters.ppm_details");
  EXPECT_FALSE(pdf.empty());
  if (!pdf.empty()) output_.Remove(pdf);
}

TEST_F(PicturePrinting, AWideSelectionPrintsOnALyingPage) {
  dir_ = testsupport::ScratchDir("pic_print_part");
  file_ = (dir_ / "quarters.ppm").string();
  testsupport::WriteFile(file_, QuartersPpm(100, 160));
  TPictureWindow* w = OpenFile();
  ASSERT_NE(w, nullptr);
  // A strip of the red quarter: its rows count from the top of the picture.
  SetFullOrClipChooser([](TForm*, TBitmap&, const RECT&, const std::string&) { return 2; });
  w->Selection = RECT{4, 10, 44, 30};
  testsupport::RgbImage page;
  ASSERT_TRUE(PrintPage(w, page));
  EXPECT_GT(page.width, page.height);
  const RECT ink = InkBounds(page);
  const int iw = ink.right - ink.left, ih = ink.bottom - ink.top;
  ASSERT_GT(iw, 0);
  EXPECT_NEAR(double(iw) / ih, 2.0, 0.1);
  for (int q = 0; q < 4; ++q) {
    const tRgb p =
        PixelAt(page, ink.left + iw / 4 + (q % 2) * iw / 2, ink.top + ih / 4 + (q / 2) * ih / 2);
    EXPECT_TRUE(Near(p, kQuarters[0])) << q << ": " << p.r << "," << p.g << "," << p.b;
  }
}
}  // namespace
