// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MusicKey.h"

#include <memory>

namespace app {

// Copies the window's present handlers, then puts its own in front, which pass every other key on
// to them. Both new handlers share one State, kept alive by their captures.
void AttachMusicKey(platform::Form& window, platform::MusicPlayer& music, bool on,
                    std::function<void(bool on)> changed) {
  struct State {
    bool On;
    bool Held = false;  // the key's repeats while it is held switch nothing
  };
  auto state = std::make_shared<State>(State{on});
  auto keyDown = window.OnKeyDown;
  auto keyUp = window.OnKeyUp;
  // The player is held by reference, so it must outlive these handlers.
  window.OnKeyDown = [state, keyDown, &music, changed = std::move(changed)](std::int16_t code, int shift) {
    if (code != kMusicKey) {
      if (keyDown) keyDown(code, shift);
      return;
    }
    if (state->Held) return;
    state->Held = true;
    state->On = !state->On;
    music.SetMusicOn(state->On);
    if (changed) changed(state->On);
  };
  window.OnKeyUp = [state, keyUp](std::int16_t code, int shift) {
    if (code != kMusicKey) {
      if (keyUp) keyUp(code, shift);
      return;
    }
    // Until this release, further presses are ignored.
    state->Held = false;
  };
}

}  // namespace app
