// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/GameSession.h"

#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/KeyBindings.h"
#include "app/MusicKey.h"
#include "app/OnlineGame.h"
#include "app/ReplayFolder.h"
#include "app/ReplayList.h"
#include "app/ReplayPlayer.h"
#include "app/ReplayReader.h"
#include "app/ReplayRecorder.h"
#include "app/UserFolders.h"
#include "platform/Failure.h"
#include "platform/GameFolder.h"
#include "platform/SafeText.h"
#include "platform/sdl/SdlApplication.h"
#include "ui/GameForm.h"
#include "ui/Language.h"
#include "ui/OnlineForm.h"
#include "ui/PauseKeys.h"

namespace app {

Settings WithOptions(Settings settings, const Options& options) {
  if (options.Scale) settings.Scale = *options.Scale;
  if (options.FullScreen) settings.FullScreen = *options.FullScreen;
  if (options.Language) settings.Language = *options.Language;
  if (options.Music) settings.Music = *options.Music;
  if (options.Volume) settings.Volume = *options.Volume;
  return settings;
}

namespace {

// The lines of messages written for stderr, for the menu: without the program's name before each,
// and with the settings file named by its name alone (the note says which file it is).
std::vector<std::string> MessageLines(const std::string& messages, const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  std::vector<std::string> lines;
  std::istringstream in(messages);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("tamblix: ", 0) == 0) line.erase(0, 9);
    for (std::size_t at = path.empty() ? std::string::npos : line.find(path); at != std::string::npos;
         at = line.find(path, at + name.size()))
      line.replace(at, path.size(), name);
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// The player is told in the game's window, once a session, that a setting switched in the game
// could not be kept: the first time it fails, and when that was before the window was there (F11
// is watched from before it is made), as soon as it is.
class UnsavedNote {
 public:
  // What Save wrote, the lines as MessageLines gives them; the note says itself that the settings
  // are not kept, so the last line goes without what follows its last "; ".
  void Tell(std::vector<std::string> lines) {
    if (told_ || lines.empty()) return;
    told_ = true;
    if (const std::size_t at = lines.back().rfind("; "); at != std::string::npos) lines.back().erase(at);
    lines_ = std::move(lines);
    Show();
  }
  void Attach(ui::GameForm* window) {
    window_ = window;
    Show();
  }

 private:
  void Show() {
    if (window_ == nullptr || lines_.empty()) return;
    window_->ShowSettingsNotKept(lines_);
    lines_.clear();
  }
  ui::GameForm* window_ = nullptr;
  std::vector<std::string> lines_;
  bool told_ = false;
};

}  // namespace

// The whole session in one place, and longer than 80 lines for that: each service wraps the one
// made before it and lives in this frame until the window's loop returns, in the order the game
// needs them made and attached; split up, those lifetimes would be spread over several functions.
// NOLINTNEXTLINE(readability-function-size): see above
int PlayGame(const Options& options) {
  const std::string settingsPath = SettingsPath();
  SettingsFile settingsFile(settingsPath);
  Settings saved;
  std::vector<std::string> settingsProblems;  // shown on the menu too, where a player sees them
  if (settingsPath.empty()) {
    platform::Warn("", "neither XDG_CONFIG_HOME nor HOME is set; the settings will not be kept");
  } else {
    std::ostringstream messages;
    saved = settingsFile.Load(messages);
    std::cerr << messages.str() << std::flush;
    settingsProblems = MessageLines(messages.str(), settingsPath);
  }
  const Settings settings = WithOptions(saved, options);
  // What the player switches in the game is kept for the next start.
  UnsavedNote unsaved;
  const auto keep = [&](bool Settings::*member, bool on) {
    saved.*member = on;
    if (settingsPath.empty()) return;
    std::ostringstream messages;
    const bool kept = settingsFile.Save(saved, messages);
    std::cerr << messages.str() << std::flush;
    if (!kept) unsaved.Tell(MessageLines(messages.str(), settingsPath));
  };

  // Read before the game moves to its own folder, so a relative name means what the player meant.
  std::optional<Replay> replay;
  if (options.ReplayFile) {
    replay = ReadReplay(*options.ReplayFile);
    if (replay->Version != TAMBLIX_VERSION) {
      // The version is the file's own text: shown as it is only when it is a plain short word.
      const std::string& version = replay->Version;
      const bool plain = version.size() <= platform::MaxExcerptCharacters && platform::PrintableText(version);
      platform::Warn(replay->Name, "recorded by Tamblix " + (plain ? version : platform::QuotedExcerpt(version)) +
                                       ", this is " TAMBLIX_VERSION
                                       "; it plays the same as long as the rules of the match are the same");
    }
  }

  platform::EnterGameFolder();
  platform::SdlApplication application;
  application.SetWindowOptions({settings.Scale, settings.FullScreen});
  application.SetFullScreenObserver([&](bool on) { keep(&Settings::FullScreen, on); });  // F11 or Alt+Enter

  try {
    ui::SetLanguage(settings.Language);  // before the game's windows are made
    platform::MusicPlayer& music = application.Music();
    music.SetMusicVolume(settings.Volume);
    music.SetMusicOn(settings.Music);

    // The services, from the game window in: the replay player (which passes everything through
    // while no replay plays), the recorder, the application.
    std::unique_ptr<ReplayRecorder> recorder;
    std::unique_ptr<ReplayFolder> replays;
    const std::string folder = replay ? std::string() : ReplayFolderPath();
    if (!replay && options.Record) {
      if (folder.empty()) {
        platform::Warn("", "neither XDG_DATA_HOME nor HOME is set; the matches are not kept as replays");
      } else {
        replays = std::make_unique<app::ReplayFolder>(folder, std::cerr);
        recorder = std::make_unique<ReplayRecorder>(
            application, [&replays](const RecordedMatch& match) { replays->Keep(match, std::time(nullptr)); });
      }
    }
    platform::Services* inner = recorder ? static_cast<platform::Services*>(recorder.get()) : &application;
    auto player = replay ? std::make_unique<ReplayPlayer>(*inner, std::move(*replay), options.Speed.value_or(1.0))
                         : std::make_unique<ReplayPlayer>(*inner);

    ui::GameForm gameForm(*player);
    const KeyBindings keys(settings.Keys);
    // The viewer's keys of a replay are the keys as they are.
    application.SetKeyTranslation([keys, &gameForm, &player](std::int16_t code) {
      return player->Playing() ? code : keys.Translate(code, gameForm.MenuShown());
    });
    player->Attach(gameForm);
    if (recorder) recorder->Attach(gameForm);
    // Outside the recorder, so a replay holds no pause; not while a replay plays, which has its own.
    ui::AttachPauseKeys(gameForm, [&player] { return !player->Playing(); });
    AttachMusicKey(gameForm.Window(), music, settings.Music, [&](bool on) {
      keep(&Settings::Music, on);
      gameForm.ShowMusicNote(on);
    });
    std::optional<ReplayList> list;
    if (!folder.empty()) {
      list.emplace(gameForm, *player, recorder.get(), folder);
      list->Attach();
    }
    gameForm.ShowSettingsProblems(settingsProblems);
    // Online play, made only when the player asks for it.
    std::unique_ptr<OnlineGame> online;
    const auto playOnline = [&](const OnlineChoice& choice) {
      if (!online) {
        online = std::make_unique<OnlineGame>(gameForm, recorder.get(), [&replays](const RecordedMatch& match) {
          if (replays) replays->Keep(match, std::time(nullptr));
        });
      }
      online->Start(choice);
    };
    // N on the menu: the online dialog, to host or to join.
    std::string lastAddress;  // what was typed last, offered again
    {
      platform::Form& window = gameForm.Window();
      window.OnKeyDown = [keyDown = window.OnKeyDown, &gameForm, &player, &online, &lastAddress, &playOnline](
                             std::int16_t code, int shift) {
        if (code != kOnlineKey || !gameForm.MenuShown() || player->Playing() || (online && online->Active())) {
          if (keyDown) keyDown(code, shift);
          return;
        }
        ui::OnlineForm dialog(kOnlinePort, lastAddress);
        gameForm.Services().ShowModal(dialog.Window(), gameForm.Window());
        lastAddress = dialog.AddressBox->Text();
        if (dialog.Chosen() == ui::OnlineForm::Choice::Host) playOnline({true, "", kOnlinePort});
        if (dialog.Chosen() == ui::OnlineForm::Choice::Join) {
          playOnline({false, dialog.Address().Host, dialog.Address().Port});
        }
      };
    }
    // --host and --join begin once the window has loaded, as the menu's N would.
    if (options.HostPort || options.JoinHost) {
      const OnlineChoice choice =
          options.HostPort ? OnlineChoice{true, "", static_cast<std::uint16_t>(*options.HostPort)}
                           : OnlineChoice{false, *options.JoinHost, static_cast<std::uint16_t>(options.JoinPort)};
      platform::Form& window = gameForm.Window();
      window.OnLoad = [load = window.OnLoad, choice, &playOnline] {
        if (load) load();
        playOnline(choice);
      };
    }

    // However the run ends, also by a failure inside the game, the match going on is kept (its
    // replay then shows how the failure came about), and the keys no longer look at this window.
    // So too when the display goes (the X server killed), where the program ends at once.
    struct Ending {
      ReplayRecorder* Recorder;
      platform::SdlApplication& Application;
      std::unique_ptr<OnlineGame>& Online;
      UnsavedNote& Unsaved;
      ~Ending() {
        if (Online) Online->Finish();
        Application.SetKeyTranslation(nullptr);
        Application.SetDisplayLostObserver(nullptr);
        Unsaved.Attach(nullptr);
        if (Recorder != nullptr) Recorder->Finish();
      }
    } ending{recorder.get(), application, online, unsaved};
    unsaved.Attach(&gameForm);
    if (recorder) application.SetDisplayLostObserver([&recorder] { recorder->Finish(); });
    return application.Run(gameForm.Window());
  } catch (...) {
    // Reported while the application, and with it the display, is still up: the report shows its
    // window.
    return platform::ReportFailure(platform::FailureFrom(std::current_exception(), "the game"));
  }
}

}  // namespace app
