// SPDX-License-Identifier: GPL-2.0-or-later
// Text from outside the program (a file's content, an argument, a file name, a variable of the
// environment) as a message shows it: control bytes, invalid UTF-8 and the characters that reorder
// or hide text (bidirectional overrides and isolates, zero-width marks, the byte order mark) are
// written as \xNN or \u{NNNN}, so that a message never moves a terminal's cursor, changes its
// colours or hides part of itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// A piece of such text quoted: in single quotes, at most MaxExcerptCharacters characters (then
// "..." and the whole length in bytes), escaped as above and a backslash as \\.
constexpr std::size_t MaxExcerptCharacters = 40;
std::string QuotedExcerpt(std::string_view text);

// The whole text, escaped as above; a backslash and everything else printable stays as it is, so
// text escaped once (a QuotedExcerpt) is not changed again.
std::string EscapedForTerminal(std::string_view text);

// Whether the text can be shown as it is: valid UTF-8 with nothing to escape.
bool PrintableText(std::string_view text);

}  // namespace platform
