#include "viewers/zip/Unzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "viewers/zip/ZipTestKit.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// A path from a UTF-8 name: a plain string would be read in the ANSI code page on Windows.
fs::path Utf8Path(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

struct tRecorded {
  std::string name;
  int32_t value;
  int32_t code;
  uint32_t size, packed;
  int ratio;
  bool dir;
};

void Record(void* data, int32_t value, TZipEntryInfo* info) {
  static_cast<std::vector<tRecorded>*>(data)->push_back(
      {info->Name, value, info->RecordCode, info->Size, info->PackedSize, info->Ratio,
       info->IsDirectory != 0});
}

std::vector<tRecorded> List(const fs::path& archive, int32_t& result,
                            const std::string& mask = "*.*") {
  std::vector<tRecorded> seen;
  result = ZipProcess(archive.string(), mask, Record, &seen);
  return seen;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng() % static_cast<uint32_t>(alphabet));
  return v;
}

// A tree of files for Info-ZIP to pack: text, incompressible bytes, an empty file, a folder.
std::map<std::string, std::vector<uint8_t>> MakeTree(const fs::path& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i * 7 % 113) + " of the text\n";
  files["a.txt"] = std::vector<uint8_t>(text.begin(), text.end());
  files["sub/random.bin"] = RandomBytes(70000, 1);
  files["sub/deeper/low.bin"] = RandomBytes(100000, 2, 4);
  files["empty.dat"] = {};
  for (auto& [name, data] : files) {
    fs::create_directories((root / name).parent_path());
    WriteFile(root / name, data);
  }
  return files;
}

class UnzipTest : public testsupport::tPlainPlatformTest {
 protected:
  void SetUp() override {
    tPlainPlatformTest::SetUp();
    ZipReset();
    dir_ = testsupport::ScratchDir("unzip");
  }
  fs::path dir_;
};

TEST(ZipMask, Table) {
  struct {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "noext", true},      {"", "x", true},          {"*.TXT", "readme.txt", true},
      {"*.txt", "readme.doc", false}, {"?.txt", "a.txt", true}, {"?.txt", "ab.txt", false},
      {"?.txt", ".txt", false},    {"a*b", "ab", true},      {"a*b", "axxb", true},
      {"a*b", "axxbc", false},     {"*", "", true},          {"sub\\*", "SUB\\x.bin", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ZipMaskMatches(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST(ZipRatio, Table) {
  EXPECT_EQ(ZipRatio(0, 5), 0);
  EXPECT_EQ(ZipRatio(100, 25), 75);
  EXPECT_EQ(ZipRatio(3, 2), 34);  // 100 - 200 / 3 with integer division
  EXPECT_EQ(ZipRatio(100, 100), 0);
  EXPECT_EQ(ZipRatio(1, 3), -128);  // far larger than the original: clamped, never wrapped
  // Above 21,474,836 packed bytes both sizes are divided by 100 first.
  EXPECT_EQ(ZipRatio(4000000000u, 30000000u), 100 - 300000 * 100 / 40000000);
}

TEST_F(UnzipTest, InfoZipArchivesListAndExtract) {
  if (!testsupport::HaveTool("zip")) GTEST_SKIP() << "Info-ZIP zip missing";
  const fs::path src = dir_ / "src";
  const auto files = MakeTree(src);
  for (const char* level : {"-0", "-9", "-1"}) {
    const fs::path archive = dir_ / (std::string("t") + level + ".zip");
    ASSERT_EQ(testsupport::Run("cd " + src.string() + " && zip -q -r " + level + " " +
                               archive.string() + " . && echo 'a comment' | zip -q -z " +
                               archive.string()),
              0);
    int32_t count = 0;
    auto seen = List(archive, count);
    // Folders are entries too (sub/ and sub/deeper/).
    ASSERT_EQ(count, 6) << level;
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen.back().code, kZipRecRunEnd);
    EXPECT_EQ(seen.back().value, 6);
    int dirs = 0;
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
      dirs += seen[i].dir;
      if (!seen[i].dir) {
        std::string unixName = seen[i].name;
        std::replace(unixName.begin(), unixName.end(), '\\', '/');
        ASSERT_TRUE(files.count(unixName)) << unixName;
        EXPECT_EQ(seen[i].size, files.at(unixName).size());
      }
    }
    EXPECT_EQ(dirs, 2);

    const fs::path out = dir_ / (std::string("out") + level);
    fs::create_directories(out);
    std::vector<tRecorded> events;
    EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events),
              6);
    for (const auto& [name, data] : files) EXPECT_EQ(ReadFile(out / name), data) << name << level;
    EXPECT_EQ(events.front().code, kZipRecRunStart);
    EXPECT_EQ(events.back().code, kZipRecRunEnd);
    EXPECT_EQ(events.back().value, kZipRecRunEnd);
    // No temporary names are left beside the files.
    int leftovers = 0;
    for (auto& p : fs::recursive_directory_iterator(out)) leftovers += p.path().extension() == ".part";
    EXPECT_EQ(leftovers, 0);
  }
}

TEST_F(UnzipTest, OneEntryByIndexWithJunkPaths) {
  if (!testsupport::HaveTool("zip")) GTEST_SKIP();
  const fs::path src = dir_ / "src";
  const auto files = MakeTree(src);
  const fs::path archive = dir_ / "t.zip";
  ASSERT_EQ(testsupport::Run("cd " + src.string() + " && zip -q -r " + archive.string() + " ."), 0);
  // Index counts files only, in directory order: find the index of the deep one.
  int32_t count = 0;
  auto seen = List(archive, count);
  int index = -1, wanted = -1;
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    if (seen[i].dir) continue;
    ++index;
    if (seen[i].name == "sub\\deeper\\low.bin") wanted = index;
  }
  ASSERT_GE(wanted, 0);
  EXPECT_FALSE(ZipSetJunkPaths(true));
  const fs::path out = dir_ / "view";
  fs::create_directories(out);
  EXPECT_EQ(ZipExtractEntry(archive.string(), out.string(), wanted, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(ZipSetJunkPaths(false));
  EXPECT_EQ(ReadFile(out / "low.bin"), files.at("sub/deeper/low.bin"));
  EXPECT_FALSE(fs::exists(out / "sub"));
}

TEST_F(UnzipTest, OldMethodsFromPkzip) {
  const fs::path archive = testsupport::TestData("zip/many_formats.zip");
  ASSERT_TRUE(fs::exists(archive));
  int32_t count = 0;
  auto seen = List(archive, count);
  ASSERT_EQ(count, 14);
  std::vector<uint8_t> reference;
  int index = 0;
  for (size_t i = 0; i + 1 < seen.size(); ++i, ++index) {
    const fs::path out = dir_ / ("m" + std::to_string(index));
    fs::create_directories(out);
    std::vector<tRecorded> events;
    const int32_t r = ZipExtractEntry(archive.string(), out.string(), index, nullptr, nullptr, Record, &events);
    const std::string& name = seen[i].name;
    // Stored, shrunk, imploded (PKZIP 1.01 and 1.10) and deflated entries decode; the rest are
    // methods this reader does not have.
    const bool ours = name.find("$00") == 0 || name.find("$05") == 0 || name.find("$06") == 0 ||
                      name.find("$07") == 0 || name.find("$11") == 0 || name.find("$12") == 0 ||
                      name.find("$13") == 0;
    if (ours) {
      EXPECT_EQ(r, 1) << name;
      auto data = ReadFile(out / name);
      if (reference.empty()) reference = data;
      EXPECT_EQ(data.size(), 81682u) << name;
      EXPECT_EQ(data, reference) << name;
    } else {
      EXPECT_EQ(r, 0) << name;
      bool reported = false;
      for (auto& e : events) reported |= e.code == kZipRecFailed && e.value == kZipUnsupported;
      EXPECT_TRUE(reported) << name;
      EXPECT_FALSE(fs::exists(out / name)) << name;
    }
  }
}

TEST_F(UnzipTest, DataDescriptorsAndOtherWriters) {
  // Go's test archives: descriptors with and without signature, trailing junk, a prefix.
  struct {
    const char* file;
    int32_t extracted;
  } cases[] = {{"dd.zip", 1},         {"go-with-datadesc-sig.zip", 2}, {"test-trailing-junk.zip", 2},
               {"winxp.zip", 4},      {"crc32-not-streamed.zip", 2},   {"test-prefix.zip", kZipNotZip}};
  for (const auto& c : cases) {
    const fs::path archive = testsupport::TestData(std::string("zip/") + c.file);
    ASSERT_TRUE(fs::exists(archive)) << archive;
    const fs::path out = dir_ / c.file;
    fs::create_directories(out);
    std::vector<tRecorded> events;
    EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events),
              c.extracted)
        << c.file;
    if (c.extracted > 0 && testsupport::HaveTool("unzip")) {
      const fs::path ref = dir_ / (std::string("ref_") + c.file);
      testsupport::Run("unzip -qq -o " + archive.string() + " -d " + ref.string() + " 2>/dev/null");
      for (auto& p : fs::recursive_directory_iterator(ref)) {
        if (!p.is_regular_file()) continue;
        EXPECT_EQ(ReadFile(out / fs::relative(p.path(), ref)), ReadFile(p.path())) << p.path();
      }
    }
  }
}

// Raw deflate (no zlib header), as zip stores method 8.
std::string DeflateRaw(const std::string& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A deflate stream of exactly packedSize bytes: random bytes in a stored block, then some
// text in a final block of fixed codes (8 bits a letter), which ends inside its last byte.
tRawEntry DeflatedOfSize(uint32_t packedSize) {
  std::string text;
  for (int i = 0; text.size() < 200; ++i) text += "entry text " + std::to_string(i % 37) + "\n";
  const uint32_t n = packedSize - static_cast<uint32_t>(text.size()) - 7;
  const auto noise = RandomBytes(n, packedSize);
  std::string packed = {0, static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(~n),
                        static_cast<char>(~n >> 8)};
  packed.append(noise.begin(), noise.end());
  uint32_t acc = 0;
  int bits = 0;
  auto put = [&](uint32_t bit) {
    acc |= bit << bits;
    if (++bits == 8) {
      packed += static_cast<char>(acc);
      acc = 0;
      bits = 0;
    }
  };
  auto code = [&](uint32_t c, int length) {  // first bit first
    for (int b = length - 1; b >= 0; --b) put((c >> b) & 1u);
  };
  put(1);  // the final block
  put(1);  // of fixed codes (type 1, low bit first)
  put(0);
  for (const unsigned char ch : text) code(0x30 + ch, 8);
  code(0, 7);  // end of block
  if (bits) packed += static_cast<char>(acc);
  return {"d.bin", std::string(noise.begin(), noise.end()) + text, packed, 8};
}

// Entries whose CRC and sizes follow the data, with compressed sizes at and around the edges
// of the blocks the reader reads (4096 bytes), stored and deflated, with and without the
// descriptor's signature: every one extracts, as Info-ZIP extracts it.
TEST_F(UnzipTest, DescriptorAtEveryBlockEdge) {
  std::map<std::string, std::string> expected;  // archive name -> the entry's data
  for (uint32_t edge : {4096u, 8192u}) {
    for (uint32_t packedSize = edge - 9; packedSize <= edge + 2; ++packedSize) {
      for (uint16_t method : {0, 8}) {
        tRawEntry e;
        if (method == 0) {
          const auto bytes = RandomBytes(packedSize, packedSize);
          e = {"s.bin", std::string(bytes.begin(), bytes.end()), std::string(bytes.begin(), bytes.end()), 0};
        } else {
          e = DeflatedOfSize(packedSize);
        }
        ASSERT_EQ(e.packed.size(), packedSize);
        for (int descriptor : {1, 2}) {
          e.descriptor = descriptor;
          const std::string label = "dd_" + std::to_string(packedSize) + "_" + std::to_string(method) + "_" +
                                    std::to_string(descriptor);
          const fs::path archive = dir_ / (label + ".zip");
          WriteFile(archive, MakeZip({e, {"after.txt", "next", "next"}}));
          const fs::path out = dir_ / label;
          EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr), 2)
              << label;
          EXPECT_EQ(ReadFile(out / e.name), std::vector<uint8_t>(e.data.begin(), e.data.end())) << label;
          expected[label] = e.data;
        }
      }
    }
  }
  if (!testsupport::HaveTool("unzip")) return;
  // Info-ZIP extracts the same archives (in one shell: starting a process from here is slow).
  ASSERT_EQ(testsupport::Run("cd " + dir_.string() +
                             " && for f in dd_*.zip; do unzip -qq -o $f -d ${f%.zip}.ref || exit 1; done"),
            0);
  for (const auto& [label, data] : expected) {
    const fs::path ref = dir_ / (label + ".ref");
    const fs::path file = fs::exists(ref / "s.bin") ? ref / "s.bin" : ref / "d.bin";
    EXPECT_EQ(ReadFile(file), std::vector<uint8_t>(data.begin(), data.end())) << label;
  }
}

// An entry whose local header holds 0xFFFFFFFF for its sizes and the real ones in its zip64
// extra field, between two plain entries: all three extract, as Info-ZIP extracts them.
TEST_F(UnzipTest, Zip64LocalSizesExtractEveryEntry) {
  std::string first, last;
  for (int i = 0; i < 20; ++i) first += "first entry " + std::to_string(i) + "\n";
  for (int i = 0; i < 9; ++i) last += "last entry " + std::to_string(i) + "\n";
  const auto noise = RandomBytes(10240, 11, 16);
  const std::string big(noise.begin(), noise.end());
  for (const uint16_t method : {uint16_t{0}, uint16_t{8}}) {
    SCOPED_TRACE(method);
    tRawEntry middle{"big.bin", big, method == 0 ? big : DeflateRaw(big), method};
    middle.zip64Local = true;
    const std::vector<tRawEntry> entries = {{"first.txt", first, DeflateRaw(first), 8}, middle,
                                            {"last.txt", last, last, 0}};
    const std::string label = "z64_" + std::to_string(method);
    const fs::path archive = dir_ / (label + ".zip");
    WriteFile(archive, MakeZip(entries));
    const fs::path out = dir_ / label;
    std::vector<tRecorded> events;
    EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events), 3);
    for (const auto& e : events) EXPECT_NE(e.code, kZipRecFailed) << e.name << " " << e.value;
    for (const auto& e : entries)
      EXPECT_EQ(ReadFile(out / e.name), std::vector<uint8_t>(e.data.begin(), e.data.end())) << e.name;
    if (!testsupport::HaveTool("unzip")) continue;
    const fs::path theirs = dir_ / (label + ".ref");
    ASSERT_EQ(testsupport::Run("unzip -qq -o " + archive.string() + " -d " + theirs.string()), 0);
    for (const auto& e : entries) EXPECT_EQ(ReadFile(out / e.name), ReadFile(theirs / e.name)) << e.name;
  }
}

// An entry whose data is said to run past the end of the archive (over the directory too) is
// an archive that ends early: a read error that ends the run, not an overlap.
TEST_F(UnzipTest, DataPastTheEndIsAReadError) {
  for (const uint16_t method : {uint16_t{0}, uint16_t{8}}) {
    SCOPED_TRACE(method);
    const std::string text(3000, 'q');
    auto zip = MakeZip({{"first.txt", "first", "first"}, {"cut.bin", text, method == 0 ? text : DeflateRaw(text), method}});
    // cut.bin's compressed size, in its local header and its directory record: 1 MB.
    const size_t local = 30 + 9 + 5;
    const size_t dirOffset = zip[zip.size() - 6] | zip[zip.size() - 5] << 8 | zip[zip.size() - 4] << 16 |
                             static_cast<size_t>(zip[zip.size() - 3]) << 24;
    const size_t record = dirOffset + 46 + 9;
    ASSERT_EQ(zip[local], 0x50);
    ASSERT_EQ(zip[record], 0x50);
    for (const size_t at : {local + 18, record + 20}) {
      zip[at] = 0;
      zip[at + 1] = 0;
      zip[at + 2] = 0x10;
      zip[at + 3] = 0;
    }
    const fs::path archive = dir_ / "past.zip";
    WriteFile(archive, zip);
    const fs::path out = dir_ / ("past" + std::to_string(method));
    std::vector<tRecorded> events;
    EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events),
              kZipReadError);
    EXPECT_EQ(events.back().code, kZipReadError);
    EXPECT_EQ(events.back().value, kZipFatalValue);
    EXPECT_TRUE(fs::exists(out / "first.txt"));
    EXPECT_FALSE(fs::exists(out / "cut.bin"));
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
  }
}

// Names longer than 259 bytes are cut between characters, whether they were UTF-8 already
// (flagged, or from a Unix program) or converted from code page 437.
TEST_F(UnzipTest, LongNamesAreCutBetweenCharacters) {
  std::string e150, e129;
  for (int i = 0; i < 150; ++i) e150 += "\xC3\xA9";
  for (int i = 0; i < 129; ++i) e129 += "\xC3\xA9";
  tRawEntry flagged{e150, "a", "a"};
  flagged.flags = 0x800;
  tRawEntry unixMade{e150, "b", "b"};
  unixMade.host = 3;
  tRawEntry dos{std::string(300, '\x82'), "c", "c"};
  const fs::path archive = dir_ / "long.zip";
  WriteFile(archive, MakeZip({flagged, unixMade, dos}));
  int32_t count = 0;
  const auto seen = List(archive, count);
  ASSERT_EQ(count, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)].name, e129) << i;
}

TEST_F(UnzipTest, EncryptedEntryEndsTheRun) {
  if (!testsupport::HaveTool("zip")) GTEST_SKIP();
  const fs::path src = dir_ / "src";
  fs::create_directories(src);
  WriteFile(src / "1.txt", {'o', 'n', 'e'});
  WriteFile(src / "2.txt", {'t', 'w', 'o'});
  WriteFile(src / "3.txt", {'3'});
  const fs::path archive = dir_ / "e.zip";
  ASSERT_EQ(testsupport::Run("cd " + src.string() + " && zip -q " + archive.string() +
                             " 1.txt && zip -q -P secret " + archive.string() +
                             " 2.txt && zip -q " + archive.string() + " 3.txt"),
            0);
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  std::vector<tRecorded> events;
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events), 1);
  bool reported = false;
  for (auto& e : events) reported |= e.code == kZipRecFailed && e.value == kZipEncrypted;
  EXPECT_TRUE(reported);
  EXPECT_TRUE(fs::exists(out / "1.txt"));
  EXPECT_FALSE(fs::exists(out / "2.txt"));
  EXPECT_FALSE(fs::exists(out / "3.txt"));
}

std::vector<uint8_t> StoredZip(const std::vector<std::pair<std::string, std::string>>& entries,
                               uint32_t crcOverride = 0) {
  std::vector<tRawEntry> raw;
  for (auto& [name, data] : entries) raw.push_back({name, data, data});
  return MakeZip(raw, crcOverride);
}

// An imploding encoder of the simplest kind, for all four kinds of implode stream: trees of
// equal code lengths (8 bits for literals, 6 for lengths and distances), literals, and matches
// wherever the text repeats itself at a fixed distance.
class tBitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      acc_ |= ((value >> i) & 1u) << n_;
      if (++n_ == 8) {
        out.push_back(static_cast<char>(acc_));
        acc_ = 0;
        n_ = 0;
      }
    }
  }
  // A tree code: the canonical code, reversed and inverted, as the format reads it.
  void Code(uint32_t symbol, int length) {
    uint32_t reversed = 0;
    for (int b = 0; b < length; ++b) reversed |= ((symbol >> b) & 1u) << (length - 1 - b);
    Put(reversed ^ ((1u << length) - 1), length);
  }
  std::string Finish() {
    if (n_) out.push_back(static_cast<char>(acc_));
    return out;
  }
  std::string out;

 private:
  uint32_t acc_ = 0;
  int n_ = 0;
};

std::string Implode(const std::string& data, bool bigWindow, bool literalTree, uint32_t period) {
  tBitWriter w;
  auto tree = [&](int count, int length) {  // equal lengths: runs of 16
    w.out.push_back(static_cast<char>(count / 16 - 1));
    for (int i = 0; i < count / 16; ++i) w.out.push_back(static_cast<char>(0xF0 | (length - 1)));
  };
  if (literalTree) tree(256, 8);
  tree(64, 6);
  tree(64, 6);
  const int lowBits = bigWindow ? 7 : 6;
  const uint32_t minMatch = literalTree ? 3 : 2;
  size_t i = 0;
  while (i < data.size()) {
    size_t run = 0;
    if (i >= period)
      while (i + run < data.size() && data[i + run] == data[i + run - period] && run < minMatch + 63 + 255)
        ++run;
    if (run >= minMatch) {
      w.Put(0, 1);
      const uint32_t d = period - 1;
      w.Put(d & ((1u << lowBits) - 1), lowBits);
      w.Code(d >> lowBits, 6);
      const uint32_t l = static_cast<uint32_t>(run) - minMatch;
      w.Code(l < 63 ? l : 63, 6);
      if (l >= 63) w.Put(l - 63, 8);
      i += run;
    } else {
      w.Put(1, 1);
      if (literalTree)
        w.Code(static_cast<uint8_t>(data[i]), 8);
      else
        w.Put(static_cast<uint8_t>(data[i]), 8);
      ++i;
    }
  }
  return w.Finish();
}

TEST_F(UnzipTest, NamesThatLeaveTheFolderAreRefused) {
  for (const char* evil : {"../evil.txt", "a/../../evil.txt", "/evil.txt", "\\evil.txt", "C:evil.txt",
                           "..\\evil.txt"}) {
    const fs::path archive = dir_ / "slip.zip";
    WriteFile(archive, StoredZip({{evil, "gotcha"}, {"fine.txt", "ok"}}));
    const fs::path out = dir_ / "in" / "deep";
    fs::create_directories(out);
    std::vector<tRecorded> events;
    EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events), 0)
        << evil;
    bool refused = false;
    for (auto& e : events) refused |= e.code == kZipRecFailed && e.value == kZipRefusedName;
    EXPECT_TRUE(refused) << evil;
    EXPECT_FALSE(fs::exists(dir_ / "in" / "evil.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "evil.txt"));
    EXPECT_FALSE(fs::exists("/evil.txt"));
  }
}

// An entry opened for viewing goes into the file its viewer chose, with the folders on the way
// made, whatever its own name holds; nothing is written anywhere else.
TEST_F(UnzipTest, OneEntryIntoAChosenFile) {
  const fs::path archive = dir_ / "hostile.zip";
  WriteFile(archive, StoredZip({{"fine.txt", "ok"}, {"../../evil.txt", "evil"}, {"C:/boot.ini", "boot"}}));
  const fs::path view = dir_ / "view";
  for (int index : {1, 2}) {
    const fs::path target = view / "hostile.zip" / "deep" / ("copy" + std::to_string(index) + ".txt");
    std::vector<tRecorded> events;
    EXPECT_EQ(ZipExtractEntryAs(archive.string(), target.string(), index, Record, &events), 1) << index;
    const std::string want = index == 1 ? "evil" : "boot";
    EXPECT_EQ(ReadFile(target), std::vector<uint8_t>(want.begin(), want.end())) << index;
  }
  int files = 0;
  for (auto& p : fs::recursive_directory_iterator(dir_)) files += p.is_regular_file();
  EXPECT_EQ(files, 3);  // the archive and the two copies
  EXPECT_EQ(ZipExtractEntryAs(archive.string(), (view / "x").string(), -1, nullptr, nullptr), kZipBadArguments);
}

// Names of devices (with any extension, trailing dots or blanks, in any part of the path)
// are refused, by Extract all and by opening one entry: Windows would write into the device,
// and every numbered name of a device seems to exist.
TEST_F(UnzipTest, DeviceNamesAreRefused) {
  for (const char* device : {"aux.txt", "LPT1.txt", "nul.x", "con.txt", "CON", "prn . ", "Com3.tar.gz",
                             "sub/aux/x.txt", "clock$"}) {
    const fs::path archive = dir_ / "dev.zip";
    WriteFile(archive, StoredZip({{"fine.txt", "ok"}, {device, "device"}}));
    const fs::path out = dir_ / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<tRecorded> events;
    EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events), 1)
        << device;
    bool refused = false;
    for (auto& e : events) refused |= e.code == kZipRecFailed && e.value == kZipRefusedName;
    EXPECT_TRUE(refused) << device;
    // Opened for viewing, only the name's last part is used: a device folder does not matter.
    const int inFolder = std::strchr(device, '/') ? 1 : 0;
    ZipSetJunkPaths(true);
    EXPECT_EQ(ZipExtractEntry(archive.string(), out.string(), 1, nullptr, nullptr, nullptr, nullptr), inFolder)
        << device;
    ZipSetJunkPaths(false);
    int files = 0;
    for (auto& p : fs::recursive_directory_iterator(out)) files += p.is_regular_file();
    EXPECT_EQ(files, 1 + inFolder) << device;
  }
  // Look-alikes are ordinary names.
  WriteFile(dir_ / "ok.zip", StoredZip({{"console.txt", "a"}, {"com10.txt", "b"}, {"auxiliary/nul_x", "c"}}));
  EXPECT_EQ(ZipExtractAll((dir_ / "ok.zip").string(), (dir_ / "ok").string(), "*.*", nullptr, nullptr, nullptr,
                          nullptr),
            3);
}

// Windows refuses to rename over a read-only file; a rename that fails for good leaves the old
// file with its attributes.
TEST_F(UnzipTest, FailedRenameKeepsTheOldFilesAttributes) {
  struct tWindowsRenames : tPlainPlatform {
    bool failAll = false;
    bool ReplaceFile(const std::string& from, const std::string& to) override {
      const uint32_t a = ItemAttributes(to);
      if (failAll || (a != kNoFileAttributes && (a & 1))) return false;
      return tPlainPlatform::ReplaceFile(from, to);
    }
  } platform;
  SetPlatform(&platform);
  const fs::path archive = dir_ / "ro.zip";
  WriteFile(archive, MakeZip({{"ro.txt", "new", "new", 0, 0, 0x21}}));
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  auto readOnly = [&] { return (Platform().ItemAttributes((out / "ro.txt").string()) & 1) != 0; };
  WriteFile(out / "ro.txt", {'o', 'l', 'd'});
  Platform().SetItemAttributes((out / "ro.txt").string(), 1);
  platform.failAll = true;
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(readOnly());
  EXPECT_EQ(ReadFile(out / "ro.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);  // no .part left
  platform.failAll = false;  // only the read-only file is in the way now
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ReadFile(out / "ro.txt"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_TRUE(readOnly());  // the entry's own attribute
  SetPlatform(&plain_);
}

// An honest archive of many small deflated entries that together would fill the disk:
// extraction stops, naming the entry that does not fit, before the space runs out.
TEST_F(UnzipTest, ManyEntriesStopBeforeTheDiskIsFull) {
  const fs::path out = dir_ / "out";
  struct tSmallDisk : tPlainPlatform {
    fs::path folder;
    uint64_t capacity = 0;
    int asked = 0;
    bool DiskFreeBytes(const std::string&, uint64_t& freeBytes, uint64_t& totalBytes) override {
      ++asked;
      uint64_t used = 0;
      for (auto& p : fs::recursive_directory_iterator(folder))
        if (p.is_regular_file()) used += p.file_size();
      freeBytes = used < capacity ? capacity - used : 0;
      totalBytes = capacity;
      return true;
    }
  } disk;
  disk.folder = out;
  disk.capacity = 5u << 20;
  SetPlatform(&disk);
  // 40 entries of one deflated megabyte of zeros each, every one with data of its own.
  const std::string zeros(1 << 20, '\0');
  const std::string packed = DeflateRaw(zeros);
  std::vector<tRawEntry> entries;
  for (int i = 0; i < 40; ++i) entries.push_back({"f" + std::to_string(i) + ".bin", zeros, packed, 8});
  const auto zip = MakeZip(entries);
  const fs::path archive = dir_ / "many.zip";
  WriteFile(archive, zip);
  ASSERT_LT(zip.size(), 100000u);
  fs::create_directories(out);
  std::vector<tRecorded> events;
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events), 5);
  bool full = false;
  for (auto& e : events) full |= e.code == kZipRecFailed && e.value == kZipDiskFull && e.name.find("f5.bin") != std::string::npos;
  EXPECT_TRUE(full);
  EXPECT_LE(disk.asked, 3);  // not once per entry
  uint64_t used = 0;
  for (auto& p : fs::recursive_directory_iterator(out)) used += p.file_size();
  EXPECT_EQ(used, 5u << 20);
  SetPlatform(&plain_);
}

// A small archive whose directory entries all point at one block of data (a zip bomb), or
// whose entry lies inside another's data: the first entry over data already used is refused
// before anything of it is written, as Info-ZIP refuses it, and the run ends there.
TEST_F(UnzipTest, OverlappingEntriesAreRefused) {
  const auto dirOffsetOf = [](const std::vector<uint8_t>& zip) {
    const size_t e = zip.size() - 22;
    return static_cast<size_t>(zip[e + 16] | zip[e + 17] << 8 | zip[e + 18] << 16) |
           static_cast<size_t>(zip[e + 19]) << 24;
  };
  // The entries before the directory, then the directory records and the end record.
  const auto assemble = [](std::vector<uint8_t> zip, const std::vector<std::vector<uint8_t>>& records) {
    const uint32_t at = static_cast<uint32_t>(zip.size());
    uint32_t size = 0;
    for (const auto& r : records) {
      zip.insert(zip.end(), r.begin(), r.end());
      size += static_cast<uint32_t>(r.size());
    }
    const uint16_t n = static_cast<uint16_t>(records.size());
    const uint8_t end[22] = {0x50, 0x4B, 5, 6, 0, 0, 0, 0, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                             static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                             static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                             static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24),
                             static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8),
                             static_cast<uint8_t>(at >> 16), static_cast<uint8_t>(at >> 24), 0, 0};
    zip.insert(zip.end(), end, end + 22);
    return zip;
  };
  // Forty directory records that all point at one deflated megabyte of zeros.
  const std::string zeros(1 << 20, '\0');
  const auto one = MakeZip({{"z0.bin", zeros, DeflateRaw(zeros), 8}});
  const size_t oneDir = dirOffsetOf(one);
  std::vector<std::vector<uint8_t>> copies;
  for (int i = 0; i < 40; ++i) {
    std::vector<uint8_t> copy(one.begin() + static_cast<long>(oneDir), one.end() - 22);
    copy[46] = static_cast<uint8_t>('a' + i % 26);
    copy[47] = static_cast<uint8_t>('0' + i / 26);
    copies.push_back(copy);
  }
  const auto bomb = assemble({one.begin(), one.begin() + static_cast<long>(oneDir)}, copies);
  ASSERT_LT(bomb.size(), 10000u);
  // An entry whose stored data is a whole second entry, local header and all, which the
  // directory names too.
  const auto innerZip = MakeZip({{"inner.txt", "inside", "inside"}});
  const std::string innerLocal(innerZip.begin(), innerZip.begin() + 30 + 9 + 6);
  const auto outerZip = MakeZip({{"outer.bin", innerLocal, innerLocal}});
  const size_t outerDir = dirOffsetOf(outerZip);
  std::vector<uint8_t> innerRecord(innerZip.begin() + static_cast<long>(dirOffsetOf(innerZip)), innerZip.end() - 22);
  innerRecord[42] = 30 + 9;  // where outer.bin's data starts
  const auto nested = assemble({outerZip.begin(), outerZip.begin() + static_cast<long>(outerDir)},
                               {{outerZip.begin() + static_cast<long>(outerDir), outerZip.end() - 22}, innerRecord});
  const struct {
    const char* name;
    std::vector<uint8_t> zip;
    std::vector<std::string> extracted;
  } cases[] = {{"bomb", bomb, {"a0.bin"}}, {"nested", nested, {"outer.bin"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path archive = dir_ / (std::string(c.name) + ".zip");
    WriteFile(archive, c.zip);
    const fs::path out = dir_ / c.name;
    fs::create_directories(out);
    std::vector<tRecorded> events;
    EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events), 1);
    int refused = 0;
    for (auto& e : events) refused += e.code == kZipRecFailed && e.value == kZipOverlapped;
    EXPECT_EQ(refused, 1);
    std::vector<std::string> files;
    for (auto& p : fs::directory_iterator(out)) files.push_back(p.path().filename().string());
    EXPECT_EQ(files, c.extracted);  // nothing of the refused entry, not even a part
    if (!testsupport::HaveTool("unzip")) continue;
    // Info-ZIP 6 refuses the same entry ("overlapped components") and keeps the same files.
    const fs::path theirs = dir_ / (std::string(c.name) + "-infozip");
    fs::create_directories(theirs);
    std::vector<uint8_t> said;
    EXPECT_NE(testsupport::Run("cd " + theirs.string() + " && unzip -o " + archive.string() + " 2>&1", &said), 0);
    EXPECT_NE(std::string(said.begin(), said.end()).find("overlapped components"), std::string::npos);
    std::vector<std::string> theirFiles;
    for (auto& p : fs::directory_iterator(theirs)) theirFiles.push_back(p.path().filename().string());
    EXPECT_EQ(theirFiles, files);
  }
}

// Names without flag bit 11 are in code page 437, as DOS and Windows programs write them and
// Info-ZIP reads them; flagged names are UTF-8, and a Unix program's UTF-8 bytes stay as they are.
// A name that was not UTF-8 never stops the run.
TEST_F(UnzipTest, NamesInTheirCodePages) {
  tRawEntry dos{"caf\x82.txt", "cafe", "cafe"};
  tRawEntry ok{"ok.txt", "ok", "ok"};
  tRawEntry flagged{"na\xC3\xAFve.txt", "naive", "naive"};
  flagged.flags = 0x800;
  tRawEntry unixMade{"d\xC3\xAD" "a.txt", "dia", "dia"};
  unixMade.host = 3;
  tRawEntry box{"\xC9\xCD\xBB.txt", "box", "box"};  // box drawing, as DOS shows it
  const fs::path archive = dir_ / "names.zip";
  WriteFile(archive, MakeZip({dos, ok, flagged, unixMade, box}));
  int32_t count = 0;
  const auto seen = List(archive, count);
  ASSERT_EQ(count, 5);
  const std::vector<std::string> want = {"caf\xC3\xA9.txt", "ok.txt", "na\xC3\xAFve.txt", "d\xC3\xAD" "a.txt",
                                         "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.txt"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)].name, want[static_cast<size_t>(i)]);
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr), 5);
  EXPECT_EQ(ReadFile(out / Utf8Path(want[0])).size(), 4u);
  EXPECT_EQ(ReadFile(out / "ok.txt").size(), 2u);
  EXPECT_EQ(ReadFile(out / Utf8Path(want[4])).size(), 3u);
  if (!testsupport::HaveTool("unzip")) return;
  // Info-ZIP turns the DOS names into Latin-1: the same characters.
  const fs::path dosOnly = dir_ / "dos.zip";
  WriteFile(dosOnly, MakeZip({dos, ok}));
  std::vector<uint8_t> listed;
  ASSERT_EQ(testsupport::Run("unzip -Z1 " + dosOnly.string(), &listed), 0);
  std::string utf8;
  for (const uint8_t b : listed) {
    if (b < 0x80) {
      utf8 += static_cast<char>(b);
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  EXPECT_EQ(utf8, want[0] + "\n" + want[1] + "\n");
}

// The directory claims a small entry whose local header (which bounds what is written) holds
// megabytes: the room is asked for the larger, and nothing is written past the free space.
TEST_F(UnzipTest, UnderstatedDirectorySizeStopsBeforeTheDiskIsFull) {
  const fs::path out = dir_ / "out";
  struct tSmallDisk : tPlainPlatform {
    uint64_t capacity = 0;
    bool DiskFreeBytes(const std::string&, uint64_t& freeBytes, uint64_t& totalBytes) override {
      freeBytes = totalBytes = capacity;
      return true;
    }
  } disk;
  disk.capacity = 2u << 20;
  SetPlatform(&disk);
  const std::string zeros(3u << 20, '\0');
  for (const uint16_t method : {uint16_t{0}, uint16_t{8}}) {
    SCOPED_TRACE(method);
    auto zip = MakeZip({{"big.bin", zeros, method == 0 ? zeros : DeflateRaw(zeros), method}});
    const size_t dirOffset = zip[zip.size() - 6] | zip[zip.size() - 5] << 8 |
                             zip[zip.size() - 4] << 16 | static_cast<size_t>(zip[zip.size() - 3]) << 24;
    ASSERT_EQ(zip[dirOffset], 0x50);
    for (int k = 0; k < 4; ++k) zip[dirOffset + 24 + k] = k == 0 ? 100 : 0;  // "100 bytes"
    const fs::path archive = dir_ / "understated.zip";
    WriteFile(archive, zip);
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<tRecorded> events;
    EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events), 0);
    bool full = false;
    for (auto& e : events) full |= e.code == kZipRecFailed && e.value == kZipDiskFull;
    EXPECT_TRUE(full);
    EXPECT_TRUE(fs::is_empty(out));  // neither the file nor a part of it
  }
  SetPlatform(&plain_);
}

TEST_F(UnzipTest, BadCrcKeepsTheOldFile) {
  const fs::path archive = dir_ / "crc.zip";
  WriteFile(archive, StoredZip({{"f.txt", "new contents"}}, 0x12345678));
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  WriteFile(out / "f.txt", {'o', 'l', 'd'});
  std::vector<tRecorded> events;
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events), 0);
  bool crc = false;
  for (auto& e : events) crc |= e.code == kZipRecFailed && e.value == kZipCrcError;
  EXPECT_TRUE(crc);
  EXPECT_EQ(ReadFile(out / "f.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

// The DOS attribute byte of entries made on MS-DOS goes onto the extracted file; entries made
// elsewhere get none. A read-only file in the way is replaced, but only by a sound entry.
TEST_F(UnzipTest, DosAttributesReachTheFiles) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP();
  const fs::path archive = dir_ / "attr.zip";
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
      "for name, system, attr in (('ro.txt', 0, 0x21), ('plain.txt', 0, 0x20), ('unix.txt', 3, 0x01)):\n"
      "    i = zipfile.ZipInfo(name, (2020, 5, 6, 7, 8, 10))\n"
      "    i.create_system = system\n"
      "    i.external_attr = attr | (0o444 << 16 if system == 3 else 0)\n"
      "    z.writestr(i, name * 3)\n"
      "z.close()\n";
  WriteFile(dir_ / "make.py", std::vector<uint8_t>(script.begin(), script.end()));
  ASSERT_EQ(testsupport::Run("python3 " + (dir_ / "make.py").string() + " " + archive.string()), 0);
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  auto readOnly = [&](const char* name) { return (Platform().ItemAttributes((out / name).string()) & 1) != 0; };
  for (int round = 0; round < 2; ++round) {  // the second run replaces the read-only file
    EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr), 3);
    EXPECT_TRUE(readOnly("ro.txt")) << round;
    EXPECT_FALSE(readOnly("plain.txt")) << round;
    EXPECT_FALSE(readOnly("unix.txt")) << round;
  }
  // A broken entry leaves the read-only file as it was, attributes and all.
  const fs::path bad = dir_ / "bad.zip";
  WriteFile(bad, MakeZip({{"ro.txt", "other", "other", 0, 0, 0x20}}, 0x12345678));
  EXPECT_EQ(ZipExtractAll(bad.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(readOnly("ro.txt"));
  const std::string kept = "ro.txtro.txtro.txt";
  EXPECT_EQ(ReadFile(out / "ro.txt"), std::vector<uint8_t>(kept.begin(), kept.end()));
  // Info-ZIP sees what the entries carry.
  std::vector<uint8_t> listing;
  testsupport::Run("zipinfo " + archive.string(), &listing);
  const std::string text(listing.begin(), listing.end());
  EXPECT_NE(text.find("-r--a--"), std::string::npos) << text;
}

TEST_F(UnzipTest, OverwriteQuestion) {
  const fs::path archive = dir_ / "q.zip";
  WriteFile(archive, StoredZip({{"f.txt", "new"}}));
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  WriteFile(out / "f.txt", {'o', 'l', 'd'});
  auto no = [](void*, TZipEntryInfo*) { return false; };
  std::vector<tRecorded> events;
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", no, nullptr, Record, &events), 1);
  EXPECT_EQ(ReadFile(out / "f.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ReadFile(out / "f.txt"), (std::vector<uint8_t>{'n', 'e', 'w'}));
  // A question that asks the run to stop (its Cancel): the run ends there, asking nothing more.
  WriteFile(archive, StoredZip({{"f.txt", "new"}, {"g.txt", "new"}}));
  WriteFile(out / "f.txt", {'o', 'l', 'd'});
  WriteFile(out / "g.txt", {'o', 'l', 'd'});
  struct tAnswers {
    int asked = 0;
    bool stop = false;
  } answers;
  ZipSetPump([](void* data, int) { return static_cast<tAnswers*>(data)->stop; }, &answers);
  auto cancel = [](void* data, TZipEntryInfo*) {
    auto* a = static_cast<tAnswers*>(data);
    ++a->asked;
    a->stop = true;
    return false;
  };
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", cancel, &answers, nullptr, nullptr), kZipAborted);
  ZipSetPump(nullptr, nullptr);
  EXPECT_EQ(answers.asked, 1);
  EXPECT_EQ(ReadFile(out / "f.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(ReadFile(out / "g.txt"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST_F(UnzipTest, DirectoryProblems) {
  // The directory offset points past the end record.
  auto zip = StoredZip({{"a.txt", "abc"}});
  const size_t end = zip.size() - 22;
  zip[end + 16] = 0xFF;
  zip[end + 17] = 0xFF;
  const fs::path archive = dir_ / "d.zip";
  WriteFile(archive, zip);
  int32_t r = 0;
  List(archive, r);
  EXPECT_EQ(r, kZipNoDirectory);
  EXPECT_EQ(ZipExtractAll(archive.string(), dir_.string(), "*.*", nullptr, nullptr, nullptr, nullptr),
            kZipNoDirectory);
  // An end record within the first 46 bytes: no entries can be there.
  auto tiny = StoredZip({{"", ""}});
  tiny.erase(tiny.begin() + 30, tiny.end() - 22);
  WriteFile(archive, tiny);
  List(archive, r);
  EXPECT_EQ(r, kZipNoDirectory);
  // Not a zip, and bad arguments.
  WriteFile(archive, {'n', 'o', 'p', 'e'});
  List(archive, r);
  EXPECT_EQ(r, kZipNotZip);
  EXPECT_EQ(ZipProcess("", "*.*", Record, nullptr), kZipBadArguments);
  EXPECT_EQ(ZipExtractAll(archive.string(), " ", "*.*", nullptr, nullptr, nullptr, nullptr), kZipBadArguments);
}

TEST_F(UnzipTest, LongCommentStillFindsTheEnd) {
  auto zip = StoredZip({{"a.txt", "abc"}});
  const uint16_t commentLen = 65535;
  zip[zip.size() - 2] = commentLen & 0xFF;
  zip[zip.size() - 1] = commentLen >> 8;
  for (int i = 0; i < commentLen; ++i) zip.push_back(static_cast<uint8_t>('c'));
  const fs::path archive = dir_ / "c.zip";
  WriteFile(archive, zip);
  int32_t r = 0;
  auto seen = List(archive, r);
  EXPECT_EQ(r, 1);
  uint32_t packed = 0;
  EXPECT_EQ(ZipTotalSizes(archive.string(), packed), 3u);
  EXPECT_EQ(packed, 3u);
}

TEST_F(UnzipTest, TruncatedArchivesFailCleanly) {
  if (!testsupport::HaveTool("zip")) GTEST_SKIP();
  const fs::path src = dir_ / "src";
  fs::create_directories(src);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "some words, some more words " + std::to_string(i % 17);
  WriteFile(src / "a.txt", std::vector<uint8_t>(text.begin(), text.end()));
  const fs::path archive = dir_ / "full.zip";
  ASSERT_EQ(testsupport::Run("cd " + src.string() + " && zip -q -9 " + archive.string() + " a.txt"), 0);
  const auto full = ReadFile(archive);
  const fs::path cut = dir_ / "cut.zip";
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  for (size_t n = 0; n < full.size(); ++n) {
    WriteFile(cut, std::vector<uint8_t>(full.begin(), full.begin() + static_cast<ptrdiff_t>(n)));
    const int32_t r = ZipExtractAll(cut.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr);
    EXPECT_LE(r, 0) << n;
    if (fs::exists(out / "a.txt")) {
      EXPECT_EQ(ReadFile(out / "a.txt").size(), text.size()) << n;
      fs::remove(out / "a.txt");
    }
  }
}

TEST_F(UnzipTest, AbortAndBusy) {
  if (!testsupport::HaveTool("zip")) GTEST_SKIP();
  const fs::path src = dir_ / "src";
  fs::create_directories(src);
  WriteFile(src / "big.bin", RandomBytes(300000, 5));
  const fs::path archive = dir_ / "b.zip";
  ASSERT_EQ(testsupport::Run("cd " + src.string() + " && zip -q " + archive.string() + " big.bin"), 0);
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  // A second extraction started from inside the pump finds the engine busy.
  struct tState {
    std::string archive, folder;
    int32_t inner = 1;
    int calls = 0;
  } st{archive.string(), out.string()};
  ZipSetPump(
      [](void* data, int) {
        auto* s = static_cast<tState*>(data);
        if (++s->calls == 3)
          s->inner = ZipExtractAll(s->archive, s->folder + "/x", "*.*", nullptr, nullptr, nullptr, nullptr);
        return s->calls >= 5;  // then the user presses Esc
      },
      &st);
  std::vector<tRecorded> events;
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, Record, &events),
            kZipAborted);
  EXPECT_EQ(st.inner, kZipBusy);
  EXPECT_EQ(events.back().code, kZipAborted);
  EXPECT_EQ(events.back().value, kZipFatalValue);
  EXPECT_FALSE(fs::exists(out / "big.bin"));
  ZipSetPump(nullptr, nullptr);
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ReadFile(out / "big.bin"), ReadFile(src / "big.bin"));
}

TEST_F(UnzipTest, LargeZeroRunStreamsThrough) {
  if (!testsupport::HaveTool("zip")) GTEST_SKIP();
  const fs::path src = dir_ / "src";
  fs::create_directories(src);
  WriteFile(src / "zeros", std::vector<uint8_t>(20 << 20, 0));
  const fs::path archive = dir_ / "z.zip";
  ASSERT_EQ(testsupport::Run("cd " + src.string() + " && zip -q -9 " + archive.string() + " zeros"), 0);
  EXPECT_LT(fs::file_size(archive), 100000u);
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  uint64_t written = 0;
  auto count = [](void* data, int32_t value, TZipEntryInfo* info) {
    if (info->RecordCode == kZipRecProgress) *static_cast<uint64_t*>(data) += static_cast<uint32_t>(value);
  };
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, count, &written), 1);
  EXPECT_EQ(written, 20u << 20);
  EXPECT_EQ(fs::file_size(out / "zeros"), 20u << 20);
}

TEST_F(UnzipTest, AllFourImplodeKinds) {
  std::string data;
  for (int i = 0; i < 3000; ++i) data += static_cast<char>('a' + (i * 7) % 26);
  data += std::string(700, 'z');
  std::vector<tRawEntry> entries;
  for (int kind = 0; kind < 4; ++kind) {
    const bool big = kind & 1, lit = kind & 2;
    const uint32_t period = big ? 5000 : 26;  // a distance only the 8 KB window reaches
    std::string text = data;
    if (big) text = data + data.substr(0, 2000) + data;
    entries.push_back({"kind" + std::to_string(kind) + ".txt", text, Implode(text, big, lit, big ? static_cast<uint32_t>(data.size()) + 2000 : period),
                       6, static_cast<uint16_t>((big ? 2 : 0) | (lit ? 4 : 0))});
  }
  const fs::path archive = dir_ / "implode.zip";
  WriteFile(archive, MakeZip(entries));
  if (testsupport::HaveTool("unzip"))
    EXPECT_EQ(testsupport::Run("unzip -tqq " + archive.string() + " >/dev/null 2>&1"), 0) << "Info-ZIP disagrees";
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  EXPECT_EQ(ZipExtractAll(archive.string(), out.string(), "*.*", nullptr, nullptr, nullptr, nullptr), 4);
  for (const auto& e : entries) {
    EXPECT_LT(e.packed.size(), e.data.size()) << e.name;
    EXPECT_EQ(ReadFile(out / e.name), std::vector<uint8_t>(e.data.begin(), e.data.end())) << e.name;
  }
}

}  // namespace
