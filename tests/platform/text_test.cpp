// SPDX-License-Identifier: GPL-2.0-or-later
// Fonts found by their file names (fontconfig when that fails), point sizes at 96 pixels per inch,
// captions rendered at the sizes the layouts were made for, bad UTF-8 shown as replacement marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/Failure.h"
#include "platform/Text.h"

using platform::FontSpec;

namespace {

TEST(Text, PointSizesAtNinetySixPixelsPerInch) {
  const std::pair<double, int> cases[] = {{18, 24},    {20.25, 27}, {24, 32}, {26.25, 35}, {27.75, 37},
                                          {15.75, 21}, {14.25, 19}, {12, 16}, {8.25, 11}};
  for (const auto& [points, pixels] : cases) EXPECT_EQ(platform::PixelsForPoints(points), pixels) << points;
}

TEST(Text, FacesResolveToInstalledMetricCompatibleFiles) {
  struct Case {
    FontSpec font;
    std::string file;
  } cases[] = {
      {{"Times New Roman", 18, false, false}, "LiberationSerif-Regular.ttf"},
      {{"Times New Roman", 18, true, false}, "LiberationSerif-Bold.ttf"},
      {{"Times New Roman", 18, false, true}, "LiberationSerif-Italic.ttf"},
      {{"Times New Roman", 18, true, true}, "LiberationSerif-BoldItalic.ttf"},
      {{"MS Sans Serif", 8.25, false, false}, "LiberationSans-Regular.ttf"},
      {{"MS Shell Dlg 2", 9, false, false}, "LiberationSans-Regular.ttf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::path(platform::FontFileFor(c.font)).filename(), c.file) << c.font.Face;
  }
}

// The sizes SDL_ttf 2.20 gave these captions, which the layouts of the menu, the heads-up, the
// dialogs and the error report were made with (bench/text/tamblix-compare-captions compares every
// caption pixel by pixel).
TEST(Text, CaptionsKeepTheSizesTheLayoutsWereMadeFor) {
  const FontSpec menu{"Times New Roman", 18, true, true};
  struct Case {
    FontSpec font;
    std::string text;
    int width, height;
  } cases[] = {
      {{"Times New Roman", 24, true, false}, "0", 16, 36},  // the heads-up digit
      {menu, "ОДИН ИГРОК", 159, 27},
      {menu, "TWO PLAYERS", 163, 27},
      {{"Times New Roman", 24, true, true}, "ВЫХОД", 118, 36},
      {{"Times New Roman", 26.25, true, true}, "ПОБЕДИТЕЛЬ", 241, 40},
      {{"Times New Roman", 14.25, true, true}, "Код, рисунки и мелодии: команда Tamblix", 349, 22},
      {{"Times New Roman", 8.25, false, false}, "10", 11, 13},
      {{"MS Shell Dlg 2", 9, false, false}, "Data/Char10000T.bmp: is a device, not a", 217, 14},
      {{"MS Sans Serif", 8.25, false, false}, "OK", 16, 13},
      {menu, " ", 6, 27},  // no ink, as wide as its advance
      {menu, "", 0, 27},   // the line height alone
  };
  for (const Case& c : cases) {
    const auto text = platform::RenderText(c.font, c.text);
    EXPECT_EQ(text->Width, c.width) << c.text;
    EXPECT_EQ(text->Height, c.height) << c.text;
    EXPECT_EQ(text->Coverage.size(), static_cast<std::size_t>(text->Width) * text->Height) << c.text;
  }
}

TEST(Text, CyrillicCaptionRendersAtTheFontsLineHeight) {
  const FontSpec menu{"Times New Roman", 18, true, true};
  const auto caption = platform::RenderText(menu, "ОДИН ИГРОК");
  const auto latin = platform::RenderText(menu, "OK");
  EXPECT_EQ(caption->Height, latin->Height);
  EXPECT_GT(caption->Height, platform::PixelsForPoints(18));
  EXPECT_LT(caption->Height, 2 * platform::PixelsForPoints(18));
  // Ten letters of about half an em each, not twenty (the UTF-8 bytes read one by one).
  EXPECT_GT(caption->Width, 5 * 24);
  EXPECT_LT(caption->Width, 10 * 24);
  EXPECT_EQ(*std::max_element(caption->Coverage.begin(), caption->Coverage.end()), 255);

  // A letter the font really has, not the box it draws for one it lacks.
  const auto de = platform::RenderText(menu, "Д");
  const auto missing = platform::RenderText(menu, "\xE4\xB8\x80");  // a CJK ideograph
  EXPECT_NE(de->Coverage, missing->Coverage);

  EXPECT_EQ(platform::RenderText(menu, "ОДИН ИГРОК"), caption);  // cached
}

TEST(Text, KerningPairsSitCloserThanTheirAdvances) {
  // "AV" is kerned in Liberation Serif: the pair is narrower than its letters side by side.
  const FontSpec font{"Times New Roman", 24, true, false};
  const int a = platform::RenderText(font, "A")->Width;
  const int v = platform::RenderText(font, "V")->Width;
  EXPECT_LT(platform::RenderText(font, "AV")->Width, a + v - 2);
}

TEST(Text, BadUtf8ShowsAReplacementMarkForEachBadByte) {
  const FontSpec font{"Times New Roman", 18, true, true};
  const std::string mark = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"\xFF", mark},
      {"A\xC3", "A" + mark},                                          // cut short at the end
      {"\xC3(", mark + "("},                                          // a lead byte without its follower
      {"\xE0\x80\x80", mark + mark + mark},                           // an overlong form of U+0000
      {"\xED\xA0\x80", mark + mark + mark},                           // a UTF-16 surrogate
      {"A\xF4\x90\x80\x80Z", "A" + mark + mark + mark + mark + "Z"},  // above U+10FFFF
      {"\x80\x80", mark + mark},                                      // followers alone
  };
  for (const Case& c : cases) {
    const auto text = platform::RenderText(font, c.text);
    const auto shown = platform::RenderText(font, c.shown);
    EXPECT_EQ(text->Width, shown->Width) << c.text;
    EXPECT_EQ(text->Height, shown->Height) << c.text;
    EXPECT_EQ(text->Coverage, shown->Coverage) << c.text;
  }
}

TEST(Text, TheCacheIsBounded) {
  const FontSpec font{"Times New Roman", 8.25, false, false};
  const auto first = platform::RenderText(font, "first");
  EXPECT_EQ(platform::RenderText(font, "first"), first);
  for (int i = 0; i < 1024; ++i) platform::RenderText(font, std::to_string(i));  // a long match's counters
  const auto again = platform::RenderText(font, "first");
  EXPECT_NE(again, first);  // rendered again: the cache was emptied on the way
  EXPECT_EQ(again->Coverage, first->Coverage);
}

int ExitWithFailure(const platform::Failure& f) {
  return f.Kind() == platform::FailureKind::DataFile ? platform::ReportFailure(f) : 9;
}

// A fresh process with its own font folders: an empty fontconfig configuration, and the font
// folders of the XDG variables (and HOME) under a temporary folder.
struct FontWorld {
  std::filesystem::path Root;

  explicit FontWorld(const std::string& name) : Root(std::filesystem::path(::testing::TempDir()) / name) {
    std::filesystem::remove_all(Root);
    std::filesystem::create_directories(Root / "data" / "fonts");
    std::ofstream(Root / "empty.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  }
  // Run in the child: enters this world, runs the lookups and exits, with 0 when they pass, the
  // report's code for a data-file failure and 9 for any other.
  [[noreturn]] void Run(bool fontconfigKnowsNothing, const std::function<void()>& lookups) const {
    setenv("HOME", Root.c_str(), 1);
    setenv("XDG_DATA_HOME", (Root / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (Root / "none").c_str(), 1);
    if (fontconfigKnowsNothing) setenv("FONTCONFIG_FILE", (Root / "empty.conf").c_str(), 1);
    try {
      lookups();
    } catch (const platform::Failure& f) {
      std::exit(ExitWithFailure(f));
    }
    std::exit(0);
  }
};

TEST(TextDeathTest, NoInstalledFontIsADataFileFailureNamingTheFace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FontWorld world("tamblix-no-fonts");
  EXPECT_EXIT(world.Run(true,
                        [] {
                          platform::RenderText(FontSpec{"Times New Roman", 18, true, true}, "ВЫХОД");
                        }),
              ::testing::ExitedWithCode(1),
              "tamblix: font \"Times New Roman\" bold italic: no installed font matches it");
}

TEST(TextDeathTest, TheFontFoldersAreSearchedWithoutFontconfig) {
  // The file deep in the user's folder, beside a link back up that must not be followed forever;
  // fontconfig knows no font, so only the search can find it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FontWorld world("tamblix-own-fonts");
  const std::filesystem::path deep = world.Root / "data" / "fonts" / "truetype" / "liberation2";
  std::filesystem::create_directories(deep);
  std::filesystem::create_directory_symlink("..", deep / "loop");
  // The copy is made from the system's folders without asking the renderer: the child process
  // runs this set-up too, and its lookup must start from nothing.
  std::filesystem::path installed;
  for (const char* folder : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().filename() == "LiberationSerif-Bold.ttf") installed = it->path();
    }
  }
  if (installed.empty()) GTEST_SKIP() << "LiberationSerif-Bold.ttf is not installed in the system's font folders";
  std::filesystem::copy_file(installed, deep / "LiberationSerif-Bold.ttf");
  const FontSpec bold{"Times New Roman", 18, true, false};
  EXPECT_EXIT(world.Run(true,
                        [&] {
                          if (platform::FontFileFor(bold) != (deep / "LiberationSerif-Bold.ttf").string()) std::exit(3);
                          if (platform::RenderText(bold, "ВЫХОД")->Width == 0) std::exit(4);
                          platform::FontFileFor(FontSpec{"Times New Roman", 18, false, false});  // not there
                        }),
              ::testing::ExitedWithCode(1), "tamblix: font \"Times New Roman\": no installed font matches it");
}

TEST(TextDeathTest, FontconfigFindsWhatTheFoldersDoNotHold) {
  // The usual folders hidden: the system's fontconfig still knows the installed Liberation fonts.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FontWorld world("tamblix-fontconfig-fonts");
  const FontSpec italic{"Times New Roman", 18, false, true};
  EXPECT_EXIT(world.Run(false,
                        [&] {
                          const std::string file = platform::FontFileFor(italic);
                          if (std::filesystem::path(file).filename() != "LiberationSerif-Italic.ttf") std::exit(3);
                          if (platform::RenderText(italic, "ВЫХОД")->Width == 0) std::exit(4);
                        }),
              ::testing::ExitedWithCode(0), "");
}

TEST(TextDeathTest, AFontFileThatIsNoFontIsADataFileFailureNamingIt) {
  // Found by its name in the user's font folder, but damaged: the caption is never drawn from it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Reason;
  } cases[] = {
      {"empty", "", "the file is empty"},
      {"not a font", std::string(4096, 'x'), "not a font FreeType reads"},
      {"cut short", std::string("\0\1\0\0\0\x0c\0\x80", 8), "not a font FreeType reads"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const FontWorld world("tamblix-damaged-font");
    const std::filesystem::path file = world.Root / "data" / "fonts" / "LiberationSerif-Bold.ttf";
    std::ofstream(file, std::ios::binary) << c.Bytes;
    EXPECT_EXIT(world.Run(true,
                          [] {
                            platform::RenderText(FontSpec{"Times New Roman", 18, true, false}, "ВЫХОД");
                          }),
                ::testing::ExitedWithCode(1),
                "tamblix: font \"Times New Roman\" bold: cannot open " + file.string() + ": " + c.Reason);
  }
}

}  // namespace
