// SPDX-License-Identifier: GPL-2.0-or-later
// The standard generator behind RandomUnit(): never seeded by the game, so every run draws the
// same sequence, as the default-constructed generator gives it.
#pragma once

#include <cstdint>
#include <random>

namespace platform {

class UnitRandom {
 public:
  // 24 random bits scaled into [0, 1): every value is an exact 32-bit float below 1.
  float Next() { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }

 private:
  std::mt19937 engine_;
};

}  // namespace platform
