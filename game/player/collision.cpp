#include "game/player/collision.h"

#include <cmath>

#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_shots.h"
#include "game/enemies/parts.h"
#include "game/player/jugador.h"
#include "game/player/ship_context.h"
#include "game/shell/frame_loop.h"
#include "platform/automation.h"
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

namespace {

// A shield of the ship stopped `sprite` (an enemy shot, or an enemy that is not intangible):
// the shot dies, an air enemy is hit with the shield's strength (and dies when it cannot take
// more); this machine's ship pays with its shield's strength. False when the shield does not stop
// this enemy (a ground base or a boss, or a part of one: an arm of a boss is class "N" but part
// of the boss's body, and a shield must neither destroy it nor save the ship from it).
bool ShieldStops(TJugador& player, platform::Sprite& sprite, TEnemigo* enemy, double hitX, double hitY) {
  const bool local = player.IsLocal;
  if (auto* shot = dynamic_cast<TDisparoEnemigo*>(&sprite)) {
    if (local) player.ShieldStrength = static_cast<int16_t>(player.ShieldStrength - shot->ShotDamage);
    shot->Dead();
  } else if (enemy && enemy->ClaseLetter() == 'N' && !dynamic_cast<const TParte*>(enemy)) {
    const int absorbed = enemy->Hit(&player, hitX, player.ShieldStrength, hitY);
    if (local) player.ShieldStrength = static_cast<int16_t>(player.ShieldStrength - absorbed);
    if (!enemy->Dying && (!enemy->Destructible || enemy->HitPoints - enemy->Damage <= 1)) enemy->Die();
  } else {
    return false;
  }
  if (local) {
    player.Context().Automation().TraceEvent("shield_hit", {{"player", int(player.PlayerIndex)},
                                                           {"level", int(player.ShieldLevel)},
                                                           {"strength", int(player.ShieldStrength)}});
    if (player.ShieldStrength < 1) player.SetShield(0);
    player.QueueWeaponsMessage();
  }
  return true;
}

bool Overlaps(const platform::Sprite& a, int top, int left, int bottom, int right, const platform::Sprite& b) {
  return a.X + left < b.X + b.Width && b.X < a.X + a.Width - right && a.Y + top < b.Y + b.Height &&
         b.Y < a.Y + a.Height - bottom;
}

}  // namespace

bool CollidesWith(TJugador& player, platform::Sprite& sprite, int top, int left, int bottom, int right) {
  if (player.Context().Frame().GameState != 6) return false;
  auto* enemy = dynamic_cast<TEnemigo*>(&sprite);
  const bool dangerous = (enemy && !enemy->Intangible) || dynamic_cast<TDisparoEnemigo*>(&sprite);

  // The front shield: six points down its middle.
  if (player.ShieldLevel == 1 && dangerous && player.FrontShield &&
      Overlaps(sprite, top, left, bottom, right, *player.FrontShield)) {
    const TShield& shield = *player.FrontShield;
    const double x = shield.X + shield.Width / 2.0;
    const int step = shield.Height / 5;
    for (int k = 0; k <= 5; ++k) {
      if (!PointHits(sprite, x, shield.Y + k * step, left, bottom, right, top)) continue;
      if (ShieldStops(player, sprite, enemy, x, shield.Y + 2 * step)) return false;
      break;
    }
  }
  // Four points of the hull, each inside the sprite shrunk by the margins.
  static constexpr struct { int dx, dy; } kHull[] = {{33, 15}, {12, 11}, {19, 17}, {26, 13}};
  bool hull = false;
  for (const auto& p : kHull)
    if (PointHits(sprite, player.X + p.dx, player.Y + p.dy, left, bottom, right, top)) {
      hull = true;
      break;
    }
  // The force field stops what reaches the hull, but not a ground base or a boss.
  if (hull && player.ShieldLevel == 2 && dangerous)
    return !ShieldStops(player, sprite, enemy, player.X + kHull[0].dx, player.Y + kHull[2].dy);
  return hull;
}

}  // namespace game
