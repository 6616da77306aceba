#include "framework/LateLibraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {
// The libraries this program imports at start (the programs link the same way), lower-cased,
// read from its own import directory.
std::vector<std::string> StartImports() {
  std::vector<std::string> names;
  const auto* base = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
  for (; d->Name != 0; ++d) {
    std::string name = reinterpret_cast<const char*>(base + d->Name);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    names.push_back(name);
  }
  return names;
}

bool Has(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

TEST(LateLibraries, TheSpoolerAndTheCommonDialogsLoadOnFirstUse) {
  const std::vector<std::string> imports = StartImports();
  ASSERT_TRUE(Has(imports, "user32.dll"));
  EXPECT_FALSE(Has(imports, "winspool.drv"));
  EXPECT_FALSE(Has(imports, "comdlg32.dll"));

  DWORD size = 0;
  late::GetDefaultPrinterW(nullptr, &size);
  EXPECT_NE(GetModuleHandleW(L"winspool.drv"), nullptr);
  // A structure of the wrong size: the dialog library answers without showing anything.
  FINDREPLACEW fr{};
  EXPECT_EQ(late::FindTextW(&fr), nullptr);
  EXPECT_NE(GetModuleHandleW(L"comdlg32.dll"), nullptr);
}
