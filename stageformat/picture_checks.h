#pragma once
// What a stage picture's pixels say about how the game will show it: the key colour it is cut
// out by, and the mistakes authors make with strips (frames that do not divide the picture,
// frames or pictures too large, a picture that is nothing but its key colour and so invisible).
// Used by the stage checker on every picture a stage names and by the editor's picture import.
// No decoding here: the caller reads the file (as the game does) into 0xRRGGBB pixels.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stage {

inline constexpr int kMaxFrameSide = 1023;     // a larger frame is refused as a background layer
inline constexpr int kMaxPictureSide = 8192;   // many graphics cards hold no larger texture

struct PixelPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// Reads a picture file as the game does; none (with the reason) when it cannot be decoded.
using PictureReader = std::function<std::optional<PixelPicture>(const std::string& path, std::string* error)>;

// The key colour: pixel (0, frame height - 1) of frame 0, the frame height being the picture's
// height divided by `framesV` (at least 1).
uint32_t KeyColour(const PixelPicture& picture, int framesV);

// What is wrong with the picture cut into framesH x framesV frames (each at least 1); one
// sentence per problem, empty when none. `transparent`: the picture is keyed.
std::vector<std::string> PictureWarnings(const PixelPicture& picture, int framesH, int framesV, bool transparent);

// "#RRGGBB".
std::string ColourText(uint32_t rgb);

}  // namespace stage
