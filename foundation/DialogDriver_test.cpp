// The test driver itself: a test whose steps meet a window they did not expect must end with its
// verdict, neither hung in the window's loop nor robbed of the test's own windows.
#include "foundation/DialogDriver_test.h"

#include <gtest/gtest.h>

#include "foundation/SoundMessageDialog.h"
#include "framework/Form.h"

using namespace dialogtest;

namespace {
constexpr UINT kAsk = WM_APP + 1;
}

TEST(Driver, AWaitHeldByAQuestionTheStepsOpenedEndsAndTheTestsWindowStays) {
  struct {
    const char* what;
    bool lastStepEnds;  // false: a step never ends; true: every step ends, the question stays
  } cases[] = {{"a step that never ends", false}, {"every step done, the question up", true}};
  for (const auto& c : cases) {
    auto* own = new TForm(nullptr);
    own->SetCaption("The test's window");
    own->SetBounds(20, 20, 300, 200);
    int answer = -1;
    own->OnMessage(kAsk, [&](WPARAM, LPARAM) {
      answer = SoundMessageDlg("Never answered.", mtConfirmation, MsgDlgButtons({mbYes, mbNo}),
                               false, 0);
      return LRESULT{0};
    });
    own->Show();
    Pump();
    TDriver d(500);
    d.Then([&] { return own->Post(kAsk); }).Then([] { return FindForm("Confirm") != nullptr; });
    if (!c.lastStepEnds) d.Then([] { return false; });
    d.Start();
    EXPECT_FALSE(d.WaitFinished()) << c.what;
    EXPECT_TRUE(d.TimedOut()) << c.what;
    // The question's loop ended (its box closed), and the window the test had stays.
    EXPECT_NE(answer, -1) << c.what;
    EXPECT_FALSE(FindForm("Confirm")) << c.what;
    EXPECT_TRUE(own->HandleAllocated() && IsWindowVisible(own->Handle())) << c.what;
    delete own;
  }
}
