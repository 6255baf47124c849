#pragma once
// Reads a picture file the way the game does (SDL_image: BMP, PNG, JPEG, ...) into the pixels the
// stage checks look at. Kept out of the stageformat library, which has no SDL.
#include <optional>
#include <string>

#include "stageformat/picture_checks.h"

struct SDL_Surface;

namespace stage {

std::optional<PixelPicture> ReadPictureFile(const std::string& path, std::string* error);
// The pixels of a surface of any format; none when it cannot be converted.
std::optional<PixelPicture> PixelsOf(SDL_Surface* surface);

}  // namespace stage
