// SPDX-License-Identifier: GPL-2.0-or-later
// The cost of the match logic: one play step alone (computer, bomb, both players, contact, the
// explosion check and the clock), and a whole Timer tick through a host that draws nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/BombContact.h"
#include "game/BombMotion.h"
#include "game/ComputerPlayer.h"
#include "game/Host.h"
#include "game/MatchState.h"
#include "game/MatchTick.h"
#include "game/PlayerControls.h"
#include "game/PlayerMotion.h"
#include "platform/Random.h"

namespace {

using namespace game;

// A screen that shows nothing; random values come from the game's standard generator.
class NullHost : public Host {
 public:
  platform::PictureRef LoadPictureFile(const std::string& path) override {
    auto picture = std::make_shared<platform::Picture>();
    picture->Path = path;
    return picture;
  }
  float RandomUnit() override { return random_.Next(); }
  void LoadSpriteSet(SpriteSet& set, const std::string& baseName, Int16 count) override {
    set.FrameCount = count;
    set.Pictures.assign(static_cast<std::size_t>(count), LoadPictureFile(baseName));
    set.Masks = set.Pictures;
  }
  void ClearPlayfield() override {}
  void BlitPicture(const platform::PictureRef&, float, float, platform::RasterOp) override {}
  void DrawActor(const Actor&) override {}
  void SetCaption(HudLabel label, const std::string& caption) override { captions_[static_cast<int>(label)] = caption; }
  Int32 TimerInterval() override { return game::TickInterval; }
  void SetWinPicture(platform::PictureRef picture) override { winPicture_ = std::move(picture); }
  void ShowWinForm() override {
    Int32 interval = 10;
    StartNextMatch(interval);
  }

 private:
  platform::UnitRandom random_;
  std::string captions_[3];
  platform::PictureRef winPicture_;
};

// A one-player match a few ticks into a rally: the bomb in flight towards the right half, the
// computer under way.
void StartRally(NullHost& host) {
  ClearGameState();
  SetHost(&host);
  InitGame();
  ResetMatch();
  InMatch = 1;
  GameMode = 0;
  ExplosionFrames = 7;
  ExplosionTick = 8;
  Bomb.X = 180;
  Bomb.Y = 250;
  Bomb.VX = 9.5f;
  Bomb.VY = -12.0f;
  RightPlayer.VX = -15.0f;
}

// The right player is a person who walks towards the bomb's half and jumps now and then.
void PersonKeys(int step) {
  if (step % 8 != 0) return;
  const Int16 key = Bomb.X < RightPlayer.X ? 37 : 39;
  PlayerKey(key, KeyPressed);
  if (step % 64 == 0) PlayerKey(38, KeyPressed);
}

void PlayStep(benchmark::State& state) {
  NullHost host;
  StartRally(host);
  int step = 0;
  for (auto _ : state) {
    PersonKeys(++step);
    game::PlayStep();
    // Without the explosion phase and the winner dialog the lives would run out of range.
    if (RightPlayer.Lives <= 0 || LeftPlayer.Lives <= 0) RightPlayer.Lives = LeftPlayer.Lives = StartLives;
    benchmark::DoNotOptimize(Bomb);
  }
  SetHost(nullptr);
}
BENCHMARK(PlayStep);

void WholeMatchTick(benchmark::State& state) {
  NullHost host;
  StartRally(host);
  int step = 0;
  for (auto _ : state) {
    PersonKeys(++step);
    MatchTick();
    benchmark::DoNotOptimize(Bomb);
  }
  SetHost(nullptr);
}
BENCHMARK(WholeMatchTick);

}  // namespace
