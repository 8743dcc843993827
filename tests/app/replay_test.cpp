// SPDX-License-Identifier: GPL-2.0-or-later
// The recorder, the reader and the player of replays, on the headless backend (and once on the SDL
// backend, with virtual pads): a session played through the game window's handlers is recorded,
// and its script brings the runner, and the player, to the very state the session ended in.
#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/ReplayList.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayReader.h"
#include "app/ReplayRecorder.h"
#include "game/ComputerPlayer.h"
#include "game/MatchState.h"
#include "platform/Failure.h"
#include "platform/headless/HeadlessServices.h"
#include "platform/sdl/SdlApplication.h"
#include "runner/Runner.h"
#include "tests/FailureOf.h"
#include "tests/platform/LoopWatchdog.h"
#include "ui/GameForm.h"

namespace {

using app::RecordedMatch;

// The parts of the match state a replay must reproduce.
struct State {
  std::string Text;
  bool operator==(const State&) const = default;
};
void PrintTo(const State& state, std::ostream* out) { *out << state.Text; }

State Snapshot() {
  std::ostringstream out;
  out.precision(17);
  for (const game::Actor* a : {&game::LeftPlayer, &game::RightPlayer, &game::Bomb}) {
    out << a->X << ',' << a->Y << ',' << a->VX << ',' << a->VY << ',' << a->Landed << ',' << a->Touching << ','
        << a->Lives << ',' << a->Frame << ',' << a->AnimDirection << ',' << a->ActiveSet << ',' << a->Bounces << ' ';
  }
  out << game::RallyTime << ' ' << game::ExplosionTick << ' ' << game::ExplosionFrames << ' ' << game::AiIdleTicks
      << ' ' << game::GameMode << ' ' << game::InMatch;
  return {out.str()};
}

std::string WithHeader(const std::string& script) { return app::ReplayHeader("1.0") + ": test\n" + script; }

// A session in the window, driven through the form's own handlers as the window drives them.
class Session {
 public:
  // The services as the game has them: the replay player (idle unless told to play), the recorder.
  explicit Session(std::uint32_t seed)
      : random_(seed),
        recorder_(services_, [this](const RecordedMatch& m) { matches.push_back(m); }),
        player_(recorder_) {
    game::ClearGameState();
    services_.RandomSource = [this] { return static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f); };
    game_ = std::make_unique<ui::GameForm>(player_);
    player_.Attach(*game_);
    recorder_.Attach(*game_);
    game_->Window().OnLoad();
  }
  ~Session() { game_.reset(); }

  void Ticks(int n) {
    for (int i = 0; i < n; ++i) game_->Window().Timer1.OnTimer();
  }
  void Down(std::int16_t code) { game_->Window().OnKeyDown(code, 0); }
  void Up(std::int16_t code) { game_->Window().OnKeyUp(code, 0); }
  void Click(int item) { game_->ControlImage[static_cast<std::size_t>(item)]->OnClick(item); }
  void Move(int item) { game_->ControlImage[static_cast<std::size_t>(item)]->OnMouseMove(item); }
  void Pad(int pad, platform::PadButton button, bool down) { game_->Window().OnPadEvent({pad, button, down}); }
  void Finish() { recorder_.Finish(); }
  // From now on a dialog closes without its OK, as the end of the program closes it.
  void DialogsEndWithTheProgram() {
    services_.OnShowModal = [](platform::Form& dialog) { dialog.Close(); };
  }
  // Ticks until a player has lost a life, and a few more.
  void UntilALifeIsLost() {
    for (int i = 0; i < 10000 && game::LeftPlayer.Lives + game::RightPlayer.Lives == 2 * game::StartLives; ++i)
      Ticks(1);
    ASSERT_LT(game::LeftPlayer.Lives + game::RightPlayer.Lives, 2 * game::StartLives);
    Ticks(20);
  }

  // A replay played from the menu, as the replays dialog plays it: the recorder paused meanwhile.
  void Play(const std::string& script, double speed) {
    recorder_.Pause(true);
    player_.Play(app::ParseReplay(WithHeader(script), "test.replay"), speed, [this](const std::string& problem) {
      recorder_.Pause(false);
      stopped.push_back(problem);
    });
  }
  app::ReplayPlayer& Player() { return player_; }
  ui::GameForm& Game() { return *game_; }

  std::vector<RecordedMatch> matches;
  std::vector<std::string> stopped;  // what each playback from the menu ended with

 private:
  std::mt19937 random_;
  platform::HeadlessServices services_;
  app::ReplayRecorder recorder_;
  app::ReplayPlayer player_;
  std::unique_ptr<ui::GameForm> game_;
};

// The state the runner ends in after the script.
State RunnerState(const std::string& script) {
  std::ostringstream out;
  runner::Runner runner(out);
  runner.SetTickLines(false);
  std::istringstream in(script);
  EXPECT_EQ(runner.Run(in), 0) << script.substr(0, 2000);
  return Snapshot();
}

// The state the window's player ends in, playing the replay to its end at `speed`.
State PlayerState(const std::string& script, double speed, int* timerEvents = nullptr) {
  game::ClearGameState();
  platform::HeadlessServices services;
  app::ReplayPlayer player(services, app::ParseReplay(WithHeader(script), "test.replay"), speed);
  ui::GameForm game(player);
  player.Attach(game);
  game.Window().OnLoad();
  int events = 0;
  while (!player.Done() && events < 1000000) {
    game.Window().Timer1.OnTimer();
    ++events;
  }
  if (timerEvents) *timerEvents = events;
  return Snapshot();
}

TEST(ReplayRandomValues, ReadBackAsTheSameFloat) {
  std::vector<float> values = {
      0.0f, 0.5f, 0.1f, 1.0f / 16777216.0f, std::nextafter(1.0f, 0.0f), std::nextafter(0.0f, 1.0f), 1e-30f, 0.3333333f};
  std::mt19937 engine(7);
  for (int i = 0; i < 2000; ++i) values.push_back(std::uniform_real_distribution<float>(0.0f, 1.0f)(engine));
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<float>(engine() >> 8) * (1.0f / 16777216.0f));
  for (float v : values) {
    if (!(v < 1.0f)) continue;
    const std::string text = app::RandomValueText(v);
    const auto command = runner::ParseLine("random " + text, 1);
    ASSERT_TRUE(command);
    EXPECT_EQ(std::memcmp(&command->Values.at(0), &v, sizeof v), 0) << text;
  }
}

// A one-player match with keys held and let go, a jump, the ring moved on the menu, and Escape.
TEST(ReplayRecorder, AMatchReplaysToTheStateItEndedIn) {
  State live;
  std::vector<RecordedMatch> matches;
  {
    Session s(1);
    s.Ticks(30);
    s.Move(2);
    s.Move(2);  // changes nothing: not written
    s.Move(0);
    s.Down(39);  // on the menu: the speed goes into the match
    s.Ticks(5);
    s.Click(0);
    for (int i = 0; i < 40; ++i) {
      s.Ticks(7);
      s.Down(i % 3 == 0 ? 37 : 39);
      s.Ticks(3);
      if (i % 5 == 0) s.Down(38);
      s.Up(i % 3 == 0 ? 37 : 39);
    }
    s.Ticks(250);
    live = Snapshot();
    s.Down(27);  // the match ends on its last tick
    s.Ticks(20);
    s.Finish();
    matches = s.matches;
  }
  ASSERT_EQ(matches.size(), 1u);
  const RecordedMatch& m = matches[0];
  EXPECT_EQ(m.GameMode, 0);
  EXPECT_FALSE(m.Won);
  EXPECT_EQ(m.Ticks, 40 * 10 + 250);
  EXPECT_EQ(m.Script.find("move 2\nmove 2"), std::string::npos);
  EXPECT_NE(m.Script.find("keydown 39\ntick 5\n"), std::string::npos) << m.Script;
  EXPECT_EQ(m.Script.find("keydown 27"), std::string::npos);
  EXPECT_EQ(RunnerState(m.Script), live);
  EXPECT_EQ(PlayerState(m.Script, 1.0), live);
}

// Two-player matches to the winner: the second starts from what the first left (the winner's OK
// resets only part of the state), so its script holds the first as what came before it.
TEST(ReplayRecorder, MatchesAfterAWinnerStartFromTheSameState) {
  State endOfFirst, live;
  std::vector<RecordedMatch> matches;
  {
    Session s(5);
    s.Click(1);
    int ticks = 0;
    while (s.matches.empty() && ticks < 100000) {
      s.Ticks(1);
      if (++ticks % 97 == 0) s.Down(68);
      if (ticks % 97 == 40) s.Up(68);
    }
    ASSERT_EQ(s.matches.size(), 1u);
    endOfFirst = Snapshot();
    s.Down(37);
    s.Ticks(300);
    live = Snapshot();
    s.Finish();  // the program ends during the second match
    matches = s.matches;
  }
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_TRUE(matches[0].Won);
  EXPECT_EQ(matches[0].GameMode, 1);
  EXPECT_TRUE(matches[0].LeftLives == 0 || matches[0].RightLives == 0);
  EXPECT_FALSE(matches[1].Won);
  EXPECT_EQ(matches[1].Ticks, 300);
  EXPECT_EQ(RunnerState(matches[0].Script), endOfFirst);
  EXPECT_EQ(RunnerState(matches[1].Script), live);
  // The player runs the first match at once, before the second shows, then the second at 4 times
  // the pace: a quarter of the timer events.
  int events = 0;
  EXPECT_EQ(PlayerState(matches[1].Script, 4.0, &events), live);
  EXPECT_EQ(events, 300 / 4);
  const app::Replay replay = app::ParseReplay(WithHeader(matches[1].Script), "second.replay");
  EXPECT_GT(replay.Before.size(), 10u);
  EXPECT_EQ(replay.Ticks, static_cast<std::int64_t>(matches[0].Ticks + 300));
}

// The menu by keys and by a pad, and a pad steering: each event written once, as the one that
// came in (Enter, not the click it raises), and the replay reaches the same state.
TEST(ReplayRecorder, PadsAndTheMenuByKeysAreWrittenOnce) {
  using platform::PadButton;
  State live;
  std::vector<RecordedMatch> matches;
  {
    Session s(3);
    s.Ticks(4);
    s.Pad(0, PadButton::Down, true);  // the ring to item 1 (a move), then Enter chooses it
    s.Pad(0, PadButton::Down, false);
    s.Down(13);
    s.Up(13);
    for (int i = 0; i < 30; ++i) {
      s.Ticks(9);
      s.Pad(0, i % 2 ? PadButton::Left : PadButton::Right, true);  // the left player, in two-player
      s.Pad(1, PadButton::South, i % 4 == 0);
      s.Ticks(4);
      s.Pad(0, i % 2 ? PadButton::Left : PadButton::Right, false);
    }
    s.Ticks(100);
    live = Snapshot();
    s.Pad(0, PadButton::Start, true);  // Escape
    s.Finish();
    matches = s.matches;
  }
  ASSERT_EQ(matches.size(), 1u);
  const std::string& script = matches[0].Script;
  EXPECT_EQ(matches[0].GameMode, 1);
  // Enter starts the match, drawing the bomb's side first.
  EXPECT_NE(script.find("move 1\n# the match\nrandom "), std::string::npos) << script;
  EXPECT_NE(script.find("\nkeydown 13\n"), std::string::npos) << script;
  EXPECT_EQ(script.find("click"), std::string::npos) << script;
  EXPECT_NE(script.find("keydown 68"), std::string::npos);
  EXPECT_NE(script.find("keydown 38"), std::string::npos);
  EXPECT_EQ(RunnerState(script), live);
  EXPECT_EQ(PlayerState(script, 1.0), live);
}

// A match chosen by the keys, then one chosen by the mouse, in one session: the window's player
// plays each as the runner does, the second from the state the first left.
TEST(ReplayPlayer, MatchesChosenByKeysAndThenByTheMousePlayAsRecorded) {
  State first, second;
  std::vector<RecordedMatch> matches;
  {
    Session s(9);
    s.Down(40);  // the ring to two players
    s.Up(40);
    s.Ticks(3);
    s.Down(13);
    s.Up(13);
    for (int i = 0; i < 20; ++i) {
      s.Down(i % 2 ? 65 : 39);
      s.Ticks(11);
      s.Up(i % 2 ? 65 : 39);
    }
    s.UntilALifeIsLost();
    first = Snapshot();
    s.Down(27);
    s.Ticks(5);
    s.Click(0);
    for (int i = 0; i < 15; ++i) {
      s.Down(i % 3 ? 37 : 38);
      s.Ticks(13);
      s.Up(i % 3 ? 37 : 38);
    }
    s.UntilALifeIsLost();
    second = Snapshot();
    s.Finish();
    matches = s.matches;
  }
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].GameMode, 1);
  EXPECT_EQ(matches[1].GameMode, 0);
  for (const auto& [match, live] : {std::pair{matches[0], first}, std::pair{matches[1], second}}) {
    EXPECT_EQ(RunnerState(match.Script), live);
    EXPECT_EQ(PlayerState(match.Script, 2.0), live);
  }
}

// A match left by Escape or by the end of the program before a life was lost is not kept; one
// left after a life was lost is.
TEST(ReplayRecorder, AMatchLeftBeforeALifeIsLostIsNotKept) {
  struct Case {
    int Ticks;    // played before it is left; -1: until a life is lost
    bool Escape;  // left by Escape, else by the end of the program
    std::size_t Kept;
  };
  // The first bomb goes off after 250 ticks, and costs nobody a life when it is high enough.
  for (const Case& c :
       {Case{0, true, 0}, Case{300, true, 0}, Case{300, false, 0}, Case{-1, true, 1}, Case{-1, false, 1}}) {
    Session s(2);
    s.Click(0);
    if (c.Ticks < 0) s.UntilALifeIsLost();
    else s.Ticks(c.Ticks);
    if (c.Escape) s.Down(27);
    s.Ticks(3);
    s.Finish();
    EXPECT_EQ(s.matches.size(), c.Kept) << c.Ticks << (c.Escape ? " ticks, Escape" : " ticks, the end");
  }
}

// The winner's OK starts the next match at once; leaving that one right after (by Escape, or by
// the end of the program before another tick) keeps only the won match. So too when the program
// ends while the winner dialog shows (a signal, the close box), which closes it without its OK.
TEST(ReplayRecorder, LeavingRightAfterTheWinnerKeepsOnlyTheMatchWon) {
  struct Case {
    int Ticks;
    bool Escape;
    bool EndAtTheDialog;
  };
  for (const Case c : {Case{40, true, false}, Case{0, true, false}, Case{0, false, false}, Case{0, false, true}}) {
    Session s(4);
    if (c.EndAtTheDialog) s.DialogsEndWithTheProgram();
    s.Click(1);
    for (int ticks = 0; s.matches.empty() && ticks < 100000; ++ticks) s.Ticks(1);
    ASSERT_EQ(s.matches.size(), 1u);
    if (c.Ticks > 0) s.Ticks(c.Ticks);
    if (c.Escape) s.Down(27);
    s.Finish();
    ASSERT_EQ(s.matches.size(), 1u) << c.Ticks << (c.Escape ? " ticks, Escape" : " ticks, the end")
                                    << (c.EndAtTheDialog ? ", at the dialog" : "");
    EXPECT_TRUE(s.matches[0].Won);
  }
}

struct BadReplay {
  const char* Text;
  const char* Subject;  // the whole subject of the failure
  const char* Reason;   // a part of its reason
};

class ReplayReaderRefuses : public ::testing::TestWithParam<BadReplay> {};

TEST_P(ReplayReaderRefuses, NamingTheFileAndTheLine) {
  const auto failure = tests::FailureOf([&] { app::ParseReplay(GetParam().Text, "m.replay"); });
  ASSERT_TRUE(failure) << "accepted: " << GetParam().Text;
  EXPECT_EQ(failure->Kind(), platform::FailureKind::Script);
  EXPECT_EQ(failure->Subject(), GetParam().Subject);
  EXPECT_NE(failure->Reason().find(GetParam().Reason), std::string::npos) << failure->Reason();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplayReaderRefuses,
    ::testing::Values(
        BadReplay{"", "m.replay, line 1", "not a replay of this game"},
        BadReplay{"\x89PNG\r\n\x1a\n", "m.replay, line 1", "not a replay of this game"},
        BadReplay{"random 0.5\nclick 0\ntick 5\n", "m.replay, line 1", "not a replay of this game"},
        BadReplay{"# Tamblix replay\n", "m.replay, line 1", "not a replay of this game"},
        BadReplay{"# Tamblix 1.0 replay\ntick 3\nshot /tmp/x.png\n", "m.replay, line 3", "'shot' is not allowed"},
        BadReplay{"# Tamblix 1.0 replay\nset Bomb.X 5\n", "m.replay, line 2", "'set' is not allowed"},
        BadReplay{"# Tamblix 1.0 replay\nui\n", "m.replay, line 2", "'ui' is not allowed"},
        BadReplay{"# Tamblix 1.0 replay\n# the match\nwarp 9\n", "m.replay, line 3", "unknown command"},
        BadReplay{"# Tamblix 1.0 replay\nrandom 1.5\n", "m.replay, line 2", "not in [0, 1)"},
        BadReplay{"# Tamblix 1.0 replay\nclick 4\n", "m.replay, line 2", "out of range"},
        BadReplay{"# Tamblix 1.0 replay\ntick 60000000\ntick 60000000\n", "m.replay, line 3", "more ticks"}));

TEST(ReplayReader, RefusesALineTooLongAndTakesCarriageReturns) {
  const std::string longLine = "# Tamblix 1.0 replay\ntick 1\n" + std::string(runner::MaxLineBytes + 1, '#') + "\n";
  const auto failure = tests::FailureOf([&] { app::ParseReplay(longLine, "long.replay"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Subject(), "long.replay, line 3");
  const app::Replay replay = app::ParseReplay("# Tamblix 0.9 replay: x\r\ntick 2\r\n# the match\r\ntick 3\r\n", "r");
  EXPECT_EQ(replay.Version, "0.9");
  EXPECT_EQ(replay.Before.size(), 1u);
  EXPECT_EQ(replay.Match.size(), 1u);
  EXPECT_EQ(replay.Ticks, 5);
}

TEST(ReplayReader, AFileThatIsNoReplayFileIsNamed) {
  for (const char* path : {"/nonexistent/m.replay", "/tmp", "/dev/zero"}) {
    const auto failure = tests::FailureOf([&] { app::ReadReplay(path); });
    EXPECT_TRUE(failure) << path;
    if (!failure) continue;
    EXPECT_EQ(failure->Subject(), path);
  }
}

TEST(ReplayPlayer, ARunOutOfRandomValuesNamesTheLine) {
  game::ClearGameState();
  platform::HeadlessServices services;
  // Choosing the match draws the bomb's side; this replay queues nothing for it.
  app::ReplayPlayer player(services, app::ParseReplay("# Tamblix 1.0 replay\n# the match\ntick 2\nclick 0\n", "m"),
                           1.0);
  ui::GameForm game(player);
  player.Attach(game);
  game.Window().OnLoad();
  const auto failure = tests::FailureOf([&] {
    for (int i = 0; i < 5; ++i) game.Window().Timer1.OnTimer();
  });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Kind(), platform::FailureKind::Random);
  EXPECT_EQ(failure->Subject(), "m, line 4");
}

TEST(ReplayPlayer, EscapeEndsItAndThePlayersInputCountsForNothing) {
  game::ClearGameState();
  platform::HeadlessServices services;
  app::ReplayPlayer player(services, app::ParseReplay("# Tamblix 1.0 replay\n# the match\ntick 50\n", "m"), 1.0);
  ui::GameForm game(player);
  player.Attach(game);
  game.Window().OnLoad();
  game.ControlImage[0]->OnClick(0);  // the player's click: the replay chooses, not him
  game.Window().OnKeyDown(39, 0);
  game.Window().Timer1.OnTimer();
  EXPECT_EQ(game::InMatch, 0);
  EXPECT_EQ(game::RightPlayer.VX, 0.0f);
  EXPECT_FALSE(services.Ended());
  game.Window().OnKeyDown(27, 0);
  EXPECT_TRUE(services.Ended());
}

// A replay costs the memory of its text: nothing is held for each of its commands, whatever their
// number (a file of ticks alone once took 28 times its size).
TEST(ReplayReader, HoldsItsTextAndNothingForEachCommand) {
  std::string text = app::ReplayHeader("1.0") + "\n";
  for (int i = 0; i < 400000; ++i) text += "tick\nkeydown 65\n";
  const std::size_t bytes = text.size();
  const auto inUse = [] {
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
  };
  const std::size_t before = inUse();
  const app::Replay replay = app::ParseReplay(std::move(text), "long.replay");
  EXPECT_EQ(replay.Before.size() + replay.Match.size(), 800000u);
  EXPECT_LT(inUse() - before, bytes / 4) << "the text is " << bytes << " bytes";
  std::int64_t ticks = 0;
  for (const runner::Command& command : replay.Match) ticks += command.Kind == runner::CommandKind::Tick;
  EXPECT_EQ(ticks, 400000);
}

// A session of days before the match runs in steps: the load returns, the window takes Escape
// while the session still runs, and each tick of the window runs only a step of it.
TEST(ReplayPlayer, ALongSessionBeforeTheMatchRunsInSteps) {
  game::ClearGameState();
  platform::HeadlessServices services;
  app::ReplayPlayer player(services,
                           app::ParseReplay("# Tamblix 1.0 replay\ntick 99000000\n# the match\ntick 5\n", "m"), 1.0);
  ui::GameForm game(player);
  player.Attach(game);
  game.Window().OnLoad();
  EXPECT_TRUE(player.CatchingUp());
  game.Window().Timer1.OnTimer();
  EXPECT_TRUE(player.CatchingUp());
  EXPECT_FALSE(player.Done());
  game.Window().OnKeyDown(27, 0);
  EXPECT_TRUE(services.Ended());
}

// A short one runs whole while the game loads: the window opens on the match's start.
TEST(ReplayPlayer, AShortSessionBeforeTheMatchRunsAtLoad) {
  game::ClearGameState();
  platform::HeadlessServices services;
  app::ReplayPlayer player(services, app::ParseReplay("# Tamblix 1.0 replay\ntick 3000\n# the match\ntick 5\n", "m"),
                           1.0);
  ui::GameForm game(player);
  player.Attach(game);
  game.Window().OnLoad();
  EXPECT_FALSE(player.CatchingUp());
}

// The state of the menu beyond the game's variables: the rings and the heads-up's captions.
std::string MenuState(ui::GameForm& game) {
  std::string text;
  for (const platform::Shape* ring : game.MenuRings()) text += ring->Visible ? '1' : '0';
  for (const platform::Label* label : {game.PlayerOneLiveLabel, game.PlayerTwoLiveLabel, game.TimerLabel})
    text += "," + label->Caption();
  return text + (game.MenuShown() ? " menu" : " no menu");
}

// A match recorded in one session and kept: its script and the state it ended in.
std::pair<std::string, State> RecordedMatchOf(std::uint32_t seed) {
  Session s(seed);
  s.Down(40);
  s.Down(13);  // two players, chosen by Enter
  for (int i = 0; i < 12; ++i) {
    s.Down(i % 2 ? 68 : 37);
    s.Ticks(9);
    s.Up(i % 2 ? 68 : 37);
  }
  s.UntilALifeIsLost();
  const State end = Snapshot();
  s.Finish();
  EXPECT_EQ(s.matches.size(), 1u);
  return {s.matches.empty() ? "" : s.matches[0].Script, end};
}

// A replay played from the menu of another session reaches the state its match ended in; Escape
// then puts the session back as it was, and the next match it records replays to its own end: the
// playback left nothing in its script.
TEST(ReplayPlayer, FromTheMenuItPlaysAsRecordedAndTheSessionGoesOnAsItWas) {
  const auto [script, end] = RecordedMatchOf(21);
  Session s(22);
  s.Ticks(7);
  s.Down(39);  // a speed held on the menu, and the ring moved
  s.Move(2);
  s.Ticks(3);
  const State before = Snapshot();
  const std::string menu = MenuState(s.Game());

  s.Play(script, 4.0);
  EXPECT_TRUE(s.Player().Playing());
  for (int i = 0; i < 100000 && !s.Player().Done(); ++i) s.Ticks(1);
  EXPECT_EQ(Snapshot(), end);
  EXPECT_EQ(s.Game().ReplayLabel->Caption(), "КОНЕЦ ПОВТОРА");
  EXPECT_TRUE(s.Game().Window().Timer1.Idle());
  s.Ticks(5);
  EXPECT_EQ(Snapshot(), end);  // the last picture stays
  s.Click(0);                  // the player's pointer changes nothing
  s.Down(27);
  EXPECT_EQ(s.stopped, std::vector<std::string>{""});
  EXPECT_FALSE(s.Player().Playing());
  EXPECT_FALSE(s.Game().ReplayLabel->Visible);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(MenuState(s.Game()), menu);

  s.Click(0);
  s.UntilALifeIsLost();
  const State live = Snapshot();
  s.Down(27);
  s.Finish();
  ASSERT_EQ(s.matches.size(), 1u);
  EXPECT_EQ(RunnerState(s.matches[0].Script), live);
}

// Space pauses (no tick runs, the window need not wake), the right arrow runs one tick while
// paused, + and - double and halve the speed within 0.25 and 16; the replay ends where it would.
TEST(ReplayPlayer, TheViewersKeysPauseStepAndChangeTheSpeed) {
  const auto [script, end] = RecordedMatchOf(23);
  Session s(24);
  s.Play(script, 1.0);
  s.Ticks(30);
  s.Down(32);
  EXPECT_TRUE(s.Player().Paused());
  EXPECT_NE(s.Game().ReplayLabel->Caption().find("пауза"), std::string::npos);
  EXPECT_TRUE(s.Game().Window().Timer1.Idle());
  const State paused = Snapshot();
  s.Ticks(10);
  EXPECT_EQ(Snapshot(), paused);
  s.Down(39);
  const State stepped = Snapshot();
  EXPECT_NE(stepped, paused);
  s.Ticks(3);
  EXPECT_EQ(Snapshot(), stepped);
  s.Down(19);  // the Pause key as Space
  EXPECT_FALSE(s.Player().Paused());
  for (int i = 0; i < 6; ++i) s.Down(187);  // +
  EXPECT_EQ(s.Player().Speed(), 16.0);
  EXPECT_NE(s.Game().ReplayLabel->Caption().find("×16"), std::string::npos) << s.Game().ReplayLabel->Caption();
  s.Ticks(4);
  for (int i = 0; i < 8; ++i) s.Down(109);  // - on the keypad
  EXPECT_EQ(s.Player().Speed(), 0.25);
  EXPECT_NE(s.Game().ReplayLabel->Caption().find("×0.25"), std::string::npos);
  s.Ticks(9);
  s.Down(107);  // + on the keypad
  s.Down(107);
  s.Down(107);
  EXPECT_EQ(s.Player().Speed(), 2.0);
  for (int i = 0; i < 100000 && !s.Player().Done(); ++i) s.Ticks(1);
  EXPECT_EQ(Snapshot(), end);
  EXPECT_TRUE(s.stopped.empty());
}

// A replay that fails while it plays from the menu says why, and the game is back on the menu.
TEST(ReplayPlayer, FromTheMenuAFailureSaysWhyAndTheGameGoesOn) {
  Session s(25);
  s.Ticks(2);
  const State before = Snapshot();
  s.Play("# the match\ntick 2\nclick 0\ntick 5\n", 1.0);
  s.Ticks(5);
  ASSERT_EQ(s.stopped.size(), 1u);
  EXPECT_EQ(s.stopped[0].rfind("test.replay, line 4: the replay gives no random value", 0), 0u) << s.stopped[0];
  EXPECT_FALSE(s.Player().Playing());
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(s.Game().MenuShown());
}

// The replays dialog lists the folder's replays newest first, by their names and the length their
// second line gives; other files are left out.
TEST(ReplayList, TheFolderNewestFirst) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "replay-list";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "2027-01-03_10-00-00_1p_1-1.replay");  // a folder, not a replay
  const auto write = [&](const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; };
  write("2027-01-02_08-15-02_1p_15-7.replay",
        "# Tamblix 1.0 replay: a one-player match\n# 6550 ticks (65.50 s); left\n");
  write("2027-01-02_09-00-00_2p_0-3_2.replay", "# Tamblix 1.0 replay: a two-player match\n# 12 ticks (0.12 s); won\n");
  write("2027-01-01_23-59-59_2p_3-0.replay", "not a replay at all");
  write("notes.txt", "mine");
  write("2027-01-02_08-15-02_3p_15-7.replay", "");
  // Only the start of a file is read: past it, a length is not looked for (a file of gigabytes
  // with no line end would otherwise be read whole while the game waits).
  write("2027-01-01_12-00-00_1p_1-0.replay", std::string(100000, 'x') + "\n# 12 ticks (0.12 s); won\n");
  const std::vector<app::ReplayListing> listed = app::ListReplays(folder.string());
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0].Path, (folder / "2027-01-02_09-00-00_2p_0-3_2.replay").string());
  const ui::ReplayListEntry& newest = listed[0].Entry;
  EXPECT_EQ(newest.When, "2027-01-02 09:00");
  EXPECT_EQ(newest.Players, 2);
  EXPECT_EQ(newest.LeftLives, 0);
  EXPECT_EQ(newest.RightLives, 3);
  EXPECT_EQ(newest.Ticks, 12);
  EXPECT_EQ(listed[1].Entry.When, "2027-01-02 08:15");
  EXPECT_EQ(listed[1].Entry.Players, 1);
  EXPECT_EQ(listed[1].Entry.Ticks, 6550);
  EXPECT_EQ(listed[2].Entry.Ticks, -1);  // listed all the same: playing it says what is wrong
  EXPECT_EQ(listed[3].Entry.Ticks, -1);
  EXPECT_TRUE(app::ListReplays((folder / "none").string()).empty());
  std::filesystem::remove_all(folder);
}

// Two of SDL's virtual pads play a two-player match in the real game window (the SDL backend on
// its dummy video driver): the ring moved and the match chosen by the first, both players walked
// away from the bomb until a life is lost, Back to the menu. The match recorded plays in the runner
// and in the window's player to the state the window ended in.
TEST(ReplayPlayer, AMatchPlayedWithPadsInTheWindowPlaysAsRecorded) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);  // the dummy driver's window has no focus
  std::vector<RecordedMatch> matches;
  State live;
  {
    platform::SdlApplication application;
    LoopWatchdog watchdog(20000);
    game::ClearGameState();
    app::ReplayRecorder recorder(application, [&](const RecordedMatch& m) { matches.push_back(m); });
    app::ReplayPlayer player(recorder);
    ui::GameForm game(player);
    player.Attach(game);
    recorder.Attach(game);
    platform::Timer& timer = game.Window().Timer1;
    timer.Idle = nullptr;  // every tick comes, on the menu too

    std::array<SDL_Joystick*, 2> pads{};
    const auto set = [&](int pad, SDL_GameControllerButton button, bool down) {
      ASSERT_EQ(SDL_JoystickSetVirtualButton(pads[pad], button, down ? 1 : 0), 0) << SDL_GetError();
    };
    int tick = 0, lifeLostAt = -1;
    auto gameTick = timer.OnTimer;
    timer.OnTimer = [&] {
      gameTick();
      ++tick;
      if (tick == 1 || tick == 2) {
        ASSERT_GE(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0),
                  0)
            << SDL_GetError();
      } else if (tick == 4) {
        for (int i = 0; i < 2; ++i) pads[i] = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
        ASSERT_NE(pads[1], nullptr);
        set(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
      } else if (tick == 5) {
        set(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
        set(0, SDL_CONTROLLER_BUTTON_A, true);  // two players
      } else if (tick == 7) {
        EXPECT_EQ(game::GameMode, 1);
        set(0, SDL_CONTROLLER_BUTTON_A, false);
        set(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);  // both towards the net
        set(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
      } else if (tick == 40) {
        set(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
        set(1, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
        set(1, SDL_CONTROLLER_BUTTON_A, true);
      } else if (tick == 46) {
        set(1, SDL_CONTROLLER_BUTTON_A, false);
      } else if (tick > 46 && lifeLostAt < 0 && game::LeftPlayer.Lives + game::RightPlayer.Lives < 30) {
        lifeLostAt = tick;
      } else if (lifeLostAt > 0 && tick == lifeLostAt + 20) {
        live = Snapshot();
        set(0, SDL_CONTROLLER_BUTTON_BACK, true);  // Escape
      } else if ((lifeLostAt > 0 && tick == lifeLostAt + 22) || tick > 3000) {
        application.EndProgram();
      }
      SDL_GameControllerUpdate();  // what the step did is in the queue before the next tick
    };
    EXPECT_EQ(application.Run(game.Window()), 0);
    EXPECT_FALSE(watchdog.Fired()) << "the loop had to be ended from outside";
    EXPECT_GT(lifeLostAt, 0);
    recorder.Finish();
    SDL_JoystickDetachVirtual(1);
    SDL_JoystickDetachVirtual(0);
  }
  ASSERT_EQ(matches.size(), 1u);
  const std::string& script = matches[0].Script;
  EXPECT_EQ(matches[0].GameMode, 1);
  EXPECT_NE(script.find("move 1\n"), std::string::npos) << script.substr(0, 2000);
  EXPECT_EQ(RunnerState(script), live);
  EXPECT_EQ(PlayerState(script, 4.0), live);
}

}  // namespace
