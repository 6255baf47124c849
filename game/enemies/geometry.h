#pragma once
// Angles and aiming shared by the enemies and the shots. Angles are degrees, 0 pointing right,
// growing clockwise on the screen (Y grows downwards).
#include <cmath>

namespace game {

inline constexpr double kPi = 3.14159265358979323846;

// The direction from (x1, y1) to (x2, y2), 0 <= angle < 360.
double AngleTo(double x1, double y1, double x2, double y2);
// a - b brought into -180...180.
double AngleDiff(double a, double b);
inline double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

struct Velocity {
  double vx = 0, vy = 0;
};
// The aimed start: a velocity along (dx, dy) whose larger axis component is `speed`. (0, 0)
// gives straight left.
Velocity AimedVelocity(double dx, double dy, double speed);

}  // namespace game
