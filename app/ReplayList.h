// SPDX-License-Identifier: GPL-2.0-or-later
// R on the menu: the replays dialog over the game window, and the replay chosen there played in the
// window by the same player as --replay. The folder is read when the dialog opens, never before.
#pragma once

#include <string>
#include <vector>

#include "platform/VirtualKeys.h"
#include "ui/ReplayListForm.h"

namespace ui {
class GameForm;
}

namespace app {

class ReplayPlayer;
class ReplayRecorder;

constexpr std::int16_t kReplayListKey = platform::VirtualKey::R;

struct ReplayListing {
  std::string Path;
  ui::ReplayListEntry Entry;
};

// The replays of `folder` as it names them, newest first; other files are left out, and a folder
// that cannot be read lists none.
std::vector<ReplayListing> ListReplays(const std::string& folder);

class ReplayList {
 public:
  // `recorder` (may be null) records nothing while a replay plays.
  ReplayList(ui::GameForm& game, ReplayPlayer& player, ReplayRecorder* recorder, std::string folder);

  // Wraps the window's key handler: R on the menu opens the dialog. Call after the others wrap it.
  void Attach();

  // The dialog, the entry `selected` chosen and `problem` under the list (when not empty).
  void Open(std::string problem, std::size_t selected);

 private:
  std::string Unplayable(std::string problem) const;

  ui::GameForm& game_;
  ReplayPlayer& player_;
  ReplayRecorder* recorder_;
  std::string folder_;
};

}  // namespace app
