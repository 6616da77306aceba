/*
 * A modal editor for a picture's remarks. EditComments fills the window with the remarks read from
 * a copy of the picture's Info lines, shows it modally, then hands the edited text to
 * SetPictureComments, which rewrites the remark lines and the cached remarks. The Load and Save
 * buttons instead read and write a separate comments file named from the program's path. Saving
 * writes a temporary file and swaps it in only when fully written. SetText turns every line break
 * into CR LF before the multiline edit control gets the text.
 */
#include "viewers/picture/CommentWindow.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "foundation/uFiles.h"
#include "foundation/uPlatform.h"
#include "foundation/uReadOnly.h"
#include "framework/Text.h"
#include "shell/ViewerForm.h"
#include "viewers/picture/uDetailsText.h"

// When not empty, this path replaces the executable's own path as the base of the comments file
// name.
std::string CommentsProgramFile;

namespace {
constexpr int kTopHeight = 36;

std::filesystem::path PathOf(const std::string& name) { return Utf8ToWide(name); }

std::string ProgramFile() {
  if (!CommentsProgramFile.empty()) return CommentsProgramFile;
  // Zeroed, so a failed GetModuleFileNameW yields an empty string rather than garbage.
  wchar_t name[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, name, MAX_PATH * 2);
  return WideToUtf8(name);
}

// The text with every line break as CR LF.
std::string CrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

TCommentWindow::TCommentWindow(TComponent* owner, const std::string& commentsFile)
    : TForm(owner), file_(commentsFile) {
  HelpContext = 7;
  Position = poScreenCenter;
  SetBounds(0, 0, 460, 300);
  TopPanel = new TPanel(this, this, 0, 0, 460, kTopHeight);
  CloseBtn = new TButton(this, TopPanel, "&Close", 6, 6, 70, 24);
  CloseBtn->Hint = "Close Window";
  LoadBtn = new TButton(this, TopPanel, "&Load", 80, 6, 70, 24);
  SaveBtn = new TButton(this, TopPanel, "&Save", 154, 6, 70, 24);
  StatusBar1 = new TStatusBar(this, this);
  edComment = new TEdit(this, this, 0, kTopHeight, 460, 200,
                        WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
  // Closing through this button ends ShowModal with mrOk.
  CloseBtn->ModalResult = mrOk;
  LoadBtn->OnClick = [this](TComponent*) {
    LoadFile();
    edComment->SetFocus();
  };
  SaveBtn->OnClick = [this](TComponent*) {
    SaveFile();
    edComment->SetFocus();
  };
  // The edit takes the main viewer's file list font when the viewer form exists.
  if (ViewerForm) edComment->Font() = ViewerForm->Orvex_FileList1->Font();
  ActiveControl = edComment;
  FinishCreate();
}

std::string TCommentWindow::Text() const { return edComment->Text(); }

void TCommentWindow::SetText(const std::string& text) { edComment->SetText(CrLf(text)); }

bool TCommentWindow::LoadFile() {
  // Binary read keeps the file's own line breaks, which SetText then normalizes; if the file
  // cannot be opened the current text is left as it is.
  std::ifstream in(PathOf(file_), std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  SetText(s.str());
  return true;
}

bool TCommentWindow::SaveFile() {
  // Written beside the old file, under a name no other file has, and put in its place only
  // when complete.
  const std::string temp = UniqueFileName(file_ + ".new");
  {
    std::ofstream out(PathOf(temp), std::ios::binary | std::ios::trunc);
    const std::string text = Text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A stream that failed to open also fails here, so both cases remove the partial file and
    // leave the old one untouched.
    if (!out.flush()) {
      out.close();
      Platform().RemoveFile(temp);
      StatusBar1->SetPanelText(0, "Not saved: " + file_);
      return false;
    }
  }
  // On failure the old comments file stays as it was and only the temporary is dropped.
  if (!Platform().ReplaceFile(temp, file_)) {
    Platform().RemoveFile(temp);
    StatusBar1->SetPanelText(0, "Not saved: " + ReplaceFailureText(file_, file_));
    return false;
  }
  // The file now surely exists, so Load becomes usable even if it was disabled at opening.
  LoadBtn->SetEnabled(true);
  StatusBar1->SetPanelText(0, "Saved: " + file_);
  return true;
}

void TCommentWindow::Resize() {
  TForm::Resize();
  // Resize can run while the constructor is still building children; edComment is created after
  // the panel and status bar, so its presence means all three exist.
  if (!edComment) return;
  StatusBar1->ParentResized();
  const int status = StatusBar1->Height();
  TopPanel->SetBounds(0, 0, ClientWidth(), kTopHeight);
  // The edit fills what the top panel and status bar leave, clamped at zero for tiny windows.
  edComment->SetBounds(0, kTopHeight, ClientWidth(),
                       std::max(0, ClientHeight() - kTopHeight - status));
}

void SetPictureComments(tGraphicID& picture, const std::string& text) {
  std::vector<std::string>& info = picture.Info;
  // Removes every remark line, whose first letter is 'r' or 'R' in either case; empty lines are
  // kept.
  info.erase(std::remove_if(info.begin(), info.end(),
                            [](const std::string& line) {
                              return !line.empty() && (line[0] == 'r' || line[0] == 'R');
                            }),
             info.end());
  // Empty text leaves the picture with no remark line at all.
  if (!text.empty()) info.push_back("r" + text);
  // The save writes the cached remarks: they must be these, not the ones read from the file.
  picture.SetRemarksText(text);
}

void EditComments(TComponent* owner, tGraphicID& picture) {
  const std::string file = CommentsFileName(ProgramFile());
  std::unique_ptr<TCommentWindow> window(new TCommentWindow(owner, file));
  // Load is enabled only if the comments file exists when the window opens.
  window->LoadBtn->SetEnabled(std::filesystem::exists(PathOf(file)));
  // The comments as the save would write them, read from a copy of the lines.
  tGraphicID lines(nullptr);
  lines.Info = picture.Info;
  const std::string comments = lines.RemarksText("");
  window->SetText(comments);
  window->SetCaption(CommentsCaption(comments));
  window->ShowModal();
  // ShowModal's result is not checked, so the edited text is written back however the window was
  // closed.
  SetPictureComments(picture, window->Text());
}
