#pragma once
// What bases and bosses build out of more than one sprite: their parts (TParte, a plain enemy
// sprite: class "N", kind 0, EnemyId 0, that rams ships and stops shots), their plain extra
// sprites (TPieza: cores, auras, portals), the handle through which the owner reaches them
// (Held: empty once the engine has freed the sprite, so an owner never reaches a freed part),
// the release of air enemies, and the two motions of jointed chains.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/enemies/enemigo.h"

namespace game {

// A sprite the owner reaches through a Held; its destructor empties the handle.
template <class T>
class Held {
public:
  Held() = default;
  explicit Held(std::shared_ptr<platform::Sprite*> cell) : cell_(std::move(cell)) {}
  T* get() const { return cell_ ? static_cast<T*>(*cell_) : nullptr; }
  T* operator->() const { return get(); }
  // Freed, or marked dead and waiting for the engine's dead pass.
  bool Gone() const {
    const T* p = get();
    return !p || p->IsDead();
  }
  // Marks the sprite dead (when it is still there) and lets go of it.
  void Release() {
    if (T* p = get()) p->Dead();
    cell_.reset();
  }

private:
  std::shared_ptr<platform::Sprite*> cell_;
};

inline constexpr int kIndestructibleHits = 32000;

class TParte : public TEnemigo {
public:
  // The picture `name` in `variant` (else in "A"), at depth z, not looped, one hit point.
  TParte(EnemyContext& context, std::string_view name, std::string_view variant, int z);
  ~TParte() override;
  std::shared_ptr<platform::Sprite*> Cell() const { return cell_; }

private:
  std::shared_ptr<platform::Sprite*> cell_;
};

class TPieza : public platform::ImageSprite {
public:
  explicit TPieza(platform::Picture* picture);
  ~TPieza() override;
  std::shared_ptr<platform::Sprite*> Cell() const { return cell_; }

private:
  std::shared_ptr<platform::Sprite*> cell_;
};

// A part in the engine. Indestructible parts have 32000 hit points and are not Destructible.
Held<TParte> MakePart(EnemyContext& context, std::string_view name, std::string_view variant, int z);
Held<TPieza> MakePiece(EnemyContext& context, platform::Picture* picture, int z);
void MakeIndestructible(TEnemigo& part);
// Looped when its picture has more than one frame (and `animated`), at `speed` frames per ms.
void Animated(TEnemigo& part, bool animated, double speed);
// Marks every part of `parts` dead; with `explode`, each living one first leaves an explosion of
// its DeathExplosion centred on it. The list is emptied.
void ReleaseParts(std::vector<Held<TParte>>& parts, bool explode);
// Every part of the list is there and alive.
bool AnyGone(const std::vector<Held<TParte>>& parts);
// A chain of parts spawned with its owner: every link at the event's point; the last link (the
// head) fires with the owner's shot chance.
void GatherChain(std::vector<Held<TParte>>& chain, const stage::TEvento& e, int16_t shotChance);

// --- releases of air enemies ---

// What a base or a boss hands an air enemy it releases. The common values (position, speed, shot
// chance, target, depth, capsule) are set for every kind; the launch values go to the fields the
// air kinds read (TAirEnemy: VX, VY, HomeY, Flag, Facing, Drift).
struct LaunchOrder {
  int kind = 0;                  // air kind 1...30
  std::string variant = "A";
  bool capsule = false;
  double centreX = 0, centreY = 0;
  int z = 0;
  double speed = 0;              // EnemySpeed
  int shotChance = 0;
  TJugador* target = nullptr;
  int param1 = 0;
  bool aimed = false;            // an aimed start toward the target (random without one)
  bool moving = false;           // starts along (vx, vy)
  double vx = 0, vy = 0;         // px per ms
  bool climbs = true;            // kind 14: climbs (else dives) from its home Y
  int facing = 1;                // kind 14: +1 right, -1 left
  int slowMs = 0;                // kind 23: length of the slowing-down phase
};

// An air enemy released by a base or a boss: made through the kind table (nothing when the kind
// is not built), EnemyId 0, centred on (centreX, centreY), then handed its launch values.
TEnemigo* ReleaseAirEnemy(EnemyContext& context, const TEnemigo& source, const LaunchOrder& order);

// --- jointed chains ---

// The chain step: `part` moves toward (gx, gy) at v px per ms, then is pulled toward `previous`
// at s px per ms while it is further from it than its own height. A pull that cannot progress
// (s x a not above 0) puts the part at that largest allowed distance instead.
void ChainStep(platform::Sprite& part, const platform::Sprite& previous, double gx, double gy, double v, double s,
               double a);
// Only the pull of the chain step.
void ChainPull(platform::Sprite& part, const platform::Sprite& previous, double s, double a);
// The tip turning: `heading` follows the direction from the tip to (gx, gy) at 0.05 degree per
// ms outside a dead zone of `deadZone` degrees; the tip's Angle follows the heading.
void TurnTip(platform::Sprite& tip, double& heading, double gx, double gy, double deadZone, double a);
// Distance between the centres of two sprites.
double SpriteDistance(const platform::Sprite& a, const platform::Sprite& b);

}  // namespace game
