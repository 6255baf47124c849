#pragma once
// Plain picture files the generator writes besides the image lists: 24-bit BMP (skin
// pictures, the splash logo, stage tiles) and GIF (flags).
#include <cstdint>
#include <string>
#include <vector>

#include "assets/canvas.h"

namespace art {

// `rgb` holds width x height pixels 0xRRGGBB, rows top to bottom.
bool WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb,
                std::string* error);
// A GIF87a picture; more than 256 colours are reduced to the 256 most frequent ones.
bool WriteGif(const std::string& path, int width, int height, const std::vector<uint32_t>& rgb,
              std::string* error);

}  // namespace art
