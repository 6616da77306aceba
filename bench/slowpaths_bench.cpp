// Files that once froze the windows for half a minute or more: a MIDI file of 30,000 tracks
// (analysed, then stepped to its end as playback does), an INI file of 200,000 sections (loaded
// and every value read) and a script of 100,000 lines (read). Each against Python's reading of
// the same file (mido for the MIDI file, configparser for the INI files), as whole seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "foundation/uIniFile.h"
#include "thumbnails/uScriptLibrary.h"
#include "viewers/media/uMidi.h"

namespace {

namespace fs = std::filesystem;

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Be(uint32_t v, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; i--) s += static_cast<char>(v >> (8 * i));
  return s;
}

// Each track plays one note at a tick of its own.
std::string ManyTracks(int tracks) {
  std::string out = "MThd" + Be(6, 4) + Be(1, 2) + Be(static_cast<uint32_t>(tracks), 2) + Be(96, 2);
  for (int i = 0; i < tracks; i++) {
    std::string events;
    uint32_t d = static_cast<uint32_t>(i);
    std::string delta(1, static_cast<char>(d & 0x7F));
    while (d >>= 7) delta.insert(delta.begin(), static_cast<char>(0x80 | (d & 0x7F)));
    events += delta + std::string{char(0x90 | (i % 16)), 60, 100} +
              std::string{5, char(0x80 | (i % 16)), 60, 0} + std::string{0, char(0xFF), 0x2F, 0};
    out += "MTrk" + Be(static_cast<uint32_t>(events.size()), 4) + events;
  }
  return out;
}

double Python(const std::string& script, const fs::path& file) {
  const fs::path py = file.string() + ".py";
  Put(py, script);
  return Seconds([&] {
    const std::string command =
        "/usr/bin/python3 '" + py.string() + "' '" + file.string() + "' >/dev/null";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  });
}

}  // namespace

int main() {
  const fs::path dir = fs::path("build") / "bench";
  fs::create_directories(dir);
  const fs::path midi = dir / "many_tracks.mid", ini = dir / "many_sections.ini",
                 script = dir / "Script 00001.ini";
  Put(midi, ManyTracks(30000));
  std::string text;
  for (int i = 0; i < 200000; i++)
    text += "[Section " + std::to_string(i) + "]\r\nKey=" + std::to_string(i) + "\r\n";
  Put(ini, text);
  text = "[Script 1]\r\n";
  for (int i = 1; i <= 100000; i++)
    text += "Line " + std::to_string(i) + "=C:\\Pictures\\p" + std::to_string(i) + ".jpg\r\n";
  Put(script, text);

  struct Row {
    const char* name;
    double ours, theirs;
  } rows[] = {
      {"MIDI, 30,000 tracks", Seconds([&] {
         tMidiFile f(midi.string());
         f.Analyse();
         f.Reset();
         f.AdvanceTo(f.Length);
       }),
       Python("import mido, sys\nprint(mido.MidiFile(sys.argv[1]).length)\n", midi)},
      {"INI, 200,000 sections", Seconds([&] {
         TIniFile f(ini.string());
         int64_t sum = 0;
         for (int i = 0; i < 200000; i++)
           sum += f.ReadInteger("Section " + std::to_string(i), "Key", 0);
         if (sum == 0) std::abort();
       }),
       Python("import configparser, sys\nc = configparser.RawConfigParser(strict=False)\n"
              "c.read(sys.argv[1])\nprint(sum(int(c[s]['Key']) for s in c.sections()))\n",
              ini)},
      {"script, 100,000 lines", Seconds([&] {
         if (ReadScriptFileLines(script.string()).size() != 100000) std::abort();
       }),
       Python("import configparser, sys\nc = configparser.RawConfigParser(strict=False)\n"
              "c.read(sys.argv[1])\ns = c[c.sections()[0]]\nn = 0\n"
              "while s.get('Line %d' % (n + 1)): n += 1\nprint(n)\n",
              script)},
  };
  std::printf("| File | ours (s) | Python (s) | ratio ours/Python |\n|---|---|---|---|\n");
  for (const Row& r : rows)
    std::printf("| %s | %.3f | %.3f | %.2f |\n", r.name, r.ours, r.theirs, r.ours / r.theirs);
  return 0;
}
