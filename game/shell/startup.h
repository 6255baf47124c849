#pragma once
// The program entry of the game: prepares the program folder (data folders, the program's own
// fonts), then creates the game window and runs it until it closes.
#include <optional>
#include <string>

#include "game/replay/replay_file.h"

namespace platform {
class Automation;
}

namespace game {

// Creates every missing data folder (a folder that cannot be made is not an error here) and
// registers Fonts\*.ttf for this run (failures ignored).
void PrepareProgramFolder(const std::string& programFolder);

// What the command line asks for instead of the menu.
enum class StageRun {
  None,        // the game as the player starts it
  Play,        // --play-stage NAME: test play of the stage (TestPlay)
  Autopilot,   // --play-stage NAME --autopilot: the autopilot flies it (Autoplay::FlyStage)
  View,        // --view-stage NAME: the stage scrolled with no ship and no enemies (StageViewer)
  Replay,      // --replay FILE: a replay played again (ReplayRun)
  FlyPlayed,   // --autopilot alone: the game as the player starts it, the autopilot flying every stage (Autoplay)
};

// The replay files of a run: `play` is the replay of StageRun::Replay; `record` receives the
// replay of the run's stage (--record FILE, also in test play and the autopilot's flights).
struct ReplayFiles {
  std::string play;
  std::string record;
};

// Runs the game in the automation's program folder. Returns the process exit code: 0 after a
// normal close, 1 when the game window could not start (for example a missing splash picture).
// With a `run` on `stage`, from scroll position `from`: Play and Autopilot return 0 only when the
// stage was cleared, View 1 when the stage could not be loaded or played; Replay 0 when the replay
// was played to its end, 3 when it is malformed, 4 when its stage is missing or changed.
// An Autopilot flight starts with the weapons, options, shield, bar and score of `ship` when given.
int RunGame(platform::Automation& automation, StageRun run = StageRun::None, const std::string& stage = {},
            double from = 0, const ReplayFiles& replays = {}, const std::optional<replay::ShipStart>& ship = {});

}  // namespace game
