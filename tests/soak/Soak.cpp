// SPDX-License-Identifier: GPL-2.0-or-later
// tamblix-soak: millions of headless ticks through the runner's code path, with random keys, menu
// trips and random values, checking the match's rules after every single event.
//
//   tamblix-soak [TICKS] [--seed N] [--script FILE]
//
// TICKS (default 10,000,000) counts Timer events, on the menu and in a match. The same seed always
// plays the same run. --script writes the run as a tamblix-trace script, so that a failure can be
// replayed and kept as a test. Run from the folder that holds Data/ (the project root).
//
// After every tick:
//  - every actor's X and Y lies near the playfield;
//  - Lives never rise within a match and never go below 0; they go back to 15 only when a match
//    starts from the menu or after the winner dialog, and fall by at most one per explosion;
//  - a tick on the menu changes nothing at all;
//  - an explosion-phase tick moves nothing, leaves RallyTime as it was and adds 1 to ExplosionTick,
//    and its last tick places the actors for the next rally;
//  - a play tick adds exactly 0.04 to RallyTime, or leaves it at 0.04 after an explosion or after
//    the winner dialog; a play tick without an explosion saw a clock below 10 and leaves fewer
//    than 3 floor hits; an explosion sets up the explosion phase;
//  - during a match ExplosionTick stays within 0..ExplosionFrames + 1;
//  - no failure (an overflow above all) escapes.
// Any breach prints the seed, the tick, the event and the state before and after it, and ends the
// run with status 1.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "game/ComputerPlayer.h"
#include "game/MatchState.h"
#include "platform/Failure.h"
#include "runner/Runner.h"

namespace {

constexpr std::int64_t kDefaultTicks = 10'000'000;
constexpr int kNearLow = -1000;  // how far outside the window a position may stray
constexpr int kNearHigh = 2000;

struct ActorState {
  game::Int16 X, Y;
  float VX, VY;
  game::Bool16 Landed, Touching;
  game::Int16 Lives, Frame, AnimDirection, ActiveSet, Bounces, Radius;
  bool operator==(const ActorState&) const = default;
};

ActorState Of(const game::Actor& a) {
  return {a.X,         a.Y,       a.VX,    a.VY, a.Landed, a.Touching, a.Lives, a.Frame, a.AnimDirection,
          a.ActiveSet, a.Bounces, a.Radius};
}

struct State {
  ActorState Left, Right, Bomb;
  double RallyTime;
  game::Int16 ExplosionTick, ExplosionFrames, GameMode, InMatch;
  game::Int32 AiIdleTicks;
  std::string Captions;
  bool operator==(const State&) const = default;
};

State Capture(runner::Runner& run) {
  ui::GameForm& g = run.Game();
  return {Of(game::LeftPlayer),
          Of(game::RightPlayer),
          Of(game::Bomb),
          game::RallyTime,
          game::ExplosionTick,
          game::ExplosionFrames,
          game::GameMode,
          game::InMatch,
          game::AiIdleTicks,
          g.PlayerOneLiveLabel->Caption() + "," + g.PlayerTwoLiveLabel->Caption() + "," + g.TimerLabel->Caption()};
}

std::string Text(const ActorState& a) {
  std::ostringstream out;
  out.precision(9);
  out << a.X << ',' << a.Y << ',' << a.VX << ',' << a.VY << ',' << a.Landed << ',' << a.Touching << ',' << a.Lives
      << ',' << a.Frame << ',' << a.AnimDirection << ",set=" << a.ActiveSet << ",bounces=" << a.Bounces
      << ",radius=" << a.Radius;
  return out.str();
}

std::string Text(const State& s) {
  std::ostringstream out;
  out.precision(17);
  out << "M=" << s.InMatch << " G=" << s.GameMode << " RT=" << s.RallyTime << " ET=" << s.ExplosionTick
      << " EF=" << s.ExplosionFrames << " AI=" << s.AiIdleTicks << "\n    L=" << Text(s.Left)
      << "\n    R=" << Text(s.Right) << "\n    B=" << Text(s.Bomb) << "\n    P=" << s.Captions;
  return out.str();
}

// The game's keys, and two that the game ignores.
constexpr game::Int16 kKeys[] = {37, 38, 39, 65, 68, 87, 37, 38, 39, 65, 68, 87, 40, 83};
constexpr game::Int16 kEscape = 27;

struct Figures {
  std::int64_t Ticks = 0, PlayTicks = 0, ExplosionPhaseTicks = 0, MenuTicks = 0;
  std::int64_t Explosions = 0, MatchesFromMenu = 0, WinnerDialogs = 0, MenuTrips = 0, AboutBoxes = 0;
  std::int64_t KeyEvents = 0, RandomValues = 0;
  int LowX = 1 << 30, HighX = -(1 << 30), LowY = 1 << 30, HighY = -(1 << 30);  // every actor's extremes
};

class Soak {
 public:
  Soak(std::uint64_t seed, std::ostream* script) : seed_(seed), rng_(seed), script_(script), run_(sink_) {
    run_.SetTickLines(false);
    // Count the dialogs on their way to the runner's own handling (which presses OK at once).
    platform::HeadlessServices& services = run_.Services();
    auto passOn = services.OnShowModal;
    services.OnShowModal = [this, passOn](platform::Form& dialog) {
      if (dialog.Name == "WinForm") ++winnersInEvent_;
      if (dialog.Name == "FormAbout") ++figures_.AboutBoxes;
      passOn(dialog);
    };
  }

  // Plays `ticks` Timer events. Returns the exit status.
  int Play(std::int64_t ticks) {
    try {
      run_.Start();
      while (figures_.Ticks < ticks) {
        if (!Step()) return 1;
      }
    } catch (const platform::Failure& failure) {
      std::cerr << "tamblix-soak: seed " << seed_ << ", tick " << eventTick_ << ", event '" << eventText_
                << "': a failure escaped: " << failure.what() << "\n  state: " << Text(Capture(run_)) << '\n';
      return 1;
    }
    return 0;
  }

  // Writes the ticks still counted up for the script.
  void FlushScript() {
    if (script_ && pendingTicks_ > 0) {
      *script_ << "tick " << pendingTicks_ << '\n';
      pendingTicks_ = 0;
    }
  }

  const Figures& Result() const { return figures_; }

 private:
  double Unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }
  std::int64_t Below(std::int64_t n) { return std::uniform_int_distribution<std::int64_t>(0, n - 1)(rng_); }

  // RandomUnit() draws at most three values in a tick (a rally's side, the computer's random
  // jump, the side after the winner dialog); keep well ahead of that.
  void FillRandomQueue() {
    std::deque<float>& queue = run_.RandomQueue();
    if (queue.size() >= 16) return;
    std::string line = "random";
    while (queue.size() < 64) {
      // Now and then the edges of the game's "below 0.5" tests; otherwise any of the 2^24 values
      // k / 2^24 in [0, 1), each exact in a 32-bit float.
      const std::int64_t pick = Below(16);
      const float v = pick == 0   ? 0.5f
                      : pick == 1 ? std::nextafter(0.5f, 0.0f)
                                  : static_cast<float>(Below(std::int64_t{1} << 24)) * 0x1p-24f;
      queue.push_back(v);
      ++figures_.RandomValues;
      if (script_) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(v)).ptr;
        line += ' ';
        line.append(text, end);
      }
    }
    if (script_) Write(line);
  }

  void Write(const std::string& line) {
    if (pendingTicks_ > 0) {
      *script_ << "tick " << pendingTicks_ << '\n';
      pendingTicks_ = 0;
    }
    *script_ << line << '\n';
  }

  runner::Command NextEvent() {
    runner::Command c;
    c.Kind = runner::CommandKind::Tick;
    c.Number = 1;
    const double u = Unit();
    const bool inMatch = game::InMatch == 1;
    if (inMatch) {
      if (u < 0.04) {
        c.Kind = Unit() < 0.6 ? runner::CommandKind::KeyDown : runner::CommandKind::KeyUp;
        c.Number = kKeys[Below(std::size(kKeys))];
      } else if (u < 0.04 + 1.0 / 40000) {
        c.Kind = runner::CommandKind::KeyDown;
        c.Number = kEscape;
      } else if (u < 0.0405 + 1.0 / 40000) {  // the hidden hot spots must not react
        c.Kind = Unit() < 0.5 ? runner::CommandKind::Click : runner::CommandKind::Move;
        c.Number = Below(3);
      }
    } else {
      if (u < 0.03) {
        c.Kind = runner::CommandKind::Click;
        c.Number = Below(2);
      } else if (u < 0.035) {
        c.Kind = runner::CommandKind::Click;
        c.Number = 2;
      } else if (u < 0.08) {
        c.Kind = runner::CommandKind::Move;
        c.Number = Below(4);
      } else if (u < 0.10) {
        c.Kind = Unit() < 0.6 ? runner::CommandKind::KeyDown : runner::CommandKind::KeyUp;
        c.Number = kKeys[Below(std::size(kKeys))];
      } else if (u < 0.102) {
        c.Kind = runner::CommandKind::KeyDown;
        c.Number = kEscape;
      }
    }
    return c;
  }

  static std::string EventText(const runner::Command& c) {
    switch (c.Kind) {
      case runner::CommandKind::Tick: return "tick";
      case runner::CommandKind::KeyDown: return "keydown " + std::to_string(c.Number);
      case runner::CommandKind::KeyUp: return "keyup " + std::to_string(c.Number);
      case runner::CommandKind::Click: return "click " + std::to_string(c.Number);
      case runner::CommandKind::Move: return "move " + std::to_string(c.Number);
      default: return "?";
    }
  }

  bool Breach(const State& before, const State& after, const std::string& what) {
    std::cerr << "tamblix-soak: seed " << seed_ << ", tick " << eventTick_ << ", event '" << eventText_ << "': " << what
              << "\n  before: " << Text(before) << "\n  after:  " << Text(after) << '\n';
    if (script_) script_->flush();
    return false;
  }

  bool Step() {
    FillRandomQueue();
    const runner::Command event = NextEvent();
    eventText_ = EventText(event);
    const bool tick = event.Kind == runner::CommandKind::Tick;
    eventTick_ = figures_.Ticks + (tick ? 1 : 0);  // as the runner numbers its tick lines
    const bool delivered = (event.Kind != runner::CommandKind::Click && event.Kind != runner::CommandKind::Move) ||
                           run_.Game().ControlImage[static_cast<std::size_t>(event.Number)]->Visible;
    if (script_ && tick) ++pendingTicks_;  // runs of ticks become one "tick N" line
    if (script_ && !tick) Write(eventText_);

    const State before = Capture(run_);
    winnersInEvent_ = 0;
    if (!run_.Execute(event)) {
      return Breach(before, Capture(run_), "the program ended, but no event here may end it");
    }
    const State after = Capture(run_);
    figures_.WinnerDialogs += winnersInEvent_;
    if (tick) ++figures_.Ticks;
    if (event.Kind == runner::CommandKind::KeyDown || event.Kind == runner::CommandKind::KeyUp) ++figures_.KeyEvents;

    for (const ActorState* a : {&after.Left, &after.Right, &after.Bomb}) {
      figures_.LowX = std::min<int>(figures_.LowX, a->X);
      figures_.HighX = std::max<int>(figures_.HighX, a->X);
      figures_.LowY = std::min<int>(figures_.LowY, a->Y);
      figures_.HighY = std::max<int>(figures_.HighY, a->Y);
      if (a->X < kNearLow || a->X > kNearHigh || a->Y < kNearLow || a->Y > kNearHigh) {
        return Breach(before, after, "an actor left the neighbourhood of the playfield");
      }
      if (!std::isfinite(a->VX) || !std::isfinite(a->VY)) return Breach(before, after, "a speed is not finite");
    }
    if (after.Left.Lives < 0 || after.Right.Lives < 0) return Breach(before, after, "Lives below 0");
    if (after.InMatch == 1 && (after.ExplosionTick < 0 || after.ExplosionTick > after.ExplosionFrames + 1)) {
      return Breach(before, after, "ExplosionTick outside 0..ExplosionFrames + 1 during a match");
    }
    if (winnersInEvent_ > 1 || (winnersInEvent_ == 1 && !tick)) {
      return Breach(before, after, "the winner dialog shown other than once by a tick");
    }

    if (!tick) return CheckOtherEvent(event, delivered, before, after);
    if (before.InMatch != 1) {
      ++figures_.MenuTicks;
      if (!(after == before)) return Breach(before, after, "a tick on the menu changed the state");
      return true;
    }
    if (before.ExplosionTick <= before.ExplosionFrames) return CheckExplosionPhaseTick(before, after);
    return CheckPlayTick(before, after);
  }

  bool CheckOtherEvent(const runner::Command& event, bool delivered, const State& before, const State& after) {
    if (after.Left.Lives != before.Left.Lives || after.Right.Lives != before.Right.Lives) {
      const bool matchStart = event.Kind == runner::CommandKind::Click && delivered && event.Number <= 1;
      if (!matchStart) return Breach(before, after, "Lives changed outside a tick and a match start");
    }
    if (event.Kind == runner::CommandKind::Click && delivered && event.Number <= 1) {
      ++figures_.MatchesFromMenu;
      if (after.InMatch != 1 || after.GameMode != event.Number || after.RallyTime != 0.0 ||
          after.Left.Lives != game::StartLives || after.Right.Lives != game::StartLives) {
        return Breach(before, after, "a match began without its reset");
      }
    } else if ((event.Kind == runner::CommandKind::Click || event.Kind == runner::CommandKind::Move) && !delivered) {
      if (!(after == before)) return Breach(before, after, "a hidden hot spot reacted");
    } else if (event.Kind == runner::CommandKind::KeyDown && event.Number == kEscape) {
      if (before.InMatch == 1) ++figures_.MenuTrips;
      if (after.InMatch != 0 || after.GameMode != 0) return Breach(before, after, "Escape did not return to the menu");
    }
    return true;
  }

  static bool AtRallyStart(const State& s) {
    return s.Left.X == 100 && s.Left.Y == 400 && s.Left.Landed == game::True16 && s.Right.X == 500 &&
           s.Right.Y == 400 && s.Right.Landed == game::True16 && (s.Bomb.X == 100 || s.Bomb.X == 500) &&
           s.Bomb.Y == 330 && s.Bomb.ActiveSet == 0;
  }

  bool CheckExplosionPhaseTick(const State& before, const State& after) {
    ++figures_.ExplosionPhaseTicks;
    if (after.RallyTime != before.RallyTime) return Breach(before, after, "an explosion-phase tick moved the clock");
    if (after.ExplosionTick != before.ExplosionTick + 1 || after.ExplosionFrames != before.ExplosionFrames) {
      return Breach(before, after, "an explosion-phase tick did not add 1 to ExplosionTick");
    }
    if (after.Left.Lives != before.Left.Lives || after.Right.Lives != before.Right.Lives) {
      return Breach(before, after, "Lives changed in the explosion phase");
    }
    if (before.ExplosionTick == before.ExplosionFrames) {
      if (!AtRallyStart(after)) return Breach(before, after, "the explosion phase ended without a new rally");
    } else {
      const auto still = [](const ActorState& a, const ActorState& b) {
        return a.X == b.X && a.Y == b.Y && a.VX == b.VX && a.VY == b.VY;
      };
      if (!still(before.Left, after.Left) || !still(before.Right, after.Right) || !still(before.Bomb, after.Bomb)) {
        return Breach(before, after, "something moved in the explosion phase");
      }
    }
    return true;
  }

  bool CheckPlayTick(const State& before, const State& after) {
    ++figures_.PlayTicks;
    const bool winner = winnersInEvent_ == 1;
    const bool exploded = after.ExplosionTick == 0;
    if (exploded) ++figures_.Explosions;

    if (exploded || winner) {
      if (after.RallyTime != 0.04) return Breach(before, after, "RallyTime is not 0.04 after an explosion or reset");
    } else if (after.RallyTime != 0.04 + before.RallyTime) {
      return Breach(before, after, "a play tick did not add exactly 0.04 to RallyTime");
    }

    if (exploded) {
      if (after.ExplosionFrames != 7 || after.Bomb.ActiveSet != 1 || after.Bomb.Frame != 0 ||
          after.Bomb.AnimDirection != 0 || after.Bomb.Bounces != 0) {
        return Breach(before, after, "an explosion without its explosion phase set up");
      }
      if (!winner && before.RallyTime < game::FuseSeconds && before.Bomb.Bounces != game::BounceLimit - 1) {
        return Breach(before, after, "an explosion before the time-out and without a third floor hit");
      }
    } else {
      if (after.ExplosionTick != before.ExplosionTick || after.ExplosionFrames != before.ExplosionFrames) {
        return Breach(before, after, "a play tick without an explosion changed the explosion phase");
      }
      if (!winner && before.RallyTime >= game::FuseSeconds)
        return Breach(before, after, "no explosion at the time-out");
      if (after.Bomb.Bounces >= game::BounceLimit) return Breach(before, after, "no explosion at the third floor hit");
    }

    // Lives: back to 15 only through the winner dialog; otherwise at most one less per explosion.
    for (const auto& [was, is] :
         {std::pair{before.Left.Lives, after.Left.Lives}, std::pair{before.Right.Lives, after.Right.Lives}}) {
      if (winner) {
        if (is < game::StartLives - 1 || is > game::StartLives) {
          return Breach(before, after, "the winner dialog did not start the match with full lives");
        }
      } else if (is > was) {
        return Breach(before, after, "Lives rose within a match");
      } else if (is < was - (exploded ? 1 : 0)) {
        return Breach(before, after,
                      exploded ? "an explosion took more than one life" : "a life lost without an explosion");
      }
    }
    if (winner && before.Left.Lives > 0 && before.Right.Lives > 0) {
      return Breach(before, after, "the winner dialog while both players had lives");
    }
    if (!winner && (before.Left.Lives <= 0 || before.Right.Lives <= 0)) {
      return Breach(before, after, "a play tick with a player out of lives and no winner dialog");
    }
    return true;
  }

  std::uint64_t seed_;
  std::mt19937_64 rng_;
  std::ostream* script_;
  std::ostringstream sink_;  // the runner's own lines (music, background, winner): not needed here
  runner::Runner run_;
  Figures figures_;
  int winnersInEvent_ = 0;
  std::string eventText_;
  std::int64_t eventTick_ = 0;
  std::int64_t pendingTicks_ = 0;
};

std::optional<std::int64_t> Number(std::string_view text) {
  std::int64_t v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
  return v;
}

int Usage() {
  std::cerr << "usage: tamblix-soak [TICKS] [--seed N] [--script FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t ticks = kDefaultTicks;
  std::uint64_t seed = 1;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--seed" || arg == "--script") && i + 1 < argc) {
      const std::string_view value = argv[++i];
      if (arg == "--script") {
        scriptPath = value;
      } else if (const auto n = Number(value)) {
        seed = static_cast<std::uint64_t>(*n);
      } else {
        return Usage();
      }
    } else if (const auto n = Number(arg)) {
      ticks = *n;
    } else {
      return Usage();
    }
  }

  std::ofstream script;
  if (!scriptPath.empty()) {
    script.open(scriptPath);
    if (!script) {
      std::cerr << "tamblix-soak: " << scriptPath << ": cannot be written\n";
      return 2;
    }
    script << "# tamblix-soak " << ticks << " --seed " << seed << '\n';
  }

  const auto start = std::chrono::steady_clock::now();
  int status = 1;
  Figures f;
  {
    Soak soak(seed, script.is_open() ? &script : nullptr);
    status = soak.Play(ticks);
    soak.FlushScript();
    f = soak.Result();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf(
      "seed %llu: %lld ticks (%lld play, %lld explosion phase, %lld menu), %lld explosions, "
      "%lld matches from the menu, %lld winner dialogs, %lld trips to the menu, %lld about boxes, "
      "%lld key events, %lld random values\n",
      static_cast<unsigned long long>(seed), static_cast<long long>(f.Ticks), static_cast<long long>(f.PlayTicks),
      static_cast<long long>(f.ExplosionPhaseTicks), static_cast<long long>(f.MenuTicks),
      static_cast<long long>(f.Explosions), static_cast<long long>(f.MatchesFromMenu),
      static_cast<long long>(f.WinnerDialogs), static_cast<long long>(f.MenuTrips),
      static_cast<long long>(f.AboutBoxes), static_cast<long long>(f.KeyEvents),
      static_cast<long long>(f.RandomValues));
  std::printf("positions seen: X %d..%d, Y %d..%d\n", f.LowX, f.HighX, f.LowY, f.HighY);
  std::printf("%.2f s, %.0f ticks per second: %s\n", seconds,
              seconds > 0 ? static_cast<double>(f.Ticks) / seconds : 0.0, status == 0 ? "every check held" : "FAILED");
  return status;
}
