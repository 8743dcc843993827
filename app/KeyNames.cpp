// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/KeyNames.h"

#include "platform/DataFile.h"
#include "platform/VirtualKeys.h"

namespace app {

namespace {

namespace VK = platform::VirtualKey;

// Turns key names into key codes and back, with a table for irregular names and arithmetic for the
// runs. Both directions use the same table and the same run limits, so a run changed in one
// function must change in the other for a name to read back. Letters and digits skip the table,
// their codes being their own ASCII characters.
struct NamedKey {
  std::string_view Name;
  std::int16_t Code;
};

// Keys outside the runs of letters, digits, keypad digits and function keys.
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", VK::Backspace},
    {"Tab", VK::Tab},
    {"Enter", VK::Enter},
    {"Shift", VK::Shift},
    {"Ctrl", VK::Control},
    {"Alt", VK::Alt},
    {"Pause", VK::Pause},
    {"CapsLock", VK::CapsLock},
    {"Escape", VK::Escape},
    {"Space", VK::Space},
    {"PageUp", VK::PageUp},
    {"PageDown", VK::PageDown},
    {"End", VK::End},
    {"Home", VK::Home},
    {"Left", VK::Left},
    {"Up", VK::Up},
    {"Right", VK::Right},
    {"Down", VK::Down},
    {"Insert", VK::Insert},
    {"Delete", VK::Delete},
    {"KeypadMultiply", VK::KeypadMultiply},
    {"KeypadPlus", VK::KeypadPlus},
    {"KeypadMinus", VK::KeypadMinus},
    {"KeypadPeriod", VK::KeypadPeriod},
    {"KeypadDivide", VK::KeypadDivide},
    {"Semicolon", VK::Semicolon},
    {"Equals", VK::Equals},
    {"Comma", VK::Comma},
    {"Minus", VK::Minus},
    {"Period", VK::Period},
    {"Slash", VK::Slash},
    {"Grave", VK::Grave},
    {"LeftBracket", VK::LeftBracket},
    {"Backslash", VK::Backslash},
    {"RightBracket", VK::RightBracket},
    {"Apostrophe", VK::Apostrophe},
};

// A number of one or two digits from 0 to `high`, after `prefix`.
std::optional<int> Numbered(std::string_view name, std::string_view prefix, int low, int high) {
  // One or two characters must follow the prefix, so "F" alone or "F123" stops here.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 2 ||
      !platform::SameIgnoringAsciiCase(name.substr(0, prefix.size()), prefix))
    return std::nullopt;
  int n = 0;
  for (char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    // "12" gives 1, then 1 * 10 + 2 = 12; with two digits at most, nothing overflows.
    n = n * 10 + (c - '0');
  }
  // A lone zero passes, which lets "Keypad0" through.
  if (name.size() == prefix.size() + 2 && name[prefix.size()] == '0') return std::nullopt;  // "F05"
  if (n < low || n > high) return std::nullopt;
  return n;
}

}  // namespace

std::optional<std::int16_t> KeyCodeOfName(std::string_view name) {
  // Any other single character falls through and ends as unknown, since no name below is that
  // short.
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::int16_t>(c);
  }
  for (const NamedKey& key : kNamedKeys)
    if (platform::SameIgnoringAsciiCase(key.Name, name)) return key.Code;
  if (const auto n = Numbered(name, "Keypad", 0, 9)) return static_cast<std::int16_t>(VK::Keypad0 + *n);
  // Counting starts at 1, so "F5" becomes F1 + 4.
  if (const auto n = Numbered(name, "F", 1, 12)) return static_cast<std::int16_t>(VK::F1 - 1 + *n);
  return std::nullopt;
}

std::string KeyNameOfCode(std::int16_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
  // Gives the table's spelling, whatever letter case the name was read in.
  for (const NamedKey& key : kNamedKeys)
    if (key.Code == code) return std::string(key.Name);
  if (code >= VK::Keypad0 && code <= VK::Keypad0 + 9) return "Keypad" + std::to_string(code - VK::Keypad0);
  // The reverse of KeyCodeOfName's step: F1 + 4 gives 4 + 1, so "F5".
  if (code >= VK::F1 && code <= VK::F1 + 11) return "F" + std::to_string(code - VK::F1 + 1);
  return "";
}

}  // namespace app
