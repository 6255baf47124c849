#pragma once
// The enemies' shots. Every one is drawn at depth 20, keeps its place on the screen (it adds the
// frame's scroll), ages by the frame time and destroys a ship of this machine that it hits
// (CollidesWith decides; a shield may stop it and lose ShotDamage).
//
//   TDisparoEnemigoNormal1  aimed at a ship ("DisparoEnemigo"), speed (v + 10) / 128
//   TDisparoEnemigoNormal2  straight along (dx, dy), picture named by the caller
//   TDisparoEnemigo1        laser 1: runs left, stretching back to its emitter, follows it; only
//                           solid map objects stop it (destructible ones it passes whole); it
//                           glows (additive) with the alpha channel or the 3-D device
//   TDisparoEnemigo2        laser 2: runs left, carving through destructible map objects
//   TDisparoEnemigo3        laser 3: rises or falls, widening, carving `strength` objects
//   (every laser is drawn stretched over its width and height; lasers 2 and 3 in their own
//   mode and alpha)
//
// The firing enemy is the shot's Shooter while it lives; when it is freed first the link is
// cleared, so a shot never reaches a freed enemy.
#include <cstdint>
#include <string_view>

#include "game/enemies/enemy_context.h"
#include "platform/sprite_engine.h"

namespace game {

inline constexpr int kEnemyShotDepth = 20;
inline constexpr double kEnemyShotAnimSpeed = 0.00390625;
inline constexpr int kAimedShotMapDelayMs = 200;   // an aimed shot ignores the map this long
inline constexpr int kStraightShotBaseDelayMs = 700;
inline constexpr int kUprightLaserMapDelayMs = 400;

class TDisparoEnemigo : public platform::ImageSprite {
public:
  TDisparoEnemigo(const EnemyContext& context, platform::Picture* picture);
  ~TDisparoEnemigo() override;

  TEnemigo* Shooter() const { return shooter_; }
  // Links the shot to the enemy that fired it; the first link traces "enemy_shot".
  void SetShooter(TEnemigo* shooter);
  virtual const char* ShotType() const = 0;   // the trace's name of the class
  double ShotSpeed = 0;          // px per ms
  int16_t ShotOffsetX = 0, ShotOffsetY = 0;   // a laser's place relative to its shooter
  int32_t ShotAge = 0;
  int16_t ShotDamage = 1;        // what a shield loses when it stops the shot

  // The inherited step: the scroll, the age, the animation.
  void Step(double moveCount) override;
  // Tests the ships playing and alive with CollidesWith and these margins; a ship of this
  // machine that is hit is destroyed (cause "shot"). True when a ship was hit.
  bool HitShips(int top, int left, int bottom, int right);
  const EnemyContext& Context() const { return ctx_; }
  double CentreX() const { return X + Width / 2.0; }
  double CentreY() const { return Y + Height / 2.0; }
  double ScreenX() const;
  double ScreenY() const;

private:
  friend class TEnemigo;   // clears shooter_ when it is freed first
  const EnemyContext& ctx_;
  TEnemigo* shooter_ = nullptr;
};

// Aimed at the target ship's centre, give or take `precision` / 2 on each axis.
class TDisparoEnemigoNormal1 : public TDisparoEnemigo {
public:
  const char* ShotType() const override { return "aimed"; }
  // Starts at the shooter's X + MuzzleX, Y + MuzzleY; `target` none: straight left.
  TDisparoEnemigoNormal1(const EnemyContext& context, TEnemigo& shooter, int speedValue, int precision,
                         const TJugador* target);
  double VX = 0, VY = 0;
  void Step(double moveCount) override;
};

// From (x, y) along (dx, dy) times the speed; dx and dy both 0 make a random diagonal. The
// picture comes from the main image list, else the enemy image list.
class TDisparoEnemigoNormal2 : public TDisparoEnemigo {
public:
  const char* ShotType() const override { return "straight"; }
  TDisparoEnemigoNormal2(const EnemyContext& context, int speedValue, std::string_view picture, double angle,
                         double dy, double dx, double y, double x);
  double VX = 0, VY = 0;
  void Step(double moveCount) override;
};

// Laser 1 (the stage's "Laser1"): width starts at 20 and grows to `width` (0: the picture's).
class TDisparoEnemigo1 : public TDisparoEnemigo {
public:
  const char* ShotType() const override { return "laser1"; }
  TDisparoEnemigo1(const EnemyContext& context, bool withSound, int speedValue, int strength, int height, int width);
  int32_t TargetWidth = 0;
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;
};

// Laser 2 (the stage's "Laser2").
class TDisparoEnemigo2 : public TDisparoEnemigo {
public:
  const char* ShotType() const override { return "laser2"; }
  TDisparoEnemigo2(const EnemyContext& context, bool withSound, int speedValue, int strength, int height, int width);
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;
};

// Laser 3 (the stage's "Laser3"): upright rises, otherwise it falls.
class TDisparoEnemigo3 : public TDisparoEnemigo {
public:
  const char* ShotType() const override { return "laser3"; }
  TDisparoEnemigo3(const EnemyContext& context, bool withSound, int speedValue, int strength, bool upright);
  bool Upright = false;
  int32_t BeamAge = 0;
  int16_t StrengthLeft = 0;
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;
};

// The margins of a laser of height h against the ships: {top, left, bottom, right}.
struct ShotMargins {
  int top = 0, left = 0, bottom = 0, right = 0;
};
ShotMargins LaserMargins(int laserType, int height);

}  // namespace game
