// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: the two files a player can be handed, a replay (someone else's match) and
// the settings file. The first byte chooses which. A replay is either refused by a Script
// failure naming it, or holds nothing but input, random values and ticks within their bounds;
// settings always come back whole and within their ranges, written out read back the same with
// no problem, and a setting changed on the player's own text reads back changed, alone. Anything else (a crash, another
// exception, a broken rule) is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/ReplayReader.h"
#include "app/Settings.h"
#include "platform/Failure.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz-player-files: %s\n", what);
  std::abort();
}

void Replay(std::string_view text) {
  try {
    const app::Replay replay = app::ParseReplay(text, "f.replay");
    std::int64_t ticks = 0;
    for (const auto* part : {&replay.Before, &replay.Match}) {
      for (const runner::Command& c : *part) {
        using runner::CommandKind;
        if (c.Kind == CommandKind::Set || c.Kind == CommandKind::Ui || c.Kind == CommandKind::Shot)
          Finding("a replay let in a command that is no input");
        if (c.Kind == CommandKind::Tick) ticks += c.Number;
      }
    }
    if (ticks != replay.Ticks || ticks > app::kMaxReplayTicks) Finding("the ticks of a replay are miscounted");
  } catch (const platform::Failure& failure) {
    if (failure.Kind() != platform::FailureKind::Script || failure.Subject().rfind("f.replay", 0) != 0)
      Finding("a refused replay is not a Script failure naming the file");
  }
}

void Settings(std::string_view text) {
  const app::ParsedSettings parsed = app::ParseSettings(text);
  const app::Settings& s = parsed.Values;
  if (s.Scale < 1 || s.Scale > 8 || s.Volume < 0 || s.Volume > 100 || (s.Language != "ru" && s.Language != "en"))
    Finding("a setting outside its range");
  for (int a = 0; a < 6; ++a) {
    const std::int16_t key = s.Keys[a / 3][a % 3];
    if (key == 0 || app::IsReservedKey(key)) Finding("a player's key is none or the game's own");
    for (int b = a + 1; b < 6; ++b)
      if (key == s.Keys[b / 3][b % 3]) Finding("one key for two actions");
  }
  const app::ParsedSettings again = app::ParseSettings(app::FormatSettings(s));
  if (!again.Problems.empty() || !(again.Values == s)) Finding("the settings written do not read back the same");
  // A setting the game changes, written onto the player's own text: it reads back changed, and
  // every other setting as it was.
  app::Settings changed = s;
  changed.Music = !s.Music;
  changed.FullScreen = !s.FullScreen;
  std::string edited = app::WithSetting(text, "music", "music", changed.Music ? "on" : "off");
  edited = app::WithSetting(edited, "window", "fullscreen", changed.FullScreen ? "yes" : "no");
  if (!(app::ParseSettings(edited).Values == changed)) Finding("a setting written onto the file reads back wrong");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) Replay(text);
  else Settings(text);
  return 0;
}
