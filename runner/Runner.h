// SPDX-License-Identifier: GPL-2.0-or-later
// The scripted headless runner: the real start-up, menu, key and tick handlers of the game on the
// headless backend, with one line of output per event.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "platform/headless/HeadlessServices.h"
#include "runner/Script.h"
#include "ui/GameForm.h"

namespace runner {

class Runner {
 public:
  // Every game variable starts at zero, as at program start.
  explicit Runner(std::ostream& out);
  ~Runner();

  // The window's Load event; runs before the first command.
  void Start();

  // Runs one command. Returns false once the program has ended (menu item 3).
  bool Execute(const Command& command);

  // Reads the script line by line, running each command as it comes, until its end or the end of
  // the program. Failures propagate as platform::Failure.
  void RunScript(std::istream& script);

  // Start-up and the whole script, with every failure reported on stderr; returns the exit status:
  // 0, 1 for a data file, 2 for a script that cannot be read or a malformed line, 3 when
  // RandomUnit() finds no value queued, 4 for an integer overflow inside the game, 5 when the
  // trace or a shot cannot be written.
  int Run(std::istream& script);

  // The folder that relative `shot` files are written to, when it is not the current one (the
  // runner entered the game's own folder, away from the folder it was started in).
  void SetShotFolder(std::filesystem::path folder) { shotFolder_ = std::move(folder); }

  // Whether tick lines are written (a benchmark or soak can leave them out).
  void SetTickLines(bool on) { tickLines_ = on; }
  std::int64_t Ticks() const { return ticks_; }
  void SetTicks(std::int64_t ticks) { ticks_ = ticks; }

  // While output is held nothing reaches the stream: the lines gather until TakeOutput() takes
  // them (online play writes a tick's lines only once the tick is confirmed).
  void HoldOutput(bool on) { holdOutput_ = on; }
  std::string TakeOutput() { return std::exchange(buffer_, std::string()); }
  // What was held goes out now.
  void Write(const std::string& lines) {
    buffer_ += lines;
    Flush();
  }

  ui::GameForm& Game() { return *game_; }
  platform::HeadlessServices& Services() { return services_; }
  std::deque<float>& RandomQueue() { return randomQueue_; }

 private:
  void WriteTickLine();
  void WriteUiLine();
  void Shot(const std::string& file);
  void Set(const Command& command);
  std::string AfterDataFolder(const std::string& path) const;
  void Flush();
  void FlushStream();

  std::ostream& out_;
  std::string buffer_;
  platform::HeadlessServices services_;
  std::unique_ptr<ui::GameForm> game_;
  std::deque<float> randomQueue_;
  std::int64_t ticks_ = 0;
  std::filesystem::path shotFolder_;
  bool tickLines_ = true;
  bool ended_ = false;
  bool holdOutput_ = false;
};

// Exit status for a failure, as the runner documents it.
int ExitStatusFor(platform::FailureKind kind);

}  // namespace runner
