// Password checks: the pool's Argon2 agrees with libargon2's own form both ways; wrong passwords
// lock the account and the address with a growing, capped wait; a verified digest is recalled
// only for the same digest and stored hash, for a few minutes.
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

TEST(LobbyPasswords, WrongPasswordsLockTheAccountAndTheAddressWithAGrowingCappedWait) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service);
  const std::string right = platform::Md5Hex("s3cret"), wrong = platform::Md5Hex("guess");
  ASSERT_EQ(lobby.storage->AddAccount({"ana", lobby::HashPasswordDigest(right), "es", 0}), lobby::AddResult::Added);
  ASSERT_EQ(lobby.storage->AddAccount({"bob", lobby::HashPasswordDigest(right), "es", 0}), lobby::AddResult::Added);
  const auto change = [&](const std::string& name, const std::string& digest, const std::string& from) {
    return lobby.Call("cambiarcontrasenya.php", {{"Jug", name}, {"Pas", digest}, {"NPa", digest}}, from).text;
  };
  // n wrong passwords in a row lock for 2^(n-1) seconds, at most a minute.
  struct Case {
    int failures;
    int64_t locked;
  };
  for (const Case c : {Case{1, 1}, Case{3, 4}, Case{6, 32}, Case{9, 60}}) {
    for (int i = 0; i < c.failures; ++i) {
      lobby.now += 120;
      ASSERT_EQ(change("ana", wrong, "10.0.0.1"), "ERR2FFIINN");
    }
    // Even the right password is refused without a check while locked, from anywhere.
    lobby.now += c.locked - 1;
    EXPECT_EQ(change("ana", right, "10.0.0.2"), "ERR2FFIINN") << c.failures;
    EXPECT_EQ(change("bob", right, "10.0.0.1"), "ERR2FFIINN") << c.failures;   // the address is locked too
    EXPECT_EQ(change("bob", right, "10.0.0.3"), "OKFFIINN") << c.failures;
    lobby.now += 1;
    EXPECT_EQ(change("ana", right, "10.0.0.1"), "OKFFIINN") << c.failures;   // and a success clears the count
  }
  // An upload without a password (the game forgot it) is refused but locks nothing.
  lobby.now += 120;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(lobby.Call("actualizarrecord.php", {{"Jug", "ana"}, {"Pas", ""}}, "10.0.0.1").text, "*ERR4*FFIINN");
  EXPECT_EQ(change("ana", right, "10.0.0.1"), "OKFFIINN");
  // A record upload while locked is answered *ERR4*.
  lobby.now += 120;
  ASSERT_EQ(change("ana", wrong, "10.0.0.1"), "ERR2FFIINN");
  EXPECT_EQ(lobby.Call("actualizarrecord.php", {{"Jug", "ana"}, {"Pas", right}}, "10.0.0.9").text, "*ERR4*FFIINN");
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
