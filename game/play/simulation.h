#pragma once
// Simulation: what plays. It owns the sprite engine (ships, their parts and shots, enemies, their
// shots, explosions, capsules, the stage's map sprites), the frame values the play reads and
// writes (clocks, scroll, game state, Players), the players by index, this machine's and the
// watched ship, the enemy lists and the enemy-by-id table, the next extra ship, the best total
// of the run and the game messages queued for the other players, and builds the two contexts
// the sprites see the game through (EnemyContext, ShipContext). The random generator and the
// trace are the automation's; the pictures, the input component and the settings are lent by
// whoever runs it.
//
// The game window owns one and draws its engine; the window, its menus and the game flow fill in
// what the play asks of them (sound, music, the running stage, the online state, the end of a
// stage). A test or a tool builds one alone, with no window and no display:
//
//   platform::Automation automation;            // random generator, clock, trace
//   platform::ImageList images, enemyImages;    // pictures: LoadDxg works without a display
//   platform::Input input;
//   Settings config;
//   Simulation play({&automation, &images, &enemyImages, &input, &config});
//   TJugador* me = TJugador::Create(play.Ships(), 1, true, "name");
//   play.SetLocalPlayer(me);
//   ...   // a stage (GameStages with a StageContext of the engine, pictures and frame), frames
#include <array>
#include <string>
#include <vector>

#include "game/enemies/enemy_context.h"
#include "game/player/ship_context.h"
#include "game/shell/frame_loop.h"
#include "platform/sprite_engine.h"

namespace platform {
class Automation;
class ImageList;
class Input;
}  // namespace platform

namespace game {

struct Settings;
class TEnemigo;
class TJugador;

// What a simulation plays with and does not own.
struct PlayParts {
  platform::Automation* automation = nullptr;   // random numbers, the clock, the trace
  platform::ImageList* images = nullptr;        // ships, shots, explosions, capsules (DXImageList)
  platform::ImageList* enemyImages = nullptr;   // enemies and their lasers (DXImageListEnemigos)
  platform::Input* input = nullptr;             // steers this machine's ship
  Settings* config = nullptr;                   // cheats, display, connection timings, record
};

class Simulation {
public:
  explicit Simulation(const PlayParts& parts);
  // The sprites go first: they take themselves out of the lists below.
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  FrameState Frame;                                   // clocks, scroll, GameState, Players
  std::array<TJugador*, kPlayerPlaces> PlayerByIndex{};   // by PlayerIndex; references only
  TJugador* WatchedPlayer = nullptr;                  // the other player the room shows
  int NextExtraLife = 100000;                         // the score of the next extra ship
  int StageRecord = 0;                                // best TotalScore of the local ship this run
  std::string OutBuffer;                              // game messages queued for sending
  bool Hosting = false;                               // this machine hosts the online game
  std::vector<TEnemigo*> Enemies, Bases;              // references only
  std::array<TEnemigo*, kEnemyIds> EnemyById{};       // by EnemyId; 0 is never a stage enemy
  platform::SpriteEngine Engine;                      // owns every sprite of the play

  TJugador* LocalPlayer() const { return localPlayer_; }
  void SetLocalPlayer(TJugador* ship) { localPlayer_ = ship; }
  // What the enemies, their shots, explosions and capsules see (enemy_context.h); the runner
  // fills in stage, playSound, online, stageCleared.
  EnemyContext& Enemigos() { return enemies_; }
  // What the ships, their parts, shots and pick-ups see (ship_context.h); the runner fills in
  // scanMapObjects, mapTargets, removePlayer, playTrack.
  ShipContext& Ships() { return ships_; }

  platform::Automation& Automation() const { return *parts_.automation; }
  platform::Input& Input() const { return *parts_.input; }
  Settings& Config() const { return *parts_.config; }
  platform::ImageList& Images() const { return *parts_.images; }

  // The move and dead passes of the sprites in the current game state (SpriteCycleOf);
  // `stageChosen` for the room.
  void MoveSprites(bool stageChosen);

private:
  PlayParts parts_;
  TJugador* localPlayer_ = nullptr;   // a sprite of the engine
  EnemyContext enemies_;
  ShipContext ships_;
};

}  // namespace game
