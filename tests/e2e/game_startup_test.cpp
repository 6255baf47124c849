// The game program from start to exit, headless, in temporary program folders.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/md5.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

const std::string kGame = SKARNID_DIST_DIR "/SkarnidOnline";

// A program folder holding only Graficos\Logo.bmp.
void MakeBareFolder(const std::string& root) {
  ASSERT_TRUE(platform::CreateDirectories(root + "/Graficos"));
  SDL_Surface* logo = SDL_CreateRGBSurfaceWithFormat(0, 96, 48, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(logo, nullptr);
  SDL_FillRect(logo, nullptr, SDL_MapRGB(logo->format, 255, 0, 255));
  SDL_Rect body{8, 8, 80, 32};
  SDL_FillRect(logo, &body, SDL_MapRGB(logo->format, 0, 90, 200));
  EXPECT_EQ(SDL_SaveBMP(logo, (root + "/Graficos/Logo.bmp").c_str()), 0);
  SDL_FreeSurface(logo);
}

struct GameRun {
  e2e::RunResult result;
  std::vector<std::string> trace;
  bool Traced(std::initializer_list<std::string_view> fragments) const {
    return !e2e::FindLines(trace, fragments).empty();
  }
};

// Runs the game with a trace file `traceName` in `folder` and the given arguments.
GameRun RunGame(const std::string& program, const e2e::TempFolder& folder, const std::string& traceName,
                std::vector<std::string> args) {
  args.push_back("--trace");
  args.push_back(folder / traceName);
  GameRun run;
  run.result = e2e::RunProgram(program, args);
  run.trace = e2e::ReadLines(folder / traceName);
  return run;
}

TEST(GameStartup, FirstStartCreatesTheFoldersAndTheSecondDoesNotRepeatItsActions) {
  e2e::TempFolder temp("game_first_start");
  const std::string root = temp / "program";
  MakeBareFolder(root);
  // The first start asks for the player's name: the script answers it.
  ASSERT_TRUE(platform::WriteFileBytes(temp / "name.script", "at 2 text \"Pilot\"\nat 3 key PRESS Return\n"));
  const std::vector<std::string> common = {"--root", root, "--fixed-step", "15", "--script", temp / "name.script",
                                           "--frames"};

  auto args = [&](const char* frames) {
    std::vector<std::string> a = common;
    a.push_back(frames);
    return a;
  };
  GameRun first = RunGame(kGame, temp, "first.trace", args("8"));
  ASSERT_EQ(first.result.exitCode, 0) << first.result.output;
  for (const char* folder : {"Enemigos", "Fonts", "Graficos", "Lenguajes", "Mapas", "Musica", "Paises",
                             "SnapShots", "Sonidos", "Skins"})
    EXPECT_TRUE(platform::DirectoryExists(root + "/" + folder)) << folder;
  EXPECT_TRUE(first.Traced({"\"event\":\"first_start\"", "\"port\":6500"})) << "the port probe runs";
  EXPECT_TRUE(first.Traced({"\"event\":\"state\"", "\"from\":-1"}));
  EXPECT_TRUE(first.Traced({"\"event\":\"closed\""}));
  platform::IniFile settings(root + "/Skarnid Online.ini");
  EXPECT_EQ(settings.ReadString("Version", "Version", ""), "0.44");
  EXPECT_EQ(settings.ReadString("Version", "SubVersion", ""), "B");
  // Missing sounds and music are reported, one message each, and the start goes on; a music file
  // that failed switches music off for good.
  EXPECT_EQ(e2e::FindLines(first.trace, {"\"event\":\"message_box\"", ".wav"}).size(), 27u);
  EXPECT_EQ(settings.ReadString("Volumen", "MusicaOn", ""), "0");

  GameRun second = RunGame(kGame, temp, "second.trace", args("5"));
  ASSERT_EQ(second.result.exitCode, 0) << second.result.output;
  EXPECT_TRUE(second.Traced({"\"event\":\"startup\"", "\"first_start\":false"}));
  EXPECT_FALSE(second.Traced({"\"event\":\"first_start\""}));

  // A file written by another version runs the first-start actions once more.
  settings.WriteString("Version", "Version", "0.43");
  ASSERT_TRUE(settings.Save());
  GameRun older = RunGame(kGame, temp, "older.trace", args("5"));
  EXPECT_TRUE(older.Traced({"\"event\":\"first_start\""}));
}

TEST(GameStartup, AMissingOrBrokenSplashPictureStopsTheProgramWithTheMessage) {
  struct Case { const char* name; const char* logoKey; const char* fileBytes; } cases[] = {
      {"missing", "Portada.bmp", nullptr},
      {"broken", "Roto.bmp", "BM this is not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempFolder temp(std::string("game_splash_") + c.name);
    const std::string root = temp / "program";
    MakeBareFolder(root);
    if (c.fileBytes) {
      ASSERT_TRUE(platform::WriteFileBytes(root + "/Graficos/" + c.logoKey, c.fileBytes));
    }
    const std::string settingsText = std::string("[Graficos]\r\nLogo=") + c.logoKey + "\r\n";
    ASSERT_TRUE(platform::WriteFileBytes(root + "/Skarnid Online.ini", settingsText));
    GameRun run = RunGame(kGame, temp, "run.trace", {"--root", root, "--frames", "5"});
    EXPECT_NE(run.result.exitCode, 0);
    EXPECT_NE(run.result.output.find(std::string("File not found ..\\Graficos\\") + c.logoKey), std::string::npos)
        << run.result.output;
    EXPECT_FALSE(run.Traced({"\"event\":\"state\""}));  // no game window, no frame
    std::string after;
    ASSERT_TRUE(platform::ReadFileBytes(root + "/Skarnid Online.ini", after));
    EXPECT_EQ(after, settingsText);  // stopped before anything was saved
  }
}

TEST(GameStartup, UnknownOrIncompleteOptionsAreRefusedBeforeAnythingStarts) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"--frames"}, {"--play-stage"}, {"--fixed-step", "x"}}) {
    const e2e::RunResult run = e2e::RunProgram(kGame, args);
    EXPECT_EQ(run.exitCode, 2) << args[0] << ": " << run.output;
    EXPECT_NE(run.output.find("usage: SkarnidOnline"), std::string::npos) << run.output;
  }
}

TEST(GameStartup, ClosingAsksAndOnlyTheFirstButtonCloses) {
  // The window is closed at frame 4; the question is answered at frame 8 with Enter (the first
  // button) or Escape (the last one). A run that goes on ends at its frame limit without asking.
  struct Case { const char* name; const char* answer; int button; bool closedByAnswer; } cases[] = {
      {"yes", "Return", 1, true},
      {"no", "Escape", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::TempFolder temp(std::string("game_close_") + c.name);
    const std::string root = temp / "program";
    MakeBareFolder(root);
    ASSERT_TRUE(platform::WriteFileBytes(temp / "close.script", std::string("at 4 quit\nat 8 key PRESS ") + c.answer + "\n"));
    ASSERT_TRUE(platform::WriteFileBytes(root + "/Skarnid Online.ini",
                                         "[Volumen]\r\nSonido=150\r\n[Perfil]\r\nNombre=pilot\r\nContrasenya=kept\r\n[Extra]\r\nKeep=1\r\n"));
    GameRun run = RunGame(kGame, temp, "run.trace",
                          {"--root", root, "--script", temp / "close.script", "--frames", "40", "--fixed-step", "15"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    const auto asked = e2e::FindLines(run.trace, {"\"event\":\"message_box\"", "salir"});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("\"button\":" + std::to_string(c.button)), std::string::npos) << asked[0];
    const auto closed = e2e::FindLines(run.trace, {"\"event\":\"closed\""});
    ASSERT_EQ(closed.size(), 1u);
    // Frames count from 1; the frame after the last one run stamps the close.
    EXPECT_EQ(closed[0].find("\"frame\":41,") == std::string::npos, c.closedByAnswer) << closed[0];

    platform::IniFile settings(root + "/Skarnid Online.ini");
    EXPECT_EQ(settings.ReadString("Volumen", "Sonido", ""), "100");
    // The password an older file held in clear is kept, as its digest.
    EXPECT_EQ(settings.ReadString("Perfil", "Contrasenya", ""), platform::Md5Hex("kept"));
    EXPECT_EQ(settings.ReadString("Extra", "Keep", ""), "1");
  }
}

TEST(GameStartup, AScriptedRunInTheProgramFolderShowsTheAnimatedMenu) {
  e2e::TempFolder temp("game_scene");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  // Windowed, so the window shows the 720 x 480 frame one to one.
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini", "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "keys.script", "at 3 key PRESS Space\nat 10 key DOWN Up\nat 20 key UP Up\n"));
  // No --root: the program folder is the folder of the program file.
  GameRun run = RunGame(dist + "/SkarnidOnline", temp, "run.trace",
                        {"--script", temp / "keys.script", "--frames", "60", "--fixed-step", "15",
                         "--screenshot", "20:" + temp / "early.png", "--screenshot", "60:" + temp / "late.png"});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  EXPECT_EQ(e2e::FindLines(run.trace, {"\"event\":\"screenshot\"", "\"ok\":true"}).size(), 2u);
  EXPECT_FALSE(run.Traced({"\"event\":\"message_box\""})) << "the program folder has every sound and track";

  e2e::Picture early, late;
  ASSERT_TRUE(early.Load(temp / "early.png"));
  ASSERT_TRUE(late.Load(temp / "late.png"));
  ASSERT_EQ(early.Height(), 480);
  ASSERT_EQ(early.Width(), 720);  // the dummy display offers wide screen
  const int w = early.Width(), h = early.Height();
  // The skin's menu: many colours, a fair number of lit pixels.
  std::set<uint32_t> colours;
  early.Count(0, 0, w, h, [&](uint32_t rgb) { return colours.insert(rgb).second; });
  EXPECT_GT(colours.size(), 20u);
  const int lit = early.Count(0, 0, w, h, [](uint32_t rgb) { return rgb != 0; });
  EXPECT_GT(lit, 500);
  // The menu's timeline moves: many pixels differ between the two pictures.
  int changed = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) changed += early.Pixel(x, y) != late.Pixel(x, y);
  EXPECT_GT(changed, 200);
}

}  // namespace
