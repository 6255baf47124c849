/*
 * Wires the contexts that enemies and ships use to reach this simulation's engine, frame state,
 * player lists and shared parts. It also moves the sprites each frame as the game state's sprite
 * cycle selects.
 */
#include "game/play/simulation.h"

namespace game {

Simulation::Simulation(const PlayParts& parts) : parts_(parts) {
  EnemyContext& e = enemies_;
  e.engine = &Engine;
  e.images = parts.images;
  e.enemyImages = parts.enemyImages;
  e.frame = &Frame;
  e.config = parts.config;
  e.automation = parts.automation;
  e.playerByIndex = &PlayerByIndex;
  e.enemies = &Enemies;
  e.bases = &Bases;
  e.enemyById = &EnemyById;
  // Both lambdas read the member when called, so later changes to the local player or to Hosting
  // are seen.
  e.localPlayer = [this] { return localPlayer_; };
  e.hosting = [this] { return Hosting; };
  e.outBuffer = &OutBuffer;

  ShipContext& s = ships_;
  // Ships reach the game through this same enemy context.
  s.game = &enemies_;
  s.input = parts.input;
  s.config = parts.config;
  s.localPlayer = &localPlayer_;
  s.watchedPlayer = &WatchedPlayer;
  s.nextExtraLife = &NextExtraLife;
  s.stageRecord = &StageRecord;
}

Simulation::~Simulation() { Engine.Clear(); }

void Simulation::MoveSprites(bool stageChosen) {
  const SpriteCycle cycle = SpriteCycleOf(Frame.GameState, stageChosen);
  if (cycle.move != SpriteMove::None) {
    const double ms = cycle.move == SpriteMove::OneMs ? 1 : Frame.MoveCount;
    if (cycle.swallowFaults) {
      try {
        Engine.Move(ms);
      } catch (...) {
        // A sprite's fault during play or behind the room never stops the frame.
      }
    } else {
      Engine.Move(ms);
    }
  }
  // The dead pass runs even when the cycle moves nothing.
  if (cycle.deadPass) Engine.Dead();
}

}  // namespace game
