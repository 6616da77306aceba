// The floor under the picture window's first paint: a bare Windows program that does only the
// calls the window cannot do without. It registers a window class, makes and shows a window the
// size of the work area, decodes the JPEG with libjpeg straight into a DIB section and draws it
// with BitBlt in WM_PAINT. Prints the same lines as picture_window_bench: the time from the
// process's start to the end of the first paint after the picture is decoded, and peak memory.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// jpeglib.h wants the C library's definitions first.
#include <jpeglib.h>

#include "bench/process_clock.h"

namespace {
HBITMAP picture = nullptr;
int width = 0, height = 0;
bool painted = false;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_PAINT) {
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
    return 0;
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
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: picture_floor_bench FILE\n");
    return 2;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1);
  wc.lpszClassName = L"FloorPicture";
  RegisterClassW(&wc);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"picture", WS_OVERLAPPEDWINDOW, work.left,
                              work.top, work.right - work.left, work.bottom - work.top, nullptr,
                              nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  if (!Decode(argv[1])) return 1;
  InvalidateRect(hwnd, nullptr, FALSE);
  MSG m;
  while (!painted && GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  const double total = MillisecondsSinceStart(), cpu = CpuMilliseconds();
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  std::printf("first full paint: %.0f ms (%dx%d), cpu %.0f ms\n", total, width, height, cpu);
  std::printf("peak memory: %.1f MB, picture %.1f MB\n", PeakMegabytes(),
              stride * height / 1048576.0);
  return 0;
}
