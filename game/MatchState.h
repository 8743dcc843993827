// SPDX-License-Identifier: GPL-2.0-or-later
// The state of the game: the three actors and the match variables, living for the whole run,
// and the procedures that give them their values at start-up, for a rally and for a match.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/Numeric.h"
#include "platform/Picture.h"

namespace game {

// One animation: frames with their masks, all placed as if of frame 0's size.
struct SpriteSet {
  Int16 FrameCount = 0;  // 0 for a set that is never loaded
  Int16 Width = 0;
  Int16 Height = 0;
  std::vector<platform::PictureRef> Pictures;
  std::vector<platform::PictureRef> Masks;
};

// One moving object: a player or the bomb. Its position is that of its centre.
struct Actor {
  Int16 Frame = 0;          // the frame drawn next
  Int16 AnimDirection = 0;  // 0 forward, 1 backward, anything else frozen
  std::array<SpriteSet, 2> Sets;
  Int16 ActiveSet = 0;
  Int16 X = 0;
  Int16 Y = 0;
  float VX = 0.0f;  // pixels per tick, positive to the right
  float VY = 0.0f;  // pixels per tick, positive downwards
  Bool16 Landed = False16;
  Int16 Radius = 0;
  Bool16 Touching = False16;
  Int16 Bounces = 0;
  Int16 Lives = 0;
};

// The playfield and the rules.
inline constexpr Int16 FloorY = 450;
inline constexpr Int16 WallRightX = 630;
inline constexpr Int16 NetTopY = 300;
inline constexpr Int16 StartLives = 15;
inline constexpr Int16 FuseSeconds = 10;
inline constexpr Int16 BounceLimit = 3;
inline constexpr Int16 Gravity = 2;        // pixels per tick per tick, for players and bomb alike
inline constexpr float WalkSpeed = 15.0f;  // pixels per tick, by the keys and the computer player alike
inline constexpr Int32 TickInterval = 10;  // milliseconds of the game timer, from the start and after each match
// Where a rally starts: the players standing on the floor at their places, the bomb above one of them.
inline constexpr Int16 PlayerRadius = 50;
inline constexpr Int16 BombRadius = 40;
inline constexpr Int16 LeftPlayerStartX = 100;
inline constexpr Int16 RightPlayerStartX = 500;
inline constexpr Int16 PlayerStartY = FloorY - PlayerRadius;
inline constexpr Int16 BombStartY = 330;
// The net's line and the blast's reach are floating-point quotients wherever they are used.
inline constexpr double NetX = 630.0 / 2;
// The net's picture (10 pixels wide) is drawn centred on its line, its top on the net's top.
inline constexpr double NetPictureLeft = NetX - 5;
inline constexpr double BlastReach = 450.0 / 2;

extern Actor RightPlayer;
extern Actor LeftPlayer;
extern Actor Bomb;
extern platform::PictureRef NetPicture;
extern double RallyTime;  // game-seconds since the rally began
extern Int16 GameMode;    // 0 one player against the computer, 1 two players
extern Int16 InMatch;     // 1 while a match is played, 0 on the menu
extern Int16 ExplosionFrames;
extern Int16 ExplosionTick;
extern std::string DataFolder;  // "Data" and this system's separator

// Once, at start-up: the data folder, the net picture, the sprite sets, the actors' places.
void InitGame();
// The start of every rally: players on the floor at their places, the bomb above one of them.
void ResetRally();
// The start of every match: a rally, the clock at 0 and full lives.
void ResetMatch();
// What the winner dialog's OK does before it closes: the game timer's interval back at
// TickInterval, the value it has from the start, then ResetMatch.
void StartNextMatch(Int32& timerInterval);

// Every variable back to zero, as at program start (the computer player's counter included).
void ClearGameState();

}  // namespace game
