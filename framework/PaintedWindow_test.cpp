// Self-painted windows click as buttons do, with the real mouse: a press released inside is a
// click, one released outside is none, and a quick second press is a double click that still
// reaches the window as a press.
#include "framework/PaintedWindow.h"

#include <gtest/gtest.h>

#include "foundation/DialogDriver_test.h"
#include "framework/Form.h"
#include "framework/ScrollBox.h"
#include "tests/MouseInput.h"

namespace {
using testsupport::LeftStep;
using testsupport::MoveStep;
using testsupport::WaitStep;

// Counts of OnClick, OnDblClick and left-button OnMouseDown calls.
struct Counts {
  int clicks = 0, doubles = 0, presses = 0;
};

// A form with a 120 by 80 paint box at 20,20, brought to the front and pumped so the synthesized
// mouse input reaches it.
struct Scene {
  TForm form{nullptr};
  TPaintBox* box;
  Counts seen;
  Scene() {
    form.SetBounds(60, 60, 300, 200);
    box = new TPaintBox(&form, &form, 20, 20, 120, 80);
    box->OnClick = [this](TComponent*) { ++seen.clicks; };
    box->OnDblClick = [this](TComponent*) { ++seen.doubles; };
    box->OnMouseDown = [this](TComponent*, TMouseButton b, TShiftState, int, int) {
      if (b == mbLeft) ++seen.presses;
    };
    form.Show();
    SetForegroundWindow(form.Handle());
    dialogtest::Pump(50);
  }
  POINT Inside() const { return testsupport::CentreOf(box->Handle()); }
  // Client point 200,40 lies past the box's 120-pixel width but still on the 300-wide form.
  POINT Outside() const { return box->ClientToScreen({200, 40}); }
};

// Runs the steps to their end, drains what is still queued, and fails if the driver gave up
// waiting.
void RunSteps(dialogtest::TDriver& steps) {
  steps.Start();
  steps.WaitFinished();
  dialogtest::Pump(20);
  EXPECT_FALSE(steps.TimedOut());
}
}  // namespace

TEST(PaintedWindowClick, ReleasedInsideIsAClickOutsideIsNone) {
  struct Case {
    bool releaseInside;
    int clicks;
  } cases[] = {{true, 1}, {false, 0}};
  for (const Case& c : cases) {
    Scene s;
    dialogtest::TDriver steps;
    steps.Then(MoveStep(s.Inside()))
        .Then(LeftStep(true))
        .Then(MoveStep(c.releaseInside ? s.Inside() : s.Outside()))
        .Then(LeftStep(false))
        .Then(WaitStep([&] { return s.seen.clicks == c.clicks && s.seen.presses == 1; }));
    RunSteps(steps);
    EXPECT_EQ(s.seen.presses, 1) << c.releaseInside;
    EXPECT_EQ(s.seen.clicks, c.clicks) << c.releaseInside;
    EXPECT_EQ(s.seen.doubles, 0) << c.releaseInside;
  }
}

TEST(PaintedWindowClick, ADoubleClickIsSeenAndItsSecondPressToo) {
  Scene s;
  dialogtest::TDriver steps;
  steps.Then(MoveStep(s.Inside()))
      .Then([] {
        testsupport::MouseDoubleClick();
        return true;
      })
      .Then(WaitStep([&] { return s.seen.doubles == 1 && GetAsyncKeyState(VK_LBUTTON) >= 0; }));
  RunSteps(steps);
  EXPECT_EQ(s.seen.doubles, 1);
  // Two presses: the first one, and the double click replayed as a press.
  EXPECT_EQ(s.seen.presses, 2);
  EXPECT_EQ(s.seen.clicks, 1) << "the first press's release only";
}
