#pragma once
// TrueType text for menus, room and chat: a font chosen by family name through fontconfig
// (DejaVu Sans when the family is not installed), a pixel size and bold. Text is UTF-8;
// rendered texts are kept in a small cache (the most recent `cacheSize` texts).
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include <SDL_pixels.h>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace platform {

// Adds a font file to the fonts this run can find by family name. False with `error` when
// fontconfig refuses the file.
bool RegisterFontFile(const std::string& path, std::string* error = nullptr);
// The file of the installed font that best matches a family (with DejaVu Sans as fallback
// when no installed family has that name); empty when none is found.
std::string FindFontFile(const std::string& family, bool bold);

class TtfText {
 public:
  explicit TtfText(size_t cacheSize = 32);
  ~TtfText();
  TtfText(const TtfText&) = delete;
  TtfText& operator=(const TtfText&) = delete;

  // Opens the font; false with `error` when neither the family nor the fallback can be opened
  // (the previous font stays).
  bool SetFont(const std::string& family, int pixelSize, bool bold, std::string* error = nullptr);
  bool HasFont() const { return font_ != nullptr; }
  const std::string& FontFile() const { return file_; }
  int LineHeight() const;

  // Size of the text in pixels; false without a font.
  bool Measure(std::string_view utf8, int* width, int* height) const;
  // The text rendered (anti-aliased, transparent background) as a texture owned by the cache;
  // nullptr for empty text or without a font. Valid until the next Render/SetFont/Release.
  SDL_Texture* Render(SDL_Renderer* renderer, std::string_view utf8, SDL_Color color,
                      int* width = nullptr, int* height = nullptr);
  // Draws the text with its top-left corner at (x, y); false when nothing was drawn.
  bool Draw(SDL_Renderer* renderer, int x, int y, std::string_view utf8, SDL_Color color);
  // Frees the cached textures of a renderer (before it is destroyed).
  void ReleaseTextures(SDL_Renderer* renderer);

 private:
  struct Entry {
    SDL_Renderer* renderer;
    std::string text;
    uint32_t color;
    SDL_Texture* texture;
    int width, height;
  };
  void ClearCache();

  size_t cacheSize_;
  bool ttfReady_ = false;
  TTF_Font* font_ = nullptr;
  std::string file_;
  std::list<Entry> cache_;   // most recent first
};

}  // namespace platform
