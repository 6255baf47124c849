// The game's web requests (game/web/web_service.h) against a real lobby over HTTP on loopback,
// and against a small server that answers with the markers the lobby never sends.
#include "game/web/web_service.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "game/frontend/language.h"
#include "game/shell/settings.h"
#include "lobby/passwords.h"
#include "lobby_fixture.h"
#include "platform/automation.h"
#include "platform/md5.h"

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

// A site whose service is down (the lobby's 503 while its database is away, a front's 502 with no
// lobby behind it, even a 503 whose body says *ERR3*): every request tells the player the service
// is down (m82b), none asks to register or forgets the password.
TEST(WebService, AServiceDownIsToldAndNeverAsksToRegister) {
  httplib::Server stub;
  int status = 503;
  std::string body;
  stub.Get(R"(/skarnid/online/.*)", [&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(body, "text/plain");
  });
  const int port = stub.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { stub.listen_after_bind(); });
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/skarnid/online/";
  const std::string down = "el servicio online no está disponible en este momento";
  for (const auto& [code, text] : std::vector<std::pair<int, std::string>>{
           {503, "*ERR1*FFIINN"}, {502, "<html>502 Bad Gateway</html>"}, {503, "*ERR3*FFIINN"}}) {
    status = code;
    body = text;
    Game player(url);
    const std::string tracePath = lobbytest::TempPath("down.trace");
    std::string error;
    platform::AutomationOptions options;
    options.trace = tracePath;
    ASSERT_TRUE(player.automation.Configure(options, error)) << error;
    EXPECT_TRUE(player.web->CreateGame(6500)) << text;
    EXPECT_FALSE(player.web->Published);
    std::vector<game::web::TPartida> games;
    EXPECT_EQ(player.web->ReadGames(games), game::GamesReply::Rejected) << text;
    EXPECT_NE(player.web->ChangePassword("ana maria", platform::Md5Hex("a"), platform::Md5Hex("b")).find(down),
              std::string::npos)
        << text;
    player.web->UploadRecord({"Orbita", "", "1", 100, 100, true, false, false, false});
    while (player.web->WebBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    player.web->ReadUploadReply();
    EXPECT_EQ(lobbytest::ReadLinesWith(tracePath, down).size(), 3u) << text;   // publish, list, upload
    EXPECT_EQ(lobbytest::ReadLinesWith(tracePath, "error al subir la puntuación a la web\\n" + down).size(), 1u)
        << text;
    EXPECT_FALSE(player.registration) << text;
    EXPECT_EQ(player.config.Perfil.Contrasenya, "secret") << text;
  }
  stub.stop();
  serving.join();
}

}  // namespace

namespace {

// The record upload against a real lobby: sent without waiting, the reply read by the frame
// loop's step, stored when genuine, and each refusal told to the player (traced web_message).
TEST(WebService, RecordUploadRepliesAreShownAndAGenuineOneIsKept) {
  lobby::ServiceSetup setup;
  const std::string digest = platform::Md5Hex("stage files");
  setup.stages.Add({"Orbita", digest, "1", ""});
  Lobby lobby({}, std::move(setup));
  ASSERT_TRUE(lobby.service && lobby.Serve(4));
  ASSERT_EQ(lobby.storage->AddAccount({"ana maria", lobby::HashPasswordDigest(platform::Md5Hex("secret")), "es", 0}), lobby::AddResult::Added);
  Game player(lobby.BaseUrl());
  const std::string tracePath = lobbytest::TempPath("upload.trace");
  std::string error;
  platform::AutomationOptions options;
  options.trace = tracePath;
  ASSERT_TRUE(player.automation.Configure(options, error)) << error;
  std::vector<std::pair<std::string, bool>> notices;
  struct Case {
    const char* what;
    std::string stageDigest;
    int score;
    bool listFirst;      // the games list is asked for before the frame loop reads the reply
    std::string shown;   // the message after m86's line, "" for none at all
  };
  const Case cases[] = {
      {"genuine", digest, 800, false, ""},
      {"changed stage", platform::Md5Hex("other"), 900, false, "la fase se ha manipulado"},
      {"changed stage, then the games list", platform::Md5Hex("other"), 900, true, "la fase se ha manipulado"},
  };
  game::web::RecordUpload record{"Orbita", "", "1", 0, 0, true, false, false, false};
  const auto messages = [&](const std::string& text) {
    return lobbytest::ReadLinesWith(tracePath, "\"text\":\"error al subir la puntuación a la web" + text).size();
  };
  for (const Case& c : cases) {
    record.stageDigest = c.stageDigest;
    record.score = record.total = c.score;
    const size_t before = messages(""), shownBefore = messages("\\n" + c.shown);
    player.web->UploadRecord(record);
    EXPECT_TRUE(player.web->UploadPending);
    std::vector<game::web::TPartida> games;
    if (c.listFirst) EXPECT_EQ(player.web->ReadGames(games), game::GamesReply::Listed);
    while (player.web->WebBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    player.web->ReadUploadReply();
    EXPECT_FALSE(player.web->UploadPending);
    if (c.shown.empty()) EXPECT_EQ(messages(""), before) << c.what;
    else EXPECT_EQ(messages("\\n" + c.shown), shownBefore + 1) << c.what;
  }
  std::vector<lobby::RecordRow> rows;
  ASSERT_TRUE(lobby.storage->ListRecords("", "", 10, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].player, "ana maria");
  EXPECT_EQ(rows[0].total, 800);

  // An unknown player is asked to register; the registration hook opens the page.
  player.config.Perfil.Nombre = "zoe";
  player.web->UploadRecord(record);
  while (player.web->WebBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  player.web->ReadUploadReply();
  EXPECT_TRUE(player.config.Perfil.Contrasenya.empty()) << "*ERR3* forgets the password";
  // No service at all (no lobby running): the record is lost and the player is told so, m86
  // with the first line of m38; the failed reply is traced (and logged).
  Game offline("http://127.0.0.1:1/skarnid/online/");
  options.trace = tracePath + ".offline";
  ASSERT_TRUE(offline.automation.Configure(options, error)) << error;
  offline.web->UploadRecord(record);
  while (offline.web->WebBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  offline.web->ReadUploadReply();
  EXPECT_FALSE(offline.web->UploadPending);
  const std::vector<std::string> shown = lobbytest::ReadLinesWith(options.trace, "\"event\":\"web_message\"");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("\"text\":\"error al subir la puntuación a la web\\nel servidor de las partidas no responde. "
                          "intentelo mas tarde.\""),
            std::string::npos)
      << shown[0];
  const std::vector<std::string> replies = lobbytest::ReadLinesWith(options.trace, "\"event\":\"web_reply\"");
  ASSERT_FALSE(replies.empty());
  EXPECT_NE(replies.back().find("\"ok\":false"), std::string::npos) << replies.back();
}

TEST(WebService, AHostTheLobbyDidNotListIsStillWarnedOfAClosedPort) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve());
  Game host(lobby.BaseUrl());
  const std::string tracePath = lobbytest::TempPath("unlisted_trace");
  platform::AutomationOptions options;
  options.trace = tracePath;
  std::string error;
  ASSERT_TRUE(host.automation.Configure(options, error)) << error;
  host.config.Perfil.Nombre.clear();   // the lobby answers ERROR: the game is not listed (m39)
  lobby.reachable = false;
  EXPECT_FALSE(host.web->PublishHostedGame(6502, {}));
  EXPECT_FALSE(host.web->Published);
  EXPECT_EQ(lobby.probed, "127.0.0.1:6502");
  const std::vector<std::string> shown = lobbytest::ReadLinesWith(tracePath, "\"event\":\"web_message\"");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("no se puede publicar la partida en internet."), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("la partida no es accesible desde Internet."), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find("puerto 6502 TCP"), std::string::npos) << shown[1];
}

}  // namespace
