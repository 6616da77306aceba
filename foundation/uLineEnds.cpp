/*
 * Counts the line ends of a text as LF, CR LF or lone CR across blocks of bytes, holding a CR at a
 * block's end until the next byte shows which it is; also turns each CR LF of a text into LF in
 * place.
 */
#include "foundation/uLineEnds.h"

#include <algorithm>

void tLineEnds::Add(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      ++(pendingCr_ ? crLf_ : lf_);
      pendingCr_ = false;
      continue;
    }
    if (pendingCr_) ++cr_;
    pendingCr_ = c == '\r';
  }
}

void MakeLfLineEnds(std::string& bytes) {
  size_t to = 0;
  for (size_t from = 0; from < bytes.size(); ++from) {
    if (bytes[from] == '\r' && from + 1 < bytes.size() && bytes[from + 1] == '\n') continue;
    bytes[to++] = bytes[from];
  }
  bytes.resize(to);
}
