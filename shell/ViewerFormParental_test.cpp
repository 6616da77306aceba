// One parental level for the whole program, with two main windows and the inspector: the level
// raised from the second window's options holds in both windows at once, every file command of
// either window and of the inspector reads it, and level 0 gives them back.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "foundation/DialogDriver_test.h"
#include "foundation/uControlGroupsWin.h"
#include "framework/Application.h"
#include "framework/Menu.h"
#include "imaging/uGraphic.h"
#include "shell/InspectorForm.h"
#include "shell/MainWindowDriver_test.h"
#include "shell/OptionsDialog.h"
#include "shell/ScratchSettings_test.h"
#include "shell/ViewerForm.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;
using mainwindowtest::FindFormOf;
using mainwindowtest::Key;
using mainwindowtest::Window;

namespace {
struct Start {
  Start() {
    RegisterAllFormats();
    StartCommandLine = "Tavishore32.exe";
    testsettings::UseScratchSettings("parental_ini");
  }
} start;

fs::path Folder(const std::string& name, std::initializer_list<const char*> pictures) {
  fs::path dir = testsupport::ScratchDir("parental_" + name);
  for (const char* p : pictures) {
    fs::copy_file(testsupport::TestData("bmp/pal8.bmp"), dir / p);
    fs::permissions(dir / p, fs::perms::owner_write, fs::perm_options::add);
  }
  return dir;
}

// Answers the shell's question before a delete for good, should one come: a gate that lets a
// delete through then shows as a missing file, not as a test that hangs.
struct AnswerYes {
  dialogtest::TDriver d;
  bool asked = false;
  AnswerYes() {
    d.Then([this] {
      asked = asked || dialogtest::PressButton("Confirm file deletion", "&Yes");
      return false;
    });
    d.Start();
  }
};

// The level chosen in the options dialog opened from a window: the password typed (none is
// stored yet, so it becomes the password) unlocks the level group.
void ChooseLevelInOptions(TViewerForm* from, int level) {
  dialogtest::TDriver d;
  d.Then([] {
    auto* dlg = FindFormOf<TOptionsDialog>();
    if (!dlg || !dlg->Visible()) return false;
    dlg->Pages->SetPageIndex(8);
    dlg->EditPassword->SetFocus();
    dlg->EditPassword->SetText("pw");
    dlg->btnOK->SetFocus();
    return true;
  });
  d.Then([level] {
    auto* dlg = FindFormOf<TOptionsDialog>();
    if (!dlg->LevelUnlocked()) return false;
    SetRadioByTag(*dlg->grpLevel, level);
    dlg->btnOK->Click();
    return true;
  });
  d.Start();
  from->btnOptions->Click();
  dialogtest::Pump();
  EXPECT_TRUE(d.Finished() && !d.TimedOut());
}

bool MenuUp() { return FindWindowW(L"#32768", nullptr) != nullptr; }

// Whether a right click on the window brings the inspector's popup up (closed again at once).
bool PopupComesUp(TWindow* w) {
  bool up = false;
  dialogtest::TDriver d;
  d.Then([&] {
    if (!MenuUp()) return false;
    up = true;
    EndMenu();
    return true;
  });
  d.Start();
  w->Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
  w->Send(WM_RBUTTONUP, 0, MAKELPARAM(20, 20));
  dialogtest::PumpUntil([&] { return up; }, 1500);
  return up;
}
}  // namespace

TEST(ParentalLevel, OneLevelForEveryWindowAndTheInspector) {
  const fs::path first = Folder("first", {"a.bmp"});
  const fs::path second = Folder("second", {"b.bmp", "c.bmp"});
  Window a(first);
  Window b(second);
  ASSERT_EQ(ViewerForm, a.form);
  ASSERT_EQ(a.form->ParentalLevel, 0);
  const std::vector<std::string> names{second.string() + "\\", "b.bmp", "c.bmp"};
  TInspectorForm* inspector = ShowInspector(b.form, nullptr, {}, &names);
  ASSERT_NE(inspector, nullptr);
  inspector->ListBox->SetItemIndex(0);
  ASSERT_TRUE(PopupComesUp(inspector->ListBox)) << "level 0 offers the popup";

  // Raised from the second window: the program's level, applied to both windows at once.
  ChooseLevelInOptions(b.form, 2);
  EXPECT_EQ(a.form->ParentalLevel, 2);
  for (Window* w : {&a, &b}) {
    SCOPED_TRACE(w == &a ? "first window" : "second window");
    EXPECT_EQ(w->Files().DragMode(), dmManual);
    EXPECT_FALSE(w->form->btnGallery->Visible());
    EXPECT_FALSE(w->form->btn_h->Visible());
    EXPECT_EQ(w->form->HeaderControl1->SectionText(0), "Folders");
  }
  {
    AnswerYes yes;
    b.Select("b.bmp");
    Key(&b.Files(), VK_DELETE, true);
    Key(&b.Files(), VK_F2);
    // The inspector: no popup on the list or the shown picture, no delete key, and its commands
    // refuse when reached all the same.
    EXPECT_FALSE(PopupComesUp(inspector->ListBox));
    EXPECT_FALSE(PopupComesUp(inspector->PaintBox));
    Key(inspector->ListBox, VK_DELETE, true);
    inspector->DeleteSelected(false);
    inspector->StartRename();
    EXPECT_FALSE(inspector->Edit1->Visible());
    EXPECT_FALSE(yes.asked);
  }
  EXPECT_TRUE(fs::exists(second / "b.bmp"));
  EXPECT_TRUE(fs::exists(second / "c.bmp"));
  EXPECT_EQ(inspector->ListBox->Count(), 2);

  // Back to 0 from the second window again: both windows and the inspector have their commands.
  ChooseLevelInOptions(b.form, 0);
  EXPECT_EQ(a.form->ParentalLevel, 0);
  for (Window* w : {&a, &b}) {
    EXPECT_EQ(w->Files().DragMode(), dmAutomatic);
    EXPECT_TRUE(w->form->btn_h->Visible());
  }
  EXPECT_TRUE(PopupComesUp(inspector->PaintBox));
  {
    AnswerYes yes;
    Key(inspector->ListBox, VK_DELETE, true);
    dialogtest::PumpUntil([&] { return !fs::exists(second / "b.bmp"); });
  }
  EXPECT_FALSE(fs::exists(second / "b.bmp"));
  inspector->Close();
  dialogtest::Pump();
}
