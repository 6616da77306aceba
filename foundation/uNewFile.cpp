/*
 * Creates an empty file only when no entry of that name exists; the exclusive-create flag makes
 * the check and creation one system step.
 */
#include "foundation/uNewFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>

#include <filesystem>
#else
#include <unistd.h>
#endif

bool MakeNewFile(const std::string& name) {
#ifdef _WIN32
  const std::wstring wide =
      std::filesystem::path(std::u8string(name.begin(), name.end())).wstring();
  const int fd =
      _wopen(wide.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  _close(fd);
#else
  // O_CLOEXEC keeps the descriptor out of any child process started meanwhile.
  const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
#endif
  return true;
}
