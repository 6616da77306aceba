/*
 * Loads a standard MIDI file's bytes, splits them into track chunks and walks the tracks' events
 * in tick order through a min-heap of (next tick, track index). Analyse runs a counting pass over
 * the whole file to find the length, tempi, channels with notes, pan range and which instrument
 * set the track names match. It then classifies the channel layout and calls Reset so that
 * AdvanceTo can replay the events against a millisecond clock. Each tMidiTrack reads its own byte
 * range with running status and writes levels, programs and tempo state back into the shared
 * tMidiFile, which turns ticks into milliseconds and sends the notifications. Analyse must run
 * before AdvanceTo, and Reset rewinds between plays.
 */
#include "viewers/media/uMidi.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "foundation/uBuffStream.h"
#include "foundation/uFormat.h"
#include "foundation/uPlatform.h"
#include "foundation/uUtil.h"

namespace {

// General MIDI program names indexed 0..127; they are read only through MidiProgramName.
const char* const kProgramNames[128] = {
    "Acoustic Grand Piano", "Brite Acoustic Piano", "Electric Grand Piano", "Honkeytonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavichord", "Celesta",
    "Glockenspiel", "Musicbox", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion",
    "Harmonica", "Tango Accordion", "Acoustic Guitar nyln", "Acoustic Guitar stl",
    "Electric Guitar jazz", "Electric Guitar cln", "Electric Guitar mute", "Overdriven Guitar",
    "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass", "Electric Bass finger",
    "Electric Bass pick", "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1",
    "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass", "Tremelo Strings",
    "Pizzicato Strings", "Orchestral Harp", "Timpani", "String Ensemble 1", "String Ensemble 2",
    "Synth Strings 1", "Synth Strings 2", "Choir AAHS", "Voice OOHS", "Synth Voice",
    "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn",
    "Brass Section", "Synth Brass 1", "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax",
    "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder",
    "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina", "Synth Lead square",
    "Synth Lead sawtooth", "Synth Lead calliope", "Synth Lead chiff", "Synth Lead charang",
    "Synth Lead voice", "Synth Lead fifths", "Synth Lead bass lead", "Synth Pad new age",
    "Synth Pad warm", "Synth Pad polysynth", "Synth Pad choir", "Synth Pad bowed",
    "Synth Pad metallic", "Synth Pad halo", "Synth Pad sweep", "Synth FX rain",
    "Synth FX soundtrack", "Synth FX crystal", "Synth FX atmosphere", "Synth FX brightness",
    "Synth FX goblins", "Synth FX echoes", "Synth FX sci-fi", "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bag Pipe", "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums",
    "Wood Block", "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Lost In Space", "Bird Tweet", "Telephone Ring",
    "Helicopter", "Applause", "Gunshot"};

// Indexed by an MT-32 preset 0..127. MT32ToGeneral masks its argument into range, MatchNames
// indexes it with a program already checked below 128, and Analyse installs it as programMap_ when
// the track names favour the MT-32 set.
const uint8_t kMT32Map[128] = {
    0,   1,   0,   4,   5,   4,   5,  3,  16, 17, 18,  18,  19,  20,  19, 21,  6,   6,  6,
    7,   7,   7,   8,   8,   62,  63, 62, 63, 38, 39,  38,  39,  89,  95, 91,  98,  97, 99,
    89,  87,  102, 96,  88,  102, 85, 86, 87, 80, 48,  49,  50,  45,  40, 40,  42,  42, 43,
    46,  46,  24,  25,  26,  27,  104, 32, 32, 33, 33,  36,  37,  35,  35, 73,  73,  72, 72,
    74,  75,  64,  65,  66,  67,  71, 71, 68, 69, 70,  22,  56,  59,  57, 57,  60,  60, 58,
    61,  62,  11,  11,  14,  14,  9,  14, 13, 12, 107, 111, 77,  78,  79, 76,  121, 117, 117,
    118, 115, 126, 116, 116, 119, 114, 112, 55, 118, 123, 105, 90,  113};

// A running status that no status byte has: the track's data is used up.
constexpr uint8_t kUsedUp = 44;

// Goes through unsigned char, since std::toupper is undefined for negative char values such as
// text bytes above 127.
std::string UpperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Any value outside 0..127 gives an empty name, so 255 (no program change seen) names nothing.
std::string MidiProgramName(int program) {
  return program >= 0 && program < 128 ? kProgramNames[program] : "";
}

// Masking folds any int into the table: 130 reads entry 2.
uint8_t MT32ToGeneral(int preset) { return kMT32Map[preset & 127]; }

// --- tMidiTrack ---

tMidiTrack::tMidiTrack(tMidiFile& file, uint16_t number, int64_t start, int64_t end)
    : Number(number), file_(file), start_(start), pos_(start), end_(end) {}

// Clears the read state and then reads the first delta time, so NextTick holds the tick of the
// first event before any step. An empty chunk becomes used up here, and QueueTracks then leaves it
// out.
void tMidiTrack::Rewind() {
  pos_ = start_;
  usedUp_ = false;
  runningStatus_ = 0;
  NextTick = 0;
  NameMatched = false;
  NextTick = ReadVarLen();
}

// Past end_ the track stays used up for good. Returning 0 lets callers read fixed-length fields
// without bounds checks and test usedUp_ afterwards.
uint8_t tMidiTrack::ReadByte() {
  if (usedUp_ || pos_ >= end_) {
    usedUp_ = true;
    runningStatus_ = kUsedUp;
    return 0;
  }
  return file_.Bytes()[static_cast<size_t>(pos_++)];
}

// Seven bits a byte, most significant first, continuing while the top bit is set: 0x81 0x00 gives
// (1 << 7) | 0 = 128. first passes a byte the caller has already read. At the end of the data the
// bits read so far are returned.
uint32_t tMidiTrack::ReadVarLen(int first) {
  uint32_t value = 0;
  uint8_t b = first >= 0 ? static_cast<uint8_t>(first) : ReadByte();
  for (;;) {
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80) || usedUp_) break;
    b = ReadByte();
  }
  return value;
}

// A length reaching past the chunk only moves pos_ to end_; the next ReadByte then marks the track
// used up.
void tMidiTrack::Skip(uint64_t count) {
  const uint64_t left = static_cast<uint64_t>(end_ - pos_);
  pos_ += static_cast<int64_t>(std::min(count, left));
}

// Counting (the analysis pass) records notes, programs, pans and tempi. Playing adjusts Level and
// programs and sends notifications. Either way the event ends by adding the next delta to
// NextTick.
void tMidiTrack::ReadEvent(uint64_t tick) {
  tMidiFile& f = file_;
  uint8_t b = ReadByte();
  if (usedUp_) return;
  // -1 means no data byte has been read. Under running status data1 holds the byte already taken,
  // which the meta type and the sysex length then use.
  int data1 = -1;
  if (b >= 128) {
    runningStatus_ = b;
    if (b < 240) data1 = ReadByte();
  } else {
    data1 = b;
  }
  // After end of track the status is 0x2F, and after the data runs out it is kUsedUp; both fall to
  // the default case, so leftover bytes change nothing.
  const uint8_t status = runningStatus_;
  const int channel = status & 15;
  switch (status >> 4) {
    case 0x8: {
      ReadByte();  // velocity
      // Levels change only while playing and never drop below 0, so unmatched note-offs are
      // harmless.
      if (!Counting && f.Level[channel] > 0) f.Level[channel]--;
      break;
    }
    case 0x9: {
      const uint8_t velocity = ReadByte();
      // A note-on with velocity 0 is a note-off. While counting, a sounding note marks its channel
      // and scores the track name once for each pairing of text and program.
      if (velocity == 0) {
        if (!Counting && f.Level[channel] > 0) f.Level[channel]--;
      } else if (Counting) {
        f.HasNotes[channel] = true;
        if (!NameMatched) f.MatchNames(*this, channel);
      } else {
        f.Level[channel]++;
      }
      break;
    }
    case 0xA: ReadByte(); break;
    case 0xB: {
      const uint8_t value = ReadByte();
      // Controller 10 is pan; the lowest and highest values are taken over all channels.
      if (Counting && data1 == 10) {
        f.LowestPan = std::min(f.LowestPan, value);
        f.HighestPan = std::max(f.HighestPan, value);
      }
      break;
    }
    case 0xC: {
      // Counting stores every program. Playing drops programs outside 35..75 on the percussion
      // channel, keeping the earlier one, and announces a new instrument only on channels that
      // have notes. Clearing NameMatched lets the next note-on score the name against the new
      // program.
      const uint8_t program = static_cast<uint8_t>(data1 & 0x7F);
      if (Counting) {
        f.Program[channel] = program;
      } else if (channel != f.PercussionChannel) {
        f.Program[channel] = program;
        if (f.HasNotes[channel])
          f.Notify(WM_MIDI_INSTRUMENT, static_cast<uintptr_t>(channel),
                   f.ChannelInstrument(channel));
      } else if (program >= 35 && program <= 75) {
        f.Program[channel] = program;
      }
      NameMatched = false;
      break;
    }
    case 0xD: break;
    case 0xE: ReadByte(); break;
    case 0xF: {
      if (status == 0xFF) {
        // Text types 1..7 keep at most 255 characters, and the text becomes the track's Text; a
        // cut event keeps what was read.
        const uint8_t type = data1 >= 0 ? static_cast<uint8_t>(data1) : ReadByte();
        const uint32_t length = ReadVarLen();
        if (type >= 1 && type <= 7) {
          std::string text;
          for (uint32_t i = 0; i < length && !usedUp_; i++) {
            const char c = static_cast<char>(ReadByte());
            if (!usedUp_ && text.size() < 255) text += c;
          }
          Text = text;
          NameMatched = false;
          if (!Counting) f.Notify(WM_MIDI_TRACKNAME, Number, Text);
        } else if (type == 0x2F) {
          // Status 0x2F then sends any bytes left in the chunk to the default case.
          Skip(length);
          runningStatus_ = 0x2F;
        } else if (type == 0x51) {
          // Three big-endian bytes give microseconds a beat, so 0x07 0xA1 0x20 is 500000. A tempo
          // cut short by the end of the data is dropped.
          uint32_t tempo = ReadByte();
          tempo = (tempo << 8) | ReadByte();
          tempo = (tempo << 8) | ReadByte();
          if (length > 3) Skip(length - 3);
          if (!usedUp_) f.TempoChange(tick, tempo, Counting);
        } else if (type == 0x58) {
          // The denominator is 2 to the power given, so a power of 3 gives 8 as in "3/8". The
          // clamp to 31 keeps the shift inside 32 bits.
          const uint8_t numerator = ReadByte();
          const uint8_t power = ReadByte();
          ReadByte();
          ReadByte();
          if (length > 4) Skip(length - 4);
          f.SigNumerator = numerator;
          f.SigDenominator = 1u << std::min<uint8_t>(power, 31);
          if (!Counting) f.Notify(WM_MIDI_SIGNATURE, 0, f.TimeSignatureText());
        } else {
          Skip(length);
        }
      } else {
        // System exclusive data: skipped by its length.
        Skip(ReadVarLen(data1));
      }
      break;
    }
    default: break;
  }
  // A used-up track reads no further delta, and Step stops reading it.
  if (!usedUp_) {
    NextTick += ReadVarLen();
  }
}

// --- tMidiFile ---

tMidiFile::tMidiFile(const std::string& fileName) {
  // 255 marks "no program change seen". ChannelInstrument names nothing for it, and Analyse turns
  // it into 0 on shown channels.
  std::fill(std::begin(Program), std::end(Program), 255);
  std::unique_ptr<TStream> stream = OpenFileStream(fileName);
  if (!stream) return;
  const int64_t size = stream->Size();
  // An unreadable, empty or oversized file leaves bytes_ empty, which Analyse treats as a file
  // without a header.
  if (size <= 0 || size > kMaxFileSize) return;
  bytes_.resize(static_cast<size_t>(size));
  int64_t done = 0;
  // Read may return less than asked, so it loops until done or a read fails, then shrinks to the
  // bytes that arrived.
  while (done < size) {
    int32_t n = stream->Read(bytes_.data() + done, static_cast<int32_t>(size - done));
    if (n <= 0) break;
    done += n;
  }
  bytes_.resize(static_cast<size_t>(done));
}

tMidiFile::tMidiFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
  std::fill(std::begin(Program), std::end(Program), 255);
  if (static_cast<int64_t>(bytes_.size()) > kMaxFileSize) bytes_.clear();
}

// OnNotify takes precedence over the window; with neither set, the notification is dropped.
void tMidiFile::Notify(unsigned message, uintptr_t wParam, const std::string& text) {
  if (OnNotify) {
    OnNotify(message, wParam, text);
  } else if (Window != 0) {
    Platform().SendWindowMessage(Window, message, wParam, reinterpret_cast<intptr_t>(text.c_str()));
  }
}

std::string tMidiFile::ChannelInstrument(int channel) const {
  // The channel is masked to 0..15, and the program is translated through the MT-32 map when that
  // set was chosen.
  const uint8_t program = Program[channel & 15];
  if (program >= 128) return "";
  return MidiProgramName(programMap_ ? programMap_[program] : program);
}

std::string tMidiFile::KindText() const {
  static const char* const kKinds[4] = {"Basic", "Extended", "Basic+Extended", "General"};
  // Kind & 3 keeps the index inside the four names.
  return kKinds[Kind & 3];
}

std::string tMidiFile::InstrumentSetText() const {
  return InstrumentSet == miMT32 ? "MT32" : "Standard";
}

std::string tMidiFile::TimeSignatureText() const {
  if (SigDenominator == 0) return "";
  return ::Format("%d/%d", {SigNumerator, SigDenominator});
}

// Ticks per second never become 0 (a division of 0, an SMPTE resolution of 0 or a very slow
// tempo would have divided by it).
void tMidiFile::SetRates() {
  // A high byte below 128 means ticks a beat: division 96 at tempo 500000 gives 192 ticks a second
  // and 120 beats a minute. With no rate tempo the fixed 380 ticks a second holds. Otherwise the
  // high byte is a negative frame rate and the low byte ticks a frame: 0xE728 gives 25 frames
  // times 40, 1000 ticks a second, and the frame count as BeatsPerMinute.
  const uint8_t high = static_cast<uint8_t>(Division >> 8);
  const uint32_t tempo = RateTempo();
  if (high < 128) {
    if (tempo != 0) {
      TicksPerSecond = static_cast<uint32_t>(
          RoundHalfEven(static_cast<double>(Division) * 1000000.0 / tempo));
      BeatsPerMinute = static_cast<uint16_t>(RoundHalfEven(60000000.0 / tempo));
    } else {
      TicksPerSecond = 380;
      BeatsPerMinute = 0;
    }
  } else {
    const uint32_t frames = static_cast<uint32_t>(-static_cast<int8_t>(high));
    TicksPerSecond = frames * (Division & 0xFF);
    BeatsPerMinute = static_cast<uint16_t>(frames);
  }
  if (TicksPerSecond < 1) TicksPerSecond = 1;
}

// 64-bit arithmetic: no halving of the ticks is needed to stay in range.
uint64_t tMidiFile::TicksToMs(uint64_t ticks) const {
  // Multiplying by 1000 would overflow here, so the result is capped at UINT64_MAX /
  // TicksPerSecond.
  if (ticks > UINT64_MAX / 1000) return UINT64_MAX / TicksPerSecond;
  // For example, 760 ticks at 380 a second give 2000 ms.
  return ticks * 1000 / TicksPerSecond;
}

uint64_t tMidiFile::TimeOfTick(uint64_t tick) const {
  // A tick before the last tempo change counts as no time past it.
  const uint64_t since = tick >= lastTempoTick_ ? tick - lastTempoTick_ : 0;
  return msAccumulator_ + TicksToMs(since);
}

uint32_t tMidiFile::RateTempo() const {
  // 0 selects the fixed rate in SetRates.
  return CurrentTempo != 0 ? CurrentTempo : defaultTempoFirst_ ? kDefaultMidiTempo : 0;
}

void tMidiFile::TempoChange(uint64_t tick, uint32_t tempo, bool counting) {
  // A zero tempo or a repeat of the current one is neither counted nor applied, so a repeated
  // 500000 leaves TempoCount at 1.
  if (tempo < 1 || tempo == CurrentTempo) return;
  if (counting) {
    if (TempoCount == 0) FirstTempo = tempo;
    TempoCount++;
  }
  // The ticks up to here count at the tempo that held before: the default one before the first.
  const bool changes = tempo != RateTempo();
  // The time so far must be taken before CurrentTempo and the rates change, since TimeOfTick uses
  // the old TicksPerSecond.
  msAccumulator_ = TimeOfTick(tick);
  lastTempoTick_ = tick;
  CurrentTempo = tempo;
  SetRates();
  if (!counting && changes) Notify(WM_MIDI_TEMPO, BeatsPerMinute, "");
}

// Each word of the program's standard name, and of the name its MT-32 entry maps to, adds one to
// that set's count when it occurs in the upper-cased track text. With "acoustic piano" and program
// 2, whose MT-32 entry names Acoustic Grand Piano, the standard set scores 1 (PIANO) and MT-32
// scores 2.
void tMidiFile::MatchNames(tMidiTrack& track, int channel) {
  const uint8_t program = Program[channel];
  // With no text or no program yet, NameMatched stays false so that a later note can try again.
  if (track.Text.empty() || program >= 128) return;
  track.NameMatched = true;
  const std::string text = UpperCase(track.Text);
  for (int table = 0; table < 2; table++) {
    const std::string name = MidiProgramName(table == 0 ? program : kMT32Map[program]);
    const std::string upperName = UpperCase(name);
    const int words = WordCount(upperName);
    for (int w = 1; w <= words; w++) {
      const std::string word = GetWord(upperName, w);
      if (!word.empty() && text.find(word) != std::string::npos) {
        if (table == 0)
          StandardMatches++;
        else
          MT32Matches++;
      }
    }
  }
}

void tMidiFile::QueueTracks() {
  queue_.clear();
  for (uint32_t i = 0; i < Tracks.size(); ++i)
    if (!Tracks[i]->UsedUp()) queue_.emplace_back(Tracks[i]->NextTick, i);
  // std::greater makes a min-heap, so front() is the earliest tick, lowest index first on ties.
  std::make_heap(queue_.begin(), queue_.end(), std::greater<>());
}

uint64_t tMidiFile::NextStepTick(bool& any) const {
  any = !queue_.empty();
  // The fallback tick is meaningless; callers stop on any being false.
  return any ? queue_.front().first : 0x7FFFFFFF;
}

// The tracks due at the tick are processed in file order, as a tempo or a program change on
// one track must come before the notes of the next.
void tMidiFile::Step(uint64_t tick, bool counting) {
  due_.clear();
  while (!queue_.empty() && queue_.front().first <= tick) {
    std::pop_heap(queue_.begin(), queue_.end(), std::greater<>());
    due_.push_back(queue_.back().second);
    queue_.pop_back();
  }
  std::sort(due_.begin(), due_.end());
  // Each due track costs one visit per step, which is the bound the many-tracks test checks.
  TrackVisits += due_.size();
  for (uint32_t i : due_) {
    tMidiTrack& t = *Tracks[i];
    t.Counting = counting;
    while (!t.UsedUp() && t.NextTick <= tick) t.ReadEvent(tick);
    if (!t.UsedUp()) {
      queue_.emplace_back(t.NextTick, i);
      std::push_heap(queue_.begin(), queue_.end(), std::greater<>());
    }
  }
}

void tMidiFile::Reset() {
  // Rewind must come before QueueTracks, which keys the heap on each track's first NextTick.
  for (auto& t : Tracks) t->Rewind();
  QueueTracks();
  lastTempoTick_ = 0;
  msAccumulator_ = 0;
  CurrentTime = 0;
  std::fill(std::begin(Level), std::end(Level), 0);
  // Until its first tempo event a file plays at the default tempo; one without any tempo event
  // keeps the fixed rate throughout.
  CurrentTempo = 0;
  defaultTempoFirst_ = FirstTempo != 0;
  SetRates();
  // What the window shows as the file's tempo from the start: its first.
  if (FirstTempo != 0 && (Division >> 8) < 128)
    BeatsPerMinute = static_cast<uint16_t>(RoundHalfEven(60000000.0 / FirstTempo));
}

void tMidiFile::Analyse(intptr_t window) {
  Window = window;
  Tracks.clear();
  const int64_t size = static_cast<int64_t>(bytes_.size());
  const uint8_t* p = bytes_.data();
  auto be32 = [&](int64_t at) {
    return (static_cast<uint32_t>(p[at]) << 24) | (p[at + 1] << 16) | (p[at + 2] << 8) | p[at + 3];
  };
  // The header needs 14 bytes: tag, length and three 16-bit fields.
  if (size >= 14 && std::memcmp(p, "MThd", 4) == 0) {
    HasHeader = true;
    Format = static_cast<uint16_t>((p[8] << 8) | p[9]);
    TrackCount = static_cast<uint16_t>((p[10] << 8) | p[11]);
    Division = static_cast<uint16_t>((p[12] << 8) | p[13]);
    // The first chunk starts after the header's own declared length.
    int64_t pos = 8 + static_cast<int64_t>(be32(4));
    if (TrackCount > 0) {
      while (pos + 8 <= size && std::memcmp(p + pos, "MTrk", 4) == 0) {
        const int64_t start = pos + 8;
        // A chunk cut short ends at the file's end. The next position uses the declared length, so
        // the loop then stops.
        const int64_t end = std::min<int64_t>(start + be32(pos + 4), size);
        Tracks.push_back(std::make_unique<tMidiTrack>(*this, static_cast<uint16_t>(Tracks.size() + 1),
                                                      start, end));
        pos = start + be32(pos + 4);
        // Chunks beyond the declared track count are ignored.
        if (Tracks.size() >= TrackCount) break;
      }
    }
  }

  // Counting pass.
  std::fill(std::begin(HasNotes), std::end(HasNotes), false);
  FirstTempo = 0;
  TempoCount = 0;
  Reset();
  // Whether a tempo event comes is known only at the end: the ticks before one count at the
  // default tempo, and a file without any is counted again at the fixed rate.
  defaultTempoFirst_ = true;
  SetRates();
  uint64_t lastTick = 0, lastTime = 0;
  for (;;) {
    bool any = false;
    const uint64_t tick = NextStepTick(any);
    if (!any) break;
    Step(tick, true);
    lastTick = tick;
    // lastTime follows the time of the last step, which is when the last event falls due.
    lastTime = TimeOfTick(tick);
  }
  if (TempoCount == 0) {
    defaultTempoFirst_ = false;
    SetRates();
    lastTime = TicksToMs(lastTick);
  }
  Length = lastTime;
  // A tie goes to the standard set.
  InstrumentSet = MT32Matches > StandardMatches ? miMT32 : miStandard;
  programMap_ = InstrumentSet == miMT32 ? kMT32Map : nullptr;
  // Programs found by counting stay set; this Reset clears levels and the clock for playing.
  Reset();

  // a counts channels 0..9 with notes and b counts channels 12..15. Channel 10 with notes, or
  // exactly one of 12..15 beside at least seven of 0..9, gives General. No notes on 12..15 gives
  // Extended, which covers a file without notes. Otherwise any of 0..9 gives Basic+Extended, else
  // Basic.
  int a = 0, b = 0;
  for (int c = 0; c < 10; c++) a += HasNotes[c];
  for (int c = 12; c < 16; c++) b += HasNotes[c];
  if (HasNotes[10])
    Kind = mkGeneral;
  else if (b == 1 && a >= 7)
    Kind = mkGeneral;
  else if (b == 0)
    Kind = mkExtended;
  else if (a > 0)
    Kind = mkBasicExtended;
  else
    Kind = mkBasic;
  for (int c = 0; c < 16; c++) {
    switch (Kind) {
      case mkBasic: IsShown[c] = c >= 12 && HasNotes[c]; break;
      case mkExtended:
      case mkBasicExtended: IsShown[c] = c < 10 && HasNotes[c]; break;
      case mkGeneral: IsShown[c] = HasNotes[c]; break;
    }
    if (IsShown[c] && Program[c] == 255) Program[c] = 0;
  }
  // Basic files drum on channel 15 (the 16th), all others on channel 9.
  PercussionChannel = Kind == mkBasic ? 15 : 9;
  Analysed = true;
}

// Steps run while their time is at or before ms. CurrentTime becomes the last processed step's
// time, not ms, so AdvanceTo(length - 1) still leaves the last events pending.
void tMidiFile::AdvanceTo(uint64_t ms) {
  for (;;) {
    bool any = false;
    const uint64_t tick = NextStepTick(any);
    if (!any) break;
    const uint64_t time = TimeOfTick(tick);
    if (time > ms) break;
    Step(tick, false);
    CurrentTime = time;
  }
}
