#pragma once
// The menu's replays window (F6 in the menu): the replays of the Replays folder, newest first,
// with their stage (as the room names it, "(online)" after it for an online game's), player,
// score (total) and date; Up and Down choose, Enter plays the chosen one (ReplayRun), Escape goes
// back to the menu. Trace: "replays_window" (`replays`, `chosen`:
// the file, empty when none).
#include <string>
#include <vector>

#include "game/replay/replay_file.h"

namespace game {

class TF_Principal;

struct ReplayEntry {
  std::string file;
  std::string stage, player, date;
  int total = 0;
  bool online = false;   // an online game's
};

// The readable replays (*.skr) of `folder`, newest first (by their date, then their file name).
std::vector<ReplayEntry> ListReplays(const std::string& folder);

// Shows the window over the menu; true with the chosen replay read whole.
bool ShowReplaysWindow(TF_Principal& window, replay::Replay& chosen);

}  // namespace game
