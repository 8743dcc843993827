// SPDX-License-Identifier: GPL-2.0-or-later
// How a player pauses the match in the window: P or the Pause key (a pad's Start presses Pause),
// and the window losing the keyboard to another program. P or Pause again, or a click on the
// window, resumes (GameForm::Resume).
//
// It wraps the window's key handlers from outside whoever watches them (the replay recorder):
// the keys that pause, and every key pressed while paused, never reach the game nor a replay, so
// a replay holds the match exactly as it ran. Escape still leaves a paused match, and keys let go
// while paused still reach it, so no player walks on after the pause for a key long released.
// On the menu P and Pause go to the game as before.
#pragma once

#include <functional>

namespace ui {

class GameForm;

// `mayPause` says whether the match on the window may pause now (not while a replay plays, which
// has a pause of its own): while it says no, every key and the loss of the keyboard pass on.
void AttachPauseKeys(GameForm& game, std::function<bool()> mayPause = nullptr);

}  // namespace ui
