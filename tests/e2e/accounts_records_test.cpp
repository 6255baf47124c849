// Accounts and records end to end, headless: a real skarnid-lobby on a free loopback port knowing
// the program folder's stages; a player registers on its registration page (the form posted over
// HTTP); the game, with a name but no kept password, plays the sample stage offline with
// SubirOffline on and gives up; the lobby refuses the password (*ERR4*), "reintentar" opens the
// log-in window, the typed password is accepted and the record is uploaded again and kept. A
// second game's upload passes a relay that raises the score on the way: the lobby refuses it
// (*ERR5*) and the game shows "la puntuación se ha manipulado". The records page holds the first
// score only; the replay the game recorded of it plays again to the same total; neither the
// settings file nor the lobby's database holds the clear password.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/ini.h"
#include "platform/md5.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

constexpr const char* kPassword = "Kx7secret";

// Passes every request on to the lobby; once the lobby kept a record, it raises the score of the
// record uploads that follow.
class TamperingRelay {
public:
  explicit TamperingRelay(int lobbyPort) : lobby_("127.0.0.1", lobbyPort) {
    // Record uploads come posted with their replays.
    const auto relay = [this](const httplib::Request& req, httplib::Response& res) {
      httplib::Params params = req.params;
      const bool upload = req.matches[1] == "actualizarrecord.php";
      if (upload && kept_) {
        for (auto& [key, value] : params)
          if (key == "Rec") value = std::to_string(std::atoi(value.c_str()) + 5000);
      }
      auto answer = req.method == "POST"
                        ? lobby_.Post(httplib::append_query_params(req.path, params), req.body, "application/octet-stream")
                        : lobby_.Get(req.path, params, httplib::Headers{});
      if (!answer) {
        res.status = 502;
        return;
      }
      if (upload && answer->body.starts_with("OK")) kept_ = true;
      res.status = answer->status;
      res.set_content(answer->body, answer->get_header_value("Content-Type").c_str());
    };
    server_.Get(R"(/skarnid/online/([A-Za-z]+\.php))", relay);
    server_.Post(R"(/skarnid/online/([A-Za-z]+\.php))", relay);
    port = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~TamperingRelay() {
    server_.stop();
    thread_.join();
  }
  int port = 0;

private:
  httplib::Client lobby_;
  httplib::Server server_;
  std::atomic<bool> kept_{false};
  std::thread thread_;
};

TEST(AccountsRecords, RegisterLogInUploadARecordAndATamperedScoreIsRefused) {
  e2e::TempFolder temp("accounts_records");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  e2e::RunningProgram lobbyProgram(dist + "/skarnid-lobby",
                                   {"--port", "0", "--db", temp / "lobby.db", "--stages", dist, "--verifier", "none"});
  int port = 0;
  for (int i = 0; i < 200 && port <= 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string out = lobbyProgram.OutputSoFar();
    const size_t at = out.find("127.0.0.1:");
    if (at != std::string::npos) port = std::atoi(out.c_str() + at + 10);
  }
  ASSERT_GT(port, 0) << lobbyProgram.OutputSoFar();
  EXPECT_EQ(lobbyProgram.OutputSoFar().find(" 0 stages"), std::string::npos) << lobbyProgram.OutputSoFar();

  httplib::Client http("127.0.0.1", port);
  const httplib::Params form = {{"nombre", "Pilot"}, {"clave", kPassword}, {"clave2", kPassword}, {"pais", "es"}};
  auto registered = http.Post("/skarnid/online/registro.php", form);
  ASSERT_TRUE(registered);
  ASSERT_NE(registered->body.find("Cuenta creada: pilot"), std::string::npos) << registered->body;

  TamperingRelay relay(port);
  ASSERT_GT(relay.port, 0);
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\n"
                                       "Contrasenya=\r\nSubirOffline=1\r\n[Conexiones]\r\nURL=http://127.0.0.1:" +
                                           std::to_string(relay.port) + "/skarnid/online/\r\n"));
  // Frames of 100 ms. Fire is held while the ship climbs and dives (it shoots an enemy down);
  // Escape gives up (back in the room).
  std::string script = "at 70 key PRESS Space\n"     // menu: play offline
                       "at 90 key PRESS Space\n"     // room: choose the stage
                       "at 110 key PRESS Space\n"    // play
                       "at 115 key DOWN Space\n";
  for (int f = 120; f <= 360; f += 80)
    script += "at " + std::to_string(f) + " key DOWN Up\nat " + std::to_string(f + 15) + " key UP Up\nat " +
              std::to_string(f + 40) + " key DOWN Down\nat " + std::to_string(f + 55) + " key UP Down\n";
  script += "at 440 key UP Space\n"
            "at 450 key PRESS Escape\n"    // give up: the upload, *ERR4*
            "at 480 key PRESS Return\n"    // "reintentar"
            "at 490 key PRESS Return\n"    // log-in window: the name is kept, on to the password
            "at 493 text \"Kx7secret\"\n"
            "at 496 key PRESS Return\n"    // connect: the upload again, kept
            "at 520 key PRESS Space\n"     // play again
            "at 610 key PRESS Escape\n"    // give up: the tampered upload
            "at 640 key PRESS Return\n";   // close its message
  ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script", script));
  const e2e::RunResult run = e2e::RunProgram(
      dist + "/SkarnidOnline",
      {"--root", dist, "--seed", "7", "--fixed-step", "100", "--frames", "660", "--script", temp / "play.script",
       "--trace", temp / "run.trace"},
      "", 240);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "run.trace");
  const auto uploads = e2e::FindLines(trace, {"\"step\":\"record_upload\"", "Orbita"});
  std::string story;   // what happened, for a failure's message
  for (const std::string& line : trace)
    if (line.find("\"event\":\"flow\"") != std::string::npos || line.find("\"event\":\"web_") != std::string::npos ||
        line.find("\"event\":\"log_in\"") != std::string::npos || line.find("record_reply") != std::string::npos ||
        line.find("\"event\":\"message_box\"") != std::string::npos || line.find("give_up") != std::string::npos)
      story += line + "\n";
  ASSERT_EQ(uploads.size(), 2u) << "one upload per game\n" << story;
  EXPECT_EQ(uploads[0].find("cheats"), std::string::npos);
  // The first upload is refused for the missing password, then the log-in and its repetition.
  EXPECT_FALSE(e2e::FindLines(trace, {"\"event\":\"web_message\"", "la contraseña no es correcta"}).empty());
  EXPECT_FALSE(e2e::FindLines(trace, {"\"event\":\"log_in\"", "\"result\":\"ok\""}).empty());
  const auto replies = e2e::FindLines(trace, {"\"event\":\"record_reply\""});
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_NE(replies[0].find("\"accepted\":true"), std::string::npos) << replies[0];
  EXPECT_NE(replies[1].find("\"accepted\":false"), std::string::npos) << replies[1];
  EXPECT_FALSE(e2e::FindLines(trace, {"\"event\":\"web_message\"",
                                      "error al subir la puntuación a la web\\nla puntuación se ha manipulado"})
                   .empty());

  // The record on the records page: the first game's total, as the game traced it.
  const std::string firstTotal = uploads[0].substr(0, uploads[0].rfind('"'));
  const std::string total = firstTotal.substr(firstTotal.rfind(' ') + 1);
  EXPECT_GT(std::atoi(total.c_str()), 0) << uploads[0];
  auto page = http.Get("/skarnid/online/jugadores.php?publi=n");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<h2>Orbita</h2>"), std::string::npos) << page->body;
  EXPECT_NE(page->body.find(">pilot</a></td><td>es</td><td class=\"n\">" + total + "</td>"), std::string::npos)
      << total << "\n" << page->body;
  // Each game left its replay (played from the menu, with a give-up): the first plays again to
  // the total it uploaded. (The lobby here keeps records without playing their replays, so its
  // replies come while the frames run; tests/e2e/replay_test.cpp has its verifier.)
  std::vector<std::string> replays;
  std::string first;
  for (const auto& entry : std::filesystem::directory_iterator(dist + "/Replays")) {
    std::string bytes;
    ASSERT_TRUE(platform::ReadFileBytes(entry.path(), bytes));
    if (bytes.find("\nTotal: " + total + "\n") != std::string::npos) first = entry.path();
    replays.push_back(entry.path());
  }
  ASSERT_EQ(replays.size(), 2u);
  ASSERT_FALSE(first.empty()) << "no replay of the first game";
  const e2e::RunResult again = e2e::RunProgram(dist + "/SkarnidOnline", {"--root", dist, "--replay", first});
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_NE(again.output.find(" total=" + total + " "), std::string::npos) << again.output;

  // No clear password anywhere; the settings keep no password (the remember box was off).
  lobbyProgram.Terminate();
  lobbyProgram.Wait(10);
  std::string settings, database, wal;
  ASSERT_TRUE(platform::ReadFileBytes(dist + "/Skarnid Online.ini", settings));
  ASSERT_TRUE(platform::ReadFileBytes(temp / "lobby.db", database));
  platform::ReadFileBytes(temp / "lobby.db-wal", wal);
  for (const std::string& file : {settings, database + wal}) {
    EXPECT_EQ(file.find(kPassword), std::string::npos);
    EXPECT_EQ(file.find(platform::Md5Hex(kPassword)), std::string::npos) << "the lobby keeps only a hash of it";
  }
  EXPECT_NE(database.find("$argon2id$"), std::string::npos);
  EXPECT_EQ(platform::IniFile(dist + "/Skarnid Online.ini").ReadString("Perfil", "Contrasenya", "?"), "");
}

}  // namespace
