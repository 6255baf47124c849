#pragma once
// Stages flown by the autopilot: the menu's demo and the command line's test flight.
//
// The demo: after 30 s on the menu without a key, a mouse button or the joystick, the menu plays
// one of the listed stages (the seeded random chooses) with the autopilot and "DEMO" blinking over
// it. Any key or mouse button (swallowed), the loss of the ship or the end of the stage brings the
// menu back. The demo leaves the settings, the records, the player's level and the stages'
// finished marks as they were. Trace: "demo_start" (`stage`), "demo_end" (`stage`, `reason`:
// "input", "ship_lost", "stage_end", `frames`).
//
// The test flight (`SkarnidOnline --play-stage NAME --autopilot`): the first menu frame starts the
// stage NAME with the autopilot; scripted keys and typed words go to the game as usual (cheat
// words work), and the program ends when the stage is over: cleared (exit code 0) or lost (time
// over or game over: exit code 1). It may start with the weapons, options, shield and bar of a
// ship a flight of the stage before ended with (--ship), as a campaign's next stage does. Trace:
// "autopilot_start" (`stage`), "autopilot_end" (`stage`, `cleared`, `frames`, `ship`: the
// ship's fields as a replay's "Ship" line holds them, what it would bring into a next stage).
//
// Every stage played (`SkarnidOnline --autopilot` without --play-stage): the game runs as the
// player starts it (menus, rooms, online play driven by scripted keys) and the autopilot flies the
// ship whenever a stage is under way; the games are recorded as the player's are. No trace of its own.
//
// The game window owns one Autoplay (TF_Principal::Autoplay()); Install puts it on the window's
// hooks.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/autopilot/autopilot.h"
#include "game/replay/replay_file.h"

union SDL_Event;

namespace game {

class TF_Principal;

inline constexpr int kDemoIdleMs = 30000;          // menu time without input before the demo
inline constexpr int kDemoShipLostMs = 1500;       // the explosion shown before the menu comes back
inline constexpr int kDemoBlinkMs = 500;           // "DEMO" on, then off, this long

class Autoplay {
public:
  explicit Autoplay(TF_Principal& window);

  // Chains itself onto the window's input step, event filter and overlay hooks.
  void Install();
  // The test flight of `folder` instead of the demo (before the window runs), its scroll
  // starting at `from`, the ship with the weapons, options, shield, bar and score of `ship` when
  // given (its lives are the settings').
  void FlyStage(const std::string& folder, double from = 0, std::optional<replay::ShipStart> ship = {}) {
    flyStage_ = folder;
    flyFrom_ = from;
    flyShip_ = std::move(ship);
  }
  // Flies the ship of every stage played from here on (no demo).
  void FlyPlayedStages() { flyPlayed_ = true; }
  // A flight (demo or test) is under way.
  bool Flying() const { return phase_ != Phase::None; }
  bool DemoRunning() const { return Flying() && flyStage_.empty(); }
  // The test flight ended with the stage cleared.
  bool Cleared() const { return cleared_; }
  // The menu's time without input, in ms.
  int IdleMs() const { return idleMs_; }

private:
  enum class Phase { None, Playing };
  // What the demo must give back as it was.
  struct Kept {
    int record = 0, stageRecord = 0, nextExtraLife = 0, playerLevel = 1, resultStatus = 0;
    int64_t timeLimitEnd = 0;
  };

  void InputStep();
  bool Filter(const SDL_Event& event);
  void Overlay();
  bool Start(const std::string& folder);
  void End(const char* reason);
  void KeepRecords();

  TF_Principal& w_;
  Autopilot pilot_;
  std::string flyStage_;   // the test flight's stage; empty: the demo
  double flyFrom_ = 0;     // the test flight's start position
  std::optional<replay::ShipStart> flyShip_;   // the ship the test flight starts with
  std::string stage_;      // the stage being flown
  Phase phase_ = Phase::None;
  Kept kept_;
  int idleMs_ = 0;
  int frames_ = 0;
  int lostMs_ = 0;
  int blinkMs_ = 0;
  bool sawClear_ = false;
  bool cleared_ = false;
  bool flown_ = false;   // the test flight has started once
  bool flyPlayed_ = false;
};

}  // namespace game
