// A text file opened in the text window as the program opens it: the window is made, the
// text loaded into its rich edit control (or refused when its copy there would not fit into
// the memory left), and the process's peak memory reported against the file's size.
// Prints "loaded: N characters, L lines, T ms" or "refused: T ms", then "peak memory: P MB".
#include <windows.h>

#include <commctrl.h>

#include <cstdio>

#include "bench/process_clock.h"
#include "foundation/uBuffStream.h"
#include "foundation/uPlatformWin.h"
#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/RichEdit.h"
#include "framework/Text.h"
#include "viewers/text/TextWindow.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: text_window_bench FILE\n");
    return 2;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  InstallWin32Platform();
  const std::string name = WideToUtf8(argv[1]);
  std::unique_ptr<TStream> file = OpenFileStream(name);
  if (!file) return 1;
  auto stream = std::make_unique<tBuffStream>(name, std::move(file), false);
  const double before = PeakMegabytes();
  if (!OpenTextWindow(nullptr, stream)) return 1;
  auto* w = dynamic_cast<TTextWindow*>(Screen.Forms.back());
  if (!w) return 1;
  w->PresetAnswer = mrOk;  // the refusal's message is not waited for
  const double start = MillisecondsSinceStart();
  w->LoadText();  // a refused text closes its window
  const double ms = MillisecondsSinceStart() - start;
  bool shown = false;
  for (TForm* f : Screen.Forms) shown |= f == w;
  if (shown)
    std::printf("loaded: %lld characters, %d lines, %.0f ms\n", static_cast<long long>(w->Memo->TextLength()),
                w->Memo->LineCount(), ms);
  else
    std::printf("refused: %.0f ms\n", ms);
  std::printf("peak memory: %.1f MB (before the window: %.1f MB)\n", PeakMegabytes(), before);
  return 0;
}
