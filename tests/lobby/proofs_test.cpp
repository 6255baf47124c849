// What may prove a record before anything is played: a replay's start rebuilt from the stage and
// the rules (every forged starting value refused), play tickets (the account's, once, in time,
// bounded), and the queue of replays waiting to be played (one per account at a time, a claim
// of a stopped lobby taken again, the records list marking them pending).
#include <gtest/gtest.h>

#include <set>

#include "game/replay/replay_file.h"
#include "lobby/replay_play.h"
#include "lobby/replay_rules.h"
#include "platform/md5.h"
#include "tests/lobby/lobby_fixture.h"

namespace {

namespace replay = game::replay;

constexpr const char* kDigest = "0123456789abcdef0123456789abcdef";
constexpr const char* kTicket = "00112233445566778899aabbccddeeff";

const lobby::KnownStage kOrbita{"Orbita", kDigest, "1.0", "", 180};

// A fresh start of Orbita with a ticket, as the game records one: 60 s of 16 ms frames.
replay::Replay Honest() {
  replay::Replay r;
  r.stage = "Orbita";
  r.stageDigest = kDigest;
  r.player = "ana";
  r.ticket = kTicket;
  r.random = replay::TicketRandom(kTicket);
  r.timeLeftMs = 180000;
  r.ship.playState = 4;
  r.settings.invertDirection = true;   // the player's own
  r.settings.wide = true;
  r.frames.assign(3750, {16, replay::kBitFire});
  r.events.push_back({100, replay::EventKind::Clock, -37});   // a pause
  r.events.push_back({200, replay::EventKind::Clock, 3});     // the clock's rounding
  return r;
}

TEST(Proofs, TheStartIsTheRulesNeverTheHeaders) {
  ASSERT_EQ(lobby::StartRefusal(Honest(), kOrbita), "");
  EXPECT_EQ(lobby::StartRefusal(Honest(), {"orbita", kDigest, "1.0", "", 180}), "") << "a folder's case";
  using Edit = void (*)(replay::Replay&);
  const struct {
    const char* what;
    Edit edit;
  } forgeries[] = {
      {"no ticket", [](replay::Replay& r) { r.ticket.clear(); }},
      {"another ticket", [](replay::Replay& r) { r.ticket = "ffeeddccbbaa99887766554433221100"; }},
      {"another random state", [](replay::Replay& r) { ++r.random; }},
      {"a time limit one less", [](replay::Replay& r) { r.timeLeftMs = 179999; }},
      {"a time limit raised", [](replay::Replay& r) { r.timeLeftMs = 190000; }},
      {"a day's time limit", [](replay::Replay& r) { r.timeLeftMs = 86400000; }},
      {"the next extra life", [](replay::Replay& r) { r.ship.nextExtraLife = 50000; }},
      {"options_total", [](replay::Replay& r) { r.settings.maxOptionsTotal = 8; }},
      {"options and options_total 8", [](replay::Replay& r) { r.settings.maxOptions = r.settings.maxOptionsTotal = 8; }},
      {"invulnerable", [](replay::Replay& r) { r.settings.invulnerable = true; }},
      {"99 lives", [](replay::Replay& r) { r.settings.lives = r.ship.lives = 99; }},
      {"an armed ship", [](replay::Replay& r) { r.ship.beam = 4, r.ship.options = 4, r.ship.shieldLevel = 2; }},
      {"a score brought in", [](replay::Replay& r) { r.ship.score = 50000; }},
      {"another ship state", [](replay::Replay& r) { r.ship.playState = 6; }},
      {"a later scroll position", [](replay::Replay& r) { r.from = 1200; }},
      {"cheat words", [](replay::Replay& r) { r.events.insert(r.events.begin(), {{10, replay::EventKind::Cheat, 1}, {11, replay::EventKind::Cheat, 4}}); }},
      {"a clock line that gains time", [](replay::Replay& r) { r.events.push_back({300, replay::EventKind::Clock, 10000}); }},
      {"another stage", [](replay::Replay& r) { r.stage = "Cueva"; }},
      {"other stage files", [](replay::Replay& r) { r.stageDigest = "ffffffffffffffffffffffffffffffff"; }},
      {"an online game", [](replay::Replay& r) { r.online = replay::OnlineStart{}; }},
      {"90,000 idle frames past the limit", [](replay::Replay& r) { r.frames.resize(r.frames.size() + 90000, {16, 0}); }},
      {"2,000,000 frames of fire held", [](replay::Replay& r) { r.frames.assign(2000000, {1, replay::kBitFire}); }},
      {"frames of no time", [](replay::Replay& r) { r.frames.resize(120000, {0, replay::kBitFire}); }},
  };
  for (const auto& f : forgeries) {
    replay::Replay r = Honest();
    f.edit(r);
    EXPECT_NE(lobby::StartRefusal(r, kOrbita), "") << f.what;
  }
  // The longest play the rules allow: the time limit and the end of play after it.
  replay::Replay longest = Honest();
  longest.frames.assign((180000 + lobby::kEndOfPlayMs) / 16, {16, 0});
  EXPECT_EQ(lobby::StartRefusal(longest, kOrbita), "");
  longest.frames.push_back({16, 0});
  EXPECT_NE(lobby::StartRefusal(longest, kOrbita), "");
  EXPECT_GT(lobby::CpuSeconds(kOrbita), 10);
  EXPECT_LE(lobby::CpuSeconds({"Long", kDigest, "1", "", 30000}), lobby::kMostCpuSeconds);
}

TEST(Proofs, ATicketIsTheAccountsForOneStageOnceAndForAWhile) {
  lobbytest::Lobby lobby;
  lobbytest::CheckTickets(lobby);
  const int64_t hour = 3600;
  // The script: only for the account's password and a stage the lobby keeps with these files.
  lobbytest::Lobby served({}, [] {
    lobby::ServiceSetup setup;
    setup.stages.Add(kOrbita);
    return setup;
  }());
  ASSERT_TRUE(served.service);
  lobby::Request made{"registro.php", {{"nombre", "ana"}, {"clave", "pw"}, {"clave2", "pw"}}, "127.0.0.1", true};
  ASSERT_NE(served.service->Handle(made).text.find("Cuenta creada"), std::string::npos);
  const std::string pw = platform::Md5Hex("pw");
  const struct {
    std::map<std::string, std::string> values;
    std::string reply;
  } cases[] = {
      {{{"Jug", "ana"}, {"Pas", pw}, {"Fas", "orbita"}, {"CRF", kDigest}}, "OK&&"},
      {{{"Jug", "nobody"}, {"Pas", pw}, {"Fas", "Orbita"}, {"CRF", kDigest}}, "*ERR3*"},
      {{{"Jug", "ana"}, {"Pas", pw}, {"Fas", "Cueva"}, {"CRF", kDigest}}, "*ERR7*"},
      {{{"Jug", "ana"}, {"Pas", pw}, {"Fas", "Orbita"}, {"CRF", "ffffffffffffffffffffffffffffffff"}}, "*ERR6*"},
      {{{"Jug", "ana"}, {"Pas", platform::Md5Hex("guess")}, {"Fas", "Orbita"}, {"CRF", kDigest}}, "*ERR4*"},
  };
  const std::string text = served.Call("billete.php", cases[0].values).text;
  EXPECT_TRUE(served.storage->SpendTicket(text.substr(4, 32), "ana", "Orbita", kDigest, served.now, served.now - hour));
  for (const auto& c : cases) {
    const lobby::Reply reply = served.Call("billete.php", c.values);
    EXPECT_TRUE(reply.text.starts_with(c.reply)) << reply.text;
    EXPECT_TRUE(reply.text.ends_with("FFIINN")) << reply.text;
  }
}

TEST(Proofs, TheQueuePlaysOneReplayPerAccountAtATime) {
  lobbytest::Lobby lobby;
  lobbytest::CheckProofQueue(lobby);
}

}  // namespace

namespace lobbytest {

void CheckTickets(Lobby& lobby) {
  ASSERT_TRUE(lobby.storage);
  lobby::Storage& s = *lobby.storage;
  const int64_t now = 1'000'000, hour = 3600;
  const std::string ticket = s.IssueTicket("ana", "Orbita", kDigest, now, now - 12 * hour);
  ASSERT_TRUE(replay::IsTicket(ticket)) << ticket;
  EXPECT_NE(s.IssueTicket("ana", "Orbita", kDigest, now, now - 12 * hour), ticket) << "random";
  // Not another account's, stage's or stage files'; not after its time.
  EXPECT_FALSE(s.SpendTicket(ticket, "bob", "Orbita", kDigest, now, now - 12 * hour));
  EXPECT_FALSE(s.SpendTicket(ticket, "ana", "Cueva", kDigest, now, now - 12 * hour));
  EXPECT_FALSE(s.SpendTicket(ticket, "ana", "Orbita", "ffffffffffffffffffffffffffffffff", now, now - 12 * hour));
  EXPECT_FALSE(s.SpendTicket(ticket, "ana", "Orbita", kDigest, now + 13 * hour, now + hour));
  // Once.
  EXPECT_TRUE(s.SpendTicket(ticket, "ana", "Orbita", kDigest, now + hour, now - 11 * hour));
  EXPECT_FALSE(s.SpendTicket(ticket, "ana", "Orbita", kDigest, now + hour, now - 11 * hour));
  // A player keeps a bounded number: the oldest are forgotten.
  std::vector<std::string> issued;
  for (int i = 0; i < lobby::Storage::kTicketsPerPlayer + 5; ++i)
    issued.push_back(s.IssueTicket("bob", "Orbita", kDigest, now + i, now - hour));
  EXPECT_FALSE(s.SpendTicket(issued.front(), "bob", "Orbita", kDigest, now + 100, now - hour));
  EXPECT_TRUE(s.SpendTicket(issued.back(), "bob", "Orbita", kDigest, now + 100, now - hour));
}

void CheckProofQueue(Lobby& lobby) {
  ASSERT_TRUE(lobby.storage);
  lobby::Storage& s = *lobby.storage;
  const auto proof = [](const std::string& stage, const std::string& player, long long total) {
    replay::Replay r = Honest();
    r.stage = stage;
    r.player = player;
    r.total = total;
    const std::string bytes = replay::Write(r);
    return lobby::PendingProof{stage, player, total / 2, total, lobby::PlayDigestOf(bytes), bytes};
  };
  for (const auto& [stage, player] : {std::pair{"Orbita", "ana"}, {"Cueva", "ana"}, {"Orbita", "bob"}}) {
    ASSERT_EQ(s.PutRecord({stage, player, 50, 100, false, false, "m", 1}), lobby::RecordResult::Kept);
    ASSERT_TRUE(s.QueueProof(proof(stage, player, 100), 10));
  }
  std::vector<lobby::RecordRow> rows;
  ASSERT_TRUE(s.ListRecords("", "", 10, rows));
  ASSERT_EQ(rows.size(), 3u);
  for (const lobby::RecordRow& r : rows) EXPECT_TRUE(r.pending && !r.verified) << r.player;
  // A lower total does not replace a queued one; a higher one does.
  ASSERT_TRUE(s.QueueProof(proof("Orbita", "bob", 90), 11));
  // Ana's first, then Bob's (Ana has one being played), then none.
  lobby::PendingProof first, second, none;
  ASSERT_TRUE(s.ClaimProof(100, 200, first));
  EXPECT_EQ(first.player + "/" + first.stage, "ana/Cueva");   // the oldest, by stage within one second
  ASSERT_TRUE(s.ClaimProof(100, 200, second));
  EXPECT_EQ(second.player, "bob");
  EXPECT_EQ(second.total, 100);
  EXPECT_EQ(second.replay, proof("Orbita", "bob", 100).replay);
  EXPECT_FALSE(s.ClaimProof(100, 200, none));
  // A claim runs out (its lobby stopped): taken again.
  lobby::PendingProof again;
  ASSERT_TRUE(s.ClaimProof(201, 300, again));
  EXPECT_EQ(again.player, "ana");
  ASSERT_TRUE(s.ReleaseProof(again));
  // Ana's proved: verified, no longer pending; her other one may be played now.
  ASSERT_TRUE(s.FinishProof(first, true));
  ASSERT_TRUE(s.ClaimProof(100, 200, again));
  EXPECT_EQ(again.player + "/" + again.stage, "ana/Orbita");
  ASSERT_TRUE(s.FinishProof(again, false));
  ASSERT_TRUE(s.FinishProof(second, false));
  rows.clear();
  ASSERT_TRUE(s.ListRecords("", "", 10, rows));
  std::set<std::string> verified, pending;
  for (const lobby::RecordRow& r : rows) {
    if (r.verified) verified.insert(r.player + "/" + r.stage);
    if (r.pending) pending.insert(r.player + "/" + r.stage);
  }
  EXPECT_EQ(verified, std::set<std::string>{"ana/Cueva"});
  EXPECT_TRUE(pending.empty());
  EXPECT_FALSE(s.ClaimProof(1000, 2000, none));
}

}  // namespace lobbytest
