// SPDX-License-Identifier: GPL-2.0-or-later
// SDL keys to the virtual-key codes the game speaks. Letters and digits go by key position
// (scancode), so any layout, Caps Lock and Shift give the same code.
#pragma once

#include <cstdint>

namespace platform {

// The virtual-key code of an SDL scancode (an SDL_Scancode value), or 0 for keys the game
// has no code for.
std::int16_t VirtualKeyFromScancode(int scancode);

// Shift/Ctrl/Alt as the classic shift state bits (1 Shift, 2 Ctrl, 4 Alt) from SDL_Keymod bits.
int ShiftStateFromKeymod(int keymod);

}  // namespace platform
