// Large memory blocks from sections of the paging file: they arrive zeroed, as calloc's do, and
// a bitmap can be made over the same memory, so a picture is shown without a copy of its rows.
#pragma once
#include <windows.h>

#include <cstdint>

#include "foundation/uBuffStream.h"

// From now on TMemoryStream takes its blocks of 1 MB and more from sections (InstallWin32Platform
// does this for every program).
void InstallSectionBlocks();
// The section that holds the stream's data and the offset of the data's first byte in it; false
// when the data lives elsewhere (small blocks, or no section could be had).
bool SectionOfData(const TMemoryStream& stream, HANDLE& section, uint64_t& offset);
