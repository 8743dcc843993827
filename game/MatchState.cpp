// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/MatchState.h"

#include <filesystem>

#include "game/ComputerPlayer.h"
#include "game/Host.h"

namespace game {

Actor RightPlayer;
Actor LeftPlayer;
Actor Bomb;
platform::PictureRef NetPicture;
double RallyTime = 0.0;
Int16 GameMode = 0;
Int16 InMatch = 0;
Int16 ExplosionFrames = 0;
Int16 ExplosionTick = 0;
std::string DataFolder;

namespace {
Host* currentHost = nullptr;

// The centre goes to Y 450 - 50 = 400, so the circle rests on the floor and Landed has to agree.
// Speed, Lives and the Touching latch keep their values.
void PlacePlayer(Actor& player, Int16 x) {
  player.X = x;
  player.Radius = PlayerRadius;
  player.Y = PlayerStartY;
  player.Landed = True16;
}

// Leaves the speed and Bounces alone; CheckExplosion has already zeroed Bounces when a rally ends
// in an explosion.
void PlaceBomb(Int16 x) {
  Bomb.X = x;
  Bomb.Radius = BombRadius;
  Bomb.Y = BombStartY;
}
}  // namespace

void SetHost(Host* host) { currentHost = host; }

Host& TheHost() {
  if (currentHost == nullptr) {
    platform::Fail(platform::FailureKind::Display, "game start-up", "no screen was set up for the game");
  }
  return *currentHost;
}

void InitGame() {
  Host& host = TheHost();
  // Set before the first load, since the path is built from it; MatchTick reuses it for the winner
  // pictures.
  DataFolder = std::string("Data") + static_cast<char>(std::filesystem::path::preferred_separator);
  NetPicture = host.LoadPictureFile(DataFolder + "Net.bmp");

  PlacePlayer(RightPlayer, RightPlayerStartX);
  RightPlayer.Lives = StartLives;
  host.LoadSpriteSet(RightPlayer.Sets[0], "Char2", 6);

  PlacePlayer(LeftPlayer, LeftPlayerStartX);
  LeftPlayer.Lives = StartLives;
  host.LoadSpriteSet(LeftPlayer.Sets[0], "Char1", 6);

  PlaceBomb(LeftPlayerStartX);
  host.LoadSpriteSet(Bomb.Sets[0], "bomb", 10);
  host.LoadSpriteSet(Bomb.Sets[1], "exp", 7);
}

void ResetRally() {
  PlacePlayer(RightPlayer, RightPlayerStartX);
  PlacePlayer(LeftPlayer, LeftPlayerStartX);

  // Both sides of the comparison are 32-bit floats; exactly 0.5 goes to the left player.
  const float r = TheHost().RandomUnit();
  // Reads the X values just placed, so the players come first: 0.3 puts the bomb at 500, 0.7 at
  // 100.
  PlaceBomb(r < 0.5f ? RightPlayer.X : LeftPlayer.X);
  // Back from the explosion set, which CheckExplosion made active.
  Bomb.ActiveSet = 0;
}

void ResetMatch() {
  ResetRally();
  RallyTime = 0.0;
  RightPlayer.Lives = StartLives;
  LeftPlayer.Lives = StartLives;
}

void StartNextMatch(Int32& timerInterval) {
  timerInterval = TickInterval;
  ResetMatch();
}

// The fresh actors hold no sprite sets, so InitGame must run again before play. The host stays
// set.
void ClearGameState() {
  RightPlayer = Actor{};
  LeftPlayer = Actor{};
  Bomb = Actor{};
  NetPicture.reset();
  RallyTime = 0.0;
  GameMode = 0;
  InMatch = 0;
  ExplosionFrames = 0;
  ExplosionTick = 0;
  DataFolder.clear();
  AiIdleTicks = 0;
}

}  // namespace game
