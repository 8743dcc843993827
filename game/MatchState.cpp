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
Bool16 MusicEnabled = False16;
std::string DataFolder;

namespace {
Host* currentHost = nullptr;
}

void SetHost(Host* host) { currentHost = host; }

Host& TheHost() {
  if (currentHost == nullptr) {
    platform::Fail(platform::FailureKind::Display, "game start-up", "no screen was set up for the game");
  }
  return *currentHost;
}

void InitGame() {
  Host& host = TheHost();
  DataFolder = std::string("Data") + static_cast<char>(std::filesystem::path::preferred_separator);
  NetPicture = host.LoadPictureFile(DataFolder + "Net.bmp");

  RightPlayer.X = 500;
  RightPlayer.Radius = 50;
  RightPlayer.Y = 400;
  RightPlayer.Landed = True16;
  RightPlayer.Lives = StartLives;
  host.LoadSpriteSet(RightPlayer.Sets[0], "Char2", 6);

  LeftPlayer.X = 100;
  LeftPlayer.Radius = 50;
  LeftPlayer.Y = Sub16(FloorY, 50);
  LeftPlayer.Landed = True16;
  LeftPlayer.Lives = StartLives;
  host.LoadSpriteSet(LeftPlayer.Sets[0], "Char1", 6);

  Bomb.X = 100;
  Bomb.Radius = 40;
  Bomb.Y = 330;
  host.LoadSpriteSet(Bomb.Sets[0], "bomb", 10);
  host.LoadSpriteSet(Bomb.Sets[1], "exp", 7);
}

void ResetRally() {
  RightPlayer.Landed = True16;
  LeftPlayer.Landed = True16;

  RightPlayer.X = 500;
  RightPlayer.Radius = 50;
  RightPlayer.Y = 400;

  LeftPlayer.X = 100;
  LeftPlayer.Radius = 50;
  LeftPlayer.Y = 400;

  // Both sides of the comparison are 32-bit floats; exactly 0.5 goes to the left player.
  const float r = TheHost().RandomUnit();
  if (r < 0.5f) {
    Bomb.X = RightPlayer.X;
  } else {
    Bomb.X = LeftPlayer.X;
  }

  Bomb.Radius = 40;
  Bomb.ActiveSet = 0;
  Bomb.Y = 330;
}

void ResetMatch() {
  ResetRally();
  RallyTime = 0.0;
  RightPlayer.Lives = StartLives;
  LeftPlayer.Lives = StartLives;
}

void StartNextMatch(Int32& timerInterval) {
  timerInterval = 10;
  ResetMatch();
}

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
  MusicEnabled = False16;
  DataFolder.clear();
  AiIdleTicks = 0;
}

}  // namespace game
