/*
 * Shared machinery of the ground bases: record lookup and construction, part pictures, end-of-life
 * handling and the release of air enemies from the muzzle. A kind's Step calls Finished first.
 * Finished removes a base scrolled far behind and, once Dying is set, runs Die a single time
 * through died_, leaving a wreck that no longer collides. ReleaseDart and the kinds' own orders go
 * through Release, which makes the ship nearest the muzzle the Target and gives up beyond the
 * reach. TurretStep and WrapThroughScreen are per-step helpers for the turret and lift kinds.
 */
#include "game/enemies/bases/base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/player/jugador.h"

namespace game {
namespace {
const stage::TInfoBase kDefaultBase{};
}  // namespace

const stage::TInfoBase& BaseRecord(const EnemyContext& context, int kind, char variant) {
  const stage::EnemyTables* tables = EnemyTablesOf(context);
  // With no tables, or a kind or variant out of range, it returns the default-built record instead
  // of indexing. Kind 3, variant 'B' reads Bases[2][1].
  if (!tables || kind < 1 || kind > stage::kBaseKinds || variant < 'A' || variant > 'D') return kDefaultBase;
  return tables->Bases[kind - 1][variant - 'A'];
}

TBase::TBase(EnemyContext& context, const stage::TEvento& event, int kind, bool hostAnimated)
    : TEnemigo(context, event.Valor, event.Variante, kind, 'B'),
      Info(BaseRecord(context, kind, VarianteLetter())) {
  MuzzleX = Info.XDisparo;
  MuzzleY = Info.YDisparo;
  CoreLeft = Info.ColisionX1;
  CoreRight = Info.ColisionX2;
  CoreTop = Info.ColisionY1;
  CoreBottom = Info.ColisionY2;
  if (context.bases) context.bases->push_back(this);
  UseKindImage();
  if (hostAnimated && !OnHost()) {
    AnimSpeed = 0;
    AnimLooped = false;
  }
  CarriesCapsule = event.Capsula;
  Networked = true;
  KillScore = 500;
  HitScore = 0;
  HitExplosion = 1;
  DeathExplosion = 3;
  CanShoot = Info.NormalShoot;
}

namespace {
std::string PartName(int i, int kind) {
  char name[16];
  // %02d pads the kind to two digits, so part 2 of kind 4 is named Bas2_04.
  std::snprintf(name, sizeof name, "Bas%d_%02d", i, kind);
  return name;
}
}  // namespace

Held<TParte> TBase::MakeBasePart(int i, int z) { return MakePart(Context(), PartName(i, KindNumber), Variante, z); }

Held<TPieza> TBase::MakeBasePiece(int i, int z) {
  return MakePiece(Context(), EnemyImage(Context(), PartName(i, KindNumber), Variante), z);
}

bool TBase::Finished() {
  // The scroll only goes forward: a base (or its wreck) left far behind is gone for good.
  if (ScreenX() < -(2.0 * Width + kBehindMargin)) {
    Trace("base_left_behind", {{"id", EnemyId}, {"kind", KindNumber}});
    Dead();
    return true;
  }
  if (!Dying) return false;
  // A guest gets Dying from the host without Die having run, so Die runs here. The died_ flag
  // stops it from running again on later steps.
  if (!died_) Die();
  return true;
}

void TBase::Die() {
  died_ = true;
  TEnemigo::Die();
  Intangible = !IsDead();   // a wreck
}

void TBase::Revive() {
  died_ = false;
  Dying = false;
  Intangible = false;
  Damage = 0;
}

TEnemigo* TBase::ReleaseDart(const char* variant) {
  LaunchOrder order;
  order.kind = 15;
  order.variant = variant;
  order.speed = std::max(EnemySpeed, kLeastReleaseSpeed);
  order.shotChance = 0;
  order.aimed = true;
  order.z = Z;
  return Release(order);
}

bool TurretStep(TBase& base, double& openMs, double a, int closedFrame, int openFrame) {
  if (base.OneIn(base.ShotChance)) openMs += 1000;
  if (openMs <= 0) {
    base.ShowFrame(closedFrame);
    base.Destructible = false;
    return false;
  }
  base.ShowFrame(openFrame);
  base.Destructible = true;
  openMs -= a;
  // Darts come only while more than 300 ms of open time remain, so the turret stops firing shortly
  // before it closes.
  if (openMs > 300 && base.OneIn(8)) {
    base.ShotFired = true;
    base.ReleaseDart("A");
  }
  return true;
}

void WrapThroughScreen(TEnemigo& base) {
  const double worldY = base.Engine() ? base.Engine()->WorldY : 0;
  const double sy = base.Y + worldY;
  // Screen Y is world Y plus WorldY. The base is placed back in world coordinates so that it
  // reappears just above the top, or at screen Y 480.
  if (sy > 497) base.Y = -base.Height - worldY;
  else if (sy < -base.Height - 20) base.Y = 480 - worldY;
}

TEnemigo* TBase::Release(LaunchOrder order, int reach, bool placed) {
  const double mx = MuzzleWorldX(), my = MuzzleWorldY();
  Target = PlayerAt(Context(), NearestPlayer(Context(), my, mx));
  // With no ship, or with the nearest ship at or beyond reach, nothing is released. Target still
  // holds that nearest ship, or none.
  if (!Target || std::hypot(Target->CentreX() - mx, Target->CentreY() - my) >= reach) return nullptr;
  if (!placed) {
    order.centreX = mx;
    order.centreY = my;
  }
  order.capsule = CarriesCapsule;
  if (!order.target) order.target = Target;
  return ReleaseAirEnemy(Context(), *this, order);
}

}  // namespace game
