// The lobby under load on loopback: 200 concurrent clients, each from a loopback address of its
// own (127.0.1.x), publish a game, then list the games and update their own, a bounded number of
// times within a bounded time. Prints requests per second and the 99th percentile latency, for
// SQLite and, when a throw-away server can be started here, for PostgreSQL. No request may fail.
#include <pwd.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "game/web/web_reply.h"
#include "lobby_fixture.h"
#include "platform/md5.h"

using lobbytest::Lobby;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 200, kRounds = 5;
constexpr auto kTimeLimit = std::chrono::seconds(90);

struct LoadFigures {
  int requests = 0, failed = 0;
  double seconds = 0, p99ms = 0;
};

LoadFigures RunLoad(Lobby& lobby) {
  std::mutex mutex;
  std::vector<double> latencies;
  LoadFigures figures;
  const Clock::time_point start = Clock::now(), deadline = start + kTimeLimit;
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      const std::string source = "127.0.1." + std::to_string(i + 1);
      std::vector<double> mine;
      int failed = 0;
      const auto call = [&](const std::string& path, std::string_view expect) {
        const Clock::time_point t = Clock::now();
        std::string body;
        const int status = lobbytest::RawGet(source, lobby.port, "/skarnid/online/" + path, body);
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        if (status != 200 || body.find(expect) == std::string::npos) ++failed;
      };
      call(game::web::Query("crearpartida.php").Add("Ser", "player " + std::to_string(i)).Add("Pas", "x")
               .Add("Ver", 44).Add("SVe", "B").Add("Com", "PARTIDA SKARNID ONLINE").Add("Lng", "es")
               .Add("Por", 6500 + i).Add("Ham", "N").Text(),
           "&&" + source + "#");
      for (int round = 0; round < kRounds && Clock::now() < deadline; ++round) {
        call("leerpartidas.php?Ver=44&SVer=B&Lng=es", "$$");
        call(game::web::Query("actualizarpartida.php").Add("NJu", 2).Add("Jug", "a , b ").Add("IP", source)
                 .Add("Ses", round % 2 ? "in stage" : "waiting").Add("Lng", "es").Add("Niv", round + 1)
                 .Add("Fas", "Mapa1").Text(),
             "OK");
      }
      std::lock_guard lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      figures.failed += failed;
    });
  }
  for (std::thread& t : clients) t.join();
  figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  figures.requests = static_cast<int>(latencies.size());
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) figures.p99ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  return figures;
}

void LoadAndReport(Lobby& lobby, const char* kind) {
  ASSERT_TRUE(lobby.service && lobby.Serve());
  lobby.now = 2'000'000;
  const LoadFigures f = RunLoad(lobby);
  std::printf("lobby load (%s): %d clients, %d requests in %.2f s: %.0f requests/s, p99 latency %.1f ms, %d failed\n",
              kind, kClients, f.requests, f.seconds, f.requests / f.seconds, f.p99ms, f.failed);
  EXPECT_EQ(f.failed, 0);
  EXPECT_EQ(f.requests, kClients * (1 + 2 * kRounds));   // every round ran within the time limit
  std::vector<lobby::GameRecord> games;
  ASSERT_TRUE(lobby.storage->ListGames(0, 1000, games));
  EXPECT_EQ(games.size(), static_cast<size_t>(kClients));
  for (const lobby::GameRecord& g : games) {
    EXPECT_EQ(g.level, kRounds);
    EXPECT_EQ(g.playerNames, "a , b");
  }
}

TEST(LobbyLoad, Sqlite) {
  Lobby lobby;
  LoadAndReport(lobby, "sqlite");
}

// A PostgreSQL server of its own in a temporary folder, reached through a socket in that folder
// (no TCP port); stopped and removed at the end. Run as the "postgres" user when this is root.
class ThrowAwayPostgres {
public:
  bool Start(std::string& why) {
    const char* found = nullptr;
    for (const char* v : {"17", "16", "15", "14", "13"}) {
      static std::string path;
      path = std::string("/usr/lib/postgresql/") + v + "/bin/";
      if (std::filesystem::exists(path + "initdb")) {
        found = path.c_str();
        break;
      }
    }
    if (!found) return Fail(why, "no PostgreSQL server installed");
    bin_ = found;
    dir_ = lobbytest::TempPath("pg");
    std::filesystem::create_directories(dir_);
    if (geteuid() == 0) {
      const passwd* pw = getpwnam("postgres");
      if (!pw || chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) return Fail(why, "no postgres user");
      as_ = "runuser -u postgres -- ";
    }
    if (!Run(bin_ + "initdb -D " + dir_ + "/data -A trust -U lobby -E UTF8 --no-sync")) return Fail(why, "initdb failed");
    // The options go into the cluster's own file, so that a restart keeps them.
    std::ofstream(dir_ + "/data/postgresql.auto.conf", std::ios::app)
        << "listen_addresses = ''\nunix_socket_directories = '" << dir_ << "'\nport = 5432\nfsync = off\n"
        << "max_connections = 40\n";
    if (!Run(bin_ + "pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -t 30 start"))
      return Fail(why, "the server did not start");
    started_ = true;
    conninfo = "host=" + dir_ + " port=5432 user=lobby dbname=postgres";
    return true;
  }
  // Stops the server as an administrator's "pg_ctl stop -m fast" does (every connection ended).
  bool Stop() { return Run(bin_ + "pg_ctl -D " + dir_ + "/data -m fast -w stop"); }
  bool StartAgain() { return Run(bin_ + "pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -w -t 30 start"); }
  bool Restart() { return Run(bin_ + "pg_ctl -D " + dir_ + "/data -l " + dir_ + "/log -m fast -w -t 30 restart"); }
  ~ThrowAwayPostgres() {
    if (started_) Run(bin_ + "pg_ctl -D " + dir_ + "/data -m immediate -w stop");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string conninfo;

private:
  bool Fail(std::string& why, const char* text) {
    why = text;
    return false;
  }
  bool Run(const std::string& command) { return std::system((as_ + command + " >/dev/null 2>&1").c_str()) == 0; }

  std::string bin_, dir_, as_;
  bool started_ = false;
};

TEST(LobbyLoad, Postgres) {
  ThrowAwayPostgres server;
  std::string why;
  if (!server.Start(why)) GTEST_SKIP() << "no throw-away PostgreSQL: " << why;
  lobby::StorageOptions options;
  options.postgres = server.conninfo;
  options.connections = 8;
  {
    Lobby hostile(options);
    lobbytest::CheckInjectionChangesNothing(hostile);
    lobbytest::CheckNulIsRefused(hostile);
    hostile.storage->PurgeGames(INT64_MAX);
  }
  Lobby lobby(options);
  LoadAndReport(lobby, "postgresql");
  // Several lobby processes share one database: a second storage on it sees the same games.
  std::string error;
  auto second = lobby::Storage::Open(options, error);
  ASSERT_TRUE(second) << error;
  std::vector<lobby::GameRecord> games;
  ASSERT_TRUE(second->ListGames(0, 1000, games));
  EXPECT_EQ(games.size(), static_cast<size_t>(kClients));
}

TEST(LobbyLoad, PostgresBackOffIsSharedPerAccountAndAddress) {
  ThrowAwayPostgres server;
  std::string why;
  if (!server.Start(why)) GTEST_SKIP() << "no throw-away PostgreSQL: " << why;
  lobby::StorageOptions options;
  options.postgres = server.conninfo;
  Lobby lobby(options);
  ASSERT_TRUE(lobby.service);
  lobbytest::CheckBackOffIsSharedPerAccountAndAddress(lobby, options);
}

// While PostgreSQL is down every request that needs it is answered 503 (the scripts "*ERR1*", the
// pages a page that says so), an upload of an existing account never "*ERR3*"; once it is back,
// or after a restart, the lobby serves again by itself within seconds.
TEST(LobbyLoad, PostgresDownAnswers503AndTheLobbyReconnectsByItself) {
  ThrowAwayPostgres server;
  std::string why;
  if (!server.Start(why)) GTEST_SKIP() << "no throw-away PostgreSQL: " << why;
  lobby::StorageOptions options;
  options.postgres = server.conninfo;
  options.connections = 4;
  Lobby lobby(options);
  ASSERT_TRUE(lobby.service);
  const std::string digest = platform::Md5Hex("s3cret");
  ASSERT_EQ(lobby.storage->AddAccount({"ana", lobby::HashPasswordDigest(digest), "es", 0}), lobby::AddResult::Added);
  const auto list = [&] { return lobby.Call("leerpartidas.php", {{"Ver", "44"}}); };
  ASSERT_EQ(list().status, 200);

  ASSERT_TRUE(server.Stop());
  struct Case {
    const char* script;
    std::map<std::string, std::string> values;
    bool posted = false;
  };
  const Case cases[] = {
      {"leerpartidas.php", {{"Ver", "44"}}},
      {"crearpartida.php", {{"Ser", "ana"}, {"Por", "6500"}, {"Ver", "44"}}},
      {"actualizarpartida.php", {{"IP", "127.0.0.1"}, {"NJu", "1"}}},
      {"borrarpartida.php", {{"IP", "127.0.0.1"}}},
      {"actualizarrecord.php", {{"Jug", "ana"}, {"Pas", digest}, {"Fas", "Orbita"}}},
      {"cambiarcontrasenya.php", {{"Jug", "ana"}, {"Pas", digest}, {"NPa", digest}}},
      {"registro.php", {{"nombre", "bob"}, {"clave", "x"}, {"clave2", "x"}}, true},
      {"jugadores.php", {}},
  };
  for (int pass = 0; pass < 2; ++pass)   // the lost connections, then the failed reconnections
    for (const Case& c : cases) {
      lobby::Request request{c.script, c.values, "127.0.0.1", c.posted};
      const lobby::Reply reply = lobby.service->Handle(request);
      EXPECT_EQ(reply.status, 503) << c.script << " " << reply.text;
      if (reply.html) EXPECT_NE(reply.text.find("no está disponible"), std::string::npos) << c.script;
      else EXPECT_EQ(reply.text, "*ERR1*FFIINN") << c.script;
    }
  EXPECT_FALSE(lobby.storage->Available());

  const auto servesWithin = [&](int seconds) {
    const Clock::time_point back = Clock::now();
    while (Clock::now() - back < std::chrono::seconds(seconds)) {
      if (list().status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  ASSERT_TRUE(server.StartAgain());
  EXPECT_TRUE(servesWithin(10));
  EXPECT_TRUE(lobby.storage->Available());
  // The account is still there and checks as before (Orbita is not a stage of this lobby).
  EXPECT_EQ(lobby.Call("actualizarrecord.php", {{"Jug", "ana"}, {"Pas", digest}, {"Fas", "Orbita"}}).text.substr(0, 6),
            "*ERR5*");
  ASSERT_TRUE(server.Restart());
  EXPECT_TRUE(servesWithin(10));
}

TEST(LobbyLoad, PostgresKeptGamesAreClaimedOnMigration) {
  ThrowAwayPostgres server;
  std::string why;
  if (!server.Start(why)) GTEST_SKIP() << "no throw-away PostgreSQL: " << why;
  lobby::StorageOptions options;
  options.postgres = server.conninfo;
  Lobby lobby(options);
  lobbytest::CheckKeptGamesAreClaimedOnMigration(lobby, options);
}

TEST(LobbyLoad, PostgresTicketsAndTheProofQueue) {
  ThrowAwayPostgres server;
  std::string why;
  if (!server.Start(why)) GTEST_SKIP() << "no throw-away PostgreSQL: " << why;
  lobby::StorageOptions options;
  options.postgres = server.conninfo;
  Lobby lobby(options);
  lobbytest::CheckTickets(lobby);
  lobbytest::CheckProofQueue(lobby);
}

}  // namespace
