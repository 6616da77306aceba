/*
 * Edits slide show scripts using three lists: files on offer (SrcList), the script being built
 * (DstList) and the library's scripts (ViewList). Files move between the first two by buttons or
 * by dragging, and dragging within DstList reorders it. Each edit sets changed_. Load and Save tie
 * the editor to a library entry through loadedNumber_ and loadedTitle_, which ScriptSaveTarget
 * uses to choose the number to write under and whether to ask before replacing. Closing goes
 * through CloseQuery, which asks before unsaved changes are dropped; DoClose then tells the owner
 * window to refresh.
 */
#include "thumbnails/ScriptEditorDialog.h"

#include <algorithm>

#include "foundation/SoundMessageDialog.h"
#include "foundation/uFormat.h"
#include "foundation/uMessages.h"
#include "foundation/uReadOnly.h"
#include "framework/Application.h"
#include "framework/Label.h"
#include "framework/Text.h"
#include "thumbnails/uSaverSettings.h"
#include "thumbnails/uScriptEditor.h"

namespace {
void MakeLabel(TComponent* owner, TWindow* parent, const std::string& text, int x, int y, int w) {
  auto* label = new TLabel(owner, parent, x, y, w, 16);
  label->SetCaption(text);
}
TButton* MakeButton(TComponent* owner, TWindow* parent, const std::string& text, int x, int y,
                    int w, int h = 24) {
  return new TButton(owner, parent, text, x, y, w, h);
}
}  // namespace

TScriptDlg::TScriptDlg(TComponent* owner, const tScriptEditorHost& host,
                       const std::vector<std::string>& files)
    : TForm(owner, bsDialog), host_(host) {
  SetCaption("Slide Show Scripts");
  Position = poScreenCenter;
  KeyPreview = true;
  SetClientSize(620, 428);
  library_.IniPath = host_.IniPath;
  // Any parental level above 0 opens the library restricted and also disables the Hidden box
  // below.
  library_.Restricted = host_.ParentalLevel != 0;

  MakeLabel(this, this, "Files:", 10, 8, 180);
  SrcList = new TListBox(this, this, 10, 26, 180, 300, lbStandard, true);
  // The arrow buttons move files: > and >> from the files list into the script, < and << back
  // again.
  btnAdd = MakeButton(this, this, ">", 196, 80, 40);
  btnAddAll = MakeButton(this, this, ">>", 196, 110, 40);
  btnRemove = MakeButton(this, this, "<", 196, 160, 40);
  btnRemoveAll = MakeButton(this, this, "<<", 196, 190, 40);
  MakeLabel(this, this, "Script:", 242, 8, 180);
  DstList = new TListBox(this, this, 242, 26, 180, 300, lbStandard, true);
  // These arrows point between the script and the library: << loads the chosen library script into
  // the editor, and >> saves the editor's script.
  LoadBtn = MakeButton(this, this, "<<", 428, 110, 40);
  SaveBtn = MakeButton(this, this, ">>", 428, 160, 40);
  MakeLabel(this, this, "Scripts:", 474, 8, 136);
  ViewList = new TListBox(this, this, 474, 26, 136, 300);

  MakeLabel(this, this, "Title:", 10, 338, 60);
  Title = new TEdit(this, this, 10, 356, 230, 22);
  ChkHide = new TCheckBox(this, this, "Hidden", 250, 357, 80, 20);
  ChkHide->SetEnabled(host_.ParentalLevel == 0);
  MakeLabel(this, this, "Delay (0=manual)", 340, 338, 120);
  ListDelay = new TSpinEdit(this, this, 340, 356, 70, 22, 0, 999);
  ListDelay->SetValue(20);
  chkOrig = new TCheckBox(this, this, "Original size", 420, 357, 110, 20);
  chkOrig->SetChecked(true);
  btnBG = MakeButton(this, this, "Color...", 536, 355, 74);
  chkWP = new TCheckBox(this, this, "Wallpaper", 10, 392, 90, 20);
  chkWP->SetEnabled(false);
  btnWallpaper = MakeButton(this, this, "Wallpaper...", 100, 390, 90);
  btnView = MakeButton(this, this, "View", 250, 390, 80);
  btnRandom = MakeButton(this, this, "Random", 336, 390, 80);
  auto* close = MakeButton(this, this, "&Close", 444, 390, 80);
  close->ModalResult = mrCancel;
  close->SetCancel(true);
  auto* help = MakeButton(this, this, "&Help", 530, 390, 80);
  help->OnClick = [](TComponent*) {
    if (Application.OnHelp) Application.OnHelp(0);
  };

  btnAdd->OnClick = [this](TComponent*) { Move(SrcList, DstList, false); };
  btnAddAll->OnClick = [this](TComponent*) { Move(SrcList, DstList, true); };
  btnRemove->OnClick = [this](TComponent*) { Move(DstList, SrcList, false); };
  btnRemoveAll->OnClick = [this](TComponent*) { Move(DstList, SrcList, true); };
  LoadBtn->OnClick = [this](TComponent*) { LoadScript(); };
  SaveBtn->OnClick = [this](TComponent*) { SaveScript(); };
  btnView->OnClick = [this](TComponent*) { View(); };
  btnRandom->OnClick = [this](TComponent*) { Shuffle(); };
  btnBG->OnClick = [this](TComponent*) {
    // Only a colour actually picked counts as a change.
    if (PickColor(Handle(), Color, host_.CustomColors)) changed_ = true;
  };
  btnWallpaper->OnClick = [this](TComponent*) {
    if (!PickWallpaper(Handle(), Paper)) return;
    chkWP->SetEnabled(true);
    chkWP->SetChecked(true);
    changed_ = true;
  };
  // Both file lists share handlers: a click refreshes the buttons, a double click shows the file
  // under the cursor, and a left press may begin a drag.
  for (TListBox* list : {SrcList, DstList}) {
    list->OnClick = [this](TComponent*) { UpdateButtons(); };
    list->OnDblClick = [this, list](TComponent*) { ShowOne(list); };
    list->OnMouseDown = [this, list](TComponent*, TMouseButton button, TShiftState, int x, int y) {
      if (button == mbLeft) StartDrag(list, x, y);
    };
  }
  ViewList->OnDblClick = [this](TComponent*) { RunViewListScript(); };
  ViewList->OnClick = [this](TComponent*) { UpdateButtons(); };
  Title->OnChange = [this](TComponent*) {
    changed_ = true;
    UpdateButtons();
  };
  // Every field the script keeps counts as a change that closing must not lose unasked.
  ListDelay->OnChange = [this](TComponent*) { changed_ = true; };
  for (TCheckBox* box : {ChkHide, chkOrig, chkWP})
    box->OnClick = [this](TComponent*) { changed_ = true; };

  // The files list is filled before the library so that the buttons first reflect both lists.
  SetLines(SrcList, OfferedFiles(files));
  RefreshLibrary();
  FinishCreate();
}

std::vector<std::string> TScriptDlg::Lines(TListBox* list) const {
  std::vector<std::string> lines;
  for (int i = 0; i < list->Count(); ++i) lines.push_back(list->String(i));
  return lines;
}

// Rewrites the list inside BeginUpdate/EndUpdate, then recomputes the buttons, because every list
// change can alter which buttons apply.
void TScriptDlg::SetLines(TListBox* list, const std::vector<std::string>& lines) {
  list->BeginUpdate();
  list->Clear();
  for (const auto& line : lines) list->Add(line);
  list->EndUpdate();
  UpdateButtons();
}

void TScriptDlg::UpdateButtons() {
  auto anySelected = [](TListBox* list) {
    for (int i = 0; i < list->Count(); ++i)
      if (list->Selected(i)) return true;
    return false;
  };
  // Returns early when called before the buttons exist.
  if (!btnAdd) return;
  btnAdd->SetEnabled(anySelected(SrcList));
  btnAddAll->SetEnabled(SrcList->Count() > 0);
  btnRemove->SetEnabled(anySelected(DstList));
  btnRemoveAll->SetEnabled(DstList->Count() > 0);
  LoadBtn->SetEnabled(ViewList->ItemIndex() >= 0);
  SaveBtn->SetEnabled(DstList->Count() > 0);
  btnView->SetEnabled(DstList->Count() > 0);
  // Shuffling is offered only from 6 lines up.
  btnRandom->SetEnabled(DstList->Count() >= 6);
}

void TScriptDlg::Move(TListBox* from, TListBox* to, bool all) {
  // Works on copies of both lists: all marks every line, otherwise the list box's selection
  // decides. MoveSelected rearranges the copies, and both boxes are rewritten from them. The
  // change flag is set even when nothing was selected.
  std::vector<std::string> source = Lines(from), target = Lines(to);
  std::vector<bool> selected(source.size(), all);
  if (!all)
    for (size_t i = 0; i < source.size(); ++i) selected[i] = from->Selected(static_cast<int>(i));
  MoveSelected(source, selected, target);
  SetLines(from, source);
  SetLines(to, target);
  changed_ = true;
}

void TScriptDlg::RefreshLibrary() {
  std::vector<std::string> entries;
  tScriptSettings unused;
  int freeNumber = 0;
  // The free number is not used here; SaveScript gets its target number from ScriptSaveTarget.
  ScriptLibraryEntry(library_, smList, 0, unused, freeNumber, entries);
  SetLines(ViewList, entries);
}

// Leaves the editor empty and tied to no library entry, so a following save goes through
// ScriptSaveTarget with number 0 and no title. The colour and the original-size box are kept.
void TScriptDlg::ClearEditor() {
  SetLines(DstList, {});
  Title->SetText("");
  ChkHide->SetChecked(false);
  Paper.clear();
  chkWP->SetChecked(false);
  chkWP->SetEnabled(false);
  loadedNumber_ = 0;
  loadedTitle_.clear();
  changed_ = false;
}

bool TScriptDlg::SaveScript() {
  const std::string title = Title->Text();
  // An empty title or kFreeScriptTitle is refused before anything else is checked.
  if (title.empty() || title == kFreeScriptTitle) {
    SoundMessageDlg("Please enter a title", mtWarning, MsgDlgButtons({mbOK}), host_.MessageSounds, 42);
    return false;
  }
  std::vector<std::string> lines = Lines(DstList);
  if (lines.empty()) {
    SoundMessageDlg("Can't save an empty script", mtWarning, MsgDlgButtons({mbOK}),
                    host_.MessageSounds, 43);
    return false;
  }
  // The target follows from the loaded entry's number and title, the title now typed, and whether
  // anything changed; it gives the number to write under, whether an entry is replaced, and
  // whether to ask first.
  const auto target = ScriptSaveTarget(loadedNumber_, loadedTitle_, title, changed_);
  // Cancelling the question writes nothing and keeps the editor as it is.
  if (target.AskReplace &&
      SoundMessageDlg(Format("Replace \"%s\"?", {loadedTitle_}), mtConfirmation,
                      MsgDlgButtons({mbOK, mbCancel}), host_.MessageSounds, 44) != mrOk)
    return false;
  tScriptSettings s;
  s.Title = title;
  // Hidden is stored only while its box is enabled, so a restricted editor always saves scripts as
  // visible.
  s.Hidden = ChkHide->Enabled() && ChkHide->Checked();
  s.OriginalSize = chkOrig->Checked();
  s.Delay = ListDelay->Value();
  s.Color = Color;
  s.Wallpaper = chkWP->Checked();
  s.Paper = Paper;
  // A new script takes its number now, not when the editor opened: another copy of the program
  // may have saved one under that number meanwhile.
  std::string failedFile;
  // WriteScript fills failedFile with the file it could not write; when that stays empty, the
  // failure is not reported.
  if (!WriteScript(library_, target.Number, target.Replaced, s, lines, failedFile)) {
    // Nothing was stored: the editor keeps the changes, and closing still asks about them.
    if (!failedFile.empty())
      SoundMessageDlg("The script was not saved:\n" +
                          ReplaceFailureText(failedFile, failedFile + " could not be written"),
                      mtError, MsgDlgButtons({mbOK}), host_.MessageSounds, 0);
    return false;
  }
  // After a save the library list is reread and the editor emptied, so changed_ is false and
  // closing asks nothing.
  RefreshLibrary();
  ClearEditor();
  return true;
}

bool TScriptDlg::LoadScript() {
  const int index = ViewList->ItemIndex();
  if (index < 0) return false;
  // Asks only when the editor holds changed lines; Yes leaves everything as it is so the user can
  // save first, and No loads over the changes.
  if (changed_ && DstList->Count() > 0 &&
      SoundMessageDlg("Save changed script first?", mtConfirmation, MsgDlgButtons({mbYes, mbNo}),
                      host_.MessageSounds, 41) == mrYes)
    return false;
  const int number = ScriptEntryNumber(ViewList->String(index));
  tScriptSettings s;
  std::vector<std::string> lines;
  int other = 0;
  // If the entry cannot be read, the editor and its change flag stay untouched.
  if (!ScriptLibraryEntry(library_, smRead, number, s, other, lines)) return false;
  SetLines(DstList, lines);
  Title->SetText(s.Title);
  ChkHide->SetChecked(s.Hidden);
  ListDelay->SetValue(s.Delay);
  Color = s.Color;
  Paper = s.Paper;
  chkWP->SetEnabled(!Paper.empty());
  chkWP->SetChecked(s.Wallpaper);
  chkOrig->SetChecked(s.OriginalSize);
  // The editor now stands for this entry: a later save of it may replace the entry under this
  // number.
  loadedNumber_ = number;
  loadedTitle_ = s.Title;
  changed_ = false;
  return true;
}

bool TScriptDlg::DeleteScript() {
  const int index = ViewList->ItemIndex();
  if (index < 0) return false;
  const std::string entry = ViewList->String(index);
  const int number = ScriptEntryNumber(entry);
  // The title is the text before the last " [", e.g. an entry Trip [7] gives Trip; without " ["
  // the whole entry is used.
  const std::string title = entry.substr(0, entry.rfind(" ["));
  if (SoundMessageDlg(Format("Delete \"%s\"?", {title}), mtConfirmation,
                      MsgDlgButtons({mbOK, mbCancel}), host_.MessageSounds, 45) != mrOk)
    return false;
  tScriptSettings s;
  std::vector<std::string> none;
  int other = 0;
  // The result of the delete is not checked; the list is reread either way.
  ScriptLibraryEntry(library_, smDelete, number, s, other, none);
  // Deleting the entry the editor was loaded from unties the editor from it, but the lines and the
  // change flag stay.
  if (number == loadedNumber_) loadedNumber_ = 0;
  RefreshLibrary();
  return true;
}

void TScriptDlg::Shuffle() {
  std::vector<std::string> lines = Lines(DstList);
  // When ShuffleScript returns false, the lines and the change flag stay as they were.
  if (!ShuffleScript(lines)) return;
  SetLines(DstList, lines);
  changed_ = true;
}

void TScriptDlg::View() {
  if (DstList->Count() == 0) return;
  THourGlass wait;
  // The delay is narrowed to uint16_t; the spin edit's upper bound of 999 fits. The wallpaper is
  // passed only when its box is checked.
  StartSlideShow(this, nullptr, Lines(DstList), false, static_cast<uint16_t>(ListDelay->Value()),
                 chkWP->Checked() ? Paper : "", Color, chkOrig->Checked(), host_.SlideShow);
}

void TScriptDlg::RunViewListScript() {
  const int index = ViewList->ItemIndex();
  if (index < 0) return;
  THourGlass wait;
  tScriptSettings s;
  std::vector<std::string> lines;
  int other = 0;
  // The library entry supplies only the files, and an entry with none shows nothing. The delay,
  // wallpaper, colour and size flag come from the editor's controls, not from the stored script.
  if (!ScriptLibraryEntry(library_, smReadForShow, ScriptEntryNumber(ViewList->String(index)), s,
                          other, lines) ||
      lines.empty())
    return;
  StartSlideShow(this, nullptr, lines, false, static_cast<uint16_t>(ListDelay->Value()),
                 chkWP->Checked() ? Paper : "", Color, chkOrig->Checked(), host_.SlideShow);
}

void TScriptDlg::ShowOne(TListBox* list) {
  POINT p;
  GetCursorPos(&p);
  // Finds the item under the cursor at the time of the double click, not the selected one; a click
  // below the last item shows nothing.
  const int index = list->ItemAtPos(list->ScreenToClient(p));
  if (index < 0) return;
  // Shows just that one file, never with wallpaper.
  StartSlideShow(this, nullptr, {list->String(index)}, false,
                 static_cast<uint16_t>(ListDelay->Value()), "", Color, chkOrig->Checked(),
                 host_.SlideShow);
}

void TScriptDlg::StartDrag(TListBox* list, int x, int y) {
  POINT screen = list->ClientToScreen(POINT{x, y});
  // DragDetect returns true only if the mouse leaves the drag rectangle while the button is held;
  // a plain click ends here and the list keeps its normal click handling.
  if (!DragDetect(list->Handle(), screen)) return;
  const int index = list->ItemAtPos(POINT{x, y});
  if (index < 0) return;
  dragSource_ = list;
  dragIndex_ = index;
  // Follow the mouse until the button comes up, then drop where it is.
  SetCapture(Handle());
  MSG msg;
  while (GetCapture() == Handle() && GetMessageW(&msg, nullptr, 0, 0)) {
    if (msg.message == WM_LBUTTONUP) {
      ReleaseCapture();
      POINT p;
      GetCursorPos(&p);
      EndDrag(p.x, p.y);
      break;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The capture is released here if it is still held, and the drag state is cleared on every way
  // out, so EndDrag only ever runs from inside the loop.
  if (GetCapture() == Handle()) ReleaseCapture();
  dragSource_ = nullptr;
  dragIndex_ = -1;
}

void TScriptDlg::EndDrag(int x, int y) {
  // The drop target is the window under the drop point, so dropping onto any other control does
  // nothing.
  HWND target = WindowFromPoint(POINT{x, y});
  if (!dragSource_ || dragIndex_ < 0) return;
  if (target == DstList->Handle() && dragSource_ == DstList) {
    std::vector<std::string> lines = Lines(DstList);
    int to = DstList->ItemAtPos(DstList->ScreenToClient(POINT{x, y}));
    // A drop below the last item moves the line to the end, e.g. with 5 lines to becomes 5.
    if (to < 0) to = static_cast<int>(lines.size());
    MoveWithin(lines, static_cast<size_t>(dragIndex_), static_cast<size_t>(to));
    SetLines(DstList, lines);
    changed_ = true;
  } else if ((target == DstList->Handle() && dragSource_ == SrcList) ||
             (target == SrcList->Handle() && dragSource_ == DstList)) {
    TListBox* to = dragSource_ == SrcList ? DstList : SrcList;
    // Only the dragged item is selected before the move, so other selected lines stay where they
    // are.
    for (int i = 0; i < dragSource_->Count(); ++i) dragSource_->SetSelected(i, i == dragIndex_);
    Move(dragSource_, to, false);
  }
}

void TScriptDlg::KeyDown(WORD& key, TShiftState shift) {
  // The base handler runs first; setting key to 0 marks F5 and Delete as handled.
  TForm::KeyDown(key, shift);
  if (key == VK_F5) {
    RefreshLibrary();
    key = 0;
  } else if (key == VK_DELETE && ViewList->Focused()) {
    // Delete removes a library entry only while the library list has the focus, so Delete in the
    // title field keeps its normal meaning.
    DeleteScript();
    key = 0;
  }
}

bool TScriptDlg::AskToDropUnsavedWork() {
  // Asks only when there are changes; No keeps the editor open.
  return !changed_ || SoundMessageDlg("Discard script changes?", mtConfirmation,
                                      MsgDlgButtons({mbYes, mbNo}), host_.MessageSounds, 46) == mrYes;
}

// The unsaved-work question comes before the base check, so the base check is never reached when
// the user declines.
bool TScriptDlg::CloseQuery() { return AskToDropUnsavedWork() && TForm::CloseQuery(); }

void TScriptDlg::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  // The owner is told to refresh only if its window still exists.
  if (host_.OwnerWindow && IsWindow(host_.OwnerWindow))
    PostMessageW(host_.OwnerWindow, WM_REFRESHLIST, 0, 0);
}

void ShowScriptEditor(TComponent* owner, const tScriptEditorHost& host,
                      const std::vector<std::string>& files) {
  auto* dialog = new TScriptDlg(owner, host, files);
  dialog->ShowModal();
  // The dialog is created and deleted for each use, so no state is carried between runs.
  delete dialog;
}
