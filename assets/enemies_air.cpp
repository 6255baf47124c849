// The thirty air enemy kinds: their pictures (variant A drawn, B to D hue-shifted) and their
// kind sections. Every kind faces left (the way the stage scrolls) when not rotated.
#include <algorithm>
#include <cmath>

#include "assets/enemies_art.h"

namespace enemies {
namespace {

constexpr double kPi = 3.14159265358979323846;


// Draws `body` mirrored left-right inside the frame.
void Mirrored(const Frame& f, const std::function<void()>& body) {
  // Flips x about the frame's centre: translating by the width and then scaling by -1 maps x to w
  // - x, so a point drawn at x = 10 in a 32-wide frame lands at 22.
  cairo_save(f.cr);
  cairo_translate(f.cr, f.w, 0);
  cairo_scale(f.cr, -1, 1);
  body();
  cairo_restore(f.cr);
}

// Draws `body` scaled by k around (cx, cy).
void Scaled(cairo_t* cr, double cx, double cy, double k, const std::function<void()>& body) {
  // Translate, scale, translate back scales about (cx, cy) instead of the origin: with k = 0.5
  // around (16, 16), a point at (28, 16) lands at (22, 16).
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, k, k);
  cairo_translate(cr, -cx, -cy);
  body();
  cairo_restore(cr);
}

// ---------------------------------------------------------------- flyers

void DartDrone(const Frame& f) {  // kind 1
  // Painted back to front (exhaust, upper and lower fins, hull, plate, canopy, nose light), so
  // each later shape covers the joins of the earlier ones. The fins reach y = 1.5 and h - 1.5,
  // just inside the frame.
  cairo_t* cr = f.cr;
  const double m = f.h / 2;
  Flame(cr, 33, m, 8, 7, f.Pulse(2));
  PolygonPath(cr, {{20, m - 3}, {31, 1.5}, {34, 3}, {30, m - 2}});
  FillShaded(cr, Hsl(12, 0.55, 0.38), 1, m);
  PolygonPath(cr, {{20, m + 3}, {31, f.h - 1.5}, {34, f.h - 3}, {30, m + 2}});
  FillShaded(cr, Hsl(12, 0.55, 0.38), m, f.h);
  PolygonPath(cr, {{2, m}, {14, m - 7}, {30, m - 6}, {35, m - 3}, {35, m + 3}, {30, m + 6}, {14, m + 7}});
  FillShaded(cr, Hsl(12, 0.7, 0.5), m - 7, m + 7);
  Plate(cr, 21, m - 3.5, 9, 7, 2, kGunmetal, false);
  Ball(cr, 12, m, 4.5, 3.2, Darken(kGlowCyan, 0.7), 1.0);
  HotGlow(cr, 11, m, 3.4, kGlowRed, 0.6 + 0.4 * f.Pulse());
}

void Fly(const Frame& f) {  // kind 2
  cairo_t* cr = f.cr;
  const double flap = f.Pulse();
  const Rgb body = Hsl(105, 0.55, 0.42);
  // The legs are drawn before the body so that the body covers their roots.
  for (double lx : {12.0, 17.0, 22.0}) Limb(cr, {{lx, 21}, {lx - 3, 26}, {lx - 5, 28}}, 1.3, Darken(body, 0.4));
  // The far wing is drawn before the body and the near wing after it, with a different flap shape,
  // so the two wings never overlap exactly.
  Wing(cr, 19, 13, 30, 1 + 6 * flap, 9, Lighten(kGlowCyan, 0.5), 0.45);
  Ball(cr, 27, 18, 7.5, 5.5, Hsl(95, 0.5, 0.35));
  SetColor(cr, Darken(body, 0.6), 0.8);
  cairo_set_line_width(cr, 1.2);
  for (double sx : {25.0, 28.5, 32.0}) {
    cairo_move_to(cr, sx, 13.5);
    cairo_line_to(cr, sx + 0.5, 22.5);
  }
  cairo_stroke(cr);
  Ball(cr, 18, 17, 6.5, 6, body);
  Ball(cr, 9, 17, 5, 5, Hsl(100, 0.45, 0.3));
  Ball(cr, 7, 15, 3.6, 4, Hsl(0, 0.8, 0.45), 1.0);
  HotGlow(cr, 6.5, 14.5, 1.6, kWhite, 0.7);
  // The near wing's tip moves opposite to the far wing's: its height term 8 * (1 - flap) falls as
  // flap rises.
  Wing(cr, 18, 12, 24 + 3 * flap, 2 + 8 * (1 - flap), 8, Lighten(kGlowCyan, 0.6), 0.55);
}

void ScoutRing(const Frame& f) {  // kind 3: four pods orbit a core
  cairo_t* cr = f.cr;
  const double cx = f.w / 2, cy = f.h / 2;
  const Rgb pod = Hsl(205, 0.6, 0.5);
  // Splits the four pods by the sign of sin(a). Pods with sin < 0, the upper half of the ellipse,
  // are drawn before the core; the rest are drawn after it, so the lower pods pass in front.
  auto pods = [&](bool front) {
    for (int i = 0; i < 4; ++i) {
      // Each unit of Phase() turns the ring a quarter turn, exactly the spacing between pods, so
      // the ring looks the same afterwards.
      const double a = 2 * kPi * (f.Phase() / 4 + i / 4.0);
      if ((std::sin(a) >= 0) != front) continue;
      // Pods lower on the ellipse are larger: k runs from 0.6 at sin = -1 to 1.0 at sin = 1,
      // giving radii from 2.4 to 4.
      const double k = 0.8 + 0.2 * std::sin(a);
      Ball(cr, cx + 11 * std::cos(a), cy + 4.5 * std::sin(a), 4 * k, 4 * k, pod, 1.0);
    }
  };
  pods(false);
  Ball(cr, cx, cy, 8.5, 8, Hsl(215, 0.35, 0.35));
  SetColor(cr, kInk, 0.7);
  cairo_set_line_width(cr, 1);
  cairo_arc(cr, cx, cy, 5.5, 0, 2 * kPi);
  cairo_stroke(cr);
  HotGlow(cr, cx - 1, cy, 4.2, kGlowCyan, 0.7 + 0.3 * f.Pulse(2));
  pods(true);
}

void WaveFish(const Frame& f) {  // kind 4
  cairo_t* cr = f.cr;
  // sway moves the tail points and the body's back end up and down together, 3 pixels per unit of
  // Wave().
  const double m = f.h / 2, sway = f.Wave();
  const Rgb c = Hsl(172, 0.55, 0.45);
  PolygonPath(cr, {{28, m}, {38, m - 9 + 3 * sway}, {35, m + 3 * sway}, {38, m + 9 + 3 * sway}});
  FillShaded(cr, Lighten(c, 0.2), m - 9, m + 9);
  PolygonPath(cr, {{12, m - 5}, {20, 1.5}, {24, m - 5}});
  FillShaded(cr, Darken(c, 0.2), 1, m);
  // Clears any leftover path before the body outline, so earlier fin points do not join the
  // curves.
  cairo_new_path(cr);
  cairo_move_to(cr, 2, m + 1);
  cairo_curve_to(cr, 6, m - 10, 22, m - 8, 30, m + sway);
  cairo_curve_to(cr, 22, m + 9, 6, m + 9, 2, m + 1);
  FillShaded(cr, c, m - 8, m + 8);
  SetColor(cr, Darken(c, 0.45), 0.8);
  cairo_set_line_width(cr, 1);
  // All three gill arcs go into one path and are drawn by a single stroke.
  for (double x : {14.0, 18.5, 23.0}) {
    cairo_move_to(cr, x, m - 5.5);
    cairo_curve_to(cr, x + 2, m - 2, x + 2, m + 2, x, m + 5.5);
  }
  cairo_stroke(cr);
  PolygonPath(cr, {{15, m + 3}, {20, m + 11}, {22, m + 4}});
  FillShaded(cr, Darken(c, 0.2), m, f.h);
  Eye(cr, 8, m - 1.5, 3, kGlowAmber, -0.6, 0);
}

void Watcher(const Frame& f) {  // kind 5: the eye follows its target, frame 0 far left, 10 far right
  cairo_t* cr = f.cr;
  // look runs from -1 at frame 0, through 0 at frame 5, to 1 at frame 10. The eye moves 2 pixels
  // per unit of look, so frame 8 gives look 0.6 and an eye at cx + 1.2.
  const double look = (f.index - 5) / 5.0, cx = f.w / 2, cy = 16;
  const Rgb flesh = Hsl(300, 0.4, 0.42);
  for (int i = 0; i < 3; ++i) {
    const double x = cx - 8 + 8 * i;
    Limb(cr, {{x, cy + 10}, {x + 2 - i, cy + 15}, {x - 1, f.h - 2}}, 2.2, Darken(flesh, 0.15));
  }
  Ball(cr, cx, cy, 15, 13.5, flesh);
  SetColor(cr, Darken(flesh, 0.5), 0.7);
  cairo_set_line_width(cr, 1);
  cairo_arc(cr, cx, cy, 12.2, 0.15 * kPi, 0.85 * kPi);
  cairo_stroke(cr);
  Eye(cr, cx + look * 2, cy, 10, kGlowRed, look, 0.15, 0.12);
}

void GunWalker(const Frame& f) {  // kind 6: walk right 0-3, stopped right 4-7, walk left 7-10, stopped left 11-14
  cairo_t* cr = f.cr;
  int counter;
  bool right, stopped;
  // Frame 7 belongs to both sequences: it is drawn once, facing right, crouched with counter 3 and
  // the barrel straight up. Left walking therefore covers frames 8-10 with counters 1-3.
  if (f.index < 4) { right = true; stopped = false; counter = f.index; }
  else if (f.index < 7) { right = true; stopped = true; counter = f.index - 4; }
  else if (f.index == 7) { right = true; stopped = true; counter = 3; }  // also left walk step 0: gun straight up
  else if (f.index < 11) { right = false; stopped = false; counter = f.index - 7; }
  else { right = false; stopped = true; counter = f.index - 11; }
  const Rgb armour = Hsl(28, 0.5, 0.45);
  auto body = [&] {
    // A stopped walker crouches 0.6 pixel per counter step: counter 3 lowers the body by 2.8
    // pixels, to by = 15.8.
    const double crouch = stopped ? 1.0 + 0.6 * counter : 0;
    const double by = 13 + crouch;
    // stride follows sin(90 degrees × counter): 0, 4.5, 0, -4.5 for counters 0-3, and the two legs
    // use opposite signs.
    const double stride = stopped ? 0 : std::sin(kPi / 2 * counter) * 4.5;
    for (int leg = 0; leg < 2; ++leg) {
      const double s = leg == 0 ? stride : -stride, hx = 13 + 6 * leg;
      const Rgb c = leg == 0 ? Darken(kSteel, 0.3) : kSteel;
      Limb(cr, {{hx, by + 5}, {hx + 3 + s * 0.5, by + 11 - crouch * 0.5}, {hx + s, 29}}, 2.6, c);
      PolygonPath(cr, {{hx + s - 3.5, 30.5}, {hx + s + 4, 30.5}, {hx + s + 2.5, 28}, {hx + s - 2, 28}});
      FillShaded(cr, kGunmetal, 28, 31, 0.9);
    }
    double angle = 0;  // barrel, pointing the way it faces (drawn facing right, mirrored for left)
    if (f.index == 7) angle = -kPi / 2;
    else if (stopped) angle = -(0.35 + 0.3 * counter);
    Ball(cr, 16, by, 10, 7.5, armour);
    Plate(cr, 9, by + 2, 14, 4, 1.5, Darken(armour, 0.25), false);
    Barrel(cr, 19, by - 4, 12, 4, angle, kGunmetal);
    Ball(cr, 19, by - 4, 3.5, 3.5, kSteel, 1.0);
    HotGlow(cr, 23, by + 0.5, 2.6, kGlowRed, 0.9);
    // Only frame 7 gets the extra amber glow 17 pixels above the body.
    if (f.index == 7) HotGlow(cr, 19, by - 17, 4, kGlowAmber);
  };
  // Left-facing frames reuse the right-facing drawing through Mirrored.
  if (right) body(); else Mirrored(f, body);
}

void Manta(const Frame& f) {  // kind 7
  cairo_t* cr = f.cr;
  // The tail is drawn first so that both wings and the body cover its root.
  const double m = f.h / 2, flap = f.Wave();
  const Rgb c = Hsl(218, 0.6, 0.5);
  Limb(cr, {{26, m}, {32, m + 1}, {35.5, m - 1.5}}, 1.4, Darken(c, 0.3));
  // Both wing tips move down together as flap grows, the upper one shifting left and the lower one
  // right. At flap = 1 the upper tip sits at y = 5.8 and the lower at h - 0.8.
  PolygonPath(cr, {{7, m - 1}, {25 - 5 * flap, 0.8 + 2.5 * (1 + flap)}, {29, m - 1}});
  FillShaded(cr, Lighten(c, 0.15), 1, m);
  PolygonPath(cr, {{7, m + 1}, {25 + 5 * flap, f.h - 0.8 - 2.5 * (1 - flap)}, {29, m + 1}});
  FillShaded(cr, Darken(c, 0.15), m, f.h);
  Ball(cr, 16, m, 12, 4.2, c);
  SetColor(cr, Darken(c, 0.5), 0.8);
  cairo_set_line_width(cr, 0.9);
  cairo_move_to(cr, 10, m);
  cairo_line_to(cr, 26, m);
  cairo_stroke(cr);
  Lamps(cr, 7, m - 1.6, 7, m + 1.6, 2, 1.3, kGlowCyan);
}

void Crab(const Frame& f) {  // kind 8: walk 0-3, shoot 4-7
  cairo_t* cr = f.cr;
  // The shooting frames 4-7 reuse steps 0-3, so step alone drives both the leg pattern and the
  // claw raise.
  const bool shooting = f.index >= 4;
  const int step = f.index % 4;
  const Rgb shell = Hsl(4, 0.62, 0.45);
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 3; ++i) {
      // Feet shift by 1.5 pixels either way as (i + step + side) changes parity, so neighbouring
      // legs and the two sides alternate. While shooting the offset is zero and the feet stand
      // still.
      const double dir = side == 0 ? -1 : 1, off = ((i + step + side) % 2 ? 1.5 : -1.5) * (shooting ? 0 : 1);
      const double hx = 20 + dir * (4 + 3 * i), fx = 20 + dir * (9.5 + 3 * i) + off;
      Limb(cr, {{hx, 20}, {hx + dir * 5, 16 + i}, {fx, 28.5}}, 1.8, Darken(shell, 0.25));
    }
  // raise climbs a quarter per shooting frame, from 0.25 at frame 4 to 1.0 at frame 7, where each
  // claw sits 8 pixels higher (cy = 6).
  const double raise = shooting ? (step + 1) / 4.0 : 0;
  for (int side = 0; side < 2; ++side) {
    const double dir = side == 0 ? -1 : 1;
    const double cx = 20 + dir * 15, cy = 14 - 8 * raise;
    Limb(cr, {{20 + dir * 8, 15}, {20 + dir * 13, 15 - 4 * raise}, {cx, cy + 2}}, 2.2, shell);
    Ball(cr, cx, cy, 4, 3.2, Lighten(shell, 0.15), 1.0);
    PolygonPath(cr, {{cx + dir * 2, cy - 2}, {cx + dir * 5, cy - 4 - 2 * raise}, {cx + dir * 3.5, cy}});
    FillShaded(cr, shell, cy - 6, cy, 0.9);
  }
  Ball(cr, 20, 17, 12.5, 7.5, shell);
  SetColor(cr, Darken(shell, 0.45), 0.7);
  cairo_set_line_width(cr, 1);
  cairo_arc(cr, 20, 22, 9, 1.15 * kPi, 1.85 * kPi);
  cairo_stroke(cr);
  for (double ex : {16.0, 24.0}) {
    Limb(cr, {{ex, 11}, {ex, 7}}, 1.2, Darken(shell, 0.2));
    Ball(cr, ex, 6.5, 2, 2, kBone, 0.9);
    SetColor(cr, kInk);
    cairo_arc(cr, ex, 6.5, 0.9, 0, 2 * kPi);
    cairo_fill(cr);
  }
  Plate(cr, 16.5, 12.5, 7, 4, 1.2, kGunmetal, false);
  // The last shooting frame gets a full flash; earlier shooting frames get a glow growing from 1.5
  // to 3.5.
  if (shooting && step == 3) HotGlow(cr, 20, 11, 5, kGlowAmber);
  else if (shooting) HotGlow(cr, 20, 13.5, 1.5 + step, kGlowAmber, 0.8);
}

void Hopper(const Frame& f) {  // kind 9
  cairo_t* cr = f.cr;
  // ext is 0 and 0.25 for frames 0-1, then falls by 0.4 per frame from frame 2: 1.0, then 0.6. The
  // body rides 3 pixels higher per unit of ext.
  const double ext = f.index < 2 ? f.index * 0.25 : 1 - (f.index - 2) * 0.4;
  const Rgb c = Hsl(72, 0.6, 0.45);
  const double by = 13 - 3 * ext;
  // The far leg is drawn before the body and the near leg after it.
  Limb(cr, {{20, by + 2}, {27, by - 2 + 6 * ext}, {22 + 5 * ext, 28 - 1 * ext}}, 3, Darken(c, 0.2));
  Limb(cr, {{9, by + 5}, {6, by + 10}, {7, 28}}, 1.8, Darken(c, 0.35));
  Ball(cr, 16, by, 11, 8, c);
  SetColor(cr, Darken(c, 0.5), 0.75);
  cairo_set_line_width(cr, 1.1);
  for (double x : {13.0, 18.0, 23.0}) {
    cairo_move_to(cr, x, by - 7.5);
    cairo_line_to(cr, x + 1.5, by + 7);
  }
  cairo_stroke(cr);
  Limb(cr, {{22, by + 4}, {29, by + 4 + 6 * ext}, {25 + 4 * ext, 29}}, 3.2, c);
  Ball(cr, 7, by + 1, 5, 4.5, Lighten(c, 0.1));
  Eye(cr, 5.5, by - 0.5, 2.6, kGlowRed, -0.6, 0);
  Limb(cr, {{6, by - 3}, {2, by - 8}}, 1, Darken(c, 0.3));
}

void WallCannon(const Frame& f) {  // kind 10
  cairo_t* cr = f.cr;
  const double m = f.h / 2;
  Plate(cr, 30, 2, 17, f.h - 4, 3, kGunmetal);
  Barrel(cr, 30, m, -26, 9, 0, kSteel);
  cairo_save(cr);
  cairo_translate(cr, 30, m);
  cairo_scale(cr, -1, 1);
  Barrel(cr, 0, 0, 27, 9, 0, kSteel);
  cairo_restore(cr);
  Ball(cr, 29, m, 9, 10, Hsl(200, 0.35, 0.45));
  for (double x : {9.0, 15.0}) {
    cairo_rectangle(cr, x, m - 6, 3, 12);
    FillShaded(cr, Hsl(200, 0.4, 0.4), m - 6, m + 6, 1.0);
  }
  // Frame 1 is the charged frame: its lamps go from 0.5 to 1, and the muzzle glow grows from
  // radius 3.5 to 5.5 with alpha from 0.7 to 1.0.
  Lamps(cr, 38.5, 8, 38.5, f.h - 8, 3, 1.5, kGlowCyan, 0.5 + 0.5 * f.index);
  HotGlow(cr, 4, m, 3.5 + 2 * f.index, kGlowCyan, 0.7 + 0.3 * f.index);
}

void SporeMine(const Frame& f) {  // kind 11
  cairo_t* cr = f.cr;
  const double c = f.w / 2;
  Spikes(cr, c, c, 5, 8, 4.5, f.Phase() * kPi / 4, kBone, 0.6);
  Ball(cr, c, c, 5.5, 5.5, Hsl(320, 0.6, 0.4));
  HotGlow(cr, c, c, 3.2 + f.Pulse(), kGlowPink);
}

void SporePod(const Frame& f) {  // kind 12: emerges over frames 0-3, flies over 4-7
  cairo_t* cr = f.cr;
  const double cx = f.w / 2, cy = f.h / 2;
  const bool emerging = f.index < 4;
  // k is 0.3, 0.5, 0.7, 0.9 over the emerging frames, then stays 1. flap is sin(90 degrees ×
  // (index - 4)): 0, 1, 0, -1 over the flying frames.
  const double k = emerging ? 0.3 + 0.2 * f.index : 1.0;
  const double flap = emerging ? 0 : std::sin(kPi / 2 * (f.index - 4));
  const Rgb c = Hsl(140, 0.55, 0.42);
  Scaled(cr, cx, cy, k, [&] {
    for (int i = 0; i < 4; ++i) {
      const double a = kPi / 4 + i * kPi / 2 + 0.15 * flap;
      Wing(cr, cx, cy, cx + 14 * std::cos(a), cy + 14 * std::sin(a), 7, Lighten(c, 0.25), 1.0);
    }
    Ball(cr, cx, cy, 8.5, 8.5, c);
    SetColor(cr, Darken(c, 0.5), 0.7);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 3; ++i) {
      cairo_arc(cr, cx, cy, 5.5, i * 2 * kPi / 3, i * 2 * kPi / 3 + 1.2);
      // Starting a new sub-path after each arc stops cairo from joining the three arcs with
      // straight lines.
      cairo_new_sub_path(cr);
    }
    cairo_stroke(cr);
    HotGlow(cr, cx, cy, 4.5, kGlowGreen, emerging ? 0.5 : 0.7 + 0.3 * flap);
  });
  // Emerging frames add an outer glow that shrinks from radius 15 to 9.
  if (emerging) HotGlow(cr, cx, cy, 15 - 2 * f.index, kGlowGreen, 0.35);
}

void LobBomb(const Frame& f) {  // kind 13: a rust-red shell with a turning amber band and a lit fuse
  cairo_t* cr = f.cr;
  // The band is a line through the centre at angle Phase() × 360 degrees, so it turns with the
  // phase.
  const double c = f.w / 2 - 0.5, cy = c + 1.5, r = 7.5, a = f.Phase() * 2 * kPi;
  Ball(cr, c, cy, r, r, Hsl(12, 0.6, 0.45));
  cairo_save(cr);
  // Clipping 0.5 pixel inside the shell keeps the band's ends from covering the shell's edge.
  cairo_arc(cr, c, cy, r - 0.5, 0, 2 * kPi);
  cairo_clip(cr);
  SetColor(cr, Hsl(45, 0.9, 0.55));
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, c + 10 * std::cos(a), cy + 10 * std::sin(a));
  cairo_line_to(cr, c - 10 * std::cos(a), cy - 10 * std::sin(a));
  cairo_stroke(cr);
  cairo_restore(cr);
  Limb(cr, {{c + 4, cy - 5}, {c + 6, cy - 8}}, 1.4, kSteel);
  HotGlow(cr, c + 6.5, cy - 8.5, 2.2 + 1.2 * f.Pulse(), kGlowAmber);
}

void Hatchling(const Frame& f) {  // kind 14
  cairo_t* cr = f.cr;
  const double m = f.h / 2;
  const Rgb c = Hsl(36, 0.7, 0.5);
  Flame(cr, 26, m, 6, 5, f.index ? 1.0 : 0.4);
  PolygonPath(cr, {{14, m}, {22, 1.5}, {26, 2}, {24, m}});
  FillShaded(cr, Darken(c, 0.15), 1, m);
  PolygonPath(cr, {{2, m + 1}, {10, m - 5}, {26, m - 4}, {27, m + 3}, {10, m + 5}});
  FillShaded(cr, c, m - 5, m + 5);
  PolygonPath(cr, {{14, m + 2}, {23, f.h - 1.5}, {26, f.h - 2}, {24, m + 2}});
  FillShaded(cr, Darken(c, 0.3), m, f.h);
  Ball(cr, 12, m - 2, 4, 2.3, Darken(kGlowCyan, 0.35), 0.9);
}

void Dart(const Frame& f) {  // kind 15
  cairo_t* cr = f.cr;
  const double m = f.h / 2;
  Flame(cr, 11, m, 5, 4, f.index ? 1.0 : 0.5, kGlowPink);
  PolygonPath(cr, {{1, m}, {8, m - 4.5}, {12, m - 4.5}, {11, m}, {12, m + 4.5}, {8, m + 4.5}});
  FillShaded(cr, Hsl(350, 0.7, 0.5), m - 4.5, m + 4.5, 1.0);
  HotGlow(cr, 6, m, 2, kGlowAmber);
}

void Carrier(const Frame& f) {  // kind 16: doors open over frames 0-4
  cairo_t* cr = f.cr;
  // open is 0, 0.25, 0.5, 0.75, 1 over the five frames: each door slides up to 6 pixels apart, and
  // the bay glow grows from radius 3 to 9.
  const double open = f.index / 4.0;
  const Rgb hull = Hsl(255, 0.3, 0.45);
  Flame(cr, 50, 14, 6, 6, 0.8);
  Flame(cr, 50, 27, 6, 6, 0.6);
  PolygonPath(cr, {{3, 22}, {10, 6}, {46, 5}, {52, 10}, {52, 32}, {46, 36}, {12, 36}});
  FillShaded(cr, hull, 5, 36);
  Plate(cr, 30, 9, 16, 8, 2, Darken(hull, 0.15));
  Plate(cr, 30, 23, 16, 8, 2, Darken(hull, 0.15));
  // the bay: glowing inside, two doors sliding apart
  art::RoundedRect(cr, 11, 13, 16, 15, 2);
  FillShaded(cr, kInk, 13, 28, 1.0);
  HotGlow(cr, 19, 20.5, 3 + 6 * open, kGlowAmber, 0.3 + 0.7 * open);
  Plate(cr, 10, 12 - 6 * open, 18, 8.5, 1.5, kSteel, false);
  Plate(cr, 10, 20.5 + 6 * open, 18, 8.5, 1.5, kSteel, false);
  // The lamps turn red only at frame 4, the one frame where open exceeds 0.9.
  Lamps(cr, 36, 20, 44, 20, 3, 1.2, open > 0.9 ? kGlowRed : kGlowGreen);
}

void Blade(const Frame& f) {  // kind 17, spun by its Angle
  cairo_t* cr = f.cr;
  const double c = f.w / 2;
  // Four curved blades 90 degrees apart, each a closed path filled on its own.
  for (int i = 0; i < 4; ++i) {
    const double a = i * kPi / 2;
    cairo_new_path(cr);
    cairo_move_to(cr, c + 3 * std::cos(a - 1.3), c + 3 * std::sin(a - 1.3));
    cairo_curve_to(cr, c + 7 * std::cos(a - 0.5), c + 7 * std::sin(a - 0.5), c + 9 * std::cos(a - 0.15),
                   c + 9 * std::sin(a - 0.15), c + 9.6 * std::cos(a), c + 9.6 * std::sin(a));
    cairo_line_to(cr, c + 4.5 * std::cos(a + 0.55), c + 4.5 * std::sin(a + 0.55));
    cairo_close_path(cr);
    // Frame 1 draws the blades lighter, so the two-frame loop flickers.
    FillLit(cr, f.index ? Lighten(kSteel, 0.35) : Lighten(kSteel, 0.15), c - 4, c - 4, 12, 1.0);
  }
  Ball(cr, c, c, 3.5, 3.5, Hsl(190, 0.6, 0.45), 1.0);
  HotGlow(cr, c, c, 1.8, kGlowCyan);
}

void Patroller(const Frame& f) {  // kind 18
  cairo_t* cr = f.cr;
  const double flap = f.Pulse(2);
  const Rgb shell = Hsl(280, 0.45, 0.42);
  // The wing pair moves as a mirror image: the upper tip at y = 2 + 6 × flap and the lower at 30 -
  // 6 × flap.
  Wing(cr, 22, 14, 36, 2 + 6 * flap, 8, Lighten(kGlowCyan, 0.5), 0.45);
  Wing(cr, 22, 18, 36, 30 - 6 * flap, 8, Lighten(kGlowCyan, 0.5), 0.45);
  for (double lx : {16.0, 22.0, 28.0}) Limb(cr, {{lx, 22}, {lx + 2, 28}, {lx + 5, 29.5}}, 1.2, Darken(shell, 0.4));
  Ball(cr, 23, 16, 14, 9, shell);
  SetColor(cr, Darken(shell, 0.6));
  cairo_set_line_width(cr, 1.1);
  cairo_move_to(cr, 12, 16);
  cairo_line_to(cr, 36, 16);
  cairo_stroke(cr);
  Ball(cr, 9, 17, 6, 5.5, Darken(shell, 0.2));
  PolygonPath(cr, {{6, 13}, {1, 6}, {4, 13}});
  FillShaded(cr, kBone, 6, 13, 0.9);
  Eye(cr, 6, 17.5, 2.4, kGlowGreen, -0.5, 0);
  Lamps(cr, 18, 11, 30, 11, 3, 1.2, kGlowGreen, 0.6 + 0.4 * flap);
}

void Jet(const Frame& f) {  // kind 19, tilted by its Angle
  cairo_t* cr = f.cr;
  const double m = f.h / 2;
  const Rgb c = Hsl(210, 0.45, 0.5);
  Flame(cr, 38, m, 6, 5, f.index ? 1 : 0.5);
  PolygonPath(cr, {{24, m - 2}, {35, 1}, {39, 1}, {37, m - 2}});
  FillShaded(cr, Darken(c, 0.2), 1, m);
  PolygonPath(cr, {{1, m + 1}, {9, m - 3}, {38, m - 4}, {39, m + 3}, {9, m + 4}});
  FillShaded(cr, c, m - 4, m + 4);
  PolygonPath(cr, {{16, m + 2}, {30, f.h - 1}, {35, f.h - 1}, {32, m + 2}});
  FillShaded(cr, Darken(c, 0.35), m, f.h);
  Ball(cr, 14, m - 3, 5, 2.3, Darken(kGlowCyan, 0.3), 0.9);
  SetColor(cr, Hsl(0, 0.8, 0.5));
  cairo_rectangle(cr, 25, m - 1, 8, 1.5);
  cairo_fill(cr);
}

void Bouncer(const Frame& f) {  // kind 20, indestructible
  cairo_t* cr = f.cr;
  // rot = Phase() × 60 degrees turns both the spikes and the stripes.
  const double c = f.w / 2, rot = f.Phase() * kPi / 3;
  Spikes(cr, c, c, 9.5, 6, 4, rot, kSteel, 0.45);
  Ball(cr, c, c, 10, 10, kGunmetal);
  cairo_save(cr);
  cairo_arc(cr, c, c, 9.3, 0, 2 * kPi);
  cairo_clip(cr);
  // Seven stripes 5 pixels apart, offset from -15 to 15 across angle rot + 45 degrees, each 28
  // long and clipped to the ball. Odd offsets, negative ones included, are yellow; even ones are
  // dark.
  for (int i = -3; i <= 3; ++i) {
    const double a = rot + kPi / 4;
    const double ox = i * 5 * std::cos(a + kPi / 2), oy = i * 5 * std::sin(a + kPi / 2);
    SetColor(cr, (i % 2) ? Hsl(50, 0.85, 0.5) : kInk, 0.85);
    cairo_set_line_width(cr, 2.6);
    cairo_move_to(cr, c + ox - 14 * std::cos(a), c + oy - 14 * std::sin(a));
    cairo_line_to(cr, c + ox + 14 * std::cos(a), c + oy + 14 * std::sin(a));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  Ball(cr, c, c, 4, 4, kSteel, 1.0);
}

void BounceBomb(const Frame& f) {  // kind 21, indestructible
  cairo_t* cr = f.cr;
  const double c = f.w / 2, rot = f.Phase() * kPi;
  Ball(cr, c, c, 8.5, 8.5, Mix(kGunmetal, kInk, 0.4));
  SetColor(cr, kGlowRed, 0.9);
  cairo_set_line_width(cr, 1.3);
  for (int i = 0; i < 3; ++i) {
    // Three red spokes 120 degrees apart, turned by Phase() × 180 degrees.
    const double a = rot + i * 2 * kPi / 3;
    cairo_move_to(cr, c, c);
    cairo_line_to(cr, c + 7.5 * std::cos(a), c + 7.5 * std::sin(a));
  }
  cairo_stroke(cr);
  HotGlow(cr, c, c, 3.5, kGlowAmber, 0.6 + 0.4 * f.Pulse());
}

void FormationFighter(const Frame& f) {  // kind 22
  cairo_t* cr = f.cr;
  const double m = f.h / 2;
  const Rgb c = Hsl(188, 0.55, 0.45);
  Flame(cr, 29, m, 5, 5, f.Pulse(2));
  PolygonPath(cr, {{21, m - 2}, {12, 1}, {16, 1}, {29, m - 2}});
  FillShaded(cr, Darken(c, 0.2), 1, m);
  PolygonPath(cr, {{21, m + 2}, {12, f.h - 1}, {16, f.h - 1}, {29, m + 2}});
  FillShaded(cr, Darken(c, 0.3), m, f.h);
  PolygonPath(cr, {{2, m}, {10, m - 4}, {29, m - 3.5}, {29, m + 3.5}, {10, m + 4}});
  FillShaded(cr, c, m - 4, m + 4);
  Ball(cr, 11, m - 1, 3.5, 2.2, Darken(kGlowAmber, 0.2), 0.9);
  // The wingtip lights swap each frame: odd frames put red on top, even frames green.
  HotGlow(cr, 13, 2.5, 1.6, f.index % 2 ? kGlowRed : kGlowGreen);
  HotGlow(cr, 13, f.h - 2.5, 1.6, f.index % 2 ? kGlowGreen : kGlowRed);
}

void MineDrifter(const Frame& f) {  // kind 23
  cairo_t* cr = f.cr;
  const double cx = f.w / 2;
  const Rgb c = Hsl(330, 0.55, 0.5);
  for (int i = 0; i < 4; ++i) {
    // Each tentacle's sway is a quarter cycle behind its neighbour's, so the four wave in
    // sequence, each swinging 2 pixels either way.
    const double x = cx - 7.5 + 5 * i, sway = 2 * std::sin(2 * kPi * (f.Phase() + i * 0.25));
    Limb(cr, {{x, 15}, {x + sway, 20}, {x - sway, 26.5}}, 1.5, Lighten(c, 0.2));
  }
  cairo_new_path(cr);
  // The upper half-circle from 180 to 360 degrees is closed by a curve dipping below the centre,
  // which forms the underside.
  cairo_arc(cr, cx, 14, 10.5, kPi, 2 * kPi);
  cairo_curve_to(cr, cx + 10.5, 19, cx - 10.5, 19, cx - 10.5, 14);
  FillLit(cr, c, cx - 4, 7, 16);
  Spikes(cr, cx, 14, 10.5, 5, 2.5, kPi + kPi / 10, kSteel, 0.3);
  HotGlow(cr, cx, 12, 4 + f.Pulse(), kGlowPink);
}

void JumpBeast(const Frame& f) {  // kind 24: right-facing frames 0-3, left-facing 4-7
  cairo_t* cr = f.cr;
  const int step = f.index % 4;
  const Rgb c = Hsl(95, 0.5, 0.42);
  auto beast = [&] {  // drawn facing right
    // Odd steps lower the body by 1.5 pixels, and s is 0, 3, 0, -3 for steps 0-3.
    const double bob = (step % 2) * 1.5, s = std::sin(kPi / 2 * step) * 3;
    Limb(cr, {{10, 20 + bob}, {6 + s, 25}, {8 + s, 30}}, 2.6, Darken(c, 0.3));
    Limb(cr, {{22, 20 + bob}, {26 - s, 25}, {24 - s, 30}}, 2.4, Darken(c, 0.3));
    Ball(cr, 15, 16 + bob, 11, 8, c);
    Spikes(cr, 14, 16 + bob, 7.5, 4, 3, -kPi * 0.9, Darken(c, 0.25), 0.35);
    // The near legs are drawn after the body and use the opposite sign of s from the far legs.
    Limb(cr, {{13, 20 + bob}, {10 - s, 25}, {12 - s, 30}}, 2.8, c);
    Limb(cr, {{20, 20 + bob}, {22 + s, 25}, {20 + s, 30}}, 2.6, c);
    Ball(cr, 27, 13 + bob, 7, 6, Lighten(c, 0.1));
    PolygonPath(cr, {{28, 16 + bob}, {35, 15 + bob}, {30, 19 + bob}});
    FillShaded(cr, kBone, 15, 19, 0.9);
    Eye(cr, 28, 11 + bob, 2.6, kGlowAmber, 0.6, 0);
  };
  if (f.index < 4) beast(); else Mirrored(f, beast);
}

void PopGunner(const Frame& f) {  // kind 25
  cairo_t* cr = f.cr;
  const double cx = f.w / 2, cy = 17;
  const Rgb c = Hsl(42, 0.6, 0.45);
  for (int i = 0; i < 6; ++i) {
    // Six barrels 60 degrees apart, starting at 60 degrees.
    const double a = kPi / 6 + i * kPi / 3 + kPi / 6;
    Barrel(cr, cx + 6 * std::cos(a), cy + 6 * std::sin(a), 7, 3.2, a, kGunmetal);
  }
  Ball(cr, cx, cy, 10, 9, c);
  Plate(cr, cx - 7, cy + 2, 14, 5, 1.5, Darken(c, 0.3), false);
  Ball(cr, cx, cy - 3, 5, 4.5, Darken(kGlowCyan, 0.5), 1.0);
  // The cyan light circles inside the dome once per unit of Phase().
  const double a = f.Phase() * 2 * kPi;
  HotGlow(cr, cx + 2.5 * std::cos(a), cy - 3 + 1.2 * std::sin(a), 2.2, kGlowCyan);
  Limb(cr, {{cx, cy + 9}, {cx, f.h - 2}}, 4, kSteel);
}

void SplitCell(const Frame& f) {  // kind 26: pulses 0-3, splits 4-7
  cairo_t* cr = f.cr;
  const double cx = f.w / 2, cy = f.h / 2;
  const Rgb c = Hsl(152, 0.5, 0.5);
  // The unit circle is scaled inside save/restore, so the ellipse keeps its shape while the stroke
  // drawn afterwards stays evenly 1.6 wide.
  auto cell = [&](double x, double y, double rx, double ry) {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetColor(cr, Lighten(c, 0.3), 0.55);
    cairo_fill_preserve(cr);
    SetColor(cr, Darken(c, 0.3));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    Ball(cr, x - rx * 0.15, y - ry * 0.1, rx * 0.42, ry * 0.42, Hsl(300, 0.45, 0.45), 1.0);
    HotGlow(cr, x - rx * 0.2, y - ry * 0.15, rx * 0.2, kGlowPink, 0.7);
    SetColor(cr, Darken(c, 0.2), 0.8);
    for (double a : {0.7, 2.4, 4.1}) {
      cairo_arc(cr, x + rx * 0.6 * std::cos(a), y + ry * 0.6 * std::sin(a), 1.1, 0, 2 * kPi);
      cairo_fill(cr);
    }
  };
  if (f.index < 4) {
    // The pulse stretches one axis by p and squeezes the other by 1/p, so rx × ry stays at 196.
    const double p = 1 + 0.08 * f.Wave(2);
    cell(cx, cy, 14 * p, 14 / p);
  } else {
    const double s = (f.index - 3) / 4.0;  // separation 0.25 .. 1
    // At frame 7, s = 1: each half has radius 9.5 and sits 6 pixels each way diagonally from the
    // centre.
    const double r = 14 - 4.5 * s;
    cell(cx - 6 * s, cy + 6 * s, r, r);
    cell(cx + 6 * s, cy - 6 * s, r, r);
  }
}

void Wasp(const Frame& f) {  // kind 27
  cairo_t* cr = f.cr;
  const double flap = f.Pulse(2);
  const Rgb gold = Hsl(46, 0.85, 0.52);
  Wing(cr, 15, 11, 24, 1 + 7 * flap, 8, Lighten(kGlowCyan, 0.6), 0.45);
  for (double lx : {11.0, 15.0, 19.0}) Limb(cr, {{lx, 17}, {lx + 1, 23}, {lx + 3, 26}}, 1.2, kInk);
  cairo_save(cr);
  // The abdomen is drawn in a frame turned 0.3 radian about (24, 16); the stripes are clipped to a
  // circle inside it.
  cairo_translate(cr, 24, 16);
  cairo_rotate(cr, 0.3);
  Ball(cr, 0, 0, 8.5, 5.5, gold);
  cairo_arc(cr, 0, 0, 8, 0, 2 * kPi);
  cairo_clip(cr);
  SetColor(cr, kInk, 0.9);
  for (double x : {-3.5, 1.5, 6.0}) cairo_rectangle(cr, x, -6, 2.2, 12);
  cairo_fill(cr);
  cairo_restore(cr);
  PolygonPath(cr, {{31, 18}, {34, 22.5}, {30, 20.5}});
  FillShaded(cr, kInk, 18, 22, 0.8);
  Ball(cr, 14, 14, 5, 4.5, Darken(gold, 0.3));
  Ball(cr, 7, 14, 4.5, 4.2, gold);
  Ball(cr, 5.5, 13, 2.4, 2.8, Hsl(0, 0.75, 0.35), 0.9);
  Limb(cr, {{6, 10}, {3, 4}, {1, 3}}, 0.9, kInk);
  Wing(cr, 14, 11, 21 + 3 * flap, 2 + 8 * (1 - flap), 7, Lighten(kGlowCyan, 0.6), 0.55);
}

void Coral(const Frame& f) {  // kind 28: a bud grows over 0-3, the grown polyp pulses over 4-7
  cairo_t* cr = f.cr;
  const double cx = f.w / 2, cy = f.h / 2;
  const Rgb c = Hsl(14, 0.6, 0.52);
  // The bud scale k is 0.45, 0.6, 0.75, 0.9 over frames 0-3, then 1; only the grown frames pulse.
  const double k = f.index < 4 ? 0.45 + 0.15 * f.index : 1.0;
  const double pulse = f.index < 4 ? 0 : f.Wave(2);
  Scaled(cr, cx, cy, k, [&] {
    for (int i = 0; i < 5; ++i) {
      const double a = -kPi / 2 + i * 2 * kPi / 5;
      Ball(cr, cx + 9 * std::cos(a), cy + 9 * std::sin(a), 5, 5, Lighten(c, 0.15), 1.1);
    }
    Ball(cr, cx, cy, 10 + pulse, 10 + pulse, c);
    for (int i = 0; i < 5; ++i) {
      const double a = -kPi / 2 + i * 2 * kPi / 5;
      SetColor(cr, kInk);
      cairo_arc(cr, cx + 10 * std::cos(a), cy + 10 * std::sin(a), 1.7, 0, 2 * kPi);
      cairo_fill(cr);
      HotGlow(cr, cx + 10 * std::cos(a), cy + 10 * std::sin(a), 1.6, kGlowAmber, 0.6 + 0.3 * pulse);
    }
    HotGlow(cr, cx, cy, 4.5, kGlowAmber, 0.6 + 0.3 * pulse);
  });
}

void Barnacle(const Frame& f) {  // kind 29
  cairo_t* cr = f.cr;
  const double c = f.w / 2;
  for (int i = 0; i < 7; ++i) {
    // Seven tentacles 360/7 degrees apart; each one's wiggle is offset by i radians, so no two
    // move in step.
    const double a = i * 2 * kPi / 7, wig = 0.35 * std::sin(2 * kPi * f.Phase() + i);
    Limb(cr, {{c + 6 * std::cos(a), c + 6 * std::sin(a)},
              {c + 9 * std::cos(a + wig), c + 9 * std::sin(a + wig)},
              {c + 10.5 * std::cos(a - wig), c + 10.5 * std::sin(a - wig)}},
         1.5, Hsl(285, 0.5, 0.55));
  }
  Ball(cr, c, c, 7.5, 7.5, Hsl(185, 0.5, 0.45));
  Spikes(cr, c, c, 4, 5, 3, f.Phase() * kPi, Lighten(Hsl(185, 0.5, 0.45), 0.3), 0.6);
  SetColor(cr, kInk);
  cairo_arc(cr, c, c, 2.2, 0, 2 * kPi);
  cairo_fill(cr);
}

void BurstOrb(const Frame& f) {  // kind 30
  cairo_t* cr = f.cr;
  const double c = f.w / 2;
  Ball(cr, c, c, 9.5, 9.5, Hsl(265, 0.5, 0.38));
  SetColor(cr, Lighten(kGlowCyan, 0.4), 0.9);
  cairo_set_line_width(cr, 1.1);
  for (int i = 0; i < 4; ++i) {
    // Four zigzag cracks 90 degrees apart, turned by Phase() × 180 degrees.
    const double a = f.Phase() * kPi + i * kPi / 2;
    cairo_move_to(cr, c + 2 * std::cos(a), c + 2 * std::sin(a));
    cairo_line_to(cr, c + 5 * std::cos(a + 0.4), c + 5 * std::sin(a + 0.4));
    cairo_line_to(cr, c + 8.5 * std::cos(a), c + 8.5 * std::sin(a));
  }
  cairo_stroke(cr);
  HotGlow(cr, c, c, 4.5 + 1.5 * f.Pulse(), kGlowCyan);
}

// ---------------------------------------------------------------- the kinds table

struct AirKind {
  int kind;
  // Frame size in pixels and the number of frames in the single row.
  int w, h, frames;
  DrawFn draw;
  int animSpeed;        // 1/8192 frames per ms
  bool animado;
  bool freeFrames;      // false when the game counts on this frame layout
  int nHits;            // -1: indestructible
  int velocidad;        // default speed of new events (/256 px per ms)
  int disparo;          // default shot probability of new events
  int instancias;       // 0: one enemy per click
  int param1, param2;   // -1: the parameter is not used
  // Marks kinds whose C and D variants are flipped upside down.
  bool ceilingForCD;
  const char* help;
};

// Built once, on the first call, as a function-local static. Its row order is the order in which
// pictures, variant rules and sections are appended.
const std::vector<AirKind>& AirKinds() {
  static const std::vector<AirKind> kinds = {
      {1, 40, 28, 4, DartDrone, 60, true, true, 1, 32, 20, 0, -1, -1, false,
       "Homing dart.|Starts flying right and turns toward its target at 0.1 degree per ms.|Shoots."},
      {2, 36, 30, 4, Fly, 120, true, true, 1, 30, 20, 0, -1, -1, false,
       "Seeker fly.|Flies left faster and faster and drifts toward its target's height.|Shoots."},
      {3, 32, 32, 8, ScoutRing, 80, true, true, 1, 40, 15, 5, -1, -1, false,
       "Formation scout.|Zigzags across the screen in a group; the last one destroyed leaves a capsule.|Shoots."},
      {4, 40, 26, 4, WaveFish, 60, true, true, 1, 28, 15, 0, 40, -1, false,
       "Wave fish.|Flies left.|Param1: wave period (0 = straight)."},
      {5, 36, 36, 11, Watcher, 0, false, false, 2, 0, 30, 0, -1, -1, false,
       "Watcher eye.|Stays with the stage; its eye follows the target.|Shoots."},
      {6, 32, 32, 15, GunWalker, 0, false, false, 2, 16, 30, 0, -1, -1, true,
       "Gun walker.|Walks the floor (C, D: the ceiling), stops and fires at a ship.|Frames: walk right 0-3, aim right 4-7, walk left 7-10, aim left 11-14."},
      {7, 36, 24, 4, Manta, 70, true, true, 1, 36, 15, 5, 30, -1, false,
       "Wave manta.|A row that flies in one after another, waving; last one leaves a capsule.|Param1: wave period."},
      {8, 40, 30, 8, Crab, 20, false, false, 3, 16, 30, 0, -1, -1, true,
       "Crab walker.|Walks, turns at walls and edges, stops to fire.|Frames: 4 walking, 4 firing; AnimSpeed x 10 = ms per frame."},
      {9, 32, 30, 4, Hopper, 50, true, true, 2, 24, 0, 0, -1, -1, false,
       "Hopper.|Hops toward its target and fires three shots upward on landing."},
      {10, 48, 32, 2, WallCannon, 30, true, true, 6, 0, 40, 0, 10, -1, false,
       "Wall cannon.|Fixed to the stage; fires a laser to the left.|Param1: least time between shots in tenths of a second."},
      {11, 20, 20, 4, SporeMine, 80, true, true, 1, 30, 0, 0, -1, -1, false,
       "Spore mine.|Flies straight at its target."},
      {12, 32, 32, 8, SporePod, 60, true, false, 1, 24, 0, 0, 10, -1, false,
       "Spore pod.|Emerges (cannot be hit), then flies straight at its target.|Param1: emerging time in tenths of a second.|Frames: 4 emerging, 4 flying."},
      {13, 20, 20, 4, LobBomb, 80, true, true, 1, 0, 0, 0, 0, -1, false,
       "Lobbed bomb.|Thrown in an arc; explodes on the ground.|Param1: not 0 = falls instead of rising."},
      {14, 32, 20, 2, Hatchling, 100, true, true, 1, 32, 20, 0, -1, -1, false,
       "Hatchling fighter.|Released by hatches: climbs to its target's height, then dashes sideways.|Shoots."},
      {15, 16, 12, 2, Dart, 100, true, true, 1, 40, 0, 0, -1, -1, false,
       "Dart.|Flies straight at its target and explodes on the ground."},
      {16, 56, 40, 5, Carrier, 0, false, false, 5, 12, 0, 0, -1, -1, false,
       "Carrier.|Flies left, opens its bay and releases a fan of five blades.|Frames: closed to open."},
      {17, 20, 20, 2, Blade, 60, true, true, 1, 32, 0, 0, -1, -1, false,
       "Spinning blade.|Flies straight, spinning."},
      {18, 40, 32, 4, Patroller, 90, true, true, 4, 40, 0, 0, -1, -1, false,
       "Edge patroller.|Runs round the edges of the screen, then leaves following its target."},
      {19, 44, 22, 2, Jet, 100, true, true, 1, 36, 20, 0, -1, -1, false,
       "Jet fighter.|Flies left and banks toward its target's height.|Shoots."},
      {20, 28, 28, 4, Bouncer, 60, true, true, -1, 24, 15, 0, -1, -1, false,
       "Armoured bouncer.|Indestructible; bounces off the ground.|Shoots."},
      {21, 20, 20, 4, BounceBomb, 80, true, true, -1, 0, 0, 0, -1, -1, false,
       "Bouncing bomb.|Indestructible; bounces once, then explodes on the ground."},
      {22, 34, 22, 4, FormationFighter, 60, true, true, 1, 40, 15, 5, -1, -1, false,
       "Formation fighter.|Flies a fixed loop in a group; the last one destroyed leaves a capsule.|Shoots."},
      {23, 28, 28, 4, MineDrifter, 50, true, true, 2, 24, 20, 0, -1, -1, false,
       "Mine drifter.|Stays with the stage and lunges at its target.|Shoots."},
      {24, 36, 32, 8, JumpBeast, 70, true, false, 2, 20, 20, 0, -1, -1, true,
       "Jumping beast.|Walks the floor (C, D: the ceiling) and jumps at ships.|Frames: 4 facing right, 4 facing left.|Shoots."},
      {25, 32, 32, 4, PopGunner, 60, true, true, 3, 10, 0, 0, 10, -1, true,
       "Pop-up gunner.|Waits, pops out (A, B up; C, D down) and fires six shots.|Param1: waiting time in tenths of a second."},
      {26, 36, 36, 8, SplitCell, 60, true, false, 2, 12, 20, 0, -1, -1, false,
       "Splitting cell.|Lunges at its target and splits in two.|Frames: 4 pulsing, 4 splitting.|Shoots."},
      {27, 34, 28, 4, Wasp, 140, true, true, 1, 32, 15, 0, 5, -1, false,
       "Wasp.|Enters (A up, B down, C left, D right), circles, then dashes at a ship.|Param1: circling time in seconds.|Shoots."},
      {28, 32, 32, 8, Coral, 40, true, false, 2, 12, 10, 0, 10, 0, false,
       "Coral cluster.|Grows new polyps next to itself.|Param1: growing time in seconds.|Param2: side (0 any, 1 up, 2 right, 3 down, 4 left).|Frames: 4 budding, 4 grown.|Shoots."},
      {29, 24, 24, 4, Barnacle, 60, true, true, 1, 32, 0, 0, -1, -1, false,
       "Barnacle.|Flies ahead and sticks to walls and bases."},
      {30, 24, 24, 4, BurstOrb, 80, true, true, 1, 32, 0, 0, -1, -1, false,
       "Burst orb.|Flies straight; bursts into four shots when destroyed."},
  };
  return kinds;
}

}  // namespace

// For each kind this adds the A picture, a variant rule for B to D and the kind's INI section, all
// named "Enemy" plus TwoDigits of the kind number.
void AddAirKinds(Catalogue& cat) {
  for (const AirKind& k : AirKinds()) {
    const std::string name = "Enemy" + TwoDigits(k.kind);
    // One row of frames, matching the FramesV of 1 written below.
    cat.pictures.push_back(Picture{name + "A", k.w, k.h, k.frames, 1, k.draw});
    cat.variants.push_back(VariantRule{name, k.ceilingForCD});
    Section s(name);
    s.Set("FramesH", k.frames).Set("FramesV", 1).Set("FreeFrames", k.freeFrames);
    s.Set("AnimSpeed", k.animSpeed).Set("Animado", k.animado).Set("NHits", k.nHits);
    s.Set("Velocidad", k.velocidad).Set("Disparo", k.disparo).Set("Instancias", k.instancias);
    // A table value of -1 switches the parameter off and writes 0 as its value; kind 13's 0 stays
    // switched on with value 0.
    s.Set("Parametro1", k.param1 >= 0).Set("Parametro1Value", std::max(k.param1, 0));
    s.Set("Parametro2", k.param2 >= 0).Set("Parametro2Value", std::max(k.param2, 0));
    s.Set("Help", k.help);
    cat.sections.push_back(std::move(s));
  }
}

}  // namespace enemies
