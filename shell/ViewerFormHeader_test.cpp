// The main window's header under the real window system: the tag and category sections show
// their glyphs, drawn by the window, inside the section.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <filesystem>

#include "foundation/DialogDriver_test.h"
#include "shell/MainWindowDriver_test.h"
#include "shell/ScratchSettings_test.h"
#include "shell/ViewerForm.h"
#include "tests/TestSupport.h"

namespace {
const bool settingsReady = [] {
  StartCommandLine = "Tavishore32.exe";
  testsettings::UseScratchSettings("header_ini");
  return true;
}();

// Pixels of the section's face (its frame left out) that are not the face colour.
int MarkedPixels(HWND header, int section) {
  RECT r;
  Header_GetItemRect(header, section, &r);
  InflateRect(&r, -2, -2);
  HDC dc = GetDC(header);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  int marked = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) marked += GetPixel(dc, x, y) != face;
  ReleaseDC(header, dc);
  return marked;
}
}  // namespace

TEST(ViewerFormHeader, TheGlyphSectionsShowTheirGlyphs) {
  mainwindowtest::Window w(testsupport::ScratchDir("header"));
  THeaderControl& header = *w.form->HeaderControl1;
  RedrawWindow(header.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  dialogtest::Pump();
  for (int section = 0; section < header.SectionCount(); ++section) {
    SCOPED_TRACE(section);
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    ASSERT_TRUE(Header_GetItem(header.Handle(), section, &item));
    const bool glyph = section == 1 || section == 2;
    EXPECT_EQ((item.fmt & HDF_OWNERDRAW) != 0, glyph);
    if (glyph) EXPECT_GT(MarkedPixels(header.Handle(), section), 10);
  }
  dialogtest::Screenshot(w.form->Handle(), "main-header-glyphs");
}

// The history page shows the current folder in its box (a drop-down list, which shows only its
// rows: the folder's row is chosen), also after a folder change; a folder that is not in the
// history leaves the box empty rather than showing another folder.
TEST(ViewerFormHeader, TheHistoryPageShowsTheCurrentFolder) {
  const std::filesystem::path one = testsupport::ScratchDir("history_one");
  const std::filesystem::path two = testsupport::ScratchDir("history_two");
  const std::filesystem::path other = testsupport::ScratchDir("history_other");
  mainwindowtest::Window w(one);
  TComboBox& history = *w.form->cbDir;
  history.Clear();
  for (const std::string& f : {std::string("C:\\"), two.string(), one.string()}) history.Add(f);
  THeaderControl& header = *w.form->HeaderControl1;
  header.OnSectionClick(&header, 0);
  ASSERT_EQ(header.SectionText(0), "drives / HISTORY / bookmarks");
  EXPECT_EQ(history.Text(), one.string());
  struct Case {
    std::filesystem::path folder;
    std::string shown;
  } cases[] = {{two, two.string()}, {other, ""}, {one, one.string()}};
  for (const Case& c : cases) {
    w.form->Orvex_DirList1->SetDirectory(c.folder.string());
    dialogtest::Pump();
    EXPECT_EQ(history.Text(), c.shown) << c.folder.string();
  }
  dialogtest::Screenshot(w.form->Handle(), "main-history-page");
}

// Hiding a column by its section: the labels follow the columns, so the dates that move left
// into the size column's place sit under "Date"; the section clicked is always the column its
// label names.
TEST(ViewerFormHeader, LabelsFollowTheColumnsWhenOneIsHidden) {
  const std::filesystem::path dir = testsupport::ScratchDir("header_columns");
  for (const char* name : {"a.txt", "b.txt"})
    testsupport::WriteFile(dir / name, std::vector<uint8_t>(1234, 'x'));
  mainwindowtest::Window w(dir);
  THeaderControl& header = *w.form->HeaderControl1;
  TOrvex_FileList& list = w.Files();
  const auto labels = [&] {
    return header.SectionText(4) + "," + header.SectionText(5) + "," + header.SectionText(6);
  };
  const auto click = [&](int section) {
    header.OnSectionClick(&header, section);
    dialogtest::Pump();
  };
  ASSERT_EQ(labels(), "Size,Date,Time");
  click(4);  // "Size"
  EXPECT_FALSE(list.FileDetails() & FileDetailBit(fdSize));
  EXPECT_EQ(labels(), "Date,Time,Size");
  dialogtest::Screenshot(w.form->Handle(), "main-size-hidden");
  click(5);  // now "Time"
  EXPECT_FALSE(list.FileDetails() & FileDetailBit(fdTime));
  EXPECT_TRUE(list.FileDetails() & FileDetailBit(fdDate));
  EXPECT_EQ(labels(), "Date,Size,Time");
  click(5);  // "Size" again
  click(6);  // "Time" again
  EXPECT_EQ(list.FileDetails(), kAllFileDetails);
  EXPECT_EQ(labels(), "Size,Date,Time");
}
