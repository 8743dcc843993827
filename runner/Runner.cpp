// SPDX-License-Identifier: GPL-2.0-or-later
#include "runner/Runner.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <type_traits>

#include "game/ComputerPlayer.h"
#include "game/MatchState.h"
#include "platform/Failure.h"
#include "platform/Screenshot.h"
#include "platform/VirtualKeys.h"
#include "runner/ShotFile.h"
#include "runner/Streams.h"

namespace runner {

namespace {

// The 24 bytes hold the longest 64-bit value, 20 characters with its sign. to_chars writes no
// terminating zero, so the end comes from its result pointer.
void AppendInt(std::string& out, std::int64_t v) {
  char text[24];
  const auto result = std::to_chars(text, text + sizeof text, v);
  out.append(text, result.ptr);
}

// A 32-bit float as %.9g, a zero of either sign as "0".
void AppendFloat(std::string& out, float v) {
  // Minus zero compares equal to zero, so this also catches it; to_chars would print it as "-0".
  if (v == 0.0f) {
    out += '0';
    return;
  }
  // Whole numbers below 10^9 print as %.9g prints them, and most speeds in a match are whole.
  if (std::fabs(v) < 1e9f && std::nearbyint(v) == v) {
    AppendInt(out, static_cast<std::int64_t>(v));
    return;
  }
  char text[48];
  // Nine significant digits tell any two different floats apart, so equal text means equal values:
  // 0.1f prints as 0.100000001.
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9);
  out.append(text, result.ptr);
}

// A 64-bit float as %.17g, a zero of either sign as "0".
void AppendDouble(std::string& out, double v) {
  if (v == 0.0) {
    out += '0';
    return;
  }
  char text[48];
  // A double needs 17 digits for the same guarantee: 0.1 prints as 0.10000000000000001. The
  // longest result, with sign, point and exponent, is 24 characters and fits the buffer.
  const auto result = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 17);
  out.append(text, result.ptr);
}

// Values joined by commas: floats as AppendFloat writes them, whole numbers in decimal.
template <class... Values>
void AppendJoined(std::string& out, Values... values) {
  bool first = true;
  // The parameter is taken by value so that decltype(v) is the plain type; for a reference the
  // trait below would be false and floats would be cut to integers. The fold runs left to right,
  // so (1.5f, 3) gives "1.5,3".
  const auto one = [&](auto v) {
    if (!first) out += ',';
    first = false;
    if constexpr (std::is_floating_point_v<decltype(v)>) {
      AppendFloat(out, v);
    } else {
      AppendInt(out, v);
    }
  };
  (one(values), ...);
}

void AppendPlayer(std::string& out, const game::Actor& a) {
  AppendJoined(out, a.X, a.Y, a.VX, a.VY, a.Landed, a.Touching, a.Lives, a.Frame, a.AnimDirection);
}

// The bomb's columns differ from a player's: Bounces and ActiveSet are written, while Landed,
// Touching and Lives are not.
void AppendBomb(std::string& out, const game::Actor& a) {
  AppendJoined(out, a.X, a.Y, a.VX, a.VY, a.Bounces, a.Frame, a.AnimDirection, a.ActiveSet);
}

// Returns the game's own variable by reference, so Set() changes the live state by assigning
// through it. Bomb leaves the switch and takes the final return.
game::Actor& ActorOf(ActorName name) {
  switch (name) {
    case ActorName::LeftPlayer: return game::LeftPlayer;
    case ActorName::RightPlayer: return game::RightPlayer;
    case ActorName::Bomb: break;
  }
  return game::Bomb;
}

// Gives null when no widget has the name, and also when the first one that has it is not an image;
// later widgets of that name are not looked at.
const platform::ImageWidget* FindImage(const platform::Form& form, const std::string& name) {
  for (const auto& widget : form.Widgets()) {
    if (widget->Name == name) return dynamic_cast<const platform::ImageWidget*>(widget.get());
  }
  return nullptr;
}

}  // namespace

// Data file, display and unexpected failures share status 1; the other kinds have one of their
// own.
int ExitStatusFor(platform::FailureKind kind) {
  switch (kind) {
    case platform::FailureKind::Script: return 2;
    case platform::FailureKind::Random: return 3;
    case platform::FailureKind::Overflow: return 4;
    case platform::FailureKind::Output: return 5;
    case platform::FailureKind::Network: return 6;
    case platform::FailureKind::DataFile:
    case platform::FailureKind::Display:
    case platform::FailureKind::Unexpected: break;
  }
  return 1;
}

// The game variables are cleared before the form is built, so the form starts from the zeroed
// state. The hooks below then turn game events into lines in buffer_, which Flush() sends out.
// They capture this, which stays valid because a Runner can be neither copied nor moved.
Runner::Runner(std::ostream& out) : out_(out) {
  game::ClearGameState();
  game_ = std::make_unique<ui::GameForm>(services_);

  // Values are used up in the order the script queued them. An empty queue is a failure and not a
  // default value, so a script has to state every random value its run draws.
  services_.RandomSource = [this] {
    if (randomQueue_.empty()) {
      platform::Fail(platform::FailureKind::Random, "RandomUnit",
                     "no random value is queued (add a 'random' line before this point)");
    }
    const float v = randomQueue_.front();
    randomQueue_.pop_front();
    return v;
  };
  // The line joins buffer_ while the handler is still running, so music started by a tick appears
  // before that tick's own "t=" line.
  services_.HeadlessMusicPlayer().OnPlay = [this](const std::string& path) {
    buffer_ += "music " + AfterDataFolder(path) + '\n';
  };
  // Set after the form is built, so a background chosen during its construction gives no line.
  game_->Window().OnBackgroundSet = [this](const platform::Picture& background) {
    buffer_ += "background " + AfterDataFolder(background.Path) + '\n';
  };
  services_.OnShowModal = [this](platform::Form& dialog) {
    if (dialog.Name == "WinForm") {
      const platform::ImageWidget* image = FindImage(dialog, "WinImage");
      // With no such image or no picture in it the name is empty and the line is "winner " alone.
      const std::string name = image && image->Picture() ? AfterDataFolder(image->Picture()->Path) : "";
      buffer_ += "winner " + name + '\n';
    } else if (dialog.Name == "FormAbout") {
      buffer_ += "about\n";
    }
    // Enter, as a player closes the dialog (its key-up goes to no window: the dialog is gone).
    dialog.KeyInput(platform::VirtualKey::Enter, 0, true, false);
  };
  // Only marks the end. The tick loop, Execute() and RunScript() each test ended_, so the tick
  // that ends the program is still counted and printed.
  services_.OnEndProgram = [this] {
    buffer_ += "exit\n";
    ended_ = true;
  };
}

Runner::~Runner() = default;

// Strips the data folder by comparing text, which keeps traces alike wherever the data lies: with
// the folder "/g/Data/", "/g/Data/a.bmp" becomes "a.bmp". Any other path comes back unchanged.
std::string Runner::AfterDataFolder(const std::string& path) const {
  const std::string& folder = game::DataFolder;
  if (!folder.empty() && path.compare(0, folder.size(), folder) == 0) return path.substr(folder.size());
  return path;
}

// Straight to the stream's buffer, so that a failure of its own (FdOutput's) comes through as it
// is; a buffer that takes less than it is given is an Output failure too.
void Runner::Flush() {
  if (buffer_.empty() || holdOutput_) return;
  const auto size = static_cast<std::streamsize>(buffer_.size());
  const std::streamsize written = out_.rdbuf()->sputn(buffer_.data(), size);
  // Cleared before the result is checked, so that after a short write the FlushStream() in Run()
  // does not send the same lines again.
  buffer_.clear();
  if (written != size) platform::Fail(platform::FailureKind::Output, "standard output", "cannot be written");
}

// Ends any hold first, so held lines go out too. The sync matters because the stream's buffer may
// accept bytes and fail only when it passes them on.
void Runner::FlushStream() {
  holdOutput_ = false;
  Flush();
  if (out_.rdbuf()->pubsync() != 0)
    platform::Fail(platform::FailureKind::Output, "standard output", "cannot be written");
}

void Runner::Start() {
  game_->Window().OnLoad();
  Flush();
}

// Writes the state as the tick left it, since Execute() calls this after the timer handler. The
// line only gathers in buffer_; flushing is left to the caller.
void Runner::WriteTickLine() {
  std::string& out = buffer_;
  out += "t=";
  AppendInt(out, ticks_);
  out += " M=";
  AppendInt(out, game::InMatch);
  out += " G=";
  AppendInt(out, game::GameMode);
  out += " RT=";
  AppendDouble(out, game::RallyTime);
  out += " ET=";
  AppendInt(out, game::ExplosionTick);
  out += " EF=";
  AppendInt(out, game::ExplosionFrames);
  out += " AI=";
  AppendInt(out, game::AiIdleTicks);
  out += " L=";
  AppendPlayer(out, game::LeftPlayer);
  out += " R=";
  AppendPlayer(out, game::RightPlayer);
  out += " B=";
  AppendBomb(out, game::Bomb);
  out += " P=";
  // These are the label texts as displayed, separate from the Lives fields above.
  out += game_->PlayerOneLiveLabel->Caption();
  out += ',';
  out += game_->PlayerTwoLiveLabel->Caption();
  out += ',';
  out += game_->TimerLabel->Caption();
  out += '\n';
}

// Rings get a digit each, but menu and hud are 1 only when all their parts are visible; a
// half-shown menu reads 0, like a hidden one. The full menu with the second ring gives "ui
// rings=0100 menu=1 hud=0".
void Runner::WriteUiLine() {
  ui::GameForm& g = *game_;
  std::string& out = buffer_;
  out += "ui rings=";
  for (const platform::Shape* ring : {g.OnePlayerShape, g.TwoPlayerShape, g.AboutShape, g.ExitShape}) {
    out += ring->Visible ? '1' : '0';
  }
  bool menu = true;
  for (const auto* image : g.ControlImage) menu = menu && image->Visible;
  for (const platform::Label* label : {g.OnePlayerLabel, g.TwoPlayerLabel, g.AboutLabel, g.ExitLabel}) {
    menu = menu && label->Visible;
  }
  const bool hud = g.PlayerOneLiveLabel->Visible && g.PlayerTwoLiveLabel->Visible && g.TimerLabel->Visible;
  out += menu ? " menu=1" : " menu=0";
  out += hud ? " hud=1\n" : " hud=0\n";
}

void Runner::Shot(const std::string& file) {
  platform::Canvas canvas;
  game_->Window().Compose(canvas);
  // Only a relative name moves to the shot folder: with "/home/run", "a.png" becomes
  // "/home/run/a.png", while "/tmp/a.png" stays as it is.
  const bool elsewhere = !shotFolder_.empty() && !file.empty() && file.front() != '/';
  WriteShotFile(elsewhere ? (shotFolder_ / file).string() : file,
                game::DataFolder.empty() ? std::string("Data") : game::DataFolder,
                [&](const std::string& path) { platform::WriteScreenshot(canvas, path); });
}

void Runner::Set(const Command& command) {
  // ParseLine() has already held the 16-bit variables to their range, so nothing is lost for them.
  // AiIdleTicks may be wider and therefore reads IntegerValue itself: 70000 would be 4464 here.
  const auto i16 = static_cast<game::Int16>(command.IntegerValue);
  switch (command.Target) {
    case Variable::ActorX: ActorOf(command.Actor).X = i16; break;
    case Variable::ActorY: ActorOf(command.Actor).Y = i16; break;
    case Variable::ActorVX: ActorOf(command.Actor).VX = static_cast<float>(command.FloatValue); break;
    case Variable::ActorVY: ActorOf(command.Actor).VY = static_cast<float>(command.FloatValue); break;
    case Variable::ActorLanded: ActorOf(command.Actor).Landed = i16; break;
    case Variable::ActorTouching: ActorOf(command.Actor).Touching = i16; break;
    case Variable::ActorLives: ActorOf(command.Actor).Lives = i16; break;
    case Variable::ActorFrame: ActorOf(command.Actor).Frame = i16; break;
    case Variable::ActorAnimDirection: ActorOf(command.Actor).AnimDirection = i16; break;
    case Variable::ActorActiveSet:
      // Only the two sets an actor has can be chosen.
      if (i16 != 0 && i16 != 1) {
        platform::Fail(platform::FailureKind::Script, LineSubject(command.Line), "ActiveSet must be 0 or 1");
      }
      ActorOf(command.Actor).ActiveSet = i16;
      break;
    case Variable::ActorBounces: ActorOf(command.Actor).Bounces = i16; break;
    case Variable::ActorRadius: ActorOf(command.Actor).Radius = i16; break;
    case Variable::RallyTime: game::RallyTime = command.FloatValue; break;
    case Variable::ExplosionTick: game::ExplosionTick = i16; break;
    case Variable::ExplosionFrames: game::ExplosionFrames = i16; break;
    case Variable::AiIdleTicks: game::AiIdleTicks = static_cast<game::Int32>(command.IntegerValue); break;
    case Variable::GameMode: game::GameMode = i16; break;
    case Variable::InMatch: game::InMatch = i16; break;
  }
}

// Output is flushed after each command. When a command raises a failure that flush is skipped, and
// its lines wait in buffer_ for FlushStream() in Run().
bool Runner::Execute(const Command& command) {
  if (ended_) return false;
  ui::GameForm& g = *game_;
  platform::Form& window = g.Window();
  switch (command.Kind) {
    case CommandKind::Random:
      randomQueue_.insert(randomQueue_.end(), command.Values.begin(), command.Values.end());
      break;
    case CommandKind::Click:
    case CommandKind::Move: {
      // The pointer at the image's centre, through the window's rules for the mouse: a click is the
      // button going down and coming up there; a hidden image gets nothing.
      const platform::ImageWidget& image = *g.ControlImage[static_cast<std::size_t>(command.Number)];
      if (!image.Visible) break;
      const int x = image.Left + image.Width / 2, y = image.Top + image.Height / 2;
      if (command.Kind == CommandKind::Move) {
        window.MouseMoveInput(x, y);
      } else {
        window.MouseButtonInput(x, y, true);
        window.MouseButtonInput(x, y, false);
      }
      break;
    }
    case CommandKind::KeyDown:
    case CommandKind::KeyUp:
      window.KeyInput(static_cast<std::int16_t>(command.Number), 0, command.Kind == CommandKind::KeyDown, false);
      break;
    case CommandKind::Tick:
      for (std::int64_t i = 0; i < command.Number && !ended_; ++i) {
        // With the timer disabled the tick does no work, yet it still counts and prints its line.
        if (window.Timer1.Enabled && window.Timer1.OnTimer) window.Timer1.OnTimer();
        ++ticks_;
        if (tickLines_) WriteTickLine();
        // One command may ask for up to 2^40 ticks, so the buffer is emptied at 64 KiB and not
        // only at the end. While output is held, Flush() returns at once and the buffer keeps
        // growing.
        if (buffer_.size() > (1u << 16)) Flush();
      }
      break;
    case CommandKind::Set: Set(command); break;
    case CommandKind::Ui: WriteUiLine(); break;
    case CommandKind::Shot: Shot(command.File); break;
    case CommandKind::Pause: g.Pause(); break;
    case CommandKind::Resume: g.Resume(); break;
  }
  Flush();
  return !ended_;
}

// Each line is parsed only when its turn comes, so the commands before a malformed line have
// already run and left their output.
void Runner::RunScript(std::istream& script) {
  LineReader lines(*script.rdbuf());
  std::string line;
  while (!ended_ && lines.Next(line)) {
    if (const auto command = ParseLine(line, lines.LineNumber())) {
      if (!Execute(*command)) break;
    }
  }
}

int Runner::Run(std::istream& script) {
  std::optional<platform::Failure> failure;
  try {
    Start();
    RunScript(script);
  } catch (...) {
    failure = platform::FailureFrom(std::current_exception(), "the run");
  }
  // What the run printed before it ended goes out before the report. When that fails too, both
  // are reported, the run's own failure first and its status kept.
  std::optional<platform::Failure> output;
  try {
    FlushStream();
  } catch (const platform::Failure& raised) {
    output = raised;
  }
  if (failure) platform::ReportFailure(*failure);
  if (output) platform::ReportFailure(*output);
  // A malformed line whose output also cannot be written returns 2, not 5, though both are
  // reported.
  if (failure) return ExitStatusFor(failure->Kind());
  return output ? ExitStatusFor(output->Kind()) : 0;
}

}  // namespace runner
