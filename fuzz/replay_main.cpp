// Runs a fuzz target's function once on the empty input and on every file of the folders and
// files named on the command line, without libFuzzer. Folders that do not exist are skipped (a
// target has no crash folder until something was found). A fault aborts under the sanitizers.
// The inputs run in a child process, so that the files the target writes are removed after it
// whatever ends it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

static void RunOne(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
  std::printf("%s (%zu bytes)\n", file.string().c_str(), data.size());
  std::fflush(stdout);
  LLVMFuzzerTestOneInput(data.data(), data.size());
}

static int Replay(int argc, char** argv) {
  LLVMFuzzerTestOneInput(nullptr, 0);
  size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    fs::path path(argv[i]);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
      RunOne(path);
      ++count;
    } else if (fs::is_directory(path, ec)) {
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) RunOne(f);
      count += files.size();
    } else {
      std::printf("%s: not there, skipped\n", argv[i]);
    }
  }
  std::printf("replayed %zu inputs\n", count);
  return 0;
}

int main(int argc, char** argv) {
  std::error_code ec;
  std::string base = (fs::temp_directory_path(ec) / "tavis_replay_XXXXXX").string();
  if (!mkdtemp(base.data())) return Replay(argc, argv);
  setenv("TAVIS_FUZZ_SCRATCH", base.c_str(), 1);
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) return Replay(argc, argv);
  int status = 0;
  const bool waited = child > 0 && waitpid(child, &status, 0) == child;
  fs::remove_all(base, ec);
  if (!waited) return 1;
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    std::raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
