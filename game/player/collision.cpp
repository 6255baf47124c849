#include "game/player/collision.h"

#include <cmath>

#include "game/enemies/enemigo.h"
#include "game/player/jugador.h"
#include "game/shell/principal.h"
#include "platform/image_list.h"

namespace game {
namespace {

constexpr uint32_t kRgb = 0xFFFFFF;

// Frame `frame` of `picture`, cut in cells of w x h, pixel (dx, dy) of that cell.
bool SolidPixel(const platform::Picture& picture, int frame, int w, int h, int dx, int dy) {
  if (w <= 0 || h <= 0 || picture.FrameWidth() <= 0 || picture.FrameHeight() <= 0) return false;
  const int across = picture.Width() / picture.FrameWidth();
  if (across <= 0 || frame < 0) return false;
  const int px = (frame % across) * w + ((dx % w) + w) % w;
  const int py = (frame / across) * h + ((dy % h) + h) % h;
  const uint32_t colour = picture.PixelAt(px, py) & kRgb;
  const uint32_t corner = picture.PixelAt(0, picture.FrameHeight() - 1) & kRgb;
  return colour != corner && colour != (picture.TransparentColor() & kRgb);
}

}  // namespace

bool PointHits(const platform::Sprite& sprite, double x, double y, int left, int bottom, int right, int top) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  if (!(sprite.X + left <= x && x < sprite.X + sprite.Width - right && sprite.Y + top <= y &&
        y < sprite.Y + sprite.Height - bottom))
    return false;
  if (const auto* enemy = dynamic_cast<const TEnemigo*>(&sprite); enemy && enemy->Intangible) return false;
  const int dx = static_cast<int>(std::lround(x - sprite.X));
  const int dy = static_cast<int>(std::lround(y - sprite.Y));
  const int frame = sprite.AnimStart + static_cast<int>(std::lround(sprite.AnimPos));

  if (const auto* image = dynamic_cast<const platform::ImageSprite*>(&sprite)) {
    const platform::Picture* picture = image->GetPicture();
    if (!picture || !picture->Transparent()) return true;
    return SolidPixel(*picture, frame, sprite.Width, sprite.Height, dx, dy);
  }
  if (const auto* tiled = dynamic_cast<const platform::BackgroundSprite*>(&sprite)) {
    const platform::Picture* picture = tiled->GetPicture();
    if (!picture) return false;
    const int w = picture->FrameWidth(), h = picture->FrameHeight();
    if (w <= 0 || h <= 0) return false;
    const int cell = tiled->Cell(dx / w, dy / h);
    if (cell < 0) return false;
    if (!picture->Transparent()) return true;
    const int count = picture->FrameCount();
    return count > 0 && SolidPixel(*picture, (frame + cell) % count, w, h, dx, dy);
  }
  return true;
}

bool CollidesWith(TJugador& player, const platform::Sprite& sprite, int top, int left, int bottom, int right) {
  if (player.Window().Frame.GameState != 6) return false;
  // Four points of the hull, each inside the sprite shrunk by the margins.
  static constexpr struct { int dx, dy; } kHull[] = {{33, 15}, {12, 11}, {19, 17}, {26, 13}};
  for (const auto& p : kHull)
    if (PointHits(sprite, player.X + p.dx, player.Y + p.dy, left, bottom, right, top)) return true;
  return false;
}

}  // namespace game
