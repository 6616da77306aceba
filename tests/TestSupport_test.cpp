// The scratch folders of the tests: a folder asked for again comes back fresh and empty also
// when the process stands in it or still holds one of its files open, as a browser control or a
// window of a failed test does; the same removal empties the temporary folder at the end.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

TEST(ScratchDir, ComesBackEmptyWhileTheProcessStandsInItOrHoldsAFile) {
  struct Case {
    const char* what;
    bool standIn, hold;
  } cases[] = {{"standing in a subfolder", true, false},
               {"holding a file open", false, true},
               {"both", true, true}};
  const fs::path start = fs::current_path();
  for (const Case& c : cases) {
    fs::path dir = testsupport::ScratchDir("scratch_held");
    fs::create_directories(dir / "sub");
    std::unique_ptr<std::ofstream> held;
    if (c.hold) {
      held = std::make_unique<std::ofstream>(dir / "sub" / "held.txt");
      *held << "held";
      held->flush();
    } else {
      testsupport::WriteFile(dir / "sub" / "held.txt", {'x'});
    }
    if (c.standIn) fs::current_path(dir / "sub");
    dir = testsupport::ScratchDir("scratch_held");
    EXPECT_TRUE(fs::is_directory(dir)) << c.what;
    EXPECT_TRUE(fs::is_empty(dir)) << c.what;
    held.reset();
    fs::current_path(start);
  }
}
