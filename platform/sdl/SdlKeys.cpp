// SDL scancodes to the game's virtual-key codes.
//
// A scancode names a key by where it sits on the keyboard, not by what its cap says, so the key
// left of S is 65 ("A") under a Russian layout too, with Caps Lock on or Shift held.

#include "platform/sdl/SdlKeys.h"

#include <SDL_keyboard.h>
#include <SDL_scancode.h>

namespace platform {

namespace {

struct KeyCode {
  SDL_Scancode Scancode;
  std::int16_t VirtualKey;
};

// Keys outside the runs of letters, digits and function keys.
constexpr KeyCode kSingleKeys[] = {
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_LSHIFT, 16},
    {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LCTRL, 17},
    {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LALT, 18},
    {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

}  // namespace

std::int16_t VirtualKeyFromScancode(int scancode) {
  // Letters: SDL numbers them A..Z in a row, as the virtual keys 65..90 are.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<std::int16_t>(65 + (scancode - SDL_SCANCODE_A));
  // The digit row runs 1..9 then 0; the virtual keys run 48 ("0") to 57 ("9").
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<std::int16_t>(49 + (scancode - SDL_SCANCODE_1));
  if (scancode == SDL_SCANCODE_0) return 48;
  // The keypad runs 1..9 then 0 as well; its virtual keys are 96 ("0") to 105 ("9").
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return static_cast<std::int16_t>(97 + (scancode - SDL_SCANCODE_KP_1));
  if (scancode == SDL_SCANCODE_KP_0) return 96;
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return static_cast<std::int16_t>(112 + (scancode - SDL_SCANCODE_F1));
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    return static_cast<std::int16_t>(124 + (scancode - SDL_SCANCODE_F13));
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
