// Work not yet saved when the program, or a window, closes (or Windows ends the session): an
// edited text (an undo after a save too) and an acquired picture each ask their question first,
// and a Cancel keeps the program running with everything in it. A text the editor saved opens
// as text again. All with the real keys and mouse, the files checked on disk.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/DialogDriver_test.h"
#include "foundation/SoundMessageDialog.h"
#include "foundation/uBuffStream.h"
#include "framework/Application.h"
#include "framework/RichEdit.h"
#include "framework/Text.h"
#include "shell/MainWindowDriver_test.h"
#include "shell/ScratchSettings_test.h"
#include "shell/ViewerForm.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "viewers/picture/PictureWindow.h"
#include "viewers/text/TextWindow.h"

namespace fs = std::filesystem;
using testsupport::LeftStep;
using testsupport::MoveStep;
using testsupport::WaitStep;
using mainwindowtest::EndProgram;

namespace {

constexpr char kTextQuestion[] = "The text has changed. Do you want to save the changes?";
constexpr char kPictureQuestion[] = "Abandon acquired image without saving?";
// The text that the tests edit: W is typed at its end.
constexpr char kNote[] = "A note.\r\nQ";
constexpr char kNoteW[] = "A note.\r\nQW";

bool EndsWith(const std::u16string& text, const std::u16string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The program as it starts without arguments: its first window, browsing the folder.
TViewerForm* StartProgram(const std::string& name, const fs::path& folder) {
  StartCommandLine = "Tavishore32.exe";
  testsettings::UseScratchSettings(name);
  Application.Terminated = false;
  auto* form = Application.CreateForm<TViewerForm>();
  form->SetBounds(20, 20, 630, 475);
  form->Orvex_DirList1->SetDirectory(folder.string());
  form->Show();
  dialogtest::PumpUntil([form] { return form->ThumbState() == 0; });
  return form;
}

// The main window's close has ended the program (its quit is on the way).
bool ProgramEnding() {
  MSG quit;
  return Application.Terminated || PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE);
}

template <class T>
T* NewestForm() {
  for (auto it = Screen.Forms.rbegin(); it != Screen.Forms.rend(); ++it)
    if (auto* f = dynamic_cast<T*>(*it)) return f;
  return nullptr;
}

bool Exists(const TForm* form) {
  for (TForm* f : Screen.Forms)
    if (f == form) return true;
  return false;
}

// The message box in front, if one is.
TMessageForm* Question() {
  auto* box = dynamic_cast<TMessageForm*>(TWindow::FromHandle(GetForegroundWindow()));
  return box && box->Visible() ? box : nullptr;
}

dialogtest::TDriver::Step Once(std::function<void()> act) {
  return [act] {
    act();
    return true;
  };
}

// The window comes to the front, as a click on its title bar brings it.
void Front(dialogtest::TDriver& d, std::function<TForm*()> form) {
  d.Then([form] {
    TForm* f = form();
    if (!f) return true;
    SetForegroundWindow(f->Handle());
    return GetForegroundWindow() == f->Handle();
  });
}

void Keys(dialogtest::TDriver& d, std::function<void()> press) { d.Then(Once(std::move(press))); }

// The file chosen in the main window's list and opened with Enter; done when a text window has
// loaded it, or a question came instead.
void OpenWithEnter(dialogtest::TDriver& d, TViewerForm* form, const std::string& name,
                   TTextWindow*& text) {
  Front(d, [form] { return form; });
  d.Then([form, name] {
    TOrvex_FileList& files = *form->Orvex_FileList1;
    files.SetItemIndex(files.IndexOfName(name));
    files.SetFocus();
    return files.Focused() && files.ItemIndex() == files.IndexOfName(name);
  });
  Keys(d, [&text] {
    text = nullptr;
    testsupport::KeyStroke(VK_RETURN);
  });
  d.Then(WaitStep([&text] {
    text = NewestForm<TTextWindow>();
    return Question() ||
           (text && GetForegroundWindow() == text->Handle() && !text->Working() &&
            text->Memo->TextLength() > 0);
  }));
}

// Edit (Alt+E), then the keys; done when the text shows what they typed.
void EditAndType(dialogtest::TDriver& d, TTextWindow*& text, std::function<void()> keys,
                 std::function<bool(const std::u16string&)> shows) {
  Keys(d, [] { testsupport::KeyStrokeWith(VK_MENU, 'E'); });
  d.Then(WaitStep([&text] {
    return !text || (text->Editing() && GetFocus() == text->Memo->Handle());
  }));
  Keys(d, std::move(keys));
  d.Then(WaitStep([&text, shows] { return !text || shows(text->Memo->Text()); }));
}

// Edit, and W typed at the end of the note.
void EditAndTypeW(dialogtest::TDriver& d, TTextWindow*& text) {
  EditAndType(
      d, text,
      [] {
        testsupport::KeyStrokeWith(VK_CONTROL, VK_END);
        testsupport::KeyStrokeWith(VK_SHIFT, 'W');
      },
      [](const std::u16string& t) { return EndsWith(t, u"QW"); });
}

// Waits for a question in front, keeps its text, clicks the button and waits for the box to go;
// nothing is clicked when no question comes.
void Answer(dialogtest::TDriver& d, TMsgDlgBtn button, std::string& asked) {
  auto box = std::make_shared<HWND>();
  d.Then(WaitStep([&asked, box] {
    TMessageForm* q = Question();
    *box = q ? q->Handle() : nullptr;
    asked = q ? q->Message()->Caption() : "";
    return q || ProgramEnding();
  }));
  d.Then(MoveStep([button] {
    TMessageForm* q = Question();
    return q && q->Button(button) ? testsupport::CentreOf(q->Button(button)->Handle())
                                  : testsupport::LastMousePlace();
  }));
  auto down = LeftStep(true), up = LeftStep(false);
  d.Then([box, down] { return !*box || down(); }).Then([box, up] { return !*box || up(); });
  d.Then(WaitStep([box] { return !*box || !IsWindow(*box) || !IsWindowVisible(*box); }));
}

std::string Bytes(const fs::path& p) {
  const std::vector<uint8_t> b = testsupport::ReadFile(p);
  return std::string(b.begin(), b.end());
}

void Write(const fs::path& p, const std::string& s) {
  testsupport::WriteFile(p, std::vector<uint8_t>(s.begin(), s.end()));
}

// A picture arrives from the scanner or camera: a window of its own, saved nowhere yet.
void Acquire(dialogtest::TDriver& d) {
  Keys(d, [] {
    const std::vector<uint8_t> bmp = testsupport::ReadFile(testsupport::TestData("bmp/pal1.bmp"));
    TMemoryStream picture;
    picture.Write(bmp.data(), static_cast<int32_t>(bmp.size()));
    OpenAcquiredPicture(picture, "Test camera");
  });
  d.Then(WaitStep([] {
    TPictureWindow* p = NewestForm<TPictureWindow>();
    return p && p->Visible() && p->Decoder && !p->Decoder->Busy;
  }));
}

}  // namespace

// A text is opened from the file list with Enter, edited (Alt+E) and a W typed at its end. The
// main window's eXit (Alt+X) and Alt+F4 each ask about the text first; Cancel keeps the
// program, the edits and the copy of a zip entry that the program removes when it ends. No
// ends the program with the file as it was, Yes saves it first. With an acquired picture open
// as well, each window asks in turn, and a Cancel at the picture stops the close too.
TEST(UnsavedWork, ClosingTheProgramAsksEveryWindowAndCancelKeepsAll) {
  enum tRoad { kNone, kExitKey, kAltF4 };
  struct tAsk {
    tRoad road;  // kNone: the question follows the answer before, in the same close
    const char* question;
    TMsgDlgBtn answer;
  };
  struct {
    const char* what;
    bool acquired;
    std::vector<tAsk> asks;
    const char* saved;
  } cases[] = {
      {"Cancel twice, then Yes",
       false,
       {{kExitKey, kTextQuestion, mbCancel},
        {kAltF4, kTextQuestion, mbCancel},
        {kExitKey, kTextQuestion, mbYes}},
       kNoteW},
      {"No", false, {{kAltF4, kTextQuestion, mbNo}}, kNote},
      {"each window in turn",
       true,
       {{kExitKey, kTextQuestion, mbNo},
        {kNone, kPictureQuestion, mbCancel},
        {kAltF4, kTextQuestion, mbYes},
        {kNone, kPictureQuestion, mbYes}},
       kNoteW},
  };
  const fs::path dir = testsupport::ScratchDir("unsaved_exit");
  const fs::path note = dir / "note.txt", copy = dir / "entry copy.txt";
  for (const auto& c : cases) {
    Write(note, kNote);
    Write(copy, "copy of a zip entry");
    TViewerForm* form = StartProgram("unsaved_exit_ini", dir);
    form->TempFiles->push_back(copy.string());
    TTextWindow* text = nullptr;
    std::vector<std::string> asked(c.asks.size());
    struct tAfterCancel {
      bool runs, textKept, copyKept;
      std::string file;
    };
    std::vector<tAfterCancel> afterCancel;
    dialogtest::TDriver d;
    OpenWithEnter(d, form, "note.txt", text);
    EditAndTypeW(d, text);
    if (c.acquired) Acquire(d);
    for (size_t i = 0; i < c.asks.size(); ++i) {
      const tAsk& a = c.asks[i];
      if (a.road != kNone) {
        Front(d, [form] { return form; });
        Keys(d, [road = a.road] {
          testsupport::KeyStrokeWith(VK_MENU, road == kExitKey ? WORD{'X'} : WORD{VK_F4});
        });
      }
      Answer(d, a.answer, asked[i]);
      if (a.answer == mbCancel)
        d.Then(Once([&] {
          afterCancel.push_back({!ProgramEnding() && !form->Closing && form->Visible(),
                                 Exists(text) && text->Changed() && EndsWith(text->Memo->Text(), u"QW"),
                                 fs::exists(copy), Bytes(note)});
        }));
    }
    d.Start();
    d.WaitFinished();
    EXPECT_FALSE(d.TimedOut()) << c.what;
    for (size_t i = 0; i < c.asks.size(); ++i) EXPECT_EQ(asked[i], c.asks[i].question) << c.what << ' ' << i;
    for (const tAfterCancel& a : afterCancel) {
      EXPECT_TRUE(a.runs) << c.what;
      EXPECT_TRUE(a.textKept) << c.what;
      EXPECT_TRUE(a.copyKept) << c.what;
      EXPECT_EQ(a.file, kNote) << c.what;
    }
    EXPECT_TRUE(ProgramEnding()) << c.what;
    EXPECT_EQ(Bytes(note), c.saved) << c.what;
    EXPECT_FALSE(fs::exists(copy)) << c.what;
    EndProgram();
  }
}

// Windows ends the session (a log-off) while a text holds edits: the program is asked as Windows
// asks, from another thread, and the text asks its question. Cancel keeps the session (the
// answer to Windows is no) and everything in the program; No lets the session end.
TEST(UnsavedWork, EndingTheWindowsSessionAsksAndCancelKeepsIt) {
  const fs::path dir = testsupport::ScratchDir("unsaved_logoff");
  const fs::path note = dir / "note.txt";
  Write(note, kNote);
  TViewerForm* form = StartProgram("unsaved_logoff_ini", dir);
  TTextWindow* text = nullptr;
  const HWND main = form->Handle();
  std::vector<std::thread> windows;
  std::atomic<LRESULT> answer{-1};
  struct tAfter {
    std::string asked;
    LRESULT answer = -1;
    bool runs = false, textKept = false;
    std::string file;
  } after[2];
  dialogtest::TDriver d;
  OpenWithEnter(d, form, "note.txt", text);
  EditAndTypeW(d, text);
  for (tAfter& a : after) {
    const TMsgDlgBtn button = &a == &after[0] ? mbCancel : mbNo;
    Keys(d, [&] {
      answer = -1;
      windows.emplace_back([main, &answer] {
        DWORD_PTR r = 0;
        answer = SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                     120000, &r)
                     ? static_cast<LRESULT>(r)
                     : -2;
      });
    });
    Answer(d, button, a.asked);
    d.Then(WaitStep([&] { return answer != -1; }));
    d.Then(Once([&] {
      a.answer = answer;
      a.runs = !ProgramEnding() && !form->Closing && form->Visible();
      a.textKept = Exists(text) && text->Changed() && EndsWith(text->Memo->Text(), u"QW");
      a.file = Bytes(note);
    }));
  }
  d.Start();
  d.WaitFinished();
  for (std::thread& t : windows) t.join();
  EXPECT_FALSE(d.TimedOut());
  for (const tAfter& a : after) {
    EXPECT_EQ(a.asked, kTextQuestion);
    EXPECT_TRUE(a.runs);
    EXPECT_TRUE(a.textKept);
    EXPECT_EQ(a.file, kNote);
  }
  EXPECT_EQ(after[0].answer, FALSE);
  EXPECT_EQ(after[1].answer, TRUE);
  EndProgram();
}

// Edit, W typed at the end, Save (the file ends in QW), Ctrl+Z (the window shows Q at the end
// again):
// Close asks, Cancel keeps the window, and Yes saves the text as it shows.
TEST(UnsavedWork, AnUndoAfterASaveIsAskedAbout) {
  const fs::path dir = testsupport::ScratchDir("unsaved_undo");
  const fs::path note = dir / "note.txt";
  Write(note, kNote);
  TViewerForm* form = StartProgram("unsaved_undo_ini", dir);
  TTextWindow* text = nullptr;
  std::string savedFile, cancelled, yes;
  bool kept = false;
  dialogtest::TDriver d;
  OpenWithEnter(d, form, "note.txt", text);
  EditAndTypeW(d, text);
  Keys(d, [] { testsupport::KeyStrokeWith(VK_MENU, 'S'); });
  d.Then(WaitStep([&] { return text && Bytes(note) == kNoteW && !text->Changed(); }));
  // Back into the text with the mouse (the Save button took the focus), and Ctrl+Z.
  d.Then(MoveStep([&] { return testsupport::CentreOf(text->Memo->Handle()); }))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return GetFocus() == text->Memo->Handle(); }));
  Keys(d, [&] {
    savedFile = Bytes(note);
    testsupport::KeyStrokeWith(VK_CONTROL, 'Z');
  });
  d.Then(WaitStep([&] { return text && EndsWith(text->Memo->Text(), u"Q"); }));
  Front(d, [&text]() -> TForm* { return Exists(text) ? text : nullptr; });
  Keys(d, [] { testsupport::KeyStrokeWith(VK_MENU, 'C'); });
  Answer(d, mbCancel, cancelled);
  d.Then(Once([&] { kept = Exists(text) && text->Visible() && EndsWith(text->Memo->Text(), u"Q"); }));
  Front(d, [&text]() -> TForm* { return Exists(text) ? text : nullptr; });
  Keys(d, [] { testsupport::KeyStrokeWith(VK_MENU, 'C'); });
  Answer(d, mbYes, yes);
  d.Then(WaitStep([&] { return !Exists(text); }));
  d.Start();
  d.WaitFinished();
  EXPECT_FALSE(d.TimedOut());
  EXPECT_EQ(savedFile, kNoteW);
  EXPECT_EQ(cancelled, kTextQuestion);
  EXPECT_TRUE(kept);
  EXPECT_EQ(yes, kTextQuestion);
  EXPECT_EQ(Bytes(note), kNote);
  EndProgram();
}

// Accented letters typed into a short ASCII text, and into a longer UTF-8 one, and saved: the
// file holds them (in the ANSI code page, or in UTF-8) and opens from the list as text again,
// not as an unknown file.
TEST(UnsavedWork, ATextTheEditorSavedOpensAsTextAgain) {
  const fs::path dir = testsupport::ScratchDir("unsaved_reopen");
  std::string utf8Text = "Caf\xC3\xA9 notes.\r\n";
  while (utf8Text.size() < 462) utf8Text += "more words on a line.\r\n";
  utf8Text.resize(460);
  utf8Text += "\r\n";
  struct {
    const char* name;
    std::string bytes;
    std::wstring typed;
    UINT page;  // the page the file is written in
  } cases[] = {
      {"ascii.txt", "Forty bytes of plain ASCII text, here.\r\n", L"\u00E9 \u00FC \u00DF \u20AC", CP_ACP},
      {"utf8.txt", utf8Text, L"\u00E9\u00E0\u00E8\u00F1", CP_UTF8},
  };
  ASSERT_EQ(cases[0].bytes.size(), 40u);
  ASSERT_EQ(cases[1].bytes.size(), 462u);
  for (const auto& c : cases) Write(dir / c.name, c.bytes);
  TViewerForm* form = StartProgram("unsaved_reopen_ini", dir);
  for (const auto& c : cases) {
    const std::u16string typed(c.typed.begin(), c.typed.end());
    TTextWindow* text = nullptr;
    std::string question;
    bool reopened = false;
    dialogtest::TDriver d;
    OpenWithEnter(d, form, c.name, text);
    EditAndType(
        d, text,
        [&c] {
          testsupport::KeyStrokeWith(VK_CONTROL, VK_HOME);
          testsupport::TypeText(c.typed);
        },
        [typed](const std::u16string& t) { return t.rfind(typed, 0) == 0; });
    Keys(d, [] { testsupport::KeyStrokeWith(VK_MENU, 'S'); });
    d.Then(WaitStep([&] { return text && !text->Changed(); }));
    Keys(d, [] { testsupport::KeyStrokeWith(VK_MENU, 'C'); });
    d.Then(WaitStep([&] { return !Exists(text); }));
    OpenWithEnter(d, form, c.name, text);
    d.Then(Once([&] {
      reopened = text && Exists(text);
      if (TMessageForm* box = Question()) {
        question = box->Message()->Caption();
        box->ModalResult = mrCancel;
      }
    }));
    d.Then(WaitStep([] { return !Question(); }, 10000));
    d.Start();
    d.WaitFinished();
    EXPECT_FALSE(d.TimedOut()) << c.name;
    EXPECT_TRUE(reopened) << c.name;
    EXPECT_EQ(question, "") << c.name;
    // The file holds the letters typed before its old text.
    const std::string bytes = Bytes(dir / c.name);
    const int n = MultiByteToWideChar(c.page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring shown(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(c.page, 0, bytes.data(), static_cast<int>(bytes.size()), shown.data(), n);
    EXPECT_EQ(shown.substr(0, c.typed.size()), c.typed) << c.name;
    EXPECT_GT(bytes.size(), c.bytes.size()) << c.name;
    for (TForm* f : std::vector<TForm*>(Screen.Forms))
      if (dynamic_cast<TTextWindow*>(f)) f->Close();
    dialogtest::Pump();
  }
  EndProgram();
}
