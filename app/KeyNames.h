// SPDX-License-Identifier: GPL-2.0-or-later
// The names of keys in the settings file: "A" to "Z", "0" to "9", "Left", "Space", "F5",
// "Keypad4", "Semicolon" and so on, each standing for the virtual-key code the window delivers for
// that key (by where it sits on the keyboard, whatever the layout).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// The code of a key name, matched without regard to letter case; nothing for an unknown name.
std::optional<std::int16_t> KeyCodeOfName(std::string_view name);

// The name of a code, as KeyCodeOfName reads it back; empty for a code with no name.
std::string KeyNameOfCode(std::int16_t code);

}  // namespace app
