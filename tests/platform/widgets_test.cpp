// SPDX-License-Identifier: GPL-2.0-or-later
// What each widget paints: rings, frames, lines, captions, pictures and buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "platform/Widgets.h"

using platform::Canvas;
using platform::Colour;
using platform::Pixel;

namespace {

constexpr Pixel Ground = 0x102030;  // the canvas under every widget here

bool InBox(const platform::Widget& w, int x, int y) { return w.Contains(x, y); }

TEST(ShapeCircle, RingIsATrueCircleInsideItsBoxInItsExactColour) {
  struct Case {
    int left, top, width, height, border;
  } cases[] = {
      {153, 24, 73, 76, 3}, {10, 10, 76, 73, 3}, {5, 100, 40, 40, 2}, {100, 150, 120, 30, 5}, {-20, -10, 60, 60, 3}};
  const Colour green{128, 255, 128};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.left << "," << c.top);
    Canvas canvas(260, 200, Ground);
    platform::Shape ring;
    ring.ShapeKind = platform::Shape::Kind::Circle;
    ring.Left = c.left, ring.Top = c.top, ring.Width = c.width, ring.Height = c.height;
    ring.BorderWidth = c.border;
    ring.BorderColour = green;
    ring.Paint(canvas);

    const double radius = std::min(c.width, c.height) / 2.0;
    const double cx = c.left + c.width / 2.0, cy = c.top + c.height / 2.0;
    int exact = 0;
    int minX = 1 << 20, maxX = -(1 << 20), minY = 1 << 20, maxY = -(1 << 20);
    for (int y = 0; y < canvas.Height; ++y) {
      for (int x = 0; x < canvas.Width; ++x) {
        const Pixel p = canvas.At(x, y);
        if (p == Ground) continue;
        ASSERT_TRUE(InBox(ring, x, y)) << "painted outside the box at " << x << "," << y;
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        // Touched pixels lie on the ring, the fully covered ones well inside its edges.
        ASSERT_LT(d, radius + 1.0) << x << "," << y;
        ASSERT_GT(d, radius - c.border - 1.0) << x << "," << y;
        if (p == green.ToPixel()) {
          ++exact;
          ASSERT_LE(d, radius + 0.01);
          ASSERT_GE(d, radius - c.border - 0.01);
        }
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
    // Round, not squeezed into the box: as wide as it is high, about the smaller side; the
    // anti-aliased edges leave a band border - 1 pixels wide of exactly the colour.
    if (c.left >= 0 && c.top >= 0) {
      EXPECT_GT(exact, 4 * radius * (c.border - 1)) << "too few pixels of exactly the colour";
      EXPECT_NEAR(maxX - minX + 1, 2 * radius, 1.0);
      EXPECT_NEAR(maxY - minY + 1, 2 * radius, 1.0);
    }
  }
}

TEST(ShapeRectangle, OutlineLiesInsideTheBoxBorderWidthWide) {
  for (int border : {1, 3, 30}) {
    Canvas canvas(50, 40, Ground);
    platform::Shape frame;
    frame.Left = 3, frame.Top = 4, frame.Width = 41, frame.Height = 30, frame.BorderWidth = border;
    frame.BorderColour = {255, 255, 0};
    frame.Paint(canvas);
    for (int y = 0; y < canvas.Height; ++y) {
      for (int x = 0; x < canvas.Width; ++x) {
        const bool inside = frame.Contains(x, y);
        const bool onBorder = inside && (x < 3 + border || x >= 44 - border || y < 4 + border || y >= 34 - border);
        ASSERT_EQ(canvas.At(x, y), onBorder ? 0xFFFF00u : Ground) << border << ": " << x << "," << y;
      }
    }
  }
}

TEST(LineWidget, LevelLineCoversItsWidthAndSlantedLineStaysNearItsPath) {
  Canvas canvas(600, 120, Ground);
  platform::Line level;
  level.X1 = 21, level.Y1 = 84, level.X2 = 576, level.Y2 = 84, level.BorderWidth = 4;
  level.BorderColour = {0, 192, 192};
  level.Paint(canvas);
  int rows = 0;
  for (int y = 70; y < 100; ++y) {
    if (canvas.At(300, y) == 0x00C0C0u) ++rows;
    else EXPECT_EQ(canvas.At(300, y), Ground) << y;  // crisp: no half-covered rows
  }
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(canvas.At(21, 84), 0x00C0C0u);
  EXPECT_EQ(canvas.At(576, 84), 0x00C0C0u);
  EXPECT_EQ(canvas.At(15, 84), Ground);
  EXPECT_EQ(canvas.At(582, 84), Ground);

  Canvas slanted(100, 100, Ground);
  platform::Line diagonal;
  diagonal.X1 = 10, diagonal.Y1 = 10, diagonal.X2 = 80, diagonal.Y2 = 60, diagonal.BorderWidth = 3;
  diagonal.BorderColour = {255, 0, 0};
  diagonal.Paint(slanted);
  int exact = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      if (slanted.At(x, y) == Ground) continue;
      // Distance from the pixel centre to the line through the end points' centres.
      const double d = std::abs((x - 10) * 50.0 - (y - 10) * 70.0) / std::hypot(70.0, 50.0);
      ASSERT_LT(d, 2.6) << x << "," << y;
      if (slanted.At(x, y) == 0xFF0000u) ++exact;
    }
  }
  EXPECT_GT(exact, 150);
}

TEST(LabelWidget, CaptionInItsColourSizedOrClippedToItsBox) {
  platform::Label label;
  label.Left = 10, label.Top = 5;
  label.ForeColour = {255, 255, 0};
  label.Font = {"Times New Roman", 24, true, true};
  label.AutoSize = true;
  label.SetCaption("ВЫХОД");
  const auto text = platform::RenderText(label.Font, "ВЫХОД");
  EXPECT_EQ(label.Width, text->Width);
  EXPECT_EQ(label.Height, text->Height);

  Canvas canvas(200, 60, Ground);
  label.Paint(canvas);
  int exact = 0, right = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (canvas.At(x, y) == Ground) continue;
      ASSERT_TRUE(label.Contains(x, y));
      if (canvas.At(x, y) == 0xFFFF00u) ++exact;
      right = std::max(right, x);
    }
  }
  EXPECT_GT(exact, 100);

  // Without AutoSize the caption is cut off at the box.
  label.AutoSize = false;
  label.Width = (right - 10) / 2;
  label.Height = 20;
  Canvas clipped(200, 60, Ground);
  label.Paint(clipped);
  int painted = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (clipped.At(x, y) == Ground) continue;
      ASSERT_TRUE(label.Contains(x, y)) << x << "," << y;
      ++painted;
    }
  }
  EXPECT_GT(painted, 0);
}

TEST(LabelWidget, SetCaptionChangesOnlyWhenTheCaptionDiffersButAlwaysMeasures) {
  platform::Label label;
  label.Font = {"Times New Roman", 24, true, false};
  const std::uint64_t start = label.Revision();
  label.SetCaption("0");
  EXPECT_GT(label.Revision(), start);
  EXPECT_EQ(label.Width, 0);  // not AutoSize: the box stays

  const std::uint64_t after = label.Revision();
  label.AutoSize = true;
  label.SetCaption("0");
  EXPECT_EQ(label.Revision(), after);
  EXPECT_EQ(label.Width, 16);
  EXPECT_EQ(label.Height, 36);
}

TEST(ImageWidgetPaint, PictureAtItsPlaceSizedOrCutToTheBox) {
  auto picture = std::make_shared<platform::Picture>();
  picture->Width = 4, picture->Height = 3;
  for (Pixel i = 0; i < 12; ++i) picture->Pixels.push_back(0x010203 * (i + 1));

  platform::ImageWidget image;
  image.Left = 2, image.Top = 1, image.Width = 25, image.Height = 22;
  Canvas none(10, 8, Ground);
  image.Paint(none);  // a hot spot without a picture shows nothing
  EXPECT_EQ(none.Pixels, Canvas(10, 8, Ground).Pixels);

  image.AutoSize = true;
  image.SetPicture(picture);
  EXPECT_EQ(image.Width, 4);
  EXPECT_EQ(image.Height, 3);

  platform::ImageWidget cut;
  cut.Left = 2, cut.Top = 1, cut.Width = 2, cut.Height = 2;
  cut.SetPicture(picture);
  EXPECT_EQ(cut.Width, 2);  // no AutoSize: the box stays
  for (const platform::ImageWidget* w : {&image, &cut}) {
    Canvas canvas(10, 8, Ground);
    w->Paint(canvas);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool shown = x >= 2 && y >= 1 && x < 2 + w->Width && y < 1 + w->Height;
        ASSERT_EQ(canvas.At(x, y), shown ? picture->At(x - 2, y - 1) : Ground) << x << "," << y;
      }
    }
  }
}

// The colours of one ring of a button's bevel, `inset` pixels in from its box: the top and left
// edges, then the bottom and right ones. Each edge must be of one colour.
std::pair<Pixel, Pixel> BevelRing(const Canvas& c, const platform::Button& b, int inset) {
  const int x0 = b.Left + inset, y0 = b.Top + inset, x1 = b.Left + b.Width - inset, y1 = b.Top + b.Height - inset;
  const Pixel topLeft = c.At(x0, y0), bottomRight = c.At(x1 - 1, y1 - 1);
  for (int x = x0; x < x1; ++x) {
    EXPECT_EQ(c.At(x, y0), topLeft) << "top edge, inset " << inset << ", x " << x;
    EXPECT_EQ(c.At(x, y1 - 1), bottomRight) << "bottom edge, inset " << inset << ", x " << x;
  }
  for (int y = y0 + 1; y < y1 - 1; ++y) {
    EXPECT_EQ(c.At(x0, y), topLeft) << "left edge, inset " << inset << ", y " << y;
    EXPECT_EQ(c.At(x1 - 1, y), bottomRight) << "right edge, inset " << inset << ", y " << y;
  }
  return {topLeft, bottomRight};
}

TEST(ButtonPaint, RaisedLitFromTheTopLeftPressedFlatAndSunken) {
  platform::Button button;
  button.Left = 20, button.Top = 10, button.Width = 244, button.Height = 37;
  button.Caption = "OK";
  button.Font = {"Times New Roman", 12, true, false};
  button.Default = button.Cancel = true;
  const Pixel black = 0x000000, white = 0xFFFFFF, face = 0x808080, light = 0xBFBFBF, dark = 0x404040;

  Canvas raised(300, 60, Ground);
  button.Paint(raised);
  button.Pressed = true;
  Canvas sunken(300, 60, Ground);
  button.Paint(sunken);

  // The default button's black frame, then the bevel: white over black and light over dark when
  // raised; one flat dark ring with the face inside it when pressed.
  using Ring = std::pair<Pixel, Pixel>;
  EXPECT_EQ(BevelRing(raised, button, 0), Ring(black, black));
  EXPECT_EQ(BevelRing(raised, button, 1), Ring(white, black));
  EXPECT_EQ(BevelRing(raised, button, 2), Ring(light, dark));
  EXPECT_EQ(BevelRing(sunken, button, 0), Ring(black, black));
  EXPECT_EQ(BevelRing(sunken, button, 1), Ring(dark, dark));
  EXPECT_EQ(BevelRing(sunken, button, 2), Ring(face, face));
  for (const Canvas* c : {&raised, &sunken}) {
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 300; ++x) {
        if (!button.Contains(x, y)) {
          ASSERT_EQ(c->At(x, y), Ground) << x << "," << y;
        }
      }
    }
  }
}

TEST(ButtonPaint, CaptionCentredOnTheFaceAndOnePixelDownAndRightWhenPressed) {
  platform::Button button;
  button.Left = 20, button.Top = 10, button.Width = 244, button.Height = 37;
  button.Caption = "OK";
  button.Font = {"Times New Roman", 12, true, false};
  button.Default = true;
  const auto text = platform::RenderText(button.Font, "OK");
  ASSERT_GT(text->Width, 0);

  for (bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "pressed" : "raised");
    button.Pressed = pressed;
    Canvas canvas(300, 60, Ground);
    button.Paint(canvas);
    // Black text laid over the grey face by its coverage, its box centred in the button (the
    // halves rounded down), shifted by one pixel both ways when pressed.
    const int shift = pressed ? 1 : 0;
    const int x0 = button.Left + (button.Width - text->Width) / 2 + shift;
    const int y0 = button.Top + (button.Height - text->Height) / 2 + shift;
    int ink = 0;
    for (int y = 0; y < text->Height; ++y) {
      for (int x = 0; x < text->Width; ++x) {
        const std::uint32_t cover = text->Coverage[static_cast<std::size_t>(y) * text->Width + x];
        const Pixel grey = (0x80 * (255 - cover) + 127) / 255;
        ASSERT_EQ(canvas.At(x0 + x, y0 + y), grey * 0x010101u) << x << "," << y;
        ink += cover > 0;
      }
    }
    EXPECT_GT(ink, 20);
    // Around the caption's box, up to the focus rectangle, lies the bare face.
    for (int y = button.Top + 5; y < button.Top + button.Height - 5; ++y) {
      for (int x = button.Left + 5; x < button.Left + button.Width - 5; ++x) {
        const bool inCaption = x >= x0 && x < x0 + text->Width && y >= y0 && y < y0 + text->Height;
        if (!inCaption) {
          ASSERT_EQ(canvas.At(x, y), 0x808080u) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace

// A shade lays its colour over its box only, each channel mixed by its opacity and rounded; it
// takes the mouse only with a click handler, and clipped by the canvas it paints what it can.
TEST(ShadePaint, MixesItsColourOverItsBoxOnly) {
  struct Case {
    platform::Colour ShadeColour;
    std::uint8_t Opacity;
    Pixel Under, Want;
  };
  const Case cases[] = {
      {{0, 0, 0}, 128, 0xFF8001, 0x7F4000},     // black at half: each channel halved, rounded
      {{0, 0, 0}, 0, 0x123456, 0x123456},       // nothing
      {{16, 18, 52}, 255, 0xFFFFFF, 0x101234},  // all of it: the colour itself
      {{255, 255, 255}, 51, 0x000000, 0x333333},
  };
  for (const Case& c : cases) {
    Canvas canvas(8, 6, c.Under);
    platform::Shade shade;
    shade.ShadeColour = c.ShadeColour;
    shade.Opacity = c.Opacity;
    shade.Left = 2;
    shade.Top = 1;
    shade.Width = 10;  // past the canvas's right edge
    shade.Height = 3;
    shade.Paint(canvas);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(canvas.At(x, y), x >= 2 && y >= 1 && y < 4 ? c.Want : c.Under) << x << "," << y;
  }
  platform::Shade shade;
  EXPECT_FALSE(shade.TakesMouse());
  shade.OnClick = [](int) {};
  EXPECT_TRUE(shade.TakesMouse());
}
