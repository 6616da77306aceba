/*
 * Checks the file and stream copy, string save and load, and read-only handling, in scratch
 * folders and with memory streams. Helpers build UTF-8 paths, fill files with a byte pattern and
 * record each progress call as a (done, total) pair. tBytes is a growable memory stream, and two
 * subclasses of it make reads stop at a chosen position or writes take only so many bytes. Each
 * test checks the result code, the exact sequence of progress calls, the bytes that arrive, and
 * that the folder holds only the expected names, so no side copy is left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/uBuffStream.h"
#include "foundation/uFiles.h"
#include "foundation/uLocaleText.h"
#include "foundation/uPlatform.h"
#include "foundation/uReadOnly.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Builds the path from a u8string so the bytes are read as UTF-8, not in the host's narrow
// encoding.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// File streams take the host's paths: "/" serves on both hosts.
std::string Join(const std::string& folder, const std::string& name) { return folder + "/" + name; }

// Turns the scratch folder back into the UTF-8 std::string form that the file routines take.
std::string Scratch(const std::string& name) {
  const std::u8string s = testsupport::ScratchDir(name).u8string();
  return std::string(s.begin(), s.end());
}

std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> data(size);
  // The i/251 term shifts the sequence every 251 bytes, so it does not just repeat every 256:
  // i=256 gives 1792+1=1793, which is stored as 1, not 0.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return data;
}

using Calls = std::vector<std::pair<int64_t, int64_t>>;

// The callback holds calls by reference, so the vector must outlive every copy that uses it.
TCopyProgress Recorder(Calls& calls) {
  return [&calls](int64_t done, int64_t total) { calls.emplace_back(done, total); };
}

// A stream over memory.
class tBytes : public TStream {
 public:
  explicit tBytes(std::vector<uint8_t> data = {}) : data_(std::move(data)) {}
  int32_t Read(void* buffer, int32_t count) override {
    // Takes what remains, capped at count and never below 0: size 10, position 8, count 5 reads 2.
    const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(data_.size()) - pos_, 0, count);
    std::copy_n(data_.begin() + pos_, n, static_cast<uint8_t*>(buffer));
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Grows the vector up to the write's end; resize zero-fills any gap left by a seek past the
    // end.
    if (data_.size() < static_cast<size_t>(pos_ + count))
      data_.resize(static_cast<size_t>(pos_ + count));
    std::copy_n(bytes, count, data_.begin() + pos_);
    pos_ += count;
    return count;
  }
  int64_t Seek(int64_t offset, tSeekOrigin origin) override {
    // Seeking past the end is allowed; a negative target returns -1 and leaves the position as it
    // was.
    const int64_t base = origin == soFromBeginning ? 0
                         : origin == soFromCurrent ? pos_
                                                   : static_cast<int64_t>(data_.size());
    if (base + offset < 0) return -1;
    return pos_ = base + offset;
  }
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

// A memory source whose reads fail (move nothing) from a given position on.
class tFailingStream : public tBytes {
 public:
  tFailingStream(std::vector<uint8_t> data, int64_t failAt)
      : tBytes(std::move(data)), failAt_(failAt) {}
  int32_t Read(void* buffer, int32_t count) override {
    // Reads are cut at failAt_, so the stream stops exactly there: with failAt 10000 and 8192-byte
    // requests, the second read returns 1808 and the third returns 0.
    const int64_t at = Position();
    if (at >= failAt_) return 0;
    return tBytes::Read(buffer, static_cast<int32_t>(std::min<int64_t>(count, failAt_ - at)));
  }

 private:
  int64_t failAt_;
};

// A target that takes only so many bytes.
class tFullStream : public tBytes {
 public:
  explicit tFullStream(int64_t room) : room_(room) {}
  int32_t Write(const void* buffer, int32_t count) override {
    // Takes at most the room left: with room 9000 and a 10000-byte source, the first 8192-byte
    // write goes through whole, and the 1808-byte write takes only 808.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, room_));
    room_ -= n;
    return tBytes::Write(buffer, n);
  }

 private:
  int64_t room_;
};

// Names in the folder, to see that no partial copy stays behind.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PathOf(dir))) {
    const std::u8string s = entry.path().filename().u8string();
    names.emplace_back(s.begin(), s.end());
  }
  // Sorted, so comparisons do not depend on the order of directory iteration.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// 8192 bytes is exactly one block: one call before the copy and one after the block, with no
// further call for the empty read that ends it.
TEST(FileCopy, ABlockSizedFileReportsProgressTwice) {
  const std::string dir = Scratch("copy8192");
  const std::string source = Join(dir, "src.bin"), target = Join(dir, "dst.bin");
  testsupport::WriteFile(PathOf(source), Pattern(8192));
  tDateTimeFields f;
  f.Year = 1999, f.Month = 12, f.Day = 31, f.Hour = 23, f.Minute = 59, f.Second = 58;
  // ASSERT, because the later date check on the target means nothing if the source date could not
  // be set.
  ASSERT_TRUE(FileSetDate(source, FieldsToDosDateTime(f)));
  Calls calls;
  EXPECT_EQ(CopyFileFromStart(source, target, Recorder(calls)), kCopyOK);
  EXPECT_EQ(calls, (Calls{{0, 8192}, {8192, 8192}}));
  EXPECT_EQ(testsupport::ReadFile(PathOf(target)), Pattern(8192));
  EXPECT_EQ(FileAge(target), FieldsToDosDateTime(f));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"dst.bin", "src.bin"}));
}

TEST(FileCopy, ProgressAfterEveryBlockAndFromAnOffset) {
  const std::string dir = Scratch("copyblocks");
  const std::string source = Join(dir, "src.bin"), target = Join(dir, "dst.bin");
  testsupport::WriteFile(PathOf(source), Pattern(20000));
  Calls calls;
  EXPECT_EQ(CopyFileWithProgress(0, source, target, Recorder(calls)), kCopyOK);
  // 20000 bytes = 8192 + 8192 + 3616, so three blocks give four calls, counting the one made
  // before the copy.
  EXPECT_EQ(calls, (Calls{{0, 20000}, {8192, 20000}, {16384, 20000}, {20000, 20000}}));

  testsupport::WriteFile(PathOf(source), Pattern(1000));
  calls.clear();
  // Starting at offset 100 of 1000 bytes makes the total 900, copied as a single block.
  EXPECT_EQ(CopyFileWithProgress(100, source, target, Recorder(calls)), kCopyOK);
  EXPECT_EQ(calls, (Calls{{0, 900}, {900, 900}}));
  const std::vector<uint8_t> all = Pattern(1000);
  EXPECT_EQ(testsupport::ReadFile(PathOf(target)),
            std::vector<uint8_t>(all.begin() + 100, all.end()));

  EXPECT_EQ(CopyFileWithProgress(5000, source, target, nullptr), kCopyOK);  // past the end
  // An offset past the end still succeeds and leaves an empty target.
  EXPECT_TRUE(testsupport::ReadFile(PathOf(target)).empty());
}

TEST(FileCopy, ResultCodesLeaveNoPartialTarget) {
  const std::string dir = Scratch("copycodes");
  const std::string source = Join(dir, "src.bin");
  testsupport::WriteFile(PathOf(source), Pattern(100));
  EXPECT_EQ(CopyFileFromStart(Join(dir, "none"), Join(dir, "dst"), nullptr), kCopySourceNotOpened);
  // The target's parent folder does not exist, so the copy cannot be created.
  EXPECT_EQ(CopyFileFromStart(source, Join(Join(dir, "no folder"), "dst"), nullptr),
            kCopyTargetNotCreated);
  // A folder in the way of the target: the copy is made, cannot take its place, and goes.
  CreateDirectoryPath(Join(dir, "dst"));
  EXPECT_EQ(CopyFileFromStart(source, Join(dir, "dst"), nullptr), kCopyTargetNotCreated);
  // The folder is left as it was, and Names shows that the copy made beside it was removed.
  EXPECT_TRUE(IsDirectory(Join(dir, "dst")));
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"dst", "src.bin"}));
}

TEST(FileCopy, AReadErrorInTheMiddleFailsAndKeepsTheOldTarget) {
  const std::string dir = Scratch("copyreaderror");
  const std::string target = Join(dir, "dst.bin");
  testsupport::WriteFile(PathOf(target), {'o', 'l', 'd'});
  // Reads give 8192 and then 1808 bytes, then 0, short of the 30000-byte length, which gives a
  // read error.
  tFailingStream source(Pattern(30000), 10000);
  Calls calls;
  // A dosTime of -1 means no date is set on the target.
  EXPECT_EQ(CopyStreamToFile(0, source, -1, target, Recorder(calls)), kCopyReadError);
  // Progress is still reported for the 1808-byte block that came before the failing read.
  EXPECT_EQ(calls.back(), (std::pair<int64_t, int64_t>{10000, 30000}));
  EXPECT_EQ(testsupport::ReadFile(PathOf(target)), (std::vector<uint8_t>{'o', 'l', 'd'}));
  // Only the old target remains: the copy written beside it is gone.
  EXPECT_EQ(Names(dir), std::vector<std::string>{"dst.bin"});

  // Without an earlier target, nothing is left at all.
  tFailingStream again(Pattern(30000), 8192);
  EXPECT_EQ(CopyStreamToFile(0, again, -1, Join(dir, "new.bin"), nullptr), kCopyReadError);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"dst.bin"});
}

TEST(FileCopy, StreamCopyCodes) {
  tBytes whole(Pattern(10000));
  tBytes out;
  EXPECT_EQ(CopyStreamWithProgress(0, whole, out, nullptr), kCopyOK);
  EXPECT_EQ(out.Data(), Pattern(10000));

  tBytes source(Pattern(10000));
  // Room 9000: the second block writes 808 of its 1808 bytes, which gives a short write.
  tFullStream full(9000);
  Calls calls;
  EXPECT_EQ(CopyStreamWithProgress(0, source, full, Recorder(calls)), kCopyShortWrite);
  EXPECT_EQ(calls, (Calls{{0, 10000}, {8192, 10000}}));  // no progress for the short block

  // Fails inside the second block (8192 bytes, then 808), after which the source gives nothing
  // more.
  tFailingStream failing(Pattern(10000), 9000);
  tBytes sink;
  EXPECT_EQ(CopyStreamWithProgress(0, failing, sink, nullptr), kCopyReadError);
}

TEST(FileCopy, StringsToAndFromFiles) {
  const std::string dir = Scratch("strings");
  const std::string file = Join(dir, "t.txt");
  // A file that does not exist loads as an empty string.
  EXPECT_EQ(LoadStringFromFile(file), "");
  EXPECT_TRUE(SaveStringToFile("", file));
  EXPECT_TRUE(Names(dir).empty());  // an empty text creates no file
  // Passing a length keeps the embedded NUL and the bytes after it, up to 20; building from the
  // pointer alone would stop at the NUL.
  const std::string text("line one\r\nzwei \xC3\xA9\0end", 20);
  EXPECT_TRUE(SaveStringToFile(text, file));
  EXPECT_EQ(LoadStringFromFile(file), text);
  EXPECT_TRUE(SaveStringToFile("", file));
  EXPECT_EQ(LoadStringFromFile(file), text);  // and leaves an existing one as it is
  EXPECT_TRUE(SaveStringToFile("short", file));
  // A shorter text replaces a longer one with no old tail left over.
  EXPECT_EQ(LoadStringFromFile(file), "short");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"t.txt"});
  // Saving fails when the folder does not exist.
  EXPECT_FALSE(SaveStringToFile("x", Join(Join(dir, "none"), "t.txt")));
}

TEST(FileCopy, StreamReadWholeOrNotAtAll) {
  const std::vector<uint8_t> bytes = Pattern(70000);  // more than one block
  tBytes whole(bytes);
  // Reading starts from position 5 and appends to what text already holds, so "x" stays at the
  // front.
  whole.Seek(5, soFromBeginning);
  std::string text = "x";
  EXPECT_TRUE(ReadWholeStream(whole, text));
  EXPECT_EQ(text, "x" + std::string(bytes.begin() + 5, bytes.end()));
  // The cuts fall at the very start, inside the data and at 65536 of the 70000 bytes; each must
  // make the whole read fail.
  for (int64_t cut : {0, 100, 65536}) {
    tFailingStream failing(bytes, cut);
    std::string part;
    EXPECT_FALSE(ReadWholeStream(failing, part)) << cut;
  }
}

// A read-only file is never replaced by a save or a copy (as on Windows): it keeps its bytes and
// its flag, nothing is left beside it, and the message names it as read-only.
TEST(FileCopy, ReadOnlyTargetsAreKept) {
  const std::string dir = Scratch("readonly_target");
  const std::string target = Join(dir, "kept.txt"), source = Join(dir, "new.txt");
  testsupport::WriteFile(PathOf(target), {'o', 'l', 'd'});
  testsupport::WriteFile(PathOf(source), Pattern(100));
  // ASSERT, because every case below depends on the flag being set.
  ASSERT_TRUE(Platform().SetItemAttributes(target, kReadOnlyAttribute));
  struct {
    const char* what;
    std::function<bool()> replace;
  } cases[] = {
      {"save", [&] { return SaveStringToFile("new text", target); }},
      {"copy", [&] { return CopyFileFromStart(source, target, nullptr) == kCopyOK; }},
      {"rename over", [&] { return Platform().ReplaceFile(source, target); }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.replace()) << c.what;
    EXPECT_EQ(testsupport::ReadFile(PathOf(target)), (std::vector<uint8_t>{'o', 'l', 'd'}))
        << c.what;
    EXPECT_TRUE(IsReadOnlyFile(target)) << c.what;
    // Exactly two entries, the target and the source, so no replacement copy is left in the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(PathOf(dir)), fs::directory_iterator()), 2)
        << c.what;
  }
  // For a read-only target the text names the file; for any other path the given fallback text is
  // returned unchanged.
  EXPECT_EQ(ReplaceFailureText(target, "other"), target + " is read-only: it was not replaced");
  EXPECT_EQ(ReplaceFailureText(source, "other"), "other");
  EXPECT_FALSE(IsReadOnlyFile(Join(dir, "none.txt")));
  // Writable again, it is replaced as any file.
  ASSERT_TRUE(Platform().SetItemAttributes(target, 0));
  EXPECT_TRUE(SaveStringToFile("new text", target));
  EXPECT_EQ(LoadStringFromFile(target), "new text");
}
