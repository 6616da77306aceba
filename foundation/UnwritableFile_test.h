// Files that a save cannot replace, made so for as long as an object lives: the read-only
// attribute (which the program keeps as Windows does) and, natively, a file that not even root
// may change (the tests run as root there, so plain permissions would not stop anything).
#pragma once
#include <string>
#include <vector>

#include "foundation/uPlatform.h"
#include "foundation/uReadOnly.h"
#include "tests/TestSupport.h"

namespace unwritable {

enum tWay { wReadOnly, wImmutable };

inline const char* Name(tWay way) { return way == wReadOnly ? "read-only" : "immutable"; }

// The ways this platform has; the immutable flag only where the test files' file system keeps
// it (not every one does, tmpfs for one).
inline std::vector<tWay> Ways() {
#ifdef _WIN32
  return {wReadOnly};
#else
  static const bool immutable = [] {
    const std::string probe = (testsupport::ScratchDir("immutable_probe") / "probe").string();
    testsupport::WriteFile(probe, {});
    const bool kept = testsupport::Run("chattr +i '" + probe + "' 2>/dev/null") == 0;
    if (kept) testsupport::Run("chattr -i '" + probe + "'");
    return kept;
  }();
  if (!immutable) return {wReadOnly};
  return {wReadOnly, wImmutable};
#endif
}

class tFile {
 public:
  tFile(std::string path, tWay way) : path_(std::move(path)), way_(way) {
    made_ = way_ == wReadOnly ? Platform().SetItemAttributes(path_, kReadOnlyAttribute)
                              : testsupport::Run("chattr +i '" + path_ + "' 2>/dev/null") == 0;
  }
  ~tFile() {
    if (!made_) return;
    if (way_ == wReadOnly)
      Platform().SetItemAttributes(path_, 0);
    else
      testsupport::Run("chattr -i '" + path_ + "'");
  }
  tFile(const tFile&) = delete;
  tFile& operator=(const tFile&) = delete;
  bool Made() const { return made_; }

 private:
  std::string path_;
  tWay way_;
  bool made_ = false;
};

}  // namespace unwritable
