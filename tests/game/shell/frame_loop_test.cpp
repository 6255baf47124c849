/*
 * Checks how FrameLoop paces frames, which per-frame steps it calls and in what order, and what it
 * writes into FrameState. TestClock stands in for the platform clock, and RecordingSteps logs
 * every FrameSteps call by name. A fixture test calls Enter to set the interval, moves the fake
 * clock, calls Pass, then reads the log or the state fields. RestartClock, ScrollStep,
 * SpriteCycleOf and SecondsLeftUntil are checked on their own, and Run is checked to the point
 * where it stops.
 */
#include "game/shell/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {
namespace {

// A clock whose sleep moves time on, as a real sleep would.
class TestClock : public platform::Clock {
public:
  uint32_t now = 1000;
  // Each requested sleep is kept in order, so a test can see exactly how long the loop chose to
  // wait.
  std::vector<uint32_t> delays;
  uint32_t Ticks() const override { return now; }
  void Delay(uint32_t ms) override {
    delays.push_back(ms);
    // Moving time on here means that after a pass sleeps out the rest of the interval, the next
    // pass finds the whole interval gone.
    now += ms;
  }
};

// Records the steps of each frame in order.
class RecordingSteps : public FrameSteps {
public:
  explicit RecordingSteps(FrameState& s) : state(s) {}
  FrameState& state;
  std::vector<std::string> log;
  std::vector<int> inputMoveCounts;
  double originX = 0;
  bool stageLoaded = false, online = false, onlineThrows = false;
  // Runs inside StateStep, so a test can change the clock or the state in the middle of a frame,
  // for example to restart the clock or to set Quitting.
  std::function<void()> onStateStep;

  void PumpMessages() override { log.push_back("pump"); }
  void ReadInput(int moveCount) override {
    log.push_back("input");
    inputMoveCounts.push_back(moveCount);
  }
  void MoveWorldOrigin(double dx, double) override {
    log.push_back("origin");
    originX += dx;
  }
  bool StageLoaded() const override { return stageLoaded; }
  void EnemyPass() override { log.push_back("enemies"); }
  void StateStep() override {
    log.push_back("state");
    if (onStateStep) onStateStep();
  }
  void StageEventsPass() override { log.push_back("stage-events"); }
  bool Online() const override { return online; }
  void OnlineStep(int) override {
    log.push_back("online");
    // Lets a test make every online step fail, to show that the loop keeps going.
    if (onlineThrows) throw std::runtime_error("peer went away");
  }
  void FrameFinished() override { log.push_back("finished"); }
};

class FrameLoopTest : public ::testing::Test {
protected:
  FrameState state;
  TestClock clock;
  RecordingSteps steps{state};
  // Members are built in the order they are declared, so clock, state and steps already exist when
  // loop is given references to them.
  FrameLoop loop{clock, state, steps};

  // Runs one frame that is `elapsed` ms after the previous one.
  void FrameAfter(int elapsed) {
    clock.now += elapsed;
    // Clearing the log first leaves only this frame's steps in it.
    steps.log.clear();
    ASSERT_TRUE(loop.Pass());
  }
};

TEST_F(FrameLoopTest, SleepsTheRestOfTheIntervalBetweenFrames) {
  // With a 15 ms interval, the first Pass comes 5 ms in: it only pumps messages and sleeps the
  // other 10 ms, and that sleep is what brings the second Pass to 15 ms.
  loop.Enter(15);
  clock.now += 5;
  EXPECT_FALSE(loop.Pass());
  EXPECT_EQ(clock.delays, std::vector<uint32_t>{10});
  EXPECT_EQ(steps.log, std::vector<std::string>{"pump"});
  EXPECT_TRUE(loop.Pass());  // 15 ms have gone by now
  EXPECT_EQ(state.RawElapsed, 15);
  // Right after a frame: the shortest elapsed time counts as 1 ms.
  clock.delays.clear();
  // Zero ms after a frame counts as 1 ms, so the loop sleeps 15 - 1 = 14 ms.
  EXPECT_FALSE(loop.Pass());
  EXPECT_EQ(clock.delays, std::vector<uint32_t>{14});
}

TEST_F(FrameLoopTest, IntervalZeroRunsAFrameEveryPassWithoutSleeping) {
  loop.Enter(0);
  // An interval of 0 runs a frame on every pass and never calls Delay.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(loop.Pass());
  EXPECT_TRUE(clock.delays.empty());
}

TEST_F(FrameLoopTest, IntervalIsClampedWhenTheLoopStarts) {
  // Enter keeps the interval within 0 to 50 ms: 80 becomes 50 and -5 becomes 0.
  loop.Enter(80);
  EXPECT_EQ(state.FrameInterval, 50);
  loop.Enter(-5);
  EXPECT_EQ(state.FrameInterval, 0);
}

TEST_F(FrameLoopTest, SuspendedLoopOnlyPumpsAndSleepsAndDoesNotCatchUp) {
  loop.Enter(15);
  state.LoopSuspended = true;
  clock.now += 40;
  // Each suspended pass sleeps a fixed 100 ms and runs no frame, so 40 + 3 × 100 = 340 ms pass
  // before the loop resumes.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(loop.Pass());
  EXPECT_EQ(clock.delays, (std::vector<uint32_t>{100, 100, 100}));
  state.LoopSuspended = false;
  ASSERT_TRUE(loop.Pass());
  EXPECT_EQ(state.RawElapsed, 340);  // the time is measured from the last frame...
  EXPECT_EQ(state.MoveCount, 100);   // ...but sprites move at most 100 ms
}

TEST_F(FrameLoopTest, RestartingTheClockDropsThePausedTime) {
  loop.Enter(15);
  clock.now += 5000;
  // RestartClock moves the start of the measurement to now, so the 5000 ms before it never reaches
  // RawElapsed.
  loop.RestartClock();
  clock.now += 20;
  ASSERT_TRUE(loop.Pass());
  EXPECT_EQ(state.RawElapsed, 20);
}

TEST_F(FrameLoopTest, AWindowOpenedDuringAFrameIsNotTheNextFramesElapsedTime) {
  loop.Enter(15);
  // The state step shows a window for 4 s, after which the clock is restarted.
  steps.onStateStep = [&] {
    // The 4000 ms spent inside the frame is dropped by the restart, so the next frame measures
    // only its own 16 ms.
    clock.now += 4000;
    loop.RestartClock();
  };
  FrameAfter(20);
  steps.onStateStep = nullptr;
  FrameAfter(16);
  EXPECT_EQ(state.RawElapsed, 16);
}

TEST_F(FrameLoopTest, ClocksAdvanceByTheRawElapsedTime) {
  loop.Enter(0);
  // Trace: 40 ms moves every clock by 40. 2000 ms caps MoveCount at 100, but the other three add
  // the raw time and reach 2040. 2990 ms brings them to 5030, and FrameCycle wraps to 5030 - 5000
  // = 30. After that KeepAliveClock stops advancing, because online is off and no online step
  // runs.
  struct Case { int elapsed, moveCount, sendTimer, frameCycle, keepAlive; } cases[] = {
      {40, 40, 40, 40, 40},
      {2000, 100, 2040, 2040, 2040},
      {2990, 100, 5030, 30, 5030},   // FrameCycle wraps at 5000; KeepAlive passed 5000...
      {10, 10, 5040, 40, 5030},      // ...and stays until the online step resets it
  };
  for (const Case& c : cases) {
    FrameAfter(c.elapsed);
    EXPECT_EQ(state.MoveCount, c.moveCount) << c.elapsed;
    EXPECT_EQ(state.SendTimer, c.sendTimer) << c.elapsed;
    EXPECT_EQ(state.FrameCycle, c.frameCycle) << c.elapsed;
    EXPECT_EQ(state.KeepAliveClock, c.keepAlive) << c.elapsed;
    // ReadInput receives the capped MoveCount, not the raw time.
    EXPECT_EQ(steps.inputMoveCounts.back(), c.moveCount);
  }
}

TEST_F(FrameLoopTest, FpsAverageIsAnIntegerAverageOverRunsOfFrames) {
  loop.Enter(0);
  // 128 frames of 16 ms leave FpsAverage at 0; only the 129th frame publishes 1000 / 16 = 62.
  FrameAfter(16);
  for (int i = 1; i < 128; ++i) FrameAfter(16);
  EXPECT_EQ(state.FpsAverage, 0);  // 128 frames: not yet
  FrameAfter(16);
  EXPECT_EQ(state.FpsAverage, 62);  // 1000 / 16 in integers
  // The next run starts from that average with a count of one: 62 + 128 * 1000 over 129.
  for (int i = 0; i < 128; ++i) FrameAfter(0);  // 0 ms counts as 1 ms
  // Every 0 ms frame counts as 1000 fps: (62 + 128000) / 129 = 992 after integer division.
  EXPECT_EQ(state.FpsAverage, (62 + 128 * 1000) / 129);
}

TEST_F(FrameLoopTest, StepOrderAndWhichStepsRunByState) {
  loop.Enter(0);
  steps.stageLoaded = true;
  steps.online = true;
  state.Players = {};
  // In every state the order is input, state, online, finished, pump. State 6 moves the world
  // origin before the state step, and states 4, 6 and 7 add the stage-event pass after it.
  struct Case { int gameState; std::vector<std::string> log; } cases[] = {
      {0, {"input", "state", "online", "finished", "pump"}},
      {2, {"input", "state", "online", "finished", "pump"}},
      // An empty Players list counts as everyone in the room: no enemy pass.
      {4, {"input", "state", "stage-events", "online", "finished", "pump"}},
      {6, {"input", "origin", "state", "stage-events", "online", "finished", "pump"}},
      {7, {"input", "state", "stage-events", "online", "finished", "pump"}},
  };
  for (const Case& c : cases) {
    state.GameState = c.gameState;
    FrameAfter(20);
    EXPECT_EQ(steps.log, c.log) << "state " << c.gameState;
  }
}

TEST_F(FrameLoopTest, EnemyAndStageEventPassesNeedAStageAndSomeoneOutOfTheRoom) {
  loop.Enter(0);
  PlayerState inRoom{"a", 0, kPlayStateInRoom};
  PlayerState playing{"b", 0, kPlayStatePlaying};
  // Per the table, the enemy pass needs state 4 or 6, a loaded stage and someone not in the room.
  // Stage events run in state 4 only with a stage, and in states 5 and 6 in these cases. State 3
  // runs neither.
  struct Case { int gameState; bool stage; std::vector<PlayerState*> players; bool enemies, events; } cases[] = {
      {4, true, {&inRoom}, false, true},
      {4, true, {&inRoom, &playing}, true, true},
      {4, false, {&inRoom, &playing}, false, false},
      {5, false, {&playing}, false, true},
      {6, true, {&playing}, true, true},
      {3, true, {&playing}, false, false},
  };
  for (const Case& c : cases) {
    state.GameState = c.gameState;
    steps.stageLoaded = c.stage;
    state.Players = c.players;
    FrameAfter(20);
    // Looks for the named step anywhere in this frame's log.
    auto has = [&](const char* s) { return std::find(steps.log.begin(), steps.log.end(), s) != steps.log.end(); };
    EXPECT_EQ(has("enemies"), c.enemies) << c.gameState << " " << c.stage << " " << c.players.size();
    EXPECT_EQ(has("stage-events"), c.events) << c.gameState << " " << c.stage << " " << c.players.size();
  }
}

TEST_F(FrameLoopTest, LeadPositionFollowsTheFurthestPlayingShipWhileAGameIsUnderWay) {
  loop.Enter(0);
  PlayerState a{"a", 300, kPlayStatePlaying, true};
  PlayerState b{"b", 900, kPlayStateInRoom, true};
  PlayerState c{"c", 500, kPlayStatePlaying, false};
  state.Players = {&a, &b, &c};
  state.GameState = 4;
  // A ResultStatus of 1 counts as no game under way, so LeadPosition stays 0; the test then sets
  // 3.
  state.ResultStatus = 1;
  FrameAfter(20);
  EXPECT_EQ(state.LeadPosition, 0);  // no game under way
  state.ResultStatus = 3;
  FrameAfter(20);
  EXPECT_EQ(state.LeadPosition, 500);  // b is in the room, so its 900 does not count
  EXPECT_FALSE(state.EveryPlayerHasStage);
  EXPECT_FALSE(state.EveryPlayerInRoom);
  c.ScrollOffset = 100;
  FrameAfter(20);
  // The 100 is below the 500 already held, so the value does not drop.
  EXPECT_EQ(state.LeadPosition, 500);  // only ever raised here
}

TEST_F(FrameLoopTest, SoundThrottlesRunOnlyInTheStageStates) {
  loop.Enter(0);
  state.GameState = 2;
  FrameAfter(30);
  // In state 2 the sound throttles are left alone.
  EXPECT_EQ(state.SoundThrottle[0], 0);
  state.GameState = 6;
  FrameAfter(30);
  FrameAfter(500);
  // In state 6 each throttle adds that frame's capped MoveCount: 30 + 100 = 130.
  for (int t : state.SoundThrottle) EXPECT_EQ(t, 130);  // capped move counts
}

TEST_F(FrameLoopTest, TwoSecondStallScrollsTheWholeTimeButMovesSpritesOnlyAHundred) {
  loop.Enter(0);
  state.GameState = 6;
  PlayerState ship;
  // ScrollStep uses the default FlameLevel of a fresh PlayerState, so the expected scroll runs at
  // 6/128 per ms.
  steps.onStateStep = [&] { ScrollStep(state, ship.FlameLevel); };
  FrameAfter(2000);
  EXPECT_EQ(state.MoveCount, 100);
  // Scrolling uses the whole raw 2000 ms while sprites move only the capped 100.
  EXPECT_DOUBLE_EQ(state.ScrollDX, 2000 * 6 / 128.0);
  FrameAfter(15);  // the world origin moves by last frame's scroll at the top of this one
  EXPECT_DOUBLE_EQ(steps.originX, -2000 * 6 / 128.0);
}

TEST(ScrollStepTest, OnlyAtFactorOneDoesTheFlameLevelSetTheSpeed) {
  // At factor 1 the speed is flame / 128 per ms (16 → 0.125, 6 → 0.046875, 1 → 1/128). Any other
  // factor ignores the flame and uses factor × 6/128, so 0 stops scrolling. ScrollDY is reset to 0
  // each time.
  struct Case { double factor; int flame; double perMs; } cases[] = {
      {1.0, 16, 0.125}, {1.0, 6, 0.046875}, {1.0, 1, 1 / 128.0},
      {0.5, 16, 0.5 * 0.046875}, {2.0, 1, 2 * 0.046875}, {0.0, 16, 0.0},
  };
  for (const Case& c : cases) {
    FrameState s;
    s.ScrollFactor = c.factor;
    s.RawElapsed = 1000;
    s.ScrollDY = 7;
    ScrollStep(s, c.flame);
    EXPECT_DOUBLE_EQ(s.ScrollDX, c.perMs * 1000) << c.factor << " " << c.flame;
    EXPECT_EQ(s.ScrollDY, 0);
  }
}

TEST_F(FrameLoopTest, SecondsLeftCountsWhileAGameRunsOutsideStageClear) {
  loop.Enter(0);
  state.GameRunning = true;
  state.GameState = 6;
  // The limit ends 90.5 s after the frame's clock reading, and SecondsLeft rounds down to 90.
  state.TimeLimitEnd = clock.now + 20 + 90'500;
  FrameAfter(20);
  EXPECT_EQ(state.SecondsLeft, 90);
  state.GameState = 7;  // stage clear counts the seconds down itself
  state.SecondsLeft = 12;
  FrameAfter(20);
  EXPECT_EQ(state.SecondsLeft, 12);
}

TEST(SpriteCycleTest, MovePassAndDeadPassByState) {
  // States 4 (with a stage) and 6 move by MoveCount and swallow faults. State 5 moves by 1 ms.
  // State 7 moves by MoveCount without swallowing. States 0, 2 and 3, and state 4 without a stage,
  // neither move nor run the dead pass.
  struct Case { int state; bool stage; SpriteMove move; bool swallow, dead; } cases[] = {
      {0, true, SpriteMove::None, false, false},        {2, true, SpriteMove::None, false, false},
      {4, true, SpriteMove::MoveCount, true, true},     {4, false, SpriteMove::None, false, false},
      {5, false, SpriteMove::OneMs, false, true},       {6, false, SpriteMove::MoveCount, true, true},
      {7, false, SpriteMove::MoveCount, false, true},   {3, true, SpriteMove::None, false, false},
  };
  for (const Case& c : cases) {
    SpriteCycle cycle = SpriteCycleOf(c.state, c.stage);
    EXPECT_EQ(cycle.move, c.move) << c.state << " " << c.stage;
    EXPECT_EQ(cycle.swallowFaults, c.swallow) << c.state << " " << c.stage;
    EXPECT_EQ(cycle.deadPass, c.dead) << c.state << " " << c.stage;
  }
}

TEST(SecondsLeftTest, WholeHoursAreIgnoredAndThePastIsZero) {
  // The result is whole seconds rounded down, after dropping whole hours: 3,661,000 ms gives 61
  // and exactly one hour gives 0. An end already past gives 0.
  struct Case { int64_t end, now; int seconds; } cases[] = {
      {10'000, 0, 10}, {10'999, 0, 10}, {0, 5'000, 0}, {3'600'000 + 61'000, 0, 61}, {3'600'000, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SecondsLeftUntil(c.end, c.now), c.seconds) << c.end;
}

TEST_F(FrameLoopTest, OnlineFaultsAreSwallowedAndTheLoopEndsOnQuitting) {
  steps.online = true;
  steps.onlineThrows = true;
  int frames = 0;
  steps.onStateStep = [&] {
    if (++frames == 3) state.Quitting = true;
  };
  // Run(0) keeps going even though every online step throws, and returns after the frame in which
  // Quitting is set, so exactly three state steps run.
  loop.Run(0);
  EXPECT_EQ(frames, 3);
}

TEST(FixedStepLoopTest, AFixedClockMakesEveryPassAFrameOfItsStep) {
  FrameState state;
  platform::FixedStepClock clock(15);
  struct Steps : RecordingSteps {
    using RecordingSteps::RecordingSteps;
    platform::Clock* clock = nullptr;
    // The fixed clock moves on only when told a frame is done, so each frame lasts exactly one 15
    // ms step.
    void FrameFinished() override { clock->FrameDone(); }
  } steps(state);
  steps.clock = &clock;
  FrameLoop loop(clock, state, steps);
  loop.Enter(50);
  EXPECT_TRUE(loop.Pass());
  EXPECT_TRUE(loop.Pass());
  EXPECT_EQ(state.RawElapsed, 15);
  EXPECT_TRUE(loop.Pass());
  // A SendTimer of 30 after three frames means the first frame added nothing and each later one
  // added 15, whatever the 50 ms interval.
  EXPECT_EQ(state.SendTimer, 30);
}

}  // namespace
}  // namespace game
