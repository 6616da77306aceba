// The floor under the picture window's first paint: a bare Windows program that does only the
// calls the window cannot do without. It makes and shows a window the size of the work area,
// decodes the JPEG with libjpeg straight into a DIB section and draws it with BitBlt in
// WM_PAINT. With --furnished the window also has what the picture window has around the
// picture, made by plain calls: the common controls, a row of 14 owner-drawn 40x40 buttons, a
// status bar, and a scrolling box whose child holds the picture and whose bars are set to it
// once it is decoded. Prints the same lines as picture_window_bench: the time from the
// process's start to the end of the first paint after the picture is decoded, and peak memory.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

// jpeglib.h wants the C library's definitions first.
#include <jpeglib.h>

#include "bench/process_clock.h"

namespace {
HBITMAP picture = nullptr;
int width = 0, height = 0;
bool painted = false;

void DrawPicture(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (picture) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    painted = true;
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_PAINT) {
    DrawPicture(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, message, w, l);
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
    DrawFrameControl(d->hDC, &d->rcItem, DFC_BUTTON, DFCS_BUTTONPUSH);
    DrawTextW(d->hDC, L"Button", -1, &d->rcItem, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    return TRUE;
  }
  return DefWindowProcW(hwnd, message, w, l);
}

// Decodes the file into a new bottom-up 24-bit DIB section, rows in blue, green, red order.
bool Decode(const wchar_t* name) {
  FILE* f = _wfopen(name, L"rb");
  if (!f) return false;
  jpeg_decompress_struct c;
  jpeg_error_mgr error;
  c.err = jpeg_std_error(&error);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f);
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&c);
  width = static_cast<int>(c.output_width);
  height = static_cast<int>(c.output_height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  while (picture && c.output_scanline < c.output_height) {
    JSAMPROW row = static_cast<uint8_t*>(bits) + (height - 1 - c.output_scanline) * stride;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  fclose(f);
  return picture != nullptr;
}

HWND MakeWindow(const wchar_t* cls, DWORD style, int x, int y, int w, int h, HWND parent) {
  return CreateWindowExW(0, cls, L"", style, x, y, w, h, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: picture_floor_bench FILE [--furnished]\n");
    return 2;
  }
  const bool furnished = argc > 2 && std::wcscmp(argv[2], L"--furnished") == 0;
  if (furnished) {
    // Loaded here, so that the bare program does not load it at its start.
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    auto init = reinterpret_cast<BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*)>(
        reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")));
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    if (!init || !init(&icc)) return 1;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = furnished ? FrameProc : PictureProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"FloorFrame";
  RegisterClassW(&wc);
  wc.lpfnWndProc = PictureProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1);
  wc.lpszClassName = L"FloorPicture";
  RegisterClassW(&wc);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int ww = work.right - work.left, wh = work.bottom - work.top;
  HWND frame = CreateWindowExW(0, L"FloorFrame", L"picture", WS_OVERLAPPEDWINDOW, work.left,
                               work.top, ww, wh, nullptr, nullptr, wc.hInstance, nullptr);
  HWND box = frame, target = frame;
  if (furnished) {
    RECT client;
    GetClientRect(frame, &client);
    for (int i = 0; i < 14; ++i)
      MakeWindow(L"BUTTON", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 2 + 40 * i, 2, 40, 40, frame);
    HWND status = MakeWindow(STATUSCLASSNAMEW, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame);
    RECT sr;
    GetWindowRect(status, &sr);
    box = MakeWindow(L"FloorPicture", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 44,
                     client.right, client.bottom - 44 - (sr.bottom - sr.top), frame);
    target = MakeWindow(L"FloorPicture", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                        client.bottom - 44 - (sr.bottom - sr.top), box);
  }
  ShowWindow(frame, SW_SHOWNORMAL);
  UpdateWindow(frame);
  if (!Decode(argv[1])) return 1;
  if (furnished) {
    // The picture's child takes its size and the box's bars range over it.
    MoveWindow(target, 0, 0, width, height, FALSE);
    RECT r;
    GetClientRect(box, &r);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, width - 1,
                  static_cast<UINT>(r.right), 0, 0};
    SetScrollInfo(box, SB_HORZ, &si, TRUE);
    si.nMax = height - 1;
    si.nPage = static_cast<UINT>(r.bottom);
    SetScrollInfo(box, SB_VERT, &si, TRUE);
  }
  InvalidateRect(target, nullptr, FALSE);
  MSG m;
  while (!painted && GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  const double total = MillisecondsSinceStart(), cpu = CpuMilliseconds();
  const double paintedAt = UnixEpochMilliseconds();
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  std::printf("first full paint: %.0f ms (%dx%d), cpu %.0f ms\n", total, width, height, cpu);
  // For the time from outside: the start of the whole process, Wine's own included.
  std::printf("painted at: %.3f ms since 1970\n", paintedAt);
  std::printf("peak memory: %.1f MB, picture %.1f MB\n", PeakMegabytes(),
              stride * height / 1048576.0);
  return 0;
}
