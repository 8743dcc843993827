// SPDX-License-Identifier: GPL-2.0-or-later
// The language of the game's captions and dialog texts.
//
// The captions are written in Russian, the game's own language, where the windows make their
// controls; each goes through Translated(). A language is its gettext catalogue, compiled from
// po/<code>.po into <code>/LC_MESSAGES/tamblix.mo: in locale/ beside the program (the build) or in
// the share folder's locale/ (an installed game). Russian needs no catalogue: without one the
// texts stay as written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ui {

// Chooses the language of every window made from now on: "ru" (the default) or "en", or any
// language a catalogue is installed for. A code that is no language code, a language with no
// catalogue, or a damaged catalogue: a DataFile failure naming the code or the file.
void SetLanguage(const std::string& code);
// The same, with the catalogues looked for in `folders` (each holding <code>/LC_MESSAGES/).
void SetLanguage(const std::string& code, const std::vector<std::filesystem::path>& folders);

// Where SetLanguage looks: locale/ beside the program, then the installed share folder's locale/.
std::vector<std::filesystem::path> CatalogueFolders();

// The text in the chosen language; the text as written when the language has no translation of it.
std::string Translated(const std::string& text);

}  // namespace ui
