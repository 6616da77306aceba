/*
 * Tests TMPEGAudio's header decoding, frame-sync search, ID3v1 tag reading and template
 * formatting. Most tests build MPEG byte buffers by hand and read them through a memory stream.
 * When sox, lame, id3v2 or ffprobe are installed, other tests make real files and compare the
 * reader's fields with ffprobe's. ReadBytes and FfprobeFields are the two ways results reach the
 * checks: one runs the reader on a buffer, the other parses ffprobe's key=value output into a map.
 */
#include "viewers/media/uMP3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace {


using MP3Test = testsupport::tPlainPlatformTest;

// Writes v big-endian, most significant byte first, so 0xFFFB9044u becomes FF FB 90 44 at out[at].
// The vector must already hold at + 4 bytes.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// n frames of an MPEG-1 layer III header at 128 kbit/s, 44100 Hz, joint stereo (417 bytes each).
std::vector<uint8_t> Frames(int n, uint32_t header = 0xFFFB9044u, uint32_t frame = 417) {
  // The filler byte 0x55 is never 0xFF, so no sync-like byte appears between the written headers.
  std::vector<uint8_t> out(n * frame, 0x55);
  // Headers sit at multiples of `frame`, so each header's frame length leads exactly to the next
  // header, which the search needs as confirmation.
  for (int i = 0; i < n; i++) Put32(out, i * frame, header);
  return out;
}

void Append(std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
}

// FileName is set before reading because an untagged file takes its Title from the file name part
// ("x.mp3").
TMPEGAudio ReadBytes(const std::vector<uint8_t>& bytes, const std::string& name = "C:\\m\\x.mp3") {
  TMPEGAudio mp3;
  mp3.FileName = name;
  TMemoryStream stream(bytes);
  mp3.ReadStream(stream);
  return mp3;
}

// With default=nw=1, ffprobe prints one key=value line per field, and tags come as "TAG:title" and
// the like. The prefix is dropped so stream, format and tag fields share one map.
std::map<std::string, std::string> FfprobeFields(const std::string& path) {
  std::vector<uint8_t> out;
  testsupport::Run("ffprobe -v error -select_streams a:0 -show_entries "
      "stream=sample_rate,bit_rate,channels:format=duration:format_tags=title,artist,album,date,"
      "genre,track,comment -of default=nw=1 '" + path + "'",
      &out);
  std::map<std::string, std::string> fields;
  std::string text(out.begin(), out.end()), line;
  for (size_t p = 0; p < text.size();) {
    size_t e = text.find('\n', p);
    line = text.substr(p, e - p);
    // A last line without a newline gets e == npos; substr then takes the rest, and p jumps to the
    // end to stop the loop.
    p = e == std::string::npos ? text.size() : e + 1;
    size_t eq = line.find('=');
    if (eq != std::string::npos) {
      std::string key = line.substr(0, eq);
      // rfind with position 0 only matches at the start, so this is a prefix test.
      if (key.rfind("TAG:", 0) == 0) key = key.substr(4);
      fields[key] = line.substr(eq + 1);
    }
  }
  return fields;
}

// Files from lame at several versions and rates, with and without an ID3v1 tag from id3v2,
// checked against ffprobe.
TEST_F(MP3Test, FilesWrittenByLame) {
  // The whole test is skipped if any one of the four tools is missing.
  for (const char* tool : {"sox", "lame", "id3v2", "ffprobe"})
    if (!testsupport::HaveTool(tool)) GTEST_SKIP() << "no " << tool;
  const auto dir = testsupport::ScratchDir("mp3_lame");
  const std::string wav = (dir / "s.wav").string();
  // Three seconds of a 440 Hz sine, stereo at 44100 Hz, as the source for every case.
  ASSERT_EQ(testsupport::Run("sox -D -n -r 44100 -c 2 '" + wav + "' synth 3 sine 440"), 0);
  // version is the reader's Version field: 1 for MPEG 1 (32, 44.1 kHz), 2 for MPEG 2 (22.05, 16
  // kHz), 3 for MPEG 2.5 (11.025, 8 kHz), matching the header table of HeaderFields.
  struct Case {
    const char* options;
    bool tag;
    uint8_t version;
  } cases[] = {
      {"-b 128", false, 1},
      {"-b 320 -m s", true, 1},
      {"-b 32 --resample 32", false, 1},
      {"-b 64 --resample 22.05", true, 2},
      {"-b 8 -m m --resample 16", false, 2},
      {"-b 32 -m m --resample 11.025", true, 3},
      {"-b 16 --resample 8", false, 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // n is incremented here, so the untagged title check further down uses n - 1.
    const std::string path = (dir / ("t" + std::to_string(n++) + ".mp3")).string();
    ASSERT_EQ(testsupport::Run(std::string("lame --quiet ") + c.options + " '" + wav + "' '" + path + "'"), 0);
    if (c.tag) {
      ASSERT_EQ(testsupport::Run("id3v2 -1 -t 'A Title' -a 'Some Artist' -A 'An Album' -y 1999 -c 'Nice' -g 17 "
                    "-T 5 '" + path + "' >/dev/null"),
                0);
    }
    TMPEGAudio mp3;
    // The ,T items are trimmed; the Text this produces is rebuilt by hand at the end of the loop.
    mp3.Template = "%V,T% %LY,T% %BR,T% %SR,T% %T,T%|%A,T%|%ALB,T%|%Y,T%|%G,T%";
    ASSERT_EQ(mp3.ReadFile(path), 0);
    auto f = FfprobeFields(path);
    ASSERT_TRUE(mp3.IsValid());
    EXPECT_EQ(mp3.HeaderPosition, 0);
    EXPECT_EQ(mp3.Version, c.version);
    EXPECT_EQ(mp3.Layer, 3);
    EXPECT_EQ(std::to_string(mp3.SampleRate), f["sample_rate"]);
    // BitRate is in kbit/s, while ffprobe reports bit/s.
    EXPECT_EQ(std::to_string(mp3.BitRate * 1000), f["bit_rate"]);
    // Mode 3 is taken as mono, the only case in which ffprobe reports one channel.
    EXPECT_EQ(mp3.Mode == 3, f["channels"] == "1");
    EXPECT_NEAR(mp3.Duration, std::stod(f["duration"]), 1.0);
    if (c.tag) {
      EXPECT_EQ(mp3.TagId, "TAG");
      EXPECT_EQ(mp3.Title, f["title"]);
      EXPECT_EQ(mp3.Artist, f["artist"]);
      EXPECT_EQ(mp3.Album, f["album"]);
      EXPECT_EQ(mp3.Year, f["date"]);
      EXPECT_EQ(mp3.Comment, f["comment"]);
      // id3v2 was given genre 17, which GenreText names as ffprobe does.
      EXPECT_EQ(mp3.GenreText(), f["genre"]);
      EXPECT_EQ(std::to_string(mp3.Track), f["track"]);
    } else {
      // Without a tag, TagId reads "BAD", Title falls back to the file name, and Artist is
      // "[notag]".
      EXPECT_EQ(mp3.TagId, "BAD");
      EXPECT_EQ(mp3.Title, "t" + std::to_string(n - 1) + ".mp3");
      EXPECT_EQ(mp3.Artist, "[notag]");
    }
    // An untagged Year is four blanks, as SearchSkipsFalseSyncsAndNeedsASecondHeader shows, so the
    // trimmed %Y,T% gives "".
    EXPECT_EQ(mp3.Text, mp3.VersionText() + " III " + std::to_string(mp3.BitRate) + " " +
                            std::to_string(mp3.SampleRate) + " " + mp3.Title + "|" + mp3.Artist +
                            "|" + mp3.Album + "|" + (c.tag ? mp3.Year : "") + "|" +
                            mp3.GenreText());
  }
}

// A version or rate of 0 in a case means that field is not checked.
TEST_F(MP3Test, SharedTestFiles) {
  struct Case {
    const char* file;
    uint8_t version, layer;
    uint32_t rate;
  } cases[] = {{"media/m25_11k.mp3", 3, 3, 11025},
               {"media/id3v1.mp3", 0, 3, 0},
               {"media/house_lo.mp3", 0, 3, 0},
               {"media/l2.mp2", 1, 2, 0}};
  for (const Case& c : cases) {
    const auto path = testsupport::TestData(c.file);
    SCOPED_TRACE(c.file);
    TMPEGAudio mp3;
    ASSERT_EQ(mp3.ReadFile(path.string()), 0);
    ASSERT_TRUE(mp3.IsValid());
    if (c.version) {
      EXPECT_EQ(mp3.Version, c.version);
    }
    EXPECT_EQ(mp3.Layer, c.layer);
    if (c.rate) {
      EXPECT_EQ(mp3.SampleRate, c.rate);
    }
    // ffprobe is optional here; the title is compared only when ffprobe reports one.
    if (testsupport::HaveTool("ffprobe")) {
      auto f = FfprobeFields(path.string());
      EXPECT_EQ(std::to_string(mp3.SampleRate), f["sample_rate"]);
      if (f.count("title")) {
        EXPECT_EQ(mp3.Title, f["title"]);
      }
    }
  }
}

TEST_F(MP3Test, HeaderFields) {
  TMPEGAudio mp3;
  mp3.FileLength = 100000;
  struct Case {
    uint32_t header;
    uint8_t version, layer;
    uint32_t rate, bitRate, frame;
    uint8_t mode;
  } cases[] = {
      {0xFFFB9044u, 1, 3, 44100, 128, 417, 1},  // MPEG 1 layer III
      {0xFFFB9244u, 1, 3, 44100, 128, 418, 1},  // padded
      {0xFFFD94C0u, 1, 2, 48000, 160, 480, 3},  // MPEG 1 layer II
      {0xFFFF9000u, 1, 1, 44100, 288, 312, 0},  // MPEG 1 layer I: 4-byte slots
      {0xFFF38064u, 2, 3, 22050, 64, 208, 1},   // MPEG 2 layer III: half the samples
      {0xFFE340C4u, 3, 3, 11025, 32, 208, 3},   // MPEG 2.5
      {0xFFEB9044u, 0, 0, 0, 0, 0, 0},          // version bits 01: reserved
      {0xFFF99044u, 1, 0, 44100, 0, 0, 1},      // layer bits 00
      {0xFFFBF044u, 1, 3, 44100, 0, 0, 1},      // bit-rate index 15
      {0xFFFB9C44u, 1, 3, 0, 128, 0, 1},        // sample-rate index 3
      {0x7FFB9044u, 0, 0, 0, 0, 0, 0},          // no sync
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    mp3.DecodeHeader(c.header);
    EXPECT_EQ(mp3.Version, c.version);
    EXPECT_EQ(mp3.Layer, c.layer);
    EXPECT_EQ(mp3.SampleRate, c.rate);
    EXPECT_EQ(mp3.BitRate, c.bitRate);
    EXPECT_EQ(mp3.FrameLength, c.frame);
    EXPECT_EQ(mp3.Mode, c.mode);
    // A header counts as valid only when the frame length, sample rate and bit rate are all
    // nonzero; each reserved-index row leaves at least one of them at 0.
    EXPECT_EQ(mp3.IsValid(), c.frame != 0 && c.rate != 0 && c.bitRate != 0);
  }
}

// The false header at offset 3 would need its next frame at 3 + 417 = 420, which lies in the body
// of the real frame at 9 (filler 0x55), so it is skipped. The header at 9 is confirmed by the one
// at 9 + 417 = 426.
TEST_F(MP3Test, SearchSkipsFalseSyncsAndNeedsASecondHeader) {
  // A false sync (a header whose next frame is not one) before the real frames.
  std::vector<uint8_t> bytes = {1, 2, 3, 0xFF, 0xFB, 0x90, 0x44, 9, 9};
  Append(bytes, Frames(3));
  TMPEGAudio mp3 = ReadBytes(bytes);
  EXPECT_TRUE(mp3.IsValid());
  EXPECT_EQ(mp3.HeaderPosition, 9);
  EXPECT_EQ(mp3.Title, "x.mp3");

  // One frame alone is not confirmed: no header.
  mp3 = ReadBytes(Frames(1));
  EXPECT_FALSE(mp3.IsValid());
  // With no confirmed header, HeaderPosition is left one past the data: 417 bytes give 418, and
  // the title is "[notag]".
  EXPECT_EQ(mp3.HeaderPosition, 417 + 1);
  EXPECT_EQ(mp3.Title, "[notag]");

  // The search limit stops the search.
  bytes.assign(2000, 0);
  Append(bytes, Frames(3));
  mp3 = TMPEGAudio();
  // The real frames start at 2000, beyond the limit of 1000, so nothing is found.
  mp3.SearchLimit = 1000;
  TMemoryStream stream(bytes);
  mp3.ReadStream(stream);
  EXPECT_FALSE(mp3.IsValid());

  // Five bytes or less are not searched.
  mp3 = ReadBytes({0xFF, 0xFB, 0x90, 0x44, 0});
  EXPECT_EQ(mp3.Version, 0);
  EXPECT_EQ(mp3.HeaderPosition, 0);
  EXPECT_EQ(mp3.TagId, "BAD");
  EXPECT_EQ(mp3.Year, "    ");
  EXPECT_EQ(mp3.GenreNr, 255);
}

// The second header must be of the same stream as the first.
TEST_F(MP3Test, SecondHeaderOfAnotherStreamConfirmsNothing) {
  struct Case {
    const char* name;
    uint32_t first, second;  // the first an MPEG 1 layer I header at 44100 Hz
    bool confirmed;
  } cases[] = {
      {"same stream", 0xFFFF9000u, 0xFFFF9040u, true},  // stereo, then joint stereo
      {"mono after stereo", 0xFFFF4203u, 0xFFFFD3FFu, false},
      {"another layer", 0xFFFF9000u, 0xFFFB9000u, false},
      {"another sample rate", 0xFFFF9000u, 0xFFFF9400u, false},
      {"another version", 0xFFFF9000u, 0xFFF79000u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler 0x11 holds no sync byte, so only the two written headers can match.
    std::vector<uint8_t> bytes(600, 0x11);
    Put32(bytes, 100, c.first);
    TMPEGAudio probe;
    // probe only supplies the first header's FrameLength, which places the second header exactly
    // one frame later.
    probe.FileLength = 600;
    probe.DecodeHeader(c.first);
    ASSERT_TRUE(probe.IsValid());
    Put32(bytes, 100 + probe.FrameLength, c.second);
    const TMPEGAudio mp3 = ReadBytes(bytes);
    EXPECT_EQ(mp3.IsValid(), c.confirmed);
    // 601 is one past the 600-byte buffer, the position left when no header is confirmed.
    EXPECT_EQ(mp3.HeaderPosition, c.confirmed ? 100 : 601);
  }
}

// lame's free-format files (no bit rate in the header) hold no header this reader can use; runs
// of set bits in their sine data looked like a layer I header followed by another.
TEST_F(MP3Test, FreeFormatFilesFromLameShowNoFalseHeader) {
  for (const char* tool : {"sox", "lame"})
    if (!testsupport::HaveTool(tool)) GTEST_SKIP() << "no " << tool;
  const auto dir = testsupport::ScratchDir("mp3_free");
  for (const char* rate : {"44100", "48000"}) {
    const std::string wav = (dir / (std::string(rate) + ".wav")).string();
    ASSERT_EQ(testsupport::Run("sox -D -n -r " + std::string(rate) + " -c 2 '" + wav +
                               "' synth 3 sine 440 sine 660"),
              0);
    for (const char* bits : {"320", "400", "450"}) {
      SCOPED_TRACE(std::string(rate) + " Hz, " + bits + " kbit/s");
      const std::string path = (dir / (std::string(rate) + "_" + bits + ".mp3")).string();
      ASSERT_EQ(testsupport::Run(std::string("lame --quiet --freeformat -b ") + bits + " '" + wav +
                                 "' '" + path + "'"),
                0);
      TMPEGAudio mp3;
      ASSERT_EQ(mp3.ReadFile(path), 0);
      EXPECT_FALSE(mp3.IsValid());
      // Layer 0 and a position one past the file show that no header survived the search.
      EXPECT_EQ(mp3.HeaderPosition, mp3.FileLength + 1);
      EXPECT_EQ(mp3.Layer, 0);
    }
  }
}

TEST_F(MP3Test, TagFields) {
  std::vector<uint8_t> bytes = Frames(4);
  // The tag is zero-filled, so byte 125 is 0 ahead of the track byte at 126, as in ID3v1.1. Fields
  // start at 3 (title), 33 (artist), 63 (album), 93 (year, 4 bytes) and 97 (comment), and the
  // genre is at 127.
  std::vector<uint8_t> tag(128, 0);
  auto put = [&](size_t at, const std::string& s) { std::copy(s.begin(), s.end(), tag.begin() + at); };
  put(0, "TAG");
  put(3, "Song  ");                // trailing blanks go
  put(33, std::string("Band\0junk", 9));  // everything from a zero byte goes
  // The Latin-1 byte 0xE9 is expected back as UTF-8 C3 A9.
  put(63, "Album\xE9");            // Latin-1
  put(93, "2001");
  put(97, "Comment");
  tag[126] = 7;
  // Genre 200 is past the named genres; Id3GenreName(80) below also gives "Unknown", so names end
  // at 79.
  tag[127] = 200;
  Append(bytes, tag);
  TMPEGAudio mp3 = ReadBytes(bytes);
  EXPECT_EQ(mp3.TagId, "TAG");
  EXPECT_EQ(mp3.Title, "Song");
  EXPECT_EQ(mp3.Artist, "Band");
  EXPECT_EQ(mp3.Album, "Album\xC3\xA9");
  EXPECT_EQ(mp3.Year, "2001");
  EXPECT_EQ(mp3.Comment, "Comment");
  EXPECT_EQ(mp3.Track, 7);
  EXPECT_EQ(mp3.GenreText(), "Unknown");
  EXPECT_EQ(Id3GenreName(40), "AlternRock");
  EXPECT_EQ(Id3GenreName(67), "Psychadelic");
  EXPECT_EQ(Id3GenreName(78), "Rock & Roll");
  EXPECT_EQ(Id3GenreName(79), "Hard Rock");
  EXPECT_EQ(Id3GenreName(80), "Unknown");
}

TEST_F(MP3Test, TemplateItems) {
  // The thousands and decimal separators come from the fixture's plain_ and shape %LC and %LM
  // below.
  plain_.ThousandSep = ",";
  plain_.DecimalSep = ".";
  // 2000 frames of 417 bytes: 834000 bytes, 834000 / 1024 = 814 for %LK, 834000 / 1048576 ≈ 0.8
  // for %LM, and 834000 × 8 / 128000 ≈ 52 s for %D.
  std::vector<uint8_t> bytes = Frames(2000);  // 834,000 bytes
  TMPEGAudio mp3 = ReadBytes(bytes, "C:\\music\\song.mp3");
  mp3.Title = "Hello";
  mp3.Artist = "  Padded  ";
  mp3.GenreNr = 17;
  mp3.Track = 3;
  mp3.SelectedNr = 2;
  // A DOS date and time: the high word packs (year - 1980) << 9 | month << 5 | day, and the low
  // word packs hour << 11 | minute << 5 | seconds / 2, so 7 gives 14 seconds and "13:05:14".
  mp3.FileDate = (uint32_t((2001 - 1980) << 9 | 2 << 5 | 3) << 16) | (13 << 11 | 5 << 5 | 7);
  struct Case {
    const char* tmpl;
    const char* want;
  } cases[] = {
      {"%TITLE,R,10,.%", ".....Hello"},
      {"%TITLE,X%", "Hello                         "},
      {"%T,L,7,-%|", "Hello--|"},
      {"%T,C,10,*%", "**Hello***"},
      {"%T,C:4%", "Hell"},
      {"%T,T%", "Hello"},
      {"%T,L,abc%", "Hello"},
      {"%T,L,0%", "Hello                         "},
      {"%65%%66,L%", "AB"},
      {"%a%", "Padded                        "},
      {"50%% %FN,T% %FP,T%", "50% song.mp3 C:\\music\\"},
      {"%V,T%/%LY,T%/%LYN%/%BR%/%SR%/%SRK%/%FL%", "1.0/III/3/ 128/44100/44.1/ 417"},
      {"%M,T%|%S,T%|%EP%|%EP*%|%C%|%O*%|%VD%", "Joint-Stereo|Stereo|No | |No |*|Yes"},
      {"%G,T%|%GNR%|%TR%|%SLN%|%SL%|%SL*%", "Rock| 17|  3|  2|Yes|*"},
      {"%L%|%LC%|%LK%|%LKC%|%LM%", "   834000|     834,000|   814|     814|  0.8"},
      {"%D%|%DC%|%DF%", "  52|   52|00:52"},
      {"%FD%|%FT%", "03.02.2001|13:05:14"},
      {"%NL,T%%TB,T%%#%", "\r\n\t"},
      {"%unknown,R,5% and %", "%unknown,R,5% and <<<ERROR!!! No end of item definition!>>>"},
      {"by %ARTIST", "by <<<ERROR!!! No end of item definition!>>>"},
  };
  // Without a usable width, items are padded to 30 characters. %% gives one %, a number such as
  // %65% gives that character code, and an item with no closing % ends the text with the error
  // marker.
  for (const Case& c : cases) EXPECT_EQ(mp3.FormatTemplate(c.tmpl), c.want) << c.tmpl;
}

TEST_F(MP3Test, MissingFile) {
  TMPEGAudio mp3;
  mp3.Template = "%T,T%";
  const auto dir = testsupport::ScratchDir("mp3_missing");
  // ReadFile gives -1 for a file that cannot be opened.
  EXPECT_EQ(mp3.ReadFile((dir / "a very long name of a file that is not there.mp3").string()), -1);
  // "[not found: " is 12 characters, so 18 characters of the name follow, for a title of 30.
  EXPECT_EQ(mp3.Title, "[not found: a very long name o");
  EXPECT_EQ(mp3.Text, mp3.Title);
}

}  // namespace
