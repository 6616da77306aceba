// The zip window: the entries of an archive in a report list; extracts all of them into a
// folder the user picks, or opens one by extracting it and handing it to the viewers.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Form.h"
#include "viewers/zip/Unzip.h"

class TButton;
class TListView;
class TPanel;
class TProgress;
class TStatusBar;
class tBuffStream;

class TZipForm : public TForm {
 public:
  explicit TZipForm(TComponent* owner);
  TPanel* pnlTop = nullptr;
  TButton* btnExit = nullptr;
  TButton* btnAbout = nullptr;
  TButton* btnExtract = nullptr;
  TListView* List = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  TProgress* Progress = nullptr;

  // Lists the archive (the opener does this once).
  void ListArchive(const std::string& fileName);
  // Extracts every entry into the folder (the button asks for it first).
  void ExtractAllTo(const std::string& folder);
  // An extraction of this window is running (it pumps messages): Extract is unavailable and
  // opening an entry is refused until it ends.
  bool Running() const { return running_; }
  // Extracts the row's entry for viewing and offers it to the viewers; the extracted path, or
  // '' when nothing was extracted.
  std::string OpenEntry(int row);

  static void AddEntry(void* form, int32_t value, TZipEntryInfo* info);
  static void ExtractProgress(void* form, int32_t value, TZipEntryInfo* info);
  // Asks before an extraction replaces an existing file: Yes, Yes to all (no more questions
  // in this run), No (the old file stays, the run goes on) or Cancel (the run stops).
  static bool AskReplace(void* form, TZipEntryInfo* info);

 protected:
  void Resize() override;

 private:
  void FormCreate();
  void Arrange();
  void btnExtractClick();
  void ListDblClick();
  // Starts a run: false, touching nothing, while a run of this or another zip window goes on.
  bool BeginRun();
  void ExtractAll(const std::string& folder);
  std::string ExtractEntry(int row);
  // Ends it; false when the window was closed meanwhile and is gone now.
  bool EndRun();
  static bool Pump(void* form, int percent);
  std::string FileName;
  // The entries' names in the archive, one for each row.
  std::vector<std::string> entryNames_;
  int32_t ExtractedCount = 0;
  // Entries whose existing files were kept in the current run.
  int32_t KeptCount = 0;
  int64_t PackedTotal = 0;
  int64_t SizeTotal = 0;
  int64_t progressPosition_ = 0;
  // The entry that stopped the last run and its result code (0: none did).
  int32_t failure_ = 0;
  std::string failedName_;
  bool running_ = false;
  // The answers of the current run: replace without asking, or stop.
  bool replaceAll_ = false;
  bool cancelled_ = false;
  // Closed while a run went on: the run stops at its next block and the window then goes.
  bool closing_ = false;
};

// Takes the stream (and frees it) when the file begins with "PK" 3 4; false otherwise.
bool OpenZipWindow(TForm* owner, std::unique_ptr<tBuffStream>& stream);
// Removes this program's folder of entries opened for viewing, with the files in it (as the
// program ends).
void RemoveZipViewFolder();
