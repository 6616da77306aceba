// The real program started with real arguments: each start mode, the splash of an ordinary
// start, and a picture named on the command line opening in its window (also behind the
// switches that set no mode). The program runs from a scratch folder, so its files stay there.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/Text.h"
#include "resources/uResStrings.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {
struct Win {
  HWND h;
  std::wstring cls, caption;
  bool visible;
  // The splash: a window without caption or frame that stays on top.
  bool IsSplash() const {
    return (GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) &&
           !(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION) && caption.empty();
  }
};

struct EnumContext {
  DWORD pid;
  std::vector<Win>* out;
};

BOOL CALLBACK CollectWindow(HWND h, LPARAM l) {
  auto* c = reinterpret_cast<EnumContext*>(l);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != c->pid) return TRUE;
  wchar_t cls[64] = {}, caption[256] = {};
  GetClassNameW(h, cls, 64);
  GetWindowTextW(h, caption, 256);
  c->out->push_back({h, cls, caption, IsWindowVisible(h) != 0});
  return TRUE;
}

BOOL CALLBACK AddChildText(HWND child, LPARAM l) {
  wchar_t buffer[256] = {};
  DWORD_PTR got = 0;
  if (SendMessageTimeoutW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer),
                          SMTO_ABORTIFHUNG, 2000, &got) &&
      buffer[0] != 0)
    *reinterpret_cast<std::wstring*>(l) += L" | " + std::wstring(buffer);
  return TRUE;
}

// The program in a scratch folder of its own (so its settings and database are its own there),
// with a picture beside it.
fs::path ProgramCopyIn(const std::string& scratch) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  fs::path dir = testsupport::ScratchDir(scratch);
  fs::path copy = dir / "Tavishore32.exe";
  fs::copy_file(fs::path(self).parent_path() / "Tavishore32.exe", copy);
  fs::copy_file(testsupport::TestData("gif/flag_fr.gif"), dir / "flag fr.gif");
  return copy;
}

fs::path ProgramCopy() {
  static fs::path copy = ProgramCopyIn("startmodes");
  return copy;
}

struct Program {
  PROCESS_INFORMATION pi{};
  bool started = false;
  explicit Program(const std::string& arguments, int show = SW_SHOWNORMAL,
                   const fs::path& program = {}) {
    const fs::path exe = program.empty() ? ProgramCopy() : program;
    std::wstring line = L"\"" + exe.wstring() + L"\"";
    if (!arguments.empty()) line += L" " + Utf8ToWide(arguments);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    std::wstring dir = exe.parent_path().wstring();
    started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             dir.c_str(), &si, &pi) != 0;
  }
  ~Program() {
    if (!started) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 9);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  // True when the program ended within the time.
  bool Ends(int milliseconds) { return WaitForSingleObject(pi.hProcess, milliseconds) == 0; }
  DWORD ExitCode() {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
  // The program's top-level windows: class and caption, and whether each is visible.
  std::vector<Win> Windows() {
    std::vector<Win> found;
    EnumContext ctx{pi.dwProcessId, &found};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&ctx));
    return found;
  }
  // What the program shows, for a failure's message: each visible top-level window with its
  // class and caption, and the texts of its children (a status bar, a message box's text).
  std::string Shown() {
    std::wstring text;
    for (const Win& w : Windows()) {
      if (!w.visible) continue;
      text += L"[" + w.cls + L" \"" + w.caption + L"\"";
      EnumChildWindows(w.h, &AddChildText, reinterpret_cast<LPARAM>(&text));
      text += L"] ";
    }
    return WideToUtf8(text);
  }
  // True when the program ended within the time. A first start greets the user a second after
  // its window shows: a close that came while that box was up and a thumbnail pass ran waits
  // for its OK, which is given here as the user would.
  bool EndsAnsweringTheWelcome(int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Ends(100)) return true;
      for (const Win& w : Windows()) {
        if (!w.visible || w.cls != L"TavisForm" || w.caption != L"Information") continue;
        HWND ok = FindWindowExW(w.h, nullptr, nullptr, L"OK");
        if (ok) PostMessageW(ok, BM_CLICK, 0, 0);
      }
    }
    return false;
  }
  // Waits for a window of the program that matches; null when none came.
  HWND WaitFor(const std::function<bool(const Win&)>& match, int milliseconds = 120000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      for (const Win& w : Windows())
        if (match(w)) return w.h;
      if (Ends(50)) return nullptr;
    }
    return nullptr;
  }
};

bool IsPictureWindow(const Win& w, const wchar_t* caption) {
  return w.visible && w.cls == L"TavisForm" && w.caption == caption;
}

// The texts of a window's children, each after " | " (a message box: its text and buttons).
std::string ChildTexts(HWND window) {
  std::wstring text;
  EnumChildWindows(window, &AddChildText, reinterpret_cast<LPARAM>(&text));
  return WideToUtf8(text);
}

// A box of another program answered as the user does: Enter once it is in front; true once the
// box has gone.
bool AnswerWithEnter(HWND box) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (GetForegroundWindow() != box) {
    if (!IsWindow(box) || std::chrono::steady_clock::now() > end) return false;
    Sleep(50);
  }
  testsupport::KeyStroke(VK_RETURN);
  while (IsWindow(box) && IsWindowVisible(box)) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(50);
  }
  return true;
}
}  // namespace

// A file named on the command line that is not there: the program says so, with the name, and
// ends once the message is answered. A folder or a switch it does not know opens nothing and
// ends it without a word.
TEST(StartModes, AMissingFileIsNamedBeforeTheProgramEnds) {
  const std::string gone = (ProgramCopy().parent_path() / "gone" / "no such.jpg").string();
  const struct {
    std::string argument, named;
  } cases[] = {{"\"no such picture.gif\"", "no such picture.gif"},
               {"\"" + gone + "\"", gone},
               {"\"" + ProgramCopy().parent_path().string() + "\"", ""},
               {"/x", ""}};
  for (const auto& c : cases) {
    Program p(c.argument);
    ASSERT_TRUE(p.started);
    HWND box = p.WaitFor([](const Win& w) { return w.visible && w.cls == L"TavisForm"; });
    if (c.named.empty()) {
      EXPECT_EQ(box, nullptr) << c.argument << ": " << p.Shown();
    } else {
      ASSERT_NE(box, nullptr) << c.argument;
      const std::string text = ChildTexts(box);
      wchar_t caption[64] = {};
      GetWindowTextW(box, caption, 64);
      EXPECT_STREQ(caption, L"Error");
      EXPECT_NE(text.find("\"" + c.named + "\""), std::string::npos) << text;
      EXPECT_TRUE(AnswerWithEnter(box)) << c.argument;
    }
    EXPECT_TRUE(p.Ends(120000)) << c.argument << ": " << p.Shown();
    EXPECT_EQ(p.ExitCode(), 0u) << c.argument;
  }
}

TEST(StartModes, AFileOpensInItsWindowAndTheProgramEndsWithIt) {
  // The switches that set no mode, before or after the file, do not hide it.
  for (const char* args : {"\"flag fr.gif\"", "/kvorn \"flag fr.gif\"", "/tasktray \"flag fr.gif\"",
                           "\"flag fr.gif\" /TASKTRAY"}) {
    Program p(args);
    ASSERT_TRUE(p.started);
    HWND picture = p.WaitFor([](const Win& w) { return IsPictureWindow(w, L"flag fr.gif"); });
    ASSERT_NE(picture, nullptr) << args;
    // No splash and no main window shows for a file start.
    for (const auto& w : p.Windows()) {
      EXPECT_FALSE(w.visible && w.IsSplash()) << args;
      if (w.caption.rfind(L"Tavishore 32", 0) == 0) EXPECT_FALSE(w.visible) << args;
    }
    PostMessageW(picture, WM_CLOSE, 0, 0);
    EXPECT_TRUE(p.Ends(120000)) << args;
  }
}

TEST(StartModes, ScreenSaverSettingsAndUninstallEndTheProgram) {
  // "/c" with no scripts in the library says so; closing that message ends the program.
  Program c("/c");
  ASSERT_TRUE(c.started);
  HWND none = c.WaitFor([](const Win& w) { return w.visible && w.caption == L"Information"; });
  ASSERT_NE(none, nullptr);
  PostMessageW(none, WM_CLOSE, 0, 0);
  EXPECT_TRUE(c.Ends(120000));
  // "/u" asks first; Cancel ends the program and nothing is removed.
  Program u("/u");
  ASSERT_TRUE(u.started);
  HWND ask = u.WaitFor([](const Win& w) { return w.visible && w.caption == L"Confirm"; });
  ASSERT_NE(ask, nullptr);
  PostMessageW(ask, WM_CLOSE, 0, 0);
  EXPECT_TRUE(u.Ends(120000));
  EXPECT_TRUE(fs::exists(ProgramCopy()));
}

TEST(StartModes, HiddenStartStaysWithoutAWindow) {
  Program p("/s");
  ASSERT_TRUE(p.started);
  EXPECT_FALSE(p.Ends(4000));
  for (const auto& w : p.Windows()) EXPECT_FALSE(w.visible && w.cls == L"TavisForm");
}

TEST(StartModes, AnOrdinaryStartShowsTheSplashThenTheMainWindow) {
  Program p("");
  ASSERT_TRUE(p.started);
  HWND splash = p.WaitFor([](const Win& w) { return w.visible && w.IsSplash(); });
  EXPECT_NE(splash, nullptr);
  HWND main = p.WaitFor([](const Win& w) {
    return w.visible && w.cls == L"TavisForm" && w.caption.rfind(L"Tavishore 32", 0) == 0;
  });
  ASSERT_NE(main, nullptr);
  // The splash has gone once the main window shows (it stays up to three seconds before).
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (IsWindow(splash) && IsWindowVisible(splash) && std::chrono::steady_clock::now() < end)
    Sleep(50);
  EXPECT_FALSE(IsWindow(splash) && IsWindowVisible(splash));
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(p.EndsAnsweringTheWelcome(120000)) << p.Shown();
}

TEST(StartModes, AMinimisedStartShowsNoSplash) {
  Program p("", SW_SHOWMINNOACTIVE);
  ASSERT_TRUE(p.started);
  HWND main = p.WaitFor([](const Win& w) {
    return w.visible && w.cls == L"TavisForm" && w.caption.rfind(L"Tavishore 32", 0) == 0;
  });
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(IsIconic(main));
  for (const auto& w : p.Windows()) EXPECT_FALSE(w.visible && w.IsSplash());
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(p.Ends(120000)) << p.Shown();
}

// Two copies of the program at once: the second finds the thumbnail database held by the first,
// says so once and goes on without thumbnails; its end leaves the stored thumbnail view as it
// was, and the first copy keeps working with its database.
TEST(StartModes, ASecondCopySaysOnceThatTheThumbnailDatabaseIsInUse) {
  const fs::path exe = ProgramCopyIn("startmodes_two");
  const fs::path dir = exe.parent_path();
  const fs::path ini = dir / "Tavishore32.ini", index = dir / "Tavishore32.th0";
  {
    // Thumbnails shown at the start, in the folder with the picture; no welcome.
    std::ofstream out(ini, std::ios::binary);
    out << "[Tavishore 32]\r\nVersion=" << LoadResString(sVersionText) << "\r\n[Directory]\r\n"
        << "Thumbnails=1\r\nLast=" << dir.string() << "\r\n";
  }
  auto mainWindow = [](const Win& w) {
    return w.visible && w.cls == L"TavisForm" && w.caption.rfind(L"Tavishore 32", 0) == 0;
  };
  auto warning = [](const Win& w) { return w.visible && w.caption == L"Warning"; };
  auto storedView = [&] {
    return GetPrivateProfileIntW(L"Directory", L"Thumbnails", -1, ini.wstring().c_str());
  };
  Program first("", SW_SHOWNORMAL, exe);
  ASSERT_TRUE(first.started);
  HWND main1 = first.WaitFor(mainWindow);
  ASSERT_NE(main1, nullptr);
  ASSERT_TRUE(fs::exists(index));

  Program second("", SW_SHOWNORMAL, exe);
  ASSERT_TRUE(second.started);
  HWND box = second.WaitFor(warning);
  ASSERT_NE(box, nullptr) << second.Shown();
  const std::string text = ChildTexts(box);
  EXPECT_NE(text.find("in use by another copy of Tavishore 32"), std::string::npos) << text;
  EXPECT_NE(text.find(index.string()), std::string::npos) << text;
  EXPECT_TRUE(AnswerWithEnter(box));
  // Once: the window's timer goes on (a tick a second) without saying it again.
  EXPECT_EQ(second.WaitFor(warning, 4000), nullptr) << second.Shown();
  HWND main2 = second.WaitFor(mainWindow);
  ASSERT_NE(main2, nullptr);
  PostMessageW(main2, WM_CLOSE, 0, 0);
  EXPECT_TRUE(second.Ends(120000)) << second.Shown();
  EXPECT_EQ(storedView(), 1);

  // The first copy kept its database: the picture's thumbnail is in it when that copy ends.
  EXPECT_FALSE(first.Ends(0));
  PostMessageW(main1, WM_CLOSE, 0, 0);
  EXPECT_TRUE(first.EndsAnsweringTheWelcome(120000)) << first.Shown();
  EXPECT_EQ(storedView(), 1);
  EXPECT_GE(fs::file_size(index), 2u * 347u);
}
