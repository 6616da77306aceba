// The sound message box on the screen, answered through its own buttons and keys.
#include "foundation/SoundMessageDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/DialogDriver_test.h"
#include "foundation/uShell.h"
#include "framework/Edit.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"

using namespace dialogtest;

namespace {
// Records the sounds asked for, and whether a message box was on the screen already.
struct SoundRecorder {
  // Swaps in a sound player that records each sound name and, at the moment of each request,
  // whether a box captioned with any of the four type captions already exists; the player that was
  // there before is kept in old.
  SoundRecorder() {
    old = SetDialogSoundPlayer([this](const std::string& name) {
      sounds.push_back(name);
      boxShown = FindForm("Warning") || FindForm("Error") || FindForm("Information") ||
                 FindForm("Confirm");
    });
  }
  // The player captures this, so putting the previous one back when the recorder goes out of scope
  // keeps later sounds from reaching a recorder that no longer exists.
  ~SoundRecorder() { SetDialogSoundPlayer(old); }
  std::vector<std::string> sounds;
  bool boxShown = false;
  TDialogSoundPlayer old;
};
}  // namespace

// Each case presses one button of the Confirm box by its caption, with the & that marks its
// letter, as the form's buttons carry it. The expected numbers are the modal results: OK 1, Cancel
// 2, Abort 3, Retry 4, Ignore 5, Yes 6, No 7, All 8, No to All 9, Yes to All 10.
TEST(SoundMessageDlg, EachButtonGivesItsModalResult) {
  struct {
    TMsgDlgButtons buttons;
    const char* press;
    int result;
  } cases[] = {
      {MsgDlgButtons({mbYes, mbNo}), "&Yes", 6},
      {MsgDlgButtons({mbYes, mbNo}), "&No", 7},
      {MsgDlgButtons({mbOK}), "OK", 1},
      {MsgDlgButtons({mbOK, mbCancel}), "Cancel", 2},
      {MsgDlgButtons({mbAbort, mbRetry, mbIgnore}), "&Abort", 3},
      {MsgDlgButtons({mbAbort, mbRetry, mbIgnore}), "&Retry", 4},
      {MsgDlgButtons({mbAbort, mbRetry, mbIgnore}), "&Ignore", 5},
      {MsgDlgButtons({mbYes, mbNo, mbAll}), "&All", 8},
      {MsgDlgButtons({mbYes, mbNoToAll, mbYesToAll}), "N&o to All", 9},
      {MsgDlgButtons({mbYes, mbNoToAll, mbYesToAll}), "Yes to &All", 10},
  };
  for (auto& c : cases) {
    TDriver driver;
    // The driver is started before the call because SoundMessageDlg does not return until a button
    // ends ShowModal, so the press has to happen while the modal call is running.
    driver.Then([&] { return PressButton("Confirm", c.press); });
    driver.Start();
    EXPECT_EQ(SoundMessageDlg("Replace the file?", mtConfirmation, c.buttons, false, 0), c.result)
        << c.press;
    // Finished without TimedOut shows that the press, and not the driver giving up, ended the box.
    EXPECT_TRUE(driver.Finished() && !driver.TimedOut()) << c.press;
  }
}

// Enter takes the default button, here Yes (6). Escape takes the cancel button: Cancel (2) when
// there is one, No (7) with Yes and No only, and OK (1) when OK is alone. WM_CLOSE with Yes and No
// gives 2.
TEST(SoundMessageDlg, EnterEscAndClosing) {
  struct {
    TMsgDlgButtons buttons;
    WORD key;  // 0: the close box
    int result;
  } cases[] = {
      {MsgDlgButtons({mbYes, mbNo, mbCancel}), VK_RETURN, 6},
      {MsgDlgButtons({mbYes, mbNo, mbCancel}), VK_ESCAPE, 2},
      {MsgDlgButtons({mbYes, mbNo}), VK_ESCAPE, 7},
      {MsgDlgButtons({mbOK}), VK_ESCAPE, 1},
      {MsgDlgButtons({mbYes, mbNo}), 0, 2},
  };
  for (auto& c : cases) {
    TDriver driver;
    driver.Then([&] {
      HWND box = FindForm("Warning");
      if (!box) return false;
      // The form makes its default button the active control, so the key normally goes to that
      // button; the box itself gets the key only when nothing has the focus.
      HWND focus = GetFocus();
      if (c.key == 0)
        PostMessageW(box, WM_CLOSE, 0, 0);
      else
        PostMessageW(focus ? focus : box, WM_KEYDOWN, c.key, 0);
      return true;
    });
    driver.Start();
    EXPECT_EQ(SoundMessageDlg("The file is read-only.", mtWarning, c.buttons, false, 0), c.result)
        << c.key;
    EXPECT_FALSE(driver.TimedOut());
  }
}

namespace {
// Keys typed as a hand types them, through the system's input queue.
void TypeKeys(std::initializer_list<WORD> down) {
  // All key downs are sent in the order given, then the key ups in reverse order, in one
  // SendInput. For example {VK_MENU, 'N'} gives Alt down, N down, N up, Alt up, which is a chord
  // as a hand types it.
  std::vector<INPUT> in;
  for (WORD key : down) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = key;
    in.push_back(i);
  }
  // The iterator starts at end(), which is past the last key, so it is decremented before each
  // dereference.
  for (auto it = down.end(); it != down.begin();) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = *--it;
    i.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}
}  // namespace

// The underlined letter of a button presses it, alone or with Alt.
TEST(SoundMessageDlg, ButtonLettersPressTheirButtons) {
  // Each letter is the underlined one of its button: O of "N&o to All" gives 9, A of "Yes to &All"
  // gives 10, and R of "&Retry" gives 4. The Alt cases show the same letters work as Alt chords.
  struct {
    TMsgDlgButtons buttons;
    std::initializer_list<WORD> keys;
    int result;
  } cases[] = {
      {MsgDlgButtons({mbYes, mbNo}), {'N'}, 7},
      {MsgDlgButtons({mbYes, mbNo}), {'Y'}, 6},
      {MsgDlgButtons({mbYes, mbNo}), {VK_MENU, 'N'}, 7},
      {MsgDlgButtons({mbYes, mbNo, mbCancel}), {VK_MENU, 'Y'}, 6},
      {MsgDlgButtons({mbYes, mbNoToAll, mbYesToAll}), {'O'}, 9},
      {MsgDlgButtons({mbYes, mbNoToAll, mbYesToAll}), {'A'}, 10},
      {MsgDlgButtons({mbAbort, mbRetry, mbIgnore}), {'R'}, 4},
  };
  for (auto& c : cases) {
    TDriver driver;
    driver.Then([&] {
      HWND box = FindForm("Confirm");
      // Input from SendInput goes to the foreground window, so the step waits until the box is in
      // front; otherwise the letters would land in another window.
      if (!box || GetForegroundWindow() != box) return false;
      TypeKeys(c.keys);
      return true;
    });
    driver.Start();
    EXPECT_EQ(SoundMessageDlg("Create it?", mtConfirmation, c.buttons, false, 0), c.result)
        << *c.keys.begin() << " " << c.keys.size();
    EXPECT_FALSE(driver.TimedOut());
  }
}

// A letter that no button has, or Alt with it, leaves the box open.
TEST(SoundMessageDlg, OtherLettersDoNothing) {
  TDriver driver;
  bool stillOpen = false;
  // Q is on no button and Alt+Z matches no button. The second step then records whether the box is
  // still there before pressing No, so a result of 7 also shows that neither key had ended the
  // box.
  driver.Then([&] {
          HWND box = FindForm("Confirm");
          if (!box || GetForegroundWindow() != box) return false;
          TypeKeys({'Q'});
          TypeKeys({VK_MENU, 'Z'});
          return true;
        })
      .Then([&] {
        stillOpen = FindForm("Confirm") != nullptr;
        return PressButton("Confirm", "&No");
      });
  driver.Start();
  EXPECT_EQ(SoundMessageDlg("Create it?", mtConfirmation, MsgDlgButtons({mbYes, mbNo}), false, 0),
            7);
  EXPECT_TRUE(stillOpen);
}

// Each type runs with sound on and with sound off. A type that has a sound must record exactly
// that one name when sound is on. mtCustom has no sound, and a run with sound off must record
// nothing.
TEST(SoundMessageDlg, TheSoundOfTheTypeComesFirst) {
  struct {
    TMsgDlgType type;
    const char* caption;
    const char* sound;
  } cases[] = {
      {mtWarning, "Warning", "SystemExclamation"},
      {mtError, "Error", "SystemHand"},
      {mtInformation, "Information", "SystemAsterisk"},
      {mtConfirmation, "Confirm", "SystemQuestion"},
      {mtCustom, "Tavishore 32", nullptr},
  };
  // mtCustom has no type caption, so its box takes Application.Title. Setting the title lets
  // PressButton find the box by that caption, and the title is cleared at the end so later tests
  // see it empty.
  Application.Title = "Tavishore 32";
  for (auto& c : cases) {
    for (bool soundOn : {true, false}) {
      SoundRecorder recorder;
      TDriver driver;
      driver.Then([&] { return PressButton(c.caption, "OK"); });
      driver.Start();
      EXPECT_EQ(SoundMessageDlg("Done.", c.type, MsgDlgButtons({mbOK}), soundOn, 0), 1);
      EXPECT_FALSE(driver.TimedOut()) << c.caption;
      if (soundOn && c.sound) {
        EXPECT_EQ(recorder.sounds, std::vector<std::string>{c.sound});
        // SoundMessageDlg plays the sound before it creates the form, so no box may exist when the
        // sound is asked for.
        EXPECT_FALSE(recorder.boxShown);  // asked for before the box shows
      } else {
        EXPECT_TRUE(recorder.sounds.empty()) << c.caption << soundOn;
      }
    }
  }
  Application.Title.clear();
}

// The form is built without being shown. The test checks its caption, icon, text, which buttons
// exist, the default and cancel buttons, and that the button row lies below the text and inside
// the client area.
TEST(SoundMessageDlg, IconsCaptionsAndTheLaidOutForm) {
  TMessageForm form(nullptr, "A rather long message that the box shows on one or more lines.",
                    mtError, MsgDlgButtons({mbOK, mbCancel, mbHelp}));
  EXPECT_EQ(form.Caption(), "Error");
  EXPECT_NE(form.Icon(), nullptr);
  EXPECT_EQ(form.Message()->Caption(),
            "A rather long message that the box shows on one or more lines.");
  ASSERT_NE(form.Button(mbOK), nullptr);
  EXPECT_EQ(form.Button(mbYes), nullptr);
  EXPECT_EQ(form.Button(mbHelp)->Caption(), "&Help");
  EXPECT_EQ(form.DefaultButton, form.Button(mbOK));
  EXPECT_EQ(form.CancelButton, form.Button(mbCancel));
  // Buttons in a row below the text, inside the form.
  RECT text = form.Message()->BoundsRect(), ok = form.Button(mbOK)->BoundsRect(),
       help = form.Button(mbHelp)->BoundsRect();
  EXPECT_GT(ok.top, text.bottom);
  EXPECT_EQ(ok.top, help.top);
  EXPECT_LE(help.right, form.ClientWidth());
  EXPECT_LE(ok.bottom, form.ClientHeight());
  // TypeIcon gives null for any type outside mtWarning to mtConfirmation, so a custom box gets no
  // icon and no icon window.
  TMessageForm custom(nullptr, "Plain", mtCustom, MsgDlgButtons({mbOK}));
  EXPECT_EQ(custom.Icon(), nullptr);
}

TEST(SoundMessageDlg, HelpShowsTheContextAndKeepsTheBoxOpen) {
  std::vector<int> asked;
  Application.OnHelp = [&](int context) { asked.push_back(context); };
  TDriver driver;
  // The OK press waits until the help call has been recorded. The result 1 and the single context
  // 1234 together show that Help called OnHelp and left the box open.
  driver.Then([] { return PressButton("Information", "&Help"); }).Then([&] {
    return !asked.empty() && PressButton("Information", "OK");
  });
  driver.Start();
  EXPECT_EQ(SoundMessageDlg("Saved.", mtInformation, MsgDlgButtons({mbOK, mbHelp}), false, 1234),
            1);
  EXPECT_EQ(asked, std::vector<int>{1234});
  // The handler captures the local vector, so it is cleared before that vector goes away.
  Application.OnHelp = nullptr;
}

// One picture of the box of each type (with TAVIS_SCREENSHOT_DIR set).
TEST(SoundMessageDlg, Screenshots) {
  // In the information text each lone CR becomes CR LF through WithLineEnds, so the two CRs leave
  // an empty line between the two sentences.
  struct {
    TMsgDlgType type;
    const char* caption;
    const char* file;
    const char* text;
    TMsgDlgButtons buttons;
  } cases[] = {
      {mtWarning, "Warning", "message-warning", "The file \"beach.gif\" is read-only.",
       MsgDlgButtons({mbOK})},
      {mtError, "Error", "message-error",
       "Unable to create directory C:\\pictures\\summer\\day one", MsgDlgButtons({mbOK, mbHelp})},
      {mtInformation, "Information", "message-information",
       "12 files were converted.\r\rThe new files are in C:\\pictures\\converted.",
       MsgDlgButtons({mbOK})},
      {mtConfirmation, "Confirm", "message-confirmation", "Replace the existing file?",
       MsgDlgButtons({mbYes, mbNo, mbCancel, mbYesToAll, mbNoToAll})},
      {mtCustom, "Tavishore 32", "message-custom", "Unknown file type. Show contents?",
       MsgDlgButtons({mbYes, mbNo})},
  };
  Application.Title = "Tavishore 32";
  for (auto& c : cases) {
    TDriver driver;
    int shown = 0;
    driver
        .Then([&] {
          HWND box = FindForm(c.caption);
          // The step returns false four more times after it finds the box, so the picture is taken
          // only on the fifth try and the box has had time to paint.
          if (!box || ++shown < 5) return false;  // painted by now
          Screenshot(box, c.file);
          return true;
        })
        .Then([&] {
          HWND box = FindForm(c.caption);
          if (box) PostMessageW(box, WM_CLOSE, 0, 0);
          return true;
        });
    driver.Start();
    // The result is not checked, because every case ends with WM_CLOSE.
    SoundMessageDlg(c.text, c.type, c.buttons, false, 0);
    EXPECT_FALSE(driver.TimedOut()) << c.caption;
  }
  Application.Title.clear();
}

// With the real mouse and keys: a question asked from a window that is not the application's
// (ours, and the shell's before a delete) stands above that window, and once answered the window
// is in front again with the focus where it was, so the next key goes there.
TEST(SoundMessageDlg, TheAskingWindowHasTheKeysAgainAfterTheAnswer) {
  const std::filesystem::path file = testsupport::ScratchDir("asking") / "keep.txt";
  std::ofstream(file) << "kept";
  // The test makes main the application's main form, so asker is a window that is not the
  // application's. The real main form is put back at the end.
  TForm* const program = Application.MainForm;
  auto* main = new TForm(nullptr);
  main->FinishCreate();
  main->SetCaption("Program");
  main->SetBounds(20, 20, 500, 400);
  auto* asker = new TForm(nullptr);
  auto* first = new TEdit(asker, asker, 10, 10, 200, 24);
  auto* second = new TEdit(asker, asker, 10, 50, 200, 24);
  asker->FinishCreate();
  asker->SetCaption("Asking");
  asker->SetBounds(120, 80, 500, 400);
  Application.MainForm = main;
  main->Show();
  asker->Show();
  // The first case is the program's own box, answered No (mrNo). The second is the shell's
  // confirmation before a delete; answering No makes DeleteFiles return false and keeps the file,
  // which the end of the test checks.
  const struct {
    const char* box;
    std::function<void()> ask;
  } cases[] = {
      {"Confirm",
       [] {
         EXPECT_EQ(SoundMessageDlg("Replace the file?", mtConfirmation,
                                   MsgDlgButtons({mbYes, mbNo}), false, 0),
                   mrNo);
       }},
      {"Confirm file deletion",
       [&] { EXPECT_FALSE(DeleteFiles(file.string(), nullptr, false, false)); }},
  };
  for (const auto& c : cases) {
    // The focus goes to the second edit rather than the first, so the test can tell that the focus
    // came back to where it was left.
    SetForegroundWindow(asker->Handle());
    second->SetText("");
    second->SetFocus();
    Pump();
    ASSERT_EQ(GetFocus(), second->Handle());
    HWND owner = nullptr;
    // The helper returns the centre of the box's No button, or (0,0) until that button exists,
    // which is what the wait step tests for. On the way it records the box's owner, which must be
    // the asking window.
    auto noButton = [&] {
      HWND box = FindForm(c.box);
      HWND no = box ? FindChild(box, L"Button", "&No") : nullptr;
      if (no) owner = GetWindow(box, GW_OWNER);
      return no ? testsupport::CentreOf(no) : POINT{0, 0};
    };
    TDriver d;
    // The real cursor is moved onto No and the left button is pressed and released, so the answer
    // comes through system input as a user's would.
    d.Then(testsupport::WaitStep([&] { return noButton().x != 0; }))
        .Then(testsupport::MoveStep(noButton))
        .Then(testsupport::LeftStep(true))
        .Then(testsupport::LeftStep(false));
    d.Start();
    c.ask();
    EXPECT_TRUE(d.WaitFinished()) << c.box;
    EXPECT_EQ(owner, asker->Handle()) << c.box;
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == asker->Handle(); }, 20000))
        << c.box;
    EXPECT_EQ(GetActiveWindow(), asker->Handle()) << c.box;
    EXPECT_EQ(GetFocus(), second->Handle()) << c.box;
    // A typed k must land in the second edit and leave the first one empty, which proves the keys
    // go back to the asking window's focused control.
    testsupport::TypeText(L"k");
    EXPECT_TRUE(PumpUntil([&] { return second->Text() == "k"; }, 20000)) << c.box;
    EXPECT_EQ(first->Text(), "") << c.box;
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  Application.MainForm = program;
  delete asker;
  delete main;
  testsupport::MouseTo(POINT{0, 0});
}
