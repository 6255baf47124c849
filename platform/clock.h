#pragma once
// The program's clock, injected wherever time is read. The real clock is SDL's millisecond
// counter and sleep; the fixed-step clock (automation, --fixed-step MS) advances exactly MS at
// the end of every frame and never sleeps, so a run is the same on every machine.
#include <cstdint>

namespace platform {

class Clock {
public:
  virtual ~Clock() = default;
  virtual uint32_t Ticks() const = 0;        // milliseconds
  virtual void Delay(uint32_t ms) = 0;       // the fixed-step clock returns at once
  virtual void FrameDone() {}                // called once at the end of every frame
  virtual bool Fixed() const { return false; }
};

class RealClock : public Clock {
public:
  uint32_t Ticks() const override;
  void Delay(uint32_t ms) override;
};

class FixedStepClock : public Clock {
public:
  explicit FixedStepClock(uint32_t stepMs, uint32_t startMs = 0) : step_(stepMs), now_(startMs) {}
  uint32_t Ticks() const override { return now_; }
  void Delay(uint32_t) override {}
  void FrameDone() override { now_ += step_; }
  bool Fixed() const override { return true; }
  uint32_t Step() const { return step_; }
  // The length of the frames from the next FrameDone on (a replay gives each frame its own).
  void SetStep(uint32_t stepMs) { step_ = stepMs; }
private:
  uint32_t step_;
  uint32_t now_;
};

}  // namespace platform
