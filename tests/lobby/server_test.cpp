// The lobby's HTTP side: the code page of queries and replies, unknown scripts, and the caller's
// address behind a trusted proxy.
#include "lobby/server.h"

#include <gtest/gtest.h>
#include <httplib.h>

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
