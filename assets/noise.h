#pragma once
// Seamless value noise: every octave repeats over the given period, so textures made from it
// tile without seams (star fields, clouds, rock and metal surfaces).
#include <cstdint>

namespace art {

class TileNoise {
public:
  TileNoise(uint64_t seed, int periodX, int periodY);
  // Smooth noise in [0, 1] at (x, y) pixels with `cells` lattice cells per period.
  double Value(double x, double y, int cellsX, int cellsY) const;
  // Sum of `octaves` octaves starting at `cells` cells, each twice as fine and half as strong.
  double Fbm(double x, double y, int cells, int octaves) const;

private:
  double Lattice(int ix, int iy, int cellsX, int cellsY) const;
  uint64_t seed_;
  int periodX_, periodY_;
};

}  // namespace art
