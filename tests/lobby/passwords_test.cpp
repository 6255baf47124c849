// Password checks: the pool's Argon2 agrees with libargon2's own form both ways; wrong passwords
// lock the account from that address, and the address, with a growing, capped wait that every
// lobby on the database sees; a verified digest is recalled only for the same digest and stored
// hash, for a few minutes.
#include "lobby/passwords.h"

#include <gtest/gtest.h>

#include <vector>

#include "lobby_fixture.h"
#include "platform/md5.h"

using lobbytest::Lobby;

namespace {

TEST(LobbyPasswords, ThePoolAndLibargon2ReadEachOthersHashes) {
  lobby::PasswordHasher hasher(1);
  const std::string digest = platform::Md5Hex("s3cret"), other = platform::Md5Hex("other");
  const std::string mine = hasher.Hash(digest), theirs = lobby::HashPasswordDigest(digest);
  ASSERT_TRUE(mine.starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << mine;
  EXPECT_TRUE(lobby::VerifyPasswordDigest(digest, mine));
  EXPECT_TRUE(hasher.Verify(digest, theirs));
  EXPECT_TRUE(hasher.Verify(digest, mine));
  EXPECT_FALSE(hasher.Verify(other, theirs));
  EXPECT_NE(hasher.Hash(digest), mine);   // a fresh salt each time
  // Forms the pool does not take: broken, or asking for more memory than a workspace holds.
  const std::string tail = theirs.substr(theirs.find("p=1$"));
  for (const std::string& stored : std::vector<std::string>{std::string(), std::string("$argon2i$v=19$m=19456,t=2,") + tail,
                                    "$argon2id$v=19$m=65536,t=2," + tail, "$argon2id$v=19$m=19456,t=0," + tail,
                                    "$argon2id$v=19$m=19456,t=2,p=1$!!!$abc", theirs.substr(0, theirs.size() - 20)})
    EXPECT_FALSE(hasher.Verify(digest, stored)) << stored;
}

TEST(LobbyPasswords, BackOffIsSharedPerAccountAndAddressAndBounded) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service);
  lobbytest::CheckBackOffIsSharedPerAccountAndAddress(lobby, {});
}

TEST(LobbyPasswords, AVerifiedDigestIsRecalledOnlyAsItWasForAFewMinutes) {
  lobby::VerifiedDigests verified;
  const std::string digest = platform::Md5Hex("s3cret");
  verified.Remember("ana", digest, "$hash-1", 1000);
  struct Case {
    const char* what;
    std::string account, digest, stored;
    int64_t now;
    bool recalled;
  };
  const Case cases[] = {
      {"the same", "ana", digest, "$hash-1", 1000 + lobby::VerifiedDigests::kLifetimeSeconds - 1, true},
      {"too late", "ana", digest, "$hash-1", 1000 + lobby::VerifiedDigests::kLifetimeSeconds, false},
      {"another digest", "ana", platform::Md5Hex("other"), "$hash-1", 1001, false},
      {"the password changed", "ana", digest, "$hash-2", 1001, false},
      {"another account", "bob", digest, "$hash-1", 1001, false},
  };
  for (const Case& c : cases) EXPECT_EQ(verified.Recall(c.account, c.digest, c.stored, c.now), c.recalled) << c.what;
}

}  // namespace

void lobbytest::CheckBackOffIsSharedPerAccountAndAddress(Lobby& lobby, lobby::StorageOptions options) {
  if (options.postgres.empty()) options.sqlitePath = lobby.dbPath;
  options.maxLoginRows = 20;
  // A second lobby process on the same database, with the same clock.
  std::string error;
  std::unique_ptr<lobby::Storage> otherStorage = lobby::Storage::Open(options, error);
  ASSERT_TRUE(otherStorage) << error;
  lobby::Service other(*otherStorage, lobby::ServiceHooks{[&lobby] { return lobby.now.load(); }, {}});
  const std::string right = platform::Md5Hex("s3cret"), wrong = platform::Md5Hex("guess");
  ASSERT_EQ(lobby.storage->AddAccount({"ana", lobby::HashPasswordDigest(right), "es", 0}), lobby::AddResult::Added);
  ASSERT_EQ(lobby.storage->AddAccount({"bob", lobby::HashPasswordDigest(right), "es", 0}), lobby::AddResult::Added);
  // `on`: 0 this lobby, 1 the other.
  const auto change = [&](int on, const std::string& name, const std::string& digest, const std::string& from) {
    const lobby::Request r{"cambiarcontrasenya.php", {{"Jug", name}, {"Pas", digest}, {"NPa", digest}}, from};
    return (on == 0 ? lobby.service->Handle(r) : other.Handle(r)).text;
  };
  // n wrong passwords in a row, sent to both lobbies in turn, lock for 2^(n-1) seconds, at most a
  // minute: the account from that address, and that address for every account. The owner from
  // another address is never kept out.
  struct Case {
    int failures;
    int64_t locked;
  };
  int round = 0;
  for (const Case c : {Case{1, 1}, Case{3, 4}, Case{6, 32}, Case{9, 60}}) {
    const std::string guesser = "10.0." + std::to_string(++round) + ".1";
    for (int i = 0; i < c.failures; ++i) {
      lobby.now += 120;
      ASSERT_EQ(change(i % 2, "ana", wrong, guesser), "ERR2FFIINN");
    }
    lobby.now += c.locked - 1;
    for (int on : {0, 1}) {
      EXPECT_EQ(change(on, "ana", right, guesser), "ERR2FFIINN") << c.failures;   // no check while locked
      EXPECT_EQ(change(on, "bob", right, guesser), "ERR2FFIINN") << c.failures;   // the address is locked too
      EXPECT_EQ(change(on, "ana", right, "10.9.9.9"), "OKFFIINN") << c.failures;  // the owner elsewhere
    }
    lobby.now += 1;
    EXPECT_EQ(change(round % 2, "ana", right, guesser), "OKFFIINN") << c.failures;
  }
  // An upload without a password (the game forgot it) is refused but locks nothing.
  lobby.now += 120;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(lobby.Call("actualizarrecord.php", {{"Jug", "ana"}, {"Pas", ""}}, "10.0.0.1").text, "*ERR4*FFIINN");
  EXPECT_EQ(change(1, "ana", right, "10.0.0.1"), "OKFFIINN");
  // A record upload while locked is answered *ERR4*.
  ASSERT_EQ(change(1, "ana", wrong, "10.0.0.1"), "ERR2FFIINN");
  EXPECT_EQ(lobby.Call("actualizarrecord.php", {{"Jug", "ana"}, {"Pas", right}}, "10.0.0.1").text, "*ERR4*FFIINN");

  // The rows are bounded: a guesser trying from 300 addresses leaves at most the cap plus what
  // is written between two prunings (two rows a guess), and rows an hour past their lock go.
  std::unique_ptr<lobby::Database> db =
      options.postgres.empty() ? lobby::OpenSqlite(options.sqlitePath, error)
                               : lobby::OpenPostgres(options.postgres, error);
  ASSERT_TRUE(db) << error;
  const auto rows = [&] {
    std::vector<lobby::Row> count;
    return db->Query("SELECT COUNT(*) FROM login_failures", {}, count) ? std::stol(count[0][0]) : -1L;
  };
  for (int i = 0; i < 300; ++i)
    ASSERT_EQ(change(1, "bob", wrong, "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250)), "ERR2FFIINN");
  const long bound = options.maxLoginRows + 2 * lobby::Storage::kLoginPruneEvery;
  EXPECT_GT(rows(), 0);
  EXPECT_LE(rows(), bound);
  lobby.now += lobby::Storage::kLoginForgetSeconds + lobby::LoginThrottle::kMaxLockSeconds + 1;
  for (int i = 0; i < lobby::Storage::kLoginPruneEvery; ++i) change(1, "bob", wrong, "10.2.0." + std::to_string(i));
  EXPECT_LE(rows(), 2 * lobby::Storage::kLoginPruneEvery);
}
