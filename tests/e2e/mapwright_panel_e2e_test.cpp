// Mapwright's controls panel and boss/base dialogs end to end, headless, driven only by scripted
// mouse and keys: on a copy of Orbita the author sets the stage's name, level and time, two
// background layers, stars and clouds, three musics, an enemy's fields (numbers out of range
// among them, group questions answered), a boss's cores and lasers and a base's parts in their
// dialogs, and adds a stage event of each of the twenty kinds; saves. The stage tool's dump shows
// every value as set or as clamped, the stage's Enemigos.ini has the dialogs' keys, and the game
// plays the stage. Screenshots of every tab and both dialogs are kept in the test's folder.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

// Builds a script: each step a few frames after the last.
class Script {
public:
  Script& Click(int x, int y, int wait = 3) { return Line("mouse click " + Pos(x, y), wait); }
  // Replaces a field's text: click, Ctrl+A, the text, Enter.
  Script& Type(int x, int y, const std::string& text) {
    Click(x, y, 2);
    Line("key DOWN Left Ctrl", 1);
    Line("key PRESS A", 1);
    Line("key UP Left Ctrl", 1);
    Line("text \"" + text + "\"", 1);
    return Key("Return");
  }
  Script& Key(const std::string& name, int wait = 3) { return Line("key PRESS " + name, wait); }
  // A screenshot, the pointer moved aside first so that no hint covers the fields.
  Script& Shot(const std::string& name) {
    Line("mouse move 1115 635", 2);
    shots.push_back(std::to_string(frame_) + ":" + name);
    frame_ += 1;
    return *this;
  }
  Script& Line(const std::string& event, int wait) {
    text += "at " + std::to_string(frame_) + " " + event + "\n";
    frame_ += wait;
    return *this;
  }
  int Frame() const { return frame_; }
  std::string text;
  std::vector<std::string> shots;

private:
  static std::string Pos(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
  int frame_ = 3;
};

// Window positions of the panel (1120 x 662: view 720 x 480, panel right, footer below, the
// status strip under it); the dialogs are centred above the status strip.
constexpr int kTabY[] = {96, 96, 96, 96, 122, 122, 122, 122};
constexpr int kTabX[] = {776, 872, 968, 1064, 776, 872, 968, 1064};
enum Tab { kStage, kInfo, kBackgrounds, kObjects, kEnemies, kLasers, kMusic, kEvents };

// The JSON object of the dump that contains `needle` (from its opening brace to its closing one).
std::string ObjectWith(const std::string& json, const std::string& needle, size_t from = 0) {
  const size_t at = json.find(needle, from);
  if (at == std::string::npos) return {};
  const size_t open = json.rfind('{', at);
  return json.substr(open, json.find('}', at) - open + 1);
}

}  // namespace

TEST(MapwrightPanel, EveryTabAndDialogReachesTheSavedStage) {
  e2e::TempFolder temp("mapwright_panel");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
  const std::string stageDir = dist + "/Mapas/Orbita";
  e2e::KeepOnlyStage(dist, "Orbita");   // the first of the editor's list
  ASSERT_TRUE(platform::CreateDirectories(stageDir + "/Enemigos"));
  SDL_Surface* core = SDL_CreateRGBSurfaceWithFormat(0, 90, 30, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(core, nullptr);
  SDL_FillRect(core, nullptr, SDL_MapRGB(core->format, 0, 0, 0));
  for (int f = 0; f < 4; ++f) {
    const SDL_Rect frame{f * 22 + 3, 4, 16, 22};
    SDL_FillRect(core, &frame, SDL_MapRGB(core->format, 200, 40 + f * 50, 40));
  }
  ASSERT_EQ(SDL_SaveBMP(core, (stageDir + "/Enemigos/nucleo.bmp").c_str()), 0);
  SDL_FreeSurface(core);

  Script s;
  s.Click(948, 38, 5);  // Load (Orbita, the first stage)
  // Stage and information.
  s.Click(kTabX[kStage], kTabY[kStage]).Shot("tab_stage.png");
  s.Click(kTabX[kInfo], kTabY[kInfo]);
  s.Type(900, 181, "Prueba final");            // Name (Enter stores it; the chooser stays)
  s.Click(860, 152).Click(760, 370);           // chooser: Nivel
  s.Click(760, 181).Click(760, 324);           // level list: 7
  s.Click(860, 152).Click(760, 427);           // chooser: Time
  s.Type(900, 181, "50");                      // below 100: 100
  s.Click(860, 152).Click(760, 199).Shot("tab_info.png");
  // Backgrounds: layer 4 gets a picture, a speed above 10 and an alpha of 0; layer 2 an alpha
  // above 255; stars and clouds off.
  s.Click(kTabX[kBackgrounds], kTabY[kBackgrounds]);
  s.Click(830, 403).Click(800, 281);
  s.Type(890, 432, "15");
  s.Type(990, 432, "0");
  s.Type(990, 264, "300");
  s.Click(740, 488).Click(840, 488).Shot("tab_backgrounds.png");
  // Music 3, 4, 5.
  s.Click(kTabX[kMusic], kTabY[kMusic]);
  s.Click(930, 211).Click(830, 259);
  s.Click(930, 241).Click(830, 308);
  s.Click(930, 271).Click(830, 319).Shot("tab_music.png");
  s.Click(kTabX[kLasers], kTabY[kLasers]).Shot("tab_lasers.png");
  s.Click(kTabX[kObjects], kTabY[kObjects]).Shot("tab_objects.png");
  // The first enemy (Enemy01A, group 1 of a kind with instances).
  s.Click(kTabX[kEnemies], kTabY[kEnemies]);
  s.Type(895, 357, "900");                      // "to": the group follows, no question
  s.Type(1040, 357, "250");                     // "each": 300
  s.Type(880, 409, "150").Key("Return");        // speed 100, for the whole group (yes)
  s.Type(985, 409, "-5").Key("Escape");         // shot chance 0, this enemy only (no)
  s.Type(865, 383, "260").Key("Return");        // Y, the group shifted alike (yes)
  s.Type(790, 435, "300").Shot("tab_enemies.png");  // group 249
  // The boss: core 4 on at x 90 with 4 frames across and a 90-pixel-wide picture (a warning, the
  // picture kept), laser 3 off (lasers 4...10 follow) and on again, laser 1 width.
  s.Click(883, 155).Click(937, 180, 5).Shot("dialog_boss_before.png");
  s.Click(35, 240);
  s.Type(145, 240, "90");
  s.Type(485, 240, "4");
  s.Click(340, 240).Click(300, 287, 5).Key("Return");
  s.Click(644, 158).Click(644, 158);
  s.Type(708, 412, "170").Shot("dialog_boss.png");
  s.Click(938, 565, 5);
  // The base: normal shots on, collision x1 10.
  s.Click(830, 155).Click(937, 180, 5);
  s.Click(354, 154);
  s.Type(394, 211, "10").Shot("dialog_base.png");
  s.Click(628, 518, 5);
  // A stage event of each kind at 3000 + kind.
  s.Click(kTabX[kEvents], kTabY[kEvents]);
  const int values[20] = {40, 16, 16, 16, 16, 16, 16, 16, 1, 5, 50, 0, 0, 0, 0, 0, -3, 16, 16, 16};
  for (int t = 0; t < 20; ++t) {
    s.Type(840, 155, std::to_string(3000 + t + 1));
    s.Click(850, 179).Click(790, 208 + 19 * t);
    if (t < 11 || t > 15) s.Type(1020, 180, std::to_string(values[t]));
    s.Click(765, 207);
  }
  s.Shot("tab_events.png");
  // Save (Ctrl+S and its notice).
  s.Line("key DOWN Left Ctrl", 1).Key("S", 1).Line("key UP Left Ctrl", 3).Key("Return", 5);
  const int frames = s.Frame();

  ASSERT_TRUE(platform::WriteFileBytes(temp / "panel.script", s.text));
  std::vector<std::string> args = {"--root", dist, "--fixed-step", "30", "--frames", std::to_string(frames),
                                   "--seed", "1", "--script", temp / "panel.script", "--trace", temp / "panel.trace"};
  for (const std::string& shot : s.shots) {
    args.push_back("--screenshot");
    args.push_back(shot.substr(0, shot.find(':') + 1) + (temp / shot.substr(shot.find(':') + 1)));
  }
  const e2e::RunResult run = e2e::RunProgram(dist + "/Mapwright", args, "", 300);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "panel.trace");
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"screenshot\"", "\"ok\":true"}).size(), s.shots.size());
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"boss_dialog\"", "\"section\":\"Boss_01A\"", "\"ok\":true"}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"base_dialog\"", "\"section\":\"Base_01A\"", "\"ok\":true"}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"event_added\""}).size(), 20u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"stage_saved\"", "\"ok\":true"}).size(), 1u);
  if (getenv("KEEP_SHOTS")) std::system(("cp " + temp / "*.png " + getenv("KEEP_SHOTS")).c_str());

  // The dump of what the game reads.
  const e2e::RunResult dump = e2e::RunProgram(dist + "/skarnid-stage", {"dump", stageDir});
  ASSERT_EQ(dump.exitCode, 0) << dump.output;
  const std::string& j = dump.output;
  for (const char* expected :
       {"\"Nombre\":\"Prueba final\"", "\"Nivel\":7,", "\"Tiempo\":100,", "\"Estrellas\":false,\"Nuves\":false",
        "\"Musica\":[\"orbita.mp3\",\"jefe.mp3\",\"jefe.mp3\",\"orbita.mp3\",\"jefe.mp3\"]",
        "{\"Grafico\":\"fondo_planeta.bmp\",\"FramesH\":1,\"FramesV\":1,\"AnimSpeed\":200,\"Trasparente\":false,"
        "\"Speed\":10,\"Alpha\":1,\"TipoDraw\":0}",
        "\"Grafico\":\"fondo_aurora.bmp\",\"FramesH\":1,\"FramesV\":1,\"AnimSpeed\":200,\"Trasparente\":false,"
        "\"Speed\":3,\"Alpha\":255,"})
    EXPECT_NE(j.find(expected), std::string::npos) << expected;
  // The enemy: group 249, shot chance 0, speed 100, spawning from 500 to 900 every 300 ms at y 260.
  const std::string enemy = ObjectWith(j, "\"Grupo\":249");
  for (const char* expected : {"\"PosInicial\":500,", "\"Y\":260,", "\"Velocidad\":100,", "\"ProbDisparo\":0,",
                               "\"PosFinal\":900,", "\"Intervalo\":300,"})
    EXPECT_NE(enemy.find(expected), std::string::npos) << expected << " in " << enemy;
  // Its former group mates took the speed, the range and the shift, not the shot chance.
  const std::string mate = ObjectWith(j, "\"Grupo\":1,");
  for (const char* expected : {"\"Velocidad\":100,", "\"PosFinal\":900,", "\"Y\":260,"})
    EXPECT_NE(mate.find(expected), std::string::npos) << expected << " in " << mate;
  EXPECT_EQ(mate.find("\"ProbDisparo\":0,"), std::string::npos) << mate;
  // One stage event of each kind, values clamped by kind.
  const int stored[20] = {32, 16, 16, 16, 16, 16, 16, 16, 1, 5, 10, 0, 0, 0, 0, 0, 1, 16, 16, 16};
  for (int t = 0; t < 20; ++t) {
    SCOPED_TRACE(t + 1);
    const std::string e = ObjectWith(j, "\"PosInicial\":" + std::to_string(3000 + t + 1) + ",");
    EXPECT_NE(e.find("\"Tipo\":" + std::to_string(t + 1) + ","), std::string::npos) << e;
    if (t < 11 || t > 15) EXPECT_NE(e.find("\"Valor\":" + std::to_string(stored[t]) + ","), std::string::npos) << e;
  }
  // The dialogs' keys in the stage's Enemigos.ini.
  const auto enemigos = e2e::ReadLines(stageDir + "/Enemigos.ini");
  const auto section = [&](const std::string& name) {
    std::vector<std::string> lines;
    bool in = false;
    for (std::string line : enemigos) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') in = line.rfind("[" + name + "]", 0) == 0;
      else if (in) lines.push_back(line);
    }
    return lines;
  };
  const auto boss = section("Boss_01A"), base = section("Base_01A");
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"message_box\"",
                                    "\"text\":\"Image width not divisible by 4 frames horizontal.\""})
                .size(),
            1u);
  for (const char* key : {"Core4=1", "XCore4=90", "GfxCore4=nucleo.bmp", "FramesH4=4", "Laser03=1", "Laser04=0",
                          "Laser10=0", "Laser1Width=170"})
    EXPECT_EQ(std::count(boss.begin(), boss.end(), key), 1) << key;
  for (const char* key : {"NormalShoot=1", "ColisionX1=10", "ColisionX2=60", "Bas2Enabled=0"})
    EXPECT_EQ(std::count(base.begin(), base.end(), key), 1) << key;

  // The game loads the stage.
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=0\r\n[Perfil]\r\nNombre=pilot\r\n"));
  const e2e::RunResult play = e2e::RunProgram(
      dist + "/SkarnidOnline", {"--root", dist, "--view-stage", "Orbita", "--fixed-step", "20", "--seed", "5",
                                "--frames", "12", "--trace", temp / "play.trace"},
      "", 120);
  EXPECT_EQ(play.exitCode, 0) << play.output;
  EXPECT_EQ(e2e::FindLines(e2e::ReadLines(temp / "play.trace"),
                           {"\"event\":\"stage_start\"", "\"stage\":\"Orbita\"", "\"ok\":true",
                            "\"stage_events\":30", "\"enemy_events\":39"})
                .size(),
            1u)
      << play.output;
}
