#include "game/enemies/air/air_enemy.h"

#include "game/shell/frame_loop.h"

namespace game {

void AirDefaults(TEnemigo& enemy, bool capsule) {
  enemy.UseKindImage();
  enemy.HitScore = 0;
  enemy.KillScore = 100;
  enemy.HitExplosion = 1;
  enemy.DeathExplosion = 1;
  enemy.ShotInterval = 2000;
  enemy.CanShoot = true;
  enemy.CarriesCapsule = capsule;
  enemy.Networked = false;
}

void KeepToScreen(TEnemigo& enemy) {
  const FrameState& frame = *enemy.Context().frame;
  enemy.X += frame.ScrollDX;
  enemy.Y += frame.ScrollDY;
}

bool LeftBehind(const TEnemigo& enemy) { return enemy.ScreenX() < -2.0 * enemy.Width; }

}  // namespace game
