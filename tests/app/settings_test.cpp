// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/KeyBindings.h"
#include "app/KeyNames.h"
#include "app/MusicKey.h"
#include "app/Settings.h"
#include "platform/headless/HeadlessServices.h"
#include "tests/ReadFile.h"

namespace {

namespace fs = std::filesystem;
using app::ParseSettings;
using app::Settings;

// A folder of its own for each test, gone afterwards.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tamblix-settings-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(Settings, WhatTheGameWritesItReadsBackUnchanged) {
  Settings s;
  EXPECT_EQ(ParseSettings(app::FormatSettings(s)).Values, s);
  EXPECT_TRUE(ParseSettings(app::FormatSettings(s)).Problems.empty());
  s.Scale = 3;
  s.FullScreen = true;
  s.Language = "en";
  s.Music = false;
  s.Volume = 35;
  s.Keys = {{{'J', 'L', 'I'}, {100, 102, 104}}};
  const auto parsed = ParseSettings(app::FormatSettings(s));
  EXPECT_EQ(parsed.Values, s);
  EXPECT_TRUE(parsed.Problems.empty());
}

TEST(Settings, HandWrittenSpellingsCount) {
  const auto parsed = ParseSettings(
      "  ; a note\n[ window ]\nscale=2\r\nfullscreen = on\n[keys]\nleft-player-jump = space\n"
      "right-player-left = keypad4\n[music]\nmusic = false\nvolume =  0\n");
  EXPECT_TRUE(parsed.Problems.empty());
  EXPECT_EQ(parsed.Values.Scale, 2);
  EXPECT_TRUE(parsed.Values.FullScreen);
  EXPECT_FALSE(parsed.Values.Music);
  EXPECT_EQ(parsed.Values.Volume, 0);
  EXPECT_EQ(parsed.Values.Keys[0][app::kJump], 32);
  EXPECT_EQ(parsed.Values.Keys[1][app::kWalkLeft], 100);
}

// Each damaged or unknown line is reported with its number and takes its default; every good line
// around it still counts.
TEST(Settings, DamagedLinesTakeTheirDefaultsAndTheRestStands) {
  const auto parsed = ParseSettings(
      "[window]\n"
      "scale = huge\n"  // 2
      "fullscreen = yes\n"
      "language = de\n"  // 4
      "colour = red\n"   // 5
      "just words\n"     // 6
      "[music]\n"
      "volume = 250\n"  // 8
      "music = off\n"
      "[sound]\n"  // 10
      "volume = 3\n"
      "[keys]\n"
      "left-player-left = Escape\n"     // 13
      "left-player-right = Banana\n"    // 14
      "right-player-jump = \x01\xff\n"  // 15
      "right-player-left = J\n"
      "[broken\n");  // 17
  std::vector<int> lines;
  for (const auto& p : parsed.Problems) lines.push_back(p.Line);
  EXPECT_EQ(lines, (std::vector<int>{2, 4, 5, 6, 8, 10, 13, 14, 15, 17}));
  // A value that is wrong takes the default; a line that is no setting of ours is left out.
  for (const auto& p : parsed.Problems) {
    const bool leftOut = p.Line == 5 || p.Line == 6 || p.Line == 10 || p.Line == 17;
    EXPECT_NE(p.What.find(leftOut ? "left out" : "the default"), std::string::npos) << p.What;
  }
  EXPECT_NE(parsed.Problems[8].What.find("\\x01\\xFF"), std::string::npos);  // shown escaped
  const Settings& s = parsed.Values;
  EXPECT_EQ(s.Scale, 1);
  EXPECT_TRUE(s.FullScreen);
  EXPECT_EQ(s.Language, "ru");
  EXPECT_EQ(s.Volume, 100);
  EXPECT_FALSE(s.Music);
  EXPECT_EQ(s.Keys[0], (std::array<std::int16_t, 3>{65, 68, 87}));
  EXPECT_EQ(s.Keys[1], (std::array<std::int16_t, 3>{'J', 39, 38}));
}

TEST(Settings, OneKeyForTwoActionsPutsTheDefaultKeysBack) {
  const auto parsed = ParseSettings("[keys]\nleft-player-left = J\nright-player-jump = j\n");
  ASSERT_EQ(parsed.Problems.size(), 1u);
  EXPECT_EQ(parsed.Problems[0].Line, 0);
  EXPECT_NE(parsed.Problems[0].What.find("J is given to both left-player-left and right-player-jump"),
            std::string::npos);
  EXPECT_EQ(parsed.Values.Keys, app::kDefaultKeys);
}

TEST(KeyNames, EveryNamedCodeReadsBackAndReservedKeysAreNamed) {
  int named = 0;
  for (int code = 1; code < 256; ++code) {
    const std::string name = app::KeyNameOfCode(static_cast<std::int16_t>(code));
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(app::KeyCodeOfName(name), code) << name;
  }
  EXPECT_GT(named, 90);
  EXPECT_EQ(app::KeyCodeOfName("f12"), 123);
  EXPECT_FALSE(app::KeyCodeOfName("F13"));
  EXPECT_FALSE(app::KeyCodeOfName("F05"));
  EXPECT_FALSE(app::KeyCodeOfName(""));
  EXPECT_FALSE(app::KeyCodeOfName("AB"));
  for (std::int16_t code : {27, 77, 122, 80, 19}) EXPECT_TRUE(app::IsReservedKey(code));
}

TEST(KeyBindings, BoundKeysBecomeTheGamesAndTheKeysTheyReplacedSteerNoOne) {
  // The players swap sides of the keyboard; the right player jumps with Space.
  const app::KeyBindings keys({{{37, 39, 38}, {65, 68, 32}}});
  struct Case {
    std::int16_t Pressed, Seen;
  } cases[] = {{37, 65}, {39, 68}, {38, 87}, {65, 37},
               {68, 39}, {32, 38}, {87, 0},  // W was the left player's jump: now nobody's
               {27, 27}, {13, 13}, {40, 40}, {77, 77}};
  for (const Case& c : cases) EXPECT_EQ(keys.Translate(c.Pressed, false), c.Seen) << c.Pressed;
  // On the menu the arrows up and down and Enter keep moving the ring and choosing, R opens the
  // replays and N online play, even when bound.
  EXPECT_EQ(keys.Translate(38, true), 38);
  EXPECT_EQ(keys.Translate(13, true), 13);
  for (std::int16_t menuKey : {82, 78}) {  // R, N
    const app::KeyBindings jumpOnIt({{{65, 68, menuKey}, {37, 39, 38}}});
    EXPECT_EQ(jumpOnIt.Translate(menuKey, false), 87) << menuKey;  // the left player's jump
    EXPECT_EQ(jumpOnIt.Translate(menuKey, true), menuKey);
  }
  EXPECT_EQ(keys.Translate(37, true), 65);
  const app::KeyBindings defaults(app::kDefaultKeys);
  for (std::int16_t code = 1; code < 256; ++code) {
    EXPECT_EQ(defaults.Translate(code, false), code);
    EXPECT_EQ(defaults.Translate(code, true), code);
  }
}

TEST(MusicKey, MSwitchesOnceAPressAndTheGameNeverSeesIt) {
  platform::Form window("GameForm", "Tamblix", 640, 480);
  std::vector<int> seen;
  window.OnKeyDown = [&](std::int16_t code, int) { seen.push_back(code); };
  window.OnKeyUp = [&](std::int16_t code, int) { seen.push_back(-code); };
  platform::HeadlessMusic music;
  std::vector<bool> changes;
  app::AttachMusicKey(window, music, true, [&](bool on) { changes.push_back(on); });
  window.OnKeyDown(77, 0);
  window.OnKeyDown(77, 0);  // the key's repeat while held
  EXPECT_FALSE(music.MusicOn());
  window.OnKeyUp(77, 0);
  window.OnKeyDown(37, 0);
  window.OnKeyUp(37, 0);
  window.OnKeyDown(77, 0);
  EXPECT_TRUE(music.MusicOn());
  EXPECT_EQ(changes, (std::vector<bool>{false, true}));
  EXPECT_EQ(seen, (std::vector<int>{37, -37}));
}

TEST_F(Folder, AFirstRunWritesTheDefaultsForThePlayerToFind) {
  const fs::path path = dir_ / "deep" / "tamblix" / "settings.ini";
  app::SettingsFile file(path.string());
  std::ostringstream messages;
  EXPECT_EQ(file.Load(messages), Settings{});
  EXPECT_EQ(messages.str(), "");
  EXPECT_EQ(tests::ReadText(path), app::FormatSettings(Settings{}));
}

TEST_F(Folder, SavingADamagedFileKeepsItsGoodSettingsAndTheOldFileBeside) {
  const fs::path path = dir_ / "settings.ini";
  const std::string before = "[window]\nscale = 3\nfullscreen = maybe\n[music]\nvolume = 40\n";
  std::ofstream(path) << before;
  app::SettingsFile file(path.string());
  std::ostringstream messages;
  Settings s = file.Load(messages);
  EXPECT_EQ(messages.str(),
            "tamblix: " + path.string() + ":3: fullscreen 'maybe' is not yes or no; the default no is used\n");
  EXPECT_EQ(tests::ReadText(path), before);  // reading never writes
  s.Music = false;
  ASSERT_TRUE(file.Save(s, messages));
  EXPECT_EQ(tests::ReadText(path.string() + ".bak"), before);
  const Settings after = ParseSettings(tests::ReadText(path)).Values;
  EXPECT_EQ(after.Scale, 3);
  EXPECT_EQ(after.Volume, 40);
  EXPECT_FALSE(after.Music);
  // Only the settings file and its copy: no temporary file is left behind.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);
}

TEST_F(Folder, AnUnusableFileGivesTheDefaultsAndAMessage) {
  const fs::path asFolder = dir_ / "settings.ini";
  fs::create_directories(asFolder);
  std::ostringstream messages;
  app::SettingsFile file(asFolder.string());
  EXPECT_EQ(file.Load(messages), Settings{});
  EXPECT_NE(messages.str().find("not a regular file; the default settings are used"), std::string::npos);
  Settings changed;
  changed.Music = false;
  EXPECT_FALSE(file.Save(changed, messages));  // a folder is never replaced
  EXPECT_TRUE(fs::is_directory(asFolder));

  const fs::path big = dir_ / "big.ini";
  std::ofstream(big) << std::string(100000, '#');
  app::SettingsFile bigFile(big.string());
  EXPECT_EQ(bigFile.Load(messages), Settings{});
  EXPECT_NE(messages.str().find("too large"), std::string::npos);
}

}  // namespace

namespace {

// clang-format off
struct EditCase {
  const char* Text;
  const char* Section = "music";
  const char* Name = "music";
  const char* Value = "off";
  const char* Want;
};
const EditCase kEdits[] = {
  // Only the value changes: the player's spacing, comments, unknown lines and line ends stay.
  {.Text = "# mine\n[music]\n; loud\nvolume=70\n  music =on  \nmy-own = thing\n",
   .Want = "# mine\n[music]\n; loud\nvolume=70\n  music =off\nmy-own = thing\n"},
  {.Text = "[music]\r\nmusic = on\r\n", .Want = "[music]\r\nmusic = off\r\n"},
  // The line that counts is the last one of its section; the same name elsewhere is another's.
  {.Text = "[window]\nmusic = on\n[ music ]\nmusic = on\nmusic = on\n[keys]\n",
   .Want = "[window]\nmusic = on\n[ music ]\nmusic = on\nmusic = off\n[keys]\n"},
  // A setting the file lacks goes after its section's last setting, before the next one's comments.
  {.Text = "[music]\nvolume = 5\n\n# keys\n[keys]\n", .Want = "[music]\nvolume = 5\nmusic = off\n\n# keys\n[keys]\n"},
  {.Text = "[window]\nscale = 2", .Want = "[window]\nscale = 2\n\n[music]\nmusic = off\n"},
  {.Text = "[window]\nscale = 2", .Section = "window", .Name = "fullscreen", .Value = "yes",
   .Want = "[window]\nscale = 2\nfullscreen = yes\n"},
  {.Text = "", .Want = "[music]\nmusic = off\n"},
  // A line under a section that is not one (the parser leaves it out) is not the setting.
  {.Text = "[music\nmusic = on\n", .Want = "[music\nmusic = on\n\n[music]\nmusic = off\n"},
};
// clang-format on

TEST(Settings, AChangeEditsOnlyTheLineOfItsSetting) {
  for (const EditCase& c : kEdits) {
    const std::string edited = app::WithSetting(c.Text, c.Section, c.Name, c.Value);
    EXPECT_EQ(edited, c.Want) << c.Text;
    EXPECT_EQ(ParseSettings(edited).Problems.size(), ParseSettings(c.Want).Problems.size());
  }
}

// The player's settings.ini is a link into a folder of dotfiles, or a link to a file not there yet.
TEST_F(Folder, ALinkStaysALinkAndItsFileIsWrittenInItsPlace) {
  for (const bool dangling : {false, true}) {
    const fs::path dotfiles = dir_ / (dangling ? "new-dotfiles" : "dotfiles");
    fs::create_directories(dotfiles);
    fs::create_directories(dir_ / "links");
    const fs::path link = dir_ / (dangling ? "dangling.ini" : "settings.ini");
    fs::create_symlink(fs::path("..") / dotfiles.filename() / "tamblix.ini", dir_ / "links" / link.filename());
    const fs::path path = dir_ / "links" / link.filename();
    const std::string mine = "# my settings\n[music]\nmusic = on\n";
    if (!dangling) std::ofstream(dotfiles / "tamblix.ini") << mine;
    app::SettingsFile file(path.string());
    std::ostringstream messages;
    Settings s = file.Load(messages);
    s.Music = false;
    ASSERT_TRUE(file.Save(s, messages));
    EXPECT_EQ(messages.str(), "");
    EXPECT_TRUE(fs::is_symlink(path));
    const std::string written = tests::ReadText(dotfiles / "tamblix.ini");
    EXPECT_EQ(written, dangling ? app::WithSetting(app::FormatSettings(Settings{}), "music", "music", "off")
                                : "# my settings\n[music]\nmusic = off\n");
    for (const auto& entry : fs::directory_iterator(dotfiles)) EXPECT_EQ(entry.path().filename(), "tamblix.ini");
  }
}

TEST_F(Folder, TwoGamesEachWriteOnlyWhatTheyChanged) {
  const fs::path path = dir_ / "settings.ini";
  app::SettingsFile a(path.string()), b(path.string());
  std::ostringstream messages;
  Settings inA = a.Load(messages);
  Settings inB = b.Load(messages);
  inA.Music = false;  // M in one game
  ASSERT_TRUE(a.Save(inA, messages));
  inB.FullScreen = true;  // F11 in the other, which still has the music on
  ASSERT_TRUE(b.Save(inB, messages));
  std::ofstream(path, std::ios::app) << "# a note of the player's, added meanwhile\n";
  inA.FullScreen = false;  // unchanged for A: nothing is written
  inA.Volume = 30;
  ASSERT_TRUE(a.Save(inA, messages));
  EXPECT_EQ(messages.str(), "");
  const std::string text = tests::ReadText(path);
  const Settings now = ParseSettings(text).Values;
  EXPECT_FALSE(now.Music);
  EXPECT_TRUE(now.FullScreen);
  EXPECT_EQ(now.Volume, 30);
  EXPECT_NE(text.find("# a note of the player's"), std::string::npos);
}

// A settings write killed on the way leaves its temporary file; the next start removes it, but
// only one of ours, old enough, and while no other game is writing in the folder.
TEST_F(Folder, LeftoversOfAKilledWriteGoAtTheNextStart) {
  const fs::path path = dir_ / "settings.ini";
  std::ofstream(path) << app::FormatSettings(Settings{});
  const auto leave = [&](const std::string& name, bool old) {
    std::ofstream(dir_ / name) << "[window]\nsc";
    if (old) fs::last_write_time(dir_ / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  const auto load = [&] {
    std::ostringstream messages;
    app::SettingsFile(path.string()).Load(messages);
    EXPECT_EQ(messages.str(), "");
  };
  leave("settings.ini.new-a1B2c3", true);
  {
    const int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(folder, LOCK_SH), 0);  // another game writing
    load();
    EXPECT_TRUE(fs::exists(dir_ / "settings.ini.new-a1B2c3"));
    close(folder);
  }
  leave("settings.ini.new-Zz9y8x", false);  // just made: a writer that holds no lock may be at it
  leave("notes.ini.new-a1B2c3", true);      // not ours
  leave("settings.ini.new-a1B2c3.txt", true);
  load();
  EXPECT_FALSE(fs::exists(dir_ / "settings.ini.new-a1B2c3"));
  for (const char* kept : {"settings.ini.new-Zz9y8x", "notes.ini.new-a1B2c3", "settings.ini.new-a1B2c3.txt"})
    EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
}

}  // namespace
