// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/OnlineGame.h"

#include <chrono>
#include <optional>

#include "game/MatchState.h"
#include "game/PlayerControls.h"
#include "net/OnlineReplay.h"
#include "net/Session.h"
#include "platform/Failure.h"
#include "platform/Udp.h"
#include "platform/VirtualKeys.h"
#include "ui/GameForm.h"
#include "ui/Language.h"
#include "ui/WinForm.h"

namespace app {

namespace {

// How many random values the host draws for the session: one goes to each rally.
constexpr std::size_t kSessionRandoms = 4000;
// The banner while the other side lags: once a tick has waited this long.
constexpr std::int64_t kStallBannerMicros = 200'000;
// How long the winner of a match stays on the banner, in confirmed ticks.
constexpr std::uint32_t kWinnerTicks = 300;

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

enum class Winner { None, Left, Right, Neither };

}  // namespace

// The session, its socket, and the match as the session drives it: the game's own handlers run
// every tick, its random values are the host's, and its winner dialog is only heard of (its OK
// runs at once, on both sides alike), to be shown once the tick is confirmed.
struct OnlineGame::Side : net::Match, game::Host {
  ui::GameForm& Game;
  OnlineChoice Choice;
  std::unique_ptr<platform::UdpSocket> Socket;
  std::unique_ptr<net::SocketLink> Link;
  std::unique_ptr<net::Session> Session;
  std::vector<float> Randoms;
  std::uint32_t Next = 0;
  struct Held {
    net::TickKeys Left, Right;
    Winner Won = Winner::None;
    net::MatchHold Before;  // the pause before the tick
    bool Ticked = true;     // the game's tick ran (the match was not paused)
  };
  net::MatchHold Hold;
  std::array<Held, net::Session::Ring> HeldTicks{};
  std::uint32_t Running = 0;  // the tick running now
  net::ReplayWriter Replay;
  bool Begun = false;
  std::array<bool, 3> Pressed{};  // this side's player's actions held
  std::int64_t StalledSince = -1;
  Winner LastWinner = Winner::None;
  std::uint32_t WinnerUntil = 0;
  std::string WhereToJoin;       // the host's banner line
  bool WinnerWaits = false;      // the winner dialog waits for both OKs (a window's host says so)
  Winner ToShow = Winner::None;  // a confirmed winner whose dialog is to open
  bool PressedOk = false;        // this side said OK, the other has not yet

  explicit Side(ui::GameForm& game) : Game(game) {}

  // net::Match
  void Begin(const net::MatchStart& start) override {
    Randoms = start.Randoms;
    game::RestoreMatch(start.State.Match);
    Game.Window().Timer1.Interval = start.State.TimerInterval;
    Next = start.State.RandomNext;
    WinnerWaits = start.WinnerWaits;
    Game.ControlImageClick(1);  // both sides open the two-player match, as the menu's item does
    Replay.Begin(Randoms);
    Begun = true;
  }
  void Save(net::MatchState& into) override {
    game::SaveMatch(into.Match);
    into.TimerInterval = Game.Window().Timer1.Interval;
    into.RandomNext = Next;
  }
  void Restore(const net::MatchState& from, std::uint32_t tick) override {
    game::RestoreMatch(from.Match);
    Game.Window().Timer1.Interval = from.TimerInterval;
    Next = from.RandomNext;
    Hold = HeldTicks[tick % HeldTicks.size()].Before;
  }
  void Tick(std::uint32_t tick, const net::TickKeys& left, const net::TickKeys& right) override {
    Held& held = HeldTicks[tick % HeldTicks.size()];
    held = {left, right, Winner::None, Hold, true};
    held.Ticked = net::TakeHoldEvents(Hold, left, right);
    Running = tick;
    for (const auto& [keys, isLeft] : {std::pair{&left, true}, std::pair{&right, false}}) {
      for (std::size_t i = 0; i < keys->Count; ++i) {
        if (net::KeyEventAction(keys->Events[i]) == 3) continue;  // the pause and the OKs
        const std::int16_t code = net::PlayerKeyCode(keys->Events[i], isLeft);
        if (net::KeyEventPhase(keys->Events[i]) == game::KeyPressed) {
          Game.KeyDown(code, 0);
        } else {
          Game.KeyUp(code, 0);
        }
      }
    }
    if (held.Ticked) Game.Timer();  // a paused match runs no tick of the game
  }
  void Confirm(std::uint32_t tick) override {
    const Held& held = HeldTicks[tick % HeldTicks.size()];
    Replay.Add(held.Left, held.Right, held.Ticked);
    if (held.Won != Winner::None && WinnerWaits) {
      ToShow = held.Won;
    } else if (held.Won != Winner::None) {
      LastWinner = held.Won;
      WinnerUntil = tick + kWinnerTicks;
    }
  }

  // game::Host: the game window's, but for the random values and the winner dialog.
  platform::PictureRef LoadPictureFile(const std::string& path) override { return Game.LoadPictureFile(path); }
  float RandomUnit() override {
    if (Next >= Randoms.size()) {
      platform::Fail(platform::FailureKind::Random, "the online match",
                     "all " + std::to_string(Randoms.size()) + " random values of the session were drawn");
    }
    return Randoms[Next++];
  }
  void LoadSpriteSet(game::SpriteSet& set, const std::string& baseName, game::Int16 count) override {
    Game.LoadSpriteSet(set, baseName, count);
  }
  void ClearPlayfield() override { Game.ClearPlayfield(); }
  void BlitPicture(const platform::PictureRef& picture, float x, float y, platform::RasterOp op) override {
    Game.BlitPicture(picture, x, y, op);
  }
  void DrawActor(const game::Actor& actor) override { Game.DrawActor(actor); }
  void SetCaption(game::HudLabel label, const std::string& caption) override { Game.SetCaption(label, caption); }
  game::Int32 TimerInterval() override { return Game.TimerInterval(); }
  void SetWinPicture(platform::PictureRef picture) override { Game.SetWinPicture(std::move(picture)); }
  void ShowWinForm() override {
    const bool leftOut = game::LeftPlayer.Lives <= 0, rightOut = game::RightPlayer.Lives <= 0;
    HeldTicks[Running % HeldTicks.size()].Won =
        leftOut && rightOut ? Winner::Neither : (rightOut ? Winner::Left : Winner::Right);
    game::StartNextMatch(Game.Window().Timer1.Interval);  // the dialog's OK
    if (WinnerWaits) net::HoldForWinner(Hold);            // the next tick waits for both OKs
  }

  // P, Pause (a pad's Start), a click on the pause's veil: pauses both sides, or resumes them.
  void PauseKey() {
    if (Session->CurrentPhase() == net::Phase::Playing) Session->Key(net::PauseEvent);
  }

  // This side's player's key, from either key set or a pad; repeats are dropped.
  void Key(std::int16_t code, bool down) {
    const std::optional<std::uint8_t> event = net::OnlineKeyEvent(code, down);
    if (!event || Session->CurrentPhase() != net::Phase::Playing) return;
    bool& held = Pressed[static_cast<std::size_t>(net::KeyEventAction(*event))];
    if (held == down) return;
    if (Session->Key(*event)) held = down;
  }
};

OnlineGame::OnlineGame(ui::GameForm& game, ReplayRecorder* recorder, std::function<void(const RecordedMatch&)> keep)
    : game_(game), recorder_(recorder), keep_(std::move(keep)) {}

OnlineGame::~OnlineGame() = default;

bool OnlineGame::Active() const { return side_ != nullptr; }

void OnlineGame::Start(const OnlineChoice& choice) {
  if (side_) return;
  auto side = std::make_unique<Side>(game_);
  side->Choice = choice;
  try {
    side->Socket = choice.Host ? platform::ListenUdp(choice.Port) : platform::ConnectUdp(choice.Address, choice.Port);
  } catch (const platform::Failure& failure) {
    platform::Warn(failure.Subject(), failure.Reason());
    game_.ShowMenuNote({ui::Translated("Игра по сети не началась:"), failure.Subject() + ": " + failure.Reason()});
    return;
  }
  side->Link = std::make_unique<net::SocketLink>(*side->Socket);

  // The window as it was, to come back to; then the window as it opened, which both sides'
  // replays start from.
  platform::Form& window = game_.Window();
  game::SaveMatch(saved_.Match);
  saved_.Interval = window.Timer1.Interval;
  saved_.Hud = {game_.PlayerOneLiveLabel->Caption(), game_.PlayerTwoLiveLabel->Caption(), game_.TimerLabel->Caption()};
  saved_.OnTimer = window.Timer1.OnTimer;
  saved_.Idle = window.Timer1.Idle;
  saved_.OnKeyDown = window.OnKeyDown;
  saved_.OnKeyUp = window.OnKeyUp;
  saved_.OnDeactivate = window.OnDeactivate;
  if (recorder_ != nullptr) recorder_->Pause(true);
  game_.Restart();
  game::SetHost(side.get());

  net::SessionOptions options;
  options.Version = TAMBLIX_VERSION;
  if (choice.Host) {
    net::MatchStart start;
    side->Save(start.State);
    start.State.RandomNext = 0;
    start.WinnerWaits = true;
    start.Randoms.reserve(kSessionRandoms);
    for (std::size_t i = 0; i < kSessionRandoms; ++i) start.Randoms.push_back(game_.Services().RandomUnit());
    side->Session =
        std::make_unique<net::Session>(*side, *side->Link, options, std::move(start), platform::SystemRandom64());
  } else {
    side->Session = std::make_unique<net::Session>(*side, *side->Link, options, platform::SystemRandom64());
  }
  if (choice.Host) {
    // The address to give the other player: this machine's first, with the port.
    const std::string port = std::to_string(side->Socket->LocalPort());
    const std::vector<std::string> addresses = platform::LocalAddresses();
    side->WhereToJoin = addresses.empty()
                            ? ui::Translated("Второй игрок подключается к этой машине, порт UDP ") + port
                            : ui::Translated("Адрес для второго игрока: ") + addresses.front() + ":" + port;
  }
  side_ = std::move(side);

  // Until it ends, the session has the timer (never idle), the players' keys and Escape; the
  // menu's hot spots take no click, and M still switches the music.
  for (auto* image : game_.ControlImage) image->Visible = false;
  for (platform::Shape* ring : game_.MenuRings()) ring->Visible = false;
  window.Timer1.OnTimer = [this] { Pump(); };
  window.Timer1.Idle = nullptr;
  window.Timer1.Enabled = true;
  window.OnKeyDown = [this](std::int16_t code, int shift) {
    if (code == platform::VirtualKey::Escape) {
      side_->Session->Leave(NowMicros());
      return End(true);
    }
    if (code == platform::VirtualKey::M && saved_.OnKeyDown) return saved_.OnKeyDown(code, shift);
    if (code == platform::VirtualKey::P || code == platform::VirtualKey::Pause) return side_->PauseKey();
    side_->Key(code, true);
  };
  window.OnKeyUp = [this](std::int16_t code, int shift) {
    if (code == platform::VirtualKey::M && saved_.OnKeyUp) return saved_.OnKeyUp(code, shift);
    side_->Key(code, false);
  };
  // The window losing the keyboard pauses a match going on, as it does a local one.
  window.OnDeactivate = [this] {
    if (!side_->Hold.Frozen()) side_->PauseKey();
  };
  saved_.PauseClick = game_.PauseShade->OnClick;
  game_.PauseShade->OnClick = [this](int) { side_->PauseKey(); };
  Show(NowMicros());
}

void OnlineGame::PumpSession() {
  Side& side = *side_;
  net::Session& session = *side.Session;
  const std::int64_t now = NowMicros();
  std::array<std::uint8_t, net::MaxPacketBytes + 1> buffer{};
  while (const std::optional<std::size_t> size = side.Socket->Receive(buffer.data(), buffer.size())) {
    const net::Phase before = session.CurrentPhase();
    session.Receive(buffer.data(), *size, now);
    // The host's one guest is the one whose greeting it took.
    if (side.Choice.Host && before == net::Phase::Waiting && session.CurrentPhase() != net::Phase::Waiting) {
      side.Socket->KeepLastSender();
    }
  }
  session.Poll(now);
  // A side behind the other catches up by a second tick in a timer event, never more.
  if (session.CurrentPhase() == net::Phase::Playing && session.NextWake() <= now) session.Poll(now);
  if (session.CurrentPhase() != net::Phase::Over) Show(now);
}

void OnlineGame::Pump() {
  PumpSession();
  if (side_->Session->CurrentPhase() != net::Phase::Over && side_->ToShow != Winner::None) ShowWinner();
  if (side_->Session->CurrentPhase() == net::Phase::Over) End(true);
}

// The winner dialog, over the match that waits for both OKs; the session goes on meanwhile, by
// the dialog's own timer. Its OK says so to the other side, which may not have pressed its own.
void OnlineGame::ShowWinner() {
  Side& side = *side_;
  const char* picture =
      side.ToShow == Winner::Left ? "Ewin.jpg" : (side.ToShow == Winner::Right ? "Gwin.jpg" : "Nwin.jpg");
  side.ToShow = Winner::None;
  ui::WinForm dialog(game_.Window().Timer1);
  dialog.WinImage->SetPicture(game_.LoadPictureFile(game::DataFolder + picture));
  platform::Form& form = dialog.Window();
  dialog.WinButtonOK->OnClick = [&side, &form] {
    side.Session->Key(net::ReadyEvent);
    side.PressedOk = true;
    form.Close();
  };
  form.Timer1.Interval = game_.Window().Timer1.Interval;
  form.Timer1.OnTimer = [this, &form] {
    PumpSession();
    if (side_->Session->CurrentPhase() == net::Phase::Over) form.Close();
  };
  game_.Services().ShowModal(form, game_.Window());
}

void OnlineGame::Show(std::int64_t now) {
  Side& side = *side_;
  const net::Session& session = *side.Session;
  using ui::Translated;
  switch (session.CurrentPhase()) {
    case net::Phase::Waiting:
    case net::Phase::Starting:
      if (side.Choice.Host) {
        game_.ShowBanner({Translated("ОЖИДАНИЕ ВТОРОГО ИГРОКА"), side.WhereToJoin, Translated("Esc — отмена")});
      } else {
        game_.ShowBanner({Translated("ПОДКЛЮЧЕНИЕ"),
                          Translated("Игра ищет второго игрока по адресу ") + side.Socket->Peer() + ".",
                          Translated("Esc — отмена")});
      }
      return;
    default: break;
  }
  const bool stalled = session.Stalled();
  if (!stalled) side.StalledSince = -1;
  if (stalled && side.StalledSince < 0) side.StalledSince = now;
  if (side.Hold.Frozen()) {
    const bool mine = side.Hold.PausedBy == (side.Choice.Host ? 1 : 2);
    game_.ShowPausePlaque(mine ? Translated("P или щелчок — продолжить")
                               : Translated("Пауза второго игрока. P — дальше"));
  } else if (game_.Paused()) {
    game_.HidePausePlaque();
  }
  if (!side.Hold.Won) side.PressedOk = false;
  if (session.PeerSilent(now) || (stalled && now - side.StalledSince > kStallBannerMicros)) {
    game_.ShowBanner({Translated("ОЖИДАНИЕ ВТОРОГО ИГРОКА"), Translated("Его ходы не приходят."),
                      Translated("Esc — выйти из игры")});
  } else if (side.PressedOk) {
    game_.ShowBanner(
        {Translated("ВЫ НАЖАЛИ OK"), Translated("Следующий матч начнётся, когда OK нажмёт второй игрок.")});
  } else if (side.LastWinner != Winner::None && session.Confirmed() < side.WinnerUntil) {
    const bool host = side.Choice.Host;
    const Winner mine = host ? Winner::Left : Winner::Right;
    game_.ShowBanner({side.LastWinner == Winner::Neither
                          ? Translated("НИЧЬЯ")
                          : (side.LastWinner == mine ? Translated("ВЫ ПОБЕДИЛИ") : Translated("ВЫ ПРОИГРАЛИ")),
                      Translated("Начался следующий матч.")});
  } else {
    game_.HideBanner();
  }
  if (const int trip = session.RoundTripMs(); trip >= 0) {
    game_.SetNetCaption(std::to_string(trip) + Translated(" мс"));
  }
}

void OnlineGame::End(bool backToMenu) {
  std::unique_ptr<Side> side = std::move(side_);
  const net::Session& session = *side->Session;
  using ui::Translated;
  std::vector<std::string> lines;
  switch (session.Result()) {
    case net::Outcome::PeerLeft: lines = {Translated("Второй игрок вышел из игры.")}; break;
    case net::Outcome::TimedOut:
      lines = {session.Confirmed() > 0 || side->Choice.Host ? Translated("Второй игрок не отвечал 5 секунд.")
                                                            : Translated("По этому адресу никто не ответил.")};
      break;
    case net::Outcome::Desync: lines = {Translated("Матчи на двух машинах разошлись.")}; break;
    case net::Outcome::Refused: lines = {Translated("Игра по сети отклонена:"), session.Message()}; break;
    default: break;
  }
  if (session.Result() != net::Outcome::Left) platform::Warn("the online match", session.Message());

  // The replay of what was confirmed, also of a match cut short.
  if (side->Begun && session.Confirmed() > 0 && keep_) {
    RecordedMatch match;
    match.Script = side->Replay.Script();
    match.GameMode = 1;
    match.Ticks = side->Replay.Ticks();
    // The score at the last confirmed tick is not kept apart: the replay's name takes the one on
    // the screen, which is at most a few ticks later.
    match.LeftLives = game::LeftPlayer.Lives;
    match.RightLives = game::RightPlayer.Lives;
    keep_(match);
    if (!lines.empty()) lines.push_back(Translated("Матч сохранён как повтор."));
  }

  game::SetHost(&game_);
  if (!backToMenu) return;
  // The window as it was before.
  platform::Form& window = game_.Window();
  window.Timer1.OnTimer = saved_.OnTimer;
  window.Timer1.Idle = saved_.Idle;
  window.OnKeyDown = saved_.OnKeyDown;
  window.OnKeyUp = saved_.OnKeyUp;
  window.OnDeactivate = saved_.OnDeactivate;
  game_.PauseShade->OnClick = saved_.PauseClick;
  game_.HidePausePlaque();
  game_.HideBanner();
  game_.SetNetCaption("");
  game_.ShowMenuScreen();
  game::RestoreMatch(saved_.Match);
  window.Timer1.Interval = saved_.Interval;
  game_.PlayerOneLiveLabel->SetCaption(saved_.Hud[0]);
  game_.PlayerTwoLiveLabel->SetCaption(saved_.Hud[1]);
  game_.TimerLabel->SetCaption(saved_.Hud[2]);
  if (recorder_ != nullptr) recorder_->Pause(false);
  game_.ShowMenuNote(lines);
}

void OnlineGame::Finish() {
  if (!side_) return;
  side_->Session->Leave(NowMicros());
  End(false);
}

}  // namespace app
