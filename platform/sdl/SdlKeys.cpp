// SPDX-License-Identifier: GPL-2.0-or-later
// SDL scancodes to the game's virtual-key codes.
//
// A scancode names a key by where it sits on the keyboard, not by what its cap says, so the key
// left of S is 65 ("A") under a Russian layout too, with Caps Lock on or Shift held.

#include "platform/sdl/SdlKeys.h"

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

#include "platform/VirtualKeys.h"

namespace platform {

namespace {

namespace VK = VirtualKey;

struct KeyCode {
  SDL_Scancode Scancode;
  std::int16_t VirtualKey;
};

// Keys outside the runs of letters, digits and function keys.
constexpr KeyCode kSingleKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK::Backspace},
    {SDL_SCANCODE_TAB, VK::Tab},
    {SDL_SCANCODE_RETURN, VK::Enter},
    {SDL_SCANCODE_KP_ENTER, VK::Enter},
    {SDL_SCANCODE_LSHIFT, VK::Shift},
    {SDL_SCANCODE_RSHIFT, VK::Shift},
    {SDL_SCANCODE_LCTRL, VK::Control},
    {SDL_SCANCODE_RCTRL, VK::Control},
    {SDL_SCANCODE_LALT, VK::Alt},
    {SDL_SCANCODE_RALT, VK::Alt},
    {SDL_SCANCODE_PAUSE, VK::Pause},
    {SDL_SCANCODE_CAPSLOCK, VK::CapsLock},
    {SDL_SCANCODE_ESCAPE, VK::Escape},
    {SDL_SCANCODE_SPACE, VK::Space},
    {SDL_SCANCODE_PAGEUP, VK::PageUp},
    {SDL_SCANCODE_PAGEDOWN, VK::PageDown},
    {SDL_SCANCODE_END, VK::End},
    {SDL_SCANCODE_HOME, VK::Home},
    {SDL_SCANCODE_LEFT, VK::Left},
    {SDL_SCANCODE_UP, VK::Up},
    {SDL_SCANCODE_RIGHT, VK::Right},
    {SDL_SCANCODE_DOWN, VK::Down},
    {SDL_SCANCODE_PRINTSCREEN, VK::PrintScreen},
    {SDL_SCANCODE_INSERT, VK::Insert},
    {SDL_SCANCODE_DELETE, VK::Delete},
    {SDL_SCANCODE_LGUI, VK::LeftWindows},
    {SDL_SCANCODE_RGUI, VK::RightWindows},
    {SDL_SCANCODE_APPLICATION, VK::Menu},
    {SDL_SCANCODE_KP_MULTIPLY, VK::KeypadMultiply},
    {SDL_SCANCODE_KP_PLUS, VK::KeypadPlus},
    {SDL_SCANCODE_KP_MINUS, VK::KeypadMinus},
    {SDL_SCANCODE_KP_PERIOD, VK::KeypadPeriod},
    {SDL_SCANCODE_KP_DIVIDE, VK::KeypadDivide},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, VK::ScrollLock},
    {SDL_SCANCODE_SEMICOLON, VK::Semicolon},
    {SDL_SCANCODE_EQUALS, VK::Equals},
    {SDL_SCANCODE_COMMA, VK::Comma},
    {SDL_SCANCODE_MINUS, VK::Minus},
    {SDL_SCANCODE_PERIOD, VK::Period},
    {SDL_SCANCODE_SLASH, VK::Slash},
    {SDL_SCANCODE_GRAVE, VK::Grave},
    {SDL_SCANCODE_LEFTBRACKET, VK::LeftBracket},
    {SDL_SCANCODE_BACKSLASH, VK::Backslash},
    {SDL_SCANCODE_RIGHTBRACKET, VK::RightBracket},
    {SDL_SCANCODE_APOSTROPHE, VK::Apostrophe},
    {SDL_SCANCODE_NONUSBACKSLASH, VK::NonUsBackslash},
};

}  // namespace

std::int16_t VirtualKeyFromScancode(int scancode) {
  // Letters: SDL numbers them A..Z in a row, as the virtual keys 65..90 are.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<std::int16_t>(VK::A + (scancode - SDL_SCANCODE_A));
  // The digit row runs 1..9 then 0; the virtual keys run 48 ("0") to 57 ("9").
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<std::int16_t>(VK::Digit0 + 1 + (scancode - SDL_SCANCODE_1));
  if (scancode == SDL_SCANCODE_0) return VK::Digit0;
  // The keypad runs 1..9 then 0 as well; its virtual keys are 96 ("0") to 105 ("9").
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return static_cast<std::int16_t>(VK::Keypad0 + 1 + (scancode - SDL_SCANCODE_KP_1));
  if (scancode == SDL_SCANCODE_KP_0) return VK::Keypad0;
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return static_cast<std::int16_t>(VK::F1 + (scancode - SDL_SCANCODE_F1));
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    return static_cast<std::int16_t>(VK::F13 + (scancode - SDL_SCANCODE_F13));
  for (const KeyCode& key : kSingleKeys)
    if (key.Scancode == scancode) return key.VirtualKey;
  return 0;
}

int ShiftStateFromKeymod(int keymod) {
  int shift = 0;
  if (keymod & KMOD_SHIFT) shift |= 1;
  if (keymod & KMOD_CTRL) shift |= 2;
  if (keymod & KMOD_ALT) shift |= 4;
  return shift;
}

}  // namespace platform
