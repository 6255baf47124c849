#pragma once
// What the air kinds (class "N") share: TAirEnemy, the settings every kind's constructor makes,
// keeping to the screen, the usual bounds, the aimed start, the map and base contacts, the group
// bonus, the burst of the drifting kinds and the lobbed bomb. Walkers have their own helper
// (walker.h).
//
// A kind derives from TAirEnemy and writes Move: its motion and rules for one step, returning
// whether the TEnemigo step (random shot, ramming, animation) runs after it. A kind that leaves
// its bounds calls Leave, which traces "enemy_gone" and marks it dead. Whatever a kind does, an
// air enemy more than kFarOutside px off the screen is gone: a negative or zero Velocidad must
// not leave enemies alive for ever outside the play.
//
// Other enemies release air kinds (bases 1, 2, 3, 13, 14; boss 11; hatch 16): they make the kind
// with MakeAirEnemy and set the fields the kind's file names (VX, VY, HomeY, Facing, Flag, ...).
#include <initializer_list>
#include <string_view>

#include "game/enemies/enemigo.h"
#include "game/enemies/geometry.h"

namespace game {

inline constexpr int kShotSoundClock = 5;       // SoundThrottle clock of the kinds' shot sound
inline constexpr double kFarOutside = 2000;     // px off the screen: gone whatever the kind
inline constexpr int kScreenRight = 750, kScreenBottom = 500;   // the usual flight box

// The burst of kinds 23 and 26: speeds grow in size by a/8192 per step for the first half of
// `Span` ms, then shrink by as much until Span; then the burst is over.
struct Burst {
  bool active = false;
  double clock = 0, span = 0;
  void Start(double spanMs) {
    active = true;
    clock = 0;
    span = spanMs;
  }
  // Only the slowing half, `ms` long (mines released by ground base 13).
  void StartSlowing(double ms) {
    Start(2 * ms);
    clock = ms;
  }
  // Changes (vx, vy) for a step of `a` ms; false once the burst is over.
  bool Step(double a, double& vx, double& vy);
};

class TAirEnemy : public TEnemigo {
public:
  // The TEnemigo constructor with class "N" and kind `kind`, then AirDefaults.
  TAirEnemy(EnemyContext& context, const stage::TEvento& event, int kind);

  double VX = 0, VY = 0;       // px per ms (some kinds: factors of EnemySpeed)
  double HomeY = 0;            // kinds 14, 25: where it started
  int32_t State = 0;           // the kind's state number
  int32_t Facing = -1;         // -1 left, +1 right
  bool Flag = false;           // kind 13, 21: falls; 14: rises; 22: upper; 3: goes up
  Burst Drift;                 // kinds 23, 26

  void Step(double a) final;
  // Draws the enemy; at a frame with a screenshot it also traces "enemy_view" (its screen box),
  // so that a run can find each kind on its screenshots.
  void Render(const platform::DrawContext& context) override;
  // The kind's step; false: the TEnemigo step is not run this time.
  virtual bool Move(double a) = 0;
  // The enemy left its bounds: traced as "enemy_gone" with `why`, marked dead.
  void Leave(std::string_view why = "bounds");
  // After `armedMs` of Age, the map or a ground base at its centre ends it with its hit
  // explosion (kinds 13, 15, 21). True when it ended.
  bool BurstOnObstacle(int armedMs);
  // The aimed start at speed `speed` toward `target`'s centre (random without one).
  void AimedStart(const TJugador* target, double speed);
};

// The picture "EnemyNN" + variant with the record's animation; HitScore 0, KillScore 100,
// explosions 1 and 1, ShotInterval 2000, shooting on, the event's capsule, not networked.
void AirDefaults(TEnemigo& enemy, bool capsule);
// A kind that keeps to the screen adds the frame's scroll first, so its own motion is relative
// to the screen.
void KeepToScreen(TEnemigo& enemy);
// Screen X below -2 x Width: the enemy has left the screen for good.
bool LeftBehind(const TEnemigo& enemy);
// Outside screen X -2 x Width ... 750 or screen Y -2 x Height ... 500.
bool OutsideFlightBox(const TEnemigo& enemy);
// The weave of kinds 4 and 7 with Param1 above 0: Y += a/4 x cos(2 pi n / 256), n = Age div
// round(Param1 / 16 + 1); a larger Param1 gives a longer wave.
void Weave(TEnemigo& enemy, double a);
// Within screen 0...720 x 0...480 (where enemies fire).
bool WithinFiringArea(const TEnemigo& enemy);
// The screen width of the layout: 640 x (display width / 640).
double LayoutWidth(const TEnemigo& enemy);

// The aimed start: (dx, dy) scaled so that its larger component is `speed`.
Velocity AimedStartToward(const TEnemigo& enemy, const TJugador* target, double speed);

// World (x, y) lies in a solid object of the stage's collision list (false without a stage).
bool InGround(const TEnemigo& enemy, double x, double y);
// What the bombs, bouncers and stickers meet at world (x, y): a wall or a destructible object
// that is there, the solid list, or a ground base (returned; none for the map).
struct Obstacle {
  bool hit = false;
  TEnemigo* base = nullptr;
  explicit operator bool() const { return hit; }
};
Obstacle ObstacleAt(const TEnemigo& enemy, double x, double y);

// Straight shots ("DisparoEnemigo", speed value 4 unless given) whose top-left corner starts at
// world (x, y), one along each direction; the enemy is their shooter.
struct Direction {
  double x, y;
};
void FireStraight(TEnemigo& enemy, double x, double y, std::initializer_list<Direction> directions,
                  int speedValue = 4);

// The group bonus of kinds 3, 7, 22: the last living member of a group drops a capsule.
void GroupBonus(TEnemigo& enemy);

// Kinds 13 and 21: a bomb thrown along (VX, VY) that gravity bends, exploding on the map or a
// base once armed. Kind 21 bounces off its first contact while VY > 0.
class TLobbedBomb : public TAirEnemy {
public:
  TLobbedBomb(EnemyContext& context, const stage::TEvento& event, int kind, int armedMs, bool bounces);
  bool Move(double a) override;

private:
  int armedMs_;
  bool bounces_;
  bool bounced_ = false;
};

// Kinds 11, 15, 17 and 30: the aimed start at spawn, then straight on along (VX, VY), keeping to
// the screen, until they leave the flight box. No random shot; a hit shows a spark.
class TStraightFlyer : public TAirEnemy {
public:
  TStraightFlyer(EnemyContext& context, const stage::TEvento& event, int kind);
  void Spawned(const stage::TEvento& event) override;
  bool Move(double a) override;
};

// Makes air kind `kind` of `event` (its Valor, Variante and Capsula) without placing it; none
// for a kind that is not built.
TAirEnemy* MakeAirEnemy(EnemyContext& context, int kind, const stage::TEvento& event);

}  // namespace game
