// A 5 MB stage sent to three guests at once while a fourth plays: a hosting game window (no
// display) on 127.0.0.1 with frames of 15 ms. The three receivers ask for the stage, accept it and
// read every piece; the player reads the host's frames. Prints how long the transfer took for each
// receiver and for all three, the largest gap between two frames of play at the player during it
// (the host sends one every send period, 60 ms), and the host's network step per frame.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/net/messages.h"
#include "game/net/session.h"
#include "game/net/stage_transfer.h"
#include "game/player/jugador.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "platform/automation.h"
#include "platform/paths.h"
#include "stageformat/stage_list.h"
#include "tests/game/net/raw_guest.h"

namespace {

using Clock = std::chrono::steady_clock;
// 15 ms is both the delay between frames and the nominal frame length.
constexpr int kFrameMs = 15;
constexpr int kReceivers = 3;
// Three noise files of kStageBytes / 3 = 1747626 bytes each make up almost all of the stage.
constexpr size_t kStageBytes = 5 * 1024 * 1024;

std::unique_ptr<platform::Picture> Picture(const std::string& name, int w, int h, int frames) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w * frames, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, 0xFF2040C0);
  auto picture = platform::Picture::FromSurface(name, s, w, h);
  SDL_FreeSurface(s);
  return picture;
}

// A stage of kStageBytes: its text files and two pictures and a track of noise.
void WriteStage(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::create_directories(dir + "/Graficos");
  fs::create_directories(dir + "/Musicas");
  platform::WriteFileBytes(dir + "/Info.ini", "[Datos]\r\nNombre=Cinco\r\n");
  platform::WriteFileBytes(dir + "/Config.ini", "[Datos]\r\nNivel=1\r\n");
  platform::WriteFileBytes(dir + "/mapa.pmg", "12\r\n\r\n");
  platform::WriteFileBytes(dir + "/eventos.pme", "");
  // The fixed seed makes the same noise on every run.
  std::mt19937 random(5);
  std::string noise(kStageBytes / 3, '\0');
  for (const char* name : {"Graficos/a.bmp", "Graficos/b.bmp", "Musicas/tema.mid"}) {
    // Refilling the buffer for each file makes the three files differ.
    for (char& c : noise) c = static_cast<char>(random());
    platform::WriteFileBytes(dir + "/" + name, noise);
  }
}

}  // namespace

int main() {
  // The dummy driver lets SDL start video without a display.
  SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Init(SDL_INIT_VIDEO);
  platform::Automation automation;
  const std::string root = "/tmp/bench_stage_share_" + std::to_string(getpid());
  WriteStage(root + "/Mapas/Cinco");
  game::TF_Principal window(automation, root);
  for (int n = 1; n <= 8; ++n) window.DXImageList.Add(Picture("Nave" + std::to_string(n), 40, 28, 9));
  for (const char* name : {"Llama", "Shield1", "Shield2", "Option"}) window.DXImageList.Add(Picture(name, 16, 16, 4));
  game::TJugador* host = game::TJugador::Create(window.Ships(), 1, true, "host");
  window.SetLocalPlayer(host);
  window.Config.Conexiones.MapearPuerto = false;
  window.Frame.GameState = 4;
  host->PlayState = game::kPlayStateInRoom;
  // The list comes from root, which holds only the stage Cinco written above. An empty list ends
  // the run at the check below.
  window.Flow().Stages = stage::ListStages(root);
  window.Flow().ChosenStage = "Cinco";
  game::NetSession& session = *window.Session();
  // Tries up to 20 ports in 20000..49999 that depend on the pid and the attempt. For pid 1000 that
  // is 33000, then 33097, and so on.
  for (int attempt = 0; attempt < 20 && !session.Connected(); ++attempt) {
    window.Config.Conexiones.Puerto = 20000 + (getpid() * 13 + attempt * 97) % 30000;
    session.OpenSession(true);
  }
  if (!session.Connected() || window.Flow().Stages.empty()) {
    std::printf("bench_stage_share: cannot host on 127.0.0.1\n");
    // Returns 0, so a machine that cannot host does not report a failure.
    return 0;
  }
  const auto port = static_cast<uint16_t>(window.Config.Conexiones.Puerto);
  Clock::time_point last = Clock::now();
  std::vector<double> stepMs;
  // Feeds the real milliseconds since the previous call to the frame state and to Poll. It records
  // how long that step took.
  auto frame = [&] {
    const Clock::time_point now = Clock::now();
    const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count());
    last = now;
    window.Frame.RawElapsed = elapsed;
    window.Frame.SendTimer += elapsed;
    session.Poll(elapsed);
    stepMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - now).count());
  };
  // The player first, then the receivers, each admitted before the next connects.
  std::vector<std::unique_ptr<net_test::RawGuest>> guests;
  // Guest 0, "ana", is the player, and guests 1 to 3 are the receivers. Each new guest gets five
  // frames of about 15 ms, during which every connected guest reads.
  for (int i = 0; i <= kReceivers; ++i) {
    guests.push_back(std::make_unique<net_test::RawGuest>(port));
    guests.back()->Send(i == 0 ? "ana" : "guest" + std::to_string(i));
    for (int k = 0; k < 5; ++k) {
      frame();
      SDL_Delay(kFrameMs);
      for (auto& g : guests) g->Read();
    }
  }
  // Drops the steps timed while admitting guests, so the figures cover only the transfer.
  stepMs.clear();
  for (int i = 1; i <= kReceivers; ++i) guests[i]->Send(game::net::StageAskMessage("Cinco"));
  // The vectors are indexed by guest number. Slot 0 (the player) stays false and 0, which is why
  // the all_of test starts at begin() + 1.
  std::vector<bool> accepted(kReceivers + 1, false), done(kReceivers + 1, false);
  std::vector<double> doneMs(kReceivers + 1, 0);
  std::vector<size_t> seen(kReceivers + 1, 0);
  std::vector<uint64_t> bytes(kReceivers + 1, 0);
  // Frames the player already read while being admitted are not counted.
  size_t playSeen = guests[0]->frames.size();
  double lastPlay = 0, largestGap = 0;
  const Clock::time_point start = Clock::now();
  int sinceReport = 0;
  for (;;) {
    const double t = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Stops after 60 s, or once every receiver has seen the end of the stage.
    if (t > 60000 || std::all_of(done.begin() + 1, done.end(), [](bool d) { return d; })) break;
    sinceReport += kFrameMs;
    // Counts nominal milliseconds, not measured time, so the player reports every fourth pass.
    if (sinceReport >= 60) {
      sinceReport = 0;
      guests[0]->Send(game::net::RoomStateMessage(2, 3));
    }
    frame();
    for (auto& g : guests) g->Read();
    // The player's frames of play (game messages, not pieces of the stage).
    for (; playSeen < guests[0]->frames.size(); ++playSeen) {
      if (game::net::IsControl(guests[0]->frames[playSeen])) continue;
      // The first gap is measured from the start. Several frames read in one pass give gaps of 0
      // after the first.
      largestGap = std::max(largestGap, t - lastPlay);
      lastPlay = t;
    }
    for (int i = 1; i <= kReceivers; ++i) {
      net_test::RawGuest& g = *guests[i];
      for (; seen[i] < g.frames.size(); ++seen[i]) {
        const auto m = game::net::SplitControl(g.frames[seen[i]]);
        if (!m) continue;
        // Each receiver accepts the offer only once.
        if (m->code == game::net::kCtlStageOffer && !accepted[i]) {
          g.Send(game::net::StageAnswerMessage(game::net::StageAnswer::Accepted));
          accepted[i] = true;
        } else if (m->code == game::net::kCtlStageData) {
          std::string data;
          // Bytes are counted after unescaping, so they are payload bytes.
          game::net::Unescape(m->body, data);
          bytes[i] += data.size();
        } else if (m->code == game::net::kCtlStageEnd && !done[i]) {
          done[i] = true;
          // The time is that of the pass in which the end was read, so it is exact only to one
          // pass.
          doneMs[i] = t;
        }
      }
      // Receiver frames are dropped after each pass so megabytes of pieces do not pile up. The
      // player's frames are kept and tracked by playSeen.
      g.frames.clear();
      seen[i] = 0;
    }
    SDL_Delay(kFrameMs);
  }
  // Sorting lets the 99th percentile be read by index: with 400 steps it is stepMs[396].
  std::sort(stepMs.begin(), stepMs.end());
  double sum = 0;
  for (double v : stepMs) sum += v;
  std::printf("bench_stage_share: a %zu-byte stage to %d guests at once, 127.0.0.1, frames of %d ms\n", kStageBytes,
              kReceivers, kFrameMs);
  for (int i = 1; i <= kReceivers; ++i)
    std::printf("  guest %d: %s %llu bytes in %.0f ms\n", i, done[i] ? "received" : "did NOT receive",
                static_cast<unsigned long long>(bytes[i]), doneMs[i]);
  // A receiver that never finished keeps 0 here.
  std::printf("  all three: %.0f ms\n", *std::max_element(doneMs.begin(), doneMs.end()));
  std::printf("  largest gap between two frames of play at the playing guest: %.0f ms (send period %d ms)\n",
              largestGap, window.Config.Conexiones.TiempoTramas);
  if (!stepMs.empty())
    std::printf("  host network step: %zu frames, mean %.3f ms, 99th percentile %.3f ms, largest %.3f ms\n",
                stepMs.size(), sum / static_cast<double>(stepMs.size()), stepMs[stepMs.size() * 99 / 100],
                stepMs.back());
  // Closes the host session before the guests are destroyed, then deletes the stage tree.
  session.CloseSession();
  guests.clear();
  std::filesystem::remove_all(root);
  return 0;
}
