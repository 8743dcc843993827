// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/ReplayListForm.h"

#include <algorithm>

#include "platform/VirtualKeys.h"
#include "ui/Controls.h"
#include "ui/Language.h"

namespace ui {

namespace vk = platform::VirtualKey;

namespace {

// Shows ten rows at a time of a list of entries and reports which one to play. Select moves
// selected_ and scrolls first_, and Refresh redraws the rows from those two. Pad presses are
// translated to keys and take ListKeyDown's path. Delete only asks, setting confirming_; a
// following Enter calls OnDelete and drops the entry if no problem comes back. Playing sets
// chosen_ before the form closes, so the caller reads Chosen() afterwards.
constexpr int kWidth = 546;
constexpr int kHeight = 448;
constexpr int kListTop = 84;
constexpr int kRowHeight = 25;
constexpr std::array<int, 4> kColumns{34, 214, 350, 440};  // date, players, score, length
constexpr platform::Colour kYellow{255, 255, 0};
constexpr platform::Colour kLightYellow{255, 255, 128};
constexpr platform::Colour kGreen{0, 255, 0};
constexpr platform::Colour kLightGreen{128, 255, 128};
constexpr platform::Colour kGold{232, 182, 70};
constexpr platform::Colour kRed{255, 96, 96};
const platform::Colour kRing = ColourOf(layout::RingColour);

}  // namespace

std::string ReplayLengthText(std::int64_t ticks) {
  if (ticks < 0) return "?";
  // Adding 50 rounds to the nearest second: 6549 ticks give 65 s, "1:05", and 6550 give 66 s,
  // "1:06". Minutes are not folded into hours, so an hour reads "60:00".
  const std::int64_t seconds = (ticks + 50) / 100;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

// OnDelete and Chosen() speak in indices into this list, so the caller has to keep its own list in
// the same order and drop the same entry after a deletion.
ReplayListForm::ReplayListForm(std::vector<ReplayListEntry> entries, std::size_t selected)
    : form_("ReplayListForm", Translated("Повторы"), kWidth, kHeight), entries_(std::move(entries)) {
  form_.Borderless = true;
  form_.BackColour = {0, 0, 0};
  Shape1 = &AddOutline(form_, "Shape1", platform::Shape::Kind::Rectangle, 3, 3, kWidth - 5, kHeight - 6, 3, kYellow);
  TitleLabel =
      &AddLabel(form_, "TitleLabel", 0, 10, 0, 0, Translated("ПОВТОРЫ"), kYellow, TimesFont(26.25, true, true), true);
  TitleLabel->Left = (kWidth - TitleLabel->Width) / 2;
  Line1 = &Place<platform::Line>(form_, "Line1", 21, 54, kWidth - 42, 3);
  Line1->X1 = 21;
  Line1->Y1 = 55;
  Line1->X2 = kWidth - 22;
  Line1->Y2 = 55;
  Line1->BorderWidth = 3;
  Line1->BorderColour = {0, 192, 192};
  const std::array<const char*, 4> headings{"дата", "игроки", "счёт", "длина"};
  for (std::size_t column = 0; column < 4; ++column) {
    HeadingLabel[column] = &AddLabel(form_, "HeadingLabel(" + std::to_string(column) + ")", kColumns[column], 60, 0, 0,
                                     Translated(headings[column]), kGold, TimesFont(11.25, true, true), true);
  }
  CountLabel = &AddLabel(form_, "CountLabel", 0, 26, 0, 0, "", kGold, TimesFont(11.25, true, true), true);
  EmptyLabel =
      &AddLabel(form_, "EmptyLabel", 0, kListTop + 4 * kRowHeight, 0, 0, Translated("Повторов пока нет: сыграйте матч"),
                kLightYellow, TimesFont(15.75, true, true), true);
  EmptyLabel->Left = (kWidth - EmptyLabel->Width) / 2;

  SelectedShape = &AddOutline(form_, "SelectedShape", platform::Shape::Kind::Rectangle, 20, kListTop, kWidth - 40,
                              kRowHeight, 2, kRing);
  for (std::size_t row = 0; row < kRows; ++row) {
    const int top = kListTop + static_cast<int>(row) * kRowHeight;
    auto& image =
        Place<platform::ImageWidget>(form_, "RowImage(" + std::to_string(row) + ")", 20, top, kWidth - 40, kRowHeight);
    // The screen row, not the entry: the same ten images serve whatever is scrolled into view, and
    // RowClick and RowMouseMove add first_.
    image.Index = static_cast<int>(row);
    image.OnClick = [this](int index) { RowClick(index); };
    image.OnMouseMove = [this](int index) { RowMouseMove(index); };
    RowImage[row] = &image;
    for (std::size_t column = 0; column < 4; ++column) {
      RowLabel[row][column] =
          &AddLabel(form_, "RowLabel(" + std::to_string(row) + "," + std::to_string(column) + ")", kColumns[column],
                    top + 2, 0, 0, "", kLightYellow, TimesFont(14.25, true, false), true);
    }
  }
  const int bottom = kListTop + static_cast<int>(kRows) * kRowHeight;
  for (std::size_t line = 0; line < MessageLabel.size(); ++line) {
    MessageLabel[line] =
        &AddLabel(form_, "MessageLabel(" + std::to_string(line) + ")", 24, bottom + 4 + static_cast<int>(line) * 17, 0,
                  0, "", kRed, TimesFont(11.25, true, false), true);
  }
  HintLabel = &AddLabel(form_, "HintLabel", 0, bottom + 60, 0, 0,
                        Translated("↑ ↓ и Enter — смотреть,  Delete — удалить,  Esc — назад"), kGreen,
                        TimesFont(12, true, true), true);
  HintLabel->Left = (kWidth - HintLabel->Width) / 2;
  PlaybackHintLabel = &AddLabel(form_, "PlaybackHintLabel", 0, bottom + 80, 0, 0,
                                Translated("в повторе: пробел — пауза,  + и − — скорость,  → — шаг"), kLightGreen,
                                TimesFont(11.25, true, true), true);
  PlaybackHintLabel->Left = (kWidth - PlaybackHintLabel->Width) / 2;

  form_.OnKeyDown = [this](std::int16_t code, int) { ListKeyDown(code); };
  form_.OnPadEvent = [this](const platform::PadEvent& event) { ListPadInput(event); };
  selected_ = entries_.empty() ? 0 : std::min(selected, entries_.size() - 1);
  // Scrolls just far enough to put the selection in the bottom row: entry 12 gives first_ 3,
  // showing 3 to 12.
  first_ = selected_ >= kRows ? selected_ - kRows + 1 : 0;
  Refresh();
}

// Has to follow each change to entries_, selected_ or first_. It relies on the selection lying
// within the ten rows from first_, which the constructor and Select see to; the unsigned selected_
// - first_ below would wrap otherwise.
void ReplayListForm::Refresh() {
  EmptyLabel->Visible = entries_.empty();
  SelectedShape->Visible = !entries_.empty();
  for (std::size_t row = 0; row < kRows; ++row) {
    const std::size_t index = first_ + row;
    const bool shown = index < entries_.size();
    RowImage[row]->Visible = shown;
    for (platform::Label* label : RowLabel[row]) label->Visible = shown;
    if (!shown) continue;
    const ReplayListEntry& entry = entries_[index];
    RowLabel[row][0]->SetCaption(entry.When);
    RowLabel[row][1]->SetCaption(Translated(entry.Players == 2 ? "два игрока" : "один игрок"));
    RowLabel[row][2]->SetCaption(std::to_string(entry.LeftLives) + " : " + std::to_string(entry.RightLives));
    RowLabel[row][3]->SetCaption(ReplayLengthText(entry.Ticks));
    for (platform::Label* label : RowLabel[row]) label->ForeColour = index == selected_ ? kRing : kLightYellow;
  }
  SelectedShape->Top = kListTop + static_cast<int>(selected_ - first_) * kRowHeight;
  // Which of how many, when the list is longer than its rows.
  CountLabel->Visible = entries_.size() > kRows;
  CountLabel->SetCaption(std::to_string(selected_ + 1) + " / " + std::to_string(entries_.size()));
  CountLabel->Left = kWidth - 26 - CountLabel->Width;
}

void ReplayListForm::Say(const std::string& text, platform::Colour colour) {
  // Word by word into the lines, as many as fit inside the frame; the last takes the rest.
  constexpr int kRoom = kWidth - 2 * 24;
  std::size_t at = 0;
  for (std::size_t line = 0; line < MessageLabel.size(); ++line) {
    platform::Label& label = *MessageLabel[line];
    label.ForeColour = colour;
    std::string fits;
    while (at < text.size()) {
      // After the first word, at stands on the space before the next one, so the search from at +
      // 1 finds the space that ends that word.
      std::size_t end = text.find(' ', at + 1);
      if (end == std::string::npos) end = text.size();
      const std::string longer = fits + text.substr(at, end - at);
      label.SetCaption(longer);
      // Leaves at where it is, so the word that did not fit opens the next line. The first word of
      // a line is taken however wide it is; otherwise one wider than the room would leave the line
      // empty.
      if (!fits.empty() && label.Width > kRoom && line + 1 < MessageLabel.size()) break;
      fits = longer;
      at = end;
    }
    // A continued line starts with the space that parted it from the line above. Lines the text
    // does not reach get an empty caption, which is how Say("") clears an old message.
    label.SetCaption(fits.empty() || fits[0] != ' ' ? fits : fits.substr(1));
  }
}

std::string ReplayListForm::Message() const {
  std::string text;
  for (const platform::Label* label : MessageLabel) {
    if (label->Caption().empty()) continue;
    text += (text.empty() ? "" : " ") + label->Caption();
  }
  return text;
}

void ReplayListForm::ShowProblem(const std::string& text) { Say(text, kRed); }

void ReplayListForm::Select(std::size_t index) {
  if (entries_.empty()) return;
  // PageDown relies on this cut to the last entry: from entry 7 of 15 it asks for 17 and gets 14.
  index = std::min(index, entries_.size() - 1);
  // The question names one entry, so moving to another withdraws it; otherwise Enter would delete
  // an entry the player was not asked about.
  if (confirming_ && index != selected_) {
    confirming_ = false;
    Say("", kRed);
  }
  selected_ = index;
  // Scrolls by the least that brings the selection into view: with 0 to 9 shown, choosing 10 makes
  // first_ 1.
  if (selected_ < first_) first_ = selected_;
  if (selected_ >= first_ + kRows) first_ = selected_ - kRows + 1;
  Refresh();
}

void ReplayListForm::ListKeyDown(std::int16_t keyCode) {
  const bool confirming = confirming_;
  // Handled ahead of the empty-list check so that an empty dialog can still be closed. With a
  // question up, Escape only withdraws the question.
  if (keyCode == vk::Escape) {
    if (!confirming) return form_.Close();
    confirming_ = false;
    return Say("", kRed);
  }
  if (entries_.empty()) return;
  switch (keyCode) {
    case vk::Up: return Select(selected_ == 0 ? entries_.size() - 1 : selected_ - 1);
    case vk::Down: return Select(selected_ + 1 == entries_.size() ? 0 : selected_ + 1);
    case vk::PageUp: return Select(selected_ >= kRows ? selected_ - kRows : 0);
    case vk::PageDown: return Select(selected_ + kRows);
    case vk::Home: return Select(0);
    case vk::End: return Select(entries_.size() - 1);
    case vk::Delete:
      if (confirming) return;
      confirming_ = true;
      {
        std::string question = Translated("Удалить повтор от %s?  Enter — да,  Esc — нет");
        if (const std::size_t at = question.find("%s"); at != std::string::npos)
          question.replace(at, 2, entries_[selected_].When);
        return Say(question, kYellow);
      }
    case vk::Enter: break;
    default: return;
  }
  if (!confirming) {
    chosen_ = selected_;
    return form_.Close();
  }
  confirming_ = false;
  // With no OnDelete set the entry just leaves the list. A problem keeps the entry but ends the
  // question, so another try starts with Delete again.
  const std::string problem = OnDelete ? OnDelete(selected_) : std::string();
  if (!problem.empty()) return ShowProblem(problem);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(selected_));
  // Removing the last entry moves the selection up, and first_ is pulled back to keep the rows
  // full: deleting entry 14 of 15 with first_ 5 gives selected_ 13 and first_ 4.
  if (selected_ >= entries_.size() && selected_ > 0) --selected_;
  first_ = std::min(first_, entries_.size() > kRows ? entries_.size() - kRows : 0);
  Say("", kRed);
  Select(selected_);
  // Select returns early on an empty list, so after the last deletion this call is what hides the
  // row and shows EmptyLabel.
  Refresh();
}

void ReplayListForm::ListPadInput(const platform::PadEvent& event) {
  if (!event.Down) return;
  switch (event.Button) {
    case platform::PadButton::Up: return ListKeyDown(vk::Up);
    case platform::PadButton::Down: return ListKeyDown(vk::Down);
    case platform::PadButton::South: return ListKeyDown(vk::Enter);
    case platform::PadButton::Back:
    case platform::PadButton::Start: return ListKeyDown(vk::Escape);
    default: return;
  }
}

void ReplayListForm::RowClick(int row) {
  const std::size_t index = first_ + static_cast<std::size_t>(row);
  if (index >= entries_.size()) return;
  // A click drops an open question, so it plays the entry under it rather than confirming a
  // deletion.
  confirming_ = false;
  chosen_ = index;
  selected_ = index;
  form_.Close();
}

void ReplayListForm::RowMouseMove(int row) {
  // The pointer chooses as it comes onto another row. Where it rests when the dialog opens (the
  // window system tells its place then) the newest stays chosen, and the keys choose as they go.
  const bool seen = pointerRow_ != kNoRow;
  // Motion inside one row must not select again, or it would undo a selection the keys have made
  // since.
  if (row == pointerRow_) return;
  pointerRow_ = row;
  if (seen) Select(first_ + static_cast<std::size_t>(row));
}

}  // namespace ui
