// proof_load: what long replays being verified cost everyone else, figures only. It starts a
// lobby of its own (the built skarnid-lobby, a fresh SQLite file, the built program folder's
// stages; or talks to --url, e.g. a front), registers the players, then in each round uploads four
// long replays at once, each with its player's play ticket, and while they are verified in the
// background times a password change, a registration and an honest upload (a short replay with
// its ticket), five times a second apart; last, how long the round's replays took to settle.
//
//   proof_load [--url http://HOST:PORT/skarnid/online/] [--lobby PROGRAM] [--stages FOLDER] [--verifier PROGRAM]
//
// --verifier: the lobby's verifier instead of the game (scripts/bench-proofs.sh passes a program
// that spends all the CPU time it is given, as the longest replay a stage allows would).
//
// Rounds: four replays of 2,000,000 frames with fire held (a few hundred bytes each; refused
// before they are played), then four within Orbita's bound (its time limit and the end of play
// after it, at 2 ms a frame, fire held), which are played.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "game/replay/replay_file.h"
#include "lobby/catalog.h"
#include "lobby/replay_rules.h"
#include "platform/machine_mark.h"
#include "platform/md5.h"

namespace {

namespace replay = game::replay;
using Clock = std::chrono::steady_clock;
constexpr const char* kPassword = "Lp4secret";

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

struct Lobby {
  pid_t pid = -1;
  int port = 0;
  std::string folder;
  bool Start(const std::string& program, const std::string& stages, const std::string& verifier) {
    char pattern[] = "/tmp/proof-load-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    folder = pattern;
    int out[2];
    if (pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      const std::string db = folder + "/lobby.db";
      const std::string game = verifier.empty() ? std::string(SKARNID_DIST_DIR) + "/SkarnidOnline" : verifier;
      execl(program.c_str(), program.c_str(), "--port", "0", "--db", db.c_str(), "--stages", stages.c_str(),
            "--verifier", game.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const size_t at = line.find("127.0.0.1:");
    if (at != std::string::npos) port = std::atoi(line.c_str() + at + 10);
    return port > 0;
  }
  ~Lobby() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};

class Client {
public:
  Client(const std::string& host, int port, std::string base) : host_(host), port_(port), base_(std::move(base)) {}
  // A new connection per request, as the game makes them.
  httplib::Result Get(const std::string& path) {
    httplib::Client c(host_, port_);
    c.set_read_timeout(300);
    return c.Get(base_ + path);
  }
  httplib::Result Post(const std::string& path, const std::string& body, const char* type) {
    httplib::Client c(host_, port_);
    c.set_read_timeout(300);
    return c.Post(base_ + path, body, type);
  }

private:
  std::string host_;
  int port_;
  std::string base_;
};

std::string Pw(const std::string& text) { return platform::Md5Hex(text); }

bool Register(Client& c, const std::string& name) {
  auto r = c.Post("registro.php", "nombre=" + name + "&clave=" + kPassword + "&clave2=" + kPassword + "&pais=es",
                  "application/x-www-form-urlencoded");
  return r && r->body.find("Cuenta creada") != std::string::npos;
}

std::string Ticket(Client& c, const std::string& name, const lobby::KnownStage& stage) {
  auto r = c.Get("billete.php?Jug=" + name + "&Pas=" + Pw(kPassword) + "&Fas=" + stage.folder + "&CRF=" + stage.digest);
  return r && r->body.starts_with("OK&&") ? r->body.substr(4, 32) : std::string();
}

// A replay of `stage` by `name` on `ticket`: `frames` frames of `ms` each, fire held when `fire`.
std::string Replay(const std::string& name, const lobby::KnownStage& stage, const std::string& ticket, size_t frames,
                   int ms, bool fire) {
  replay::Replay r;
  r.stage = stage.folder;
  r.stageDigest = stage.digest;
  r.player = name;
  r.ticket = ticket;
  r.random = replay::TicketRandom(ticket);
  r.timeLeftMs = stage.timeLimitSeconds * 1000;
  r.ship.playState = 4;
  r.frames.assign(frames, {static_cast<uint16_t>(ms), static_cast<uint8_t>(fire ? replay::kBitFire : 0)});
  return replay::Write(r);
}

httplib::Result Upload(Client& c, const std::string& name, const lobby::KnownStage& stage, const std::string& bytes) {
  const std::string query = "actualizarrecord.php?Fas=" + stage.folder + "&Jug=" + name + "&Pas=" + Pw(kPassword) +
                            "&Rec=0&ReF=0&CRC=" + platform::Md5Hex("0" + stage.folder + name + "0") +
                            "&CRF=" + stage.digest + "&VFas=" + stage.version + "&Vic=N&VOn=N&fdg=" +
                            platform::MachineMark() + "&trk=N";
  return c.Post(query, bytes, "application/octet-stream");
}

// The records page's marks of the round's players: how many are still pending.
int Pending(Client& c, const std::vector<std::string>& names) {
  int pending = 0;
  for (const std::string& name : names) {
    auto r = c.Get("jugadores.php?publi=n&jugador=" + name);
    if (r && r->body.find(">pendiente<") != std::string::npos) ++pending;
  }
  return pending;
}

}  // namespace

int main(int argc, char** argv) {
  std::string url, program = std::string(SKARNID_DIST_DIR) + "/skarnid-lobby", stages = SKARNID_DIST_DIR, verifier;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--url") url = argv[i + 1];
    else if (a == "--lobby") program = argv[i + 1];
    else if (a == "--stages") stages = argv[i + 1];
    else if (a == "--verifier") verifier = argv[i + 1];
  }
  const lobby::StageCatalog catalog = lobby::StageCatalog::Load(stages);
  const lobby::KnownStage* orbita = catalog.Find("Orbita");
  if (!orbita) {
    std::fprintf(stderr, "proof_load: no Orbita in %s\n", stages.c_str());
    return 1;
  }
  Lobby own;
  std::string host = "127.0.0.1", base = "/skarnid/online/";
  int port = 0;
  if (url.empty()) {
    if (!own.Start(program, stages, verifier)) {
      std::fprintf(stderr, "proof_load: the lobby did not start\n");
      return 1;
    }
    port = own.port;
  } else {
    const size_t hostAt = url.find("://") + 3, portAt = url.find(':', hostAt), pathAt = url.find('/', hostAt);
    host = url.substr(hostAt, std::min(portAt, pathAt) - hostAt);
    port = portAt < pathAt ? std::atoi(url.c_str() + portAt + 1) : 80;
    base = url.substr(pathAt);
  }
  Client client(host, port, base);
  const std::string run = std::to_string(getpid());
  std::vector<std::string> longNames;
  for (int i = 0; i < 4; ++i) longNames.push_back("long" + std::to_string(i) + "p" + run);
  const std::string honest = "honest" + run, changer = "changer" + run;
  std::vector<std::string> everyone = longNames;
  everyone.insert(everyone.end(), {honest, changer});
  for (const std::string& name : everyone)
    if (!Register(client, name)) {
      std::fprintf(stderr, "proof_load: cannot register %s\n", name.c_str());
      return 1;
    }
  std::printf("lobby %s:%d%s, Orbita's limit %d s: a replay within its bound has up to %lld frames\n", host.c_str(),
              port, base.c_str(), orbita->timeLimitSeconds, static_cast<long long>(lobby::MostFrames(*orbita)));

  const struct {
    const char* name;
    size_t frames;
    int ms;
  } rounds[] = {{"2,000,000 frames, fire held (refused unplayed)", 2000000, 16},
                {"within the bound, 2 ms frames, fire held (played)", static_cast<size_t>(lobby::MostFrames(*orbita)), 2}};
  int registered = 0;
  for (const auto& round : rounds) {
    std::vector<std::string> bytes;
    for (const std::string& name : longNames) bytes.push_back(Replay(name, *orbita, Ticket(client, name, *orbita), round.frames, round.ms, true));
    std::printf("\n== four replays of %s, %zu bytes each\n", round.name, bytes[0].size());
    const auto sent = Clock::now();
    std::vector<std::future<double>> uploads;
    for (size_t i = 0; i < longNames.size(); ++i)
      uploads.push_back(std::async(std::launch::async, [&, i] {
        const auto t = Clock::now();
        auto r = Upload(client, longNames[i], *orbita, bytes[i]);
        return r && r->body.starts_with("OK") ? MsSince(t) : -1.0;
      }));
    for (auto& u : uploads) std::printf("  long upload answered in %.0f ms\n", u.get());
    double worst[3] = {0, 0, 0}, settled = -1;
    for (int sample = 0; sample < 5; ++sample) {
      auto t = Clock::now();
      auto changed = client.Get("cambiarcontrasenya.php?Jug=" + changer + "&Pas=" + Pw(kPassword) + "&NPa=" + Pw(kPassword));
      const double change = changed && changed->body.starts_with("OK") ? MsSince(t) : -1;
      t = Clock::now();
      const bool made = Register(client, "new" + std::to_string(registered++) + "p" + run);
      const double registration = made ? MsSince(t) : -1;
      const std::string mine = Replay(honest, *orbita, Ticket(client, honest, *orbita), 300, 16, false);
      t = Clock::now();
      auto uploaded = Upload(client, honest, *orbita, mine);
      const double upload = uploaded && uploaded->body.starts_with("OK") ? MsSince(t) : -1;
      const int pending = Pending(client, longNames);
      if (pending == 0 && settled < 0) settled = MsSince(sent);
      std::printf("  at %5.1f s: password change %6.1f ms, registration %6.1f ms, honest upload %6.1f ms (pending: %d)\n",
                  MsSince(sent) / 1000, change, registration, upload, pending);
      worst[0] = change < 0 ? 1e9 : std::max(worst[0], change);
      worst[1] = registration < 0 ? 1e9 : std::max(worst[1], registration);
      worst[2] = upload < 0 ? 1e9 : std::max(worst[2], upload);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    std::printf("  worst: password change %.1f ms, registration %.1f ms, honest upload %.1f ms (1e9: one failed)\n",
                worst[0], worst[1], worst[2]);
    while (settled < 0 && MsSince(sent) < 400000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (Pending(client, longNames) == 0) settled = MsSince(sent);
    }
    if (settled < 0) std::printf("  still pending %.0f s after their sending\n", MsSince(sent) / 1000);
    else std::printf("  the four settled (nothing pending) within %.1f s of their sending\n", settled / 1000);
  }
  return 0;
}
