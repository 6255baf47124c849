// The two bitmap fonts of the game: a small 8 x 8 font in four colours and a big 16 x 16 font
// in three, one frame per character of the default alphabets, in alphabet order.
#include <string>

#include "assets/mesh.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/pixel_font.h"

namespace art {

namespace {

using namespace palette;

// The default character orders of the small and big fonts (the settings file may override
// them with texts of the same characters), then the Latin-1 letters (the big font's capitals
// only), so that stage and player names with accents are drawn.
constexpr const char* kSmallAlphabet =
    "0123456789 ?!\u00A9'_-=.,:;()<>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8\u00D9\u00DA\u00DB\u00DC\u00DD\u00DF\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E7\u00E8\u00E9\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF\u00F1\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD\u00FF\u00A1";
constexpr const char* kBigAlphabet =
    "0123456789?!\u00A9\u00AE[]ABCDEFGHIJKLMNOPQRSTUVWXYZ      \u00BF_-=.,:;()<>{}#*"
    "\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8\u00D9\u00DA\u00DB\u00DC\u00DD\u00A1";

uint32_t Argb(Rgb c) {
  return 0xff000000u | (static_cast<uint32_t>(c.r * 255 + 0.5) << 16) |
         (static_cast<uint32_t>(c.g * 255 + 0.5) << 8) | static_cast<uint32_t>(c.b * 255 + 0.5);
}

void DrawSmallChar(Canvas& f, char32_t ch, Rgb color) {
  const auto* g = Glyph5x7(ch);
  if (!g) return;
  const int x = (*g)[0].size() > 5 ? 0 : 1;
  DrawGlyph(f, *g, x + 1, 1, 1, 0xff000000u | kOutline);  // shadow
  for (size_t r = 0; r < g->size(); ++r) {
    const Rgb c = Mix(Lighten(color, 0.55), color, r / 6.0);
    DrawGlyph(f, {(*g)[r]}, x, static_cast<int>(r), 1, Argb(c));
  }
}

void DrawBigChar(Canvas& f, char32_t ch, Rgb color) {
  const auto* g = Glyph5x7(ch);
  if (!g) return;
  const int x = (*g)[0].size() > 5 ? 1 : 3;
  // Drop shadow first, two pixels down and right.
  DrawGlyph(f, *g, x + 2, 3, 2, 0xb0000000u | kOutline);
  for (size_t r = 0; r < g->size(); ++r) {
    // Rows of two pixels: a light upper pixel row and the body colour below, a bevelled look.
    const double t = r / 7.0;
    const Rgb top = Mix(Lighten(color, 0.8), color, t * 1.2);
    const Rgb bottom = Mix(color, Darken(color, 0.45), t);
    for (size_t c = 0; c < (*g)[r].size(); ++c) {
      if ((*g)[r][c] != 'X') continue;
      const int px = x + static_cast<int>(c) * 2, py = 1 + static_cast<int>(r) * 2;
      f.Set(px, py, Argb(top));
      f.Set(px + 1, py, Argb(top));
      f.Set(px, py + 1, Argb(bottom));
      f.Set(px + 1, py + 1, Argb(bottom));
    }
  }
  OutlineSilhouette(f, kOutline);
}

void AddFont(Pictures& out, const std::string& name, const char* alphabet, int cell, Rgb color, bool big) {
  const std::u32string chars = DecodeUtf8(alphabet);
  out.push_back(Strip(name, cell, cell, static_cast<int>(chars.size()), [&](Canvas& f, int i) {
    if (big) DrawBigChar(f, chars[i], color); else DrawSmallChar(f, chars[i], color);
  }));
}

}  // namespace

void AddFonts(Pictures& out) {
  AddFont(out, "FontsPequesAzul", kSmallAlphabet, 8, C(0x7cc4ff), false);
  AddFont(out, "FontsPequesVerde", kSmallAlphabet, 8, C(kGreen), false);
  AddFont(out, "FontsPequesRojo", kSmallAlphabet, 8, C(0xff5a5a), false);
  AddFont(out, "FontsPequesAmarillo", kSmallAlphabet, 8, C(kYellow), false);
  AddFont(out, "FontsGrandesAzul", kBigAlphabet, 16, C(0x4f9dff), true);
  AddFont(out, "FontsGrandesAmarillo", kBigAlphabet, 16, C(0xffc63a), true);
  AddFont(out, "FontsGrandesRojo", kBigAlphabet, 16, C(0xff4040), true);
}

}  // namespace art
