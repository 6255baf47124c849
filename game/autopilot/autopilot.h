#pragma once
// The autopilot: flies this machine's ship by reading the running game through the simulation
// (its map objects, enemies, enemy shots and the ship's power-up bar) and answering, once per
// frame, with the input states a player's keys would give. The ship's own step then reads them
// from the input component, so the game's rules are the same as for a player.
//
//   Autopilot pilot(window.Play());
//   window.DXInput.Override(pilot.Decide());   // each frame of play, after the input update
//
// How it decides (docs/autopilot.md): every frame it tries a few moves (stay, or one of the
// eight directions held for the whole look-ahead or for a quarter second), predicts where the
// ship's hull would be over the next 0.6 s (terrain over the next 1.8 s) against where each
// enemy and enemy shot will be at its measured speed, and takes the move with the least danger;
// among equally safe moves it keeps a firing place (left part of the screen, level with its
// target). It taps fire and takes the power-up bar's lit slot when it is the next one wanted.
//
// It plays as a person does, not as a machine that reads the game's insides: it sees only what is
// on the screen, and answers an enemy or enemy shot only kReactionMs after it came into view (it
// follows what it has seen, and the scenery, as a player's eyes do); it lines a shot up with an
// error of kAimErrorPx (a fresh one every kAimHoldMs), and taps fire kTapsPerSecond times a second.
// Its aim error comes from a generator of its own, so it never draws from (or knows) the game's.
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "platform/input.h"

namespace platform {
class Sprite;
}

namespace game {

class Simulation;
class TJugador;

// The slot (1..9) the autopilot wants next from the power-up bar: speed up to level 2, missiles
// to their maximum, options to their maximum, then the laser to its maximum; 0 once they are
// all taken. The shield (9) comes first while a boss is on screen and no shield is up.
int WantedSlot(const TJugador& ship, int maxOptions, bool bossOnScreen);
// Whether the autopilot takes the lit slot `cursor` now: the wanted slot, or, once the cursor
// has run past it, any slot that still gives speed (below 3), options or a shield.
bool TakesSlot(const TJugador& ship, int cursor, int maxOptions, bool bossOnScreen);

// A person's figures (docs/autopilot.md).
inline constexpr int kReactionMs = 200;      // from something coming into view to an answer
inline constexpr double kAimErrorPx = 3;     // spread (one standard deviation) of the fire line
inline constexpr int kAimHoldMs = 500;       // an aim error holds this long
inline constexpr int kTapsPerSecond = 10;    // fire button taps

class Autopilot {
public:
  explicit Autopilot(Simulation& play) : play_(play) {}

  // The input states for this frame of play (directions, fire, weapon); none without a ship.
  platform::InputStates Decide();
  // Forgets what it measured (a new stage).
  void Reset();

  // The figures of the last decision, for the trace and tests.
  double LastDanger() const { return lastDanger_; }
  // The world y of the fire line it last lined up with (before the hand's error); none: 0.
  double LastTargetY() const { return lastTargetY_; }

private:
  struct Tracked {
    double x = 0, y = 0;     // world position last frame
    double vx = 0, vy = 0;   // px per ms
    uint64_t sequence = 0;
    bool measured = false;   // seen in two frames
    double seenSince = 0;    // the clock when it came into view
  };
  struct Threat {
    platform::Sprite* sprite;
    double vx, vy;
    bool terrain;
  };
  struct Plan {
    int dx, dy;
    int holdMs;   // the direction is held this long, then the ship stays
  };

  void Measure(double elapsedMs);
  bool OnScreen(const platform::Sprite& s) const;
  // Whether the sprite has been in view for kReactionMs: only then is it answered.
  bool Noticed(const platform::Sprite* s) const;
  void CollectTerrain(const TJugador& ship);
  double PlanDanger(const TJugador& ship, const Plan& plan) const;
  struct Target {
    bool found = false;
    double y = 0;              // world y of the fire line wanted
    bool boss = false;         // a boss is on the screen
    double bossScreenX = 0;
  };
  Target Aim(const TJugador& ship) const;
  double PlanCost(const TJugador& ship, const Plan& plan, const Target& target) const;
  // The ship's world position after `ms` of `plan` (screen limits kept).
  void Predict(const TJugador& ship, const Plan& plan, double ms, double& x, double& y) const;

  Simulation& play_;
  std::unordered_map<const platform::Sprite*, Tracked> tracked_;
  std::vector<Threat> threats_;
  double scrollVX_ = 0, scrollVY_ = 0;   // world scroll, px per ms
  bool weaponHeld_ = false;
  Plan last_{0, 0, 0};
  bool capsule_ = false;             // a capsule to fetch, at world (capsuleX_, capsuleY_)
  double capsuleX_ = 0, capsuleY_ = 0;
  double lastDanger_ = 0;
  double lastTargetY_ = 0;
  double clock_ = 0;              // ms of play flown
  std::mt19937 aimRandom_{20261213};
  double aimError_ = 0;
  double aimErrorUntil_ = 0;
};

}  // namespace game
