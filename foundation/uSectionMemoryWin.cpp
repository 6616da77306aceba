#include "foundation/uSectionMemoryWin.h"

#include <new>

namespace {
// Each block starts this far into its section, so that the rows of a BMP image (after its
// 54 bytes of headers and a colour table of 4-byte entries) begin on a 4-byte boundary of the
// section, as a bitmap made over the section needs.
constexpr uint64_t kLead = 2;

struct tSectionBlock {
  HANDLE Section;
  uint8_t* View;
};

uint8_t* TakeBlock(size_t size, void*& token) {
  const uint64_t total = uint64_t(size) + kLead;
  if (total < size || total > SIZE_MAX) return nullptr;
  HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                      static_cast<DWORD>(total >> 32), static_cast<DWORD>(total),
                                      nullptr);
  if (!section) return nullptr;
  auto* view = static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  auto* block = view ? new (std::nothrow) tSectionBlock{section, view} : nullptr;
  if (!block) {
    if (view) UnmapViewOfFile(view);
    CloseHandle(section);
    return nullptr;
  }
  token = block;
  return view + kLead;
}

// A bitmap made over the section keeps its own view, and with it the memory, until it is deleted.
void GiveBlock(uint8_t*, size_t, void* token) {
  auto* block = static_cast<tSectionBlock*>(token);
  UnmapViewOfFile(block->View);
  CloseHandle(block->Section);
  delete block;
}

const TMemoryStream::tBlockSource kSections{size_t(1) << 20, TakeBlock, GiveBlock};
}  // namespace

void InstallSectionBlocks() { TMemoryStream::LargeBlocks = &kSections; }

bool SectionOfData(const TMemoryStream& stream, HANDLE& section, uint64_t& offset) {
  void* token = stream.BlockToken();
  if (!token || TMemoryStream::LargeBlocks != &kSections) return false;
  section = static_cast<tSectionBlock*>(token)->Section;
  offset = kLead;
  return true;
}
