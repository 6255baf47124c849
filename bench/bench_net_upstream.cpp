// Host upstream during a busy online stage: a hosting game window (no display) on 127.0.0.1 with
// seven guests on real sockets. For 20 s of play in send periods of 60 ms every guest reports its
// ship (and its weapons every 5 s, a chat line every 10 s); the host relays the positions of all
// eight ships, announces four enemy creations a second and sends the state of ten networked
// enemies (ground bases and boss parts) every period. Prints the bytes per second the host sends
// (frames as the guests receive them, and with 40 bytes of TCP/IP headers per frame and guest);
// target: at most 50 KB/s.
#include <SDL.h>
#include <SDL_net.h>
#include <unistd.h>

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

constexpr int kGuests = 7;
constexpr int kPeriodMs = 60;
constexpr int kPlayMs = 20000;
constexpr int kTcpIpHeader = 40;

std::unique_ptr<platform::Picture> Picture(const std::string& name, int w, int h, int frames) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w * frames, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xFF2040C0);
  auto picture = platform::Picture::FromSurface(name, s, w, h);
  SDL_FreeSurface(s);
  return picture;
}

}  // namespace

int main() {
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  platform::Automation automation;
  platform::AutomationOptions options;
  options.fixedStepMs = kPeriodMs;
  std::string error;
  automation.Configure(options, error);
  const std::string root = "/tmp/bench_net_" + std::to_string(getpid());
  game::TF_Principal window(automation, root);
  for (int n = 1; n <= 8; ++n) window.DXImageList.Add(Picture("Nave" + std::to_string(n), 40, 28, 9));
  for (const char* name : {"Llama", "Shield1", "Shield2", "Option"}) window.DXImageList.Add(Picture(name, 16, 16, 4));
  game::TJugador* host = game::TJugador::Create(window.Ships(), 1, true, "host");
  window.SetLocalPlayer(host);
  window.Config.Conexiones.MapearPuerto = false;
  game::NetSession& session = *window.Session();
  for (int attempt = 0; attempt < 20 && !session.Connected(); ++attempt) {
    window.Config.Conexiones.Puerto = 20000 + (getpid() * 13 + attempt * 97) % 30000;
    session.OpenSession(true);
  }
  if (!session.Connected()) {
    std::printf("bench_net_upstream: cannot host on 127.0.0.1\n");
    return 0;
  }
  auto poll = [&] {
    window.Frame.RawElapsed = kPeriodMs;
    window.Frame.SendTimer = kPeriodMs;
    session.Poll(kPeriodMs);
  };
  std::vector<std::unique_ptr<net_test::RawGuest>> guests;
  for (int i = 0; i < kGuests; ++i) {
    guests.push_back(std::make_unique<net_test::RawGuest>(static_cast<uint16_t>(window.Config.Conexiones.Puerto)));
    guests.back()->Send("guest" + std::to_string(i + 2));
    for (int k = 0; k < 20; ++k) {
      poll();
      SDL_Delay(1);
      for (auto& g : guests) g->Read();
    }
  }
  window.Frame.GameState = 6;
  window.Frame.GameRunning = true;
  for (game::PlayerState* p : window.Frame.Players) p->PlayState = game::kPlayStatePlaying;
  size_t before = 0;
  for (auto& g : guests) before += g->bytesReceived;

  int frames = 0, enemyId = 1;
  for (int t = 0; t < kPlayMs; t += kPeriodMs) {
    for (int i = 0; i < kGuests; ++i) {
      const int index = i + 2;
      game::net::ShipPosition p{100 + t / 20 + i * 10, 80 + index * 40, 4, (t / kPeriodMs) % 3 == 0, false, false, 0, 24};
      std::string m = game::net::PositionMessage(index, p, 200);
      if (t % 5000 == 0) m += game::net::WeaponsMessage(index, {2, 1, 0, 3, 0, 1, 2, 5, 1500});
      if (t % 10000 == i * kPeriodMs) m += game::net::ChatMessage(index, "all together now, the boss is coming");
      guests[i]->Send(m);
    }
    SDL_Delay(1);
    // What the host's ships and enemies queue in a period of play.
    for (game::PlayerState* p : window.Frame.Players) window.OutBuffer += game::Ship(p)->PositionMessage();
    if (t % 250 == 0) {
      stage::TEvento e;
      e.Numero = 1 + enemyId % 30;
      e.X = 900 + t / 10;
      e.Y = 100 + enemyId % 300;
      e.Valor = enemyId = enemyId % 249 + 1;
      window.OutBuffer += game::net::SpawnMessage(1, e);
    }
    for (int k = 0; k < 10; ++k)
      window.OutBuffer += game::net::EnemyStateMessage(1, {1200 + k * 30, 200 + k, k, false, k == 0, 40, 200 + k, k, 0});
    poll();
    ++frames;
    SDL_Delay(1);
    for (auto& g : guests) g->Read();
  }
  for (int k = 0; k < 5; ++k) {
    SDL_Delay(5);
    for (auto& g : guests) g->Read();
  }
  size_t after = 0;
  for (auto& g : guests) after += g->bytesReceived;
  const double seconds = kPlayMs / 1000.0;
  const double bytes = static_cast<double>(after - before);
  const double withHeaders = bytes + static_cast<double>(frames) * kGuests * kTcpIpHeader;
  std::printf("bench_net_upstream: host to %d guests over %.0f s of a busy stage (%d send periods of %d ms)\n", kGuests,
              seconds, frames, kPeriodMs);
  std::printf("  frames as received: %.0f bytes/s (%.1f KB/s, %.0f bytes/s per guest)\n", bytes / seconds,
              bytes / seconds / 1024, bytes / seconds / kGuests);
  std::printf("  with TCP/IP headers: %.0f bytes/s (%.1f KB/s); target <= 50 KB/s\n", withHeaders / seconds,
              withHeaders / seconds / 1024);
  session.CloseSession();
  guests.clear();
  return 0;
}
