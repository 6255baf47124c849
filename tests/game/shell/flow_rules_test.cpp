// The rules of the game flow: room buttons and their reasons, stage choice, the stage-clear
// count, level progress and the results table.
#include <gtest/gtest.h>

#include "game/shell/flow_rules.h"

namespace {

using game::Role;
using game::RoomSituation;

// In this baseline the play button is usable for every role: a stage is chosen, the highlighted
// level 1 equals the player level 1, and a game is running. Each case then changes one or two
// fields.
RoomSituation Playable(Role role) {
  RoomSituation s;
  s.role = role;
  s.stageChosen = true;
  s.highlightedLevel = 1;
  s.playerLevel = 1;
  s.gameRunning = true;
  return s;
}

// Offline "no stage" also sets highlightedPassed yet expects m48, so a missing stage is reported
// before a passed one. A guest without a stage gets m52 instead. Game over matters only to host
// and guest (m51). kAsk comes with an empty reason.
TEST(FlowRules, PlayButtonStatesAndReasonsByRole) {
  struct Case {
    const char* name;
    Role role;
    // A plain function pointer is enough, since the lambdas capture nothing and so convert to it.
    void (*change)(RoomSituation&);
    int state;
    const char* reason;
  } cases[] = {
      {"offline playable", Role::Offline, [](RoomSituation&) {}, game::kUsable, ""},
      {"offline no stage", Role::Offline, [](RoomSituation& s) { s.stageChosen = false; s.highlightedPassed = true; },
       game::kNotUsable, "m48"},
      {"offline passed before level", Role::Offline,
       [](RoomSituation& s) { s.highlightedPassed = true; s.highlightedLevel = 5; }, game::kNotUsable, "m49"},
      {"offline level too high", Role::Offline, [](RoomSituation& s) { s.highlightedLevel = 2; }, game::kNotUsable,
       "m50"},
      {"offline game over does not matter", Role::Offline, [](RoomSituation& s) { s.gameOverDone = true; },
       game::kUsable, ""},
      {"host everyone has it", Role::Host, [](RoomSituation&) {}, game::kUsable, ""},
      {"host someone lacks it", Role::Host, [](RoomSituation& s) { s.everyPlayerHasStage = false; }, game::kAsk, ""},
      {"host after game over", Role::Host, [](RoomSituation& s) { s.gameOverDone = true; }, game::kNotUsable, "m51"},
      {"host no stage", Role::Host, [](RoomSituation& s) { s.stageChosen = false; }, game::kNotUsable, "m48"},
      {"guest running", Role::Guest, [](RoomSituation&) {}, game::kUsable, ""},
      {"guest before the host started", Role::Guest, [](RoomSituation& s) { s.gameRunning = false; },
       game::kNotUsable, "m53"},
      {"guest no stage", Role::Guest, [](RoomSituation& s) { s.stageChosen = false; }, game::kNotUsable, "m52"},
      {"guest game over", Role::Guest, [](RoomSituation& s) { s.gameOverDone = true; }, game::kNotUsable, "m51"},
      {"guest passed", Role::Guest, [](RoomSituation& s) { s.highlightedPassed = true; }, game::kNotUsable, "m49"},
  };
  for (const Case& c : cases) {
    RoomSituation s = Playable(c.role);
    c.change(s);
    const game::PlayButton play = game::PlayButtonState(s);
    EXPECT_EQ(play.state, c.state) << c.name;
    EXPECT_EQ(play.reasonKey, c.reason) << c.name;
  }
}

// The chat button is 0 when the chat view is shown, 1 when it is hidden with unread chat, and 2
// when it is hidden with nothing unread. A host's stage and leave buttons turn 1 while someone is
// out of the room; a guest's stage button is 2.
TEST(FlowRules, ChatLeaveAndStageButtonStates) {
  struct Case {
    const char* name;
    Role role;
    bool chatView, unread, everyoneInRoom;
    std::array<int, 4> states;   // stage, chat, play (a playable stage), leave
  } cases[] = {
      {"offline chat shown", Role::Offline, true, false, true, {0, 0, 0, 0}},
      {"offline unread chat", Role::Offline, false, true, true, {0, 1, 0, 0}},
      {"offline chat hidden", Role::Offline, false, false, true, {0, 2, 0, 0}},
      {"host, someone plays", Role::Host, true, false, false, {1, 0, 0, 1}},
      {"host, all in the room", Role::Host, true, false, true, {0, 0, 0, 0}},
      {"guest", Role::Guest, true, false, false, {2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    RoomSituation s = Playable(c.role);
    s.chatViewShown = c.chatView;
    s.unreadChat = c.unread;
    s.everyPlayerInRoom = c.everyoneInRoom;
    EXPECT_EQ(game::RoomButtonStates(s), c.states) << c.name;
  }
}

// Passed wins even when level 3 exceeds player level 1, and the level check comes before the
// button. The button then maps kUsable to Choose, kAsk to Ask and kNotUsable to NotAllowed.
TEST(FlowRules, ChoosingAStageChecksPassedThenLevelThenTheButton) {
  struct Case { bool passed; int level, playerLevel, button; game::StageChoice choice; } cases[] = {
      {true, 3, 1, game::kUsable, game::StageChoice::Passed},
      {false, 2, 1, game::kUsable, game::StageChoice::LevelTooHigh},
      {false, 2, 2, game::kUsable, game::StageChoice::Choose},
      {false, 1, 2, game::kAsk, game::StageChoice::Ask},
      {false, 1, 1, game::kNotUsable, game::StageChoice::NotAllowed},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::ChooseStage(c.passed, c.level, c.playerLevel, c.button), c.choice) << c.level << c.playerLevel;
}

// The stage search finds a stage by the name the room shows in the player's language, or by its
// own; passed stages and those above the player's level are skipped.
TEST(FlowRules, TheStageSearchKnowsTheNamesShownInThePlayersLanguage) {
  // The stage's own name also serves as its folder, and only the English text carries a shown
  // name.
  auto listing = [](const char* name, const char* english, int level, bool passed) {
    stage::StageListing s;
    s.folder = name;
    s.info.Nombre = name;
    s.info.Nivel = static_cast<int16_t>(level);
    s.info.Completada = passed;
    s.texts["english"].name = english;
    return s;
  };
  const std::vector<stage::StageListing> stages = {listing("Orbita de Skarnid", "Skarnid Orbit", 1, false),
                                                   listing("Nucleo de Skarnid", "Skarnid Core", 2, false),
                                                   listing("Abismo", "Lava Abyss", 1, true)};
  // found is an index into stages, or -1. "skarnid c" finds the Core (1) at level 2 but not at
  // level 1. "lava" reaches only the passed stage. "SKARNID" with "English" shows case is ignored
  // in both. In Spanish, "skarnid" finds nothing although it occurs inside "Orbita de Skarnid",
  // while "nuc" finds "Nucleo de Skarnid", so a match here starts at the name's beginning.
  struct Case { const char* typed; int level; const char* language; int found; } cases[] = {
      {"skarnid c", 2, "english", 1}, {"SKARNID", 2, "English", 0}, {"nuc", 2, "english", 1},
      {"skarnid c", 1, "english", -1}, {"skarnid", 2, "espa\xC3\xB1ol", -1}, {"lava", 2, "english", -1},
      {"  orb ", 1, "english", 0}, {"", 2, "english", -1}};
  for (const Case& c : cases) EXPECT_EQ(game::SearchStage(stages, c.typed, c.level, c.language), c.found) << c.typed;
}

// The menu cursor wraps over positions 0 to 5. The highlight takes the list size as its third
// argument and uses -1 for none.
TEST(FlowRules, CursorAndHighlightWrapBothWays) {
  EXPECT_EQ(game::MoveMenuCursor(5, 1), 0);
  EXPECT_EQ(game::MoveMenuCursor(0, -1), 5);
  EXPECT_EQ(game::MoveMenuCursor(2, 1), 3);
  EXPECT_EQ(game::MoveStageHighlight(2, 1, 3), 0);
  EXPECT_EQ(game::MoveStageHighlight(0, -1, 3), 2);
  EXPECT_EQ(game::MoveStageHighlight(-1, 1, 3), 0) << "none highlighted: the first";
  EXPECT_EQ(game::MoveStageHighlight(0, 1, 0), -1) << "an empty list highlights nothing";
}

// Each call turns one second into 100 points on both scores: 12 seconds take 12 calls, score 500 →
// 1700, total 700 → 1900. With no seconds left, a call changes nothing.
TEST(FlowRules, TwelveSecondsLeftGiveTwelveHundredPointsInTwelveFrames) {
  game::ClearCount c{12, 500, 700};
  int frames = 0;
  while (c.secondsLeft > 0) {
    c = game::CountClearSecond(c);
    ++frames;
  }
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(c.score, 1700);
  EXPECT_EQ(c.totalScore, 1900);
  EXPECT_EQ(game::CountClearSecond(c).score, 1700) << "nothing left to count";
}

// Each case equals the larger of the first argument and the second plus one: (1,1) → 2, (4,1) → 4,
// (2,3) → 4.
TEST(FlowRules, ClearingALevelRaisesThePlayerLevelOnlyUpwards) {
  EXPECT_EQ(game::LevelAfterClear(1, 1), 2);
  EXPECT_EQ(game::LevelAfterClear(4, 1), 4);
  EXPECT_EQ(game::LevelAfterClear(2, 3), 4);
}

// The status is 2 for giving up alone, 1 for game over alone, and 0 whenever a completion is
// listed. A medal needs a completion with a non-zero score on row 0. The best-online mark appears
// only in the two-player case. Row 7, the last of eight, is padded with dashes and kResultNone.
TEST(FlowRules, ResultsTableRowsMedalsAndTitle) {
  using game::ResultEntry;
  struct Case {
    const char* name;
    std::vector<ResultEntry> players;
    int status;
    bool medal0, best0;
  } cases[] = {
      {"alone, gave up", {{"pilot", 900, game::kResultGaveUp, true, 1}}, 2, false, false},
      {"alone, game over", {{"pilot", 900, game::kResultGameOver, true, 1}}, 1, false, false},
      {"alone, completed", {{"pilot", 900, game::kResultCompleted, true, 1}}, 0, true, false},
      {"completed with no score: no medal", {{"pilot", 0, game::kResultCompleted, true, 1}}, 0, false, false},
      {"gave up then completed",
       {{"first", 900, game::kResultGaveUp, false, 2}, {"second", 500, game::kResultCompleted, true, 1}}, 0, false,
       false},
      {"two players, winner completed",
       {{"first", 900, game::kResultCompleted, false, 2}, {"second", 500, game::kResultGameOver, true, 1}}, 0, true,
       true},
  };
  for (const Case& c : cases) {
    const game::ResultsTable t = game::FillResults(c.players);
    EXPECT_EQ(t.status, c.status) << c.name;
    EXPECT_EQ(t.rows[0].Medal, c.medal0) << c.name;
    EXPECT_EQ(t.rows[0].BestOnline, c.best0) << c.name;
    EXPECT_EQ(t.rows[7].Name, "---------") << c.name;
    EXPECT_EQ(t.rows[7].ResultCode, game::kResultNone) << c.name;
  }
  // Names are cut to nine characters: "averyverylongname" becomes "averyvery".
  EXPECT_EQ(game::FillResults({{"averyverylongname", 1, 1, true, 1}}).rows[0].Name, "averyvery");
  EXPECT_STREQ(game::ResultsTitleKey(0), "m91");
  EXPECT_STREQ(game::ResultsTitleKey(1), "m92");
  EXPECT_STREQ(game::ResultsTitleKey(2), "m93");
}

}  // namespace
