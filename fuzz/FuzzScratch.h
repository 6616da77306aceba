// A folder of the process's own for the files a fuzz target writes, made on first use and
// removed with all it holds when the process ends, so that neither the fuzzer nor the replay
// test leaves anything behind. It lies in the temporary folder, or in $TAVIS_FUZZ_SCRATCH,
// which the replay driver makes and removes itself once the inputs have run, also after a fault.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline const std::filesystem::path& FuzzScratch(const std::string& name) {
  namespace fs = std::filesystem;
  struct tFolder {
    fs::path dir;
    explicit tFolder(const std::string& name) {
      std::error_code ec;
      const char* base = std::getenv("TAVIS_FUZZ_SCRATCH");
      dir = (base && *base ? fs::path(base) : fs::temp_directory_path(ec)) /
            (name + "_" + std::to_string(getpid()));
      fs::remove_all(dir, ec);  // left by an earlier process of the same id
      fs::create_directories(dir, ec);
    }
    ~tFolder() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  };
  static const tFolder folder(name);
  return folder.dir;
}
