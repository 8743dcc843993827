// SPDX-License-Identifier: GPL-2.0-or-later
// TwoLAME, the encoder of the tunes' recordings (TuneCache.h), loaded when a tune is first
// recorded: every later game only decodes, and needs none of it.
#pragma once

#include <twolame.h>

#include <string>

namespace platform {

// clang-format off
#define TAMBLIX_TWOLAME_FUNCTIONS(X)                                                                    \
  X(twolame_init) X(twolame_set_verbosity) X(twolame_set_num_channels) X(twolame_set_in_samplerate)     \
  X(twolame_set_out_samplerate) X(twolame_set_mode) X(twolame_set_bitrate) X(twolame_init_params)       \
  X(twolame_encode_buffer_interleaved) X(twolame_encode_flush) X(twolame_close)
// clang-format on

// The functions the recorder uses, by their own names.
struct TwoLameLibrary {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is a name, declared as such
#define TAMBLIX_TWOLAME_POINTER(name) decltype(&::name) name = nullptr;
  TAMBLIX_TWOLAME_FUNCTIONS(TAMBLIX_TWOLAME_POINTER)
#undef TAMBLIX_TWOLAME_POINTER
};

// The library, loaded on the first call. Null when it cannot be loaded, with the reason in `why`.
const TwoLameLibrary* LoadTwoLame(std::string& why);

}  // namespace platform
