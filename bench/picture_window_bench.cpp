// Time from the process's start to the first full paint of a picture in its window: the program
// starts, registers the formats, opens the file in a picture window and decodes it; the time is
// taken when the window has painted the whole picture. Prints "first full paint: N ms" (since
// the creation time Wine records, which leaves out Wine's start before it), the wall clock at
// that moment ("painted at", for a script that timed the start from outside), the process's
// peak memory against the picture's size, and with --steps where the time went.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cwchar>

#include "bench/process_clock.h"
#include "foundation/uBuffStream.h"
#include "foundation/uPlatformWin.h"
#include "framework/Application.h"
#include "framework/Text.h"
#include "imaging/formats/gWMFWin.h"
#include "imaging/uGraphic.h"
#include "viewers/picture/PictureWindow.h"

namespace {
// When each step of the road first happened, since the process's start.
struct tSteps {
  double Main = 0, Formats = 0, Opened = 0, DecodeStart = 0, Progress = 0, Done = 0, Paint = 0;
} steps;
HWND paintBox = nullptr;

LRESULT CALLBACK BeforeMessage(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION) {
    auto* m = reinterpret_cast<CWPSTRUCT*>(l);
    auto first = [](double& at) {
      if (at == 0) at = MillisecondsSinceStart();
    };
    if (m->message == WM_GRAPHIC_PROGRESS && m->wParam == 0) first(steps.Progress);
    if (m->message == WM_GRAPHIC_DONE) first(steps.Done);
    // The paint may also be asked for at once (sent, not posted).
    if (m->message == WM_PAINT && m->hwnd == paintBox && steps.Progress != 0) first(steps.Paint);
  }
  return CallNextHookEx(nullptr, code, w, l);
}

LRESULT CALLBACK PostedMessage(int code, WPARAM w, LPARAM l) {
  if (code == HC_ACTION && w == PM_REMOVE) {
    auto* m = reinterpret_cast<MSG*>(l);
    if (m->message == WM_DEFERRED_START && steps.DecodeStart == 0)
      steps.DecodeStart = MillisecondsSinceStart();
    if (m->message == WM_PAINT && m->hwnd == paintBox && steps.Progress != 0 && steps.Paint == 0)
      steps.Paint = MillisecondsSinceStart();
  }
  return CallNextHookEx(nullptr, code, w, l);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  steps.Main = MillisecondsSinceStart();
  const bool showSteps = argc > 2 && std::wcscmp(argv[2], L"--steps") == 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: picture_window_bench FILE [--steps]\n");
    return 2;
  }
  // The hooks cost each message some time under Wine: only a run that shows the steps has them.
  HHOOK sent = nullptr, posted = nullptr;
  if (showSteps) {
    sent = SetWindowsHookExW(WH_CALLWNDPROC, &BeforeMessage, nullptr, GetCurrentThreadId());
    posted = SetWindowsHookExW(WH_GETMESSAGE, &PostedMessage, nullptr, GetCurrentThreadId());
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  InstallWin32Platform();
  InstallMetafileReader();
  RegisterAllFormats();
  steps.Formats = MillisecondsSinceStart();
  const std::string name = WideToUtf8(argv[1]);
  std::unique_ptr<TStream> file = OpenFileStream(name);
  if (!file) return 1;
  auto stream = std::make_unique<tBuffStream>(name, std::move(file), false);
  if (!OpenPictureWindow(nullptr, stream.get(), 0)) return 1;
  stream.release();
  steps.Opened = MillisecondsSinceStart();
  TPictureWindow* w = nullptr;
  for (TForm* f : Screen.Forms)
    if (auto* p = dynamic_cast<TPictureWindow*>(f)) w = p;
  if (!w) return 1;
  paintBox = w->PaintBox->Handle();
  // Whole picture decoded and drawn once: a paint of an earlier part does not count, so the paint
  // box must have nothing left to draw after the decoder finished.
  auto drawnWhole = [w] {
    return w->StatusMode == psDone && w->Painted && w->Decoder && !w->Decoder->Busy &&
           !GetUpdateRect(w->PaintBox->Handle(), nullptr, FALSE);
  };
  while (!drawnWhole()) {
    Application.HandleMessage();
    if (Application.Terminated) return 1;
  }
  const double total = MillisecondsSinceStart(), cpu = CpuMilliseconds();
  const double paintedAt = UnixEpochMilliseconds();
  if (sent) UnhookWindowsHookEx(sent);
  if (posted) UnhookWindowsHookEx(posted);
  const double picture = w->Decoder->Bitmap ? w->Decoder->Bitmap->FileSize / 1048576.0 : 0;
  std::printf("first full paint: %.0f ms (%dx%d), cpu %.0f ms\n", total, w->Decoder->Width,
              w->Decoder->Height, cpu);
  // For the time from outside: the start of the whole process, Wine's own included.
  std::printf("painted at: %.3f ms since 1970\n", paintedAt);
  std::printf("peak memory: %.1f MB, picture %.1f MB\n", PeakMegabytes(),
              picture);
  if (showSteps)
    std::printf(
        "steps (ms since start): main %.0f, formats %.0f, window shown %.0f, decode start %.0f, "
        "picture ready %.0f, done %.0f, paint %.0f, drawn %.0f\n",
        steps.Main, steps.Formats, steps.Opened, steps.DecodeStart, steps.Progress, steps.Done,
        steps.Paint, total);
  return 0;
}
