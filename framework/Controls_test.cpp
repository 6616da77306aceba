// The standard controls through real messages on real windows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/DialogDriver_test.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/ComboBox.h"
#include "framework/Form.h"
#include "framework/Header.h"
#include "framework/HintWindow.h"
#include "framework/Canvas.h"
#include "framework/Label.h"
#include "framework/ListBox.h"
#include "framework/Panel.h"
#include "framework/Timer.h"
#include "framework/TreeView.h"
#include "tests/MouseInput.h"

TEST(ListBox, ColumnsRecreateTheWindowAndKeepTheRows) {
  TForm form(nullptr);
  auto* list = new TListBox(&form, &form, 0, 0, 300, 100, lbOwnerDrawFixed);
  list->SetItemHeight(14);
  int objects[20] = {};
  // Each row carries a pointer to its own int, so row data can be checked after the window is made
  // again.
  for (int i = 0; i < 20; ++i) list->Add(std::string(1, static_cast<char>('a' + i)), &objects[i]);
  list->SetItemIndex(2);
  HWND before = list->Handle();
  list->SetColumns(3);
  // A new handle shows that the window was recreated rather than restyled.
  EXPECT_NE(list->Handle(), before);
  EXPECT_TRUE(GetWindowLongW(list->Handle(), GWL_STYLE) & LBS_MULTICOLUMN);
  EXPECT_EQ(list->Count(), 20);
  EXPECT_EQ(list->String(1), "b");
  EXPECT_EQ(list->Object(2), &objects[2]);
  EXPECT_EQ(list->ItemIndex(), 2);
  EXPECT_EQ(list->ItemHeight(), 14);
  // Columns now: the row after a full column starts the next one, a column width further right.
  int perColumn = list->ClientHeight() / 14;
  // Example: a client height of 84 holds 84/14 = 6 rows, so row 6 is the first of the second
  // column.
  EXPECT_EQ(list->ItemRect(perColumn).left - list->ItemRect(0).left, 100);
  EXPECT_EQ(list->ItemRect(1).left, list->ItemRect(0).left);
  RECT second = list->ItemRect(perColumn + 1);
  // A point 3 pixels inside the rectangle must map back to the same row.
  EXPECT_EQ(list->ItemAtPos({second.left + 3, second.top + 3}), perColumn + 1);
  list->SetColumns(0);
  EXPECT_FALSE(GetWindowLongW(list->Handle(), GWL_STYLE) & LBS_MULTICOLUMN);
  EXPECT_EQ(list->ItemRect(1).top - list->ItemRect(0).top, 14);
  // With 14-pixel rows, row 1 spans y 14..27, so y 15 falls in it.
  EXPECT_EQ(list->ItemAtPos({5, 15}), 1);
  list->Clear();
  list->Add("only");
  // With one row spanning y 0..13, y 20 is below it and gives -1, not the last row's index.
  EXPECT_EQ(list->ItemAtPos({5, 20}), -1);  // below the last row
}

TEST(ListBox, SelectionByTheUserClicksAndSeveralRowsCanBeSelected) {
  TForm form(nullptr);
  // The final argument allows several rows to be selected at once; the check below relies on it.
  auto* list = new TListBox(&form, &form, 0, 0, 200, 100, lbStandard, true);
  for (const char* s : {"one", "two", "three"}) list->Add(s);
  int clicks = 0;
  list->OnClick = [&](TComponent*) { ++clicks; };
  form.Show();
  RECT r = list->ItemRect(1);
  // Sent directly rather than through the mouse, so the click needs no real pointer.
  list->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
  list->Send(WM_LBUTTONUP, 0, MAKELPARAM(r.left + 2, r.top + 2));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list->ItemIndex(), 1);
  // Selecting row 2 leaves row 1 selected, which only a multi-selection list allows.
  list->SetSelected(2, true);
  EXPECT_TRUE(list->Selected(1));
  EXPECT_TRUE(list->Selected(2));
  EXPECT_FALSE(list->Selected(0));
}

TEST(ComboBox, PickingARowClicksAndChanges) {
  TForm form(nullptr);
  auto* combo = new TComboBox(&form, &form, 0, 0, 150, 200, csOwnerDrawFixed);
  combo->SetItemHeight(18);
  combo->Add("first");
  combo->Add("second");
  std::string events;
  combo->OnClick = [&](TComponent*) { events += "click "; };
  combo->OnChange = [&](TComponent*) { events += "change:" + combo->Text(); };
  int drawn = 0;
  combo->OnDrawItem = [&](TComponent*, int, const RECT& r, UINT) {
    ++drawn;
    combo->Canvas().FillRect(r);
  };
  form.Show();
  // The keyboard moves the selection as a user does; the box tells its parent.
  combo->SetFocus();
  // With nothing selected, Down picks the first row. OnClick comes first, and Text already holds
  // the new row by the time OnChange runs.
  combo->Send(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(events, "click change:first");
  combo->SetString(0, "renamed");
  EXPECT_EQ(combo->Text(), "renamed");
  combo->Repaint();
  EXPECT_GT(drawn, 0);
}

TEST(Header, SectionsResizeWithinTheirLimits) {
  TForm form(nullptr);
  auto* header = new THeaderControl(&form, &form, 0, 0, 400, 20);
  header->AddSection("Tag", 14);
  header->AddSection("Name", 100);
  // A minimum equal to the maximum makes section 0 fixed at 14.
  header->SetSectionLimits(0, 14, 14);
  header->SetSectionLimits(1, 20, 300);
  std::vector<int> resized;
  header->OnSectionResize = [&](TComponent*, int i) { resized.push_back(i); };
  header->SetSectionWidth(1, 150);
  EXPECT_EQ(header->SectionWidth(1), 150);
  header->SetSectionWidth(1, 500);  // beyond the maximum: refused
  EXPECT_EQ(header->SectionWidth(1), 150);
  header->SetSectionWidth(0, 30);  // a fixed section stays
  EXPECT_EQ(header->SectionWidth(0), 14);
  // Refused widths fire no OnSectionResize, so only the one accepted change is recorded.
  EXPECT_EQ(resized, std::vector<int>{1});
  EXPECT_EQ(header->SectionText(1), "Name");
  EXPECT_GT(header->PreferredHeight(), 10);
}

TEST(TreeView, ChildrenAreAddedWhenANodeIsFirstOpened) {
  TForm form(nullptr);
  auto* tree = new TTreeView(&form, &form, 0, 0, 200, 200);
  int lazyCalls = 0;
  tree->OnExpanding = [&](TComponent*, HTREEITEM node, bool& allow) {
    ++lazyCalls;
    if (tree->ChildCount(node) == 0) {
      tree->Add(node, "child 1");
      // The last argument gives a node that offers to open before it has any children.
      tree->Add(node, "child 2", nullptr, true);
    }
    // The children are added before allow is decided, so even a refused node is filled.
    allow = tree->Text(node) != "locked";
  };
  int data = 5;
  HTREEITEM root = tree->Add(TVI_ROOT, "C:\\", &data, true);
  HTREEITEM locked = tree->Add(TVI_ROOT, "locked", nullptr, true);
  EXPECT_EQ(tree->ChildCount(root), 0);
  EXPECT_TRUE(tree->Expand(root));
  EXPECT_EQ(tree->ChildCount(root), 2);
  EXPECT_EQ(tree->Data(root), &data);
  // The handler still runs for the refused node, which is why lazyCalls is 2 and not 1.
  EXPECT_FALSE(tree->Expand(locked));
  EXPECT_EQ(lazyCalls, 2);
  tree->Select(root);
  EXPECT_EQ(tree->Selected(), root);
}

TEST(Timer, FiresFromTheMessageLoopWhileEnabled) {
  TComponent owner;
  auto* timer = new TTimer(&owner);
  // Disabled while the interval is set, so the timer starts only with the new interval.
  timer->SetEnabled(false);
  timer->SetInterval(10);
  int ticks = 0;
  timer->OnTimer = [&](TComponent* sender) {
    EXPECT_EQ(sender, timer);
    if (++ticks == 2) timer->SetEnabled(false);
  };
  timer->SetEnabled(true);
  // At most 500 rounds of 5 ms, about 2.5 seconds, before giving up.
  for (int i = 0; i < 500 && ticks < 2; ++i) {
    Sleep(5);
    Application.ProcessMessages();
  }
  EXPECT_EQ(ticks, 2);
  // Three times the interval passes with the timer disabled; one more pump proves no third tick
  // comes.
  Sleep(30);
  Application.ProcessMessages();
  EXPECT_EQ(ticks, 2);
}

TEST(HintWindow, ShowsOverARectangleWithoutTakingFocus) {
  TForm form(nullptr);
  form.Show();
  form.SetFocus();
  HWND focus = GetFocus();
  THintWindow hint(nullptr);
  hint.ActivateHint({100, 100, 180, 118}, "a long name");
  EXPECT_TRUE(hint.Visible());
  EXPECT_EQ(GetFocus(), focus);
  RECT r = hint.BoundsRect();
  EXPECT_EQ(r.left, 100);
  // The hint keeps the rectangle it was given: 180 - 100 = 80 wide.
  EXPECT_EQ(r.right - r.left, 80);
  EXPECT_EQ(hint.Caption(), "a long name");
  hint.ReleaseHint();
  EXPECT_FALSE(hint.Visible());
}

// With WordWrap a caption's line break and the label's width break lines; without it the
// caption stays on one line. Seen in the painted pixels of the label's lower half.
TEST(Label, WordWrapBreaksLines) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 200);
  auto* one = new TLabel(&form, &form, 4, 4, 200, 40);
  one->SetCaption("MMMM\r\nMMMM");
  auto* two = new TLabel(&form, &form, 4, 60, 200, 40);
  two->WordWrap = true;
  two->SetCaption("MMMM\r\nMMMM");
  form.Show();
  UpdateWindow(form.Handle());
  auto inkBelow = [](TLabel* label, int fromY) {
    HDC dc = GetDC(label->Handle());
    int ink = 0;
    for (int y = fromY; y < label->Height(); ++y)
      for (int x = 0; x < label->Width(); ++x) ink += (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
    ReleaseDC(label->Handle(), dc);
    return ink;
  };
  const int lineHeight = [&] {
    TControlCanvas c(one->Handle());
    c.Font = one->Font();
    return c.TextHeight("M");
  }();
  // No ink below the first line means the first label kept its caption on one line.
  EXPECT_EQ(inkBelow(one, lineHeight), 0);
  EXPECT_GT(inkBelow(two, lineHeight), 0);

  // Auto-sized with WordWrap: the width stays, the height follows the lines.
  auto* wrapped = new TLabel(&form, &form, 4, 110, 60, 16);
  wrapped->WordWrap = true;
  wrapped->AutoSize = true;
  wrapped->SetCaption("word");
  const int h1 = wrapped->Height();
  wrapped->SetCaption("word word word word word word");
  EXPECT_EQ(wrapped->Width(), 60);
  // h1 is one line's height; six words in 60 pixels need at least three lines.
  EXPECT_GE(wrapped->Height(), 3 * h1);
}

TEST(Label, AutoSizeTakesTheCaptionsWidth) {
  TForm form(nullptr);
  auto* panel = new TPanel(&form, &form, 0, 0, 300, 40);
  auto* label = new TLabel(&form, panel, 4, 4, 10, 16);
  label->AutoSize = true;
  label->SetCaption("C:\\Pictures");
  int w1 = label->Width();
  label->SetCaption("C:\\Pictures\\Summer holidays");
  EXPECT_GT(w1, 20);
  EXPECT_GT(label->Width(), w1);
  EXPECT_EQ(label->Parent(), panel);
}

using dialogtest::PumpUntil;

// Work that a click starts may let messages through (a decode, an Apply, a print): a click on
// the same button taken meanwhile, with the real mouse, does not start it again beneath the
// running one; once the work is done the button works again.
TEST(Button, AClickWhileItsWorkRunsIsRefused) {
  // An earlier test may have left Terminated set, and then ProcessMessages would do nothing.
  Application.Terminated = false;
  TForm form(nullptr);
  form.SetBounds(80, 80, 320, 140);
  auto* button = new TButton(&form, &form, "Work", 20, 20, 100, 30);
  form.FinishCreate();
  form.Show();
  SetForegroundWindow(form.Handle());
  int ups = 0;
  // OnMessage belongs to the global application, so it is saved here and restored at the end.
  const auto before = Application.OnMessage;
  Application.OnMessage = [&](MSG& m) {
    // Counts button-ups that the loop has taken; returning false lets every message go on as
    // usual.
    if (m.message == WM_LBUTTONUP) ++ups;
    return false;
  };
  int runs = 0;
  button->OnClick = [&](TComponent*) {
    // A second run inside the first would mean the refused click got through.
    if (++runs > 1) return;
    // The work lets messages through until the user's second click has been taken.
    const int seen = ups;
    // A real click at the pointer, still over the button, while the first click's work is running.
    testsupport::MouseClick();
    PumpUntil([&] { return ups > seen; });
    Application.ProcessMessages();
  };
  const POINT at = testsupport::CentreOf(button->Handle());
  testsupport::MouseTo(at);
  ASSERT_TRUE(PumpUntil([&] { return testsupport::MouseAt(at); }));
  int seen = ups;
  testsupport::MouseClick();
  // Two ups are needed: the first click's and the one taken during the work.
  ASSERT_TRUE(PumpUntil([&] { return runs > 0 && ups >= seen + 2; }));
  Application.ProcessMessages();
  EXPECT_EQ(runs, 1);
  seen = ups;
  testsupport::MouseClick();
  // Once the work has ended, a new click must run it again, making runs 2.
  ASSERT_TRUE(PumpUntil([&] { return ups > seen; }));
  Application.ProcessMessages();
  EXPECT_EQ(runs, 2);
  Application.OnMessage = before;
}
