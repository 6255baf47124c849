// The player's craft and its companions: the eight fighters with their tilt frames, the
// exhaust flame, options, the capsule, both shields and the two pick-up flashes.
#include <cmath>
#include <string>

#include "assets/mesh.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/rng.h"

namespace art {

namespace {

using namespace palette;

constexpr int kShipW = 40, kShipH = 28;

// Frame 4 is level; frames above it bank one way (climbing), below it the other way.
double RollOfFrame(int frame) { return 40.0 - (frame - 4) * 11.0; }

void DrawShip(Canvas& f, int frame, uint32_t color) {
  const Mesh mesh = FighterMesh(C(kHull), C(color), C(kCanopy));
  RenderMesh(f.Cr(), mesh, RollOfFrame(frame), 0.98, 20.0, 14.0, 0.45);
  OutlineSilhouette(f, kOutline);
}

// Flame: a hot core at the right end (at the ship's nozzle) fading into a ragged tail.
void DrawFlame(Canvas& f, int frame) {
  cairo_t* cr = f.Cr();
  Rng rng(700 + frame);
  const double w = f.Width(), h = f.Height(), cy = h / 2.0;
  const double len = w * (0.82 + 0.18 * std::sin(frame * 1.9));
  for (int layer = 0; layer < 3; ++layer) {
    const double thick = (layer == 0 ? 0.5 : layer == 1 ? 0.34 : 0.17) * h;
    const Rgb c = layer == 0 ? C(kFireDeep) : layer == 1 ? C(kFire) : Rgb{1, 0.97, 0.85};
    const double l = len * (layer == 0 ? 1.0 : layer == 1 ? 0.8 : 0.5);
    cairo_new_path(cr);
    cairo_move_to(cr, w, cy - thick);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      cairo_line_to(cr, w - l * t, cy - thick * (1 - t * t) + rng.Signed() * 0.6);
    }
    for (int i = steps; i >= 0; --i) {
      const double t = static_cast<double>(i) / steps;
      cairo_line_to(cr, w - l * t, cy + thick * (1 - t * t) + rng.Signed() * 0.6);
    }
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(w, 0, w - l, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.6, c.r, c.g, c.b, 0.75);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
}

// A molten orb with a swirl that turns with the frame; `blink` whitens it (loose option).
void DrawOrb(Canvas& f, int frame, int frames, double blink) {
  cairo_t* cr = f.Cr();
  const double cx = f.Width() / 2.0, cy = f.Height() / 2.0;
  const double rx = f.Width() / 2.0 - 2.5, ry = f.Height() / 2.0 - 2;
  const double phase = 2 * M_PI * frame / frames;
  Glow(cr, cx, cy, rx + 2, C(kFire), 0.35 + 0.15 * std::sin(phase));
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - rx * 0.3, cy - ry * 0.35, 0.5, cx, cy, rx);
  const Rgb core = Mix(C(kYellow), {1, 1, 1}, blink);
  const Rgb mid = Mix(C(kFire), {1, 1, 1}, blink * 0.7);
  const Rgb rim = Mix(C(kFireDeep), C(kHighlight), blink * 0.5);
  cairo_pattern_add_color_stop_rgb(p, 0, core.r, core.g, core.b);
  cairo_pattern_add_color_stop_rgb(p, 0.55, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(p, 1, rim.r, rim.g, rim.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Two swirl arms of light turning around the core.
  cairo_set_line_width(cr, 1.3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int arm = 0; arm < 2; ++arm) {
    const double a0 = phase + arm * M_PI;
    cairo_new_path(cr);
    for (int i = 0; i <= 10; ++i) {
      const double t = i / 10.0, a = a0 + t * 2.2, r = 0.25 + 0.6 * t;
      const double x = cx + std::cos(a) * rx * r, y = cy + std::sin(a) * ry * r;
      if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    SetColor(cr, Lighten(core, 0.6), 0.75);
    cairo_stroke(cr);
  }
  OutlineSilhouette(f, kOutline);
}

// The capsule: a red pill with steel caps and a shine band that runs round it.
void DrawCapsule(Canvas& f, int frame, int frames) {
  cairo_t* cr = f.Cr();
  const double w = f.Width(), h = f.Height();
  const double x0 = 2, y0 = 2, bw = w - 4, bh = h - 4;
  RoundedRect(cr, x0, y0, bw, bh, bh / 2);
  FillVertical(cr, y0, y0 + bh, Lighten(C(kRed), 0.35), Darken(C(kRed), 0.45));
  cairo_new_path(cr);
  // Steel caps at both ends.
  for (int side = 0; side < 2; ++side) {
    cairo_save(cr);
    RoundedRect(cr, x0, y0, bw, bh, bh / 2);
    cairo_clip(cr);
    cairo_rectangle(cr, side == 0 ? x0 : x0 + bw - 5, y0, 5, bh);
    FillVertical(cr, y0, y0 + bh, Lighten(C(kHull), 0.3), Darken(C(kHull), 0.45));
    cairo_new_path(cr);
    cairo_restore(cr);
  }
  // The shine band travels across the body and wraps.
  const double t = static_cast<double>(frame) / frames;
  cairo_save(cr);
  RoundedRect(cr, x0 + 5, y0, bw - 10, bh, 1);
  cairo_clip(cr);
  const double bx = x0 + 2 + t * (bw + 4) - 4;
  cairo_rectangle(cr, bx, y0, 3, bh);
  SetColor(cr, {1, 0.85, 0.8}, 0.8);
  cairo_fill(cr);
  cairo_restore(cr);
  // Top gloss.
  RoundedRect(cr, x0 + 3, y0 + 1.5, bw - 6, 2.5, 1.2);
  SetColor(cr, {1, 1, 1}, 0.55);
  cairo_fill(cr);
  OutlineSilhouette(f, kOutline);
}

Rgb ShieldColor(double health) {  // 1 = fresh, 0 = about to break
  if (health > 0.5) return Mix(C(kEnergy), C(kEnergyDeep), (1 - health) * 0.6);
  if (health > 0.25) return Mix(C(kYellow), C(kEnergy), (health - 0.25) * 4);
  return Mix(C(kRed), C(kYellow), health * 4);
}

// Front shield: a column of energy cells in a crescent; the pulse runs down the column.
void DrawFrontShield(Canvas& f, int index) {
  cairo_t* cr = f.Cr();
  const int group = index / 6, k = index % 6;   // group 0 = strength 10, 9 = strength 1
  const double health = (10 - group) / 10.0;
  const Rgb c = ShieldColor(health);
  Rng rng(900 + group);
  const double w = f.Width(), h = f.Height();
  const int cells = 7;
  const double cellH = (h - 4) / cells;
  for (int i = 0; i < cells; ++i) {
    const bool broken = rng.Uniform() > 0.35 + 0.65 * health;
    if (broken) continue;
    const double yc = 2 + (i + 0.5) * cellH;
    const double bend = std::sin((yc / h) * M_PI);  // crescent: middle cells stand further out
    const double xc = 4 + bend * (w - 10);
    const double pulse = 0.5 + 0.5 * std::cos(2 * M_PI * (k / 6.0 - i / static_cast<double>(cells)));
    Glow(cr, xc + 1, yc, cellH * 0.9, c, 0.35 + 0.3 * pulse);
    // A hexagonal cell.
    cairo_new_path(cr);
    for (int v = 0; v < 6; ++v) {
      const double a = M_PI / 6 + v * M_PI / 3;
      const double x = xc + std::cos(a) * 3.4, y = yc + std::sin(a) * (cellH * 0.52);
      if (v == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    SetColor(cr, Mix(c, {1, 1, 1}, 0.25 + 0.5 * pulse), 0.95);
    cairo_fill_preserve(cr);
    SetColor(cr, Darken(c, 0.5), 1);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
}

// Force field: an energy bubble round the whole ship; the rim pulses and ripples.
void DrawForceField(Canvas& f, int index) {
  cairo_t* cr = f.Cr();
  const int group = index / 10, k = index % 10;  // group 0 = strength 5, 4 = strength 1
  const double health = (5 - group) / 5.0;
  const Rgb c = ShieldColor(health);
  const double w = f.Width(), h = f.Height(), cx = w / 2, cy = h / 2;
  const double phase = 2 * M_PI * k / 10.0;
  const double rx = w / 2 - 2 - 1.0 * std::sin(phase), ry = h / 2 - 2 - 0.6 * std::sin(phase);
  // Inner haze, brighter towards the rim.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.0);
  cairo_pattern_add_color_stop_rgba(p, 0.7, c.r, c.g, c.b, 0.12 + 0.1 * health);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0.55);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
  // Rim made of short arcs; a bright crest runs round it.
  const int arcs = 28;
  Rng rng(950 + group * 13 + k);
  for (int i = 0; i < arcs; ++i) {
    if (rng.Uniform() > 0.45 + 0.55 * health) continue;  // weaker fields flicker with gaps
    const double a0 = 2 * M_PI * i / arcs, a1 = a0 + 2 * M_PI / arcs * 0.8;
    const double crest = 0.5 + 0.5 * std::cos(a0 - phase * 2);
    cairo_new_path(cr);
    for (int s = 0; s <= 4; ++s) {
      const double a = a0 + (a1 - a0) * s / 4;
      const double x = cx + std::cos(a) * rx, y = cy + std::sin(a) * ry;
      if (s == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    SetColor(cr, Mix(c, {1, 1, 1}, 0.2 + 0.6 * crest), 0.6 + 0.4 * crest);
    cairo_set_line_width(cr, 1.2 + 1.2 * crest * health);
    cairo_stroke(cr);
  }
}

// Power-up flash: an expanding ring with sparkles that fades.
void DrawPickupFlash(Canvas& f, int frame, int frames) {
  cairo_t* cr = f.Cr();
  const double t = (frame + 0.5) / frames;
  const double cx = f.Width() / 2.0, cy = f.Height() / 2.0;
  const double fade = 1 - t;
  const double rx = 6 + t * (f.Width() / 2.0 - 8), ry = rx * f.Height() / f.Width();
  Glow(cr, cx, cy, 10 + 12 * t, C(kYellow), 0.6 * fade);
  for (int ring = 0; ring < 2; ++ring) {
    const double s = ring == 0 ? 1.0 : 0.7;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx * s, ry * s);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, ring == 0 ? Rgb{1, 1, 0.85} : C(kGold), fade);
    cairo_set_line_width(cr, ring == 0 ? 2.0 * fade + 0.6 : 1.2);
    cairo_stroke(cr);
  }
  Rng rng(1234);
  for (int i = 0; i < 10; ++i) {
    const double a = rng.Uniform() * 2 * M_PI, d = rng.Range(0.5, 1.1);
    const double x = cx + std::cos(a) * rx * d, y = cy + std::sin(a) * ry * d;
    const double s = 2.5 * fade + 0.5;
    SetColor(cr, {1, 1, 0.9}, fade);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, x - s, y); cairo_line_to(cr, x + s, y);
    cairo_move_to(cr, x, y - s); cairo_line_to(cr, x, y + s);
    cairo_stroke(cr);
  }
}

// Speed-up flash: streaks trailing left from the ship's tail.
void DrawSpeedFlash(Canvas& f, int frame, int frames) {
  cairo_t* cr = f.Cr();
  const double t = (frame + 0.5) / frames;
  Rng rng(4321);
  const double w = f.Width(), h = f.Height();
  for (int i = 0; i < 7; ++i) {
    const double y = 3 + rng.Uniform() * (h - 6);
    const double len = (0.4 + 0.6 * rng.Uniform()) * w * (0.5 + 0.5 * t);
    const double x1 = w - 1 - rng.Uniform() * 6 - t * 10;
    cairo_pattern_t* p = cairo_pattern_create_linear(x1, 0, x1 - len, 0);
    const Rgb c = i % 2 ? C(kEnergy) : Rgb{1, 1, 1};
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.9 * (1 - t));
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x1 - len, y, len, i % 3 == 0 ? 2 : 1);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
}

}  // namespace

void AddShips(Pictures& out) {
  for (int n = 0; n < 8; ++n) {
    out.push_back(Strip("Nave" + std::to_string(n + 1), kShipW, kShipH, 9,
                        [&](Canvas& f, int i) { DrawShip(f, i, kPlayers[n]); }));
  }
  out.push_back(Strip("Llama", 32, 7, 4, DrawFlame));
  out.push_back(Strip("Option", 20, 16, 6, [](Canvas& f, int i) { DrawOrb(f, i, 6, 0.0); }));
  out.push_back(Strip("OptionSuelto", 20, 16, 6,
                      [](Canvas& f, int i) { DrawOrb(f, i, 6, i % 3 == 0 ? 0.85 : 0.15); }));
  out.push_back(Strip("Capsula", 22, 14, 8, [](Canvas& f, int i) { DrawCapsule(f, i, 8); }));
  // Shield1: ten strength groups of six frames (start frame 60 - 6 x strength).
  out.push_back(Strip("Shield1", 16, 46, 60, DrawFrontShield, 6));
  // Shield2: five strength groups of ten frames (start frame 50 - 10 x strength).
  out.push_back(Strip("Shield2", 110, 44, 50, DrawForceField, 10));
  out.push_back(Strip("CogerArma", 64, 48, 8, [](Canvas& f, int i) { DrawPickupFlash(f, i, 8); }));
  out.push_back(Strip("CogerSpeed", 48, 24, 6, [](Canvas& f, int i) { DrawSpeedFlash(f, i, 6); }));
}

}  // namespace art
