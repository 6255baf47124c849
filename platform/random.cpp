/*
 * Every value comes from one 64-bit state: Next adds a fixed odd step to it and mixes the sum, and
 * Below, Float and Range each use a single Next.
 */
#include "platform/random.h"

#include <random>
#include <utility>

namespace platform {

Random Random::FromEntropy() {
  std::random_device device;
  return Random((static_cast<uint64_t>(device()) << 32) ^ device());
}

uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Random::Below(int n) {
  if (n <= 0) return 0;
  // Scales the top 32 bits by n instead of taking a modulo: for n = 6 and a top half of 2^31 the
  // result is 3.
  return static_cast<int>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32);
}

double Random::Float() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

int Random::Range(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  return static_cast<int>(lo + static_cast<int64_t>(((Next() >> 32) * span) >> 32));
}

}  // namespace platform
