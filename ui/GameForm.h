// SPDX-License-Identifier: GPL-2.0-or-later
// The game's main window: the menu with its hover rings, the heads-up labels of a match, the
// timer that drives the tick, the music, and the screen the match is drawn on.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Host.h"
#include "platform/Form.h"
#include "platform/Services.h"

namespace ui {

class WinForm;
class PadControls;

class GameForm : public game::Host {
 public:
  explicit GameForm(platform::Services& services);
  ~GameForm() override;

  platform::Form& Window() { return form_; }
  platform::Services& Services() { return services_; }

  // The events of the window and its controls.
  void Load();
  void ControlImageClick(game::Int16 index);
  void ControlImageMouseMove(game::Int16 index);
  void KeyDown(game::Int16 keyCode, int shift);
  void KeyUp(game::Int16 keyCode, int shift);
  void Timer();

  // The menu screen: its controls, background and tune, and the game on the menu.
  void ShowMenuScreen();
  // The window as it opened, for a replay played from the menu: the menu with the first ring, the
  // heads-up at 0, every game variable cleared, then the window's Load.
  void Restart();

  // The menu by keys and pads: while the menu shows, the ring moves up (-1) or down (+1) round
  // the four items, and the item under the ring is chosen as a click on it would.
  bool MenuShown() const;
  void MoveMenuRing(int step);
  void ChooseMenuItem();

  // Pause: a match stops where it is, no Timer event running, its picture dimmed under the pause
  // caption, until Resume (P again, or a click on the window). Only a match pauses; Escape
  // resumes before it goes to the menu.
  void Pause();
  void Resume();
  bool Paused() const;
  // The pause's plaque with `hint` under its caption, the timer left as it is (an online match
  // pauses by its own ticks); hidden again by HidePausePlaque.
  void ShowPausePlaque(const std::string& hint);
  void HidePausePlaque();

  // A note: a few lines on a small plaque, for a while, then gone by itself (NoteTimer); a new
  // note takes the place of the one showing, and a note goes with the screen it came on.
  // M's: the music on or off, in the top right-hand corner, on either screen.
  void ShowMusicNote(bool on);
  // The caption of a replay playing, in the top left-hand corner, until hidden.
  void ShowReplayCaption(const std::string& caption);
  void HideReplayCaption();
  // What was wrong in the settings file, in the bottom left-hand corner of the menu (the first
  // few, each cut off at the window's edge).
  void ShowSettingsProblems(const std::vector<std::string>& problems);
  // A few lines in the same corner of the menu, for as long (what became of an online match).
  void ShowMenuNote(const std::vector<std::string>& lines);
  // That a setting switched in the game (M, F11) was not kept, and why (the first few lines, each
  // cut off at the window's edge), on either screen: a note of its own, which leaves M's showing,
  // for a time of its own (SecondNoteTimer). On the menu in the bottom left-hand corner, where it
  // and the other notes there take each other's place; in a match under M's note, and shorter.
  void ShowSettingsNotKept(const std::vector<std::string>& reasons);

  // Online play. The banner: a few lines on a plaque at the top of the window, in the middle,
  // until hidden (the first line stands out); the same lines again leave it as it is.
  void ShowBanner(const std::vector<std::string>& lines);
  void HideBanner();
  // The small caption in the bottom right-hand corner (the round trip); empty hides it.
  void SetNetCaption(const std::string& caption);

  // The controls, by their names.
  std::array<platform::ImageWidget*, 4> ControlImage{};
  platform::Label* OnePlayerLabel = nullptr;
  platform::Label* TwoPlayerLabel = nullptr;
  platform::Label* AboutLabel = nullptr;
  platform::Label* ExitLabel = nullptr;
  platform::Shape* OnePlayerShape = nullptr;
  platform::Shape* TwoPlayerShape = nullptr;
  platform::Shape* AboutShape = nullptr;
  platform::Shape* ExitShape = nullptr;
  // The menu's four rings, in the order of its items (ControlImage).
  std::array<platform::Shape*, 4> MenuRings() const { return {OnePlayerShape, TwoPlayerShape, AboutShape, ExitShape}; }
  platform::Label* PlayerOneLiveLabel = nullptr;
  platform::Label* PlayerTwoLiveLabel = nullptr;
  platform::Label* TimerLabel = nullptr;
  platform::ImageWidget* GetSizeImage = nullptr;
  // Above everything else: the pause's veil, plaque, frame and captions, then the note's.
  platform::Shade* PauseShade = nullptr;
  platform::Shade* PausePlaque = nullptr;
  platform::Shape* PauseFrame = nullptr;
  platform::Label* PauseLabel = nullptr;
  platform::Label* PauseHintLabel = nullptr;
  platform::Shade* NotePlaque = nullptr;
  platform::Shape* NoteFrame = nullptr;
  std::array<platform::Label*, 4> NoteLabels{};
  platform::Shade* UnsavedNotePlaque = nullptr;
  platform::Shape* UnsavedNoteFrame = nullptr;
  std::array<platform::Label*, 3> UnsavedNoteLabels{};
  // A replay playing: "replay" and its speed, or "end of replay", on a plaque.
  platform::Shade* ReplayPlaque = nullptr;
  platform::Shape* ReplayFrame = nullptr;
  platform::Label* ReplayLabel = nullptr;
  platform::Shade* BannerPlaque = nullptr;
  platform::Shape* BannerFrame = nullptr;
  std::array<platform::Label*, 3> BannerLabels{};
  platform::Label* NetLabel = nullptr;

  // game::Host
  platform::PictureRef LoadPictureFile(const std::string& path) override;
  float RandomUnit() override;
  void LoadSpriteSet(game::SpriteSet& set, const std::string& baseName, game::Int16 count) override;
  void ClearPlayfield() override;
  void BlitPicture(const platform::PictureRef& picture, float x, float y, platform::RasterOp op) override;
  void DrawActor(const game::Actor& actor) override;
  void SetCaption(game::HudLabel label, const std::string& caption) override;
  game::Int32 TimerInterval() override;
  void SetWinPicture(platform::PictureRef picture) override;
  void ShowWinForm() override;

 private:
  void AddMenu();
  void AddHud();
  void AddOverlays();
  void ShowBackground(const std::string& name);
  void SwitchMusic(const std::string& name);
  void ShowMenuControls();
  std::array<platform::Widget*, 5> PauseWidgets() const;
  std::array<platform::Widget*, 3> ReplayWidgets() const;
  enum class NoteCorner { TopRight, BottomLeft };
  void ShowNote(const std::vector<std::string>& lines, NoteCorner corner, std::int32_t milliseconds);
  void HideNote();
  void HideUnsavedNote();

  platform::Services& services_;
  platform::Form form_;
  game::Bool16 MusicEnabled = game::False16;  // the music plays: there is a device and a soundfont
  std::unique_ptr<WinForm> winForm_;
  std::vector<std::string> BannerShows_;
  std::unique_ptr<PadControls> pads_;
  std::optional<NoteCorner> noteCorner_, unsavedCorner_;  // where each note shows, while it does
};

}  // namespace ui
