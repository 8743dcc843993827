// SPDX-License-Identifier: GPL-2.0-or-later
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

#include "platform/VirtualKeys.h"

namespace app {

// The players' keys by player (0 the left player, 1 the right) and action.
enum KeyAction { kWalkLeft = 0, kWalkRight = 1, kJump = 2 };
using PlayerKeys = std::array<std::array<std::int16_t, 3>, 2>;

// The keys the game itself answers to, which the players' keys stand for.
constexpr PlayerKeys kDefaultKeys = {
    {{platform::VirtualKey::A, platform::VirtualKey::D, platform::VirtualKey::W},
     {platform::VirtualKey::Left, platform::VirtualKey::Right, platform::VirtualKey::Up}}};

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

// `text` with one setting set to `value`: the last line that sets it in its section gets the new
// value, and every other line stays as it was, comments and lines that are not ours included. A
// setting the file lacks is added at the end of its section, and a section it lacks at the end.
std::string WithSetting(std::string_view text, std::string_view section, std::string_view name, std::string_view value);

// The settings file of this player: read once at start-up, written when a setting changes. A
// file that is a symbolic link (to a folder of dotfiles, say) stays one: the file it leads to is
// read and written, atomically there.
class SettingsFile {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // Reads the file. Every problem is written to `messages` as "tamblix: PATH:LINE: ...". With no
  // file yet, one with the defaults is written, for the player to find and edit. What a settings
  // write that died on the way left beside it is removed.
  Settings Load(std::ostream& messages);

  // Writes the settings that differ from those this file last read or wrote, and nothing else:
  // onto the file as it is on the disk now (another game may have changed another setting), under
  // a lock of its folder, atomically. A file that had problems is first kept beside it as
  // FILE.bak. Problems go to `messages`; false when the file could not be written.
  bool Save(const Settings& settings, std::ostream& messages);

 private:
  std::string path_;
  Settings known_;        // the settings as this file last read or wrote them
  bool damaged_ = false;  // the file read had problems, and has not been backed up yet
};

}  // namespace app
