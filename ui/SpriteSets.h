// SPDX-License-Identifier: GPL-2.0-or-later
// Sprite sets: the frame files of an animation and drawing an actor through its masks.
#pragma once

#include <functional>
#include <string>

#include "game/MatchState.h"
#include "platform/DrawingLayer.h"
#include "platform/Widgets.h"

namespace ui {

// The four-digit frame index: the last four characters of the decimal text of i + 10000.
std::string FrameDigits(game::Int16 index);

using PictureLoader = std::function<platform::PictureRef(const std::string& path)>;

// Fills the set with `count` frames of `baseName` (Data/<base><DDDD>T.bmp and ...M.bmp). Frame 0's
// picture is measured through `sizeImage`. A mask whose size differs from its frame picture is a
// DataFile failure naming the mask.
void LoadSpriteSet(game::SpriteSet& set, const std::string& baseName, game::Int16 count, const PictureLoader& load,
                   platform::ImageWidget& sizeImage);

// Draws the actor's current frame of its active set centred on its position (mask with SRCAND,
// then the picture with SRCPAINT). A Frame outside the set draws nothing. The tick steps the
// animation afterwards (game::StepAnimation).
void DrawActor(const game::Actor& actor, platform::DrawingLayer& layer);

}  // namespace ui
