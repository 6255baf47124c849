#pragma once
// TrueType text of the menu and the room, in the fonts a skin names (family, size in points,
// bold), each opened once; a family that is not installed falls back to the platform's font.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ttf_text.h"

struct SDL_Renderer;

namespace game {

struct TextStyle {
  std::string family;
  int points = 10;
  bool bold = false;
};

class SkinText {
public:
  // Width in pixels of `text` in the style (0 without a font).
  int Width(const TextStyle& style, std::string_view text);
  int Height(const TextStyle& style);
  // Draws with the top-left corner at (x, y); colour 0xRRGGBB.
  void Draw(SDL_Renderer* renderer, const TextStyle& style, int x, int y, std::string_view text, uint32_t rgb);
  // Frees the rendered texts of a renderer that is going away.
  void ReleaseTextures(SDL_Renderer* renderer);

private:
  platform::TtfText& Font(const TextStyle& style);
  std::map<std::string, std::unique_ptr<platform::TtfText>> fonts_;
};

}  // namespace game
