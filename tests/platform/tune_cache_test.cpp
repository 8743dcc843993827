// The recordings of the tunes: the file written and read back, the files refused, the order the
// player streams a recording in and its volume, and (with a soundfont) that a recording sounds
// exactly as the synthesizer does live.
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST_F(TuneCache, RecordingReadsBackAsWritten) {
  Record(300, 200);
  EXPECT_EQ(fs::path(Final()).filename(), "Menu-0123456789abcdef.pcm");
  EXPECT_EQ(fs::status(Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  std::string why;
  const std::shared_ptr<TuneRecording> recording = OpenRecording(Final(), kKey, why);
  ASSERT_TRUE(recording) << why;
  EXPECT_EQ(recording->Round1(), 300);
  EXPECT_EQ(recording->Round2(), 200);
  EXPECT_EQ(recording->Written(), 500);
  std::vector<std::int16_t> samples(2 * 500);
  ASSERT_TRUE(recording->Read(0, 500, samples.data()));
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(samples[2 * i], i) << i;
    ASSERT_EQ(samples[2 * i + 1], -i) << i;
  }
  // Nothing is left beside it: no temporary file.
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

// Every file that is not a whole recording of the tune under its key is refused, saying why.
TEST_F(TuneCache, DamagedRecordingsAreRefused) {
  struct Case {
    const char* Name;
    std::function<void(std::fstream&)> Spoil = [](std::fstream&) {};
    std::uintmax_t Size = 0;  // the file cut to this size, when not 0
    std::uint64_t Key = kKey;
    const char* Why;
  };
  auto at = [](std::streamoff offset, char byte) {
    return [=](std::fstream& file) {
      file.seekp(offset);
      file.put(byte);
    };
  };
  // clang-format off
  const Case cases[] = {
      {.Name = "Magic", .Spoil = at(0, 'X'), .Why = "is not a recording of a tune"},
      {.Name = "Version", .Spoil = at(8, 2), .Why = "is a recording of format 2, not 1"},
      {.Name = "Key", .Key = kKey + 1, .Why = "is the recording of another tune, soundfont or synthesizer"},
      {.Name = "NoRound", .Spoil = [](std::fstream& file) { file.seekp(24); file.write("\0\0\0\0\0\0\0\0", 8); },
       .Why = "gives rounds of 0 and 200 frames"},
      {.Name = "Truncated", .Size = 48 + 4 * 500 - 1, .Why = "is 2047 bytes, not the 2048 its header gives"},
      {.Name = "HeaderOnly", .Size = 20, .Why = "is too short to be a recording of a tune"},
      {.Name = "Sample", .Spoil = at(48 + 4 * 250, 99), .Why = "does not match its checksum"},
  };
  // clang-format on
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    Record(300, 200);
    {
      std::fstream file(Final(), std::ios::in | std::ios::out | std::ios::binary);
      c.Spoil(file);
    }
    if (c.Size != 0) fs::resize_file(Final(), c.Size);
    std::string why;
    EXPECT_FALSE(OpenRecording(Final(), c.Key, why)) << c.Name;
    EXPECT_EQ(why, c.Why) << c.Name;
  }
  std::string why;
  EXPECT_FALSE(OpenRecording(Folder() + "/Nothing.pcm", kKey, why));
  EXPECT_EQ(why, "") << "a missing recording is no fault";
}

// While a recording is made its final name is not there; a new one for the tune removes its
// recordings under other keys; one given up leaves nothing behind.
TEST_F(TuneCache, RecordingsReplaceTheTunesOlderOnes) {
  Record(300, 200, -1, kKey + 1);
  Record(300, 200, -1, kKey + 2);
  std::ofstream(Folder() + "/Game-0123456789abcdef.pcm") << "another tune's";
  std::unique_ptr<TuneRecorder> making = Record(300, 200, 400);
  EXPECT_FALSE(fs::exists(Final()));
  EXPECT_TRUE(fs::exists(making->Path()));
  making.reset();
  EXPECT_FALSE(fs::exists(Final()));
  Record(300, 200);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Folder())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Game-0123456789abcdef.pcm", "Menu-0123456789abcdef.pcm"}));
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
