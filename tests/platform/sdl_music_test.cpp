// SPDX-License-Identifier: GPL-2.0-or-later
// The music player on SDL's dummy audio driver (the tests run with SDL_AUDIODRIVER=dummy; where
// there is no soundfont the player tests are skipped), and the synthesizer it plays through,
// driven without any audio device: hostile tunes never block it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Failure.h"
#include "platform/MidiFile.h"
#include "platform/music/ThreadClock.h"
#include "platform/music/TuneSynth.h"
#include "platform/sdl/SdlMusic.h"
#include "tests/FailureOf.h"
#include "tests/ReadFile.h"
#include "tests/platform/MidiBytes.h"

namespace {

using namespace miditest;
using Clock = std::chrono::steady_clock;
using platform::ThreadSeconds;

const Bytes kTune = Join({Header(1), Track(Join({kNote, kEnd}))});
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Hostile tunes that pass the check of the file, each made to cost the synthesizer as much as it
// can: the music must never block the game, and the game must be able to end at once.
Bytes Storm(int notesPerTick, int ticks) {  // note on and off again and again on every channel
  Bytes events;
  for (int t = 0; t < ticks; ++t) {
    for (int i = 0; i < notesPerTick; ++i) {
      const std::uint8_t channel = static_cast<std::uint8_t>(i % 16);
      const std::uint8_t key = static_cast<std::uint8_t>(24 + (i * 7 + t) % 80);
      events.insert(events.end(),
                    {static_cast<std::uint8_t>(i == 0 ? 1 : 0), static_cast<std::uint8_t>(0x90 | channel), key, 127});
    }
  }
  return Join({Header(1, 960), Track(Join({events, kEnd}))});
}

Bytes SmpteMenu() {  // the menu tune's own events under SMPTE time (25 frames of 40 ticks)
  Bytes menu = tests::ReadBytes("Data/Menu.mid");
  if (menu.size() > 13) {
    menu[12] = 0xE7;
    menu[13] = 0x28;
  }
  return menu;
}

Bytes Endless() {  // one note, then nothing for a day and a half
  return Join({Header(1), Track(Join({kNote, {0x8F, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}}))});
}

Bytes UnknownInstruments() {  // banks and programs the soundfont lacks, on every channel
  Bytes events;
  for (std::uint8_t c = 0; c < 16; ++c)
    events.insert(events.end(),
                  {0x00, static_cast<std::uint8_t>(0xB0 | c), 0, 99, 0x00, static_cast<std::uint8_t>(0xC0 | c), 127});
  return Join({Header(1), Track(Join({events, kNote, kEnd}))});
}

struct HostileTune {
  const char* Name;
  Bytes File;
};

std::vector<HostileTune> HostileTunes() {
  return {{"SmpteMenu", SmpteMenu()},
          {"Endless", Endless()},
          {"UnknownInstruments", UnknownInstruments()},
          {"StormAtTheCrowdLimit", Storm(100, 2000)},  // 1900 events in 10 ms, for a second
          {"StormOfChords", Storm(16, 15000)}};        // voices that never end, stolen again and again
}

// The synthesizer with no device: each hostile tune costs at most about half the time of the
// sound it renders, and the ones it cannot keep up with are stopped.
class Synth : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    synth_ = platform::TuneSynth::Create(kSoundFont, why);
    if (!synth_) GTEST_SKIP() << "no synthesizer here: " << why;
  }
  std::unique_ptr<platform::TuneSynth> synth_;
};

TEST_F(Synth, HostileTunesCostAtMostTheirBudget) {
  constexpr int kFrames = 2048;
  constexpr double kBudget = 0.5 * kFrames / platform::TuneSynth::kRate;
  std::vector<float> buffer(2 * kFrames);
  for (const HostileTune& hostile : HostileTunes()) {
    auto tune = std::make_shared<platform::Tune>();
    ASSERT_EQ(platform::ReadTune(hostile.File, *tune), "") << hostile.Name;
    synth_->Start(tune, hostile.Name);
    // Two seconds of sound. The processor time is what is bounded (a loaded machine stretches the
    // wall-clock time); a buffer may run over by the one call between two looks at the clock.
    for (int i = 0; i < 43; ++i) {
      const double start = ThreadSeconds();
      synth_->Render(buffer.data(), kFrames, kBudget);
      EXPECT_LT(ThreadSeconds() - start, 2 * kBudget + 0.05) << hostile.Name << ", buffer " << i;
      for (float sample : buffer) ASSERT_TRUE(std::isfinite(sample)) << hostile.Name;
    }
  }
}

// A tune the synthesizer cannot keep up with (here: no time at all for it) is silent from the
// first buffer that runs over and stopped after kStrikes of them; the next tune plays.
TEST_F(Synth, TuneThatRunsOverIsStopped) {
  auto tune = std::make_shared<platform::Tune>();
  ASSERT_EQ(platform::ReadTune(tests::ReadBytes("Data/Game.mid"), *tune), "");
  constexpr int kFrames = 4 * platform::TuneSynth::kBlocksPerCall * platform::TuneSynth::kBlock;
  std::vector<float> buffer(2 * kFrames, 1.0f);
  synth_->Start(tune, "Data/Game.mid");
  for (int i = 0; i < platform::TuneSynth::kStrikes; ++i) {
    EXPECT_TRUE(synth_->Playing()) << i;
    synth_->Render(buffer.data(), kFrames, 0.0);
    // At most the first call to the synthesizer sounded before the clock was read.
    for (int f = platform::TuneSynth::kBlocksPerCall * platform::TuneSynth::kBlock; f < kFrames; ++f)
      ASSERT_EQ(buffer[2 * f], 0.0f) << i << ", " << f;
  }
  EXPECT_FALSE(synth_->Playing());
  synth_->Start(tune, "Data/Game.mid");
  EXPECT_TRUE(synth_->Playing());
  synth_->Render(buffer.data(), kFrames, 1e9);
  EXPECT_TRUE(synth_->Playing());
}

// The menu tune as the player hears it: sound, within full scale; volume 0 is silence; the volume
// scales the sound.
TEST_F(Synth, MenuTuneSoundsWithinFullScaleAtItsVolume) {
  auto tune = std::make_shared<platform::Tune>();
  ASSERT_EQ(platform::ReadTune(tests::ReadBytes("Data/Menu.mid"), *tune), "");
  constexpr int kFrames = 4 * platform::TuneSynth::kRate;
  auto peak = [&](int volume) {
    std::vector<float> sound(2 * kFrames);
    synth_->SetVolume(volume);
    synth_->Start(tune, "Data/Menu.mid");
    synth_->Render(sound.data(), kFrames, 1e9);
    float most = 0;
    for (float sample : sound) most = std::max(most, std::fabs(sample));
    return most;
  };
  const float full = peak(100);
  EXPECT_GT(full, 0.05f);
  EXPECT_LT(full, 1.0f);
  EXPECT_EQ(peak(0), 0.0f);
  EXPECT_NEAR(peak(50), full / 2, full / 10);
}

// The player on real files in a folder of its own.
class SdlMusicPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    folder_ = std::filesystem::temp_directory_path() / ("tamblix-music-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    Write("Menu.mid", kTune);
    Write("Game.mid", kTune);
    Write("Empty.mid", {});
    Write("Silent.mid", Join({Header(1), Track(kEnd)}));
    setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
    music_ = std::make_unique<platform::SdlMusic>();
    if (!music_->CanPlayMusic()) GTEST_SKIP() << "no audio device or no soundfont here";
  }
  void TearDown() override {
    music_.reset();
    std::filesystem::remove_all(folder_);
  }

  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  // The recordings in the cache folder.
  std::vector<std::filesystem::path> Recordings() const {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder_ / "cache" / "tamblix", error), end; !error && it != end;
         it.increment(error))
      if (it->path().extension() == ".tune") found.push_back(it->path());
    return found;
  }
  std::vector<std::filesystem::path> RecordingsWithin(double seconds) {
    for (const auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
      if (!Recordings().empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Recordings();
  }
  bool SoundsWithin(double seconds) {
    for (const auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
      if (music_->HasSounded()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return music_->HasSounded();
  }

  // Waits until what stderr was given since testing::internal::CaptureStderr holds `text` `count`
  // times (the capture is a file, which fd 2 points at meanwhile).
  static bool CapturedWithin(double seconds, const std::string& text, int count) {
    auto held = [&] {
      const std::string captured = tests::ReadText(std::filesystem::read_symlink("/proc/self/fd/2"));
      int found = 0;
      for (std::size_t at = captured.find(text); at != std::string::npos; at = captured.find(text, at + 1)) ++found;
      return found >= count;
    };
    for (const auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
      if (held()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return held();
  }

  std::filesystem::path folder_;
  std::unique_ptr<platform::SdlMusic> music_;
};

TEST_F(SdlMusicPlayer, PlaysTunesOneAfterAnotherWhateverTheCase) {
  music_->SetMusicFile(PathOf("menu.mid"));  // the file is "Menu.mid"
  music_->PlayMusic();
  music_->SetMusicFile(PathOf("Game.mid"));
  music_->PlayMusic();
  music_->SetMusicFile(PathOf("MENU.MID"));
  music_->PlayMusic();
  music_->PlayMusic();  // again: the same tune starts over
  EXPECT_TRUE(SoundsWithin(10));
}

// Music off from the start: nothing is rendered, whatever the game starts; on again, it plays.
// The volume is taken at any time and held within 0 to 100.
TEST_F(SdlMusicPlayer, OffIsSilentUntilOnAgain) {
  music_->SetMusicOn(false);
  music_->SetMusicVolume(150);
  music_->SetMusicFile(PathOf("Menu.mid"));
  music_->PlayMusic();
  music_->SetMusicFile(PathOf("Game.mid"));
  music_->PlayMusic();
  music_->SetMusicVolume(-1);
  EXPECT_FALSE(SoundsWithin(0.5));
  music_->SetMusicOn(true);
  music_->SetMusicVolume(50);
  EXPECT_TRUE(SoundsWithin(10));
  music_->SetMusicOn(false);
  music_->SetMusicOn(true);
}

TEST_F(SdlMusicPlayer, BrokenOrMissingTuneFailsNamingThePath) {
  Write("Big.mid", Join({kTune, Bytes(platform::kMaxTuneBytes, 0)}));
  ASSERT_EQ(::mkfifo(PathOf("Fifo.mid").c_str(), 0600), 0);
  std::filesystem::create_directory(PathOf("Folder.mid"));
  const std::pair<const char*, std::string> cases[] = {
      {"Nothing.mid", "file not found"},
      {"Empty.mid", "file is empty"},
      {"Silent.mid", "the tune has no length"},
      {"Fifo.mid", "is a named pipe, not a file"},  // never blocks the open
      {"Folder.mid", "is a folder, not a file"},
      {"Big.mid", "is " + std::to_string(kTune.size() + platform::kMaxTuneBytes) +
                      " bytes, more than the 1048576 a data file of this game can be"}};
  for (const auto& [name, reason] : cases) {
    const auto failure = tests::FailureOf([&] { music_->SetMusicFile(PathOf(name)); });
    EXPECT_TRUE(failure) << name << " loaded";
    if (!failure) continue;
    EXPECT_EQ(failure->Kind(), platform::FailureKind::DataFile) << name;
    EXPECT_EQ(failure->Subject(), PathOf(name));
    EXPECT_EQ(failure->Reason(), reason) << name;
  }
  // The tune named before stays the current one.
  music_->SetMusicFile(PathOf("Menu.mid"));
  EXPECT_THROW(music_->SetMusicFile(PathOf("Empty.mid")), platform::Failure);
  music_->PlayMusic();
}

// A tune is recorded the first time it plays; the next player streams the recording. A damaged
// one is refused, naming it, and made again.
TEST_F(SdlMusicPlayer, TuneIsRecordedOnceAndMadeAgainWhenDamaged) {
  music_->SetMusicFile(PathOf("Menu.mid"));
  music_->PlayMusic();
  EXPECT_TRUE(SoundsWithin(10));
  const std::vector<std::filesystem::path> made = RecordingsWithin(10);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].filename().string().substr(0, 5), "Menu-");
  const auto size = std::filesystem::file_size(made[0]);
  std::filesystem::resize_file(made[0], size - 4);
  music_.reset();

  testing::internal::CaptureStderr();
  music_ = std::make_unique<platform::SdlMusic>();
  ASSERT_TRUE(music_->CanPlayMusic());
  music_->SetMusicFile(PathOf("Menu.mid"));
  music_->PlayMusic();
  EXPECT_TRUE(SoundsWithin(10));
  for (const auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
    std::error_code error;
    if (std::filesystem::file_size(made[0], error) == size) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  music_.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tamblix: " + made[0].string() + ": is " + std::to_string(size - 4) + " bytes, not the " +
                std::to_string(size) + " its header gives; the tune is recorded again\n");
  EXPECT_EQ(Recordings(), made);
  EXPECT_EQ(std::filesystem::file_size(made[0]), size);
}

// Something else standing at a recording's name (a folder) is left alone: said once, and the tune
// synthesized as it plays, never recorded again and again.
TEST_F(SdlMusicPlayer, AFolderAtTheRecordingsNameIsSaidOnce) {
  music_->SetMusicFile(PathOf("Menu.mid"));
  music_->PlayMusic();
  const std::vector<std::filesystem::path> made = RecordingsWithin(10);
  ASSERT_EQ(made.size(), 1u);
  music_.reset();
  std::filesystem::remove(made[0]);
  std::filesystem::create_directory(made[0]);

  const std::string line = "tamblix: " + made[0].string() + ": is not a file; the tune is synthesized as it plays\n";
  testing::internal::CaptureStderr();
  for (int run = 0; run < 2; ++run) {
    music_ = std::make_unique<platform::SdlMusic>();
    ASSERT_TRUE(music_->CanPlayMusic());
    music_->SetMusicFile(PathOf("Menu.mid"));
    for (int i = 0; i < 3; ++i) music_->PlayMusic();
    EXPECT_TRUE(SoundsWithin(10));
    // Said before the match tune is asked for: recording that tune lowers the worker's priority,
    // and a busy machine may then leave it waiting for seconds.
    EXPECT_TRUE(CapturedWithin(10, line, run + 1));
    music_->SetMusicFile(PathOf("Game.mid"));
    music_->PlayMusic();
    music_->SetMusicFile(PathOf("Menu.mid"));
    music_->PlayMusic();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // room for a line too many
    music_.reset();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), line + line);  // once a run
  EXPECT_TRUE(std::filesystem::is_directory(made[0]));
  for (const auto& entry : std::filesystem::directory_iterator(made[0].parent_path()))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// Where the cache folder cannot be made, the tunes are synthesized as they play.
TEST_F(SdlMusicPlayer, PlaysWithoutACacheFolder) {
  music_.reset();
  Write("NotAFolder", {});
  setenv("XDG_CACHE_HOME", PathOf("NotAFolder").c_str(), 1);
  music_ = std::make_unique<platform::SdlMusic>();
  ASSERT_TRUE(music_->CanPlayMusic());
  music_->SetMusicFile(PathOf("Menu.mid"));
  music_->PlayMusic();
  EXPECT_TRUE(SoundsWithin(10));
}

// Each hostile tune plays on the device while the game goes on: every call returns at once and
// the player ends within a moment, however hard the synthesizer is working.
TEST_F(SdlMusicPlayer, HostileTunesNeverHoldTheGame) {
  music_.reset();  // one player at a time on the device
  for (const HostileTune& hostile : HostileTunes()) {
    Write("Hostile.mid", hostile.File);
    auto player = std::make_unique<platform::SdlMusic>();
    ASSERT_TRUE(player->CanPlayMusic());
    const auto start = Clock::now();
    player->SetMusicFile(PathOf("Hostile.mid"));
    player->PlayMusic();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the synthesizer busy with it
    player->SetMusicVolume(20);
    player->SetMusicOn(false);
    player->SetMusicOn(true);
    player->SetMusicFile(PathOf("Menu.mid"));
    player->PlayMusic();
    player->SetMusicFile(PathOf("Hostile.mid"));
    player->PlayMusic();
    const auto ending = Clock::now();
    player.reset();
    // Generous bounds for a loaded machine: a hang would be for ever.
    EXPECT_LT(std::chrono::duration<double>(ending - start).count(), 0.3 + 5) << hostile.Name;
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - ending).count(), 5) << hostile.Name << ": ending";
  }
}

}  // namespace
