// SPDX-License-Identifier: GPL-2.0-or-later
// The game's key codes: a key by where it sits on the keyboard, numbered as the game's keys have
// always been numbered (the letters and the digits by their capitals, 65 "A" to 90 "Z" and 48 "0"
// to 57 "9"). The backends turn their keys into these; the settings name them; the rules read them.
#pragma once

#include <cstdint>

namespace platform::VirtualKey {

inline constexpr std::int16_t Backspace = 8;
inline constexpr std::int16_t Tab = 9;
inline constexpr std::int16_t Enter = 13;
inline constexpr std::int16_t Shift = 16;
inline constexpr std::int16_t Control = 17;
inline constexpr std::int16_t Alt = 18;
inline constexpr std::int16_t Pause = 19;
inline constexpr std::int16_t CapsLock = 20;
inline constexpr std::int16_t Escape = 27;
inline constexpr std::int16_t Space = 32;
inline constexpr std::int16_t PageUp = 33;
inline constexpr std::int16_t PageDown = 34;
inline constexpr std::int16_t End = 35;
inline constexpr std::int16_t Home = 36;
inline constexpr std::int16_t Left = 37;
inline constexpr std::int16_t Up = 38;
inline constexpr std::int16_t Right = 39;
inline constexpr std::int16_t Down = 40;
inline constexpr std::int16_t PrintScreen = 44;
inline constexpr std::int16_t Insert = 45;
inline constexpr std::int16_t Delete = 46;
inline constexpr std::int16_t Digit0 = 48;  // to Digit0 + 9, "9"
inline constexpr std::int16_t A = 65;       // the letters run on to Z, 90
inline constexpr std::int16_t D = 68;
inline constexpr std::int16_t M = 77;
inline constexpr std::int16_t N = 78;
inline constexpr std::int16_t P = 80;
inline constexpr std::int16_t R = 82;
inline constexpr std::int16_t W = 87;
inline constexpr std::int16_t LeftWindows = 91;
inline constexpr std::int16_t RightWindows = 92;
inline constexpr std::int16_t Menu = 93;
inline constexpr std::int16_t Keypad0 = 96;  // to Keypad0 + 9
inline constexpr std::int16_t KeypadMultiply = 106;
inline constexpr std::int16_t KeypadPlus = 107;
inline constexpr std::int16_t KeypadMinus = 109;
inline constexpr std::int16_t KeypadPeriod = 110;
inline constexpr std::int16_t KeypadDivide = 111;
inline constexpr std::int16_t F1 = 112;  // to F1 + 11, F12
inline constexpr std::int16_t F11 = 122;
inline constexpr std::int16_t F13 = 124;  // to F13 + 11, F24
inline constexpr std::int16_t NumLock = 144;
inline constexpr std::int16_t ScrollLock = 145;
inline constexpr std::int16_t Semicolon = 186;
inline constexpr std::int16_t Equals = 187;
inline constexpr std::int16_t Comma = 188;
inline constexpr std::int16_t Minus = 189;
inline constexpr std::int16_t Period = 190;
inline constexpr std::int16_t Slash = 191;
inline constexpr std::int16_t Grave = 192;
inline constexpr std::int16_t LeftBracket = 219;
inline constexpr std::int16_t Backslash = 220;
inline constexpr std::int16_t RightBracket = 221;
inline constexpr std::int16_t Apostrophe = 222;
inline constexpr std::int16_t NonUsBackslash = 226;

}  // namespace platform::VirtualKey
