// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ReplayFolder.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <vector>

#include "app/AtomicFile.h"
#include "app/ReplayReader.h"
#include "platform/Failure.h"
#include "platform/FolderLock.h"
#include "platform/core/FileCalls.h"

namespace app {

namespace {

std::string Stamp(const std::tm& when, const char* format) {
  char text[64];
  const std::size_t n = std::strftime(text, sizeof text, format, &when);
  return std::string(text, n);
}

// The replays this game wrote; other files in the folder are never touched.
bool IsReplayName(const std::string& name) {
  static const std::regex pattern(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_[12]p_\d+-\d+(_\d+)?\.replay)");
  return std::regex_match(name, pattern);
}

}  // namespace

std::string ReplayFileName(const RecordedMatch& match, const std::tm& when) {
  return Stamp(when, "%Y-%m-%d_%H-%M-%S") + (match.GameMode == 1 ? "_2p_" : "_1p_") + std::to_string(match.LeftLives) +
         "-" + std::to_string(match.RightLives) + ".replay";
}

std::string ReplayFileText(const RecordedMatch& match, const std::tm& when) {
  const double seconds = static_cast<double>(match.Ticks) / 100.0;
  char length[32];
  std::snprintf(length, sizeof length, "%.2f", seconds);
  std::string text = ReplayHeader(TAMBLIX_VERSION) + ": " +
                     (match.GameMode == 1 ? "a two-player match" : "a one-player match") + ", " +
                     Stamp(when, "%Y-%m-%d %H:%M:%S") + "\n";
  text += "# " + std::to_string(match.Ticks) + " ticks (" + length + " s); " + (match.Won ? "won" : "left") + " at " +
          std::to_string(match.LeftLives) + " lives to " + std::to_string(match.RightLives) +
          " (left player, right player)\n";
  text +=
      "# Watch it: tamblix --replay FILE (--speed 4 for four times as fast).\n"
      "# Follow it tick by tick: tamblix-trace FILE (run from the folder that holds Data/).\n";
  text += match.Script;
  return text;
}

std::string ReplayFolder::Keep(const RecordedMatch& match, std::time_t when) {
  WaitForPrune();  // the last one's, long done by the end of a match
  std::tm local{};
  localtime_r(&when, &local);
  if (std::string problem = MakeFolders(folder_); !problem.empty()) {
    platform::Warn(messages_, "", problem + "; the match is not kept as a replay");
    return "";
  }
  std::string path = Write(match, local);
  if (!path.empty()) {
    pruner_ = std::thread([this] { Prune(); });
  }
  return path;
}

std::string ReplayFolder::Write(const RecordedMatch& match, const std::tm& local) {
  const std::string text = ReplayFileText(match, local);
  // Held while its temporary file exists, so that no other game takes that for a dead writer's
  // (one younger than a minute is never taken anyway: the lock is not waited for long).
  const platform::FolderLock lock(folder_, platform::FolderLock::Kind::Shared, 100);
  std::string name = ReplayFileName(match, local);
  // Two matches ending in the same second with the same score: the later gets a number.
  for (int n = 2; n < 100; ++n) {
    std::string path = folder_ + "/" + name;
    bool taken = false;
    const std::string problem = WriteNewFileAtomically(path, text, taken);
    if (problem.empty()) return path;
    if (!taken) {
      platform::Warn(messages_, "", problem + "; the match is not kept as a replay");
      return "";
    }
    name = ReplayFileName(match, local);
    name.insert(name.size() - 7, "_" + std::to_string(n));
  }
  platform::Warn(messages_, folder_, "no free name for the replay");
  return "";
}

ReplayFolder::~ReplayFolder() {
  stopping_ = true;
  WaitForPrune();
}

void ReplayFolder::WaitForPrune() {
  if (pruner_.joinable()) pruner_.join();
}

void ReplayFolder::Prune() {
  if (OnPrune) OnPrune();
  RemoveLeftovers(folder_, [](std::string_view file) { return IsReplayName(std::string(file)); });
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (IsReplayName(name) && entry.is_regular_file(error)) names.push_back(name);
  }
  if (static_cast<int>(names.size()) <= kept_) return;
  // The names begin with the date, so they sort oldest first; the number of a second file in the
  // same second sorts after the first's score.
  std::sort(names.begin(), names.end());
  for (std::size_t i = 0; i + kept_ < names.size() && !stopping_; ++i) {
    std::filesystem::remove(folder_ + "/" + names[i], error);
    if (error) platform::Warn(messages_, folder_ + "/" + names[i], "cannot be removed: " + error.message());
  }
}

}  // namespace app
