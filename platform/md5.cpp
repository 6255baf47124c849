/*
 * Hashes data with MD5 through OpenSSL's one-shot EVP_Digest and writes each digest byte as two
 * lower-case hex characters, high nibble first. The file version reads the whole file into memory
 * first.
 */
#include "platform/md5.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>

namespace platform {

std::string Md5Hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out.push_back(hex[digest[i] >> 4]);
    out.push_back(hex[digest[i] & 15]);
  }
  return out;
}

std::string Md5HexOfFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return {};
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return Md5Hex(bytes);
}

}  // namespace platform
