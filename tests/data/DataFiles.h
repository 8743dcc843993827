// SPDX-License-Identifier: GPL-2.0-or-later
// What the tests of the shipped Data folder share: the list of files the game opens, and
// reading a file or a picture back from Data/ (the tests run from the project root).
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/ReadFile.h"

namespace datatest {

inline std::string DataPath(const std::string& name) { return "Data/" + name; }

struct SpriteSetName {
  const char* Base;
  int Frames;
};
// The four animations the game loads at start-up.
inline const std::vector<SpriteSetName>& SpriteSetNames() {
  static const std::vector<SpriteSetName> sets{{"Char1", 6}, {"Char2", 6}, {"bomb", 10}, {"exp", 7}};
  return sets;
}

inline std::string FrameName(const std::string& base, int frame, char kind) {
  const std::string digits = std::to_string(10000 + frame).substr(1);
  return base + digits + kind + ".bmp";
}

// The 66 names, letter case as the game writes them.
inline std::vector<std::string> GameFileNames() {
  std::vector<std::string> names{"Net.bmp"};
  for (const SpriteSetName& set : SpriteSetNames()) {
    for (int i = 0; i < set.Frames; ++i) {
      names.push_back(FrameName(set.Base, i, 'T'));
      names.push_back(FrameName(set.Base, i, 'M'));
    }
  }
  for (const char* name : {"menu.jpg", "Fback.jpg", "Ewin.jpg", "Gwin.jpg", "Nwin.jpg", "Menu.mid", "Game.mid"}) {
    names.emplace_back(name);
  }
  return names;
}

using tests::ReadBytes;

// A decoded picture, 0x00RRGGBB row by row. Empty (Width 0) when it could not be decoded;
// Error then says why.
struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  std::string Error;
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

inline Picture LoadPicture(const std::string& path) {
  Picture out;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    out.Error = IMG_GetError();
    return out;
  }
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) {
    out.Error = SDL_GetError();
    return out;
  }
  out.Width = rgb->w;
  out.Height = rgb->h;
  out.Pixels.resize(static_cast<std::size_t>(rgb->w) * rgb->h);
  for (int y = 0; y < rgb->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * rgb->pitch);
    for (int x = 0; x < rgb->w; ++x) out.Pixels[static_cast<std::size_t>(y) * rgb->w + x] = row[x] & 0xFFFFFF;
  }
  SDL_FreeSurface(rgb);
  return out;
}

// Relative luminance (0..1) and the contrast ratio of two colours, as readability is judged.
inline double Luminance(std::uint32_t rgb) {
  const auto channel = [](std::uint32_t v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

inline double Contrast(double luminanceA, double luminanceB) {
  const double hi = std::max(luminanceA, luminanceB);
  const double lo = std::min(luminanceA, luminanceB);
  return (hi + 0.05) / (lo + 0.05);
}

}  // namespace datatest
