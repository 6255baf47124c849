/*
 * Builds and checks ten-character hexadecimal machine marks. MachineMarkOf adds a per-position
 * offset from kKey to four digit characters and writes the bytes as hex. It moves each hex
 * character to the place kOrder gives, reparses the pairs into bytes, adds the second half of
 * kKey, and appends the low byte of their sum. IsMachineMark recomputes only that last byte.
 */
#include "platform/machine_mark.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace platform {
namespace {

constexpr std::array<int, 8> kKey = {7, 2, 9, 5, 3, 1, 8, 4};
constexpr std::array<int, 8> kOrder = {5, 2, 7, 0, 3, 6, 1, 4};   // the hexadecimal characters' new places
constexpr char kHex[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Hex(const std::array<uint8_t, 4>& bytes) {
  std::string out;
  for (uint8_t b : bytes) out += {kHex[b >> 4], kHex[b & 15]};
  return out;
}

}  // namespace

std::string MachineMarkOf(std::string_view fourDigits) {
  std::array<uint8_t, 4> first{};
  for (size_t i = 0; i < 4; ++i) {
    const char digit = i < fourDigits.size() ? fourDigits[i] : '0';
    first[i] = static_cast<uint8_t>(digit + kKey[i]);
  }
  const std::string text = Hex(first);
  std::string shuffled(8, '0');
  // Character i of the text lands at position kOrder[i].
  for (size_t i = 0; i < 8; ++i) shuffled[kOrder[i]] = text[i];
  std::array<uint8_t, 4> second{};
  unsigned sum = 0;
  for (size_t i = 0; i < 4; ++i) {
    // Every character here came from Hex, so HexValue never returns -1.
    const int value = HexValue(shuffled[2 * i]) * 16 + HexValue(shuffled[2 * i + 1]);
    second[i] = static_cast<uint8_t>(value + kKey[4 + i]);
    sum += second[i];
  }
  std::string mark = Hex(second);
  return mark + kHex[(sum >> 4) & 15] + kHex[sum & 15];
}

std::string MachineMark() {
  std::ifstream in("/etc/machine-id");
  std::string id;
  in >> id;
  uint32_t serial = 0;
  bool read = id.size() >= 8;
  for (size_t i = 0; read && i < 8; ++i) {
    const int v = HexValue(id[i]);
    read = v >= 0;
    serial = serial * 16 + static_cast<uint32_t>(v < 0 ? 0 : v);
  }
  // Pads with zeros, then keeps the last four digits: serial 123456 gives "3456", and an
  // unreadable id gives "0000".
  std::string digits = "0000" + std::to_string(read ? serial : 0);
  return MachineMarkOf(digits.substr(digits.size() - 4));
}

bool IsMachineMark(std::string_view mark) {
  if (mark.size() != 10) return false;
  unsigned sum = 0;
  for (size_t i = 0; i < 10; i += 2) {
    const int hi = HexValue(mark[i]), lo = HexValue(mark[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // For example, bytes 0x80, 0x90, 0x10 and 0x05 sum to 0x125, so the mark must end in "25".
    if (i < 8) sum += static_cast<unsigned>(hi * 16 + lo);
    else return static_cast<unsigned>(hi * 16 + lo) == (sum & 0xFF);
  }
  return false;
}

}  // namespace platform
