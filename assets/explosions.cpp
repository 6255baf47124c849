// Explosions: fireballs made of puffs that swell and cool from white through yellow and red to
// smoke, with sparks and a shock ring; each picture is one run of the animation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/rng.h"

namespace art {

namespace {

using namespace palette;

// Settings for one explosion animation; spread and puffSize are fractions of half the picture
// width, and the defaults apply unless AddExplosions overrides them.
struct Blast {
  int puffs = 10;
  double spread = 0.45;     // of the half size: how far puffs sit from the centre
  double puffSize = 0.45;   // of the half size
  int sparks = 10;
  bool ring = false;
  Rgb tint{1, 1, 1};        // mixed into the hot colours (the ship's death burns blue-white)
  double tintAmount = 0;
  // Seeds the puff and spark generator, and as seed * 7 + 3 the billow generator; reseeding on
  // every frame means each frame of a strip rebuilds the same puff layout.
  uint64_t seed = 1;
};

// Temperature 1 = white hot, 0 = cold smoke.
Rgb FireColor(double temp, const Blast& b) {
  // Temperature bands: above 0.8 yellow toward near white, 0.55 to 0.8 orange to yellow, 0.3 to
  // 0.55 deep red to orange, below 0.3 smoke to red; e.g. temp 0.675 gives (0.675 - 0.55) / 0.25 =
  // 0.5, halfway from orange to yellow.
  const Rgb smoke{0.26, 0.24, 0.27}, red = C(kFireDeep), orange = C(kFire), yellow = C(kYellow);
  Rgb c;
  if (temp > 0.8) c = Mix(yellow, {1, 1, 0.95}, (temp - 0.8) / 0.2);
  else if (temp > 0.55) c = Mix(orange, yellow, (temp - 0.55) / 0.25);
  else if (temp > 0.3) c = Mix(red, orange, (temp - 0.3) / 0.25);
  else c = Mix(smoke, red, temp / 0.3);
  // The tint weight is 0 up to temp 1/7 and reaches full at temp 6/7, so smoke stays untinted and
  // only hot colours take the tint; at temp 0.5 it is tintAmount * 0.5.
  return Mix(c, b.tint, b.tintAmount * std::clamp(temp * 1.4 - 0.2, 0.0, 1.0));
}

// Draws one frame of a blast: flash, billowing puffs sorted coolest first, sparks, and an optional
// shock ring, all centred in the canvas.
void DrawBlast(Canvas& f, int frame, int frames, const Blast& b) {
  cairo_t* cr = f.Cr();
  const double half = f.Width() / 2.0, cx = half, cy = f.Height() / 2.0;
  // Samples each frame at its midpoint, so t never reaches 0 or 1; with 12 frames it runs from
  // 0.042 to 0.958.
  const double t = (frame + 0.5) / frames;
  Rng rng(b.seed);
  struct Puff { double x, y, r, temp, alpha; };
  std::vector<Puff> puffs;
  for (int i = 0; i < b.puffs; ++i) {
    // Every random value for a puff is drawn before the delay check skips it, so each puff uses
    // the same five draws on every frame and later puffs and the sparks stay where they were.
    const double a = rng.Uniform() * 2 * M_PI, d = std::sqrt(rng.Uniform()) * b.spread * half;
    // Puff 0 has no delay, so a blast with any puffs shows at least one from the first frame.
    const double delay = i == 0 ? 0 : rng.Uniform() * 0.35;
    const double size = (0.6 + 0.4 * rng.Uniform()) * b.puffSize * half;
    const double drift = 0.25 + 0.35 * rng.Uniform();
    if (t < delay) continue;
    // Local age of the puff from 0 to 1; e.g. delay 0.35 at t 0.5 gives u = 0.15 / 0.65 ≈ 0.23.
    const double u = (t - delay) / (1 - delay);
    // Ease-out growth: fast at first, flattening as u nears 1.
    const double grow = 1 - std::pow(1 - u, 2.2);
    const double dist = d * (0.4 + drift * grow * 1.6);
    // Puffs rise slightly with age; temp stays 1 until u = 0.12 and reaches 0 at u = 0.92, and
    // alpha fades linearly over the last 30% of the puff's life.
    puffs.push_back({cx + std::cos(a) * dist, cy + std::sin(a) * dist - u * half * 0.08,
                     size * (0.35 + 0.75 * grow), std::clamp(1.15 - u * 1.25, 0.0, 1.0),
                     u > 0.7 ? std::max(0.0, 1 - (u - 0.7) / 0.3) : 1.0});
  }
  // Ascending temperature puts smoke underneath and the hottest puffs on top.
  std::sort(puffs.begin(), puffs.end(), [](const Puff& l, const Puff& r) { return l.temp < r.temp; });
  // Early flash.
  if (t < 0.3) Glow(cr, cx, cy, half * (0.5 + t * 1.5), Mix(C(kYellow), Rgb{1, 1, 1}, 0.6), (0.3 - t) / 0.3);
  // Each puff is a billow: a main ball and three smaller ones round it, for a ragged edge.
  Rng billows(b.seed * 7 + 3);
  for (const auto& p : puffs) {
    // The inner colour is 0.25 hotter (capped at 1) and the rim 20% cooler, giving a bright core.
    const Rgb inner = FireColor(std::min(1.0, p.temp + 0.25), b), outer = FireColor(p.temp * 0.8, b);
    for (int k = 0; k < 4; ++k) {
      const double a = billows.Uniform() * 2 * M_PI;
      // k 0 is the main ball; the other three are 0.55 of its radius, offset 0.6 radius in random
      // directions.
      const double r = k == 0 ? p.r : p.r * 0.55;
      const double x = p.x + (k == 0 ? 0 : std::cos(a) * p.r * 0.6), y = p.y + (k == 0 ? 0 : std::sin(a) * p.r * 0.6);
      // The focal point sits up and left of the centre for a lit look, and the last stop is
      // transparent so the edge blends away.
      cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.2, y - r * 0.25, 0, x, y, r);
      cairo_pattern_add_color_stop_rgba(g, 0, inner.r, inner.g, inner.b, p.alpha);
      cairo_pattern_add_color_stop_rgba(g, 0.7, outer.r, outer.g, outer.b, p.alpha * 0.95);
      cairo_pattern_add_color_stop_rgba(g, 1, outer.r * 0.55, outer.g * 0.55, outer.b * 0.55, 0);
      cairo_set_source(cr, g);
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_pattern_destroy(g);
    }
  }
  // Sparks fly out and fade.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < b.sparks; ++i) {
    const double a = rng.Uniform() * 2 * M_PI, speed = 0.55 + 0.45 * rng.Uniform();
    // Sparks reach full distance at t = 0.625 while their streak shortens to nothing at t = 1.
    const double d0 = half * speed * std::min(1.0, t * 1.6), len = half * 0.16 * (1 - t);
    // The angle and speed are drawn before this skip, so the shared generator advances the same on
    // every frame.
    if (t > 0.85) continue;
    const Rgb c = FireColor(1 - t * 0.8, b);
    cairo_move_to(cr, cx + std::cos(a) * (d0 - len), cy + std::sin(a) * (d0 - len));
    cairo_line_to(cr, cx + std::cos(a) * d0, cy + std::sin(a) * d0);
    SetColor(cr, c, 1 - t);
    cairo_set_line_width(cr, std::max(0.8, half * 0.05));
    cairo_stroke(cr);
  }
  // Shock ring.
  if (b.ring && t < 0.7) {
    // The ring grows from 0.2 to 1 of the half size by t 0.7, less 1.5 so its stroke stays inside
    // the frame; at t 0.35 its radius is 0.6 * half - 1.5.
    const double r = half * (0.2 + 0.8 * t / 0.7) - 1.5;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // A tinted blast gets a tinted ring; otherwise the ring is a pale yellow.
    SetColor(cr, b.tintAmount > 0 ? Mix(Rgb{1, 1, 1}, b.tint, 0.5) : Mix(Rgb{1, 1, 1}, C(kYellow), 0.6), (0.7 - t) / 0.7 * 0.9);
    cairo_set_line_width(cr, 1.5 + 2.5 * (1 - t));
    cairo_stroke(cr);
  }
}

// Spark where a shot strikes: a small four-point star that shrinks.
void DrawSpark(Canvas& f, int frame, int frames) {
  cairo_t* cr = f.Cr();
  const double c = f.Width() / 2.0, t = (frame + 0.5) / frames;
  // The radius shrinks to 40% of its starting size by the end of the run; the -1 keeps the rays
  // off the edge.
  const double r = (f.Width() / 2.0 - 1) * (1 - t * 0.6);
  Glow(cr, c, c, r, C(kEnergy), 1 - t);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 4; ++i) {
    // The star turns 0.4 radians per frame.
    const double a = i * M_PI / 2 + frame * 0.4;
    cairo_move_to(cr, c, c);
    cairo_line_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
  }
  SetColor(cr, {1, 1, 1}, 1 - t * 0.7);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

}  // namespace

// Each Blast below overrides only some defaults; the frame count given to DrawBlast matches its
// Strip so t spans the whole run.
void AddExplosions(Pictures& out) {
  Blast death;
  death.puffs = 14; death.sparks = 16; death.ring = true; death.seed = 11;
  death.tint = Mix(C(kEnergy), Rgb{1, 1, 1}, 0.4); death.tintAmount = 0.55;
  out.push_back(Strip("ExplosionMuerte", 64, 64, 12, [&](Canvas& f, int i) { DrawBlast(f, i, 12, death); }));

  Blast small;
  small.puffs = 6; small.sparks = 6; small.seed = 21; small.puffSize = 0.55;
  out.push_back(Strip("Explosion1", 32, 32, 8, [&](Canvas& f, int i) { DrawBlast(f, i, 8, small); }));
  Blast medium;
  medium.puffs = 9; medium.sparks = 9; medium.seed = 31; medium.puffSize = 0.5;
  out.push_back(Strip("Explosion2", 48, 48, 10, [&](Canvas& f, int i) { DrawBlast(f, i, 10, medium); }));
  Blast large;
  large.puffs = 14; large.sparks = 12; large.ring = true; large.seed = 41;
  out.push_back(Strip("Explosion3", 64, 64, 12, [&](Canvas& f, int i) { DrawBlast(f, i, 12, large); }));
  Blast huge;
  huge.puffs = 26; huge.sparks = 22; huge.ring = true; huge.seed = 51; huge.spread = 0.6; huge.puffSize = 0.36;
  out.push_back(Strip("Explosion4", 128, 128, 16, [&](Canvas& f, int i) { DrawBlast(f, i, 16, huge); }, 8));
  out.push_back(Strip("ChoqueDisparo", 16, 16, 6, [](Canvas& f, int i) { DrawSpark(f, i, 6); }));
}

}  // namespace art
