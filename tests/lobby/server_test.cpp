// The lobby's HTTP side: the code page of queries and replies, unknown scripts, the caller's
// address behind a trusted proxy, and the limits no client can get round.
#include "lobby/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "lobby_fixture.h"

using lobbytest::Lobby;

namespace {

TEST(LobbyServer, SpeaksTheWesternCodePageAndKnowsItsScripts) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve());
  httplib::Client client("127.0.0.1", lobby.port);
  auto created = client.Get("/skarnid/online/crearpartida.php?Ser=%F1and%FA&Ver=44&Por=6500&Com=caf%E9");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->body, "OK&&127.0.0.1#FFIINN");
  EXPECT_NE(created->get_header_value("Content-Type").find("windows-1252"), std::string::npos);
  std::vector<lobby::GameRecord> games;
  ASSERT_TRUE(lobby.storage->ListGames(0, 10, games));
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].host, "ñandú");   // stored as UTF-8
  auto list = client.Get("/skarnid/online/leerpartidas.php?Ver=44");
  ASSERT_TRUE(list);
  EXPECT_NE(list->body.find("$$\xF1" "and\xFA#127.0.0.1#"), std::string::npos) << list->body;
  EXPECT_NE(list->body.find("#caf\xE9#"), std::string::npos);
  for (const char* path : {"/skarnid/online/nada.php", "/skarnid/online/../../etc/passwd",
                           "/skarnid/other/leerpartidas.php", "/"}) {
    auto r = client.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
  }
}

TEST(LobbyServer, BehindATrustedProxyTheCallerIsTheForwardedAddress) {
  const httplib::Headers forwarded = {{"X-Forwarded-For", "203.0.113.9, 198.51.100.7"}};
  struct Case {
    std::string trustedProxy;
    std::string address;
  };
  const Case cases[] = {
      {"127.0.0.1", "198.51.100.7"},   // the entry the proxy appended, not the client's claim
      {"", "127.0.0.1"},               // without a trusted proxy the header is ignored
      {"10.0.0.1", "127.0.0.1"},       // from another address than the proxy's
  };
  for (const Case& c : cases) {
    Lobby lobby;
    ASSERT_TRUE(lobby.service && lobby.Serve(4, c.trustedProxy));
    httplib::Client client("127.0.0.1", lobby.port);
    auto r = client.Get("/skarnid/online/crearpartida.php?Ser=ana&Ver=44&Por=6500", forwarded);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "OK&&" + c.address + "#FFIINN") << c.trustedProxy;
  }
}

}  // namespace

// ---- connection-level limits (lobby/http_server.h) ----

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A raw connection from a chosen loopback source address.
int Connect(const std::string& source, int port) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, source.c_str(), &from.sin_addr);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
  if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
      connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(s);
    return -1;
  }
  timeval tv{5, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return s;
}

// Everything the server sends until it closes (or 5 s pass).
std::string ReadAll(int s) {
  std::string all;
  char buf[4096];
  ssize_t n;
  while ((n = recv(s, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<size_t>(n));
  return all;
}

// True when the server has closed the connection (within `ms`).
bool ClosedWithin(int s, int ms) {
  pollfd p{s, POLLIN, 0};
  if (poll(&p, 1, ms) != 1) return false;
  char c;
  return recv(s, &c, 1, MSG_DONTWAIT) <= 0;
}

lobby::HttpLimits Quick() {
  lobby::HttpLimits limits;
  limits.requestMs = 800;
  limits.replyMs = 800;
  limits.probeMs = 800;
  return limits;
}

}  // namespace

TEST(LobbyServer, SlowAndIdleClientsAreClosedAfterAFixedTimeAndHoldNoWorker) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve(2, {}, Quick()));
  // Twelve clients from addresses of their own drip one header byte every 100 ms; a request line
  // alone; four are idle.
  std::vector<int> slow;
  for (int i = 0; i < 16; ++i) {
    const int s = Connect("127.0.2." + std::to_string(i + 1), lobby.port);
    ASSERT_GE(s, 0);
    slow.push_back(s);
  }
  const auto start = Clock::now();
  std::string body;
  EXPECT_EQ(lobbytest::RawGet("127.0.3.1", lobby.port, "/skarnid/online/leerpartidas.php?Ver=44", body), 200);
  EXPECT_LT(MsSince(start), 500) << "a normal request waited for the slow ones";
  const std::string drip = "GET /skarnid/online/leerpartidas.php HTTP/1.1\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaa";
  bool allClosed = false;
  for (size_t at = 0; at < drip.size() && !allClosed; ++at) {
    for (size_t i = 0; i < 12; ++i) send(slow[i], &drip[at], 1, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    allClosed = MsSince(start) > 1200;
  }
  // However the bytes trickle in, the whole request had 800 ms.
  for (int s : slow) {
    EXPECT_TRUE(ClosedWithin(s, 600)) << "still open after " << MsSince(start) << " ms";
    close(s);
  }
}

TEST(LobbyServer, ConnectionsPerAddressAreBounded) {
  Lobby lobby;
  lobby::HttpLimits limits = Quick();
  limits.requestMs = 3000;
  limits.connectionsPerAddress = 4;
  ASSERT_TRUE(lobby.service && lobby.Serve(2, {}, limits));
  std::vector<int> idle;
  for (int i = 0; i < 6; ++i) idle.push_back(Connect("127.0.4.1", lobby.port));
  // The first four stay open; the fifth and sixth are closed at once.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ClosedWithin(idle[i], 200), i >= 4) << i;
  std::string body;
  EXPECT_EQ(lobbytest::RawGet("127.0.4.2", lobby.port, "/skarnid/online/leerpartidas.php?Ver=44", body), 200);
  EXPECT_EQ(lobbytest::RawGet("127.0.4.1", lobby.port, "/skarnid/online/leerpartidas.php?Ver=44", body), 0);
  close(idle[0]);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(lobbytest::RawGet("127.0.4.1", lobby.port, "/skarnid/online/leerpartidas.php?Ver=44", body), 200);
  for (int s : idle) close(s);
}

TEST(LobbyServer, HeadersAndBodiesAreCountedAsTheyArrive) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve(2, {}, Quick()));
  const std::string page = "POST /skarnid/online/registro.php HTTP/1.1\r\nHost: x\r\n";
  std::string manyLines = page, longLine = page + "X-Long: " + std::string(9000, 'a') + "\r\n";
  for (int i = 0; i < 80; ++i) manyLines += "X-" + std::to_string(i) + ": 1\r\n";
  struct Case {
    const char* what;
    std::string head;       // sent first, without the blank line when `endless`
    bool endless;           // then an endless stream of bytes
    std::string bodyPart;   // repeated after the head while the server listens
    int status;
  };
  const Case cases[] = {
      {"80 header lines", manyLines, true, "X-More: 1\r\n", 431},
      {"a 9000-byte header line", longLine, true, "", 431},
      {"a chunked body past 64 KiB", page + "Transfer-Encoding: chunked\r\n\r\n", true,
       "4000\r\n" + std::string(0x4000, 'a') + "\r\n", 413},
      {"a length past 64 KiB", page + "Content-Length: 300000000\r\n\r\n", true, std::string(16384, 'a'), 413},
      {"a bad chunk size", page + "Transfer-Encoding: chunked\r\n\r\n", false, "zz\r\n", 400},
      {"chunked with a length", page + "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n", false, "", 400},
      {"a folded header line", page + " folded\r\n\r\n", false, "", 400},
      {"a well-formed chunked form", page + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n", false,
       "6\r\nnombre\r\n0\r\n\r\n", 200},
  };
  for (const Case& c : cases) {
    const int s = Connect("127.0.5.1", lobby.port);
    ASSERT_GE(s, 0);
    send(s, c.head.data(), c.head.size(), MSG_NOSIGNAL);
    // An endless sender (up to 300 MB) is answered and cut off while it still sends: nothing
    // waits for its end or keeps what it sent.
    bool cutOff = c.bodyPart.empty();
    for (size_t sent = 0; c.endless && !cutOff && sent < 300u << 20; sent += c.bodyPart.size()) {
      pollfd p{s, POLLIN, 0};
      cutOff = poll(&p, 1, 0) == 1 || send(s, c.bodyPart.data(), c.bodyPart.size(), MSG_NOSIGNAL) <= 0;
    }
    if (!c.endless) send(s, c.bodyPart.data(), c.bodyPart.size(), MSG_NOSIGNAL);
    const std::string reply = ReadAll(s);
    close(s);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 " + std::to_string(c.status))) << c.what << ": " << reply.substr(0, 60);
    if (c.endless) {
      EXPECT_TRUE(cutOff) << c.what;
    }
  }
}

TEST(LobbyServer, ProbesDoNotHoldAWorkerAndAreBoundedPerAddress) {
  Lobby lobby({}, {}, true);
  lobby::HttpLimits limits = Quick();
  limits.probesPerAddress = 2;
  ASSERT_TRUE(lobby.service && lobby.Serve(1, {}, limits));
  // A port that drops connection attempts: a listener whose queue is full and never accepts.
  const int deaf = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(deaf, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(deaf, 0), 0);
  socklen_t len = sizeof a;
  getsockname(deaf, reinterpret_cast<sockaddr*>(&a), &len);
  const int deafPort = ntohs(a.sin_port);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    const int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(f);
  }
  const std::string probe = "/skarnid/online/partidaexistente.php?ip=1.2.3.4&port=" + std::to_string(deafPort);
  std::vector<std::thread> probes;
  std::vector<std::string> answers(3);
  const auto start = Clock::now();
  for (int i = 0; i < 3; ++i)
    probes.emplace_back([&, i] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50 * i));
      lobbytest::RawGet("127.0.0.1", lobby.port, probe, answers[i]);
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The one worker still answers at once while two probes wait for a reply that never comes.
  std::string body;
  const auto listed = Clock::now();
  EXPECT_EQ(lobbytest::RawGet("127.0.6.1", lobby.port, "/skarnid/online/leerpartidas.php?Ver=44", body), 200);
  EXPECT_LT(MsSince(listed), 300);
  for (std::thread& t : probes) t.join();
  EXPECT_NE(answers[0].find("ERROR"), std::string::npos) << answers[0];
  EXPECT_NE(answers[1].find("ERROR"), std::string::npos) << answers[1];
  EXPECT_EQ(answers[2], "busy");   // a third at once from the same address (the game counts it as reachable)
  EXPECT_LT(MsSince(start), 2000);
  // A listening port answers OK.
  const int open = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in o{};
  o.sin_family = AF_INET;
  o.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(open, reinterpret_cast<sockaddr*>(&o), sizeof o);
  listen(open, 4);
  len = sizeof o;
  getsockname(open, reinterpret_cast<sockaddr*>(&o), &len);
  EXPECT_EQ(lobbytest::RawGet("127.0.0.1", lobby.port,
                              "/skarnid/online/partidaexistente.php?port=" + std::to_string(ntohs(o.sin_port)), body),
            200);
  EXPECT_EQ(body, "OKFFIINN");
  for (int f : fillers) close(f);
  close(deaf);
  close(open);
}

TEST(LobbyServer, ATrustedProxyIsKnownInItsIpv4MappedFormAndItsForwardedAddressMustParse) {
  struct Case {
    std::string forwarded;
    int status;
    std::string address;
  };
  const Case cases[] = {
      {"198.51.100.7", 200, "198.51.100.7"},
      {"203.0.113.9, 2001:db8::1", 200, "2001:db8::1"},
      {"::ffff:198.51.100.8", 200, "198.51.100.8"},
      {"1.2.3.4,", 400, ""},
      {"1.2.3.4#$@#", 400, ""},
      {"FFIINN", 400, ""},
      {"", 400, ""},
  };
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve(2, "127.0.0.1", Quick(), "::"));
  for (const Case& c : cases) {
    httplib::Client client("127.0.0.1", lobby.port);
    auto r = client.Get("/skarnid/online/crearpartida.php?Ser=ana&Ver=44&Por=6500", {{"X-Forwarded-For", c.forwarded}});
    ASSERT_TRUE(r) << c.forwarded;
    EXPECT_EQ(r->status, c.status) << c.forwarded;
    if (c.status == 200) {
      EXPECT_EQ(r->body, "OK&&" + c.address + "#FFIINN") << c.forwarded;
    }
  }
}

TEST(LobbyServer, StopEndsServingAtOnceWhateverClientsDo) {
  Lobby lobby({}, {}, true);
  lobby::HttpLimits limits;   // the lobby's own time limits (10 s a request)
  ASSERT_TRUE(lobby.service && lobby.Serve(2, {}, limits));
  std::vector<int> clients;
  for (int i = 0; i < 8; ++i) {
    const int s = Connect("127.0.7." + std::to_string(i + 1), lobby.port);
    send(s, "GET /skarnid/online/leer", 24, MSG_NOSIGNAL);   // half a request line, never finished
    clients.push_back(s);
  }
  const auto start = Clock::now();
  lobby.server->Stop();
  lobby.thread.join();
  EXPECT_LT(MsSince(start), 2000);
  for (int s : clients) {
    EXPECT_TRUE(ClosedWithin(s, 100));
    close(s);
  }
}
