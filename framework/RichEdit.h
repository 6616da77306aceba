// The rich edit control (riched20): plain or rich text loaded from and saved to files, the
// selection, search, the default character format, and rendering a range onto a printer.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "framework/Window.h"

// How a text's characters were held in the file it was read from, and how it is written back.
enum class tTextEncoding {
  Ansi,     // the Windows code page (a text of plain ASCII is taken as one)
  Utf8,     // UTF-8 without a byte-order mark
  Utf8Bom,  // UTF-8 after the byte-order mark EF BB BF
  Rtf,      // an RTF document read as rich text
};

class TRichEdit : public TWindow {
 public:
  TRichEdit(TComponent* owner, TWindow* parent, int x, int y, int width, int height);

  // Plain text shows a file's bytes as they are (an RTF file as its source); the mode can change
  // only while the control is empty.
  bool PlainText() const { return plain_; }
  void SetPlainText(bool plain);
  // Loads a file's bytes: text as UTF-8 when it is valid UTF-8 (a byte-order mark is not part
  // of the text), else in the Windows code page; in rich mode an RTF document is read as rich
  // text. The encoding it was read in is kept for the save.
  bool LoadFromBytes(const std::string& bytes);
  // What a file holds, from one pass over it in blocks (nothing of it is kept).
  struct TFileScan {
    bool opened = false;
    uint64_t bytes = 0, lines = 0;
    bool utf8 = true;       // valid UTF-8 throughout
    bool ascii = true;      // no byte above 127
    bool bom = false;       // begins with the UTF-8 byte-order mark
    bool backspace = false;  // holds a backspace character (8)
    bool rtf = false;       // begins with "{\rtf"
    bool lfOnly = false;    // every line ends in an LF alone
  };
  static TFileScan ScanFile(const std::string& fileName);
  // The memory this control would take for the file's text, measured: the first 256 KB of it
  // (up to a line's end) goes into a hidden control of the same kind, size and font, and what
  // that took is scaled to the whole file (controls differ: some take 30 bytes and more for
  // each character they lay out). A small file is not measured.
  uint64_t MemoryNeeded(const std::string& fileName, const TFileScan& scan) const;
  // The memory the program may still take.
  static uint64_t MemoryAvailable();
  // Tests: the memory taken as available (0: the system's answer).
  static uint64_t AvailableOverride;
  // Loads the file as LoadFromBytes loads bytes, read and converted in blocks straight into the
  // control, so that the text is held only there. False when it cannot be read.
  bool LoadFromFile(const std::string& fileName, const TFileScan& scan);
  // The bytes of a file of the text, in the encoding it was read in: UTF-8 as UTF-8, with the
  // byte-order mark when it had one; RTF read as rich text as RTF; text of the code page in the
  // code page, or, when it now holds characters the code page lacks, in UTF-8 (nothing typed
  // is lost). A text whose lines all ended in an LF alone keeps them so; others get CR LF.
  bool SaveToBytes(std::string& out);

  std::u16string Text() const;
  void SetText(const std::u16string& text);
  void Clear() { SetText(u""); }
  int64_t TextLength() const;
  int LineCount() const;
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  bool Modified() const;
  void SetModified(bool modified);
  void SetMaxLength(int64_t chars);

  int64_t SelStart() const;
  int64_t SelLength() const;
  void SetSelection(int64_t start, int64_t length);
  std::u16string SelText() const;
  void SetSelText(const std::u16string& text);
  // Position of the text inside [start, start + length), -1 when not found.
  int64_t SearchText(const std::u16string& what, int64_t start, int64_t length, bool wholeWord,
                   bool matchCase) const;
  // The format new text takes (name, size, style and colour of the font).
  void SetDefaultFormat(const TFont& font);

  // Renders from start onwards into the printer context's rectangle (twips); returns the first
  // character not rendered. With dc null the control's formatting cache is released.
  int64_t FormatRange(HDC dc, const RECT& pageTwips, const RECT& renderTwips, int64_t start,
                      int64_t end, bool render);

  TNotifyEvent OnChange;

 protected:
  LRESULT WndProc(UINT message, WPARAM w, LPARAM l) override;

 private:
  bool LoadInto(HWND edit, const std::function<size_t(char*, size_t)>& source, const TFileScan& scan) const;
  bool plain_ = true;
  tTextEncoding encoding_ = tTextEncoding::Ansi;
  bool lfOnly_ = false;
};

// EM_FORMATRANGE on any rich edit control: renders [start, end) (end -1: to the end) into the
// printer context's rectangle (twips); returns the first character not rendered. With dc null
// the control's formatting cache is released.
int64_t FormatRichRange(HWND edit, HDC dc, const RECT& pageTwips, const RECT& renderTwips,
                        int64_t start, int64_t end, bool render);
