// Screenshots through SDL: the canvas wrapped as a surface without copying, then saved by SDL2_image
// (PNG) or SDL itself (BMP).
#include "platform/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/Failure.h"

namespace platform {

void WriteScreenshot(const Canvas& canvas, const std::string& path) {
  // SDL reads the pixels only; the surface never writes through this pointer.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(canvas.Pixels.data()), canvas.Width,
                                                            canvas.Height, 32, canvas.Width * 4, SDL_PIXELFORMAT_XRGB8888);
  if (surface == nullptr) Fail(FailureKind::Output, path, SDL_GetError());
  const bool png = path.size() >= 4 && (path.substr(path.size() - 4) == ".png" || path.substr(path.size() - 4) == ".PNG");
  const int status = png ? IMG_SavePNG(surface, path.c_str()) : SDL_SaveBMP(surface, path.c_str());
  const std::string error = SDL_GetError();
  SDL_FreeSurface(surface);
  if (status != 0) Fail(FailureKind::Output, path, "cannot be written: " + error);
}

}  // namespace platform
