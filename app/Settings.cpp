// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Settings.h"

#include <ostream>

#include "app/AtomicFile.h"
#include "app/KeyNames.h"
#include "app/MusicKey.h"
#include "app/Options.h"
#include "platform/Failure.h"
#include "platform/FolderLock.h"
#include "runner/Script.h"

namespace app {

namespace {

// No settings file of this game comes near this; a larger one is not ours.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// Rows are players and columns follow KeyAction, the same layout as PlayerKeys, so one index pair
// picks a key's name, its default and its stored code. Reordering one table alone would cross the
// keys.
constexpr const char* kKeyNames[2][3] = {{"left-player-left", "left-player-right", "left-player-jump"},
                                         {"right-player-left", "right-player-right", "right-player-jump"}};

// The result is a view into the caller's text. A carriage return is cut from the end, so a file
// with CRLF line ends parses like one with LF.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A short, printable excerpt of what the file had, for a message, as the runner quotes scripts.
std::string Excerpt(std::string_view text) { return runner::QuotedExcerpt(text); }

// The match is exact and case-sensitive, and `out` is written only on a match, so a rejected word
// leaves the setting as it was.
bool ReadSwitch(std::string_view text, bool& out) {
  for (const char* yes : {"yes", "on", "true", "1"})
    if (text == yes) return out = true, true;
  for (const char* no : {"no", "off", "false", "0"})
    if (text == no) return out = false, true;
  return false;
}

// Carries the state of one parse from line to line. ParseSettings moves Section and Line forward
// before it hands a setting over, and Problem stamps whatever Line is current.
struct Reader {
  ParsedSettings Parsed;
  std::string Section;
  int Line = 0;
  bool KeyLines[2][3] = {};

  void Problem(const std::string& what) { Parsed.Problems.push_back({Line, what}); }

  // A value is stored only once it has passed its check, and a valid line further down replaces an
  // earlier one. The branch for keys has an empty body because KeySetting does its work inside the
  // condition; a name it doesn't know falls through to the unknown setting message.
  void Setting(std::string_view name, std::string_view value) {
    Settings& s = Parsed.Values;
    const std::string shown = Excerpt(value);
    if (Section == "window" && name == "scale") {
      if (const std::optional<int> scale = WholeNumberIn(value, 1, 8)) s.Scale = *scale;
      else Problem("scale " + shown + " is not a whole number from 1 to 8; the default 1 is used");
    } else if (Section == "window" && name == "fullscreen") {
      if (!ReadSwitch(value, s.FullScreen))
        Problem("fullscreen " + shown + " is not yes or no; the default no is used");
    } else if (Section == "window" && name == "language") {
      if (value == "ru" || value == "en") s.Language = std::string(value);
      else Problem("language " + shown + " is not ru or en; the default ru is used");
    } else if (Section == "music" && name == "music") {
      if (!ReadSwitch(value, s.Music)) Problem("music " + shown + " is not on or off; the default on is used");
    } else if (Section == "music" && name == "volume") {
      if (const std::optional<int> volume = WholeNumberIn(value, 0, 100)) s.Volume = *volume;
      else Problem("volume " + shown + " is not a whole number from 0 to 100; the default 100 is used");
    } else if (Section == "keys" && KeySetting(name, value)) {
    } else {
      Problem("unknown setting " + Excerpt(name) + (Section.empty() ? "" : " in [" + Section + "]") +
              "; it is left out");
    }
  }

  // A key of a player; false when the name is not one.
  bool KeySetting(std::string_view name, std::string_view value) {
    for (int player = 0; player < 2; ++player) {
      for (int action = 0; action < 3; ++action) {
        if (name != kKeyNames[player][action]) continue;
        const std::string fallback = KeyNameOfCode(kDefaultKeys[player][action]);
        const auto code = KeyCodeOfName(value);
        if (!code) {
          Problem(std::string(name) + ": " + Excerpt(value) + " is not a key name; the default " + fallback +
                  " is used");
        } else if (IsReservedKey(*code)) {
          Problem(std::string(name) + ": " + KeyNameOfCode(*code) +
                  " is kept for the game (Escape: the menu, M: the music, F11: full screen, P and Pause: the pause); "
                  "the default " +
                  fallback + " is used");
        } else {
          Parsed.Values.Keys[player][action] = *code;
        }
        // True means the name was recognised, even if its value was refused above. Returning false
        // for a bad value would make Setting report the same line again as an unknown setting.
        KeyLines[player][action] = true;
        return true;
      }
    }
    return false;
  }

  // One key for two actions would steer both: the players' keys all go back to the defaults.
  void CheckKeysApart() {
    // This is a reference, so the reset below reaches the parsed settings. Untouched defaults take
    // part too: left-player-jump = Left clashes with the right player's default Left although the
    // file names that key once.
    PlayerKeys& keys = Parsed.Values.Keys;
    // The six keys are counted in one row: n / 3 is the player and n % 3 the action, so 4 is
    // player 1, action 1, right-player-right. Starting b at a + 1 compares each pair once and no
    // key with itself.
    for (int a = 0; a < 6; ++a) {
      for (int b = a + 1; b < 6; ++b) {
        if (keys[a / 3][a % 3] != keys[b / 3][b % 3]) continue;
        // The message names the clashing key, so it has to be built before the keys are reset. Its
        // line is 0 because the clash belongs to two settings, not to one line.
        Parsed.Problems.push_back({0, "keys: " + KeyNameOfCode(keys[a / 3][a % 3]) + " is given to both " +
                                          kKeyNames[a / 3][a % 3] + " and " + kKeyNames[b / 3][b % 3] +
                                          "; the default keys are used"});
        keys = kDefaultKeys;
        return;
      }
    }
  }
};

}  // namespace

// KeySetting's message and the comment text in FormatSettings spell this list out by hand, so a
// key added here has to be added there as well.
bool IsReservedKey(std::int16_t code) {
  return code == platform::VirtualKey::Escape || code == kMusicKey || code == platform::VirtualKey::F11 ||
         code == platform::VirtualKey::P || code == platform::VirtualKey::Pause;
}

// Parsing does not stop at a bad line: it adds a problem and goes on, so the result holds usable
// values whatever the text was. An empty text gives the plain defaults and no problems.
ParsedSettings ParseSettings(std::string_view text) {
  Reader reader;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // A last line without a newline leaves `end` at npos; end + 1 would then wrap to 0 and give
    // the same text again, so the loop is ended with an empty view instead.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++reader.Line;
    const std::string_view line = Trimmed(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      // Three characters is the least that can hold a name, so "[]" is refused here. "[ ]" passes,
      // is trimmed to an empty name and is then reported as an unknown section.
      if (line.back() != ']' || line.size() < 3) {
        reader.Problem("a section should read [name], not " + Excerpt(line) + "; the lines below it are left out");
        // "?" marks a section that can't be used: the lines under it are skipped without a message
        // each, until the next header. Lines before the first header have an empty Section
        // instead, and Setting reports them one by one.
        reader.Section = "?";
        continue;
      }
      reader.Section = std::string(Trimmed(line.substr(1, line.size() - 2)));
      if (reader.Section != "window" && reader.Section != "music" && reader.Section != "keys") {
        reader.Problem("unknown section " + Excerpt(reader.Section) + "; its settings are left out");
        reader.Section = "?";
      }
      continue;
    }
    if (reader.Section == "?") continue;
    // The first "=" parts name from value, so further ones belong to the value.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      reader.Problem("a setting should read name = value, not " + Excerpt(line) + "; it is left out");
      continue;
    }
    reader.Setting(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
  }
  // Checked only after the last line, because two keys being swapped look like a clash while just
  // one of them has been read.
  reader.CheckKeysApart();
  return reader.Parsed;
}

// The names and values written here have to be ones that Reader::Setting accepts, and spelled as
// in LinesOf, since Save later finds these lines by section and name. The explanations start with
// "#", which the parser skips.
std::string FormatSettings(const Settings& s) {
  std::string text =
      "# Tamblix settings. The game writes this file when a setting changes (M, F11, Alt+Enter);\n"
      "# it can be edited by hand while the game is not running. Options on the command line\n"
      "# (tamblix --help) override these for one run.\n"
      "\n"
      "[window]\n"
      "# the window that many times 640 x 480: 1 to 8\n"
      "scale = " +
      std::to_string(s.Scale) +
      "\n"
      "# yes or no (F11 or Alt+Enter switches, and the game keeps it here)\n"
      "fullscreen = " +
      (s.FullScreen ? "yes" : "no") +
      "\n"
      "# ru or en\n"
      "language = " +
      s.Language +
      "\n"
      "\n"
      "[music]\n"
      "# on or off (M switches it, also during a match)\n"
      "music = " +
      (s.Music ? "on" : "off") +
      "\n"
      "# 0 to 100\n"
      "volume = " +
      std::to_string(s.Volume) +
      "\n"
      "\n"
      "[keys]\n"
      "# A to Z, 0 to 9, Left, Right, Up, Down, Space, Enter, Tab, Backspace, Shift, Ctrl, Alt, Insert,\n"
      "# Delete, Home, End, PageUp, PageDown, Keypad0 to Keypad9, F1 to F12 (but F11), Comma, Period,\n"
      "# Semicolon, Slash, Minus, Equals, LeftBracket, RightBracket, Backslash, Apostrophe, Grave.\n"
      "# Escape, M, F11, P and Pause are kept for the game.\n";
  for (int player = 0; player < 2; ++player)
    for (int action = 0; action < 3; ++action)
      text += std::string(kKeyNames[player][action]) + " = " + KeyNameOfCode(s.Keys[player][action]) + "\n";
  return text;
}

namespace {

struct Line {
  const char* Section;
  std::string Name;
  std::string Value;
};

// Every setting as the file writes it.
std::vector<Line> LinesOf(const Settings& s) {
  // The number and order of the entries don't depend on the values. Save relies on that when it
  // compares two of these lists index by index.
  std::vector<Line> lines = {{"window", "scale", std::to_string(s.Scale)},
                             {"window", "fullscreen", s.FullScreen ? "yes" : "no"},
                             {"window", "language", s.Language},
                             {"music", "music", s.Music ? "on" : "off"},
                             {"music", "volume", std::to_string(s.Volume)}};
  for (int player = 0; player < 2; ++player)
    for (int action = 0; action < 3; ++action)
      lines.push_back({"keys", kKeyNames[player][action], KeyNameOfCode(s.Keys[player][action])});
  return lines;
}

// For a path without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the
// name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Waited for at most this long; another game holds it for a few milliseconds only.
constexpr int kLockMilliseconds = 500;

}  // namespace

std::string WithSetting(std::string_view text, std::string_view section, std::string_view name,
                        std::string_view value) {
  std::string current;
  // Offsets into `text`, which stay valid for `result` because that is an unchanged copy until the
  // single edit. The scan doesn't stop at the first match, so the last one wins, just as it does
  // in ParseSettings.
  std::size_t found = std::string_view::npos, foundEnd = 0;  // the line that sets it
  std::size_t sectionEnd = std::string_view::npos;           // after the section's last setting
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t newline = text.find('\n', at);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    const std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
    const std::string_view line = Trimmed(text.substr(at, end - at));
    if (!line.empty() && line.front() == '[') {
      current = line.back() == ']' && line.size() >= 3 ? std::string(Trimmed(line.substr(1, line.size() - 2))) : "?";
      // The header itself counts as an end, so a section with no settings gets its first one
      // directly below it.
      if (current == section) sectionEnd = next;
    } else if (current == section && !line.empty() && line.front() != '#' && line.front() != ';') {
      // Blank lines and comments don't move this point: a new setting lands right after the last
      // one, ahead of comments that trail the section.
      sectionEnd = next;
      const std::size_t equals = line.find('=');
      if (equals != std::string_view::npos && Trimmed(line.substr(0, equals)) == name) {
        found = at;
        foundEnd = end;
      }
    }
    at = next;
  }
  std::string result(text);
  if (found != std::string_view::npos) {
    // The name, the "=" and the space after it stay as the player wrote them.
    const std::string_view old = text.substr(found, foundEnd - found);
    // For "scale = 1" the "=" is at 6, so keep starts at 7 and the space moves it to 8; the new
    // value 2 then gives "scale = 2".
    std::size_t keep = old.find('=') + 1;
    while (keep < old.size() && (old[keep] == ' ' || old[keep] == '\t')) ++keep;
    // The found range ends before the newline, so a CRLF file's carriage return is part of the old
    // line and has to be put back.
    const bool carriageReturn = !old.empty() && old.back() == '\r';
    result.replace(found, old.size(),
                   std::string(old.substr(0, keep)) + std::string(value) + (carriageReturn ? "\r" : ""));
    return result;
  }
  const std::string setting = std::string(name) + " = " + std::string(value) + "\n";
  if (sectionEnd != std::string_view::npos) {
    // If the section's last line ends the file without a newline, one is added first, or the
    // setting would run on from that line: "[music]" becomes "[music]", then "music = off" below
    // it.
    result.insert(sectionEnd,
                  (sectionEnd == text.size() && !text.empty() && text.back() != '\n' ? "\n" : "") + setting);
    return result;
  }
  // The first newline completes an unfinished last line, the second leaves a blank line before the
  // new section. An empty file needs neither.
  if (!result.empty() && result.back() != '\n') result += '\n';
  if (!result.empty()) result += '\n';
  return result + "[" + std::string(section) + "]\n" + setting;
}

// Each way out sets known_ to the settings it returns, because Save works out what changed by
// comparing with known_.
Settings SettingsFile::Load(std::ostream& messages) {
  std::string why;
  const std::string target = FollowLinks(path_, why);
  if (target.empty()) {
    platform::Warn(messages, path_, why + "; the default settings are used");
    damaged_ = true;
    return known_ = Settings{};
  }
  const std::string name = NameOf(target);
  RemoveLeftovers(FolderOf(target), [&](std::string_view file) { return file == name || file == name + ".bak"; });
  std::string text;
  bool missing = false;
  const std::string error = ReadSmallFile(target, kMaxSettingsBytes, text, missing);
  // Tested before `error`, since having no file is the normal first run and not damage.
  if (missing) {
    const Settings defaults;
    std::string problem = MakeFolders(FolderOf(target));
    if (problem.empty()) {
      const platform::FolderLock lock(FolderOf(target), platform::FolderLock::Kind::Exclusive, kLockMilliseconds);
      bool taken = false;  // by another game starting at the same time, with the same defaults
      problem = WriteNewFileAtomically(target, FormatSettings(defaults), taken);
      if (taken) problem.clear();
    }
    if (!problem.empty()) platform::Warn(messages, "", problem + "; the settings will not be kept");
    return known_ = defaults;
  }
  if (!error.empty()) {
    platform::Warn(messages, path_, error + "; the default settings are used");
    damaged_ = true;
    return known_ = Settings{};
  }
  ParsedSettings parsed = ParseSettings(text);
  for (const SettingsProblem& problem : parsed.Problems) {
    platform::Warn(messages, problem.Line > 0 ? path_ + ":" + std::to_string(problem.Line) : path_, problem.What);
  }
  // Makes the next Save that changes something copy the file to FILE.bak before it rewrites it.
  damaged_ = !parsed.Problems.empty();
  return known_ = parsed.Values;
}

bool SettingsFile::Save(const Settings& settings, std::ostream& messages) {
  // Both sides are compared as written text. A setting that another game changed on the disk, but
  // this one didn't, is not in `changed` and so is not overwritten.
  const std::vector<Line> before = LinesOf(known_);
  const std::vector<Line> after = LinesOf(settings);
  // Points into `after`, which must stay alive and unchanged until the loop that applies the
  // changes.
  std::vector<const Line*> changed;
  for (std::size_t i = 0; i < after.size(); ++i)
    if (after[i].Value != before[i].Value) changed.push_back(&after[i]);
  if (changed.empty()) return true;

  std::string why;
  const std::string target = FollowLinks(path_, why);
  if (target.empty()) {
    platform::Warn(messages, path_, why + "; the settings are not kept");
    return false;
  }
  // Taken before the file is read and held until return, so that no other game holding to the lock
  // can write between this read and the write below. Where locks aren't supported, the save goes
  // on without one.
  const platform::FolderLock lock(FolderOf(target), platform::FolderLock::Kind::Exclusive, kLockMilliseconds);
  if (lock.Supported() && !lock.Held()) {
    platform::Warn(messages, path_, "another game is writing it; the settings are not kept");
    return false;
  }
  std::string text;
  bool missing = false;
  // The limit is 16 times Load's, 1 MiB, so that a file Load refused as too large can still be
  // read here and backed up before it is replaced.
  std::string problem = ReadSmallFile(target, 16 * kMaxSettingsBytes, text, missing);
  if (!problem.empty() && !missing) {
    platform::Warn(messages, path_, problem + "; the settings file is left as it is");
    return false;
  }
  // The backup comes before any change to the file. If it fails, damaged_ stays set and the next
  // Save tries again.
  if (damaged_ && !missing) {
    const std::string backup = target + ".bak";
    if (problem = WriteFileAtomically(backup, text); !problem.empty()) {
      platform::Warn(messages, "", problem + "; the settings file is left as it is");
      return false;
    }
    platform::Warn(messages, path_, "changed by the game; what it had before is kept in " + backup);
  }
  // Cleared once the backup stands, so a later Save doesn't replace FILE.bak with a file the game
  // has already changed.
  damaged_ = false;
  // A file deleted meanwhile starts again from the defaults; one too large to be ours, afresh.
  if (missing) text = FormatSettings(Settings{});
  else if (text.size() > kMaxSettingsBytes) text = FormatSettings(settings);
  for (const Line* line : changed) text = WithSetting(text, line->Section, line->Name, line->Value);
  if (problem = WriteFileAtomically(target, text); !problem.empty()) {
    platform::Warn(messages, "", problem + "; the settings are not kept");
    return false;
  }
  // Updated only after the write succeeded: after a failure the differences remain, and the next
  // Save tries them again.
  known_ = settings;
  return true;
}

}  // namespace app
