// SPDX-License-Identifier: GPL-2.0-or-later
// SDL keys to virtual-key codes: by position, so the layout never changes a code.
#include <SDL_keyboard.h>
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <ostream>

#include "platform/sdl/SdlKeys.h"

namespace {

using platform::ShiftStateFromKeymod;
using platform::VirtualKeyFromScancode;

struct KeyCase {
  SDL_Scancode Scancode;
  int VirtualKey;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << SDL_GetScancodeName(c.Scancode) << " -> " << c.VirtualKey; }

// The keys the game reads, the ends of every run, and a sample of the rest.
constexpr KeyCase kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 27},   {SDL_SCANCODE_LEFT, 37},   {SDL_SCANCODE_UP, 38},       {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},     {SDL_SCANCODE_A, 65},      {SDL_SCANCODE_D, 68},        {SDL_SCANCODE_W, 87},
    {SDL_SCANCODE_Z, 90},        {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9},     {SDL_SCANCODE_0, 48},        {SDL_SCANCODE_1, 49},
    {SDL_SCANCODE_9, 57},        {SDL_SCANCODE_KP_0, 96},   {SDL_SCANCODE_KP_1, 97},     {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_F1, 112},      {SDL_SCANCODE_F12, 123},   {SDL_SCANCODE_LSHIFT, 16},   {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LCTRL, 17},    {SDL_SCANCODE_RCTRL, 17},  {SDL_SCANCODE_LALT, 18},     {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_HOME, 36},     {SDL_SCANCODE_END, 35},    {SDL_SCANCODE_PAGEUP, 33},   {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_INSERT, 45},   {SDL_SCANCODE_DELETE, 46}, {SDL_SCANCODE_UNKNOWN, 0},   {SDL_SCANCODE_MUTE, 0},
    {SDL_SCANCODE_KP_EQUALS, 0},
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, MapsScancodeToVirtualKey) {
  EXPECT_EQ(VirtualKeyFromScancode(GetParam().Scancode), GetParam().VirtualKey)
      << SDL_GetScancodeName(GetParam().Scancode);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTable, ::testing::ValuesIn(kKeys));

// Every letter goes by its position: B..Y as well as the ends, each to its own code.
TEST(KeyTable, LettersRunInOrder) {
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(VirtualKeyFromScancode(SDL_SCANCODE_A + i), 65 + i) << static_cast<char>('A' + i);
}

// The layout's own symbol and Caps Lock never reach the function: what a Russian layout types on
// these keys is checked through the window's loop (sdl_application_test.cpp,
// KeysReachTheFormByScancode).

struct ModCase {
  int Keymod;
  int Shift;
};

void PrintTo(const ModCase& c, std::ostream* os) {
  *os << "keymod 0x" << std::hex << c.Keymod << " -> " << std::dec << c.Shift;
}

class ShiftState : public ::testing::TestWithParam<ModCase> {};

TEST_P(ShiftState, FromKeymod) { EXPECT_EQ(ShiftStateFromKeymod(GetParam().Keymod), GetParam().Shift); }

INSTANTIATE_TEST_SUITE_P(Mods, ShiftState,
                         ::testing::Values(ModCase{KMOD_NONE, 0}, ModCase{KMOD_LSHIFT, 1}, ModCase{KMOD_RSHIFT, 1},
                                           ModCase{KMOD_LCTRL, 2}, ModCase{KMOD_RALT, 4},
                                           ModCase{KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, 7},
                                           ModCase{KMOD_CAPS | KMOD_NUM, 0}, ModCase{KMOD_CAPS | KMOD_LSHIFT, 1}));

}  // namespace
