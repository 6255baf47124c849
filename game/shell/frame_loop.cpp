/*
 * FrameLoop alternates between idle passes, which pump messages and sleep, and frame passes, which
 * run once FrameInterval has elapsed or a fixed-step clock is in use. A frame advances the shared
 * clocks in FrameState, reads input, then walks the players and runs the enemy pass in game states
 * 4..7. It then runs the state step, the stage events pass and the online step, in that order.
 * RestartClock may move lastTick_ during a frame, and Pass keeps that value.
 */
#include "game/shell/frame_loop.h"

#include <algorithm>

namespace game {

void FrameLoop::Run(int frameInterval) {
  Enter(frameInterval);
  while (!state_.Quitting) Pass();
}

void FrameLoop::Enter(int frameInterval) {
  state_.FrameInterval = std::clamp(frameInterval, 0, 50);
  lastTick_ = clock_.Ticks();
}

bool FrameLoop::Pass() {
  uint32_t now = clock_.Ticks();
  // Unsigned subtraction keeps the difference right across a wrap of the tick counter.
  int sinceLast = static_cast<int>(now - lastTick_);
  // A fixed-step clock only moves at the end of a frame: every pass is a frame.
  bool due = clock_.Fixed() || sinceLast >= state_.FrameInterval;
  if (!due || state_.LoopSuspended) {
    if (state_.LoopSuspended)
      steps_.SuspendedPass();
    else
      steps_.PumpMessages();
    // With interval 15 and 4 ms gone it sleeps 11; with 0 ms gone max(1, …) makes it 14, not 15.
    int sleep = state_.LoopSuspended ? kSuspendedSleep : state_.FrameInterval - std::max(1, sinceLast);
    if (sleep > 0) clock_.Delay(static_cast<uint32_t>(sleep));
    return false;
  }
  // Compared afterwards to see whether RestartClock ran inside the frame.
  const uint32_t before = lastTick_;
  Frame(now);
  steps_.PumpMessages();
  // A window opened during the frame restarted the clock (RestartClock): the next frame measures
  // its time from the window's end, not from this frame's start.
  if (lastTick_ == before) lastTick_ = now;
  return true;
}

void FrameLoop::AdvanceClocks(int raw) {
  state_.RawElapsed = raw;
  state_.MoveCount = std::min(raw, kMoveCountCap);
  // Integer FPS average over runs of frames; the next run starts from this average.
  fpsSum_ += 1000 / std::max(1, raw);
  if (++fpsCount_ > kFpsRun) {
    state_.FpsAverage = fpsSum_ / fpsCount_;
    fpsSum_ = state_.FpsAverage;
    fpsCount_ = 1;
  }
  state_.SendTimer += raw;
  state_.FrameCycle = (state_.FrameCycle + raw) % kFrameCyclePeriod;
}

void FrameLoop::WalkPlayers() {
  bool allHaveStage = true, allInRoom = true;
  for (const PlayerState* p : state_.Players) {
    allHaveStage = allHaveStage && p->StageMatch;
    allInRoom = allInRoom && p->PlayState == kPlayStateInRoom;
    if (state_.ResultStatus == 3 && p->PlayState == kPlayStatePlaying)
      state_.LeadPosition = std::max(state_.LeadPosition, p->ScrollOffset);
  }
  state_.EveryPlayerHasStage = allHaveStage;
  state_.EveryPlayerInRoom = allInRoom;
}

void FrameLoop::Frame(uint32_t now) {
  state_.FrameTick = now;
  AdvanceClocks(static_cast<int>(now - lastTick_));
  steps_.ReadInput(state_.MoveCount);
  // The clock stops growing once it reaches the limit, though it may pass it by one frame's time.
  if (state_.KeepAliveClock < kKeepAliveLimit) state_.KeepAliveClock += state_.RawElapsed;

  // In state 7 the last value shown is kept.
  if (state_.GameRunning && state_.GameState != 7)
    state_.SecondsLeft = SecondsLeftUntil(state_.TimeLimitEnd, now);

  int gs = state_.GameState;
  if (gs >= 4 && gs <= 7) {
    // Last frame's scroll is applied now, negated.
    if (gs == 6) steps_.MoveWorldOrigin(-state_.ScrollDX, -state_.ScrollDY);
    for (int& t : state_.SoundThrottle) t += state_.MoveCount;
    WalkPlayers();
    if (!state_.EveryPlayerInRoom && steps_.StageLoaded()) steps_.EnemyPass();
  }

  steps_.StateStep();

  // Read again, because StateStep may have changed the state.
  gs = state_.GameState;
  if ((gs == 4 && steps_.StageLoaded()) || (gs >= 5 && gs <= 7)) steps_.StageEventsPass();

  if (steps_.Online()) {
    try {
      steps_.OnlineStep(state_.MoveCount);
    } catch (...) {
      // A fault of the online step never stops the loop.
    }
  }
  steps_.FrameFinished();
}

SpriteCycle SpriteCycleOf(int gameState, bool stageChosen) {
  switch (gameState) {
    case 4:
      return stageChosen ? SpriteCycle{SpriteMove::MoveCount, true, true} : SpriteCycle{};
    case 5:
      return {SpriteMove::OneMs, false, true};
    case 6:
      return {SpriteMove::MoveCount, true, true};
    case 7:
      return {SpriteMove::MoveCount, false, true};
    default:
      return {};
  }
}

void ScrollStep(FrameState& state, int flameLevel) {
  // This is an exact comparison. A FlameLevel of 64 gives 0.5 pixels per millisecond.
  double speed = state.ScrollFactor == 1.0 ? flameLevel / 128.0 : kBaseScrollSpeed;
  state.ScrollDX = state.ScrollFactor * speed * state.RawElapsed;
  state.ScrollDY = 0;
}

int SecondsLeftUntil(int64_t end, int64_t now) {
  int64_t remaining = std::max<int64_t>(0, end - now) / 1000;
  // 3,725,000 ms left is 3725 s, which shows as 125.
  return static_cast<int>(remaining % 3600);
}

}  // namespace game
