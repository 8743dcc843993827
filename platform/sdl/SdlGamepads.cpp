// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/SdlGamepads.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// The left stick: a direction is pressed beyond kStickPress and let go again inside the dead
// zone kStickRelease, so a stick held near one edge does not chatter.
constexpr int kStickPress = 16000;
constexpr int kStickRelease = 8000;

constexpr int kReadWhilePlugged = 25;  // ms: the menu and the dialogs (a match reads them at every tick)
constexpr int kReadForPlugging = 250;  // ms

int Index(PadButton button) { return static_cast<int>(button); }

// SDL's buttons that the game reads, and what they are to it.
bool ButtonOf(int sdlButton, PadButton& button) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: button = PadButton::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: button = PadButton::Right; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: button = PadButton::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: button = PadButton::Down; return true;
    case SDL_CONTROLLER_BUTTON_A: button = PadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_START: button = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_BACK: button = PadButton::Back; return true;
    default: return false;
  }
}

}  // namespace

SdlGamepads::SdlGamepads() {
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");  // read in Update, so waits keep sleeping
}

SdlGamepads::~SdlGamepads() {
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.Controller);
  if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::Update() {
  if (!tried_) {
    // Opened on the first read rather than at start-up: looking for the pads takes nothing from
    // the time to the first frame.
    tried_ = true;
    open_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
  if (!open_) return;
  // With no pad plugged, reading is only looking for one: as often as ReadInterval says.
  const Uint64 now = SDL_GetTicks64();
  if (pads_.empty() && read_ && now - lastRead_ < static_cast<Uint64>(kReadForPlugging)) return;
  read_ = true;
  lastRead_ = now;
  SDL_GameControllerUpdate();
}

int SdlGamepads::ReadInterval() const {
  if (tried_ && !open_) return 1 << 30;
  return pads_.empty() ? kReadForPlugging : kReadWhilePlugged;
}

SdlGamepads::Pad* SdlGamepads::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_)
    if (pad.Id == id) return &pad;
  return nullptr;
}

void SdlGamepads::Plugged(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;  // gone again, or not usable: the game goes on without it
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (Find(id) != nullptr) {  // SDL announces a pad present at start-up twice
    SDL_GameControllerClose(controller);
    return;
  }
  int number = 0;
  while (std::any_of(pads_.begin(), pads_.end(), [number](const Pad& pad) { return pad.Number == number; })) ++number;
  Pad pad;
  pad.Controller = controller;
  pad.Id = id;
  pad.Number = number;
  pads_.push_back(pad);
}

void SdlGamepads::Unplugged(SDL_JoystickID id, std::vector<PadEvent>& out) {
  Pad* pad = Find(id);
  if (pad == nullptr) return;
  pad->Buttons.fill(false);
  pad->Stick.fill(false);
  Report(*pad, out);  // what it held is let go
  SDL_GameControllerClose(pad->Controller);
  pads_.erase(pads_.begin() + (pad - pads_.data()));
}

// Tells the game each button whose state changed: a direction is held by the d-pad or the stick.
void SdlGamepads::Report(Pad& pad, std::vector<PadEvent>& out) {
  for (int i = 0; i < kPadButtons; ++i) {
    const bool held = pad.Buttons[i] || (i < 4 && pad.Stick[i]);
    if (held == pad.Held[i]) continue;
    pad.Held[i] = held;
    out.push_back(PadEvent{pad.Number, static_cast<PadButton>(i), held});
  }
}

void SdlGamepads::StickAxis(Pad& pad, int axis, int value) {
  PadButton negative, positive;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    negative = PadButton::Left;
    positive = PadButton::Right;
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {  // y grows downwards
    negative = PadButton::Up;
    positive = PadButton::Down;
  } else {
    return;
  }
  const auto follow = [value](bool& held, int towards) {
    const int reach = value * towards;
    if (reach > kStickPress) held = true;
    if (reach < kStickRelease) held = false;
  };
  follow(pad.Stick[Index(negative)], -1);
  follow(pad.Stick[Index(positive)], +1);
}

bool SdlGamepads::Translate(const SDL_Event& event, std::vector<PadEvent>& out) {
  out.clear();
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: Plugged(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: Unplugged(event.cdevice.which, out); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = Find(event.cbutton.which);
      PadButton button;
      if (pad == nullptr || !ButtonOf(event.cbutton.button, button)) return true;
      pad->Buttons[Index(button)] = event.type == SDL_CONTROLLERBUTTONDOWN;
      Report(*pad, out);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = Find(event.caxis.which);
      if (pad == nullptr) return true;
      StickAxis(*pad, event.caxis.axis, event.caxis.value);
      Report(*pad, out);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_JOYBATTERYUPDATED: return true;  // the game controller events above say all the game needs
    default: return false;
  }
}

}  // namespace platform
