#pragma once
// A replay played again by the simulation alone: `SkarnidOnline --replay FILE` (without --watch),
// as the lobby's verifier runs it. No game window, display, renderer, sound, fonts, language or
// menus: a Simulation with the game's pictures (graficos.dxg, enemigos.dxg, read without a
// display), the settings file, the replay's stage and the frame loop with the steps of play
// only. It runs as the window's run of the same replay does, frame for frame (the same trace
// from the stage's start, the same result): the window's flow and this run share the play's
// part of the game states (game/play/play_states.h).
//
// The trace and standard output are those of the window's run ("replay_start", "replay_end",
// "replay_refused"; "replay_result score=S total=T cleared=0|1 frames=N digest=D"). A replay
// with a cheat word in it is played by the window instead (a cheat acts through the window's
// command keys).
#include <string>

namespace platform {
class Automation;
}

namespace game::replay {

struct Replay;

// Whether the replay can be played alone: it holds no cheat word (cheats act through the window's
// command keys) and is of an offline game (an online one needs the session played back).
bool PlaysAlone(const Replay& replay);

// Plays `replay` on the stages of the automation's program folder, with the settings of the file
// `settingsFile`, on the automation's fixed-step clock. Returns the exit code of the run: 0 when
// it was played to its end, kReplayRefusedExit when its stage is missing or its files changed.
int PlayAlone(platform::Automation& automation, const std::string& settingsFile, const Replay& replay);

}  // namespace game::replay
