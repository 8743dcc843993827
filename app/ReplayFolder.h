// The folder of replays: each match kept as a file named for its date and its final score,
// "2026-12-30_08-15-02_1p_15-7.replay" (local time, one or two players, left and right lives),
// and only the newest 50 of them left.
#pragma once

#include <ctime>
#include <ostream>
#include <string>

#include "app/ReplayRecorder.h"

namespace app {

constexpr int kReplaysKept = 50;

// The file's name for a match that ended at `when` (local time).
std::string ReplayFileName(const RecordedMatch& match, const std::tm& when);

// The whole file: the header that names the game's version, what the match was, and the script.
std::string ReplayFileText(const RecordedMatch& match, const std::tm& when);

class ReplayFolder {
 public:
  ReplayFolder(std::string folder, std::ostream& messages, int kept = kReplaysKept)
      : folder_(std::move(folder)), messages_(messages), kept_(kept) {}

  // Writes the match as a new file (atomically) and removes the oldest replays past the newest
  // `kept`. Returns the file's path; empty when it could not be written (said on `messages`).
  std::string Keep(const RecordedMatch& match, std::time_t when);

 private:
  void Prune();

  std::string folder_;
  std::ostream& messages_;
  int kept_;
};

}  // namespace app
