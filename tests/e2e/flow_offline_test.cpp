// The offline game from a first start to the results and back to the menu, headless: the profile
// question, the menu, the room, choosing the sample stage, playing until the time runs out, the
// results in the room, and leaving to the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

bool Reddish(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 180 && (rgb >> 8 & 0xFF) < 80 && (rgb & 0xFF) < 80; }
bool Lit(uint32_t rgb) { return (rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF) > 120; }

int Colours(const e2e::Picture& p, int x0, int y0, int x1, int y1) {
  std::set<uint32_t> colours;
  p.Count(x0, y0, x1, y1, [&](uint32_t rgb) { return colours.insert(rgb).second; });
  return static_cast<int>(colours.size());
}

TEST(FlowOffline, FromTheFirstStartThroughAStageToTheResultsAndBackToTheMenu) {
  e2e::TempFolder temp("flow_offline");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  // Windowed and without a profile: the first start opens the options window (centred in 720).
  // Without a web service here, no record is uploaded (SubirOffline off).
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nSubirOffline=0\r\n"));
  // Frames of 100 ms: the menu shows its items from 5 s; the stage's limit is 300 s.
  ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script",
                                       "at 5 text \"Pilot\"\n"
                                       "at 8 mouse click 150 418\n"  // the options are saved
                                       "at 80 key PRESS Space\n"      // menu: play offline
                                       "at 100 key PRESS Space\n"     // room: choose the highlighted stage
                                       "at 120 key PRESS Space\n"     // play
                                       "at 3330 key PRESS Right\n"    // to the leave button
                                       "at 3335 key PRESS Space\n"
                                       "at 3342 key PRESS Return\n"));  // yes, leave
  auto shot = [&](int frame, const char* name) { return std::to_string(frame) + ":" + temp / name; };
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline",
      {"--root", dist, "--fixed-step", "100", "--frames", "3360", "--script", temp / "play.script", "--trace",
       temp / "run.trace", "--screenshot", shot(70, "menu.png"), "--screenshot", shot(110, "room.png"),
       "--screenshot", shot(200, "stage.png"), "--screenshot", shot(3320, "results.png"), "--screenshot",
       shot(3358, "back.png")},
      "", 300);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "run.trace");
  auto traced = [&](std::initializer_list<std::string_view> f) { return !e2e::FindLines(trace, f).empty(); };

  EXPECT_TRUE(traced({"\"event\":\"options\"", "\"result\":\"ok\""}));
  EXPECT_EQ(platform::IniFile(dist + "/Skarnid Online.ini").ReadString("Perfil", "Nombre", ""), "pilot");
  EXPECT_TRUE(traced({"\"step\":\"menu_item\"", "\"detail\":\"0\""}));
  EXPECT_TRUE(traced({"\"step\":\"stage_chosen\"", "\"detail\":\"Orbita\""}));
  EXPECT_TRUE(traced({"\"step\":\"start\"", "\"detail\":\"300\""}));
  for (auto [from, to] : {std::pair{2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 3}, {4, 1}, {1, 2}})
    EXPECT_TRUE(traced({"\"event\":\"state\"", "\"from\":" + std::to_string(from) + ",", "\"to\":" + std::to_string(to)}))
        << from << " -> " << to;
  // The ship is lost, on the terrain or when the time runs out, and the game is over.
  EXPECT_TRUE(traced({"\"event\":\"ship_destroyed\"", "\"lives\":0"}));
  EXPECT_TRUE(traced({"\"event\":\"ship_game_over_done\""}));
  // Alone and game over: the game over row, title m92.
  EXPECT_TRUE(traced({"\"event\":\"results\"", "\"status\":1", "\"first\":\"pilot\"", "\"code\":1"}));
  EXPECT_TRUE(traced({"\"event\":\"message_box\"", "\"button\":1", "abandonar"}));
  EXPECT_TRUE(traced({"\"step\":\"leave_room\""}));
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"screenshot\"", "\"ok\":true"}).size(), 5u);

  e2e::Picture menu, room, stage, results, back;
  ASSERT_TRUE(menu.Load(temp / "menu.png"));
  ASSERT_TRUE(room.Load(temp / "room.png"));
  ASSERT_TRUE(stage.Load(temp / "stage.png"));
  ASSERT_TRUE(results.Load(temp / "results.png"));
  ASSERT_TRUE(back.Load(temp / "back.png"));
  ASSERT_EQ(menu.Width(), 720);
  // Menu: the backdrop and title, and the six items written in the panel at the centre.
  EXPECT_GT(Colours(menu, 0, 0, 720, 480), 500);
  EXPECT_GT(menu.Count(260, 210, 460, 390, [](uint32_t rgb) { return rgb >> 16 > 0xD0 && (rgb & 0xFF) > 0xC0; }), 400);
  // Room: the cockpit, the stage preview (not the "no stage" picture) and the LCD with the name.
  EXPECT_GT(Colours(room, 0, 0, 720, 480), 300);
  EXPECT_GT(Colours(room, 301, 293, 421, 389), 100);
  EXPECT_GT(room.Count(302, 390, 420, 405, [](uint32_t rgb) { return !Lit(rgb); }), 30);
  // The stage: the ship flies on a dark screen.
  EXPECT_GT(stage.Count(0, 0, 720, 480, Lit), 50);
  // Results: the red title of a failed mission at the top of the panel.
  EXPECT_GT(results.Count(200, 10, 520, 40, Reddish), 100);
  // Back in the menu: its picture again, not the room's.
  int changed = 0;
  for (int y = 0; y < 480; y += 2)
    for (int x = 0; x < 720; x += 2) changed += back.Pixel(x, y) != room.Pixel(x, y);
  EXPECT_GT(changed, 50000);
}

}  // namespace

namespace {

// A scripted run that pauses keeps taking its events and counting its frames: a second F1
// resumes, and --frames ends a run that is still paused. Giving up after the stage changed its
// music brings the room the stage's current music, not its first.
TEST(FlowOffline, PauseResumeGiveUpToTheStagesMusicAndEndWhilePaused) {
  e2e::TempFolder temp("flow_pause");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\nSubirOffline=0\r\n"));
  // The stage changes to its second music (event type 13) as soon as it scrolls; its digest is
  // stored again so it is not refused.
  const std::string stage = dist + "/Mapas/Orbita";
  std::string events;
  ASSERT_TRUE(platform::ReadFileBytes(stage + "/eventos.pme", events));
  ASSERT_TRUE(platform::WriteFileBytes(stage + "/eventos.pme", events + "1,13,0,0,0,0,0,0,0,0,0,1,0,0,0,,,0,0,0,0,\r\n"));
  ASSERT_EQ(e2e::RunProgram(dist + "/skarnid-stage", {"fix-crc", stage}).exitCode, 0);
  ASSERT_TRUE(platform::WriteFileBytes(temp / "pause.script",
                                       "at 70 key PRESS Space\n"     // menu: play offline
                                       "at 90 key PRESS Space\n"     // room: choose the stage
                                       "at 110 key PRESS Space\n"    // play
                                       "at 150 key PRESS F1\n"       // pause
                                       "at 160 key PRESS F1\n"       // resume
                                       "at 170 key PRESS Escape\n"   // give up: back in the room
                                       "at 180 key PRESS Space\n"    // the results are read first: nothing
                                       "at 195 key PRESS Space\n"    // play again
                                       "at 225 key PRESS F1\n"));    // pause until the end
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline",
      {"--root", dist, "--fixed-step", "100", "--frames", "240", "--script", temp / "pause.script", "--trace",
       temp / "run.trace"},
      "", 90);
  ASSERT_FALSE(run.timedOut) << "the paused run hung";
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "run.trace");
  const auto pauses = e2e::FindLines(trace, {"\"event\":\"pause\""});
  ASSERT_EQ(pauses.size(), 3u);
  EXPECT_NE(pauses[0].find("\"paused\":true"), std::string::npos);
  EXPECT_NE(pauses[1].find("\"paused\":false"), std::string::npos);
  EXPECT_NE(pauses[2].find("\"paused\":true"), std::string::npos);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"give_up\""}).size(), 1u);
  const auto music = e2e::FindLines(trace, {"\"step\":\"room_music\""});
  ASSERT_EQ(music.size(), 2u) << "entering the room from the menu, and after giving up";
  EXPECT_NE(music[0].find("\"detail\":\"Chat\""), std::string::npos) << music[0];
  EXPECT_NE(music[1].find("\"detail\":\"Mapa2\""), std::string::npos) << music[1];
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"closed\""}).size(), 1u);
}

// Test play paused with F1 at frame 300: the frame after it already shows "PAUSA" in the big
// yellow letters on a dark band across the middle (the frame that paused draws it last), and a
// run without the pause has no such label there. Escape in the pause gives up the stage.
TEST(FlowOffline, ThePauseLabelShowsOnTheFrameAfterThePauseKeyAndEscapeGivesUp) {
  e2e::TempFolder temp("flow_pause_label");
  const std::string dist = temp / "dist";
  ASSERT_TRUE(e2e::LinkProgramFolder(dist, "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=0\r\n[Perfil]\r\nNombre=pilot\r\n"));
  auto play = [&](const std::string& tag, const std::string& script) {
    EXPECT_TRUE(platform::WriteFileBytes(temp / (tag + ".script"), script));
    const e2e::RunResult run = e2e::RunProgram(
        dist + "/SkarnidOnline",
        {"--root", dist, "--play-stage", "Orbita", "--fixed-step", "15", "--seed", "5", "--frames", "340", "--script",
         temp / (tag + ".script"), "--screenshot", "305:" + temp / (tag + ".png"), "--trace", temp / (tag + ".trace")},
        "", 120);
    EXPECT_FALSE(run.timedOut);
    return run;
  };
  const e2e::RunResult paused = play("paused", "at 300 key PRESS F1\nat 320 key PRESS Escape\n");
  play("flying", "");
  e2e::Picture withPause, without;
  ASSERT_TRUE(withPause.Load(temp / "paused.png"));
  ASSERT_TRUE(without.Load(temp / "flying.png"));
  const auto yellow = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 140 && (rgb & 0xFF) < 120; };
  // "PAUSA" (the Spanish game): five 16-pixel letters centred on x 320, from y 232.
  EXPECT_GT(withPause.Count(280, 232, 360, 248, yellow), 150) << "the label is on the frame after F1";
  EXPECT_LT(without.Count(280, 232, 360, 248, yellow), 20);
  const auto dark = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) < 60 && (rgb >> 8 & 0xFF) < 60 && (rgb & 0xFF) < 60; };
  EXPECT_GT(withPause.Count(0, 218, 640, 230, dark), 640 * 12 * 9 / 10) << "the dark band";

  const auto trace = e2e::ReadLines(temp / "paused.trace");
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"pause\"", "\"paused\":false"}).size(), 1u) << "Escape ends the pause";
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"give_up\""}).size(), 1u);
  EXPECT_EQ(paused.exitCode, 1) << "test play given up";
  EXPECT_FALSE(e2e::FindLines(trace, {"\"event\":\"test_play_end\"", "\"cleared\":false"}).empty());
}

// The menu's records item with no web service answering: a message says so (the first line of
// m38), and no web window opens on an empty black page.
TEST(FlowOffline, TheRecordsItemWithoutAServiceTellsSoInsteadOfAnEmptyWebWindow) {
  e2e::TempFolder temp("flow_records_offline");
  const std::string dist = temp / "dist";
  ASSERT_TRUE(e2e::LinkProgramFolder(dist, "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\n"
                                           "[Conexiones]\r\nURL=http://127.0.0.1:1/skarnid/online/\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "records.script",
                                       "at 60 key PRESS Down\nat 62 key PRESS Down\nat 64 key PRESS Down\n"
                                       "at 66 key PRESS Space\n"     // records
                                       "at 72 key PRESS Return\n"));  // the message is read
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline", {"--root", dist, "--fixed-step", "100", "--frames", "80", "--script",
                                temp / "records.script", "--trace", temp / "run.trace"},
      "", 90);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "run.trace");
  ASSERT_EQ(e2e::FindLines(trace, {"\"step\":\"menu_item\"", "\"detail\":\"3\""}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"step\":\"web_unreachable\""}).size(), 1u);
  const auto told = e2e::FindLines(trace, {"\"event\":\"message_box\"", "el servidor de las partidas no responde"});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].find("visible en internet"), std::string::npos) << "only the first line";
  EXPECT_TRUE(e2e::FindLines(trace, {"\"event\":\"web_page\""}).empty());
  EXPECT_TRUE(e2e::FindLines(trace, {"\"event\":\"web_window\""}).empty());
}

// The HUD names the stage as the room does, in the player's language ("Skarnid Orbit" in English,
// "Orbita de Skarnid" in Spanish), and a name in letters the small bitmap font lacks (Greek) is
// still written, in a TrueType font.
TEST(FlowOffline, TheHudNamesTheStageInThePlayersLanguageInAnyAlphabet) {
  e2e::TempFolder temp("flow_hud_name");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  const std::string info = dist + "/Mapas/Orbita/Info.ini";
  std::string shipped;
  ASSERT_TRUE(platform::ReadFileBytes(info, shipped));
  // `englishName` replaces the stage's English name; the shot is <tag>.png at frame 60.
  auto play = [&](const std::string& tag, const std::string& language, const std::string& englishName) {
    std::string text = shipped;
    const size_t at = text.find("Nombre_English=");
    text.replace(at, text.find('\r', at) - at, "Nombre_English=" + englishName);
    EXPECT_TRUE(platform::WriteFileBytes(info, text));
    EXPECT_EQ(e2e::RunProgram(dist + "/skarnid-stage", {"fix-crc", dist + "/Mapas/Orbita"}).exitCode, 0);
    EXPECT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                         "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=0\r\n[Perfil]\r\nNombre=pilot\r\n"
                                         "[Configuracion]\r\nIdioma=" + language + "\r\n"));
    const e2e::RunResult run = e2e::RunProgram(
        dist + "/SkarnidOnline", {"--root", dist, "--play-stage", "Orbita", "--fixed-step", "15", "--frames", "62",
                                  "--screenshot", "60:" + temp / (tag + ".png")},
        "", 90);
    EXPECT_EQ(run.exitCode, 1) << run.output;   // cut by --frames
    e2e::Picture shot;
    EXPECT_TRUE(shot.Load(temp / (tag + ".png")));
    return shot;
  };
  const e2e::Picture english = play("english", "english", "Skarnid Orbit");
  const e2e::Picture spanish = play("spanish", "Espa\xF1ol", "Skarnid Orbit");
  const e2e::Picture greek = play("greek", "english", "\xCE\xA4\xCF\x81\xCE\xBF\xCF\x87\xCE\xB9\xCE\xAC");   // Τροχιά
  const e2e::Picture dot = play("dot", "english", ".");
  // The name's line: centred on x 205, from y 24 to 36.
  const auto ink = [](const e2e::Picture& p) {
    return p.Count(130, 24, 280, 37, [](uint32_t rgb) { return (rgb & 0xFF) > 160 && (rgb >> 8 & 0xFF) > 120; });
  };
  int differing = 0;
  for (int y = 24; y < 37; ++y)
    for (int x = 130; x < 280; ++x) differing += english.Pixel(x, y) != spanish.Pixel(x, y);
  EXPECT_GT(differing, 40) << "the English and the Spanish names";
  EXPECT_GT(ink(english), ink(dot) + 40);
  EXPECT_GT(ink(greek), ink(dot) + 25) << "the Greek name is written";
}

// A newcomer in the room: the help line is wrapped onto the chat panel's lines, and a name
// longer than its box stops at the box's edge.
TEST(FlowOffline, TheRoomWrapsTheHelpLineAndClipsLongNames) {
  e2e::TempFolder temp("flow_room_newcomer");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=wwwwwwwww\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "room.script", "at 70 key PRESS Space\n"));   // menu: play offline
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline", {"--root", dist, "--fixed-step", "100", "--frames", "112", "--script",
                                temp / "room.script", "--screenshot", "111:" + temp / "room.png"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  e2e::Picture room;
  ASSERT_TRUE(room.Load(temp / "room.png"));
  ASSERT_EQ(room.Width(), 720);
  auto white = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) > 200; };
  // The default skin writes the names in orange.
  auto nameRed = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 90 && (rgb & 0xFF) < 90; };
  // The chat panel (at 82 + 40, 1): the help line's text starts 78 pixels in, on lines 1 and 2.
  EXPECT_GT(room.Count(200, 17, 600, 30, white), 40) << "the first line of the help";
  EXPECT_GT(room.Count(200, 34, 600, 47, white), 40) << "the help goes on on the second line";
  EXPECT_EQ(room.Count(600, 17, 720, 47, white), 0) << "and never runs over the panel's edge";
  // The first player's name box: 65 pixels from x 126 + 40 at y 384.
  EXPECT_GT(room.Count(166, 384, 231, 396, nameRed), 20) << "the name is drawn";
  EXPECT_EQ(room.Count(232, 384, 262, 396, nameRed), 0) << "and stops at its box";
}

// The room's LCD in English, with a skin whose notes box reaches under the level number: the
// notes scroll and stop short of the number (its box stays the same frame after frame while the
// notes move), and the stage's name is its English one, not the Spanish.
TEST(FlowOffline, TheRoomsLcdSpeaksThePlayersLanguageAndKeepsTheLevelClear) {
  e2e::TempFolder temp("flow_room_lcd");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  e2e::KeepOnlyStage(dist, "Orbita");
  platform::IniFile skin(dist + "/Skins/Default.ini");
  skin.WriteInteger("chat", "lcd_description_width", 150);   // from x 264 to 414, under the level at 357
  ASSERT_TRUE(skin.Save());
  ASSERT_TRUE(platform::WriteFileBytes(temp / "room.script", "at 70 key PRESS Space\n"));   // menu: play offline
  // `language` as the settings file holds it (Windows-1252); the shots are <tag><frame>.png.
  auto run = [&](const std::string& language, const std::string& tag, std::vector<int> frames) {
    EXPECT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                         "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\n"
                                         "[Configuracion]\r\nIdioma=" + language + "\r\n"));
    std::vector<std::string> args = {"--root", dist, "--fixed-step", "100", "--frames", "112", "--script",
                                     temp / "room.script"};
    for (int frame : frames)
      args.insert(args.end(), {"--screenshot", std::to_string(frame) + ":" + temp / (tag + std::to_string(frame) + ".png")});
    const e2e::RunResult result = e2e::RunProgram(dist + "/SkarnidOnline", args);
    EXPECT_EQ(result.exitCode, 0) << result.output;
  };
  run("english", "en", {80, 95, 111});
  run("Espa\xF1ol", "es", {111});
  e2e::Picture early, middle, late, spanish;
  ASSERT_TRUE(early.Load(temp / "en80.png"));
  ASSERT_TRUE(middle.Load(temp / "en95.png"));
  ASSERT_TRUE(late.Load(temp / "en111.png"));
  ASSERT_TRUE(spanish.Load(temp / "es111.png"));
  auto same = [](const e2e::Picture& a, const e2e::Picture& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  auto lcdInk = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) < 90 && (rgb >> 8 & 0xFF) < 90 && (rgb & 0xFF) < 60; };
  // On the 720-wide screen: the level box at (357 + 40, 407), 25 wide, its digit from x 406; the
  // notes from x 304.
  EXPECT_GT(late.Count(397, 407, 422, 421, lcdInk), 5) << "the level number is drawn";
  EXPECT_TRUE(same(early, middle, 401, 405, 422, 422) && same(middle, late, 401, 405, 422, 422))
      << "the notes never run under the level number";
  EXPECT_FALSE(same(early, late, 304, 407, 394, 421)) << "while they scroll left of it";
  // The name line (262 + 40, 392, 118 wide): "Skarnid Orbit" in English, "Orbita de Skarnid" in Spanish.
  EXPECT_FALSE(same(late, spanish, 302, 392, 420, 406)) << "the name follows the language";
  EXPECT_TRUE(same(late, spanish, 401, 405, 422, 422)) << "the level does not";
}

}  // namespace
