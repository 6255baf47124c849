#pragma once
// The six kinds of player shot. Each constructor takes its picture, sets its animation and
// counts itself at its source; the caller (the volley, or a chain laying its next segment)
// places it. Moves, tests and ends are in each kind's Step.
#include <cstdint>

#include "game/player/shots/disparo.h"

namespace game {

// The beam in one of eight directions: 1/1.2 px per ms across, 1/2 up or down; damage 1.
class TDisparoNormal : public TDisparo {
public:
  TDisparoNormal(TJugador* owner, int dirY, int dirX, TOption* source);
  void Step(double moveCount) override;
  int16_t DirX, DirY;
  // Picture group of a direction: forward 0, backward 1, up 2, down 3, up-forward 4,
  // up-backward 5, down-forward 6, down-backward 7.
  static int GroupOf(int dirX, int dirY);
};

// A ring that grows to its last frame and flies on, spending Power (4, super 8) on what it hits.
class TDisparoRipple : public TDisparo {
public:
  TDisparoRipple(TJugador* owner, bool super, TOption* source);
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override { RenderLit(context); }
  int16_t Power;
};

inline constexpr uint8_t kLaserKind = 3, kMeteoKind = 4, kScrewKind = 5;

// One segment of a laser, meteo or screw chain; the head lays the chain out of its source.
class TDisparoLaser : public TDisparo {
public:
  TDisparoLaser(TJugador* owner, bool tail, bool head, uint8_t kind, TOption* source);
  ~TDisparoLaser() override;
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override { RenderLit(context); }
  int16_t SegmentNo = 1;
  bool Spawned = false;
  uint8_t LaserKind;
  // A segment laid during the move pass waits for the next frame, as a sprite made during a move
  // always did: otherwise a fast frame would lay the whole chain at once.
  bool Waiting = false;
  // The chain's length for a kind: 8, 13 or 18 segments.
  static int LengthOf(uint8_t kind);

private:
  void StepAndTest(double moveCount);
  // Tests the four points across the segment where it stands; whether the segment ended.
  bool TestPoints();
};

// One segment of a diagonal chain of five: 1/2 px per ms on each axis. Directions: 1 up-right,
// 2 down-right, 3 down-left, 4 up-left. The front segment tests the map and, in a reflecting
// chain, bounces off it; the turn runs down the chain.
class TDisparoDiagonal : public TDisparo {
public:
  inline static constexpr int kSegments = 5;
  inline static constexpr int kMaxAgeMs = 2500;
  TDisparoDiagonal(TJugador* owner, TDisparoDiagonal* last, bool front, int direction, TOption* source);
  ~TDisparoDiagonal() override;
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override { RenderLit(context); }
  void SetDirection(int direction);   // and the direction's picture

  bool Front;
  TDisparoDiagonal* Prev = nullptr;
  TDisparoDiagonal* Next = nullptr;
  int16_t SegmentNo = 1;
  bool Spawned = false;
  bool TurnPending = false;
  int16_t TurnDirection = 0;
  int16_t Direction = 1;
  int32_t OriginX = 0, OriginY = 0;
  bool Reflect = false;
  int32_t Age = 0;

private:
  void SpawnNext();
  void Bounce();
  void PassTurn(int direction, int32_t originX, int32_t originY);
  // The position one width behind `x`, `y` in the current direction.
  void PlaceBehind(double x, double y);
  bool TestMap();        // front only; false when the segment ended
  void TestEnemies();
};

// The up laser: rises at 1/3 px per ms; at level 2 (expand) it widens by 1/4 px per ms.
class TDisparoUpLaser : public TDisparo {
public:
  TDisparoUpLaser(TJugador* owner, int level, TOption* source);
  void Step(double moveCount) override;
  void Render(const platform::DrawContext& context) override;   // stretched to Width
  int16_t Level;
  int16_t Power = 8;
};

// A missile by the owner's MissileLevel: 1 falls and ends on the ground, 2 (land) crawls along
// it, 3 (hawk) also climbs walls, 4 (homing) steers at the nearest ground base within 500 px.
class TDisparoMissile : public TDisparo {
public:
  enum State : int16_t { kFalling = 0, kCrawling = 1, kClimbing = 2, kHoming = 3 };
  TDisparoMissile(TJugador* owner, TOption* source);
  void Step(double moveCount) override;
  int16_t MissileState = kFalling;
  int32_t WallTimer = 0, AirTimer = 0;
  TEnemigo* Target = nullptr;
  uint64_t TargetSequence = 0;   // the target's creation number: a new base in its memory is not it
  double Heading = 0;
  int16_t Level;

private:
  bool TargetGone() const;
  void Steer(double a);
};

}  // namespace game
