#pragma once
// Geometry helpers shared by the shots and the enemies. Angles are degrees with screen Y
// pointing down (90 is straight down).
#include <cmath>

namespace game {

inline double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// The direction from (x1, y1) to (x2, y2), 0 <= angle < 360.
inline double AngleTo(double x1, double y1, double x2, double y2) {
  double degrees = std::atan2(y2 - y1, x2 - x1) * 180.0 / M_PI;
  if (degrees < 0) degrees += 360;
  return degrees >= 360 ? degrees - 360 : degrees;
}

// a - b brought into -180 .. 180.
inline double AngleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

}  // namespace game
