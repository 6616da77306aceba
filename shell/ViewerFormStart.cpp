// The main window's life: creation with the command line and its start modes, showing, closing,
// the messages it answers, and how main windows find and notify each other.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include "foundation/SoundMessageDialog.h"
#include "foundation/uIdentity.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uUtilWin.h"
#include "framework/Application.h"
#include "framework/DropFiles.h"
#include "framework/Palette.h"
#include "imaging/uGraphic.h"
#include "shell/ViewerForm.h"
#include "viewers/UnsavedWork.h"
#include "viewers/picture/TwainDialog.h"
#include "viewers/zip/ZipForm.h"
#include "shell/uInstallWin.h"
#include "thumbnails/ScreenSaverSettingsForm.h"
#include "thumbnails/SlideShowWindow.h"

// When not empty, FormCreate parses this text as the command line instead of the platform's own,
// so a caller can set the start mode before the first window is made.
std::string StartCommandLine;

// Forms of other classes in Screen.Forms are skipped by the dynamic cast; NotifyAllViewerForms and
// ShowFileInViewerForm walk this list.
std::vector<TViewerForm*> AllViewerForms() {
  // Every form in order of creation, whoever owns it.
  std::vector<TViewerForm*> forms;
  for (TForm* form : Screen.Forms)
    if (auto* f = dynamic_cast<TViewerForm*>(form)) forms.push_back(f);
  return forms;
}

namespace {

// Both sides of a folder comparison get a trailing backslash, so "C:\Pics" and "C:\Pics\" compare
// equal.
std::string WithBackslash(const std::string& folder) { return AddBackslash(folder); }

// True only for an item that exists and whose attributes lack bit 16; a missing path gives false.
bool IsFile(const std::string& path) {
  const uint32_t a = Platform().ItemAttributes(path);
  return a != kNoFileAttributes && !(a & 16);
}

// A file to open that is not there at all (as after a double-click on a stale shortcut). An
// argument that looks like a switch is one the program does not know: it opens nothing and
// says nothing, as an empty file or a folder does.
bool StartFileMissing(const std::string& name) {
  // An empty name is not missing, so an open-file start with no file closes without a message.
  return !name.empty() && name[0] != '/' && name[0] != '-' &&
         Platform().ItemAttributes(name) == kNoFileAttributes;
}

// Cuts the length of ExtractFileExt's result from the end; with ".exe" as that result,
// "C:\Prog\view.exe" becomes "C:\Prog\view.hlp", and a path with no extension just gets the new
// one appended.
std::string WithExtension(const std::string& path, const std::string& extension) {
  const std::string ext = ExtractFileExt(path);
  return path.substr(0, path.size() - ext.size()) + extension;
}
}  // namespace

void TViewerForm::FormCreate() {
  // The first window created becomes the global ViewerForm and owns the database, the settings and
  // the start mode; every later one is a secondary browsing window.
  const bool first = ViewerForm == nullptr;
  if (first) ViewerForm = this;
  // Beside the program file itself: the command line's first word may be a bare name typed in
  // another folder.
  Application.HelpFile = WithExtension(ModuleFileName(), ".hlp");
  HelpContext = 2;
  Orvex_FilterCombo1->SetFilter(kViewerFormFilter);
  SetFileMask("*.*");
  FirstShowDone = false;
  StartWithThumbnails = false;
  // The first section spans the left panel; the file list sizes the others, and the tag and
  // glyph sections keep their widths.
  HeaderControl1->SetSectionWidth(0, pnlLeft->Width());
  Orvex_FileList1->SetHeaderControl(HeaderControl1);
  Orvex_FileList1->SetDragMode(dmAutomatic);
  for (int i = 1; i <= 2; ++i) {
    int w = HeaderControl1->SectionWidth(i);
    HeaderControl1->SetSectionLimits(i, w, w);
  }
  btn_h->SetDown(false);
  btn_f->SetDown(true);
  btn_n->SetDown(true);
  nbookLeftTop->SetPageIndex(0);
  HeaderControl1->SetSectionText(0, "DRIVES / history / bookmarks");

  // A secondary window copies the first window's master-switch state and hides the master and
  // acquire buttons; it has no database of its own.
  if (!first) {
    ApplyParentalLevel();
    Interactive = true;
    btnMaster->SetDown(ViewerForm->btnMaster->Down());
    btnMaster->SetVisible(false);
    btnAcquire->SetVisible(false);
  } else {
    LogoBitmap = std::make_unique<TBitmap>();
    LogoBitmap->LoadFromResourceName("ORVEX_40X40X256");
    RegisterAllFormats();
    BuildDate = kProgramBuildDate;
    // Fewer than 9 colour bits means a palette display: 8 bits leaves the warning pending, while
    // 16 or 24 clears the warning count to 0.
    Warning256Pending = ScreenColorBits() < 9;
    if (!Warning256Pending) Warning256Colors = 0;
    OptionsPage = 0;
    // The parsed mode decides the whole start: anything but smInteractive runs once from the
    // deferred start message and then closes.
    tStartOptions start = ParseStartArguments(CommandLineArguments(
        StartCommandLine.empty() ? Platform().CommandLine() : StartCommandLine));
    StartMode = start.StartMode;
    HiddenOptions = start.HiddenOptions;
    StartFile = start.FileName;
    Interactive = StartMode == smInteractive;
    btnMaster->SetDown(true);
    // Settings are read before the CloneFolder default, so a stored folder wins and only an empty
    // one falls back to the Windows drive.
    LoadSaveSettings(true);
    ConnectViewerHost();
    if (CloneFolder.empty()) CloneFolder = WindowsDrive();
    // Only an interactive start gets the temp-file list and the thumbnail database; without the
    // database, MakeThumbView below leaves the window with no thumbnail view.
    if (Interactive) {
      TempFiles = std::make_unique<std::vector<std::string>>();
      OpenThumbnailDatabase();
      // Offered only when a source exists, not merely a source manager.
      btnAcquire->SetEnabled(TwainAvailable());
      if (btnGallery->Visible()) btnGallery->SetEnabled(GalleryAvailable());
    }
    TrayIcon->PopupMenu = TrayPopupMenu->Handle();
    // The tray icon appears only when it was asked for and the window browses.
    TrayIcon->SetActive(start.Tray && StartMode == smInteractive);
    // A non-interactive window stays hidden and disabled, is moved to x = screen width (just off
    // the right edge), and posts its work so CommandLineAction runs from the message loop after
    // creation has finished.
    if (StartMode != smInteractive) {
      Interactive = false;
      SetVisible(false);
      SetEnabled(false);
      Position = poDesigned;
      RECT b = BoundsRect();
      SetBounds(GetSystemMetrics(SM_CXSCREEN), b.top, b.right - b.left, b.bottom - b.top);
      Post(WM_DEFERRED_START);
    } else {
      Interactive = true;
      ActiveControl = Orvex_FileList1;
    }
    // Drops are toggled only while off, so the window ends up accepting them.
    if (StartMode == smInteractive && !AcceptingDrops) ToggleDropAccept();
  }
  if (Interactive) {
    MakeThumbView();
    // A secondary window takes the icon setting from the first window, whose database all views
    // share.
    if (ThumbView && ViewerForm) ThumbView->AllowIcons = ViewerForm->ThumbnailIcos;
    // The change handlers once, in the order the lists depend on each other.
    FolderChanged();
    FileListChanged();
  }
  // Every window gets a stopwatch; the thumbnail chain starts and stops it, and DoClose frees it.
  Stopwatch = std::make_unique<tStopwatch>();
  Orvex_FileList1->UpdateLayout();
}

void TViewerForm::DoShow() {
  // Secondary windows start accepting drops on showing, the first window already did so in
  // FormCreate.
  if (!IsFirst() && !AcceptingDrops) ToggleDropAccept();
  // Runs once per window: the thumbnail chain is started on the first show only.
  if (!FirstShowDone) {
    FirstShowDone = true;
    if (Interactive) {
      // StartWithThumbnails is honoured on this first show and then cleared, so later shows keep
      // the user's choice.
      if (StartWithThumbnails && !ShowsThumbnails()) ToggleThumbnailDisplay();
      StartWithThumbnails = false;
      LogoPalette = ViewerForm && ViewerForm->LogoBitmap ? ViewerForm->LogoBitmap->Palette()
                                                         : nullptr;
      PaletteChanged(*this);
      // Pending messages, painting among them, are handled before the posted WM_THUMBS_START
      // begins the thumbnail chain.
      Application.ProcessMessages();
      Post(WM_THUMBS_START);
      // From here until DoHide the palette messages in WndProc realize the logo palette.
      PaletteActive = true;
    }
  }
  TForm::DoShow();
}

void TViewerForm::DoHide() {
  // A hidden window stops realizing its palette.
  PaletteActive = false;
  TForm::DoHide();
}

bool TViewerForm::CloseQuery() {
  if (IsFirst() && TrayIcon->Active()) {
    // The tray icon keeps the program: closing minimises it to the tray instead.
    ShowWindow(Handle(), SW_MINIMIZE);
    return false;
  }
  // While a thumbnail pass runs the window stays open; CloseAfterPass posts the close once the
  // pass is idle.
  if (ThumbState() != 0) {
    closeAfterPass_ = true;
    return false;
  }
  if (!TForm::CloseQuery() || !UnsavedWorkLetGo()) return false;
  // Set only after every check has agreed; IsClosing reads it, and secondary windows also see the
  // first window's flag.
  Closing = true;
  return true;
}

bool TViewerForm::UnsavedWorkLetGo() {
  // When the main form closes, every form with unsaved work is asked; otherwise only forms owned
  // by this window, directly or through other owners.
  const bool programEnds = Application.MainForm == this;
  auto goesWithThis = [this](const TComponent* c) {
    for (c = c->Owner(); c; c = c->Owner())
      if (c == this) return true;
    return false;
  };
  // A copy: a question's answer may save, and a save may open or close windows.
  const std::vector<TForm*> forms(Screen.Forms.begin(), Screen.Forms.end());
  for (TForm* f : forms) {
    // A form closed by an earlier answer is no longer in Screen.Forms and is skipped.
    if (f == this || std::find(Screen.Forms.begin(), Screen.Forms.end(), f) == Screen.Forms.end())
      continue;
    auto* work = dynamic_cast<tUnsavedWork*>(f);
    if (!work || !work->HoldsUnsavedWork() || !(programEnds || goesWithThis(f))) continue;
    // The question shows over the window it is about.
    if (f->Visible()) {
      if (IsIconic(f->Handle())) ShowWindow(f->Handle(), SW_RESTORE);
      SetForegroundWindow(f->Handle());
    }
    // The first refusal cancels the close; forms after it are not asked.
    if (!work->AskToDropUnsavedWork()) return false;
  }
  return true;
}

void TViewerForm::DoClose(TCloseAction& action) {
  TForm::DoClose(action);
  Stopwatch.reset();
  DropList.reset();
  // A secondary window tells the first one it closed and is freed; only the first window goes on
  // to save settings.
  if (!IsFirst()) {
    if (ViewerForm) ViewerForm->Post(WM_WINDOWCLOSED);
    action = caFree;
    return;
  }
  // Only the first window owns the settings, and only a browsing one writes them.
  if (Interactive) LoadSaveSettings(false);
  if (Interactive && TempFiles) {
    // Temp files are removed and the zip view folder dropped only for an interactive first window,
    // the only kind that made the list.
    for (const std::string& name : *TempFiles) Platform().RemoveFile(name);
    TempFiles.reset();
    RemoveZipViewFolder();
  }
  // The icon is taken down so none is left in the tray after the program ends.
  TrayIcon->SetActive(false);
}

LRESULT TViewerForm::WndProc(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // Commands of a menu lent to the tray icon.
      if (l == 0 && HIWORD(w) == 0 && TrayPopupMenu->DispatchCommand(LOWORD(w))) return 0;
      break;
    case WM_DROPFILES:
      DroppedFiles(reinterpret_cast<HDROP>(w));
      return 0;
    case WM_GETMINMAXINFO: {
      // The base handler fills the defaults first, then the minimum tracking size is set to 560 by
      // 200 so the window cannot be dragged smaller.
      LRESULT r = TForm::WndProc(message, w, l);
      reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{560, 200};
      return r;
    }
    case WM_QUERYENDSESSION: {
      // The tray icon goes down at once and comes back only if the session end is refused.
      const bool tray = TrayIcon->Active();
      TrayIcon->SetActive(false);
      if (Application.MainForm != this) break;
      // Windows is ending the session: every window holding unsaved work asks first, and a
      // Cancel there keeps the session, and the program as it was.
      if (UnsavedWorkLetGo()) return TRUE;
      if (tray) TrayIcon->SetActive(true);
      return FALSE;
    }
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: {
      // A palette change this window caused itself is ignored; answering it would realize the
      // palette again in reply to itself.
      if (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(w) == Handle()) return 0;
      HPALETTE p = PaletteActive ? LogoPalette : nullptr;
      if (!p) break;
      HDC dc = GetDC(Handle());
      // The palette is realized as background on WM_PALETTECHANGED and as foreground on
      // WM_QUERYNEWPALETTE; the logo is repainted only when entries changed.
      HPALETTE old = SelectPalette(dc, p, message == WM_PALETTECHANGED);
      if (RealizePalette(dc)) Orvex_Logo->Invalidate();
      SelectPalette(dc, old, TRUE);
      ReleaseDC(Handle(), dc);
      return message == WM_QUERYNEWPALETTE;
    }
    // Closing through a posted message lets the handler that asked for it unwind first.
    case WM_CLOSE_REQUEST:
      Close();
      return 0;
    case WM_DEFERRED_START:
      CommandLineAction();
      return 0;
    case WM_SELECTFILE: {
      BringWindowToTop(Handle());
      SetForegroundWindow(Handle());
      ActiveControl = Orvex_FileList1;
      Orvex_FileList1->SetFocus();
      // The name is left on the first window by ShowFileInViewerForm before it posts
      // WM_SELECTFILE.
      const std::string name = ViewerForm ? ViewerForm->SelectFileName : std::string();
      Orvex_FileList1->SetItemIndex(Orvex_FileList1->IndexOfName(name));
      return 0;
    }
    case WM_FOLDER_CHANGED:
      Thumbs->FolderChanged();
      return 0;
    case WM_GRAPHIC_PROGRESS:
      Thumbs->GraphicProgress(w);
      return 0;
    case WM_REFRESHLIST:
      if (StartMode == smInteractive) Orvex_FileList1->FreeList();
      return 0;
    // After each chain step, a close held back by CloseQuery is given its chance.
    case WM_THUMBS_START:
      Thumbs->Start();
      CloseAfterPass();
      return 0;
    case WM_THUMBS_NEXT:
      Thumbs->Next(w);
      CloseAfterPass();
      return 0;
    case WM_THUMBS_BUILD:
      Thumbs->Build(w);
      CloseAfterPass();
      return 0;
    case WM_THUMBS_RESET:
      Thumbs->Reset();
      return 0;
    case WM_WINDOWCLOSED:
      return 0;
  }
  return TForm::WndProc(message, w, l);
}

void TViewerForm::CloseAfterPass() {
  // The flag is cleared before posting, so one deferred close yields a single close request.
  if (!closeAfterPass_ || ThumbState() != 0) return;
  closeAfterPass_ = false;
  Post(WM_CLOSE_REQUEST);
}

void TViewerForm::CommandLineAction() {
  switch (StartMode) {
    case smOpenFile:
      // The count starts at zero and is raised only when the file opened; a missing, empty or
      // unopenable file leaves it at zero and the hidden window closes.
      OpenViewers = 0;
      // The argument that set the mode: a switch before or after the file does not hide it.
      // Nothing else would show: the user learns which file is gone before the program ends.
      if (StartFileMissing(StartFile))
        SoundMessageDlg(Format("Cannot find the file \"%s\".", {StartFile}), mtError,
                        MsgDlgButtons({mbOK}), MessageSounds, 0);
      else if (!StartFile.empty() && OpenFileByType(StartFile))
        IncViewerCount();
      if (OpenViewers == 0) Post(WM_CLOSE_REQUEST);
      break;
    case smSaverSettings: {
      tSaverSettingsHost host;
      host.ProgramPath = SettingsProgramFile.empty() ? ModuleFileName() : SettingsProgramFile;
      host.ParentalLevel = ProgramParentalLevel();
      host.SlidePosition = &SlidePosition;
      host.CustomColors = &CustomColors;
      host.MessageSounds = MessageSounds;
      // The delay is narrowed to 16 bits, so a value over 65535 wraps.
      host.RunTestShow = [this](const std::vector<std::string>& lines, int delay,
                                const std::string& paper, uint32_t color, bool original) {
        StartSlideShow(this, nullptr, lines, false, static_cast<uint16_t>(delay), paper, color,
                       original, SlideShowHostOf(*this));
      };
      ShowScreenSaverSettings(this, host);
      // Once ShowScreenSaverSettings returns, the hidden window closes itself.
      Post(WM_CLOSE_REQUEST);
      break;
    }
    case smUninstall:
      // Anything but OK, Cancel or closing the box, ends the program without uninstalling.
      if (SoundMessageDlg("Uninstall Tavishore 32", mtConfirmation,
                          MsgDlgButtons({mbOK, mbCancel, mbHelp}), MessageSounds,
                          53) != mrOk) {
        Post(WM_CLOSE_REQUEST);
        break;
      }
      // Ends the program unless the folder is not the installed one (the user is told).
      Uninstall(ExtractFilePath(ModuleFileName()), MessageSounds, ThumbnailFileName);
      Post(WM_CLOSE_REQUEST);
      break;
    default:
      break;  // "/s": stay hidden until the session ends
  }
}

// Falls back from the given folder, if it exists, to the first window's current folder for a
// secondary window, and to the Windows drive otherwise.
std::string TViewerForm::ValidFolderOr(const std::string& folder) {
  if (!folder.empty() && FolderExists(folder)) return folder;
  if (!IsFirst() && ViewerForm) return ViewerForm->Orvex_DirList1->Directory();
  return WindowsDrive();
}

void TViewerForm::ToggleDropAccept() {
  // The flag flips before the registration follows it, so two calls cancel each other.
  AcceptingDrops = !AcceptingDrops;
  AcceptDroppedFiles(Handle(), AcceptingDrops);
}

void TViewerForm::DroppedFiles(HDROP drop) {
  POINT at{};
  bool inClient = false;
  std::vector<std::string> names = TakeDroppedFiles(drop, at, inClient);
  // Drops are refused when turned off, under any parental level above 0, or with no names.
  if (!AcceptingDrops || ProgramParentalLevel() > 0 || names.empty()) return;
  // DropList is set only around the Popup call and reset right after it.
  DropList = std::make_unique<std::vector<std::string>>(std::move(names));
  // The menu opens at the drop point, or 10 pixels into the file list when the drop landed outside
  // the client area.
  POINT screen = inClient ? ClientToScreen(at) : Orvex_FileList1->ClientToScreen(POINT{10, 10});
  cpyMenu->Popup(Handle(), screen.x, screen.y);
  DropList.reset();
}

void TViewerForm::NotifyAllViewerForms(int command) {
  // Only commands 1 to 5 act: repaint, resume thumbnails, reset them, restart the chain, and
  // announce a changed folder.
  if (command < 1 || command > 5) return;
  for (TViewerForm* f : AllViewerForms()) {
    TOrvex_FileList& list = *f->Orvex_FileList1;
    switch (command) {
      case 1:
        list.Invalidate();
        break;
      case 2:
        list.ResumeThumbnails();
        if (MasterSwitchToggle && !f->ShowsThumbnails()) f->ToggleThumbnailDisplay();
        f->Post(WM_THUMBS_START);
        break;
      case 3:
        list.ResetThumbnails();
        if (MasterSwitchToggle && f->ShowsThumbnails()) f->ToggleThumbnailDisplay();
        f->btnInspect->SetEnabled(false);
        break;
      case 4:
        f->Post(WM_THUMBS_RESET);
        break;
      case 5: {
        const std::string folder = list.Directory();
        // With ChangedFolder "C:\Pics\a.jpg", part is "C:\Pics\" and partNoSlash "C:\Pics", so a
        // window listing "C:\Pics" is told; a window listing exactly ChangedFolder is told too.
        const std::string part = ExtractFilePath(ChangedFolder);
        const std::string partNoSlash =
            part.size() > 1 && part.back() == '\\' ? part.substr(0, part.size() - 1) : part;
        if (folder == ChangedFolder || folder == partNoSlash) f->Post(WM_FOLDER_CHANGED);
        break;
      }
    }
  }
  // Each change is announced once and then forgotten.
  if (command == 5) ChangedFolder.clear();
}

void TViewerForm::ShowFileInViewerForm(const std::string& fileName) {
  // Folders, missing paths, or no first window give nothing.
  if (!IsFile(fileName) || !ViewerForm) return;
  ViewerForm->SelectFileName = ExtractFileName(fileName);
  const std::string folder = ExtractFilePath(fileName);
  TViewerForm* target = nullptr;
  // The first window already listing the folder is used.
  for (TViewerForm* f : AllViewerForms()) {
    if (Platform().CompareTextLocale(WithBackslash(f->Orvex_FileList1->Directory()),
                                     WithBackslash(folder)) == 0) {
      target = f;
      break;
    }
  }
  // Otherwise a new window opens at the folder, without its trailing backslash.
  if (!target) target = OpenViewerFormAt(this, RemoveBackslash(folder));
  if (target) target->Post(WM_SELECTFILE);
}

TViewerForm* OpenViewerFormAt(TViewerForm* caller, const std::string& folder) {
  // Without a caller a new window is 630 by 475; with one it takes the caller's normal size, or
  // its current size when that cannot be read.
  int left = 0, top = 0, width = 630, height = 475;
  if (caller && !GetNormalBounds(caller->Handle(), left, top, width, height)) {
    RECT r = caller->BoundsRect();
    width = r.right - r.left;
    height = r.bottom - r.top;
  }
  auto* f = Application.CreateForm<TViewerForm>();
  RECT b = f->BoundsRect();
  f->SetBounds(b.left, b.top, width, height);
  // The system chooses the position and keeps the size just set.
  f->Position = poDefaultPosOnly;
  if (caller) {
    f->Orvex_DirList1->Font() = caller->Orvex_DirList1->Font();
    f->Orvex_FileList1->Font() = caller->Orvex_FileList1->Font();
    for (int i = 0; i < caller->HeaderControl1->SectionCount(); ++i)
      f->HeaderControl1->SetSectionWidth(i, caller->HeaderControl1->SectionWidth(i));
    // The left panel follows the first header section, as in FormCreate.
    f->pnlLeft->SetWidth(f->HeaderControl1->SectionWidth(0));
    f->Orvex_FileList1->SetFileDetails(caller->Orvex_FileList1->FileDetails());
    if (caller->ShowsThumbnails() && !f->ShowsThumbnails()) f->ToggleThumbnailDisplay();
    // Only buttons down in the caller are clicked, so their handlers run and the new window's
    // state follows.
    for (auto [mine, theirs] : std::initializer_list<std::pair<TSpeedButton*, TSpeedButton*>>{
             {f->btn_h, caller->btn_h}, {f->btn_b, caller->btn_b}, {f->btn_u, caller->btn_u},
             {f->btn_e, caller->btn_e}, {f->btn_s, caller->btn_s}, {f->btn_d, caller->btn_d}})
      if (theirs->Down()) mine->Click();
    for (auto [mine, theirs] : std::initializer_list<std::pair<TComboBox*, TComboBox*>>{
             {f->cbMask, caller->cbMask}, {f->cbDir, caller->cbDir},
             {f->cbMarks, caller->cbMarks}}) {
      mine->Clear();
      for (int i = 0; i < theirs->Count(); ++i) mine->Add(theirs->String(i));
    }
    f->SetFileMask(caller->Orvex_FileList1->Mask());
  }
  // A secondary window's exit button closes only that window.
  f->btnExit->SetCaption("&Close");
  f->btnExit->Hint = "Close this Window";
  f->ActiveControl = f->Orvex_FileList1;
  f->Orvex_DirList1->SetDirectory(f->ValidFolderOr(folder));
  f->Show();
  // The file list must have a handle and be visible after Show; each failed check throws
  // EInvalidOperation.
  HWND list = f->Orvex_FileList1->Handle();
  if (list && !IsWindowVisible(list)) ShowWindow(list, SW_SHOW);
  if (!list) throw EInvalidOperation("File list handle is zero");
  if (!f->Orvex_FileList1->Visible() && !IsWindowVisible(list))
    throw EInvalidOperation("File list visible is false");
  if (!IsWindowVisible(list)) {
    ShowWindow(list, SW_SHOW);
    if (!IsWindowVisible(list)) throw EInvalidOperation("File list window is not visible");
  }
  return f;
}

namespace {
// The gallery and its tools name their forms by their class ("TThumbWindowForm", ...).
void PostToFormsNamed(const char* className) {
  // Only forms with a window handle are posted to.
  for (TForm* form : Screen.Forms)
    if (form->Name == className && form->HandleAllocated()) form->Post(WM_DEFERRED_START);
}
}  // namespace

// Only command 0 acts.
void NotifyThumbWindows(int command) {
  if (command == 0) PostToFormsNamed("TThumbWindowForm");
}

void NotifyThumbToolsWindows(int command) {
  if (command == 0) PostToFormsNamed("TThumbToolsForm");
}
