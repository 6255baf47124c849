/*
 * Checks the in-game commands: the help text built from the current key bindings in the player's
 * language, snapshot file numbering, the cheat word list, and InputCommands on the ship fixture.
 * CommandsTest::Type sends each character through FormKeyPress and finishes with 13. Function and
 * page keys go through FormKeyDown instead. Cheats change the fixture's ship and window config.
 * FullSetCheatUsed and ItemCheatUsed stop a cheat from working again until they are cleared.
 */
#include "game/shell/input_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "game/frontend/language.h"
#include "game/player/watch.h"
#include "platform/key_codes.h"
#include "platform/paths.h"
#include "tests/game/player/ship_fixture.h"

namespace player_test {
namespace {

using game::InputCommands;

// The help is in the player's language: Spanish built in, English from the shipped file. It tells
// the truth about the fire key (tapping fires more shots; held, it fires again only when the
// shots are gone) and names the keys as they are bound.
TEST(HelpText, TellsHowToPlayAndListsEveryCommandKeyByNameInThePlayersLanguage) {
  // A folder with no language files leaves the built-in Spanish text, and keys are named from the
  // default bindings.
  game::Language spanish(testing::TempDir() + "/help_no_language_folder");
  EXPECT_EQ(game::HelpText(game::kDefaultCommandKeys, game::ShipKeys{}, spanish),
            "CÓMO SE JUEGA\n\n"
            "up down left right   VOLAR\n"
            "space   DISPARAR: PULSA Y SUELTA\n(MANTENIDO, SÓLO VUELVE A DISPARAR CUANDO TUS DISPAROS SE HAN IDO)\n"
            "M   TOMAR LA MEJORA BAJO EL CURSOR DE LA BARRA\n"
            "   (CADA CÁPSULA AVANZA EL CURSOR UNA CASILLA)\nshift + left / right   AVANCE MÁS LENTO / MÁS RÁPIDO\n\n"
            "TECLAS\n\n"
            "f1   PAUSA\nf2   AYUDA\nf3   NOMBRES DE LOS JUGADORES\nf4   VER EL CHAT\nf5   ESCRIBIR EN EL CHAT\n"
            "f12   CAPTURAR LA PANTALLA\nf11   VER FPS\nesc   SALIR\npage up   JUGADOR ANTERIOR\n"
            "page down   JUGADOR SIGUIENTE\nalt + return   PANTALLA COMPLETA");
  // English is loaded from the shipped data folder. The rebound pause key (77) and fire key (17)
  // must then appear under their own names.
  game::Language english(SKARNID_SOURCE_DIR "/data");
  ASSERT_TRUE(english.LoadLanguage("english"));
  game::CommandBindings keys = game::kDefaultCommandKeys;
  keys.Pause = 77;
  game::ShipKeys ship;
  ship.TeclaDisparo = 17;
  const std::string text = game::HelpText(keys, ship, english);
  // An rfind starting at position 0 succeeds only if the text begins with this heading.
  EXPECT_EQ(text.rfind("HOW TO PLAY\n\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nM   PAUSE"), std::string::npos);
  EXPECT_NE(text.find(platform::KeyName(17) + "   FIRE: TAP IT\n(HELD, IT FIRES AGAIN ONLY WHEN YOUR SHOTS ARE GONE)"),
            std::string::npos);
  // The fire line must not tell the player to hold the key.
  EXPECT_EQ(text.find("HOLD IT"), std::string::npos);
}

TEST(Snapshots, TakeTheFirstFreeNumberWithAtLeastThreeDigits) {
  struct Case { const char* name; std::vector<std::string> present; const char* next; } cases[] = {
      {"empty", {}, "Snapshot001.jpg"},
      {"gap", {"Snapshot001.jpg", "Snapshot003.jpg"}, "Snapshot002.jpg"},
      {"other case", {"snapshot001.JPG"}, "Snapshot002.jpg"},
      {"past 999", {}, "Snapshot1000.jpg"},
  };
  for (const Case& c : cases) {
    // Each case gets its own folder, named from its index and emptied before and after.
    const std::string folder = testing::TempDir() + "/snapshots_" + std::to_string(&c - cases);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(platform::CreateDirectories(folder));
    std::vector<std::string> present = c.present;
    // Filling numbers 1 to 999 leaves 1000 as the first free one, written with four digits.
    if (std::string(c.name) == "past 999")
      for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Snapshot%03d.jpg", n);
        present.push_back(name);
      }
    for (const std::string& file : present) ASSERT_TRUE(platform::WriteFileBytes(folder + "/" + file, "x"));
    EXPECT_EQ(game::NextSnapshotPath(folder), folder + "/" + c.next) << c.name;
    std::filesystem::remove_all(folder);
  }
}

TEST(Cheats, EachWordHasItsPlaceAndOthersNone) {
  const char* words[] = {"inmortal", "enjambre", "satelites", "arsenal", "piloto", "turbo", "misil", "rayo",
                         "cenit", "diagonal", "onda", "laser", "satelite", "escudo", "campo", "capsula"};
  // CheatNumber returns the word's 1-based place in this list. Matching is exact: no change of
  // case and no trimming. Any other text gives 0.
  for (int i = 0; i < game::kCheatCount; ++i) EXPECT_EQ(game::CheatNumber(words[i]), i + 1) << words[i];
  for (const char* other : {"", "Inmortal", "inmortal ", "hola"}) EXPECT_EQ(game::CheatNumber(other), 0) << other;
}

class CommandsTest : public ShipTest {
protected:
  void Type(const std::string& text) {
    // Going through unsigned char keeps bytes above 127 as positive key codes.
    for (char c : text) commands.FormKeyPress(static_cast<unsigned char>(c));
    commands.FormKeyPress(13);
  }
  InputCommands commands{window};
};

TEST_F(CommandsTest, EnterDuringPlayRunsTheCheatCheckOnEverythingTyped) {
  Type("arsenal");
  EXPECT_TRUE(commands.TypedText.empty());
  // The full-set word sets every weapon and shield level at once, and the typed text is cleared
  // once the Enter is handled.
  EXPECT_EQ(ship->MissileLevel, 4);
  EXPECT_EQ(ship->DiagonalLevel, 3);
  EXPECT_EQ(ship->MainWeapon, 4);
  EXPECT_EQ(ship->ShieldLevel, 2);
  EXPECT_EQ(ship->ShieldStrength, 5);
  EXPECT_EQ(ship->OptionCount, 4) << "the full set raises MaxOptions to 4 and fills them";
  EXPECT_EQ(ship->Options.size(), 5u);
  EXPECT_TRUE(commands.FullSetCheatUsed);
  // A second full set in the same game does nothing.
  ship->MissileLevel = 0;
  Type("piloto");
  EXPECT_EQ(ship->MissileLevel, 0);

  // Outside play (here the menu), Enter is typed text like any other key; the room's stage button
  // takes it for the level entry (room_typing_test.cpp).
  window.Frame.GameState = 2;
  Type("turbo");
  EXPECT_EQ(commands.TypedText, "turbo\r");
}

TEST_F(CommandsTest, ASinglePowerUpCheatWorksOnceUntilTheFlagIsCleared) {
  Type("turbo");
  EXPECT_EQ(ship->SpeedLevel, 1);
  EXPECT_DOUBLE_EQ(ship->MaxSpeed, 2.0);
  Type("turbo");
  EXPECT_EQ(ship->SpeedLevel, 1);
  commands.ItemCheatUsed = false;   // entering the room
  // Only the whole typed text is matched, so a word after other text does nothing and the flag
  // stays clear.
  Type("hola turbo");               // only the whole text counts
  EXPECT_EQ(ship->SpeedLevel, 1);
  EXPECT_FALSE(commands.ItemCheatUsed);
  struct Case { const char* word; int16_t game::TJugador::*level; int value; } cases[] = {
      {"misil", &game::TJugador::MissileLevel, 1}, {"rayo", &game::TJugador::BeamLevel, 2},
      {"laser", &game::TJugador::LaserLevel, 1},   {"escudo", &game::TJugador::ShieldLevel, 1}};
  for (const Case& c : cases) {
    // The flag is cleared before each word, so every single power-up applies once.
    commands.ItemCheatUsed = false;
    Type(c.word);
    EXPECT_EQ(ship->*c.level, c.value) << c.word;
  }
  // The laser word also sets the main weapon to 3 and MaxShots to 1.
  EXPECT_EQ(ship->MainWeapon, 3) << "laser";
  EXPECT_EQ(ship->MaxShots, 1);
}

TEST_F(CommandsTest, TheInvulnerableWordKeepsTheShipAlive) {
  Type("inmortal");
  EXPECT_TRUE(window.Config.Trucos.Invulnerable);
  Type("enjambre");
  // The swarm word raises both option limits to 8.
  EXPECT_EQ(window.Config.Trucos.MaxOptions, 8);
  EXPECT_EQ(window.Config.Trucos.MaxOptionsTotal, 8);
}

TEST_F(CommandsTest, EscapeDuringPlayGivesUp) {
  ship->Score = 5000;
  // Escape during play gives up: the state becomes 3, the score is zeroed and the ship is hidden
  // and marked as done.
  commands.FormKeyPress(27);
  EXPECT_EQ(window.Frame.GameState, 3);
  EXPECT_EQ(ship->ResultCode, game::kResultGaveUp);
  EXPECT_TRUE(ship->GameOverDone);
  EXPECT_FALSE(ship->Visible);
  EXPECT_EQ(ship->Score, 0);
}

TEST_F(CommandsTest, PauseOnlyInOfflinePlayAndTheTimeLimitWaits) {
  ASSERT_TRUE(fixedClock);
  window.Frame.TimeLimitEnd = 100000;
  // Pause works only in state 6 while offline. State 4 or online play leave the loop running.
  struct Case { int state; bool online; bool pauses; } cases[] = {{6, false, true}, {4, false, false}, {6, true, false}};
  for (const Case& c : cases) {
    window.Frame.GameState = c.state;
    online = c.online;
    commands.FormKeyDown(112, KMOD_NONE);
    EXPECT_EQ(window.Frame.LoopSuspended, c.pauses) << c.state << c.online;
    if (!c.pauses) continue;
    // Ten paused frames later, unpausing moves TimeLimitEnd back by 150 ms, so the time limit does
    // not run during the pause.
    for (int i = 0; i < 10; ++i) automation.FinishFrame(nullptr);
    commands.FormKeyDown(112, KMOD_NONE);
    EXPECT_FALSE(window.Frame.LoopSuspended);
    EXPECT_EQ(window.Frame.TimeLimitEnd, 100150);
  }
}

TEST_F(CommandsTest, WatchingStepsThroughThePlayingOthersAndWraps) {
  game::TJugador* b = game::TJugador::Create(window.Ships(), 2, false, "bea");
  game::TJugador* c = game::TJugador::Create(window.Ships(), 3, false, "cris");
  game::TJugador* d = game::TJugador::Create(window.Ships(), 4, false, "dani");
  b->PlayState = c->PlayState = game::kPlayStatePlaying;
  d->PlayState = game::kPlayStateInRoom;   // waiting: never watched
  // Players: ana, bea, cris, dani (all at score 0, by name).
  struct Case { game::TJugador* from; bool forward; game::TJugador* to; } cases[] = {
      {nullptr, true, b}, {b, true, c}, {c, true, b}, {nullptr, false, c}, {b, false, c}};
  for (const Case& k : cases)
    EXPECT_EQ(game::FindWatchTarget(window.Frame.Players, k.from, ship, k.forward), k.to);
  c->PlayState = game::kPlayStateInRoom;
  // With no other candidate the current target is kept, and an empty list gives null.
  EXPECT_EQ(game::FindWatchTarget(window.Frame.Players, b, ship, true), b) << "nobody else: no change";
  EXPECT_EQ(game::FindWatchTarget({}, nullptr, ship, true), nullptr);
  window.WatchedPlayer = nullptr;
  // 34 is page down: with nobody watched, it picks the first playing player after the ship.
  commands.FormKeyDown(34, KMOD_NONE);   // page down
  EXPECT_EQ(window.WatchedPlayer, b);
}

}  // namespace
}  // namespace player_test
