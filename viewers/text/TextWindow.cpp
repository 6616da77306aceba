/*
 * Shows a file judged to be text in a rich edit control and runs the commands on it: loading,
 * backspace stripping, editing and saving, find and replace, fonts, printing and decoding.
 * OpenTextWindow builds the window and starts a timer whose tick loads the file. Each long command
 * runs between BeginWork and EndWork, which pump messages and hold the window, so a close during
 * the work only hides it. The flags editing_, plainMode_, decodable_ and working_ decide through
 * EnableCommands which buttons work. changed_, set by the control's change notice, decides whether
 * closing or switching modes asks first. Find and replace reach the control through tMemoTarget
 * and the rules in uTextRules.
 */
#include "viewers/text/TextWindow.h"

#include <algorithm>
#include <vector>

#include "foundation/SoundMessageDialog.h"
#include "foundation/cProgress.h"
#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uFormat.h"
#include "foundation/uLocaleText.h"
#include "foundation/uPlatform.h"
#include "foundation/uReadOnly.h"
#include "foundation/uShell.h"
#include "foundation/uUtil.h"
#include "framework/Application.h"
#include "framework/Button.h"
#include "framework/Label.h"
#include "framework/LateLibraries.h"
#include "framework/Panel.h"
#include "framework/Printer.h"
#include "framework/RichEdit.h"
#include "framework/StatusBar.h"
#include "framework/Text.h"
#include "framework/Timer.h"
#include "viewers/ViewerFontDialog.h"
#include "viewers/ViewerHost.h"
#include "viewers/print/PrintRichText.h"
#include "viewers/print/PrintingForm.h"
#include "viewers/text/uTextRules.h"
#include "online/uGuide.h"
#include "viewers/text/uUUCode.h"
#include "viewers/zip/uZipCopies.h"

namespace {

// Height of the button strip; the constructor and Arrange both place the memo just below it.
constexpr int kPanelHeight = 45;
// Texts of this many characters or more are not read again to look for encoded blocks, so the
// Decode button stays off for them.
constexpr int64_t kDecodeLimit = 1000000;
// Command id of the context menu's one item; TrackPopupMenu with TPM_RETURNCMD returns it when
// picked and 0 when the menu is dismissed.
constexpr int kMenuRich = 1;
// Memory left over after a text is loaded, for the program's other work.
constexpr uint64_t kMemoryReserve = 64u << 20;

// On Windows wchar_t holds UTF-16 units, so copying them one by one gives the UTF-16 text the
// control searches.
std::u16string U16(const std::string& s) {
  const std::wstring w = Utf8ToWide(s);
  return std::u16string(w.begin(), w.end());
}

// The rich edit as find and replace see it.
class tMemoTarget : public tTextTarget {
 public:
  // Holds only a reference to the memo, so each one lives on the stack of a single find or replace
  // call.
  explicit tMemoTarget(TRichEdit& memo) : memo_(memo) {}
  int64_t SelStart() override { return memo_.SelStart(); }
  int64_t SelLength() override { return memo_.SelLength(); }
  void SetSelection(int64_t s, int64_t l) override { memo_.SetSelection(s, l); }
  std::u16string SelText() override { return memo_.SelText(); }
  void ReplaceSelection(const std::u16string& t) override { memo_.SetSelText(t); }
  int64_t TextLength() override { return memo_.TextLength(); }
  int64_t SearchText(const std::u16string& what, int64_t start, int64_t length, bool wholeWord,
                   bool matchCase) override {
    return memo_.SearchText(what, start, length, wholeWord, matchCase);
  }

 private:
  TRichEdit& memo_;
};

// Plays nothing when the host gives no sound callback; FindNext passes 3, Replace the number from
// ReplaceSound.
void Sound(int n) {
  if (ViewerHost().PlayOperationSound) ViewerHost().PlayOperationSound(n);
}

// A viewable PDF: the extension, and a program that the shell opens it with.
bool IsViewablePdf(const std::string& name) {
  std::string ext = ExtractFileExt(name);
  for (char& c : ext) c = LowerChar(c);
  return ext == ".pdf" && !FindAssociatedProgram(name).empty();
}

}  // namespace

// The stream is kept only until Load reads its size; the text itself is read again by file name.
TTextWindow::TTextWindow(TComponent* owner, std::unique_ptr<tBuffStream> stream)
    : TForm(owner), Stream(std::move(stream)) {
  FileName = Stream->Name;
  ButtonPanel = new TPanel(this, this, 0, 0, 600, kPanelHeight);
  struct {
    TButton** button;
    const char *caption, *hint;
  } buttons[] = {{&QuitButton, "&Close", "Close this window"},
                 {&AboutButton, "&About", "About this program"},
                 {&DecodeButton, "&Decode", "Decode"},
                 {&FontBtn, "&Font", "Font"},
                 {&PrintBtn, "&Print", "Print"},
                 {&btnHTML, "&View", "View with browser"},
                 {&btnEdit, "&Edit", "Edit the text file"},
                 {&btnSave, "&Save", "Save changes"},
                 {&btnFind, "&Find", "Find text"},
                 {&btnReplace, "&Replace", "Replace text"}};
  // Buttons are 58 pixels wide and 62 apart, from x 6: the tenth starts at 564 and the loop leaves
  // x at 626, so the label starts at 630.
  int x = 6;
  for (auto& b : buttons) {
    *b.button = new TButton(this, ButtonPanel, b.caption, x, 10, 58, 25);
    (*b.button)->Hint = b.hint;
    x += 62;
  }
  lblStatus = new TLabel(this, ButtonPanel, x + 4, 16, 80, 16);
  Memo = new TRichEdit(this, this, 0, kPanelHeight, 600, 400);
  StatusBar1 = new TStatusBar(this, this);
  StatusBar1->SetPanels({150, 150, 5000}, {true, true, false});
  Progress1 = new TProgress(this, StatusBar1, 2, 2, 146, 16);
  Progress1->SetVisible(false);
  Timer1 = new TTimer(this);
  Timer1->SetEnabled(false);
  Timer1->SetInterval(250);
  // The tick loads the text, so loading starts only after OpenTextWindow has shown the window and
  // enabled the timer; LoadText turns the timer off first, so it runs once.
  Timer1->OnTimer = [this](TComponent*) { LoadText(); };
  Memo->OnChange = [this](TComponent*) { changed_ = true; };

  QuitButton->OnClick = [this](TComponent*) { Close(); };
  AboutButton->OnClick = [](TComponent*) {
    if (ViewerHost().ShowAbout) ViewerHost().ShowAbout();
  };
  DecodeButton->OnClick = [this](TComponent*) { Decode(); };
  FontBtn->OnClick = [this](TComponent*) { FontBtnClick(); };
  PrintBtn->OnClick = [this](TComponent*) { PrintBtnClick(); };
  btnHTML->OnClick = [this](TComponent*) {
    std::string error;
    if (IsViewablePdf(FileName))
      ShellOpen(FileName, error);
    else if (ViewerHost().OpenShellDocument)
      ViewerHost().OpenShellDocument(FileName);
  };
  btnEdit->OnClick = [this](TComponent*) { SetEditing(!editing_); };
  btnSave->OnClick = [this](TComponent*) { Save(); };
  btnFind->OnClick = [this](TComponent*) { OpenFindDialog(false); };
  btnReplace->OnClick = [this](TComponent*) { OpenFindDialog(true); };
  // Id of the registered message that the find and replace dialog sends to its owner; WndProc
  // matches it.
  findMessage_ = RegisterWindowMessageW(FINDMSGSTRINGW);
  OnShow = [this](TComponent*) {
    if (auto* owner = dynamic_cast<TForm*>(Owner())) owner->Send(WM_VIEWER_SHOWN);
  };
  OnCloseQuery = [this](TComponent*, bool& canClose) { canClose = CanDropChanges(); };
  // A close while work runs sets closing_ and hides the window; the stream and the viewer count
  // are released here once, and the hold taken in BeginWork keeps the window until EndWork. Any
  // later close is refused, so this release never runs twice.
  OnClose = [this](TComponent*, TCloseAction& action) {
    if (closing_) {  // closed once already; it goes when its work is over
      action = caNone;
      return;
    }
    if (working_) {
      closing_ = true;
      Hide();
    }
    Stream.reset();
    if (ViewerHost().DecViewerCount) ViewerHost().DecViewerCount(this);
    action = caFree;
  };
  // Runs after every control exists, since FormCreate enables buttons and arranges the controls.
  FormCreate();
  FinishCreate();
}

TTextWindow::~TTextWindow() {
  // The find dialog is a separate window made by the system dialog call, so it is destroyed here
  // if still open.
  if (findDialog_) DestroyWindow(findDialog_);
}

void TTextWindow::FormCreate() {
  HelpContext = 5;
  int fullWidth = 0, fullHeight = 0;
  FullScreenSize(fullWidth, fullHeight);
  const int width = 700;
  // The window is 700 wide, centred, 10 pixels from the top and 20 shorter than the screen: on a
  // 1920 by 1080 screen it lands at x 610 with height 1060.
  SetBounds((fullWidth - width) / 2, 10, width, fullHeight - 20);
  // A placement setting below 1 lets the system choose where the window opens; otherwise the
  // bounds above hold.
  Position = ViewerHost().WindowPlacement < 1 ? poDefaultPosOnly : poDesigned;
  EnableCommands();
  Memo->SetPlainText(true);
  Memo->SetReadOnly(true);
  SavedFont = Memo->Font();
  Arrange();
}

void TTextWindow::Resize() {
  TForm::Resize();
  Arrange();
}

void TTextWindow::Arrange() {
  // Resize can come while the constructor is still making controls, before these exist.
  if (!StatusBar1 || !Memo) return;
  StatusBar1->ParentResized();
  ButtonPanel->SetBounds(0, 0, ClientWidth(), kPanelHeight);
  // The memo fills what the panel above and the status bar below leave.
  Memo->SetBounds(0, kPanelHeight, ClientWidth(), ClientHeight() - kPanelHeight - StatusBar1->Height());
}

void TTextWindow::ShowStatus(const std::string& text, bool withLines) {
  StatusBar1->SetPanelText(0, CharCountText(charCount_));
  StatusBar1->SetPanelText(1, withLines ? LineCountText(Memo->LineCount()) : "");
  StatusBar1->SetPanelText(2, text);
}

void TTextWindow::EditStatus() { ShowStatus(Memo->ReadOnly() ? "" : "Text editor", true); }

int TTextWindow::Ask(const std::string& text, int type, unsigned buttons, int help) {
  // A nonzero preset is returned without showing anything, for every question asked through Ask.
  if (PresetAnswer != 0) return PresetAnswer;
  return SoundMessageDlg(text, static_cast<TMsgDlgType>(type), buttons, ViewerHost().MessageSounds, help);
}

void TTextWindow::EnableCommands() {
  // Decode needs encoded blocks found by AfterLoadChecks, Font needs plain mode, Save and Replace
  // need editing, Edit needs a parental level of 0; none of these starts while work runs.
  DecodeButton->SetEnabled(decodable_ && !working_);
  FontBtn->SetEnabled(plainMode_ && !working_);
  PrintBtn->SetEnabled(!working_);
  btnEdit->SetEnabled(ViewerHost().ParentalLevel == 0 && !working_);
  btnSave->SetEnabled(editing_ && !working_);
  btnReplace->SetEnabled(editing_ && !working_);
}

bool TTextWindow::BeginWork() {
  // A second command while one runs returns false here, changing nothing.
  if (working_) return false;
  working_ = true;
  EnableCommands();
  // Held while the work pumps messages: a close frees the window only once the work is over.
  Hold();
  return true;
}

bool TTextWindow::EndWork() {
  working_ = false;
  // Buttons of a window that is closing are left as they are.
  if (!closing_) EnableCommands();
  return Unhold();
}

void TTextWindow::LoadText() {
  // The timer is stopped before anything else, so a slow load cannot be started again by the next
  // tick.
  Timer1->SetEnabled(false);
  if (!BeginWork()) return;
  Load();
  EndWork();
}

void TTextWindow::Load() {
  // The character count is the stream's byte size, taken before the stream is freed.
  charCount_ = Stream ? Stream->Size : 0;
  Stream.reset();
  ShowStatus("reading", false);
  bool backspace = false;
  {
    THourGlass hourglass;
    // Pumping lets the window paint, and may also deliver a close, which is why closing_ is
    // checked right after.
    Application.ProcessMessages();
    if (closing_) return;
    Memo->SetMaxLength(1073741823 - 2);
    Memo->SetMaxLength(1073741823);
    // On failure LoadFile has already reported and closed the window.
    if (!LoadFile(&backspace)) return;
    AfterLoadChecks(backspace);
  }
  if (!closing_) ShowStatus("", true);
}

bool TTextWindow::LoadFile(bool* backspace) {
  // The text goes into the control block by block, held nowhere else; the control's own copy
  // must fit into the memory left, or the program would fail while making it.
  const TRichEdit::TFileScan scan = TRichEdit::ScanFile(FileName);
  // SwitchPlainRich passes no flag, so it is set only when asked for.
  if (backspace) *backspace = scan.backspace;
  const uint64_t needed = Memo->MemoryNeeded(FileName, scan);
  const uint64_t available = TRichEdit::MemoryAvailable();
  // With the 64 MB reserve, a text needing 100 MB is refused when 150 MB are available, since 164
  // exceeds 150.
  if (needed + kMemoryReserve > available) {
    // The hourglass from Load is still active, so the cursor is put back before the message box.
    Screen.SetCursor(crDefault);
    ShowStatus("too large", false);
    Ask(TextTooLargeText(FileName, needed, available), mtError, MsgDlgButtons({mbOK}));
    Close();
    return false;
  }
  Memo->LoadFromFile(FileName, scan);
  MarkUnchanged();
  return true;
}

void TTextWindow::AfterLoadChecks(bool backspace) {
  EditStatus();
  // The whole file is read again as a string and split into lines to look for encoded blocks,
  // which is why large texts skip the test.
  if (charCount_ < kDecodeLimit &&
      HasEncodedData(SplitTextLines(LoadStringFromFile(FileName)), ExtractFileExt(FileName))) {
    decodable_ = true;
    EnableCommands();
  }
  // Offered only when the host's option is on and the scan saw a backspace; closing_ is checked
  // again after the pump and after the modal question, since either can deliver a close.
  if (ViewerHost().StripTextfileBackspace && backspace) {
    Screen.SetCursor(crDefault);
    Application.ProcessMessages();
    if (closing_) return;
    if (Ask("Remove \"backspace\" characters?", mtConfirmation, MsgDlgButtons({mbOK, mbCancel})) == mrOk &&
        !closing_)
      StripBackspaceChars();
  }
}

void TTextWindow::SetProgress(int64_t position) {
  // -1 hides the bar, -2 shows it at 0 percent, any other value is a position shown as a percent
  // of charCount_.
  if (position == -1) {
    Progress1->SetVisible(false);
    return;
  }
  Progress1->SetPercent(position == -2 ? 0 : TProgress::PercentOf(position, charCount_));
  Progress1->SetVisible(true);
}

void TTextWindow::StripBackspaceChars() {
  THourGlass hourglass;
  // The text is taken out and the control emptied, so the removals run on the string and the
  // control is refilled only once.
  std::u16string text = Memo->Text();
  Memo->Clear();
  ShowStatus("Processing...", false);
  // The old character count is cleared while processing; it is set again from the new length
  // afterwards.
  StatusBar1->SetPanelText(0, "");
  SetProgress(-2);
  const int count = StripBackspaces(text, [this](int64_t p, int64_t) {
    SetProgress(p);
  });
  StatusBar1->SetPanelText(2, "(done)");
  SetProgress(-1);
  charCount_ = static_cast<int64_t>(text.size());
  Memo->SetText(text);
  // Setting the text raises the change notice; clearing it here means a close does not ask about
  // the stripped text, and the message tells the user how to keep it.
  MarkUnchanged();
  EditStatus();
  Ask(Format("Removed %d \"backspace\" characters\r(use \"edit\" to save changes)", {count}),
      mtInformation, MsgDlgButtons({mbOK}));
}

void TTextWindow::SetEditing(bool editing) {
  editing_ = editing;
  // BM_SETSTATE draws the Edit button pushed in while editing is on.
  btnEdit->Send(BM_SETSTATE, editing ? TRUE : FALSE);
  Memo->SetReadOnly(!editing);
  EnableCommands();
  EditStatus();
  if (editing)
    Memo->SetFocus();
  else
    QuitButton->SetFocus();
}

std::string TTextWindow::AskSaveName(const std::string& proposed) {
  // MAX_PATH * 4 wide characters, filled with the proposed name; the copy stops one short of the
  // end so the buffer stays terminated.
  std::vector<wchar_t> file(MAX_PATH * 4, L'\0');
  const std::wstring name = Utf8ToWide(ExtractFileName(proposed));
  const std::wstring folder = Utf8ToWide(RemoveBackslash(ExtractFilePath(proposed)));
  const size_t n = std::min(name.size(), file.size() - 1);
  std::copy(name.begin(), name.begin() + static_cast<ptrdiff_t>(n), file.begin());
  const std::wstring ext = Utf8ToWide(ExtractFileExt(proposed));
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Handle();
  ofn.lpstrFilter = L"All files (*.*)\0*.*\0";
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder.c_str();
  // The default extension is given without its dot: ".txt" becomes "txt", and an extension of one
  // character or none gives no default.
  ofn.lpstrDefExt = ext.size() > 1 ? ext.c_str() + 1 : nullptr;
  // The browser's folder is the process's current one: the dialog leaves it alone.
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  // Cancelling, or a dialog failure, gives the empty name.
  if (!late::GetSaveFileNameW(&ofn)) return "";
  return WideToUtf8(file.data());
}

bool TTextWindow::Save() {
  std::string bytes;
  if (!Memo->SaveToBytes(bytes)) return false;
  // The copy of a zip entry goes when the program ends: its text is saved where the user finds
  // it, in the archive's folder under a name the user gives.
  const bool copy = !ZipCopyArchive(FileName).empty();
  // Any other file is saved over the file it came from, without asking for a name.
  const std::string target = copy ? AskSaveName(SavePlaceOf(FileName)) : FileName;
  if (target.empty()) return false;
  // A new file beside the old one, which takes its place only once it is complete.
  // An emptied text is saved as an empty file (the string routine writes nothing for none).
  const std::string temp = UniqueFileName(target + ".new");
  // SaveStringToFile writes the bytes; an empty text only creates the file.
  const bool written =
      bytes.empty() ? CreateFileStream(temp) != nullptr : SaveStringToFile(bytes, temp);
  // On any failure the partial file is removed and the target is left as it was.
  if (!written || !Platform().ReplaceFile(temp, target)) {
    Platform().RemoveFile(temp);
    SoundMessageDlg(ReplaceFailureText(target, Format("Unable to save %s", {target})), mtError,
                    MsgDlgButtons({mbOK}), ViewerHost().MessageSounds, 0);
    return false;
  }
  MarkUnchanged();
  if (copy) {
    // The window shows the saved file from now on, and says where it is.
    FileName = target;
    SetCaption("\"Text\" file " + ExtractFileName(FileName));
    StatusBar1->SetPanelText(2, "Saved as " + FileName);
  }
  // The owner is notified by a posted message, so it reacts only after the save has returned.
  if (auto* owner = dynamic_cast<TForm*>(Owner())) owner->Post(WM_FOLDER_CHANGED);
  return true;
}

void TTextWindow::MarkUnchanged() {
  Memo->SetModified(false);
  changed_ = false;
}

bool TTextWindow::CanDropChanges() {
  if (!changed_) return true;
  const int answer = Ask("The text has changed. Do you want to save the changes?", mtConfirmation,
                         MsgDlgButtons({mbYes, mbNo, mbCancel}));
  // Yes gives the save's result, so a cancelled save name or a failed save keeps the window open;
  // No drops the changes; Cancel keeps them.
  if (answer == mrYes) return Save();
  return answer == mrNo;
}

void TTextWindow::SwitchPlainRich() {
  // Changes are asked about first, since the memo is emptied and filled again from the file.
  if (working_ || !CanDropChanges()) return;
  plainMode_ = !plainMode_;
  Memo->Clear();
  Memo->SetPlainText(plainMode_);
  // Rich and plain text both start from the font the window was made with, not from one chosen
  // later.
  Memo->SetDefaultFormat(SavedFont);
  Memo->SetSelText(u"");
  // The changes were let go: emptied, the memo stands for the file until it is read again.
  MarkUnchanged();
  EnableCommands();
  // Reloads from FileName in the new mode; with too little memory LoadFile closes the window.
  LoadFile();
}

bool TTextWindow::FindNext(const std::string& what, bool wholeWord, bool matchCase) {
  tMemoTarget target(*Memo);
  const bool found = FindInTarget(target, U16(what), wholeWord, matchCase);
  if (!found) Sound(3);
  return found;
}

int TTextWindow::Replace(const std::string& what, const std::string& with, bool wholeWord,
                         bool matchCase, bool all) {
  tMemoTarget target(*Memo);
  const int count = ReplaceInTarget(target, U16(what), U16(with), wholeWord, matchCase, all);
  Memo->SetFocus();
  Sound(ReplaceSound(count, all));
  return count;
}

void TTextWindow::OpenFindDialog(bool replace) {
  // One find or replace dialog at a time: opening a new one destroys the old.
  if (findDialog_) DestroyWindow(findDialog_);
  // fr_ and its buffers are members because the open dialog keeps using them; each buffer holds
  // 256 wide characters, the lengths given below.
  fr_ = FINDREPLACEW{};
  fr_.lStructSize = sizeof fr_;
  fr_.hwndOwner = Handle();
  // Up and down are hidden because the search only runs forward and never wraps.
  fr_.Flags = FR_DOWN | FR_HIDEUPDOWN;
  fr_.lpstrFindWhat = findText_;
  fr_.wFindWhatLen = 256;
  fr_.lpstrReplaceWith = replaceText_;
  fr_.wReplaceWithLen = 256;
  findDialog_ = replace ? late::ReplaceTextW(&fr_) : late::FindTextW(&fr_);
  Application.AddModelessDialog(findDialog_);
}

void TTextWindow::FindMessage(FINDREPLACEW* fr) {
  const bool whole = (fr->Flags & FR_WHOLEWORD) != 0;
  const bool match = (fr->Flags & FR_MATCHCASE) != 0;
  const std::string what = WideToUtf8(fr->lpstrFindWhat);
  // The dialog closing is reported like a command; its handle is unregistered and forgotten so the
  // next open does not destroy it again.
  if (fr->Flags & FR_DIALOGTERM) {
    Application.RemoveModelessDialog(findDialog_);
    findDialog_ = nullptr;
  } else if (fr->Flags & FR_FINDNEXT) {
    FindNext(what, whole, match);
  } else if (fr->Flags & (FR_REPLACE | FR_REPLACEALL)) {
    // Both replace buttons come here; FR_REPLACEALL alone decides whether every match is replaced.
    Replace(what, WideToUtf8(fr->lpstrReplaceWith), whole, match, (fr->Flags & FR_REPLACEALL) != 0);
  }
}

void TTextWindow::FontBtnClick() {
  if (!ChooseViewerFont(Handle(), Memo->Font())) return;
  // The font is the window's, not the file's: choosing one changes nothing to save.
  const bool changed = changed_;
  Memo->SetDefaultFormat(Memo->Font());
  changed_ = changed;
}

void TTextWindow::PrintBtnClick() {
  if (working_) return;
  // Portrait is set each time before the dialog opens, whatever an earlier print chose.
  Printer().SetOrientation(poPortrait);
  TPrintDialog dialog;
  if (!dialog.Execute(Handle())) return;
  PrintText();
}

void TTextWindow::PrintText() {
  if (!BeginWork()) return;
  ShowPrintingForm(this, FileName);
  const tFormatSettings fs = Platform().FormatSettings();
  const tDateTimeFields now = DecodeDateTime(Platform().Now());
  // The header starts with "Page %d"; PrintHeaderText fills in the number page by page.
  const std::string headerText = PrintHeaderFormat(FormatDatePicture(fs.ShortDateFormat, now, fs),
                                                   FormatTimePicture(fs.ShortTimeFormat, now, fs), FileName);
  TPrinter& printer = Printer();
  // Margins: 2 lines at the top (the header's), none at the bottom, 6 characters left, 3 right.
  PrintRichTextDocument(Memo->Handle(), Memo->Font(), FileName, tRichPrintMargins{}, [&] {
    TCanvas& canvas = printer.Canvas();
    canvas.Font = Memo->Font();
    const int chr = canvas.TextWidth("W");
    canvas.Font.SetStyle(canvas.Font.Style() | fsUnderline);
    canvas.Font.SetColor(clBlack);
    canvas.Brush.SetStyle(bsClear);
    canvas.TextOut(6 * chr, 0, PrintHeaderText(headerText, printer.PageNumber()));
  });
  // The printing form is closed before EndWork, so the buttons come back only once it is gone.
  ClosePrintingForm();
  EndWork();
}

void TTextWindow::Decode() {
  if (!BeginWork()) return;
  DecodeFile();
  EndWork();
}

void TTextWindow::DecodeFile() {
  std::string outputName, renamed;
  int line = 0, result = 0;
  {
    THourGlass hourglass;
    Application.ProcessMessages();
    // A close delivered by the pump above ends the decode before it starts.
    if (closing_) return;
    try {
      // A nonzero result is a failure, reported with the line number returned through line.
      result = DecodeToFiles(FileName, outputName, renamed, line);
    } catch (const ECantOpenOut& e) {
      // An output that cannot be opened ends the decode with its own message, and the file is no
      // longer offered for decoding.
      decodable_ = false;
      SoundMessageDlg(e.what(), mtError, MsgDlgButtons({mbOK}), ViewerHost().MessageSounds, 0);
      return;
    }
  }
  if (result != 0) {
    // A preset answer suppresses the message; 48 and 47 are the help contexts passed for the
    // failure and success messages.
    if (PresetAnswer == 0)
      SoundMessageDlg(DecodeFailureText(FileName, result, static_cast<uint16_t>(line)), mtWarning,
                      MsgDlgButtons({mbOK, mbHelp}), ViewerHost().MessageSounds, 48);
  } else {
    // The decoded file's path is built in the folder that SavePlaceOf gives for the text.
    const std::string path = ExtractFilePath(SavePlaceOf(FileName)) + outputName;
    // A host viewer that takes the file replaces the success message.
    const bool shown = ViewerHost().TryKnownViewers && ViewerHost().TryKnownViewers(dynamic_cast<TForm*>(Owner()), path);
    // Decoded from the copy of a zip entry, the file lies elsewhere than the text: named whole.
    const bool elsewhere = path != ExtractFilePath(FileName) + outputName;
    if (!shown && PresetAnswer == 0)
      SoundMessageDlg(DecodeSuccessText(FileName, elsewhere ? path : outputName, renamed), mtInformation,
                      MsgDlgButtons({mbOK, mbHelp}), ViewerHost().MessageSounds, 47);
  }
  // After any finished attempt Decode is disabled, through EndWork's EnableCommands.
  decodable_ = false;
  if (auto* owner = dynamic_cast<TForm*>(Owner())) owner->Post(WM_FOLDER_CHANGED);
  // When the decode renamed a file, the window closes.
  if (!renamed.empty()) Close();
}

LRESULT TTextWindow::WndProc(UINT message, WPARAM w, LPARAM l) {
  // A failed registration leaves 0, which must match no message.
  if (message == findMessage_ && findMessage_ != 0) {
    FindMessage(reinterpret_cast<FINDREPLACEW*>(l));
    return 0;
  }
  // Only a context menu on the memo itself gets the plain text item; w holds the window clicked.
  if (message == WM_CONTEXTMENU && reinterpret_cast<HWND>(w) == Memo->Handle()) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | (plainMode_ ? MF_CHECKED : 0), kMenuRich, L"Plain text");
    // The coordinates are taken as signed shorts, so screens left of or above the main one give
    // negative positions.
    POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, Handle(), nullptr);
    DestroyMenu(menu);
    // working_ is checked again because work may have begun while the menu ran its own loop.
    if (chosen == kMenuRich && !working_) SwitchPlainRich();
    return 0;
  }
  return TForm::WndProc(message, w, l);
}

bool OpenTextWindow(TForm* owner, std::unique_ptr<tBuffStream>& stream) {
  // Only the first block is judged: its valid bytes, at most kBlockSize of them.
  if (!stream) return false;
  stream->Rewind();
  const size_t n = static_cast<size_t>(std::min<int32_t>(stream->BytesValid, tBuffStream::kBlockSize));
  if (!IsTextData(stream->Buffer, n)) return false;
  const std::string name = stream->Name;
  // Only once the text test passes is the stream moved out; on false the caller still owns it.
  auto* window = new TTextWindow(owner, std::move(stream));
  window->SetCaption("\"Text\" file " + ExtractFileName(name));
  window->btnHTML->SetEnabled(IsViewablePdf(name) || !HtmlNameOf(name).empty());
  // The first timer tick, 250 ms after the window is shown, loads the text.
  window->Timer1->SetEnabled(true);
  window->Show();
  return true;
}
