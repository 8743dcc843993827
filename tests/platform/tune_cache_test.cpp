// SPDX-License-Identifier: GPL-2.0-or-later
// The recordings of the tunes: the file written and read back, the files refused, the order the
// player streams a recording in and its volume, and (with a soundfont) that a recording sounds
// exactly as the synthesizer does live.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MidiFile.h"
#include "platform/music/SynthRecording.h"
#include "platform/music/TuneCache.h"
#include "platform/music/TuneSynth.h"
#include "tests/ReadFile.h"

namespace {

namespace fs = std::filesystem;
using platform::OpenRecording;
using platform::RecordingPlayer;
using platform::TuneRecorder;
using platform::TuneRecording;

constexpr std::uint64_t kKey = 0x0123456789ABCDEFu;
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Frame i of the fake tune: its left sample i, its right sample -i (as steps of 16 bits).
std::vector<float> FakeFrames(int first, int count) {
  std::vector<float> frames;
  for (int i = first; i < first + count; ++i) {
    frames.push_back(static_cast<float>(i) / 32768.0f);
    frames.push_back(static_cast<float>(-i) / 32768.0f);
  }
  return frames;
}

class TuneCache : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tamblix-cache-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A recorder of the fake tune "Data/Menu.mid" with rounds of `round1` and `round2` frames,
  // written up to `written` frames (all of them and finished when -1).
  std::unique_ptr<TuneRecorder> Record(int round1, int round2, int written = -1, std::uint64_t key = kKey) {
    std::string why;
    std::unique_ptr<TuneRecorder> recorder = TuneRecorder::Begin(Folder(), "Data/Menu.mid", key, why);
    EXPECT_TRUE(recorder) << why;
    if (!recorder) return nullptr;
    const int total = round1 + round2;
    const int count = written < 0 ? total : written;
    for (int at = 0; at < count;) {
      const int part = std::min({50, count - at, at < round1 ? round1 - at : count - at});
      const std::vector<float> frames = FakeFrames(at, part);
      EXPECT_TRUE(recorder->Append(frames.data(), part, why)) << why;
      at += part;
      if (at == round1) recorder->EndRound1();
    }
    if (written < 0) {
      EXPECT_TRUE(recorder->Finish(why)) << why;
    }
    return recorder;
  }
  std::string Folder() const { return (folder_ / "tamblix").string(); }
  std::string Final(std::uint64_t key = kKey) const {
    return Folder() + "/" + platform::RecordingName("Menu.mid", key);
  }

  fs::path folder_;
};

// What the player hears of a recording: `frames` frames from its start, at full volume.
std::vector<float> Heard(std::shared_ptr<const TuneRecording> recording, int frames) {
  RecordingPlayer player;
  player.Start(std::move(recording));
  std::vector<float> heard(2 * static_cast<std::size_t>(frames));
  for (int at = 0; at < frames; at += 1000) {
    if (!player.Render(heard.data() + 2 * at, std::min(1000, frames - at), 1.0f)) return {};
  }
  return heard;
}

// The recording is kept compressed, and sounds as it was written: round 1 once, then round 2
// over and over, each within a small error of what the synthesizer gave.
TEST_F(TuneCache, RecordingReadsBackAsWritten) {
  constexpr int kRound1 = 30000;
  constexpr int kRound2 = 20000;
  // Round 1 a tone of 441 Hz, round 2 one of 882 Hz: each round's own sound is heard.
  auto sample = [](int frame, int channel) {
    const double hertz = frame < kRound1 ? 441 : 882;
    return static_cast<float>(0.5 * std::sin(2 * M_PI * hertz * frame / 44100 + channel));
  };
  std::string why;
  std::unique_ptr<TuneRecorder> recorder = TuneRecorder::Begin(Folder(), "Data/Menu.mid", kKey, why);
  ASSERT_TRUE(recorder) << why;
  for (int at = 0; at < kRound1 + kRound2; at += 500) {
    std::vector<float> frames;
    for (int i = at; i < at + 500; ++i) frames.insert(frames.end(), {sample(i, 0), sample(i, 1)});
    ASSERT_TRUE(recorder->Append(frames.data(), 500, why)) << why;
    if (at + 500 == kRound1) recorder->EndRound1();
  }
  ASSERT_TRUE(recorder->Finish(why)) << why;
  EXPECT_EQ(fs::path(Final()).filename(), "Menu-0123456789abcdef.tune");
  EXPECT_EQ(fs::status(Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_LT(fs::file_size(Final()), 50000u * 4 / 5);  // against the 200000 bytes of the plain frames
  const std::shared_ptr<TuneRecording> recording = OpenRecording(Final(), kKey, why);
  ASSERT_TRUE(recording) << why;
  EXPECT_TRUE(recording->Compressed());
  EXPECT_EQ(recording->Round1(), kRound1);
  EXPECT_EQ(recording->Round2(), kRound2);
  EXPECT_EQ(recording->Written(), kRound1 + kRound2);
  const int kHeard = kRound1 + 3 * kRound2;
  const std::vector<float> heard = Heard(recording, kHeard);
  ASSERT_EQ(heard.size(), 2u * kHeard);
  // The error's power against the tones' by each round heard: the sound of each is its own.
  double error[4] = {}, power[4] = {};
  for (int i = 0; i < kHeard; ++i) {
    const int round = i < kRound1 ? 0 : 1 + (i - kRound1) / kRound2;
    const int frame = i < kRound1 ? i : kRound1 + (i - kRound1) % kRound2;
    for (int channel = 0; channel < 2; ++channel) {
      const double want = sample(frame, channel);
      error[round] += (heard[2 * i + channel] - want) * (heard[2 * i + channel] - want);
      power[round] += want * want;
    }
  }
  for (int round = 0; round < 4; ++round)
    EXPECT_GT(10 * std::log10(power[round] / error[round]), 30.0) << "dB, round " << round;
  // Round 2 again, decoded once more from its start, sounds exactly as the first time.
  for (int again = 1; again < 3; ++again) {
    const auto first = heard.begin() + 2 * kRound1;
    EXPECT_TRUE(std::equal(first, first + 2 * kRound2, first + 2 * again * kRound2)) << "round 2, time " << again + 1;
  }
  // Nothing is left beside it: no temporary file.
  recorder.reset();
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

// Samples are rounded to the nearest step of 16 bits and held within full scale.
TEST_F(TuneCache, SamplesRoundToTheNearestStepWithinFullScale) {
  std::string why;
  std::unique_ptr<TuneRecorder> recorder = TuneRecorder::Begin(Folder(), "Menu.mid", kKey, why);
  ASSERT_TRUE(recorder) << why;
  const float step = 1.0f / 32768.0f;
  const std::vector<float> frames = {0.4f * step, 0.6f * step, -0.6f * step, 2.0f, -2.0f, 1.0f, 100.4f * step, 0};
  ASSERT_TRUE(recorder->Append(frames.data(), 4, why));
  std::vector<std::int16_t> samples(8);
  ASSERT_TRUE(recorder->Recording()->Read(0, 4, samples.data()));
  EXPECT_EQ(samples, (std::vector<std::int16_t>{0, 1, -1, 32767, -32768, 32767, 100, 0}));
}

// Every file that is not a whole recording of the tune under its key is refused, saying why, and
// what it costs to tell is bounded whatever its header claims.
TEST_F(TuneCache, DamagedRecordingsAreRefused) {
  Record(3000, 2000);
  const std::uintmax_t size = fs::file_size(Final());
  const std::uintmax_t sound = size - TuneRecording::kHeaderBytes;
  struct Case {
    const char* Name;
    std::function<void(std::fstream&)> Spoil = [](std::fstream&) {};
    std::uintmax_t Size = 0;  // the file cut or stretched (with a hole) to this size, when not 0
    std::uint64_t Key = kKey;
    std::string Why;
  };
  auto at = [](std::streamoff offset, char byte) {
    return [=](std::fstream& file) {
      file.seekp(offset);
      file.put(byte);
    };
  };
  auto number = [](std::streamoff offset, std::uint64_t value) {
    return [=](std::fstream& file) {
      file.seekp(offset);
      for (int i = 0; i < 8; ++i) file.put(static_cast<char>(value >> (8 * i)));
    };
  };
  // The sound replaced by bytes of no sound, under a checksum that fits them.
  auto noise = [&](std::fstream& file) {
    std::vector<char> bytes(sound);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 13);
    file.seekp(TuneRecording::kHeaderBytes);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    number(48, platform::ChecksumOf(bytes.data(), bytes.size()))(file);
  };
  constexpr std::uint64_t kTerabyte = std::uint64_t{1} << 40;
  // clang-format off
  const Case cases[] = {
      {.Name = "Magic", .Spoil = at(0, 'X'), .Why = "is not a recording of a tune"},
      {.Name = "Version", .Spoil = at(8, 1), .Why = "is a recording of format 1, not 3"},
      {.Name = "Key", .Key = kKey + 1, .Why = "is the recording of another tune, soundfont or synthesizer"},
      {.Name = "NoRound", .Spoil = number(24, 0), .Why = "gives rounds of 0 and 2000 frames"},
      {.Name = "EndlessRound", .Spoil = number(32, kTerabyte), .Why = "gives rounds of 3000 and 1099511627776 frames"},
      {.Name = "EndlessSound", .Spoil = number(40, kTerabyte), .Size = 64 + kTerabyte,
       .Why = "gives 1099511627776 bytes of sound"},
      {.Name = "Truncated", .Size = size - 1,
       .Why = "is " + std::to_string(size - 1) + " bytes, not the " + std::to_string(size) + " its header gives"},
      {.Name = "HeaderOnly", .Size = 20, .Why = "is too short to be a recording of a tune"},
      {.Name = "Sound", .Spoil = at(static_cast<std::streamoff>(64 + sound / 2), 99), .Why = "does not match its checksum"},
      {.Name = "Noise", .Spoil = noise, .Why = "holds no sound that can be read"},
      {.Name = "OtherRounds", .Spoil = number(32, 2000 + 1152), .Why = "holds other sound than its header gives"},
  };
  // clang-format on
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    Record(3000, 2000);
    {
      std::fstream file(Final(), std::ios::in | std::ios::out | std::ios::binary);
      c.Spoil(file);
    }
    std::error_code cannot;  // a file system without room for the hole: the case is left out
    if (c.Size != 0) fs::resize_file(Final(), c.Size, cannot);
    if (cannot) continue;
    std::string why;
    EXPECT_FALSE(OpenRecording(Final(), c.Key, why)) << c.Name;
    EXPECT_EQ(why, c.Why) << c.Name;
  }
  std::string why;
  EXPECT_FALSE(OpenRecording(Folder() + "/Nothing.tune", kKey, why));
  EXPECT_EQ(why, "") << "a missing recording is no fault";
  bool blocked = false;
  fs::create_directories(Folder() + "/Folder.tune");
  EXPECT_FALSE(OpenRecording(Folder() + "/Folder.tune", kKey, why, &blocked));
  EXPECT_EQ(why, "is not a file");
  EXPECT_TRUE(blocked);
}

// While a recording is made its final name is not there; a new one for the tune removes its
// recordings under other keys; one given up leaves nothing behind.
TEST_F(TuneCache, RecordingsReplaceTheTunesOlderOnes) {
  Record(300, 200, -1, kKey + 1);
  Record(300, 200, -1, kKey + 2);
  std::ofstream(Folder() + "/Game-0123456789abcdef.tune") << "another tune's";
  std::ofstream(Folder() + "/Menu-0123456789abcdef.pcm") << "the earlier format's";
  std::unique_ptr<TuneRecorder> making = Record(300, 200, 400);
  EXPECT_FALSE(fs::exists(Final()));
  EXPECT_TRUE(fs::exists(making->Path()));
  making.reset();
  EXPECT_FALSE(fs::exists(Final()));
  Record(300, 200);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Game-0123456789abcdef.tune", "Menu-0123456789abcdef.tune"}));
}

// What a game killed while recording left is removed by a later one: only files of ours that no
// living writer holds locked, here or on another machine sharing the folder.
TEST_F(TuneCache, LeftoversOfDeadWritersAreRemoved) {
  fs::create_directories(Folder());
  const auto leave = [&](const std::string& name, bool old) {
    std::ofstream(Folder() + "/" + name) << "half a tune";
    if (old) fs::last_write_time(Folder() + "/" + name, fs::file_time_type::clock::now() - std::chrono::minutes(20));
  };
  const std::string key = "-0123456789abcdef";
  leave(".Menu" + key + ".4242-0.tmp", true);       // killed while recording: its frames
  leave(".Menu" + key + ".4242-0.tune.tmp", true);  // and its sound
  leave("Game" + key + ".pcm", true);               // a recording of the earlier format
  leave(".Menu" + key + ".4343-0.tmp", true);       // a writer at work: locked
  leave(".Menu" + key + ".4444-0.tmp", false);      // just made, maybe not locked yet
  leave(".Menu-mine.4242-0.tmp", true);             // not a name of ours
  leave("notes.pcm", true);
  fs::create_directories(Folder() + "/Menu" + key + ".pcm.d");
  const int writer = ::open((Folder() + "/.Menu" + key + ".4343-0.tmp").c_str(), O_RDWR);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  EXPECT_EQ(platform::RemoveDeadRecordings(Folder()), 3);
  ::close(writer);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".Menu" + key + ".4343-0.tmp", ".Menu" + key + ".4444-0.tmp",
                                             ".Menu-mine.4242-0.tmp", "Menu" + key + ".pcm.d", "notes.pcm"}));
  // A recording that is being made is locked by its writer.
  std::unique_ptr<TuneRecorder> making = Record(300, 200, 400);
  fs::last_write_time(making->Path(), fs::file_time_type::clock::now() - std::chrono::minutes(20));
  EXPECT_EQ(platform::RemoveDeadRecordings(Folder()), 1);  // the one no longer held
  EXPECT_TRUE(fs::exists(making->Path()));
}

// Where the folder cannot be made there is no recording, and the reason says why.
TEST_F(TuneCache, FolderThatCannotBeMadeRefusesRecording) {
  fs::create_directories(folder_);
  std::ofstream(folder_ / "file") << "not a folder";
  std::string why;
  EXPECT_FALSE(TuneRecorder::Begin((folder_ / "file" / "tamblix").string(), "Menu.mid", kKey, why));
  EXPECT_EQ(why, "cannot be made: Not a directory");
  EXPECT_FALSE(platform::MakeCacheFolder((folder_ / "file").string(), why));
}

TEST(TuneCacheFolder, FollowsTheXdgRules) {
  struct Case {
    const char* Cache;  // null: unset
    const char* Home;
    const char* Want;
  };
  const Case cases[] = {{"/c", "/h", "/c/tamblix"},
                        {nullptr, "/h", "/h/.cache/tamblix"},
                        {"relative", "/h", "/h/.cache/tamblix"},
                        {nullptr, nullptr, ""},
                        {"", "relative", ""}};
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::string keptCache = cache != nullptr ? cache : "";
  const std::string keptHome = home != nullptr ? home : "";
  auto set = [](const char* name, const char* value) {
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  };
  for (const Case& c : cases) {
    set("XDG_CACHE_HOME", c.Cache);
    set("HOME", c.Home);
    EXPECT_EQ(platform::TuneCacheFolder(), c.Want)
        << (c.Cache ? c.Cache : "unset") << ", " << (c.Home ? c.Home : "unset");
  }
  set("XDG_CACHE_HOME", cache != nullptr ? keptCache.c_str() : nullptr);
  set("HOME", home != nullptr ? keptHome.c_str() : nullptr);
}

// The player streams round 1, then round 2 over and over, at its volume, in buffers of any
// length; it never reads past what the writer has written, and goes on from there when more is.
TEST_F(TuneCache, PlayerStreamsRound1ThenRound2OverAndOver) {
  constexpr int kRound1 = 300;
  constexpr int kRound2 = 70;
  std::unique_ptr<TuneRecorder> recorder = Record(kRound1, kRound2, 100);
  RecordingPlayer player;
  player.Start(recorder->Recording());
  std::vector<float> buffer(2 * 64);
  auto expectFrames = [&](const std::vector<int>& frames, float volume) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      ASSERT_FLOAT_EQ(buffer[2 * i], volume * static_cast<float>(frames[i]) / 32768.0f) << i;
      ASSERT_FLOAT_EQ(buffer[2 * i + 1], -volume * static_cast<float>(frames[i]) / 32768.0f) << i;
    }
  };
  std::vector<int> heard;  // the frames streamed, in order
  auto play = [&](int frames, float volume) {
    buffer.assign(2 * static_cast<std::size_t>(frames), 1.0f);
    const bool sounded = player.Render(buffer.data(), frames, volume);
    if (sounded) {
      for (int i = 0; i < frames; ++i)
        heard.push_back(static_cast<int>(std::lround(buffer[2 * i] * 32768.0f / volume)));
    }
    return sounded;
  };
  EXPECT_TRUE(play(64, 1.0f));
  EXPECT_FALSE(play(64, 1.0f));  // frames 64 to 127: not all written yet
  for (float sample : buffer) ASSERT_EQ(sample, 0.0f);
  std::string why;
  const std::vector<float> more = FakeFrames(100, kRound1 - 100);
  ASSERT_TRUE(recorder->Append(more.data(), kRound1 - 100, why));
  recorder->EndRound1();
  const std::vector<float> round2 = FakeFrames(kRound1, kRound2);
  ASSERT_TRUE(recorder->Append(round2.data(), kRound2, why));
  EXPECT_FALSE(play(kRound1 + kRound2, 1.0f));  // past the end of what is written, before it is whole
  ASSERT_TRUE(recorder->Finish(why)) << why;
  EXPECT_TRUE(play(64, 0.5f));
  expectFrames({64, 65, 66}, 0.5f);
  while (heard.size() < 1000) ASSERT_TRUE(play(heard.size() % 2 == 0 ? 100 : 37, 0.25f));
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const int want = i < kRound1 ? static_cast<int>(i) : kRound1 + static_cast<int>((i - kRound1) % kRound2);
    ASSERT_EQ(heard[i], want) << "frame " << i << " streamed";
  }
  player.Start(recorder->Recording());  // from the start again
  EXPECT_TRUE(play(3, 1.0f));
  expectFrames({0, 1, 2}, 1.0f);
}

// A recording made through the synthesizer streams the very frames the synthesizer plays live
// from the tune's start, over its first two rounds.
TEST(SynthRecording, StreamsWhatTheSynthesizerPlaysLive) {
  std::string why;
  std::unique_ptr<platform::TuneSynth> recordingSynth = platform::TuneSynth::Create(kSoundFont, why);
  std::unique_ptr<platform::TuneSynth> liveSynth = platform::TuneSynth::Create(kSoundFont, why);
  if (!recordingSynth || !liveSynth) GTEST_SKIP() << "no synthesizer here: " << why;
  auto tune = std::make_shared<platform::Tune>();
  ASSERT_EQ(platform::ReadTune(tests::ReadBytes("Data/Game.mid"), *tune), "");
  const fs::path folder = fs::temp_directory_path() / ("tamblix-synth-recording-" + std::to_string(::getpid()));
  std::unique_ptr<TuneRecorder> recorder = TuneRecorder::Begin(folder.string(), "Data/Game.mid", kKey, why);
  ASSERT_TRUE(recorder) << why;
  platform::SynthRecording recording(*recordingSynth, tune, "Data/Game.mid", std::move(recorder));
  platform::SynthRecording::Step step;
  while ((step = recording.Next(why)) == platform::SynthRecording::Step::Going) {
  }
  ASSERT_EQ(step, platform::SynthRecording::Step::Whole) << why;
  // Kept, its compressed sound the frames of both rounds (the last step ends on a round's start).
  const std::shared_ptr<TuneRecording> kept = OpenRecording(recording.FinalPath(), kKey, why);
  ASSERT_TRUE(kept) << why;
  const std::int64_t round1 = recording.Recording()->Round1();
  const std::int64_t round2 = recording.Recording()->Round2();
  // 51.2 s a round, ending on the synthesizer's blocks.
  EXPECT_NEAR(static_cast<double>(round1), 51.2 * platform::TuneSynth::kRate, platform::TuneSynth::kBlock);
  EXPECT_NEAR(static_cast<double>(round2), 51.2 * platform::TuneSynth::kRate, platform::TuneSynth::kBlock);

  RecordingPlayer player;
  player.Start(recording.Recording());
  liveSynth->Start(tune, "Data/Game.mid");
  constexpr int kFrames = 8192;  // as the device asks for them
  std::vector<float> live(2 * kFrames);
  std::vector<float> streamed(2 * kFrames);
  float loudest = 0;
  for (std::int64_t at = 0; at < round1 + round2; at += kFrames) {
    liveSynth->Render(live.data(), kFrames, 1e9);
    ASSERT_TRUE(player.Render(streamed.data(), kFrames, 1.0f));
    const std::int64_t frames = std::min<std::int64_t>(kFrames, round1 + round2 - at);
    for (std::int64_t i = 0; i < 2 * frames; ++i) {
      loudest = std::max(loudest, std::fabs(live[i]));
      ASSERT_NEAR(streamed[i], live[i], 1.0f / 32768) << "frame " << at + i / 2;
    }
  }
  EXPECT_GT(loudest, 0.1f);
  fs::remove_all(folder);
}

}  // namespace
