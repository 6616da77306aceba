// The line ends of a text: told from its bytes as they are read, block by block, so that a
// save can write them back as they were.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class tLineEnds {
 public:
  // The next bytes of the text (a CR at the end of one block and an LF at the start of the
  // next make one CR LF).
  void Add(const char* bytes, size_t count);
  // Every line end of the text was an LF alone, and there was one.
  bool LfOnly() const { return lf_ > 0 && crLf_ == 0 && cr_ == 0 && !pendingCr_; }

 private:
  uint64_t lf_ = 0, crLf_ = 0, cr_ = 0;
  bool pendingCr_ = false;
};

// Every CR LF of the bytes made an LF alone.
void MakeLfLineEnds(std::string& bytes);
