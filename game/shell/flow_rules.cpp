/*
 * Holds the flow's stateless rules. It parses the level typed in the room, searches the stage list
 * by prefix and works out the four room buttons' states and the play button's message key from a
 * RoomSituation snapshot. It also wraps cursor moves, counts the stage-clear bonus one second at a
 * time, gives the level after a clear and builds the results table. Callers pass the current
 * values in and use what comes back.
 */
#include "game/shell/flow_rules.h"

#include <algorithm>
#include <charconv>

#include "platform/text.h"

namespace game {
namespace {

// The characters of a UTF-8 text, each as its bytes (a stray byte stands alone).
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the expected length: 0xF0 and up is 4, 0xE0 is 3, 0xC0 is 2, anything
    // else is 1.
    size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    size_t k = 1;
    while (k < n && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80) ++k;
    out.push_back(text.substr(i, k));
    i += k;
  }
  return out;
}

}  // namespace

int TypedLevel(const std::string& typed) {
  const std::string t = platform::Trim(typed);
  int level = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), level);
  // Returns 0 for empty text, text that is not a number, trailing text ("12a"), an out-of-range
  // number, or any level of 1 or below. For example, " 7 " gives 7 and "1" gives 0.
  if (t.empty() || error != std::errc() || end != t.data() + t.size() || level <= 1) return 0;
  return level;
}

int SearchStage(const std::vector<stage::StageListing>& stages, const std::string& prefix, int playerLevel,
                std::string_view language) {
  // Comparing whole characters after lowercasing keeps multibyte letters together. An empty or
  // all-blank prefix finds nothing.
  const std::vector<std::string> wanted = Characters(platform::ToLowerUtf8(platform::Trim(prefix)));
  if (wanted.empty()) return -1;
  const auto begins = [&wanted](const std::string& text) {
    const std::vector<std::string> name = Characters(platform::ToLowerUtf8(text));
    return name.size() >= wanted.size() && std::equal(wanted.begin(), wanted.end(), name.begin());
  };
  for (size_t i = 0; i < stages.size(); ++i) {
    const stage::TInfoMapa& info = stages[i].info;
    // Completed stages and stages above the player's level are skipped. Both the shown name and
    // the stored name are tried, and the first match in list order wins.
    if (info.Completada || info.Nivel > playerLevel) continue;
    if (begins(stage::ShownTexts(stages[i], language).name) || begins(info.Nombre)) return static_cast<int>(i);
  }
  return -1;
}


int ChatButtonState(const RoomSituation& s) {
  if (s.chatViewShown) return kUsable;
  return s.unreadChat ? kAsk : kNotUsable;
}

int LeaveButtonState(const RoomSituation& s) {
  return s.role == Role::Host && !s.everyPlayerInRoom ? kAsk : kUsable;
}

int StageButtonState(const RoomSituation& s) {
  switch (s.role) {
    case Role::Offline: return kUsable;
    case Role::Host: return s.everyPlayerInRoom ? kUsable : kAsk;
    case Role::Guest: return kNotUsable;
  }
  return kNotUsable;
}

PlayButton PlayButtonState(const RoomSituation& s) {
  const bool playable = s.stageChosen && !s.highlightedPassed && s.highlightedLevel <= s.playerLevel;
  // The reasons in the order they are tested.
  auto reason = [&](const char* noStage, const char* last) -> std::string {
    if (!s.stageChosen) return noStage;
    if (s.highlightedPassed) return "m49";
    if (s.highlightedLevel > s.playerLevel) return "m50";
    return last;
  };
  switch (s.role) {
    case Role::Offline:
      if (playable) return {kUsable, ""};
      return {kNotUsable, reason("m48", "")};
    case Role::Host:
      // A playable stage still only asks when some player lacks it.
      if (playable && !s.gameOverDone) return {s.everyPlayerHasStage ? kUsable : kAsk, ""};
      return {kNotUsable, reason("m48", "m51")};
    case Role::Guest:
      if (playable && !s.gameOverDone && s.gameRunning) return {kUsable, ""};
      return {kNotUsable, reason("m52", s.gameOverDone ? "m51" : "m53")};
  }
  return {};
}

std::array<int, 4> RoomButtonStates(const RoomSituation& s) {
  return {StageButtonState(s), ChatButtonState(s), PlayButtonState(s).state, LeaveButtonState(s)};
}

// C++ % keeps the sign of a negative operand, so six is added before the second %: cursor 0 with
// delta -1 gives (-1 + 6) % 6 = 5.
int MoveMenuCursor(int cursor, int delta) { return ((cursor + delta) % 6 + 6) % 6; }

int MoveStageHighlight(int index, int delta, int count) {
  // An empty list has no highlight. With nothing highlighted yet, any move lands on the first
  // stage.
  if (count <= 0) return -1;
  if (index < 0) return 0;
  return ((index + delta) % count + count) % count;
}

// Passed is tested before level, and level before the stage button's state.
StageChoice ChooseStage(bool passed, int level, int playerLevel, int stageButtonState) {
  if (passed) return StageChoice::Passed;
  if (level > playerLevel) return StageChoice::LevelTooHigh;
  if (stageButtonState == kUsable) return StageChoice::Choose;
  if (stageButtonState == kAsk) return StageChoice::Ask;
  return StageChoice::NotAllowed;
}

// Each call turns one remaining second into 100 points: 3 s with a score of 500 becomes 2 s with
// 600. At 0 s nothing changes.
ClearCount CountClearSecond(ClearCount c) {
  if (c.secondsLeft > 0) {
    --c.secondsLeft;
    c.score += 100;
    c.totalScore += 100;
  }
  return c;
}

// A level 2 player clearing a level 4 stage rises to 5. Clearing a level 1 stage leaves them at 2.
int LevelAfterClear(int playerLevel, int stageLevel) { return std::max(playerLevel, stageLevel + 1); }

ResultsTable FillResults(const std::vector<ResultEntry>& players) {
  ResultsTable table;
  // Players beyond the table's rows are not listed.
  const size_t listed = std::min<size_t>(players.size(), table.rows.size());
  for (size_t i = 0; i < listed; ++i) {
    const ResultEntry& p = players[i];
    TCadenaFin& row = table.rows[i];
    row.Name = p.name.substr(0, 9);
    row.Score = p.totalScore;
    row.Medal = p.resultCode == kResultCompleted && p.totalScore > 0;
    // Only the first row can be best online, and only when more than one player took part.
    row.BestOnline = i == 0 && row.Medal && players.size() > 1;
    row.ResultCode = p.resultCode;
    row.Local = p.local;
    row.Number = p.number;
    // One completed row sets status 0 for good. Until then, a gave-up row sets 2, so rows [gave
    // up, completed] end at 0.
    if (row.ResultCode == kResultCompleted) table.status = 0;
    if (table.status != 0 && row.ResultCode == kResultGaveUp) table.status = 2;
  }
  return table;
}

const char* ResultsTitleKey(int status) {
  if (status == 0) return "m91";
  return status == 2 ? "m93" : "m92";
}

}  // namespace game
