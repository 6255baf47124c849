/*
 * Moves, tests and draws the enemies' shots. Each subclass's Step first moves the shot by its own
 * rule. It then tests the bounds, the ships (HitShips), and then the map and the ground bases.
 * Only a shot still alive calls TDisparoEnemigo::Step, which adds the frame's scroll, ages the
 * shot and animates it. Map tests go through the context's MapPointProbe, and carving hits are
 * handed to the stage's HitDestructible. SetShooter keeps each shot's shooter_ and the enemy's
 * shots_ list in step.
 */
#include "game/enemies/enemy_shots.h"

#include <algorithm>
#include <cmath>

#include "game/enemies/enemigo.h"
#include "game/enemies/geometry.h"
#include "game/player/collision.h"
#include "game/player/jugador.h"
#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "game/stage/map_collision.h"
#include "game/stage/mapa.h"
#include "platform/automation.h"
#include "platform/draw.h"
#include "platform/image_list.h"

namespace game {
namespace {

// What a point of a shot met on the map.
enum class MapHit { None, Carved, Stopped };

// The stage's objects at world (x, y): a destructible object that accepts the hit is carved
// (removed, or a Regenerate tile vanishes for a while); any other solid object stops the shot.
// A shot that does not `carve` meets only the solid objects: the destructible ones let it pass
// whole.
MapHit TestMap(const EnemyContext& ctx, double x, double y, bool carve = true) {
  // With no running stage, nothing on the map can end a shot.
  TMapa* mapa = ctx.Stage();
  if (!mapa) return MapHit::None;
  const MapContact contact = ctx.mapProbe.At(*mapa, ctx.engine->WorldX, ctx.engine->WorldY, x,
                                             [&](platform::Sprite& s) { return PointHits(s, x, y, 0, 0, 0, 0); });
  if (!contact) return MapHit::None;
  // A solid object stops the shot whether it carves or not.
  if (!contact.destructible) return MapHit::Stopped;
  if (!carve) return MapHit::None;
  // A destructible object that refuses the hit lets the shot pass.
  return mapa->HitDestructible(*contact.object) ? MapHit::Carved : MapHit::None;
}

bool HitsBase(const EnemyContext& ctx, double x, double y) {
  if (!ctx.bases) return false;
  for (TEnemigo* base : *ctx.bases)
    if (!base->IsDead() && PointHits(*base, x, y, 0, 0, 0, 0)) return true;
  return false;
}

// A speed value of 22 gives (22 + 10) / 128 = 0.25 px per ms; -10 gives a still shot.
double SpeedOf(int speedValue) { return (speedValue + 10) / 128.0; }

bool OutsideShotBounds(const TDisparoEnemigo& shot) {
  const double sx = shot.ScreenX(), sy = shot.ScreenY();
  // Screen coordinates: a shot 8 wide dies once ScreenX < -16. The right and bottom limits are
  // fixed at 750 and 500.
  return sx < -2.0 * shot.Width || sx > 750 || sy < -2.0 * shot.Height || sy > 500;
}

// The aimed and straight shots: fly, leave the bounds, hit a ship, then (once old enough) end on
// the map or a ground base, then the inherited step.
void StepSmallShot(TDisparoEnemigo& shot, double a, double vx, double vy, int mapDelayMs, int baseDelayMs) {
  shot.X += a * vx;
  shot.Y += a * vy;
  if (OutsideShotBounds(shot)) {
    shot.Dead();
    return;
  }
  // The IsDead test below covers both a ship hit and a shield that stopped the shot inside
  // HitShips.
  if (shot.HitShips(0, 0, 0, 0)) shot.Dead();
  if (shot.IsDead()) return;
  const double cx = shot.CentreX(), cy = shot.CentreY();
  // The aimed shot ignores the map and the bases for 200 ms. The straight shot meets the map at
  // once and the bases after 700 ms. Carving a destructible object also ends the shot.
  if ((shot.ShotAge >= mapDelayMs && TestMap(shot.Context(), cx, cy) != MapHit::None) ||
      (shot.ShotAge >= baseDelayMs && HitsBase(shot.Context(), cx, cy))) {
    shot.Dead();
    return;
  }
  // The qualified call runs the base step; an unqualified virtual call would re-enter the
  // subclass's Step.
  shot.TDisparoEnemigo::Step(a);
}

platform::Picture* LaserPicture(const EnemyContext& ctx, int type) {
  // Type 2 looks up "Laser2"; with no enemy image list the laser has no picture and draws nothing.
  return ctx.enemyImages ? ctx.enemyImages->Find("Laser" + std::to_string(type)) : nullptr;
}

// A laser picture loops at the stage's laser AnimSpeed when it has more than one frame.
void AnimateLaser(TDisparoEnemigo& laser, const EnemyContext& ctx, int type) {
  const TMapa* mapa = ctx.Stage();
  // Laser types 1...3 index Laser[0...2]. With no stage the speed is 200, so 200 / 8192 gives
  // about 0.024 per ms; a single-frame picture gets speed 0.
  const int speed = mapa ? mapa->Config().Laser[type - 1].AnimSpeed : 200;
  laser.AnimLooped = laser.AnimCount > 1;
  laser.AnimSpeed = laser.AnimLooped ? speed / 8192.0 : 0;
}

// A laser is drawn stretched over its own width and height. One that `glows` (laser 1) is added to
// what lies under it when the alpha channel is on or the display runs its 3-D device; otherwise it
// is drawn in its own mode.
void RenderLaser(TDisparoEnemigo& laser, const EnemyContext& ctx, const platform::DrawContext& dc, bool glows) {
  platform::Picture* picture = laser.GetPicture();
  if (!picture) return;
  const PantallaSettings* p = ctx.config ? &ctx.config->Pantalla : nullptr;
  platform::DrawParams params;
  params.mode = glows && p && (p->CanalAlpha == 1 || p->do3D) ? platform::DrawMode::Additive : laser.Mode;
  params.alpha = laser.Alpha;
  params.angle = laser.Angle;
  // The destination takes the sprite's own Width and Height, so the picture is stretched to the
  // grown or overridden size.
  const SDL_Rect dst{static_cast<int>(std::floor(laser.X + dc.originX)), static_cast<int>(std::floor(laser.Y + dc.originY)),
                     laser.Width, laser.Height};
  platform::DrawPicture(dc.renderer, *picture, laser.CurrentFrame(), dst, params);
}

}  // namespace

// ---- the family ----

TDisparoEnemigo::TDisparoEnemigo(const EnemyContext& context, platform::Picture* picture)
    : ImageSprite(picture), ctx_(context) {
  Z = kEnemyShotDepth;
}

// Unlinking here removes the shot from its shooter's shots_, so the enemy holds no pointer to a
// freed shot.
TDisparoEnemigo::~TDisparoEnemigo() { SetShooter(nullptr); }

void TDisparoEnemigo::SetShooter(TEnemigo* shooter) {
  // Relinking the same shooter is a no-op, so shots_ gets no duplicate and the trace does not
  // repeat.
  if (shooter_ == shooter) return;
  // The shot leaves the old shooter's list before it joins the new one, so it sits in at most one
  // list. Every link to a non-null enemy traces.
  if (shooter_) std::erase(shooter_->shots_, this);
  shooter_ = shooter;
  if (!shooter_) return;
  shooter_->shots_.push_back(this);
  shooter_->Trace("enemy_shot", {{"id", shooter_->EnemyId}, {"type", ShotType()}});
}

double TDisparoEnemigo::ScreenX() const { return X + ctx_.engine->WorldX; }
double TDisparoEnemigo::ScreenY() const { return Y + ctx_.engine->WorldY; }

void TDisparoEnemigo::Step(double moveCount) {
  X += ctx_.frame->ScrollDX;
  Y += ctx_.frame->ScrollDY;
  // The age is rounded to whole ms each step: a moveCount of 16.6 adds 17.
  ShotAge += static_cast<int32_t>(std::lround(moveCount));
  Animate(moveCount);
}

bool TDisparoEnemigo::HitShips(int top, int left, int bottom, int right) {
  bool hit = false;
  const std::vector<PlayerState*>& players = ctx_.frame->Players;
  for (size_t i = 0; i < players.size(); ++i) {   // by index: the list may be sorted meanwhile
    if (IsDead()) break;                         // a shield stopped it
    TJugador* ship = Ship(players[i]);
    // Ships not playing or with a running LifeTimer cannot be hit.
    if (ship->PlayState != kPlayStatePlaying || ship->LifeTimer != 0) continue;
    if (!CollidesWith(*ship, *this, top, left, bottom, right)) continue;
    hit = true;
    // A ship of another machine still counts as hit but is not destroyed here.
    if (ship->IsLocal) ship->Destroy("shot");
  }
  return hit;
}

// ---- aimed and straight shots ----

TDisparoEnemigoNormal1::TDisparoEnemigoNormal1(const EnemyContext& context, TEnemigo& shooter, int speedValue,
                                               int precision, const TJugador* target)
    : TDisparoEnemigo(context, context.images ? context.images->Find("DisparoEnemigo") : nullptr) {
  AnimLooped = true;
  AnimSpeed = kEnemyShotAnimSpeed;
  ShotSpeed = SpeedOf(speedValue);
  X = shooter.X + shooter.MuzzleX;
  Y = shooter.Y + shooter.MuzzleY;
  double dx = -1, dy = 0;
  if (target) {
    // A negative precision counts as 0. `p / 2` is integer division: precision 7 subtracts 3.
    const int p = std::max(precision, 0);
    const double aimX = target->CentreX() + shooter.Random(p) - p / 2;
    const double aimY = target->CentreY() + shooter.Random(p) - p / 2;
    dx = aimX - X;
    dy = aimY - Y;
  }
  const Velocity v = AimedVelocity(dx, dy, ShotSpeed);   // from the ship's very centre: left
  VX = v.vx;
  VY = v.vy;
  SetShooter(&shooter);
}

void TDisparoEnemigoNormal1::Step(double moveCount) {
  StepSmallShot(*this, moveCount, VX, VY, kAimedShotMapDelayMs, kAimedShotMapDelayMs);
}

TDisparoEnemigoNormal2::TDisparoEnemigoNormal2(const EnemyContext& context, int speedValue, std::string_view picture,
                                               double angle, double dy, double dx, double y, double x)
    : TDisparoEnemigo(context, nullptr) {
  platform::Picture* p = context.images ? context.images->Find(picture) : nullptr;
  // The main image list is searched first, then the enemy image list.
  if (!p && context.enemyImages) p = context.enemyImages->Find(picture);
  SetPicture(p);
  AnimLooped = true;
  AnimSpeed = kEnemyShotAnimSpeed;
  ShotSpeed = SpeedOf(speedValue);
  X = x;
  Y = y;
  Angle = angle;
  // Without automation a zero direction stays zero, and the shot only follows the scroll.
  if (dx == 0 && dy == 0 && context.automation) {
    platform::Random& random = context.automation->GetRandom();
    // Each axis is ±1 on its own, giving one of four diagonals.
    dx = random.Below(2) ? 1 : -1;
    dy = random.Below(2) ? 1 : -1;
  }
  // The direction is scaled, not normalised: (3, 4) at 0.25 px per ms gives VX 0.75, VY 1.
  VX = dx * ShotSpeed;
  VY = dy * ShotSpeed;
}

void TDisparoEnemigoNormal2::Step(double moveCount) {
  StepSmallShot(*this, moveCount, VX, VY, 0, kStraightShotBaseDelayMs);
}

// ---- lasers ----

ShotMargins LaserMargins(int laserType, int h) {
  auto r = [](double v) { return static_cast<int>(std::lround(v)); };
  switch (laserType) {
    // The margins scale with the height. A laser 1 of height 59 gets {24, 5, 26, 16}.
    case 1: return {r(24.0 * h / 59), r(14.0 * h / 162), r(26.0 * h / 59), r(45.0 * h / 162)};
    case 2: return {r(3.0 * h / 12), r(2.0 * h / 75), r(3.0 * h / 12), r(4.0 * h / 75)};
    case 3: return {r(3.0 * h / 12), r(2.0 * h / 75), r(3.0 * h / 12), r(2.0 * h / 75)};
    // Any other type gets zero margins.
    default: return {};
  }
}

TDisparoEnemigo1::TDisparoEnemigo1(const EnemyContext& context, bool withSound, int speedValue, int strength,
                                   int height, int width)
    : TDisparoEnemigo(context, LaserPicture(context, 1)) {
  if (withSound) context.PlaySound("Disparo1");
  // The picture's width is read as the target before Width is set to 20.
  TargetWidth = width > 0 ? width : Width;
  if (height > 0) Height = height;
  Width = 20;
  // A speed value of 50 moves the laser 0.5 px per ms.
  ShotSpeed = speedValue / 100.0;
  ShotDamage = static_cast<int16_t>(strength);
  AnimateLaser(*this, context, 1);
}

void TDisparoEnemigo1::Step(double moveCount) {
  const double travel = moveCount * ShotSpeed;
  X -= travel;
  // The width grows by the distance travelled plus 2, capped at TargetWidth: width 20 with a
  // travel of 8 becomes 30.
  if (Width < TargetWidth) Width = std::min<int>(TargetWidth, Width + static_cast<int>(std::lround(travel)) + 2);
  // While the beam's right end still reaches past the shooter's X, it follows the shooter at
  // ShotOffsetY. Once it has passed fully left, or the shooter is gone, it keeps its Y.
  if (TEnemigo* shooter = Shooter(); shooter && X + Width > shooter->X) Y = shooter->Y + ShotOffsetY;
  if (ScreenX() < -2.0 * Width) {
    Dead();
    return;
  }
  const ShotMargins m = LaserMargins(1, Height);
  // The result is ignored: a ship hit leaves the laser running, and only a shield ending it stops
  // it here.
  HitShips(m.top, m.left, m.bottom, m.right);
  if (IsDead()) return;
  // The test is at the beam's left end and centre Y without carving, so only a solid object ends
  // it.
  if (TestMap(Context(), X, CentreY(), false) == MapHit::Stopped) {
    Dead();
    return;
  }
  TDisparoEnemigo::Step(moveCount);
}

void TDisparoEnemigo1::Render(const platform::DrawContext& context) { RenderLaser(*this, Context(), context, true); }

TDisparoEnemigo2::TDisparoEnemigo2(const EnemyContext& context, bool withSound, int speedValue, int strength,
                                   int height, int width)
    : TDisparoEnemigo(context, LaserPicture(context, 2)) {
  if (withSound) context.PlaySound("Disparo2");
  // A width or height of 0 keeps the picture's size.
  if (width > 0) Width = width;
  if (height > 0) Height = height;
  ShotSpeed = speedValue / 100.0;
  ShotDamage = static_cast<int16_t>(strength);
  AnimateLaser(*this, context, 2);
}

void TDisparoEnemigo2::Step(double moveCount) {
  X -= moveCount * ShotSpeed;
  if (ScreenX() < -2.0 * Width) {
    Dead();
    return;
  }
  const ShotMargins m = LaserMargins(2, Height);
  HitShips(m.top, m.left, m.bottom, m.right);
  if (IsDead()) return;
  const double cy = CentreY();
  // Destructible objects at the front point are carved and passed; a solid object or a live base
  // ends the beam.
  if (TestMap(Context(), X, cy) == MapHit::Stopped || HitsBase(Context(), X, cy)) {
    Dead();
    return;
  }
  TDisparoEnemigo::Step(moveCount);
}


void TDisparoEnemigo2::Render(const platform::DrawContext& context) { RenderLaser(*this, Context(), context, false); }

TDisparoEnemigo3::TDisparoEnemigo3(const EnemyContext& context, bool withSound, int speedValue, int strength,
                                   bool upright)
    : TDisparoEnemigo(context, LaserPicture(context, 3)) {
  if (withSound) context.PlaySound("Disparo3");
  Upright = upright;
  ShotSpeed = speedValue / 100.0;
  ShotDamage = static_cast<int16_t>(strength);
  StrengthLeft = static_cast<int16_t>(strength);
  AnimateLaser(*this, context, 3);
}

void TDisparoEnemigo3::Step(double moveCount) {
  BeamAge += static_cast<int32_t>(std::lround(moveCount));
  X -= Context().frame->ScrollDX;   // the inherited step adds it back: the beam stays with the stage
  // At speed 1 over 16 ms, X moves -4 and Width grows by 8, so the beam widens by 4 px on each
  // side.
  X -= moveCount * ShotSpeed / 4;
  Width += static_cast<int>(std::lround(moveCount * ShotSpeed / 2));
  if (Upright) {
    Y -= moveCount * ShotSpeed;
    if (ScreenY() < -2.0 * Height) {
      Dead();
      return;
    }
  } else {
    Y += moveCount * ShotSpeed;
    // The beam dies when it falls below 460 plus twice its height on the screen.
    if (ScreenY() > 2.0 * Height + 460) {
      Dead();
      return;
    }
  }
  const ShotMargins m = LaserMargins(3, Height);
  HitShips(m.top, m.left, m.bottom, m.right);
  if (IsDead()) return;
  // For its first 400 ms the beam ignores the map and the bases.
  if (BeamAge > kUprightLaserMapDelayMs) {
    const double cy = CentreY();
    // The beam samples every 16 px across its width at the centre Y.
    for (double x = X; x < X + Width; x += 16) {
      const MapHit hit = TestMap(Context(), x, cy);
      // Each carve uses one strength. With strength 3 the first two carves continue, and the third
      // carves and ends the beam.
      if (hit == MapHit::Carved && --StrengthLeft > 0) continue;
      // A solid object or a live base at any sample ends the beam.
      if (hit != MapHit::None || HitsBase(Context(), x, cy)) {
        Dead();
        return;
      }
    }
  }
  TDisparoEnemigo::Step(moveCount);
}


void TDisparoEnemigo3::Render(const platform::DrawContext& context) { RenderLaser(*this, Context(), context, false); }

}  // namespace game
