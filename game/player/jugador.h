#pragma once
// TJugador: the ship of one player. The ship of this machine (IsLocal) is steered by the input
// component; a remote ship is placed by its owner's position messages and dead-reckoned in
// between. The ship keeps its power-up levels, dies on the terrain (and, later, on enemies),
// has its lives, extra ships and game over, and builds the three messages that tell the other
// players about it.
//
// Every ship is a sprite of the game's engine and sees the game through its ShipContext
// (ship_context.h); it is listed in the frame's `Players` (sorted by score), `PlayerByIndex` and,
// for this machine's ship, the context's local player:
//
//   TJugador* ship = TJugador::Create(context, 1, true, "name");   // the engine owns it
//   ship->LoadShipImage(true);
//   ship->PlayState = kPlayStatePlaying;   // the game flow does this at stage start
//   ...                                    // Step runs in the engine's move pass
//   ship->ResetShip(true, true);           // a new game: levels, score, lives, start place
//
// Life: LifeTimer < 0 invulnerable (counting up to 0, -4000 after each reset); 0 alive; > 0
// destroyed (counting up). After 2 s destroyed the local ship respawns (a life less) or, with no
// life left, the game is over: Lives becomes -1 and, after 11 s or the fire button, the frame's
// GameState becomes 3 with GameOverDone set and ResultCode 1.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/player/ship_context.h"
#include "game/player/ship_parts.h"
#include "game/shell/player_state.h"
#include "platform/sprite_engine.h"

namespace game {

struct Settings;

inline constexpr int kPlayStateFlyingOut = 7;
inline constexpr int kFirstExtraLife = 100000;
inline constexpr int kExtraLifeStep = 150000;
inline constexpr int kRespawnProtectionMs = 4000;
// The band a ship flies in (screen Y of its top: the HUD lies above, the power-up bar below) and
// the lane ahead of a respawning ship that must be free of terrain.
inline constexpr int kHighestShipY = 25;
inline constexpr int kLowestShipY = 430;
inline constexpr int kFreeLaneAhead = 400;
inline constexpr int kDestroyedWaitMs = 2000;       // then respawn or game over
inline constexpr int kGameOverWaitMs = 11000;       // then the game-over screen is left
inline constexpr int kGameOverSkipMs = 3500;        // from then on a fire press leaves it (1.5 s shown)
inline constexpr int kMaxPlayers = 9;               // PlayerByIndex places 0..8

// ResultCode values.
enum ShipResult : uint8_t { kResultCompleted = 0, kResultGameOver = 1, kResultGaveUp = 2, kResultNone = 3 };

class TJugador : public platform::ImageSprite, public PlayerState {
public:
  // Creates the ship in the context's sprite engine (which owns it), lists it and resets it for
  // a new game, hidden. A remote ship plays "JugadorEntra" and is watched when nobody is.
  static TJugador* Create(ShipContext& context, int playerIndex, bool isLocal, std::string_view name);
  ~TJugador() override;

  // --- the fields of a ship ---
  // Nombre (lower case), ScrollOffset, PlayState, StageMatch, FlameLevel: see PlayerState.
  double VelocityX = 0, VelocityY = 0;   // remote ship: estimated speed, px per ms
  std::string Contrasenya;
  std::string Pais = "es";
  int16_t PlayerIndex = 1;
  int16_t ShipNumber = 1;
  bool IsLocal = false;
  int16_t TiltFrame = 4;                 // 0..8, 4 = level
  int16_t FlameDelta = 0;                // HTilt div 16
  int32_t VTilt = 0, HTilt = 0;          // -512..512
  bool Teclado = true, InvertirDireccion = false, Joystick = true;
  int16_t IDJoystick = 0;
  int16_t TeclaDerecha = 39, TeclaIzquierda = 37, TeclaArriba = 38, TeclaAbajo = 40, TeclaDisparo = 32,
          TeclaArma = 77, TeclaVelocidad = 16;
  int16_t TeclaDisparoJoy = 1, TeclaArmaJoy = 2, TeclaVelocidadJoy = 3;
  int32_t FireTimer = 0;                 // ms since the last volley
  TLlama* Flame = nullptr;
  TShield* FrontShield = nullptr;        // kind 0, "Shield1"
  TShield* ForceField = nullptr;         // kind 1, "Shield2"
  int16_t ShieldStrength = 0;
  int32_t LifeTimer = 0;
  int32_t OptionTimer = 0;
  std::vector<TOption*> Options;         // [0] the fire point, then the options
  std::string BarText;
  int16_t BarCursor = 0;                 // 0..9, 0 = no slot lit
  int16_t SpeedLevel = 0, MissileLevel = 0, BeamLevel = 1, UpLaserLevel = 0, DiagonalLevel = 0,
          RippleLevel = 0, LaserLevel = 0, OptionCount = 0, ShieldLevel = 0;
  double MaxSpeed = 1.5;
  int16_t MaxShots = 4;
  uint8_t MainWeapon = 0;                // 0 beam, 1 ripple, 3 laser, 4 meteo, 5 screw
  int32_t SpeedKeyTimer = 0;
  int32_t Score = 0, TotalScore = 0;
  int16_t Lives = 3;                     // spare ships; -1 once the game is over
  double Speed = 0;
  double ExitSpeed = 0;
  int32_t SinceUpdate = 0, HostSinceUpdate = 0, LastInterval = 0;
  int32_t WeaponsTimer = 0;
  bool GameOverDone = false;
  uint8_t ResultCode = kResultNone;
  bool Fired = false, RemoteFire = false, RemoteMoving = false;
  double LastScreenX = 0, LastScreenY = 0;
  bool SubirOffline = true;
  std::string DestroyCause;              // what destroyed the ship, until it is traced

  // --- operations ---
  double CentreX() const { return X + Width / 2.0; }
  double CentreY() const { return Y + Height / 2.0; }
  double ScreenX() const;
  double ScreenY() const;
  // Ship, flame, the lit shield and every option from entry 1 on (their glow hidden).
  void ShowShip(bool visible);
  // Puts the ship at its start. `strip`: back to the bare ship (levels, options; the bar cursor
  // goes to slot 1 when it was on any slot). `newGame`: score, lives, NextExtraLife and cursor too,
  // and X 0 instead of just left of the screen. A local ship coming back (not a new game) starts
  // at the height nearest its usual one whose lane ahead is free of terrain. Then 4 s of
  // protection; queues a weapons message.
  void ResetShip(bool strip, bool newGame);
  // At a stage start, after ResetShip: what the ship carried out of the play before goes back to
  // a fresh ship's (its clocks, tilt and flame, the fire point's laser and trail, the trail at the
  // ship's place) and its options are made again there, lined up as a fresh ship's are. So every
  // stage start is the same start, whatever was played before it (a replay's starts it again).
  void StartStage();
  // "Nave" + ShipNumber (the smallest number free among Players when `pickNew`); a local ship
  // also hands its keys and joystick settings to the input component.
  void LoadShipImage(bool pickNew);
  // The local ship takes its profile and keys from the settings record.
  void ApplySettings(const Settings& settings);
  // Destroys the ship (LifeTimer 1); `cause` ("terrain", "enemy", "shot", "time") is traced
  // with "ship_destroyed" in its next step.
  void Destroy(std::string_view cause);
  // Appends a new option at the head of the last option's trail; OptionCount + 1.
  void AddOption();
  // Shield level 1 (front shield, strength 10) or 2 (force field, strength 5), shown while the
  // ship is; level 0 hides both and keeps the strength.
  void SetShield(int level);
  // Removes every option after the fire point, leaving loose options in their places when
  // `leaveLoose`.
  void RemoveOptions(bool leaveLoose);
  // The option trail, after firing: every 30 ms a sample; while the ship moves (`moved`) or no
  // stage is played each option steps along the trail of the one before it, else the options
  // keep their places on the screen.
  void UpdateOptionTrail(int a, bool moved);

  // The messages of type 2 (position), 6 (weapons) and 8 (score) as wire bytes. Position clears
  // Fired; weapons resets WeaponsTimer. Queue* appends them to the context's out buffer.
  std::string PositionMessage();
  std::string WeaponsMessage();
  std::string ScoreMessage() const;
  void QueuePositionMessage();
  void QueueWeaponsMessage();

  void Step(double moveCount) override;

  // Called by a part's destructor.
  void PartGone(ShipPart* part);
  ShipContext& Context() const { return context_; }

private:
  TJugador(ShipContext& context, int playerIndex, bool isLocal, std::string_view name);
  void Construct();
  // A new option at the head of the last option's trail, after the others.
  void MakeOption();
  void StepLocalAlive(int a);
  void StepDestroyed(int a);
  void PlaceParts();
  bool HitsTerrain();
  // The height nearest `preferredY` (within the flying band) at which the ship, from its X, has a
  // lane of kFreeLaneAhead px free of terrain; `preferredY` when there is none.
  double FreeHeight(double preferredY);
  void AwardScoreEffects();
  void Trace(std::string_view event);

  ShipContext& context_;
  bool moving_ = false;   // a direction was held in this frame
};

// The ship behind an entry of Frame.Players (every entry of the game's list is a TJugador).
inline TJugador* Ship(PlayerState* entry) { return static_cast<TJugador*>(entry); }
// Sorts Players by Score (or TotalScore when `byTotal`) descending, ties by Nombre ascending.
void SortPlayers(std::vector<PlayerState*>& players, bool byTotal);
}  // namespace game
