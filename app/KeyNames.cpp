#include "app/KeyNames.h"

#include "platform/DataFile.h"

namespace app {

namespace {

struct NamedKey {
  std::string_view Name;
  std::int16_t Code;
};

// Keys outside the runs of letters, digits, keypad digits and function keys.
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", 8},
    {"Tab", 9},
    {"Enter", 13},
    {"Shift", 16},
    {"Ctrl", 17},
    {"Alt", 18},
    {"Pause", 19},
    {"CapsLock", 20},
    {"Escape", 27},
    {"Space", 32},
    {"PageUp", 33},
    {"PageDown", 34},
    {"End", 35},
    {"Home", 36},
    {"Left", 37},
    {"Up", 38},
    {"Right", 39},
    {"Down", 40},
    {"Insert", 45},
    {"Delete", 46},
    {"KeypadMultiply", 106},
    {"KeypadPlus", 107},
    {"KeypadMinus", 109},
    {"KeypadPeriod", 110},
    {"KeypadDivide", 111},
    {"Semicolon", 186},
    {"Equals", 187},
    {"Comma", 188},
    {"Minus", 189},
    {"Period", 190},
    {"Slash", 191},
    {"Grave", 192},
    {"LeftBracket", 219},
    {"Backslash", 220},
    {"RightBracket", 221},
    {"Apostrophe", 222},
};

// A number of one or two digits from 0 to `high`, after `prefix`.
std::optional<int> Numbered(std::string_view name, std::string_view prefix, int low, int high) {
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 2 ||
      !platform::SameIgnoringAsciiCase(name.substr(0, prefix.size()), prefix))
    return std::nullopt;
  int n = 0;
  for (char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (name.size() == prefix.size() + 2 && name[prefix.size()] == '0') return std::nullopt;  // "F05"
  if (n < low || n > high) return std::nullopt;
  return n;
}

}  // namespace

std::optional<std::int16_t> KeyCodeOfName(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::int16_t>(c);
  }
  for (const NamedKey& key : kNamedKeys)
    if (platform::SameIgnoringAsciiCase(key.Name, name)) return key.Code;
  if (const auto n = Numbered(name, "Keypad", 0, 9)) return static_cast<std::int16_t>(96 + *n);
  if (const auto n = Numbered(name, "F", 1, 12)) return static_cast<std::int16_t>(111 + *n);
  return std::nullopt;
}

std::string KeyNameOfCode(std::int16_t code) {
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return std::string(1, static_cast<char>(code));
  for (const NamedKey& key : kNamedKeys)
    if (key.Code == code) return std::string(key.Name);
  if (code >= 96 && code <= 105) return "Keypad" + std::to_string(code - 96);
  if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
  return "";
}

}  // namespace app
