// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/GameForm.h"

#include <algorithm>
#include <initializer_list>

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

namespace {

constexpr std::int32_t kMusicNoteMs = 1500, kSettingsNoteMs = 8000, kMatchNoteMs = 4000;

// A label sized to its caption, centred on x.
void CentreCaption(Label& label, const std::string& caption, int x) {
  label.SetCaption(caption);
  label.Left = x - label.Width / 2;
}

// A veil of the colour at the opacity over the box, hidden until it shows.
platform::Shade* AddShade(platform::Form& form, const std::string& name, const layout::Box& box, layout::Rgb colour,
                          std::uint8_t opacity) {
  auto& veil = Place<platform::Shade>(form, name, box);
  veil.ShadeColour = ColourOf(colour);
  veil.Opacity = opacity;
  veil.Visible = false;
  return &veil;
}

// A plaque of the notes' kind and its lines, named for `name` ("NotePlaque", "NoteLabel(0)"), the
// first line in `firstColour`; hidden until laid out for what they say.
template <std::size_t N>
void AddPlaque(platform::Form& form, const std::string& name, platform::Shade*& plaque, Shape*& frame,
               std::array<Label*, N>& labels, layout::Rgb firstColour, const layout::Font& font) {
  plaque = AddShade(form, name + "Plaque", {}, layout::PlaqueBlue, layout::NotePlaqueOpacity);
  frame = &AddOutline(form, name + "Frame", Shape::Kind::Rectangle, {}, layout::NoteFrameBorder, layout::PlaqueGold);
  frame->Visible = false;
  for (std::size_t i = 0; i < N; ++i) {
    labels[i] = &AddLabel(form, name + "Label(" + std::to_string(i) + ")", {}, "",
                          i == 0 ? firstColour : layout::NoteColour, font, true);
    labels[i]->Visible = false;
  }
}

template <std::size_t N>
void HidePlaque(platform::Shade& plaque, Shape& frame, const std::array<Label*, N>& labels) {
  plaque.Visible = false;
  frame.Visible = false;
  for (Label* label : labels) label->Visible = false;
}

// A note's lines: its caption, then the first of `problems`, the last line saying there are more
// when they do not all fit in the `room` lines.
std::vector<std::string> NoteLines(const std::string& caption, const std::vector<std::string>& problems,
                                   std::size_t room) {
  std::vector<std::string> lines{caption};
  for (std::size_t i = 0; i < problems.size() && i + 1 < room; ++i) {
    if (i + 2 == room && problems.size() + 1 > room) {
      lines.push_back(Translated("и ещё несколько"));
      break;
    }
    lines.push_back(problems[i]);
  }
  return lines;
}

}  // namespace

GameForm::GameForm(platform::Services& services) : services_(services), form_("GameForm", "Tamblix", 640, 480) {
  form_.Icon = GameIcon();

  AddMenu();
  AddHud();
  AddOverlays();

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

// The four menu items, each a hot spot (an image without a picture: the background shows
// through), a caption beside it and a hover ring inside it, placed by the layout table.
void GameForm::AddMenu() {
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
}

// The heads-up numbers of a match, hidden on the menu, and the picture that measures sprites.
void GameForm::AddHud() {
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
}

// What shows over the screens: the pause, the notes, a replay's caption, online play's banner.
void GameForm::AddOverlays() {
  // The pause over the whole window: the match dimmed, and its caption on a plaque in the middle.
  PauseShade = AddShade(form_, "PauseShade", {0, 0, 640, 480}, {0, 0, 0}, layout::PauseVeilOpacity);
  PauseShade->OnClick = [this](int) { Resume(); };
  PausePlaque = AddShade(form_, "PausePlaque", layout::PausePlaque, layout::PlaqueBlue, layout::PausePlaqueOpacity);
  PauseFrame = &AddOutline(form_, "PauseFrame", Shape::Kind::Rectangle, layout::PausePlaque, layout::PauseFrameBorder,
                           layout::PlaqueGold);
  PauseLabel = &AddLabel(form_, "PauseLabel", {0, layout::PauseCaptionTop, 0, 0}, "", layout::PauseCaptionColour,
                         layout::PauseCaptionFont, true);
  PauseHintLabel = &AddLabel(form_, "PauseHintLabel", {0, layout::PauseHintTop, 0, 0}, "", layout::PauseHintColour,
                             layout::PauseHintFont, true);
  // Their captions are measured at the first pause, not at start-up.
  for (platform::Widget* widget : PauseWidgets()) widget->Visible = false;

  // The note, and the note that a setting was not kept beside it, laid out afresh for each one.
  AddPlaque(form_, "Note", NotePlaque, NoteFrame, NoteLabels, layout::NoteColour, layout::MusicNoteFont);
  form_.NoteTimer.OnTimer = [this] { HideNote(); };
  AddPlaque(form_, "UnsavedNote", UnsavedNotePlaque, UnsavedNoteFrame, UnsavedNoteLabels, layout::NoteColour,
            layout::ProblemsNoteFont);
  form_.SecondNoteTimer.OnTimer = [this] { HideUnsavedNote(); };

  // A replay's caption on a plaque of its own, in the top left-hand corner. Sized to its caption
  // when a replay gives it one: nothing is measured at start-up.
  ReplayPlaque = AddShade(form_, "ReplayPlaque", {}, layout::PlaqueBlue, layout::NotePlaqueOpacity);
  ReplayFrame =
      &AddOutline(form_, "ReplayFrame", Shape::Kind::Rectangle, {}, layout::NoteFrameBorder, layout::PlaqueGold);
  ReplayFrame->Visible = false;
  ReplayLabel = &AddLabel(form_, "ReplayLabel", {}, "", layout::ReplayCaptionColour, layout::ReplayCaptionFont, false);
  ReplayLabel->Visible = false;

  // Online play's banner and round trip, laid out when they first show.
  AddPlaque(form_, "Banner", BannerPlaque, BannerFrame, BannerLabels, layout::PauseCaptionColour,
            layout::MusicNoteFont);
  NetLabel = &AddLabel(form_, "NetLabel", {}, "", layout::NetCaptionColour, layout::NetCaptionFont, false);
  NetLabel->Visible = false;
}

GameForm::~GameForm() { game::SetHost(nullptr); }

void GameForm::Load() {
  game::InitGame();
  if (services_.Music().CanPlayMusic()) {
    MusicEnabled = game::True16;
    services_.Music().SetMusicFile(game::DataFolder + "Menu.mid");
    services_.Music().PlayMusic();
  }
  ShowBackground("menu.jpg");
}

// The picture shown until now is let go before the next is decoded, so that the two are never held at
// once: nothing is drawn in between, and a screen's background is the largest thing the game holds.
void GameForm::ShowBackground(const std::string& name) {
  form_.SetBackground(nullptr);
  form_.SetBackground(LoadPictureFile(game::DataFolder + name));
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
      HideNote();
      HideUnsavedNote();
      ShowBackground("Fback.jpg");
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
  Resume();
  HideNote();
  HideUnsavedNote();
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
  ShowBackground("Menu.jpg");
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

void GameForm::Pause() {
  if (Paused() || game::InMatch == 0) return;
  form_.Timer1.Enabled = false;  // no tick runs, so a replay holds none
  if (PauseLabel->Caption().empty()) {
    const int middle = layout::PausePlaque.Left + layout::PausePlaque.Width / 2;
    CentreCaption(*PauseLabel, Translated("ПАУЗА"), middle);
    CentreCaption(*PauseHintLabel, Translated("P или щелчок — продолжить"), middle);
  }
  for (platform::Widget* widget : PauseWidgets()) widget->Visible = true;
}

void GameForm::Resume() {
  if (!Paused()) return;
  for (platform::Widget* widget : PauseWidgets()) widget->Visible = false;
  form_.Timer1.Enabled = true;
}

bool GameForm::Paused() const { return PauseShade->Visible; }

void GameForm::ShowPausePlaque(const std::string& hint) {
  if (Paused() && PauseHintLabel->Caption() == hint) return;
  const int middle = layout::PausePlaque.Left + layout::PausePlaque.Width / 2;
  CentreCaption(*PauseLabel, Translated("ПАУЗА"), middle);
  CentreCaption(*PauseHintLabel, hint, middle);
  for (platform::Widget* widget : PauseWidgets()) widget->Visible = true;
}

void GameForm::HidePausePlaque() {
  for (platform::Widget* widget : PauseWidgets()) widget->Visible = false;
  PauseLabel->SetCaption("");  // Pause() lays its own captions out afresh
}

std::array<platform::Widget*, 5> GameForm::PauseWidgets() const {
  return {PauseShade, PausePlaque, PauseFrame, PauseLabel, PauseHintLabel};
}

void GameForm::ShowMusicNote(bool on) {
  ShowNote({Translated(on ? "МУЗЫКА ВКЛЮЧЕНА" : "МУЗЫКА ВЫКЛЮЧЕНА")}, NoteCorner::TopRight, kMusicNoteMs);
}

void GameForm::ShowSettingsProblems(const std::vector<std::string>& problems) {
  if (problems.empty() || !MenuShown()) return;
  ShowNote(NoteLines(Translated("Ошибки в файле настроек:"), problems, NoteLabels.size()), NoteCorner::BottomLeft,
           kSettingsNoteMs);
}

namespace {

// Lays `lines` out on a plaque that takes their size within `mostWidth`, placed by `place` from
// its width and height; the labels past the lines hide.
template <std::size_t N, typename Place>
void LayOutPlaque(platform::Shade& plaque, Shape& frame, const std::array<Label*, N>& labels,
                  const std::vector<std::string>& lines, const layout::Font& font, int mostWidth, Place place,
                  bool alignRight) {
  using namespace layout;
  mostWidth -= 2 * NotePadX;
  int width = 0, height = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    Label& label = *labels[i];
    label.Visible = i < lines.size();
    label.AutoSize = true;
    label.Font = TimesFont(font);
    label.SetCaption(label.Visible ? lines[i] : std::string());
    if (!label.Visible) continue;
    if (label.Width > mostWidth) {  // cut off at its box
      label.AutoSize = false;
      label.Width = mostWidth;
    }
    width = std::max(width, label.Width);
    height += label.Height;
  }
  width += 2 * NotePadX;
  height += 2 * NotePadY;
  const Box box = place(width, height);
  for (platform::Widget* widget : std::initializer_list<platform::Widget*>{&plaque, &frame}) {
    widget->Left = box.Left;
    widget->Top = box.Top;
    widget->Width = box.Width;
    widget->Height = box.Height;
    widget->Visible = true;
  }
  int top = box.Top + NotePadY;
  for (std::size_t i = 0; i < lines.size() && i < labels.size(); ++i) {
    Label& label = *labels[i];
    label.Left = alignRight ? box.Left + box.Width - NotePadX - label.Width : box.Left + NotePadX;
    label.Top = top;
    top += label.Height;
  }
}

}  // namespace

void GameForm::ShowNote(const std::vector<std::string>& lines, NoteCorner corner, std::int32_t milliseconds) {
  using namespace layout;
  const bool music = corner == NoteCorner::TopRight;
  if (!music && unsavedCorner_ == NoteCorner::BottomLeft) HideUnsavedNote();  // the newer note takes the corner
  LayOutPlaque(
      *NotePlaque, *NoteFrame, NoteLabels, lines, music ? MusicNoteFont : ProblemsNoteFont,
      form_.ClientWidth - 2 * ProblemsNoteLeft,
      [music](int width, int height) {
        return music ? Box{MusicNoteRight - width, MusicNoteTop, width, height}
                     : Box{ProblemsNoteLeft, ProblemsNoteBottom - height, width, height};
      },
      music);
  noteCorner_ = corner;
  form_.NoteTimer.Start(milliseconds);
}

// On the menu in the corner of its other notes, in the place of one showing there; in a match out
// of the way of play, under M's note.
void GameForm::ShowSettingsNotKept(const std::vector<std::string>& reasons) {
  using namespace layout;
  const bool menu = MenuShown();
  if (menu && noteCorner_ == NoteCorner::BottomLeft) HideNote();
  LayOutPlaque(
      *UnsavedNotePlaque, *UnsavedNoteFrame, UnsavedNoteLabels,
      NoteLines(Translated("Настройки не сохранены:"), reasons, UnsavedNoteLabels.size()), ProblemsNoteFont,
      menu ? form_.ClientWidth - 2 * ProblemsNoteLeft : MusicNoteRight - ProblemsNoteLeft,
      [menu](int width, int height) {
        return menu ? Box{ProblemsNoteLeft, ProblemsNoteBottom - height, width, height}
                    : Box{MusicNoteRight - width, UnsavedNoteTop, width, height};
      },
      false);
  unsavedCorner_ = menu ? NoteCorner::BottomLeft : NoteCorner::TopRight;
  form_.SecondNoteTimer.Start(menu ? kSettingsNoteMs : kMatchNoteMs);
}

void GameForm::ShowReplayCaption(const std::string& caption) {
  using namespace layout;
  ReplayLabel->AutoSize = true;
  ReplayLabel->SetCaption(caption);
  ReplayLabel->Left = ReplayCaptionLeft + NotePadX;
  ReplayLabel->Top = ReplayCaptionTop + NotePadY;
  const Box box{ReplayCaptionLeft, ReplayCaptionTop, ReplayLabel->Width + 2 * NotePadX,
                ReplayLabel->Height + 2 * NotePadY};
  for (platform::Widget* widget : std::initializer_list<platform::Widget*>{ReplayPlaque, ReplayFrame}) {
    widget->Left = box.Left;
    widget->Top = box.Top;
    widget->Width = box.Width;
    widget->Height = box.Height;
  }
  for (platform::Widget* widget : ReplayWidgets()) widget->Visible = true;
}

void GameForm::HideReplayCaption() {
  for (platform::Widget* widget : ReplayWidgets()) widget->Visible = false;
}

std::array<platform::Widget*, 3> GameForm::ReplayWidgets() const { return {ReplayPlaque, ReplayFrame, ReplayLabel}; }

void GameForm::ShowMenuNote(const std::vector<std::string>& lines) {
  if (!lines.empty() && MenuShown()) ShowNote(lines, NoteCorner::BottomLeft, kSettingsNoteMs);
}

void GameForm::ShowBanner(const std::vector<std::string>& lines) {
  if (BannerPlaque->Visible && BannerShows_ == lines) return;
  BannerShows_ = lines;
  const int middle = form_.ClientWidth / 2;
  LayOutPlaque(
      *BannerPlaque, *BannerFrame, BannerLabels, lines, layout::MusicNoteFont,
      form_.ClientWidth - 2 * layout::ProblemsNoteLeft,
      [middle](int width, int height) {
        return layout::Box{middle - width / 2, layout::BannerTop, width, height};
      },
      false);
  // Each line centred on the plaque.
  for (Label* label : BannerLabels) {
    if (label->Visible) label->Left = middle - label->Width / 2;
  }
}

void GameForm::HideBanner() {
  if (!BannerPlaque->Visible) return;
  BannerShows_.clear();
  HidePlaque(*BannerPlaque, *BannerFrame, BannerLabels);
}

void GameForm::SetNetCaption(const std::string& caption) {
  if (caption.empty()) {
    NetLabel->Visible = false;
    return;
  }
  if (NetLabel->Visible && NetLabel->Caption() == caption) return;
  NetLabel->AutoSize = true;
  NetLabel->SetCaption(caption);
  NetLabel->Left = layout::NetCaptionRight - NetLabel->Width;
  NetLabel->Top = layout::NetCaptionBottom - NetLabel->Height;
  NetLabel->Visible = true;
}

void GameForm::HideNote() {
  noteCorner_.reset();
  if (!NotePlaque->Visible) return;
  form_.NoteTimer.Stop();
  HidePlaque(*NotePlaque, *NoteFrame, NoteLabels);
}

void GameForm::HideUnsavedNote() {
  unsavedCorner_.reset();
  if (!UnsavedNotePlaque->Visible) return;
  form_.SecondNoteTimer.Stop();
  HidePlaque(*UnsavedNotePlaque, *UnsavedNoteFrame, UnsavedNoteLabels);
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
