// The common dialogs and the print spooler, loaded when first used instead of at start. Under
// Wine the spooler asks the printing system for its printers as it loads, and the common dialogs
// bring the spooler with them: a picture opened from the command line needs neither until the
// user prints or opens a dialog. Each function behaves as the one of the same name; when its
// library cannot be loaded it fails as that function fails (FALSE, a negative size, or nullptr,
// with no printer named), so callers treat it like a cancelled dialog or a missing printer.
#pragma once

#include <windows.h>

#include <commdlg.h>
#include <winspool.h>

namespace late {
// comdlg32
BOOL ChooseColorW(CHOOSECOLORW* cc);
BOOL ChooseFontW(CHOOSEFONTW* cf);
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
BOOL PrintDlgW(PRINTDLGW* pd);
HWND FindTextW(FINDREPLACEW* fr);
HWND ReplaceTextW(FINDREPLACEW* fr);
// winspool
BOOL GetDefaultPrinterW(wchar_t* buffer, DWORD* size);
BOOL OpenPrinterW(wchar_t* name, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
LONG DocumentPropertiesW(HWND owner, HANDLE printer, wchar_t* device, DEVMODEW* out, DEVMODEW* in,
                         DWORD mode);
BOOL ClosePrinter(HANDLE printer);
}  // namespace late
