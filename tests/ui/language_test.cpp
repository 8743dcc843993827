// SPDX-License-Identifier: GPL-2.0-or-later
// The captions in each language: every window's texts in English from the catalogue, the
// catalogues complete, Russian as written, and bad language codes and damaged catalogues refused
// with the code or the file named.
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/MatchState.h"
#include "platform/Failure.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/HeadlessServices.h"
#include "tests/FailureOf.h"
#include "tests/ReadFile.h"
#include "ui/FormAbout.h"
#include "ui/GameForm.h"
#include "ui/Language.h"
#include "ui/MessageCatalogue.h"
#include "ui/WinForm.h"

namespace {

// Builds the game's windows headless under a chosen language and compares the texts they carry
// with fixed lists, the .po sources and the built catalogues. A window is filled with texts in the
// language current when it is made, so each check calls ui::SetLanguage before the helpers that
// build windows and collect captions. That choice is shared by the whole process, so the fixture
// puts Russian back after each test. The last test works below the windows: it damages copies of
// the English catalogue's bytes and checks the parser's message for each.
const std::vector<std::filesystem::path> kBuildLocale{TAMBLIX_BUILD_LOCALE};

class Language : public ::testing::Test {
 protected:
  // Russian needs no catalogue, so the empty folder list is enough here. Without this step a test
  // that chose English would leave later ones reading English captions where they expect the
  // Russian ones.
  void TearDown() override { ui::SetLanguage("ru", {}); }
};

// Every text a window shows (labels and buttons, not the numbers of the heads-up) and its title.
std::vector<std::string> Texts(const platform::Form& form) {
  // The title goes first and the widgets follow in the form's own order. The tests rely on these
  // positions: 0 is the game window's title, 1 to 4 its menu items, 5 the winner window's title
  // and 6 its label.
  std::vector<std::string> texts{form.Caption};
  for (const auto& widget : form.Widgets()) {
    if (const auto* label = dynamic_cast<const platform::Label*>(widget.get())) {
      // A caption of digits alone, or an empty one, gives npos and is left out; "Tamblix V1.00"
      // has other characters and stays.
      if (label->Caption().find_first_not_of("0123456789") != std::string::npos) texts.push_back(label->Caption());
    } else if (const auto* button = dynamic_cast<const platform::Button*>(widget.get())) {
      texts.push_back(button->Caption);
    }
  }
  return texts;
}

// The texts of all three windows, made in the language chosen.
std::vector<std::string> EveryWindowsTexts() {
  // Declared first so that it is destroyed last: the game form is built on these services, and the
  // winner window on the game form's timer.
  platform::HeadlessServices services;
  game::ClearGameState();
  ui::GameForm gameForm(services);
  ui::WinForm winner(gameForm.Window().Timer1);
  ui::FormAbout about;
  std::vector<std::string> texts;
  for (const platform::Form* form : {&gameForm.Window(), &winner.Window(), &about.Window()}) {
    for (std::string& text : Texts(*form)) texts.push_back(std::move(text));
  }
  return texts;
}

// The texts of the pause and the notes, which show only when they come (the settings file's
// problems in a note are the game's messages, not captions).
std::vector<std::string> NoteTexts() {
  platform::HeadlessServices services;
  game::ClearGameState();
  ui::GameForm gameForm(services);
  gameForm.Load();
  // A match has to be running, because Pause does nothing on the menu.
  gameForm.ControlImageClick(1);
  gameForm.Pause();
  std::vector<std::string> texts{gameForm.PauseLabel->Caption(), gameForm.PauseHintLabel->Caption()};
  gameForm.Resume();
  // Back to the menu, since the note of settings problems is not shown during a match.
  gameForm.KeyDown(platform::VirtualKey::Escape, 0);
  // Called after each note, because the next one reuses the same labels. Captions of digits alone
  // are skipped, which drops the made-up problems passed below.
  const auto shown = [&] {
    for (const platform::Label* label : gameForm.NoteLabels)
      if (label->Visible && label->Caption().find_first_not_of("0123456789") != std::string::npos)
        texts.push_back(label->Caption());
  };
  gameForm.ShowMusicNote(true);
  shown();
  gameForm.ShowMusicNote(false);
  shown();
  // Four problems are more than the note has room for, so it shows its heading, the first ones and
  // "and more". The numbers are filtered out, leaving just the two translatable lines.
  gameForm.ShowSettingsProblems({"1", "2", "3", "4"});
  shown();
  gameForm.ShowSettingsNotKept({"1"});
  for (const platform::Label* label : gameForm.UnsavedNoteLabels)
    if (label->Visible && label->Caption() != "1") texts.push_back(label->Caption());
  return texts;
}

bool HasCyrillic(const std::string& text) {
  // In UTF-8 the Russian letters are two bytes led by D0 or D1, and neither value can be a
  // continuation byte, so finding one means a Cyrillic character.
  return text.find('\xD0') != std::string::npos || text.find('\xD1') != std::string::npos;
}

// The msgid lines of a .po file, the header's empty one left out.
std::set<std::string> MessageIds(const std::string& path) {
  // The path is relative, so the tests must run from the folder that holds po.
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::set<std::string> ids;
  const std::string start = "msgid \"";
  for (std::string line; std::getline(in, line);) {
    // For msgid "OK" the line has 10 characters and the prefix 7, so substr(7, 2) gives OK. The
    // header's line has 8, which is not more than 7 + 1, and is skipped. An id has to stand whole
    // on its msgid line to be collected.
    if (line.rfind(start, 0) == 0 && line.size() > start.size() + 1 && line.back() == '"')
      ids.insert(line.substr(start.size(), line.size() - start.size() - 1));
  }
  return ids;
}

TEST_F(Language, EveryWindowSpeaksEnglish) {
  ui::SetLanguage("en", kBuildLocale);
  const std::vector<std::string> texts = EveryWindowsTexts();
  for (const std::string& text : texts) EXPECT_FALSE(HasCyrillic(text)) << "untranslated: " << text;
  const std::vector<std::string> expected{"Tamblix",
                                          "ONE PLAYER",
                                          "TWO PLAYERS",
                                          "ABOUT",
                                          "EXIT",
                                          "Winner",
                                          "WINNER",
                                          "OK",
                                          "Form1",
                                          "ORVENDALE Developer Group",
                                          "Tamblix V1.00",
                                          "Programming, graphics, music, design and idea:",
                                          "Code, pictures and tunes: the Tamblix team",
                                          "All drawn and composed for this game",
                                          "OK"};
  // Compares order and repeats too: OK appears once for the winner window and once for the about
  // box.
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(NoteTexts(),
            (std::vector<std::string>{"PAUSE", "P or a click to go on", "MUSIC ON", "MUSIC OFF",
                                      "Problems in the settings file:", "and more", "The settings were not saved:"}));
  // The about box's lines take the size of their text: in English too they stay inside its frame.
  ui::FormAbout about;
  for (const platform::Label* label : {about.Label1, about.Label2, about.Label3, about.Label4, about.Label5}) {
    EXPECT_LE(label->Left + label->Width, about.Shape1->Left + about.Shape1->Width) << label->Caption();
  }
}

TEST_F(Language, RussianIsTheTextsAsWritten) {
  const std::vector<std::string> written = EveryWindowsTexts();  // no language chosen: the runner's case
  EXPECT_EQ(written[1], "ОДИН ИГРОК");
  EXPECT_EQ(written[6], "ПОБЕДИТЕЛЬ");
  ui::SetLanguage("ru", kBuildLocale);  // through its catalogue
  EXPECT_EQ(EveryWindowsTexts(), written);
  // English comes in between so that the return to Russian has a loaded catalogue to drop.
  ui::SetLanguage("en", kBuildLocale);
  ui::SetLanguage("ru", {});  // back, with no catalogue at hand
  EXPECT_EQ(EveryWindowsTexts(), written);
}

// Every text the windows show is in the catalogues, and each catalogue translates all of them.
TEST_F(Language, TheCataloguesAreComplete) {
  const std::set<std::string> russian = MessageIds("po/ru.po");
  EXPECT_EQ(MessageIds("po/en.po"), russian);
  // No language is chosen here, so the texts are the Russian ones, which are themselves the
  // catalogues' ids.
  std::vector<std::string> texts = EveryWindowsTexts();
  for (std::string& text : NoteTexts()) texts.push_back(std::move(text));
  for (const std::string& text : texts) {
    if (text != "Tamblix" && text != "Form1") {  // the names of the windows
      EXPECT_TRUE(russian.count(text)) << "not in po/ru.po: " << text;
    }
  }
  for (const char* code : {"ru", "en"}) {
    const std::string file = std::string(TAMBLIX_BUILD_LOCALE) + "/" + code + "/LC_MESSAGES/tamblix.mo";
    const ui::MessageCatalogue catalogue = ui::ReadMessageCatalogue(file);
    // Checks that the id is present, not how it is worded.
    for (const std::string& id : russian) EXPECT_TRUE(catalogue.count(id)) << code << " does not translate " << id;
  }
}

TEST_F(Language, BadCodesAndMissingCataloguesAreNamed) {
  // The code becomes a folder name in the catalogue's path, so "../en" and "en/.." must be refused
  // for their form, before any lookup.
  for (const char* code : {"", "e", "EN", "english", "en_us", "../en", "en/..", "en_GB_x"}) {
    EXPECT_EQ(tests::FailureText([code] { ui::SetLanguage(code, kBuildLocale); }),
              "language \"" + std::string(code) + "\": not a language code (such as en)");
  }
  // Well formed, so it passes the check of the code and fails at the lookup, naming both the file
  // and the folder searched.
  const std::string missing = tests::FailureText([] { ui::SetLanguage("de", kBuildLocale); });
  EXPECT_NE(missing.find("language \"de\": no catalogue de/LC_MESSAGES/tamblix.mo in "), std::string::npos) << missing;
  EXPECT_NE(missing.find(TAMBLIX_BUILD_LOCALE), std::string::npos) << missing;
  EXPECT_EQ(tests::FailureText([] { ui::SetLanguage("ru", {}); }), "");
  EXPECT_EQ(ui::Translated("ВЫХОД"), "ВЫХОД");
}

std::vector<std::uint8_t> EnglishCatalogue() {
  return tests::ReadBytes(std::string(TAMBLIX_BUILD_LOCALE) + "/en/LC_MESSAGES/tamblix.mo");
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  // Lowest byte first: 2u << 16 is stored as 00 00 02 00. The caller must leave four bytes from at
  // onwards.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t Get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // The top byte is widened before its shift, as 0x80 or more shifted by 24 does not fit a signed
  // int.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Each kind of damage is refused with the file named and the reason; none reads out of bounds.
TEST_F(Language, DamagedCataloguesAreRefused) {
  const std::vector<std::uint8_t> good = EnglishCatalogue();
  // Large enough for the fixed header offsets that the cases below overwrite.
  ASSERT_GT(good.size(), 200u);
  // The untouched bytes must parse, so that each failure below comes from its damage alone.
  ASSERT_EQ(ui::ParseMessageCatalogue(good, "en.mo").at("ВЫХОД"), "EXIT");
  struct Case {
    const char* What;
    std::function<void(std::vector<std::uint8_t>&)> Damage;
    const char* Reason;
  };
  // The header holds the signature at 0, the revision at 4, the number of texts at 8 and the
  // offset of the string table at 12. A table entry is 8 bytes, length then offset, so table + 8 +
  // 4 is the offset of string 1. The value 0xFFFFFFF0 is 16 short of wrapping in 32 bits: a bounds
  // check that added to it in that width could come out small and pass.
  const Case cases[] = {
      {"empty", [](auto& b) { b.clear(); }, "shorter than its header"},
      {"no signature", [](auto& b) { b[0] ^= 0xFF; }, "no catalogue signature"},
      {"a later revision", [](auto& b) { Put32(b, 4, 2u << 16); }, "revision 2 is not known"},
      {"too many texts", [](auto& b) { Put32(b, 8, 0x10000000); }, "it claims 268435456 texts"},
      {"table past the end", [](auto& b) { Put32(b, 12, 0xFFFFFFF0); }, "its string table runs past the end"},
      {"string past the end", [](auto& b) { Put32(b, Get32(b, 12) + 8 + 4, 0xFFFFFFF0); },
       "string 1 runs past the end"},
      {"not UTF-8",
       [](auto& b) {
         const std::string text(b.begin(), b.end());
         // Moves past the 8 characters of "charset=". CP866 is as long as UTF-8, so lengths and
         // offsets stay valid and only the charset is wrong.
         const std::size_t at = text.find("charset=UTF-8") + 8;
         std::copy_n("CP866", 5, b.begin() + static_cast<std::ptrdiff_t>(at));
       },
       "its header does not say charset=UTF-8"},
      {"cut short", [](auto& b) { b.resize(b.size() - 3); }, "runs past the end"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so damage does not add up.
    std::vector<std::uint8_t> bytes = good;
    c.Damage(bytes);
    const std::string failure = tests::FailureText([&] { ui::ParseMessageCatalogue(bytes, "en.mo"); });
    EXPECT_EQ(failure.rfind("en.mo: not a usable message catalogue: ", 0), 0u) << c.What << ": " << failure;
    EXPECT_NE(failure.find(c.Reason), std::string::npos) << c.What << ": " << failure;
  }
  // The relative path given comes back absolute in the message.
  EXPECT_EQ(tests::FailureText([] { ui::ReadMessageCatalogue("po"); }),
            (std::filesystem::current_path() / "po").string() + ": is a folder, not a file");
}

}  // namespace
