// SPDX-License-Identifier: GPL-2.0-or-later
// The replays dialog: the keys, the pointer and a pad choose, play, remove and close; the list
// scrolls past its rows; its texts are in both catalogues.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/VirtualKeys.h"
#include "platform/headless/HeadlessServices.h"
#include "ui/Language.h"
#include "ui/ReplayListForm.h"

namespace {

namespace vk = platform::VirtualKey;

std::vector<ui::ReplayListEntry> Entries(int count) {
  std::vector<ui::ReplayListEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({.When = "2027-01-" + std::to_string(10 + i) + " 08:15"});
  return entries;
}

// The date a row shows.
std::string RowDate(const ui::ReplayListForm& list, std::size_t row) { return list.RowLabel[row][0]->Caption(); }

TEST(ReplayListForm, KeysMoveScrollRemoveAndPlay) {
  platform::HeadlessServices services;
  ui::ReplayListForm list(Entries(12), 0);
  std::vector<std::size_t> removed;
  list.OnDelete = [&](std::size_t index) {
    removed.push_back(index);
    return std::string();
  };
  EXPECT_EQ(RowDate(list, 0), "2027-01-10 08:15");
  EXPECT_TRUE(list.RowImage[0]->Visible);
  list.ListKeyDown(vk::Up);  // round to the last, which scrolls into the bottom row
  EXPECT_EQ(list.Selected(), 11u);
  EXPECT_EQ(RowDate(list, ui::ReplayListForm::kRows - 1), "2027-01-21 08:15");
  EXPECT_EQ(list.SelectedShape->Top, list.RowImage[ui::ReplayListForm::kRows - 1]->Top);
  EXPECT_EQ(list.CountLabel->Caption(), "12 / 12");

  // Delete asks first; Escape takes the question back and leaves the dialog open.
  list.ListKeyDown(vk::Delete);
  EXPECT_NE(list.Message().find("2027-01-21 08:15"), std::string::npos);
  list.ListKeyDown(vk::Escape);
  EXPECT_EQ(list.Message(), "");
  EXPECT_FALSE(list.Window().Closed());
  EXPECT_TRUE(removed.empty());
  // Delete and Enter remove it; the one before it is chosen now.
  list.ListKeyDown(vk::Delete);
  list.ListKeyDown(vk::Enter);
  EXPECT_EQ(removed, std::vector<std::size_t>{11});
  EXPECT_EQ(list.Selected(), 10u);
  EXPECT_EQ(RowDate(list, ui::ReplayListForm::kRows - 1), "2027-01-20 08:15");
  EXPECT_FALSE(list.Window().Closed());

  list.ListKeyDown(vk::Down);  // round to the first again
  EXPECT_EQ(RowDate(list, 0), "2027-01-10 08:15");
  list.ListKeyDown(vk::Enter);
  EXPECT_TRUE(list.Window().Closed());
  EXPECT_EQ(list.Chosen(), 0u);
}

TEST(ReplayListForm, AProblemRemovingStaysInTheList) {
  platform::HeadlessServices services;
  ui::ReplayListForm list(Entries(2), 1);
  list.OnDelete = [](std::size_t) { return std::string("Cannot be removed: Permission denied"); };
  list.ListKeyDown(vk::Delete);
  list.ListKeyDown(vk::Enter);
  EXPECT_EQ(list.Message(), "Cannot be removed: Permission denied");
  EXPECT_TRUE(list.RowImage[1]->Visible);
  EXPECT_FALSE(list.Window().Closed());
}

TEST(ReplayListForm, ThePointerAndAPadChoose) {
  platform::HeadlessServices services;
  {
    ui::ReplayListForm list(Entries(3), 0);
    list.RowImage[1]->OnMouseMove(1);  // where the pointer rests as the dialog opens
    EXPECT_EQ(list.Selected(), 0u);
    list.RowImage[2]->OnMouseMove(2);
    EXPECT_EQ(list.Selected(), 2u);
    list.ListKeyDown(vk::Down);  // resting on its row, the pointer leaves the keys to choose
    list.RowImage[2]->OnMouseMove(2);
    EXPECT_EQ(list.Selected(), 0u);
    list.RowImage[1]->OnClick(1);
    EXPECT_TRUE(list.Window().Closed());
    EXPECT_EQ(list.Chosen(), 1u);
  }
  {
    ui::ReplayListForm list(Entries(3), 0);
    list.Window().PadInput({0, platform::PadButton::Down, true});
    list.Window().PadInput({0, platform::PadButton::South, true});
    EXPECT_EQ(list.Chosen(), 1u);
  }
  {
    ui::ReplayListForm list(Entries(3), 0);
    list.Window().PadInput({0, platform::PadButton::Back, true});
    EXPECT_TRUE(list.Window().Closed());
    EXPECT_FALSE(list.Chosen());
  }
}

TEST(ReplayListForm, AnEmptyFolderSaysSoAndEscapeCloses) {
  platform::HeadlessServices services;
  ui::ReplayListForm list({}, 0);
  EXPECT_TRUE(list.EmptyLabel->Visible);
  EXPECT_FALSE(list.SelectedShape->Visible);
  for (const auto* row : list.RowImage) EXPECT_FALSE(row->Visible);
  list.ListKeyDown(vk::Enter);
  list.ListKeyDown(vk::Delete);
  EXPECT_FALSE(list.Window().Closed());
  list.ListKeyDown(vk::Escape);
  EXPECT_TRUE(list.Window().Closed());
  EXPECT_FALSE(list.Chosen());
}

TEST(ReplayListForm, LengthsAsAPlayerReadsThem) {
  EXPECT_EQ(ui::ReplayLengthText(-1), "?");
  EXPECT_EQ(ui::ReplayLengthText(0), "0:00");
  EXPECT_EQ(ui::ReplayLengthText(6549), "1:05");
  EXPECT_EQ(ui::ReplayLengthText(6550), "1:06");
  EXPECT_EQ(ui::ReplayLengthText(360000), "60:00");
}

// Every text of the dialog, in English from the catalogue, and each in po/ru.po.
TEST(ReplayListForm, ItsTextsAreInBothLanguages) {
  platform::HeadlessServices services;
  std::set<std::string> russian;
  std::ifstream po("po/ru.po");
  for (std::string line; std::getline(po, line);) {
    if (line.rfind("msgid \"", 0) == 0) russian.insert(line.substr(7, line.size() - 8));
  }
  std::vector<ui::ReplayListEntry> entries{{.When = "2027-01-02 08:15", .Players = 1},
                                           {.When = "2027-01-02 08:20", .Players = 2}};
  const auto texts = [&] {
    ui::ReplayListForm list(entries, 0);
    list.ListKeyDown(vk::Delete);  // the question too
    std::vector<std::string> all{list.Window().Caption};
    for (const auto& widget : list.Window().Widgets()) {
      if (const auto* label = dynamic_cast<const platform::Label*>(widget.get()); label && label->Visible) {
        if (label->Caption().find_first_not_of("0123456789 :-?") != std::string::npos) all.push_back(label->Caption());
      }
    }
    return all;
  };
  for (const std::string& text : texts()) {
    if (text.find("2027") != std::string::npos) continue;  // a date, or the question that names one
    EXPECT_TRUE(russian.count(text)) << "not in po/ru.po: " << text;
  }
  ui::SetLanguage("en", {TAMBLIX_BUILD_LOCALE});
  const std::vector<std::string> english = texts();
  ui::SetLanguage("ru", {});
  for (const std::string& text : english) {
    EXPECT_EQ(text.find('\xD0'), std::string::npos) << "untranslated: " << text;
    EXPECT_EQ(text.find('\xD1'), std::string::npos) << "untranslated: " << text;
  }
  EXPECT_NE(std::find(english.begin(), english.end(), "REPLAYS"), english.end());
  EXPECT_NE(std::find(english.begin(), english.end(), "Remove the replay of 2027-01-02 08:15?  Enter — yes,  Esc — no"),
            english.end());
}

}  // namespace
