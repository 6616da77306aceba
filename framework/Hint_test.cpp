// Button hints with the real mouse: they come after the pause, go after the hide pause or a
// click, and come again only after the mouse has left the button.
#include <gtest/gtest.h>

#include <string>

#include "foundation/DialogDriver_test.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Edit.h"
#include "framework/Form.h"
#include "framework/HintWindow.h"
#include "framework/PaintedWindow.h"
#include "tests/MouseInput.h"

namespace {
using testsupport::CentreOf;
using testsupport::MouseTo;

// The text of the controls' hint while it shows, else "".
std::string ShownHint() {
  THintWindow* hint = ControlHintShowing();
  return hint ? hint->Caption() : "";
}

// Runs the message loop for about ms milliseconds.
void PumpFor(int ms) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  while (static_cast<int>(end - GetTickCount()) > 0) {
    dialogtest::Pump(1);
    Sleep(10);
  }
}

// Moves the real pointer between a resting place and a control with a hint.
class tHintPointer {
 public:
  explicit tHintPointer(TWindow* restOn) : rest_(restOn) {}
  // Leaving a control is seen a little later than the pointer's arrival (it is polled for).
  void Away() {
    MouseTo(CentreOf(rest_->Handle()));
    dialogtest::PumpUntil(testsupport::HoldMouseStill);
    PumpFor(1000);
    // Leaving takes a shown hint away.
    dialogtest::PumpUntil([] { return !ControlHintShowing(); }, 15000);
  }
  // Onto the control at a new spot each time: a move to where the pointer last was in this
  // program may not reach it. The spots stay within an 80-pixel-wide control.
  void Onto(TWindow* control) {
    target_ = control;
    POINT at = CentreOf(control->Handle());
    at.x += 6 * (spot_++ % 9 - 4);
    MovedAt = GetTickCount();
    MouseTo(at);
    dialogtest::PumpUntil(testsupport::HoldMouseStill);
  }
  // The hint (its text) comes while the pointer rests on the control. A loaded machine may lose the
  // pointer's arrival (its leaving is polled for and may be seen first): the pointer then goes
  // away and comes again.
  bool Shows(const std::string& text) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (dialogtest::PumpUntil([&] { return ShownHint() == text; }, 15000)) return true;
      Away();
      Onto(target_);
    }
    return false;
  }
  DWORD MovedAt = 0;

 private:
  TWindow* rest_;
  TWindow* target_ = nullptr;
  int spot_ = 0;
};
}  // namespace

TEST(ButtonHint, ShowsAfterThePauseAndGoesAgain) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 120);
  auto* plain = new TButton(&form, &form, "Plain", 10, 10, 80, 25);
  auto* hinted = new TButton(&form, &form, "&Hinted", 120, 10, 80, 25);
  hinted->Hint = "What the button does";
  form.Show();
  SetForegroundWindow(form.Handle());
  const bool showHint = Application.ShowHint;
  const int pause = Application.HintPause, hidePause = Application.HintHidePause;
  Application.HintPause = 400;
  // Long while the hint is looked at: on a loaded machine the test may come to look only after
  // a short hide pause has already taken it away.
  Application.HintHidePause = 600000;

  tHintPointer pointer(plain);
  pointer.Away();
  EXPECT_EQ(ShownHint(), "");
  pointer.Onto(hinted);
  // Only while the pause cannot have passed yet (a loaded machine may take longer to get here).
  if (GetTickCount() - pointer.MovedAt < static_cast<DWORD>(Application.HintPause)) {
    EXPECT_EQ(ShownHint(), "") << "before the pause";
  }
  ASSERT_TRUE(pointer.Shows("What the button does"));
  EXPECT_EQ(ShownHint(), "What the button does");
  // Below the mouse pointer.
  RECT r;
  GetWindowRect(ControlHintShowing()->Handle(), &r);
  POINT at;
  GetCursorPos(&at);
  EXPECT_GT(r.top, at.y);
  EXPECT_LE(r.left, at.x + 1);
  dialogtest::Screenshot(GetDesktopWindow(), "button-hint");
  // A click takes it away (the hide pause is long here, so that only the click can).
  testsupport::MouseClick();
  EXPECT_TRUE(dialogtest::PumpUntil([] { return !ControlHintShowing(); }));
  // Away and back: again after the pause; the hide pause ends it, and resting there does not
  // bring it back.
  Application.HintHidePause = 4000;
  pointer.Away();
  pointer.Onto(hinted);
  EXPECT_TRUE(pointer.Shows("What the button does"));
  EXPECT_TRUE(dialogtest::PumpUntil([] { return !ControlHintShowing(); }));
  PumpFor(1000);
  EXPECT_EQ(ShownHint(), "");
  // With hints off nothing shows.
  Application.ShowHint = false;
  pointer.Away();
  pointer.Onto(hinted);
  PumpFor(1500);
  EXPECT_EQ(ShownHint(), "");
  Application.ShowHint = showHint;
  Application.HintPause = pause;
  Application.HintHidePause = hidePause;
  MouseTo(POINT{0, 0});
  PumpFor(100);
}

namespace {
class TPlainPainted : public TPaintedWindow {
 public:
  TPlainPainted(TComponent* owner, TWindow* parent) : TPaintedWindow(owner) {
    Create("", WS_CHILD | WS_VISIBLE, 120, 50, 80, 25, parent->Handle());
  }

 protected:
  void Paint(TCanvas&) override {}
};
}  // namespace

// Edits and the windows that paint themselves (sliders, the media bar) show their hints too.
TEST(ButtonHint, EditsAndPaintedWindowsShowTheirs) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 120);
  auto* away = new TButton(&form, &form, "Away", 10, 10, 80, 25);
  auto* edit = new TEdit(&form, &form, 120, 10, 80, 22);
  edit->Hint = "New name";
  auto* painted = new TPlainPainted(&form, &form);
  painted->Hint = "Volume";
  form.Show();
  SetForegroundWindow(form.Handle());
  const int pause = Application.HintPause, hidePause = Application.HintHidePause;
  Application.HintPause = 300;
  // Long, so that a loaded machine cannot take the hint away before it is looked at.
  Application.HintHidePause = 600000;
  struct Case {
    TWindow* control;
    const char* hint;
  } cases[] = {{edit, "New name"}, {painted, "Volume"}};
  tHintPointer pointer(away);
  for (const Case& c : cases) {
    pointer.Away();
    pointer.Onto(c.control);
    EXPECT_TRUE(pointer.Shows(c.hint)) << c.hint;
    EXPECT_EQ(ShownHint(), c.hint);
  }
  Application.HintPause = pause;
  Application.HintHidePause = hidePause;
  MouseTo(POINT{0, 0});
  PumpFor(100);
}
