// The batch tools' windows under Wine: batch convert of a mixed folder through its progress
// window, and the folder-size window on a fixture tree with its chart and printed listing.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include <zlib.h>

#include "foundation/DialogDriver_test.h"
#include "foundation/cProgress.h"
#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "framework/Application.h"
#include "framework/Edit.h"
#include "framework/Label.h"
#include "framework/ListBox.h"
#include "framework/Printer.h"
#include "framework/RadioButton.h"
#include "imaging/uGraphic.h"
#include "shell/BatchConvertWindow.h"
#include "shell/BatchPrintDialog.h"
#include "shell/BatchRenameDialog.h"
#include "shell/FindReplaceForm.h"
#include "shell/MainWindowDriver_test.h"
#include "framework/RichEdit.h"
#include "framework/StatusBar.h"
#include "shell/SuperTreeForm.h"
#include "shell/uMessages.h"
#include "shell/uSettings.h"
#include "tests/MouseInput.h"
#include "tests/PrintedPages.h"
#include "tests/TestSupport.h"
#include "tests/WineDrives.h"
#include "tests/UnixTools.h"
#include "thumbnails/cShowControls.h"
#include "viewers/ViewerHost.h"

namespace fs = std::filesystem;

namespace {

void Pump() { dialogtest::Pump(20); }

// A 24-bit BMP file with a colour ramp.
void WriteBmp(const fs::path& path, int w, int h) {
  const int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> f(54 + static_cast<size_t>(stride) * h);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put(2, static_cast<uint32_t>(f.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &f[54 + static_cast<size_t>(y) * stride + x * 3];
      p[0] = static_cast<uint8_t>(x * 7);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = static_cast<uint8_t>(x + y);
    }
  testsupport::WriteFile(path, f);
}

// A window that records the messages batch convert sends its main window.
class TMessageSink : public TForm {
 public:
  explicit TMessageSink(TComponent* owner) : TForm(owner) {
    for (UINT m : {WM_REFRESHLIST, WM_FOLDER_CHANGED})
      OnMessage(m, [this, m](WPARAM, LPARAM) {
        received.push_back(m);
        return 0;
      });
    FinishCreate();
  }
  std::vector<UINT> received;
};

}  // namespace

TEST(BatchConvertWindow, ConvertsAMixedFolderAndRefreshesItsOwner) {
  RegisterAllFormats();
  const fs::path dir = testsupport::ScratchDir("batchwin");
  WriteBmp(dir / "one.bmp", 30, 20);
  WriteBmp(dir / "two.bmp", 64, 48);
  testsupport::WriteFile(dir / "readme.txt", {'h', 'i'});
  TMessageSink sink(nullptr);
  TSaveOptions o;
  o.Format = sfPNG;
  o.Colors = 280;
  o.BatchSize = bsShrinkLarger;
  o.BatchWidth = 32;
  o.BatchHeight = 32;
  auto* w = new TBatchConvertWindow(nullptr, sink.Handle(),
                                    {dir.string(), "one.bmp", "readme.txt", "two.bmp"}, o, "");
  w->Show();
  EXPECT_FALSE(w->CloseQuery()) << "not closed while converting";
  dialogtest::PumpUntil([] { return BatchConvertWindow == nullptr; }, 300000);
  EXPECT_EQ(BatchConvertWindow, nullptr) << "the window closes itself at the end";
  Pump();
  EXPECT_EQ(sink.received, (std::vector<UINT>{WM_REFRESHLIST, WM_FOLDER_CHANGED}));
  // The outputs read back through the registry: the small one as it was, the large one shrunk.
  for (auto [name, width, height] :
       {std::tuple{"one.png", 30, 20}, std::tuple{"two.png", 32, 24}}) {
    const std::string path = (dir / name).string();
    auto* stream = new tBuffStream(path, OpenFileStream(path), false);
    tGraphicID id(stream);
    ASSERT_TRUE(id.IdentifyPicture()) << name;
    EXPECT_EQ(id.Width, width) << name;
    EXPECT_EQ(id.Height, height) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "readme.png"));
}

namespace {

// Reads each picture with PIL (Debian's python3-pil) and writes, per picture, its format, its size,
// whether its pixels equal those of the source given with it ("-": not compared) and whether it
// carries the batch comment ("note").
const char kPilCheck[] = R"(import os, sys
from PIL import Image
lines = []
for pair in sys.argv[2:]:
    out, src = pair.split('|')
    try:
        im = Image.open(out)
        im.load()
        same = '-'
        if src:
            same = 'same' if im.convert('RGB').tobytes() == Image.open(src).convert('RGB').tobytes() else 'differs'
        texts = [v for v in im.info.values() if isinstance(v, (str, bytes))]
        if hasattr(im, 'tag_v2'):
            texts.append(str(im.tag_v2.get(270, '')))
        note = 'note' if any(b'batch note' in (t if isinstance(t, bytes) else t.encode()) for t in texts) else '-'
        lines.append('%s %s %dx%d %s %s' % (os.path.basename(out), im.format, im.width, im.height, same, note))
    except Exception as e:
        lines.append('%s unreadable %s' % (os.path.basename(out), e))
open(sys.argv[1] + '.part', 'w').write('\n'.join(lines) + '\n')
os.rename(sys.argv[1] + '.part', sys.argv[1])
)";

// A PNG whose header asks for a picture larger than any reader accepts: identified, never
// decoded.
void WriteTooLargePng(const fs::path& path) {
  std::vector<uint8_t> f = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, std::vector<uint8_t> data) {
    for (int i = 3; i >= 0; --i) f.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
    data.insert(data.begin(), type, type + 4);
    f.insert(f.end(), data.begin(), data.end());
    const uLong crc = crc32(0, data.data(), static_cast<uInt>(data.size()));
    for (int i = 3; i >= 0; --i) f.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  };
  chunk("IHDR", {0, 0, 0x9c, 0x40, 0, 0, 0x9c, 0x40, 8, 2, 0, 0, 0});  // 40000 x 40000 RGB
  chunk("IEND", {});
  testsupport::WriteFile(path, f);
}

}  // namespace

// The program's own road: the save pipeline converts a folder with a picture, a text file, a
// picture too large to decode and a larger picture into each of the seven formats; the broken one
// is counted and the rest done. Debian's PIL reads every output back.
TEST(BatchConvertWindow, ConvertsThroughTheSavePipelineToEachFormat) {
  RegisterAllFormats();
  InstallBatchConvertPipeline();
  const fs::path root = testsupport::ScratchDir("batchpipe");
  const std::string unixRoot = testsupport::UnixFileName(root);
  std::vector<std::string> checks;
  std::vector<std::string> expected;
  const char* extensions[] = {"gif", "pcx", "bmp", "tga", "tif", "jpg", "png"};
  const char* pilNames[] = {"GIF", "PCX", "BMP", "TGA", "TIFF", "JPEG", "PNG"};
  for (int format = sfGIF; format <= sfPNG; ++format) {
    const fs::path dir = root / extensions[format];
    fs::create_directories(dir);
    WriteBmp(dir / "a.bmp", 30, 20);
    testsupport::WriteFile(dir / "b.txt", {'h', 'i'});
    WriteTooLargePng(dir / "c.png");
    WriteBmp(dir / "d.bmp", 64, 48);
    TSaveOptions o;
    o.Format = format;
    o.Colors = format == sfGIF ? 256 : 280;
    o.BatchSize = bsShrinkLarger;
    o.BatchWidth = 32;
    o.BatchHeight = 32;
    auto* w = new TBatchConvertWindow(nullptr, nullptr,
                                      {dir.string(), "a.bmp", "b.txt", "c.png", "d.bmp"}, o,
                                      "batch note");
    std::string report;
    w->OnReport = [&](const std::string& text) { report = text; };
    int converted = -1, skipped = -1, failed = -1;
    std::vector<std::string> outputs;
    // The window frees itself as it closes: its counts are taken on the way.
    w->OnClose = [&, w, freeIt = w->OnClose](TComponent* sender, TCloseAction& action) {
      converted = w->Run.Converted, skipped = w->Run.Skipped, failed = w->Run.Failed;
      outputs = w->Run.Outputs;
      freeIt(sender, action);
    };
    w->Show();
    dialogtest::PumpUntil([] { return BatchConvertWindow == nullptr; }, 300000);
    ASSERT_EQ(BatchConvertWindow, nullptr) << extensions[format];
    EXPECT_EQ(converted, 2) << extensions[format] << report;
    EXPECT_EQ(skipped, 1) << extensions[format];
    EXPECT_EQ(failed, 1) << extensions[format];
    EXPECT_NE(report.find("c.png"), std::string::npos) << report;
    ASSERT_EQ(outputs.size(), 2u) << extensions[format];
    // The small picture as it was (pixel for pixel where the format keeps every colour), the
    // larger one shrunk into 32 x 32.
    const bool lossless = format != sfGIF && format != sfJPG;
    const std::string a = ExtractFileName(outputs[0]), d = ExtractFileName(outputs[1]);
    checks.push_back(testsupport::UnixFileName(outputs[0]) + "|" +
                     (lossless ? testsupport::UnixFileName(dir / "a.bmp") : ""));
    checks.push_back(testsupport::UnixFileName(outputs[1]) + "|");
    // The formats with a comment block carry the batch's comment.
    const std::string note =
        format == sfGIF || format == sfJPG || format == sfPNG || format == sfTIF ? " note" : " -";
    expected.push_back(a + " " + pilNames[format] + " 30x20 " + (lossless ? "same" : "-") + note);
    expected.push_back(d + " " + pilNames[format] + " 32x24 -" + note);
    EXPECT_EQ(a[0], 'a') << a;
    EXPECT_EQ(ExtractFileExt(d), std::string(".") + extensions[format]) << d;
  }
  if (unixRoot.empty()) GTEST_SKIP() << "Debian's tools are reached only under Wine";
  const fs::path script = root / "check.py";
  testsupport::WriteFile(script, {kPilCheck, kPilCheck + sizeof kPilCheck - 1});
  std::vector<std::string> args = {testsupport::UnixFileName(script), unixRoot + "/pil.txt"};
  args.insert(args.end(), checks.begin(), checks.end());
  const std::string text = testsupport::RunUnixForResult("/usr/bin/python3", args, root / "pil.txt");
  std::string want;
  for (const std::string& line : expected) want += line + "\n";
  EXPECT_EQ(text, want);
}

// The progress window as it shows a step: the file's name and the bar filled to the percent
// (segments on the left, the background on the right); its picture saved.
TEST(BatchConvertWindow, Screenshot) {
  RegisterAllFormats();
  const fs::path dir = testsupport::ScratchDir("batchwin_shot");
  WriteBmp(dir / "holiday.bmp", 8, 8);
  TSaveOptions o;
  o.Format = sfBMP;
  auto* w = new TBatchConvertWindow(nullptr, nullptr, {dir.string(), "holiday.bmp"}, o, "");
  w->lblStep->SetCaption("holiday.bmp");
  w->Progress->SetPercent(40);
  ShowWindow(w->Handle(), SW_SHOWNA);  // shown without starting the run
  const auto pixel = [&](int x) {
    HDC dc = GetDC(w->Progress->Handle());
    const COLORREF c = GetPixel(dc, x, w->Progress->Height() / 2);
    ReleaseDC(w->Progress->Handle(), dc);
    return c;
  };
  const COLORREF segment = ColorToRGB(w->Progress->SegmentColor());
  const int width = w->Progress->Width();
  EXPECT_TRUE(dialogtest::PumpUntil([&] {
    return w->Progress->PaintedSegments() > 0 && pixel(width / 10) == segment &&
           pixel(width * 9 / 10) != segment;
  })) << std::hex
      << pixel(width / 10) << " " << pixel(width * 9 / 10);
  EXPECT_TRUE(IsWindowVisible(w->lblStep->Handle()));
  EXPECT_EQ(dialogtest::WindowText(w->lblStep->Handle()), "holiday.bmp");
  const fs::path shot = dir / "shot.bmp";
  ASSERT_TRUE(dialogtest::SaveWindowPicture(w->Handle(), shot.string()));
  RECT r;
  GetWindowRect(w->Handle(), &r);
  const std::vector<uint8_t> picture = testsupport::ReadFile(shot);
  ASSERT_GT(picture.size(), 26u);
  EXPECT_EQ(picture[18] | picture[19] << 8, r.right - r.left);
  dialogtest::Screenshot(w->Handle(), "batch-convert");
  while (w->Run.Step()) {
  }
  w->Close();
  Pump();
}

namespace {

// folder, with files of known sizes below it.
// The folders and files of a drive's root.
void FixtureTree(const fs::path& root) {
  fs::create_directories(root / "photos" / "2001");
  fs::create_directories(root / "music");
  fs::create_directories(root / ".cache");
  testsupport::WriteFile(root / "top.txt", std::vector<uint8_t>(1));
  testsupport::WriteFile(root / "photos" / "a.jpg", std::vector<uint8_t>(10000));
  testsupport::WriteFile(root / "photos" / "2001" / "b.jpg", std::vector<uint8_t>(20000));
  testsupport::WriteFile(root / "music" / "c.mid", std::vector<uint8_t>(3000));
  testsupport::WriteFile(root / ".cache" / "x", std::vector<uint8_t>(99999));
}

}  // namespace

// A drive of its own (a Wine drive letter over a fresh folder), chosen in the window's drive
// combo and scanned by its Go button.
TEST(SuperTree, ScansADriveAndCharts) {
  testsupport::tWineDrive drive('V', DRIVE_FIXED);
  ASSERT_TRUE(drive.Ok()) << "Wine did not make drive V:";
  FixtureTree(drive.UnixRoot());
  TSuperTree32* w = ShowFolderSizeWindow('v');
  Pump();
  EXPECT_EQ(w->DriveCombo->Drive(), 'v');
  ASSERT_TRUE(w->btnGo->Enabled());
  w->btnGo->Click();
  Pump();
  EXPECT_EQ(w->Orvex_STree1->DriveShown(), 'v');
  EXPECT_EQ(w->Orvex_STree1->Scan.Records()[0].Name, "v:\\");
  const int64_t cluster = w->Orvex_STree1->Scan.ClusterSize();
  ASSERT_GT(cluster, 0);
  auto clusters = [&](int64_t size) { return (size + cluster - 1) / cluster * cluster; };
  // Root, music, photos, photos\2001: the dot folder is not read.
  EXPECT_EQ(w->Orvex_STree1->RecordCount(), 4);
  EXPECT_EQ(w->Orvex_STree1->Scan.Stat(0, 9), 4);
  EXPECT_EQ(w->Orvex_STree1->Scan.Stat(0, 10), 33001);
  EXPECT_EQ(w->Orvex_STree1->Scan.Stat(0, 11),
            clusters(1) + clusters(10000) + clusters(20000) + clusters(3000));
  EXPECT_EQ(w->Stats[2][1]->Caption(), "4");
  EXPECT_EQ(w->Stats[2][2]->Caption(), "33,001");
  EXPECT_EQ(w->Stats[2][0]->Caption(), "3");
  w->ShowSelection(2);
  EXPECT_EQ(w->lblFolder->Caption(), "photos");
  EXPECT_EQ(w->Stats[1][2]->Caption(), "30,000");
  EXPECT_EQ(w->Stats[0][2]->Caption(), "10,000");
  dialogtest::Screenshot(w->Handle(), "supertree");

  w->btnChartClick();
  Pump();
  ASSERT_EQ(w->ListBox1->Count(), 4);
  EXPECT_NE(w->ListBox1->String(0).find("photos\\2001"), std::string::npos);
  EXPECT_EQ(w->Chart().Slices.back().Label, "other");
  dialogtest::Screenshot(w->Handle(), "supertree-chart");
  w->seChart->SetValue(21);
  w->DrawChart(false);
  EXPECT_EQ(w->seChart->Value(), 8);
  w->Close();
  Pump();
}

// The window's own rules: its help context, the smallest size the user can drag it to, Ctrl+F12
// (not while maximised), and the placement setting: the screen's height, centred at the top, or
// where the system puts it.
TEST(SuperTree, WindowRules) {
  for (const int placement : {1, 0}) {
    SCOPED_TRACE(placement);
    ViewerHost().WindowPlacement = placement;
    auto* w = new TSuperTree32(nullptr);
    w->Show();
    Pump();
    EXPECT_EQ(w->HelpContext, 68);
    const RECT r = w->BoundsRect();
    if (Screen.Height() >= 481) {
      EXPECT_EQ(r.bottom - r.top, Screen.Height() - 20);
      if (placement == 1) {
        EXPECT_EQ(r.top, 10);
        EXPECT_EQ(r.left, (Screen.Width() - (r.right - r.left)) / 2);
      }
    }
    MINMAXINFO info{};
    SendMessageW(w->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 542);
    EXPECT_EQ(info.ptMinTrackSize.y, 240);
    mainwindowtest::Key(w->Orvex_STree1, VK_F12, false, true);
    EXPECT_EQ(w->Width(), 542);
    EXPECT_EQ(w->Height(), 440);
    EXPECT_EQ(w->ListBox1->Height(), 116);
    // Maximised, the key leaves the window as it is.
    ShowWindow(w->Handle(), SW_MAXIMIZE);
    Pump();
    const int wide = w->Width();
    mainwindowtest::Key(w->Orvex_STree1, VK_F12, false, true);
    EXPECT_EQ(w->Width(), wide);
    w->Close();
    Pump();
  }
  ViewerHost().WindowPlacement = 1;
}

namespace {

// The text of the next PDF that cups-pdf writes into out (a Unix folder), read with poppler's
// pdftotext (run as a Unix program); the PDF is removed after. Jobs of one title share a file
// name, so each is read before the next starts.
std::string PrintedText(const std::string& out, std::set<std::string>& before) {
  const fs::path pdfDir = fs::path("Z:" + out);
  fs::path pdf;
  for (int i = 0; i < 3000 && pdf.empty(); ++i) {
    Sleep(100);
    for (auto& p : fs::directory_iterator(pdfDir))
      if (p.path().extension() == ".pdf" && !before.count(p.path().filename().string()))
        pdf = p.path();
  }
  if (pdf.empty()) return "";
  before.insert(pdf.filename().string());  // a kept PDF is not read again for the next job
  // Written whole once it ends in the end-of-file mark and its size holds still.
  for (int i = 0; i < 300; ++i, Sleep(200)) {
    const auto bytes = testsupport::ReadFile(pdf);
    const std::string tail(bytes.end() - std::min<size_t>(bytes.size(), 16), bytes.end());
    if (tail.find("%%EOF") == std::string::npos) continue;
    Sleep(500);
    std::error_code ec;  // (a vanished file throws nothing: the wait goes on)
    if (fs::file_size(pdf, ec) == bytes.size() && !ec) break;
  }
  const std::string unixPdf = std::string(out) + "/" + pdf.filename().string();
  const std::wstring w(unixPdf.begin(), unixPdf.end());
  // The shell leaves a mark once the tool has ended: the text is then whole.
  std::wstring cmd = L"/bin/sh -c \"/usr/bin/pdftotext -layout '" + w + L"' '" + w +
                     L".txt'; touch '" + w + L".done'\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // Wine leaves the process information of a Unix program stale (it may name this program's
  // standard output): no wait on it and no close; the mark tells when it is done.
  CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  fs::path txt = pdf, done = pdf;
  txt += ".txt";
  done += ".done";
  for (int i = 0; i < 1200 && !fs::exists(done); ++i) Sleep(100);
  const auto bytes = testsupport::ReadFile(txt);
  std::error_code ec;
  fs::remove(txt, ec);
  fs::remove(done, ec);
  if (!std::getenv("TAVIS_KEEP_PRINTS")) fs::remove(pdf, ec);
  return std::string(bytes.begin(), bytes.end());
}

// Files of an earlier run share the names this run's jobs get: they go first.
std::set<std::string> PdfsBefore(const std::string& out, const std::string& title) {
  std::set<std::string> before;
  for (auto& p : fs::directory_iterator(fs::path("Z:" + out))) {
    std::error_code ec;
    if (p.path().filename().string().find(title) != std::string::npos)
      fs::remove(p.path(), ec);
    else
      before.insert(p.path().filename().string());
  }
  return before;
}

// The print dialog of a print button answered with the button given; false when none came up.
bool AnswerPrintDialog(const std::function<void()>& print, const char* button) {
  dialogtest::TDriver d;
  d.Then([button] { return dialogtest::PressButton("Print", button); });
  d.Start();
  print();
  Pump();
  return d.Finished() && !d.TimedOut();
}

bool AnyPdfNamed(const std::string& out, const std::string& part) {
  for (auto& p : fs::directory_iterator(fs::path("Z:" + out)))
    if (p.path().filename().string().find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// Printing through the real spooler: with tests/cups-session the listing and the chart come out
// as a PDF (checked with poppler's pdftotext, run as a Unix program). Each print button asks the
// print dialog first and prints nothing when it is cancelled.
TEST(SuperTree, PrintsTheListingAndTheChart) {
  const char* out = std::getenv("TAVIS_PRINT_OUT");
  if (!out || !*out || !Printer().Available()) GTEST_SKIP() << "no printer (run in tests/cups-session)";
  std::set<std::string> before = PdfsBefore(out, "SuperTree");
  testsupport::tWineDrive drive('V', DRIVE_FIXED);
  ASSERT_TRUE(drive.Ok()) << "Wine did not make drive V:";
  FixtureTree(drive.UnixRoot());
  TSuperTree32* w = ShowFolderSizeWindow('v');
  w->btnGoClick();
  // Cancelled under another title: a job of that title would come before the next one.
  w->cbModified->SetChecked(true);
  EXPECT_TRUE(AnswerPrintDialog([&] { w->btnPrintClick(); }, "Cancel"));
  w->cbModified->SetChecked(false);
  EXPECT_TRUE(AnswerPrintDialog([&] { w->btnPrintClick(); }, "OK"));
  std::string all = PrintedText(out, before);
  w->btnChartClick();
  w->cbModified->SetChecked(true);
  EXPECT_TRUE(AnswerPrintDialog([&] { w->btnPrintCClick(); }, "Cancel"));
  w->cbModified->SetChecked(false);
  EXPECT_TRUE(AnswerPrintDialog([&] { w->btnPrintCClick(); }, "OK"));
  all += PrintedText(out, before);
  EXPECT_FALSE(AnyPdfNamed(out, "Modified"));
  // The listing shows the folders with their use; the chart page its title and ranks.
  EXPECT_NE(all.find("+photos"), std::string::npos) << all;
  EXPECT_NE(all.find("music"), std::string::npos) << all;
  EXPECT_NE(all.find("largest folders on drive v"), std::string::npos) << all;
  EXPECT_NE(all.find("Tavishore 32 SuperTree"), std::string::npos) << all;
  w->Close();
  Pump();
}

// The listing printed right after a job in another, smaller font (as the gallery's names are):
// on its first page every line lies below the one before by at least its text's height, so no
// two lines print over each other. Read back with poppler's pdftotext -bbox.
TEST(SuperTree, PrintedListingLinesAreApartAfterAJobInAnotherFont) {
  testsupport::PrintOutput output;
  if (!output.Start()) GTEST_SKIP() << "no printer (run in tests/cups-session)";
  TPrinter& printer = Printer();
  printer.Title = "Small names";
  ASSERT_TRUE(printer.BeginDoc());
  printer.Canvas().Font.SetName("Arial");
  printer.Canvas().Font.SetSize(5);
  printer.Canvas().TextOut(100, 100, "a small name");
  printer.EndDoc();
  output.Remove(output.NextPdf("Small_names"));
  testsupport::tWineDrive drive('V', DRIVE_FIXED);
  ASSERT_TRUE(drive.Ok()) << "Wine did not make drive V:";
  FixtureTree(drive.UnixRoot());
  TSuperTree32* w = ShowFolderSizeWindow('v');
  w->btnGoClick();
  w->btnExpand->Click();
  EXPECT_TRUE(AnswerPrintDialog([&] { w->btnPrintClick(); }, "OK"));
  const std::string pdf = output.NextPdf("Tavishore_32_SuperTree");
  ASSERT_FALSE(pdf.empty());
  const auto words = output.PageWords(pdf);
  output.Remove(pdf);
  // The page's lines by their tops, each with the height of its tallest word.
  std::map<int, double> lines;
  for (const auto& word : words) {
    double& height = lines[static_cast<int>(word.yMin * 10 + 0.5)];
    height = std::max(height, word.yMax - word.yMin);
  }
  ASSERT_GE(lines.size(), 5u) << "header and folders";
  for (auto it = lines.begin(); std::next(it) != lines.end(); ++it) {
    const double gap = (std::next(it)->first - it->first) / 10.0;
    EXPECT_GE(gap, it->second) << "a line at " << it->first / 10.0 << " pt, " << it->second
                               << " pt high, has the next " << gap << " pt below it";
  }
  w->Close();
  Pump();
}

TEST(BatchRename, RenamesFilesOnDiskAndSkipsClashesAndUnsafeNames) {
  const fs::path dir = testsupport::ScratchDir("batchrename");
  for (const char* name : {"x.JPG", "y.JPG", "z.gif", "pic002.JPG"})
    testsupport::WriteFile(dir / name, {'1'});
  {
    TdlgBatchRename dlg(nullptr, {"x.JPG", "y.JPG", "z.gif"}, dir.string());
    dlg.SetPage(rpSequence);
    dlg.edPart1->SetText("pic");
    dlg.seDigits->SetValue(3);
    dlg.cbLeadingZeros->SetChecked(true);
    std::vector<std::string> told;
    dlg.OnRenamed = [&](const std::string& from, const std::string& to) {
      told.push_back(from + ">" + to);
    };
    ShowWindow(dlg.Handle(), SW_SHOWNA);
    Pump();
    dialogtest::Screenshot(dlg.Handle(), "batch-rename");
    // x takes 001; y would take 002, which exists, so it stays; z takes 002 then.
    EXPECT_EQ(dlg.OKClick(), 2);
    EXPECT_EQ(told, (std::vector<std::string>{"x.JPG>pic001.JPG", "z.gif>pic002.gif"}));
  }
  for (const char* name : {"pic001.JPG", "y.JPG", "pic002.gif", "pic002.JPG"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  {
    // A replacement that would put a folder separator into the name renames nothing.
    TdlgBatchRename dlg(nullptr, {"y.JPG"}, dir.string());
    dlg.SetPage(rpReplace);
    dlg.edFind->SetText("y");
    dlg.edReplace->SetText("..\\y");
    EXPECT_EQ(dlg.OKClick(), 0);
  }
  testsupport::WriteFile(dir / "ABC.GIF", {'1'});
  {
    TdlgBatchRename dlg(nullptr, {"ABC.GIF", "y.JPG"}, dir.string());
    dlg.SetPage(rpCase);
    dlg.rbLower->SetChecked(false);
    dlg.rbUpper->SetChecked(true);
    EXPECT_EQ(dlg.OKClick(), 1) << "ABC.GIF is upper case already";
  }
  // The names as the folder lists them, case and all: a change of case alone happened.
  std::set<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  EXPECT_TRUE(names.count("ABC.GIF"));
  EXPECT_TRUE(names.count("Y.JPG"));
  EXPECT_FALSE(names.count("y.JPG"));
  EXPECT_FALSE(fs::exists(dir.parent_path() / "y.JPG"));
}

// Names that a batch rename refuses because files of those names exist are not passed over in
// silence: once OK is pressed, one message names each file left as it was and why.
TEST(BatchRename, NamesTheFilesItRefuses) {
  using testsupport::LeftStep;
  using testsupport::MoveStep;
  using testsupport::WaitStep;
  const fs::path dir = testsupport::ScratchDir("batchrename_refused");
  for (const char* name : {"a.jpg", "b.jpg", "c.gif", "pic.jpg"})
    testsupport::WriteFile(dir / name, std::vector<uint8_t>(1, static_cast<uint8_t>(name[0])));
  TdlgBatchRename dlg(nullptr, {"a.jpg", "b.jpg", "c.gif"}, dir.string());
  std::string told;
  dialogtest::TDriver d;
  d.Then(WaitStep([&] { return dlg.Visible() && GetForegroundWindow() == dlg.Handle(); }));
  // The "Base" tab clicked, a base typed, Enter for OK.
  d.Then(MoveStep([&] {
     RECT r{};
     HWND tabs = dlg.PageControl1->Handle();
     SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
     POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
     ClientToScreen(tabs, &p);
     return p;
   }))
      .Then(LeftStep(true))
      .Then(LeftStep(false))
      .Then(WaitStep([&] { return GetFocus() == dlg.edBase->Handle(); }))
      .Then([] {
        testsupport::TypeText(L"pic");
        testsupport::KeyStroke(VK_RETURN);
        return true;
      });
  auto inFront = [] {
    HWND box = dialogtest::FindForm("Warning");
    return box && GetForegroundWindow() == box ? box : nullptr;
  };
  d.Then(WaitStep([&] { return inFront() != nullptr; })).Then([&] {
    told = dialogtest::MessageText(inFront());
    dialogtest::Screenshot(inFront(), "batch-rename-refused");
    testsupport::KeyStroke(VK_RETURN);
    return true;
  });
  d.Start();
  EXPECT_EQ(dlg.ShowModal(), mrOk);
  EXPECT_TRUE(d.WaitFinished());
  EXPECT_EQ(told,
            "'a.jpg' was not renamed: there is already a file called 'pic.jpg'.\r\n"
            "'b.jpg' was not renamed: there is already a file called 'pic.jpg'.");
  EXPECT_EQ(dlg.Renamed, 1);
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : fs::directory_iterator(dir))
    files[e.path().filename().string()] = testsupport::ReadFile(e.path());
  EXPECT_EQ(files,
            (std::map<std::string, std::vector<uint8_t>>{
                {"a.jpg", {'a'}}, {"b.jpg", {'b'}}, {"pic.gif", {'c'}}, {"pic.jpg", {'p'}}}));
}

TEST(BatchPrint, PrintsTwoPicturesPerPageWithNamesAndSkipsOtherFiles) {
  RegisterAllFormats();
  const fs::path dir = testsupport::ScratchDir("batchprint");
  WriteBmp(dir / "wide.bmp", 120, 60);
  WriteBmp(dir / "tall.bmp", 40, 90);
  testsupport::WriteFile(dir / "notes.txt", {'h', 'i'});
  WriteBmp(dir / "third.bmp", 50, 50);
  const std::vector<std::string> files = {dir.string(), "wide.bmp", "notes.txt", "tall.bmp",
                                          "third.bmp"};
  {
    TdlgBatchPrint dlg(nullptr, &files);
    EXPECT_EQ(dlg.lblCount->Caption(), "Print 4 pictures");
    dlg.rbSeparate->SetChecked(false);
    dlg.rbAlbum->SetChecked(true);
    dlg.StyleChanged();
    EXPECT_EQ(dlg.PerPageLabels[3]->Caption(), "12");
    ShowWindow(dlg.Handle(), SW_SHOWNA);
    Pump();
    dialogtest::Screenshot(dlg.Handle(), "batch-print");
  }
  {
    TdlgBatchPrint dlg(nullptr, nullptr);
    EXPECT_EQ(dlg.lblCount->Caption(), "NO PICTURES TO PRINT");
  }
  const char* out = std::getenv("TAVIS_PRINT_OUT");
  if (!out || !*out || !Printer().Available()) GTEST_SKIP() << "no printer (run in tests/cups-session)";
  std::set<std::string> before = PdfsBefore(out, "batch_print");
  tBatchPrintOptions o;
  o.Style = bpSeparatePictures;
  o.PerPage = 1;  // 2 x 1
  o.FileName = true;
  EXPECT_EQ(PrintBatch(files, o, nullptr), 3);
  const std::string text = PrintedText(out, before);
  // Two pages: wide and tall on the first, third on the second; the text file left no cell.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;
  const size_t page = text.find('\f');
  EXPECT_LT(text.find("wide.bmp"), page) << text;
  EXPECT_LT(text.find("tall.bmp"), page) << text;
  EXPECT_GT(text.find("third.bmp"), page) << text;
  EXPECT_EQ(text.find("notes.txt"), std::string::npos);
}

namespace {

// Beside good pictures, three that cannot be decoded, made at test time: a PNG with a damaged
// chunk and one cut short (from PngSuite), and a JPEG-compressed TIFF made by libtiff's tiffcp.
// False when Debian's tools cannot be reached.
bool WriteUndecodablePictures(const fs::path& dir) {
  std::vector<uint8_t> png = testsupport::ReadFile(testsupport::TestData("png/basn2c08.png"));
  testsupport::WriteFile(dir / "truncated.png",
                         std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
  const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
  if (idat == png.end()) return false;
  idat[6] ^= 0x55;  // a byte of the compressed rows: the chunk's check fails
  testsupport::WriteFile(dir / "damaged.png", png);
  const std::string unixDir = testsupport::UnixFileName(dir);
  const std::string source =
      testsupport::UnixFileName(testsupport::TestData("tiff/video-001.tiff"));
  if (unixDir.empty() || source.empty()) return false;
  const char script[] = R"(import os, subprocess, sys
subprocess.run(['/usr/bin/tiffcp', '-c', 'jpeg', '-r', '16', sys.argv[1], sys.argv[2] + '/part.tif'], check=True)
os.rename(sys.argv[2] + '/part.tif', sys.argv[2] + '/jpegcomp.tif')
open(sys.argv[2] + '/made.txt', 'w').write('made')
)";
  testsupport::WriteFile(dir / "tiffcp.py", {script, script + sizeof script - 1});
  testsupport::RunUnixForResult("/usr/bin/python3", {unixDir + "/tiffcp.py", source, unixDir},
                                dir / "made.txt");
  fs::remove(dir / "tiffcp.py");
  fs::remove(dir / "made.txt");
  return fs::exists(dir / "jpegcomp.tif");
}

}  // namespace

// A picture that cannot be decoded prints nothing: two pictures per page with their names, the
// good pictures share the first page, no cell or name of a bad one is printed, and the dialog
// reports them as failed once the job is done.
TEST(BatchPrint, UndecodablePicturesPrintNothingAndAreReportedAsFailed) {
  RegisterAllFormats();
  const fs::path dir = testsupport::ScratchDir("batchprint_undecodable");
  WriteBmp(dir / "first.bmp", 60, 40);
  WriteBmp(dir / "last.bmp", 40, 60);
  if (!WriteUndecodablePictures(dir)) GTEST_SKIP() << "Debian's tools are reached only under Wine";
  const char* out = std::getenv("TAVIS_PRINT_OUT");
  if (!out || !*out || !Printer().Available()) GTEST_SKIP() << "no printer (run in tests/cups-session)";
  std::set<std::string> before = PdfsBefore(out, "batch_print");
  const std::vector<std::string> files = {dir.string(), "first.bmp", "damaged.png",
                                          "truncated.png", "jpegcomp.tif", "last.bmp"};
  tViewerSettings settings = DefaultSettings("C:\\Tavis\\Tavishore32.exe");
  settings.BatchPrintStyle = bpSeparatePictures;
  settings.BatchPrintPerPage = 1;  // 2 x 1
  settings.BatchPrintFileName = true;
  TdlgBatchPrint dlg(nullptr, &files, &settings);
  std::string report;
  dlg.OnReport = [&report](const std::string& text) { report = text; };
  dialogtest::TDriver d;
  d.Then([] { return dialogtest::PressButton("Print", "OK"); });
  d.Start();
  dlg.btnOK->Click();
  Pump();
  ASSERT_TRUE(d.Finished() && !d.TimedOut()) << "the print dialog came up";
  const std::string text = PrintedText(out, before);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << text;
  EXPECT_NE(text.find("first.bmp"), std::string::npos) << text;
  EXPECT_NE(text.find("last.bmp"), std::string::npos) << text;
  for (const char* bad : {"damaged", "truncated", "jpegcomp"}) {
    EXPECT_EQ(text.find(bad), std::string::npos) << text;
    EXPECT_NE(report.find(std::string("\n") + bad), std::string::npos) << report;
  }
  EXPECT_EQ(report.rfind("2 printed, 0 skipped, 3 failed", 0), 0u) << report;
}

// OK of the dialog asks the print dialog first: cancelled, nothing prints (the choices are kept);
// accepted, the album page prints in the orientation the print dialog leaves, which is kept for
// the next time. The print dialog starts from the stored orientation, whatever the printer was
// left in before (the upright case follows a lying print).
TEST(BatchPrint, OkAsksThePrintDialogAndTheAlbumKeepsItsOrientation) {
  RegisterAllFormats();
  const fs::path dir = testsupport::ScratchDir("batchprint_album");
  WriteBmp(dir / "one.bmp", 60, 40);
  WriteBmp(dir / "two.bmp", 40, 60);
  const std::vector<std::string> files = {dir.string(), "one.bmp", "two.bmp"};
  testsupport::PrintOutput output;
  const bool printer = output.Start();
  // The job's title begins with the program's.
  const std::string title = Application.Title;
  Application.Title = "Batch test";
  struct Case {
    int orientation;
    const char* answer;
  } cases[] = {{1, "Cancel"}, {1, "OK"}, {0, "OK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + " " + c.answer);
    const bool print = std::string(c.answer) == "OK";
    if (print && !printer) {
      Application.Title = title;
      GTEST_SKIP() << "no printer (run in tests/cups-session)";
    }
    tViewerSettings settings = DefaultSettings("C:\\Tavis\\Tavishore32.exe");
    settings.BatchPrintStyle = bpAlbumPage;
    settings.BatchPrintPerPage = 1;
    settings.BatchPrintOrientation = c.orientation;
    TdlgBatchPrint dlg(nullptr, &files, &settings);
    EXPECT_EQ(dlg.HelpContext, 59);
    dlg.rbSeparate->SetChecked(false);
    dlg.rbAlbum->SetChecked(true);
    dlg.tbPerPage->SetPosition(2);
    dialogtest::TDriver d;
    d.Then([&c] { return dialogtest::PressButton("Print", c.answer); });
    d.Start();
    dlg.btnOK->Click();
    Pump();
    EXPECT_TRUE(d.Finished() && !d.TimedOut()) << "the print dialog came up";
    EXPECT_EQ(dlg.ModalResult, mrOk);
    // The choices are kept either way.
    EXPECT_EQ(settings.BatchPrintPerPage, 2);
    EXPECT_EQ(settings.BatchPrintOrientation, c.orientation);
    if (!print) continue;
    // As the PDF printer names its files; a cancelled print would have come first.
    const std::string pdf = output.NextPdf("Batch_test_album_page_print");
    ASSERT_FALSE(pdf.empty());
    testsupport::RgbImage page;
    ASSERT_TRUE(output.PagePicture(pdf, 20, page));
    EXPECT_EQ(page.width > page.height, c.orientation == 1) << "the page's orientation";
    output.Remove(pdf);
  }
  Application.Title = title;
}

// F1 in the batch forms asks for their own help topics, wherever the focus is.
TEST(BatchForms, F1AsksForTheFormsHelpTopic) {
  const std::vector<std::string> files = {"C:\\pics", "a.bmp"};
  TdlgBatchPrint print(nullptr, &files);
  TdlgBatchRename rename(nullptr, {"a.bmp"}, "C:\\pics");
  struct Case {
    TForm* form;
    TWindow* focus;
    int context;
  } cases[] = {{&print, print.cbOutline, 59}, {&rename, rename.edBase, 69}};
  const auto help = Application.OnHelp;
  for (const Case& c : cases) {
    int asked = -1;
    Application.OnHelp = [&asked](int context) { asked = context; };
    ShowWindow(c.form->Handle(), SW_SHOWNA);
    c.focus->SetFocus();
    PostMessageW(c.focus->Handle(), WM_KEYDOWN, VK_F1, 1);
    Pump();
    EXPECT_EQ(asked, c.context) << c.form->Caption();
    ShowWindow(c.form->Handle(), SW_HIDE);
  }
  Application.OnHelp = help;
}

TEST(FindReplace, ReplacesInTheTaggedFilesAndLogsInColour) {
  const fs::path dir = testsupport::ScratchDir("fandr");
  const std::string text = "<IMG SRC=a.gif>\r\nimg\n";
  testsupport::WriteFile(dir / "a.htm", {text.begin(), text.end()});
  testsupport::WriteFile(dir / "b.htm", {'n', 'o'});
  const std::vector<std::string> list = {dir.string(), "a.htm", "b.htm"};
  TFandR_form* form = ShowFindReplace(nullptr, &list);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->StatusBar1->PanelText(0), "2 files");
  form->edFind->SetText("img");
  form->edReplace->SetText("picture");
  form->GoClick();
  Pump();
  const auto bytes = testsupport::ReadFile(dir / "a.htm");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "<picture SRC=a.gif>\r\npicture\n");
  const std::u16string log = form->Log->Text();
  EXPECT_NE(log.find(u"0002 a.htm"), std::u16string::npos);
  EXPECT_NE(log.find(u"     b.htm"), std::u16string::npos);
  dialogtest::Screenshot(form->Handle(), "find-replace");
  EXPECT_EQ(ShowFindReplace(nullptr, nullptr), nullptr);
  form->Close();
  Pump();
}
