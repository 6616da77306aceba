// The options dialog under the real window system: every page shown (and pictured for the
// screenshots), OK without changes leaving everything as it was, the password unlocking the
// level group, the decoder bits, the database size change that changes nothing when the size
// stays, and the focus at the opening with numbers typed as a hand types them.
#include "shell/OptionsDialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "foundation/DialogDriver_test.h"
#include "foundation/uControlGroupsWin.h"
#include "foundation/uRegistry.h"
#include "framework/Application.h"
#include "framework/Text.h"
#include "imaging/uGraphic.h"
#include "shell/uInstallWin.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "thumbnails/cShowControls.h"
#include "thumbnails/uThumbnails.h"

namespace {
struct OptionsDialogTest : ::testing::Test {
  tViewerSettings settings = DefaultSettings("C:\\Tavis\\Tavishore32.exe");
  uint16_t graphic = goHighQuality;
  tOptionsHost host;
  std::vector<int> notified;
  bool closed = false;
  void SetUp() override {
    host.Settings = &settings;
    host.GraphicOptions = &graphic;
    host.ProgramFile = "C:\\Tavis\\Tavishore32.exe";
    host.NotifyAll = [this](int c) { notified.push_back(c); };
    host.CloseProgram = [this] { closed = true; };
  }
  TOptionsDialog* Make() {
    auto* d = new TOptionsDialog(nullptr, host);
    d->Fill();
    return d;
  }
  // The password box loses the focus, as when the user tabs on.
  static void LeavePassword(TOptionsDialog* d, const std::string& text) {
    d->Pages->SetPageIndex(8);
    d->Show();
    d->EditPassword->SetFocus();
    d->EditPassword->SetText(text);
    d->btnOK->SetFocus();
    dialogtest::Pump(2);
  }
};
}  // namespace

TEST_F(OptionsDialogTest, EveryPageShowsAndOkWithoutChangesKeepsEverything) {
  settings.HiddenOptions = true;
  settings.SlidePaper = "";
  settings.ParentalLevel = 1;
  settings.ParentalPassword = "pw";
  uint32_t assocBefore = 0;
  RegisterFileAssociations(host.ProgramFile, true, assocBefore, 0);
  bool linksBefore[kShortcutKinds];
  for (int k = 0; k < kShortcutKinds; ++k) linksBefore[k] = ShortcutExists(TShortcutKind(k));
  const tViewerSettings before = settings;

  TOptionsDialog* d = Make();
  EXPECT_EQ(d->Caption(), "Tavishore 32 Options");
  EXPECT_EQ(d->Pages->PageCount(), kOptionsPages);
  EXPECT_TRUE(d->Pages->TabVisible(kOptionsPrivatePage));
  EXPECT_FALSE(d->chkWP->Enabled());
  EXPECT_FALSE(d->LevelUnlocked());
  EXPECT_EQ(d->EditPassword->Text(), "");
  d->Show();
  const char* names[kOptionsPages] = {"preferences", "associations", "graphic", "movies",
                                      "slides", "stats", "size", "thumbs", "parental",
                                      "shortcut", "private"};
  for (int page = 0; page < kOptionsPages; ++page) {
    d->Pages->SetPageIndex(page);
    EXPECT_EQ(d->HelpContext, 1001 + page);
    dialogtest::Pump(2);
    dialogtest::Screenshot(d->Handle(), std::string("options-") + names[page]);
  }
  d->Pages->SetPageIndex(4);
  d->btnOK->Click();
  EXPECT_EQ(d->ModalResult, mrOk);
  delete d;

  EXPECT_EQ(settings.FolderHistory, before.FolderHistory);
  EXPECT_EQ(settings.ZoomPercent, before.ZoomPercent);
  EXPECT_EQ(settings.MonitorGamma, before.MonitorGamma);
  EXPECT_EQ(settings.SlideDelay, before.SlideDelay);
  EXPECT_EQ(settings.ParentalLevel, 1);
  EXPECT_EQ(settings.ParentalPassword, "pw");
  EXPECT_EQ(graphic, goHighQuality);
  uint32_t assocAfter = 0;
  RegisterFileAssociations(host.ProgramFile, true, assocAfter, 0);
  EXPECT_EQ(assocAfter, assocBefore);
  for (int k = 0; k < kShortcutKinds; ++k)
    EXPECT_EQ(ShortcutExists(TShortcutKind(k)), linksBefore[k]);
  // The hidden options close the program, and the dialog opens on its first page next time.
  EXPECT_TRUE(closed);
  EXPECT_EQ(settings.OptionsPage, 0);
}

TEST_F(OptionsDialogTest, PrivatePageOnlyWithTheHiddenOptions) {
  TOptionsDialog* d = Make();
  EXPECT_FALSE(d->Pages->TabVisible(kOptionsPrivatePage));
  d->Pages->SetPageIndex(kOptionsPrivatePage);
  EXPECT_NE(d->Pages->PageIndex(), kOptionsPrivatePage);
  d->Pages->SetPageIndex(6);
  d->btnOK->Click();
  delete d;
  EXPECT_FALSE(closed);
  EXPECT_EQ(settings.OptionsPage, 6);
}

TEST_F(OptionsDialogTest, PasswordUnlocksTheLevelGroup) {
  struct Row {
    const char* stored;
    const char* typed;
    int chosen;
    bool unlocked;
    int wantLevel;
    const char* wantPassword;
  } rows[] = {
      {"", "first", 3, true, 3, "first"},  // no password yet: the typed one is it
      {"pw", "pw", 0, true, 0, ""},        // level 0 clears the password
      {"pw", "nope", 0, false, 2, "pw"},   // a wrong one changes nothing
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    settings.ParentalLevel = 2;
    settings.ParentalPassword = r.stored;
    TOptionsDialog* d = Make();
    LeavePassword(d, r.typed);
    EXPECT_EQ(d->LevelUnlocked(), r.unlocked);
    EXPECT_EQ(d->grpLevel->Enabled(), r.unlocked);
    SetRadioByTag(*d->grpLevel, r.chosen);
    d->btnOK->Click();
    delete d;
    EXPECT_EQ(settings.ParentalLevel, r.wantLevel);
    EXPECT_EQ(settings.ParentalPassword, r.wantPassword);
  }
}

TEST_F(OptionsDialogTest, DecoderOptionsAreTheThreeBoxes) {
  graphic = goDisplayInterlace | 0x18;  // with the two GIF switches of old versions
  TOptionsDialog* d = Make();
  EXPECT_TRUE(d->chkGinterlace->Checked());
  EXPECT_FALSE(d->ChkQuant2->Checked());
  d->chkGinterlace->SetChecked(false);
  d->chkGaspect->SetChecked(true);
  d->btnOK->Click();
  delete d;
  EXPECT_EQ(graphic, goStandardAspect);
}

TEST_F(OptionsDialogTest, CancelChangesNothing) {
  TOptionsDialog* d = Make();
  d->spinHistD->SetValue(77);
  d->chkGinterlace->SetChecked(true);
  d->Show();
  d->btnCancel->Click();
  EXPECT_EQ(d->ModalResult, mrCancel);
  delete d;
  EXPECT_EQ(settings.FolderHistory, 20);
  EXPECT_EQ(graphic, goHighQuality);
}

TEST_F(OptionsDialogTest, DatabasePagesActOnTheDatabase) {
  auto dir = testsupport::ScratchDir("options_db");
  tThumbnails db((dir / "thumbs").string());
  host.Database = &db;
  db.ToggleOmittedFolder("C:\\Omit\\A");
  db.ToggleOmittedFolder("C:\\Omit\\B");
  const int code = db.ThumbnailSizeCode();
  TOptionsDialog* d = Make();
  EXPECT_EQ(d->omitList->Count(), 2);
  EXPECT_EQ(d->ChosenSizeCode(), code);
  EXPECT_NE(d->lblStats[0]->Caption(), "");
  d->Show();
  for (int page : {5, 7}) {
    d->Pages->SetPageIndex(page);
    dialogtest::Pump(2);
    dialogtest::Screenshot(d->Handle(), page == 5 ? "options-stats-database" : "options-thumbs-database");
  }

  // "Change" with the current size: confirmed, and nothing happens.
  dialogtest::TDriver driver;
  driver.Then([] { return dialogtest::PressButton("Confirm", "OK"); });
  driver.Start();
  d->ChangeSizeClick();
  EXPECT_EQ(db.ThumbnailSizeCode(), code);
  EXPECT_TRUE(notified.empty());

  // Another size: the database starts afresh at it and every window rebuilds its view.
  SetRadioByTag(*d->grpSize, 5);
  dialogtest::TDriver again;
  again.Then([] { return dialogtest::PressButton("Confirm", "OK"); });
  again.Start();
  d->ChangeSizeClick();
  EXPECT_EQ(db.ThumbnailSizeCode(), 5);
  EXPECT_EQ(notified, std::vector<int>{4});
  d->Pages->SetPageIndex(6);
  dialogtest::Pump(2);
  dialogtest::Screenshot(d->Handle(), "options-size-changed");

  // Removing an omitted folder reaches the database on OK.
  d->omitList->SetItemIndex(0);
  d->RemoveOmitted();
  d->btnOK->Click();
  delete d;
  EXPECT_EQ(db.OmittedFolders().Count(), 1);
  db.Close();
}

// A wallpaper chosen with its button is the slide show's wallpaper at once: Cancel afterwards
// leaves it chosen, as the other buttons' actions stay done.
TEST_F(OptionsDialogTest, AChosenWallpaperIsKeptAtOnce) {
  const auto dir = testsupport::ScratchDir("options_paper");
  testsupport::WriteFile(dir / "old.bmp", std::vector<uint8_t>(64, 'B'));
  testsupport::WriteFile(dir / "new.bmp", std::vector<uint8_t>(64, 'B'));
  const std::wstring chosen = (dir / "new.bmp").wstring();
  settings.SlidePaper = WideToUtf8((dir / "old.bmp").wstring());
  TOptionsDialog* d = Make();
  d->Pages->SetPageIndex(4);
  d->Show();
  dialogtest::TDriver pick;
  pick.Then([&] {
    HWND open = dialogtest::FindForm("Open");
    if (!open) return false;
    // The name box of either kind of file dialog, then its OK.
    SetDlgItemTextW(open, 0x480, chosen.c_str());
    SetDlgItemTextW(open, 0x47c, chosen.c_str());
    PostMessageW(open, WM_COMMAND, IDOK, 0);
    return true;
  });
  pick.Start();
  d->btnWallpaper->Click();
  dialogtest::Pump();
  EXPECT_TRUE(pick.Finished() && !pick.TimedOut());
  EXPECT_EQ(settings.SlidePaper, WideToUtf8(chosen));
  EXPECT_TRUE(d->chkWP->Enabled());
  EXPECT_TRUE(d->chkWP->Checked());
  d->btnCancel->Click();
  delete d;
  EXPECT_EQ(settings.SlidePaper, WideToUtf8(chosen));
}

// A size radio chosen with the mouse: the labels show the database's size and the chosen one
// (the size shown is 13 - code), and going back to the database's size shows it in both.
TEST_F(OptionsDialogTest, ASizeRadioShowsTheChosenSizeBesideTheDatabases) {
  auto dir = testsupport::ScratchDir("options_size_labels");
  tThumbnails db((dir / "thumbs").string());
  host.Database = &db;
  const int code = db.ThumbnailSizeCode();
  const std::string now = "Now: " + std::to_string(ThumbSizeNumber(code));
  TOptionsDialog* d = Make();
  d->Pages->SetPageIndex(6);
  d->Show();
  for (int chosen : {4, 12, code == 9 ? 8 : 9, code}) {
    SCOPED_TRACE(chosen);
    HWND radio = dialogtest::FindChild(d->grpSize->Handle(), L"Button",
                                       std::to_string(ThumbSizeNumber(chosen)));
    ASSERT_NE(radio, nullptr);
    SendMessageW(radio, BM_CLICK, 0, 0);
    EXPECT_EQ(d->ChosenSizeCode(), chosen);
    EXPECT_EQ(d->lblSizeNow->Caption(), now);
    EXPECT_EQ(d->lblSizeNew->Caption(), "New: " + std::to_string(ThumbSizeNumber(chosen)));
  }
  d->btnCancel->Click();
  delete d;
  EXPECT_EQ(db.ThumbnailSizeCode(), code);
  db.Close();
}

// The dialog opens on the page last shown with that page's first control in focus, and a number
// box reached by the keyboard (at the opening, or by Tab) has its text selected: what a hand
// types replaces it, and OK keeps it.
TEST_F(OptionsDialogTest, OpensWithTheFirstControlFocusedAndTypedNumbersReplaceTheOldOnes) {
  using Spin = TSpinEdit * TOptionsDialog::*;
  struct Case {
    int page;
    Spin first;
    const char* typedFirst;
    Spin tabbed;  // reached from the first with Tab; none when null
    const char* typedTabbed;
  } cases[] = {
      {0, &TOptionsDialog::spinHistD, "33", &TOptionsDialog::spinHistF, "45"},
      {7, &TOptionsDialog::spinGalPer, "50", nullptr, ""},
  };
  const auto type = [](const char* digits) {
    for (const char* d = digits; *d; ++d) testsupport::KeyStroke(static_cast<WORD>(*d));
  };
  for (const Case& c : cases) {
    settings.OptionsPage = c.page;
    settings.FolderHistory = 20;
    settings.MaskHistory = 100;
    settings.GalleryPerPage = 40;
    TOptionsDialog* d = nullptr;
    bool firstFocused = false, tabbedFocused = false;
    dialogtest::TDriver steps;
    steps.Then([&] {
      for (TForm* f : Screen.Forms)
        if (auto* o = dynamic_cast<TOptionsDialog*>(f); o && o->Visible()) d = o;
      return d && GetForegroundWindow() == d->Handle();
    });
    steps.Then([&] { return GetFocus() == (d->*c.first)->Handle(); });
    steps.Then([&] {
      firstFocused = GetFocus() == (d->*c.first)->Handle();
      dialogtest::Screenshot(d->Handle(), "options-opened-" + std::to_string(c.page));
      type(c.typedFirst);
      return true;
    });
    steps.Then([&] { return (d->*c.first)->Text() == c.typedFirst; });
    if (c.tabbed) {
      steps.Then([] {
        testsupport::KeyStroke(VK_TAB);
        return true;
      });
      steps.Then([&] { return GetFocus() == (d->*c.tabbed)->Handle(); });
      steps.Then([&] {
        tabbedFocused = GetFocus() == (d->*c.tabbed)->Handle();
        type(c.typedTabbed);
        return true;
      });
      steps.Then([&] { return (d->*c.tabbed)->Text() == c.typedTabbed; });
    }
    steps.Then([] {
      testsupport::KeyStroke(VK_RETURN);
      return true;
    });
    steps.Start();
    const bool ok = ShowOptionsDialog(nullptr, host);
    steps.WaitFinished();
    EXPECT_TRUE(ok) << c.page;
    EXPECT_TRUE(firstFocused) << c.page;
    const int first = std::atoi(c.typedFirst);
    if (c.page == 0) {
      EXPECT_EQ(settings.FolderHistory, first);
      EXPECT_TRUE(tabbedFocused);
      EXPECT_EQ(settings.MaskHistory, std::atoi(c.typedTabbed));
    } else {
      EXPECT_EQ(settings.GalleryPerPage, first);
    }
    dialogtest::Pump();
  }
}
