#include "ui/GameForm.h"

#include "game/MatchState.h"
#include "game/MatchTick.h"
#include "game/PlayerControls.h"
#include "ui/Controls.h"
#include "ui/FormAbout.h"
#include "ui/GameIcon.h"
#include "ui/SpriteSets.h"
#include "ui/WinForm.h"

namespace ui {

using platform::Colour;
using platform::Label;
using platform::Shape;

namespace {

constexpr Colour kRingColour{128, 255, 128};
constexpr game::Int16 kEscape = 27;

}  // namespace

GameForm::GameForm(platform::Services& services) : services_(services), form_("GameForm", "Tamblix", 640, 480) {
  form_.Icon = GameIcon();

  // Hot spots of the four menu items: images without a picture, the background shows through.
  const int hotSpots[4][2] = {{150, 21}, {153, 102}, {156, 180}, {159, 267}};
  for (int i = 0; i < 4; ++i) {
    auto& image = Place<platform::ImageWidget>(form_, "ControlImage(" + std::to_string(i) + ")", hotSpots[i][0],
                                               hotSpots[i][1], 79, 79);
    image.Index = i;
    image.OnClick = [this](int index) { ControlImageClick(static_cast<game::Int16>(index)); };
    image.OnMouseMove = [this](int index) { ControlImageMouseMove(static_cast<game::Int16>(index)); };
    ControlImage[static_cast<std::size_t>(i)] = &image;
  }

  OnePlayerLabel = &AddLabel(form_, "OnePlayerLabel", 234, 63, 196, 37, "ОДИН ИГРОК", {255, 255, 255},
                             TimesFont(18, true, true), false);
  TwoPlayerLabel = &AddLabel(form_, "TwoPlayerLabel", 234, 135, 196, 37, "ДВА ИГРОКА", {64, 64, 64},
                             TimesFont(18, true, true), false);
  AboutLabel = &AddLabel(form_, "AboutLabel", 234, 216, 196, 37, "ОБ ИГРЕ", {0, 0, 255}, TimesFont(20.25, true, true),
                         false);
  ExitLabel = &AddLabel(form_, "ExitLabel", 246, 309, 196, 37, "ВЫХОД", {255, 255, 0}, TimesFont(24, true, true),
                        false);

  OnePlayerShape = &AddOutline(form_, "OnePlayerShape", Shape::Kind::Circle, 153, 24, 73, 76, 3, kRingColour);
  TwoPlayerShape = &AddOutline(form_, "TwoPlayerShape", Shape::Kind::Circle, 156, 102, 73, 76, 3, kRingColour);
  AboutShape = &AddOutline(form_, "AboutShape", Shape::Kind::Circle, 159, 180, 73, 76, 3, kRingColour);
  ExitShape = &AddOutline(form_, "ExitShape", Shape::Kind::Circle, 162, 267, 73, 76, 3, kRingColour);
  TwoPlayerShape->Visible = false;
  AboutShape->Visible = false;
  ExitShape->Visible = false;

  PlayerOneLiveLabel = &AddLabel(form_, "PlayerOneLiveLabel", 39, 12, 16, 36, "0", {255, 255, 128},
                                 TimesFont(24, true, false), true);
  PlayerTwoLiveLabel = &AddLabel(form_, "PlayerTwoLiveLabel", 531, 12, 16, 36, "0", {128, 255, 128},
                                 TimesFont(24, true, false), true);
  TimerLabel = &AddLabel(form_, "TimerLabel", 285, 27, 16, 36, "0", {255, 0, 0}, TimesFont(24, true, false), true);
  PlayerOneLiveLabel->Visible = false;
  PlayerTwoLiveLabel->Visible = false;
  TimerLabel->Visible = false;

  GetSizeImage = &Place<platform::ImageWidget>(form_, "GetSizeImage", 27, 30, 25, 22);
  GetSizeImage->AutoSize = true;
  GetSizeImage->Visible = false;

  form_.Timer1.Interval = 10;
  form_.Timer1.Enabled = true;
  form_.Timer1.OnTimer = [this] { Timer(); };
  form_.OnLoad = [this] { Load(); };
  form_.OnKeyDown = [this](std::int16_t code, int shift) { KeyDown(code, shift); };
  form_.OnKeyUp = [this](std::int16_t code, int shift) { KeyUp(code, shift); };

  game::SetHost(this);
}

GameForm::~GameForm() { game::SetHost(nullptr); }

void GameForm::Load() {
  game::InitGame();
  if (services_.Music().CanPlayMusic()) {
    game::MusicEnabled = game::True16;
    services_.Music().SetMusicFile(game::DataFolder + "Menu.mid");
    services_.Music().PlayMusic();
  }
  form_.SetBackground(LoadPictureFile(game::DataFolder + "menu.jpg"));
}

void GameForm::SwitchMusic(const std::string& name) {
  if (!game::IsTrue(game::MusicEnabled)) return;
  services_.Music().SetMusicFile(game::DataFolder + name);
  services_.Music().PlayMusic();
}

void GameForm::ControlImageClick(game::Int16 index) {
  switch (index) {
    case 0:
    case 1:
      for (Shape* ring : {OnePlayerShape, TwoPlayerShape, AboutShape, ExitShape}) ring->Visible = false;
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
    case 3:
      services_.EndProgram();
      break;
    default:
      break;
  }
}

void GameForm::ControlImageMouseMove(game::Int16 index) {
  Shape* const rings[4] = {OnePlayerShape, TwoPlayerShape, AboutShape, ExitShape};
  for (Shape* ring : rings) ring->Visible = false;
  if (index >= 0 && index < 4) rings[index]->Visible = true;
}

void GameForm::ShowMenuScreen() {
  OnePlayerShape->Visible = true;
  for (Shape* ring : {TwoPlayerShape, AboutShape, ExitShape}) ring->Visible = false;
  for (Label* caption : {OnePlayerLabel, TwoPlayerLabel, AboutLabel, ExitLabel}) caption->Visible = true;
  for (auto* image : ControlImage) image->Visible = true;
  for (Label* hud : {PlayerOneLiveLabel, PlayerTwoLiveLabel, TimerLabel}) hud->Visible = false;
  form_.SetBackground(LoadPictureFile(game::DataFolder + "Menu.jpg"));
  SwitchMusic("Menu.mid");
  game::InMatch = 0;
  game::GameMode = 0;
}

void GameForm::KeyDown(game::Int16 keyCode, int /*shift*/) {
  if (keyCode == kEscape) {
    ShowMenuScreen();
    return;
  }
  game::PlayerKey(keyCode, game::KeyPressed);
}

void GameForm::KeyUp(game::Int16 keyCode, int /*shift*/) { game::PlayerKey(keyCode, game::KeyReleased); }

void GameForm::Timer() { game::MatchTick(); }

platform::PictureRef GameForm::LoadPictureFile(const std::string& path) { return platform::LoadPictureFile(path); }

float GameForm::RandomUnit() { return services_.RandomUnit(); }

void GameForm::LoadSpriteSet(game::SpriteSet& set, const std::string& baseName, game::Int16 count) {
  ui::LoadSpriteSet(set, baseName, count, [](const std::string& path) { return platform::LoadPictureFile(path); },
                    *GetSizeImage);
}

void GameForm::ClearPlayfield() { form_.Layer().Clear(); }

void GameForm::BlitPicture(const platform::PictureRef& picture, float x, float y, platform::RasterOp op) {
  form_.Layer().Blit(picture, x, y, op);
}

void GameForm::DrawActor(const game::Actor& actor) { ui::DrawActor(actor, form_.Layer()); }

void GameForm::SetCaption(game::HudLabel label, const std::string& caption) {
  switch (label) {
    case game::HudLabel::PlayerOneLive:
      PlayerOneLiveLabel->SetCaption(caption);
      break;
    case game::HudLabel::PlayerTwoLive:
      PlayerTwoLiveLabel->SetCaption(caption);
      break;
    case game::HudLabel::Timer:
      TimerLabel->SetCaption(caption);
      break;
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
