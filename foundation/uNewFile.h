// A file made only where none stands: the check and the making are one step of the system, so
// two programs (or two copies of one) asking for the same name never both get it.
#pragma once
#include <string>

// Creates the file, empty, and closes it. False when anything of that name is already there or
// the file cannot be made.
bool MakeNewFile(const std::string& name);
