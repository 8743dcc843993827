// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/Language.h"

#include <system_error>

#include "platform/Failure.h"
#include "platform/GameFolder.h"
#include "ui/MessageCatalogue.h"

#ifndef TAMBLIX_INSTALLED_LOCALE
// Keeps one table of translated texts for the whole program and replaces it whole when a language
// is chosen. SetLanguage checks the code before using it as a folder name, then loads the first
// catalogue found for it; Translated looks texts up in that table. Until a language is loaded the
// table is empty and texts come back as written.
#define TAMBLIX_INSTALLED_LOCALE "../share/locale"
#endif

namespace ui {

namespace {

constexpr const char* kSourceLanguage = "ru";
constexpr const char* kCatalogueName = "tamblix.mo";

MessageCatalogue& Current() {
  static MessageCatalogue catalogue;
  return catalogue;
}

// ISO 639 letters, with a region as in pt_BR: nothing that could name another folder.
bool IsLanguageCode(const std::string& code) {
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  // For pt_BR this is 2 and the size must be 2 + 3; for en it is the whole size.
  const std::size_t letters = code.find('_') == std::string::npos ? code.size() : code.find('_');
  if (letters < 2 || letters > 3) return false;
  for (std::size_t i = 0; i < letters; ++i)
    if (!lower(code[i])) return false;
  if (letters == code.size()) return true;
  return code.size() == letters + 3 && upper(code[letters + 1]) && upper(code[letters + 2]);
}

}  // namespace

std::vector<std::filesystem::path> CatalogueFolders() {
  const std::filesystem::path folder = platform::ProgramFolder();
  if (folder.empty()) return {};
  // Folds the ".." by text alone: /usr/bin/../share/locale becomes /usr/share/locale.
  return {folder / "locale", (folder / TAMBLIX_INSTALLED_LOCALE).lexically_normal()};
}

void SetLanguage(const std::string& code) { SetLanguage(code, CatalogueFolders()); }

void SetLanguage(const std::string& code, const std::vector<std::filesystem::path>& folders) {
  if (!IsLanguageCode(code))
    platform::Fail(platform::FailureKind::DataFile, "language \"" + code + "\"", "not a language code (such as en)");
  for (const std::filesystem::path& folder : folders) {
    const std::filesystem::path file = folder / code / "LC_MESSAGES" / kCatalogueName;
    std::error_code error;
    // The error_code form makes a folder that cannot be examined count as having no catalogue,
    // instead of throwing.
    if (!std::filesystem::exists(file, error)) continue;
    // Read in full before the assignment, so a damaged file leaves the current table as it was;
    // later folders are not tried.
    Current() = ReadMessageCatalogue(file.string());
    return;
  }
  // Only the source language may go without a catalogue.
  if (code != kSourceLanguage) {
    std::string looked;
    for (const std::filesystem::path& folder : folders) looked += (looked.empty() ? "" : ", ") + folder.string();
    platform::Fail(platform::FailureKind::DataFile, "language \"" + code + "\"",
                   "no catalogue " + code + "/LC_MESSAGES/" + kCatalogueName + " in " +
                       (looked.empty() ? std::string("any folder") : looked));
  }
  Current().clear();  // the texts as written
}

std::string Translated(const std::string& text) {
  const MessageCatalogue& catalogue = Current();
  const auto found = catalogue.find(text);
  return found != catalogue.end() ? found->second : text;
}

}  // namespace ui
