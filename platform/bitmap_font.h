#pragma once
// A bitmap font: an alphabet (UTF-8) and a picture of equal cells, frame i drawing the i-th
// character of the alphabet. Each character advances the pen by one cell; a character that is
// not in the alphabet is skipped (nothing drawn, the pen still advances one cell, so layouts
// that count characters stay aligned). The colour is changed by switching the picture.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/draw.h"

struct SDL_Renderer;

namespace platform {

class Picture;

class BitmapFont {
 public:
  BitmapFont() { SetAlphabet({}); }
  BitmapFont(Picture* picture, std::string_view alphabet) : picture_(picture) { SetAlphabet(alphabet); }

  void SetPicture(Picture* picture) { picture_ = picture; }
  Picture* GetPicture() const { return picture_; }
  // The first occurrence of a character wins (an alphabet may repeat blanks).
  void SetAlphabet(std::string_view utf8);
  const std::string& Alphabet() const { return alphabet_; }

  int CellWidth() const;    // the picture's frame size; 0 without a picture
  int CellHeight() const;
  int Length(std::string_view utf8) const;   // characters (code points) in the text
  int TextWidth(std::string_view utf8) const { return Length(utf8) * CellWidth(); }
  // The frame of a character, -1 when it is not in the alphabet. A small letter that is not
  // there takes its capital's frame.
  int FrameOf(char32_t character) const;
  // Every character of the text has a frame (a blank needs none).
  bool CanDraw(std::string_view utf8) const;

  // Draws the text with its top-left corner at (x, y). Returns the pen's x after the text.
  int TextOut(SDL_Renderer* renderer, int x, int y, std::string_view utf8,
              const DrawParams& params = {}) const;

 private:
  Picture* picture_ = nullptr;
  std::string alphabet_;
  std::array<int, 256> latin_;   // frames of U+0000..U+00FF (-1 = absent)
  std::unordered_map<char32_t, int> others_;
};

}  // namespace platform
