#include "game/autopilot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/enemies/bosses/monstruo.h"
#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_shots.h"
#include "game/play/simulation.h"
#include "game/player/capsula.h"
#include "game/player/collision.h"
#include "game/player/jugador.h"
#include "game/player/power_bar.h"
#include "game/player/shots/shot_kinds.h"
#include "game/shell/settings.h"
#include "game/stage/map_objects.h"
#include "platform/image_list.h"

namespace game {
namespace {

using platform::InputState;

// The four points of the hull the game tests (collision.cpp) and a ring around them: a threat
// on the ring is a near miss, counted at a quarter of a hit.
struct HullPoint {
  int dx, dy;
  double weight;
};
constexpr int kRing = 7;
constexpr HullPoint kHull[] = {
    {33, 15, 1.0}, {12, 11, 1.0}, {19, 17, 1.0}, {26, 13, 1.0},
    {12 - kRing, 11 - kRing, 0.25}, {22, 11 - kRing, 0.25}, {33 + kRing, 11 - kRing, 0.25},
    {33 + kRing, 14, 0.25}, {33 + kRing, 17 + kRing, 0.25}, {22, 17 + kRing, 0.25},
    {12 - kRing, 17 + kRing, 0.25}, {12 - kRing, 14, 0.25}};
constexpr int kHullLeft = 12 - kRing, kHullRight = 33 + kRing, kHullTop = 11 - kRing, kHullBottom = 17 + kRing;

// Look-ahead times and their weights: moving threats over 0.6 s, the terrain (which does not
// move) over 1.8 s, the far times counting less as the ship can still turn.
struct Sample {
  double ms, weight;
  bool terrainOnly;
};
constexpr Sample kSamples[] = {{20, 1.0, false},  {100, 1.0, false}, {200, 0.9, false},  {300, 0.7, false},
                               {450, 0.5, false}, {600, 0.35, false}, {900, 0.3, true}, {1300, 0.2, true},
                               {1800, 0.12, true}};

constexpr double kShipAheadX = 150;   // the firing place on the 640-pixel screen
constexpr double kBossAheadX = 90;    // the firing place against a boss: at least this far right,
constexpr double kBossDistance = 260; // and this far in front of the boss
constexpr double kBossClearance = 60; // the least room kept in front of a boss near the left edge

// The ship's fire line below its Y: the centre of its fire point.
double MuzzleDY(const TJugador& ship) {
  if (!ship.Options.empty() && ship.Options[0]) {
    const platform::Sprite& point = *ship.Options[0];
    return point.Y + point.Height / 2.0 - ship.Y;
  }
  return 14;
}
constexpr int kHurryFlame = 9;       // the scroll speed an invulnerable ship flies at (6 at start)
constexpr double kTopLimit = 25, kBottomLimit = 430, kRightLimit = 590;   // the ship's screen limits

// The points a main-weapon shot tests, from its top-left corner, and the point it reports to the
// boss it touches (docs: the shots' test points): the beam's, or the laser kind's across its head.
struct ShotShape {
  double height = 8;
  std::vector<std::pair<double, double>> points{{17, 0}, {0, 3}};
  std::pair<double, double> reported{17, 0};
};

ShotShape ShapeOf(const Simulation& play, const TJugador& ship) {
  ShotShape shape;
  const uint8_t kind = static_cast<uint8_t>(ship.MainWeapon);
  if (kind != kLaserKind && kind != kMeteoKind && kind != kScrewKind) {
    if (const platform::Picture* beam = play.Images().Find("DisparoNormal")) shape.height = beam->FrameHeight();
    return shape;
  }
  const char* name = kind == kScrewKind ? "DisparoScreewDer" : kind == kMeteoKind ? "DisparoMeteoDer" : "DisparoLaserDer";
  const platform::Picture* head = play.Images().Find(name);
  const double width = head ? head->FrameWidth() : 16;
  shape.height = head ? head->FrameHeight() : 8;
  const double c = shape.height / 2;
  const double ys[3][4] = {{c, c - 1, c + 1, c}, {12, 14, 16, 18}, {13, 23, 33, 43}};
  const double* y = ys[kind - kLaserKind];
  shape.points = {{0, y[0]}, {width / 3, y[1]}, {2 * width / 3, y[2]}, {width - 1, y[3]}};
  shape.reported = shape.points[1];
  return shape;
}

bool Alive(const platform::Sprite* s) { return s && !s->IsDead(); }

bool IsBoss(const TEnemigo& e) { return e.ClaseLetter() == 'M' && !e.Dying; }

// Where a shot of `shape` flying right with its top on the row `y` (world) from world x `fromX`
// first touches the boss, testing its points at each step of `stepPx`: the point it reports
// then, relative to the boss's picture. False when it passes.
bool FirstContact(const TMonstruo& boss, const ShotShape& shape, double fromX, double y, double stepPx, double& dx,
                  double& dy) {
  for (double x = std::max(fromX, boss.X - 60); x < boss.X + boss.Width + stepPx; x += stepPx)
    for (const auto& [px, py] : shape.points)
      if (PointHits(boss, x + px, y + py, 0, 0, 0, 0)) {
        dx = x + shape.reported.first - boss.X;
        dy = y + shape.reported.second - boss.Y;
        return true;
      }
  return false;
}

// Whether core j (1: the heart) of the boss takes hits now: alive, and the heart only once it is
// open and alone.
bool CoreTakesHits(const TMonstruo& boss, int j) {
  const BossCore& core = boss.Cores[static_cast<size_t>(j - 1)];
  return core.Alive() && core.Sprite.get() && (j != 1 || (boss.HeartOpening >= 4 && boss.OnlyHeartLeft));
}

// The world y of the row (the shot's top) to fire along at the boss: the middle of the band of
// rows nearest `fromY` where a shot from `fromX` first meets the boss inside a core that takes
// hits now (the heart only once it is open and alone), as the boss tests a core: the reported
// point in the core's box, 5 px more above and below; the middle, as a player aims at the middle
// of a slot and not at its edge. False when no row reaches a core that takes hits now; `row` is
// then the row whose first contact lies deepest, when the boss has a core at all.
bool BossFireRow(const TMonstruo& boss, const ShotShape& shape, double fromX, double fromY, double stepPx, double& row) {
  std::vector<int> reaching;   // rows from the boss's top
  double deepest = -1;
  for (int j = 1; j <= static_cast<int>(boss.Cores.size()); ++j) {
    if (!CoreTakesHits(boss, j)) continue;
    const BossCore& core = boss.Cores[j - 1];
    const TPieza* piece = core.Sprite.get();
    const int top = core.YCore - 5 - static_cast<int>(shape.reported.second);
    for (int t = top; t <= top + piece->Height + 10; ++t) {
      double dx, dy;
      if (!FirstContact(boss, shape, fromX, boss.Y + t, stepPx, dx, dy)) continue;
      const bool inside = std::lround(dx) >= core.XCore && std::lround(dx) <= core.XCore + piece->Width &&
                          std::lround(dy) >= core.YCore - 5 && std::lround(dy) <= core.YCore + piece->Height + 5;
      if (inside) {
        reaching.push_back(t);
      } else if (reaching.empty() && dx > deepest) {
        deepest = dx;
        row = boss.Y + t;
      }
    }
  }
  if (reaching.empty()) return false;
  std::sort(reaching.begin(), reaching.end());
  double best = std::numeric_limits<double>::max();
  for (size_t first = 0; first < reaching.size();) {
    size_t last = first;
    while (last + 1 < reaching.size() && reaching[last + 1] <= reaching[last] + 1) ++last;
    const double middle = boss.Y + (reaching[first] + reaching[last]) / 2.0;
    if (std::abs(middle - fromY) < best) {
      best = std::abs(middle - fromY);
      row = middle;
    }
    first = last + 1;
  }
  return true;
}

}  // namespace

int WantedSlot(const TJugador& ship, int maxOptions, bool bossOnScreen) {
  if (bossOnScreen && ship.ShieldLevel == 0) return 9;
  if (ship.SpeedLevel < 2) return 1;
  for (int slot : {2, 8, 7})
    if (!SlotAtMaximum(ship, slot, maxOptions)) return slot;
  return 0;
}

bool TakesSlot(const TJugador& ship, int cursor, int maxOptions, bool bossOnScreen) {
  if (cursor < 1 || cursor > kBarSlots) return false;
  const int wanted = WantedSlot(ship, maxOptions, bossOnScreen);
  if (cursor == wanted) return true;
  if (wanted != 0 && cursor < wanted) return false;
  switch (cursor) {
    case 1: return ship.SpeedLevel < 3;
    case 8: return !SlotAtMaximum(ship, 8, maxOptions);
    case 9: return ship.ShieldLevel == 0;
    default: return false;
  }
}

void Autopilot::Reset() {
  clock_ = aimErrorUntil_ = aimError_ = 0;
  tracked_.clear();
  threats_.clear();
  weaponHeld_ = false;
  last_ = {0, 0, 0};
  lastDanger_ = lastTargetY_ = 0;
}

// Whether any of the sprite is in the view: nothing else is seen.
bool Autopilot::OnScreen(const platform::Sprite& s) const {
  const double sx = s.X + play_.Engine.WorldX, sy = s.Y + play_.Engine.WorldY;
  return sx < 640 * play_.Frame.LayoutScale && sx + s.Width > 0 && sy < 480 && sy + s.Height > 0;
}

bool Autopilot::Noticed(const platform::Sprite* s) const {
  const auto seen = tracked_.find(s);
  return seen != tracked_.end() && seen->second.sequence == s->Sequence() && clock_ - seen->second.seenSince >= kReactionMs;
}

// The world speed of every enemy and enemy shot from where it was in the previous frame, and
// the world scroll of the last frame.
void Autopilot::Measure(double elapsedMs) {
  const double ms = std::max(1.0, elapsedMs);
  scrollVX_ = play_.Frame.ScrollDX / ms;
  scrollVY_ = play_.Frame.ScrollDY / ms;
  std::unordered_map<const platform::Sprite*, Tracked> seen;
  threats_.clear();
  auto follow = [&](platform::Sprite* s) {
    Tracked now{s->X, s->Y, 0, 0, s->Sequence(), false, clock_};
    const auto before = tracked_.find(s);
    if (before != tracked_.end() && before->second.sequence == s->Sequence()) {
      const Tracked& b = before->second;
      now.seenSince = b.seenSince;
      // Smoothed over two frames; a jump (a part placed anew) is not a speed.
      const double vx = (s->X - b.x) / ms, vy = (s->Y - b.y) / ms;
      if (std::abs(vx) < 2 && std::abs(vy) < 2) {
        now.vx = b.measured ? 0.5 * (vx + b.vx) : vx;
        now.vy = b.measured ? 0.5 * (vy + b.vy) : vy;
        now.measured = true;
      }
    }
    seen[s] = now;
    if (clock_ - now.seenSince >= kReactionMs) threats_.push_back({s, now.vx, now.vy, false});
  };
  for (TEnemigo* e : play_.Enemies)
    if (Alive(e) && !e->Intangible && OnScreen(*e)) follow(e);
  for (const auto& s : play_.Engine.Sprites())
    if (Alive(s.get()) && s->Visible && dynamic_cast<TDisparoEnemigo*>(s.get()) && OnScreen(*s)) follow(s.get());
  tracked_ = std::move(seen);
}

// The solid map objects near the ship's reach.
void Autopilot::CollectTerrain(const TJugador& ship) {
  const auto& scan = play_.Ships().scanMapObjects;
  const double viewRight = 640 * play_.Frame.LayoutScale - play_.Engine.WorldX;
  const double left = ship.X - 80, right = std::min(ship.X + 480, viewRight), top = ship.Y - 300, bottom = ship.Y + 300;
  const auto near = [&](const platform::Sprite& object) {
    return object.X < right && object.X + object.Width > left && object.Y < bottom && object.Y + object.Height > top;
  };
  if (scan)
    scan(ship.X, [&](platform::Sprite& object) {
      if (near(object)) threats_.push_back({&object, 0, 0, true});
      return false;
    });
  // A growth that was shot away comes back within seconds where it was: a player keeps out of
  // its place as out of the growth itself, or the growth closes round the ship.
  if (MapTargets* map = play_.Ships().Map())
    for (TObjetoMapa* object : map->Destructibles()) {
      platform::Sprite& tile = object->AsSprite();
      if (object->Tipo == kTipoRegenerate && !object->Solid() && !tile.IsDead() && near(tile))
        threats_.push_back({&tile, 0, 0, true});
    }
}

// How far a direction held `ms` carries the ship: the speed grows by 1/64 per ms from the
// ship's speed now up to `maxSpeed`, and moves it speed / 10 px per ms.
double Travel(double speedNow, double maxSpeed, double ms) {
  const double ramp = std::max(0.0, (maxSpeed - speedNow) * 64);
  if (ms <= ramp) return 0.1 * (speedNow * ms + ms * ms / 64);
  return 0.1 * (speedNow * ramp + ramp * ramp / 64 + maxSpeed * (ms - ramp));
}

void Autopilot::Predict(const TJugador& ship, const Plan& plan, double ms, double& x, double& y) const {
  const double moved = Travel(std::min(ship.Speed, ship.MaxSpeed), ship.MaxSpeed, std::min<double>(ms, plan.holdMs));
  const double scale = play_.Frame.LayoutScale;
  const double sx = std::clamp(ship.ScreenX() + plan.dx * moved, std::min(ship.ScreenX(), 0.0),
                               std::max(ship.ScreenX(), kRightLimit * scale));
  const double sy = std::clamp(ship.ScreenY() + plan.dy * moved, std::min(ship.ScreenY(), kTopLimit),
                               std::max(ship.ScreenY(), kBottomLimit));
  x = sx - play_.Engine.WorldX + scrollVX_ * ms;
  y = sy - play_.Engine.WorldY + scrollVY_ * ms;
}

double Autopilot::PlanDanger(const TJugador& ship, const Plan& plan) const {
  // An invulnerable ship (the tester's cheat) fears nothing but flying into the scenery.
  const bool fearless = play_.Config().Trucos.Invulnerable;
  double danger = 0;
  for (const Sample& sample : kSamples) {
    double x, y;
    Predict(ship, plan, sample.ms, x, y);
    for (const Threat& t : threats_) {
      if ((sample.terrainOnly || fearless) && !t.terrain) continue;
      // The threat stays where it is and the hull moves back by the threat's travel instead.
      const double bx = x - t.vx * sample.ms, by = y - t.vy * sample.ms;
      const platform::Sprite& s = *t.sprite;
      if (bx + kHullRight < s.X || bx + kHullLeft >= s.X + s.Width || by + kHullBottom < s.Y ||
          by + kHullTop >= s.Y + s.Height)
        continue;
      for (const HullPoint& p : kHull)
        if (PointHits(s, bx + p.dx, by + p.dy, 0, 0, 0, 0)) danger += sample.weight * p.weight;
    }
  }
  return danger;
}

// What to line the fire up with: a boss's core (the row its shots reach, led by the boss's
// vertical speed over the shots' flight); when no core of the boss can be hit now, the part of it
// or enemy nearest ahead that shots destroy (a limb's joint, a pod), else the boss's armour where
// it is thinnest; away from bosses, a base's core or the nearest enemy ahead on the screen.
Autopilot::Target Autopilot::Aim(const TJugador& ship) const {
  Target t;
  const double viewRight = 640 * play_.Frame.LayoutScale;
  double nearest = std::numeric_limits<double>::max();
  for (TEnemigo* e : play_.Enemies) {
    if (!Alive(e) || e->Intangible || e->Dying || !Noticed(e)) continue;
    const double sx = e->ScreenX();
    if (sx > viewRight || sx + e->Width < 0) continue;
    if (IsBoss(*e)) {
      if (t.boss) continue;
      t.boss = true;
      t.bossScreenX = sx;
      const auto* m = dynamic_cast<const TMonstruo*>(e);
      const ShotShape shape = ShapeOf(play_, ship);
      const double half = shape.height / 2, muzzleX = ship.X + 40;
      double row = e->CentreY() - half;
      const bool coreRow = m && BossFireRow(*m, shape, muzzleX, ship.Y + MuzzleDY(ship) - half, kSweepPx, row);
      if (coreRow) {
        const auto seen = tracked_.find(e);
        const double vy = seen != tracked_.end() ? seen->second.vy : 0;
        const double flightMs = std::max(0.0, e->X - muzzleX) * 1.2;   // beam shots fly 1/1.2 px per ms
        t.found = true;
        t.y = row + half + vy * flightMs;
        return t;
      }
      if (!t.found) t.y = row + half;
      continue;
    }
    if (!e->Destructible || e->HitPoints < 0 || sx + e->Width < ship.ScreenX() + 20) continue;
    if (sx - ship.ScreenX() < nearest) {
      nearest = sx - ship.ScreenX();
      t.y = e->CoreBottom > e->CoreTop ? e->Y + (e->CoreTop + e->CoreBottom) / 2.0 : e->CentreY();
      t.found = true;
    }
  }
  t.found = t.found || t.boss;
  return t;
}

double Autopilot::PlanCost(const TJugador& ship, const Plan& plan, const Target& target) const {
  double x, y;
  Predict(ship, plan, 600, x, y);
  const double sx = x + play_.Engine.WorldX - scrollVX_ * 600;
  const double sy = y + play_.Engine.WorldY - scrollVY_ * 600;
  const double scale = play_.Frame.LayoutScale;
  double cost = 1000 * PlanDanger(ship, plan);
  // Against a boss the firing place is some way in front of it, so the shots fly briefly.
  const double distance = play_.Config().Trucos.Invulnerable ? kBossDistance / 2 : kBossDistance;
  // A boss that comes far left leaves the ship room only between it and the screen's edge.
  const double nearest = std::min(kBossAheadX * scale, std::max(0.0, target.bossScreenX - kBossClearance * scale));
  const double place = target.boss ? std::clamp(target.bossScreenX - distance * scale, nearest, kShipAheadX * 3 * scale)
                                   : kShipAheadX * scale;
  cost += std::abs(sx - place) * 0.05;
  if (target.found) cost += std::abs(y + MuzzleDY(ship) - target.y) * (target.boss ? 0.4 : 0.08);
  if (capsule_) {
    double cx, cy;
    Predict(ship, plan, 300, cx, cy);
    cost += std::hypot(cx + ship.Width / 2.0 - capsuleX_, cy + ship.Height / 2.0 - capsuleY_) * 0.12;
  }
  if (sy < 70) cost += (70 - sy) * 0.1;
  if (sy > 390) cost += (sy - 390) * 0.1;
  if (plan.dx != last_.dx || plan.dy != last_.dy) cost += 0.3;
  return cost;
}

platform::InputStates Autopilot::Decide() {
  platform::InputStates states;
  TJugador* ship = play_.LocalPlayer();
  const double ms = std::max(1, play_.Frame.MoveCount);
  clock_ += ms;
  Measure(ms);
  // An invulnerable ship (the tester's cheat) is never down: the scenery it touches only marks it.
  const bool down = ship && ship->LifeTimer >= 1 && !play_.Config().Trucos.Invulnerable;
  if (!ship || down || !ship->Visible) return states;
  CollectTerrain(*ship);

  Target target = Aim(*ship);
  lastTargetY_ = target.found ? target.y : 0;
  // The hand's aim: off by a normal error that holds a while.
  if (clock_ >= aimErrorUntil_) {
    aimError_ = std::normal_distribution<double>(0, kAimErrorPx)(aimRandom_);
    aimErrorUntil_ = clock_ + kAimHoldMs;
  }
  target.y += aimError_;

  // The nearest capsule on the screen draws the ship to it.
  capsule_ = false;
  double nearest = std::numeric_limits<double>::max();
  for (const auto& sprite : play_.Engine.Sprites()) {
    const auto* capsule = dynamic_cast<const TCapsula*>(sprite.get());
    if (!capsule || capsule->IsDead()) continue;
    const double sx = capsule->X + play_.Engine.WorldX, sy = capsule->Y + play_.Engine.WorldY;
    if (sx < 0 || sx > 640 * play_.Frame.LayoutScale || sy < 0 || sy > 480) continue;
    const double d = std::hypot(capsule->X - ship->X, capsule->Y - ship->Y);
    if (d < nearest) {
      nearest = d;
      capsule_ = true;
      capsuleX_ = capsule->X + capsule->Width / 2.0;
      capsuleY_ = capsule->Y + capsule->Height / 2.0;
    }
  }

  Plan best = {0, 0, 0};
  double bestCost = std::numeric_limits<double>::max();
  // Held for the whole look-ahead, a quarter second, a tenth, or one frame (a tap, to line up).
  for (int hold : {600, 250, 100, std::max(1, play_.Frame.MoveCount)}) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (dx == 0 && dy == 0 && hold != 600) continue;
        const Plan plan{dx, dy, dx == 0 && dy == 0 ? 0 : hold};
        const double cost = PlanCost(*ship, plan, target);
        if (cost < bestCost) {
          bestCost = cost;
          best = plan;
        }
      }
    }
  }
  last_ = best;
  lastDanger_ = PlanDanger(*ship, best);

  const bool invert = ship->InvertirDireccion;
  states.Set(InputState::Up, best.dy < 0);
  states.Set(InputState::Down, best.dy > 0);
  states.Set(invert ? InputState::Right : InputState::Left, best.dx < 0);
  states.Set(invert ? InputState::Left : InputState::Right, best.dx > 0);
  // An invulnerable ship (the tester's cheat) hurries: the speed key with right raises the scroll
  // speed step by step, as a player's would, until kHurryFlame.
  if (play_.Config().Trucos.Invulnerable && !target.boss && ship->FlameLevel < kHurryFlame) {
    states.Set(platform::ButtonState(3), true);
    states.Set(invert ? InputState::Left : InputState::Right, true);
    states.Set(invert ? InputState::Right : InputState::Left, false);
  }
  // Fire is tapped kTapsPerSecond times a second, half the time down: a held button refires the
  // main weapon only once its shots are gone, so tapping fires faster, as players do.
  const double tapMs = 1000.0 / kTapsPerSecond;
  states.Set(platform::ButtonState(1), std::fmod(clock_, tapMs) < tapMs / 2);
  const bool take = !weaponHeld_ && TakesSlot(*ship, ship->BarCursor, play_.Config().Trucos.MaxOptions, target.boss);
  states.Set(platform::ButtonState(2), take);
  weaponHeld_ = take;
  return states;
}

}  // namespace game
