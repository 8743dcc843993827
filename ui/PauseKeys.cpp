// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/PauseKeys.h"

#include <array>
#include <memory>
#include <utility>

#include "game/MatchState.h"
#include "platform/VirtualKeys.h"
#include "ui/GameForm.h"

namespace ui {

void AttachPauseKeys(GameForm& game, std::function<bool()> mayPause) {
  platform::Form& window = game.Window();
  // The key that paused or resumed, while it is held: its repeats and its release are its own.
  auto held = std::make_shared<std::array<bool, 2>>();
  const auto slot = [](std::int16_t code) -> int {
    return code == platform::VirtualKey::Pause ? 0 : code == platform::VirtualKey::P ? 1 : -1;
  };
  auto keyDown = window.OnKeyDown;
  auto keyUp = window.OnKeyUp;
  const auto may = [mayPause = std::move(mayPause)] { return !mayPause || mayPause(); };
  window.OnKeyDown = [&game, held, slot, keyDown, may](std::int16_t code, int shift) {
    const int pauseKey = slot(code);
    if (pauseKey >= 0 && ((*held)[pauseKey] || game.Paused() || (game::InMatch != 0 && may()))) {
      if (!(*held)[pauseKey]) {
        (*held)[pauseKey] = true;
        if (game.Paused()) game.Resume();
        else game.Pause();
      }
      return;
    }
    if (game.Paused() && code != platform::VirtualKey::Escape)
      return;  // Escape leaves the match; nothing else reaches it
    if (keyDown) keyDown(code, shift);
  };
  window.OnKeyUp = [held, slot, keyUp](std::int16_t code, int shift) {
    if (const int pauseKey = slot(code); pauseKey >= 0 && (*held)[pauseKey]) {
      (*held)[pauseKey] = false;
      return;
    }
    if (keyUp) keyUp(code, shift);
  };
  window.OnDeactivate = [&game, may] {
    if (may()) game.Pause();
  };
}

}  // namespace ui
