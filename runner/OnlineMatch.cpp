// SPDX-License-Identifier: GPL-2.0-or-later
#include "runner/OnlineMatch.h"

#include "game/MatchSnapshot.h"
#include "game/MatchState.h"
#include "game/PlayerControls.h"
#include "platform/Failure.h"

namespace runner {

// Runs a session's ticks through the runner in such a way that they can be taken back and played
// again. Tick notes the keys, the pause and the runner's tick count in a ring slot picked by the
// tick number, and keeps the tick's output there unwritten. Restore goes back to the state before
// a tick with the help of that slot, and Confirm writes the slot's lines and adds its keys to the
// replay. A slot must therefore be restored or confirmed before a later tick reuses it.
OnlineMatch::OnlineMatch(Runner& runner) : runner_(runner) {
  runner_.Services().OnShowModal = [this, shown = runner_.Services().OnShowModal](platform::Form& dialog) {
    if (dialog.Name == "WinForm") wonThisTick_ = true;
    if (shown) shown(dialog);
  };
  runner_.Services().RandomSource = [this] {
    // The place in the list is part of the saved state, so a tick played again after Restore draws
    // the same values.
    if (next_ >= randoms_.size()) {
      platform::Fail(platform::FailureKind::Random, "RandomUnit",
                     "the host's script queued no further random value (add values to its 'random' lines)");
    }
    return randoms_[next_++];
  };
}

net::MatchStart OnlineMatch::HostStart(std::vector<float> randoms, std::uint32_t ticks) {
  net::MatchStart start;
  Save(start.State);
  start.State.RandomNext = 0;
  start.Randoms = std::move(randoms);
  start.Ticks = ticks;
  return start;
}

void OnlineMatch::Begin(const net::MatchStart& start) {
  randoms_ = start.Randoms;
  winnerWaits_ = start.WinnerWaits;
  game::RestoreMatch(start.State.Match);
  runner_.Game().Window().Timer1.Interval = start.State.TimerInterval;
  next_ = start.State.RandomNext;
  // Both sides open the two-player match from that state, as the menu's item does.
  Command click;
  click.Kind = CommandKind::Click;
  click.Number = 1;
  runner_.Execute(click);
  replay_.Begin(randoms_);
}

void OnlineMatch::Save(net::MatchState& into) {
  game::SaveMatch(into.Match);
  into.TimerInterval = runner_.Game().Window().Timer1.Interval;
  into.RandomNext = next_;
}

void OnlineMatch::Restore(const net::MatchState& from, std::uint32_t tick) {
  game::RestoreMatch(from.Match);
  runner_.Game().Window().Timer1.Interval = from.TimerInterval;
  next_ = from.RandomNext;
  // The pause and the runner's tick count are not in the saved state; they come from what Tick
  // noted on its last run of this same tick.
  const Held& held = held_[tick % held_.size()];
  hold_ = held.Before;
  runner_.SetTicks(held.RunnerTicksBefore);
}

void OnlineMatch::Tick(std::uint32_t tick, const net::TickKeys& left, const net::TickKeys& right) {
  Held& held = held_[tick % held_.size()];
  held.Left = left;
  held.Right = right;
  // Copied before TakeHoldEvents gets the hold, so that Restore can bring back the pause as it
  // stood ahead of this tick's keys.
  held.Before = hold_;
  held.RunnerTicksBefore = runner_.Ticks();
  held.Ticked = net::TakeHoldEvents(hold_, left, right);
  runner_.HoldOutput(true);
  Command key;
  for (const auto& [keys, isLeft] : {std::pair{&left, true}, std::pair{&right, false}}) {
    for (std::size_t i = 0; i < keys->Count; ++i) {
      if (net::KeyEventAction(keys->Events[i]) == 3) continue;  // the pause and the OKs
      key.Kind = net::KeyEventPhase(keys->Events[i]) == game::KeyPressed ? CommandKind::KeyDown : CommandKind::KeyUp;
      key.Number = PlayerKeyCode(keys->Events[i], isLeft);
      runner_.Execute(key);
    }
  }
  Command one;
  one.Kind = CommandKind::Tick;
  one.Number = 1;
  wonThisTick_ = false;
  if (held.Ticked) runner_.Execute(one);  // a paused match runs no tick of the game
  held.Won = wonThisTick_;
  if (winnerWaits_ && held.Won) net::HoldForWinner(hold_);
  // Replaces the lines of an earlier run of this tick, so a tick played twice is still written
  // once, with its last outcome.
  held.Lines = runner_.TakeOutput();
  runner_.HoldOutput(false);
}

void OnlineMatch::Confirm(std::uint32_t tick) {
  Held& held = held_[tick % held_.size()];
  runner_.Write(held.Lines);
  held.Lines.clear();
  // Ticked goes along with the keys, as a paused tick has keys but no tick of the game.
  replay_.Add(held.Left, held.Right, held.Ticked);
  // A script's side says OK to a winner at once, as the runner presses its dialog's OK.
  if (winnerWaits_ && held.Won) readyWanted_ = true;
}

std::string OnlineMatch::Replay(const std::string& headerLine) const { return headerLine + "\n" + replay_.Script(); }

}  // namespace runner
