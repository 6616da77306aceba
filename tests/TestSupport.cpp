#include "tests/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#ifdef _WIN32
#include <process.h>

#include <atomic>

#include "tests/UnixTools.h"
#else
#include <unistd.h>
#endif

#ifndef TAVIS_TESTDATA_DEFAULT
#define TAVIS_TESTDATA_DEFAULT "../shared/testdata"
#endif

namespace fs = std::filesystem;

namespace {
long CurrentProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}
}  // namespace

namespace testsupport {

fs::path TestData(const std::string& relative) {
  const char* env = std::getenv("TAVIS_TESTDATA");
  fs::path base = env && *env ? fs::path(env) : fs::path(TAVIS_TESTDATA_DEFAULT);
  // CI always has these files: a test that needs them fails without them, never passing (or
  // skipping) having checked nothing.
  std::error_code ec;
  if (!fs::is_directory(base, ec))
    ADD_FAILURE() << "the shared test files are missing: " << base.string();
  const fs::path path = relative.empty() ? base : base / relative;
  if (!relative.empty() && !fs::exists(path, ec))
    ADD_FAILURE() << "missing test file " << path.string();
  return path;
}

namespace {
// Windows keeps a folder that is a process's current one, and the browser controls make each
// folder they show the current one: a process standing in dir steps out to dir's parent.
void StepOutOf(const fs::path& dir) {
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (ec) return;
  for (fs::path p = cwd; !p.empty(); p = p.parent_path()) {
    if (fs::equivalent(p, dir, ec)) {
      fs::current_path(dir.parent_path(), ec);
      return;
    }
    if (p == p.parent_path()) return;
  }
}

// Removes a folder with all it holds. Read-only copies, which Windows will not delete, are made
// writable first. Under Wine, what Windows keeps (a file that a window or thread of a failed
// test still holds open) goes through Debian's rm, to which nothing is held.
void RemoveWhole(const fs::path& dir) {
  std::error_code ec;
  StepOutOf(dir);
  for (const auto& e : fs::recursive_directory_iterator(dir, ec))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove_all(dir, ec);
#ifdef _WIN32
  if (fs::exists(dir, ec) && !UnixFileName(dir).empty()) Run("rm -rf '" + dir.string() + "'");
#endif
}

// The scratch folders this process made, removed as it ends (also after a failed test), so that
// no run leaves them in the temporary folder.
struct tScratchFolders {
  std::vector<fs::path> made;
  ~tScratchFolders() {
    for (const fs::path& dir : made) RemoveWhole(dir);
  }
};
tScratchFolders& ScratchFolders() {
  static tScratchFolders folders;
  return folders;
}
// Made before main, so that it goes after every static object a test makes as it runs (one may
// hold a file in a scratch folder, as a suite's shared database does).
const bool kScratchFoldersFirst = (ScratchFolders(), true);
}  // namespace

fs::path ScratchDir(const std::string& name) {
  // ctest runs test cases as parallel processes: each gets its own folder.
  fs::path dir = fs::temp_directory_path() /
                 ("tavis_test_" + name + "_" + std::to_string(CurrentProcessId()));
  // A folder left by an earlier run under the same process id (Wine reuses them) goes first.
  RemoveWhole(dir);
  fs::create_directories(dir);
  auto& made = ScratchFolders().made;
  if (std::find(made.begin(), made.end(), dir) == made.end()) made.push_back(dir);
  return dir;
}

std::vector<fs::path> ScratchDirsMade() { return ScratchFolders().made; }

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

#ifdef _WIN32
namespace {
// The Unix name of a Windows path, also of one whose last folders are not made yet.
std::string UnixPathOf(const std::string& windowsPath) {
  fs::path path(windowsPath), rest;
  for (int i = 0; i < 64 && !path.empty(); ++i) {
    const std::string unix = UnixFileName(path);
    if (!unix.empty()) return rest.empty() ? unix : unix + "/" + rest.generic_string();
    if (path == path.parent_path()) break;
    rest = rest.empty() ? path.filename() : path.filename() / rest;
    path = path.parent_path();
  }
  return windowsPath;
}

// The command with each Windows path in it (a drive letter not inside a word, a colon and a
// separator) given its Unix name: after a quote the path runs to the closing quote, else to the
// next blank or shell sign.
std::string WithUnixPaths(const std::string& command) {
  std::string result;
  size_t i = 0;
  while (i < command.size()) {
    const char c = command[i];
    const bool drive = std::isalpha(static_cast<unsigned char>(c)) && i + 2 < command.size() &&
                       command[i + 1] == ':' && (command[i + 2] == '\\' || command[i + 2] == '/') &&
                       (i == 0 || !std::isalnum(static_cast<unsigned char>(command[i - 1])));
    if (!drive) {
      result += c;
      ++i;
      continue;
    }
    const char quote = i > 0 && (command[i - 1] == '\'' || command[i - 1] == '"') ? command[i - 1] : 0;
    size_t end = i;
    while (end < command.size() &&
           (quote ? command[end] != quote
                  : !std::isspace(static_cast<unsigned char>(command[end])) &&
                        std::string("'\"<>|;&)").find(command[end]) == std::string::npos))
      ++end;
    result += UnixPathOf(command.substr(i, end - i));
    i = end;
  }
  return result;
}
}  // namespace
#endif

bool HaveTools() {
#ifdef _WIN32
  // Under Wine a Windows program starts Debian's own programs as they are (Run below), but each
  // start costs 50 to 500 ms there: the checks take the program past its time limit in a loaded
  // run, so they run under Wine only when asked (TAVIS_UNIX_TOOLS=1); every run has them natively.
  static const bool have = [] {
    const char* asked = std::getenv("TAVIS_UNIX_TOOLS");
    return asked && std::string(asked) == "1" && !UnixFileName(fs::temp_directory_path()).empty() &&
           Run("true") == 0;
  }();
  return have;
#else
  return true;
#endif
}

bool HaveTool(const std::string& program) {
  return HaveTools() && Run("command -v " + program + " >/dev/null 2>&1") == 0;
}

int Run(const std::string& command, std::vector<uint8_t>* out) {
#ifdef _WIN32
  // Under Wine: the command, its Windows paths given their Unix names, runs in Debian's shell;
  // Wine cannot wait for a Unix program, so the shell writes the status last, whole (renamed).
  static std::atomic<int> serial{0};
  const fs::path dir = fs::temp_directory_path() /
                       ("tavis_run_" + std::to_string(CurrentProcessId()) + "_" +
                        std::to_string(serial++));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  const std::string unixDir = UnixFileName(dir);
  if (out) out->clear();
  if (unixDir.empty()) return -1;
  const std::string script = "PATH=/usr/local/bin:/usr/bin:/bin\n( " + WithUnixPaths(command) +
                             "\n) >'" + unixDir + "/out'\necho $? >'" + unixDir +
                             "/status.new'\nmv '" + unixDir + "/status.new' '" + unixDir +
                             "/status'\n";
  WriteFile(dir / "run.sh", std::vector<uint8_t>(script.begin(), script.end()));
  const std::string status = RunUnixForResult("/bin/sh", {unixDir + "/run.sh"}, dir / "status", 900);
  if (out) *out = ReadFile(dir / "out");
  fs::remove_all(dir, ec);
  return status.empty() ? -1 : std::atoi(status.c_str());
#else
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::vector<uint8_t> sink;
  std::vector<uint8_t>& buf = out ? *out : sink;
  buf.clear();
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) buf.insert(buf.end(), chunk, chunk + n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

namespace {
struct Cursor {
  const std::vector<uint8_t>& d;
  size_t i = 0;
  void SkipSpace() {
    while (i < d.size()) {
      if (d[i] == '#') {
        while (i < d.size() && d[i] != '\n') ++i;
      } else if (d[i] == ' ' || d[i] == '\t' || d[i] == '\n' || d[i] == '\r') {
        ++i;
      } else {
        break;
      }
    }
  }
  bool Number(long& v) {
    SkipSpace();
    if (i >= d.size() || d[i] < '0' || d[i] > '9') return false;
    v = 0;
    while (i < d.size() && d[i] >= '0' && d[i] <= '9') {
      v = v * 10 + (d[i++] - '0');
      if (v > 1000000) return false;
    }
    return true;
  }
  std::string Token() {
    SkipSpace();
    std::string t;
    while (i < d.size() && !isspace(d[i])) t += static_cast<char>(d[i++]);
    return t;
  }
};
}  // namespace

bool ParseNetpbm(const std::vector<uint8_t>& data, RgbImage& img) {
  if (data.size() < 3 || data[0] != 'P') return false;
  char kind = static_cast<char>(data[1]);
  Cursor c{data, 2};
  long w = 0, h = 0, maxval = 1, depth = 0;
  if (kind == '7') {
    for (;;) {
      std::string key = c.Token();
      if (key == "ENDHDR") break;
      if (key.empty()) return false;
      if (key == "WIDTH") c.Number(w);
      else if (key == "HEIGHT") c.Number(h);
      else if (key == "DEPTH") c.Number(depth);
      else if (key == "MAXVAL") c.Number(maxval);
      else if (key == "TUPLTYPE") c.Token();
    }
    if (c.i < data.size()) ++c.i;  // the newline after ENDHDR
  } else {
    if (!c.Number(w) || !c.Number(h)) return false;
    if (kind != '1' && kind != '4' && !c.Number(maxval)) return false;
    depth = (kind == '3' || kind == '6') ? 3 : 1;
    if (kind >= '4') ++c.i;  // one white-space character before raw data
  }
  if (w <= 0 || h <= 0 || maxval < 1 || maxval > 65535 || depth < 1 || depth > 4) return false;
  img.width = static_cast<int>(w);
  img.height = static_cast<int>(h);
  img.channels = static_cast<int>(depth);
  img.maxval = static_cast<int>(maxval);
  size_t count = static_cast<size_t>(w) * h * depth;
  img.samples.assign(count, 0);
  bool plain = kind >= '1' && kind <= '3';
  if (kind == '4') {
    size_t stride = (w + 7) / 8;
    if (c.i + stride * h > data.size()) return false;
    for (long y = 0; y < h; ++y)
      for (long x = 0; x < w; ++x) {
        int bit = (data[c.i + y * stride + x / 8] >> (7 - x % 8)) & 1;
        img.samples[y * w + x] = bit ? 0 : 1;  // PBM 1 = black; maxval 1 means 1 = white
      }
    return true;
  }
  for (size_t k = 0; k < count; ++k) {
    if (plain) {
      long v;
      if (kind == '1') {
        c.SkipSpace();
        if (c.i >= data.size()) return false;
        v = data[c.i++] == '1' ? 0 : 1;
      } else if (!c.Number(v)) {
        return false;
      }
      img.samples[k] = static_cast<uint16_t>(v);
    } else if (maxval < 256) {
      if (c.i >= data.size()) return false;
      img.samples[k] = data[c.i++];
    } else {
      if (c.i + 1 >= data.size()) return false;
      img.samples[k] = static_cast<uint16_t>(data[c.i] << 8 | data[c.i + 1]);
      c.i += 2;
    }
  }
  return true;
}

}  // namespace testsupport
