/*
 * Builds enemies made of several sprites. Parts and pieces are made in the engine and handed back
 * as Held handles sharing a cell that each sprite nulls in its destructor, so owners see a freed
 * sprite as empty. Helpers set hit points and animation, release or test whole part lists, gather
 * chain links and launch air enemies from a LaunchOrder. ChainStep moves a link toward a goal and
 * ChainPull brings it back within its height of the previous link. TurnTip turns a heading toward
 * a goal outside a dead zone.
 */
#include "game/enemies/parts.h"

#include <algorithm>
#include <cmath>

#include "game/enemies/air/air_enemy.h"
#include "game/enemies/explosion.h"
#include "game/enemies/geometry.h"
#include "platform/image_list.h"

namespace game {
namespace {

constexpr int kPullLimit = 10000;   // pull moves in one step before the part is simply placed

// Zero maps to +1.
double Sign(double v) { return v < 0 ? -1 : 1; }

}  // namespace

TParte::TParte(EnemyContext& context, std::string_view name, std::string_view variant, int z)
    : TEnemigo(context, 0, "A", 0, 'N'), cell_(std::make_shared<platform::Sprite*>(this)) {
  SetPicture(EnemyImage(context, name, variant));
  Z = z;
  HitPoints = 1;
  Destructible = true;
  HitScore = KillScore = 0;
  CanShoot = false;
  AnimSpeed = 0;
  AnimLooped = false;
}

// Nulling the shared cell is what empties every Held of this part once the sprite is destroyed.
TParte::~TParte() { *cell_ = nullptr; }

TPieza::TPieza(platform::Picture* picture) : ImageSprite(picture), cell_(std::make_shared<platform::Sprite*>(this)) {}

TPieza::~TPieza() { *cell_ = nullptr; }

Held<TParte> MakePart(EnemyContext& context, std::string_view name, std::string_view variant, int z) {
  TParte* part = context.engine->Make<TParte>(context, name, variant, z);
  // The handle shares the cell rather than keeping the raw pointer, so it reads null after the
  // part is destroyed.
  return Held<TParte>(part->Cell());
}

Held<TPieza> MakePiece(EnemyContext& context, platform::Picture* picture, int z) {
  TPieza* piece = context.engine->Make<TPieza>(picture);
  piece->Z = z;
  return Held<TPieza>(piece->Cell());
}

void MakeIndestructible(TEnemigo& part) {
  part.HitPoints = kIndestructibleHits;
  part.Destructible = false;
}

void Animated(TEnemigo& part, bool animated, double speed) {
  // A one-frame picture is never looped, even when animated is asked for.
  part.AnimLooped = animated && part.AnimCount > 1;
  part.AnimSpeed = speed;
  part.AnimPos = 0;
}

void ReleaseParts(std::vector<Held<TParte>>& parts, bool explode) {
  for (Held<TParte>& held : parts) {
    // Only parts still there and alive explode; dead or freed ones are just let go.
    if (TParte* p = held.get(); p && explode && !p->IsDead())
      TExplosion::Create(p->Context(), p->DeathExplosion, p->CentreX(), p->CentreY());
    held.Release();
  }
  parts.clear();
}

bool AnyGone(const std::vector<Held<TParte>>& parts) {
  return std::any_of(parts.begin(), parts.end(), [](const Held<TParte>& p) { return p.Gone(); });
}

void GatherChain(std::vector<Held<TParte>>& chain, const stage::TEvento& e, int16_t shotChance) {
  for (Held<TParte>& link : chain) {
    link->X = e.X;
    link->Y = e.Y;
    link->Z = e.Z;
  }
  // The head is the back of the list; the other links keep whatever shot chance they already had.
  if (!chain.empty()) chain.back()->ShotChance = shotChance;
}

TEnemigo* ReleaseAirEnemy(EnemyContext& context, const TEnemigo& source, const LaunchOrder& order) {
  stage::TEvento event;
  event.Clase = "N";
  event.Numero = order.kind;
  event.Variante = order.variant;
  event.Capsula = order.capsule;
  event.Valor = 0;
  event.Param1 = order.param1;
  TAirEnemy* enemy = MakeAirEnemy(context, order.kind, event);
  // Traced whether or not the kind was built; built tells which.
  source.Trace("enemy_release", {{"from", source.EnemyId},
                                 {"class", source.Clase},
                                 {"kind", order.kind},
                                 {"built", enemy != nullptr}});
  if (!enemy) return nullptr;
  enemy->X = order.centreX - enemy->Width / 2.0;
  enemy->Y = order.centreY - enemy->Height / 2.0;
  enemy->Z = order.z;
  enemy->EnemySpeed = order.speed;
  enemy->ShotChance = static_cast<int16_t>(order.shotChance);
  enemy->Group = 0;
  enemy->Target = order.target;
  enemy->Param1 = order.param1;
  enemy->CarriesCapsule = order.capsule;
  enemy->HomeY = enemy->Y;
  // Flag is the climb choice only for kind 14; every other kind starts with it false.
  enemy->Flag = order.kind == 14 ? order.climbs : false;
  enemy->Facing = order.facing;
  // The aimed start runs after speed and target are set and before the explicit velocity, so an
  // order both aimed and moving ends with vx, vy.
  if (order.aimed) enemy->AimedStart(order.target, order.speed);
  if (order.moving) {
    enemy->VX = order.vx;
    enemy->VY = order.vy;
  }
  if (order.slowMs > 0) enemy->Drift.StartSlowing(order.slowMs);
  return enemy;
}

double SpriteDistance(const platform::Sprite& a, const platform::Sprite& b) {
  return Distance(a.X + a.Width / 2.0, a.Y + a.Height / 2.0, b.X + b.Width / 2.0, b.Y + b.Height / 2.0);
}

void ChainPull(platform::Sprite& part, const platform::Sprite& previous, double s, double a) {
  // The allowed gap is the part's own height. For example, with height 16, a previous centre 40 px
  // away along x, s 2 and a 2, the part steps 4 px at a time and stops after six moves.
  const double reach = part.Height;
  const double move = a * s;
  int moves = 0;
  while (SpriteDistance(part, previous) > reach) {
    // Ends the loop when the move is zero or negative, or still short after kPullLimit steps.
    if (move <= 0 || ++moves > kPullLimit) {
      // No progress at this speed: the part goes to the largest allowed distance along the line.
      const double px = part.X + part.Width / 2.0, py = part.Y + part.Height / 2.0;
      const double qx = previous.X + previous.Width / 2.0, qy = previous.Y + previous.Height / 2.0;
      const double d = Distance(qx, qy, px, py);
      // d exceeds reach here (the loop condition), and the centre is put exactly reach away along
      // the line between centres.
      part.X = qx + (px - qx) * reach / d - part.Width / 2.0;
      part.Y = qy + (py - qy) * reach / d - part.Height / 2.0;
      return;
    }
    // Steps along only the axis with the larger top-left difference, one step per loop, not along
    // the line itself.
    const double dx = previous.X - part.X, dy = previous.Y - part.Y;
    if (std::fabs(dx) > std::fabs(dy)) part.X += part.X <= previous.X ? move : -move;
    else part.Y += part.Y <= previous.Y ? move : -move;
  }
}

void ChainStep(platform::Sprite& part, const platform::Sprite& previous, double gx, double gy, double v, double s,
               double a) {
  double dx = gx - part.X, dy = gy - part.Y;
  // A zero difference becomes 1, so the division below never sees zero and the part still moves.
  if (dx == 0) dx = 1;
  if (dy == 0) dy = 1;
  if (std::fabs(dx) > std::fabs(dy)) {
    // The larger axis moves a x v and the other proportionally. For example, dx 30, dy 10, v 0.1
    // and a 20 give X += 2 and Y += 0.667.
    part.X += a * v * Sign(dx);
    part.Y += a * v * dy / std::fabs(dx);
  } else {
    part.Y += a * v * Sign(dy);
    part.X += a * v * dx / std::fabs(dy);
  }
  ChainPull(part, previous, s, a);
}

void TurnTip(platform::Sprite& tip, double& heading, double gx, double gy, double deadZone, double a) {
  const double d = std::round(AngleTo(tip.X + tip.Width / 2.0, tip.Y + tip.Height / 2.0, gx, gy));
  // off is the angle gap in dead-zone units; within -1...1 the heading holds still.
  const double off = AngleDiff(heading, d) / deadZone;
  if (off > 1) heading -= 0.05 * a;
  if (off < -1) heading += 0.05 * a;
  // Angle is the heading scaled by 0.72 and rounded; heading itself stays unrounded between steps.
  tip.Angle = std::round(heading * 0.72);
}

}  // namespace game
