/*
 * Holds the step shared by the air enemies and the helpers their kinds use. Step runs the kind's
 * Move, removes any enemy far off the screen whatever Move returned, and runs the TEnemigo step
 * only when Move asks for it. Leave is how a kind ends itself: it traces once and marks the enemy
 * dead, and BurstOnObstacle ends through it as well. TLobbedBomb and TStraightFlyer are two
 * motions built on Move that several kinds share.
 */
#include "game/enemies/air/air_enemy.h"

#include <cmath>

#include "game/enemies/enemy_shots.h"
#include "game/enemies/explosion.h"
#include "game/enemies/kinds.h"
#include "game/player/capsula.h"
#include "game/player/collision.h"
#include "game/player/jugador.h"
#include "game/shell/frame_loop.h"
#include "game/stage/map_collision.h"
#include "game/stage/mapa.h"
#include "platform/automation.h"

namespace game {

TAirEnemy::TAirEnemy(EnemyContext& context, const stage::TEvento& event, int kind)
    : TEnemigo(context, event.Valor, event.Variante, kind, 'N') {
  AirDefaults(*this, event.Capsula);
}

// Move may already have killed the enemy through Leave, so nothing else runs for it.
void TAirEnemy::Step(double a) {
  const bool enemyStep = Move(a);
  if (IsDead()) return;
  const double sx = ScreenX(), sy = ScreenY();
  // Example: with kFarOutside 2000, an enemy at screen X -2001 or beyond the screen's width plus
  // 2000 is removed even if its own Move never leaves.
  if (sx < -kFarOutside || sx > kOnScreenWidth + kFarOutside || sy < -kFarOutside ||
      sy > kOnScreenHeight + kFarOutside) {
    Leave("far");
    return;
  }
  if (enemyStep) TEnemigo::Step(a);
}

void TAirEnemy::Render(const platform::DrawContext& context) {
  TEnemigo::Render(context);
  const platform::Automation* automation = Context().automation;
  if (!automation || !Visible) return;
  // One trace per screenshot request due at the current frame; X and Y plus the draw origin give
  // its position on that screenshot.
  for (const platform::ScreenshotRequest& shot : automation->Options().screenshots)
    if (shot.frame == automation->Frame())
      Trace("enemy_view", {{"id", EnemyId},
                           {"kind", KindNumber},
                           {"variant", Variante},
                           {"x", std::lround(X + context.originX)},
                           {"y", std::lround(Y + context.originY)},
                           {"w", Width},
                           {"h", Height},
                           {"file", shot.path}});
}

void TAirEnemy::Leave(std::string_view why) {
  // An enemy already dead is not traced or killed again.
  if (IsDead()) return;
  Trace("enemy_gone", {{"id", EnemyId},
                       {"kind", KindNumber},
                       {"why", why},
                       {"x", std::lround(ScreenX())},
                       {"y", std::lround(ScreenY())}});
  Dead();
}

void TAirEnemy::AimedStart(const TJugador* target, double speed) {
  const Velocity v = AimedStartToward(*this, target, speed);
  VX = v.vx;
  VY = v.vy;
}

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

// Example: a 32 px wide enemy is behind once its screen X is below -64.
bool LeftBehind(const TEnemigo& enemy) { return enemy.ScreenX() < -2.0 * enemy.Width; }

bool OutsideFlightBox(const TEnemigo& enemy) {
  const double sx = enemy.ScreenX(), sy = enemy.ScreenY();
  return sx < -2.0 * enemy.Width || sx > kScreenRight || sy < -2.0 * enemy.Height || sy > kScreenBottom;
}

void Weave(TEnemigo& enemy, double a) {
  // A Param1 of zero or less means no weave.
  if (enemy.Param1 <= 0) return;
  // Example: Param1 160 gives period 11, so a full wave takes 256 x 11 = 2816 ms of Age, moving up
  // to a/4 px per step.
  const long period = std::lround(enemy.Param1 / 16.0 + 1);
  enemy.Y += a / 4 * std::cos(2 * kPi * (enemy.Age / period % 256) / 256);
}

bool WithinFiringArea(const TEnemigo& enemy) {
  const double sx = enemy.ScreenX(), sy = enemy.ScreenY();
  return sx >= 0 && sx <= kOnScreenWidth && sy >= 0 && sy <= kOnScreenHeight;
}

double LayoutWidth(const TEnemigo& enemy) { return 640 * enemy.Context().frame->LayoutScale; }

Velocity AimedStartToward(const TEnemigo& enemy, const TJugador* target, double speed) {
  double dx, dy;
  if (target) {
    dx = target->CentreX() - enemy.X;
    dy = target->CentreY() - enemy.Y;
  } else {
    // Without a target, the direction comes from Random(600) and Random(400), each shifted to
    // centre on zero.
    dx = enemy.Random(600) - 300;
    dy = enemy.Random(400) - 200;
  }
  return AimedVelocity(dx, dy, speed);
}

bool InGround(const TEnemigo& enemy, double x, double y) {
  const TMapa* mapa = enemy.Context().Stage();
  if (!mapa) return false;
  for (TObjetoMapa* object : mapa->CollisionList) {
    platform::Sprite& s = object->AsSprite();
    // The scan stops at the first object more than kScanReach to the right of x, which relies on
    // the list being ordered by X.
    if (s.X > x + kScanReach) break;
    if (!s.IsDead() && object->Tipo == kTipoCollision && PointHits(s, x, y, 0, 0, 0, 0)) return true;
  }
  return false;
}

Obstacle ObstacleAt(const TEnemigo& enemy, double x, double y) {
  const EnemyContext& ctx = enemy.Context();
  if (const TMapa* mapa = ctx.Stage())
    if (ScanMapObjects(*mapa, x, [&](platform::Sprite& s) { return PointHits(s, x, y, 0, 0, 0, 0); }))
      return {true, nullptr};
  if (ctx.bases)
    for (TEnemigo* base : *ctx.bases)
      if (base != &enemy && !base->IsDead() && PointHits(*base, x, y, 0, 0, 0, 0)) return {true, base};
  return {};
}

void FireStraight(TEnemigo& enemy, double x, double y, std::initializer_list<Direction> directions,
                  int speedValue) {
  const EnemyContext& ctx = enemy.Context();
  for (const Direction& d : directions) {
    // The shot takes its direction and its start position with y before x.
    auto* shot = ctx.engine->Make<TDisparoEnemigoNormal2>(ctx, speedValue, "DisparoEnemigo", 0, d.y, d.x, y, x);
    shot->SetShooter(&enemy);
  }
  enemy.ShotFired = true;
}

void GroupBonus(TEnemigo& enemy) {
  if (enemy.IsDead()) return;
  // Any other living member of the same group means this one is not the last, so no capsule yet.
  for (const TEnemigo* other : *enemy.Context().enemies)
    if (other != &enemy && !other->IsDead() && other->Group == enemy.Group) return;
  enemy.CarriesCapsule = false;
  TCapsula::Create(enemy.Context(), enemy.CentreX(), enemy.CentreY());
}

bool Burst::Step(double a, double& vx, double& vy) {
  if (!active) return false;
  // Example: span 1000 at 16 ms steps: for the first 500 ms each step adds 16/8192 (about 0.002
  // px/ms) to the size of each speed, then takes the same away.
  const double change = (clock < span / 2 ? a : -a) / 8192;
  auto resize = [change](double& v) {
    // A zero component stays zero, and the size floor of 0 keeps shrinking from flipping the sign;
    // once a speed reaches 0 it stays 0.
    if (v == 0) return;
    const double size = std::max(0.0, std::fabs(v) + change);
    v = v > 0 ? size : -size;
  };
  resize(vx);
  resize(vy);
  clock += a;
  if (clock >= span) active = false;
  return active;
}

TLobbedBomb::TLobbedBomb(EnemyContext& context, const stage::TEvento& event, int kind, int armedMs, bool bounces)
    : TAirEnemy(context, event, kind), armedMs_(armedMs), bounces_(bounces) {
  CanShoot = false;
  HitExplosion = 5;
  ShotInterval = 200;
}

bool TLobbedBomb::Move(double a) {
  KeepToScreen(*this);
  const double up = Flag ? -1 : 1;   // Y -= a x VY, or += when it falls
  X += a * VX;
  Y -= up * a * VY;
  // Gravity lowers VY by 0.0005 per ms each ms: VY 0.5 reaches 0 after 1000 ms.
  VY -= a * 0.0005;
  const double sy = ScreenY();
  if (sy > kScreenBottom || sy < -50) {
    Leave();
    return false;
  }
  // The bounce moves the bomb back by twice this step's vertical travel, out of the obstacle, then
  // reverses VY. bounced_ allows one bounce, so later contacts go to BurstOnObstacle; a contact
  // while VY is not above 0 bursts at once.
  if (bounces_ && !bounced_ && VY > 0 && Age >= armedMs_ && ObstacleAt(*this, CentreX(), CentreY())) {
    bounced_ = true;
    Y += up * 2 * VY * a;
    VY = -VY;
  } else if (BurstOnObstacle(armedMs_)) {
    // The bomb has burst, so the TEnemigo step must not run on it.
    return false;
  }
  return true;
}

TStraightFlyer::TStraightFlyer(EnemyContext& context, const stage::TEvento& event, int kind)
    : TAirEnemy(context, event, kind) {
  CanShoot = false;
  HitExplosion = 5;
}

void TStraightFlyer::Spawned(const stage::TEvento&) { AimedStart(Target, EnemySpeed); }

bool TStraightFlyer::Move(double a) {
  KeepToScreen(*this);
  X += a * VX;
  Y += a * VY;
  if (OutsideFlightBox(*this)) {
    Leave();
    return false;
  }
  return true;
}

bool TAirEnemy::BurstOnObstacle(int armedMs) {
  if (Age < armedMs || !ObstacleAt(*this, CentreX(), CentreY())) return false;
  TExplosion::Create(Context(), HitExplosion, CentreX(), CentreY());
  Leave("burst");
  return true;
}

TAirEnemy* MakeAirEnemy(EnemyContext& context, int kind, const stage::TEvento& event) {
  const EnemyFactory make = FindKind('N', kind);
  // The cast relies on every class "N" factory building a TAirEnemy.
  return make ? static_cast<TAirEnemy*>(make(context, event)) : nullptr;
}

}  // namespace game
