// The main program's slide show windows on real windows: the screen saver settings, the slide
// show and the script editor, with their files in a scratch folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "foundation/DialogDriver_test.h"
#include "foundation/SoundMessageDialog.h"
#include "foundation/UnwritableFile_test.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessages.h"
#include "framework/Application.h"
#include "imaging/uGraphic.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "thumbnails/ShowTestFiles_test.h"
#include "thumbnails/ScreenSaverSettingsForm.h"
#include "thumbnails/ScriptEditorDialog.h"
#include "thumbnails/SlideShowWindow.h"
#include "viewers/media/FakeMciPlayer.h"

namespace {

namespace fs = std::filesystem;

using showtest::WriteBmp;

class ShowWindows : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::ScratchDir("showwin");
    program_ = (dir_ / "Tavishore32.exe").string();
    ini_ = (dir_ / "Tavishore32.ini").string();
    Application.Title = "Tavishore 32";
    RegisterAllFormats();
    WriteBmp(dir_ / "red.bmp", 160, 120, 0, 0, 255);
    WriteBmp(dir_ / "green.bmp", 120, 160, 0, 200, 0);
    WriteBmp(dir_ / "blue.bmp", 200, 100, 255, 0, 0);
  }
  std::string File(const char* name) { return (dir_ / name).string(); }
  int AddScript(const std::string& title, std::vector<std::string> lines, int delay = 10,
                uint32_t color = 0) {
    tVList lib{ini_, false};
    std::vector<std::string> list;
    tScriptSettings s;
    int freeNumber = 0;
    ScriptLibraryEntry(lib, smList, 0, s, freeNumber, list);
    s.Title = title;
    s.Delay = delay;
    s.Color = color;
    int replaced = 0;
    EXPECT_TRUE(ScriptLibraryEntry(lib, smWrite, freeNumber, s, replaced, lines));
    return freeNumber;
  }
  // A manual show of these files whose music goes to a player of the test's own kind, which
  // records its calls.
  template <class Player>
  TSlideShowWindow* StartWithFakeMusic(Player*& player, std::vector<std::string> files) {
    TShowForm::MakeMusicPlayer = [this, &player] {
      auto p = std::make_unique<Player>();
      p->Calls = calls_;
      player = p.get();
      return std::unique_ptr<TMciPlayer>(std::move(p));
    };
    auto* show = StartSlideShow(&Application, nullptr, std::move(files), false, 0, "", 0, true, {});
    TShowForm::MakeMusicPlayer = CreateMciPlayer;
    dialogtest::Pump();
    return show;
  }
  // An editor on the test's library, shown and in front.
  TScriptDlg* OpenEditor(const std::vector<std::string>& files) {
    tScriptEditorHost host;
    host.IniPath = ini_;
    host.MessageSounds = false;
    auto* editor = new TScriptDlg(&Application, host, files);
    editor->Show();
    dialogtest::Pump();
    return editor;
  }
  fs::path dir_;
  std::string program_, ini_;
  std::shared_ptr<std::vector<std::string>> calls_ = std::make_shared<std::vector<std::string>>();
};

TEST_F(ShowWindows, SettingsWindowLoadsTheChosenScriptAndSavesEveryKey) {
  AddScript("Beach", {File("red.bmp"), File("green.bmp")}, 10, 0x00FF00);
  const int garden = AddScript("Garden", {File("blue.bmp")}, 7, 0x0000FF);
  tScreenSaverSettings s;
  s.ScriptNumber = garden;
  s.Delay = 45;
  s.Mode = 2;
  s.Position = 3;
  ASSERT_TRUE(ScreenSaverIni(false, program_, s));

  int32_t slidePosition = 1;
  tSaverSettingsHost host;
  host.ProgramPath = program_;
  host.SlidePosition = &slidePosition;
  auto* form = new TScreenSaverSettingsForm(&Application, host);
  ASSERT_TRUE(form->Load());
  EXPECT_EQ(form->ViewList->Count(), 2);
  EXPECT_EQ(form->ViewList->String(form->ViewList->ItemIndex()), "Garden [2]");
  EXPECT_EQ(form->Title->Caption(),
            "Garden (1 entries in " + (dir_ / "Script 00002.ini").string() + ")");
  EXPECT_EQ(form->ListDelay->Value(), 45);
  EXPECT_EQ(form->tbMode->Position(), 2);
  EXPECT_TRUE(form->seTimerInt->Enabled());
  EXPECT_EQ(slidePosition, 3);  // the saver's position while the window is open
  form->Show();
  dialogtest::Pump();
  dialogtest::Screenshot(form->Handle(), "saver-settings");

  form->tbMode->SetPosition(0);
  EXPECT_FALSE(form->seTimerInt->Enabled());
  form->ViewList->SetItemIndex(0);
  form->ViewList->OnClick(form->ViewList);
  form->chkRandom->SetChecked(true);
  ASSERT_TRUE(form->Save());
  delete form;

  tScreenSaverSettings back;
  ScreenSaverIni(true, program_, back);
  EXPECT_EQ(back.ScriptNumber, 1);
  EXPECT_EQ(back.ScriptFileName, (dir_ / "Script 00001.ini").string());
  EXPECT_EQ(back.Delay, 10);  // the script's delay came with it
  EXPECT_EQ(back.Color, 0x00FF00u);
  EXPECT_EQ(back.Mode, 0);
  EXPECT_TRUE(back.Random);
  EXPECT_EQ(back.Position, 3);
}

TEST_F(ShowWindows, CancellingWritesNothingAndRestoresTheSlidePosition) {
  AddScript("Beach", {File("red.bmp")});
  int32_t slidePosition = 2;
  tSaverSettingsHost host;
  host.ProgramPath = program_;
  host.SlidePosition = &slidePosition;
  dialogtest::TDriver driver;
  driver.Then([] { return dialogtest::PressButton("Tavishore 32 Screen Saver Settings", "Cancel"); });
  driver.Start();
  EXPECT_EQ(ShowScreenSaverSettings(&Application, host), mrCancel);
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(slidePosition, 2);
  EXPECT_FALSE(TIniFile(ini_).SectionExists("Screen Saver"));
}

TEST_F(ShowWindows, SettingsWithoutScriptsSayHowToMakeOne) {
  tSaverSettingsHost host;
  host.ProgramPath = program_;
  host.MessageSounds = false;
  std::string text;
  dialogtest::TDriver driver;
  driver.Then([&] {
    HWND box = dialogtest::FindForm("Information");
    if (!box) return false;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if (dialogtest::WindowText(c).find("No scripts") != std::string::npos)
        text = dialogtest::WindowText(c);
    return dialogtest::PressButton("Information", "OK");
  });
  driver.Start();
  EXPECT_EQ(ShowScreenSaverSettings(&Application, host), mrNone);
  EXPECT_FALSE(driver.TimedOut());
}

TEST_F(ShowWindows, ManualSlideShowStepsPlacesAndCloses) {
  TForm owner(&Application);
  bool refreshed = false;
  owner.OnMessage(WM_REFRESHLIST, [&](WPARAM, LPARAM) -> LRESULT {
    refreshed = true;
    return 0;
  });
  int32_t position = -1;
  int endSounds = 0;
  tSlideShowHost host;
  host.SlidePosition = &position;
  host.PlayEndOfSlidesSound = [&] { ++endSounds; };
  auto* show = StartSlideShow(&Application, owner.Handle(),
                              {dir_.string() + "\\", "red.bmp", "missing.bmp", "blue.bmp"}, true,
                              0, "", 0x404040, true, host);
  HWND window = show->Handle();
  dialogtest::Pump();
  EXPECT_EQ(show->Sequence.Pictures.size(), 3u);
  EXPECT_EQ(show->Sequence.Pictures[0], File("red.bmp"));
  show->KeyPressed(VK_RIGHT);
  EXPECT_EQ(show->Sequence.PictureIndex, 0);
  show->KeyPressed(VK_LEFT);  // on the first picture: the end sound, the picture stays
  EXPECT_EQ(endSounds, 1);
  EXPECT_EQ(show->Sequence.PictureIndex, 0);
  show->KeyPressed(VK_SPACE);  // skips the missing file
  EXPECT_EQ(show->Sequence.PictureIndex, 2);
  ASSERT_NE(show->Picture(), nullptr);
  EXPECT_EQ(show->Picture()->Width(), 200);
  show->KeyReleased('I');
  dialogtest::Pump();
  dialogtest::Screenshot(window, "slide-show");
  const int w = show->ClientWidth(), h = show->ClientHeight();
  show->DropAt(w / 2, 5);  // top middle: refused
  EXPECT_EQ(position, -1);
  show->DropAt(w - 5, h - 5);
  EXPECT_EQ(position, 3);
  EXPECT_EQ(show->Layout.PictureRect.Right, w);
  show->KeyReleased('C');
  EXPECT_EQ(position, -1);
  show->KeyReleased('P');
  EXPECT_TRUE(show->Paused());
  show->KeyReleased('P');
  show->KeyPressed(VK_ESCAPE);
  dialogtest::PumpUntil([&] { return !IsWindow(window); });
  EXPECT_FALSE(IsWindow(window));
  dialogtest::Pump();
  EXPECT_TRUE(refreshed);
}

// A 16 x 12 GIF whose comment is "A day at the beach" (written by PIL).
const std::vector<uint8_t> kBeachGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x10, 0x00, 0x0C, 0x00, 0x81, 0x00, 0x00, 0xFF, 0x80,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xFE, 0x12, 0x41, 0x20,
    0x64, 0x61, 0x79, 0x20, 0x61, 0x74, 0x20, 0x74, 0x68, 0x65, 0x20, 0x62, 0x65, 0x61, 0x63,
    0x68, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x0C, 0x00, 0x00, 0x08, 0x19, 0x00,
    0x01, 0x08, 0x1C, 0x48, 0xB0, 0xA0, 0xC1, 0x83, 0x08, 0x13, 0x2A, 0x5C, 0xC8, 0xB0, 0xA1,
    0xC3, 0x87, 0x10, 0x23, 0x4A, 0x9C, 0x28, 0x30, 0x20, 0x00, 0x3B};

// The information panel gives the picture's place among the entries and its remarks; a real
// right click on the panel opens the show's menu, since the show sees the button before any of
// its controls does.
TEST_F(ShowWindows, RightClickOnAPanelOpensTheShowsMenu) {
  testsupport::WriteFile(dir_ / "beach.gif", kBeachGif);
  auto* show = StartSlideShow(&Application, nullptr, {File("beach.gif"), File("red.bmp")}, false,
                              0, "", 0, true, {});
  HWND window = show->Handle();
  show->KeyPressed(VK_SPACE);
  ASSERT_TRUE(dialogtest::PumpUntil([&] { return show->Picture() != nullptr; }));
  show->KeyReleased('I');
  EXPECT_EQ(show->IdLabels[1]->Caption(), "1 of 2   A day at the beach");
  EXPECT_EQ(show->IdLabels[3]->Caption(), "(no sound or music)");
  ASSERT_TRUE(dialogtest::PumpUntil([&] { return IsWindowVisible(show->IdPanel->Handle()) != 0; }));

  // The menu's own loop runs while it is open: a second hand closes it once it is seen.
  std::atomic<bool> seen{false}, stop{false};
  std::thread hand([&] {
    for (int i = 0; i < 3000 && !stop; ++i) {
      HWND menu = FindWindowW(L"#32768", nullptr);
      if (menu && IsWindowVisible(menu)) {
        seen = true;
        testsupport::KeyStroke(VK_ESCAPE);
        return;
      }
      Sleep(20);
    }
  });
  const POINT at = testsupport::CentreOf(show->IdPanel->Handle());
  auto move = testsupport::MoveStep(at);
  EXPECT_TRUE(dialogtest::PumpUntil([&] { return move(); }));
  testsupport::MouseEvent(MOUSEEVENTF_RIGHTDOWN, at);
  testsupport::MouseEvent(MOUSEEVENTF_RIGHTUP, at);
  EXPECT_TRUE(dialogtest::PumpUntil([&] {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return seen && !(menu && IsWindowVisible(menu));
  }));
  stop = true;
  hand.join();
  EXPECT_TRUE(seen);
  // Escape while the picture still decodes only stops that picture: press it until it closes.
  EXPECT_TRUE(dialogtest::PumpUntil([&] {
    if (!IsWindow(window)) return true;
    show->KeyPressed(VK_ESCAPE);
    return false;
  }));
}

// The volume panel over a player of the test's own: the sliders set both channels of an
// output, the level box shows what the outputs report (a MIDI output without a volume
// control shows none), and the end of each piece of music starts the next.
TEST_F(ShowWindows, VolumePanelAndMusicGoThroughThePlayer) {
  struct tNoMidiVolume : TFakeMciPlayer {
    bool OutputVolume(bool midi, uint32_t& volume) override {
      return !midi && TFakeMciPlayer::OutputVolume(midi, volume);
    }
  };
  tNoMidiVolume* player = nullptr;
  auto* show = StartWithFakeMusic(player, {File("red.bmp"), File("one.wav"), File("two.wav")});
  HWND window = show->Handle();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(show->VolPB->Level(false), 50);  // 0x8000 on both channels
  EXPECT_EQ(show->VolPB->Level(true), -1);
  EXPECT_EQ(show->waveVol->Position(), 50);
  show->waveVol->SetPosition(80);
  EXPECT_EQ(player->Volume[0], 0xCCCCCCCCu);
  EXPECT_EQ(show->VolPB->Level(false), 80);
  show->midiVol->SetPosition(20);
  EXPECT_EQ(player->Volume[1], 0x33333333u);

  EXPECT_EQ(player->FileName, File("one.wav"));
  EXPECT_EQ(player->CurrentMode, mpPlaying);
  player->Advance(player->MediaLength);  // the end comes back as a posted message
  dialogtest::Pump();
  EXPECT_EQ(player->FileName, File("two.wav"));
  EXPECT_EQ(player->CurrentMode, mpPlaying);
  show->KeyReleased('V');
  show->KeyPressed(VK_SPACE);
  dialogtest::Pump();
  dialogtest::Screenshot(window, "slide-show-volume");
  {
    // The wave bar is lit near its foot; the MIDI bar, with no level, is not.
    RedrawWindow(show->VolPB->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(show->VolPB->Handle());
    const int w = show->VolPB->ClientWidth(), h = show->VolPB->ClientHeight();
    const COLORREF wave = GetPixel(dc, w / 4, h * 2 / 3), midi = GetPixel(dc, w * 3 / 4, h * 2 / 3);
    ReleaseDC(show->VolPB->Handle(), dc);
    EXPECT_EQ(wave, RGB(0, 0xC0, 0));
    EXPECT_NE(midi, RGB(0, 0xC0, 0));
  }
  show->KeyPressed(VK_ESCAPE);
  dialogtest::PumpUntil([&] { return !IsWindow(window); });
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(calls_->back(), "Close");
}

// With "reset.mid" beside the program, the MIDI reset plays before each MIDI piece, but the
// information panel names only the show's own music, never the reset.
TEST_F(ShowWindows, TheInformationPanelNeverNamesTheMidiReset) {
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  const fs::path reset = fs::path(module).parent_path() / "reset.mid";
  std::error_code ec;
  fs::remove(reset, ec);
  testsupport::WriteFile(reset, testsupport::ReadFile(testsupport::TestData("media/f0.mid")));
  testsupport::WriteFile(dir_ / "a.mid", testsupport::ReadFile(testsupport::TestData("media/f1.mid")));
  testsupport::WriteFile(dir_ / "b.mid", testsupport::ReadFile(testsupport::TestData("media/f1.mid")));
  TFakeMciPlayer* player = nullptr;
  auto* show = StartWithFakeMusic(player, {File("red.bmp"), File("a.mid"), File("b.mid")});
  HWND window = show->Handle();
  ASSERT_NE(player, nullptr);
  // Each step: the file the player plays and what the panel's music line says meanwhile.
  const std::pair<std::string, std::string> steps[] = {
      {reset.string(), "(no sound or music)"},
      {File("a.mid"), "playing a.mid"},
      {reset.string(), "playing a.mid"},
      {File("b.mid"), "playing b.mid"}};
  for (const auto& [file, line] : steps) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(dialogtest::PumpUntil([&] { return player->FileName == file; }));
    EXPECT_EQ(fs::path(player->FileName), fs::path(file));
    EXPECT_EQ(show->IdLabels[3]->Caption(), line);
    player->Advance(player->MediaLength);  // the end comes back as a posted message
  }
  show->KeyPressed(VK_ESCAPE);
  dialogtest::PumpUntil([&] { return !IsWindow(window); });
  EXPECT_FALSE(IsWindow(window));
  fs::remove(reset, ec);
}

// A palette picture is drawn in its own palette, which the window offers the system.
TEST_F(ShowWindows, PalettePictureOffersItsPalette) {
  const fs::path pal8 = testsupport::TestData("bmp/pal8.bmp");
  ASSERT_TRUE(fs::exists(pal8));
  auto* show = StartSlideShow(&Application, nullptr, {pal8.string()}, false, 0, "", 0, true, {});
  HWND window = show->Handle();
  show->KeyPressed(VK_SPACE);
  dialogtest::Pump();
  ASSERT_NE(show->Picture(), nullptr);
  EXPECT_NE(show->Picture()->Palette(), nullptr);
  EXPECT_EQ(SendMessageW(window, WM_QUERYNEWPALETTE, 0, 0), TRUE);
  show->KeyPressed(VK_ESCAPE);
  dialogtest::PumpUntil([&] { return !IsWindow(window); });
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(ShowWindows, AutomaticShowOfOnePictureEndsByItself) {
  auto* show = StartSlideShow(&Application, nullptr, {File("green.bmp")}, false, 1, "", 0, true, {});
  HWND window = show->Handle();
  dialogtest::PumpUntil([&] { return !IsWindow(window); });
  EXPECT_FALSE(IsWindow(window));
}

// A picture that cannot be decoded (its first data block is damaged) is passed over at once,
// first in an automatic show as later in it: what comes on the screen is the next good picture,
// not the bare background, nor the picture before, for the whole delay. The delay is longer than
// the test waits, so a show that held the damaged picture would show nothing new meanwhile.
TEST_F(ShowWindows, AnUndecodablePictureIsPassedOverWhereverItStands) {
  fs::copy_file(testsupport::TestData("png/xcsn0g01.png"), dir_ / "damaged.png",
                fs::copy_options::overwrite_existing);
  const struct {
    std::vector<const char*> files;
    int skips;          // keys pressed to go on from a good picture first
    int32_t shown;      // the entry then on the screen
    int pictureWidth;
    COLORREF colour;
  } cases[] = {
      {{"damaged.png", "green.bmp", "red.bmp"}, 0, 1, 120, RGB(0, 200, 0)},
      {{"red.bmp", "damaged.png", "blue.bmp"}, 1, 2, 200, RGB(0, 0, 255)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files[0]);
    std::vector<std::string> files;
    for (const char* f : c.files) files.push_back(File(f));
    auto* show = StartSlideShow(&Application, nullptr, files, false, 600, "", 0x404040, true, {});
    const HWND window = show->Handle();
    SetForegroundWindow(window);
    for (int i = 0; i < c.skips; ++i) {
      ASSERT_TRUE(dialogtest::PumpUntil([&] { return show->Picture() && !show->Picture()->Empty(); }));
      // A key while the picture stands for its delay: the next one comes at once.
      testsupport::KeyStroke(VK_SPACE);
      ASSERT_TRUE(dialogtest::PumpUntil([&] { return show->Sequence.PictureIndex != i; }));
    }
    EXPECT_TRUE(dialogtest::PumpUntil([&] {
      return show->Sequence.PictureIndex == c.shown && show->Picture() &&
             show->Picture()->Width() == c.pictureWidth;
    }));
    EXPECT_EQ(show->Sequence.PicturesShown, c.skips + 1);  // the damaged one counts for nothing
    // The middle of the screen shows the picture.
    const POINT middle = testsupport::CentreOf(window);
    EXPECT_TRUE(dialogtest::PumpUntil([&] {
      HDC screen = GetDC(nullptr);
      const COLORREF at = GetPixel(screen, middle.x, middle.y);
      ReleaseDC(nullptr, screen);
      return at == c.colour;
    }));
    show->KeyReleased('I');
    dialogtest::Pump();
    if (c.skips == 0) dialogtest::Screenshot(window, "slide-show-after-undecodable");
    show->KeyPressed(VK_ESCAPE);
    dialogtest::PumpUntil([&] { return !IsWindow(window); });
    EXPECT_FALSE(IsWindow(window));
  }
}

TEST_F(ShowWindows, ShowFreedByItsOwnerLeavesNothingRunning) {
  auto* owner = new TForm(&Application);
  auto* show = StartSlideShow(owner, nullptr, {File("red.bmp"), File("blue.bmp")}, false, 5, "",
                              0, true, {});
  HWND window = show->Handle();
  dialogtest::Pump();
  EXPECT_TRUE(show->CursorHidden());
  delete owner;  // frees the show without closing it
  EXPECT_FALSE(IsWindow(window));
  dialogtest::Pump();
}

TEST_F(ShowWindows, ScriptEditorBuildsSavesAndLoadsAScript) {
  tScriptEditorHost host;
  host.IniPath = ini_;
  host.MessageSounds = false;
  auto* editor = new TScriptDlg(&Application, host,
                                {dir_.string() + "\\", "red.bmp", "green.bmp", "blue.bmp"});
  ASSERT_EQ(editor->SrcList->Count(), 3);
  EXPECT_EQ(editor->SrcList->String(1), File("green.bmp"));
  editor->SrcList->SetSelected(0, true);
  editor->SrcList->SetSelected(2, true);
  editor->Move(editor->SrcList, editor->DstList, false);
  EXPECT_EQ(editor->DstList->Count(), 2);
  EXPECT_EQ(editor->DstList->String(1), File("blue.bmp"));
  EXPECT_EQ(editor->SrcList->Count(), 1);
  editor->Title->SetText("Trip");
  editor->ListDelay->SetValue(0);
  editor->Show();
  dialogtest::Pump();
  dialogtest::Screenshot(editor->Handle(), "script-editor");
  ASSERT_TRUE(editor->SaveScript());
  EXPECT_EQ(editor->DstList->Count(), 0);
  ASSERT_EQ(editor->ViewList->Count(), 1);
  EXPECT_EQ(editor->ViewList->String(0), "Trip [1]");
  editor->ViewList->SetItemIndex(0);
  ASSERT_TRUE(editor->LoadScript());
  EXPECT_EQ(editor->DstList->Count(), 2);
  EXPECT_EQ(editor->Title->Text(), "Trip");
  EXPECT_EQ(editor->ListDelay->Value(), 0);
  EXPECT_EQ(editor->LoadedNumber(), 1);
  EXPECT_FALSE(editor->Changed());
  delete editor;
  EXPECT_EQ(ReadScriptFileLines((dir_ / "Script 00001.ini").string()),
            (std::vector<std::string>{File("red.bmp"), File("blue.bmp")}));
}

// Every field of a loaded script counts as a change: closing after editing any of them asks
// before the change is lost, and No keeps the editor open.
TEST_F(ShowWindows, ScriptEditorCountsEveryFieldAsAChange) {
  AddScript("Trip", {File("red.bmp"), File("blue.bmp")});
  tScriptEditorHost host;
  host.IniPath = ini_;
  host.MessageSounds = false;
  auto* editor = new TScriptDlg(&Application, host, {});
  editor->Show();
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"delay", [&] { editor->ListDelay->SetValue(7); }},
      {"original size", [&] { SendMessageW(editor->chkOrig->Handle(), BM_CLICK, 0, 0); }},
      {"hidden", [&] { SendMessageW(editor->ChkHide->Handle(), BM_CLICK, 0, 0); }},
      {"title", [&] { editor->Title->SetText("Trip two"); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    // A fresh load of the script, answering No to saving the last edit first.
    dialogtest::TDriver noSave;
    noSave.Then([] { return dialogtest::PressButton("Confirm", "&No"); });
    if (editor->Changed()) noSave.Start();
    editor->ViewList->SetItemIndex(0);
    ASSERT_TRUE(editor->LoadScript());
    EXPECT_FALSE(editor->Changed());
    edit();
    EXPECT_TRUE(editor->Changed());
    dialogtest::TDriver keep;
    keep.Then([] { return dialogtest::PressButton("Confirm", "&No"); });
    keep.Start();
    editor->Close();
    EXPECT_TRUE(keep.Finished());
    EXPECT_TRUE(IsWindowVisible(editor->Handle()));
  }
  delete editor;
}

// Steps of a hand at the mouse and the keys, for the script editor's tests.
namespace hand {
using testsupport::LeftStep;
using testsupport::MoveStep;
using testsupport::WaitStep;

void Click(dialogtest::TDriver& d, std::function<POINT()> where) {
  d.Then(MoveStep(std::move(where))).Then(LeftStep(true)).Then(LeftStep(false));
}
void Click(dialogtest::TDriver& d, TWindow* control) {
  Click(d, [control] { return testsupport::CentreOf(control->Handle()); });
}
// Press and release given at once, where the system follows a press in a loop of its own (the
// title bar's close box), which holds the timer that drives these steps.
void ClickAtOnce(dialogtest::TDriver& d, std::function<POINT()> where) {
  d.Then(MoveStep(std::move(where))).Then([] {
    testsupport::MouseClick();
    return true;
  });
}
// A list entry of the files or the script, chosen with the keys (a press of the mouse there
// starts the editor's drag detection, which holds the timer that drives these steps).
void ChooseItem(dialogtest::TDriver& d, TListBox* list, int index) {
  d.Then([list, index] {
    SetFocus(list->Handle());
    testsupport::KeyStroke(VK_HOME);
    for (int i = 0; i < index; ++i) testsupport::KeyStroke(VK_DOWN);
    return true;
  });
}
// The window comes to the front, as a click on its title bar would bring it.
void Front(dialogtest::TDriver& d, TForm* form) {
  d.Then([form] {
    SetForegroundWindow(form->Handle());
    return GetForegroundWindow() == form->Handle();
  });
}
// Keys typed into the control that has the focus, once the text shows them.
void Type(dialogtest::TDriver& d, std::vector<WORD> keys, std::function<bool()> shown) {
  d.Then([keys] {
     for (WORD key : keys) testsupport::KeyStroke(key);
     return true;
   }).Then(WaitStep(std::move(shown)));
}
TMessageForm* Box(const char* caption) {
  HWND box = dialogtest::FindForm(caption);
  return box ? dynamic_cast<TMessageForm*>(TWindow::FromHandle(box)) : nullptr;
}
// Waits for a message box, keeps its text (and a picture of it), and answers with the button.
void Answer(dialogtest::TDriver& d, const char* caption, TMsgDlgBtn button, std::string& text,
            const char* screenshot = nullptr) {
  d.Then(WaitStep([caption, &text, screenshot] {
    TMessageForm* box = Box(caption);
    if (!box) return false;
    text = box->Message()->Caption();
    if (screenshot) dialogtest::Screenshot(box->Handle(), screenshot);
    return true;
  }));
  Click(d, [caption, button] {
    TMessageForm* box = Box(caption);
    return box ? testsupport::CentreOf(box->Button(button)->Handle()) : POINT{0, 0};
  });
  d.Then(WaitStep([caption] { return Box(caption) == nullptr; }));
}
}  // namespace hand

// With the settings file read-only, a loaded script is edited (a line taken out, the delay
// changed) and saved, OK to the question about replacing it; then saved as a new script under
// another title. Neither save stores anything: the script's file, the settings and the folder
// stay as they were, a message names the settings file, and the editor keeps the changes, so
// that closing asks about them. Writable again, the same save stores both files.
TEST_F(ShowWindows, ScriptEditorSaveThatCannotStoreTheSettingsStoresNothing) {
  AddScript("Trip", {File("red.bmp"), File("green.bmp"), File("blue.bmp")});
  const std::string linesFile = (dir_ / "Script 00001.ini").string();
  const auto oldLines = testsupport::ReadFile(linesFile);
  const auto oldIni = testsupport::ReadFile(ini_);
  const auto filesInFolder = [this] {
    return std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
  };
  const auto before = filesInFolder();
  TScriptDlg* editor = OpenEditor({});
  std::string replaceQuestion, failure, newFailure, discard;
  bool keptAfterFailure = false;
  {
    unwritable::tFile locked(ini_, unwritable::wReadOnly);
    ASSERT_TRUE(locked.Made());
    dialogtest::TDriver d;
    hand::Front(d, editor);
    hand::Click(d, [&] {
      const RECT r = editor->ViewList->ItemRect(0);
      return editor->ViewList->ClientToScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    });
    d.Then(hand::WaitStep([&] { return editor->LoadBtn->Enabled(); }));
    hand::Click(d, editor->LoadBtn);
    d.Then(hand::WaitStep([&] { return editor->DstList->Count() == 3; }));
    hand::ChooseItem(d, editor->DstList, 1);
    d.Then(hand::WaitStep([&] { return editor->btnRemove->Enabled(); }));
    hand::Click(d, editor->btnRemove);
    d.Then(hand::WaitStep([&] { return editor->DstList->Count() == 2; }));
    hand::Click(d, editor->ListDelay);
    hand::Type(d, {VK_END, VK_BACK, VK_BACK, '7'}, [&] { return editor->ListDelay->Value() == 7; });
    hand::Click(d, editor->SaveBtn);
    hand::Answer(d, "Confirm", mbOK, replaceQuestion);
    hand::Answer(d, "Error", mbOK, failure, "script-save-failed");
    d.Then([&] {
      keptAfterFailure = editor->DstList->Count() == 2 && editor->ListDelay->Value() == 7 &&
                         editor->Changed() && editor->LoadedNumber() == 1;
      return true;
    });
    // Under a title of its own: a new script.
    hand::Click(d, editor->Title);
    hand::Type(d, {VK_END, VK_BACK, VK_BACK, VK_BACK, VK_BACK, 'S', 'E', 'A'},
               [&] { return editor->Title->Text() == "sea"; });
    hand::Click(d, editor->SaveBtn);
    hand::Answer(d, "Error", mbOK, newFailure);
    // Closing (the title bar's close box) asks about the changes still held; No keeps the editor.
    hand::ClickAtOnce(d, [&] {
      RECT r;
      GetWindowRect(editor->Handle(), &r);
      return POINT{r.right - GetSystemMetrics(SM_CXDLGFRAME) - GetSystemMetrics(SM_CXSIZE) / 2,
                   r.top + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
    });
    hand::Answer(d, "Confirm", mbNo, discard);
    d.Start();
    d.WaitFinished();
    EXPECT_FALSE(d.TimedOut());
  }
  EXPECT_EQ(replaceQuestion, "Replace \"Trip\"?");
  const std::string named =
      "The script was not saved:\n" + ini_ + " is read-only: it was not replaced";
  EXPECT_EQ(failure, named);
  EXPECT_EQ(newFailure, named);
  EXPECT_TRUE(keptAfterFailure);
  EXPECT_EQ(discard, "Discard script changes?");
  EXPECT_TRUE(IsWindowVisible(editor->Handle()));
  EXPECT_EQ(testsupport::ReadFile(linesFile), oldLines);
  EXPECT_EQ(testsupport::ReadFile(ini_), oldIni);
  EXPECT_EQ(filesInFolder(), before);

  // Writable again: the same click saves the new script, both of its files.
  dialogtest::TDriver d;
  hand::Front(d, editor);
  hand::Click(d, editor->SaveBtn);
  d.Then(hand::WaitStep([&] { return editor->DstList->Count() == 0; }));
  d.Start();
  d.WaitFinished();
  EXPECT_FALSE(d.TimedOut());
  EXPECT_FALSE(editor->Changed());
  EXPECT_EQ(ReadScriptFileLines((dir_ / "Script 00002.ini").string()),
            (std::vector<std::string>{File("red.bmp"), File("blue.bmp")}));
  TIniFile ini(ini_);
  EXPECT_EQ(ini.ReadString("Scripts", "Title 2", ""), "sea");
  EXPECT_EQ(ini.ReadInteger("Scripts", "Delay 2", 0), 7);
  EXPECT_EQ(ini.ReadInteger("Scripts", "Count", 0), 2);
  EXPECT_EQ(testsupport::ReadFile(linesFile), oldLines);
  delete editor;
}

// The settings window as the program's "/c" shows it, over a read-only settings file: a script
// chosen, Delay 45 and Random order, with the real mouse and keys, then OK. A message names the
// file and why it was not written, nothing is stored, and the window stays with the choices;
// once the file is writable again, OK stores them.
TEST_F(ShowWindows, SettingsThatCannotBeWrittenAreToldOfAndKept) {
  AddScript("Beach", {File("red.bmp")});
  AddScript("Garden", {File("blue.bmp")}, 7);
  const auto oldIni = testsupport::ReadFile(ini_);
  auto locked = std::make_unique<unwritable::tFile>(ini_, unwritable::wReadOnly);
  ASSERT_TRUE(locked->Made());
  tSaverSettingsHost host;
  host.ProgramPath = program_;
  host.MessageSounds = false;
  const auto form = [] {
    HWND h = dialogtest::FindForm("Tavishore 32 Screen Saver Settings");
    auto* f = h ? dynamic_cast<TScreenSaverSettingsForm*>(TWindow::FromHandle(h)) : nullptr;
    return f && f->Visible() ? f : nullptr;
  };
  std::string failure;
  bool kept = false;
  std::vector<uint8_t> iniAfterFailure;
  dialogtest::TDriver d;
  d.Then(hand::WaitStep([&] { return form() != nullptr; }));
  hand::Click(d, [&] {
    const RECT r = form()->ViewList->ItemRect(1);
    return form()->ViewList->ClientToScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  d.Then(hand::WaitStep([&] { return form()->ListDelay->Value() == 7; }));
  hand::Click(d, [&] { return testsupport::CentreOf(form()->ListDelay->Handle()); });
  hand::Type(d, {VK_END, VK_BACK, VK_BACK, '4', '5'},
             [&] { return form()->ListDelay->Value() == 45; });
  hand::Click(d, [&] { return testsupport::CentreOf(form()->chkRandom->Handle()); });
  d.Then(hand::WaitStep([&] { return form()->chkRandom->Checked(); }));
  hand::Click(d, [&] { return testsupport::CentreOf(form()->btnOK->Handle()); });
  hand::Answer(d, "Error", mbOK, failure, "saver-settings-not-saved");
  d.Then([&] {
    kept = form() && form()->ListDelay->Value() == 45 && form()->chkRandom->Checked() &&
           form()->ViewList->ItemIndex() == 1;
    iniAfterFailure = testsupport::ReadFile(ini_);
    locked.reset();  // the user makes the file writable
    return true;
  });
  hand::Click(d, [&] { return form() ? testsupport::CentreOf(form()->btnOK->Handle()) : POINT{}; });
  d.Start();
  EXPECT_EQ(ShowScreenSaverSettings(&Application, host), mrOk);
  d.WaitFinished();
  EXPECT_FALSE(d.TimedOut());
  EXPECT_EQ(failure, "The screen saver settings were not saved:\n" + ini_ +
                         " is read-only: it was not replaced");
  EXPECT_TRUE(kept);
  EXPECT_EQ(iniAfterFailure, oldIni);
  tScreenSaverSettings back;
  ScreenSaverIni(true, program_, back);
  EXPECT_EQ(back.ScriptNumber, 2);
  EXPECT_EQ(back.Delay, 45);
  EXPECT_TRUE(back.Random);
}

// Two copies of the program, each with its script editor open before either saves (they share
// only the disk): each builds a new script of its own and saves it. Both scripts are kept, each
// file with its own lines.
TEST_F(ShowWindows, ScriptEditorsOfTwoProgramsEachKeepTheirNewScript) {
  const std::vector<std::string> files = {dir_.string() + "\\", "red.bmp", "green.bmp", "blue.bmp"};
  TScriptDlg* first = OpenEditor(files);
  TScriptDlg* second = OpenEditor(files);
  const struct {
    TScriptDlg* editor;
    int file;  // the offered file it takes
    std::vector<WORD> title;
    const char* typed;
  } edits[] = {{first, 0, {'O', 'N', 'E'}, "one"}, {second, 2, {'T', 'W', 'O'}, "two"}};
  dialogtest::TDriver d;
  for (const auto& e : edits) {
    TScriptDlg* editor = e.editor;
    hand::Front(d, editor);
    hand::ChooseItem(d, editor->SrcList, e.file);
    d.Then(hand::WaitStep([editor] { return editor->btnAdd->Enabled(); }));
    hand::Click(d, editor->btnAdd);
    d.Then(hand::WaitStep([editor] { return editor->DstList->Count() == 1; }));
    hand::Click(d, editor->Title);
    const std::string typed = e.typed;
    hand::Type(d, e.title, [editor, typed] { return editor->Title->Text() == typed; });
    hand::Click(d, editor->SaveBtn);
    d.Then(hand::WaitStep([editor] { return editor->DstList->Count() == 0; }));
  }
  d.Start();
  d.WaitFinished();
  EXPECT_FALSE(d.TimedOut());
  delete first;
  delete second;
  EXPECT_EQ(ReadScriptFileLines((dir_ / "Script 00001.ini").string()),
            std::vector<std::string>{File("red.bmp")});
  EXPECT_EQ(ReadScriptFileLines((dir_ / "Script 00002.ini").string()),
            std::vector<std::string>{File("blue.bmp")});
  TIniFile ini(ini_);
  EXPECT_EQ(ini.ReadString("Scripts", "Title 1", ""), "one");
  EXPECT_EQ(ini.ReadString("Scripts", "Title 2", ""), "two");
  EXPECT_EQ(ini.ReadInteger("Scripts", "Count", 0), 2);
}

}  // namespace
