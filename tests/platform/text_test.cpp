// Fonts found through fontconfig, point sizes at 96 pixels per inch, Cyrillic captions rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::path(platform::FontFileFor(c.font)).filename(), c.file) << c.font.Face;
  }
}

TEST(Text, CyrillicCaptionRendersAtTheFontsLineHeight) {
  const FontSpec hud{"Times New Roman", 24, true, false};
  // The heads-up digit is 16 x 36 pixels.
  const auto zero = platform::RenderText(hud, "0");
  EXPECT_EQ(zero->Width, 16);
  EXPECT_EQ(zero->Height, 36);

  const FontSpec menu{"Times New Roman", 18, true, true};
  const auto caption = platform::RenderText(menu, "ОДИН ИГРОК");
  const auto latin = platform::RenderText(menu, "OK");
  ASSERT_EQ(caption->Coverage.size(), static_cast<std::size_t>(caption->Width) * caption->Height);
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
  const auto empty = platform::RenderText(menu, "");
  EXPECT_EQ(empty->Width, 0);
  EXPECT_EQ(empty->Height, caption->Height);
}

TEST(TextDeathTest, NoInstalledFontIsADataFileFailureNamingTheFace) {
  // A fresh process whose fontconfig knows no font folder at all.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string config = ::testing::TempDir() + "tamblix-no-fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  EXPECT_EXIT(
      {
        setenv("FONTCONFIG_FILE", config.c_str(), 1);
        try {
          platform::RenderText(FontSpec{"Times New Roman", 18, true, true}, "ВЫХОД");
        } catch (const platform::Failure& f) {
          std::exit(f.Kind() == platform::FailureKind::DataFile ? platform::ReportFailure(f) : 9);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "tamblix: font \"Times New Roman\" bold italic: no installed font matches it");
}

}  // namespace
