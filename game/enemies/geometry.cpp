/*
 * Angle helpers in degrees and the aimed starting velocity, shared by enemies and shots.
 */
#include "game/enemies/geometry.h"

namespace game {

double AngleTo(double x1, double y1, double x2, double y2) {
  double a = std::atan2(y2 - y1, x2 - x1) * 180 / kPi;
  if (a < 0) a += 360;
  // Adding 360 to a tiny negative angle can round to exactly 360, which becomes 0.
  return a >= 360 ? 0 : a;
}

double AngleDiff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

Velocity AimedVelocity(double dx, double dy, double speed) {
  if (dx == 0 && dy == 0) return {-speed, 0};
  // For example, (30, -10) at speed 2 gives (2, -0.667): the larger axis carries the full speed.
  if (std::fabs(dx) > std::fabs(dy)) return {speed * (dx > 0 ? 1 : -1), speed * dy / std::fabs(dx)};
  return {speed * dx / std::fabs(dy), speed * (dy > 0 ? 1 : -1)};
}

}  // namespace game
