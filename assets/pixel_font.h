#pragma once
// The game's own pixel lettering: a 5 x 7 font (lower case with a one-row descender, and a few
// 7-wide signs) for the bitmap fonts and captions, and a 3 x 5 capitals font for tiny labels.
#include <string>
#include <string_view>
#include <vector>

#include "assets/canvas.h"

namespace art {

// Rows of the glyph ('X' = ink), top row first; null when the font has no such character.
const std::vector<std::string>* Glyph5x7(char32_t c);
const std::vector<std::string>* Glyph3x5(char32_t c);

std::u32string DecodeUtf8(std::string_view text);

// Draws the glyph's ink as scale x scale blocks with the top-left at (x, y).
void DrawGlyph(Canvas& canvas, const std::vector<std::string>& glyph, int x, int y, int scale,
               uint32_t argb);
// Draws text in the 3 x 5 font (advance 4 pixels); returns the width used.
int DrawTinyText(Canvas& canvas, std::string_view text, int x, int y, uint32_t argb);
int TinyTextWidth(std::string_view text);

}  // namespace art
