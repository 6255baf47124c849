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
// and resumes, the keys 1, 2 and 4 play at normal, double and four times the speed, Right seeks
// 10 s on, Left 10 s back and Home to the start (trace "replay_seek" `from`, `to`). A seek on runs
// the frames up to the place unpaced, undrawn and unheard ("replay_arrived" `reached`, `ms`: the
// real time it took). A seek back starts the stage again as the first start did (the run's
// sprites cleared at once, the flow's way back through the menu state to the stage start, which
// starts every ship alike) and runs ahead from there: no snapshots are kept. "REPLAY", its speed
// and the place (time played, a bar, the replay's length) stand under the top counters.
//
// The game window owns one ReplayRun (TF_Principal::Replays()); Install puts it on the window's
// hooks, where it passes everything on while no replay plays.
#include <SDL2/SDL_keycode.h>

#include <string>

#include "game/replay/replay_file.h"
#include "game/replay/replay_state.h"

union SDL_Event;

namespace game {

class TF_Principal;

inline constexpr int kReplayMalformedExit = 3;  // the replay cannot be read
inline constexpr int kReplayRefusedExit = 4;    // the replay's stage is missing or its files changed
inline constexpr SDL_Keycode kReplaysKey = SDLK_F6;   // in the menu: the replays window
inline constexpr int kSeekMs = 10000;                  // Right and Left while watching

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
  void ShowHelp();
  // The frame the watching goes on from: the place a seek goes to while it runs.
  size_t Position() const { return seeking_ ? seekTo_ : frame_; }
  // The frame `ms` of play after (or before, ms < 0) `from`, within the replay.
  size_t FrameAt(size_t from, int ms) const;
  void Seek(size_t to);
  void Restart();
  void Arrive();
  void Overlay();
  void DrawPlace(int top);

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
  bool seeking_ = false;    // frames run ahead up to seekTo_
  bool restart_ = false;    // a seek back: the stage starts again at the next input step
  bool seekable_ = false;   // the first start is done
  size_t seekTo_ = 0;
  uint32_t seekAsked_ = 0;  // the real clock when the seek was asked
  int64_t playedMs_ = 0;    // the play time of the frames before frame_
  int64_t totalMs_ = 0;     // the replay's
  Kept kept_;
};

}  // namespace game
