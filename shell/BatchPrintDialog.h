// Batch print: the dialog that chooses album page or separate pictures with their options (kept
// in the main window's settings), and the printing of the tagged pictures in cells on pages.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/Form.h"
#include "shell/uBatchPrintLayout.h"

class TButton;
class TCheckBox;
class TLabel;
class TRadioButton;
class TSpinEdit;
class TTrackBar;
struct tViewerSettings;

struct tBatchPrintOptions {
  int Style = bpSeparatePictures;
  int PerPage = 1;
  int Border = 3;  // millimetres
  bool Outline = true;
  bool FileName = false;
  bool Landscape = false;  // the album page's orientation
};

// What a batch print did: the files that are not pictures are skipped without a cell; a
// picture that cannot be decoded prints nothing and is a failure ("name: why").
struct tBatchPrintReport {
  int Printed = 0, Skipped = 0;
  std::vector<std::string> Failures;
  std::string Text() const;
};

// Prints the pictures of the list (item 0 the folder) as the options say; the count printed.
int PrintBatch(const std::vector<std::string>& files, const tBatchPrintOptions& options,
               TForm* owner, tBatchPrintReport* report = nullptr);

class TdlgBatchPrint : public TForm {
 public:
  // settings: where the choices are read from and kept (the first main window's; none: the
  // defaults, nothing kept).
  TdlgBatchPrint(TComponent* owner, const std::vector<std::string>* files,
                 tViewerSettings* settings = nullptr);
  TRadioButton *rbAlbum = nullptr, *rbSeparate = nullptr;
  TTrackBar* tbPerPage = nullptr;
  TLabel* PerPageLabels[4] = {};
  TSpinEdit* seBorder = nullptr;
  TCheckBox *cbOutline = nullptr, *cbFileName = nullptr;
  TLabel* lblCount = nullptr;
  TButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

  // Tests see the closing report here instead of a message box.
  std::function<void(const std::string& report)> OnReport;

  tBatchPrintOptions Options() const;
  void SetOptions(const tBatchPrintOptions& o);
  // The per-page labels follow the style: 4 and 8 for pictures, 6 and 12 for the album.
  void StyleChanged();

 private:
  std::vector<std::string> files_;
  tViewerSettings* settings_;
};

// Shows the dialog for the list; OK prints and stores the choices in the settings.
void ShowBatchPrintDialog(const std::vector<std::string>* files);
