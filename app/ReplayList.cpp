// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ReplayList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/ReplayPlayer.h"
#include "app/ReplayReader.h"
#include "app/ReplayRecorder.h"
#include "platform/Failure.h"
#include "ui/GameForm.h"
#include "ui/Language.h"

namespace app {

namespace {

// The length the file's second line gives: "# 1234 ticks (12.34 s); ...". Only the file's start is
// read, whatever it holds.
std::int64_t TicksOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string start(512, '\0');
  // A file shorter than 512 bytes ends the read early, and gcount then gives what was really read.
  // A file that did not open gives 0, so the text is empty and the length comes out as -1.
  file.read(start.data(), static_cast<std::streamsize>(start.size()));
  start.resize(static_cast<std::size_t>(file.gcount()));
  const std::size_t first = start.find('\n');
  if (first == std::string::npos) return -1;
  // Without a second '\n' the count wraps to a huge number, and substr cuts it to what was read.
  const std::string line = start.substr(first + 1, start.find('\n', first + 1) - first - 1);
  std::smatch match;
  static const std::regex ticks(R"(# (\d{1,12}) ticks )");
  // At most 12 digits are taken, so stoll cannot overflow. The search may match further along the
  // line, hence the check that it begins at 0.
  if (!std::regex_search(line, match, ticks) || match.position(0) != 0) return -1;
  return std::stoll(match[1].str());
}

}  // namespace

std::vector<ReplayListing> ListReplays(const std::string& folder) {
  // "2026-12-30_08-15-02_1p_15-7.replay" lists as "2026-12-30 08:15", one player, lives 15 and 7.
  // The seconds are matched but not shown, a further "_2" before the extension is accepted, and
  // four digits at most keep stoi in range.
  static const std::regex name(R"((\d{4}-\d\d-\d\d)_(\d\d)-(\d\d)-\d\d_([12])p_(\d{1,4})-(\d{1,4})(_\d+)?\.replay)");
  std::vector<ReplayListing> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string file = entry.path().filename().string();
    std::smatch match;
    if (!std::regex_match(file, match, name) || !entry.is_regular_file(error)) continue;
    ReplayListing listing;
    listing.Path = entry.path().string();
    listing.Entry.When = match[1].str() + " " + match[2].str() + ":" + match[3].str();
    listing.Entry.Players = match[4].str() == "2" ? 2 : 1;
    listing.Entry.LeftLives = std::stoi(match[5].str());
    listing.Entry.RightLives = std::stoi(match[6].str());
    found.push_back(std::move(listing));
  }
  // The names begin with the date: newest first is the names backwards.
  std::sort(found.begin(), found.end(), [](const ReplayListing& a, const ReplayListing& b) { return a.Path > b.Path; });
  // A file whose second line gives no length stays in the list with -1.
  for (ReplayListing& listing : found) listing.Entry.Ticks = TicksOf(listing.Path);
  return found;
}

ReplayList::ReplayList(ui::GameForm& game, ReplayPlayer& player, ReplayRecorder* recorder, std::string folder)
    : game_(game), player_(player), recorder_(recorder), folder_(std::move(folder)) {}

void ReplayList::Attach() {
  platform::Form& window = game_.Window();
  auto keyDown = window.OnKeyDown;
  window.OnKeyDown = [this, keyDown](std::int16_t code, int shift) {
    // The key is taken here and not passed on. Anywhere but on the menu, or during a replay, it
    // goes to the earlier handler.
    if (code == kReplayListKey && game_.MenuShown() && !player_.Playing()) return Open("", 0);
    if (keyDown) keyDown(code, shift);
  };
}

std::string ReplayList::Unplayable(std::string problem) const {
  // The file is the one chosen: its name says enough.
  const std::string prefix = folder_ + "/";
  if (problem.compare(0, prefix.size(), prefix) == 0) problem.erase(0, prefix.size());
  return ui::Translated("Этот повтор не проигрывается: ") + problem;
}

// Each pass reads the folder afresh and shows a new dialog. A replay that cannot be read leads to
// another pass with the reason shown, and closing the dialog without a choice ends the loop.
void ReplayList::Open(std::string problem, std::size_t selected) {
  for (;;) {
    std::vector<ReplayListing> files = ListReplays(folder_);
    std::vector<ui::ReplayListEntry> entries;
    entries.reserve(files.size());
    for (const ReplayListing& listing : files) entries.push_back(listing.Entry);
    ui::ReplayListForm dialog(std::move(entries), selected);
    if (!problem.empty()) dialog.ShowProblem(problem);
    dialog.OnDelete = [&files](std::size_t index) -> std::string {
      std::error_code error;
      // A file already gone gives false without an error, and counts as deleted.
      if (!std::filesystem::remove(files[index].Path, error) && error)
        return ui::Translated("Не удалось удалить: ") + error.message();
      // Keeps `files` in step with the dialog's rows, since the index chosen later is looked up
      // here.
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(index));
      return "";
    };
    game_.Services().ShowModal(dialog.Window(), game_.Window());
    if (!dialog.Chosen()) return;
    selected = *dialog.Chosen();
    Replay replay;
    try {
      replay = ReadReplay(files[selected].Path);
    } catch (const platform::Failure& failure) {
      problem = Unplayable(failure.Subject() + ": " + failure.Reason());
      continue;
    }
    // Paused before Play, because Play can fail and call back before it returns, and the callback
    // lets the recorder go on.
    if (recorder_ != nullptr) recorder_->Pause(true);
    // Open has usually returned by the time this runs, so `selected` is held by value. Leaving by
    // Escape gives an empty text, and the dialog then opens with no problem shown.
    player_.Play(std::move(replay), 1.0, [this, selected](const std::string& stopped) {
      if (recorder_ != nullptr) recorder_->Pause(false);
      Open(stopped.empty() ? stopped : Unplayable(stopped), selected);
    });
    return;
  }
}

}  // namespace app
