// The game's web requests (game/web/web_service.h) against a real lobby over HTTP on loopback,
// and against a small server that answers with the markers the lobby never sends.
#include "game/web/web_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "game/frontend/language.h"
#include "game/shell/settings.h"
#include "lobby_fixture.h"
#include "platform/automation.h"

using lobbytest::Lobby;

namespace {

struct Game {
  game::Settings config;
  game::Language language{lobbytest::TempPath("lang")};
  platform::Automation automation;
  std::vector<std::string> links;
  bool quit = false, registration = false;
  std::unique_ptr<game::WebService> web;

  explicit Game(const std::string& url) {
    config.Conexiones.URL = url;
    config.Perfil.Nombre = "Ana Maria";
    config.Perfil.Contrasenya = "secret";
    game::WebContext context{config, language, automation};
    context.openLink = [this](const std::string& link) {
      links.push_back(link);
      return true;
    };
    context.quitProgram = [this] { quit = true; };
    context.openRegistration = [this] { registration = true; };
    web = std::make_unique<game::WebService>(std::move(context));
  }
};

TEST(WebService, HostPublishesUpdatesListsAndWithdrawsOnTheLobby) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve());
  lobby.now = static_cast<int64_t>(std::time(nullptr));
  Game host(lobby.BaseUrl());
  game::WebService& web = *host.web;

  EXPECT_TRUE(web.DeleteGame());   // not published: nothing sent, success
  ASSERT_TRUE(web.PublishHostedGame(6500, {}));
  EXPECT_TRUE(web.Published);
  EXPECT_EQ(web.JoinAddress, "127.0.0.1");
  EXPECT_EQ(lobby.probed, "127.0.0.1:6500");

  std::vector<game::web::TPartida> games;
  ASSERT_EQ(web.ReadGames(games), game::GamesReply::Listed);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].Servidor, "ana maria");   // the blank travelled as %20
  EXPECT_EQ(games[0].Sesion, "waiting");

  web.UpdateGame({{"ana maria", "bob"}, true, 4, "Mapa#3"});
  ASSERT_EQ(web.ReadGames(games), game::GamesReply::Listed);   // waits for the update first
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].Jugadores, 2);
  EXPECT_EQ(games[0].Sesion, "in stage");
  EXPECT_EQ(games[0].Nivel, 4);
  EXPECT_EQ(games[0].Fase, "Mapa3");                   // "#" travelled as "*", which the lobby drops
  EXPECT_EQ(games[0].NombresJugadores, "ana maria , bob");

  EXPECT_TRUE(web.DeleteGame());
  EXPECT_FALSE(web.Published);
  ASSERT_EQ(web.ReadGames(games), game::GamesReply::Listed);
  EXPECT_TRUE(games.empty());

  // An unreachable host is withdrawn again; a rule that is not due does not ask.
  lobby.reachable = false;
  EXPECT_FALSE(web.PublishHostedGame(6501, {}));
  EXPECT_FALSE(web.Published);
  lobby.probed.clear();
  EXPECT_TRUE(web.PublishHostedGame(6501, {true, false, 6501, 3}));
  EXPECT_EQ(lobby.probed, "");
}

TEST(WebService, AServiceThatDoesNotAnswerLeavesTheGameUnpublished) {
  Game host("http://127.0.0.1:1/skarnid/online");   // nothing listens on port 1
  EXPECT_FALSE(host.web->CreateGame(6500));
  EXPECT_FALSE(host.web->Published);
  std::vector<game::web::TPartida> games;
  EXPECT_EQ(host.web->ReadGames(games), game::GamesReply::Failed);
  EXPECT_TRUE(host.web->GameReachable(6500));   // no answer counts as reachable
  EXPECT_EQ(host.web->BaseUrl(), "http://127.0.0.1:1/skarnid/online/");
}

TEST(WebService, RepliesWithMarkers) {
  httplib::Server stub;
  std::string answer;
  stub.Get(R"(/skarnid/online/.*)", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(answer, "text/plain");
  });
  const int port = stub.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { stub.listen_after_bind(); });
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/skarnid/online/";

  struct Case {
    std::string reply;
    bool published;
    std::string address;
    bool passwordKept;
    game::GamesReply list;
  };
  const std::vector<Case> cases = {
      {"OK &&  81.2.3.4 #x FFIINN && 9.9.9.9#", true, "81.2.3.4", true, game::GamesReply::Listed},
      {"OK without address", false, "", true, game::GamesReply::Listed},
      {"*ERR4* *ERR1* &&1.1.1.1#", false, "", true, game::GamesReply::Rejected},   // ERR1 decides
      {"*ERR3* &&1.1.1.1#", false, "", false, game::GamesReply::Rejected},
      {"*ERR4* &&1.1.1.1#", false, "", false, game::GamesReply::Rejected},
      {"FFIINN &&1.1.1.1#", false, "", true, game::GamesReply::Listed},
  };
  for (const Case& c : cases) {
    Game host(url);
    answer = c.reply;
    EXPECT_TRUE(host.web->CreateGame(6500)) << c.reply;
    EXPECT_EQ(host.web->Published, c.published) << c.reply;
    EXPECT_EQ(host.web->JoinAddress, c.address) << c.reply;
    std::vector<game::web::TPartida> games;
    EXPECT_EQ(host.web->ReadGames(games), c.list) << c.reply;
    EXPECT_EQ(!host.config.Perfil.Contrasenya.empty(), c.passwordKept) << c.reply;
    EXPECT_FALSE(host.quit);
    EXPECT_TRUE(host.links.empty());   // no question was answered "si" without a window
  }

  // borrarpartida: any reply clears Published; success only when it begins with "OK".
  for (const auto& [reply, ok] : std::vector<std::pair<std::string, bool>>{{"  OK", true}, {"NO", false}}) {
    Game host(url);
    answer = "&&1.2.3.4#";
    ASSERT_TRUE(host.web->CreateGame(6500));
    answer = reply;
    EXPECT_EQ(host.web->DeleteGame(), ok) << reply;
    EXPECT_FALSE(host.web->Published);
  }
  {
    Game host(url);
    answer = "ERROR";
    EXPECT_FALSE(host.web->GameReachable(6500));
    answer = "fine";
    EXPECT_TRUE(host.web->GameReachable(6500));
  }
  stub.stop();
  serving.join();
}

}  // namespace
