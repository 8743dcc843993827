// SPDX-License-Identifier: GPL-2.0-or-later
// The replays dialog, opened by R on the menu: the kept matches, newest first, each with its date,
// one or two players, its final score and its length. Up and Down (or the pointer) choose one,
// Enter or a click plays it, Delete removes it once Enter confirms, Escape closes the dialog. It
// knows nothing of files: the game gives it the entries and does what it is asked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Form.h"

namespace ui {

struct ReplayListEntry {
  std::string When;   // "2026-12-30 08:15"
  int Players = 1;    // 1 or 2
  int LeftLives = 0;  // the final score
  int RightLives = 0;
  std::int64_t Ticks = -1;  // the length; -1 when it cannot be told
};

class ReplayListForm {
 public:
  static constexpr std::size_t kRows = 10;  // shown at once; the list scrolls past them

  ReplayListForm(std::vector<ReplayListEntry> entries, std::size_t selected);

  platform::Form& Window() { return form_; }

  // Asked to remove an entry once the player has confirmed: the problem, empty when it is gone.
  std::function<std::string(std::size_t index)> OnDelete;

  // A line under the list, in red: why the replay chosen last could not be played.
  void ShowProblem(const std::string& text);

  // The entry to play, once the dialog has closed; none when Escape closed it.
  std::optional<std::size_t> Chosen() const { return chosen_; }
  std::size_t Selected() const { return selected_; }
  // What the lines under the list say, joined.
  std::string Message() const;

  void ListKeyDown(std::int16_t keyCode);
  void ListPadInput(const platform::PadEvent& event);
  void RowClick(int row);
  void RowMouseMove(int row);

  platform::Shape* Shape1 = nullptr;
  platform::Label* TitleLabel = nullptr;
  platform::Line* Line1 = nullptr;
  std::array<platform::Label*, 4> HeadingLabel{};
  platform::Label* CountLabel = nullptr;  // "3 / 15"
  platform::Label* EmptyLabel = nullptr;
  platform::Shape* SelectedShape = nullptr;
  std::array<platform::ImageWidget*, kRows> RowImage{};
  std::array<std::array<platform::Label*, 4>, kRows> RowLabel{};  // date, players, score, length
  std::array<platform::Label*, 3> MessageLabel{};  // a question or a problem, over as many lines as it takes
  platform::Label* HintLabel = nullptr;
  platform::Label* PlaybackHintLabel = nullptr;

 private:
  void Select(std::size_t index);
  void Refresh();
  void Say(const std::string& text, platform::Colour colour);

  platform::Form form_;
  std::vector<ReplayListEntry> entries_;
  std::size_t selected_ = 0;
  std::size_t first_ = 0;  // the entry in the top row
  static constexpr int kNoRow = -1;
  int pointerRow_ = kNoRow;  // the row the pointer was last seen on
  bool confirming_ = false;
  std::optional<std::size_t> chosen_;
};

// "1:05" for 6500 ticks of 10 ms, "?" for an unknown length.
std::string ReplayLengthText(std::int64_t ticks);

}  // namespace ui
