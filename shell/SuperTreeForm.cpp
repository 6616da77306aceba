/*
 * Shows folder sizes for a drive as a tree with a grid of statistics, and as a pie chart of the
 * largest folders with a text list beside it. The form is a two-page notebook. On the tree page,
 * Go scans the chosen drive into the tree control; moving over or selecting a folder fills the
 * first two grid rows, and DriveRow fills the third from record 0. On the chart page,
 * btnChartClick caches the 20 largest folders per root and modified-only setting, DrawChart builds
 * the chart for the spin edit's count, and Resize splits the page between chart and list.
 * DrawFolderChart paints a chart on either the screen or a printer canvas, and busy_ refuses
 * closing while a scan runs.
 */
#include "shell/SuperTreeForm.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/cFileCtlDriveCombo.h"
#include "foundation/cProgress.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Canvas.h"
#include "framework/Label.h"
#include "framework/ListBox.h"
#include "framework/Printer.h"
#include "framework/ScrollBox.h"
#include "framework/StatusBar.h"
#include "framework/TabControl.h"
#include "shell/ViewerForm.h"
#include "thumbnails/cShowControls.h"
#include "viewers/ViewerHost.h"
#include "viewers/print/PrintingForm.h"

namespace {

// kTop is the y of the button row; kRowH is the vertical step between statistics rows.
constexpr int kTop = 8, kRowH = 18;
// Width the window is given on screens at least 481 pixels tall.
constexpr int kDesignWidth = 576;
// The smallest window that still shows the rows and a few lines of the tree or chart list.
constexpr int kMinWidth = 542, kMinHeight = 240;
// Ctrl+F12: the compact size, with a chart list of eight lines.
constexpr int kCompactHeight = 440, kCompactListHeight = 116;
// Height of one chart-list line; Resize keeps the list at a whole number of these plus 4.
constexpr int kListLine = 14;

// Slice colours, in rank order; "other" is grey.
const COLORREF kSliceColors[] = {RGB(255, 0, 0),   RGB(0, 128, 0),   RGB(255, 255, 0),
                                 RGB(0, 0, 255),   RGB(255, 255, 255), RGB(128, 128, 128),
                                 RGB(255, 0, 255), RGB(0, 255, 255), RGB(128, 0, 0),
                                 RGB(0, 0, 128),   RGB(128, 128, 0), RGB(0, 128, 128),
                                 RGB(255, 128, 0), RGB(128, 0, 128), RGB(0, 255, 0),
                                 RGB(192, 192, 255), RGB(255, 192, 192), RGB(192, 255, 192),
                                 RGB(64, 64, 64),  RGB(255, 128, 128)};

COLORREF SliceColor(size_t i, size_t count) {
  // The last slice is always grey, and the others cycle through 20 colours: for 6 slices, index 3
  // is blue and index 5 is grey. A single slice is therefore grey too.
  return i + 1 == count ? RGB(192, 192, 192) : kSliceColors[i % 20];
}

}  // namespace

// Lays out, from top to bottom, the centred title lines, the foot line near the bottom and a
// legend down the right side, then puts the pie in the square that fits the space left between
// them.
void DrawFolderChart(TCanvas& canvas, const RECT& area, const tFolderChart& chart) {
  HDC dc = canvas.Handle();
  canvas.Brush.SetColor(clWhite);
  canvas.FillRect(area);
  SetBkMode(dc, TRANSPARENT);
  // At least one pixel, so the layout always advances even when the font reports no height.
  const int line = std::max(1, canvas.TextHeight("X"));
  int y = area.top + line / 2;
  for (const std::string& t : chart.Title) {
    canvas.TextOut((area.left + area.right - canvas.TextWidth(t)) / 2, y, t);
    y += line;
  }
  // The foot sits one and a half lines above the bottom edge.
  const int footY = area.bottom - line - line / 2;
  if (!chart.Foot.empty())
    canvas.TextOut((area.left + area.right - canvas.TextWidth(chart.Foot)) / 2, footY, chart.Foot);
  // Legend on the right: a colour box, the label and the slice's percentage.
  double total = 0;
  for (const tChartSlice& s : chart.Slices) total += s.Value;
  int legendW = 0;
  std::vector<std::string> legend;
  for (const tChartSlice& s : chart.Slices) {
    legend.push_back(s.Label + " " + PercentText(s.Value, total));
    // Each legend entry needs its text, a line-wide colour box and half a line of gap; the widest
    // entry sets the legend's width.
    legendW = std::max(legendW, canvas.TextWidth(legend.back()) + line + line / 2);
  }
  const int legendX = area.right - legendW - line / 2;
  // The legend is centred vertically, but never starts above the end of the title lines.
  int ly = std::max<int>(y, (area.top + area.bottom - line * static_cast<int>(legend.size())) / 2);
  for (size_t i = 0; i < legend.size(); ++i, ly += line) {
    HBRUSH b = CreateSolidBrush(SliceColor(i, legend.size()));
    // The colour box is inset 2 pixels top and bottom and is 4 pixels narrower than a line.
    RECT box{legendX, ly + 2, legendX + line - 4, ly + line - 2};
    FillRect(dc, &box, b);
    FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(b);
    canvas.TextOut(legendX + line, ly, legend[i]);
  }
  // The pie in the largest square left, with room for its labels.
  const int room = line * 2;
  // Two lines of margin are kept on each side of the pie for its labels.
  const int w = legendX - area.left - 2 * room, h = footY - y - 2 * room;
  // The slice numbers sit an eighth of the radius outside the pie: it leaves them that room, so
  // they never run into the legend (on a printer page the radius is large).
  const int side = std::max(0, static_cast<int>(std::min(w, h) / 1.15));
  if (side <= 0) return;
  const int left = area.left + room + (w - side) / 2, top = y + room + (h - side) / 2;
  const TRect square{left, top, left + side, top + side};
  const std::vector<tPieWedge> wedges = PieWedges(chart.Slices, square);
  const double cx = left + side / 2.0, cy = top + side / 2.0, r = side / 2.0;
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  for (size_t i = 0; i < wedges.size(); ++i) {
    // Empty wedges are skipped, but the loop index still picks the colour, so pie and legend
    // colours stay matched.
    if (wedges[i].Sweep == 0) continue;
    HBRUSH b = CreateSolidBrush(SliceColor(i, wedges.size()));
    HGDIOBJ oldBrush = SelectObject(dc, b);
    auto at = [&](double degrees) {
      const double a = degrees * 3.14159265358979 / 180;
      // The y offset is subtracted because screen y grows downward while angles run
      // counter-clockwise.
      return POINT{static_cast<LONG>(cx + std::cos(a) * r), static_cast<LONG>(cy - std::sin(a) * r)};
    };
    // A sweep of -360 means one slice holds everything; its two radials would meet, so a whole
    // ellipse is drawn instead.
    if (wedges[i].Sweep <= -359.999) {
      Ellipse(dc, left, top, left + side, top + side);
    } else {
      // Pie runs counter-clockwise from its first radial: start at the wedge's end.
      const POINT from = at(wedges[i].Start + wedges[i].Sweep), to = at(wedges[i].Start);
      Pie(dc, left, top, left + side, top + side, from.x, from.y, to.x, to.y);
    }
    SelectObject(dc, oldBrush);
    DeleteObject(b);
    const std::string& label = chart.Slices[i].Label;
    // The slice's label is centred on its wedge's label point.
    canvas.TextOut(wedges[i].LabelAt.X - canvas.TextWidth(label) / 2,
                   wedges[i].LabelAt.Y - line / 2, label);
  }
  // The original pen is restored before the created pen is deleted, so the DC never holds a
  // deleted object.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// The constructor builds the tree page and the chart page, wires every control's handler, then
// sizes the window to the screen before finishing creation.
TSuperTree32::TSuperTree32(TComponent* owner) : TForm(owner), stopwatch_(new tStopwatch) {
  SetCaption("Tavishore 32 SuperTree");
  SetClientSize(560, 440);
  Pages = new TNotebook(this, this, 0, 0, 560, 420);
  TPanel* main = Pages->AddPage();
  TPanel* chart = Pages->AddPage();

  DriveCombo = new TOrvex_DriveCombo(this, main, 8, kTop, 120, 300);
  int x = 136;
  // Places buttons left to right, 68 pixels apart: Go at 136, then Expand 204, Collapse 272, Print
  // 340 and Chart 408.
  auto button = [&](TWindow* parent, const char* caption) {
    auto* b = new TButton(this, parent, caption, x, kTop - 1, 64, 24);
    x += 68;
    return b;
  };
  btnGo = button(main, "Go");
  btnExpand = button(main, "Expand");
  btnCollapse = button(main, "Collapse");
  btnPrint = button(main, "Print");
  btnChart = button(main, "Chart");

  const char* columns[] = {"Folders", "Files", "File Bytes", "Disk Used", "Disk Size"};
  const char* rows[] = {"This folder", "Folder+sub-folders", ""};
  // Each statistics column's x position and width, shared by the header labels and the three rows.
  const int colX[] = {136, 206, 276, 376, 466}, colW[] = {66, 66, 96, 86, 106};
  for (int c = 0; c < 5; ++c) {
    auto* l = new TLabel(this, main, colX[c], 40, colW[c], 16);
    l->SetCaption(columns[c]);
  }
  // The rows are this folder, the folder with its sub-folders, and the drive; the third row's
  // caption is set later by DriveRow.
  for (int r = 0; r < 3; ++r) {
    auto* l = new TLabel(this, main, 8, 58 + r * kRowH, 126, 16);
    l->SetCaption(rows[r]);
    if (r == 2) lblDriveRow = l;
    for (int c = 0; c < 5; ++c) {
      // Disk Size has a label only on the drive row; the two folder rows show four columns.
      if (c == 4 && r < 2) continue;
      Stats[r][c] = new TLabel(this, main, colX[c], 58 + r * kRowH, colW[c], 16);
    }
  }
  lblFolder = new TLabel(this, main, 8, 114, 380, 16);
  cbModified = new TCheckBox(this, main, "Modified files only", 400, 112, 150, 20);
  Orvex_STree1 = new TOrvex_STree(this, main, 8, 136, 544, 280);

  btnReturn = new TButton(this, chart, "Tree", 8, kTop - 1, 64, 24);
  btnPrintC = new TButton(this, chart, "Print", 76, kTop - 1, 64, 24);
  // One past each end, so the arrows can step out of range and be set back.
  seChart = new TSpinEdit(this, chart, 150, kTop, 50, 22, 1, 21);
  Chart1 = new TPaintBox(this, chart, 8, 40, 544, 200);
  Chart1->Color = clWhite;
  // Twelve 14-pixel lines plus 4 pixels of border.
  ListBox1 = new TListBox(this, chart, 8, 244, 544, 12 * 14 + 4);
  ListBox1->Font().SetName("Courier New");
  StatusBar = new TStatusBar(this, this);
  StatusBar->SetPanels({-1});
  Progress = new TProgress(this, StatusBar, 2, 2, 200, 16);
  Progress->SetVisible(false);

  // Go is enabled only when the chosen drive differs from the one the tree already shows.
  DriveCombo->OnChange = [this](TComponent*) {
    btnGo->SetEnabled(DriveCombo->Drive() != Orvex_STree1->DriveShown());
  };
  btnGo->OnClick = [this](TComponent*) { btnGoClick(); };
  // Expanding everything can move the selection, so it is saved and reselected, all inside one
  // update so the tree redraws once.
  btnExpand->OnClick = [this](TComponent*) {
    HTREEITEM keep = Orvex_STree1->Selected();
    Orvex_STree1->BeginUpdate();
    Orvex_STree1->ExpandAll();
    if (keep) Orvex_STree1->Select(keep);
    Orvex_STree1->EndUpdate();
  };
  btnCollapse->OnClick = [this](TComponent*) {
    Orvex_STree1->BeginUpdate();
    Orvex_STree1->CollapseAll();
    // Collapsing leaves the root open so the first level stays visible.
    if (HTREEITEM root = Orvex_STree1->Next(nullptr, TVGN_ROOT)) Orvex_STree1->Expand(root);
    Orvex_STree1->EndUpdate();
  };
  btnPrint->OnClick = [this](TComponent*) { btnPrintClick(); };
  btnChart->OnClick = [this](TComponent*) { btnChartClick(); };
  btnReturn->OnClick = [this](TComponent*) { Pages->SetPageIndex(0); };
  btnPrintC->OnClick = [this](TComponent*) { btnPrintCClick(); };
  // The tree is refiltered and chartRoot_ is cleared so the next Chart recomputes the largest
  // folders. shown_ is reset because ShowSelection skips the index already shown. The index is the
  // one on show, or else the tree's selection, falling back to 0.
  cbModified->OnClick = [this](TComponent*) {
    Orvex_STree1->SetModifiedOnly(cbModified->Checked());
    chartRoot_.clear();
    const int index = shown_ < 0 ? Orvex_STree1->IndexOfNode(Orvex_STree1->Selected()) : shown_;
    shown_ = -1;
    ShowSelection(std::max(index, 0));
    DriveRow();
  };
  // The chart is rebuilt only while its page is showing; btnChartClick draws it on arrival
  // otherwise.
  seChart->OnChange = [this](TComponent*) {
    if (Pages->PageIndex() == 1) DrawChart(false);
  };
  Chart1->OnPaint = [this](TComponent*, TCanvas& canvas) {
    DrawFolderChart(canvas, Chart1->ClientRect(), chart_);
  };
  Orvex_STree1->OnChange = [this](TComponent*) {
    ShowSelection(Orvex_STree1->IndexOfNode(Orvex_STree1->Selected()));
  };
  // Hovering over a folder shows its figures without changing the selection.
  Orvex_STree1->OnMouseMove = [this](TComponent*, TShiftState, int mx, int my) {
    const int index = Orvex_STree1->IndexAt(mx, my);
    if (index >= 0) ShowSelection(index);
  };
  Orvex_STree1->OnRetrieve = [this](const std::string& path) {
    StatusBar->SetPanelText(0, path);
    // Messages are pumped during the scan so the status text and progress bar update.
    Application.ProcessMessages();
  };
  Orvex_STree1->OnMassLoad = [this](TComponent*) {
    // On the first node built the status text is cleared and the progress bar stretched across the
    // status bar, at least 20 pixels wide.
    if (Orvex_STree1->NodesBuilt() == 1) {
      StatusBar->SetPanelText(0, "");
      Progress->SetBounds(2, 2, std::max(20, StatusBar->ClientWidth() - 14), 16);
      Progress->SetVisible(true);
    }
    Progress->SetPercent(
        TProgress::PercentOf(Orvex_STree1->NodesBuilt(), Orvex_STree1->RecordCount()));
  };
  // The window frees itself when closed.
  OnClose = [](TComponent*, TCloseAction& action) { action = caFree; };
  HelpContext = 68;
  KeyPreview = true;
  OnMessage(WM_GETMINMAXINFO, [this](WPARAM w, LPARAM l) -> LRESULT {
    DefaultProc(WM_GETMINMAXINFO, w, l);
    // The system's limits are filled in first, and only the minimum tracking size is replaced.
    reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{kMinWidth, kMinHeight};
    return 0;
  });

  // Tall screens get a window of the screen's height and a longer chart list; where the user
  // leaves window placement to the system, only its size is set.
  if (Screen.Height() >= 481) {
    // The window takes the screen's height less 20 pixels.
    const int height = Screen.Height() - 20;
    const bool systemPlaces = ViewerHost().WindowPlacement < 1;
    const RECT at = BoundsRect();
    if (systemPlaces)
      SetBounds(at.left, at.top, kDesignWidth, height);
    else
      SetBounds((Screen.Width() - kDesignWidth) / 2, 10, kDesignWidth, height);
    // Chart-list lines grow with the screen: more than 768 pixels gives 20, more than 600 gives
    // 16, otherwise 12.
    seChart->SetValue(Screen.Height() > 768 ? 20 : Screen.Height() > 600 ? 16 : 12);
  } else {
    Position = poScreenCenter;
    seChart->SetValue(12);
  }
  // Lays out the controls for the size just set before the window first shows.
  Resize();
  Pages->SetPageIndex(0);
  FinishCreate();
}

TSuperTree32::~TSuperTree32() = default;

// Closing is refused while a scan is running.
bool TSuperTree32::CloseQuery() { return !busy_ && TForm::CloseQuery(); }

// Client height less the status bar is what the notebook pages may use.
int TSuperTree32::PagesHeight() const {
  RECT sb = StatusBar->ClientRect();
  return ClientHeight() - (sb.bottom - sb.top);
}

void TSuperTree32::Resize() {
  TForm::Resize();
  // Resize can arrive while the constructor is still creating controls, before the notebook and
  // status bar exist.
  if (!Pages || !StatusBar) return;
  StatusBar->ParentResized();
  const int w = ClientWidth(), h = PagesHeight();
  Pages->SetBounds(0, 0, w, h);
  Orvex_STree1->SetBounds(8, 136, std::max(50, w - 16), std::max(40, h - 144));
  // The list keeps whole 14-pixel lines (at least 3); the chart takes the rest.
  const int lines = std::max(3, std::min(ChartCountValue(seChart->Value()), (h - 160) / kListLine));
  PlaceChartList(lines * kListLine + 4);
}

void TSuperTree32::PlaceChartList(int listHeight) {
  const int w = ClientWidth(), h = PagesHeight();
  // The list is anchored 6 pixels above the bottom, and the chart runs from y = 40 to 6 pixels
  // above the list.
  ListBox1->SetBounds(8, h - listHeight - 6, std::max(50, w - 16), listHeight);
  Chart1->SetBounds(8, 40, std::max(50, w - 16), std::max(40, h - listHeight - 52));
}

void TSuperTree32::KeyDown(WORD& key, TShiftState shift) {
  // Ctrl+F12 is ignored while the window is maximised; zeroing the key stops further handling.
  if (key == VK_F12 && (shift & ssCtrl) && !IsZoomed(Handle())) {
    const RECT at = BoundsRect();
    SetBounds(at.left, at.top, kMinWidth, kCompactHeight);
    PlaceChartList(kCompactListHeight);
    key = 0;
  }
  TForm::KeyDown(key, shift);
}

void TSuperTree32::SetBusy(bool busy) {
  busy_ = busy;
  // Disables the drive picker and tree-page buttons during a scan, matching the close refusal in
  // CloseQuery.
  for (TWindow* c : std::initializer_list<TWindow*>{DriveCombo, btnGo, btnExpand, btnCollapse,
                                                     btnPrint, btnChart})
    c->SetEnabled(!busy);
}

void TSuperTree32::btnGoClick() {
  SetBusy(true);
  THourGlass hourglass;
  for (auto& row : Stats)
    for (TLabel* l : row)
      if (l) l->SetCaption("");
  // Only the drive scan itself is timed.
  stopwatch_->Start();
  Orvex_STree1->SetDrive(DriveCombo->Drive());
  stopwatch_->Stop();
  Progress->SetVisible(false);
  // Clearing shown_ first makes ShowSelection(0) refresh the rows even when record 0 was already
  // on show.
  shown_ = -1;
  ShowSelection(0);
  shown_ = -1;  // the next selection refreshes the rows
  DriveRow();
  Orvex_STree1->SetFocus();
  SetBusy(false);
}

void TSuperTree32::DriveRow() {
  // With no records there is no root whose totals could be shown.
  if (Orvex_STree1->RecordCount() == 0) return;
  const std::string root = Orvex_STree1->Scan.Records()[0].Name;
  // A blank drive letter means the tree shows no drive, so the root record's name labels the row
  // instead.
  const std::string drive =
      Orvex_STree1->DriveShown() != ' ' ? std::string(1, Orvex_STree1->DriveShown()) : root;
  lblDriveRow->SetCaption(Format("Drive %s:", {drive}));
  // Stat columns 8 to 12 of record 0 are the totals for the whole scan.
  for (int c = 0; c < 5; ++c) Stats[2][c]->SetCaption(Orvex_STree1->GetStatText(0, 8 + c));
}

void TSuperTree32::ShowSelection(int index) {
  // Out-of-range indexes and the index already on show leave the rows untouched.
  if (index < 0 || index == shown_ || index >= Orvex_STree1->RecordCount()) return;
  shown_ = index;
  for (int c = 0; c < 4; ++c) {
    // Stat columns 8 to 11 give a record's totals with its sub-folders, and columns 0 to 3 its own
    // figures.
    Stats[1][c]->SetCaption(Orvex_STree1->GetStatText(index, 8 + c));
    Stats[0][c]->SetCaption(Orvex_STree1->GetStatText(index, c));
  }
  lblFolder->SetCaption(Orvex_STree1->GetStatText(index, 13));
  StatusBar->SetPanelText(0, Orvex_STree1->FolderPath(index));
}

void TSuperTree32::btnChartClick() {
  if (Orvex_STree1->RecordCount() == 0) return;
  const std::string root = Orvex_STree1->Scan.Records()[0].Name;
  // The 20 largest folders are recomputed only when the root or the modified-only setting has
  // changed.
  if (root != chartRoot_ || cbModified->Checked() != chartModified_) {
    largest_ = Orvex_STree1->Scan.LargestFolders(20);
    chartRoot_ = root;
    chartModified_ = cbModified->Checked();
    chartCount_ = 0;
  }
  Pages->SetPageIndex(1);
  DrawChart(true);
}

void TSuperTree32::DrawChart(bool force) {
  // Brings the spin edit back into range when its arrows stepped one past either end.
  const int wanted = ChartCountValue(seChart->Value());
  if (wanted != seChart->Value()) seChart->SetValue(wanted);
  const int n = std::min(wanted, static_cast<int>(largest_.size()));
  // Unless forced, an unchanged count skips the rebuild: with only 7 folders, stepping from 8 to 9
  // still gives n = 7.
  if (!force && n == chartCount_) return;
  chartCount_ = n;
  chart_ = BuildFolderChart(Orvex_STree1->Scan, largest_, n, Orvex_STree1->DriveShown());
  ListBox1->Clear();
  for (const std::string& line : chart_.Lines) ListBox1->Add(line);
  // Resize runs again because the list's height depends on the count.
  Resize();
  Chart1->Invalidate();
}

std::string TSuperTree32::PrintTitle() const {
  // Printouts are titled with the caption, marked when only modified files were counted.
  return cbModified->Checked() ? Format("%s (Modified Files)", {Caption()}) : Caption();
}

bool TSuperTree32::PrintDialogOK() {
  TPrintDialog PrintDialog1;
  PrintDialog1.HelpContext = HelpContext;
  return PrintDialog1.Execute(Handle());
}

void TSuperTree32::btnPrintClick() {
  if (Orvex_STree1->RecordCount() == 0) return;
  // Portrait is set before the dialog opens, so the dialog starts with it.
  Printer().SetOrientation(poPortrait);
  if (!PrintDialogOK()) return;
  const std::string title = PrintTitle();
  ShowPrintingForm(this, title);
  TFont font;
  font.SetName("Courier New");
  font.SetSize(10);
  // The tree is printed as a text listing in 10-point Courier New.
  PrintStringList(Orvex_STree1->TreeListing(true), title, font, 2, 0, 0);
  ClosePrintingForm();
}

void TSuperTree32::btnPrintCClick() {
  // Nothing is printed until a chart has been built.
  if (chart_.Slices.empty() || !PrintDialogOK()) return;
  TPrinter& printer = Printer();
  const std::string title = PrintTitle();
  ShowPrintingForm(this, title);
  printer.Title = title;
  if (printer.BeginDoc()) {
    TCanvas& canvas = printer.Canvas();
    canvas.Font.SetName("Courier New");
    canvas.Font.SetSize(10);
    const int line = canvas.TextHeight("X");
    const int pw = printer.PageWidth(), ph = printer.PageHeight();
    // The chart fills the largest square across the top of the page, centred horizontally; the
    // chart's text lines follow below it, and the title goes at the bottom right.
    const int side = std::min(pw, ph);
    DrawFolderChart(canvas, RECT{(pw - side) / 2, 0, (pw - side) / 2 + side, side}, chart_);
    int y = side + line;
    for (const std::string& l : chart_.Lines) {
      canvas.TextOut(0, y, l);
      y += line;
    }
    canvas.TextOut(pw - canvas.TextWidth(title), ph - line, title);
    printer.EndDoc();
  }
  ClosePrintingForm();
}

// The window is owned by ViewerForm and opens with the given drive chosen but not yet scanned; it
// frees itself when closed.
TSuperTree32* ShowFolderSizeWindow(char driveLetter) {
  auto* w = new TSuperTree32(ViewerForm);
  w->DriveCombo->SetDrive(driveLetter);
  w->Show();
  return w;
}
