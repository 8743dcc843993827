// SPDX-License-Identifier: GPL-2.0-or-later
// The screens' backgrounds: each screen shows its own, and the one it replaces is let go before
// the next is read, so that the game never holds two (they are the largest things it holds).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/MatchState.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/HeadlessServices.h"
#include "ui/GameForm.h"

namespace {

// Notes each picture the game window reads, and whether the background on screen before it was
// still held anywhere at that moment.
class WatchedGame : public ui::GameForm {
 public:
  using GameForm::GameForm;
  platform::PictureRef LoadPictureFile(const std::string& path) override {
    Reads.push_back(Read{path, !Before.expired()});
    return GameForm::LoadPictureFile(path);
  }
  void Remember() { Before = Window().Layer().Background(); }

  struct Read {
    std::string Path;
    bool BeforeHeld;
  };
  std::vector<Read> Reads;
  std::weak_ptr<const platform::Picture> Before;
};

TEST(Backgrounds, TheOldOneIsLetGoBeforeTheNextIsRead) {
  platform::HeadlessServices services;
  game::ClearGameState();
  WatchedGame game(services);
  const struct {
    const char* Screen;
    std::function<void()> Go;
    const char* Picture;
  } steps[] = {
      {"the menu at start", [&] { game.Load(); }, "menu.jpg"},
      {"a match", [&] { game.ControlImageClick(0); }, "Fback.jpg"},
      {"the menu again", [&] { game.KeyDown(platform::VirtualKey::Escape, 0); }, "Menu.jpg"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Screen);
    game.Remember();
    game.Reads.clear();
    step.Go();
    const std::string path = game::DataFolder + step.Picture;
    const auto read = std::find_if(game.Reads.begin(), game.Reads.end(), [&](const auto& r) { return r.Path == path; });
    ASSERT_NE(read, game.Reads.end());
    EXPECT_FALSE(read->BeforeHeld);
    ASSERT_NE(game.Window().Layer().Background(), nullptr);
    EXPECT_EQ(game.Window().Layer().Background()->Path, path);
  }
}

}  // namespace
