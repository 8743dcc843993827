// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in for the game window: it records what the match asks of its screen, serves queued
// random values, and its winner dialog's OK starts the next match as the real one does.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/ComputerPlayer.h"
#include "game/Host.h"
#include "game/MatchState.h"

namespace gametest {

// Identity is by address, not by contents: a copy of the bomb is logged as "other".
inline std::string ActorName(const game::Actor& actor) {
  if (&actor == &game::RightPlayer) return "RightPlayer";
  if (&actor == &game::LeftPlayer) return "LeftPlayer";
  if (&actor == &game::Bomb) return "Bomb";
  return "other";
}

// TimerInterval() is the one override that leaves no line in Calls, so reading the interval does
// not show up in a test's log.
class FakeHost : public game::Host {
 public:
  std::vector<std::string> Calls;             // one line per call, in order
  // A test that queues values can check afterwards that this is empty, and can copy the queue to
  // replay the same draws.
  std::deque<float> Randoms;                  // what RandomUnit() serves, front first
  game::Int32 Interval = game::TickInterval;  // Timer1.Interval
  // The label's numeric value is the index here and in SetCaption()'s table of names, so labels
  // must stay within 0 to 2.
  std::string Captions[3];                    // by HudLabel

  // Nothing is read from disk. The picture carries only its path, which is how later blits and the
  // win picture are told apart in Calls.
  platform::PictureRef LoadPictureFile(const std::string& path) override {
    Calls.push_back("load " + path);
    auto picture = std::make_shared<platform::Picture>();
    picture->Path = path;
    return picture;
  }
  float RandomUnit() override {
    // An unplanned draw fails loudly instead of getting a made-up value, and it throws before
    // anything is logged.
    if (Randoms.empty()) throw std::logic_error("RandomUnit() called with no value queued");
    const float r = Randoms.front();
    Randoms.pop_front();
    Calls.push_back("random");
    return r;
  }
  void LoadSpriteSet(game::SpriteSet& set, const std::string& baseName, game::Int16 count) override {
    Calls.push_back("sprites " + baseName + " " + std::to_string(count));
    set.FrameCount = count;
    set.Width = 100;
    set.Height = 100;
    auto frame = std::make_shared<platform::Picture>();
    frame->Path = baseName;
    // All entries share one picture: a count of 7 gives seven references to the same frame, and
    // the masks are those references again. The count must not be negative, since the cast would
    // make it huge.
    set.Pictures.assign(static_cast<std::size_t>(count), frame);
    set.Masks = set.Pictures;
  }
  void ClearPlayfield() override { Calls.push_back("clear"); }
  void BlitPicture(const platform::PictureRef& picture, float x, float y, platform::RasterOp op) override {
    Calls.push_back("blit " + (picture ? picture->Path : std::string("null")) + " " + Number(x) + " " + Number(y) +
                    (op == platform::RasterOp::SrcCopy ? " copy" : " other"));
  }
  void DrawActor(const game::Actor& actor) override {
    Calls.push_back("draw " + ActorName(actor) + " frame " + std::to_string(actor.Frame));
  }
  void SetCaption(game::HudLabel label, const std::string& caption) override {
    Captions[static_cast<int>(label)] = caption;
    static const char* const names[] = {"PlayerOneLive", "PlayerTwoLive", "Timer"};
    Calls.push_back(std::string("caption ") + names[static_cast<int>(label)] + " " + caption);
  }
  game::Int32 TimerInterval() override { return Interval; }
  // Unlike BlitPicture(), this needs a picture that is not null.
  void SetWinPicture(platform::PictureRef picture) override { Calls.push_back("winpicture " + picture->Path); }
  void ShowWinForm() override {
    Calls.push_back("winform");
    // This runs before ShowWinForm() returns, so the caller comes back to a match already
    // restarted, and "winform" stands ahead of any calls the restart makes.
    game::StartNextMatch(Interval);  // the dialog's OK
  }

  const std::string& Caption(game::HudLabel label) const { return Captions[static_cast<int>(label)]; }
  // The calls of one kind ("load", "random", ...), in order.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : Calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

 private:
  static std::string Number(float v) {
    char text[32];
    // Nine significant digits tell any two different floats apart, while whole numbers stay short:
    // 310.0f becomes "310".
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
  }
};

// Every plain field of an actor and every match variable, to see what a call changed.
struct ActorState {
  game::Int16 Frame, AnimDirection, ActiveSet, X, Y;
  float VX, VY;
  game::Bool16 Landed;
  game::Int16 Radius;
  game::Bool16 Touching;
  game::Int16 Bounces, Lives;
  // Speeds are compared exactly, with no tolerance, so expected values must be the very floats the
  // game computes.
  bool operator==(const ActorState&) const = default;
};

inline ActorState StateOf(const game::Actor& a) {
  // The values are matched by position, so this order must follow ActorState's fields; swapping X
  // and Y would still compile.
  return {a.Frame, a.AnimDirection, a.ActiveSet, a.X,        a.Y,       a.VX,
          a.VY,    a.Landed,        a.Radius,    a.Touching, a.Bounces, a.Lives};
}

// Tests copy this before a call, edit the fields that should change and compare the whole, so an
// unexpected change elsewhere fails too.
struct GameSnapshot {
  ActorState Right, Left, Bomb;
  double RallyTime;
  game::Int16 GameMode, InMatch, ExplosionFrames, ExplosionTick;
  game::Int32 AiIdleTicks;
  bool operator==(const GameSnapshot&) const = default;
};

inline GameSnapshot Snapshot() {
  return {StateOf(game::RightPlayer),
          StateOf(game::LeftPlayer),
          StateOf(game::Bomb),
          game::RallyTime,
          game::GameMode,
          game::InMatch,
          game::ExplosionFrames,
          game::ExplosionTick,
          game::AiIdleTicks};
}

// GoogleTest finds this by argument type when a comparison fails. Floats print with the stream's
// default six significant digits, so text can match where == does not.
inline void PrintTo(const ActorState& a, std::ostream* os) {
  *os << "{X=" << a.X << " Y=" << a.Y << " VX=" << a.VX << " VY=" << a.VY << " Landed=" << a.Landed
      << " Touching=" << a.Touching << " Lives=" << a.Lives << " Bounces=" << a.Bounces << " Frame=" << a.Frame
      << " AnimDirection=" << a.AnimDirection << " ActiveSet=" << a.ActiveSet << " Radius=" << a.Radius << "}";
}

inline void PrintTo(const GameSnapshot& s, std::ostream* os) {
  *os << "{Right=";
  PrintTo(s.Right, os);
  *os << " Left=";
  PrintTo(s.Left, os);
  *os << " Bomb=";
  PrintTo(s.Bomb, os);
  *os << " RallyTime=" << s.RallyTime << " GameMode=" << s.GameMode << " InMatch=" << s.InMatch
      << " ExplosionFrames=" << s.ExplosionFrames << " ExplosionTick=" << s.ExplosionTick
      << " AiIdleTicks=" << s.AiIdleTicks << "}";
}

// Every test starts from a freshly started program: all state zero, then InitGame.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::ClearGameState();
    // The host is set before InitGame() so that its requests arrive here; clearing Calls
    // afterwards leaves a test only its own.
    game::SetHost(&host);
    game::InitGame();
    host.Calls.clear();
  }
  // The host dies with the fixture, so the game must not keep pointing at it.
  void TearDown() override { game::SetHost(nullptr); }

  FakeHost host;
};

}  // namespace gametest
