// The database on a disk that fills up: what it must keep (whole records, each with its whole
// thumbnail), and natively a real disk of a few KiB to fill.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/TestSupport.h"
#include "thumbnails/uThumbMake.h"

// Checks that the database's files hold whole records only, each with its whole thumbnail laid
// after the one before, and nothing past them; returns the record count.
inline uint32_t CheckWholeRecords(const std::string& base) {
  tThumbnails db(base);
  const uint32_t count = db.RecordCount();
  EXPECT_EQ(std::filesystem::file_size(db.FileName(0)), (count + 1) * uintmax_t(kThumbRecordSize));
  uintmax_t data = 0;
  for (uint32_t n = 1; n <= count; ++n) {
    TThumbnailRecord r;
    tMemBmpPtr picture;
    EXPECT_TRUE(ReadThumbnail(db, n, &r, &picture, nullptr)) << n;
    EXPECT_EQ(+r.DataOffset, data) << n;
    EXPECT_GT(+r.DataLength, 0) << n;
    EXPECT_NE(picture, nullptr) << n;
    data += r.DataLength;
  }
  EXPECT_EQ(std::filesystem::file_size(db.FileName(1)), data);
  return count;
}

// A real disk of a few KiB: a tmpfs mounted on a scratch folder in a mount namespace of the test
// process's own (so nothing outside the process sees it), unmounted at the end. It needs the
// right to mount (root); without it Ok() is false and the test skips.

#ifndef _WIN32
#include <sched.h>
#include <sys/mount.h>

#include <cstdio>
#include <vector>

class tSmallDisk {
 public:
  tSmallDisk(const std::string& name, int kib) {
    dir_ = testsupport::ScratchDir(name) / "disk";
    std::filesystem::create_directory(dir_);
    // Once per process: the namespace's mounts are private, so none reaches the system's.
    static const bool own =
        unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string size = "size=" + std::to_string(kib) + "k";
    mounted_ = own && mount("tavis-small", dir_.c_str(), "tmpfs", 0, size.c_str()) == 0;
  }
  ~tSmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  tSmallDisk(const tSmallDisk&) = delete;
  tSmallDisk& operator=(const tSmallDisk&) = delete;

  bool Ok() const { return mounted_; }
  const std::filesystem::path& Dir() const { return dir_; }
  // Takes every byte still free with a file of its own.
  void Fill() const {
    std::FILE* f = std::fopen((dir_ / "filler").c_str(), "wb");
    if (!f) return;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::vector<char> block(512, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    for (char c = 'x'; std::fwrite(&c, 1, 1, f) == 1;) {
    }
    std::fclose(f);
  }
  // Fills the disk, then gives back the least of the filler that leaves `bytes` free (the disk
  // frees whole blocks only); the room then free.
  uint64_t FillBut(uint64_t bytes) const {
    Fill();
    const std::filesystem::path filler = dir_ / "filler";
    std::error_code ec;
    for (uintmax_t size = std::filesystem::file_size(filler, ec);
         !ec && size >= 512 && std::filesystem::space(dir_).free < bytes;)
      std::filesystem::resize_file(filler, size -= 512, ec);
    return std::filesystem::space(dir_).free;
  }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};
#endif
