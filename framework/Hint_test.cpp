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

  // Leaving a button is seen a little later than the pointer's arrival (it is polled for).
  const auto away = [&] {
    MouseTo(CentreOf(plain->Handle()));
    dialogtest::PumpUntil(testsupport::HoldMouseStill);
    PumpFor(1000);
  };
  DWORD movedAt = 0;
  // Onto the button at a new spot each time: a move to where the pointer last was in this
  // program may not reach it.
  int spot = 0;
  const auto onto = [&] {
    POINT at = CentreOf(hinted->Handle());
    at.x += 6 * (spot++ % 9 - 4);
    movedAt = GetTickCount();
    MouseTo(at);
    dialogtest::PumpUntil(testsupport::HoldMouseStill);
  };
  // The hint comes while the pointer rests on the button. A loaded machine may lose the
  // pointer's arrival (its leaving is polled for and may be seen first): the pointer then goes
  // away and comes again.
  const auto shows = [&] {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (dialogtest::PumpUntil([] { return ControlHintShowing() != nullptr; }, 15000))
        return true;
      away();
      onto();
    }
    return false;
  };
  away();
  EXPECT_EQ(ShownHint(), "");
  onto();
  // Only while the pause cannot have passed yet (a loaded machine may take longer to get here).
  if (GetTickCount() - movedAt < static_cast<DWORD>(Application.HintPause)) {
    EXPECT_EQ(ShownHint(), "") << "before the pause";
  }
  ASSERT_TRUE(shows());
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
  away();
  onto();
  EXPECT_TRUE(shows());
  EXPECT_TRUE(dialogtest::PumpUntil([] { return !ControlHintShowing(); }));
  PumpFor(1000);
  EXPECT_EQ(ShownHint(), "");
  // With hints off nothing shows.
  Application.ShowHint = false;
  away();
  onto();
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
  const int pause = Application.HintPause;
  Application.HintPause = 300;
  struct Case {
    TWindow* control;
    const char* hint;
  } cases[] = {{edit, "New name"}, {painted, "Volume"}};
  for (const Case& c : cases) {
    MouseTo(CentreOf(away->Handle()));
    dialogtest::PumpUntil(testsupport::HoldMouseStill);
    PumpFor(1000);
    MouseTo(CentreOf(c.control->Handle()));
    dialogtest::PumpUntil(testsupport::HoldMouseStill);
    EXPECT_TRUE(dialogtest::PumpUntil([] { return ControlHintShowing(); })) << c.hint;
    EXPECT_EQ(ShownHint(), c.hint);
  }
  Application.HintPause = pause;
  MouseTo(POINT{0, 0});
  PumpFor(100);
}
