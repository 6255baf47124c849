#pragma once
// A replay played again (`SkarnidOnline --replay FILE`): the replay's stage starts at once, as
// test play starts it, with the replay's settings, ship, random generator and time limit; every
// frame then lasts the replay's elapsed time and the ship reads the replay's input bits (the
// keyboard and joystick are not read), the cheat words act and the player gives up at the frames
// they did. The program ends after the last frame. Nothing is kept: no settings, records or
// uploads. The result goes to the trace ("replay_start" `stage`, `frames`; "replay_end" `stage`,
// `score`, `total`, `cleared`, `frames`; "replay_refused" `stage`, `reason`) and, as one line, to
// standard output:
//   replay_result score=S total=T cleared=0|1 frames=N digest=D
// where D is the digest of the stage files it played (the lobby's verifier reads it).
//
// Watching (`--replay FILE --watch`): the program's real clock paces the frames, each still
// playing the replay's elapsed time (the frame's elapsed time and the time limit are set from the
// replay), F1 pauses and resumes, and the keys 1, 2 and 4 play at normal, double and four times
// the speed.
#include <string>

#include "game/replay/replay_file.h"

union SDL_Event;

namespace game {

class TF_Principal;

inline constexpr int kReplayMalformedExit = 3;  // the replay cannot be read
inline constexpr int kReplayRefusedExit = 4;    // the replay's stage is missing or its files changed

class ReplayRun {
public:
  ReplayRun(TF_Principal& window, replay::Replay replay) : w_(window), r_(std::move(replay)) {}
  // Takes over the game flow states 0, 2 and 3 (as test play does) and the input step.
  void Install();
  // 0 when the replay was played to its end; kReplayRefusedExit when it could not start.
  int ExitCode() const { return refused_ ? kReplayRefusedExit : 0; }

private:
  void Start();
  void Feed();
  void Finish();
  void Refuse(const std::string& reason);
  void SetNextStep();
  // Watching: the frame's time as the replay gives it, whatever the real clock measured.
  void TakeFrameTime();
  bool SpeedKey(const SDL_Event& event);

  TF_Principal& w_;
  replay::Replay r_;
  std::string digest_;
  bool started_ = false, begun_ = false, finished_ = false, refused_ = false;
  size_t frame_ = 0;   // the next frame of the replay
  size_t event_ = 0;   // the next event
  bool watching_ = false;
  int64_t endLimit_ = 0;   // the time limit left at the end of the previous frame
  int frameInterval_ = 15;
};

}  // namespace game
