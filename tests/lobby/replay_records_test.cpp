// Records proved by their replays, in the lobby's storage and in what it reads of its verifier:
// the replay stays with the record only while the record's total is the one it proved, the
// records list marks those, the verifier's output is read strictly, an online game's replay is
// refused before any program plays it, and a game proves only its own player's record.
#include <gtest/gtest.h>
#include <zlib.h>

#include "game/replay/replay_file.h"
#include "lobby/replay_play.h"
#include "lobby/verifier.h"
#include "platform/machine_mark.h"
#include "platform/md5.h"
#include "tests/lobby/lobby_fixture.h"

namespace {

namespace replay = game::replay;

constexpr const char* kDigest = "0123456789abcdef0123456789abcdef";

// A short game of Orbita by `player`; `seed` makes it another game.
replay::Replay Game(const std::string& player, int total, uint64_t seed) {
  replay::Replay r;
  r.stage = "Orbita";
  r.stageDigest = kDigest;
  r.stageVersion = "3";
  r.program = "0.44B";
  r.player = player;
  r.date = "2026-12-13 21:30:00 UTC";
  r.random = seed;
  r.timeLeftMs = 180000;
  r.score = total / 2;
  r.total = total;
  r.cleared = true;
  for (int i = 0; i < 300; ++i)
    r.frames.push_back({static_cast<uint16_t>(16 + i % 2), static_cast<uint8_t>(i / 20 % 2 ? replay::kBitFire : 0)});
  r.events.push_back({120, replay::EventKind::Clock, -37});
  return r;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ReplayRecords, TheReplayGoesWithTheBestTotalOnly) {
  lobbytest::Lobby lobby;
  ASSERT_TRUE(lobby.storage);
  lobby::Storage& s = *lobby.storage;
  const std::string proof("replay\0bytes\xff", 13);
  const auto verified = [&](const std::string& player) {
    std::vector<lobby::RecordRow> rows;
    EXPECT_TRUE(s.ListRecords("Orbita", player, 10, rows));
    return rows.size() == 1 && rows[0].verified;
  };
  std::string found;

  // A proved record: kept with its replay, byte for byte.
  ASSERT_EQ(s.PutRecord({"Orbita", "ana", 100, 200, true, false, "m", 1, proof}), lobby::RecordResult::Kept);
  EXPECT_TRUE(verified("ana"));
  ASSERT_TRUE(s.FindReplay("Orbita", "ana", found));
  EXPECT_EQ(found, proof);
  // A lower proved result does not replace the best one's replay.
  ASSERT_EQ(s.PutRecord({"Orbita", "ana", 50, 150, false, false, "m", 2, "lower"}), lobby::RecordResult::Kept);
  ASSERT_TRUE(s.FindReplay("Orbita", "ana", found));
  EXPECT_EQ(found, proof);
  EXPECT_TRUE(verified("ana"));
  // A better result without a replay: the record is no longer the proved one.
  ASSERT_EQ(s.PutRecord({"Orbita", "ana", 100, 300, false, false, "m", 3}), lobby::RecordResult::Kept);
  EXPECT_FALSE(verified("ana"));
  // Proved again at the new best.
  ASSERT_EQ(s.PutRecord({"Orbita", "ana", 100, 300, false, false, "m", 4, "again"}), lobby::RecordResult::Kept);
  EXPECT_TRUE(verified("ana"));
  ASSERT_TRUE(s.FindReplay("Orbita", "ana", found));
  EXPECT_EQ(found, "again");

  ASSERT_EQ(s.PutRecord({"Orbita", "bob", 10, 20, false, false, "m", 1}), lobby::RecordResult::Kept);
  EXPECT_FALSE(verified("bob"));
  EXPECT_FALSE(s.FindReplay("Orbita", "bob", found));
  EXPECT_FALSE(s.FindReplay("Cueva", "ana", found));
}

TEST(ReplayRecords, TheVerifiersOutputIsReadStrictly) {
  using Kind = lobby::ReplayVerdict::Kind;
  const std::string digest = "0123456789abcdef0123456789abcdef";
  const struct {
    std::string output;
    Kind kind;
    long long score, total;
  } cases[] = {
      {"noise\nreplay_result score=120 total=340 cleared=1 frames=900 digest=" + digest + "\n", Kind::Played, 120, 340},
      {"replay_result score=120 total=340 cleared=0 frames=900 digest=short\n", Kind::Failed, 0, 0},
      {"replay_result score=x total=340 cleared=0 frames=900 digest=" + digest + "\n", Kind::Failed, 0, 0},
      {"replay_refused malformed: the frames are damaged\n", Kind::Malformed, 0, 0},
      {"replay_refused the stage's files differ\n", Kind::Refused, 0, 0},
      {"", Kind::Failed, 0, 0},
      {"Segmentation fault", Kind::Failed, 0, 0},
  };
  for (const auto& c : cases) {
    const lobby::ReplayVerdict v = lobby::ReadVerdict(c.output);
    EXPECT_EQ(v.kind, c.kind) << c.output;
    if (c.kind == Kind::Played) {
      EXPECT_EQ(v.score, c.score);
      EXPECT_EQ(v.total, c.total);
      EXPECT_TRUE(v.cleared);
      EXPECT_EQ(v.digest, digest);
    }
  }
}

TEST(ReplayRecords, AnOnlineGamesReplayIsRefusedUnplayed) {
  lobby::VerifierSetup setup;
  setup.program = "/nonexistent/SkarnidOnline";   // a run would fail, not come back malformed
  setup.root = "/nonexistent";
  lobby::ReplayVerifier verifier(setup);
  const lobby::ReplayVerdict online = verifier.Verify("Skarnid Online replay 2\nStage: Orbita\n\n");
  EXPECT_EQ(online.kind, lobby::ReplayVerdict::Kind::Malformed) << online.detail;
  EXPECT_EQ(verifier.Verify("Skarnid Online replay 1\nStage: Orbita\n\n").kind, lobby::ReplayVerdict::Kind::Failed);
}

TEST(ReplayRecords, WhatIdentifiesAGameIsItsPlay) {
  const std::string original = replay::Write(Game("ana", 700, 42));
  lobby::ReplayPlay play, other;
  ASSERT_TRUE(lobby::ReadReplayPlay(original, play));
  EXPECT_EQ(play.player, "ana");
  const struct {
    const char* what;
    std::string bytes;
    bool same;
  } cases[] = {
      {"another name", Replaced(original, "Player: ana\n", "Player: bob\n"), true},
      {"another date, program and claimed result",
       Replaced(Replaced(Replaced(original, "Date: 2026-12-13 21:30:00", "Date: 2027-01-01 00:00:00"), "Score: 350",
                         "Score: 9"),
                "Program: 0.44B", "Program: 9.99"),
       true},
      {"the numbers spelt otherwise", Replaced(original, "Random: 42\n", "Random: 0042\n"), true},
      {"another random generator", Replaced(original, "Random: 42\n", "Random: 43\n"), false},
      {"another stage digest", Replaced(original, kDigest, "1123456789abcdef0123456789abcdef"), false},
      {"a pause elsewhere", Replaced(original, "Clock: 120 -37", "Clock: 121 -37"), false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(lobby::ReadReplayPlay(c.bytes, other)) << c.what;
    EXPECT_EQ(other.digest == play.digest, c.same) << c.what;
  }
  // The same frames deflated otherwise (stored, not compressed), and one input bit changed.
  const size_t start = original.find("\n\n") + 2;
  std::string raw(1 << 16, '\0'), stored(1 << 17, '\0');
  uLongf rawSize = raw.size(), storedSize = stored.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                       reinterpret_cast<const Bytef*>(original.data() + start), original.size() - start),
            Z_OK);
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stored.data()), &storedSize,
                      reinterpret_cast<const Bytef*>(raw.data()), rawSize, Z_NO_COMPRESSION),
            Z_OK);
  const std::string restored = original.substr(0, start) + stored.substr(0, storedSize);
  ASSERT_NE(restored, original);
  ASSERT_TRUE(lobby::ReadReplayPlay(restored, other));
  EXPECT_EQ(other.digest, play.digest);
  replay::Replay changed = Game("ana", 700, 42);
  changed.frames[150].bits ^= replay::kBitUp;
  ASSERT_TRUE(lobby::ReadReplayPlay(replay::Write(changed), other));
  EXPECT_NE(other.digest, play.digest);
  EXPECT_FALSE(lobby::ReadReplayPlay(original.substr(0, start + 3), other));
  EXPECT_EQ(lobby::PlayDigestOf("not a replay"), platform::Md5Hex("not a replay"));
}

// `r` started with `ticket` as the game starts a stage with one: a new ship in the room, the
// stage's whole time limit (the test stage's 300 s), the random state the ticket makes.
replay::Replay Ticketed(replay::Replay r, const std::string& ticket) {
  r.ticket = ticket;
  r.random = replay::TicketRandom(ticket);
  r.timeLeftMs = 300000;
  r.ship.playState = 4;
  return r;
}

// A lobby whose verifier reads the result from the replay's header (the real one plays it; the
// e2e tests VerifiedRecords and LobbyRecords), counting the replays it was asked to play. Nothing
// plays in the background: the test plays the queue (Prove).
struct VerifyingLobby {
  std::atomic<int> played{0};
  lobbytest::Lobby lobby{{}, Stages(), false, [this](std::string_view bytes, int cpuSeconds) {
                           ++played;
                           EXPECT_GT(cpuSeconds, 0);
                           replay::Replay r;
                           std::string error;
                           lobby::ReplayVerdict v;
                           if (!replay::Read(bytes, r, error)) {
                             v.kind = lobby::ReplayVerdict::Kind::Malformed;
                             return v;
                           }
                           v.kind = lobby::ReplayVerdict::Kind::Played;
                           v.score = r.score;
                           v.total = r.total;
                           v.digest = r.stageDigest;
                           return v;
                         }};
  static lobby::ServiceSetup Stages() {
    lobby::ServiceSetup setup;
    setup.stages.Add({"Orbita", kDigest, "3", ""});
    return setup;
  }
  void Register(const std::string& name) {
    lobby::Request r{"registro.php", {{"nombre", name}, {"clave", "pw"}, {"clave2", "pw"}}, "127.0.0.1", true};
    ASSERT_NE(lobby.service->Handle(r).text.find("Cuenta creada"), std::string::npos) << name;
  }
  // A play ticket of `player` for Orbita (billete.php).
  std::string Ticket(const std::string& player, const std::string& stage = "Orbita",
                     const std::string& digest = kDigest) {
    const std::string text =
        lobby.Call("billete.php", {{"Jug", player}, {"Pas", platform::Md5Hex("pw")}, {"Fas", stage}, {"CRF", digest}})
            .text;
    return text.starts_with("OK&&") && text.size() > 36 ? text.substr(4, 32) : text;
  }
  // The reply's markers of `player`'s upload of `bytes` as a record of the result its header claims.
  std::string Upload(const std::string& player, const std::string& bytes, int total) {
    const std::string score = std::to_string(total / 2), all = std::to_string(total);
    lobby::Request r{"actualizarrecord.php",
                     {{"Fas", "Orbita"}, {"Jug", player}, {"Pas", platform::Md5Hex("pw")}, {"Rec", score},
                      {"ReF", all}, {"CRC", platform::Md5Hex(score + "Orbita" + player + all)}, {"CRF", kDigest},
                      {"VFas", "3"}, {"Vic", "S"}, {"fdg", platform::MachineMarkOf("1234")}, {"trk", "N"}},
                     "127.0.0.1"};
    r.replay = bytes;
    r.hasReplay = true;
    const std::string text = lobby.service->Handle(r).text;
    return text.substr(0, std::min(text.find("@@"), text.find("FFIINN")));
  }
  // Plays every queued replay; how many.
  int Prove() {
    int n = 0;
    while (lobby.service->ProveNext()) ++n;
    return n;
  }
  std::string Kept(const std::string& player) {
    std::string bytes;
    return lobby.storage->FindReplay("Orbita", player, bytes) ? bytes : "";
  }
  lobby::RecordRow Row(const std::string& player) {
    std::vector<lobby::RecordRow> rows;
    EXPECT_TRUE(lobby.storage->ListRecords("Orbita", player, 10, rows));
    return rows.empty() ? lobby::RecordRow{} : rows[0];
  }
};

TEST(ReplayRecords, AGameProvesOnlyItsOwnPlayersRecordAndItsTicketOnce) {
  VerifyingLobby v;
  ASSERT_TRUE(v.lobby.service);
  for (const char* name : {"ana", "bob"}) v.Register(name);
  const std::string game = replay::Write(Ticketed(Game("Ana", 700, 42), v.Ticket("ana")));
  // Answered at once, kept unverified and pending; verified once played.
  ASSERT_EQ(v.Upload("ana", game, 700), "OK");
  EXPECT_EQ(v.played, 0);
  EXPECT_TRUE(v.Row("ana").pending);
  EXPECT_FALSE(v.Row("ana").verified);
  EXPECT_EQ(v.Prove(), 1);
  EXPECT_EQ(v.Kept("ana"), game);
  EXPECT_TRUE(v.Row("ana").verified);
  EXPECT_FALSE(v.Row("ana").pending);

  // Bob's uploads of Ana's game, downloaded from the records page: his record is kept, never
  // proved, and nothing is played.
  const std::string bobsTicket = v.Ticket("bob");
  const struct {
    const char* what;
    std::string bytes;
  } copies[] = {
      {"as it was", game},
      {"under his name", Replaced(game, "Player: Ana\n", "Player: bob\n")},
      {"under his name, written again", replay::Write(Ticketed(Game("bob", 700, 42), v.Ticket("ana")))},
      {"with his own ticket (the random state is not the ticket's)",
       Replaced(Replaced(game, "Player: Ana\n", "Player: bob\n"), "Ticket: ", "Ticket: " + bobsTicket + "\nX: ")},
  };
  for (const auto& c : copies) {
    EXPECT_EQ(v.Upload("bob", c.bytes, 700), "OK") << c.what;
    EXPECT_EQ(v.Prove(), 0) << c.what;
    EXPECT_EQ(v.Kept("bob"), "") << c.what;
    EXPECT_FALSE(v.Row("bob").verified || v.Row("bob").pending) << c.what;
  }
  // Bob's own better game naming Ana, then as his: only his own proves, with his ticket.
  const std::string bobs = replay::Write(Ticketed(Game("bob", 800, 7), bobsTicket));
  EXPECT_EQ(v.Upload("bob", Replaced(bobs, "Player: bob\n", "Player: ana\n"), 800), "OK");
  EXPECT_EQ(v.Prove(), 0);
  EXPECT_EQ(v.Upload("bob", bobs, 800), "OK");
  EXPECT_EQ(v.Prove(), 1);
  EXPECT_EQ(v.Kept("bob"), bobs);

  // A ticket is good for one record: Ana's re-upload of her game, or another game of hers on the
  // same ticket, is not played again; her better game on a new ticket is.
  EXPECT_EQ(v.Upload("ana", game, 700), "OK");
  EXPECT_EQ(v.Prove(), 0);
  const std::string better = replay::Write(Ticketed(Game("ana", 900, 43), v.Ticket("ana")));
  EXPECT_EQ(v.Upload("ana", better, 900), "OK");
  EXPECT_EQ(v.Prove(), 1);
  EXPECT_EQ(v.Kept("ana"), better);
  EXPECT_EQ(v.played, 3);
  std::vector<lobby::RecordRow> rows;
  ASSERT_TRUE(v.lobby.storage->ListRecords("Orbita", "", 10, rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].player, "ana");
  EXPECT_EQ(rows[0].total, 900);
  EXPECT_TRUE(rows[0].verified);
  EXPECT_EQ(rows[1].player, "bob");
  EXPECT_EQ(rows[1].total, 800);
  EXPECT_TRUE(rows[1].verified);
  EXPECT_EQ(rows[1].plays, 6);   // his copies were kept as plays, unverified

  // Two uploads of one game that both passed the check before either was kept: the second is
  // refused where it is kept.
  const std::string carls = replay::Write(Game("carl", 300, 8));
  EXPECT_EQ(v.lobby.storage->PutRecord({"Orbita", "dan", 150, 300, false, false, "m", 1, carls}),
            lobby::RecordResult::Kept);
  EXPECT_EQ(v.lobby.storage->PutRecord({"Orbita", "carl", 150, 300, false, false, "m", 1, carls}),
            lobby::RecordResult::Taken);
  rows.clear();
  ASSERT_TRUE(v.lobby.storage->ListRecords("Orbita", "carl", 10, rows));
  EXPECT_TRUE(rows.empty());
}

TEST(ReplayRecords, ReplaysKeptBeforeGamesWereClaimedClaimThemOnMigration) {
  lobbytest::Lobby lobby;
  lobby::StorageOptions options;
  options.sqlitePath = lobby.dbPath;
  lobbytest::CheckKeptGamesAreClaimedOnMigration(lobby, options);
}

}  // namespace

namespace lobbytest {

void CheckKeptGamesAreClaimedOnMigration(Lobby& lobby, const lobby::StorageOptions& options) {
  ASSERT_TRUE(lobby.storage);
  const std::string game = replay::Write(Game("ana", 700, 42));
  const std::string copy = Replaced(game, "Player: ana\n", "Player: eve\n");
  const std::string eves = replay::Write(Game("eve", 100, 9));
  ASSERT_EQ(lobby.storage->PutRecord({"Orbita", "ana", 350, 700, true, false, "m", 10, game}),
            lobby::RecordResult::Kept);
  ASSERT_EQ(lobby.storage->PutRecord({"Cueva", "eve", 50, 100, true, false, "m", 5, eves}),
            lobby::RecordResult::Kept);
  lobby.service.reset();
  lobby.storage.reset();
  std::string error;
  {
    // The database as a lobby before the claims left it, with Eve's copy of Ana's game kept too
    // (her record updated after Ana's).
    auto db = options.postgres.empty() ? lobby::OpenSqlite(options.sqlitePath, error)
                                       : lobby::OpenPostgres(options.postgres, error);
    ASSERT_TRUE(db) << error;
    std::string hex;
    for (unsigned char c : copy) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    for (const char* sql : {"DROP TABLE replay_plays", "DROP TABLE play_tickets", "DROP TABLE pending_proofs", "DROP TABLE login_failures",
                            "UPDATE schema_version SET version = 3",
                            "INSERT INTO records VALUES ('Orbita', 'eve', 350, 700, 1, 1, 0, 'm', 20)"})
      ASSERT_GE(db->Exec(sql, {}, &error), 0) << error;
    ASSERT_GE(db->Exec("INSERT INTO replays VALUES ('Orbita', 'eve', 700, $1)", {hex}, &error), 0) << error;
  }
  lobby.storage = lobby::Storage::Open(options, error);
  ASSERT_TRUE(lobby.storage) << error;
  EXPECT_EQ(lobby.storage->SchemaVersion(), lobby::Storage::NewestSchemaVersion());
  // Both kept games are claimed; of the two players keeping one game, the one updated first.
  std::string owner;
  ASSERT_TRUE(lobby.storage->FindPlayOwner(lobby::PlayDigestOf(eves), owner));
  EXPECT_EQ(owner, "eve");
  ASSERT_TRUE(lobby.storage->FindPlayOwner(lobby::PlayDigestOf(game), owner));
  EXPECT_EQ(owner, "ana");
  // Nothing kept is lost; a third player's copy is refused.
  std::string kept;
  ASSERT_TRUE(lobby.storage->FindReplay("Orbita", "eve", kept));
  EXPECT_EQ(kept, copy);
  EXPECT_EQ(lobby.storage->PutRecord({"Orbita", "zoe", 350, 700, false, false, "m", 30,
                                      Replaced(game, "Player: ana\n", "Player: zoe\n")}),
            lobby::RecordResult::Taken);
}

}  // namespace lobbytest
