// SPDX-License-Identifier: GPL-2.0-or-later
// The recordings of the game's tunes: each tune rendered once on a machine into a file of the
// user's cache folder, from the synthesizer as it plays from the tune's start, and from then on
// streamed from there instead of synthesized. A recording holds two rounds of the tune: round 1
// from its start, and round 2, which begins with round 1's reverb still sounding; played, it is
// round 1 once and round 2 over and over (round 2's end leads into round 2 as it would into
// round 3: with the same echo).
//
// The file: a header (a magic, the format's version, the key, round 1's and round 2's frames, the
// length and a checksum of the sound), then the sound, an MPEG-1 Layer II stream of the stereo
// frames at 44.1 kHz and 256 kbit/s (4.2 MB for the menu's two rounds, where 16-bit samples took
// 23 MB), cheap to decode as it plays. The key is
// a hash of everything the sound depends on (the tune's bytes, the soundfont, the synthesizer);
// the file's name is the tune's own name and the key, so a changed tune, soundfont or synthesizer
// gets a recording of its own and the old one is removed.
//
// While the first recording of a tune is made, the device plays it from a temporary file of the
// plain 16-bit frames, which grows as the synthesizer goes; that file goes with the end of the
// playing. A temporary file is locked by its writer (flock) for as long as it is written, so what a
// writer that died left is known for what it is and removed by the next game.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A fast 64-bit checksum of a run of bytes given in parts of any length.
class Checksum64 {
 public:
  void Add(const void* data, std::size_t bytes);
  std::uint64_t Value() const;

 private:
  void Word(std::uint64_t word);
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
  std::uint64_t pending_ = 0;  // the bytes of a word not yet whole
  int pendingBytes_ = 0;
  std::uint64_t length_ = 0;
};

std::uint64_t ChecksumOf(const void* data, std::size_t bytes);

// $XDG_CACHE_HOME/tamblix, else $HOME/.cache/tamblix (each only when an absolute path); empty when
// neither gives one.
std::string TuneCacheFolder();
// Makes the folder and each missing one above it (mode 0700) and checks that files can be made in
// it; false, with the reason in `why`, when not.
bool MakeCacheFolder(const std::string& folder, std::string& why);

// The key of a tune's recording: the tune's bytes (their checksum), the soundfont's path, size and
// modification time, and the synthesizer's sound settings (TuneSynth::SoundSettings).
std::uint64_t TuneCacheKey(std::uint64_t tuneChecksum, const std::string& soundFont, const std::string& soundSettings);

// The file name of a tune's recording: "Menu-0123456789abcdef.tune" for the tune Menu.mid.
std::string RecordingName(const std::string& tunePath, std::uint64_t key);

// The longest round recorded, in frames: a longer tune is synthesized as it plays.
constexpr std::int64_t kMostRoundFrames = std::int64_t{300} * 44100;
// The most sound a recording may hold, in bytes: far more than two rounds of that length take.
constexpr std::int64_t kMostSoundBytes = std::int64_t{48} << 20;

struct Mp2Writer;

// A recording, whole or still being written: what the reader may read of it grows as the writer
// goes. Shared by the thread that writes it and the audio device's, which reads it. A recording
// being made holds plain frames; a finished one read from the cache, compressed sound.
class TuneRecording {
 public:
  static constexpr std::uint32_t kVersion = 3;
  static constexpr int kHeaderBytes = 64;
  static constexpr int kFrameBytes = 4;  // two 16-bit samples, in a recording being made

  ~TuneRecording();
  TuneRecording(const TuneRecording&) = delete;
  TuneRecording& operator=(const TuneRecording&) = delete;

  // The frames of round 1 and of round 2, 0 while not known; round 2's are known once the
  // recording is whole.
  std::int64_t Round1() const { return round1_.load(std::memory_order_acquire); }
  std::int64_t Round2() const { return round2_.load(std::memory_order_acquire); }
  // The frames that may be read: those written so far.
  std::int64_t Written() const { return written_.load(std::memory_order_acquire); }
  // Whether it holds compressed sound (a finished recording from the cache) or plain frames.
  bool Compressed() const { return soundBytes_ > 0; }
  // Reads `frames` plain frames from `frame` on (all written); false when the file cannot be read
  // or holds compressed sound.
  bool Read(std::int64_t frame, int frames, std::int16_t* stereo) const;

 private:
  friend class TuneRecorder;
  friend class Mp2Reader;
  friend std::shared_ptr<TuneRecording> OpenRecording(const std::string&, std::uint64_t, std::string&, bool*);
  explicit TuneRecording(int fd) : fd_(fd) {}
  int fd_;
  std::int64_t soundBytes_ = 0;  // of compressed sound after the header
  std::atomic<std::int64_t> round1_{0};
  std::atomic<std::int64_t> round2_{0};
  std::atomic<std::int64_t> written_{0};
};

// The finished recording in `path`, checked whole (its size, its header, the key, the checksum of
// its sound, and that the sound is a stream of the frames the header gives), with work bounded by
// kMostSoundBytes whatever the file claims. Null when there is none: `why` is empty when the file
// is not there, else says what is wrong with it; `blocked` is set when something that is no
// file at all (a folder, say) stands at its name, which no recording can replace.
std::shared_ptr<TuneRecording> OpenRecording(const std::string& path, std::uint64_t key, std::string& why,
                                             bool* blocked = nullptr);

// Removes from the cache folder what is ours and of no more use: the temporary files of writers
// that died (unlocked, and older than a few seconds), and recordings of the earlier format of
// plain frames. Returns how many went.
int RemoveDeadRecordings(const std::string& folder);

// Writes a recording: the plain frames under a temporary name in the folder while it is made, for
// the device to play as they come, and the compressed sound under another, which takes the final
// name once the recording is whole, so that a file of the final name is always whole.
class TuneRecorder {
 public:
  // Makes the folder when needed (mode 0700) and begins the recording of the tune `tunePath`
  // under `key`. Null, with the reason in `why`, when the folder cannot be made or written.
  static std::unique_ptr<TuneRecorder> Begin(const std::string& folder, const std::string& tunePath, std::uint64_t key,
                                             std::string& why);
  ~TuneRecorder();  // a recording not finished is removed
  TuneRecorder(const TuneRecorder&) = delete;
  TuneRecorder& operator=(const TuneRecorder&) = delete;

  // The plain frames written so far, which the device may play while they are written.
  const std::shared_ptr<TuneRecording>& Recording() const { return recording_; }
  const std::string& Path() const { return temporary_; }
  const std::string& FinalPath() const { return final_; }
  std::uint64_t Key() const { return key_; }
  std::int64_t Frames() const { return frames_; }

  // Adds stereo frames (full scale 1.0, rounded to the nearest step and held within full scale).
  // False, with the reason, when they cannot be written.
  bool Append(const float* stereo, int frames, std::string& why);
  // The frames so far are round 1.
  void EndRound1();
  // The frames so far end round 2: the recording is whole. The compressed sound is finished, its
  // header written, and it takes its final name; the plain frames lose theirs (they play on while
  // the device holds them), and the tune's recordings under other keys are removed. False, with
  // the reason, when that fails (the recording still plays, from the plain frames).
  bool Finish(std::string& why);

 private:
  TuneRecorder() = default;
  std::shared_ptr<TuneRecording> recording_;
  std::string folder_;
  std::string stem_;  // the tune's name
  std::string final_;
  std::string temporary_;
  std::string compressedTemporary_;
  int compressedFd_ = -1;
  std::unique_ptr<Mp2Writer> compressed_;
  std::int64_t frames_ = 0;
  std::uint64_t key_ = 0;
  bool finished_ = false;
  std::vector<std::int16_t> samples_;
};

class Mp2Reader;

// Plays a recording: round 1, then round 2 over and over. It never reads past what is written:
// a buffer that would is silent, and the recording goes on from where it was at the next one. A
// compressed recording that turns out damaged as it plays falls silent and is stopped.
class RecordingPlayer {
 public:
  RecordingPlayer();
  ~RecordingPlayer();
  void Start(std::shared_ptr<const TuneRecording> recording);  // from its start
  void Stop();
  bool Playing() const { return recording_ != nullptr; }
  // Fills `frames` interleaved stereo frames, scaled by `volume` (0 to 1). False when they are
  // silent because the recording is not written that far yet or cannot be read.
  bool Render(float* stereo, int frames, float volume);

 private:
  bool RenderCompressed(float* stereo, int frames, float volume);
  bool DecodeBatch();

  // A compressed recording is decoded this many frames at a time (0.74 s, 128 KB): decoded as the
  // device asks, a buffer of 8192 frames at a time, each woken decoder cost three times as much.
  static constexpr int kBatchFrames = 32768;

  std::shared_ptr<const TuneRecording> recording_;
  std::unique_ptr<Mp2Reader> reader_;
  std::int64_t position_ = 0;          // of the next frame read or, compressed, decoded
  std::vector<std::int16_t> samples_;  // frames read or decoded
  std::size_t heard_ = 0;              // of the decoded frames, those played
};

}  // namespace platform
