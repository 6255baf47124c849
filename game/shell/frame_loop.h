#pragma once
// The game's one loop. Each pass either sleeps until the next frame is due or produces one
// frame: measure the elapsed time, read input, advance the shared clocks, scroll the world,
// run the stage's enemy pass, the current game flow state, the stage events pass and the
// online step. The work of each step belongs to the game window (FrameSteps); the loop owns
// the order, the clocks and the rules that decide which steps run.
#include <array>
#include <cstdint>
#include <vector>

#include "game/shell/player_state.h"
#include "platform/clock.h"

namespace game {

inline constexpr int kMoveCountCap = 100;        // most milliseconds a sprite moves per frame
inline constexpr int kFrameCyclePeriod = 5000;
inline constexpr int kKeepAliveLimit = 5000;
inline constexpr int kSuspendedSleep = 100;
inline constexpr int kFpsRun = 128;              // frames per FPS average
inline constexpr double kBaseScrollSpeed = 6.0 / 128.0;   // pixels per millisecond

// The values shared by everything that runs inside a frame.
struct FrameState {
  bool Quitting = false;        // the loop ends after its current pass
  bool LoopSuspended = false;   // modal windows, mode changes, closing: only pump and sleep
  int GameState = 0;

  int FrameInterval = 15;       // least milliseconds between two frames, 0..50
  bool RunAhead = false;        // frames run ahead of the picture (a watched replay's seek): played
                                // as ever, but neither drawn nor heard
  int RawElapsed = 0;           // milliseconds since the previous frame, uncapped
  uint32_t FrameTick = 0;       // the clock's time at the start of this frame
  int MoveCount = 0;            // RawElapsed capped at kMoveCountCap: what sprites receive
  int FpsAverage = 0;
  int SendTimer = 0;            // reset by the online step when it sends
  int FrameCycle = 0;           // 0..4999
  int KeepAliveClock = 0;       // reset by the online step when it sends a keep-alive
  std::array<int, 8> SoundThrottle{};

  double ScrollFactor = 1.0;
  double ScrollDX = 0, ScrollDY = 0;   // world scroll of this frame, applied at the next
  double LeadPosition = 0;             // largest ScrollOffset of the playing ships
  double LayoutScale = 1.0;            // display width / 640
  int LayoutOffset = 0;                // display width / 2 - 320

  bool GameRunning = false;
  int ResultStatus = 0;                // 3 while a game is under way
  int64_t TimeLimitEnd = 0;            // on the clock's timeline, milliseconds
  int SecondsLeft = 0;
  bool EveryPlayerHasStage = false;    // noted by the last frame in states 4..7
  bool EveryPlayerInRoom = false;

  std::vector<PlayerState*> Players;   // references only
};

// The work of a frame, supplied by the game window.
class FrameSteps {
public:
  virtual ~FrameSteps() = default;
  // Lets pending window messages (events) run.
  virtual void PumpMessages() = 0;
  // Reads the input component (previous copy, update) and runs the per-frame input step.
  virtual void ReadInput(int moveCount) = 0;
  virtual void MoveWorldOrigin(double dx, double dy) = 0;
  virtual bool StageLoaded() const = 0;
  virtual void EnemyPass() = 0;
  virtual void StateStep() = 0;          // the current game flow state
  virtual void StageEventsPass() = 0;
  virtual bool Online() const = 0;
  virtual void OnlineStep(int moveCount) = 0;
  // The frame is complete (after the online step): screenshots, trace, and the clock's
  // FrameDone (which moves a fixed-step clock on).
  virtual void FrameFinished() = 0;
  // A pass while the loop is suspended (the pause): lets pending window messages run.
  virtual void SuspendedPass() { PumpMessages(); }
};

class FrameLoop {
public:
  FrameLoop(platform::Clock& clock, FrameState& state, FrameSteps& steps)
      : clock_(clock), state_(state), steps_(steps) {}

  // Enters the loop with the configured frame interval and runs passes until Quitting.
  void Run(int frameInterval);
  // Takes the frame interval (clamped to 0..50) and starts the clock at now.
  void Enter(int frameInterval);
  // One pass; true when it produced a frame.
  bool Pass();
  // The next frame measures its elapsed time from now (a pause is not elapsed time).
  void RestartClock() { lastTick_ = clock_.Ticks(); }

private:
  void Frame(uint32_t now);
  void AdvanceClocks(int raw);
  void WalkPlayers();

  platform::Clock& clock_;
  FrameState& state_;
  FrameSteps& steps_;
  uint32_t lastTick_ = 0;
  int fpsSum_ = 0;
  int fpsCount_ = 0;
};

// The sprite engine's part of a state's frame: which move pass runs (none, one of 1 ms, or
// MoveCount), whether faults raised by sprites during it are swallowed, and whether the dead
// pass follows. The room (4) moves the sprites only while a stage is chosen, so the game of the
// others goes on behind the room screen.
enum class SpriteMove { None, OneMs, MoveCount };
struct SpriteCycle {
  SpriteMove move = SpriteMove::None;
  bool swallowFaults = false;
  bool deadPass = false;
};
SpriteCycle SpriteCycleOf(int gameState, bool stageChosen);

// The scroll of this frame (the first action of the playing state): at factor exactly 1.0 the
// ship's FlameLevel sets the speed (FlameLevel / 128 pixels per millisecond), at any other
// factor the base speed 6 / 128 is scaled by it. Uses the uncapped elapsed time.
void ScrollStep(FrameState& state, int flameLevel);

// Whole seconds left until `end` at `now`, without whole hours; 0 once it has passed.
int SecondsLeftUntil(int64_t end, int64_t now);

}  // namespace game
