// SPDX-License-Identifier: GPL-2.0-or-later
// The synthesizer of the game's tunes: FluidSynth with a General MIDI soundfont, set up for what
// the tunes need, fed the tune's events as their time comes and rendered block by block. One
// thread at a time uses it: the audio device's once it plays.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/MidiFile.h"

namespace platform {

struct FluidSynthLibrary;

class TuneSynth {
 public:
  static constexpr int kRate = 44100;  // frames a second, two channels
  static constexpr int kBlock = 64;    // the synthesizer's own block; events start on its edges
  // The blocks rendered in one call while no event is due; the processor time is read after each
  // call. The synthesizer renders them voice by voice, so longer calls cost less (the same sound:
  // 2048 frames a call instead of 512 spend 3 % less on the menu tune).
  static constexpr int kBlocksPerCall = 32;
  // Buffers in a row that run over their time before a tune is given up as one the synthesizer
  // cannot play.
  static constexpr int kStrikes = 3;
  // The audio device's buffer: 8192 frames, 186 ms, so that its thread wakes about 5 times a
  // second. Each time the synthesizer starts cold (its voices, samples and reverb out of the
  // processor's caches), so fewer, longer bursts cost less (the README gives the figures for 2048,
  // 4096 and 8192 frames). The price is that music
  // off, the volume and a new tune take effect up to two buffers later, under half a second.
  static constexpr int kDeviceFrames = 8192;
  // A buffer may take at most this share of its own time to render (Render's budget); a recording
  // is held to the same over each buffer's worth of frames.
  static constexpr double kRenderShare = 0.5;
  static constexpr const char* kCannotKeepUp = "the synthesizer cannot keep up with the tune; the music stops";

  // Loads FluidSynth and makes ready to read the soundfont: of each tune only the instruments it
  // chooses, their samples when it first chooses them. Null, with the reason in `why`, when
  // either cannot be loaded.
  static std::unique_ptr<TuneSynth> Create(const std::string& soundFont, std::string& why);
  ~TuneSynth();
  TuneSynth(const TuneSynth&) = delete;
  TuneSynth& operator=(const TuneSynth&) = delete;

  // The tune plays from its start, in place of the one before; `name` names it in messages.
  void Start(std::shared_ptr<const Tune> tune, const std::string& name);
  // 0 (silent) to 100 (the full loudness of the soundfont's instruments, without clipping the
  // game's tunes).
  void SetVolume(int volume);

  // Fills `frames` interleaved stereo frames. The processor time spent is checked as it goes:
  // when one call takes more than `budget` seconds, the rest of its frames are silent; after
  // kStrikes calls in a row like that the tune stops, with one line on stderr naming it.
  void Render(float* stereo, int frames, double budget);

  bool Playing() const { return tune_ != nullptr; }
  // Stops the tune, with one line on stderr naming it (the first time for this tune).
  void StopTune(const char* why);
  // The round of the tune now playing (1 from Start; each start over begins the next) and the
  // frames rendered since Start before it began.
  int Round() const { return round_; }
  std::int64_t RoundStart() const { return roundStart_; }

  // Everything of the synthesizer that shapes its sound (FluidSynth's version, the rate, the
  // voices, the interpolation, the effects, the gain), as one line: a recording of a tune stands
  // for the synthesizer's own sound only while this is the same.
  static std::string SoundSettings();

 private:
  TuneSynth() = default;
  void Reset();
  int SendDue();
  void Send(const TuneEvent& event);
  void LoadInstrumentsOf(const Tune& tune);

  const FluidSynthLibrary* fluid_ = nullptr;
  struct Handles;
  std::unique_ptr<Handles> handles_;

  std::shared_ptr<const Tune> tune_;
  std::string name_;
  std::size_t next_ = 0;       // the first event not yet sent
  double position_ = 0;        // frames since the tune (last) started over
  std::int64_t rendered_ = 0;  // frames since Start
  std::int64_t roundStart_ = 0;
  int round_ = 1;
  int strikes_ = 0;
  float volume_ = 1.0f;
  int program_[16]{};  // what each channel was last set to (bank and program), -1 unknown
  int bank_[16]{};
  int freshCc_[16][128]{};  // every controller as the synthesizer starts
  int freshWheelRange_[16]{};
  std::string soundFont_;
  bool wholeSoundFont_ = false;           // loaded whole (it could not be cut down)
  std::set<std::pair<int, int>> loaded_;  // the presets (bank, program) asked for so far
};

}  // namespace platform
