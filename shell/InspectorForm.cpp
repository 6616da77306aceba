/*
 * Browses a folder's pictures in a window: a multi-column strip of thumbnails above an area that
 * shows the selected picture. ShowSelected identifies the file, sets Busy and starts a tGraphicID
 * decoder that posts WM_GRAPHIC_* messages back to the window. Progress messages redraw the
 * picture through DrawImage, WM_GRAPHIC_DONE clears Busy, and pause and delay messages arm a timer
 * that asks for the next animation frame. A popup menu and keys recycle, delete, rename or show
 * properties of the selected file, but only when FileCommands allows it. Any change sets Changed,
 * and closing the window then posts WM_FOLDER_CHANGED to the owning viewer.
 */
#include "shell/InspectorForm.h"

#include <algorithm>

#include "foundation/SoundMessageDialog.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uShell.h"
#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "framework/Bitmap.h"
#include "framework/Canvas.h"
#include "framework/HintWindow.h"
#include "framework/ImageList.h"
#include "framework/Palette.h"
#include "framework/Text.h"
#include "imaging/Quantize.h"
#include "imaging/uImageOps.h"
#include "online/AboutBox.h"
#include "shell/FilePropertiesDialog.h"
#include "shell/ViewerForm.h"
#include "shell/uCommandRules.h"
#include "shell/uInspectorRules.h"
#include "viewers/picture/PictureWindow.h"

namespace {
// Height of the top panel; the strip starts right below it.
constexpr int kTopHeight = 36;
constexpr int kNameCell = 64;  // cell size when the strip shows names

// The strip of thumbnails, with the hint that says how a picture is displayed.
class TInspectorList : public TListBox {
 public:
  using TListBox::TListBox;
  // Drops the hint registered for this control's handle when the list is destroyed.
  ~TInspectorList() override { ForgetControlHint(Handle()); }
  std::string Hint;

 protected:
  LRESULT WndProc(UINT message, WPARAM w, LPARAM l) override {
    // Messages handled by the hint code return 0 and do not reach the list box.
    if (ControlHintMessage(*this, Hint, message, w, l)) return 0;
    return TListBox::WndProc(message, w, l);
  }
};
}  // namespace

TInspectorForm::TInspectorForm(TViewerForm* owner, TImageList* thumbs,
                               const std::vector<std::string>& indexLines,
                               const std::vector<std::string>& names)
    : TForm(owner), IndexLines(indexLines), owner_(owner), thumbs_(thumbs) {
  // names[0] is the folder and the rest are file names; paths are built as Folder plus a name,
  // with no separator added.
  Folder = names.empty() ? std::string() : names[0];
  HelpContext = 57;
  KeyPreview = true;
  pnlTop = new TPanel(this, this, 0, 0, 600, kTopHeight);
  btnExit = new TButton(this, pnlTop, "&Close", 6, 5, 70, 25);
  btnAbout = new TButton(this, pnlTop, "&About", 82, 5, 70, 25);
  auto* clickLabel = new TLabel(this, pnlTop, 164, 10, 80, 16);
  clickLabel->SetCaption("Double-click");
  tbClick = new TTrackBar(this, pnlTop, 244, 5, 60, 26);
  // Position 0 acts on double-clicks and position 1 on single clicks; the form starts in
  // single-click mode.
  tbClick->SetRange(0, 1);
  tbClick->SetPosition(1);
  auto* singleLabel = new TLabel(this, pnlTop, 306, 10, 40, 16);
  singleLabel->SetCaption("Click");
  auto* splitLabel = new TLabel(this, pnlTop, 360, 10, 34, 16);
  splitLabel->SetCaption("Split");
  // The strip can show between 1 and 9 rows.
  UpDown = new TSpinEdit(this, pnlTop, 396, 7, 44, 22, 1, 9);
  UpDown->SetValue(1);
  StatusBar = new TStatusBar(this, this);
  // The last panel runs to the right edge whatever its width.
  StatusBar->SetPanels({110, 160, -1});
  ListBox = new TInspectorList(this, this, 0, kTopHeight, 600, 100, lbOwnerDrawFixed);
  PaintBox = new TPaintBox(this, this, 0, kTopHeight + 100, 600, 300);
  PaintBox->Color = clBtnFace;
  // The rename box stays hidden until StartRename places it over the picture area.
  Edit1 = new TEdit(this, this, 0, 0, 200, 22);
  Edit1->Hint = "New name";
  Edit1->SetVisible(false);
  AnimationTimer = new TTimer(this);
  AnimationTimer->SetEnabled(false);
  // A 10 ms poll; the real wait is measured against deadline_, so the interval only sets how
  // precise it is.
  AnimationTimer->SetInterval(10);
  Popup = new TPopupMenu(this);
  Popup->Add("Rec&ycle")->OnClick = [this](TComponent*) { DeleteSelected(true); };
  Popup->Add("&Delete")->OnClick = [this](TComponent*) { DeleteSelected(false); };
  Popup->Add("Rena&me")->OnClick = [this](TComponent*) { StartRename(); };
  miProperties = Popup->Add("P&roperties");
  miProperties->OnClick = [this](TComponent*) { ShowProperties(); };

  // One pixel of border on each side of a thumbnail, matching the +1 offset in DrawItem; without
  // an image list, cells are 66 pixels.
  const int cell = thumbs_ ? thumbs_->Height() + 2 : kNameCell + 2;
  ListBox->SetItemHeight(cell);
  for (size_t i = 1; i < names.size(); ++i) ListBox->Add(names[i]);
  StatusBar->SetPanelText(0, Format("%d pictures", {ListBox->Count()}));
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Fills the work area with a margin of 5 pixels.
  SetBounds(work.left + 5, work.top + 5, work.right - work.left - 10, work.bottom - work.top - 10);
  // Picks a starting row count for this height and picture count, and mirrors it in the spin edit.
  Rows = InspectorRows(Height(), ListBox->Count(), InspectorColumns(ClientWidth(), cell));
  UpDown->SetValue(Rows);
  SetCaption(Format("Inspect %s", {RemoveBackslash(Folder)}));

  btnExit->OnClick = [this](TComponent*) { Close(); };
  btnAbout->OnClick = [this](TComponent*) { ShowAboutBox(this, Handle()); };
  ListBox->OnDrawItem = [this](TComponent*, int index, const RECT& r, UINT state) {
    DrawItem(index, r, state);
  };
  ListBox->OnClick = [this](TComponent*) { Clicked(false); };
  ListBox->OnDblClick = [this](TComponent*) { Clicked(true); };
  ListBox->OnKeyDown = [this](TComponent*, WORD& key, TShiftState shift) {
    // Delete recycles and Shift+Delete deletes outright; setting key to 0 stops further handling.
    if (key == VK_DELETE && FileCommands() && ListBox->ItemIndex() >= 0) {
      DeleteSelected(!(shift & ssShift));
      key = 0;
    } else if (key == VK_APPS) {
      // The Apps key opens the menu under the selected cell, or under the first cell when nothing
      // is selected.
      RECT r = ListBox->ItemRect(std::max(0, ListBox->ItemIndex()));
      POINT p = ListBox->ClientToScreen(POINT{r.left, r.bottom});
      PopupAt(p);
      key = 0;
    }
  };
  ListBox->OnKeyUp = [this](TComponent*, WORD& key, TShiftState) {
    // Runs on key up, so the list has already moved its selection before the new picture is shown.
    if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_HOME ||
        key == VK_END || key == VK_PRIOR || key == VK_NEXT)
      ShowSelected();
  };
  ListBox->OnMouseUp = [this](TComponent*, TMouseButton b, TShiftState, int x, int y) {
    if (b == mbRight) PopupAt(ListBox->ClientToScreen(POINT{x, y}));
  };
  PaintBox->OnPaint = [this](TComponent*, TCanvas& c) { PaintPicture(c); };
  PaintBox->OnClick = [this](TComponent*) {
    if (tbClick->Position() == 1) OpenShown();
  };
  PaintBox->OnDblClick = [this](TComponent*) {
    if (tbClick->Position() == 0) OpenShown();
  };
  PaintBox->OnMouseUp = [this](TComponent*, TMouseButton b, TShiftState, int x, int y) {
    // The menu opens over the picture only while the shown picture is still the selected item, so
    // its commands act on what is visible.
    if (b == mbRight && Shown >= 0 && Shown == ListBox->ItemIndex())
      PopupAt(PaintBox->ClientToScreen(POINT{x, y}));
  };
  tbClick->OnChange = [this](TComponent*) { UpdateHints(); };
  UpDown->OnChange = [this](TComponent*) {
    const int want = UpDown->Value();
    // The spin edit moves one step at a time; when AddRow or RemoveRow refuses, the value is
    // snapped back to Rows.
    if (want > Rows) AddRow();
    else if (want < Rows) RemoveRow();
    if (UpDown->Value() != Rows) UpDown->SetValue(Rows);
  };
  AnimationTimer->OnTimer = [this](TComponent*) {
    // Waits until the deadline unless SkipWait is set, then disables itself and asks the decoder
    // for the next frame.
    if (!SkipWait && Platform().Now() < deadline_) return;
    AnimationTimer->SetEnabled(false);
    SkipWait = false;
    if (Decoder) Decoder->LoadNextPicture();
  };

  // Palette messages use the shown picture's palette, or none while no picture is loaded.
  HandlePaletteMessages(*this, [this]() -> HPALETTE {
    return Picture && !Picture->Empty() ? Picture->Palette() : nullptr;
  });
  OnMessage(WM_GRAPHIC_PROGRESS, [this](WPARAM, LPARAM) -> LRESULT {
    // Draws each partial result; the first flag is true only for pictures with at most one image,
    // so only those realise their palette.
    if (Decoder && Decoder->Bitmap) DrawImage(Decoder->ImageCount <= 1);
    return 0;
  });
  OnMessage(WM_GRAPHIC_DONE, [this](WPARAM, LPARAM) -> LRESULT {
    // Until this arrives, ShowSelected, DeleteSelected and CloseQuery refuse to act.
    Busy = false;
    return 0;
  });
  OnMessage(WM_GRAPHIC_PAUSE, [this](WPARAM, LPARAM) -> LRESULT {
    // Now() counts days, so 1000 / 86400000 of a day is a pause of one second.
    deadline_ = Platform().Now() + 1000.0 / 86400000.0;
    AnimationTimer->SetEnabled(true);
    return 0;
  });
  OnMessage(WM_GRAPHIC_DELAY, [this](WPARAM, LPARAM) -> LRESULT {
    const int wait = InspectorFrameWait(Decoder ? static_cast<int>(Decoder->Delay) : 0,
                                        Decoder && Decoder->Delay > 0);
    // For example, a wait of 100 sets the deadline 100 ms ahead.
    deadline_ = Platform().Now() + wait / 86400000.0;
    AnimationTimer->SetEnabled(true);
    return 0;
  });
  OnMessage(WM_FOLDER_CHANGED, [this](WPARAM, LPARAM) -> LRESULT {
    // Records a change in the folder so that the owner is notified when the window closes.
    Changed = true;
    return 0;
  });
  FinishCreate();
  // Layout runs after FinishCreate so that the client size and the status bar height are final.
  LayOut();
}

TInspectorForm::~TInspectorForm() = default;

std::string TInspectorForm::NameOf(int item) const {
  // An index outside the list gives an empty name.
  return item >= 0 && item < ListBox->Count() ? ListBox->String(item) : std::string();
}

// Searches IndexLines linearly for the first line whose parsed name matches; -1 when none matches,
// and DrawItem then draws the name instead.
int TInspectorForm::ThumbOf(int item) const {
  const std::string name = NameOf(item);
  std::string n;
  int index;
  for (const std::string& line : IndexLines)
    if (ParseInspectorLine(line, n, index) && n == name) return index;
  return -1;
}

void TInspectorForm::LayOut() {
  // Resize can arrive before the list and the picture area exist.
  if (!ListBox || !PaintBox) return;
  const int w = ClientWidth();
  pnlTop->SetBounds(0, 0, w, kTopHeight);
  StatusBar->ParentResized();
  const int statusHeight = StatusBar->Height();
  const int cell = ListBox->ItemHeight();
  // The list height covers Rows cells plus room for the horizontal scroll bar.
  const int listHeight = InspectorListHeight(cell, Rows, GetSystemMetrics(SM_CYHSCROLL));
  ListBox->SetBounds(0, kTopHeight, w, listHeight);
  ListBox->SetColumns(InspectorColumns(w, cell));
  // Square cells, whatever the width left over.
  ListBox->Send(LB_SETCOLUMNWIDTH, static_cast<WPARAM>(cell), 0);
  ListBox->Invalidate();
  const int top = kTopHeight + listHeight;
  PaintBox->SetBounds(0, top, w, std::max(0, ClientHeight() - top - statusHeight));
  // Clearing the cached area makes the next ShowSelected read the new size; a picture already on
  // show gets its target recomputed at once.
  areaKnown_ = false;
  // A picture on show keeps its place in the new area.
  if (Decoder) {
    area_ = PaintBox->ClientRect();
    areaKnown_ = true;
    target_ = InspectorTarget(area_.right, area_.bottom, Decoder->Width, Decoder->Height);
  }
}

void TInspectorForm::Resize() {
  TForm::Resize();
  LayOut();
}

void TInspectorForm::AddRow() {
  // A new row is refused when the picture area has too little height left.
  if (!InspectorCanAddRow(PaintBox->Height(), ListBox->ItemHeight())) return;
  ++Rows;
  LayOut();
}

void TInspectorForm::RemoveRow() {
  // The strip keeps at least one row.
  if (Rows <= 1) return;
  --Rows;
  LayOut();
}

void TInspectorForm::UpdateHints() {
  const bool single = tbClick->Position() == 1;
  ListHint = InspectorHint(single, false);
  // The picture area has a hint only while a picture is shown.
  PictureHint = Shown >= 0 ? InspectorHint(single, true) : std::string();
  // The cast holds because ListBox is always created as a TInspectorList.
  static_cast<TInspectorList*>(ListBox)->Hint = ListHint;
  PaintBox->Hint = PictureHint;
}

void TInspectorForm::Clicked(bool dbl) {
  const bool single = tbClick->Position() == 1;
  // Acts when the event matches the mode: in single-click mode a click has dbl false and single
  // true, so it shows the picture, and the double-click that follows is ignored.
  if (dbl != single) ShowSelected();
}

void TInspectorForm::OpenShown() {
  if (Shown < 0 || ShownPath.empty()) return;
  THourGlass wait;
  std::unique_ptr<TStream> file = OpenFileStream(ShownPath);
  if (!file) return;
  // On success the stream belongs to the picture window.
  auto* stream = new tBuffStream(ShownPath, std::move(file), false);
  // A refused file is closed again.
  if (!OpenPictureWindow(owner_, stream, 0)) delete stream;
}

void TInspectorForm::ShowSelected() {
  const int i = ListBox->ItemIndex();
  // Busy allows one decode at a time; it is cleared on every early return and by WM_GRAPHIC_DONE.
  if (i < 0 || Busy) return;
  Busy = true;
  // The area is cached until LayOut clears it, so the target and DrawImage use the same size.
  if (!areaKnown_) {
    area_ = PaintBox->ClientRect();
    areaKnown_ = true;
  }
  // Keep the selected cell in view.
  ListBox->Send(LB_SETCARETINDEX, static_cast<WPARAM>(i), FALSE);
  const std::string path = Folder + NameOf(i);
  StatusBar->SetPanelText(1, NameOf(i));
  StatusBar->SetPanelText(2, path);
  THourGlass wait;
  // Lets the status bar and the hourglass repaint before the file is opened; Busy blocks re-entry
  // during this call.
  Application.ProcessMessages();
  std::unique_ptr<TStream> file = OpenFileStream(path);
  if (!file) {
    Busy = false;
    return;
  }
  auto* stream = new tBuffStream(path, std::move(file), false);
  auto id = std::make_unique<tGraphicID>(stream);
  // A file that cannot be identified leaves the previous picture and decoder in place.
  if (!id->IdentifyPicture()) {
    id.reset();
    delete stream;
    Busy = false;
    return;
  }
  id->BackgroundColor = static_cast<uint32_t>(GetSysColor(COLOR_BTNFACE));
  // The decoder posts its progress and animation messages to this window.
  id->NotifyWindow = reinterpret_cast<intptr_t>(Handle());
  target_ = InspectorTarget(area_.right, area_.bottom, id->Width, id->Height);
  // The timer is stopped before the old decoder is replaced, so no stale frame request reaches the
  // new one.
  AnimationTimer->SetEnabled(false);
  Shown = i;
  ShownPath = path;
  Decoder = std::move(id);
  // A fresh empty bitmap makes the area show plain background until the first progress message.
  Picture = std::make_unique<TBitmap>();
  UpdateHints();
  PaintBox->Invalidate();
  // Decoding starts only after the state above is in place, because the messages it posts read it.
  Decoder->LoadPicture();
}

// Each optional step keeps its result in a local pointer, so img stays valid until
// LoadFromBmpImage copies it.
void TInspectorForm::DrawImage(bool first) {
  tMemBmp* img = Decoder->Bitmap.get();
  tMemBmpPtr aspect, fitted, reduced;
  // Corrects the pixel aspect when the aspect values add up to more than 2 and a display size is
  // given.
  if (Decoder->AspectX + Decoder->AspectY > 2 && Decoder->DisplayWidth && Decoder->DisplayHeight) {
    aspect = ResizeImage(*img, Decoder->DisplayWidth, Decoder->DisplayHeight, 0);
    if (aspect) img = aspect.get();
  }
  int fw = 0, fh = 0;
  FitRect(std::max<int>(1, area_.right), std::max<int>(1, area_.bottom), img->Width(),
          img->Height(), fw, fh);
  // Only a picture larger than the area in either dimension is resized; one that fits keeps its
  // size.
  if (!(fw >= img->Width() && fh >= img->Height()) && fw > 0 && fh > 0) {
    fitted = ResizeImage(*img, fw, fh, 1);
    if (fitted) img = fitted.get();
  }
  const int screen = Platform().ScreenColorBits();
  // Colours are reduced only on screens of 8 bits or fewer, and only when the picture has more
  // bits: 16 dithered colours at 4 bits or fewer, otherwise 256.
  if (screen < 9 && screen < img->BitCount()) {
    reduced = screen <= 4 ? DitherTo16(*img) : ReduceOptimalDithered(*img, 256);
    if (reduced) img = reduced.get();
  }
  Picture->LoadFromBmpImage(img->Data->Memory(), img->FileSize);
  // The first picture's colours on a palette screen: realised as if the window became active.
  if (first) PaletteChanged(*this);
  PaintBox->Repaint();
  // The hourglass set while selecting is cleared once a picture is drawn.
  if (Screen.Cursor == crHourGlass) Screen.SetCursor(crDefault);
}

void TInspectorForm::PaintPicture(TCanvas& c) {
  RECT r = PaintBox->ClientRect();
  c.Brush.SetColor(clBtnFace);
  c.FillRect(r);
  if (Picture && !Picture->Empty()) {
    TSelectedPalette palette(c.Handle(), Picture->Palette());
    // Keeps the picture inside the area where it can, never at a negative offset: target left 50,
    // area width 400 and picture width 380 give min(50, 20) = 20.
    const int x = std::max(0, std::min<int>(target_.Left, r.right - Picture->Width()));
    const int y = std::max(0, std::min<int>(target_.Top, r.bottom - Picture->Height()));
    c.Draw(x, y, *Picture);
  }
}

void TInspectorForm::DrawItem(int index, const RECT& r, UINT state) {
  TCanvas& c = ListBox->Canvas();
  c.Brush.SetColor((state & ODS_SELECTED) ? clHighlight : clWindow);
  c.FillRect(r);
  // A missing or out-of-range thumbnail index falls back to drawing the name, centred and wrapped
  // inside the cell.
  const int thumb = ThumbOf(index);
  if (thumbs_ && thumb >= 0 && thumb < thumbs_->Count()) {
    thumbs_->Draw(c, r.left + 1, r.top + 1, thumb);
  } else {
    RECT text{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    c.Font.SetColor((state & ODS_SELECTED) ? clHighlightText : clWindowText);
    c.Brush.SetStyle(bsClear);
    c.DrawText(NameOf(index), text, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX);
  }
}

bool TInspectorForm::FileCommands() const {
  // Falls back to the global viewer form; with neither, file commands are allowed.
  const TViewerForm* form = owner_ ? owner_ : ViewerForm;
  return !form || FileCommandsAllowed(form->ProgramParentalLevel());
}

void TInspectorForm::PopupAt(POINT screen) {
  if (FileCommands()) Popup->Popup(Handle(), screen.x, screen.y);
}

void TInspectorForm::DeleteSelected(bool recycle) {
  const int i = ListBox->ItemIndex();
  // Refused while a decode is running.
  if (i < 0 || Busy || !FileCommands()) return;
  if (!DeleteFiles(Folder + NameOf(i), nullptr, recycle,
                   ViewerForm ? ViewerForm->MessageSounds : true))
    return;
  // The shown picture is dropped whichever item was deleted.
  AnimationTimer->SetEnabled(false);
  Decoder.reset();
  Picture.reset();
  Shown = -1;
  ShownPath.clear();
  StatusBar->SetPanelText(1, "");
  StatusBar->SetPanelText(2, "");
  PaintBox->Invalidate();
  Changed = true;
  ListBox->Send(LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  StatusBar->SetPanelText(0, Format("%d pictures", {ListBox->Count()}));
  const int next = InspectorNextIndex(i, ListBox->Count());
  // When no item is left to select, the window closes.
  if (next < 0) {
    Close();
    return;
  }
  // Selects the next item without showing it.
  ListBox->SetItemIndex(next);
}

void TInspectorForm::StartRename() {
  const int i = ListBox->ItemIndex();
  if (i < 0 || !FileCommands()) return;
  Edit1->SetText(NameOf(i));
  RECT a = PaintBox->BoundsRect();
  // Centres the 200 by 22 edit over the picture area.
  Edit1->SetBounds((a.left + a.right) / 2 - 100, (a.top + a.bottom) / 2 - 11, 200, 22);
  Edit1->SetVisible(true);
  // Raises the edit above the picture area it overlaps.
  BringWindowToTop(Edit1->Handle());
  Edit1->SetFocus();
  Edit1->SelectAll();
}

void TInspectorForm::FinishRename() {
  const int i = ListBox->ItemIndex();
  const std::string oldName = NameOf(i), typed = Edit1->Text();
  // The editor is hidden and focus returned before any check, so every exit path closes it.
  Edit1->SetVisible(false);
  ListBox->SetFocus();
  if (i < 0 || typed.empty() || typed == oldName || !NewNameAccepted(typed)) return;
  // The list and the status bar show the name that the disk holds now.
  std::string newName;
  if (!RenameWithMessage(Folder + oldName, Folder + typed, nullptr, &newName)) return;
  // The owner's thumbnail entry follows the name actually given on disk.
  if (owner_) owner_->RenameThumbnailEntry(oldName, newName);
  // The thumbnail index is looked up under the old name before the index lines are rewritten.
  const int thumb = ThumbOf(i);
  for (std::string& line : IndexLines) {
    std::string n;
    int index;
    // Rewrites every index line for the old name, keeping its thumbnail index.
    if (ParseInspectorLine(line, n, index) && n == oldName) line = InspectorLine(newName, thumb);
  }
  // Deleting and inserting at i replaces the string in place; the selection is then restored.
  ListBox->Send(LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  ListBox->Send(LB_INSERTSTRING, static_cast<WPARAM>(i),
                reinterpret_cast<LPARAM>(Utf8ToWide(newName).c_str()));
  ListBox->SetItemIndex(i);
  if (Shown == i) {
    // Keeps OpenShown pointing at the renamed file.
    ShownPath = Folder + newName;
    StatusBar->SetPanelText(1, newName);
    StatusBar->SetPanelText(2, ShownPath);
  }
  Changed = true;
}

void TInspectorForm::ShowProperties() {
  const int i = ListBox->ItemIndex();
  if (i < 0 || !FileCommands()) return;
  // Changed attributes are the owner's to show when the window closes.
  if (ShowFileProperties(this, Folder + NameOf(i))) Changed = true;
}

// With KeyPreview set, the form sees these keys before the focused control; a handled key is set
// to 0.
void TInspectorForm::KeyDown(WORD& key, TShiftState shift) {
  if (key == VK_RETURN) {
    if (Edit1->Visible()) FinishRename();
    else ShowSelected();
    key = 0;
  } else if (key == VK_ESCAPE && Edit1->Visible()) {
    Edit1->SetVisible(false);
    ListBox->SetFocus();
    key = 0;
  } else if ((key == VK_ADD || key == VK_OEM_PLUS) && !Edit1->Visible()) {
    AddRow();
    // Syncs the spin edit; its change handler then finds the value equal to Rows and does nothing.
    UpDown->SetValue(Rows);
    key = 0;
  } else if ((key == VK_SUBTRACT || key == VK_OEM_MINUS) && !Edit1->Visible()) {
    RemoveRow();
    UpDown->SetValue(Rows);
    key = 0;
  }
  TForm::KeyDown(key, shift);
}

bool TInspectorForm::CloseQuery() {
  // The decoder is in use while it decodes: the close waits for it to finish.
  if (Busy) return false;
  return TForm::CloseQuery();
}

void TInspectorForm::DoClose(TCloseAction& action) {
  // The timer is stopped first so that no frame request runs during the close.
  AnimationTimer->SetEnabled(false);
  TForm::DoClose(action);
  // The owner is told of changes only when something was deleted, renamed, given new attributes or
  // reported changed.
  if (Changed && owner_) owner_->Post(WM_FOLDER_CHANGED);
  Decoder.reset();
  Picture.reset();
  // The form frees itself once it is closed.
  action = caFree;
}

TInspectorForm* ShowInspector(TViewerForm* owner, TImageList* thumbs,
                              const std::vector<std::string>& indexLines,
                              const std::vector<std::string>* names) {
  // Needs the folder plus at least one file name.
  if (!names || names->size() < 2) return nullptr;
  // The list is the file list's own; the window keeps a copy.
  auto* form = new TInspectorForm(owner, thumbs, indexLines, *names);
  form->ListBox->SetItemIndex(0);
  form->Show();
  // The first picture is shown as soon as the window opens.
  form->ShowSelected();
  return form;
}
