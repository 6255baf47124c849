/*
 * Checks a decoded picture, cut into frames, for problems the game would show. These are frames
 * that do not divide the picture, a picture or frame past the size limits, and a keyed picture
 * made only of its key colour. KeyColour finds the key as the bottom-left pixel of the first
 * frame, and ColourText formats it for the warning.
 */
#include "stageformat/picture_checks.h"

#include <algorithm>
#include <cstdio>

namespace stage {

uint32_t KeyColour(const PixelPicture& p, int framesV) {
  // A picture with no pixels has key 0.
  if (p.width <= 0 || p.height <= 0) return 0;
  // For example, height 100 with framesV 3 gives a frame height of 33 and reads the key at (0,
  // 32). A picture shorter than framesV gets a frame height of 1, so row 0 is used.
  const int frameHeight = std::max(1, p.height / std::max(1, framesV));
  return p.At(0, frameHeight - 1);
}

std::string ColourText(uint32_t rgb) {
  char text[8];
  // The mask keeps 24 bits, so the text is always '#' plus six digits, which fits the 8-byte
  // buffer with its terminator.
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
  return text;
}

std::vector<std::string> PictureWarnings(const PixelPicture& p, int framesH, int framesV, bool transparent) {
  std::vector<std::string> out;
  // Counts below 1 are treated as 1, which keeps the divisions below from dividing by zero.
  framesH = std::max(1, framesH);
  framesV = std::max(1, framesV);
  const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
  if (p.width % framesH != 0)
    out.push_back("width " + std::to_string(p.width) + " is not divisible by " + std::to_string(framesH) +
                  " frames across: each frame is " + std::to_string(p.width / framesH) +
                  " wide and the rest is never shown");
  if (p.height % framesV != 0)
    out.push_back("height " + std::to_string(p.height) + " is not divisible by " + std::to_string(framesV) +
                  " frames down: each frame is " + std::to_string(p.height / framesV) +
                  " high and the rest is never shown");
  // Integer division drops the remainder; width 100 with framesH 3 gives frames 33 wide and one
  // column that is never shown.
  const int frameW = p.width / framesH, frameH = p.height / framesV;
  // A picture whose frames have no size gets only this warning and the divisibility ones; the
  // later checks are skipped.
  if (frameW == 0 || frameH == 0) {
    out.push_back("the picture (" + size + ") is smaller than its " + std::to_string(framesH) + "x" +
                  std::to_string(framesV) + " frames: nothing can be shown");
    return out;
  }
  // Because of the else-if, the frame limit is checked only when the whole picture is within its
  // limit, so at most one size warning is given.
  if (p.width > kMaxPictureSide || p.height > kMaxPictureSide)
    out.push_back("the picture is " + size + ", past " + std::to_string(kMaxPictureSide) +
                  " pixels: many graphics cards cannot hold it; split it into several pictures");
  else if (frameW > kMaxFrameSide || frameH > kMaxFrameSide)
    out.push_back("a frame is " + std::to_string(frameW) + "x" + std::to_string(frameH) + ", past " +
                  std::to_string(kMaxFrameSide) + " pixels: it cannot be a background layer; is the frame count right?");
  if (transparent) {
    const uint32_t key = KeyColour(p, framesV);
    // The key is compared against every pixel of the picture, not just the first frame.
    if (std::all_of(p.rgb.begin(), p.rgb.end(), [key](uint32_t c) { return c == key; }))
      out.push_back("every pixel is the key colour " + ColourText(key) +
                    " (the bottom-left pixel of the first frame): the picture is invisible in the game; "
                    "make it not transparent or give it a background of another colour");
  }
  return out;
}

}  // namespace stage
