// SPDX-License-Identifier: GPL-2.0-or-later
// tamblix-trace: runs a script of game events on the headless backend and prints what happens.
// The script comes on standard input, or from the file named by the one argument. With --host or
// --join it plays one side of an online match instead (runner/OnlinePlay.h).
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/Failure.h"
#include "platform/GameFolder.h"
#include "platform/StandardStreams.h"
#include "platform/Udp.h"
#include "runner/OnlinePlay.h"
#include "runner/Runner.h"
#include "runner/Streams.h"

namespace {

// The runner plays the Data/ of the folder it is started in (the project root, a test's copy of
// Data/, a damaged one of a bug report). Started where there is none, it plays the game's own, as
// the installed game finds it, and returns the folder it was started in, where relative shot files
// still go; otherwise it returns an empty path.
std::filesystem::path EnterDataFolder() {
  std::error_code error;
  if (std::filesystem::symlink_status("Data", error).type() != std::filesystem::file_type::not_found) return {};
  std::filesystem::path current = std::filesystem::current_path(error);
  if (error) return {};  // nowhere to come back to: the data reader names what is missing
  const std::filesystem::path own = platform::OwnGameFolder();
  if (own.empty()) {
    const std::filesystem::path program = platform::ProgramFolder();
    const std::string installed =
        program.empty() ? std::string()
                        : (program / platform::InstalledDataFolder() / "Data").lexically_normal().string();
    platform::Fail(platform::FailureKind::DataFile, (current / "Data").string(),
                   "folder not found" +
                       (installed.empty() ? std::string() : ", nor " + installed + " of the installed game") +
                       ": run tamblix-trace from the folder that holds the game's Data/");
  }
  std::filesystem::current_path(own, error);
  if (error) {
    platform::Fail(platform::FailureKind::DataFile, own.string(),
                   "the game's folder cannot be entered: " + error.message());
  }
  return current;
}

// The help, written unbuffered and checked: help that cannot be written (a full disk) is a failure.
int WriteHelp() {
  try {
    platform::WriteStandardOutput(
        "usage: tamblix-trace [SCRIPT]\n"
        "       tamblix-trace --host PORT | --join ADDRESS:PORT [--record FILE] [SCRIPT]\n"
        "  --help                 show this help and exit\n"
        "  --host PORT            play the left player of an online match, waiting on UDP PORT\n"
        "  --join ADDRESS:PORT    play the right player of the match hosted there\n"
        "  --record FILE          write the online match's replay to FILE\n"
        "Runs the game headless from a script (the file SCRIPT, or standard input) and prints a line\n"
        "for each event: a tick line per timer tick, background, music, winner, about, exit.\n"
        "It plays the Data/ of the current folder, or else the installed game's.\n"
        "Commands, one a line (# starts a comment):\n"
        "  random V1 V2 ...       queue values in [0,1) for the game's random numbers\n"
        "  click N | move N       a click or a pointer move on the menu's image N\n"
        "  keydown CODE | keyup CODE   a key by its virtual-key code\n"
        "  tick [N]               N timer ticks (default 1)\n"
        "  set NAME VALUE         set a variable of the match (LeftPlayer.X, RallyTime, ...)\n"
        "  ui                     print which parts of the window show\n"
        "  shot FILE              write the window's picture to FILE, a new or a PNG file (.png)\n"
        "  pause | resume         pause the match (as P does) and go on; no tick runs while paused\n"
        "Exit status: 0 done, 1 damaged data, 2 bad script line or script, 3 no random value\n"
        "queued, 4 arithmetic overflow, 5 trace or shot not written, 6 online match not played to\n"
        "its end in agreement.\n"
        "More: man tamblix-trace, docs/runner.md.\n");
  } catch (const platform::Failure& failure) {
    platform::ReportFailure(failure);
    return runner::ExitStatusFor(failure.Kind());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetProgramName("tamblix-trace");
  const platform::ClosedStreams closed = platform::HoldClosedStandardStreams();
  if (argc == 2 && std::string_view(argv[1]) == "--help") return WriteHelp();
  // The online options, then at most one script file.
  runner::OnlineArguments online;
  bool isOnline = false;
  const char* scriptFile = nullptr;
  bool usage = false;
  for (int i = 1; i < argc && !usage; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((arg == "--host" || arg == "--join") && hasValue && !isOnline) {
      isOnline = true;
      online.Host = arg == "--host";
      const std::string value = argv[++i];
      const std::optional<platform::UdpAddress> address = online.Host
                                                              ? platform::ParseUdpAddress("[::]:" + value, std::nullopt)
                                                              : platform::ParseUdpAddress(value, std::nullopt);
      if (!address) {
        platform::Warn(std::string(arg), "'" + value + "' is not " +
                                             (online.Host ? "a port (1-65535)" : "ADDRESS:PORT (a port 1-65535)"));
        return 2;
      }
      online.Address = address->Host;
      online.Port = address->Port;
    } else if (arg == "--record" && hasValue && online.RecordFile.empty()) {
      online.RecordFile = argv[++i];
    } else if (scriptFile == nullptr && !arg.starts_with("--")) {
      scriptFile = argv[i];
    } else {
      usage = true;
    }
  }
  if (usage || (!online.RecordFile.empty() && !isOnline)) {
    std::cerr << "usage: tamblix-trace [--host PORT | --join ADDRESS:PORT [--record FILE]] [SCRIPT]   (tamblix-trace "
                 "--help tells more)\n";
    return 2;
  }
  try {
    if (closed.Output)
      platform::Fail(platform::FailureKind::Output, "standard output", "is closed: the trace has nowhere to go");
    int scriptFd = STDIN_FILENO;
    std::string scriptName = "standard input";
    if (scriptFile != nullptr) {
      scriptName = scriptFile;
      scriptFd = runner::OpenScriptFile(scriptName);
    } else if (closed.Input) {
      platform::Fail(platform::FailureKind::Script, "standard input", "is closed: give the script there or as a file");
    }
    runner::FdInput scriptBuffer(scriptFd, scriptName);
    runner::FdOutput traceBuffer(STDOUT_FILENO, "standard output");
    std::istream script(&scriptBuffer);
    std::ostream trace(&traceBuffer);
    const std::filesystem::path startedIn = EnterDataFolder();
    if (isOnline) {
      // The replay's name is taken from where the runner was started.
      if (!online.RecordFile.empty() && !startedIn.empty())
        online.RecordFile = (startedIn / online.RecordFile).string();
      return runner::PlayOnline(online, script, trace);
    }
    runner::Runner runner(trace);
    runner.SetShotFolder(startedIn);
    return runner.Run(script);
  } catch (...) {  // the run reports its own failures; these come from setting it up
    const platform::Failure failure = platform::FailureFrom(std::current_exception(), "start-up");
    platform::ReportFailure(failure);
    return runner::ExitStatusFor(failure.Kind());
  }
}
