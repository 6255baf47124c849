#include "lobby/passwords.h"

#include <argon2.h>
#include <sys/random.h>

#include <array>

namespace lobby {
namespace {

// Argon2id with 2 passes over 19 MiB, one lane: a guess costs tens of milliseconds.
constexpr uint32_t kPasses = 2, kMemoryKiB = 19 * 1024, kLanes = 1, kHashBytes = 32, kSaltBytes = 16;

}  // namespace

bool IsPasswordDigest(std::string_view digest) {
  if (digest.size() != 32) return false;
  for (char c : digest)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string HashPasswordDigest(std::string_view digest) {
  std::array<unsigned char, kSaltBytes> salt{};
  if (getrandom(salt.data(), salt.size(), 0) != static_cast<ssize_t>(salt.size())) return {};
  std::string encoded(argon2_encodedlen(kPasses, kMemoryKiB, kLanes, kSaltBytes, kHashBytes, Argon2_id), '\0');
  if (argon2id_hash_encoded(kPasses, kMemoryKiB, kLanes, digest.data(), digest.size(), salt.data(), salt.size(),
                            kHashBytes, encoded.data(), encoded.size()) != ARGON2_OK)
    return {};
  encoded.resize(encoded.find('\0'));
  return encoded;
}

bool VerifyPasswordDigest(std::string_view digest, const std::string& stored) {
  return !stored.empty() && argon2id_verify(stored.c_str(), digest.data(), digest.size()) == ARGON2_OK;
}

}  // namespace lobby
