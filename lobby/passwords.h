#pragma once
// How the lobby keeps a password: the game only ever sends the MD5 digest of it (32 lower-case
// hexadecimal characters), and the lobby stores that digest hashed again by Argon2id with a salt
// of its own per account, in Argon2's self-describing text form ("$argon2id$v=19$m=...").
//
// Checks run in PasswordHasher's small fixed pool of Argon2 workspaces, allocated once and reused,
// so the lobby's memory stays the same however many checks arrive at once. LoginThrottle slows
// wrong passwords down per account and address; VerifiedDigests lets an account's next uploads
// within a few minutes skip the full check, keeping only a keyed hash of the verified digest in
// memory.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lobby {

// True for 32 lower-case hexadecimal characters.
bool IsPasswordDigest(std::string_view digest);
// The stored form of `digest` with a fresh random salt, by libargon2 itself; empty on failure.
std::string HashPasswordDigest(std::string_view digest);
// True when `digest` is the one `stored` was made from (libargon2 itself).
bool VerifyPasswordDigest(std::string_view digest, const std::string& stored);

class PasswordHasher {
public:
  explicit PasswordHasher(int workspaces = 2);
  ~PasswordHasher();
  PasswordHasher(const PasswordHasher&) = delete;
  PasswordHasher& operator=(const PasswordHasher&) = delete;

  // As HashPasswordDigest and VerifyPasswordDigest, in a workspace of the pool (waiting for one).
  // A stored form that asks for more memory than a workspace holds does not verify.
  std::string Hash(std::string_view digest);
  bool Verify(std::string_view digest, const std::string& stored);

private:
  struct Workspace;
  bool Run(const std::string_view digest, const std::vector<uint8_t>& salt, uint32_t passes, uint32_t memoryKiB,
           std::vector<uint8_t>& hash);
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Workspace>> free_;
};

// Exponential back-off after wrong passwords: the n-th failure in a row locks for 2^(n-1) seconds,
// at most kMaxLockSeconds. The failures are counted in the database (Storage::LoginFailed), so
// every lobby process on it keeps the same locks.
struct LoginThrottle {
  static constexpr int64_t kMaxLockSeconds = 60;
  static int64_t LockSeconds(int failures) {
    return failures < 1 ? 0 : std::min<int64_t>(kMaxLockSeconds, int64_t{1} << std::min(failures - 1, 6));
  }
};

// Accounts whose digest was verified lately: per account an HMAC-SHA-256, under a key made at
// start and never stored, of the digest and the stored hash (so a password change forgets it).
class VerifiedDigests {
public:
  static constexpr int64_t kLifetimeSeconds = 10 * 60;
  VerifiedDigests();
  void Remember(const std::string& account, std::string_view digest, const std::string& stored, int64_t now);
  bool Recall(const std::string& account, std::string_view digest, const std::string& stored, int64_t now);

private:
  std::string Mac(const std::string& account, std::string_view digest, const std::string& stored) const;
  struct Entry {
    std::string mac;
    int64_t until = 0;
  };
  std::string key_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace lobby
