// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/SpriteSets.h"

#include <cmath>

#include "platform/Failure.h"

namespace ui {

using game::Int16;

// Loads an animation's frames as picture and mask pairs and draws one of them for an actor.
// LoadSpriteSet builds each file name with FrameDigits, takes the set's size from frame 0 and has
// CheckMaskFits reject an unequal pair; DrawActor later centres the current frame by that one
// size. FrameDigits turns 7 into 10007 and keeps "0007".
std::string FrameDigits(Int16 index) {
  const std::string text = game::DecimalText(std::int64_t{index} + 10000);
  return text.substr(text.size() - 4);
}

namespace {

Int16 NearestSize(double v) { return game::Nearest(v); }

void CheckMaskFits(const platform::PictureRef& picture, const platform::PictureRef& mask) {
  if (picture->Width != mask->Width || picture->Height != mask->Height) {
    platform::Fail(platform::FailureKind::DataFile, mask->Path,
                   "mask is " + std::to_string(mask->Width) + " x " + std::to_string(mask->Height) +
                       " pixels but its frame picture " + picture->Path + " is " + std::to_string(picture->Width) +
                       " x " + std::to_string(picture->Height));
  }
}

}  // namespace

void LoadSpriteSet(game::SpriteSet& set, const std::string& baseName, Int16 count, const PictureLoader& load,
                   platform::ImageWidget& sizeImage) {
  set.FrameCount = count;
  set.Pictures.assign(static_cast<std::size_t>(count), nullptr);
  set.Masks.assign(static_cast<std::size_t>(count), nullptr);

  const std::string prefix = game::DataFolder + baseName;
  // Frame 0 is loaded here for its size, whatever count is, and asked for again in the loop.
  sizeImage.SetPicture(load(prefix + "0000" + "T.bmp"));
  set.Width = NearestSize(sizeImage.Width);
  set.Height = NearestSize(sizeImage.Height);

  for (Int16 i = 0; i < count; ++i) {
    const std::string digits = FrameDigits(i);
    const auto index = static_cast<std::size_t>(i);
    set.Pictures[index] = load(prefix + digits + "T.bmp");
    set.Masks[index] = load(prefix + digits + "M.bmp");
    CheckMaskFits(set.Pictures[index], set.Masks[index]);
  }
}

void DrawActor(const game::Actor& actor, platform::DrawingLayer& layer) {
  const game::SpriteSet& set = actor.Sets[static_cast<std::size_t>(actor.ActiveSet)];
  const Int16 count = set.FrameCount;

  if (actor.Frame >= 0 && actor.Frame < count) {
    // Exact halves for odd sizes; both values are exact as 32-bit floats on the playfield.
    const float left = static_cast<float>(actor.X - set.Width / 2.0);
    // An actor at Y 100 in a set 25 high has its top at 87.5; dividing by 2.0 keeps the half that
    // integer division would drop.
    const float top = static_cast<float>(actor.Y - set.Height / 2.0);
    const auto frame = static_cast<std::size_t>(actor.Frame);
    // The mask goes first: AND blackens the figure's shape, and OR then lays the picture onto that
    // black. Swapped, the mask would wipe the picture out again.
    layer.Blit(set.Masks[frame], left, top, platform::RasterOp::SrcAnd);
    layer.Blit(set.Pictures[frame], left, top, platform::RasterOp::SrcPaint);
  }
}

}  // namespace ui
