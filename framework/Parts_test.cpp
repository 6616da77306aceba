// The window parts of the main and picture windows: notebook pages, menus found by tag, speed
// buttons in groups, bit buttons drawn in their state, the scroll box moving its paint box and
// showing its bars, the clipboard's bitmap, and the palette of a 256-colour DIB section.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "foundation/DialogDriver_test.h"
#include "framework/Application.h"
#include "framework/BitBtn.h"
#include "framework/Bitmap.h"
#include "framework/Clipboard.h"
#include "framework/Form.h"
#include "framework/Menu.h"
#include "framework/ScrollBox.h"
#include "framework/TabControl.h"

TEST(Parts, NotebookShowsOnePageAtATime) {
  TForm form(nullptr);
  TNotebook book(&form, &form, 0, 0, 200, 30);
  TPanel* a = book.AddPage();
  TPanel* b = book.AddPage();
  form.Show();
  EXPECT_EQ(book.PageIndex(), 0);
  EXPECT_TRUE(a->Visible());
  EXPECT_FALSE(b->Visible());
  book.SetPageIndex(1);
  EXPECT_FALSE(a->Visible());
  EXPECT_TRUE(b->Visible());
  book.SetPageIndex(5);  // no such page: unchanged
  EXPECT_EQ(book.PageIndex(), 1);
  book.SetBounds(0, 0, 150, 24);
  EXPECT_EQ(b->Width(), 150);
}

TEST(Parts, MenusFindItemsByTagAndDispatchTheirCommands) {
  TPopupMenu menu(nullptr);
  int clicked = 0;
  menu.Add("&One", 1)->OnClick = [&](TComponent*) { clicked = 1; };
  TMenuItem* two = menu.Add("&Two", 2);
  two->OnClick = [&](TComponent*) { clicked = 2; };
  EXPECT_EQ(menu.FindItemByTag(2), two);
  EXPECT_EQ(menu.FindItemByTag(3), nullptr);
  HMENU h = menu.Handle();
  EXPECT_EQ(GetMenuItemCount(h), 2);
  EXPECT_TRUE(menu.DispatchCommand(two->Command()));
  EXPECT_EQ(clicked, 2);
  // A disabled item's command is known but does nothing.
  clicked = 0;
  two->Enabled = false;
  EXPECT_TRUE(menu.DispatchCommand(two->Command()));
  EXPECT_EQ(clicked, 0);
  EXPECT_FALSE(menu.DispatchCommand(1));
  two->Visible = false;
  EXPECT_EQ(GetMenuItemCount(menu.Handle()), 1);
}

TEST(Parts, SpeedButtonsOfAGroupGoDownOneAtATime) {
  TForm form(nullptr);
  TSpeedButton a(&form, &form, "A", 0, 0, 20, 20, 1);
  TSpeedButton b(&form, &form, "B", 20, 0, 20, 20, 1);
  TSpeedButton h(&form, &form, "H", 40, 0, 20, 20, 2, true);
  a.Click();
  EXPECT_TRUE(a.Down());
  b.Click();
  EXPECT_TRUE(b.Down());
  EXPECT_FALSE(a.Down());
  b.Click();  // a group button stays down
  EXPECT_TRUE(b.Down());
  h.Click();
  EXPECT_TRUE(h.Down());
  h.Click();  // alone with all-up allowed: it toggles
  EXPECT_FALSE(h.Down());
  EXPECT_TRUE(b.Down());
  EXPECT_EQ(b.Send(BM_GETCHECK), BST_CHECKED);
}

TEST(Parts, BitButtonIsDrawnInItsNewStateWhenEnabledOrDisabled) {
  TForm form(nullptr);
  form.SetClientSize(100, 60);
  TBitBtn button(&form, &form, "Close", 4, 4, 60, 40);
  form.Show();
  auto picture = [&] {
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(button.Handle());
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(button.Handle(), dc);
    return pixels;
  };
  ASSERT_TRUE(
      dialogtest::PumpUntil([&] { return !GetUpdateRect(button.Handle(), nullptr, FALSE); }));
  const std::vector<COLORREF> enabled = picture();
  button.SetEnabled(false);
  EXPECT_TRUE(dialogtest::PumpUntil([&] { return picture() != enabled; }));
  button.SetEnabled(true);
  EXPECT_TRUE(dialogtest::PumpUntil([&] { return picture() == enabled; }));
}

TEST(Parts, ScrollBoxMovesItsPaintBox) {
  TForm form(nullptr);
  form.SetClientSize(300, 200);
  TScrollBox box(&form, &form, 0, 0, 300, 200, false);
  TPaintBox paint(&form, &box, 0, 0, 1000, 800);
  form.Show();
  box.HorzScrollBar().Range = 1000;
  box.VertScrollBar().Range = 800;
  box.UpdateScrollBars();
  EXPECT_EQ(box.MaxPosition(false), 1000 - box.ClientWidth());
  box.SetPosition(false, 120);
  EXPECT_EQ(paint.Left(), -120);
  box.SetPosition(false, 5000);  // clamped
  EXPECT_EQ(box.HorzScrollBar().Position, box.MaxPosition(false));
  box.Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(box.VertScrollBar().Position, box.VertScrollBar().Increment);
  EXPECT_EQ(paint.Top(), -box.VertScrollBar().Increment);
  // A range that fits: no bar, back at the start.
  box.HorzScrollBar().Range = 100;
  box.UpdateScrollBars();
  EXPECT_EQ(box.HorzScrollBar().Position, 0);
  EXPECT_EQ(paint.Left(), 0);
}

TEST(Parts, ScrollBarsGoWhenTheContentFitsAgain) {
  // Content just under the box each way: each bar, once shown, takes the room the other needs.
  TForm form(nullptr);
  form.SetClientSize(300, 200);
  TScrollBox box(&form, &form, 0, 0, 300, 200, false);
  form.Show();
  auto shown = [&](int bar) {
    return (GetWindowLongW(box.Handle(), GWL_STYLE) & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) !=
           0;
  };
  const struct {
    int width, height;
  } steps[] = {{200, 600}, {295, 195}, {600, 100}, {295, 195}, {600, 600}, {295, 195}, {250, 600}};
  const bool expected[][2] = {{false, true}, {false, false}, {true, false}, {false, false},
                              {true, true},  {false, false}, {false, true}};
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL), barHeight = GetSystemMetrics(SM_CYHSCROLL);
  for (size_t i = 0; i < std::size(steps); ++i) {
    box.HorzScrollBar().Range = steps[i].width;
    box.VertScrollBar().Range = steps[i].height;
    box.UpdateScrollBars();
    EXPECT_EQ(shown(SB_HORZ), expected[i][0]) << i;
    EXPECT_EQ(shown(SB_VERT), expected[i][1]) << i;
    // The bars take their room from the client area, and range over the content by the page left.
    const RECT client = box.ClientRect();
    EXPECT_EQ(client.right, 300 - (expected[i][1] ? barWidth : 0)) << i;
    EXPECT_EQ(client.bottom, 200 - (expected[i][0] ? barHeight : 0)) << i;
    for (int bar : {SB_HORZ, SB_VERT}) {
      if (!shown(bar)) continue;
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
      ASSERT_TRUE(GetScrollInfo(box.Handle(), bar, &si)) << i;
      EXPECT_EQ(si.nMax, (bar == SB_VERT ? steps[i].height : steps[i].width) - 1) << i;
      EXPECT_EQ(static_cast<int>(si.nPage), bar == SB_VERT ? client.bottom : client.right) << i;
    }
  }
  // A vertical bar leaves too little width for content that fits the bare box: both show.
  box.HorzScrollBar().Range = 295;
  box.VertScrollBar().Range = 600;
  box.UpdateScrollBars();
  EXPECT_TRUE(shown(SB_HORZ));
  EXPECT_TRUE(shown(SB_VERT));
  // The bars are drawn on screen (the down arrow's dark glyph on a light button), and their place
  // is the box's own again once they go.
  const RECT arrow{300 - barWidth, 200 - barHeight - GetSystemMetrics(SM_CYVSCROLL), 300,
                   200 - barHeight};
  auto arrowDrawn = [&] {
    HDC dc = GetWindowDC(box.Handle());
    bool dark = false;
    for (int y = arrow.top; y < arrow.bottom && !dark; ++y)
      for (int x = arrow.left; x < arrow.right && !dark; ++x)
        dark = GetRValue(GetPixel(dc, x, y)) < 0x80;  // the glyph, whatever its shading
    ReleaseDC(box.Handle(), dc);
    return dark;
  };
  EXPECT_TRUE(dialogtest::PumpUntil(arrowDrawn));
  box.HorzScrollBar().Range = 100;
  box.VertScrollBar().Range = 100;
  box.UpdateScrollBars();
  EXPECT_TRUE(dialogtest::PumpUntil([&] { return !arrowDrawn(); }));
}

TEST(Parts, ClipboardBitmapComesBackAsABmpImage) {
  TBitmap bitmap;
  ASSERT_TRUE(bitmap.SetSize(7, 5));
  bitmap.Canvas().SetPixel(3, 2, RGB(10, 200, 30));
  ASSERT_TRUE(SetClipboardBitmap(bitmap));
  EXPECT_TRUE(ClipboardHasBitmap());
  std::vector<uint8_t> image;
  ASSERT_TRUE(GetClipboardBmpImage(image));
  ASSERT_GT(image.size(), 54u);
  EXPECT_EQ(image[0], 'B');
  EXPECT_EQ(image[1], 'M');
  TBitmap back;
  ASSERT_TRUE(back.LoadFromBmpImage(image.data(), image.size()));
  EXPECT_EQ(back.Width(), 7);
  EXPECT_EQ(back.Height(), 5);
  EXPECT_EQ(back.Canvas().Pixel(3, 2), RGB(10, 200, 30));
  ASSERT_TRUE(SetClipboardText("ugh!"));
  EXPECT_EQ(GetClipboardText(), "ugh!");
  EXPECT_FALSE(GetClipboardBmpImage(image));
}

TEST(Parts, APaletteBitmapGivesItsPalette) {
  std::vector<uint8_t> bmp(14 + 40 + 256 * 4 + 4 * 2);
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[10] = uint8_t((14 + 40 + 1024) & 0xFF);
  bmp[11] = uint8_t((14 + 40 + 1024) >> 8);
  bmp[14] = 40;
  bmp[18] = 4;                                                     // width
  bmp[22] = 2;                                                     // height
  bmp[26] = 1;                                                     // planes
  bmp[28] = 8;                                                     // bits
  bmp[46] = 0;                                                     // all 256 colours
  for (int i = 0; i < 256; ++i) bmp[54 + i * 4 + 2] = uint8_t(i);  // reds
  TBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadFromBmpImage(bmp.data(), bmp.size()));
  HPALETTE p = bitmap.Palette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(bitmap.Palette(), p);  // kept
  PALETTEENTRY e{};
  ASSERT_EQ(GetPaletteEntries(p, 200, 1, &e), 1u);
  EXPECT_EQ(e.peRed, 200);
  TBitmap deep;
  deep.SetSize(4, 4);
  EXPECT_EQ(deep.Palette(), nullptr);
}
