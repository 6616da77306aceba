/*
 * Loads the common-dialog and spooler functions by name on their first call. A function whose
 * library or entry point is missing fails with that function's own failure value.
 */
#include "framework/LateLibraries.h"

namespace {
// The library stays loaded for the rest of the run once it was asked for (as an import would).
template <typename F>
F* Function(const wchar_t* library, const char* name) {
  // An already loaded library is reused rather than loaded again.
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryW(library);
  if (!module) return nullptr;
  // GetProcAddress gives null for a missing entry point, so callers must test the result.
  return reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

template <typename F>
F* Dialogs(const char* name) {
  return Function<F>(L"comdlg32.dll", name);
}

template <typename F>
F* Spooler(const char* name) {
  return Function<F>(L"winspool.drv", name);
}
}  // namespace

namespace late {

BOOL ChooseColorW(CHOOSECOLORW* cc) {
  // The static pointer is looked up once, on the first call. If that lookup fails, every later
  // call fails too, without trying again.
  static auto* f = Dialogs<decltype(::ChooseColorW)>("ChooseColorW");
  return f ? f(cc) : FALSE;
}

BOOL ChooseFontW(CHOOSEFONTW* cf) {
  static auto* f = Dialogs<decltype(::ChooseFontW)>("ChooseFontW");
  return f ? f(cf) : FALSE;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* ofn) {
  static auto* f = Dialogs<decltype(::GetOpenFileNameW)>("GetOpenFileNameW");
  return f ? f(ofn) : FALSE;
}

BOOL GetSaveFileNameW(OPENFILENAMEW* ofn) {
  static auto* f = Dialogs<decltype(::GetSaveFileNameW)>("GetSaveFileNameW");
  return f ? f(ofn) : FALSE;
}

BOOL PrintDlgW(PRINTDLGW* pd) {
  static auto* f = Dialogs<decltype(::PrintDlgW)>("PrintDlgW");
  return f ? f(pd) : FALSE;
}

HWND FindTextW(FINDREPLACEW* fr) {
  static auto* f = Dialogs<decltype(::FindTextW)>("FindTextW");
  return f ? f(fr) : nullptr;
}

HWND ReplaceTextW(FINDREPLACEW* fr) {
  static auto* f = Dialogs<decltype(::ReplaceTextW)>("ReplaceTextW");
  return f ? f(fr) : nullptr;
}

BOOL GetDefaultPrinterW(wchar_t* buffer, DWORD* size) {
  static auto* f = Spooler<decltype(::GetDefaultPrinterW)>("GetDefaultPrinterW");
  if (f) return f(buffer, size);
  // Setting size to 0 tells the caller that no printer name was written.
  if (size) *size = 0;
  return FALSE;
}

BOOL OpenPrinterW(wchar_t* name, HANDLE* printer, PRINTER_DEFAULTSW* defaults) {
  static auto* f = Spooler<decltype(::OpenPrinterW)>("OpenPrinterW");
  return f ? f(name, printer, defaults) : FALSE;
}

LONG DocumentPropertiesW(HWND owner, HANDLE printer, wchar_t* device, DEVMODEW* out, DEVMODEW* in,
                         DWORD mode) {
  static auto* f = Spooler<decltype(::DocumentPropertiesW)>("DocumentPropertiesW");
  // -1 is the negative result that DocumentPropertiesW gives on failure.
  return f ? f(owner, printer, device, out, in, mode) : -1;
}

BOOL ClosePrinter(HANDLE printer) {
  static auto* f = Spooler<decltype(::ClosePrinter)>("ClosePrinter");
  return f ? f(printer) : FALSE;
}

}  // namespace late
