/*
 * Caches one TrueType font per lower-cased family, pixel size and boldness, opened on first use.
 * Measuring, drawing and texture release all go through that cache.
 */
#include "game/shell/skin_text.h"

#include <cmath>

#include "platform/text.h"

namespace game {

platform::TtfText& SkinText::Font(const TextStyle& style) {
  // Points become pixels at 96 per 72, rounded, at least 6: 10 points give 13 pixels, 8 give 11.
  const int pixels = std::max(6, static_cast<int>(std::lround(style.points * 96.0 / 72.0)));
  const std::string key = platform::ToLowerAscii(style.family) + "/" + std::to_string(pixels) + (style.bold ? "b" : "");
  auto& slot = fonts_[key];
  if (!slot) {
    slot = std::make_unique<platform::TtfText>(64);
    slot->SetFont(style.family, pixels, style.bold);
  }
  return *slot;
}

int SkinText::Width(const TextStyle& style, std::string_view text) {
  int w = 0, h = 0;
  // A failed measure yields 0 rather than a partial width.
  return Font(style).Measure(text, &w, &h) ? w : 0;
}

int SkinText::Height(const TextStyle& style) { return Font(style).LineHeight(); }

void SkinText::Draw(SDL_Renderer* renderer, const TextStyle& style, int x, int y, std::string_view text, uint32_t rgb) {
  if (text.empty() || !renderer) return;
  const SDL_Color colour{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255};
  Font(style).Draw(renderer, x, y, text, colour);
}

void SkinText::ReleaseTextures(SDL_Renderer* renderer) {
  for (auto& [key, font] : fonts_) font->ReleaseTextures(renderer);
}

}  // namespace game
