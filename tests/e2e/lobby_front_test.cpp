// The public lobby end to end: scripts/lobby-stack.sh starts PostgreSQL, two lobbies and nginx with
// TLS (a test authority) on free ports; two players register on the registration page over TLS
// (over plain HTTP it is only a redirection); the host's game, with URL=https://..., publishes its
// game, the guest's game picks it from the list and joins, both play the stage and give up, and
// the host's record upload is kept. A game that does not trust the certificate gets no reply and
// says why. Skipped without nginx or PostgreSQL.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine_mark.h"
#include "platform/md5.h"
#include "platform/paths.h"
#include "stageformat/stage_list.h"
#include "tests/e2e/e2e_support.h"

namespace {


bool Installed() {
  bool postgres = false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
    postgres = postgres || std::filesystem::exists(entry.path() / "bin/initdb");
  return postgres && (std::filesystem::exists("/usr/sbin/nginx") || std::system("command -v nginx >/dev/null") == 0);
}

// The stack of scripts/lobby-stack.sh in a folder of the test, stopped at the end.
class Stack {
public:
  explicit Stack(const std::string& dir) : dir_(dir) {}
  bool Start() {
    https = e2e::FreePort();
    http = e2e::FreePort();
    lobbyPorts = {e2e::FreePort(), e2e::FreePort()};
    const std::string lobbies = std::to_string(lobbyPorts[0]) + " " + std::to_string(lobbyPorts[1]);
    started_ = std::system(("'" SKARNID_SOURCE_DIR "/scripts/lobby-stack.sh' start --dir '" + dir_ + "' --https-port " +
                            std::to_string(https) + " --http-port " + std::to_string(http) + " --lobby-ports '" +
                            lobbies + "' --lobby '" SKARNID_DIST_DIR "/skarnid-lobby' --stages '" SKARNID_DIST_DIR
                            "' >'" + dir_ + ".out' 2>&1")
                   .c_str()) == 0;
    return started_;
  }
  ~Stack() { Run("stop"); }
  // db-stop, db-start or db-restart; true when it worked.
  bool Run(const std::string& action) {
    return std::system(("'" SKARNID_SOURCE_DIR "/scripts/lobby-stack.sh' " + action + " --dir '" + dir_ +
                        "' >/dev/null 2>&1")
                           .c_str()) == 0;
  }
  // The rows of a query on the stack's database, one line each, values separated by blanks.
  std::string Sql(const std::string& query) {
    std::string out;
    if (FILE* p = popen(("'" SKARNID_SOURCE_DIR "/scripts/lobby-stack.sh' sql --dir '" + dir_ + "' --query \"" + query +
                         "\" 2>/dev/null")
                            .c_str(),
                        "r")) {
      char buffer[4096];
      for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(https) + "/skarnid/online/"; }
  std::string CaFile() const { return dir_ + "/tls/ca.pem"; }
  int https = 0, http = 0;
  std::vector<int> lobbyPorts;

private:
  std::string dir_;
  bool started_ = false;
};

struct Copy {
  std::string name, folder, trace, script;
  std::unique_ptr<e2e::RunningProgram> program;
  std::vector<std::string> Lines() const { return e2e::ReadLines(trace); }
  bool Traced(std::initializer_list<std::string_view> fragments) const {
    return !e2e::FindLines(Lines(), fragments).empty();
  }
};

TEST(LobbyFront, AHostPublishesAndUploadsAndAGuestJoinsThroughTheTlsFront) {
  if (!Installed()) GTEST_SKIP() << "nginx or PostgreSQL is not installed";
  e2e::TempFolder temp("lobby_front");
  chmod(temp.Path().c_str(), 0755);   // PostgreSQL runs as its own user when this is root
  Stack stack(temp / "stack");
  ASSERT_TRUE(stack.Start()) << e2e::ReadLines(temp / "stack.out").size();

  // Registration over TLS; over plain HTTP the page only sends the browser to TLS.
  httplib::SSLClient tls("127.0.0.1", stack.https);
  tls.set_ca_cert_path(stack.CaFile().c_str());
  tls.enable_server_certificate_verification(true);
  for (const char* name : {"hugo", "ana"}) {
    auto registered = tls.Post("/skarnid/online/registro.php",
                               httplib::Params{{"nombre", name}, {"clave", "x"}, {"clave2", "x"}, {"pais", "es"}});
    ASSERT_TRUE(registered) << httplib::to_string(registered.error());
    ASSERT_NE(registered->body.find("Cuenta creada"), std::string::npos) << name;
  }
  httplib::Client plain("127.0.0.1", stack.http);
  auto redirected = plain.Post("/skarnid/online/registro.php", httplib::Params{{"nombre", "zoe"}});
  ASSERT_TRUE(redirected);
  EXPECT_EQ(redirected->status, 301);
  EXPECT_EQ(redirected->get_header_value("Location").rfind("https://", 0), 0u);

  const int gamePort = e2e::FreePort();
  // The menu: create is item 2, join item 1; the games window's first row at (120, 129).
  const std::string host = "at 150 key PRESS Down\nat 155 key PRESS Down\nat 160 key PRESS Space\n"
                           "at 400 key PRESS Space\n"     // choose the highlighted stage
                           "at 560 key PRESS Space\n"     // play
                           "at 720 key PRESS Escape\n";   // give up: the record upload
  const std::string guest = "at 250 key PRESS Down\nat 260 key PRESS Space\nat 300 mouse click 120 129\n"
                            "at 310 key PRESS Return\n"
                            "at 700 key PRESS Escape\n";
  struct Plan {
    const char* name;
    std::string settings, script;
  };
  const Plan plans[] = {{"hugo", "Puerto=" + std::to_string(gamePort) + "\r\n", host}, {"ana", "", guest}};
  std::vector<Copy> copies;
  for (const Plan& plan : plans) {
    Copy c;
    c.name = plan.name;
    c.folder = temp / c.name;
    c.trace = temp / (c.name + ".trace");
    c.script = temp / (c.name + ".script");
    ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + c.folder + "'").c_str()), 0);
    ASSERT_TRUE(platform::WriteFileBytes(
        c.folder + "/Skarnid Online.ini",
        "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=" + c.name + "\r\nContrasenya=x\r\n[Conexiones]\r\n" +
            plan.settings + "MapearPuerto=0\r\nURL=" + stack.Url() + "\r\n[Configuracion]\r\nIntervalo=40\r\n"));
    ASSERT_TRUE(platform::WriteFileBytes(c.script, plan.script));
    c.program = std::make_unique<e2e::RunningProgram>(
        c.folder + "/SkarnidOnline",
        std::vector<std::string>{"--root", c.folder, "--seed", "7", "--frames", "900", "--script", c.script, "--trace",
                                 c.trace},
        "", std::vector<std::string>{"SKARNID_CA_FILE=" + stack.CaFile()});
    copies.push_back(std::move(c));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  for (Copy& c : copies) {
    const e2e::RunResult r = c.program->Wait(150);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
  }
  const Copy& hugo = copies[0];
  const Copy& ana = copies[1];
  EXPECT_TRUE(hugo.Traced({"\"event\":\"web_reply\"", "crearpartida", "\"ok\":true"}));
  EXPECT_TRUE(hugo.Traced({"\"event\":\"web_published\"", "\"published\":true", "127.0.0.1"}));
  EXPECT_TRUE(ana.Traced({"\"event\":\"games_window\"", "\"result\":\"ok\"", "\"port\":" + std::to_string(gamePort),
                          "\"from_list\":true"}));
  EXPECT_TRUE(hugo.Traced({"\"step\":\"admitted\"", "\"detail\":\"ana\"", "\"player\":2"}));
  EXPECT_TRUE(hugo.Traced({"\"event\":\"record_reply\"", "\"accepted\":true"}));
  auto records = tls.Get("/skarnid/online/jugadores.php?publi=n");
  ASSERT_TRUE(records);
  EXPECT_NE(records->body.find(">hugo</a>"), std::string::npos);

  // Without the test authority the certificate does not verify: no reply, and the reason traced.
  const Copy& other = copies[1];
  ASSERT_TRUE(platform::WriteFileBytes(temp / "join.script", "at 80 key PRESS Down\nat 82 key PRESS Space\n"
                                                             "at 130 key PRESS Return\nat 140 key PRESS Escape\n"));
  const e2e::RunResult untrusted = e2e::RunProgram(
      other.folder + "/SkarnidOnline",
      {"--root", other.folder, "--fixed-step", "100", "--frames", "160", "--script", temp / "join.script", "--trace",
       temp / "untrusted.trace"},
      "", 60, {"SKARNID_CA_FILE="});
  EXPECT_EQ(untrusted.exitCode, 0) << untrusted.output;
  EXPECT_FALSE(e2e::FindLines(e2e::ReadLines(temp / "untrusted.trace"),
                              {"\"event\":\"web_reply\"", "leerpartidas", "\"ok\":false",
                               "certificate does not verify against the system"})
                   .empty());
  // The player is told the reason too, not only that the server does not answer.
  EXPECT_FALSE(e2e::FindLines(e2e::ReadLines(temp / "untrusted.trace"),
                              {"\"event\":\"web_message\"", "certificate does not verify"})
                   .empty());
}

// A PostgreSQL restart, and a longer stop, under load through the front: while the database is
// down every request is answered 503 (an upload never "*ERR3*"), and the game tells its player
// the service is down; requests succeed again within 10 s of its return, and every upload
// answered OK has its play counted in the database.
TEST(LobbyFront, ThePostgresRestartUnderLoadLosesNoAcknowledgedUpload) {
  if (!Installed()) GTEST_SKIP() << "nginx or PostgreSQL is not installed";
  e2e::TempFolder temp("lobby_front_db");
  chmod(temp.Path().c_str(), 0755);   // PostgreSQL runs as its own user when this is root
  Stack stack(temp / "stack");
  ASSERT_TRUE(stack.Start()) << e2e::ReadLines(temp / "stack.out").size();
  const std::vector<stage::StageListing> stages = stage::ListStages(SKARNID_DIST_DIR);
  ASSERT_FALSE(stages.empty());
  const stage::StageListing& kept = stages.front();

  // Clients 0 and 1 through the TLS front (within its 20 requests/s per address: every client
  // here comes from 127.0.0.1), the others straight to one of the two lobbies, as fast as they
  // are answered.
  constexpr int kClients = 6, kThroughFront = 2;
  const auto client = [&](int i) -> std::unique_ptr<httplib::ClientImpl> {
    std::unique_ptr<httplib::ClientImpl> c;
    if (i >= kThroughFront) {
      c = std::make_unique<httplib::ClientImpl>("127.0.0.1", stack.lobbyPorts[static_cast<size_t>(i % 2)]);
    } else {
      auto tls = std::make_unique<httplib::SSLClient>("127.0.0.1", stack.https);
      tls->set_ca_cert_path(stack.CaFile().c_str());
      tls->enable_server_certificate_verification(true);
      c = std::move(tls);
    }
    c->set_keep_alive(true);
    c->set_read_timeout(20, 0);
    return c;
  };
  for (int i = 0; i < kClients; ++i) {
    const std::string name = "p" + std::to_string(i);
    auto registered = client(0)->Post(
        "/skarnid/online/registro.php",
        httplib::Params{{"nombre", name}, {"clave", "x"}, {"clave2", "x"}, {"pais", "es"}});
    ASSERT_TRUE(registered && registered->body.find("Cuenta creada") != std::string::npos) << name;
  }

  using Clock = std::chrono::steady_clock;
  std::atomic<bool> stop{false};
  std::atomic<int> unavailable{0}, noSuchPlayer{0}, other{0};
  std::atomic<int64_t> lastSuccess{0};   // steady clock, ms
  std::vector<int> acknowledged(kClients, 0);
  std::mutex mutex;
  std::string firstOther;   // what the first answer that was neither OK nor 503 said
  const auto nowMs = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      auto http = client(i);
      const std::string name = "p" + std::to_string(i), mark = platform::MachineMarkOf(std::to_string(1000 + i));
      for (int n = 1; !stop; ++n) {
        const std::string rec = std::to_string(n);
        const std::string query =
            n % 2 ? "leerpartidas.php?Ver=44&SVer=B&Lng=es"
                  : "actualizarrecord.php?Fas=" + kept.folder + "&Jug=" + name + "&Pas=" + platform::Md5Hex("x") +
                        "&Rec=" + rec + "&ReF=" + rec + "&CRC=" + platform::Md5Hex(rec + kept.folder + name + rec) +
                        "&CRF=" + kept.info.Digest + "&Lng=es&Ver=44&SVer=B&VFas=" + kept.info.Version +
                        "&Vic=N&Onl=N&VOn=N&Idm=es&idp=1&fdg=" + mark + "&trk=N";
        auto reply = http->Get("/skarnid/online/" + query);
        if (reply && reply->status == 200 && reply->body.find("ERR") == std::string::npos) {
          if (n % 2 == 0) ++acknowledged[static_cast<size_t>(i)];
          lastSuccess = nowMs();
        } else if (reply && reply->status == 503 && reply->body == "*ERR1*FFIINN") {
          ++unavailable;
        } else {
          ++other;
          std::lock_guard lock(mutex);
          if (firstOther.empty())
            firstOther = !reply ? httplib::to_string(reply.error()) : std::to_string(reply->status) + " " + reply->body;
        }
        if (reply && reply->body.find("*ERR3*") != std::string::npos) ++noSuchPlayer;
        std::this_thread::sleep_for(std::chrono::milliseconds(i < kThroughFront ? 250 : 5));
      }
    });
  // Requests succeed within 10 s of the database's return: the first success after it.
  const auto servesAgainWithin = [&](int seconds) {
    const int64_t back = nowMs();
    while (nowMs() - back < seconds * 1000) {
      if (lastSuccess > back) {
        std::printf("served again %lld ms after the database's return\n", static_cast<long long>(lastSuccess - back));
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  };
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_TRUE(stack.Run("db-restart"));
  EXPECT_TRUE(servesAgainWithin(10));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(stack.Run("db-stop"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const int refusedWhileDown = unavailable;

  // The game, asking for the games list while the database is down, tells the player so.
  const std::string folder = temp / "game";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + folder + "'").c_str()), 0);
  ASSERT_TRUE(platform::WriteFileBytes(folder + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=p0\r\nContrasenya=x\r\n"
                                       "[Conexiones]\r\nMapearPuerto=0\r\nURL=" + stack.Url() + "\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "join.script", "at 80 key PRESS Down\nat 82 key PRESS Space\n"
                                                             "at 130 key PRESS Return\nat 140 key PRESS Escape\n"));
  const e2e::RunResult game = e2e::RunProgram(
      folder + "/SkarnidOnline",
      {"--root", folder, "--fixed-step", "100", "--frames", "160", "--script", temp / "join.script", "--trace",
       temp / "game.trace"},
      "", 60, {"SKARNID_CA_FILE=" + stack.CaFile()});
  EXPECT_EQ(game.exitCode, 0) << game.output;
  const std::vector<std::string> trace = e2e::ReadLines(temp / "game.trace");
  EXPECT_FALSE(e2e::FindLines(trace, {"\"event\":\"web_reply\"", "leerpartidas", "\"status\":503"}).empty());
  EXPECT_FALSE(e2e::FindLines(trace, {"\"event\":\"web_message\"", "no está disponible en este momento"}).empty() &&
               e2e::FindLines(trace, {"\"event\":\"web_message\"", "not available right now"}).empty());

  ASSERT_TRUE(stack.Run("db-start"));
  EXPECT_TRUE(servesAgainWithin(10));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  stop = true;
  for (std::thread& t : threads) t.join();

  EXPECT_GT(refusedWhileDown, 0);
  EXPECT_EQ(noSuchPlayer, 0);
  EXPECT_EQ(other, 0) << firstOther;
  // Every upload answered OK counted its play (an upload answered 503 may have been written too).
  std::istringstream rows(stack.Sql("SELECT player, plays FROM records ORDER BY player"));
  std::map<std::string, int> plays;
  for (std::string player; rows >> player;) rows >> plays[player];
  int answeredOk = 0, counted = 0;
  for (int i = 0; i < kClients; ++i) {
    answeredOk += acknowledged[static_cast<size_t>(i)];
    counted += plays["p" + std::to_string(i)];
  }
  std::printf("%d uploads answered OK, %d plays counted; %d requests answered 503 while the database was down\n",
              answeredOk, counted, refusedWhileDown);
  for (int i = 0; i < kClients; ++i) {
    const std::string name = "p" + std::to_string(i);
    EXPECT_GT(acknowledged[static_cast<size_t>(i)], 0) << name;
    EXPECT_GE(plays[name], acknowledged[static_cast<size_t>(i)]) << name;
  }
}

}  // namespace
