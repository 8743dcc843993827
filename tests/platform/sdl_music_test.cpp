// The music player's check of MIDI files, and the player itself on SDL's dummy audio driver (the
// tests run with SDL_AUDIODRIVER=dummy; elsewhere the player tests are skipped when there is no
// audio).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/sdl/SdlMusic.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Be(std::uint32_t value, int count) {
  Bytes out;
  for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Chunk(const char* id, const Bytes& body) {
  return Join({Bytes(id, id + 4), Be(static_cast<std::uint32_t>(body.size()), 4), body});
}

Bytes Header(std::uint32_t tracks, std::uint32_t division = 96) {
  return Chunk("MThd", Join({Be(1, 2), Be(tracks, 2), Be(division, 2)}));
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
// Note on, then a beat (96 = 0x60) later note off by running status (velocity 0).
const Bytes kNote = {0x00, 0x90, 60, 64, 0x60, 60, 0};

Bytes Track(const Bytes& events) { return Chunk("MTrk", events); }

struct MidiCase {
  const char* Name;
  Bytes File;
  std::string Problem;  // empty: fine
};

void PrintTo(const MidiCase& c, std::ostream* os) { *os << c.Name << " (" << c.File.size() << " bytes)"; }

class MidiFileCheck : public ::testing::TestWithParam<MidiCase> {};

TEST_P(MidiFileCheck, NamesWhatIsWrong) { EXPECT_EQ(platform::MidiFileProblem(GetParam().File), GetParam().Problem); }

const Bytes kTune = Join({Header(1), Track(Join({kNote, kEnd}))});

INSTANTIATE_TEST_SUITE_P(
    Files, MidiFileCheck,
    ::testing::Values(
        MidiCase{"OneNote", kTune, ""},
        // A conductor track of no length beside a track that plays, a program change (one data
        // byte), a long delta time, a text meta event and a system-exclusive message.
        MidiCase{"TwoTracks",
                 Join({Header(2), Track(Join({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEnd})),
                       Track(Join({{0x00, 0xC0, 5, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0xFF, 0x01, 0x02, 'h', 'i'},
                                   {0x81, 0x80, 0x00, 0x90, 60, 64, 0x00, 0x80, 60, 0},
                                   kEnd}))}),
                 ""},
        MidiCase{"UnknownChunkSkipped", Join({Header(1), Chunk("XFIH", {1, 2, 3}), Track(Join({kNote, kEnd}))}), ""},
        MidiCase{"Empty", {}, "empty file"}, MidiCase{"NotMidi", Bytes(40, 'x'), "not a standard MIDI file"},
        MidiCase{"HeaderOnlyPart", Bytes(kTune.begin(), kTune.begin() + 10), "not a standard MIDI file"},
        MidiCase{"NoTimeDivision", Join({Header(1, 0), Track(Join({kNote, kEnd}))}), "not a standard MIDI file"},
        MidiCase{"NoTrack", Header(0), "the file holds no track"},
        MidiCase{"TrackCutShort", Bytes(kTune.begin(), kTune.end() - 3), "truncated MIDI file"},
        MidiCase{"TrackMissing", Join({Header(2), Track(Join({kNote, kEnd}))}), "truncated MIDI file"},
        MidiCase{"EventCutShort", Join({Header(1), Track({0x00, 0x90, 60})}), "damaged MIDI track 1"},
        MidiCase{"DataWithoutStatus", Join({Header(1), Track(Join({{0x00, 60, 64}, kEnd}))}), "damaged MIDI track 1"},
        MidiCase{"MetaLongerThanTrack", Join({Header(1), Track({0x00, 0xFF, 0x01, 0x10, 'a'})}),
                 "damaged MIDI track 1"},
        MidiCase{"DeltaNeverEnds", Join({Header(1), Track({0x80, 0x80, 0x80, 0x80, 0x00})}), "damaged MIDI track 1"},
        // A tune that takes no time would be restarted by the mixer without end.
        MidiCase{"NoLength", Join({Header(1), Track(Join({{0x00, 0x90, 60, 64, 0x00, 0x80, 60, 0}, kEnd}))}),
                 "the tune has no length"}),
    [](const auto& info) { return std::string(info.param.Name); });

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
    if (!music_.CanPlayMusic()) GTEST_SKIP() << "no audio device or no soundfont here";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
  platform::SdlMusic music_;
};

TEST_F(SdlMusicPlayer, PlaysTunesOneAfterAnotherWhateverTheCase) {
  music_.SetMusicFile(PathOf("menu.mid"));  // the file is "Menu.mid"
  music_.PlayMusic();
  music_.SetMusicFile(PathOf("Game.mid"));
  music_.PlayMusic();
  music_.SetMusicFile(PathOf("MENU.MID"));
  music_.PlayMusic();
  music_.PlayMusic();  // again: the same tune starts over
}

// Volume and music on or off at any time: before a tune, while one plays, and across a change of
// tune made while the music is off.
TEST_F(SdlMusicPlayer, SettingsApplyAtAnyTime) {
  music_.SetMusicVolume(150);
  music_.SetMusicOn(false);
  music_.SetMusicFile(PathOf("Menu.mid"));
  music_.PlayMusic();
  music_.SetMusicOn(true);
  music_.SetMusicVolume(-1);
  music_.SetMusicVolume(50);
  music_.SetMusicOn(false);
  music_.SetMusicOn(false);
  music_.SetMusicFile(PathOf("Game.mid"));
  music_.PlayMusic();
  music_.SetMusicOn(true);
  music_.SetMusicOn(true);
}

TEST_F(SdlMusicPlayer, BrokenOrMissingTuneFailsNamingThePath) {
  const std::pair<const char*, const char*> cases[] = {
      {"Nothing.mid", "file not found"}, {"Empty.mid", "empty file"}, {"Silent.mid", "the tune has no length"}};
  for (const auto& [name, reason] : cases) {
    try {
      music_.SetMusicFile(PathOf(name));
      ADD_FAILURE() << name << " loaded";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.Kind(), platform::FailureKind::DataFile) << name;
      EXPECT_EQ(failure.Subject(), PathOf(name));
      EXPECT_EQ(failure.Reason(), reason) << name;
    }
  }
  // The tune named before stays the current one.
  music_.SetMusicFile(PathOf("Menu.mid"));
  EXPECT_THROW(music_.SetMusicFile(PathOf("Empty.mid")), platform::Failure);
  music_.PlayMusic();
}

}  // namespace
