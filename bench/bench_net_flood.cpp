// The host's frame with seven guests while one of them floods: a hosting game window (no display)
// on 127.0.0.1, frames of 15 ms. Six guests report their ships every 60 ms and read everything;
// the seventh never reads and sends chat lines of 300 and 2,000 characters as fast as its
// connection takes them. Prints the time the host's network step takes per frame (mean, 99th
// percentile, largest) before the flood, during it and after the flooder was dropped, and when
// it was dropped. Target: the flood adds nothing a player notices (frames stay under 16 ms).
#include <SDL.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/net/messages.h"
#include "game/net/session.h"
#include "game/player/jugador.h"
#include "game/shell/principal.h"
#include "platform/automation.h"
#include "tests/game/net/raw_guest.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kGuests = 7;
constexpr int kFrameMs = 15;
constexpr int kQuietMs = 2000, kFloodMs = 6000, kAfterMs = 2000;

// Builds one solid-colour strip `frames` cells wide, cut into w by h cells; a ship with 40 by 28
// and 9 frames gives a 360 by 28 surface.
std::unique_ptr<platform::Picture> Picture(const std::string& name, int w, int h, int frames) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w * frames, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xFF2040C0);
  auto picture = platform::Picture::FromSurface(name, s, w, h);
  SDL_FreeSurface(s);
  return picture;
}

// The flooder: a plain socket that never blocks the bench and is never read.
int Flooder(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The flooder never reads, so its receive buffer is cut to 4096 bytes and what the host sends it
  // backs up after a few kilobytes.
  const int small = 4096;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  std::string frame;
  // Before flooding, the flooder sends one frame with its name, just as each raw guest does on
  // joining.
  game::net::BuildFrame("flooder", frame);
  send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
  return fd;
}

struct Stats {
  std::vector<double> ms;
  void Print(const char* what) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    // Index size*99/100 picks the 99th percentile of the sorted times; with 200 frames it is entry
    // 198, the second largest.
    std::printf("  %-28s %5zu frames: mean %.3f ms, 99th percentile %.3f ms, largest %.3f ms\n", what, ms.size(),
                sum / static_cast<double>(ms.size()), ms[ms.size() * 99 / 100], ms.back());
  }
};

}  // namespace

int main() {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  platform::Automation automation;
  const std::string root = "/tmp/bench_net_flood_" + std::to_string(getpid());
  game::TF_Principal window(automation, root);
  for (int n = 1; n <= 8; ++n) window.DXImageList.Add(Picture("Nave" + std::to_string(n), 40, 28, 9));
  for (const char* name : {"Llama", "Shield1", "Shield2", "Option"}) window.DXImageList.Add(Picture(name, 16, 16, 4));
  game::TJugador* host = game::TJugador::Create(window.Ships(), 1, true, "host");
  window.SetLocalPlayer(host);
  window.Config.Conexiones.MapearPuerto = false;
  window.Frame.GameState = 4;
  host->PlayState = game::kPlayStateInRoom;
  game::NetSession& session = *window.Session();
  for (int attempt = 0; attempt < 20 && !session.Connected(); ++attempt) {
    // Each attempt tries another port between 20000 and 49999; a pid of 1000 gives 37000 on the
    // first attempt and 38513 on the second.
    window.Config.Conexiones.Puerto = 20000 + (getpid() * 17 + attempt * 89) % 30000;
    session.OpenSession(true);
  }
  if (!session.Connected()) {
    std::printf("bench_net_flood: cannot host on 127.0.0.1\n");
    return 0;
  }
  const auto port = static_cast<uint16_t>(window.Config.Conexiones.Puerto);
  Clock::time_point last = Clock::now();
  double lastMs = 0;
  // Each call feeds the real milliseconds since the previous call to the frame and the session,
  // and times only the session's Poll into lastMs.
  auto frame = [&] {
    const Clock::time_point now = Clock::now();
    const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
    last = now;
    window.Frame.RawElapsed = elapsed;
    window.Frame.SendTimer += elapsed;
    session.Poll(elapsed);
    lastMs = std::chrono::duration<double, std::milli>(Clock::now() - now).count();
  };
  std::vector<std::unique_ptr<net_test::RawGuest>> guests;
  for (int i = 0; i < kGuests - 1; ++i) {
    guests.push_back(std::make_unique<net_test::RawGuest>(port));
    guests.back()->Send("guest" + std::to_string(i + 2));
    // Each new guest gets five paced frames to be accepted, and every guest reads meanwhile so the
    // host's sends to it never back up.
    for (int k = 0; k < 5; ++k) {
      frame();
      SDL_Delay(kFrameMs);
      for (auto& g : guests) g->Read();
    }
  }
  const int flooder = Flooder(port);
  // Five frames let the host take the flooder in before the quiet measurement starts.
  for (int k = 0; k < 5; ++k) {
    frame();
    SDL_Delay(kFrameMs);
  }
  const std::string line300 = game::net::ChatMessage(8, std::string(300, 'x'));
  const std::string line2000 = game::net::ChatMessage(8, std::string(2000, 'y'));
  // Both chat lines are framed once, and the pair is then sent as one buffer each time.
  std::string floodFrames;
  for (const std::string* line : {&line300, &line2000}) {
    std::string f;
    game::net::BuildFrame(*line, f);
    floodFrames += f;
  }
  Stats quiet, flood, after;
  int droppedAtMs = -1, sinceReport = 0;
  const Clock::time_point start = Clock::now();
  for (;;) {
    const int t = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    if (t > kQuietMs + kFloodMs + kAfterMs) break;
    // Flooding stops as soon as the drop is seen, so all later frames count as after the flood.
    const bool flooding = t >= kQuietMs && droppedAtMs < 0;
    if (flooding)
      for (int k = 0; k < 64; ++k)
        if (send(flooder, floodFrames.data(), floodFrames.size(), MSG_NOSIGNAL | MSG_DONTWAIT) <= 0) break;
    // This counts nominal 15 ms frames, so guests report on every fourth frame (60 ms).
    sinceReport += kFrameMs;
    if (sinceReport >= 60) {
      sinceReport = 0;
      for (size_t i = 0; i < guests.size(); ++i)
        guests[i]->Send(game::net::RoomStateMessage(static_cast<int>(i) + 2, 3));
    }
    frame();
    (t < kQuietMs ? quiet : flooding ? flood : after).ms.push_back(lastMs);
    // Host, six guests and the flooder make eight players; the count first falls to kGuests (7)
    // when the flooder is dropped, and that time is kept relative to the start of the flood.
    if (t >= kQuietMs && droppedAtMs < 0 && window.Frame.Players.size() == static_cast<size_t>(kGuests))
      droppedAtMs = t - kQuietMs;
    for (auto& g : guests) g->Read();
    SDL_Delay(kFrameMs);
  }
  std::printf("bench_net_flood: the host's network step per frame, %d guests, one flooding chat and never reading\n",
              kGuests);
  quiet.Print("before the flood");
  flood.Print("during the flood");
  after.Print("after the flooder left");
  // This prints -1 when the flooder was still in the game at the end.
  std::printf("  the flooder was dropped %d ms after it began\n", droppedAtMs);
  close(flooder);
  session.CloseSession();
  guests.clear();
  return 0;
}
