#pragma once
// MD5 (RFC 1321) written as 32 lower-case hexadecimal characters.
#include <string>
#include <string_view>

namespace platform {

std::string Md5Hex(std::string_view data);
// Digest of a file's bytes; empty string when the file cannot be read.
std::string Md5HexOfFile(const std::string& path);

}  // namespace platform
