#pragma once
// The floor and ceiling walkers (kinds 6 and 8; kind 24 follows the ground the same way).
// Variants "C" and "D" walk upside down on a ceiling, the others on a floor.
//
// A walker walks in its facing direction, keeping to the screen, and turns at the screen's
// edges. Now and then (1 in ShotChance per step, on screen) it stops, stays with the stage,
// faces a ship, counts its aiming frames up and fires one aimed shot, counts back down and walks
// on. Its frame clock ticks every FramePeriod ms. With a stage it follows the ground: two probes
// 4 px either side of its feet keep its feet on the surface.
#include "game/enemies/air/air_enemy.h"

namespace game {

// Moves a walker's feet toward the ground: both probes (centre X, 4 px either side of the feet)
// in the ground lift it by 1.5 x speed x a, neither lets it down as much. True when it is sunk
// (both probes in the ground). Nothing happens without a stage.
bool FollowGround(TEnemigo& walker, bool ceiling, double a);
// "C" and "D" walk on the ceiling.
bool OnCeiling(const TEnemigo& enemy);

class TWalker : public TAirEnemy {
public:
  TWalker(EnemyContext& context, const stage::TEvento& event, int kind);
  bool Move(double a) override;

  int32_t Counter = 0;       // the frame counter
  bool Stopped = false;
  bool TurningBack = false;  // stopped, counting down after the shot
  int32_t ShotTarget = 0;    // PlayerIndex of the ship it aims at
  bool Ceiling = false;

protected:
  virtual double FramePeriod() const = 0;   // ms between two ticks of the frame counter
  virtual int WalkFrames() const = 0;       // the walking counter runs 0 ... WalkFrames - 1
  virtual int FireCount() const = 0;        // stopped, it fires when the counter reaches this
  virtual int FrameShown() const = 0;       // the frame of the counter, facing and stop
  // Kind 8 probes ahead for walls and edges; true turns it back.
  virtual bool BlockedAhead() const { return false; }
  virtual bool Gone() const;                // outside its bounds

private:
  void Tick();
};

}  // namespace game
