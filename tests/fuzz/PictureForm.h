// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzzers check of every picture decoded: it is of a size the game can show, and its
// pixels, whole or as runs (platform/Picture.h), are where their form says and all 0x00RRGGBB.
#pragma once

#include <cstddef>

#include "platform/Picture.h"

// Nothing when the picture is sound, else what is wrong with it.
inline const char* PictureFormFault(const platform::Picture& picture) {
  if (picture.Width < 1 || picture.Height < 1 || picture.Width > platform::MaxPictureWidth ||
      picture.Height > platform::MaxPictureHeight) {
    return "a picture of a size the game cannot show";
  }
  const std::size_t count = static_cast<std::size_t>(picture.Width) * picture.Height;
  if (picture.KeptAsRuns()) {
    // Each row's runs cover it exactly, and the pixels of the runs that are not solid are held in order.
    if (picture.RowRuns.size() != static_cast<std::size_t>(picture.Height) + 1 || picture.RowRuns[0] != 0 ||
        picture.RowRuns.back() != picture.Runs.size()) {
      return "rows of runs that do not match the runs";
    }
    std::size_t kept = 0;
    for (int y = 0; y < picture.Height; ++y) {
      if (picture.RowRuns[y] > picture.RowRuns[y + 1]) return "rows of runs out of order";
      std::size_t width = 0;
      for (std::uint32_t i = picture.RowRuns[y]; i < picture.RowRuns[y + 1]; ++i) {
        const platform::PictureRun& run = picture.Runs[i];
        if (run.Length == 0) return "an empty run";
        if (!run.Solid && run.Value != kept) return "a run's pixels out of place";
        if (!run.Solid) kept += run.Length;
        width += run.Length;
      }
      if (width != static_cast<std::size_t>(picture.Width)) return "runs that do not cover their row";
    }
    if (kept != picture.Pixels.size()) return "pixels held that no run takes";
  } else if (picture.Pixels.size() != count) {
    return "pixel count differs from the size";
  }
  for (platform::Pixel p : platform::AllPixels(picture)) {
    if ((p & 0xFF000000u) != 0) return "a pixel with its top byte set";
  }
  return nullptr;
}
