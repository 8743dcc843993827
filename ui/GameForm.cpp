#include "ui/GameForm.h"

#include "game/MatchState.h"
#include "game/MatchTick.h"
#include "game/PlayerControls.h"
#include "platform/VirtualKeys.h"
#include "ui/Controls.h"
#include "ui/FormAbout.h"
#include "ui/GameIcon.h"
#include "ui/Language.h"
#include "ui/Layout.h"
#include "ui/PadControls.h"
#include "ui/SpriteSets.h"
#include "ui/WinForm.h"

namespace ui {

using platform::Label;
using platform::Shape;

namespace {}  // namespace

GameForm::GameForm(platform::Services& services) : services_(services), form_("GameForm", "Tamblix", 640, 480) {
  form_.Icon = GameIcon();

  // The four menu items, each a hot spot (an image without a picture: the background shows
  // through), a caption beside it and a hover ring inside it, placed by the layout table.
  const auto& items = layout::MenuItems;
  for (int i = 0; i < 4; ++i) {
    const layout::Box& spot = items[static_cast<std::size_t>(i)].HotSpot;
    auto& image = Place<platform::ImageWidget>(form_, "ControlImage(" + std::to_string(i) + ")", spot);
    image.Index = i;
    image.OnClick = [this](int index) { ControlImageClick(static_cast<game::Int16>(index)); };
    image.OnMouseMove = [this](int index) { ControlImageMouseMove(static_cast<game::Int16>(index)); };
    ControlImage[static_cast<std::size_t>(i)] = &image;
  }

  const auto caption = [&](const char* name, std::size_t item, const std::string& text) {
    return &AddLabel(form_, name, items[item].Caption, Translated(text), items[item].CaptionColour,
                     items[item].CaptionFont, false);
  };
  OnePlayerLabel = caption("OnePlayerLabel", 0, "ОДИН ИГРОК");
  TwoPlayerLabel = caption("TwoPlayerLabel", 1, "ДВА ИГРОКА");
  AboutLabel = caption("AboutLabel", 2, "ОБ ИГРЕ");
  ExitLabel = caption("ExitLabel", 3, "ВЫХОД");

  const auto ring = [&](const char* name, std::size_t item) {
    return &AddOutline(form_, name, Shape::Kind::Circle, items[item].Ring, layout::RingBorder, layout::RingColour);
  };
  OnePlayerShape = ring("OnePlayerShape", 0);
  TwoPlayerShape = ring("TwoPlayerShape", 1);
  AboutShape = ring("AboutShape", 2);
  ExitShape = ring("ExitShape", 3);
  TwoPlayerShape->Visible = false;
  AboutShape->Visible = false;
  ExitShape->Visible = false;

  const auto hud = [&](const char* name, const layout::HudNumber& number) {
    return &AddLabel(form_, name, number.Label, "0", number.Colour, layout::HudFont, true);
  };
  PlayerOneLiveLabel = hud("PlayerOneLiveLabel", layout::PlayerOneLive);
  PlayerTwoLiveLabel = hud("PlayerTwoLiveLabel", layout::PlayerTwoLive);
  TimerLabel = hud("TimerLabel", layout::Timer);
  PlayerOneLiveLabel->Visible = false;
  PlayerTwoLiveLabel->Visible = false;
  TimerLabel->Visible = false;

  GetSizeImage = &Place<platform::ImageWidget>(form_, "GetSizeImage", 27, 30, 25, 22);
  GetSizeImage->AutoSize = true;
  GetSizeImage->Visible = false;

  ReplayLabel = &AddLabel(form_, "ReplayLabel", layout::ReplayCaption, "", layout::ReplayCaptionColour,
                          layout::ReplayCaptionFont, true);
  ReplayLabel->Visible = false;

  form_.Timer1.Interval = game::TickInterval;
  form_.Timer1.Enabled = true;
  form_.Timer1.OnTimer = [this] { Timer(); };
  form_.Timer1.Idle = [] { return game::TickIsIdle(); };  // the window need not wake for such ticks
  form_.OnLoad = [this] { Load(); };
  form_.OnKeyDown = [this](std::int16_t code, int shift) { KeyDown(code, shift); };
  form_.OnKeyUp = [this](std::int16_t code, int shift) { KeyUp(code, shift); };
  pads_ = std::make_unique<PadControls>(*this);
  form_.OnPadEvent = [this](const platform::PadEvent& event) { pads_->PadInput(event); };

  game::SetHost(this);
}

GameForm::~GameForm() { game::SetHost(nullptr); }

void GameForm::Load() {
  game::InitGame();
  if (services_.Music().CanPlayMusic()) {
    MusicEnabled = game::True16;
    services_.Music().SetMusicFile(game::DataFolder + "Menu.mid");
    services_.Music().PlayMusic();
  }
  form_.SetBackground(LoadPictureFile(game::DataFolder + "menu.jpg"));
}

void GameForm::SwitchMusic(const std::string& name) {
  if (!game::IsTrue(MusicEnabled)) return;
  services_.Music().SetMusicFile(game::DataFolder + name);
  services_.Music().PlayMusic();
}

void GameForm::ControlImageClick(game::Int16 index) {
  switch (index) {
    case 0:
    case 1:
      for (Shape* ring : MenuRings()) ring->Visible = false;
      for (Label* caption : {OnePlayerLabel, TwoPlayerLabel, AboutLabel, ExitLabel}) caption->Visible = false;
      for (auto* image : ControlImage) image->Visible = false;
      for (Label* hud : {PlayerOneLiveLabel, PlayerTwoLiveLabel, TimerLabel}) hud->Visible = true;
      form_.SetBackground(LoadPictureFile(game::DataFolder + "Fback.jpg"));
      SwitchMusic("Game.mid");
      game::ResetMatch();
      game::InMatch = 1;
      game::GameMode = index;
      break;
    case 2: {
      FormAbout about;
      services_.ShowModal(about.Window(), form_);
      break;
    }
    case 3: services_.EndProgram(); break;
    default: break;
  }
}

void GameForm::ControlImageMouseMove(game::Int16 index) {
  const std::array<Shape*, 4> rings = MenuRings();
  for (Shape* ring : rings) ring->Visible = false;
  if (index >= 0 && index < 4) rings[index]->Visible = true;
}

void GameForm::ShowMenuControls() {
  for (Shape* ring : MenuRings()) ring->Visible = ring == OnePlayerShape;
  for (Label* caption : {OnePlayerLabel, TwoPlayerLabel, AboutLabel, ExitLabel}) caption->Visible = true;
  for (auto* image : ControlImage) image->Visible = true;
  for (Label* hud : {PlayerOneLiveLabel, PlayerTwoLiveLabel, TimerLabel}) hud->Visible = false;
}

void GameForm::Restart() {
  ShowMenuControls();
  for (Label* hud : {PlayerOneLiveLabel, PlayerTwoLiveLabel, TimerLabel}) hud->SetCaption("0");
  winForm_.reset();
  form_.Timer1.Interval = game::TickInterval;
  game::ClearGameState();
  Load();
}

void GameForm::ShowMenuScreen() {
  ShowMenuControls();
  form_.SetBackground(LoadPictureFile(game::DataFolder + "Menu.jpg"));
  SwitchMusic("Menu.mid");
  game::InMatch = 0;
  game::GameMode = 0;
}

void GameForm::KeyDown(game::Int16 keyCode, int /*shift*/) {
  if (keyCode == platform::VirtualKey::Escape) {
    ShowMenuScreen();
    return;
  }
  game::PlayerKey(keyCode, game::KeyPressed);
  // The arrows keep their meaning to the players on the menu too; up and down also move the ring.
  if (!MenuShown()) return;
  if (keyCode == platform::VirtualKey::Up) MoveMenuRing(-1);
  if (keyCode == platform::VirtualKey::Down) MoveMenuRing(+1);
  if (keyCode == platform::VirtualKey::Enter) ChooseMenuItem();
}

bool GameForm::MenuShown() const { return ControlImage[0]->Visible; }

void GameForm::MoveMenuRing(int step) {
  if (!MenuShown()) return;
  const std::array<Shape*, 4> rings = MenuRings();
  int current = 0;
  while (current < 4 && !rings[current]->Visible) ++current;
  if (current == 4) current = step > 0 ? -1 : 0;  // no ring: down goes to the first item, up to the last
  // Through the item's own event, as the pointer moving over it raises it: whoever watches the
  // window's events (the replays) sees the move.
  platform::ImageWidget& item = *ControlImage[static_cast<std::size_t>(((current + step) % 4 + 4) % 4)];
  if (item.OnMouseMove) item.OnMouseMove(item.Index);
}

void GameForm::ChooseMenuItem() {
  if (!MenuShown()) return;
  const std::array<Shape*, 4> rings = MenuRings();
  for (game::Int16 index = 0; index < 4; ++index) {
    if (!rings[index]->Visible) continue;
    platform::ImageWidget& item = *ControlImage[static_cast<std::size_t>(index)];  // as a click raises it
    if (item.OnClick) item.OnClick(item.Index);
    return;
  }
}

void GameForm::KeyUp(game::Int16 keyCode, int /*shift*/) { game::PlayerKey(keyCode, game::KeyReleased); }

void GameForm::Timer() { game::MatchTick(); }

platform::PictureRef GameForm::LoadPictureFile(const std::string& path) { return platform::LoadPictureFile(path); }

float GameForm::RandomUnit() { return services_.RandomUnit(); }

void GameForm::LoadSpriteSet(game::SpriteSet& set, const std::string& baseName, game::Int16 count) {
  ui::LoadSpriteSet(
      set, baseName, count, [](const std::string& path) { return platform::LoadPictureFile(path); }, *GetSizeImage);
}

void GameForm::ClearPlayfield() { form_.Layer().Clear(); }

void GameForm::BlitPicture(const platform::PictureRef& picture, float x, float y, platform::RasterOp op) {
  form_.Layer().Blit(picture, x, y, op);
}

void GameForm::DrawActor(const game::Actor& actor) { ui::DrawActor(actor, form_.Layer()); }

void GameForm::SetCaption(game::HudLabel label, const std::string& caption) {
  switch (label) {
    case game::HudLabel::PlayerOneLive: PlayerOneLiveLabel->SetCaption(caption); break;
    case game::HudLabel::PlayerTwoLive: PlayerTwoLiveLabel->SetCaption(caption); break;
    case game::HudLabel::Timer: TimerLabel->SetCaption(caption); break;
  }
}

game::Int32 GameForm::TimerInterval() { return form_.Timer1.Interval; }

void GameForm::SetWinPicture(platform::PictureRef picture) {
  // The dialog is made afresh the first time its picture is set after it last closed.
  if (!winForm_) winForm_ = std::make_unique<WinForm>(form_.Timer1);
  winForm_->WinImage->SetPicture(std::move(picture));
}

void GameForm::ShowWinForm() {
  if (!winForm_) winForm_ = std::make_unique<WinForm>(form_.Timer1);
  services_.ShowModal(winForm_->Window(), form_);
  winForm_.reset();
}

}  // namespace ui
