// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/SafeText.h"

namespace platform {

namespace {

// The length of the UTF-8 sequence at the start of `text` and the character it codes, or 0 when
// it is not a valid one (overlong forms, surrogates and values past U+10FFFF are not).
std::size_t Utf8Sequence(std::string_view text, char32_t& character) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  std::size_t length = 0;
  char32_t min = 0;
  if (first < 0x80) {
    character = first;
    return 1;
  } else if (first >= 0xC2 && first <= 0xDF) {
    length = 2, character = first & 0x1F, min = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, character = first & 0x0F, min = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, character = first & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    character = character << 6 | (byte(i) & 0x3F);
  }
  if (character < min || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return 0;
  return length;
}

// Characters a terminal must not get raw: controls, and those that reorder or hide the text
// around them.
bool Unsafe(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

void AppendHex(std::string& out, unsigned value, int digits) {
  static const char hex[] = "0123456789ABCDEF";
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

// Appends the character at the start of `text`, escaped when it must be; returns the bytes it took.
std::size_t AppendEscaped(std::string& out, std::string_view text, bool doubleBackslash) {
  char32_t c = 0;
  const std::size_t length = Utf8Sequence(text, c);
  if (length == 0) {
    out += "\\x";
    AppendHex(out, static_cast<unsigned char>(text[0]), 2);
    return 1;
  }
  if (c == '\\' && doubleBackslash) {
    out += "\\\\";
  } else if (c < 0x80 && Unsafe(c)) {
    out += "\\x";
    AppendHex(out, static_cast<unsigned>(c), 2);
  } else if (Unsafe(c)) {
    out += "\\u{";
    AppendHex(out, static_cast<unsigned>(c), 4);
    out += '}';
  } else {
    out.append(text.substr(0, length));
  }
  return length;
}

}  // namespace

std::string QuotedExcerpt(std::string_view text) {
  std::string out = "'";
  std::size_t shown = 0, i = 0;
  for (; i < text.size() && shown < MaxExcerptCharacters; ++shown) i += AppendEscaped(out, text.substr(i), true);
  out += '\'';
  if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string EscapedForTerminal(std::string_view text) {
  if (PrintableText(text)) return std::string(text);
  std::string out;
  for (std::size_t i = 0; i < text.size();) i += AppendEscaped(out, text.substr(i), false);
  return out;
}

bool PrintableText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t length = Utf8Sequence(text.substr(i), c);
    if (length == 0 || Unsafe(c)) return false;
    i += length;
  }
  return true;
}

}  // namespace platform
