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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/paths.h"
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
    const std::string lobbies = std::to_string(e2e::FreePort()) + " " + std::to_string(e2e::FreePort());
    started_ = std::system(("'" SKARNID_SOURCE_DIR "/scripts/lobby-stack.sh' start --dir '" + dir_ + "' --https-port " +
                            std::to_string(https) + " --http-port " + std::to_string(http) + " --lobby-ports '" +
                            lobbies + "' --lobby '" SKARNID_DIST_DIR "/skarnid-lobby' --stages '" SKARNID_DIST_DIR
                            "' >'" + dir_ + ".out' 2>&1")
                   .c_str()) == 0;
    return started_;
  }
  ~Stack() {
    std::system(("'" SKARNID_SOURCE_DIR "/scripts/lobby-stack.sh' stop --dir '" + dir_ + "' >/dev/null 2>&1").c_str());
  }
  std::string Url() const { return "https://127.0.0.1:" + std::to_string(https) + "/skarnid/online/"; }
  std::string CaFile() const { return dir_ + "/tls/ca.pem"; }
  int https = 0, http = 0;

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

}  // namespace
