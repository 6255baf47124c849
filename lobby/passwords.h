#pragma once
// How the lobby keeps a password: the game only ever sends the MD5 digest of it (32 lower-case
// hexadecimal characters), and the lobby stores that digest hashed again by Argon2id with a salt
// of its own per account, in Argon2's self-describing text form ("$argon2id$v=19$m=...").
#include <string>
#include <string_view>

namespace lobby {

// True for 32 lower-case hexadecimal characters.
bool IsPasswordDigest(std::string_view digest);
// The stored form of `digest` with a fresh random salt; empty on failure.
std::string HashPasswordDigest(std::string_view digest);
// True when `digest` is the one `stored` was made from.
bool VerifyPasswordDigest(std::string_view digest, const std::string& stored);

}  // namespace lobby
