/*
 * Tests the lobby service by calling its scripts through the Lobby fixture, which takes a caller
 * address and has a clock (`now`) and a probe result (`reachable`, `probed`) that tests set and
 * read between calls. Replies are read with the game's own web parsers, so each check is how a
 * client would see it. Create and Update build the query maps of the create and update scripts,
 * and List fetches and parses the listing after checking it carries no error marker. The injection
 * check is a shared lobbytest function that the test here runs on a fresh lobby.
 */
#include "lobby/service.h"

#include <gtest/gtest.h>

#include "game/web/web_reply.h"
#include "lobby_fixture.h"
#include "lobby/passwords.h"
#include "platform/md5.h"
#include "platform/text.h"

using lobbytest::Lobby;

namespace {

// Builds a complete crearpartida.php query for host `name` on `port`, so a test can overwrite one
// field with a bad value; Pas is a fixed 32-hex-digit value.
std::map<std::string, std::string> Create(const std::string& name, const std::string& port = "6500") {
  return {{"Ser", name}, {"Pas", "d41d8cd98f00b204e9800998ecf8427e"}, {"Ver", "44"}, {"SVe", "B"},
          {"Com", "PARTIDA SKARNID ONLINE"}, {"Lng", "es"}, {"Por", port}, {"Ham", "N"}};
}

// Builds an actualizarpartida.php query where IP names the listed game and `players` fills NJu, so
// a non-number count can be tried; the spaces in Jug are trimmed only at the ends when listed (see
// the "ana , bob" check).
std::map<std::string, std::string> Update(const std::string& ip, const std::string& players = "2") {
  return {{"NJu", players}, {"Jug", "ana , bob "}, {"IP", ip}, {"Ses", "in stage"},
          {"Lng", "es"}, {"Niv", "3"}, {"Fas", "Mapa2"}};
}

// Asks for the listing as a version 44 client, requires an error marker of 0, and parses only the
// text before the end marker.
game::web::GamesList List(Lobby& lobby) {
  const lobby::Reply reply = lobby.Call("leerpartidas.php", {{"Ver", "44"}});
  EXPECT_EQ(game::web::ReadReplyMarkers(reply.text).error, 0);
  return game::web::ReadGamesList(game::web::CutAtEnd(reply.text));
}

TEST(LobbyService, PublishUpdateListAndWithdrawAGame) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service);
  EXPECT_EQ(lobby.storage->SchemaVersion(), lobby::Storage::NewestSchemaVersion());

  // The caller comes in IPv4-mapped form and the created reply gives it back dotted, as 10.1.2.3.
  const lobby::Reply created = lobby.Call("crearpartida.php", Create("Ana"), "::ffff:10.1.2.3");
  std::string address;
  ASSERT_TRUE(game::web::ReadCreatedAddress(game::web::CutAtEnd(created.text), address)) << created.text;
  EXPECT_EQ(address, "10.1.2.3");
  lobby.Call("crearpartida.php", Create("cid", "7000"), "10.9.9.9");

  game::web::GamesList list = List(lobby);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_FALSE(list.broken);
  // Both games are created at the same clock time, so their order is not relied on and Ana's entry
  // is picked by its IP.
  const game::web::TPartida* ana = list.entries[0].IP == "10.1.2.3" ? &list.entries[0] : &list.entries[1];
  // The listed host is "ana" though Create sent "Ana", and a new game starts in session "waiting".
  EXPECT_EQ(ana->Servidor, "ana");
  EXPECT_EQ(ana->Sesion, "waiting");
  EXPECT_EQ(ana->Version, 44);
  EXPECT_EQ(ana->Puerto, 6500);
  EXPECT_EQ(ana->Comentario, "PARTIDA SKARNID ONLINE");

  // Only the host itself changes or removes its listing.
  lobby.now += 60;
  EXPECT_NE(lobby.Call("actualizarpartida.php", Update("10.1.2.3"), "10.9.9.9").text.find("ERROR"), std::string::npos);
  EXPECT_NE(lobby.Call("borrarpartida.php", {{"IP", "10.1.2.3"}}, "10.9.9.9").text.find("ERROR"), std::string::npos);
  EXPECT_EQ(lobby.Call("actualizarpartida.php", Update("10.1.2.3"), "10.1.2.3").text, "OKFFIINN");
  list = List(lobby);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.entries[0].IP, "10.1.2.3");   // the most recently updated first
  EXPECT_EQ(list.entries[0].Sesion, "in stage");
  EXPECT_EQ(list.entries[0].Fase, "Mapa2");
  EXPECT_EQ(list.entries[0].Nivel, 3);
  EXPECT_EQ(list.entries[0].Jugadores, 2);
  EXPECT_EQ(list.entries[0].NombresJugadores, "ana , bob");

  // Games not updated for 15 minutes drop out.
  lobby.now += 15 * 60 - 60;
  // Now cid's game is exactly 900 s old and Ana's 840 s, and both are listed; at 901 s cid's drops
  // out, so a game at exactly 15 minutes is kept.
  EXPECT_EQ(List(lobby).entries.size(), 2u);
  lobby.now += 1;
  ASSERT_EQ(List(lobby).entries.size(), 1u);
  EXPECT_EQ(List(lobby).entries[0].IP, "10.1.2.3");

  // Trim before the prefix check; after the withdrawal the listing is empty and an update of the
  // removed game is an error, so updating does not recreate it.
  EXPECT_TRUE(platform::Trim(lobby.Call("borrarpartida.php", {{"IP", "10.1.2.3"}}, "10.1.2.3").text).starts_with("OK"));
  EXPECT_TRUE(List(lobby).entries.empty());
  EXPECT_NE(lobby.Call("actualizarpartida.php", Update("10.1.2.3"), "10.1.2.3").text.find("ERROR"), std::string::npos);
}

TEST(LobbyService, RefusesMalformedRequests) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service);
  struct Case {
    const char* script;
    std::map<std::string, std::string> values;
    int status;
  };
  // Empty name, ports 0 and 65536, a port "65x" with trailing letters, a create with only Ser, a
  // negative probe port and a non-number player count; only the unknown script is a 404, the rest
  // are status 200 with ERROR text.
  const std::vector<Case> cases = {
      {"crearpartida.php", Create(""), 200},
      {"crearpartida.php", Create("ana", "0"), 200},
      {"crearpartida.php", Create("ana", "65536"), 200},
      {"crearpartida.php", Create("ana", "65x"), 200},
      {"crearpartida.php", {{"Ser", "ana"}}, 200},
      {"partidaexistente.php", {{"ip", "127.0.0.1"}, {"port", "-1"}}, 200},
      {"actualizarpartida.php", Update("127.0.0.1", "many"), 200},
      {"nosuchscript.php", {}, 404},
  };
  for (const Case& c : cases) {
    const lobby::Reply reply = lobby.Call(c.script, c.values);
    EXPECT_EQ(reply.status, c.status) << c.script;
    EXPECT_NE(reply.text.find("ERROR"), std::string::npos) << c.script;
    // "&&" precedes the address in a successful create reply, so it must not appear in any
    // refusal.
    EXPECT_EQ(reply.text.find("&&"), std::string::npos) << c.script;
  }
  // No refused create left a game behind.
  EXPECT_TRUE(List(lobby).entries.empty());
}

TEST(LobbyService, ReachabilityProbesOnlyTheRequestingAddress) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service);
  lobby.reachable = true;
  EXPECT_EQ(lobby.Call("partidaexistente.php", {{"ip", "192.0.2.50"}, {"port", "6500"}}, "10.4.4.4").text, "OKFFIINN");
  EXPECT_EQ(lobby.probed, "10.4.4.4:6500");
  lobby.reachable = false;
  EXPECT_NE(lobby.Call("partidaexistente.php", {{"ip", "10.4.4.4"}, {"port", "7000"}}, "10.4.4.4").text.find("ERROR"),
            std::string::npos);
  EXPECT_EQ(lobby.probed, "10.4.4.4:7000");

}

}  // namespace

// Hostile values in every field: the database keeps its tables and the listing keeps its shape,
// with no marker of the game's replies inside any field.

void lobbytest::CheckInjectionChangesNothing(Lobby& lobby) {
  ASSERT_TRUE(lobby.service);
  // SQL quoting, the game's field separators and markers, a doubled inverted question mark,
  // control bytes and a 5000-byte value, each tried in every field.
  const std::vector<std::string> attacks = {
      "x'); DROP TABLE games; --", "' OR '1'='1", "a#b#c#d#e#f#g#h#i#j#k#l#$@#", "$$ fake $$", "*ERR2*",
      "\xC2\xBF\xC2\xBF" "hello [http://evil]", "FFIFFIINNINN", "@@1#2#3#24#@@", "line\r\nbreak\x01",
      std::string(5000, 'A'), "\"; DELETE FROM schema_version; --"};
  const std::vector<std::string> createKeys = {"Ser", "Pas", "Ver", "SVe", "Com", "Lng", "Por", "Ham"};
  const std::vector<std::string> updateKeys = {"NJu", "Jug", "IP", "Ses", "Lng", "Niv", "Fas"};
  lobby.Call("crearpartida.php", Create("honest"), "10.0.0.1");
  int from = 2;
  size_t created = 0;
  for (const std::string& attack : attacks) {
    for (const std::string& key : createKeys) {
      auto values = Create("host" + std::to_string(from));
      values[key] = attack;
      const std::string source = "10.0." + std::to_string(from / 250) + "." + std::to_string(from % 250 + 2);
      ++from;
      // Counts creates the service accepted, which the stored row count is checked against below.
      if (lobby.Call("crearpartida.php", values, source).text.find("&&") != std::string::npos) ++created;
    }
    for (const std::string& key : updateKeys) {
      auto values = Update("10.0.0.1");
      values[key] = attack;
      lobby.Call("actualizarpartida.php", values, "10.0.0.1");
    }
    // The attack is also tried as the IP to withdraw and as extra listing parameters.
    lobby.Call("borrarpartida.php", {{"IP", attack}}, "10.0.0.1");
    lobby.Call("leerpartidas.php", {{"Jug", attack}, {"Pas", attack}, {"Idm", attack}});
  }
  // The schema_version table still reads the newest version after the DROP and DELETE attempts.
  EXPECT_EQ(lobby.storage->SchemaVersion(), lobby::Storage::NewestSchemaVersion());
  const lobby::Reply reply = lobby.Call("leerpartidas.php", {});
  // No error, message or notice marker in the listing means no attack text forged one from inside
  // a field.
  const game::web::ReplyMarkers markers = game::web::ReadReplyMarkers(game::web::CutAtEnd(reply.text));
  EXPECT_EQ(markers.error, 0);
  EXPECT_FALSE(markers.hasMessage);
  EXPECT_EQ(game::web::ReadServiceNotice(reply.text), "");
  const game::web::GamesList list = game::web::ReadGamesList(game::web::CutAtEnd(reply.text));
  EXPECT_FALSE(list.broken);
  // The honest game plus each creation whose attack was not in a field that must be a number.
  std::vector<lobby::GameRecord> stored;
  ASSERT_TRUE(lobby.storage->ListGames(0, 10000, stored));
  // Every stored game is listed, so no hostile field broke the listing's shape.
  EXPECT_EQ(list.entries.size(), stored.size());
  bool honestFound = false;
  for (const game::web::TPartida& p : list.entries) {
    // Clean's caps: host names to 32 characters and comments to 120.
    EXPECT_LE(p.Servidor.size(), 32u);
    EXPECT_LE(p.Comentario.size(), 120u);
    EXPECT_EQ(p.IP.rfind("10.0.", 0), 0u) << p.IP;
    if (p.IP == "10.0.0.1") {
      honestFound = true;
      EXPECT_EQ(p.Servidor, "honest");
    }
  }
  EXPECT_TRUE(honestFound);
  EXPECT_EQ(stored.size(), 1 + created);
  // With 11 attacks and 8 keys, at least 11 × 5 = 55 creates must succeed.
  EXPECT_GE(created, attacks.size() * (createKeys.size() - 3));   // Ver and Por must be numbers, Ser not empty

  // Accounts and records: a quote, forged markers and an overlong value in every field of their
  // scripts and pages (each upload checks the password's slow hash, so not every attack above).
  const std::string digest = platform::Md5Hex("pw");
  // The account keeps a slow hash of the MD5 hex of "pw", the digest the client sends as Pas.
  ASSERT_EQ(lobby.storage->AddAccount({"honest", lobby::HashPasswordDigest(digest), "es", 1}), lobby::AddResult::Added);
  ASSERT_EQ(lobby.storage->PutRecord({"Orbita", "honest", 10, 20, true, false, "0000000000", 1}),
            lobby::RecordResult::Kept);
  const std::map<std::string, std::string> upload = {
      {"Fas", "Orbita"}, {"Jug", "honest"}, {"Pas", digest}, {"Rec", "10"}, {"ReF", "20"}, {"CRC", "x"},
      {"CRF", "x"}, {"VFas", "1"}, {"fdg", "0000000000"}, {"trk", "N"}, {"Vic", "S"}, {"VOn", "N"}};
  const std::map<std::string, std::string> change = {{"Jug", "honest"}, {"Pas", digest}, {"NPa", digest}};
  const std::map<std::string, std::string> form = {
      {"nombre", "someone"}, {"clave", "a"}, {"clave2", "a"}, {"pais", "es"}, {"publi", "n"}};
  // Only the SQL attack, the forged list marker and the 5000-byte value are tried here.
  for (const std::string& attack : {attacks[0], attacks[7], attacks[9]}) {
    for (const auto& [script, base] : {std::pair{"actualizarrecord.php", upload}, {"cambiarcontrasenya.php", change}})
      for (const auto& entry : base) {
        auto values = base;
        values[entry.first] = attack;
        lobby.Call(script, values);
      }
    for (const auto& entry : form) {
      auto values = form;
      values[entry.first] = attack;
      // Unless nombre is the field under test it becomes "x" plus the attack's length mod 97: x25,
      // x13 and x53 for the three attacks.
      values["nombre"] = entry.first == "nombre" ? attack : "x" + std::to_string(attack.size() % 97);
      // registro.php returns a page, so its reply is only checked for not echoing the SQL text.
      const lobby::Reply page = lobby.service->Handle({"registro.php", values, "127.0.0.1", true});
      EXPECT_EQ(page.text.find("DROP TABLE"), std::string::npos);
    }
    lobby.Call("jugadores.php", {{"jugador", attack}, {"fase", attack}});
  }
  EXPECT_EQ(lobby.storage->SchemaVersion(), lobby::Storage::NewestSchemaVersion());
  lobby::Account honest;
  ASSERT_EQ(lobby.storage->FindAccount("honest", honest), lobby::Lookup::Found);
  // The honest password still verifies, so no password change went through.
  EXPECT_TRUE(lobby::VerifyPasswordDigest(digest, honest.passwordHash));
  std::vector<lobby::RecordRow> records;
  ASSERT_TRUE(lobby.storage->ListRecords("", "", 100, records));
  ASSERT_EQ(records.size(), 1u);   // every upload above failed a check
  EXPECT_EQ(records[0].total, 20);
  const std::string page = lobby.Call("jugadores.php", {}).text;
  // The players page still links the honest account by name.
  EXPECT_NE(page.find(">honest</a>"), std::string::npos);
}

namespace {

TEST(LobbyService, InjectionAttemptsInEveryFieldChangeNothing) {
  Lobby lobby;
  lobbytest::CheckInjectionChangesNothing(lobby);
}

TEST(LobbyStorage, SchemaIsCreatedOnceAndANewerOneIsRefused) {
  const std::string path = lobbytest::TempPath("schema.db");
  lobby::StorageOptions options;
  options.sqlitePath = path;
  std::string error;
  {
    // A fresh file gets the schema; the last PutGame value, 5, is the update time read back below.
    auto first = lobby::Storage::Open(options, error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(first->PutGame({"1.1.1.1", "ana", "waiting", "", 1, 1, "c", "ana", 44, "es", false, 6500, 5}));
  }
  {
    auto again = lobby::Storage::Open(options, error);   // opens without re-creating, keeps the rows
    ASSERT_TRUE(again) << error;
    std::vector<lobby::GameRecord> games;
    ASSERT_TRUE(again->ListGames(0, 10, games));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].host, "ana");
    EXPECT_EQ(games[0].updated, 5);
  }
  {
    // A direct SQLite connection sets schema_version to 99 so the next Open sees a schema newer
    // than it knows.
    auto db = lobby::OpenSqlite(path, error);
    ASSERT_TRUE(db);
    ASSERT_EQ(db->Exec("UPDATE schema_version SET version = $1", {"99"}), 1);
  }
  EXPECT_FALSE(lobby::Storage::Open(options, error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
  // Removes the database file and its -wal and -shm side files.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}

TEST(LobbyService, CleanKeepsTextAndDropsMarkers) {
  struct Case {
    std::string in;
    size_t max;
    std::string out;
  };
  // Trims spaces; drops # $ @ *; removes FFIINN repeatedly, so "FFIFFIINNINN" vanishes once the
  // inner one is gone; drops the doubled inverted question mark and the tab; and counts max in
  // characters, so "ñandú" cut to 3 is "ñan".
  const std::vector<Case> cases = {
      {"  ana  ", 32, "ana"},       {"a#b$c@d*e", 32, "abcde"}, {"FFIFFIINNINN x", 32, "x"},
      {"\xC2\xBF\xC2\xBFhola", 32, "hola"}, {"ñandú", 3, "ñan"}, {"tab\there", 32, "tabhere"},
  };
  for (const Case& c : cases) EXPECT_EQ(lobby::Service::Clean(c.in, c.max), c.out) << c.in;
}

}  // namespace
