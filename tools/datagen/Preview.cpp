// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/datagen/Preview.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "tools/datagen/BombArt.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/ImageFiles.h"
#include "tools/datagen/Scenes.h"

namespace datagen {

namespace {

// Builds sample screens from the image files of a data folder and writes them as PNG files,
// logging a path once its file is written. Game pixels are composed first on a plain Image: the
// net is copied, and actors go on through a mask and a frame with bit operations. The result is
// then pasted into a Cairo Drawing, where captions, rings and numbers are drawn on top. That order
// matters, because a paste replaces the pixels under it. Pictures and Masks run in parallel, so
// one index names a frame and its mask.
struct Loaded {
  std::vector<Image> Pictures;
  std::vector<Image> Masks;
};

class Previewer {
 public:
  explicit Previewer(std::string dataFolder) : data_(std::move(dataFolder)) {}

  Image Picture(const std::string& name) const { return ReadPicture((std::filesystem::path(data_) / name).string()); }

  // Both vectors grow by one per frame, which keeps their indexes in step. Ask for at least one
  // frame, since DrawActor takes its size from the first picture.
  Loaded Set(const std::string& base, int frames) const {
    Loaded out;
    for (int i = 0; i < frames; ++i) {
      out.Pictures.push_back(Picture(base + FrameDigits(i) + "T.bmp"));
      out.Masks.push_back(Picture(base + FrameDigits(i) + "M.bmp"));
    }
    return out;
  }

 private:
  std::string data_;
};

enum class Op { Copy, And, Or };

void Blit(Image& canvas, const Image& picture, int x0, int y0, Op op) {
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      const int tx = x0 + x;
      const int ty = y0 + y;
      // Parts that hang over the canvas edge are dropped pixel by pixel, so an actor may stand
      // partly outside.
      if (tx < 0 || ty < 0 || tx >= canvas.Width || ty >= canvas.Height) continue;
      std::uint32_t& p = canvas.At(tx, ty);
      const std::uint32_t s = picture.At(x, y);
      // Where the mask is 0, AND clears the canvas pixel and OR then writes the frame's colour.
      // Where the mask is 0xFFFFFF and the frame 0, both steps leave the canvas as it was.
      p = op == Op::Copy ? s : op == Op::And ? (p & s) : (p | s);
    }
  }
}

// As the game draws an actor: centred on (x, y), the mask ANDed, then the frame ORed.
void DrawActor(Image& canvas, const Loaded& set, int frame, int x, int y) {
  // Frame 0 sets the corner for the whole set, so an animation does not shift between frames.
  const Image& first = set.Pictures.front();
  // Rounds down on both sides of zero: a width of 75 at x = 10 gives -27.5 and so -28, where a
  // bare cast would give -27.
  const int left = static_cast<int>(std::floor(x - first.Width / 2.0));
  const int top = static_cast<int>(std::floor(y - first.Height / 2.0));
  // The mask must go first. ANDing after the OR would wipe out the frame just drawn.
  Blit(canvas, set.Masks[static_cast<std::size_t>(frame)], left, top, Op::And);
  Blit(canvas, set.Pictures[static_cast<std::size_t>(frame)], left, top, Op::Or);
}

void Caption(cairo_t* cr, const std::string& font, double points, int r, int g, int b, double x, double y,
             const std::string& text) {
  const double size = PixelSize(points);
  cairo_set_font_face(cr, FontFace(font));
  cairo_set_font_size(cr, size);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  // Cairo places text by its baseline while y is the top of the label, so the ascent is added. The
  // extents depend on the face and size set above.
  cairo_move_to(cr, x, y + extents.ascent);
  cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0);
  cairo_show_text(cr, text.c_str());
}

void Ring(cairo_t* cr, const ui::layout::MenuItem& item) {
  const ui::layout::Box& box = item.Ring;
  // The shorter side sets the diameter, so the ring stays a circle inside a box that is not
  // square.
  const double diameter = std::min(box.Width, box.Height);
  const double border = ui::layout::RingBorder;
  const ui::layout::Rgb c = ui::layout::RingColour;
  // Showing text leaves a current point behind, and the arc would be joined to it by a line.
  cairo_new_path(cr);
  // The stroke is centred on its path, so the radius gives up half the border. A 70-pixel box with
  // a border of 4 gets radius 33 and paint from 31 to 35.
  cairo_arc(cr, box.CentreX(), box.CentreY(), diameter / 2 - border / 2, 0, 2 * kPi);
  cairo_set_source_rgb(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0);
  cairo_set_line_width(cr, border);
  cairo_stroke(cr);
}

void HudNumber(cairo_t* cr, const ui::layout::HudNumber& number, const std::string& text) {
  const ui::layout::Rgb c = number.Colour;
  Caption(cr, NumberFont(), ui::layout::HudFont.Points, c.R, c.G, c.B, number.Label.Left, number.Label.Top, text);
}

void Hud(cairo_t* cr, const std::string& left, const std::string& clock, const std::string& right) {
  HudNumber(cr, ui::layout::PlayerOneLive, left);
  HudNumber(cr, ui::layout::Timer, clock);
  HudNumber(cr, ui::layout::PlayerTwoLive, right);
}

// The menu's captions, as the game window sets them (ui/GameForm.cpp).
constexpr const char* kMenuCaptions[4] = {"ОДИН ИГРОК", "ДВА ИГРОКА", "ОБ ИГРЕ", "ВЫХОД"};

}  // namespace

void WritePreviews(const std::string& dataFolder, const std::string& outFolder, std::ostream& log) {
  std::error_code error;
  // A folder that already exists is not an error here; a real failure comes back in the error code
  // and is thrown with the path in its text.
  std::filesystem::create_directories(outFolder, error);
  if (error) throw std::runtime_error(outFolder + ": cannot be made: " + error.message());
  const auto out = [&outFolder](const std::string& name) { return (std::filesystem::path(outFolder) / name).string(); };
  const Previewer data(dataFolder);

  // The menu with each item's hover ring.
  const Image menu = data.Picture("menu.jpg");
  const auto& items = ui::layout::MenuItems;
  for (std::size_t ring = 0; ring < items.size(); ++ring) {
    // A fresh drawing for each picture keeps the previous ring from staying on the menu.
    Drawing d(kScreenWidth, kScreenHeight);
    d.Paste(menu, 0, 0);
    // Captions are matched to items by index, so the two arrays must keep the same order and
    // length.
    for (std::size_t i = 0; i < items.size(); ++i) {
      const ui::layout::MenuItem& item = items[i];
      const ui::layout::Rgb c = item.CaptionColour;
      Caption(d.Cr(), CaptionFont(), item.CaptionFont.Points, c.R, c.G, c.B, item.Caption.Left, item.Caption.Top,
              kMenuCaptions[i]);
    }
    Ring(d.Cr(), items[ring]);
    const std::string name = "menu-ring" + std::to_string(ring) + ".png";
    WritePng(out(name), d.Flatten());
    log << out(name) << "\n";
  }

  const Image field = data.Picture("Fback.jpg");
  const Image net = data.Picture("Net.bmp");
  const Loaded left = data.Set("Char1", 6);
  const Loaded right = data.Set("Char2", 6);
  const Loaded bomb = data.Set("bomb", kBombFrames);
  const Loaded blast = data.Set("exp", kExplosionFrames);

  // Positions are actor centres. BombFrame counts into the explosion set when Exploding is true
  // and into the bomb set otherwise, so it must be in range for the set chosen.
  struct Scene {
    const char* Name;
    int LeftFrame, LeftX, LeftY;
    int RightFrame, RightX, RightY;
    bool Exploding;
    int BombFrame, BombX, BombY;
    const char* Lives1;
    const char* Clock;
    const char* Lives2;
  };
  const Scene scenes[] = {
      {"match-start.png", 0, 100, 400, 0, 500, 400, false, 0, 500, 330, "15", "11", "15"},
      {"match-rally.png", 5, 180, 214, 2, 430, 342, false, 3, 300, 150, "12", "7", "9"},
      {"match-net.png", 0, 250, 400, 4, 380, 250, false, 7, 315, 258, "3", "2", "5"},
      {"match-explosion.png", 1, 120, 400, 0, 520, 400, true, 2, 470, 410, "8", "10", "4"},
      {"match-smoke.png", 0, 100, 400, 3, 500, 300, true, 4, 200, 410, "1", "10", "2"},
  };
  for (const Scene& s : scenes) {
    Image canvas = field;
    // The net goes down before the actors, which therefore pass in front of it; among them the
    // bomb or blast is drawn last and lies on top.
    Blit(canvas, net, kNetX, kNetY, Op::Copy);
    DrawActor(canvas, right, s.RightFrame, s.RightX, s.RightY);
    DrawActor(canvas, left, s.LeftFrame, s.LeftX, s.LeftY);
    DrawActor(canvas, s.Exploding ? blast : bomb, s.BombFrame, s.BombX, s.BombY);
    Drawing d(kScreenWidth, kScreenHeight);
    d.Paste(canvas, 0, 0);
    Hud(d.Cr(), s.Lives1, s.Clock, s.Lives2);
    WritePng(out(s.Name), d.Flatten());
    log << out(s.Name) << "\n";
  }

  // Every frame of every set over the playfield, to check edges and masks.
  {
    // Ten cells across and four rows of 160 pixels, one row per set.
    const int width = 10 * kBombFrameSize;
    Image sheet(width, 4 * 160);
    // The ground repeats a strip of the playfield: rows 170 to 329 behind the first three sets and
    // 290 to 449 behind the last, with x wrapping at the screen width.
    for (int y = 0; y < sheet.Height; ++y) {
      for (int x = 0; x < sheet.Width; ++x)
        sheet.At(x, y) = field.At(x % kScreenWidth, 170 + (y % 160) + (y / 160 == 3 ? 120 : 0));
    }
    const Loaded* sets[] = {&left, &right, &bomb, &blast};
    const int counts[] = {6, 6, kBombFrames, kExplosionFrames};
    for (int row = 0; row < 4; ++row) {
      for (int i = 0; i < counts[row]; ++i) {
        // Actors are placed by their centres, so frame 0 sits half a cell in, and row 2 is centred
        // at y = 400.
        DrawActor(sheet, *sets[row], i, kBombFrameSize / 2 + i * kBombFrameSize, 80 + row * 160);
      }
    }
    WritePng(out("frames.png"), sheet);
    log << out("frames.png") << "\n";
  }

  // The winner dialog with each picture.
  const char* results[] = {"Ewin.jpg", "Gwin.jpg", "Nwin.jpg"};
  for (const char* result : results) {
    namespace layout = ui::layout;
    const layout::Dialog& dialog = layout::WinDialog;
    Drawing d(dialog.Width, dialog.Height);
    cairo_t* cr = d.Cr();
    cairo_set_source_rgb(cr, dialog.Back.R / 255.0, dialog.Back.G / 255.0, dialog.Back.B / 255.0);
    cairo_paint(cr);
    // The outline's stroke is centred on its path, half its width in from the frame's edges.
    const double half = dialog.FrameBorder / 2.0;
    cairo_rectangle(cr, dialog.Frame.Left + half, dialog.Frame.Top + half, dialog.Frame.Width - dialog.FrameBorder,
                    dialog.Frame.Height - dialog.FrameBorder);
    cairo_set_source_rgb(cr, dialog.FrameColour.R / 255.0, dialog.FrameColour.G / 255.0, dialog.FrameColour.B / 255.0);
    cairo_set_line_width(cr, dialog.FrameBorder);
    cairo_stroke(cr);
    d.Paste(data.Picture(result), layout::WinPicture.Left, layout::WinPicture.Top);
    Caption(cr, CaptionFont(), layout::WinHeadingFont.Points, layout::WinHeadingColour.R, layout::WinHeadingColour.G,
            layout::WinHeadingColour.B, layout::WinHeading.Left, layout::WinHeading.Top, "ПОБЕДИТЕЛЬ");
    const layout::Box& ok = layout::WinButton;
    cairo_rectangle(cr, ok.Left, ok.Top, ok.Width, ok.Height);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_fill(cr);
    Caption(cr, NumberFont(), 12, 0, 0, 0, 348, 156, "OK");
    // The first letter of the picture's name makes the output name, as in win-E.png, so those
    // letters must differ or one file would replace another.
    const std::string name = std::string("win-") + result[0] + ".png";
    WritePng(out(name), d.Flatten());
    log << out(name) << "\n";
  }

  // The icon, enlarged eight times on a chequered ground.
  {
    const std::vector<std::uint32_t> icon = IconPixels();
    Image big(256, 256);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        // The icon is 32 pixels wide and a source pixel fills an 8 by 8 block: x = 20, y = 9 reads
        // index 1 * 32 + 2 = 34.
        const std::uint32_t p = icon[static_cast<std::size_t>(y / 8) * 32 + x / 8];
        // Any alpha above zero shows the full colour without blending. Clear pixels show squares
        // 16 wide, two icon pixels.
        big.At(x, y) = (p >> 24) ? (p & 0xFFFFFF) : (((x / 16 + y / 16) % 2) ? 0xC8C8C8 : 0xF0F0F0);
      }
    }
    WritePng(out("icon.png"), big);
    log << out("icon.png") << "\n";
  }
}

}  // namespace datagen
