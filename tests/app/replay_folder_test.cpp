// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "app/ReplayFolder.h"
#include "app/ReplayReader.h"

namespace {

namespace fs = std::filesystem;

// A set, because directory_iterator gives the entries in no fixed order.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST(ReplayFolder, NamesByDateAndScoreKeepsTheNewestAndTouchesNoOtherFile) {
  // The process number keeps test runs side by side out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("tamblix-replays-" + std::to_string(getpid())) / "replays";
  fs::remove_all(dir.parent_path());
  fs::create_directories(dir);
  std::ofstream(dir / "notes.txt") << "mine";
  // Looks like a replay but for its last ending. Were it taken for one, its date would make it the
  // oldest and it would be removed.
  std::ofstream(dir / "2001-01-01_00-00-00_1p_1-1.replay.txt") << "mine too";

  app::RecordedMatch match;
  match.Script = "# the match\ntick 3\n";
  match.GameMode = 1;
  match.LeftLives = 0;
  match.RightLives = 7;
  match.Won = true;
  match.Ticks = 3;
  std::ostringstream messages;
  // The 3 is how many replays are kept.
  app::ReplayFolder folder(dir.string(), messages, 3);
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 are December 2026. The one-digit
  // hour, minute and second show that the name pads them with zeros.
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 30;
  when.tm_hour = 8;
  when.tm_min = 5;
  when.tm_sec = 9;
  EXPECT_EQ(app::ReplayFileName(match, when), "2026-12-30_08-05-09_2p_0-7.replay");

  const std::time_t start = 1798617600;  // a day of 2026
  std::vector<std::string> kept;
  // The five matches are a minute apart, so each has a name of its own.
  for (int i = 0; i < 5; ++i) kept.push_back(folder.Keep(match, start + 60 * i));
  kept.push_back(folder.Keep(match, start + 60 * 4));  // the same second and score again
  // Old replays are removed apart from Keep, so the folder may be looked at only after this wait.
  folder.WaitForPrune();
  EXPECT_EQ(messages.str(), "");
  const std::set<std::string> names = Names(dir);
  EXPECT_EQ(names.size(), 5u);  // three replays and the two files that are not ours
  EXPECT_TRUE(names.count("notes.txt") && names.count("2001-01-01_00-00-00_1p_1-1.replay.txt"));
  EXPECT_TRUE(fs::exists(kept[3]) && fs::exists(kept[4]) && fs::exists(kept[5]));
  // kept[1] is not named here, but the count of five above leaves no room for it.
  EXPECT_FALSE(fs::exists(kept[0]) || fs::exists(kept[2]));
  EXPECT_NE(kept[5], kept[4]);
  // The second match of the same second and score gets "_2" instead of replacing the first.
  EXPECT_NE(kept[5].find("_0-7_2.replay"), std::string::npos);

  // What was written reads back as a replay of this version.
  const app::Replay replay = app::ReadReplay(kept[5]);
  EXPECT_EQ(replay.Version, TAMBLIX_VERSION);
  EXPECT_EQ(replay.Ticks, 3);
  fs::remove_all(dir.parent_path());
}

// Thousands of old replays are removed without holding up the game; what a killed write left
// behind goes too, and only that.
TEST(ReplayFolder, OldReplaysAndLeftoversGoOffTheGamesThread) {
  const fs::path dir = fs::temp_directory_path() / ("tamblix-prune-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (int i = 0; i < 40; ++i) {
    char name[64];
    // The minute, 00 to 39, is all that differs, and its two digits make the order of the names
    // the order of time.
    std::snprintf(name, sizeof name, "2001-01-01_00-%02d-00_1p_1-1.replay", i);
    std::ofstream(dir / name) << "old\n";
  }
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // Both are dated an hour back, like leftovers of writes long ended. Only the first belongs to a
  // replay, so only that one may go.
  for (const char* name : {"2001-01-01_00-00-00_1p_1-1.replay.new-Ab12Cd", "notes.txt.new-Ab12Cd"}) {
    std::ofstream(dir / name) << "half";
    fs::last_write_time(dir / name, old);
  }
  std::ostringstream messages;
  app::ReplayFolder folder(dir.string(), messages, 5);
  std::thread::id pruning;
  // Set before Keep, which starts the pruning. It writes to a local variable, so WaitForPrune has
  // to return before `pruning` is read.
  folder.OnPrune = [&] { pruning = std::this_thread::get_id(); };
  app::RecordedMatch match;
  const std::string kept = folder.Keep(match, 1798617600);
  folder.WaitForPrune();
  // A default id stands for no thread, so this shows that OnPrune was called at all; the next line
  // shows that it ran on another thread.
  EXPECT_NE(pruning, std::thread::id());
  EXPECT_NE(pruning, std::this_thread::get_id());
  EXPECT_EQ(messages.str(), "");
  const std::set<std::string> names = Names(dir);
  // Of 41 replays 36 go: minutes 36 to 39 of 2001 and the new match stay.
  EXPECT_EQ(names.size(), 6u);  // the newest five and the file that is not ours
  EXPECT_TRUE(names.count(fs::path(kept).filename().string()) && names.count("notes.txt.new-Ab12Cd"));
  EXPECT_TRUE(names.count("2001-01-01_00-39-00_1p_1-1.replay"));
  fs::remove_all(dir);
}

TEST(ReplayFolder, AFolderThatCannotBeMadeIsSaidAndNothingElseHappens) {
  std::ostringstream messages;
  // Folders cannot be made under /proc, even by root, so this fails whoever runs the test.
  app::ReplayFolder folder("/proc/no/such/replays", messages);
  app::RecordedMatch match;
  // The failure comes back as an empty path and a message, not as an exception.
  EXPECT_EQ(folder.Keep(match, 0), "");
  EXPECT_NE(messages.str().find("the match is not kept as a replay"), std::string::npos) << messages.str();
}

}  // namespace
