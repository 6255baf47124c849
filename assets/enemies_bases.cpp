// The fifteen ground-base kinds and their extra parts. Bases stand on the floor (the bottom of
// the frame); tips of chains point right, the way a zero Angle turns them.
#include <algorithm>
#include <cmath>

#include "assets/enemies_art.h"

namespace enemies {
namespace {

// Angles below are radians with cairo's y axis pointing down, so -kPi / 2 points up and arcs sweep
// clockwise on screen.
constexpr double kPi = 3.14159265358979323846;


// The armoured footing most bases stand on, across the whole frame width.
void Footing(cairo_t* cr, double w, double h, double height, Rgb c) {
  // A trapezoid whose bottom corners sit 2.5 px in from the frame edges and whose top corners sit
  // 5 px in, so the footing slopes inward; height is measured up from the frame bottom.
  PolygonPath(cr, {{2.5, h - 0.5}, {5, h - height}, {w - 5, h - height}, {w - 2.5, h - 0.5}});
  FillShaded(cr, c, h - height, h);
  SetColor(cr, Lighten(c, 0.5), 0.5);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, 5, h - height + 1.5);
  cairo_line_to(cr, w - 5, h - height + 1.5);
  cairo_stroke(cr);
}

// Yellow and black warning stripes across a rectangle.
void HazardStripes(cairo_t* cr, double x, double y, double w, double h) {
  // The clip keeps both the full yellow paint and the slanted black stripes inside the rectangle;
  // cairo_restore removes it again so later drawing is not clipped.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  SetColor(cr, Hsl(48, 0.85, 0.5));
  cairo_paint(cr);
  SetColor(cr, kInk);
  // Stripes start one height left of x so the first slanted stripe already covers the left edge.
  // Each repeats every 1.6 h; for h = 3 a stripe runs from sx..sx+2.4 at the bottom to
  // sx+3..sx+5.4 at the top. Parts past the right edge are clipped.
  for (double sx = x - h; sx < x + w; sx += 2 * h * 0.8) {
    PolygonPath(cr, {{sx, y + h}, {sx + h * 0.8, y + h}, {sx + h * 1.8, y}, {sx + h, y}});
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// A smoking scorched wreck overlay for the destroyed frame.
void Scorch(cairo_t* cr, double cx, double cy, double r) {
  // Near-black at 0.85 alpha in the centre fading to fully transparent at r, so the wreck darkens
  // whatever was drawn under it with no hard edge.
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.05, 0.04, 0.04, 0.85);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.05, 0.04, 0.04, 0.0);
  cairo_set_source(cr, g);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  // The pattern can be destroyed once the fill is done; cairo_set_source keeps its own reference
  // while it is the source.
  cairo_pattern_destroy(g);
  HotGlow(cr, cx - r * 0.3, cy + r * 0.2, r * 0.25, kGlowAmber, 0.8);
}

// ---------------------------------------------------------------- bodies

void Hatch(const Frame& f) {  // kind 1: closed 0 .. open 4
  cairo_t* cr = f.cr;
  // Frames 0..4 give open = 0, 0.25, 0.5, 0.75, 1; the table gives this kind exactly 5 frames.
  const double open = f.index / 4.0;
  const Rgb c = Hsl(140, 0.3, 0.42);
  Footing(cr, f.w, f.h, 10, Darken(c, 0.2));
  PolygonPath(cr, {{6, f.h - 9}, {12, 8}, {52, 8}, {58, f.h - 9}});
  FillShaded(cr, c, 8, f.h - 9);
  art::RoundedRect(cr, 16, 9, 32, 11, 2);
  FillShaded(cr, kInk, 9, 20, 1.0);
  // The green glow grows from radius 3 closed to 13 fully open and brightens from 0.3 to 1.
  HotGlow(cr, 32, 15, 3 + 10 * open, kGlowGreen, 0.3 + 0.7 * open);
  // The two lid plates slide apart by up to 13.5 px: the left one from x 15 to 1.5, the right from
  // 31 to 44.5.
  Plate(cr, 15 - 15 * open * 0.9, 6, 18, 7, 1.5, kSteel, false);
  Plate(cr, 31 + 15 * open * 0.9, 6, 18, 7, 1.5, kSteel, false);
  // Only the last frame (open = 1) turns the lamps red; the 0.99 test absorbs rounding of 4 / 4.0.
  Lamps(cr, 12, f.h - 5, 52, f.h - 5, 5, 1.2, open > 0.99 ? kGlowRed : kGlowGreen, 0.8);
}

void LiftPlatform(const Frame& f) {  // kind 2: gun left 0, up 1, right 2, up 3
  cairo_t* cr = f.cr;
  const double angles[4] = {kPi, -kPi / 2 - 0.3, 0, -kPi / 2 + 0.3};
  for (double x : {10.0, 46.0}) {
    cairo_save(cr);
    // Rotating by kPi / 2 turns the right-pointing Flame downward; odd frames flicker at full
    // length and even ones at half.
    cairo_translate(cr, x + 4, 33);
    cairo_rotate(cr, kPi / 2);
    Flame(cr, 0, 0, 6, 5, f.index % 2 ? 1 : 0.5, kGlowCyan);
    cairo_restore(cr);
  }
  Plate(cr, 2, 22, 60, 11, 2, kGunmetal);
  HazardStripes(cr, 5, 30, 54, 2.5);
  // The barrel is drawn before the dome so the dome hides its root at (32, 14).
  Barrel(cr, 32, 14, 19, 5, angles[f.index], kSteel);
  // A fresh path keeps the arc from being joined by a line to a current point left over from
  // earlier drawing.
  cairo_new_path(cr);
  // From kPi to 2 * kPi runs over the top, giving an upper half dome; closing the path adds the
  // flat bottom at y 21.
  cairo_arc(cr, 32, 21, 10, kPi, 2 * kPi);
  cairo_close_path(cr);
  FillShaded(cr, Hsl(200, 0.35, 0.45), 11, 21);
  HotGlow(cr, 32, 16, 2.5, kGlowCyan, f.index % 2 ? 1 : 0.6);
}

// Kinds 3 and 4: an armoured dome that splits open to show a launcher or a laser emitter.
void DomeTurret(const Frame& f, Rgb c, bool laser) {
  cairo_t* cr = f.cr;
  // Frame 0 is closed, 1 open and 2 the wreck, matching the 3 frames in the table.
  const bool open = f.index == 1, wreck = f.index == 2;
  Footing(cr, f.w, f.h, 9, Darken(c, 0.25));
  const double cx = f.w / 2, base = f.h - 8;
  // The launcher or emitter is drawn first, so the dome halves drawn afterwards sit in front of
  // its base.
  if (open) {
    if (laser) {
      PolygonPath(cr, {{cx - 5, base - 4}, {cx - 3, 8}, {cx + 3, 8}, {cx + 5, base - 4}});
      FillShaded(cr, kSteel, 8, base);
      Ball(cr, cx, 9, 5, 3, Hsl(0, 0.5, 0.4), 1.0);
      HotGlow(cr, cx, 8, 5, kGlowRed);
    } else {
      for (double dx : {-5.0, 0.0, 5.0}) Barrel(cr, cx + dx, base - 6, 14, 4, -kPi / 2, kSteel);
      HotGlow(cr, cx, 10, 4, kGlowAmber, 0.8);
    }
  }
  // Each half moves 9 px outward only in the open frame; closed and wreck frames keep the halves
  // touching.
  const double split = open ? 9 : 0;
  for (int side = 0; side < 2; ++side) {
    const double dir = side ? 1 : -1, sx = cx + dir * split;
    cairo_new_path(cr);
    cairo_move_to(cr, sx, base);
    // Each half is a pie quarter of radius 15 around its own hinge point: the left from kPi to 3 *
    // kPi / 2, the right from -kPi / 2 to 0.
    cairo_arc(cr, sx, base, 15, side ? -kPi / 2 : kPi, side ? 0 : 3 * kPi / 2);
    cairo_close_path(cr);
    FillShaded(cr, wreck ? Darken(c, 0.5) : c, base - 15, base);
  }
  // The ink seam and the small glow between the halves appear only on the intact closed dome.
  if (!open && !wreck) {
    SetColor(cr, kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, cx, base - 15);
    cairo_line_to(cr, cx, base);
    cairo_stroke(cr);
    HotGlow(cr, cx, base - 7, 2.5, laser ? kGlowRed : kGlowAmber, 0.8);
  }
  if (wreck) Scorch(cr, cx, base - 6, 14);
}
void PopTurret(const Frame& f) { DomeTurret(f, Hsl(90, 0.35, 0.42), false); }
void LaserTurret(const Frame& f) { DomeTurret(f, Hsl(355, 0.4, 0.42), true); }

void Piston(const Frame& f) {  // kind 5: the spike rises over frames 0-7
  cairo_t* cr = f.cr;
  // ext runs 0..1 over frames 0..7. With h = 96 the spike tip climbs from y 74 to y 10.
  const double ext = f.index / 7.0, top = f.h - 22 - ext * (f.h - 32);
  // The shaft runs from top + 10 down to h - 6; the base plate drawn afterwards covers its lower
  // part.
  cairo_rectangle(cr, f.w / 2 - 4, top + 10, 8, f.h - 16 - top);
  FillShaded(cr, kSteel, top, f.h);
  SetColor(cr, Lighten(kSteel, 0.6), 0.6);
  cairo_rectangle(cr, f.w / 2 - 2.5, top + 10, 1.5, f.h - 16 - top);
  cairo_fill(cr);
  PolygonPath(cr, {{f.w / 2 - 9, top + 12}, {f.w / 2, top}, {f.w / 2 + 9, top + 12}});
  FillShaded(cr, Lighten(kSteel, 0.2), top, top + 12);
  Plate(cr, f.w / 2 - 10, top + 10, 20, 5, 1.5, Hsl(15, 0.5, 0.4), false);
  Plate(cr, 2, f.h - 14, f.w - 4, 13, 2, kGunmetal);
  HazardStripes(cr, 5, f.h - 6, f.w - 10, 3);
}

void Skeleton(const Frame& f) {  // kind 6: buried 0, rising 1-3, risen 4, jaw open 5
  cairo_t* cr = f.cr;
  // min() keeps frame 5 (jaw open) at the fully risen height of frame 4.
  const double rise = std::min(f.index, 4) / 4.0, cx = f.w / 2;
  // With h = 64 the skull centre moves from y 54 (buried) to y 20 (risen), 8.5 px per rising
  // frame.
  const double sy = f.h - 10 - rise * 34;  // skull centre
  cairo_save(cr);
  // Everything of the skeleton below h - 8 is cut away so it seems to come out of the ground; the
  // mound is drawn after cairo_restore, unclipped, on top.
  cairo_rectangle(cr, 0, 0, f.w, f.h - 8);
  cairo_clip(cr);
  for (int i = 0; i < 3; ++i) {  // ribs below the skull
    const double ry = sy + 17 + i * 6;
    Limb(cr, {{cx - 12, ry + 3}, {cx - 6, ry}, {cx + 6, ry}, {cx + 12, ry + 3}}, 2.2, kBone);
  }
  Limb(cr, {{cx, sy + 12}, {cx, f.h}}, 3, kBone);
  const bool jaw = f.index == 5;
  // In frame 5 the lower corners of the jaw drop 5 px.
  PolygonPath(cr, {{cx - 7, sy + 6}, {cx + 7, sy + 6}, {cx + 6, sy + 12 + (jaw ? 5 : 0)}, {cx - 6, sy + 12 + (jaw ? 5 : 0)}});
  FillShaded(cr, kBone, sy + 6, sy + 17);
  Ball(cr, cx, sy, 11, 10, kBone);
  for (double ex : {cx - 4.5, cx + 4.5}) {
    SetColor(cr, kInk);
    cairo_arc(cr, ex, sy + 1, 3.2, 0, 2 * kPi);
    cairo_fill(cr);
    // Eye sockets glow only once risen (frames 4 and 5), red when the jaw is open and green
    // otherwise.
    if (f.index >= 4) HotGlow(cr, ex, sy + 1, 2.6, jaw ? kGlowRed : kGlowGreen);
  }
  if (jaw) HotGlow(cr, cx, sy + 12, 4, kGlowRed, 0.9);
  cairo_restore(cr);
  cairo_new_path(cr);  // the grave mound
  cairo_move_to(cr, 2.5, f.h - 0.5);
  cairo_curve_to(cr, 8, f.h - 13, f.w - 8, f.h - 13, f.w - 2.5, f.h - 0.5);
  cairo_close_path(cr);
  FillShaded(cr, Hsl(28, 0.35, 0.3), f.h - 12, f.h);
  for (double x : {12.0, 22.0, 34.0}) Ball(cr, x, f.h - 5, 2, 1.4, kBone, 0.8);
}

void SkeletonAura(const Frame& f) {  // Bas2_06: the ghostly light over the skeleton
  cairo_t* cr = f.cr;
  const double cx = f.w / 2;
  // The light is centred at 0.45 of the height and fades to transparent at 0.48 of the width, so
  // the flame shape's edges melt away.
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, f.h * 0.45, 2, cx, f.h * 0.45, f.w * 0.48);
  cairo_pattern_add_color_stop_rgba(g, 0, 0.6, 1.0, 0.7, 0.8);
  cairo_pattern_add_color_stop_rgba(g, 0.6, 0.3, 0.9, 0.5, 0.45);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.2, 0.7, 0.4, 0.0);
  cairo_set_source(cr, g);
  cairo_new_path(cr);
  // Three mirrored curves form a flame outline with its point at (cx, 2) and its rounded base near
  // the frame bottom.
  cairo_move_to(cr, cx, 2);
  cairo_curve_to(cr, cx + 10, 14, cx + 22, 24, cx + 18, f.h - 14);
  cairo_curve_to(cr, cx + 12, f.h - 4, cx - 12, f.h - 4, cx - 18, f.h - 14);
  cairo_curve_to(cr, cx - 22, 24, cx - 10, 14, cx, 2);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void SentinelPod(const Frame& f) {  // kind 7: closed 0, open 1
  cairo_t* cr = f.cr;
  // open is frame 0 or 1 used as a number, so it also works as a true/false test.
  const double c = f.w / 2, open = f.index;
  const Rgb shell = Hsl(265, 0.35, 0.45);
  // The fleshy core and eye are drawn before the shell so the closed wedges cover them.
  if (open) {
    Ball(cr, c, c, 9, 9, Hsl(330, 0.5, 0.35));
    Eye(cr, c, c, 7, kGlowRed, 0, 0);
  }
  for (int i = 0; i < 4; ++i) {
    // The four shell wedges sit on the diagonals; in the open frame each moves 5 px outward along
    // its own diagonal.
    const double a = kPi / 4 + i * kPi / 2, push = open ? 5 : 0;
    const double px = c + push * std::cos(a), py = c + push * std::sin(a);
    cairo_new_path(cr);
    cairo_move_to(cr, px, py);
    // Each wedge spans 90 degrees less 0.04 rad at each side, which leaves thin gaps between the
    // shell pieces.
    cairo_arc(cr, px, py, 14, a - kPi / 4 + 0.04, a + kPi / 4 - 0.04);
    cairo_close_path(cr);
    FillLit(cr, shell, c - 6, c - 8, 22);
  }
  if (!open) HotGlow(cr, c, c, 3, kGlowRed, 0.7);
  for (int i = 0; i < 4; ++i) {
    const double a = i * kPi / 2;
    // Studs sit at radius 16 on the axes, between the diagonal wedges; with w = 40 they reach x
    // 38.2, inside the frame.
    Ball(cr, c + 16 * std::cos(a), c + 16 * std::sin(a), 2.2, 2.2, kSteel, 0.9);
  }
}

void Brain(const Frame& f) {  // kind 8 body, pulsing
  cairo_t* cr = f.cr;
  // p ranges 0.96..1.04; dividing the height by the same p that multiplies the width makes the
  // brain squash and stretch. At p = 1.04 it is 31.2 by about 24.0.
  const double cx = f.w / 2, cy = f.h / 2, p = 1 + 0.04 * f.Wave();
  const Rgb flesh = Hsl(335, 0.45, 0.55);
  Ball(cr, cx, cy, 30 * p, 25 / p, flesh);
  SetColor(cr, Darken(flesh, 0.45), 0.8);
  cairo_set_line_width(cr, 1.4);
  // All five folds go into one path and are stroked once at 0.8 alpha.
  for (int i = 0; i < 5; ++i) {  // folds
    const double y = cy - 16 + i * 8;
    cairo_move_to(cr, cx - 22, y);
    cairo_curve_to(cr, cx - 10, y - 5, cx - 4, y + 5, cx + 4, y);
    cairo_curve_to(cr, cx + 10, y - 5, cx + 16, y + 5, cx + 23, y - 1);
  }
  cairo_stroke(cr);
  // The lid follows the opposite of the wave, from 0.1 to 0.4 closed.
  Eye(cr, cx - 4, cy + 2, 9, kGlowGreen, -0.5, 0.1, 0.25 - 0.15 * f.Wave());
}

void SerpentBody(const Frame& f) {  // kind 9 body: an armoured eye link of the chain
  cairo_t* cr = f.cr;
  const double c = f.w / 2;
  const Rgb armour = Hsl(160, 0.35, 0.4);
  // Spikes are drawn first so the armour ball covers their bases.
  Spikes(cr, c, c, 15, 8, 3, kPi / 8, kSteel, 0.4);
  Ball(cr, c, c, 16, 16, armour);
  Ball(cr, c, c, 10, 10, Darken(armour, 0.35));
  Eye(cr, c, c, 7, kGlowAmber, 0, 0, 0.5 * f.Pulse());
}

void SerpentHead(const Frame& f) {  // Bas3_09: the head at the chain's end, jaws to the right
  cairo_t* cr = f.cr;
  // The jaws open 1.5 px in frame 0 and 4 px in frame 1.
  const double cy = f.h / 2, gape = 1.5 + 2.5 * f.index;
  const Rgb c = Hsl(160, 0.4, 0.45);
  // Each jaw is a thin triangle from the hinge at x 12 to a tip at the right edge; the head ball
  // drawn next covers the hinge.
  PolygonPath(cr, {{12, cy - 2}, {f.w - 1.5, cy - gape - 3}, {f.w - 6, cy - gape}});
  FillShaded(cr, kBone, cy - 8, cy, 0.9);
  PolygonPath(cr, {{12, cy + 2}, {f.w - 1.5, cy + gape + 3}, {f.w - 6, cy + gape}});
  FillShaded(cr, kBone, cy, cy + 8, 0.9);
  Ball(cr, 12, cy, 10.5, 9, c);
  PolygonPath(cr, {{6, cy - 7}, {15, cy - 12.5}, {14, cy - 6}});
  FillShaded(cr, Darken(c, 0.2), cy - 13, cy - 6, 0.9);
  HotGlow(cr, 16, cy - 3, 2.6, kGlowAmber);
}

void Generator(const Frame& f) {  // kind 10 body: a wall generator that feeds the reaching chain
  cairo_t* cr = f.cr;
  // The plate starts at x 14, leaving room on the left for the coil bars that overlap its edge.
  Plate(cr, 14, 2, f.w - 15, f.h - 4, 3, kGunmetal);
  for (int i = 0; i < 5; ++i) {
    const double y = 10 + i * 10;
    cairo_rectangle(cr, 6, y, 12, 6);
    FillShaded(cr, Hsl(45, 0.6, 0.45), y, y + 6, 1.0);
  }
  Ball(cr, 30, f.h / 2, 11, 14, Hsl(200, 0.3, 0.35));
  HotGlow(cr, 30, f.h / 2, 8, kGlowCyan, 0.6 + 0.4 * f.Pulse());
  // Pulse(2) makes the lamps blink twice per animation cycle, while the core glows once per cycle.
  Lamps(cr, 42, 10, 42, f.h - 10, 4, 1.3, kGlowGreen, 0.5 + 0.5 * f.Pulse(2));
}

void EnergyLink(const Frame& f) {  // Bas2_10: a link of the reaching chain
  cairo_t* cr = f.cr;
  const double c = f.w / 2;
  Ball(cr, c, c, 6.5, 6.5, Hsl(200, 0.3, 0.35));
  SetColor(cr, kSteel);
  cairo_set_line_width(cr, 1.5);
  cairo_arc(cr, c, c, 5, 0, 2 * kPi);
  cairo_stroke(cr);
  // The link's glow grows from radius 3.5 in frame 0 to 4.3 in frame 1.
  HotGlow(cr, c, c, 3.5 + 0.8 * f.index, kGlowCyan);
}

void Gate(const Frame& f) {  // kind 11: frame n has n lamps lit and the barrier up; 0 is open
  cairo_t* cr = f.cr;
  const int lit = f.index;
  // The barrier beam appears only when at least one lamp is lit; its centre alpha rises 0.06 per
  // lit lamp.
  if (lit > 0) {
    cairo_pattern_t* g = cairo_pattern_create_linear(8, 0, f.w - 8, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, kGlowCyan.r, kGlowCyan.g, kGlowCyan.b, 0.25);
    cairo_pattern_add_color_stop_rgba(g, 0.5, 0.9, 1, 1, 0.4 + 0.06 * lit);
    cairo_pattern_add_color_stop_rgba(g, 1, kGlowCyan.r, kGlowCyan.g, kGlowCyan.b, 0.25);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 8, 10, f.w - 16, f.h - 24);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
  Plate(cr, 2, 1, f.w - 4, 10, 2, kGunmetal);
  Plate(cr, 2, f.h - 15, f.w - 4, 14, 2, kGunmetal);
  HazardStripes(cr, 5, f.h - 6, f.w - 10, 3);
  for (int i = 0; i < 7; ++i) {
    // Seven lamps spread evenly from x 6 to w - 6; with w = 32 they are 3.33 px apart. With 8
    // frames, frame 7 lights all seven.
    const double x = 6 + i * (f.w - 12) / 6.0;
    HotGlow(cr, x, f.h - 11, 1.6, i < lit ? kGlowRed : kGunmetal, i < lit ? 1 : 0.7);
  }
}

void Radar(const Frame& f) {  // kind 12: the dish turns
  cairo_t* cr = f.cr;
  // a goes once round per cycle; k = cos(a) is how much the dish faces the viewer.
  const double cx = f.w / 2, a = f.Phase() * 2 * kPi, k = std::cos(a);
  Footing(cr, f.w, f.h, 12, kGunmetal);
  Limb(cr, {{cx, f.h - 12}, {cx, 22}}, 4, kSteel);
  cairo_save(cr);
  cairo_translate(cr, cx, 16);
  // The dish is squashed horizontally by |k|, but never below 0.15, so it keeps some width when
  // seen edge-on.
  cairo_scale(cr, std::max(0.15, std::fabs(k)), 1);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 16, 0.15 * kPi, 0.85 * kPi + kPi);
  cairo_close_path(cr);
  // The path was built under the squash and keeps that shape after cairo_restore, while the fill
  // and its outline use the unscaled matrix.
  cairo_restore(cr);
  // When k is negative the dish faces away, so its back is drawn darker. For example, with 8
  // frames, frame 4 has a = kPi, k = -1.
  FillLit(cr, k >= 0 ? kSteel : Darken(kSteel, 0.3), cx - 6, 8, 24);
  // The feed arm swings sideways by 9 sin(a), in step with the dish turning.
  Limb(cr, {{cx, 16}, {cx + 9 * std::sin(a), 8}}, 1.3, kSteel);
  HotGlow(cr, cx + 9 * std::sin(a), 7.5, 2.2, kGlowRed);
  Lamps(cr, 10, f.h - 6, f.w - 10, f.h - 6, 4, 1.2, kGlowGreen, 0.5 + 0.5 * f.Pulse(2));
}

void MineTower(const Frame& f) {  // kind 13: grows 15 px a frame; its top is the muzzle
  cairo_t* cr = f.cr;
  // With h = 96 the top sits at y 66, 51, 36, 21 and 6 over frames 0..4; frame 0's 66 is the
  // muzzle Y in the table.
  const double cx = f.w / 2, top = f.h - 30 - 15 * f.index;
  const Rgb c = Hsl(20, 0.45, 0.4);
  // Storeys are stacked 12 px apart from y = h - 20 upward while they stay below the cap: frame 0
  // draws one, frame 4 draws six. The footing drawn later covers the lowest.
  for (double y = f.h - 20; y > top + 6; y -= 12) {
    Plate(cr, cx - 11, y - 12, 22, 12, 2, y > f.h - 40 ? Darken(c, 0.15) : c, false);
    HotGlow(cr, cx, y - 6, 2, kGlowAmber, 0.7);
  }
  PolygonPath(cr, {{cx - 14, top + 8}, {cx - 8, top}, {cx + 8, top}, {cx + 14, top + 8}});
  FillShaded(cr, Lighten(c, 0.15), top, top + 8);
  HotGlow(cr, cx, top + 3, 4, kGlowPink);
  Footing(cr, f.w, f.h, 20, kGunmetal);
  HazardStripes(cr, 6, f.h - 8, f.w - 12, 3);
}

void Hive(const Frame& f) {  // kind 14: pulses over 0-4, broken at 5
  cairo_t* cr = f.cr;
  const bool broken = f.index == 5;
  // Frames 0..4 run through one sine cycle; the broken frame 5 uses 0.
  const double cx = f.w / 2, p = broken ? 0 : std::sin(2 * kPi * f.index / 5.0);
  const Rgb wax = Hsl(42, 0.7, 0.5);
  Footing(cr, f.w, f.h, 8, Darken(wax, 0.5));
  for (int row = 0; row < 3; ++row) {
    // Rows of 4, 3 and 2 cells, narrowing by one cell and shifting up 12 px per row.
    const double y = f.h - 14 - row * 12, half = 24 - row * 6;
    for (double x = cx - half + 6; x <= cx + half - 6; x += 12) {
      const double hx = x, r = 7.2;
      std::vector<std::pair<double, double>> hex;
      // Vertices at kPi / 6 + i kPi / 3 give pointy-topped hexagons of radius 7.2.
      for (int i = 0; i < 6; ++i) hex.push_back({hx + r * std::cos(i * kPi / 3 + kPi / 6), y + r * std::sin(i * kPi / 3 + kPi / 6)});
      PolygonPath(cr, hex);
      FillShaded(cr, broken ? Darken(wax, 0.55) : wax, y - r, y + r, 1.1);
      // Living cells glow between 0.1 and 0.9 with the pulse; broken cells stay dim gunmetal.
      HotGlow(cr, hx, y, 3.2, broken ? kGunmetal : kGlowAmber, broken ? 0.5 : 0.5 + 0.4 * p);
    }
  }
  art::RoundedRect(cr, cx - 8, 6, 16, 12, 5);
  FillShaded(cr, broken ? Darken(wax, 0.6) : Darken(wax, 0.35), 6, 18);
  if (broken) Scorch(cr, cx, f.h / 2, 20);
}

void PortalSwirl(const Frame& f) {  // Bas2_14: the swirl of the open hive
  cairo_t* cr = f.cr;
  const double c = f.w / 2;
  HotGlow(cr, c, c, c - 1, Hsl(280, 0.7, 0.55), 0.9);
  SetColor(cr, Lighten(kGlowPink, 0.4), 0.85);
  cairo_set_line_width(cr, 1.6);
  for (int arm = 0; arm < 3; ++arm) {
    // Three identical arms 120 degrees apart turn only 120 degrees per cycle, so the last frame
    // leads back into the first without a jump.
    const double a0 = f.Phase() * 2 * kPi / 3 + arm * 2 * kPi / 3;
    cairo_new_path(cr);
    for (int i = 0; i <= 20; ++i) {
      // Each arm is a spiral of 21 points, its radius growing from 2 to c - 2 while it turns 3.2
      // rad.
      const double t = i / 20.0, r = 2 + t * (c - 4), a = a0 + t * 3.2;
      if (i == 0) cairo_move_to(cr, c + r * std::cos(a), c + r * std::sin(a));
      else cairo_line_to(cr, c + r * std::cos(a), c + r * std::sin(a));
    }
    cairo_stroke(cr);
  }
  HotGlow(cr, c, c, 5, kWhite, 0.9);
}

void Fortress(const Frame& f) {  // kind 15: the moving fortress, gun on the left
  cairo_t* cr = f.cr;
  const Rgb c = Hsl(215, 0.3, 0.42);
  for (double x : {24.0, 56.0}) {
    cairo_save(cr);
    // The two thruster flames are turned to point down under the hull and flicker between full and
    // 0.4 length on alternate frames.
    cairo_translate(cr, x, f.h - 6);
    cairo_rotate(cr, kPi / 2);
    Flame(cr, 0, 0, 5, 6, f.index % 2 ? 1 : 0.4, kGlowCyan);
    cairo_restore(cr);
  }
  Barrel(cr, 24, 30, -20, 7, 0, kSteel);
  cairo_save(cr);
  cairo_translate(cr, 24, 30);
  // Mirroring x around (24, 30) turns a right-pointing barrel to the left, toward the table's
  // muzzle X of 4.
  cairo_scale(cr, -1, 1);
  Barrel(cr, 0, 0, 21, 7, 0, kSteel);
  cairo_restore(cr);
  Plate(cr, 14, 8, 62, 50, 4, c);
  Plate(cr, 22, 14, 30, 16, 2, Darken(c, 0.2));
  Plate(cr, 56, 14, 14, 36, 2, Darken(c, 0.2));
  HazardStripes(cr, 18, 50, 54, 4);
  // The lamps are amber in frames 0 and 1 and red in frames 2 and 3.
  Lamps(cr, 26, 22, 48, 22, 4, 1.5, f.index < 2 ? kGlowAmber : kGlowRed);
  Ball(cr, 22, 30, 7, 7, kGunmetal);
  // This cyan light moves down 3 px per frame.
  HotGlow(cr, 63, 24 + 3 * f.index, 2.4, kGlowCyan);
}

// ---------------------------------------------------------------- the kinds table


struct BaseKind {
  // The kind number; TwoDigits turns it into the NN of "Base_NN" and of the extra-part names.
  int kind;
  // Frame size and frame count; all frames lie in one row. Each draw function expects exactly this
  // count, for example 4 for the lift platform's angles[4].
  int w, h, frames;
  DrawFn draw;
  int animSpeed;
  bool animado, freeFrames;
  int nHits;             // -1: indestructible
  int x1, y1, x2, y2;    // where it can be hit
  int muzzleX, muzzleY;  // shot and release origin
  bool normalShoot;
  // These four are handed unchanged to FinishKindSection.
  int velocidad, disparo, param1, param2;  // param -1: not used
  // Extra parts written as "Bas<i>..." keys and pictures by AddExtraParts.
  std::vector<ExtraPart> parts;
  const char* help;
};

// Built once on first call, as a function-local static; the lambdas capture flesh and iron by
// value, so they keep their colours after the function returns.
const std::vector<BaseKind>& BaseKinds() {
  const Rgb flesh = Hsl(335, 0.45, 0.5), iron = Hsl(160, 0.2, 0.45);
  static const std::vector<BaseKind> kinds = {
      {1, 64, 32, 5, Hatch, 0, false, false, 8, 4, 6, 60, 32, 32, 8, false, 16, 30, 100, 10, {},
       "Hatch.|Opens and releases six hatchling fighters (B, D: they dive instead of climbing).|Param1: closed time in hundredths of a second.|Param2: time between releases in tenths of a second."},
      {2, 64, 40, 4, LiftPlatform, 25, true, false, -1, 0, 8, 64, 36, 6, 14, false, 16, 20, -1, -1, {},
       "Lift platform.|Indestructible; rises or sinks through the screen and fires darts.|Frames: gun left, up, right, up."},
      {3, 48, 40, 3, PopTurret, 0, false, false, 10, 8, 14, 40, 40, 24, 10, false, 0, 20, -1, -1, {},
       "Pop-up turret.|Opens at random and releases darts; can only be hit while open.|Frames: closed, open, wreck."},
      {4, 48, 40, 3, LaserTurret, 0, false, false, 10, 8, 14, 40, 40, 24, 8, false, 0, 20, -1, -1, {},
       "Laser turret.|Opens at random, releases darts and fires a rising laser (C, D: falling).|Frames: closed, open, wreck."},
      {5, 40, 96, 8, Piston, 40, true, false, -1, 4, 4, 36, 96, 20, 10, false, 8, 0, -1, -1, {},
       "Spike piston.|Indestructible; the spike rises and waits, then rises again.|Speed: waiting time."},
      {6, 48, 64, 6, Skeleton, 0, false, false, 12, 10, 14, 38, 44, 24, 36, false, 0, 20, 3, -1,
       {{2, 48, 64, 1, SkeletonAura}},
       "Rising skeleton.|Rises from its grave, opens its jaw to release darts and sinks back when destroyed.|Param1: seconds before it rises.|Frames: buried, rising 1-3, closed, open."},
      {7, 40, 40, 2, SentinelPod, 0, false, false, 8, 6, 6, 34, 34, 20, 20, false, 12, 0, -1, -1, {},
       "Sentinel pod.|Moves a little, then opens every few seconds to fire a ring of eight shots.|Frames: closed, open."},
      {8, 72, 64, 4, Brain, 60, true, false, 30, 8, 8, 64, 56, 36, 32, true, 8, 20, -1, -1,
       {{2, 16, 16, 2, [flesh](const Frame& f) { Segment(f, flesh); }},
        {3, 20, 20, 2, [flesh](const Frame& f) { WeakJoint(f, Darken(flesh, 0.1), kGlowGreen); }},
        {4, 24, 24, 2, [flesh](const Frame& f) { Pincer(f, flesh); }}},
       "Brain creature.|Reaches for ships with two arms (A: upper, B: lower, C: both, D: none) and shrinks as it is hurt.|Destroy the glowing joint to take an arm off."},
      {9, 40, 40, 4, SerpentBody, 60, true, true, 20, 2, 2, 38, 38, 20, 20, true, 8, 20, -1, -1,
       {{2, 20, 20, 1, [iron](const Frame& f) { ChainRing(f, iron); }}, {3, 28, 28, 2, SerpentHead}},
       "Hanging serpent.|A chain hanging from its place; the head follows the nearest ship and shoots."},
      {10, 48, 64, 4, Generator, 60, true, true, 20, 8, 4, 48, 60, 24, 32, true, 8, 20, -1, -1,
       {{2, 16, 16, 2, EnergyLink}},
       "Reaching generator.|Sweeps a chain of eight links up and down in front of it; the last link shoots."},
      {11, 32, 80, 8, Gate, 0, false, false, -1, 2, 0, 30, 80, 16, 40, true, 50, 0, -1, -1, {},
       "Countdown gate.|Indestructible barrier whose lamps go out one by one; open at frame 0.|Speed: 101 - speed = sixtieths of a second per lamp."},
      {12, 56, 48, 8, Radar, 40, true, true, 12, 6, 8, 50, 48, 28, 10, true, 0, 30, -1, -1, {},
       "Radar station.|Static; its dish turns.|Shoots when Nor. Shoot is set."},
      {13, 48, 96, 5, MineTower, 0, false, false, 25, 6, 56, 42, 96, 24, 66, false, 16, 20, -1, -1, {},
       "Mine tower.|Grows a storey every 3.2 s and launches four mines from its top.|Frames: each 15 px taller."},
      {14, 64, 56, 6, Hive, 50, true, false, 25, 6, 6, 58, 56, 32, 14, false, 24, 20, 5, 100,
       {{2, 40, 40, 4, PortalSwirl}},
       "Hive.|Opens its portal and releases six wasps, then rests.|Param1: the wasps' circling time.|Param2: resting time in hundredths of a second.|Frames: 5 living, 1 broken."},
      {15, 80, 64, 4, Fortress, 40, true, true, 40, 14, 8, 76, 58, 4, 30, true, 16, 30, -1, -1, {},
       "Moving fortress.|Rises or sinks through the screen and shoots."},
  };
  return kinds;
}

}  // namespace

// For each kind this adds one picture "Base_NNA" and one section "Base_NN" whose keys follow this
// fixed order.
void AddBaseKinds(Catalogue& cat) {
  for (const BaseKind& k : BaseKinds()) {
    const std::string nn = TwoDigits(k.kind);
    // The frames become the picture's across count with a single row; FramesV 1 below matches
    // this.
    cat.pictures.push_back(Picture{"Base_" + nn + "A", k.w, k.h, k.frames, 1, k.draw});
    Section s("Base_" + nn);
    s.Set("FramesH", k.frames).Set("FramesV", 1).Set("FreeFrames", k.freeFrames);
    s.Set("AnimSpeed", k.animSpeed).Set("Animado", k.animado).Set("NHits", k.nHits);
    s.Set("ColisionX1", k.x1).Set("ColisionY1", k.y1).Set("ColisionX2", k.x2).Set("ColisionY2", k.y2);
    s.Set("XDisparo", k.muzzleX).Set("YDisparo", k.muzzleY).Set("NormalShoot", k.normalShoot);
    // Extra parts are added before FinishKindSection so their keys come before the closing keys.
    AddExtraParts(s, cat, "Bas", nn, k.parts);
    // The section is moved into FinishKindSection, which adds it to the catalogue; s must not be
    // used after this call.
    FinishKindSection(std::move(s), cat, k.velocidad, k.disparo, k.param1, k.param2, k.help);
  }
}

}  // namespace enemies
