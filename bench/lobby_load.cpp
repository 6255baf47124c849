// lobby_load: load for a lobby (skarnid-lobby alone or the nginx front of scripts/lobby-stack.sh),
// printing figures; scripts/bench-lobby.sh runs it. Clients come from loopback addresses of their
// own (127.0.x.y), as players from many machines would.
//
//   lobby_load slow BASE_URL RAW_PORT IDLE DRIP     a normal request's latency (p50/p99 of 200)
//        while IDLE idle connections and DRIP connections that send a header byte every 2 s are
//        open on RAW_PORT (plain TCP)
//   lobby_load checks BASE_URL N                     N password checks (password changes to the
//        same password, 16 at a time, from 64 addresses)
//   lobby_load chunked BASE_URL MEGABYTES            one chunked POST of that size; prints the status
//   lobby_load mix BASE_URL CLIENTS SECONDS UPLOAD_PERCENT STAGES_DIR STAGE [game|new] [RATE]
//        the client mix: games scripts (list, publish, update) and record uploads of STAGE, a
//        stage the lobby keeps (its copy in STAGES_DIR/Mapas gives the digest); before the clock
//        starts each client publishes its game and uploads a first record. "game" (default):
//        each client keeps its connection and TLS session as the game does; "new": a new
//        connection with a full handshake for every request. RATE (requests/s of all clients
//        together): each client sends on a fixed schedule and a request's time counts from when
//        it was due; without RATE (or 0) each client sends its next request once answered. At the
//        end the uploads answered OK are compared with the plays the records page counts per player.
// BASE_URL ends in /skarnid/online/; an https one verifies against $SKARNID_CA_FILE.
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lobby/catalog.h"
#include "platform/machine_mark.h"
#include "platform/md5.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

std::string Source(int i) { return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250); }

size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// One request; the status, 0 on failure. `fresh`: over a new connection with a full TLS
// handshake; else over the thread's kept-alive connection, or a new one that resumes the thread's
// TLS session (as the game's requests go). Each thread keeps its client handle, so that the
// authority file is read once per thread rather than once per request (OpenSSL's loading of it,
// not the server, would be measured otherwise).
long Request(const std::string& url, const std::string& source, std::string* body = nullptr,
             const std::string& post = {}, bool fresh = true) {
  thread_local CURL* c = curl_easy_init();
  curl_easy_reset(c);
  if (fresh) {
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  }
  std::string sink;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 30000L);
  const std::string interface = "host!" + source;
  curl_easy_setopt(c, CURLOPT_INTERFACE, interface.c_str());
  if (const char* ca = std::getenv("SKARNID_CA_FILE")) curl_easy_setopt(c, CURLOPT_CAINFO, ca);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, body ? body : &sink);
  if (!post.empty()) curl_easy_setopt(c, CURLOPT_POSTFIELDS, post.c_str());
  long status = 0;
  if (curl_easy_perform(c) == CURLE_OK) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

struct Summary {
  std::vector<double> ms;
  int failed = 0;
  void Print(const char* what, double seconds) {
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, size_t(q * ms.size()))]; };
    std::printf("  %-22s %6zu requests  %7.1f/s  p50 %7.1f ms  p99 %7.1f ms  failed %d\n", what, ms.size(),
                seconds > 0 ? ms.size() / seconds : 0.0, at(0.50), at(0.99), failed);
  }
};

int RawConnect(const std::string& source, int port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{}, to{};
  from.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  to.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(s);
    return -1;
  }
  return s;
}

int Slow(const std::string& base, int rawPort, int idle, int drip) {
  std::vector<int> idleSockets, dripSockets;
  for (int i = 0; i < idle; ++i)
    if (const int s = RawConnect(Source(1000 + i), rawPort); s >= 0) idleSockets.push_back(s);
  for (int i = 0; i < drip; ++i)
    if (const int s = RawConnect(Source(2000 + i), rawPort); s >= 0) dripSockets.push_back(s);
  std::atomic<bool> stop{false};
  std::thread dripper([&] {
    const std::string text = "GET /skarnid/online/leerpartidas.php HTTP/1.1\r\nHost: x\r\nX-Drip: " + std::string(4000, 'a');
    for (size_t at = 0; !stop; at = (at + 1) % text.size()) {
      for (int s : dripSockets) send(s, &text[at], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      for (int i = 0; i < 20 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::printf("  %zu idle and %zu dripping connections opened\n", idleSockets.size(), dripSockets.size());
  Summary s;
  const auto start = Clock::now();
  for (int i = 0; i < 200; ++i) {
    const auto t = Clock::now();
    if (Request(base + "leerpartidas.php?Ver=44&SVer=B&Lng=es", Source(3000 + i % 50)) != 200) ++s.failed;
    s.ms.push_back(Ms(t));
  }
  s.Print("normal requests", Ms(start) / 1000);
  stop = true;
  dripper.join();
  for (int x : idleSockets) close(x);
  for (int x : dripSockets) close(x);
  return 0;
}

std::string Register(const std::string& base, const std::string& name, const std::string& source) {
  std::string body;
  Request(base + "registro.php", source, &body, "nombre=" + name + "&clave=pw" + name + "&clave2=pw" + name + "&pais=es");
  return body;
}

int Checks(const std::string& base, int n) {
  const int accounts = 16;
  for (int i = 0; i < accounts; ++i) Register(base, "bench" + std::to_string(i), Source(4000 + i));
  std::atomic<int> next{0}, failed{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < accounts; ++t)
    threads.emplace_back([&, t] {
      const std::string name = "bench" + std::to_string(t), digest = platform::Md5Hex("pw" + name);
      for (int i; (i = next++) < n;) {
        std::string body;
        Request(base + "cambiarcontrasenya.php?Jug=" + name + "&Pas=" + digest + "&NPa=" + digest, Source(4100 + i % 64),
                &body);
        if (body.find("OK") == std::string::npos) ++failed;
      }
    });
  for (std::thread& t : threads) t.join();
  std::printf("  %d password checks in %.1f s, %d refused\n", n, Ms(start) / 1000, failed.load());
  return 0;
}

struct ChunkSource {
  size_t left;
};
size_t Feed(char* buffer, size_t size, size_t count, void* user) {
  auto* s = static_cast<ChunkSource*>(user);
  const size_t n = std::min(s->left, size * count);
  std::memset(buffer, 'a', n);
  s->left -= n;
  return n;
}

int Chunked(const std::string& base, int megabytes) {
  CURL* c = curl_easy_init();
  ChunkSource source{size_t(megabytes) << 20};
  std::string sink;
  curl_slist* headers = curl_slist_append(nullptr, "Transfer-Encoding: chunked");
  curl_easy_setopt(c, CURLOPT_URL, (base + "registro.php").c_str());
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, Feed);
  curl_easy_setopt(c, CURLOPT_READDATA, &source);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 60000L);
  if (const char* ca = std::getenv("SKARNID_CA_FILE")) curl_easy_setopt(c, CURLOPT_CAINFO, ca);
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  std::printf("  chunked body of %d MB: status %ld after %zu MB sent (%s)\n", megabytes, status,
              ((size_t(megabytes) << 20) - source.left) >> 20, curl_easy_strerror(rc));
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return 0;
}

struct MixSetup {
  std::string base;
  int clients = 200, seconds = 20, uploadPercent = 15;
  std::string stage, digest, version;   // the stage the uploads name
  bool fresh = false;                   // a new connection for every request
  double rate = 0;                      // requests/s of all clients; 0: closed loop
};

// The plays the records page counts for `player` (asked from `source`) on the mix's stage: the
// fifth number of the row (place, points, stage points, victories, plays); -1 without an answer.
long PlaysOnRecordsPage(const MixSetup& m, const std::string& player, const std::string& source) {
  std::string page;
  if (Request(m.base + "jugadores.php?publi=n&fase=" + m.stage + "&jugador=" + player, source, &page, {}, false) !=
      200)
    return -1;
  const size_t row = page.find("jugador=" + player + "\"");
  if (row == std::string::npos) return 0;
  size_t at = page.rfind("<tr>", row);
  for (int cell = 0; cell < 5 && at != std::string::npos; ++cell)
    if ((at = page.find("class=\"n\">", at)) != std::string::npos) at += 10;
  return at == std::string::npos ? 0 : std::atol(page.c_str() + at);
}

int Mix(const MixSetup& m) {
  // Accounts for the uploads, one per client, named for this run.
  const std::string prefix = "b" + std::to_string(getpid() % 100000) + "x";
  for (int i = 0; i < m.clients; ++i) Register(m.base, prefix + std::to_string(i), Source(5000 + i));
  std::mutex mutex;
  Summary games, uploads;
  std::atomic<int> gamesFailed{0}, uploadsFailed{0}, uploadsKept{0}, ready{0};
  std::atomic<bool> go{false};
  Clock::time_point start, end;
  std::vector<std::thread> threads;
  for (int i = 0; i < m.clients; ++i)
    threads.emplace_back([&, i] {
      std::mt19937 random(static_cast<unsigned>(i));
      const std::string source = Source(6000 + i), name = prefix + std::to_string(i);
      const std::string digest = platform::Md5Hex("pw" + name);
      const std::string mark = platform::MachineMarkOf(std::to_string(1000 + i % 9000));
      const auto request = [&](const std::string& query, std::string& body) {
        return Request(m.base + query, source, &body, {}, m.fresh);
      };
      const auto upload = [&](int n, std::string& body) {
        const std::string rec = std::to_string(100 + n), check = platform::Md5Hex(rec + m.stage + name + rec);
        const long status = request("actualizarrecord.php?Fas=" + m.stage + "&Jug=" + name + "&Pas=" + digest +
                                        "&Rec=" + rec + "&ReF=" + rec + "&CRC=" + check + "&CRF=" + m.digest +
                                        "&Lng=es&Ver=44&SVer=B&VFas=" + m.version +
                                        "&Vic=N&Onl=N&VOn=N&Idm=es&idp=1&fdg=" + mark + "&trk=N",
                                    body);
        if (status == 200 && body.starts_with("OK")) ++uploadsKept;
        return status;
      };
      std::vector<double> g, u;
      // Before the clock: the player's game is published and its first record uploaded (the full
      // password check; the next ones within minutes are recalled), as after a first stage.
      std::string first;
      request("crearpartida.php?Ser=" + name + "&Ver=44&SVe=B&Com=x&Lng=es&Por=6500&Ham=N", first);
      upload(0, first);
      ++ready;
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // On a fixed rate, this client's n-th request is due at start + (n * clients + i) / rate.
      const auto due = [&](int n) {
        return start + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>((double(n) * m.clients + i) / m.rate));
      };
      for (int n = 1;; ++n) {
        Clock::time_point t = Clock::now();
        if (m.rate > 0) {
          t = due(n);
          std::this_thread::sleep_until(t);
        }
        if (t >= end) break;
        const bool uploading = static_cast<int>(random() % 100) < m.uploadPercent;
        std::string body;
        long status;
        if (uploading) {
          status = upload(n, body);
          if (status != 200 || !body.starts_with("OK")) ++uploadsFailed;
          u.push_back(Ms(t));
        } else {
          const int which = n % 3;
          status = which == 0 ? request("leerpartidas.php?Ver=44&SVer=B&Lng=es", body)
                   : which == 1 ? request("actualizarpartida.php?NJu=1&Jug=" + name + "&IP=" + source +
                                              "&Ses=waiting&Lng=es&Niv=1&Fas=" + m.stage,
                                          body)
                                : request("crearpartida.php?Ser=" + name + "&Ver=44&SVe=B&Com=x&Lng=es&Por=6500&Ham=N",
                                          body);
          if (status != 200 || body.find("ERROR") != std::string::npos) ++gamesFailed;
          g.push_back(Ms(t));
        }
      }
      std::lock_guard<std::mutex> lock(mutex);
      games.ms.insert(games.ms.end(), g.begin(), g.end());
      uploads.ms.insert(uploads.ms.end(), u.begin(), u.end());
    });
  while (ready < m.clients) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  start = Clock::now();
  end = start + std::chrono::seconds(m.seconds);
  go = true;
  for (std::thread& t : threads) t.join();
  const double elapsed = Ms(start) / 1000;
  games.failed = gamesFailed;
  uploads.failed = uploadsFailed;
  std::printf("  %d clients, %s, %s, %.1f s: %.1f requests/s in all\n", m.clients,
              m.fresh ? "a new connection and handshake per request" : "kept-alive connections, TLS resumed",
              m.rate > 0 ? ("fixed rate " + std::to_string(int(m.rate)) + "/s").c_str() : "closed loop", elapsed,
              (games.ms.size() + uploads.ms.size()) / elapsed);
  games.Print("games scripts", elapsed);
  uploads.Print("record uploads", elapsed);
  // Each player's page asked from the player's own address (the front limits requests per address).
  long plays = 0;
  int unanswered = 0;
  for (int i = 0; i < m.clients; ++i) {
    const long counted = PlaysOnRecordsPage(m, prefix + std::to_string(i), Source(6000 + i));
    if (counted < 0) ++unanswered;
    else plays += counted;
  }
  std::printf("  uploads answered OK: %d, plays the records pages count: %ld (%d pages unanswered)\n",
              uploadsKept.load(), plays, unanswered);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string mode = argc > 2 ? argv[1] : "", base = argc > 2 ? argv[2] : "";
  const auto arg = [&](int i) { return i < argc ? std::atoi(argv[i]) : 0; };
  if (mode == "slow" && argc == 6) return Slow(base, arg(3), arg(4), arg(5));
  if (mode == "checks" && argc == 4) return Checks(base, arg(3));
  if (mode == "chunked" && argc == 4) return Chunked(base, arg(3));
  if (mode == "mix" && argc >= 8 && argc <= 10) {
    MixSetup m{base, arg(3), arg(4), arg(5)};
    const lobby::StageCatalog stages = lobby::StageCatalog::Load(argv[6]);
    const lobby::KnownStage* stage = stages.Find(argv[7]);
    if (!stage) {
      std::fprintf(stderr, "lobby_load: no stage %s in %s/Mapas\n", argv[7], argv[6]);
      return 2;
    }
    m.stage = stage->folder;
    m.digest = stage->digest;
    m.version = stage->version;
    m.fresh = argc > 8 && std::string(argv[8]) == "new";
    m.rate = argc > 9 ? std::atof(argv[9]) : 0;
    return Mix(m);
  }
  std::fprintf(stderr, "usage: see the head of bench/lobby_load.cpp\n");
  return 2;
}
