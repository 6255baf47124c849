// The online games window against a real lobby, headless: skarnid-lobby on a free loopback port
// with three games published from three loopback addresses; the game's menu "join" fetches the
// list, a click on the "nivel" title sorts it, a click picks the first row, Enter joins it; then
// a typed address is joined.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/ini.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"
#include "tests/lobby/raw_get.h"

namespace {

// skarnid-lobby running in the background, stopped with SIGTERM at the end.
class LobbyProcess {
public:
  bool Start(const e2e::TempFolder& temp) {
    const std::string out = temp / "lobby.out", db = temp / "lobby.db";
    pid_ = fork();
    if (pid_ == 0) {
      if (!freopen(out.c_str(), "w", stdout)) _exit(127);
      execl(SKARNID_DIST_DIR "/skarnid-lobby", "skarnid-lobby", "--port", "0", "--db", db.c_str(), nullptr);
      _exit(127);
    }
    for (int i = 0; i < 200 && port <= 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const std::string& line : e2e::ReadLines(out)) {
        const size_t at = line.find("127.0.0.1:");
        if (at != std::string::npos) port = std::atoi(line.c_str() + at + 10);
      }
    }
    return port > 0;
  }
  ~LobbyProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  int port = 0;

private:
  pid_t pid_ = -1;
};

TEST(OnlineGames, TheJoinMenuListsSortsAndJoinsAGameOfTheLobby) {
  e2e::TempFolder temp("online_games");
  LobbyProcess lobby;
  ASSERT_TRUE(lobby.Start(temp));
  // Three hosts: 127.0.1.1..3 on ports 6501..6503 with the stage levels 3, 1, 2.
  for (int i = 1; i <= 3; ++i) {
    const std::string from = "127.0.1." + std::to_string(i);
    std::string body;
    ASSERT_EQ(lobbytest::RawGet(from, lobby.port,
                                "/skarnid/online/crearpartida.php?Ser=host" + std::to_string(i) +
                                    "&Pas=x&Ver=44&SVe=B&Com=PARTIDA&Lng=es&Ham=N&Por=650" + std::to_string(i),
                                body),
              200);
    ASSERT_EQ(lobbytest::RawGet(from, lobby.port,
                                "/skarnid/online/actualizarpartida.php?NJu=1&Jug=host&Ses=waiting&Lng=es&Fas=Mapa" +
                                    std::to_string(i) + "&IP=" + from + "&Niv=" + std::to_string((i + 1) % 3 + 1),
                                body),
              200)
        << body;
  }

  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  ASSERT_TRUE(platform::WriteFileBytes(
      dist + "/Skarnid Online.ini",
      "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\nContrasenya=secret\r\n[Conexiones]\r\nURL=http://"
      "127.0.0.1:" + std::to_string(lobby.port) + "/skarnid/online\r\nIP=127.0.0.9\r\n"));
  // Frames of 100 ms; the window is 560 x 297, centred on 720 x 480: its corner at (80, 91).
  ASSERT_TRUE(platform::WriteFileBytes(temp / "join.script",
                                       "at 80 key PRESS Down\n"            // menu: join
                                       "at 82 key PRESS Space\n"
                                       "at 110 mouse click 225 107\n"      // the "nivel" title: sort
                                       "at 120 mouse click 120 129\n"      // the first row
                                       "at 135 key PRESS Return\n"         // join
                                       "at 150 key PRESS Return\n"));      // the message that follows
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline",
      {"--root", dist, "--fixed-step", "100", "--frames", "170", "--script", temp / "join.script", "--trace",
       temp / "run.trace", "--screenshot", "130:" + temp / "games.png"},
      "", 120);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "run.trace");
  auto traced = [&](std::initializer_list<std::string_view> f) { return !e2e::FindLines(trace, f).empty(); };
  EXPECT_TRUE(traced({"\"event\":\"web_reply\"", "\"script\":\"leerpartidas.php\"", "\"ok\":true"}));
  EXPECT_TRUE(traced({"\"event\":\"games_list_shown\"", "\"entries\":3"}));
  EXPECT_TRUE(traced({"\"event\":\"games_selected\"", "\"entry\":0"}));
  // Sorted by level, the first row is the level-1 game of 127.0.1.2.
  EXPECT_TRUE(traced({"\"event\":\"games_window\"", "\"result\":\"ok\"", "\"address\":\"127.0.1.2\"", "\"port\":6502",
                      "\"from_list\":true"}))
      << run.output;
  EXPECT_EQ(platform::IniFile(dist + "/Skarnid Online.ini").ReadString("Conexiones", "IP", ""), "127.0.0.9");

  // A typed address: the blank key typed in the address edit does not search, outside it does;
  // Enter joins the typed address on the default port, which the settings keep.
  ASSERT_TRUE(platform::WriteFileBytes(
      dist + "/Skarnid Online.ini",
      "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\nContrasenya=secret\r\n[Conexiones]\r\nURL=http://"
      "127.0.0.1:" + std::to_string(lobby.port) + "/skarnid/online/\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "typed.script",
                                       "at 80 key PRESS Down\n"
                                       "at 82 key PRESS Space\n"
                                       "at 110 mouse click 300 313\n"     // the address edit
                                       "at 112 text \"127.0.0.5\"\n"
                                       "at 114 key PRESS Space\n"         // typed, no search
                                       "at 116 mouse click 300 270\n"     // away from the edits
                                       "at 118 key PRESS Space\n"         // search again
                                       "at 135 key PRESS Return\n"
                                       "at 150 key PRESS Return\n"));
  const e2e::RunResult typed = e2e::RunProgram(
      dist + "/SkarnidOnline",
      {"--root", dist, "--fixed-step", "100", "--frames", "170", "--script", temp / "typed.script", "--trace",
       temp / "typed.trace"},
      "", 120);
  ASSERT_EQ(typed.exitCode, 0) << typed.output;
  const auto typedTrace = e2e::ReadLines(temp / "typed.trace");
  EXPECT_EQ(e2e::FindLines(typedTrace, {"\"event\":\"games_list_shown\"", "\"entries\":3"}).size(), 2u);
  EXPECT_FALSE(e2e::FindLines(typedTrace, {"\"event\":\"games_window\"", "\"result\":\"ok\"",
                                           "\"address\":\"127.0.0.5\"", "\"port\":6500", "\"from_list\":false"})
                   .empty());
  EXPECT_EQ(platform::IniFile(dist + "/Skarnid Online.ini").ReadString("Conexiones", "IP", ""), "127.0.0.5");

  e2e::Picture shot;
  ASSERT_TRUE(shot.Load(temp / "games.png"));
  // The selected row is red; the other rows are white text on black.
  EXPECT_GT(shot.Count(90, 121, 600, 137, [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 180 && (rgb >> 8 & 0xFF) < 120; }),
            30);
  EXPECT_GT(shot.Count(90, 139, 600, 171, [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb & 0xFF) > 200; }),
            30);
}

}  // namespace
