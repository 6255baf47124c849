// Three copies of the game on 127.0.0.1, each with its own program folder, script and trace, and a
// lobby: the host publishes its game; one guest picks it in the online games window, the other
// types the address and port there; they chat (with a private line), choose a stage, play it
// together and see the same results; one guest is killed mid-stage and the others carry on; the
// host leaves and the remaining guest returns to the menu with m102. The stage screenshots show the
// online player list.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {


struct Copy {
  std::string name, folder, trace, script;
  std::unique_ptr<e2e::RunningProgram> program;
  std::vector<std::string> Lines() const { return e2e::ReadLines(trace); }
  bool Traced(std::initializer_list<std::string_view> fragments) const {
    return !e2e::FindLines(Lines(), fragments).empty();
  }
};

std::string ResultsOf(const Copy& c) {
  const auto lines = e2e::FindLines(c.Lines(), {"\"event\":\"results\""});
  if (lines.empty()) return "";
  const std::string& l = lines.back();
  return l.substr(l.find("\"status\""));
}

TEST(OnlineSession, AHostAndTwoGuestsChatPlayAStageLoseAGuestAndClose) {
  e2e::TempFolder temp("online_session");
  const int port = e2e::FreePort();
  ASSERT_GT(port, 0);
  e2e::RunningProgram lobby(SKARNID_DIST_DIR "/skarnid-lobby",
                            {"--port", "0", "--db", temp / "lobby.db", "--stages", SKARNID_DIST_DIR});
  const int lobbyPort = e2e::LobbyPort(lobby);
  ASSERT_GT(lobbyPort, 0) << lobby.OutputSoFar();
  // The three players have accounts (password "x"), so the records of the stage they play are kept.
  httplib::Client http("127.0.0.1", lobbyPort);
  for (const char* name : {"hugo", "ana", "bea"}) {
    const httplib::Params form = {{"nombre", name}, {"clave", "x"}, {"clave2", "x"}};
    auto registered = http.Post("/skarnid/online/registro.php", form);
    ASSERT_TRUE(registered && registered->body.find("Cuenta creada") != std::string::npos) << name;
  }
  // The menu: the first key after 5 s moves the cursor; join is item 1, create is item 2. The
  // games window (corner at 80, 91): the first row at (120, 129), the address edit at (300, 313),
  // the port edit at (520, 313).
  const std::string create = "at 150 key PRESS Down\nat 155 key PRESS Down\nat 160 key PRESS Space\n";
  const std::string pick = "at 250 key PRESS Down\nat 260 key PRESS Space\nat 300 mouse click 120 129\nat 310 key PRESS Return\n";
  const std::string typed = e2e::JoinByAddressScript(port);
  struct Plan {
    const char* name;
    const char* settings;
    std::string script;
    int frames;
  };
  const Plan plans[] = {
      {"hugo", "Puerto=",
       create +
           "at 400 key PRESS Space\n"              // choose the highlighted stage
           "at 430 text \"hola desde el host\"\nat 432 key PRESS Return\n"
           "at 560 key PRESS Space\n"              // play
           "at 900 key PRESS Escape\n"             // give up
           "at 1000 key PRESS Right\nat 1005 key PRESS Space\nat 1012 key PRESS Return\n",   // leave: salir
       1100},
      {"ana", "",
       pick +
           "at 470 text \"/bea solo para bea\"\nat 472 key PRESS Return\n"
           "at 880 key PRESS Escape\n"
           "at 1060 key PRESS Return\nat 1120 key PRESS Return\nat 1180 key PRESS Return\nat 1240 key PRESS Return\n",
       1320},
      {"bea", "",
       typed + "at 480 text \"hola a todos\"\nat 482 key PRESS Return\n", 1320},
  };
  std::vector<Copy> copies;
  for (const Plan& plan : plans) {
    Copy c;
    c.name = plan.name;
    c.folder = temp / c.name;
    c.trace = temp / (c.name + ".trace");
    c.script = temp / (c.name + ".script");
    ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + c.folder + "'").c_str()), 0);
    const std::string conexiones = std::string(plan.settings) + (plan.settings[0] ? std::to_string(port) : "");
    ASSERT_TRUE(platform::WriteFileBytes(
        c.folder + "/Skarnid Online.ini",
        "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=" + c.name + "\r\nContrasenya=x\r\n[Conexiones]\r\n" +
            conexiones + "\r\nMapearPuerto=0\r\nURL=http://127.0.0.1:" + std::to_string(lobbyPort) +
            "/skarnid/online\r\n[Configuracion]\r\nIntervalo=40\r\n"));
    ASSERT_TRUE(platform::WriteFileBytes(c.script, plan.script));
    copies.push_back(std::move(c));
  }
  auto shot = [&](const Copy& c, int frame, const char* what) {
    return std::to_string(frame) + ":" + temp / (c.name + "_" + what + ".png");
  };
  const int shots[3][2] = {{470, 700}, {500, 680}, {500, 600}};
  for (size_t i = 0; i < copies.size(); ++i) {
    Copy& c = copies[i];
    c.program = std::make_unique<e2e::RunningProgram>(
        c.folder + "/SkarnidOnline",
        std::vector<std::string>{"--root", c.folder, "--seed", "7", "--frames", std::to_string(plans[i].frames),
                                 "--script", c.script, "--trace", c.trace, "--screenshot", shot(c, shots[i][0], "room"),
                                 "--screenshot", shot(c, shots[i][1], "stage")});
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  // Bea is killed a few seconds into the stage, and her screenshot of it is taken.
  Copy& beaCopy = copies[2];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < deadline &&
         !(beaCopy.Traced({"\"event\":\"state\"", "\"to\":6"}) && beaCopy.Traced({"\"event\":\"screenshot\"", "stage"})))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  beaCopy.program->Kill();
  const Copy& bea = beaCopy;
  for (int i : {0, 1}) {
    const e2e::RunResult r = copies[i].program->Wait(150);
    EXPECT_EQ(r.exitCode, 0) << copies[i].name << "\n" << r.output;
  }
  const Copy& hugo = copies[0];
  const Copy& ana = copies[1];

  // The host published its game; ana picked it from the list, bea typed its address and port.
  EXPECT_TRUE(hugo.Traced({"\"event\":\"web_reply\"", "crearpartida"}));
  EXPECT_TRUE(ana.Traced({"\"event\":\"games_window\"", "\"result\":\"ok\"", "\"port\":" + std::to_string(port),
                          "\"from_list\":true"}));
  EXPECT_TRUE(bea.Traced({"\"event\":\"games_window\"", "\"result\":\"ok\"", "\"address\":\"127.0.0.1\"",
                          "\"port\":" + std::to_string(port), "\"from_list\":false"}));
  // Joining: numbers 2 and 3; every copy learns the others.
  EXPECT_TRUE(hugo.Traced({"\"step\":\"admitted\"", "\"detail\":\"ana\"", "\"player\":2"}));
  EXPECT_TRUE(hugo.Traced({"\"step\":\"admitted\"", "\"detail\":\"bea\"", "\"player\":3"}));
  EXPECT_TRUE(ana.Traced({"\"step\":\"listed\"", "\"player\":2"}));
  EXPECT_TRUE(bea.Traced({"\"step\":\"listed\"", "\"player\":3"}));
  // Chat: everybody sees the open lines; only bea sees ana's private line.
  for (const Copy* c : {&hugo, &ana, &bea}) {
    EXPECT_TRUE(c->Traced({"\"event\":\"chat_line\"", "\"sender\":\"hugo\"", "hola desde el host"})) << c->name;
    EXPECT_TRUE(c->Traced({"\"event\":\"chat_line\"", "\"sender\":\"bea\"", "hola a todos"})) << c->name;
  }
  EXPECT_TRUE(bea.Traced({"\"event\":\"chat_line\"", "\"sender\":\"privado\"", "(ana) solo para bea"}));
  EXPECT_FALSE(hugo.Traced({"solo para bea"}));
  // The stage: chosen by the host, loaded by the guests, started for everybody.
  for (const Copy* c : {&hugo, &ana, &bea}) {
    EXPECT_TRUE(c->Traced({"\"step\":\"stage_chosen\"", "\"detail\":\"Orbita\""})) << c->name;
    EXPECT_TRUE(c->Traced({"\"event\":\"state\"", "\"from\":5", "\"to\":6"})) << c->name;
  }
  EXPECT_TRUE(ana.Traced({"\"step\":\"start_from_host\""}));
  // The host creates the enemies; the guests create the same ones from its messages.
  const auto spawns = e2e::FindLines(hugo.Lines(), {"\"event\":\"enemy_spawn\""});
  ASSERT_FALSE(spawns.empty());
  const std::string firstId = spawns[0].substr(spawns[0].find("\"id\":"), spawns[0].find(',', spawns[0].find("\"id\":")) - spawns[0].find("\"id\":"));
  EXPECT_TRUE(ana.Traced({"\"event\":\"enemy_spawn\"", firstId})) << firstId;
  // Bea's end is seen by both others, who play on and reach the same results.
  EXPECT_TRUE(hugo.Traced({"\"step\":\"player_removed\"", "\"detail\":\"2\"", "\"player\":3"}));
  EXPECT_TRUE(ana.Traced({"\"step\":\"player_removed\"", "\"detail\":\"2\"", "\"player\":3"}));
  EXPECT_TRUE(ana.Traced({"\"event\":\"chat_line\"", "bea ha caido de la partida"}));
  const std::string results = ResultsOf(hugo);
  EXPECT_NE(results, "");
  EXPECT_EQ(ResultsOf(ana), results);
  EXPECT_TRUE(ana.Traced({"\"step\":\"room_state\"", "\"detail\":\"A\"", "\"player\":1"}));
  // The host leaves: ana is told m102 and returns to the menu.
  EXPECT_TRUE(hugo.Traced({"\"step\":\"leave_room\""}));
  const auto anaLines = ana.Lines();
  size_t closedAt = 0;
  for (size_t i = 0; i < anaLines.size(); ++i)
    if (anaLines[i].find("la partida ha sido cerrada por el servidor") != std::string::npos) closedAt = i;
  ASSERT_GT(closedAt, 0u);
  bool backToMenu = false;
  for (size_t i = closedAt; i < anaLines.size(); ++i)
    backToMenu = backToMenu || anaLines[i].find("\"from\":1,\"to\":2") != std::string::npos;
  EXPECT_TRUE(backToMenu);

  // Screenshots of each copy in the room and in the stage.
  for (const Copy* c : {&hugo, &ana, &bea}) {
    for (const char* what : {"room", "stage"}) {
      e2e::Picture p;
      ASSERT_TRUE(p.Load(temp / (c->name + "_" + what + ".png"))) << c->name << " " << what;
      EXPECT_GT(p.Count(0, 0, p.Width(), p.Height(), [](uint32_t rgb) { return rgb != 0; }), 20000) << c->name << what;
    }
  }
  // The online player list on the host's stage screenshot: a row per player, 12 px apart, the last
  // one 37 px above the bottom, a name at 144 px from the right edge and a score at 64; this
  // machine's ship in blue, a remote one in green when playing (yellow while it is still on its
  // way in). The host lists itself and ana (bea, gone or leaving meanwhile, may add a row).
  e2e::Picture p;
  ASSERT_TRUE(p.Load(temp / "hugo_stage.png"));
  const auto blue = [](uint32_t rgb) { return (rgb & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 150 && (rgb >> 16 & 0xFF) < 200; };
  const auto green = [](uint32_t rgb) { return (rgb >> 8 & 0xFF) > 200 && (rgb & 0xFF) < 180 && (rgb >> 16 & 0xFF) < 160; };
  const auto yellow = [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 180 && (rgb & 0xFF) < 120; };
  std::string rows;   // from the bottom: B blue, G green, Y yellow, . empty, ? mixed
  for (int k = 0; k < 4; ++k) {
    const int y = p.Height() - 37 - 12 * k;
    int b = 0, g = 0, ye = 0;
    for (int x : {p.Width() - 144, p.Width() - 64}) {   // the name, then the score
      b += p.Count(x, y, x + 56, y + 9, blue);
      g += p.Count(x, y, x + 56, y + 9, green);
      ye += p.Count(x, y, x + 56, y + 9, yellow);
    }
    const int all = b + g + ye;
    rows += all < 3 ? '.' : b > 20 && b == all ? 'B' : g > 20 && g == all ? 'G' : ye > 20 && ye == all ? 'Y' : '?';
  }
  SCOPED_TRACE("rows from the bottom: " + rows);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 'B'), 1);
  EXPECT_GE(std::count(rows.begin(), rows.end(), 'G') + std::count(rows.begin(), rows.end(), 'Y'), 1);
  EXPECT_EQ(rows.find('?'), std::string::npos);
  EXPECT_EQ(rows.find('.'), rows.find_first_not_of("BGY")) << "rows follow each other from the bottom";
}

}  // namespace
