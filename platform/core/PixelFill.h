// SPDX-License-Identifier: GPL-2.0-or-later
// Filling a stretch of a row with one colour, as the compositor does for a solid run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cwchar>

#include "platform/Picture.h"

namespace platform {

// The C library's fill of 32-bit values picks the widest stores the processor has.
inline void FillPixels(Pixel* out, Pixel colour, std::size_t count) {
  if constexpr (sizeof(wchar_t) == sizeof(Pixel)) {
    std::wmemset(reinterpret_cast<wchar_t*>(out), static_cast<wchar_t>(colour), count);
  } else {
    std::fill(out, out + count, colour);
  }
}

}  // namespace platform
