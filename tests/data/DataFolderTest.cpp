// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped Data folder: exactly the files the game opens, each of the format its name says,
// and pictures that fit where the game puts them and keep its captions readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "game/MatchState.h"
#include "platform/headless/HeadlessServices.h"
#include "tests/data/DataFiles.h"
#include "ui/GameForm.h"
#include "ui/Language.h"
#include "ui/Layout.h"

namespace datatest {
namespace {

TEST(DataFolder, HoldsExactlyTheFilesTheGameOpens) {
  const std::vector<std::string> names = GameFileNames();
  ASSERT_EQ(names.size(), 66u);
  const std::set<std::string> expected(names.begin(), names.end());
  std::set<std::string> found;
  ASSERT_TRUE(std::filesystem::is_directory("Data")) << "run the tests from the project root";
  for (const auto& entry : std::filesystem::directory_iterator("Data")) {
    if (entry.is_regular_file()) found.insert(entry.path().filename().string());
  }
  for (const std::string& name : expected) {
    EXPECT_TRUE(found.count(name)) << "missing Data/" << name;
  }
  // An extra file, "Menu.jpg" beside "menu.jpg" say, would make the game's case-blind lookup
  // ambiguous.
  for (const std::string& name : found) {
    EXPECT_TRUE(expected.count(name)) << "Data/" << name << " is not a file the game opens";
  }
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(DataFolder, EachFileIsOfTheFormatItsNameSays) {
  for (const std::string& name : GameFileNames()) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = ReadBytes(DataPath(name));
    ASSERT_GT(bytes.size(), 54u);
    const std::string extension = name.substr(name.size() - 4);
    if (extension == ".bmp") {
      // An uncompressed 24-bit Windows bitmap with the common 40-byte header.
      ASSERT_EQ(bytes[0], 'B');
      ASSERT_EQ(bytes[1], 'M');
      EXPECT_EQ(Le32(bytes, 2), bytes.size());
      EXPECT_EQ(Le32(bytes, 14), 40u);
      EXPECT_EQ(bytes[28] | (bytes[29] << 8), 24);
      EXPECT_EQ(Le32(bytes, 30), 0u);
      const Picture picture = LoadPicture(DataPath(name));
      ASSERT_GT(picture.Width, 0) << picture.Error;
      EXPECT_EQ(static_cast<std::uint32_t>(picture.Width), Le32(bytes, 18));
      EXPECT_EQ(static_cast<std::uint32_t>(picture.Height), Le32(bytes, 22));
      const std::uint32_t row = (static_cast<std::uint32_t>(picture.Width) * 3 + 3) / 4 * 4;
      EXPECT_EQ(bytes.size(), 54u + row * static_cast<std::uint32_t>(picture.Height));
    } else if (extension == ".jpg") {
      ASSERT_EQ(bytes[0], 0xFF);
      ASSERT_EQ(bytes[1], 0xD8);
      ASSERT_EQ(bytes[2], 0xFF);
      EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
      EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);
      const Picture picture = LoadPicture(DataPath(name));
      EXPECT_GT(picture.Width, 0) << picture.Error;
    } else {
      ASSERT_EQ(extension, ".mid");
      EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd");  // the chunks: TunesTest
    }
  }
}

TEST(DataFolder, PicturesFitWhereTheGameShowsThem) {
  for (const char* name : {"menu.jpg", "Fback.jpg"}) {
    const Picture background = LoadPicture(DataPath(name));
    EXPECT_EQ(background.Width, 640) << name;
    EXPECT_EQ(background.Height, 480) << name;
  }
  // The net is copied with its top-left corner at (310, 300): centred on the net line x = 315
  // and reaching down to the floor line y = 450.
  const Picture net = LoadPicture(DataPath("Net.bmp"));
  EXPECT_EQ(net.Width, 10);
  EXPECT_EQ(300 + net.Height, 450);
  // The winner picture sits at its corner of the dialog, inside the frame, left of the heading
  // and the OK button.
  namespace layout = ui::layout;
  for (const char* name : {"Ewin.jpg", "Gwin.jpg", "Nwin.jpg"}) {
    SCOPED_TRACE(name);
    const Picture win = LoadPicture(DataPath(name));
    ASSERT_GT(win.Width, 0) << win.Error;
    EXPECT_LE(layout::WinPicture.Left + win.Width, std::min(layout::WinButton.Left, layout::WinHeading.Left));
    EXPECT_LE(layout::WinPicture.Top + win.Height, layout::WinDialog.Height - 2 * layout::WinDialog.Frame.Top);
    EXPECT_GE(win.Width, 120);
    EXPECT_GE(win.Height, 120);
  }
}

// The share of pixels in the box whose contrast with `colour` is at least `ratio`.
double ReadableShare(const Picture& p, int x0, int y0, int w, int h, std::uint32_t colour, double ratio) {
  int good = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) good += Contrast(Luminance(p.At(x, y)), Luminance(colour)) >= ratio;
  }
  return static_cast<double>(good) / (w * h);
}

// Where a label's letters fall: its box from the game window's layout, the ink some pixels below
// its top and about so wide and high.
struct TextPlace {
  const char* What;
  ui::layout::Box Label;
  int InkTop, W, H;
  ui::layout::Rgb Colour;
};

TEST(DataFolder, MenuCaptionsAndHoverRingsStandOut) {
  const Picture menu = LoadPicture(DataPath("menu.jpg"));
  ASSERT_EQ(menu.Width, 640) << menu.Error;
  const auto& items = ui::layout::MenuItems;
  const TextPlace captions[] = {
      {"ОДИН ИГРОК", items[0].Caption, 4, 150, 24, items[0].CaptionColour},
      {"ДВА ИГРОКА", items[1].Caption, 4, 150, 24, items[1].CaptionColour},
      {"ОБ ИГРЕ", items[2].Caption, 4, 115, 27, items[2].CaptionColour},
      {"ВЫХОД", items[3].Caption, 4, 110, 32, items[3].CaptionColour},
  };
  for (const TextPlace& c : captions) {
    EXPECT_GE(ReadableShare(menu, c.Label.Left, c.Label.Top + c.InkTop, c.W, c.H, c.Colour.Pixel(), 3.0), 0.97)
        << c.What;
  }
  // Each light green ring (a circle 73 across, 3 pixels wide) must show against what lies under it.
  for (const ui::layout::MenuItem& item : items) {
    const ui::layout::Box& ring = item.Ring;
    const double middle = std::min(ring.Width, ring.Height) / 2.0 - ui::layout::RingBorder / 2.0;  // 35
    int good = 0;
    const int samples = 360;
    for (int i = 0; i < samples; ++i) {
      const double a = i * 2 * 3.14159265358979 / samples;
      const int x = static_cast<int>(std::lround(ring.CentreX() + std::cos(a) * middle));
      const int y = static_cast<int>(std::lround(ring.CentreY() + std::sin(a) * middle));
      good += Contrast(Luminance(menu.At(x, y)), Luminance(ui::layout::RingColour.Pixel())) >= 2.5;
    }
    EXPECT_GE(good, samples * 95 / 100) << "ring at " << ring.CentreX() << ", " << ring.CentreY();
  }
}

// The menu as the game composes it, in each of its languages: each caption's letters (what the
// caption adds to the picture) lie inside its label, clear of the label's right edge where they
// would be cut off, and on art they stand out against.
TEST(DataFolder, MenuCaptionsFitAndStayReadableInEveryLanguage) {
  for (const char* language : {"ru", "en"}) {
    SCOPED_TRACE(language);
    ui::SetLanguage(language, {TAMBLIX_BUILD_LOCALE});
    platform::HeadlessServices services;
    game::ClearGameState();
    ui::GameForm game(services);
    game.Load();
    game.OnePlayerShape->Visible = false;  // only the captions differ between the two pictures
    const auto picture = [&game] {
      platform::Canvas canvas;
      game.Window().Compose(canvas);
      Picture out;
      out.Width = canvas.Width;
      out.Height = canvas.Height;
      out.Pixels.assign(canvas.Pixels.begin(), canvas.Pixels.end());
      return out;
    };
    const Picture with = picture();
    const platform::Label* labels[4] = {game.OnePlayerLabel, game.TwoPlayerLabel, game.AboutLabel, game.ExitLabel};
    for (const platform::Label* label : labels) const_cast<platform::Label*>(label)->Visible = false;
    const Picture without = picture();
    for (int i = 0; i < 4; ++i) {
      const platform::Label& label = *labels[i];
      SCOPED_TRACE(label.Caption());
      int left = 640, right = -1, top = 480, bottom = -1;
      // The rows of the label and some above and below it (the other labels lie farther away).
      for (int y = std::max(0, label.Top - 12); y < std::min(480, label.Top + label.Height + 12); ++y) {
        for (int x = 0; x < 640; ++x) {
          if (with.At(x, y) == without.At(x, y)) continue;
          EXPECT_TRUE(x >= label.Left && x < label.Left + label.Width && y >= label.Top && y < label.Top + label.Height)
              << "ink outside the label at " << x << ", " << y;
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
      }
      ASSERT_GE(right, left);
      EXPECT_LE(right, label.Left + label.Width - 4) << "cut off at the label's right edge";
      const ui::layout::Rgb colour = ui::layout::MenuItems[static_cast<std::size_t>(i)].CaptionColour;
      EXPECT_GE(ReadableShare(without, left, top, right - left + 1, bottom - top + 1, colour.Pixel(), 3.0), 0.97);
    }
  }
  ui::SetLanguage("ru", {});
}

TEST(DataFolder, HeadsUpNumbersStayReadableOnThePlayfield) {
  const Picture field = LoadPicture(DataPath("Fback.jpg"));
  ASSERT_EQ(field.Width, 640) << field.Error;
  // Times New Roman bold 24 pt: two digits about 32 pixels wide, their ink some 8 to 30 pixels
  // below the label's top.
  using ui::layout::PlayerOneLive, ui::layout::Timer, ui::layout::PlayerTwoLive;
  const TextPlace numbers[] = {
      {"left lives", PlayerOneLive.Label, 6, 34, 24, PlayerOneLive.Colour},
      {"rally clock", Timer.Label, 6, 34, 24, Timer.Colour},
      {"right lives", PlayerTwoLive.Label, 6, 34, 24, PlayerTwoLive.Colour},
  };
  for (const TextPlace& n : numbers) {
    EXPECT_GE(ReadableShare(field, n.Label.Left, n.Label.Top + n.InkTop, n.W, n.H, n.Colour.Pixel(), 3.0), 0.97)
        << n.What;
  }
}

}  // namespace
}  // namespace datatest
