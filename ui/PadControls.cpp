// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/PadControls.h"

#include "game/MatchState.h"
#include "platform/VirtualKeys.h"
#include "ui/GameForm.h"

namespace ui {

namespace {

using platform::PadButton;

struct PlayerKeys {
  game::Int16 Left, Right, Jump;
};
namespace VirtualKey = platform::VirtualKey;
constexpr PlayerKeys kRightPlayerKeys{VirtualKey::Left, VirtualKey::Right, VirtualKey::Up};
constexpr PlayerKeys kLeftPlayerKeys{VirtualKey::A, VirtualKey::D, VirtualKey::W};

// The key a pad's button presses in the mode being played; 0 for none.
game::Int16 KeyOf(int pad, PadButton button) {
  if (button == PadButton::Back) return VirtualKey::Escape;
  if (button == PadButton::Start) return VirtualKey::Pause;  // which pauses the match
  const PlayerKeys* keys = &kRightPlayerKeys;
  if (game::GameMode == 1) {
    if (pad == 0) keys = &kLeftPlayerKeys;
    if (pad > 1) return 0;
  }
  switch (button) {
    case PadButton::Left: return keys->Left;
    case PadButton::Right: return keys->Right;
    case PadButton::South: return keys->Jump;
    default: return 0;
  }
}

}  // namespace

void PadControls::PadInput(const platform::PadEvent& event) {
  // The keys go through the window's own key events, as the keyboard's do, so that whoever
  // watches them (the replays) sees the pads too.
  platform::Form& window = form_.Window();
  game::Int16& held = held_[event.Pad][static_cast<int>(event.Button)];
  if (!event.Down) {
    const game::Int16 key = held;
    held = 0;
    if (key != 0 && window.OnKeyUp) window.OnKeyUp(key, 0);
    return;
  }
  if (form_.MenuShown()) {
    // The menu's own moves; they press no key.
    if (event.Button == PadButton::Up) return form_.MoveMenuRing(-1);
    if (event.Button == PadButton::Down) return form_.MoveMenuRing(+1);
    if (event.Button == PadButton::South || event.Button == PadButton::Start) return form_.ChooseMenuItem();
  }
  held = KeyOf(event.Pad, event.Button);
  if (held != 0 && window.OnKeyDown) window.OnKeyDown(held, 0);
}

}  // namespace ui
