// SPDX-License-Identifier: GPL-2.0-or-later
// A compiled gettext catalogue (a .mo file, as msgfmt writes it): each original text with its
// translation.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ui {

using MessageCatalogue = std::map<std::string, std::string>;

// The catalogue in `bytes`; `name` names the file in the failure. A file that is not a .mo
// catalogue, is cut short, points outside itself or is not in UTF-8: a DataFile failure naming
// it and the reason. The catalogue's header (the translation of "") is not kept, nor are empty
// translations (untranslated texts).
MessageCatalogue ParseMessageCatalogue(const std::vector<std::uint8_t>& bytes, const std::string& name);

// Reads and parses the file at `path`: a plain file of at most 1 MiB, read as every data file of
// the game is (platform::ReadDataFile, whose failures name the file and why).
MessageCatalogue ReadMessageCatalogue(const std::string& path);

}  // namespace ui
