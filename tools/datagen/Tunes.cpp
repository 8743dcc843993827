// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/datagen/Tunes.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace datagen {

namespace {

// Builds two pieces of music as MIDI data from short text: chord names with lengths, and bars of
// notes such as "A5:2". MenuTune and GameTune each turn their chord list into timed spans, which
// drive the accompaniment, and separately parse melody strings bar by bar; every part goes onto
// its own track and channel, and the tracks are joined at the end. Both paths count time in ticks
// from zero, so melody, chords and drums stay together only while their bar counts agree.
// Malformed notes, chords or bar lengths throw instead of giving a damaged tune.
constexpr int kTicksPerQuarter = 480;
// A sixteenth is 120 ticks and a bar 1920. Lengths in the tune text are whole sixteenths, so note
// starts are exact and no rounding builds up.
constexpr std::uint32_t kSixteenth = kTicksPerQuarter / 4;
constexpr std::uint32_t kBar = 16 * kSixteenth;

// General MIDI programs (0-based) and drum keys used here.
enum Program {
  kElectricPiano = 4,
  kClavinet = 7,
  kVibraphone = 11,
  kAcousticBass = 32,
  kSynthBass = 38,
  kSynthBrass = 62,
  kFlute = 73,
  kSquareLead = 80,
  kSawLead = 81,
  kWarmPad = 89,
};
// On the percussion channel the key number picks an instrument instead of a pitch. These values
// therefore go where other tracks pass a note, and the drum tracks set no program.
enum Drum {
  kKick = 36,
  kSnare = 38,
  kClosedHat = 42,
  kLowTom = 45,
  kOpenHat = 46,
  kLowMidTom = 47,
  kHighMidTom = 48,
  kCrash = 49,
  kHighTom = 50,
  kShaker = 82,
};
constexpr int kDrumChannel = 9;  // channel 10 as musicians count

// A chord: its root, the intervals above it, and the note the bass plays.
struct Chord {
  // Counted in semitones from C, so D is 2 and A is 9. No octave is stored; Voicing and BassKey
  // choose one for each part.
  int Root;  // pitch class 0..11
  std::vector<int> Intervals;
  int Bass;  // pitch class
};

// Reads a letter and an optional # or b starting at `at`, and leaves `at` on the first character
// after them. Callers rely on that to find the chord quality or the octave that follows. An empty
// remainder throws from text.at.
int PitchClass(const std::string& text, std::size_t& at) {
  static const int kNatural[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text.at(at))));
  if (letter < 'A' || letter > 'G') throw std::runtime_error("tune: bad note name \"" + text + "\"");
  int pc = kNatural[letter - 'A'];
  ++at;
  if (at < text.size() && text[at] == '#') {
    ++pc;
    ++at;
  } else if (at < text.size() && text[at] == 'b') {
    --pc;
    ++at;
  }
  // Wraps the two ends of the octave: Cb gives -1 and becomes 11, B# gives 12 and becomes 0.
  return (pc + 12) % 12;
}

// "Dmaj7", "Bm7", "A7sus4", "D/F#", "E7".
Chord ParseChord(const std::string& text) {
  std::size_t at = 0;
  Chord c;
  // Must come first, because it moves `at` past the root so that the quality can be cut out from
  // there.
  c.Root = PitchClass(text, at);
  const std::size_t slash = text.find('/');
  // The quality is whatever lies between the root and the slash, or the end of the text. In "D/F#"
  // that is empty, which means a plain major chord; in "F#m7" it is "m7".
  const std::string quality = text.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
  if (quality.empty()) c.Intervals = {0, 4, 7};
  else if (quality == "m") c.Intervals = {0, 3, 7};
  else if (quality == "7") c.Intervals = {0, 4, 7, 10};
  else if (quality == "m7") c.Intervals = {0, 3, 7, 10};
  else if (quality == "maj7") c.Intervals = {0, 4, 7, 11};
  else if (quality == "7sus4") c.Intervals = {0, 5, 7, 10};
  else throw std::runtime_error("tune: unknown chord \"" + text + "\"");
  // Without a slash the bass plays the root. "D/F#" keeps root 2 for the upper parts and replaces
  // the bass with 6.
  c.Bass = c.Root;
  if (slash != std::string::npos) {
    std::size_t b = slash + 1;
    c.Bass = PitchClass(text, b);
  }
  return c;
}

// The chord's notes in close position, the lowest in [low, low + 11].
std::vector<int> Voicing(const Chord& c, int low) {
  // The distance up from `low` to the root is taken modulo 12. C++ keeps the sign of a negative
  // remainder, hence the added 12 and second modulo. Dmaj7 with low 57: 2 - 57 = -55, remainder
  // -7, then 5, so the root is 62 and the notes are 62, 66, 69, 73.
  int root = low + ((c.Root - low) % 12 + 12) % 12;
  std::vector<int> keys;
  for (int i : c.Intervals) keys.push_back(root + i);
  return keys;
}

// Same placement as in Voicing, but for the bass note. D/F# with low 38 gives 42, and the result
// stays within low to low + 11.
int BassKey(const Chord& c, int low) { return low + ((c.Bass - low) % 12 + 12) % 12; }

// The harmony of a stretch of bars: each entry a chord and how many sixteenths it lasts.
struct Span {
  Chord Harmony;
  std::uint32_t Start;   // ticks
  std::uint32_t Length;  // ticks
};

// Lays the chords end to end, each starting where the previous one stops. In the menu tune A7sus4
// follows three full bars, so it starts at tick 5760, lasts 960, and A7 starts at 6720.
std::vector<Span> Harmony(const std::vector<std::pair<std::string, int>>& chords) {
  std::vector<Span> out;
  std::uint32_t at = 0;
  for (const auto& [name, sixteenths] : chords) {
    out.push_back({ParseChord(name), at, static_cast<std::uint32_t>(sixteenths) * kSixteenth});
    at += static_cast<std::uint32_t>(sixteenths) * kSixteenth;
  }
  return out;
}

// Writes bars of melody from `start`; `gate` shortens each note (1 = fully legato); `transpose`
// moves it by semitones.
std::uint32_t PlayMelody(MidiTrack& track, int channel, std::uint32_t start, const std::vector<std::string>& bars,
                         int velocity, double gate, int transpose = 0) {
  std::uint32_t at = start;
  for (const std::string& bar : bars) {
    std::uint32_t inBar = 0;
    for (const MelodyNote& note : ParseBar(bar)) {
      const std::uint32_t length = static_cast<std::uint32_t>(note.Sixteenths) * kSixteenth;
      // Only the sounding part is shortened: at gate 0.96 an eighth of 240 ticks sounds for 230.
      // Time still advances by the full length below, so the gaps never push later notes late.
      const auto sounding = static_cast<std::uint32_t>(length * gate);
      // Notes on the beat a touch stronger.
      const int accent = (inBar % (4 * kSixteenth) == 0) ? 6 : 0;
      // Keys of one note start together as a chord. A rest has no keys, so nothing is written
      // while time moves on. Velocity is capped at 127, the largest MIDI data value.
      for (int key : note.Keys) track.Note(at, sounding, channel, key + transpose, std::min(127, velocity + accent));
      at += length;
      inBar += length;
    }
  }
  return at;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

template <class T>
std::vector<T> Repeat(const std::vector<T>& part, int times) {
  std::vector<T> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Returns ticks, not a number of bars. The sum is the point where the last span from Harmony ends,
// and the tunes use it as their overall length.
std::uint32_t Bars(const std::vector<std::pair<std::string, int>>& chords) {
  std::uint32_t sixteenths = 0;
  for (const auto& c : chords) sixteenths += static_cast<std::uint32_t>(c.second);
  return sixteenths * kSixteenth;
}

}  // namespace

int KeyNumber(const std::string& name) {
  std::size_t at = 0;
  const int pc = PitchClass(name, at);
  // The octave belongs to the written letter: "B#3" and "Cb4" are not used here.
  int octave = 0;
  try {
    std::size_t used = 0;
    // A missing or non-numeric octave makes stoi throw, and the check on `used` rejects trailing
    // characters as in "C4x". Both end up as the same error, which names the note.
    octave = std::stoi(name.substr(at), &used);
    if (at + used != name.size()) throw std::invalid_argument(name);
  } catch (const std::exception&) {
    throw std::runtime_error("tune: bad octave in \"" + name + "\"");
  }
  // Octave 4 starts at key 60, so "F#5" is (5 + 1) * 12 + 6 = 78.
  const int key = (octave + 1) * 12 + pc;
  if (key < 0 || key > 127) throw std::runtime_error("tune: note \"" + name + "\" is out of range");
  return key;
}

// Tokens are separated by spaces: "A5:2" is one note, "C5+E5:4" a chord and "r:4" a rest, the
// number being sixteenths. A rest is returned with an empty key list.
std::vector<MelodyNote> ParseBar(const std::string& bar, int sixteenthsPerBar) {
  std::istringstream in(bar);
  std::string token;
  std::vector<MelodyNote> out;
  int total = 0;
  while (in >> token) {
    const std::size_t colon = token.find(':');
    if (colon == std::string::npos) throw std::runtime_error("tune: \"" + token + "\" has no length");
    MelodyNote note;
    note.Sixteenths = std::stoi(token.substr(colon + 1));
    // Zero or negative lengths would stall the melody or, once cast to unsigned in PlayMelody,
    // wrap to a huge one.
    if (note.Sixteenths <= 0) throw std::runtime_error("tune: \"" + token + "\" has no length");
    const std::string pitches = token.substr(0, colon);
    if (pitches != "r") {
      std::size_t from = 0;
      // The <= lets an empty name reach KeyNumber, which throws, so "C5+:4" fails instead of
      // quietly dropping a note.
      while (from <= pitches.size()) {
        const std::size_t plus = pitches.find('+', from);
        note.Keys.push_back(
            KeyNumber(pitches.substr(from, plus == std::string::npos ? std::string::npos : plus - from)));
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
    }
    total += note.Sixteenths;
    out.push_back(note);
  }
  // One short or long bar would shift all the bars after it against chords and drums, so a wrong
  // total stops the build and quotes the bar.
  if (total != sixteenthsPerBar) {
    throw std::runtime_error("tune: the bar \"" + bar + "\" lasts " + std::to_string(total) + " sixteenths, not " +
                             std::to_string(sixteenthsPerBar));
  }
  return out;
}

Bytes MenuTune() {
  // A: Dmaj7 Bm7 Gmaj7 A7sus4-A7 | Dmaj7 F#m7 Em7 A7; B climbs through G and F#m; A comes back.
  const std::vector<std::pair<std::string, int>> a{{"Dmaj7", 16}, {"Bm7", 16},  {"Gmaj7", 16}, {"A7sus4", 8}, {"A7", 8},
                                                   {"Dmaj7", 16}, {"F#m7", 16}, {"Em7", 16},   {"A7", 16}};
  const std::vector<std::pair<std::string, int>> b{{"Gmaj7", 16}, {"F#m7", 16}, {"Em7", 16}, {"D/F#", 16},
                                                   {"Gmaj7", 16}, {"A/G", 16},  {"F#m7", 8}, {"B7", 8},
                                                   {"Em7", 8},    {"A7", 8}};
  // The form is A B A, eight bars each, 24 bars or 46080 ticks. Nothing compares the melody with
  // this, so each list of melody bars below must keep eight entries.
  std::vector<std::pair<std::string, int>> song = a;
  song.insert(song.end(), b.begin(), b.end());
  song.insert(song.end(), a.begin(), a.end());
  const std::vector<Span> harmony = Harmony(song);
  const std::uint32_t end = Bars(song);

  const std::vector<std::string> tuneA{"r:2 F#5:2 A5:2 F#5:2 E5:4 D5:4", "D5:2 F#5:2 B5:6 A5:2 F#5:4",
                                       "G5:4 F#5:2 E5:2 D5:4 B4:4",      "E5:6 D5:2 C#5:8",
                                       "r:2 F#5:2 A5:2 D6:2 C#6:4 A5:4", "A5:2 C#6:2 E6:6 C#6:2 A5:4",
                                       "G5:4 F#5:2 E5:2 B4:4 D5:4",      "E5:8 r:4 C#5:2 E5:2"};
  const std::vector<std::string> tuneB{
      "D6:6 B5:2 A5:4 G5:4",           "A5:6 F#5:2 E5:4 C#5:4", "B5:4 G5:2 E5:2 D5:4 E5:4", "F#5:12 r:4",
      "r:2 B5:2 D6:2 F#6:2 E6:4 D6:4", "C#6:6 A5:2 E5:4 A5:4",  "A5:4 F#5:4 D#5:4 F#5:4",   "G5:4 E5:4 C#5:4 E5:4"};
  const std::vector<std::string> tuneA2{
      "r:2 F#5:2 A5:2 F#5:2 E5:4 D5:4", "D5:2 F#5:2 B5:6 A5:2 F#5:4", "G5:4 F#5:2 E5:2 D5:4 B4:4", "E5:6 D5:2 C#5:8",
      "r:2 F#5:2 A5:2 D6:2 F#6:4 E6:4", "C#6:4 A5:4 E5:4 F#5:4",      "G5:4 B5:4 A5:2 G5:2 E5:4",  "A5:8 r:8"};

  MidiTrack conductor("Menu");
  conductor.Tempo(0, 88);
  conductor.TimeSignature(0, 4, 2);

  MidiTrack melody("Vibraphone");
  // Program and controller settings belong to a channel, not a track, so each part needs a channel
  // of its own. Controllers 7, 10 and 91 are volume, pan and reverb; pan 64 is the centre.
  melody.Program(0, 1, kVibraphone);
  melody.Control(0, 1, 7, 100);
  melody.Control(0, 1, 10, 72);
  melody.Control(0, 1, 91, 70);
  PlayMelody(melody, 1, 0, Concat({tuneA, tuneB, tuneA2}), 84, 0.96);

  MidiTrack flute("Flute");
  flute.Program(0, 4, kFlute);
  flute.Control(0, 4, 7, 78);
  flute.Control(0, 4, 10, 52);
  flute.Control(0, 4, 91, 80);
  // Enters with the return of A at bar 16, doubling the vibraphone on the same bars and pitches
  // but more softly.
  PlayMelody(flute, 4, 16 * kBar, tuneA2, 66, 0.98);

  MidiTrack piano("Electric piano");
  piano.Program(0, 0, kElectricPiano);
  piano.Control(0, 0, 7, 86);
  piano.Control(0, 0, 10, 48);
  piano.Control(0, 0, 91, 60);
  // Eighth-note arpeggios rising and falling through the chord.
  static const int kArpeggio[8] = {0, 1, 2, 3, 4, 3, 2, 1};
  for (const Span& s : harmony) {
    std::vector<int> keys = Voicing(s.Harmony, 57);
    // The root an octave up completes the arpeggio: a seventh chord now has five keys, a triad
    // four.
    keys.push_back(keys.front() + 12);
    for (std::uint32_t t = 0; t < s.Length; t += 2 * kSixteenth) {
      // The step comes from the place in the bar, not in the chord. A chord entering at mid-bar
      // starts at step 4, the top of the figure, so the rise and fall runs on across the change.
      const int step = static_cast<int>(((s.Start + t) % kBar) / (2 * kSixteenth));
      // The modulo keeps triads in range. D/F# has keys 62, 66, 69, 74, so index 4 wraps to 62
      // instead of reading past the end.
      const int key = keys[static_cast<std::size_t>(kArpeggio[step] % static_cast<int>(keys.size()))];
      piano.Note(s.Start + t, 2 * kSixteenth, 0, key, step % 2 == 0 ? 62 : 52);
    }
  }

  MidiTrack pad("Pad");
  pad.Program(0, 3, kWarmPad);
  pad.Control(0, 3, 7, 70);
  pad.Control(0, 3, 91, 90);
  for (const Span& s : harmony) {
    for (int key : Voicing(s.Harmony, 50)) pad.Note(s.Start, s.Length, 3, key, 44);
  }

  MidiTrack bass("Bass");
  bass.Program(0, 2, kAcousticBass);
  bass.Control(0, 2, 7, 100);
  for (const Span& s : harmony) {
    const int root = BassKey(s.Harmony, 38);
    const int fifth = root + 7;
    // The full pattern lasts 6 + 2 + 4 + 4 = 16 sixteenths, the short one 6 + 2 = 8. Chords in
    // this tune must therefore last a whole or half bar; other lengths would leave gaps or
    // overlaps.
    if (s.Length >= kBar) {
      bass.Note(s.Start, 6 * kSixteenth, 2, root, 86);
      bass.Note(s.Start + 6 * kSixteenth, 2 * kSixteenth, 2, fifth, 70);
      bass.Note(s.Start + 8 * kSixteenth, 4 * kSixteenth, 2, root + 12, 78);
      bass.Note(s.Start + 12 * kSixteenth, 4 * kSixteenth, 2, fifth, 72);
    } else {
      bass.Note(s.Start, 6 * kSixteenth, 2, root, 84);
      bass.Note(s.Start + 6 * kSixteenth, 2 * kSixteenth, 2, fifth, 68);
    }
  }

  // A soft shaker from the middle section on.
  MidiTrack shaker("Shaker");
  shaker.Control(0, kDrumChannel, 7, 70);
  for (std::uint32_t t = 8 * kBar; t < end; t += 2 * kSixteenth) {
    // The beats are the quieter strokes here, 40 against 54, which leans the rhythm on the
    // off-beats.
    const bool onBeat = (t % (4 * kSixteenth)) == 0;
    shaker.Note(t, kSixteenth, kDrumChannel, kShaker, onBeat ? 40 : 54);
  }

  return MidiFile(kTicksPerQuarter, {conductor, melody, flute, piano, pad, bass, shaker}, end);
}

Bytes GameTune() {
  const std::vector<std::pair<std::string, int>> a{{"Am", 16}, {"F", 16}, {"C", 16}, {"G", 16},
                                                   {"Am", 16}, {"F", 16}, {"G", 16}, {"E7", 16}};
  const std::vector<std::pair<std::string, int>> b{{"F", 16},  {"G", 16},  {"Em", 16}, {"Am", 16},
                                                   {"Dm", 16}, {"Em", 16}, {"F", 16},  {"E7", 16}};
  // The form is A B A B, 32 bars in all. The melody below supplies four matching groups of eight
  // bars.
  std::vector<std::pair<std::string, int>> song;
  for (int i = 0; i < 2; ++i) {
    song.insert(song.end(), a.begin(), a.end());
    song.insert(song.end(), b.begin(), b.end());
  }
  const std::vector<Span> harmony = Harmony(song);
  const std::uint32_t end = Bars(song);

  const std::vector<std::string> tuneA{"A5:2 A5:2 E5:2 A5:2 C6:4 B5:2 A5:2", "C6:2 A5:2 F5:2 A5:2 C6:4 D6:2 C6:2",
                                       "E6:4 D6:2 C6:2 G5:4 E5:4",           "D5:2 G5:2 B5:2 D6:2 B5:4 G5:4",
                                       "A5:2 A5:2 E5:2 A5:2 C6:4 E6:4",      "F6:4 E6:2 D6:2 C6:4 A5:4",
                                       "B5:2 C6:2 D6:2 B5:2 G5:4 B5:4",      "G#5:4 B5:4 E6:4 D6:4"};
  const std::vector<std::string> tuneB{"A5:6 C6:2 F6:4 E6:4",
                                       "D6:6 B5:2 G5:4 D6:4",
                                       "E6:4 B5:4 G5:4 B5:4",
                                       "C6:6 B5:2 A5:8",
                                       "F5:2 A5:2 D6:2 F6:2 E6:2 D6:2 A5:4",
                                       "G5:2 B5:2 E6:2 G6:2 F#6:2 E6:2 B5:4",
                                       "A5:2 C6:2 F6:4 E6:2 C6:2 A5:4",
                                       "B5:4 G#5:4 E5:4 r:4"};
  const std::vector<std::string> tuneA2{"A5:2 A5:2 E5:2 A5:2 C6:4 B5:2 A5:2", "C6:2 A5:2 F5:2 A5:2 C6:4 D6:2 C6:2",
                                        "E6:4 D6:2 C6:2 G5:4 E5:4",           "D5:2 G5:2 B5:2 D6:2 B5:4 G5:4",
                                        "A5:2 C6:2 E6:2 A6:2 G6:2 E6:2 C6:4", "F6:2 E6:2 F6:2 A6:2 G6:4 F6:4",
                                        "D6:2 E6:2 G6:2 D6:2 B5:4 G5:4",      "E6:2 D6:2 B5:2 G#5:2 E5:4 r:4"};
  std::vector<std::string> tuneB2 = tuneB;
  // Only the last bar differs from tuneB: two more eighths replace part of the closing rest. It
  // must still add up to 16 sixteenths.
  tuneB2.back() = "B5:4 G#5:4 E5:2 G#5:2 B5:2 r:2";

  MidiTrack conductor("Match");
  conductor.Tempo(0, 150);
  conductor.TimeSignature(0, 4, 2);

  MidiTrack lead("Square lead");
  lead.Program(0, 0, kSquareLead);
  lead.Control(0, 0, 7, 84);
  lead.Control(0, 0, 10, 64);
  lead.Control(0, 0, 91, 40);
  PlayMelody(lead, 0, 0, Concat({tuneA, tuneB, tuneA2, tuneB2}), 92, 0.85);

  // On the repeat a sawtooth doubles the tune an octave down.
  MidiTrack saw("Saw lead");
  saw.Program(0, 3, kSawLead);
  saw.Control(0, 3, 7, 62);
  saw.Control(0, 3, 10, 40);
  // Starts halfway, at bar 16, and must take the same bars as the lead does from there. With -12,
  // A5 goes from key 81 to 69.
  PlayMelody(saw, 3, 16 * kBar, Concat({tuneA2, tuneB2}), 70, 0.8, -12);

  MidiTrack bass("Synth bass");
  bass.Program(0, 1, kSynthBass);
  bass.Control(0, 1, 7, 90);
  // Pumping eighths: root, root, octave, root, root, octave, root, fifth.
  static const int kBassLine[8] = {0, 0, 12, 0, 0, 12, 0, 7};
  for (const Span& s : harmony) {
    const int root = BassKey(s.Harmony, 33);
    for (std::uint32_t t = 0; t < s.Length; t += 2 * kSixteenth) {
      const int step = static_cast<int>(t / (2 * kSixteenth)) % 8;
      // Each note stops 20 ticks before the next eighth, so repeated roots are released before
      // they are struck again. The step counts from the start of the chord, and as each chord here
      // fills a bar, the pattern restarts on every bar line.
      bass.Note(s.Start + t, 2 * kSixteenth - 20, 1, root + kBassLine[step], step % 2 == 0 ? 104 : 88);
    }
  }

  MidiTrack clav("Clavinet");
  clav.Program(0, 2, kClavinet);
  clav.Control(0, 2, 7, 72);
  clav.Control(0, 2, 10, 84);
  // Chord stabs on the off-beats.
  for (const Span& s : harmony) {
    const std::vector<int> keys = Voicing(s.Harmony, 60);
    // Starting two sixteenths in and stepping by four gives stabs at ticks 240, 720, 1200 and 1680
    // of a bar, halfway between the beats.
    for (std::uint32_t t = 2 * kSixteenth; t < s.Length; t += 4 * kSixteenth) {
      for (int key : keys) clav.Note(s.Start + t, kSixteenth, 2, key, 70);
    }
  }

  // Synth brass holds the chords through the middle sections.
  MidiTrack brass("Synth brass");
  brass.Program(0, 4, kSynthBrass);
  brass.Control(0, 4, 7, 66);
  brass.Control(0, 4, 10, 30);
  for (const Span& s : harmony) {
    const std::uint32_t bar = s.Start / kBar;
    // Sections are eight bars long, so bars 8 to 15 and 24 to 31 give an odd quotient and play;
    // the others are skipped.
    if ((bar / 8) % 2 == 0) continue;  // only in the B sections
    for (int key : Voicing(s.Harmony, 55)) {
      brass.Note(s.Start, 7 * kSixteenth, 4, key, 72);
      // Two hits of seven sixteenths, each followed by a sixteenth of silence. The second falls at
      // mid-bar, which needs chords that last the whole bar.
      brass.Note(s.Start + 8 * kSixteenth, 7 * kSixteenth, 4, key, 64);
    }
  }

  MidiTrack drums("Drums");
  drums.Control(0, kDrumChannel, 7, 92);
  const std::uint32_t bars = end / kBar;
  for (std::uint32_t bar = 0; bar < bars; ++bar) {
    const std::uint32_t at = bar * kBar;
    // The last bar of each section, 7, 15, 23 and 31, is the fill; the crash then marks the first
    // bar of a section.
    const bool fill = bar % 8 == 7;
    if (bar % 8 == 0) drums.Note(at, 4 * kSixteenth, kDrumChannel, kCrash, 100);
    drums.Note(at, kSixteenth, kDrumChannel, kKick, 110);
    drums.Note(at + 8 * kSixteenth, kSixteenth, kDrumChannel, kKick, 104);
    // An extra kick in odd bars gives a two-bar pattern. It is left out of the fill, where the run
    // already fills the second half.
    if (bar % 2 == 1 && !fill) drums.Note(at + 10 * kSixteenth, kSixteenth, kDrumChannel, kKick, 90);
    drums.Note(at + 4 * kSixteenth, kSixteenth, kDrumChannel, kSnare, 100);
    if (!fill) {
      drums.Note(at + 12 * kSixteenth, kSixteenth, kDrumChannel, kSnare, 104);
      for (std::uint32_t e = 0; e < 8; ++e) {
        // The open hat falls on the last eighth of odd bars, leading into the next bar.
        const bool open = bar % 2 == 1 && e == 7;
        drums.Note(at + e * 2 * kSixteenth, kSixteenth, kDrumChannel, open ? kOpenHat : kClosedHat,
                   e % 2 == 0 ? 82 : 60);
      }
    } else {
      // Hats cover only the first half of the bar, because the run takes sixteenths 8 to 15; the
      // snare on the fourth beat is dropped for the same reason.
      for (std::uint32_t e = 0; e < 4; ++e) {
        drums.Note(at + e * 2 * kSixteenth, kSixteenth, kDrumChannel, kClosedHat, e % 2 == 0 ? 82 : 60);
      }
      // A tom run down into the next section.
      static const int kRun[8] = {kSnare, kSnare, kHighTom, kHighTom, kHighMidTom, kLowMidTom, kLowTom, kLowTom};
      for (std::uint32_t i = 0; i < 8; ++i) {
        // Velocity climbs by 4 a stroke, from 84 to 112, so the run swells towards the crash that
        // opens the next section.
        drums.Note(at + (8 + i) * kSixteenth, kSixteenth, kDrumChannel, kRun[i], 84 + static_cast<int>(i) * 4);
      }
    }
  }

  return MidiFile(kTicksPerQuarter, {conductor, lead, saw, bass, clav, brass, drums}, end);
}

}  // namespace datagen
