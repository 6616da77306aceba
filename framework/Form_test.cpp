/*
 * Tests TForm's dialog behaviour: Enter and Esc ending a modal run, centring and disabling during
 * ShowModal, close query and close action, freeing on caFree, key preview, F1 help, and Tab, Enter
 * and page keys. Some tests post key messages before ShowModal so that the modal loop delivers
 * them. Others queue real keystrokes in a dialogtest::TDriver whose steps run while ShowModal or
 * WaitFinished pumps messages. Each step waits for focus or a counter before the next key, so
 * timing does not depend on the machine's speed.
 */
#include "framework/Form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/DialogDriver_test.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Edit.h"
#include "framework/PageControl.h"
#include "framework/TabControl.h"
#include "tests/MouseInput.h"

namespace {
// A small dialog: an edit box with OK (default, Enter) and Cancel (cancel, Esc).
class TAskForm : public TForm {
 public:
  // The buttons' ModalResult values are what ShowModal returns when a key presses them.
  // ActiveControl starts focus in the edit, so posted keys come from a control that is not a
  // button.
  explicit TAskForm(TComponent* owner) : TForm(owner, bsDialog) {
    SetClientSize(220, 90);
    Position = poScreenCenter;
    edit = new TEdit(this, this, 10, 10, 200, 22);
    ok = new TButton(this, this, "OK", 30, 50, 75, 25);
    ok->ModalResult = mrOk;
    ok->SetDefault(true);
    cancel = new TButton(this, this, "Cancel", 115, 50, 75, 25);
    cancel->ModalResult = mrCancel;
    cancel->SetCancel(true);
    ActiveControl = edit;
  }
  TEdit* edit;
  TButton* ok;
  TButton* cancel;
};

// The key-down lParam 1 is a repeat count of one. The key-up value adds bits 30 and 31, the
// previous-state and transition flags of a release. Posting leaves both messages queued until a
// message loop runs.
void PostKey(HWND target, WORD key) {
  PostMessageW(target, WM_KEYDOWN, key, 1);
  PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}
}  // namespace

TEST(Form, EnterAndEscEndTheModalRunThroughTheDefaultAndCancelButtons) {
  struct Case {
    WORD key;
    int result;
  } cases[] = {{VK_RETURN, mrOk}, {VK_ESCAPE, mrCancel}};
  for (const Case& c : cases) {
    TAskForm form(nullptr);
    form.FinishCreate();
    // The key is queued before the modal run starts, so ShowModal's own loop delivers it. The run
    // then returns the ModalResult of the button the key reached: mrOk for VK_RETURN, mrCancel for
    // VK_ESCAPE.
    PostKey(form.edit->Handle(), c.key);
    EXPECT_EQ(form.ShowModal(), c.result);
    EXPECT_FALSE(form.Visible());
  }
}

TEST(Form, ModalFormIsCentredAndDisablesTheOthers) {
  TForm main(nullptr);
  main.Show();
  TAskForm form(nullptr);
  bool mainDisabled = false;
  RECT seen{};
  // OnShow runs inside ShowModal while the form is up, so it can see main's state and the form's
  // bounds during the run. Setting ModalResult to 77 ends the run at once, making 77 the return
  // value.
  form.OnShow = [&](TComponent*) {
    mainDisabled = !main.Enabled();
    seen = form.BoundsRect();
    form.ModalResult = 77;
  };
  EXPECT_EQ(form.ShowModal(), 77);
  EXPECT_TRUE(mainDisabled);
  // After the modal run, the other form must be enabled again.
  EXPECT_TRUE(main.Enabled());
  // The form's centre is taken from its bounds; the 2-pixel tolerance allows for rounding when
  // halving odd sizes.
  int cx = (seen.left + seen.right) / 2, cy = (seen.top + seen.bottom) / 2;
  EXPECT_NEAR(cx, Screen.Width() / 2, 2);
  EXPECT_NEAR(cy, Screen.Height() / 2, 2);
}

TEST(Form, CloseQueryCanRefuseAndCloseActionDecides) {
  TForm form(nullptr);
  form.Show();
  bool allow = false;
  TCloseAction wanted = caHide;
  int closes = 0;
  form.OnCloseQuery = [&](TComponent*, bool& canClose) { canClose = allow; };
  form.OnClose = [&](TComponent*, TCloseAction& action) {
    ++closes;
    action = wanted;
  };
  // A raw WM_CLOSE goes through the same OnCloseQuery as Close(). With allow false the close is
  // refused before OnClose, so closes stays 0.
  form.Send(WM_CLOSE);
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(closes, 0);
  allow = true;
  // caNone lets OnClose run (closes becomes 1) but keeps the form shown. caHide then hides it,
  // giving two OnClose calls in all.
  wanted = caNone;
  form.Close();
  EXPECT_TRUE(form.Visible());
  wanted = caHide;
  form.Close();
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(closes, 2);
}

TEST(Form, FreeOnCloseWaitsUntilTheHandlerReturns) {
  auto* form = new TForm(nullptr);
  auto* button = new TButton(form, form, "Close", 10, 10, 80, 24);
  form->OnClose = [](TComponent*, TCloseAction& action) { action = caFree; };
  bool freed = false, freedInHandler = true;
  form->OnDestroy = [&](TComponent*) { freed = true; };
  button->OnClick = [&](TComponent*) {
    // With caFree, Close only marks the form for freeing: freed is read right after it and must
    // still be false. By the time button->Send returns, OnDestroy has run.
    form->Close();
    freedInHandler = freed;
    form->Caption();  // the form and its button still exist here
    button->SetCaption("closing");
  };
  form->Show();
  button->Send(BM_CLICK);
  EXPECT_FALSE(freedInHandler);
  EXPECT_TRUE(freed);
}

TEST(Form, FreeOnCloseOfAModalFormWaitsForTheModalRun) {
  auto* form = new TAskForm(nullptr);
  bool freed = false;
  form->OnDestroy = [&](TComponent*) { freed = true; };
  // The form is freed through caFree, never deleted here. ShowModal must still return mrOk, and
  // the freeing is complete once it returns.
  form->OnClose = [](TComponent*, TCloseAction& action) { action = caFree; };
  PostKey(form->edit->Handle(), VK_RETURN);
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_TRUE(freed);
}

TEST(Form, KeyPreviewSeesKeysBeforeTheFocusedControl) {
  TAskForm form(nullptr);
  // With KeyPreview the form's OnKeyDown sees each key first. Setting the key to 0 keeps 'X' from
  // the edit.
  form.KeyPreview = true;
  std::string typed;
  form.OnKeyDown = [&](TComponent*, WORD& key, TShiftState) {
    if (key == 'X') key = 0;  // eaten by the form
  };
  form.edit->OnKeyPress = [&](TComponent*, wchar_t& key) { typed += static_cast<char>(key); };
  form.Show();
  // The posted key-downs carry no Shift, so the 'Y' virtual key reaches OnKeyPress and the text as
  // the character y.
  PostMessageW(form.edit->Handle(), WM_KEYDOWN, 'X', 1);
  PostMessageW(form.edit->Handle(), WM_KEYDOWN, 'Y', 1);
  Application.ProcessMessages();
  EXPECT_EQ(typed, "y");
  EXPECT_EQ(form.edit->Text(), "y");
}

TEST(Form, F1AsksForTheNearestHelpContext) {
  TAskForm form(nullptr);
  // F1 goes to the edit, which sets no HelpContext of its own here, so the form's 18 is the one
  // expected.
  form.HelpContext = 18;
  int asked = 0;
  Application.OnHelp = [&](int context) { asked = context; };
  form.Show();
  PostMessageW(form.edit->Handle(), WM_KEYDOWN, VK_F1, 1);
  Application.ProcessMessages();
  // The global handler is cleared before the checks so that it cannot fire into this test's locals
  // later.
  Application.OnHelp = nullptr;
  EXPECT_EQ(asked, 18);
}

TEST(Form, LoadedRunsOnEveryComponentBeforeOnCreate) {
  struct Probe : TComponent {
    using TComponent::TComponent;
    void Loaded() override { loaded = true; }
    bool loaded = false;
  };
  struct MyForm : TForm {
    explicit MyForm(TComponent* owner) : TForm(owner) { probe = new Probe(this); }
    // DoCreate runs after construction, so it reads whether Loaded had already reached the owned
    // probe.
    void DoCreate() override { loadedFirst = probe->loaded; }
    Probe* probe;
    bool loadedFirst = false;
  };
  TComponent owner;
  MyForm* form = Application.CreateForm<MyForm>();
  EXPECT_TRUE(form->loadedFirst);
  EXPECT_EQ(form->Owner(), &Application);
  EXPECT_EQ(Application.MainForm, form);
  // Deleting the main form must clear Application.MainForm.
  delete form;
  EXPECT_EQ(Application.MainForm, nullptr);
}

namespace {
using testsupport::KeyChord;
using testsupport::WaitStep;

// A step that gives a key once.
dialogtest::TDriver::Step Press(std::vector<WORD> modifiers, WORD key) {
  // The lambda copies the modifiers and the key, so the step outlives the call. Returning true
  // lets the driver move on after one press.
  return [=] {
    KeyChord(modifiers, key);
    return true;
  };
}
}  // namespace

// Enter on a focused push button presses that button, as Space does; on another control it
// presses the default button, and Esc the cancel button.
TEST(Form, EnterPressesTheFocusedButtonElseTheDefault) {
  TAskForm form(nullptr);
  // Created last, this button comes last in the Tab cycle, after OK and Cancel. Shift+Tab from the
  // edit therefore lands on it.
  auto* other = new TButton(&form, &form, "Other", 10, 50, 15, 25);
  int pressed = 0;
  other->OnClick = [&](TComponent*) { ++pressed; };
  form.FinishCreate();
  dialogtest::TDriver steps;
  steps.Then(WaitStep([&] { return GetFocus() == form.edit->Handle(); }))
      .Then(Press({VK_SHIFT}, VK_TAB))  // back round the cycle to the last button
      .Then(WaitStep([&] { return GetFocus() == other->Handle(); }))
      .Then(Press({}, VK_RETURN))
      .Then(WaitStep([&] { return pressed == 1; }))
      .Then(Press({}, VK_SPACE))
      .Then(WaitStep([&] { return pressed == 2; }))
      .Then(Press({}, VK_TAB))
      .Then(WaitStep([&] { return GetFocus() == form.edit->Handle(); }))
      .Then(Press({}, VK_RETURN))
      .Then([&] { return !form.Visible(); });  // else the driver closes it in the end
  // The steps are started before ShowModal so that they run during the modal loop. WaitFinished
  // afterwards collects them.
  steps.Start();
  EXPECT_EQ(form.ShowModal(), mrOk);
  steps.WaitFinished();
  // No timeout means every wait step saw its condition. Only the OK press from the edit ended the
  // run; the two presses of Other did not.
  EXPECT_FALSE(steps.TimedOut());
  EXPECT_EQ(pressed, 2);
}

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp turn the pages round, with the page
// control and with tabs over a notebook, and Tab reaches the tabs.
TEST(Form, CtrlTabAndCtrlPageKeysTurnThePagesAndTabReachesTheTabs) {
  // The same keys are checked twice: once with a TPageControl, once with a TTabControl whose
  // OnChange turns a separate notebook.
  for (const bool pageControl : {true, false}) {
    SCOPED_TRACE(pageControl ? "page control" : "tabs over a notebook");
    TForm form(nullptr, bsDialog);
    form.SetClientSize(300, 220);
    TTabControl* tabs = nullptr;
    std::function<int()> shown;
    std::vector<TEdit*> edits;
    if (pageControl) {
      auto* pages = new TPageControl(&form, &form, 8, 8, 284, 160);
      for (const char* caption : {"One", "Two", "Three"})
        edits.push_back(new TEdit(&form, pages->AddPage(caption), 10, 10, 120, 22));
      tabs = pages;
      shown = [pages] { return pages->PageIndex(); };
    } else {
      tabs = new TTabControl(&form, &form, 8, 8, 284, 160);
      const RECT inside = tabs->DisplayRect();
      // The notebook fills the tab control's display area. That area is relative to the tab
      // control, so the control's 8,8 position is added.
      auto* book = new TNotebook(&form, &form, 8 + inside.left, 8 + inside.top,
                                 inside.right - inside.left, inside.bottom - inside.top);
      for (const char* caption : {"One", "Two", "Three"}) {
        tabs->AddTab(caption);
        edits.push_back(new TEdit(&form, book->AddPage(), 10, 10, 120, 22));
      }
      tabs->OnChange = [tabs, book](TComponent*) { book->SetPageIndex(tabs->TabIndex()); };
      shown = [book] { return book->PageIndex(); };
    }
    auto* ok = new TButton(&form, &form, "OK", 110, 180, 75, 25);
    form.ActiveControl = edits[0];
    form.FinishCreate();
    form.Show();
    SetForegroundWindow(form.Handle());
    const struct {
      std::vector<WORD> modifiers;
      WORD key;
      int page;
    } turns[] = {{{VK_CONTROL}, VK_TAB, 1},          {{VK_CONTROL}, VK_NEXT, 2},
                 {{VK_CONTROL}, VK_NEXT, 0},         {{VK_CONTROL, VK_SHIFT}, VK_TAB, 2},
                 {{VK_CONTROL}, VK_PRIOR, 1}};
    dialogtest::TDriver steps;
    steps.Then(WaitStep([&] { return GetFocus() == edits[0]->Handle(); }));
    for (const auto& turn : turns)
      steps.Then(Press(turn.modifiers, turn.key)).Then(WaitStep([&, page = turn.page] {
        // Each turn must change both the shown page and the tab index, and leave focus on the
        // tabs.
        return shown() == page && tabs->TabIndex() == page && GetFocus() == tabs->Handle();
      }));
    // From the tabs, Tab goes round the page shown and the form's button back to the tabs.
    std::vector<HWND> reached;
    for (int i = 0; i < 3; ++i)
      steps.Then(Press({}, VK_TAB)).Then(WaitStep([&] {
        // A step succeeds only once focus has moved off the previously reached window (the tabs
        // for the first Tab). It then records the new focus.
        if (GetFocus() == (reached.empty() ? tabs->Handle() : reached.back())) return false;
        reached.push_back(GetFocus());
        return true;
      }));
    steps.Start();
    steps.WaitFinished();
    EXPECT_FALSE(steps.TimedOut());
    EXPECT_EQ(shown(), 1);
    // Only the set of windows in the cycle is checked, not their order, so both lists are sorted
    // before the comparison.
    std::sort(reached.begin(), reached.end());
    std::vector<HWND> cycle{edits[1]->Handle(), ok->Handle(), tabs->Handle()};
    std::sort(cycle.begin(), cycle.end());
    EXPECT_EQ(reached, cycle);
  }
}
