// Typing in the room (the level entry and the stage search) and what entering the room and
// starting a stage clear: the cheat flags and the typed text.
#include <gtest/gtest.h>

#include "game/shell/flow.h"
#include "game/shell/input_commands.h"
#include "game/shell/room_screen.h"
#include "game/shell/skin_text.h"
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

// The room's only help for a newcomer is one long system line: it is cut into lines that fit
// the chat panel, and nothing of it is lost.
TEST_F(RoomTest, ALongChatLineIsCutToFitThePanel) {
  const std::string help =
      "use derecha e izquierda para navegar entre los men\xC3\xBAs, arriba y abajo para cambiar de fase y el "
      "bot\xC3\xB3n de disparo para seleccionar la opci\xC3\xB3n";
  window.ChatLog.clear();
  flow.AddChatLine("CPU", help);
  ASSERT_GE(window.ChatLog.size(), 2u);
  EXPECT_EQ(window.ChatLog.front().rfind("cpu\xC2\xAC", 0), 0u);
  game::SkinText text;
  std::string joined;
  for (const std::string& line : window.ChatLog) {
    const std::string chunk = line.substr(line.find("\xC2\xAC") + 2);
    EXPECT_LE(text.Width(game::kChatStyle, chunk), game::kChatWrapPixels) << chunk;
    joined += chunk;
  }
  EXPECT_EQ(joined, help);
  // A web link stands on its own line; the log keeps its last 100 lines.
  window.ChatLog.clear();
  flow.AddChatLine("ana", "see www.example.org now");
  ASSERT_EQ(window.ChatLog.size(), 3u);
  EXPECT_EQ(window.ChatLog[1], " \xC2\xACwww.example.org");
  for (int i = 0; i < 120; ++i) flow.AddChatLine("ana", "hi");
  EXPECT_EQ(window.ChatLog.size(), 100u);
}

}  // namespace
}  // namespace player_test
