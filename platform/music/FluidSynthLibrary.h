// SPDX-License-Identifier: GPL-2.0-or-later
// FluidSynth, loaded when the music first needs it rather than when the game starts: the library
// and the two dozen it brings (GLib, libsndfile, JACK, ...) cost a silent game start-up time and
// memory for nothing.
#pragma once

#include <fluidsynth.h>

#include <string>

namespace platform {

// clang-format off
#define TAMBLIX_FLUIDSYNTH_FUNCTIONS(X)                                                                         \
  X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_setint)               \
  X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_set_interp_method)               \
  X(fluid_synth_set_gain) X(fluid_synth_write_float) X(fluid_synth_noteon) X(fluid_synth_noteoff)               \
  X(fluid_synth_cc) X(fluid_synth_get_cc) X(fluid_synth_pitch_bend) X(fluid_synth_pitch_wheel_sens)             \
  X(fluid_synth_get_pitch_wheel_sens) X(fluid_synth_program_change) X(fluid_synth_channel_pressure)             \
  X(fluid_synth_key_pressure) X(fluid_synth_unset_program) X(fluid_synth_all_sounds_off)                       \
  X(fluid_set_log_function) X(new_fluid_defsfloader) X(fluid_sfloader_set_callbacks) X(fluid_synth_add_sfloader)
// clang-format on

// The functions the music player uses, by their own names.
struct FluidSynthLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is a name, declared as such
#define TAMBLIX_FLUIDSYNTH_POINTER(name) decltype(&::name) name = nullptr;
  TAMBLIX_FLUIDSYNTH_FUNCTIONS(TAMBLIX_FLUIDSYNTH_POINTER)
#undef TAMBLIX_FLUIDSYNTH_POINTER
};

// The library, loaded on the first call (from any thread; later calls wait for the first). Null
// when it cannot be loaded, with the reason in `why`.
const FluidSynthLibrary* LoadFluidSynth(std::string& why);

// The library's file as the loader would find it (in LD_LIBRARY_PATH or the system's library
// folders), without loading it: its real path, size and modification time, or "not found". What
// it is changes when FluidSynth is upgraded.
std::string FluidSynthFileStamp();

}  // namespace platform
