/*
 * Periodic value noise: lattice points are wrapped to the cell count and hashed to values in [0,
 * 1]. Value blends a cell's four corners with smoothstep weights, and Fbm sums octaves of Value
 * with falling weights.
 */
#include "assets/noise.h"

#include <cmath>

namespace art {

TileNoise::TileNoise(uint64_t seed, int periodX, int periodY)
    : seed_(seed), periodX_(periodX), periodY_(periodY) {}

double TileNoise::Lattice(int ix, int iy, int cellsX, int cellsY) const {
  // Wraps into [0, cells) for negative indices too: with 4 cells, -1 becomes 3, so the last cell
  // blends back into the first and the period stays seamless.
  ix = ((ix % cellsX) + cellsX) % cellsX;
  iy = ((iy % cellsY) + cellsY) % cellsY;
  uint64_t h = seed_ * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(ix) * 0xBF58476D1CE4E5B9ull +
               static_cast<uint64_t>(iy) * 0x94D049BB133111EBull + static_cast<uint64_t>(cellsX) * 31;
  h ^= h >> 31;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  // The low 24 bits divided by their maximum give a value in [0, 1].
  return (h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

double TileNoise::Value(double x, double y, int cellsX, int cellsY) const {
  const double fx = x / periodX_ * cellsX, fy = y / periodY_ * cellsY;
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  const double a = Lattice(ix, iy, cellsX, cellsY), b = Lattice(ix + 1, iy, cellsX, cellsY);
  const double c = Lattice(ix, iy + 1, cellsX, cellsY), d = Lattice(ix + 1, iy + 1, cellsX, cellsY);
  return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

double TileNoise::Fbm(double x, double y, int cells, int octaves) const {
  double sum = 0, amp = 1, total = 0;
  int cx = cells, cy = cells;
  for (int o = 0; o < octaves; ++o) {
    sum += Value(x, y, cx, cy) * amp;
    total += amp;
    amp *= 0.5;
    cx *= 2;
    cy *= 2;
  }
  return sum / total;
}

}  // namespace art
