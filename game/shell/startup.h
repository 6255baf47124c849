#pragma once
// The program entry of the game: prepares the program folder (data folders, the program's own
// fonts), then creates the game window and runs it until it closes.
#include <string>

namespace platform {
class Automation;
}

namespace game {

// Creates every missing data folder (a folder that cannot be made is not an error here) and
// registers Fonts\*.ttf for this run (failures ignored).
void PrepareProgramFolder(const std::string& programFolder);

// Runs the game in the automation's program folder. Returns the process exit code: 0 after a
// normal close, 1 when the game window could not start (for example a missing splash picture).
// With `playStage`, the window only scrolls that stage folder from its start to its end
// (StageViewer) and returns 1 when the stage could not be loaded or played; with `autopilot` too,
// the autopilot flies that stage from the menu instead (Autoplay::FlyStage) and the result is 0
// only when the stage was cleared. `from` is the scroll position the viewer starts at.
int RunGame(platform::Automation& automation, const std::string& playStage = {}, bool autopilot = false,
            double from = 0);

}  // namespace game
