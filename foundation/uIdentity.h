// The program's name and version, joined as every title and about text shows them.
#pragma once
#include <cstdint>
#include <string>

// The date the program names as its build (a DOS date: 1 October 2001). The about box and the
// reminder of an old build both show it, so they never disagree.
constexpr uint16_t kProgramBuildDate = 0x2B41;

// The program name, one blank and the whole version text.
std::string ProgramNameAndVersion();
