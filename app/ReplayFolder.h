// SPDX-License-Identifier: GPL-2.0-or-later
// The folder of replays: each match kept as a file named for its date and its final score,
// "2026-12-30_08-15-02_1p_15-7.replay" (local time, one or two players, left and right lives),
// and only the newest 50 of them left.
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "app/ReplayRecorder.h"

namespace app {

constexpr int kReplaysKept = 50;

// The file's name for a match that ended at `when` (local time).
std::string ReplayFileName(const RecordedMatch& match, const std::tm& when);

// The whole file: the header that names the game's version, what the match was, and the script.
std::string ReplayFileText(const RecordedMatch& match, const std::tm& when);

// The folder's old replays are removed on a thread of its own, so that a folder of thousands
// never holds up the game; `messages` must take lines from that thread too (std::cerr does).
class ReplayFolder {
 public:
  ReplayFolder(std::string folder, std::ostream& messages, int kept = kReplaysKept)
      : folder_(std::move(folder)), messages_(messages), kept_(kept) {}
  ~ReplayFolder();  // a removal going on stops at the next file
  ReplayFolder(const ReplayFolder&) = delete;
  ReplayFolder& operator=(const ReplayFolder&) = delete;

  // Writes the match as a new file (atomically), then begins removing the oldest replays past the
  // newest `kept`, and what writers that died left behind. Returns the file's path; empty when it
  // could not be written (said on `messages`).
  std::string Keep(const RecordedMatch& match, std::time_t when);

  // Waits until the removal begun by the last Keep is done.
  void WaitForPrune();

  // Told on the removal's thread as it begins (for the tests).
  std::function<void()> OnPrune;

 private:
  std::string Write(const RecordedMatch& match, const std::tm& local);
  void Prune();

  std::string folder_;
  std::ostream& messages_;
  int kept_;
  std::thread pruner_;
  std::atomic<bool> stopping_{false};
};

}  // namespace app
