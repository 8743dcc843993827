// SPDX-License-Identifier: GPL-2.0-or-later
// Saving and restoring the match: a match run on from a restored state plays exactly as it did
// the first time, with every variable, the computer player's wait among them, back as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "game/MatchSnapshot.h"
#include "game/MatchTick.h"
#include "game/PlayerControls.h"

namespace gametest {
namespace {

using namespace game;

class MatchSnapshotTest : public GameTest {
 protected:
  // The right player's keys at some ticks, and every host call and variable after each tick.
  std::vector<std::string> Play(int fromTick, int ticks) {
    std::vector<std::string> out;
    for (int t = fromTick; t < fromTick + ticks; ++t) {
      if (t % 37 == 0) PlayerKey(39, KeyPressed);
      if (t % 37 == 20) PlayerKey(39, KeyReleased);
      if (t % 53 == 0) PlayerKey(38, KeyPressed);
      host.Calls.clear();
      MatchTick();
      std::string line;
      for (const auto& call : host.Calls) line += call + ";";
      std::ostringstream state;
      PrintTo(Snapshot(), &state);
      out.push_back(line + state.str());
    }
    return out;
  }
};

TEST_F(MatchSnapshotTest, RunsAgainTickForTickFromTheSavedState) {
  // A one-player match: the computer player's wait and its random jumps are part of the state.
  for (int i = 0; i < 400; ++i) host.Randoms.push_back(i % 3 == 0 ? 0.75f : 0.25f);
  ResetMatch();
  InMatch = 1;
  GameMode = 0;
  Play(0, 90);

  MatchSnapshot saved;
  SaveMatch(saved);
  const GameSnapshot before = Snapshot();
  const std::deque<float> randoms = host.Randoms;
  const std::vector<std::string> first = Play(90, 900);
  ASSERT_NE(Snapshot(), before);

  RestoreMatch(saved);
  EXPECT_EQ(Snapshot(), before);
  host.Randoms = randoms;
  const std::vector<std::string> second = Play(90, 900);
  EXPECT_EQ(first, second);

  // The run went through explosions, a random jump and a counter that grew and was cleared.
  std::string all;
  for (const auto& line : first) all += line;
  EXPECT_NE(all.find("random"), std::string::npos);
  EXPECT_NE(all.find("ActiveSet=1"), std::string::npos);
}

TEST_F(MatchSnapshotTest, RestoresEveryVariableOverAnotherMatch) {
  InMatch = 1;
  GameMode = 1;
  RallyTime = 3.25;
  ExplosionTick = 4;
  ExplosionFrames = 7;
  AiIdleTicks = 41;
  LeftPlayer.VX = -15.0f;
  Bomb.ActiveSet = 1;
  Bomb.Bounces = 2;
  RightPlayer.Touching = True16;
  RightPlayer.Lives = 3;
  MatchSnapshot saved;
  SaveMatch(saved);
  const GameSnapshot before = Snapshot();

  ClearGameState();
  SetHost(&host);
  InitGame();
  RestoreMatch(saved);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace gametest
