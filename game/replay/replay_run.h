#pragma once
// Replays played again: `SkarnidOnline --replay FILE` (the program ends after it) and the menu's
// replays window (F6 in the menu; back to the menu after it). The replay's stage starts at once,
// as test play starts it, with the replay's settings, ship, random generator and time limit;
// every frame then lasts the replay's elapsed time and the ship reads the replay's input bits
// (the keyboard and joystick are not read), the cheat words act and the player gives up at the
// frames they did. Nothing is kept: no settings, records, uploads or replays. The result goes to
// the trace ("replay_start" `stage`, `frames`; "replay_end" `stage`, `score`, `total`, `cleared`,
// `frames`; "replay_refused" `stage`, `reason`) and, as one line, to standard output:
//   replay_result score=S total=T cleared=0|1 frames=N digest=D
// where D is the digest of the stage files it played (the lobby's verifier reads it).
// An online game's replay plays as this copy saw it: the session is opened for playback (no
// socket) with the other players as the stage found them, and what it received is handed to play
// at the frames it came; nothing is sent.
//
// With a fixed-step clock the replay sets each frame's length on it (as fast as it can: headless,
// the lobby's verifier). With the real clock (watching: `--replay FILE --watch`, the menu) the
// frames are paced by the settings' frame interval while each still plays the replay's elapsed
// time (the frame's elapsed and move time and the time limit are set from the replay); F1 pauses
// and resumes, the keys 1, 2 and 4 play at normal, double and four times the speed, and Right
// seeks 10 s on (the frames run unpaced up to the place; trace "replay_seek" `from`, `to`). There
// is no seeking back: a stage started again while the shots of the first run still fly does not
// play the same (their ends give shots back to the ship), and no snapshots are kept.
//
// The game window owns one ReplayRun (TF_Principal::Replays()); Install puts it on the window's
// hooks, where it passes everything on while no replay plays.
#include <SDL2/SDL_keycode.h>

#include <string>

#include "game/replay/replay_file.h"

union SDL_Event;

namespace game {

class TF_Principal;

inline constexpr int kReplayMalformedExit = 3;  // the replay cannot be read
inline constexpr int kReplayRefusedExit = 4;    // the replay's stage is missing or its files changed
inline constexpr SDL_Keycode kReplaysKey = SDLK_F6;   // in the menu: the replays window
inline constexpr int kSeekMs = 10000;                  // Right while watching

class ReplayRun {
public:
  explicit ReplayRun(TF_Principal& window) : w_(window) {}
  void Install();
  // Plays `replay` from the next menu frame. `quitAtEnd`: the program ends after it (and keeps
  // its settings file as it was); else the menu comes back.
  void Play(replay::Replay replay, bool quitAtEnd);
  bool Playing() const { return active_; }
  // 0 when the last replay was played to its end; kReplayRefusedExit when it could not start.
  int ExitCode() const { return refused_ ? kReplayRefusedExit : 0; }

private:
  // What a replay from the menu gives back when it ends.
  struct Kept {
    int lives = 3, maxOptions = 2, maxOptionsTotal = 4;
    bool invulnerable = false, invert = false, recording = true;
    uint32_t step = 0;
    int sendPeriodMs = 60, dropMs = 30000, halfDropMs = 10000;
  };

  void MenuStep();
  void Start();
  void Feed();
  void Finish();
  void End();
  void Refuse(const std::string& reason);
  void SetNextStep(uint32_t ms);
  // Watching: the frame's time as the replay gives it, whatever the real clock measured.
  void TakeFrameTime();
  bool Filter(const SDL_Event& event);
  void ChooseReplay();
  void SeekOn(int ms);
  void Overlay();

  TF_Principal& w_;
  replay::Replay r_;
  std::string digest_;
  bool active_ = false, quitAtEnd_ = false, started_ = false, begun_ = false, finished_ = false, refused_ = false;
  bool windowAsked_ = false;
  size_t frame_ = 0;   // the next frame of the replay
  size_t event_ = 0;   // the next event
  size_t net_ = 0;     // the next message of an online game
  bool watching_ = false;
  int64_t endLimit_ = 0;   // the time limit left at the end of the previous frame
  int interval_ = 15;      // the frame interval of the speed chosen
  int speed_ = 1;          // 1, 2 or 4 times the normal speed
  size_t seekTo_ = 0;      // while above frame_: frames run unpaced
  Kept kept_;
};

}  // namespace game
