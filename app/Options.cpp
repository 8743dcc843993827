// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "platform/SafeText.h"
#include "platform/Udp.h"

namespace app {

namespace {

// Turns the command line into an Options value through one static table, whose rows give an
// option's name, the form of its argument, its help line and a function that checks and stores the
// value. ParseOptions looks up a word's row, settles where its value comes from and calls that
// function; the first message that comes back ends the parsing. Combinations of options are
// checked only after the last word. HelpText walks the same table, so a new row is both parsed and
// listed.
struct Option {
  const char* Name;      // "--scale"
  const char* Argument;  // "N", or nullptr for a flag
  const char* Help;
  std::function<std::string(Options&, const std::string&)> Apply;  // an error message, or empty
};

// An argument as a message quotes it, escaped as every quoted text is.
std::string Quoted(const std::string& text) { return platform::QuotedExcerpt(text); }

// A whole number within [low, high], or an error message.
std::string WholeNumber(const std::string& name, const std::string& text, int low, int high, int& out) {
  const std::optional<int> value = WholeNumberIn(text, low, high);
  if (!value) {
    return name + ": " + Quoted(text) + " is not a whole number from " + std::to_string(low) + " to " +
           std::to_string(high);
  }
  // Written only on success, so a caller's default survives a bad text.
  out = *value;
  return "";
}

using Apply = std::function<std::string(Options&, const std::string&)>;

// An option without a value that sets `member` to `value`.
template <class Member, class Value>
Apply Sets(Member Options::*member, Value value) {
  // The text goes unread: ParseOptions refuses a value for a flag before it gets here.
  return [member, value](Options& o, const std::string&) {
    o.*member = value;
    return std::string();
  };
}

// An option whose value is a whole number from `low` to `high`.
Apply Whole(std::optional<int> Options::*member, const char* name, int low, int high) {
  // `name` is captured as a bare pointer and read at each later call, so it must outlive the
  // table; the rows pass string literals.
  return [member, name, low, high](Options& o, const std::string& v) {
    int n = 0;
    std::string error = WholeNumber(name, v, low, high, n);
    if (error.empty()) o.*member = n;
    return error;
  };
}

const std::vector<Option>& Table() {
  // Built on the first call and kept until the program ends, which lets ParseOptions hold a
  // pointer to a row.
  static const std::vector<Option> table = {
      {"--scale", "N", "open the window N times 640 x 480, crisp (N from 1 to 8)",
       Whole(&Options::Scale, "--scale", 1, kMaxScale)},
      {"--fullscreen", nullptr, "start in full screen (F11 or Alt+Enter switches)", Sets(&Options::FullScreen, true)},
      {"--windowed", nullptr, "start in a window, whatever the settings say", Sets(&Options::FullScreen, false)},
      {"--lang", "LANG", "the language of captions and dialogs: ru (the default) or en",
       [](Options& o, const std::string& v) {
         if (v != "ru" && v != "en") return "--lang: " + Quoted(v) + " is not a language of the game (ru or en)";
         o.Language = v;
         return std::string();
       }},
      {"--music", nullptr, "play the music (M switches it on and off, also in a match)", Sets(&Options::Music, true)},
      {"--no-music", nullptr, "start with the music off", Sets(&Options::Music, false)},
      {"--volume", "N", "the music's volume, from 0 to 100", Whole(&Options::Volume, "--volume", 0, 100)},
      {"--replay", "FILE", "play back a recorded match in the window (Escape ends it)",
       [](Options& o, const std::string& v) {
         // Reached by "--replay=" as well as by an empty argument. The message is made a
         // std::string because the lambda's returns must agree in type.
         if (v.empty()) return std::string("--replay: the file name is empty");
         o.ReplayFile = v;
         return std::string();
       }},
      {"--speed", "N", "with --replay: N times the real speed (from 0.25 to 16, say 4)",
       [](Options& o, const std::string& v) {
         double n = 0;
         // The fixed format takes no exponent: "1e1" stops at the "e", so `end` falls short of the
         // text's end and the value is refused.
         const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n, std::chars_format::fixed);
         // The isfinite test is needed for "nan", which from_chars accepts and which is neither
         // below kMinSpeed nor above kMaxSpeed.
         if (v.empty() || error != std::errc() || end != v.data() + v.size() || !std::isfinite(n) || n < kMinSpeed ||
             n > kMaxSpeed) {
           return "--speed: " + Quoted(v) + " is not a speed from 0.25 to 16";
         }
         o.Speed = n;
         return std::string();
       }},
      {"--host", "[PORT]", "play online: wait for another player on UDP port PORT (26517 if left out)",
       [](Options& o, const std::string& v) {
         // An empty value, from "--host" alone or "--host=", keeps this default.
         int port = kOnlinePort;
         std::string error = v.empty() ? std::string() : WholeNumber("--host", v, 1, 65535, port);
         if (error.empty()) o.HostPort = port;
         return error;
       }},
      {"--join", "ADDRESS[:PORT]", "play online with the player hosting at ADDRESS (port 26517 if left out)",
       [](Options& o, const std::string& v) {
         const std::optional<platform::UdpAddress> address =
             platform::ParseUdpAddress(v, static_cast<std::uint16_t>(kOnlinePort));
         if (!address) {
           return "--join: " + Quoted(v) +
                  " is not ADDRESS, ADDRESS:PORT or [IPV6ADDRESS]:PORT with a port from 1 to 65535";
         }
         o.JoinHost = address->Host;
         o.JoinPort = address->Port;
         return std::string();
       }},
      {"--no-record", nullptr, "keep no replay of the matches of this session", Sets(&Options::Record, false)},
      {"--help", nullptr, "show this help and exit", Sets(&Options::Help, true)},
      {"--version", nullptr, "show the game's version and exit", Sets(&Options::Version, true)},
  };
  return table;
}

}  // namespace

std::optional<int> WholeNumberIn(std::string_view text, int low, int high) {
  int value = 0;
  // from_chars skips no spaces and takes no '+', and reports a number too large for int as an
  // error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must have used the whole text: "12x" yields 12 but stops at the "x", so it is refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  ParsedOptions parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string word = arguments[i];
    if (word == "-h") word = "--help";
    std::string name = word;
    std::optional<std::string> value;
    // Only the first '=' splits, so "--replay=a=b" names the file "a=b". A word without the
    // leading "--" stays whole.
    if (const std::size_t equals = word.find('='); word.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = word.substr(0, equals);
      value = word.substr(equals + 1);
    }
    const Option* option = nullptr;
    for (const Option& candidate : Table())
      if (name == candidate.Name) option = &candidate;
    if (option == nullptr) {
      parsed.Error = word.rfind('-', 0) == 0 ? "unknown option " + Quoted(name)
                                             : "unexpected argument " + Quoted(word) + " (options start with --)";
      return parsed;
    }
    // A '[' at the start of the table's argument text marks the value as optional, so that text
    // steers parsing as well as the help.
    const bool optional = option->Argument != nullptr && option->Argument[0] == '[';
    if (optional && !value) {
      // An optional value is the next argument only when that is no option.
      if (i + 1 < arguments.size() && arguments[i + 1].rfind('-', 0) != 0) value = arguments[++i];
    } else if (option->Argument != nullptr && !value) {
      // A required value is the next argument even when it begins with '-': "--volume -5" thus
      // gets the message about the range from 0 to 100, not one about an unknown option.
      if (i + 1 >= arguments.size()) {
        parsed.Error = name + " needs a value: " + name + " " + option->Argument;
        return parsed;
      }
      value = arguments[++i];
    } else if (option->Argument == nullptr && value) {
      // "--music=" ends here too, since an empty value still counts as given.
      parsed.Error = name + " takes no value";
      return parsed;
    }
    // Options apply in the order given, so of "--music --no-music" the later one holds. On an
    // error, Values keeps what the earlier words set.
    parsed.Error = option->Apply(parsed.Values, value.value_or(""));
    if (!parsed.Error.empty()) return parsed;
  }
  // These checks wait for the end of the loop so that order does not matter: "--speed 4 --replay
  // FILE" is fine. When several fail, the last message written is the one reported.
  if (parsed.Values.Speed && !parsed.Values.ReplayFile) parsed.Error = "--speed is for a replay: add --replay FILE";
  const int online = (parsed.Values.HostPort ? 1 : 0) + (parsed.Values.JoinHost ? 1 : 0);
  if (online > 1) parsed.Error = "--host and --join: a game either hosts or joins";
  if (online > 0 && parsed.Values.ReplayFile) parsed.Error = "--replay plays back alone: not with --host or --join";
  return parsed;
}

std::string HelpText() {
  std::string text =
      "Usage: tamblix [OPTION]...\n"
      "Tamblix, a two-player arcade game: walk and jump to send the bomb over the net before it goes off.\n"
      "\n";
  for (const Option& option : Table()) {
    std::string left = "  ";
    if (std::string(option.Name) == "--help") left += "-h, ";
    left += option.Name;
    if (option.Argument != nullptr) left += std::string(" ") + option.Argument;
    // The help text starts at column 22. "  --scale N" has 11 characters and is padded with 11
    // spaces; "  --join ADDRESS[:PORT]" has 23, already too wide, and gets two spaces instead.
    if (left.size() < 22) left.resize(22, ' ');
    else left += "  ";
    text += left + option.Help + "\n";
  }
  text +=
      "\n"
      "Options override the settings, and are not saved. The settings are kept in\n"
      "$XDG_CONFIG_HOME/tamblix/settings.ini (~/.config/tamblix/settings.ini when it is not set);\n"
      "the last 50 matches are kept as replays in $XDG_DATA_HOME/tamblix/replays/\n"
      "(~/.local/share/tamblix/replays/). A replay is a script of the runner: tamblix-trace FILE\n"
      "shows the match tick by tick.\n"
      "\n"
      "Online, the host plays the left player and the guest the right one, each with either key\n"
      "set or a pad; N on the menu hosts or joins too. Escape leaves the match on both sides.\n";
  return text;
}

std::string VersionText() { return std::string("tamblix ") + TAMBLIX_VERSION + "\n"; }

}  // namespace app
