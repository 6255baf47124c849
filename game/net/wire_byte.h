#pragma once
// One number of a game message as its wire byte: the magnitude, rounded, at most 249, with the
// six bytes a frame must not hold replaced (0, 9, 10, 13, 30, 31 -> 250...255).
#include <algorithm>
#include <cmath>

namespace game {

inline char EncodeByte(double value) {
  long v = std::isfinite(value) ? std::lround(std::min(std::fabs(value), 1e9)) : 0;
  v = std::min(v, 249L);
  switch (v) {
    case 0: v = 250; break;
    case 9: v = 251; break;
    case 10: v = 252; break;
    case 13: v = 253; break;
    case 30: v = 254; break;
    case 31: v = 255; break;
    default: break;
  }
  return static_cast<char>(static_cast<unsigned char>(v));
}

}  // namespace game
