// A stage travelling with the session. StageShare: a host whose only stage is one the two guests
// lack; one guest takes the host's offer at once (its setting), the other answers the question in
// the room (F7); both show the progress bar, receive the stage byte for byte, check it and play it
// with the host. StageShareHostile: a host played by this test offers one stage after another, each
// broken in its own way; the real guest refuses each with a line in the room and writes nothing
// outside its stages folder, and no half-received stage stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "stageformat/digest.h"
#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using e2e::Traced;
using e2e::WaitFor;

// Every file under `dir` by relative path, with its bytes.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
    if (!e.is_regular_file()) continue;
    std::string bytes;
    platform::ReadFileBytes(e.path().string(), bytes);
    out[fs::relative(e.path(), dir).string()] = bytes;
  }
  return out;
}

// A lobby with accounts (password "x"), as the joining and hosting menus expect.
struct Lobby {
  // The lobby keeps the records of the stages of the program folder `stages`.
  Lobby(const e2e::TempFolder& temp, const std::string& stages)
      : program(SKARNID_DIST_DIR "/skarnid-lobby", {"--port", "0", "--db", temp / "lobby.db", "--stages", stages}),
        port(e2e::LobbyPort(program)) {}
  bool Register(const char* name) {
    httplib::Client http("127.0.0.1", port);
    auto r = http.Post("/skarnid/online/registro.php", httplib::Params{{"nombre", name}, {"clave", "x"}, {"clave2", "x"}});
    return r && r->body.find("Cuenta creada") != std::string::npos;
  }
  std::string Settings(const std::string& name, const std::string& conexiones) const {
    return "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=" + name + "\r\nContrasenya=x\r\n[Conexiones]\r\n" +
           conexiones + "MapearPuerto=0\r\nURL=http://127.0.0.1:" + std::to_string(port) +
           "/skarnid/online\r\n[Configuracion]\r\nIntervalo=40\r\n";
  }
  e2e::RunningProgram program;
  int port;
};

// The menu's join item, then the address and port typed into the games window (its corner at 80, 91).
// With no game listed the window first says so in a message box, which Return closes.
std::string JoinScript(int port, bool noGames = false) {
  return std::string("at 250 key PRESS Down\nat 260 key PRESS Space\n") + (noGames ? "at 285 key PRESS Return\n" : "") +
         "at 300 mouse click 300 313\n"
         "at 302 text \"127.0.0.1\"\nat 305 mouse click 530 313\n"
         "at 307 key PRESS Backspace\nat 309 key PRESS Backspace\nat 311 key PRESS Backspace\n"
         "at 313 key PRESS Backspace\nat 315 key PRESS Backspace\n"
         "at 317 text \"" + std::to_string(port) + "\"\nat 320 key PRESS Return\n";
}

// The progress bar's green (the part received) and the question's yellow frame, in a room picture.
int Count(const std::string& png, uint32_t colour) {
  e2e::Picture p;
  if (!p.Load(png)) return -1;
  return p.Count(0, 0, p.Width(), p.Height(), [&](uint32_t rgb) { return rgb == colour; });
}

TEST(StageShare, TwoGuestsReceiveTheHostsStageAndPlayItTogether) {
  e2e::TempFolder temp("stage_share");
  const int port = e2e::FreePort();
  ASSERT_GT(port, 0);
  // The host's only stage, "Regalo": a stage as the editor writes one (a shipped one's files under
  // another name, its map's free text line changed so that no guest has it under any name, and
  // the digest stored again; 4.5 MB with its music, so that its journey takes a few seconds). The
  // lobby keeps its records.
  const std::string hugo = temp / "hugo";
  ASSERT_TRUE(e2e::LinkProgramFolder(hugo, ""));
  fs::remove(hugo + "/Mapas");
  const std::string gift = hugo + "/Mapas/Regalo";
  fs::create_directories(gift);
  fs::copy(SKARNID_DIST_DIR "/Mapas/Orbita", gift, fs::copy_options::recursive);
  std::string map;
  ASSERT_TRUE(platform::ReadFileBytes(gift + "/mapa.pmg", map));
  ASSERT_EQ(map.find("\r\n\r\n"), map.find("\r\n"));
  map.insert(map.find("\r\n") + 2, "Regalo");
  ASSERT_TRUE(platform::WriteFileBytes(gift + "/mapa.pmg", map));
  ASSERT_TRUE(e2e::RestampDigest(SKARNID_DIST_DIR, gift));
  const std::map<std::string, std::string> sent = FilesOf(gift);
  const std::string digest = stage::StageDigest(gift);
  Lobby lobby(temp, hugo);
  ASSERT_GT(lobby.port, 0) << lobby.program.OutputSoFar();
  for (const char* name : {"hugo", "ana", "bea"}) ASSERT_TRUE(lobby.Register(name)) << name;
  ASSERT_TRUE(platform::WriteFileBytes(hugo + "/Skarnid Online.ini",
                                       lobby.Settings("hugo", "Puerto=" + std::to_string(port) + "\r\n")));

  struct Copy {
    std::string name, folder, trace, data;
    std::unique_ptr<e2e::RunningProgram> program;
  };
  // Hugo creates the game, chooses the stage at 400 and plays at 900; ana takes stages without a
  // question; bea is asked and presses F7. Everybody gives up at about 1050.
  struct Plan {
    const char* name;
    const char* conexiones;
    std::string script;
    std::vector<std::pair<int, const char*>> shots;
  } plans[] = {
      {"hugo", "", "at 150 key PRESS Down\nat 155 key PRESS Down\nat 160 key PRESS Space\nat 400 key PRESS Space\n"
                   "at 900 key PRESS Space\nat 1050 key PRESS Escape\n", {}},
      {"ana", "RecibirFases=2\r\n", JoinScript(port) + "at 1030 key PRESS Escape\n", {{440, "progress"}}},
      {"bea", "", JoinScript(port) + "at 470 key PRESS F7\nat 1030 key PRESS Escape\n", {{455, "question"}, {500, "progress"}}},
  };
  std::vector<Copy> copies;
  for (const Plan& plan : plans) {
    Copy c{plan.name, temp / plan.name, temp / (std::string(plan.name) + ".trace"), temp / (std::string(plan.name) + "_data")};
    if (c.name != "hugo") ASSERT_TRUE(e2e::LinkProgramFolder(c.folder, lobby.Settings(c.name, plan.conexiones)));
    const std::string script = temp / (c.name + ".script");
    ASSERT_TRUE(platform::WriteFileBytes(script, plan.script));
    std::vector<std::string> args = {"--root", c.folder, "--seed", "7", "--frames", "1200", "--script", script,
                                     "--trace", c.trace};
    for (auto [frame, what] : plan.shots) {
      args.push_back("--screenshot");
      args.push_back(std::to_string(frame) + ":" + temp / (c.name + "_" + what + ".png"));
    }
    c.program = std::make_unique<e2e::RunningProgram>(c.folder + "/SkarnidOnline", args, "",
                                                      std::vector<std::string>{"XDG_DATA_HOME=" + c.data});
    copies.push_back(std::move(c));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  const Copy &host = copies[0], &ana = copies[1], &bea = copies[2];
  // Each guest's copy is read as soon as it has come (before play adds the best score to Info.ini).
  for (const Copy* g : {&ana, &bea}) {
    ASSERT_TRUE(WaitFor([&] { return Traced(g->trace, {"\"step\":\"stage_received\""}); }, 90)) << g->name;
    const std::string received = g->data + "/SkarnidOnline/Mapas/Regalo";
    EXPECT_TRUE(FilesOf(received) == sent) << g->name << ": the files differ from the host's";
    // Nothing but the stage in the stages folder: no temporary folder is left.
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(g->data + "/SkarnidOnline/Mapas")) entries.push_back(e.path().filename());
    EXPECT_EQ(entries, std::vector<std::string>{"Regalo"}) << g->name;
  }
  for (Copy& c : copies) {
    const e2e::RunResult r = c.program->Wait(120);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.output;
  }
  // The host offered and sent the stage to each; each said it has it.
  for (int player : {2, 3}) {
    const std::string who = "\"player\":" + std::to_string(player);
    EXPECT_TRUE(Traced(host.trace, {"\"step\":\"stage_sent\"", "Regalo", who})) << player;
    EXPECT_TRUE(Traced(host.trace, {"\"step\":\"stage_have\"", "Regalo", who})) << player;
  }
  // Bea was asked; ana was not. Both loaded the stage with the host's digest and played it.
  EXPECT_TRUE(Traced(bea.trace, {"\"step\":\"stage_offer\"", "Regalo"}));
  for (const Copy* c : {&host, &ana, &bea}) {
    EXPECT_TRUE(Traced(c->trace, {"\"event\":\"stage_loaded\"", "\"stage\":\"Regalo\"", "\"digest\":\"" + digest + "\""}))
        << c->name;
    EXPECT_TRUE(Traced(c->trace, {"\"event\":\"state\"", "\"from\":5", "\"to\":6"})) << c->name;
  }
  for (const Copy* c : {&ana, &bea}) {
    EXPECT_TRUE(Traced(c->trace, {"\"step\":\"start_from_host\""})) << c->name;
    // The lobby takes their records of the stage: the same name, the same digest.
    EXPECT_TRUE(Traced(c->trace, {"\"step\":\"record_upload\"", "Regalo"})) << c->name;
    EXPECT_TRUE(Traced(c->trace, {"\"event\":\"record_reply\"", "\"accepted\":true"})) << c->name;
  }
  // The host never asked whether to play without them.
  EXPECT_FALSE(Traced(host.trace, {"\"event\":\"message_box\""}));
  // The pictures: the question on bea's room (a yellow band), and the bar part-filled on both.
  EXPECT_GT(Count(temp / "bea_question.png", 0xFFFF00), 900);
  for (const char* who : {"ana", "bea"}) {
    const int filled = Count(temp / (std::string(who) + "_progress.png"), 0x008000);
    EXPECT_GT(filled, 200) << who << ": no bar filled in";
    EXPECT_LT(filled, 460 * 16) << who << ": the bar was already full";
  }
}

// ---- a hostile host ----

using e2e::Unwire;
using e2e::Wire;
std::string Control(int code, const std::string& body = "") { return std::string(1, Wire(code)) + body; }

// A host that speaks the protocol just far enough: it admits one guest and answers its questions.
class FakeHost {
public:
  explicit FakeHost(int port) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    listening_ = bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener_, 4) == 0;
  }
  ~FakeHost() {
    if (guest_ >= 0) close(guest_);
    close(listener_);
  }
  bool Listening() const { return listening_; }
  bool Accept(int seconds) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) != 1) return false;
    guest_ = accept(listener_, nullptr, nullptr);
    return guest_ >= 0;
  }
  void Send(const std::string& payload) {
    const std::string frame = std::string{Wire(static_cast<int>(payload.size() % 128)), Wire(static_cast<int>(payload.size() / 128))} + payload;
    for (size_t at = 0; at < frame.size();) {
      const ssize_t n = send(guest_, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }
  // The next frame whose first byte is one of `codes` (others are read and dropped); empty when
  // none comes within the time.
  std::string Expect(std::initializer_list<int> codes, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      while (buffer_.size() >= 2) {
        const size_t length = static_cast<size_t>(Unwire(buffer_[0]) + Unwire(buffer_[1]) * 128);
        if (buffer_.size() < 2 + length) break;
        const std::string payload = buffer_.substr(2, length);
        buffer_.erase(0, 2 + length);
        if (!payload.empty() && std::find(codes.begin(), codes.end(), Unwire(payload[0])) != codes.end()) return payload;
        if (codes.size() == 0 && !payload.empty()) return payload;
      }
      const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) return {};
      pollfd p{guest_, POLLIN, 0};
      if (poll(&p, 1, left) != 1) return {};
      char chunk[4096];
      const ssize_t n = recv(guest_, chunk, sizeof chunk, 0);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Message 103: the stage of `folder`, level 1, not running, no time left.
  void Announce(const std::string& folder) {
    Send(Control(103, std::string("0000") + Wire(1) + Wire(0) + static_cast<char>(128) + static_cast<char>(128) + Wire(0) + folder));
  }

private:
  int listener_ = -1, guest_ = -1;
  bool listening_ = false;
  std::string buffer_;
};

TEST(StageShareHostile, EveryBrokenStageIsRefusedAndNothingIsLeft) {
  e2e::TempFolder temp("stage_share_hostile");
  const int port = e2e::FreePort();
  ASSERT_GT(port, 0);
  FakeHost host(port);
  ASSERT_TRUE(host.Listening());
  Lobby lobby(temp, SKARNID_DIST_DIR);
  ASSERT_GT(lobby.port, 0) << lobby.program.OutputSoFar();
  ASSERT_TRUE(lobby.Register("bea"));
  const std::string folder = temp / "bea", trace = temp / "bea.trace", script = temp / "bea.script", data = temp / "data";
  ASSERT_TRUE(e2e::LinkProgramFolder(folder, lobby.Settings("bea", "RecibirFases=2\r\nTiempoFases=2000\r\n")));
  ASSERT_TRUE(platform::WriteFileBytes(script, JoinScript(port, true)));
  e2e::RunningProgram guest(folder + "/SkarnidOnline", {"--root", folder, "--seed", "7", "--frames", "100000",
                                                        "--script", script, "--trace", trace},
                            "", {"XDG_DATA_HOME=" + data});
  ASSERT_TRUE(host.Accept(60)) << guest.OutputSoFar();
  host.Send(Control(110, "UTF-8"));
  ASSERT_FALSE(host.Expect({110}, 5000).empty());
  host.Send(Control(113, std::string(1, Wire(1)) + "falso$" + Wire(2) + "bea$"));
  host.Send(Control(106, "044127.0.0.1"));

  const std::string absolute = temp / "absoluto.txt";
  const std::string zeros(32, '0');
  auto offer = [&](const std::string& folder, size_t files, uint64_t total) {
    host.Send(Control(112, "1" + zeros + "|" + std::to_string(files) + "|" + std::to_string(total) + "|" + folder));
  };
  auto file = [&](const std::string& name, uint64_t size) { host.Send(Control(115, std::to_string(size) + "|" + name)); };
  auto bytes = [&](const std::string& text) { host.Send(Control(116, text)); };
  struct Case {
    const char* what;
    const char* reason;                        // as the guest's trace names it
    std::function<void(const std::string&)> send;
  } cases[] = {
      {"a name with ..", "name", [&](const std::string& f) { offer(f, 1, 5); file("..\\fuera.txt", 5); bytes("fuera"); }},
      {"a name with /", "name", [&](const std::string& f) { offer(f, 1, 5); file("../fuera.txt", 5); bytes("fuera"); }},
      {"an absolute path", "name", [&](const std::string& f) { offer(f, 1, 5); file(absolute, 5); bytes("fuera"); }},
      {"a file over the limit", "too big",
       [&](const std::string& f) { offer(f, 1, 64ull << 20); file("mapa.pmg", (64ull << 20) + 1); bytes("12"); }},
      {"more files than the limit", "too many files", [&](const std::string& f) {
         offer(f, 500, 0);
         for (int i = 0; i <= 500; ++i) file("f" + std::to_string(i) + ".txt", 0);
       }},
      {"a wrong digest", "digest", [&](const std::string& f) {
         offer(f, 3, 9);
         for (const char* name : {"Info.ini", "mapa.pmg", "eventos.pme"}) {
           file(name, 3);
           bytes("abc");
         }
         host.Send(Control(117));
       }},
      {"a transfer that never ends", "timed out", [&](const std::string& f) {
         offer(f, 1, 1000);
         file("mapa.pmg", 1000);
         for (int i = 0; i < 20 && host.Expect({114}, 250).empty(); ++i) bytes("x");
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string stage = "Mala" + std::to_string(++n);
    SCOPED_TRACE(c.what);
    host.Announce(stage);
    const std::string ask = host.Expect({111}, 30000);
    ASSERT_EQ(ask, Control(111, stage)) << guest.OutputSoFar();
    c.send(stage);
    const std::string refused = "\"detail\":\"" + std::string(c.reason) + " " + stage + "\"";
    ASSERT_TRUE(WaitFor([&] { return Traced(trace, {"\"step\":\"stage_refused\"", refused}); }, 10)) << c.what;
    // The room says so.
    EXPECT_TRUE(Traced(trace, {"\"event\":\"chat_line\"", "\"sender\":\"error\"", "no se ha recibido la fase \\\"" + stage}));
  }
  guest.Terminate();
  guest.Wait(20);
  // Nothing was installed, nothing half-received stays, nothing was written outside the stages folder.
  std::vector<std::string> left;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(data, ec)) left.push_back(fs::relative(e.path(), data).string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"SkarnidOnline", "SkarnidOnline/Mapas"}));
  EXPECT_FALSE(fs::exists(absolute));
  EXPECT_FALSE(fs::exists(temp / "fuera.txt"));
  EXPECT_FALSE(fs::exists(folder + "/Mapas/fuera.txt"));
}

}  // namespace
