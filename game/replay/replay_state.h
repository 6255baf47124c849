#pragma once
// What a replay takes from the game at its first frame and gives back to it when it is played:
// the input bits of a frame, the ship the stage starts with, the settings that change play, and
// the digest of the stage's files.
#include <string>

#include "game/replay/replay_file.h"
#include "platform/input.h"

namespace platform {
class Automation;
}

namespace game {
class NetSession;
class Simulation;
class TF_Principal;
class TJugador;
}

namespace game::replay {

uint8_t BitsOf(const platform::InputStates& states);
platform::InputStates StatesOf(uint8_t bits);

// What the ship `p` would bring into a next stage (its lives, score, weapons, options, shield, bar).
ShipStart ShipOf(const TJugador& p, int nextExtraLife);
// Gives the ship `me` the score, weapons, options, shield and bar of `s` (not its lives).
void GiveShip(TJugador& me, const ShipStart& s, int maxOptions);

// The stage, ship, settings, random generator, time limit and held keys of the stage about to
// start (game flow state 5, in the input step of its first frame) into `r`.
void TakeStart(TF_Principal& window, Replay& r);
// An online game's: this copy's place in it, the session's settings and the other players.
void TakeOnline(TF_Principal& window, const NetSession& session, Replay& r);
// The session played back and the other players as the replay's stage start found them, before
// the stage is started.
void GiveOnline(TF_Principal& window, const Replay& r);
// The screen width of the replay, before the display opens.
void GiveScreen(TF_Principal& window, const Replay& r);
// The settings that change play, before the stage is started.
void GiveSettings(Simulation& play, const Replay& r);
// The ship, random generator, time limit and held keys of the first frame, in its input step.
void GiveStart(Simulation& play, const Replay& r);

// A replay played again to its end (`frames` of it): the trace "replay_end" and the line
// "replay_result score=S total=T cleared=0|1 frames=N digest=D" on standard output, from the
// local ship `me` (none: nothing scored).
void ReportEnd(platform::Automation& automation, const Replay& r, const TJugador* me, size_t frames,
               const std::string& digest);
// A replay that could not start: the trace "replay_refused" and "replay_refused <reason>".
void ReportRefused(platform::Automation& automation, const Replay& r, const std::string& reason);

// The digest of the files of the stage folder Mapas\`folder` of the program folder.
std::string StageFilesDigest(const std::string& programFolder, const std::string& folder);
// The program's version as a replay names it ("0.44B").
std::string ProgramVersion();

}  // namespace game::replay
