/*
 * Checks tLineEnds on texts fed in blocks of 1, 2, 3 and 64 bytes, so that a CR and an LF split
 * between two blocks must count as one CR LF, and checks MakeLfLineEnds on its edge cases.
 */
#include "foundation/uLineEnds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The text given in blocks of every size, so that a CR LF split between two blocks is seen.
bool LfOnlyInBlocks(const std::string& text, size_t block) {
  tLineEnds ends;
  for (size_t at = 0; at < text.size(); at += block)
    ends.Add(text.data() + at, std::min(block, text.size() - at));
  return ends.LfOnly();
}

TEST(LineEnds, OnlyATextWhoseLinesAllEndInLfAloneKeepsLf) {
  const struct {
    const char* text;
    bool lfOnly;
  } cases[] = {
      {"unix line1\nline2\n", true},
      {"last line without an end\nend", true},
      {"\n", true},
      {"dos\r\nlines\r\n", false},
      {"mixed\nends\r\n", false},
      {"mixed\r\nends\n", false},
      {"a lone\rcr\n", false},
      {"ends in a cr\n\r", false},
      {"no line end at all", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // A CR left at the very end is still pending, and LfOnly counts it against the text; a text
    // with no line end at all is not LF-only.
    for (size_t block : {1, 2, 3, 64}) EXPECT_EQ(LfOnlyInBlocks(c.text, block), c.lfOnly) << c.text << " " << block;
  }
}

TEST(LineEnds, CrLfBecomesLfAndNothingElseChanges) {
  const struct {
    const char *in, *out;
  } cases[] = {
      {"xunix line1\r\nline2\r\n", "xunix line1\nline2\n"},
      {"a\rb\r\r\nc\n", "a\rb\r\nc\n"},
      {"\r", "\r"},
      {"caf\xC3\xA9\r\n", "caf\xC3\xA9\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string bytes = c.in;
    // In "a\rb\r\r\nc" the lone CR and the CR before the CR LF stay; only the pair loses its CR.
    MakeLfLineEnds(bytes);
    EXPECT_EQ(bytes, c.out);
  }
}

}  // namespace
