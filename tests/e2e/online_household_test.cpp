// A household behind one address: a real hosting copy, three real guest copies that join it by
// address at the same moment, and four connections of the test that join the way the game does
// (each names itself a round trip after the host's offer of UTF-8), all from 127.0.0.1 within one
// round trip. All seven are admitted. Then one guest's copy is stopped (SIGSTOP) for six seconds:
// the host shows who has not been heard and since when (its trace and a red band in its room's
// screenshot), and the band goes once she is heard again (SIGCONT).
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

using e2e::Traced;
using e2e::Unwire;
using e2e::WaitFor;
using e2e::Wire;

std::string Frame(const std::string& payload) {
  return std::string{Wire(static_cast<int>(payload.size() % 128)), Wire(static_cast<int>(payload.size() / 128))} + payload;
}

// A joiner of the test: connects at once; on the host's offer of UTF-8 (110) it accepts and sends
// its name, as the game does; then says its room state every 200 ms, reads what comes, and keeps
// the control messages it was sent.
class Joiner {
public:
  Joiner(int port, std::string name) : name_(std::move(name)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) thread_ = std::thread([this] { Run(); });
  }
  ~Joiner() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }
  int Index() const { return index_; }
  int Refusal() const { return refusal_; }

private:
  void Send(const std::string& payload) {
    const std::string f = Frame(payload);
    send(fd_, f.data(), f.size(), MSG_NOSIGNAL);
  }
  void Run() {
    std::string buffer;
    auto lastTalk = std::chrono::steady_clock::now();
    while (!stop_) {
      char chunk[4096];
      const ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n == 0) return;
      if (n > 0) buffer.append(chunk, static_cast<size_t>(n));
      while (buffer.size() >= 2) {
        const size_t length = static_cast<size_t>(Unwire(buffer[0]) + Unwire(buffer[1]) * 128);
        if (buffer.size() < 2 + length) break;
        const std::string p = buffer.substr(2, length);
        buffer.erase(0, 2 + length);
        if (p.empty()) continue;
        const int code = Unwire(p[0]);
        if (code == 110 && !named_) {
          named_ = true;
          Send(p);       // "UTF-8" back
          Send(name_);
        } else if (code == 120 && p.size() > 1) {
          refusal_ = p[1] - '0';
        } else if (code == 113) {   // the player list: its number
          for (size_t i = 1; i + 1 < p.size();) {
            const size_t end = p.find('$', i + 1);
            if (end == std::string::npos) break;
            if (p.substr(i + 1, end - i - 1) == name_) index_ = Unwire(p[i]);
            i = end + 1;
          }
        }
      }
      if (index_ > 0 && std::chrono::steady_clock::now() - lastTalk > std::chrono::milliseconds(200)) {
        Send(std::string{Wire(4), Wire(index_), 'N'});
        lastTalk = std::chrono::steady_clock::now();
      }
      if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
  }
  std::string name_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false}, named_{false};
  std::atomic<int> index_{0}, refusal_{0};
};

int FrameOf(const std::string& line) { return std::atoi(line.c_str() + line.find("\"frame\":") + 8); }

TEST(OnlineHousehold, CopiesBehindOneAddressJoinTogetherAndASilentOneIsShown) {
  e2e::TempFolder temp("online_household");
  const int port = e2e::FreePort();
  ASSERT_GT(port, 0);
  e2e::RunningProgram lobby(SKARNID_DIST_DIR "/skarnid-lobby",
                            {"--port", "0", "--db", temp / "lobby.db", "--stages", SKARNID_DIST_DIR});
  const int lobbyPort = e2e::LobbyPort(lobby);
  ASSERT_GT(lobbyPort, 0) << lobby.OutputSoFar();
  auto settings = [&](const std::string& name) {
    return "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=" + name + "\r\nContrasenya=x\r\n[Conexiones]\r\nPuerto=" +
           std::to_string(port) + "\r\nMapearPuerto=0\r\nURL=http://127.0.0.1:" + std::to_string(lobbyPort) +
           "/skarnid/online\r\n[Configuracion]\r\nIntervalo=40\r\n";
  };
  // The host creates the game (the menu's third item) and waits in the room; its room is
  // photographed every 40 frames.
  const std::string hostFolder = temp / "hugo", hostTrace = temp / "hugo.trace", hostScript = temp / "hugo.script";
  ASSERT_TRUE(e2e::LinkProgramFolder(hostFolder, settings("hugo")));
  ASSERT_TRUE(platform::WriteFileBytes(hostScript, "at 150 key PRESS Down\nat 155 key PRESS Down\nat 160 key PRESS Space\n"));
  std::vector<std::string> hostArgs = {"--root", hostFolder, "--seed", "7", "--frames", "100000", "--script", hostScript,
                                       "--trace", hostTrace};
  for (int frame = 400; frame <= 4000; frame += 40) {
    hostArgs.push_back("--screenshot");
    hostArgs.push_back(std::to_string(frame) + ":" + temp / ("hugo_" + std::to_string(frame) + ".png"));
  }
  e2e::RunningProgram host(hostFolder + "/SkarnidOnline", hostArgs);
  ASSERT_TRUE(WaitFor([&] { return Traced(hostTrace, {"\"event\":\"state\"", "\"to\":4"}); }, 90)) << host.OutputSoFar();

  // Three real copies join by address at the same moment, and four joiners of the test with them.
  const char* guests[] = {"ana", "bea", "cid"};
  std::vector<std::unique_ptr<e2e::RunningProgram>> copies;
  for (const char* name : guests) {
    const std::string folder = temp / name, script = temp / (std::string(name) + ".script");
    ASSERT_TRUE(e2e::LinkProgramFolder(folder, settings(name)));
    ASSERT_TRUE(platform::WriteFileBytes(script, e2e::JoinByAddressScript(port)));
    copies.push_back(std::make_unique<e2e::RunningProgram>(
        folder + "/SkarnidOnline", std::vector<std::string>{"--root", folder, "--seed", "7", "--frames", "100000", "--script",
                                                            script, "--trace", temp / (std::string(name) + ".trace")}));
  }
  ASSERT_TRUE(WaitFor([&] { return Traced(temp / "ana.trace", {"\"step\":\"joined\""}); }, 90)) << copies[0]->OutputSoFar();
  std::vector<std::unique_ptr<Joiner>> joiners;
  for (int i = 1; i <= 4; ++i) joiners.push_back(std::make_unique<Joiner>(port, "j" + std::to_string(i)));

  const auto admitted = [&] { return e2e::FindLines(e2e::ReadLines(hostTrace), {"\"step\":\"admitted\""}).size(); };
  EXPECT_TRUE(WaitFor([&] { return admitted() == 7; }, 30)) << admitted();
  for (const char* name : guests)
    EXPECT_TRUE(WaitFor([&] { return Traced(temp / (std::string(name) + ".trace"), {"\"step\":\"listed\""}); }, 10)) << name;
  for (auto& j : joiners) {
    EXPECT_GT(j->Index(), 1);
    EXPECT_EQ(j->Refusal(), 0);
  }
  // (The lobby's reachability probe is a newcomer that leaves without a word: not turned away.)
  EXPECT_FALSE(Traced(hostTrace, {"\"step\":\"newcomer_closed\"", "\"detail\":\"busy\""}));
  EXPECT_FALSE(Traced(hostTrace, {"\"step\":\"newcomer_refused\""}));

  // Bea's copy stops for six seconds: from two seconds on the host shows her silence, until she
  // is heard again.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  ASSERT_EQ(kill(copies[1]->Pid(), SIGSTOP), 0);
  const bool shown = WaitFor([&] { return Traced(hostTrace, {"\"step\":\"link_silent\"", "\"detail\":\"bea "}); }, 5);
  std::this_thread::sleep_for(std::chrono::seconds(4));
  ASSERT_EQ(kill(copies[1]->Pid(), SIGCONT), 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(WaitFor([&] { return Traced(hostTrace, {"\"step\":\"link_silent_end\"", "\"detail\":\"bea\""}); }, 10));
  std::this_thread::sleep_for(std::chrono::seconds(3));   // photographs after her return
  const auto lines = e2e::ReadLines(hostTrace);
  const auto from = e2e::FindLines(lines, {"\"step\":\"link_silent\"", "\"detail\":\"bea "});
  const auto to = e2e::FindLines(lines, {"\"step\":\"link_silent_end\"", "\"detail\":\"bea\""});
  ASSERT_FALSE(from.empty());
  ASSERT_FALSE(to.empty());
  EXPECT_FALSE(Traced(hostTrace, {"\"step\":\"player_removed\""}));
  // The room's pictures before, during and after: only those during her silence hold the red band
  // (its frame alone is 960 red pixels).
  const int silentFrom = FrameOf(from.back()), silentTo = FrameOf(to.back());
  const auto redPixels = [&](int frame) {
    e2e::Picture p;
    if (!p.Load(temp / ("hugo_" + std::to_string(frame) + ".png"))) return -1;
    return p.Count(0, 0, p.Width(), p.Height(),
                   [](uint32_t rgb) { return (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) < 60 && (rgb & 0xFF) < 60; });
  };
  const int before = (silentFrom - 40) / 40 * 40, during = (silentFrom + 39) / 40 * 40 + 40, after = (silentTo + 39) / 40 * 40 + 40;
  ASSERT_LT(during, silentTo) << silentFrom << " " << silentTo;
  const int red[] = {redPixels(before), redPixels(during), redPixels(after)};
  std::printf("red pixels in the host's room: before %d, during bea's silence %d, after %d\n", red[0], red[1], red[2]);
  ASSERT_GE(red[0], 0);
  ASSERT_GE(red[2], 0);
  EXPECT_GT(red[1], red[0] + 800);
  EXPECT_LT(red[2], red[1] - 800);

  joiners.clear();
  for (auto& c : copies) c->Terminate();
  host.Terminate();
  for (auto& c : copies) EXPECT_EQ(c->Wait(30).exitCode, 0);
  EXPECT_EQ(host.Wait(30).exitCode, 0);
}

}  // namespace

namespace {

// The number after `"key":` in a trace line.
int NumberOf(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 3);
}

TEST(OnlineOutage, EnemiesAGuestReceivesLateAfterAnOutageDoNotLiveOnWhereNobodyElseSeesThem) {
  // A host (its autopilot flying and shooting) and a guest fly a stage; the guest's copy stops for 20 s (SIGSTOP) while the host's
  // enemies come and go. When it goes on, what the host sent meanwhile arrives at once: no enemy
  // the guest makes then may be one that had already died or left on the host.
  e2e::TempFolder temp("online_outage");
  const int port = e2e::FreePort();
  ASSERT_GT(port, 0);
  e2e::RunningProgram lobby(SKARNID_DIST_DIR "/skarnid-lobby",
                            {"--port", "0", "--db", temp / "lobby.db", "--stages", SKARNID_DIST_DIR});
  const int lobbyPort = e2e::LobbyPort(lobby);
  ASSERT_GT(lobbyPort, 0) << lobby.OutputSoFar();
  auto start = [&](const std::string& name, const std::string& script, bool autopilot) {
    const std::string folder = temp / name;
    EXPECT_TRUE(e2e::LinkProgramFolder(
        folder, "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=" + name + "\r\nContrasenya=x\r\n[Conexiones]\r\nPuerto=" +
                    std::to_string(port) + "\r\nMapearPuerto=0\r\nURL=http://127.0.0.1:" + std::to_string(lobbyPort) +
                    "/skarnid/online\r\n[Configuracion]\r\nIntervalo=40\r\n"));
    EXPECT_TRUE(platform::WriteFileBytes(temp / (name + ".script"), script));
    std::vector<std::string> args = {"--root", folder, "--seed", "7", "--frames", "100000", "--script",
                                     temp / (name + ".script"), "--trace", temp / (name + ".trace")};
    if (autopilot) args.push_back("--autopilot");
    return std::make_unique<e2e::RunningProgram>(folder + "/SkarnidOnline", args);
  };
  // The host creates the game, chooses the highlighted stage and plays it (ana is in by then); its
  // autopilot flies the stage.
  auto host = start("hugo", "at 150 key PRESS Down\nat 155 key PRESS Down\nat 160 key PRESS Space\n"
                            "at 400 key PRESS Space\nat 700 key PRESS Space\n", true);
  const std::string hostTrace = temp / "hugo.trace", anaTrace = temp / "ana.trace";
  ASSERT_TRUE(WaitFor([&] { return Traced(hostTrace, {"\"event\":\"state\"", "\"to\":4"}); }, 90)) << host->OutputSoFar();
  auto ana = start("ana", e2e::JoinByAddressScript(port), false);
  ASSERT_TRUE(WaitFor([&] { return Traced(anaTrace, {"\"step\":\"listed\""}); }, 90)) << ana->OutputSoFar();
  ASSERT_TRUE(WaitFor([&] { return Traced(hostTrace, {"\"step\":\"stage_chosen\""}); }, 30));
  ASSERT_TRUE(WaitFor([&] { return Traced(anaTrace, {"\"event\":\"state\"", "\"to\":6"}); }, 60));
  ASSERT_TRUE(WaitFor([&] { return !e2e::FindLines(e2e::ReadLines(anaTrace), {"\"event\":\"enemy_spawn\""}).empty(); }, 30));
  ASSERT_EQ(kill(ana->Pid(), SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::seconds(20));
  const auto hostAtResume = e2e::ReadLines(hostTrace);
  const int hostFrameAtResume = FrameOf(hostAtResume.back());
  const size_t anaLinesAtResume = e2e::ReadLines(anaTrace).size();
  ASSERT_EQ(kill(ana->Pid(), SIGCONT), 0);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  ana->Terminate();
  host->Terminate();
  EXPECT_EQ(ana->Wait(30).exitCode, 0);
  EXPECT_EQ(host->Wait(30).exitCode, 0);

  // The enemies that had died or left on the host before the guest went on.
  std::vector<int> goneOnHost;
  for (const std::string& l : hostAtResume)
    if (l.find("\"event\":\"enemy_die\"") != std::string::npos || l.find("\"event\":\"enemy_gone\"") != std::string::npos)
      goneOnHost.push_back(NumberOf(l, "id"));
  int spawnedOnHost = 0;
  for (const std::string& l : hostAtResume) spawnedOnHost += l.find("\"event\":\"enemy_spawn\"") != std::string::npos;
  // What the guest made in the first two seconds after it went on (the late burst).
  const auto anaLines = e2e::ReadLines(anaTrace);
  ASSERT_GT(anaLines.size(), anaLinesAtResume);
  const int resumeFrame = FrameOf(anaLines[anaLinesAtResume]);
  std::vector<int> madeLate, ghosts;
  for (size_t i = anaLinesAtResume; i < anaLines.size(); ++i) {
    const std::string& l = anaLines[i];
    if (l.find("\"event\":\"enemy_spawn\"") == std::string::npos || FrameOf(l) > resumeFrame + 50) continue;
    const int id = NumberOf(l, "id");
    madeLate.push_back(id);
    if (std::find(goneOnHost.begin(), goneOnHost.end(), id) != goneOnHost.end()) ghosts.push_back(id);
  }
  const size_t dropped = e2e::FindLines(anaLines, {"\"step\":\"late_spawn_dropped\""}).size();
  std::printf("host: %d enemies made, %zu gone by frame %d; guest after 20 s stopped: %zu late creations dropped, "
              "%zu made in its first 2 s, %zu of them already gone on the host\n",
              spawnedOnHost, goneOnHost.size(), hostFrameAtResume, dropped, madeLate.size(), ghosts.size());
  EXPECT_GT(dropped, 0u);
  EXPECT_TRUE(ghosts.empty());
}

}  // namespace
