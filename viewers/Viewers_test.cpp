// The text, zip and hex windows on real controls under the platform: files opened, searched,
// edited, listed, extracted and scrolled as a user would; pictures of each window with
// TAVIS_SCREENSHOT_DIR set.
#include <windows.h>

#include <dlgs.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "foundation/DialogDriver_test.h"
#include "foundation/SoundMessageDialog.h"
#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uLocaleText.h"
#include "foundation/uPlatform.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/ListView.h"
#include "framework/Printer.h"
#include "framework/RichEdit.h"
#include "framework/StatusBar.h"
#include "framework/Text.h"
#include "tests/PrintedPages.h"
#include "tests/MouseInput.h"
#include "tests/TestSupport.h"
#include "tests/UnixTools.h"
#include "viewers/ViewerHost.h"
#include "viewers/hex/HexWindow.h"
#include "viewers/hex/cHexView.h"
#include "viewers/hex/uHexView.h"
#include "viewers/print/PrintingForm.h"
#include "viewers/print/uPrintListing.h"
#include "viewers/text/TextWindow.h"
#include "viewers/zip/ZipForm.h"
#include "viewers/zip/ZipTestKit.h"
#include "viewers/zip/uZipCopies.h"
#include "viewers/zip/uZipRows.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<tBuffStream> Open(const fs::path& path) {
  auto stream = OpenFileStream(path.string());
  if (!stream) return nullptr;
  return std::make_unique<tBuffStream>(path.string(), std::move(stream), false);
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

void Pump() { dialogtest::Pump(20); }

// The window that the opener made for the file (null when it made none).
template <typename TWindowKind>
TWindowKind* OpenIn(bool (*opener)(TForm*, std::unique_ptr<tBuffStream>&), const fs::path& path) {
  auto stream = Open(path);
  if (!stream || !opener(nullptr, stream)) return nullptr;
  return dynamic_cast<TWindowKind*>(Screen.Forms.back());
}
TTextWindow* OpenText(const fs::path& path) { return OpenIn<TTextWindow>(OpenTextWindow, path); }
TZipForm* OpenZip(const fs::path& path) { return OpenIn<TZipForm>(OpenZipWindow, path); }

// A driver step: once a message box with this caption shows, its text is kept and it is closed.
std::function<bool()> CloseMessageBox(const std::string& caption, std::string& text) {
  return [caption, &text] {
    HWND box = dialogtest::FindForm(caption);
    if (!box) return false;
    if (auto* message = dynamic_cast<TMessageForm*>(TWindow::FromHandle(box))) text = message->Message()->Caption();
    PostMessageW(box, WM_CLOSE, 0, 0);
    return true;
  };
}

// The picture of a window, first fitted to the screen: the screen copy holds only what is on it.
void Shoot(TForm* form, const std::string& name) {
  RECT r = form->BoundsRect();
  const int bottom = GetSystemMetrics(SM_CYSCREEN);
  if (r.bottom > bottom) form->SetBounds(r.left, r.top, r.right - r.left, bottom - r.top);
  Pump();
  dialogtest::Screenshot(form->Handle(), name);
}

TEST(HexWindow, ScrollsALargeFile) {
  const fs::path dir = testsupport::ScratchDir("hexwin");
  std::vector<uint8_t> data(6 << 20);
  std::mt19937 rng(3);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  testsupport::WriteFile(dir / "big.bin", data);
  THexWindow* w = OpenHexWindow(nullptr, (dir / "big.bin").string());
  Pump();
  TOrvexHexView* view = w->OrvexHexView1;
  ASSERT_EQ(view->LineCount(), (6 << 20) / 16);
  EXPECT_TRUE(w->PrintBtn->Enabled());
  tHexView reference((dir / "big.bin").string());
  view->SetTopRow(view->LineCount());  // to the end
  Pump();
  EXPECT_GT(view->TopRow(), view->LineCount() - 200);
  EXPECT_EQ(view->LineText(view->LineCount() - 1), reference.FormatLine(reference.Rows - 1, 8));
  view->SetTopRow(123456);
  Pump();
  EXPECT_EQ(view->TopRow(), 123456);
  EXPECT_EQ(view->LineText(123456), reference.FormatLine(123456, 8));
  Shoot(w, "hex-window");
  w->Close();
  Pump();
}

// The program's folder of entries opened for viewing goes with the test, also when it fails.
struct tViewFolderGone {
  ~tViewFolderGone() {
    const fs::path folder(Utf8ToWide(RemoveBackslash(ZipViewFolder(Platform().TempFolder(), Platform().ProcessId()))));
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(folder, ec))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove_all(folder, ec);
    ForgetZipCopies();
  }
};

// The process's current folder, put back at the end: a folder dialog leaves it in the folder
// it showed, and a folder that is a process's current one cannot be removed.
struct tCurrentFolderKept {
  tCurrentFolderKept() { GetCurrentDirectoryW(MAX_PATH, saved); }
  ~tCurrentFolderKept() { SetCurrentDirectoryW(saved); }
  wchar_t saved[MAX_PATH] = {};
};

TEST(ZipWindow, ListsExtractsAndOpens) {
  tViewFolderGone viewFolderGone;
  const fs::path archive = testsupport::TestData("zip/winxp.zip");
  const fs::path many = testsupport::TestData("zip/many_formats.zip");
  ASSERT_TRUE(fs::exists(archive) && fs::exists(many));
  auto notZip = Open(testsupport::TestData("zip/readme.notzip"));
  ASSERT_TRUE(notZip);
  EXPECT_FALSE(OpenZipWindow(nullptr, notZip));
  EXPECT_TRUE(notZip);  // still the caller's

  auto stream = Open(many);
  ASSERT_TRUE(OpenZipWindow(nullptr, stream));
  EXPECT_FALSE(stream);
  TZipForm* form = dynamic_cast<TZipForm*>(Screen.Forms.back());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Caption(), "Zip file many_formats.zip");
  EXPECT_EQ(form->List->Count(), 14);
  EXPECT_EQ(form->List->ItemText(6, 0), "$06PK101.TMP");
  EXPECT_EQ(form->List->ItemText(6, 3), "     81,682");
  EXPECT_EQ(form->StatusBar1->PanelText(0), "14 files 1,143,548 bytes");
  // The imploded entry opens for viewing into the program's own folder.
  const std::string opened = form->OpenEntry(6);
  ASSERT_FALSE(opened.empty());
  EXPECT_NE(opened.find("Tavishore zip"), std::string::npos);
  EXPECT_EQ(fs::file_size(opened), 81682u);
  Shoot(form, "zip-window");
  form->Close();
  Pump();

  stream = Open(archive);
  ASSERT_TRUE(OpenZipWindow(nullptr, stream));
  form = dynamic_cast<TZipForm*>(Screen.Forms.back());
  const fs::path out = testsupport::ScratchDir("zipwin");
  form->ExtractAllTo(out.string());
  const int rows = form->List->Count();
  EXPECT_EQ(form->StatusBar1->PanelText(1), std::to_string(rows) + " files extracted");
  int files = 0;
  for (auto& p : fs::recursive_directory_iterator(out)) files += p.is_regular_file();
  EXPECT_EQ(files, rows);
  form->Close();
  Pump();
}

// An entry named after a device is refused at once (Windows would take every numbered name of
// it for an existing file), and the warning names the entry and the cause.
TEST(ZipWindow, DeviceNameRefusedWithItsCause) {
  tViewFolderGone viewFolderGone;
  const fs::path dir = testsupport::ScratchDir("zipdev");
  const fs::path archive = dir / "dev.zip";
  testsupport::WriteFile(archive, MakeZip({{"fine.txt", "ok", "ok"}, {"aux.txt", "device", "device"}}));
  auto stream = Open(archive);
  ASSERT_TRUE(OpenZipWindow(nullptr, stream));
  auto* form = dynamic_cast<TZipForm*>(Screen.Forms.back());
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->List->Count(), 2);
  std::string text;
  dialogtest::TDriver driver;
  driver.Then(CloseMessageBox("Warning", text));
  driver.Start();
  form->ExtractAllTo((dir / "out").string());
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(text, "1 of 2 files extracted (aux.txt: name refused: it leaves the folder or names a device)");
  EXPECT_EQ(form->StatusBar1->PanelText(1), "1 files extracted");
  EXPECT_TRUE(fs::exists(dir / "out" / "fine.txt"));
  // Opened for viewing, its copy has a name that names no device, inside the folder of copies.
  EXPECT_EQ(form->OpenEntry(1),
            ZipViewFolder(Platform().TempFolder(), Platform().ProcessId()) + "dev.zip\\_aux.txt");
  form->Close();
  Pump();
}

// Names that DOS and Windows programs wrote in code page 437 (flag bit 11 clear) are listed
// and extracted as those programs show them, and the entry after one is extracted too.
TEST(ZipWindow, DosNamesListAndExtract) {
  const fs::path dir = testsupport::ScratchDir("zipdos");
  const fs::path archive = dir / "dos.zip";
  testsupport::WriteFile(archive, MakeZip({{"caf\x82.txt", "cafe", "cafe"}, {"ok.txt", "ok", "ok"}}));
  auto* form = OpenZip(archive);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->List->Count(), 2);
  EXPECT_EQ(form->List->ItemText(0, 0), "caf\xC3\xA9.txt");
  form->ExtractAllTo((dir / "out").string());
  EXPECT_EQ(form->StatusBar1->PanelText(1), "2 files extracted");
  EXPECT_EQ(testsupport::ReadFile(dir / "out" / L"caf\u00e9.txt").size(), 4u);
  EXPECT_TRUE(fs::exists(dir / "out" / "ok.txt"));
  form->Close();
  Pump();
}

namespace {
// The buttons of the question on screen, and its text.
TMessageForm* Question() {
  HWND box = dialogtest::FindForm("Confirm");
  return box ? dynamic_cast<TMessageForm*>(TWindow::FromHandle(box)) : nullptr;
}

// What a user saw of an Extract run whose replace questions were answered with the real mouse.
struct tAnsweredRun {
  std::vector<std::string> asked;  // the questions answered, in order
  int more = 0;                    // questions after the last expected one (cancelled)
  bool hourglass = false;          // the pointer was the hourglass over a question
  std::string warning;             // the warning after the run ('' none)
  bool timedOut = false;
};

// Extracts all into out; each expected question (the file asked about, relative to out) is
// answered by a click on the button. The first question is photographed as shot.
tAnsweredRun ExtractAnswering(TZipForm* form, const fs::path& out,
                              const std::vector<std::pair<std::string, TMsgDlgBtn>>& answers,
                              const std::string& shot) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  tAnsweredRun run;
  dialogtest::TDriver steps;
  for (const auto& [file, answer] : answers) {
    const std::string wanted = ZipReplaceQuestion(out.string() + "\\" + file);
    const TMsgDlgBtn button = answer;
    steps
        .Then(WaitStep([&run, wanted] {
          TMessageForm* q = Question();
          if (!q || q->Message()->Caption() != wanted) return false;
          run.asked.push_back(wanted);
          run.hourglass |= Screen.Cursor == crHourGlass;
          return true;
        }))
        .Then([&run, shot] {
          if (run.asked.size() == 1 && Question())
            dialogtest::Screenshot(Question()->Handle(), shot);
          return true;
        })
        .Then(MoveStep([button] {
          TMessageForm* q = Question();
          return q ? testsupport::CentreOf(q->Button(button)->Handle()) : POINT{0, 0};
        }))
        .Then(LeftStep(true))
        .Then(LeftStep(false));
  }
  // Until the run ends: a question beyond the expected ones is counted and cancelled.
  steps.Then(WaitStep([&] {
    if (TMessageForm* q = Question()) {
      ++run.more;
      PostMessageW(q->Button(mbCancel)->Handle(), BM_CLICK, 0, 0);
    }
    CloseMessageBox("Warning", run.warning)();
    return !form->Running() && !form->StatusBar1->PanelText(1).empty();
  }));
  steps.Start();
  form->ExtractAllTo(out.string());
  steps.WaitFinished();
  Pump();
  run.timedOut = steps.TimedOut();
  return run;
}

std::string TextOf(const fs::path& p) {
  const auto bytes = testsupport::ReadFile(p);
  return fs::exists(p) ? std::string(bytes.begin(), bytes.end()) : std::string("(none)");
}

void PutText(const fs::path& p, const std::string& t) {
  fs::create_directories(p.parent_path());
  testsupport::WriteFile(p, std::vector<uint8_t>(t.begin(), t.end()));
}
}  // namespace

// Extract into a folder that holds files of the entries' names, in subfolders too: each
// replacement is asked first, and the answers are given with the real mouse. No keeps the old
// file and the run goes on; Yes to all replaces the rest unasked; Yes replaces; Cancel stops the
// run. The report counts the files kept, and what is on disk is checked.
TEST(ZipWindow, ReplacingAFileIsAskedFirst) {
  const fs::path dir = testsupport::ScratchDir("zipask");
  const std::vector<tRawEntry> entries = {{"a.txt", "new a", "new a"},
                                          {"sub/b.txt", "new b", "new b"},
                                          {"sub/deeper/c.txt", "new c", "new c"},
                                          {"d.txt", "new d", "new d"},
                                          {"sub/e.txt", "new e", "new e"}};
  const fs::path archive = dir / "ask.zip";
  testsupport::WriteFile(archive, MakeZip(entries));
  auto* form = OpenZip(archive);
  ASSERT_NE(form, nullptr);
  SetForegroundWindow(form->Handle());
  Pump();
  const struct {
    const char* name;
    std::vector<std::string> existing;  // files there before, holding "old"
    std::vector<std::pair<std::string, TMsgDlgBtn>> answers;  // the file asked about, the answer
    std::vector<std::string> after;  // a.txt ... e.txt afterwards
    std::string status;
  } cases[] = {
      {"no, then yes to all",
       {"a.txt", "sub\\b.txt", "sub\\deeper\\c.txt", "sub\\e.txt"},
       {{"a.txt", mbNo}, {"sub\\b.txt", mbYesToAll}},
       {"old", "new b", "new c", "new d", "new e"},
       "4 files extracted, 1 kept"},
      {"yes, then cancel",
       {"sub\\b.txt", "sub\\deeper\\c.txt"},
       {{"sub\\b.txt", mbYes}, {"sub\\deeper\\c.txt", mbCancel}},
       {"new a", "new b", "old", "(none)", "(none)"},
       "ERROR CODE -5"},
  };
  const char* const files[] = {"a.txt", "sub\\b.txt", "sub\\deeper\\c.txt", "d.txt", "sub\\e.txt"};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / ("out" + std::to_string(round++));
    for (const std::string& name : c.existing) PutText(out / name, "old");
    const tAnsweredRun run = ExtractAnswering(form, out, c.answers, "zip-replace-question");
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(run.asked.size(), c.answers.size());
    EXPECT_EQ(run.more, 0);
    EXPECT_FALSE(run.hourglass);
    EXPECT_EQ(run.warning, "");
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(TextOf(out / files[i]), c.after[i]) << files[i];
    EXPECT_EQ(form->StatusBar1->PanelText(1), c.status);
    int parts = 0;
    for (auto& p : fs::recursive_directory_iterator(out)) parts += p.path().extension() == ".part";
    EXPECT_EQ(parts, 0);
  }
  form->Close();
  Pump();
}

// An archive that Info-ZIP makes of a file of 9 bytes and an empty one, both already in the
// folder: every file kept is counted, the empty one too, whatever the order of the answers, and
// a run that kept what it did not extract warns of nothing.
TEST(ZipWindow, EveryKeptFileIsCountedEmptyOnesToo) {
  const fs::path dir = testsupport::ScratchDir("zipkeptempty");
  const fs::path archive = dir / "two.zip";
  PutText(dir / "in" / "full.txt", "full text");
  PutText(dir / "in" / "empty.txt", "");
  const std::string unixDir = testsupport::UnixFileName(dir);
  ASSERT_FALSE(unixDir.empty()) << "Info-ZIP makes the archive";
  testsupport::RunUnixForResult(
      "/usr/bin/zip",
      {"-q", "-j", unixDir + "/two.zip", unixDir + "/in/full.txt", unixDir + "/in/empty.txt"},
      archive);
  auto* form = OpenZip(archive);
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->List->Count(), 2);
  ASSERT_EQ(form->List->ItemText(0, 0), "full.txt");
  ASSERT_EQ(form->List->ItemText(1, 0), "empty.txt");
  SetForegroundWindow(form->Handle());
  Pump();
  const struct {
    const char* name;
    TMsgDlgBtn full, empty;  // the answers
    const char *fullAfter, *emptyAfter;
    std::string status;
  } cases[] = {
      {"no to both", mbNo, mbNo, "old", "old", "0 files extracted, 2 kept"},
      {"yes, then no", mbYes, mbNo, "full text", "old", "1 files extracted, 1 kept"},
      {"no, then yes", mbNo, mbYes, "old", "", "1 files extracted, 1 kept"},
  };
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / ("out" + std::to_string(round++));
    PutText(out / "full.txt", "old");
    PutText(out / "empty.txt", "old");
    const tAnsweredRun run = ExtractAnswering(
        form, out, {{"full.txt", c.full}, {"empty.txt", c.empty}}, "zip-keep-question");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.asked.size(), 2u);
    EXPECT_EQ(run.more, 0);
    EXPECT_EQ(run.warning, "");
    EXPECT_EQ(TextOf(out / "full.txt"), c.fullAfter);
    EXPECT_EQ(TextOf(out / "empty.txt"), c.emptyAfter);
    EXPECT_EQ(form->StatusBar1->PanelText(1), c.status);
    if (round == 1) Shoot(form, "zip-kept-empty-file");
  }
  form->Close();
  Pump();
}

namespace {
// An archive of many small files (stored), so that an extraction runs long enough to act in.
fs::path ManySmallFiles(const fs::path& dir, int files) {
  std::vector<tRawEntry> entries;
  for (int i = 0; i < files; ++i) {
    const std::string n = std::to_string(i);
    std::string data = "file ";
    data += n;
    data += "\r\n";
    entries.push_back({"f" + n + ".txt", data, data});
  }
  const fs::path archive = dir / "many.zip";
  testsupport::WriteFile(archive, MakeZip(entries));
  return archive;
}

int FilesNamed(const fs::path& dir, const std::string& prefix, const std::string& extension) {
  int n = 0;
  for (auto& p : fs::directory_iterator(dir)) {
    const std::string name = p.path().filename().string();
    n += name.rfind(prefix, 0) == 0 && p.path().extension() == extension;
  }
  return n;
}

constexpr char kInfoZipList[] = R"(import os, subprocess, sys
out = subprocess.run(["unzip", "-Z1", sys.argv[1]], capture_output=True).stdout
open(sys.argv[2] + ".tmp", "wb").write(out)
os.replace(sys.argv[2] + ".tmp", sys.argv[2])
)";
}  // namespace

// Extract, OK, then Extract again while the run goes on: the button is unavailable meanwhile,
// so no second run starts or disturbs the first, whose report counts every file that Info-ZIP
// lists. All with the real mouse.
TEST(ZipWindow, ASecondExtractWaitsForTheRun) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  const tCurrentFolderKept currentFolderKept;
  const fs::path dir = testsupport::ScratchDir("zipbusy");
  constexpr int kFiles = 3000;
  const fs::path archive = ManySmallFiles(dir, kFiles);
  auto* form = OpenZip(archive);
  ASSERT_NE(form, nullptr);
  SetForegroundWindow(form->Handle());
  Pump();
  const HWND extract = form->btnExtract->Handle();
  const auto okButton = [] {
    HWND dialog = dialogtest::FindForm("Select Directory");
    return dialog ? dialogtest::FindChild(dialog, L"Button", "OK") : nullptr;
  };
  bool enabledWhileRunning = true, runningAtSecondClick = false, secondDialog = false;
  std::string warning;
  dialogtest::TDriver steps;
  steps.Then(MoveStep(testsupport::CentreOf(extract)))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return okButton() != nullptr; }))
      .Then(MoveStep([&] { return testsupport::CentreOf(okButton()); }))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return form->Running() && fs::exists(dir / "f50.txt"); }))
      .Then([&] {
        enabledWhileRunning = IsWindowEnabled(extract) != FALSE;
        dialogtest::Screenshot(form->Handle(), "zip-window-extracting");
        return true;
      })
      .Then(MoveStep(testsupport::CentreOf(extract)))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then([&] {
        runningAtSecondClick = form->Running();
        return true;
      })
      // Before the run ends: a second folder dialog would have opened by now; take it as a
      // user would, so that its run starts as it would.
      .Then(WaitStep([&] {
        if (okButton()) {
          secondDialog = true;
          PostMessageW(okButton(), BM_CLICK, 0, 0);
        }
        CloseMessageBox("Warning", warning)();
        return !form->Running() && !form->StatusBar1->PanelText(1).empty();
      }, 120000));
  steps.Start();
  steps.WaitFinished();
  Pump();
  EXPECT_FALSE(steps.TimedOut());
  EXPECT_TRUE(runningAtSecondClick);  // else the archive is too small to test anything
  EXPECT_FALSE(enabledWhileRunning);
  EXPECT_FALSE(secondDialog);
  EXPECT_EQ(warning, "");
  EXPECT_EQ(form->StatusBar1->PanelText(1), std::to_string(kFiles) + " files extracted");
  EXPECT_TRUE(IsWindowEnabled(extract));
  EXPECT_EQ(FilesNamed(dir, "f", ".txt"), kFiles);
  EXPECT_EQ(FilesNamed(dir, "f", ".part"), 0);
  const std::string unixDir = testsupport::UnixFileName(dir);
  if (!unixDir.empty()) {
    const fs::path script = dir / "list.py";
    testsupport::WriteFile(script, {kInfoZipList, kInfoZipList + sizeof kInfoZipList - 1});
    const std::string listed = testsupport::RunUnixForResult(
        "/usr/bin/python3", {testsupport::UnixFileName(script), testsupport::UnixFileName(archive), unixDir + "/list.txt"},
        dir / "list.txt");
    std::istringstream lines(listed);
    int infoZip = 0;
    for (std::string line; std::getline(lines, line);) infoZip += !line.empty() && fs::exists(dir / line);
    EXPECT_EQ(infoZip, kFiles);
  }
  form->Close();
  Pump();
}

// Closing the window while its run goes on stops the run; the window goes once the run has
// ended, and nothing is left half written.
TEST(ZipWindow, ClosedMidRun) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  const fs::path dir = testsupport::ScratchDir("zipclose");
  constexpr int kFiles = 3000;
  const fs::path archive = ManySmallFiles(dir, kFiles);
  auto* form = OpenZip(archive);
  ASSERT_NE(form, nullptr);
  SetForegroundWindow(form->Handle());
  Pump();
  const size_t formsBefore = Screen.Forms.size();
  const POINT close = testsupport::CentreOf(form->btnExit->Handle());
  const fs::path out = dir / "out";
  dialogtest::TDriver steps;
  steps.Then(testsupport::WaitStep([&] { return fs::exists(out / "f50.txt"); }))
      .Then(MoveStep(close))
      .Then(LeftStep(true))
      .Then(LeftStep(false));
  steps.Start();
  form->ExtractAllTo(out.string());  // the window is gone when this returns
  steps.WaitFinished();
  Pump();
  EXPECT_FALSE(steps.TimedOut());
  EXPECT_EQ(Screen.Forms.size(), formsBefore - 1);
  EXPECT_LT(FilesNamed(out, "f", ".txt"), kFiles);
  EXPECT_EQ(FilesNamed(out, "f", ".part"), 0);
}

// A text whose copy in the control would not fit into the memory left is not loaded: the user
// is told why, the window closes, and the program's other windows go on as they were.
TEST(TextWindow, TooLargeATextIsRefusedClearly) {
  const fs::path dir = testsupport::ScratchDir("textbig");
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "Line " + std::to_string(i) + ": the cat sat on the mat.\r\n";
  WriteText(dir / "other.txt", text);
  WriteText(dir / "big.txt", text + text);
  auto* other = OpenText(dir / "other.txt");
  ASSERT_NE(other, nullptr);
  other->LoadText();
  ASSERT_EQ(other->Memo->LineCount(), 2000);

  // The memory left: enough for the first text, not for twice as much (both are small enough
  // to be judged by their size alone).
  const TRichEdit::TFileScan scan = TRichEdit::ScanFile((dir / "big.txt").string());
  ASSERT_EQ(scan.bytes, 2 * text.size());
  auto* big = OpenText(dir / "big.txt");
  ASSERT_NE(big, nullptr);
  TRichEdit::AvailableOverride = (64u << 20) + big->Memo->MemoryNeeded((dir / "big.txt").string(), scan) - 1;
  const size_t formsBefore = Screen.Forms.size();
  std::string said;
  dialogtest::TDriver driver;
  driver.Then(CloseMessageBox("Error", said));
  driver.Start();
  big->LoadText();  // the window is gone when this returns
  driver.WaitFinished();
  TRichEdit::AvailableOverride = 0;
  Pump();
  EXPECT_FALSE(driver.TimedOut());
  EXPECT_EQ(said.rfind((dir / "big.txt").string() + " is too large to show: its text needs about ", 0), 0u) << said;
  EXPECT_EQ(Screen.Forms.size(), formsBefore - 1);
  EXPECT_TRUE(fs::exists(dir / "big.txt"));
  EXPECT_EQ(fs::file_size(dir / "big.txt"), 2 * text.size());
  // The other window goes on.
  EXPECT_EQ(other->Memo->LineCount(), 2000);
  other->Memo->SetSelection(0, 0);
  EXPECT_TRUE(other->FindNext("mat", false, false));
  other->Close();
  Pump();
}

// A text of many blocks is streamed into the control unchanged, UTF-8 characters cut at block
// edges included; the memory it needs is measured on the first part of it.
TEST(TextWindow, LoadsTextBlockByBlock) {
  const fs::path dir = testsupport::ScratchDir("textblocks");
  std::string utf8;
  std::u16string want;
  for (int i = 0; utf8.size() < 300000; ++i) {
    const std::string n = std::to_string(i);
    // Now and then a line with letters of two, three and four bytes.
    const bool foreign = i % 40 == 39;
    utf8 += "Line " + n + " of the text" + (foreign ? ": caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n" : ".\n");
    want += u"Line " + std::u16string(n.begin(), n.end()) + u" of the text" +
            (foreign ? u": caf\u00e9 \u20ac \U0001F600\r" : u".\r");
  }
  WriteText(dir / "u.txt", utf8);
  auto* w = OpenText(dir / "u.txt");
  ASSERT_NE(w, nullptr);
  const TRichEdit::TFileScan scan = TRichEdit::ScanFile((dir / "u.txt").string());
  EXPECT_TRUE(scan.utf8);
  EXPECT_EQ(scan.bytes, utf8.size());
  EXPECT_GE(w->Memo->MemoryNeeded((dir / "u.txt").string(), scan), 2 * utf8.size());
  w->LoadText();
  EXPECT_TRUE(w->Memo->Text() == want);
  w->Close();
  Pump();
}

// While the text loads (the load pumps messages), the commands that would start work are
// unavailable; a close in the middle of a decode lets the decode stop safely, and the window
// goes when it is over.
TEST(TextWindow, CommandsWaitForWorkAndACloseMidWorkIsSafe) {
  const fs::path dir = testsupport::ScratchDir("textwork");
  WriteText(dir / "mail.txt", "begin 644 abc.bin\r\n#86)C\r\n`\r\nend\r\n");
  auto* w = OpenText(dir / "mail.txt");
  ASSERT_NE(w, nullptr);
  std::vector<bool> during;
  Application.OnMessage = [&](MSG& m) {
    if (m.message == WM_NULL && m.hwnd == w->Handle())
      during = {w->PrintBtn->Enabled(), w->btnEdit->Enabled(), w->FontBtn->Enabled(), w->DecodeButton->Enabled()};
    return false;
  };
  PostMessageW(w->Handle(), WM_NULL, 0, 0);
  w->LoadText();
  Application.OnMessage = nullptr;
  EXPECT_EQ(during, (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(w->PrintBtn->Enabled());
  EXPECT_TRUE(w->btnEdit->Enabled());
  EXPECT_TRUE(w->DecodeButton->Enabled());
  const size_t formsBefore = Screen.Forms.size();
  PostMessageW(w->Handle(), WM_CLOSE, 0, 0);
  w->Decode();  // closed while it pumps: the window is gone when this returns
  Pump();
  EXPECT_EQ(Screen.Forms.size(), formsBefore - 1);
  EXPECT_FALSE(fs::exists(dir / "abc.bin"));
}

TEST(TextWindow, OpensFindsReplacesAndSaves) {
  const fs::path dir = testsupport::ScratchDir("textwin");
  std::string text;
  for (int i = 0; i < 300; ++i) text += "Line " + std::to_string(i) + ": the cat sat on the mat.\r\n";
  WriteText(dir / "cats.txt", text);
  auto binary = Open(testsupport::TestData("zip/many_formats.zip"));
  if (binary) EXPECT_FALSE(OpenTextWindow(nullptr, binary));

  auto stream = Open(dir / "cats.txt");
  ASSERT_TRUE(OpenTextWindow(nullptr, stream));
  auto* w = dynamic_cast<TTextWindow*>(Screen.Forms.back());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Caption(), "\"Text\" file cats.txt");
  w->LoadText();
  EXPECT_EQ(w->Memo->LineCount(), 300);
  EXPECT_EQ(w->StatusBar1->PanelText(1), "300 lines");
  EXPECT_FALSE(w->DecodeButton->Enabled());
  EXPECT_FALSE(w->btnHTML->Enabled());
  EXPECT_TRUE(w->Memo->ReadOnly());

  // Find: from the caret to the end, never wrapping.
  w->Memo->SetSelection(0, 0);
  EXPECT_TRUE(w->FindNext("CAT", false, false));
  EXPECT_EQ(w->Memo->SelLength(), 3);
  const int64_t first = w->Memo->SelStart();
  EXPECT_TRUE(w->FindNext("cat", false, false));
  EXPECT_GT(w->Memo->SelStart(), first);
  w->Memo->SetSelection(w->Memo->TextLength() - 5, 0);
  EXPECT_FALSE(w->FindNext("cat", false, false));

  w->SetEditing(true);
  EXPECT_FALSE(w->Memo->ReadOnly());
  EXPECT_EQ(w->StatusBar1->PanelText(2), "Text editor");
  w->Memo->SetSelection(0, 0);
  EXPECT_EQ(w->Replace("cat", "dog", true, false, true), 300);
  EXPECT_EQ(w->Replace("zebra", "x", false, false, true), 0);
  EXPECT_TRUE(w->Memo->Modified());
  Shoot(w, "text-window");
  ASSERT_TRUE(w->Save());
  const auto bytes = testsupport::ReadFile(dir / "cats.txt");
  const std::string saved(bytes.begin(), bytes.end());
  EXPECT_EQ(saved.find("cat"), std::string::npos);
  EXPECT_NE(saved.find("the dog sat"), std::string::npos);
  int leftovers = 0;
  for (auto& p : fs::directory_iterator(dir)) leftovers += p.path().filename() != "cats.txt";
  EXPECT_EQ(leftovers, 0);
  // Emptied, the text is saved as an empty file.
  w->Memo->SetSelection(0, w->Memo->TextLength());
  w->Memo->SetSelText(u"");
  ASSERT_TRUE(w->Save());
  EXPECT_EQ(fs::file_size(dir / "cats.txt"), 0u);
  w->Close();
  Pump();
}

// Python writes a text (read as UTF-8) in an encoding, and the same text after a letter typed
// at its start: the file a user opens and the file a save must give, with its line ends as
// they were ("keep") or all made CR LF ("crlf").
constexpr char kEncodeText[] = R"(import os, re, sys
encoding, ends, source, original, expected, done = sys.argv[1:]
text = open(source, encoding="utf-8", newline="").read()
open(original, "wb").write(text.encode(encoding))
saved = "x" + text if ends == "keep" else re.sub(r"\r?\n", "\r\n", "x" + text)
open(expected, "wb").write(saved.encode(encoding))
open(done + ".tmp", "w").write("made")
os.replace(done + ".tmp", done)
)";

// Where two byte strings first differ, with the bytes there, for a failure message.
std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  auto hex = [i](const std::vector<uint8_t>& b) {
    std::string out;
    char two[4];
    for (size_t k = i; k < b.size() && k < i + 8; ++k) {
      std::snprintf(two, sizeof two, "%02X", b[k]);
      out += std::string(" ") + two;
    }
    return out;
  };
  return std::to_string(got.size()) + " and " + std::to_string(want.size()) + " bytes, first different at " +
         std::to_string(i) + ": got" + hex(got) + ", want" + hex(want);
}

// A text is saved in the encoding it was read in: UTF-8 as UTF-8 (with the byte-order mark
// only when it had one), also from rich mode; a text of the code page byte for byte in it. Its
// line ends are kept: LF alone stays LF; CR LF and a mix of both are written as CR LF.
// Each file is opened, Edit clicked, a letter typed and Save clicked with the real mouse and
// keys; Python makes the bytes the file must then hold, and the file reopens as it was typed.
TEST(TextWindow, SavesInTheEncodingItWasReadIn) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  const fs::path dir = testsupport::ScratchDir("textcodes");
  const fs::path script = dir / "encode.py";
  testsupport::WriteFile(script, {kEncodeText, kEncodeText + sizeof kEncodeText - 1});
  ASSERT_FALSE(testsupport::UnixFileName(script).empty()) << "Python makes the expected files";
  auto lines = [](size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += "Line " + std::to_string(i) + " of a plain text.\r\n";
    return text;
  };
  const std::string body = lines(1250);
  std::string unixBody = body;
  for (size_t at; (at = unixBody.find("\r\n")) != std::string::npos;) unixBody.erase(at, 1);
  // Every letter of the code page above ASCII (those it defines), after a first block of plain
  // ASCII, as the opener takes a text by its first block.
  std::string codePage;
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t c = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &c, 1) == 1 && (c < 0x80 || c > 0x9F))
      codePage += WideToUtf8(std::wstring(1, c));
  }
  const std::string cafe = "Caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC end";
  const std::string ansi = "cp" + std::to_string(GetACP());
  const struct {
    const char *name, *encoding;
    std::string text;
    bool rich;
    const char* ends = "keep";
  } cases[] = {
      {"utf8", "utf-8", body + cafe, false},
      {"utf8-bom", "utf-8-sig", body + cafe, false},
      // Greek, which the code page lacks, and a letter beyond the 16-bit range.
      {"greek", "utf-8", body + "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1 \xF0\x9F\x98\x80 end",
       false},
      {"ansi", ansi.c_str(), body + cafe, false},
      {"ansi-every-letter", ansi.c_str(), lines(5000) + codePage + "\r\n" + cafe, false},
      {"utf8-rich-mode", "utf-8", body + cafe, true},
      {"unix", ansi.c_str(), "unix line1\nline2\n" + unixBody, false},
      {"unix-utf8", "utf-8", unixBody + cafe + "\n", false},
      {"unix-rich-mode", "utf-8", unixBody + cafe, true},
      {"mixed", ansi.c_str(), "mixed\nline ends\r\n" + body, false, "crlf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / (std::string(c.name) + ".txt"), expected = dir / (std::string(c.name) + ".want");
    const fs::path source = dir / (std::string(c.name) + ".utf8");
    WriteText(source, c.text);
    EXPECT_EQ(testsupport::RunUnixForResult(
                  "/usr/bin/python3",
                  {testsupport::UnixFileName(script), c.encoding, c.ends,
                   testsupport::UnixFileName(source), testsupport::UnixFileName(file),
                   testsupport::UnixFileName(expected), testsupport::UnixFileName(dir) + "/done"},
                  dir / "done"),
              "made");
    const std::vector<uint8_t> want = testsupport::ReadFile(expected);
    ASSERT_FALSE(want.empty());

    auto* w = OpenText(file);
    ASSERT_NE(w, nullptr);
    w->LoadText();
    if (c.rich) w->SwitchPlainRich();
    SetForegroundWindow(w->Handle());
    Pump();
    dialogtest::TDriver steps;
    steps.Then(MoveStep(testsupport::CentreOf(w->btnEdit->Handle())))
        .Then(LeftStep(true))
        .Then(LeftStep(false))
        .Then(WaitStep([&] { return w->Editing() && GetFocus() == w->Memo->Handle(); }))
        .Then([] {
          testsupport::KeyStrokeWith(VK_CONTROL, VK_HOME);
          testsupport::KeyStroke('X');
          return true;
        })
        .Then(WaitStep([&] { return w->Memo->Modified() && w->Memo->Text().substr(0, 1) == u"x"; }))
        .Then(MoveStep(testsupport::CentreOf(w->btnSave->Handle())))
        .Then(LeftStep(true))
        .Then(LeftStep(false))
        .Then(WaitStep([&] { return !w->Memo->Modified(); }));
    steps.Start();
    steps.WaitFinished();
    EXPECT_FALSE(steps.TimedOut());
    const std::vector<uint8_t> saved = testsupport::ReadFile(file);
    EXPECT_TRUE(saved == want) << FirstDifference(saved, want);
    w->PresetAnswer = mrNo;
    w->Close();
    Pump();

    // Reopened, the text is what was typed.
    auto* again = OpenText(file);
    ASSERT_NE(again, nullptr);
    again->LoadText();
    std::wstring typed = Utf8ToWide("x" + c.text);
    for (size_t at; (at = typed.find(L"\r\n")) != std::wstring::npos;) typed.erase(at + 1, 1);
    std::replace(typed.begin(), typed.end(), L'\n', L'\r');
    EXPECT_TRUE(again->Memo->Text() == std::u16string(typed.begin(), typed.end()));
    again->Memo->SetSelection(again->Memo->TextLength(), 0);
    again->Memo->Send(EM_SCROLLCARET);
    Shoot(again, std::string("text-window-saved-") + c.name);
    again->Close();
    Pump();
  }
  int leftovers = 0;
  for (auto& p : fs::directory_iterator(dir)) leftovers += p.path().extension() == ".new";
  EXPECT_EQ(leftovers, 0);
}

// Enter and its kin start a new line at the caret, in plain and in rich mode: a click at the end
// of a line, the key, "line4" typed and Save give the file with the line break.
TEST(TextWindow, EnterStartsANewLine) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  const fs::path file = testsupport::ScratchDir("textenter") / "lines.txt";
  const struct {
    const char* name;
    bool rich;
    std::vector<WORD> modifiers;
    bool keypad;
  } cases[] = {
      {"plain", false, {}, false},           {"rich", true, {}, false},
      {"plain keypad", false, {}, true},     {"rich keypad", true, {}, true},
      {"plain shift", false, {VK_SHIFT}, false}, {"rich shift", true, {VK_SHIFT}, false},
      {"plain ctrl", false, {VK_CONTROL}, false}, {"rich ctrl", true, {VK_CONTROL}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(file, "line1\r\nline2\r\nline3\r\n");
    auto* w = OpenText(file);
    ASSERT_NE(w, nullptr);
    w->LoadText();
    if (c.rich) w->SwitchPlainRich();
    SetForegroundWindow(w->Handle());
    Pump();
    TRichEdit& memo = *w->Memo;
    const int64_t lineEnd = memo.Send(EM_LINEINDEX, 2) + memo.Send(EM_LINELENGTH, memo.Send(EM_LINEINDEX, 2));
    dialogtest::TDriver steps;
    steps.Then(MoveStep(testsupport::CentreOf(w->btnEdit->Handle())))
        .Then(LeftStep(true))
        .Then(LeftStep(false))
        .Then(WaitStep([&] { return w->Editing() && GetFocus() == memo.Handle(); }))
        // Past the end of the third line, which puts the caret at its end.
        .Then(MoveStep([&] {
          POINTL at{};
          memo.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), static_cast<LPARAM>(lineEnd));
          return memo.ClientToScreen({static_cast<int>(at.x) + 40, static_cast<int>(at.y) + 4});
        }))
        .Then(LeftStep(true))
        .Then(LeftStep(false))
        .Then(WaitStep([&] { return memo.SelStart() == lineEnd && memo.SelLength() == 0; }))
        .Then([&] {
          testsupport::KeyChord(c.modifiers, VK_RETURN, c.keypad);
          testsupport::TypeText(L"line4");
          return true;
        })
        .Then(WaitStep([&] { return memo.Text().find(u"line4") != std::u16string::npos; }))
        .Then(MoveStep(testsupport::CentreOf(w->btnSave->Handle())))
        .Then(LeftStep(true))
        .Then(LeftStep(false))
        .Then(WaitStep([&] { return !memo.Modified(); }));
    steps.Start();
    steps.WaitFinished();
    EXPECT_FALSE(steps.TimedOut());
    EXPECT_EQ(TextOf(file), "line1\r\nline2\r\nline3\r\nline4\r\n");
    w->PresetAnswer = mrNo;
    w->Close();
    Pump();
  }
}

// The find and replace dialogs by keyboard alone: Enter finds the next, Esc closes, Tab moves
// from box to box and Alt+A replaces all.
TEST(TextWindow, FindAndReplaceDialogsAnswerTheKeyboard) {
  using testsupport::KeyStroke;
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::TypeText;
  using testsupport::WaitStep;
  const fs::path file = testsupport::ScratchDir("textfindkeys") / "lazy.txt";
  WriteText(file, "the lazy dog and the lazy cat\r\n");
  auto* w = OpenText(file);
  ASSERT_NE(w, nullptr);
  w->LoadText();
  SetForegroundWindow(w->Handle());
  Pump();
  TRichEdit& memo = *w->Memo;
  auto click = [&](dialogtest::TDriver& d, TWindow* button) {
    d.Then(MoveStep(testsupport::CentreOf(button->Handle()))).Then(LeftStep(true)).Then(LeftStep(false));
  };
  auto dialog = [](const char* caption) { return dialogtest::FindForm(caption); };
  auto box = [&](const char* caption, int id) { return dialogtest::WindowText(GetDlgItem(dialog(caption), id)); };
  auto act = [](std::function<void()> f) {
    return [f] {
      f();
      return true;
    };
  };
  dialogtest::TDriver steps;
  click(steps, w->btnEdit);
  steps.Then(WaitStep([&] { return w->Editing(); }));
  click(steps, w->btnFind);
  steps.Then(WaitStep([&] { return dialog("Find") && GetFocus() == GetDlgItem(dialog("Find"), edt1); }))
      .Then(act([] {
        TypeText(L"dog");
        KeyStroke(VK_RETURN);
      }))
      .Then(WaitStep([&] { return memo.SelText() == u"dog"; }))
      .Then(act([] { KeyStroke(VK_ESCAPE); }))
      .Then(WaitStep([&] { return !dialog("Find"); }))
      // The caret to the start, so that the replace goes over the whole text.
      .Then(MoveStep([&] { return memo.ClientToScreen({2, 4}); }))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return memo.SelStart() == 0 && memo.SelLength() == 0; }));
  click(steps, w->btnReplace);
  steps.Then(WaitStep([&] { return dialog("Replace") && GetFocus() == GetDlgItem(dialog("Replace"), edt1); }))
      .Then(act([] {
        KeyStroke(VK_END);
        testsupport::KeyStrokeWith(VK_SHIFT, VK_HOME);
        TypeText(L"lazy");
        KeyStroke(VK_TAB);
        TypeText(L"sleepy");
      }))
      .Then(WaitStep([&] { return box("Replace", edt2) == "sleepy"; }))
      .Then(act([&] {
        EXPECT_EQ(box("Replace", edt1), "lazy");
        testsupport::KeyStrokeWith(VK_MENU, 'A');
      }))
      .Then(WaitStep([&] { return memo.Text() == u"the sleepy dog and the sleepy cat\r"; }));
  steps.Start();
  steps.WaitFinished();
  EXPECT_FALSE(steps.TimedOut());
  auto utf8 = [](const std::u16string& t) { return WideToUtf8(std::wstring(t.begin(), t.end())); };
  EXPECT_EQ(utf8(memo.Text()), "the sleepy dog and the sleepy cat\r");
  EXPECT_FALSE(dialog("Find"));
  w->PresetAnswer = mrNo;
  w->Close();
  Pump();
}

TEST(TextWindow, RichTextHtmlAndBackspaces) {
  const fs::path dir = testsupport::ScratchDir("textwin2");
  WriteText(dir / "doc.rtf", "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Arial;}\\f0\\pard Hello {\\b bold} world.\\par}");
  auto stream = Open(dir / "doc.rtf");
  ASSERT_TRUE(OpenTextWindow(nullptr, stream));
  auto* w = dynamic_cast<TTextWindow*>(Screen.Forms.back());
  w->LoadText();
  EXPECT_NE(w->Memo->Text().find(u"{\\rtf1"), std::u16string::npos);  // plain: the source
  // A font chosen for the plain text is not what rich text starts from: the window's own is.
  const std::string ownFace = w->SavedFont.Name();
  w->Memo->Font().SetName(ownFace == "Courier New" ? "Arial" : "Courier New");
  w->Memo->Font().SetSize(w->SavedFont.Size() + 6);
  w->Memo->SetDefaultFormat(w->Memo->Font());
  w->SwitchPlainRich();
  EXPECT_FALSE(w->PlainMode());
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  SendMessageW(w->Memo->Handle(), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
  EXPECT_EQ(WideToUtf8(cf.szFaceName), ownFace);
  EXPECT_EQ(cf.yHeight, w->SavedFont.Size() * 20);
  EXPECT_EQ(w->Memo->Text().find(u"{\\rtf1"), std::u16string::npos);
  EXPECT_NE(w->Memo->Text().find(u"Hello bold world."), std::u16string::npos);
  EXPECT_FALSE(w->FontBtn->Enabled());
  // Unsaved edits and Cancel: mode and text stay.
  w->SetEditing(true);
  w->Memo->SetSelection(0, 0);
  w->Memo->SetSelText(u"X");
  const std::u16string edited = w->Memo->Text();
  w->PresetAnswer = mrCancel;
  w->SwitchPlainRich();
  EXPECT_FALSE(w->PlainMode());
  EXPECT_EQ(w->Memo->Text(), edited);
  w->PresetAnswer = mrNo;
  w->Close();
  Pump();

  WriteText(dir / "page.html", "<html><body>hi</body></html>");
  stream = Open(dir / "page.html");
  ASSERT_TRUE(OpenTextWindow(nullptr, stream));
  w = dynamic_cast<TTextWindow*>(Screen.Forms.back());
  EXPECT_TRUE(w->btnHTML->Enabled());
  w->Close();
  Pump();

  WriteText(dir / "over.txt", "\b\babc\bd");
  ViewerHost().StripTextfileBackspace = true;
  stream = Open(dir / "over.txt");
  ASSERT_TRUE(OpenTextWindow(nullptr, stream));
  w = dynamic_cast<TTextWindow*>(Screen.Forms.back());
  w->PresetAnswer = mrOk;
  w->LoadText();
  ViewerHost().StripTextfileBackspace = false;
  EXPECT_EQ(w->Memo->Text(), u"abd");
  EXPECT_EQ(w->CharCount(), 3);
  EXPECT_FALSE(w->Memo->Modified());
  w->Close();
  Pump();
}

TEST(TextWindow, DecodeGate) {
  const fs::path dir = testsupport::ScratchDir("textwin3");
  const std::string block = "begin 644 abc.bin\r\n#86)C\r\n`\r\nend\r\n";
  // A file of exactly 1,000,000 bytes is never offered; one byte less is.
  for (size_t size : {1000000u, 999999u}) {
    std::string text = block;
    while (size - text.size() > 80) text += std::string(78, 'x') + "\r\n";
    text += std::string(size - text.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(text.size(), size);
    WriteText(dir / "mail.txt", text);
    auto stream = Open(dir / "mail.txt");
    ASSERT_TRUE(OpenTextWindow(nullptr, stream));
    auto* w = dynamic_cast<TTextWindow*>(Screen.Forms.back());
    w->LoadText();
    EXPECT_EQ(w->DecodeButton->Enabled(), size < 1000000) << size;
    if (size < 1000000) {
      w->PresetAnswer = mrOk;
      w->Decode();  // renames the text to .uue and closes the window
      Pump();
      EXPECT_EQ(testsupport::ReadFile(dir / "abc.bin"), (std::vector<uint8_t>{'a', 'b', 'c'}));
      EXPECT_TRUE(fs::exists(dir / "mail.uue"));
    } else {
      w->Close();
      Pump();
    }
  }
}

}  // namespace

// Printing through the real spooler (tests/PrintedPages.h); skipped without a printer.
namespace {

using PrintTest = testsupport::PrintedPagesTest;

// Rows of a printed hex dump page: lines that begin with an 8-digit offset and a blank.
int HexRows(const std::string& page) {
  int rows = 0;
  std::istringstream lines(page);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.size() < at + 9 || line[at + 8] != ' ') continue;
    if (line.find_first_not_of("0123456789ABCDEF", at) == at + 8) ++rows;
  }
  return rows;
}

TEST_F(PrintTest, HexListingPagesAndHeaders) {
  const fs::path dir = testsupport::ScratchDir("hexprint");
  std::vector<uint8_t> data(300 * 16);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>('A' + i % 26);
  testsupport::WriteFile(dir / "dump.bin", data);
  THexWindow* w = OpenHexWindow(nullptr, (dir / "dump.bin").string());
  Pump();
  w->PrintDump();
  EXPECT_EQ(PrintingFrm, nullptr);
  const auto pages = PrintedPages();
  ASSERT_GE(pages.size(), 2u);
  // Every page holds its header and the same number of rows, the last the rest; no row is lost.
  std::vector<int> rows;
  for (size_t k = 0; k < pages.size(); ++k) {
    EXPECT_NE(pages[k].find("Page " + std::to_string(k + 1) + "   "), std::string::npos) << k;
    EXPECT_NE(pages[k].find("dump.bin"), std::string::npos) << k;
    rows.push_back(HexRows(pages[k]));
  }
  int total = 0;
  for (size_t k = 0; k < rows.size(); ++k) {
    total += rows[k];
    if (k + 1 < rows.size()) EXPECT_EQ(rows[k], rows[0]) << k;
  }
  EXPECT_EQ(total, 300);
  EXPECT_NE(pages.front().find("00000000 41 42 43"), std::string::npos);
  EXPECT_NE(pages.back().find("000012B0"), std::string::npos);  // the last row
  w->Close();
  Pump();
}

TEST_F(PrintTest, TextPagesCarryTheHeader) {
  const fs::path dir = testsupport::ScratchDir("textprint");
  std::string text;
  for (int i = 0; i < 150; ++i) text += "Printed line " + std::to_string(i) + "\r\n";
  WriteText(dir / "printme.txt", text);
  auto stream = Open(dir / "printme.txt");
  ASSERT_TRUE(OpenTextWindow(nullptr, stream));
  auto* w = dynamic_cast<TTextWindow*>(Screen.Forms.back());
  w->LoadText();
  // The header's date and time in the system's short formats, as they read when the print
  // started or, past a minute's turn, when it ended.
  const tFormatSettings fs = Platform().FormatSettings();
  auto stamp = [&fs] {
    const tDateTimeFields now = DecodeDateTime(Platform().Now());
    return FormatDatePicture(fs.ShortDateFormat, now, fs) + " " +
           FormatTimePicture(fs.ShortTimeFormat, now, fs) + " ";
  };
  const std::string before = stamp();
  w->PrintText();
  const std::string after = stamp();
  const auto pages = PrintedPages();
  ASSERT_GE(pages.size(), 2u);
  std::string header;  // the first page with each run of blanks as one
  for (char c : pages[0])
    if (c != ' ' || header.empty() || header.back() != ' ') header += c;
  EXPECT_TRUE(header.find(before) != std::string::npos || header.find(after) != std::string::npos)
      << before << "| " << header.substr(0, 80);
  EXPECT_NE(pages[0].find("Printed line 0"), std::string::npos);
  EXPECT_NE(pages.back().find("Printed line 149"), std::string::npos);
  // The header in the memo's proportional font: the text tool gives its blanks back as one.
  for (size_t k = 0; k < pages.size(); ++k) {
    EXPECT_NE(pages[k].find("Page " + std::to_string(k + 1) + " "), std::string::npos) << k;
    EXPECT_NE(pages[k].find("printme.txt"), std::string::npos) << k;
  }
  w->Close();
  Pump();
}

// A dump prints (it lets messages through between its pages) while the Print button of another
// window is clicked with the real mouse: that print is refused without touching the running
// job. No print dialog opens, the job keeps its progress form and its window stays disabled,
// the printer keeps the job's settings, and every page comes in the job's orientation and font.
TEST_F(PrintTest, APrintFromAnotherWindowLeavesTheRunningJobAlone) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  const fs::path dir = testsupport::ScratchDir("printbusy");
  constexpr int kRows = 6000;
  std::vector<uint8_t> data(kRows * 16);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>('A' + i % 26);
  testsupport::WriteFile(dir / "running.bin", data);
  testsupport::WriteFile(dir / "second.bin", std::vector<uint8_t>(64, 'Z'));
  THexWindow* a = OpenHexWindow(nullptr, (dir / "running.bin").string());
  THexWindow* b = OpenHexWindow(nullptr, (dir / "second.bin").string());
  b->SetBounds(0, 0, 420, 200);  // clear of the progress form, which is centred on the screen
  SetForegroundWindow(b->Handle());
  Pump();
  // The job runs in landscape; the other window's print would ask for portrait.
  Printer().SetOrientation(poLandscape);
  const std::vector<uint8_t> settings = Printer().Settings();
  const HWND secondPrint = b->PrintBtn->Handle();
  bool clickTaken = false;
  Application.OnMessage = [&](MSG& m) {
    if (m.message == WM_LBUTTONUP && m.hwnd == secondPrint) clickTaken = true;
    return false;
  };
  TPrintingFrm* form = nullptr;
  int clickPage = 0;
  bool runningAtClick = false, dialog = false, sameForm = false, ownerDisabled = false;
  bool settingsKept = false;
  dialogtest::TDriver steps;
  steps.Then(WaitStep([&] { return PrintingFrm && Printer().Printing(); }))
      .Then([&] {
        form = PrintingFrm;
        return true;
      })
      .Then(MoveStep(testsupport::CentreOf(secondPrint)))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return clickTaken; }))
      .Then([&] {
        runningAtClick = Printer().Printing();
        clickPage = Printer().PageNumber();
        return true;
      })
      // The click was handled once the job prints on: a print dialog opened by it would have
      // held the job until answered, as a user would answer it (OK).
      .Then(WaitStep([&] {
        if (HWND d = dialogtest::FindForm("Print"); d && !dialog) {
          dialog = true;
          PostMessageW(d, WM_COMMAND, IDOK, 0);
        }
        return !Printer().Printing() || Printer().PageNumber() > clickPage + 1;
      }, 120000))
      .Then([&] {
        sameForm = form && PrintingFrm == form;
        ownerDisabled = !IsWindowEnabled(a->Handle());
        settingsKept = Printer().Settings() == settings;
        dialogtest::ScreenshotWithCursor("print-from-another-window");
        return true;
      });
  steps.Start();
  a->PrintDump();
  steps.WaitFinished();
  Application.OnMessage = nullptr;
  Pump();
  EXPECT_FALSE(steps.TimedOut());
  EXPECT_TRUE(runningAtClick);  // else the dump is too short to test anything
  EXPECT_FALSE(dialog);
  EXPECT_TRUE(sameForm);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(settingsKept);
  EXPECT_EQ(Printer().Orientation(), poLandscape);
  EXPECT_EQ(PrintingFrm, nullptr);
  EXPECT_TRUE(IsWindowEnabled(a->Handle()));
  testsupport::RgbImage first;
  const auto pages = PrintedPages("", &first);
  ASSERT_GE(pages.size(), 2u);
  EXPECT_GT(first.width, first.height);  // landscape
  // The job's font throughout: every page but the last holds as many rows as the first.
  int total = 0;
  for (size_t k = 0; k < pages.size(); ++k) {
    const int rows = HexRows(pages[k]);
    total += rows;
    if (k + 1 < pages.size()) {
      EXPECT_EQ(rows, HexRows(pages[0])) << k;
    }
  }
  EXPECT_EQ(total, kRows);
  Printer().SetOrientation(poPortrait);
  b->Close();
  a->Close();
  Pump();
}

TEST_F(PrintTest, CancelAbortsThenCloses) {
  TForm owner(nullptr);
  ShowPrintingForm(&owner, "doc.txt");
  ASSERT_NE(PrintingFrm, nullptr);
  EXPECT_FALSE(owner.Enabled());
  ASSERT_TRUE(Printer().BeginDoc());
  PrintingFrm->CancelPrint->Click();
  EXPECT_TRUE(Printer().Aborted());
  EXPECT_FALSE(Printer().Printing());
  PrintingFrm->CancelPrint->Click();
  Pump();
  EXPECT_EQ(PrintingFrm, nullptr);
  EXPECT_TRUE(owner.Enabled());
  Screen.SetCursor(crDefault);
}

}  // namespace
