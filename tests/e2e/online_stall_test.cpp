// A real hosting copy of the game on 127.0.0.1 and guests played by raw sockets of the test. A
// well-behaved guest ("ana") reads everything and notes when each frame from the host arrives;
// meanwhile the host's player keeps a message box open for a few seconds, then other guests
// misbehave in turn: one floods chat and never reads, one sends a private
// line to a name nobody has, one floods 2,000-character lines, and twenty connections from one
// address hold newcomer places without a name (more than one address may hold). Through each, ana's largest gap between frames and the host's slowest
// second of polls are printed beside their goals (250 ms, 50 polls); the test fails on a stall, a
// gap of a second or a host below 30 polls a second, which a busy machine alone does not cause.
// Afterwards the offender is gone and ana plays on.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

// The goals a quiet machine meets, and the bounds past which the host has stalled: the faults this
// test guards against froze the session for tens of seconds or held the host at 3-5 frames a second.
constexpr int kGapGoalMs = 250, kPaceGoal = 50;
constexpr int kStallMs = 1000, kPaceFloor = 30;

using Clock = std::chrono::steady_clock;


using e2e::Unwire;
using e2e::Wire;
std::string Frame(const std::string& payload) {
  return std::string{Wire(static_cast<int>(payload.size() % 128)), Wire(static_cast<int>(payload.size() / 128))} + payload;
}
std::string Chat(int player, const std::string& text) { return std::string{Wire(3), Wire(player)} + text + "$$"; }
std::string RoomState(int player) { return std::string{Wire(4), Wire(player), 'N'}; }

// One guest's connection. A reading guest keeps every frame with the time it arrived.
class RawPeer {
public:
  RawPeer(int port, const std::string& name, bool reads, int receiveBuffer = 0) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (connected_ && !name.empty()) Send(Frame(name));
    if (reads) reader_ = std::thread([this] { Read(); });
  }
  ~RawPeer() { Close(); }
  bool Connected() const { return connected_; }
  void Close() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // Sends as much as the connection takes now; false once it is broken.
  bool Send(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        at += static_cast<size_t>(n);
        continue;
      }
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
  }
  // The largest gap between two frames that arrived within [from, to].
  int LargestGapMs(Clock::time_point from, Clock::time_point to) {
    std::lock_guard lock(mutex_);
    Clock::time_point last = from;
    int64_t largest = 0;
    for (auto& [at, payload] : frames_) {
      if (at < from || at > to) continue;
      largest = std::max<int64_t>(largest, std::chrono::duration_cast<std::chrono::milliseconds>(at - last).count());
      last = at;
    }
    largest = std::max<int64_t>(largest, std::chrono::duration_cast<std::chrono::milliseconds>(to - last).count());
    return static_cast<int>(largest);
  }
  // Whether a leave notice (102) for `player` with `reason` arrived.
  bool ToldLeave(int player, char reason) {
    std::lock_guard lock(mutex_);
    return std::any_of(frames_.begin(), frames_.end(), [&](auto& f) {
      const std::string& p = f.second;
      return p.size() >= 3 && Unwire(p[0]) == 102 && Unwire(p[1]) == player && p[2] == reason;
    });
  }
  // This guest's number from the host's player list (113); 0 before it came.
  int Index(const std::string& name) {
    std::lock_guard lock(mutex_);
    for (auto& f : frames_) {
      const std::string& p = f.second;
      if (p.empty() || Unwire(p[0]) != 113) continue;
      for (size_t i = 1; i < p.size();) {
        const size_t end = p.find('$', i + 1);
        if (end == std::string::npos) break;
        if (p.substr(i + 1, end - i - 1) == name) return Unwire(p[i]);
        i = end + 1;
      }
    }
    return 0;
  }
  bool ClosedByHost() const { return closedByHost_; }

private:
  void Read() {
    std::string buffer;
    char chunk[4096];
    while (!stop_) {
      const ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        closedByHost_ = true;
        return;
      }
      if (n < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      buffer.append(chunk, static_cast<size_t>(n));
      const Clock::time_point now = Clock::now();
      while (buffer.size() >= 2) {
        const size_t length = static_cast<size_t>(Unwire(buffer[0]) + Unwire(buffer[1]) * 128);
        if (buffer.size() < 2 + length) break;
        std::lock_guard lock(mutex_);
        frames_.emplace_back(now, buffer.substr(2, length));
        buffer.erase(0, 2 + length);
      }
    }
  }

  int fd_ = -1;
  bool connected_ = false;
  std::atomic<bool> stop_{false}, closedByHost_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::vector<std::pair<Clock::time_point, std::string>> frames_;
};

// The host's polls per second from its `net_pace` lines after trace line `from`: the smallest.
int SlowestPace(const std::vector<std::string>& lines, size_t from) {
  int slowest = 1000;
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.find("\"event\":\"net_pace\"") == std::string::npos) continue;
    const int polls = std::atoi(l.c_str() + l.find("\"polls\":") + 8);
    const int ms = std::atoi(l.c_str() + l.find("\"ms\":") + 5);
    if (ms > 0) slowest = std::min(slowest, polls * 1000 / ms);
  }
  return slowest;
}

using e2e::Traced;
using e2e::WaitFor;

TEST(OnlineStall, NoGuestHoldsUpTheHostOrTheOthers) {
  e2e::TempFolder temp("online_stall");
  const int port = e2e::FreePort();
  ASSERT_GT(port, 0);
  e2e::RunningProgram lobby(SKARNID_DIST_DIR "/skarnid-lobby",
                            {"--port", "0", "--db", temp / "lobby.db", "--stages", SKARNID_DIST_DIR});
  const int lobbyPort = e2e::LobbyPort(lobby);
  ASSERT_GT(lobbyPort, 0) << lobby.OutputSoFar();
  httplib::Client http("127.0.0.1", lobbyPort);
  auto registered = http.Post("/skarnid/online/registro.php", httplib::Params{{"nombre", "hugo"}, {"clave", "x"}, {"clave2", "x"}});
  ASSERT_TRUE(registered && registered->body.find("Cuenta creada") != std::string::npos);

  // The host: the menu's third item creates the game; then it waits in the room.
  const std::string folder = temp / "hugo", trace = temp / "hugo.trace", script = temp / "hugo.script";
  ASSERT_TRUE(e2e::LinkProgramFolder(
      folder, "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=hugo\r\nContrasenya=x\r\n[Conexiones]\r\nPuerto=" +
                  std::to_string(port) + "\r\nMapearPuerto=0\r\nURL=http://127.0.0.1:" + std::to_string(lobbyPort) +
                  "/skarnid/online\r\n"));
  // In the room, the play button without a chosen stage opens a message box (m48), which stays
  // open for about four seconds.
  ASSERT_TRUE(platform::WriteFileBytes(script, "at 380 key PRESS Down\nat 385 key PRESS Down\nat 390 key PRESS Space\n"
                                               "at 900 key PRESS Left\nat 905 key PRESS Left\nat 910 key PRESS Space\n"
                                               "at 1160 key PRESS Return\n"));
  e2e::RunningProgram host(folder + "/SkarnidOnline", {"--root", folder, "--seed", "7", "--frames", "100000",
                                                       "--script", script, "--trace", trace});
  ASSERT_TRUE(WaitFor([&] { return Traced(trace, {"\"event\":\"state\"", "\"to\":4"}); }, 60)) << host.OutputSoFar();

  RawPeer ana(port, "ana", true);
  ASSERT_TRUE(WaitFor([&] { return ana.Index("ana") == 2; }, 5));
  std::atomic<bool> playing{true};
  std::thread anaTalks([&] {
    while (playing) {
      ana.Send(Frame(RoomState(2)));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });

  struct Phase {
    const char* name;
    std::function<void()> misbehave;   // runs for the phase's few seconds
    std::vector<std::string> gone;     // trace fragments that show the offender is gone
  };
  std::unique_ptr<RawPeer> offender;
  std::vector<std::unique_ptr<RawPeer>> holders;
  const std::string line300(300, 'x'), line2000(2000, 'y');
  // Each offender comes after the last one left, so it is player 3.
  auto flood = [&](const std::string& text, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end && offender->Send(Frame(Chat(3, text)))) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  const Phase phases[] = {
      {"a message box open on the host",
       [&] { WaitFor([&] { return Traced(trace, {"\"event\":\"message_box\""}); }, 30); },
       {"\"event\":\"message_box\"", "\"button\":"}},
      {"a guest that never reads floods chat",
       [&] {
         offender = std::make_unique<RawPeer>(port, "mudo", false, 4096);
         std::this_thread::sleep_for(std::chrono::milliseconds(300));
         flood(line300, 4);
       },
       {"\"step\":\"peer_dropped\"", "\"player\":3"}},
      {"a private line to nobody",
       [&] {
         offender = std::make_unique<RawPeer>(port, "cid", true);
         std::this_thread::sleep_for(std::chrono::milliseconds(300));
         offender->Send(Frame(Chat(3, "/nadie hola")));
         std::this_thread::sleep_for(std::chrono::seconds(2));
         offender->Close();
       },
       {"\"step\":\"private_to_nobody\"", "\"detail\":\"nadie\""}},
      {"a flood of long lines",
       [&] {
         offender = std::make_unique<RawPeer>(port, "largo", true);
         std::this_thread::sleep_for(std::chrono::milliseconds(300));
         flood(line2000, 4);
       },
       {"\"step\":\"peer_dropped\"", "\"detail\":\"flood\""}},
      {"twenty silent holders of newcomer places",
       [&] {
         const auto end = Clock::now() + std::chrono::seconds(4);
         while (Clock::now() < end) {
           std::erase_if(holders, [](auto& h) { return h->ClosedByHost(); });
           while (holders.size() < 20) holders.push_back(std::make_unique<RawPeer>(port, "", true));
           std::this_thread::sleep_for(std::chrono::milliseconds(50));
         }
         // A newcomer with a name gets in while they hold on.
         offender = std::make_unique<RawPeer>(port, "bea", true);
         ASSERT_TRUE(WaitFor([&] { return offender->Index("bea") > 0; }, 3));
         holders.clear();
       },
       {"\"step\":\"admitted\"", "\"detail\":\"bea\""}},
  };
  for (const Phase& phase : phases) {
    const size_t traceFrom = e2e::ReadLines(trace).size();
    const Clock::time_point from = Clock::now();
    phase.misbehave();
    const Clock::time_point to = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));   // the host's pace of the last second is traced
    const int gap = ana.LargestGapMs(from, to), pace = SlowestPace(e2e::ReadLines(trace), traceFrom);
    std::printf("%s: ana's largest gap %d ms (goal under %d), the host's slowest second %d polls (goal %d)\n",
                phase.name, gap, kGapGoalMs, pace, kPaceGoal);
    EXPECT_LT(gap, kStallMs) << phase.name;
    EXPECT_GE(pace, kPaceFloor) << phase.name << "\n" << [&] {
      std::string lines;
      for (const std::string& l : e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"net_pace\""})) lines += l + "\n";
      return lines;
    }();
    auto goneTraced = [&] {
      const auto lines = e2e::ReadLines(trace);
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return std::all_of(phase.gone.begin(), phase.gone.end(), [&](const std::string& f) { return l.find(f) != std::string::npos; });
      });
    };
    EXPECT_TRUE(WaitFor(goneTraced, 5)) << phase.name;
    offender.reset();
    // Play goes on for ana.
    const Clock::time_point after = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LT(ana.LargestGapMs(after, Clock::now()), kStallMs) << phase.name;
    EXPECT_FALSE(ana.ClosedByHost()) << phase.name;
  }
  // The silent holders were pushed out as newer ones came; the flooders were dropped as problems
  // (reason 3), and ana was told.
  EXPECT_TRUE(Traced(trace, {"\"step\":\"newcomer_closed\"", "\"detail\":\"busy\""}));
  EXPECT_TRUE(ana.ToldLeave(3, '3'));
  EXPECT_TRUE(Traced(trace, {"\"step\":\"chat_dropped\""}));
  // No guest opened a window on the host: the only box is the host's own.
  EXPECT_EQ(e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"message_box\""}).size(), 1u);
  playing = false;
  anaTalks.join();
  host.Terminate();
  EXPECT_EQ(host.Wait(30).exitCode, 0);
}

}  // namespace
