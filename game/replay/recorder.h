#pragma once
// The replay of every stage played offline: from the first frame of the stage start (game flow
// state 5) to the frame that leaves play (the room, the program's end), each frame's elapsed time
// and the input bits the ship reads, the cheat words that acted, a give-up and the pauses that
// moved the time limit. The finished replay goes to the per-user Replays folder
// (Replays/YYYYMMDD-HHMMSS-<stage>.skr, "-2", "-3" ... added to a name already taken), or to the
// file of `SkarnidOnline --record FILE`.
// An online game (host or guest) is recorded as this copy played it: besides its input, what its
// session handed to play at each frame (replay_file.h).
// The menu's demo, a replay played back and a test play without --record are not recorded.
// An offline stage is started with the lobby's play ticket when it gave one (docs/replays.md).
// Trace: "replay_saved" (`file`, `frames`, `bytes`, `ok`).
//
// The game window owns one recorder (TF_Principal::Recorder()); Install chains it onto the
// window's hooks after the autopilot, so it sees the input the autopilot gives the ship.
#include <string>

#include "game/replay/replay_file.h"

namespace game {

class TF_Principal;

class ReplayRecorder {
public:
  explicit ReplayRecorder(TF_Principal& window) : w_(window) {}

  void Install();
  // Whether games are recorded into the Replays folder (test play and replays switch it off).
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }
  // Records into `path` instead (and also in test play).
  void SetTarget(std::string path) {
    target_ = std::move(path);
    enabled_ = true;
  }
  // Ends a replay under way (the window closes) and writes it.
  void Finish();
  bool Recording() const { return recording_; }
  // The last replay written, and its file (empty when none).
  const replay::Replay& Last() const { return last_; }
  const std::string& LastFile() const { return lastFile_; }
  const std::string& LastBytes() const { return lastBytes_; }

private:
  void InputStep();
  void Begin();
  // An offline stage chosen in the room: its play ticket asked for ahead of the start.
  void AskTicket();
  // The stage start's ticket, when the lobby gave one: the random generator's state is made from
  // it and the time limit is the stage's whole limit, so that the start is the program's alone.
  void StartFromTicket();

  TF_Principal& w_;
  bool enabled_ = true;
  bool recording_ = false;
  std::string target_;
  replay::Replay replay_;
  replay::Replay last_;
  std::string lastFile_;
  std::string lastBytes_;
  // The time limit and the clock at the end of the previous frame (the pauses between frames).
  int64_t endLimit_ = 0;
  uint32_t endTick_ = 0;
  // The stage (and its files' digest) whose ticket was asked for.
  std::string askedStage_, askedDigest_;
};

}  // namespace game
