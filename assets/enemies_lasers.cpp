// The three boss lasers: Laser1 a wide plasma beam, Laser2 a thin bolt, Laser3 a widening wave,
// all in the enemies' hot colours (none in the cyan and white of the player's shots).
// Beams run left; their rounded heads are at the left end, and the frames ripple along them.
#include <cmath>

#include "assets/enemies_art.h"

namespace enemies {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A horizontal beam across the frame, `thick` high, rounded at the left, rippling by frame.
void Beam(const Frame& f, double thick, Rgb outer, Rgb inner) {
  cairo_t* cr = f.cr;
  const double m = f.h / 2, head = thick / 2;
  auto band = [&](double t, Rgb c, double alpha) {
    cairo_new_path(cr);
    cairo_move_to(cr, f.w, m - t / 2);
    for (double x = f.w; x >= head; x -= 2) {
      const double r = 0.12 * t * std::sin(2 * kPi * (x / 24.0 + f.Phase()));
      cairo_line_to(cr, x, m - t / 2 + r);
    }
    cairo_arc_negative(cr, head + 1, m, t / 2, -kPi / 2, kPi / 2);
    for (double x = head; x <= f.w; x += 2) {
      const double r = 0.12 * t * std::sin(2 * kPi * (x / 24.0 + f.Phase()) + 1.3);
      cairo_line_to(cr, x, m + t / 2 + r);
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, m - t / 2, 0, m + t / 2);
    cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, alpha * 0.5);
    cairo_pattern_add_color_stop_rgba(g, 0.5, c.r, c.g, c.b, alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, alpha * 0.5);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  };
  band(thick, outer, 0.75);
  band(thick * 0.6, Mix(outer, inner, 0.5), 0.9);
  band(thick * 0.28, Lighten(inner, 0.7), 1.0);
  for (int i = 0; i < 5; ++i) {  // sparks along the beam
    const double x = std::fmod(i * 37.0 + f.Phase() * 40, f.w - thick) + thick;
    HotGlow(cr, x, m + ((i % 2) ? 1 : -1) * thick * 0.18, thick * 0.14, Lighten(inner, 0.5), 0.9);
  }
  HotGlow(cr, head + 2, m, thick * 0.42, Lighten(inner, 0.6), 1.0);
}

void Wave(const Frame& f) {  // Laser3: a band of light, brightest in the middle
  cairo_t* cr = f.cr;
  const double m = f.h / 2;
  for (int pass = 0; pass < 2; ++pass) {
    cairo_new_path(cr);
    for (double x = 3; x <= f.w - 3; x += 1) {
      const double y = m + 2.2 * std::sin(2 * kPi * (x / 16.0 + f.Phase()));
      if (x == 3) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    SetColor(cr, pass ? Lighten(kGlowGreen, 0.7) : kGlowGreen, pass ? 1.0 : 0.7);
    cairo_set_line_width(cr, pass ? 1.6 : 5);
    cairo_stroke(cr);
  }
  HotGlow(cr, f.w / 2, m, 4, kWhite, 0.8);
}

}  // namespace

void AddLasers(Catalogue& cat) {
  cat.pictures.push_back(Picture{"Laser1", 162, 59, 4, 1, [](const Frame& f) { Beam(f, 36, kGlowAmber, kGlowRed); }});
  // The bolt burns red and acid yellow like the enemies' bullets, never the cyan of the player's.
  cat.pictures.push_back(Picture{"Laser2", 75, 12, 4, 1, [](const Frame& f) {
    Beam(f, 7, kGlowRed, art::palette::C(art::palette::kEnemyBullet));
  }});
  cat.pictures.push_back(Picture{"Laser3", 64, 12, 4, 1, Wave});
}

}  // namespace enemies
