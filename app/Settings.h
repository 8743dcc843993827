// The settings that last from one run to the next, and their file:
//
//   [window]   scale = 1..8, fullscreen = yes|no, language = ru|en
//   [music]    music = on|off, volume = 0..100
//   [keys]     left-player-left = A, left-player-right = D, left-player-jump = W,
//              right-player-left = Left, right-player-right = Right, right-player-jump = Up
//
// A setting that is damaged or unknown is reported with its line and takes its default; the rest
// of the file still counts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The players' keys by player (0 the left player, 1 the right) and action.
enum KeyAction { kWalkLeft = 0, kWalkRight = 1, kJump = 2 };
using PlayerKeys = std::array<std::array<std::int16_t, 3>, 2>;

// The keys the game itself answers to, which the players' keys stand for.
constexpr PlayerKeys kDefaultKeys = {{{65, 68, 87}, {37, 39, 38}}};

// Keys kept for the game's own use, never given to a player: Escape (the menu), M (the music) and
// F11 (full screen).
bool IsReservedKey(std::int16_t code);

struct Settings {
  int Scale = 1;
  bool FullScreen = false;
  std::string Language = "ru";
  bool Music = true;
  int Volume = 100;
  PlayerKeys Keys = kDefaultKeys;

  bool operator==(const Settings&) const = default;
};

struct SettingsProblem {
  int Line = 0;      // 0 when it is not one line's
  std::string What;  // what is wrong, and what is used instead
};

struct ParsedSettings {
  Settings Values;
  std::vector<SettingsProblem> Problems;
};

ParsedSettings ParseSettings(std::string_view text);

// The file's text for these settings, with a comment on what each one takes.
std::string FormatSettings(const Settings& settings);

// The settings file of this player: read once at start-up, written when a setting changes.
class SettingsFile {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // Reads the file. Every problem is written to `messages` as "tamblix: PATH:LINE: ...". With no
  // file yet, one with the defaults is written, for the player to find and edit.
  Settings Load(std::ostream& messages);

  // Writes the settings whole, atomically. A file that had problems is first kept beside it as
  // PATH.bak, so nothing the player wrote is lost. Problems go to `messages`; false when the file
  // could not be written.
  bool Save(const Settings& settings, std::ostream& messages);

 private:
  std::string path_;
  bool damaged_ = false;  // the file read had problems, and has not been backed up yet
};

}  // namespace app
