#pragma once
// Seeded random numbers: the same seed gives the same sequence on every machine (splitmix64).
#include <cstdint>

namespace platform {

class Random {
public:
  explicit Random(uint64_t seed) : state_(seed) {}
  static Random FromEntropy();      // a seed from the system
  uint64_t Next();                  // 64 random bits
  int operator()(int n) { return Below(n); }
  int Below(int n);                 // 0 <= r < n; 0 when n <= 0
  double Float();                   // 0 <= r < 1
  // The whole state: Random(State()) goes on with the same sequence (a replay starts from it).
  uint64_t State() const { return state_; }
  int Range(int lo, int hi);        // lo <= r <= hi (either order)
private:
  uint64_t state_;
};

}  // namespace platform
