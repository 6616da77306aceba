/*
 * Printing through a single process-wide printer object. Its device is a chosen name or the system
 * default, and its settings are a DEVMODE byte copy, fetched from the driver on first need and
 * cached. An information context answers device capabilities until a job starts, after which the
 * job's own DC does. BeginDoc, NewPage and EndDoc or Abort bracket a job; TPrinterText writes
 * lines on it with page breaks, and the print dialogs replace the device and settings.
 */
#include "framework/Printer.h"

#include <commdlg.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>

#include "framework/LateLibraries.h"
#include "framework/Text.h"

namespace {

// The first call asks only for the size in characters, terminator included; the copy is then cut
// at its first null.
std::wstring DefaultPrinterName() {
  DWORD size = 0;
  late::GetDefaultPrinterW(nullptr, &size);
  if (size == 0) return L"";
  std::wstring name(size, L'\0');
  if (!late::GetDefaultPrinterW(name.data(), &size)) return L"";
  name.resize(wcslen(name.c_str()));
  return name;
}

// The printer's own default settings.
std::vector<uint8_t> DefaultSettings(const std::wstring& device) {
  std::vector<uint8_t> settings;
  HANDLE printer = nullptr;
  if (!late::OpenPrinterW(const_cast<wchar_t*>(device.c_str()), &printer, nullptr)) return settings;
  // With no output mode, DocumentPropertiesW returns the bytes needed, driver-private data
  // included.
  const LONG size = late::DocumentPropertiesW(
      nullptr, printer, const_cast<wchar_t*>(device.c_str()), nullptr, nullptr, 0);
  if (size > 0) {
    settings.assign(static_cast<size_t>(size), 0);
    auto* mode = reinterpret_cast<DEVMODEW*>(settings.data());
    if (late::DocumentPropertiesW(nullptr, printer, const_cast<wchar_t*>(device.c_str()), mode,
                                  nullptr, DM_OUT_BUFFER) != IDOK)
      settings.clear();
  }
  late::ClosePrinter(printer);
  return settings;
}

}  // namespace

// Made on first use and shared by every caller.
TPrinter& Printer() {
  static TPrinter printer;
  return printer;
}

TPrinter::TPrinter() = default;

// A running job is aborted before the information context goes.
TPrinter::~TPrinter() {
  if (printing_) Abort();
  FreeContext();
}

void TPrinter::SetDevice(const std::string& name, const DEVMODEW* settings) {
  // Nothing changes while Busy() holds.
  if (Busy()) return;
  FreeContext();
  device_ = Utf8ToWide(name);
  settings_.clear();
  if (settings) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(settings);
    // The driver's private bytes follow the public fields, so both sizes are copied.
    settings_.assign(bytes, bytes + settings->dmSize + settings->dmDriverExtra);
  }
}

// An empty device_ means the system default, looked up again on each call.
std::string TPrinter::DeviceName() {
  return WideToUtf8(device_.empty() ? DefaultPrinterName() : device_);
}

bool TPrinter::Available() { return !DeviceName().empty(); }

std::vector<uint8_t> TPrinter::Settings() {
  if (settings_.empty()) settings_ = DefaultSettings(Utf8ToWide(DeviceName()));
  return settings_;
}

TPrinterOrientation TPrinter::Orientation() {
  if (settings_.empty()) settings_ = DefaultSettings(Utf8ToWide(DeviceName()));
  // Portrait when the printer gives no settings.
  if (settings_.empty()) return poPortrait;
  const auto* mode = reinterpret_cast<const DEVMODEW*>(settings_.data());
  return mode->dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation orientation) {
  if (Busy()) return;
  if (settings_.empty()) settings_ = DefaultSettings(Utf8ToWide(DeviceName()));
  if (settings_.empty()) return;
  auto* mode = reinterpret_cast<DEVMODEW*>(settings_.data());
  // The flag tells the driver to honour dmOrientation.
  mode->dmFields |= DM_ORIENTATION;
  mode->dmOrientation = orientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  FreeContext();  // the next context takes the new settings
}

// An information context is enough for measuring; a null mode leaves the driver's defaults.
HDC TPrinter::MakeContext(bool infoOnly) {
  const std::wstring device = device_.empty() ? DefaultPrinterName() : device_;
  if (device.empty()) return nullptr;
  const auto* mode =
      settings_.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(settings_.data());
  return infoOnly ? CreateICW(L"WINSPOOL", device.c_str(), nullptr, mode)
                  : CreateDCW(L"WINSPOOL", device.c_str(), nullptr, mode);
}

void TPrinter::FreeContext() {
  if (info_) DeleteDC(info_);
  info_ = nullptr;
}

// While a job runs its DC answers; otherwise one information context is made and kept until
// FreeContext, and 0 comes back when there is no printer.
int TPrinter::DeviceCaps(int index) {
  if (dc_) return GetDeviceCaps(dc_, index);
  if (!info_) info_ = MakeContext(true);
  return info_ ? GetDeviceCaps(info_, index) : 0;
}

bool TPrinter::BeginDoc() {
  if (printing_) return false;
  dc_ = MakeContext(false);
  if (!dc_) return false;
  const std::wstring title = Utf8ToWide(Title);
  const std::wstring output = Utf8ToWide(OutputFile);
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = title.c_str();
  info.lpszOutput = output.empty() ? nullptr : output.c_str();
  // A refused job leaves no DC behind.
  if (StartDocW(dc_, &info) <= 0) {
    DeleteDC(dc_);
    dc_ = nullptr;
    return false;
  }
  // The first page opens here; NewPage closes one and opens the next, and EndDoc closes the last.
  StartPage(dc_);
  printing_ = true;
  aborted_ = false;
  page_ = 1;
  canvas_.SetHandle(dc_);
  // Font sizes are scaled to the printer's vertical resolution.
  canvas_.Font.SetPixelsPerInch(GetDeviceCaps(dc_, LOGPIXELSY));
  return true;
}

void TPrinter::NewPage() {
  if (!printing_) return;
  EndPage(dc_);
  StartPage(dc_);
  ++page_;
}

void TPrinter::EndDoc() {
  if (!printing_) return;
  // The canvas lets go of the DC before it is deleted.
  canvas_.SetHandle(nullptr);
  EndPage(dc_);
  ::EndDoc(dc_);
  DeleteDC(dc_);
  dc_ = nullptr;
  printing_ = false;
}

void TPrinter::Abort() {
  if (!printing_) return;
  canvas_.SetHandle(nullptr);
  AbortDoc(dc_);
  DeleteDC(dc_);
  dc_ = nullptr;
  printing_ = false;
  aborted_ = true;
}

TPrinterText::~TPrinterText() { Close(); }

bool TPrinterText::Rewrite() {
  if (!printer_.BeginDoc()) return false;
  open_ = true;
  y_ = 0;
  return true;
}

void TPrinterText::WriteLine(const std::string& text) {
  if (!open_ || !printer_.Printing()) return;
  TCanvas& canvas = printer_.Canvas();
  // Each line is as high as the font it is written in, measured as it is written: the caller
  // puts its font on the canvas after the document began, and the canvas keeps the font of
  // the job before until then.
  const int lineHeight = std::max(1, canvas.TextHeight("X"));
  std::string line = text;
  if (!line.empty() && line[0] == '\f') {
    line.erase(0, 1);
    printer_.NewPage();
    y_ = 0;
  } else if (y_ + lineHeight > printer_.PageHeight()) {
    printer_.NewPage();
    y_ = 0;
  }
  // The text is drawn without filling its background.
  canvas.Brush.SetStyle(bsClear);
  canvas.TextOut(0, y_, line);
  y_ += lineHeight;
}

void TPrinterText::Close() {
  if (!open_) return;
  open_ = false;
  printer_.EndDoc();
}

namespace {

// Moves settings into a global block for the dialogs, and back out of them.
HGLOBAL ToGlobal(const void* data, size_t size) {
  // No settings give no block, and the dialog then starts from the driver's defaults.
  if (size == 0) return nullptr;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
  if (g) {
    std::memcpy(GlobalLock(g), data, size);
    GlobalUnlock(g);
  }
  return g;
}

void TakeChoice(HGLOBAL devNames, HGLOBAL devMode) {
  std::string device;
  if (devNames) {
    auto* names = static_cast<DEVNAMES*>(GlobalLock(devNames));
    // DEVNAMES offsets count characters, so they are added to a wchar_t pointer.
    device = WideToUtf8(reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset);
    GlobalUnlock(devNames);
  }
  const DEVMODEW* mode = devMode ? static_cast<const DEVMODEW*>(GlobalLock(devMode)) : nullptr;
  // SetDevice copies the DEVMODE while the block is still locked.
  Printer().SetDevice(device, mode);
  if (devMode) GlobalUnlock(devMode);
}

bool RunPrintDlg(HWND owner, DWORD flags) {
  // A print started while another runs is refused as a second BeginDoc is: silently.
  if (Printer().Busy()) return false;
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner;
  pd.Flags = flags;
  pd.nCopies = 1;
  // The dialog starts from the printer's current settings (orientation included).
  const std::vector<uint8_t> settings = Printer().Settings();
  pd.hDevMode = ToGlobal(settings.data(), settings.size());
  const bool ok = late::PrintDlgW(&pd) != 0;
  // A cancelled dialog changes nothing.
  if (ok) TakeChoice(pd.hDevNames, pd.hDevMode);
  // Whatever blocks pd holds after the dialog are freed here.
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  return ok;
}

}  // namespace

bool TPrintDialog::Execute(HWND owner) {
  // No selection or page range, and the copy count is kept in the DEVMODE.
  return RunPrintDlg(owner, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE);
}

// The printer setup form of the same dialog.
bool TPrinterSetupDialog::Execute(HWND owner) { return RunPrintDlg(owner, PD_PRINTSETUP); }
