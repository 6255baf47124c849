// Records proved by their replays, in the lobby's storage and in what it reads of its verifier:
// the replay stays with the record only while the record's total is the one it proved, the
// records list marks those, the verifier's output is read strictly, and an online game's replay is
// refused before any program plays it.
#include <gtest/gtest.h>

#include "lobby/verifier.h"
#include "tests/lobby/lobby_fixture.h"

namespace {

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
  ASSERT_TRUE(s.PutRecord({"Orbita", "ana", 100, 200, true, false, "m", 1, proof}));
  EXPECT_TRUE(verified("ana"));
  ASSERT_TRUE(s.FindReplay("Orbita", "ana", found));
  EXPECT_EQ(found, proof);
  // A lower proved result does not replace the best one's replay.
  ASSERT_TRUE(s.PutRecord({"Orbita", "ana", 50, 150, false, false, "m", 2, "lower"}));
  ASSERT_TRUE(s.FindReplay("Orbita", "ana", found));
  EXPECT_EQ(found, proof);
  EXPECT_TRUE(verified("ana"));
  // A better result without a replay: the record is no longer the proved one.
  ASSERT_TRUE(s.PutRecord({"Orbita", "ana", 100, 300, false, false, "m", 3}));
  EXPECT_FALSE(verified("ana"));
  // Proved again at the new best.
  ASSERT_TRUE(s.PutRecord({"Orbita", "ana", 100, 300, false, false, "m", 4, "again"}));
  EXPECT_TRUE(verified("ana"));
  ASSERT_TRUE(s.FindReplay("Orbita", "ana", found));
  EXPECT_EQ(found, "again");

  ASSERT_TRUE(s.PutRecord({"Orbita", "bob", 10, 20, false, false, "m", 1}));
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

}  // namespace
