/*
 * Finds font files through fontconfig, opens them with SDL_ttf and renders UTF-8 text into
 * textures. SetFont takes a file from FindFontFile and swaps fonts only after the new font has
 * opened. Render caches textures in recency order, keyed by renderer, text and packed colour, and
 * Draw copies them to the screen. Textures belong to the cache: they are destroyed on eviction, on
 * a font change, by ReleaseTextures or in the destructor.
 */
#include "platform/ttf_text.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include "platform/text.h"

namespace platform {
namespace {

constexpr const char* kFallbackFamily = "DejaVu Sans";

void SetError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// The file of the best match for `family`; when `exactFamily`, only a font that carries that
// family name counts.
std::string MatchFont(const std::string& family, bool bold, bool exactFamily) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return {};
  // fontconfig substitutes another family rather than failing. With exactFamily, the match's
  // family names are therefore checked to see whether the requested family was really found.
  bool familyFound = !exactFamily;
  FcChar8* value = nullptr;
  for (int i = 0; !familyFound && FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    familyFound = EqualsNoCaseUtf8(reinterpret_cast<const char*>(value), family);
  }
  std::string file;
  if (familyFound && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
    file = reinterpret_cast<const char*>(value);
  }
  FcPatternDestroy(match);
  return file;
}

uint32_t PackColor(SDL_Color c) {
  return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

}  // namespace

bool RegisterFontFile(const std::string& path, std::string* error) {
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) {
    SetError(error, "Cannot register the font " + path);
    return false;
  }
  return true;
}

std::string FindFontFile(const std::string& family, bool bold) {
  std::string file = MatchFont(family, bold, true);
  // The fallback takes whatever file fontconfig matches for DejaVu Sans, whatever its family. An
  // empty result means no file was matched at all.
  if (file.empty()) file = MatchFont(kFallbackFamily, bold, false);
  return file;
}

// A zero cacheSize becomes 1, so the cache can hold the texture just rendered. TTF_Quit in the
// destructor runs only when this TTF_Init succeeded.
TtfText::TtfText(size_t cacheSize) : cacheSize_(cacheSize == 0 ? 1 : cacheSize) {
  ttfReady_ = TTF_Init() == 0;
}

TtfText::~TtfText() {
  ClearCache();
  if (font_) TTF_CloseFont(font_);
  if (ttfReady_) TTF_Quit();
}

bool TtfText::SetFont(const std::string& family, int pixelSize, bool bold, std::string* error) {
  if (!ttfReady_) {
    SetError(error, std::string("TrueType text is not available: ") + TTF_GetError());
    return false;
  }
  if (pixelSize <= 0) {
    SetError(error, "Font size " + std::to_string(pixelSize) + " for \"" + family + "\" is not valid");
    return false;
  }
  std::string file = FindFontFile(family, bold);
  TTF_Font* font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
  // If the chosen file fails to open, the fallback family is tried once more.
  if (!font) {
    file = MatchFont(kFallbackFamily, bold, false);
    font = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), pixelSize);
  }
  if (!font) {
    SetError(error, "Cannot open a font for \"" + family + "\"" +
                        (file.empty() ? std::string() : " (" + file + "): " + TTF_GetError()));
    return false;
  }
  const char* style = TTF_FontFaceStyleName(font);
  // Bold is synthesised only when the face's style name lacks "Bold", so a real bold face is not
  // emboldened twice.
  if (bold && !(style && std::string_view(style).find("Bold") != std::string_view::npos)) {
    TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  }
  // The old font closes only after the new one opened, so every failure above leaves the previous
  // font and cache in place. The cached textures were drawn with the old font, so they are
  // dropped.
  ClearCache();
  if (font_) TTF_CloseFont(font_);
  font_ = font;
  file_ = file;
  return true;
}

int TtfText::LineHeight() const { return font_ ? TTF_FontLineSkip(font_) : 0; }

bool TtfText::Measure(std::string_view utf8, int* width, int* height) const {
  if (!font_) return false;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font_, std::string(utf8).c_str(), &w, &h) != 0) return false;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

SDL_Texture* TtfText::Render(SDL_Renderer* renderer, std::string_view utf8, SDL_Color color, int* width,
                             int* height) {
  // No font, no renderer or empty text gives nullptr, and Draw then returns false.
  if (!font_ || !renderer || utf8.empty()) return nullptr;
  const uint32_t packed = PackColor(color);
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->renderer == renderer && it->color == packed && it->text == utf8) {
      // A hit moves its entry to the front, which keeps the list in recency order with the least
      // recently used entry at the back.
      cache_.splice(cache_.begin(), cache_, it);
      if (width) *width = it->width;
      if (height) *height = it->height;
      return it->texture;
    }
  }
  std::string text(utf8);
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font_, text.c_str(), color);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  const int w = surface->w, h = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  cache_.push_front(Entry{renderer, std::move(text), packed, texture, w, h});
  // Eviction destroys the texture, so a texture returned earlier may be gone after a later Render.
  while (cache_.size() > cacheSize_) {
    SDL_DestroyTexture(cache_.back().texture);
    cache_.pop_back();
  }
  if (width) *width = w;
  if (height) *height = h;
  return texture;
}

bool TtfText::Draw(SDL_Renderer* renderer, int x, int y, std::string_view utf8, SDL_Color color) {
  int w = 0, h = 0;
  SDL_Texture* texture = Render(renderer, utf8, color, &w, &h);
  if (!texture) return false;
  const SDL_Rect dst{x, y, w, h};
  return SDL_RenderCopy(renderer, texture, nullptr, &dst) == 0;
}

// Only entries for this renderer are destroyed; textures of other renderers stay cached.
void TtfText::ReleaseTextures(SDL_Renderer* renderer) {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->renderer == renderer) {
      SDL_DestroyTexture(it->texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

void TtfText::ClearCache() {
  for (Entry& entry : cache_) SDL_DestroyTexture(entry.texture);
  cache_.clear();
}

}  // namespace platform
