// SPDX-License-Identifier: GPL-2.0-or-later
// For tests of messages: whether a text can go to a terminal as it is (valid UTF-8, no control
// byte but the line breaks allowed).
#pragma once

#include <cstddef>
#include <string_view>

namespace tests {

inline bool SafeForTerminal(std::string_view text, bool lineBreaks) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && !(lineBreaks && c == '\n')) || c == 0x7F) return false;
    const std::size_t length = c < 0x80                 ? 1
                               : c >= 0xC2 && c <= 0xDF ? 2
                               : c >= 0xE0 && c <= 0xEF ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace tests
