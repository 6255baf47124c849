#pragma once
// What the enemies, their shots, explosions and capsules see of the running game: the sprite
// engine, the two image lists they draw from, the frame values, the settings, the players, the
// game's lists of enemies, the running stage, random numbers, sound, trace and the online
// state. The simulation (game/play/simulation.h) builds one for the whole run and the game window
// fills in its part (WirePlay, game/shell/play_wiring.h); tests and benchmarks build their own.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/stage/map_collision.h"
#include "stageformat/events_file.h"

namespace platform {
class Automation;
class ImageList;
class SpriteEngine;
}  // namespace platform

namespace stage {
struct EnemyTables;
}

namespace game {

struct FrameState;
struct Settings;
class TEnemigo;
class TJugador;
class TMapa;

inline constexpr int kEnemyIds = 250;   // EnemyById 0...249; 0 is never a stage enemy
inline constexpr int kPlayerPlaces = 9; // PlayerByIndex 0...8

struct EnemyContext {
  platform::SpriteEngine* engine = nullptr;
  platform::ImageList* images = nullptr;       // DXImageList: shots, explosions, capsule
  platform::ImageList* enemyImages = nullptr;  // DXImageListEnemigos: enemies and lasers
  FrameState* frame = nullptr;                 // clocks, scroll, GameState, SoundThrottle, Players
  const Settings* config = nullptr;            // Pantalla (CanalAlpha, Transparencias), Conexiones
  platform::Automation* automation = nullptr;  // random numbers and the trace
  std::array<TJugador*, kPlayerPlaces>* playerByIndex = nullptr;
  std::vector<TEnemigo*>* enemies = nullptr;   // every enemy alive, in creation order
  std::vector<TEnemigo*>* bases = nullptr;     // the ground bases
  std::array<TEnemigo*, kEnemyIds>* enemyById = nullptr;

  std::function<TJugador*()> localPlayer;
  std::function<TMapa*()> stage;               // the running stage, or none
  const stage::EnemyTables* records = nullptr; // the kinds' records when no stage runs (tests)
  std::function<void(std::string_view name)> playSound;
  std::function<bool()> online;                // connected to other players
  std::function<bool()> hosting;               // this machine hosts the online game
  std::string* outBuffer = nullptr;            // game messages queued for sending
  int SinceHostHeard = 0;                      // a guest: ms since the host was last heard
  mutable MapPointProbe mapProbe;              // the shots' point tests against the map
  // An enemy that ends the stage was destroyed during play: the stage is cleared (message to
  // the others when online, music "FinNivel", game state 7).
  std::function<void()> stageCleared;
  // The host of an online game announces each spawned event to the guests.
  std::function<void(const stage::TEvento& event)> announceSpawn;

  bool Online() const { return online && online(); }
  bool Hosting() const { return hosting && hosting(); }
  TMapa* Stage() const { return stage ? stage() : nullptr; }
  void PlaySound(std::string_view name) const {
    if (playSound) playSound(name);
  }
};

}  // namespace game
