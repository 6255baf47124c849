#pragma once
// What a ship, its parts, its shots and its pick-ups see of the running game: all the enemies
// see (EnemyContext: the sprite engine, the main image list, the frame values, the players by
// index, the enemies and ground bases, random numbers and the trace, sound, the online state and
// the out buffer) and, besides, the input component this machine's ship is steered by, the
// settings, this machine's and the watched ship, the score of the next extra ship, the best
// total of the run, the running stage's map as the ships and shots test it, and the music.
// The simulation builds one beside the enemies' one; tests may build their own.
#include <functional>
#include <string>
#include <string_view>

#include "game/player/shots/enemy_contact.h"
#include "game/stage/map_collision.h"

namespace platform {
class Automation;
class ImageList;
class Input;
class Sprite;
class SpriteEngine;
}  // namespace platform

namespace game {

struct EnemyContext;
struct FrameState;
struct Settings;
class MapTargets;
class TJugador;

struct ShipContext {
  EnemyContext* game = nullptr;        // explosions and what the enemies see
  platform::Input* input = nullptr;    // steers this machine's ship
  Settings* config = nullptr;          // Trucos, Pantalla, Conexiones; Perfil.Record is kept here
  TJugador** localPlayer = nullptr;    // this machine's ship, or none
  TJugador** watchedPlayer = nullptr;  // the other ship the room shows, or none
  int* nextExtraLife = nullptr;        // the score of the next extra ship
  int* stageRecord = nullptr;          // best TotalScore of this machine's ship in the run

  // The running stage's collision scan: calls `hit` for each solid map object of its collision and
  // destructible lists, in order of X, up to 512 pixels beyond `x`; true at the first hit. Empty
  // or false without a stage.
  std::function<bool(double x, const std::function<bool(platform::Sprite&)>& hit)> scanMapObjects;
  // The running stage's map as the shots see it; none without a stage.
  std::function<MapTargets*()> mapTargets;
  // A remote ship was not heard from for too long (`reason` "2"): it leaves the game.
  std::function<void(int playerIndex, const std::string& reason)> removePlayer;
  // Stops the music and plays the named track once (when music is on).
  std::function<void(std::string_view name)> playTrack;

  // What the shots keep between their tests: the enemies near the shot being tested, and an
  // index of each of the map's two lists.
  EnemiesNear enemiesNear;
  MapListIndex destructiblesIndex, solidsIndex;

  platform::SpriteEngine& Engine() const;
  platform::ImageList& Images() const;    // DXImageList: ships, parts, shots, flashes, pick-ups
  FrameState& Frame() const;
  platform::Automation& Automation() const;
  bool Online() const;
  bool Hosting() const;
  void PlaySound(std::string_view name) const;
  std::string& OutBuffer() const;
  MapTargets* Map() const { return mapTargets ? mapTargets() : nullptr; }
  TJugador* LocalPlayer() const { return localPlayer ? *localPlayer : nullptr; }
};

}  // namespace game
