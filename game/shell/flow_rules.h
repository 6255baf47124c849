#pragma once
// The rules of the game flow that do not need the game window: the room buttons' states and the
// reason texts, the menu cursor, choosing a stage, the stage-clear bonus, level progress and the
// results table with its title.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/player/jugador.h"   // the ResultCode values
#include "stageformat/stage_list.h"

namespace game {

enum class Role { Offline, Host, Guest };

// Room buttons, in RoomButton order.
inline constexpr int kButtonStage = 0, kButtonChat = 1, kButtonPlay = 2, kButtonLeave = 3;
// Button states: usable, usable after a yes/no question, not usable.
inline constexpr int kUsable = 0, kAsk = 1, kNotUsable = 2;

struct RoomSituation {
  Role role = Role::Offline;
  bool stageChosen = false;
  bool highlightedPassed = false;   // the highlighted stage (the chosen one when play is selected)
  int highlightedLevel = 1;
  int playerLevel = 1;
  bool gameOverDone = false;        // the local ship's
  bool everyPlayerHasStage = true;
  bool everyPlayerInRoom = true;
  bool gameRunning = false;
  bool chatViewShown = false;
  bool unreadChat = false;
};

struct PlayButton {
  int state = kNotUsable;
  std::string reasonKey;            // Mensajes key shown when fire finds it not usable
};

int ChatButtonState(const RoomSituation& s);
int LeaveButtonState(const RoomSituation& s);
int StageButtonState(const RoomSituation& s);
PlayButton PlayButtonState(const RoomSituation& s);
std::array<int, 4> RoomButtonStates(const RoomSituation& s);   // RoomButton order

// The menu cursor after down (+1) or up (-1), wrapping over the six items.
int MoveMenuCursor(int cursor, int delta);
// The highlighted stage after down (+1) or up (-1) over `count` stages, wrapping.
int MoveStageHighlight(int index, int delta, int count);

// Typing in the room with the stage button selected. The level typed before Enter: a whole
// number above 1, else 0 (ignored). The stage search: the first stage whose name, as the room
// shows it in `language` or its own, starts with `prefix` (trimmed, without regard to case) that
// is not passed and whose level is at most `playerLevel`; -1 when none.
int TypedLevel(const std::string& typed);
int SearchStage(const std::vector<stage::StageListing>& stages, const std::string& prefix, int playerLevel,
                std::string_view language);

// Fire on a highlighted stage that is not the chosen one.
enum class StageChoice { Passed, LevelTooHigh, Choose, Ask, NotAllowed };
StageChoice ChooseStage(bool passed, int level, int playerLevel, int stageButtonState);

// One frame of the stage-clear count: a second left becomes 100 points on both scores.
struct ClearCount {
  int secondsLeft;
  int score;
  int totalScore;
};
ClearCount CountClearSecond(ClearCount c);
// Level progress after clearing a stage of `stageLevel`.
int LevelAfterClear(int playerLevel, int stageLevel);

// The results table.
struct ResultEntry {                // a player, in the order of the results
  std::string name;
  int totalScore = 0;
  int resultCode = kResultNone;
  bool local = false;
  int number = 0;
};
struct TCadenaFin {
  std::string Name = "---------";
  int Score = 0;
  bool Medal = false;
  bool BestOnline = false;
  int ResultCode = kResultNone;
  bool Local = false;
  int Number = 0;
};
struct ResultsTable {
  std::array<TCadenaFin, 8> rows;
  int status = 1;                   // ResultStatus: 0 someone completed, 2 gave up, 1 otherwise
};
ResultsTable FillResults(const std::vector<ResultEntry>& players);
const char* ResultsTitleKey(int status);   // m91, m92, m93

}  // namespace game
