/*
 * Hashes and checks the MD5 digests the game sends, using Argon2id. The free functions leave
 * allocation and the encoded text form to libargon2. PasswordHasher instead runs argon2_ctx inside
 * preallocated workspaces, which it lends to libargon2 through a thread-local pointer and
 * allocation callbacks, and it writes and parses the "$argon2id$..." text itself. VerifiedDigests
 * keeps, per account, a keyed HMAC of a recently verified digest and stored hash, so a later
 * matching check can skip Argon2 within its lifetime.
 */
#include "lobby/passwords.h"

#include <argon2.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>

#include <array>
#include <charconv>

namespace lobby {
namespace {

// Argon2id with 2 passes over 19 MiB, one lane: a guess costs tens of milliseconds.
constexpr uint32_t kPasses = 2, kMemoryKiB = 19 * 1024, kLanes = 1, kHashBytes = 32, kSaltBytes = 16;
// When Remember finds this many entries, it drops expired ones first and, if still full, all of
// them.
constexpr size_t kMaxRecalled = 100000;   // accounts remembered before old ones are dropped

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 without padding, as in Argon2's text form.
std::string Encode64(const std::vector<uint8_t>& bytes) {
  // Collects bits and emits six at a time, zero-filling the last partial group on the right. For
  // example, a 16-byte salt is 128 bits, which gives 21 full characters plus 1 for the remaining 2
  // bits, 22 in all.
  std::string out;
  uint32_t bits = 0;
  int held = 0;
  for (uint8_t b : bytes) {
    bits = (bits << 8) | b;
    held += 8;
    while (held >= 6) out += kBase64[(bits >> (held -= 6)) & 63];
  }
  if (held > 0) out += kBase64[(bits << (6 - held)) & 63];
  return out;
}

// Reverses Encode64. Any character outside the alphabet, including '=' padding, fails. Leftover
// bits under 8 are dropped, so 22 characters (132 bits) give 16 bytes, and empty text gives no
// bytes and true.
bool Decode64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    const size_t v = kBase64.find(c);
    if (v == std::string_view::npos) return false;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    held += 6;
    if (held >= 8) out.push_back(static_cast<uint8_t>(bits >> (held -= 8)));
  }
  return true;
}

// The key must be a prefix, and all the rest must be one decimal number that fits uint32. So
// "m=19456" reads 19456, while "m=", "m=19456x" or a value too big for uint32 fail.
bool ReadParameter(std::string_view text, std::string_view key, uint32_t& out) {
  if (!text.starts_with(key)) return false;
  const auto [end, ec] = std::from_chars(text.data() + key.size(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool IsPasswordDigest(std::string_view digest) {
  // Upper-case hex is rejected, as is any length other than 32.
  if (digest.size() != 32) return false;
  for (char c : digest)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string HashPasswordDigest(std::string_view digest) {
  std::array<unsigned char, kSaltBytes> salt{};
  // A short read or a getrandom error returns an empty string instead of hashing with a partial
  // salt.
  if (getrandom(salt.data(), salt.size(), 0) != static_cast<ssize_t>(salt.size())) return {};
  // The buffer is sized by argon2_encodedlen and filled as a C string, so the trim below cuts it
  // at its terminating NUL.
  std::string encoded(argon2_encodedlen(kPasses, kMemoryKiB, kLanes, kSaltBytes, kHashBytes, Argon2_id), '\0');
  if (argon2id_hash_encoded(kPasses, kMemoryKiB, kLanes, digest.data(), digest.size(), salt.data(), salt.size(),
                            kHashBytes, encoded.data(), encoded.size()) != ARGON2_OK)
    return {};
  encoded.resize(encoded.find('\0'));
  return encoded;
}

bool VerifyPasswordDigest(std::string_view digest, const std::string& stored) {
  // An empty stored value never verifies.
  return !stored.empty() && argon2id_verify(stored.c_str(), digest.data(), digest.size()) == ARGON2_OK;
}

// ---- PasswordHasher ----

struct PasswordHasher::Workspace {
  // 19 × 1024 KiB, that is 19,922,944 bytes per workspace, allocated once when the pool is built.
  std::unique_ptr<uint8_t[]> memory{new uint8_t[size_t{kMemoryKiB} * 1024]};
};

namespace {
// The workspace the calling thread runs Argon2 in (libargon2's allocation hooks take no argument).
thread_local uint8_t* tWorkspace = nullptr;

// Hands libargon2 the calling thread's workspace in place of an allocation. It fails when Run has
// set none or when the request is larger than a workspace, which Verify's memory limit prevents.
int LendWorkspace(uint8_t** memory, size_t bytes) {
  if (!tWorkspace || bytes > size_t{kMemoryKiB} * 1024) return ARGON2_MEMORY_ALLOCATION_ERROR;
  *memory = tWorkspace;
  return ARGON2_OK;
}
// Nothing is freed, because the workspace belongs to the pool and is reused.
void KeepWorkspace(uint8_t*, size_t) {}
}  // namespace

PasswordHasher::PasswordHasher(int workspaces) {
  // At least one workspace is made, even for zero or a negative count.
  for (int i = 0; i < std::max(1, workspaces); ++i) free_.push_back(std::make_unique<Workspace>());
}

PasswordHasher::~PasswordHasher() = default;

bool PasswordHasher::Run(std::string_view digest, const std::vector<uint8_t>& salt, uint32_t passes,
                         uint32_t memoryKiB, std::vector<uint8_t>& hash) {
  std::unique_ptr<Workspace> workspace;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Blocks until a workspace is free, so at most as many Argon2 runs go at once as there are
    // workspaces.
    freed_.wait(lock, [this] { return !free_.empty(); });
    workspace = std::move(free_.back());
    free_.pop_back();
  }
  argon2_context c{};
  c.out = hash.data();
  c.outlen = static_cast<uint32_t>(hash.size());
  // The context takes non-const pointers. With the default flags, libargon2 does not clear the
  // password it was given.
  c.pwd = reinterpret_cast<uint8_t*>(const_cast<char*>(digest.data()));
  c.pwdlen = static_cast<uint32_t>(digest.size());
  c.salt = const_cast<uint8_t*>(salt.data());
  c.saltlen = static_cast<uint32_t>(salt.size());
  c.t_cost = passes;
  c.m_cost = memoryKiB;
  // One lane and one thread, the only p Verify accepts.
  c.lanes = c.threads = kLanes;
  c.version = ARGON2_VERSION_13;
  c.allocate_cbk = LendWorkspace;
  c.free_cbk = KeepWorkspace;
  c.flags = ARGON2_DEFAULT_FLAGS;
  // Must be set before argon2_ctx so LendWorkspace finds it. It is cleared afterwards so nothing
  // on this thread keeps using a workspace that goes back to the pool.
  tWorkspace = workspace->memory.get();
  const int rc = argon2_ctx(&c, Argon2_id);
  tWorkspace = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The workspace goes back under the lock before the notify, so the woken waiter sees a
    // non-empty pool.
    free_.push_back(std::move(workspace));
  }
  freed_.notify_one();
  return rc == ARGON2_OK;
}

std::string PasswordHasher::Hash(std::string_view digest) {
  std::vector<uint8_t> salt(kSaltBytes), hash(kHashBytes);
  if (getrandom(salt.data(), salt.size(), 0) != static_cast<ssize_t>(salt.size())) return {};
  if (!Run(digest, salt, kPasses, kMemoryKiB, hash)) return {};
  // This is the same text form as libargon2's, for example "$argon2id$v=19$m=19456,t=2,p=1$"
  // followed by a 22-character salt, "$", and a 43-character hash (32 bytes = 42 full characters
  // plus one for 4 bits).
  return "$argon2id$v=19$m=" + std::to_string(kMemoryKiB) + ",t=" + std::to_string(kPasses) +
         ",p=" + std::to_string(kLanes) + "$" + Encode64(salt) + "$" + Encode64(hash);
}

bool PasswordHasher::Verify(std::string_view digest, const std::string& stored) {
  // "$argon2id$v=19$m=M,t=T,p=1$SALT$HASH"
  std::vector<std::string_view> parts;
  // Splits on every '$', keeping empty fields (at <= size keeps the trailing one). For example,
  // "$argon2id$v=19$m=19456,t=2,p=1$S$H" gives "", "argon2id", "v=19", the costs, "S" and "H", six
  // parts, while a trailing '$' gives seven and is rejected.
  for (size_t at = 0; at <= stored.size();) {
    const size_t next = std::min(stored.find('$', at), stored.size());
    parts.push_back(std::string_view(stored).substr(at, next - at));
    at = next + 1;
  }
  if (parts.size() != 6 || !parts[0].empty() || parts[1] != "argon2id" || parts[2] != "v=19") return false;
  const std::string_view cost = parts[3];
  // Takes the first and last comma: in "m=19456,t=2,p=1", c1 is 7 and c2 is 11. With a third
  // comma, the middle piece holds a comma and ReadParameter fails on it.
  const size_t c1 = cost.find(','), c2 = cost.rfind(',');
  uint32_t memoryKiB = 0, passes = 0, lanes = 0;
  std::vector<uint8_t> salt, expected;
  // Memory must be between 8 KiB and the workspace size, passes between 1 and 16, the salt at
  // least 8 bytes and the hash 4 to 64 bytes. Anything else fails before Argon2 runs.
  if (c1 == std::string_view::npos || c2 == c1 || !ReadParameter(cost.substr(0, c1), "m=", memoryKiB) ||
      !ReadParameter(cost.substr(c1 + 1, c2 - c1 - 1), "t=", passes) ||
      !ReadParameter(cost.substr(c2 + 1), "p=", lanes) || lanes != kLanes || memoryKiB > kMemoryKiB ||
      memoryKiB < 8 || passes < 1 || passes > 16 || !Decode64(parts[4], salt) || !Decode64(parts[5], expected) ||
      salt.size() < 8 || expected.size() < 4 || expected.size() > 64)
    return false;
  // Hashes at the stored hash's length and compares in constant time.
  std::vector<uint8_t> hash(expected.size());
  return Run(digest, salt, passes, memoryKiB, hash) && CRYPTO_memcmp(hash.data(), expected.data(), hash.size()) == 0;
}

// ---- VerifiedDigests ----

VerifiedDigests::VerifiedDigests() : key_(32, '\0') {
  // If the random key cannot be made, the key stays empty. Then Remember stores nothing and Recall
  // always fails, so every check takes the full path.
  if (getrandom(key_.data(), key_.size(), 0) != static_cast<ssize_t>(key_.size())) key_.clear();
}

std::string VerifiedDigests::Mac(const std::string& account, std::string_view digest, const std::string& stored) const {
  // NUL separators keep field boundaries, so account "ab" with digest "c" gives a different
  // message from account "a" with digest "bc".
  const std::string message = account + '\0' + std::string(digest) + '\0' + stored;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // On failure the MAC is empty, and Recall never accepts an empty MAC.
  if (!HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()), reinterpret_cast<const unsigned char*>(message.data()),
            message.size(), mac, &length))
    return {};
  return std::string(reinterpret_cast<char*>(mac), length);
}

void VerifiedDigests::Remember(const std::string& account, std::string_view digest, const std::string& stored,
                               int64_t now) {
  if (key_.empty()) return;
  std::string mac = Mac(account, digest, stored);
  std::lock_guard<std::mutex> lock(mutex_);
  if (entries_.size() >= kMaxRecalled) std::erase_if(entries_, [now](const auto& e) { return e.second.until <= now; });
  if (entries_.size() >= kMaxRecalled) entries_.clear();
  // One entry per account: a new verification replaces the old one and restarts its ten-minute
  // lifetime.
  entries_[account] = {std::move(mac), now + kLifetimeSeconds};
}

bool VerifiedDigests::Recall(const std::string& account, std::string_view digest, const std::string& stored,
                             int64_t now) {
  if (key_.empty()) return false;
  const std::string mac = Mac(account, digest, stored);
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = entries_.find(account);
  // Expired from the second `until` on. Recall does not erase it; only Remember prunes.
  if (it == entries_.end() || now >= it->second.until) return false;
  // Matches only for the same account, digest and stored hash, so a new stored hash after a
  // password change stops matching.
  return !mac.empty() && mac.size() == it->second.mac.size() &&
         CRYPTO_memcmp(mac.data(), it->second.mac.data(), mac.size()) == 0;
}

}  // namespace lobby
