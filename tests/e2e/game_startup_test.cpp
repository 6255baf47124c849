// The game program from start to exit, headless, in temporary program folders.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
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
  e2e::CopyGameSounds(root);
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

namespace {

// SIGTERM (a desktop logging out) ends the game at once with its settings saved, without the
// closing question; with no display at all the program says so and fails.
TEST(GameStartup, SigtermEndsWithTheSettingsSavedAndNoDisplayFails) {
  e2e::TempFolder temp("game_sigterm");
  const std::string root = temp / "program";
  MakeBareFolder(root);
  ASSERT_TRUE(platform::WriteFileBytes(root + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\n"));
  e2e::RunningProgram game(kGame, {"--root", root, "--trace", temp / "run.trace"});
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  game.Terminate();
  const e2e::RunResult run = game.Wait(60);
  ASSERT_FALSE(run.timedOut) << "SIGTERM did not end the game";
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "run.trace");
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"message_box\""}).size(), 0u) << "no closing question";
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"settings_saved\"", "\"ok\":true"}).size(), 1u);
  EXPECT_EQ(platform::IniFile(root + "/Skarnid Online.ini").ReadString("Version", "SubVersion", ""), "B");

  const e2e::RunResult headless = e2e::RunProgram(kGame, {"--root", root, "--frames", "20"}, "", 60,
                                                  {"SDL_VIDEODRIVER=x11", "DISPLAY=", "WAYLAND_DISPLAY="});
  EXPECT_NE(headless.exitCode, 0);
  EXPECT_NE(headless.output.find("cannot open the game window"), std::string::npos) << headless.output;
}

}  // namespace

namespace {

// Missing sounds and music are told to the player once the window is shown, in one message, and
// the start goes on.
TEST(GameStartup, MissingSoundsAndMusicAreListedInOneMessage) {
  e2e::TempFolder temp("game_missing_sounds");
  const std::string root = temp / "program";
  MakeBareFolder(root);
  for (const char* file : {"/Sonidos/Muerte.wav", "/Sonidos/Pause.wav", "/Musica/gameover.mp3"})
    std::remove((root + file).c_str());
  ASSERT_TRUE(platform::WriteFileBytes(root + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "ok.script", "at 4 key PRESS Return\n"));
  GameRun run = RunGame(kGame, temp, "run.trace",
                        {"--root", root, "--fixed-step", "15", "--frames", "10", "--script", temp / "ok.script"});
  ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
  const auto shown = e2e::FindLines(run.trace, {"\"event\":\"message_box\""});
  ASSERT_EQ(shown.size(), 1u);
  for (const char* part : {"error al cargar el sonido", "Muerte.wav, Pause.wav", "gameover.mp3", "\"button\":2"})
    EXPECT_NE(shown[0].find(part), std::string::npos) << part << " in " << shown[0];
  // The start went on; the music file that failed switched music off for good.
  EXPECT_TRUE(run.Traced({"\"event\":\"state\"", "\"to\":2"}));
  EXPECT_EQ(platform::IniFile(root + "/Skarnid Online.ini").ReadString("Volumen", "MusicaOn", ""), "0");
}

}  // namespace

namespace {

// Installed where the player cannot write (run as an ordinary user on a folder owned by another):
// settings and snapshots go to the per-user folder, the data is read from the program folder,
// and the name asked at the first start is remembered at the next.
TEST(GameStartup, AReadOnlyInstallKeepsItsSettingsAndSnapshotsInTheUserFolder) {
  const bool root = getuid() == 0;
  if (root && access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is needed to run as another user";
  e2e::TempFolder temp("game_read_only");
  namespace fs = std::filesystem;
  const std::string program = temp / "program", home = temp / "home", out = temp / "out";
  MakeBareFolder(program);
  // The first start's options window shows the country and language flags: without their
  // pictures it ends the program (a broken install), so the folder has them.
  fs::copy(SKARNID_DIST_DIR "/Paises", program + "/Paises", fs::copy_options::recursive);
  for (const std::string& dir : {home, out}) fs::create_directories(dir);
  fs::permissions(temp.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  for (const std::string& dir : {home, out}) fs::permissions(dir, fs::perms::all);
  // Only readable: the owner (root) keeps it; as a non-root user, take the write bits away.
  if (!root) {
    for (const auto& entry : fs::recursive_directory_iterator(program))
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions(program, fs::perms::owner_write, fs::perm_options::remove);
  }
  ASSERT_TRUE(platform::WriteFileBytes(out + "/run.script",
                                       "at 3 key PRESS Return\n"           // the notice about the user folder
                                       "at 6 text \"Pilot\"\nat 8 key PRESS Return\n"   // the name
                                       "at 14 key PRESS F12\n"));
  auto run = [&](const std::string& trace) {
    std::vector<std::string> args = {"--root", program, "--fixed-step", "15", "--frames", "20", "--script",
                                     out + "/run.script", "--trace", out + "/" + trace};
    std::string binary = kGame;
    if (root) {
      args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", kGame});
      binary = "/usr/bin/setpriv";
    }
    GameRun r;
    r.result = e2e::RunProgram(binary, args, "", 120, {"HOME=" + home, "XDG_DATA_HOME="});
    r.trace = e2e::ReadLines(out + "/" + trace);
    return r;
  };
  const GameRun first = run("first.trace");
  ASSERT_EQ(first.result.exitCode, 0) << first.result.output;
  const std::string user = home + "/.local/share/SkarnidOnline";
  EXPECT_TRUE(first.Traced({"\"event\":\"user_folder\"", user}));
  EXPECT_TRUE(first.Traced({"\"event\":\"message_box\"", user}));
  EXPECT_TRUE(first.Traced({"\"event\":\"options\"", "\"result\":\"ok\""}));
  EXPECT_EQ(platform::IniFile(user + "/Skarnid Online.ini", platform::kUtf8Profile).ReadString("Perfil", "Nombre", ""),
            "pilot");
  EXPECT_TRUE(platform::FileExists(user + "/SnapShots/Snapshot001.jpg"));
  EXPECT_FALSE(platform::FileExists(program + "/Skarnid Online.ini"));

  const GameRun second = run("second.trace");
  ASSERT_EQ(second.result.exitCode, 0) << second.result.output;
  EXPECT_FALSE(second.Traced({"\"event\":\"options\""})) << "the name was kept";
  EXPECT_FALSE(second.Traced({"\"event\":\"message_box\"", user})) << "said once";
}

}  // namespace
