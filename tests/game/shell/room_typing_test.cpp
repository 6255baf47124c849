// Typing in the room (the level entry and the stage search) and what entering the room and
// starting a stage clear: the cheat flags and the typed text.
#include <gtest/gtest.h>

#include "game/shell/flow.h"
#include "game/shell/input_commands.h"
#include "tests/game/player/ship_fixture.h"

namespace player_test {
namespace {

stage::StageListing Listing(const char* name, int level, bool passed = false) {
  stage::StageListing s;
  s.folder = name;
  s.info.Nombre = name;
  s.info.Nivel = static_cast<int16_t>(level);
  s.info.Completada = passed;
  return s;
}

class RoomTest : public ShipTest {
protected:
  void SetUp() override {
    ShipTest::SetUp();
    online = false;
    flow.Stages = {Listing("Alfa", 1), Listing("Brisa", 1, true), Listing("Bravo", 3)};
    EnterRoom();
  }
  void EnterRoom() {
    window.Frame.GameState = 3;
    window.Hooks.stateSteps[3]();
  }
  void Type(const std::string& text) {
    for (char c : text) commands.FormKeyPress(static_cast<unsigned char>(c));
  }
  game::GameFlow& flow = window.Flow();
  game::InputCommands& commands = *window.Commands();
};

TEST_F(RoomTest, TypingWithTheStageButtonRaisesTheLevelAndSearchesTheStages) {
  ASSERT_EQ(window.Frame.GameState, 4);
  ASSERT_EQ(flow.RoomButton, game::kButtonStage);
  ASSERT_EQ(flow.HighlightedStage, 0);
  Type("br");   // Brisa is passed and Bravo's level 3 is above the player's: nothing found
  EXPECT_EQ(flow.HighlightedStage, 0);
  Type("\r");   // not a number: the text is cleared, the level stays
  EXPECT_EQ(flow.PlayerLevel, 1);
  EXPECT_TRUE(commands.TypedText.empty());
  Type("3\r");
  EXPECT_EQ(flow.PlayerLevel, 3);
  EXPECT_TRUE(commands.TypedText.empty());
  Type("2\r");  // never lowered
  EXPECT_EQ(flow.PlayerLevel, 3);
  Type("BRA");  // the search ignores case, and Bravo is now within the level
  EXPECT_EQ(flow.HighlightedStage, 2);
  Type("\r");
  // With another button selected, typing is only collected.
  flow.RoomButton = game::kButtonPlay;
  Type("9\r");
  EXPECT_EQ(flow.PlayerLevel, 3);
}

TEST_F(RoomTest, EnteringTheRoomClearsTheCheatFlagsAndTheStageStartTheTypedText) {
  commands.FullSetCheatUsed = commands.ItemCheatUsed = true;
  EnterRoom();
  EXPECT_FALSE(commands.FullSetCheatUsed);
  EXPECT_FALSE(commands.ItemCheatUsed);
  // Escape during play gave up with a half-typed word; the next stage starts clean.
  commands.TypedText = "mis";
  window.Frame.GameState = 5;
  window.Hooks.stateSteps[5]();
  ASSERT_EQ(window.Frame.GameState, 6);
  EXPECT_TRUE(commands.TypedText.empty());
  const int missiles = ship->MissileLevel;
  Type("misil\r");
  EXPECT_EQ(ship->MissileLevel, missiles + 1) << "the power-up word works in the new game";
}

}  // namespace
}  // namespace player_test
