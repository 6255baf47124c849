// Player shots (beam, ripples, the three laser kinds, up laser, diagonal laser, missiles) and
// the enemies' aimed bullet.
#include <cmath>
#include <string>

#include "assets/mesh.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/rng.h"

namespace art {

namespace {

using namespace palette;

// A glowing bolt from (x0, y0) to (x1, y1): a wide soft halo, the coloured body, a white core.
void Bolt(cairo_t* cr, double x0, double y0, double x1, double y1, double thick, Rgb c, double alpha = 1) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double widths[3] = {thick * 2.0, thick, thick * 0.45};
  const Rgb colors[3] = {c, Lighten(c, 0.35), {1, 1, 1}};
  const double alphas[3] = {0.35, 0.95, 1.0};
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColor(cr, colors[i], alphas[i] * alpha);
    cairo_set_line_width(cr, widths[i]);
    cairo_stroke(cr);
  }
}

// DisparoNormal: 8 direction groups of 2 frames: forward, backward, up, down, up-forward,
// up-backward, down-forward, down-backward.
void DrawBeam(Canvas& f, int index) {
  const int group = index / 2, k = index % 2;
  static const int dirs[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
  const double dx = dirs[group][0], dy = dirs[group][1];
  const double cx = f.Width() / 2.0, cy = f.Height() / 2.0;
  double half;
  if (dy == 0) half = 6.5 + k;          // along the frame's length
  else if (dx == 0) half = 2.2 + 0.4 * k;
  else half = 2.0 + 0.3 * k;
  const double n = std::sqrt(dx * dx + dy * dy);
  Bolt(f.Cr(), cx - dx / n * half, cy - dy / n * half, cx + dx / n * half, cy + dy / n * half, 2.6,
       k ? C(kEnergy) : Lighten(C(kEnergy), 0.2));
}

// Ripple rings: vertical ellipses that grow frame by frame and stay at the last size.
void DrawRipple(Canvas& f, int frame, int frames, bool super) {
  cairo_t* cr = f.Cr();
  const double cx = f.Width() / 2.0, cy = f.Height() / 2.0;
  const double t = (frame + 1.0) / frames;
  const double ry = (f.Height() / 2.0 - 4) * t, rx = std::max(1.5, (f.Width() / 2.0 - 4) * t);
  const Rgb c = super ? Mix(C(kEnergyDeep), Rgb{0.75, 0.35, 1.0}, 0.6) : C(kEnergyDeep);
  const int rings = super ? 2 : 1;
  for (int r = 0; r < rings; ++r) {
    const double s = r == 0 ? 1.0 : 0.62;
    for (int layer = 0; layer < 3; ++layer) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy);
      cairo_scale(cr, rx * s, ry * s);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      const double w = layer == 0 ? 6.0 : layer == 1 ? 3.0 : 1.2;
      SetColor(cr, layer == 2 ? Rgb{1, 1, 1} : layer == 1 ? Lighten(c, 0.45) : c,
               layer == 0 ? 0.4 : 1.0);
      cairo_set_line_width(cr, w);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
    }
  }
}

enum class Part { Head, Middle, Tail };

// Straight laser: a thin hot beam; the head is pointed, the tail fades out.
void DrawLaser(Canvas& f, int frame, Part part) {
  cairo_t* cr = f.Cr();
  const double w = f.Width(), cy = f.Height() / 2.0;
  const double heat = 1.0 - frame / 4.0;
  const Rgb c = Mix(C(kEnergy), Rgb{1, 1, 1}, heat * 0.5);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
  const double a0 = part == Part::Tail ? 0.0 : 1.0, a1 = 1.0;
  cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, a0);
  cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, a1);
  for (int layer = 0; layer < 3; ++layer) {
    const double h = layer == 0 ? 6.0 : layer == 1 ? 3.0 : 1.2;
    const double right = part == Part::Head ? w - 2 : w;
    cairo_new_path(cr);
    cairo_move_to(cr, 0, cy - h / 2);
    cairo_line_to(cr, right - (part == Part::Head ? 4 : 0), cy - h / 2);
    cairo_line_to(cr, right, cy);
    cairo_line_to(cr, right - (part == Part::Head ? 4 : 0), cy + h / 2);
    cairo_line_to(cr, 0, cy + h / 2);
    cairo_close_path(cr);
    cairo_push_group(cr);
    if (layer == 2) SetColor(cr, {1, 1, 1}); else SetColor(cr, layer == 1 ? Lighten(c, 0.3) : c, layer == 0 ? 0.4 : 1);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_mask(cr, p);
  }
  cairo_pattern_destroy(p);
}

// Meteo: a thick fiery beam with a molten core that waves (period = the segment's width, so
// segments join seamlessly).
void DrawMeteo(Canvas& f, int frame, Part part) {
  cairo_t* cr = f.Cr();
  const double w = f.Width(), h = f.Height(), cy = h / 2.0;
  const double heat = 1.0 - frame / 4.0;
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, part == Part::Tail ? 0.0 : 1.0);
  cairo_pattern_add_color_stop_rgba(fade, part == Part::Head ? 0.7 : 1.0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, part == Part::Head ? 0.0 : 1.0);
  cairo_push_group(cr);
  const Rgb outer = C(kFireDeep), mid = C(kFire), core = Mix(C(kYellow), Rgb{1, 1, 1}, heat * 0.6);
  for (int layer = 0; layer < 3; ++layer) {
    const double amp = layer == 0 ? 11.5 : layer == 1 ? 7.5 : 3.2;
    cairo_new_path(cr);
    const int steps = 20;
    for (int i = 0; i <= steps; ++i) {
      const double x = w * i / steps;
      const double y = cy - amp - 1.3 * std::sin(2 * M_PI * (x / w) + frame * 0.8 + layer);
      if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    for (int i = steps; i >= 0; --i) {
      const double x = w * i / steps;
      cairo_line_to(cr, x, cy + amp + 1.3 * std::sin(2 * M_PI * (x / w) + frame * 0.8 + layer + 1.7));
    }
    cairo_close_path(cr);
    SetColor(cr, layer == 0 ? outer : layer == 1 ? mid : core, layer == 0 ? 0.65 : 1.0);
    cairo_fill(cr);
  }
  cairo_pop_group_to_source(cr);
  cairo_mask(cr, fade);
  cairo_pattern_destroy(fade);
}

// Screw: two strands wound round a thin core; half a turn per segment, so the strands swap
// places at the joins and consecutive segments line up.
void DrawScrew(Canvas& f, int frame, Part part) {
  cairo_t* cr = f.Cr();
  const double w = f.Width(), h = f.Height(), cy = h / 2.0;
  const double amp = h / 2.0 - 6;
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, part == Part::Tail ? 0.0 : 1.0);
  cairo_pattern_add_color_stop_rgba(fade, part == Part::Head ? 0.6 : 1.0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, part == Part::Head ? 0.0 : 1.0);
  cairo_push_group(cr);
  const Rgb c = Mix(C(kGreen), C(kEnergy), 0.25);
  Bolt(cr, -2, cy, w + 2, cy, 3.0, c, 0.9);
  const double shift = frame * 0.25;  // the screw turns as it flies
  for (int strand = 0; strand < 2; ++strand) {
    for (int pass = 0; pass < 2; ++pass) {  // back half dim, front half bright
      cairo_new_path(cr);
      const int steps = 24;
      bool drawing = false;
      for (int i = 0; i <= steps; ++i) {
        const double x = w * i / steps;
        const double ph = M_PI * (x / w + shift) + strand * M_PI;
        const bool front = std::cos(ph) > 0;
        if (front != (pass == 1)) { drawing = false; continue; }
        const double y = cy + amp * std::sin(ph);
        if (!drawing) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
        drawing = true;
      }
      SetColor(cr, pass ? Lighten(c, 0.5) : Darken(c, 0.35), pass ? 1.0 : 0.7);
      cairo_set_line_width(cr, pass ? 3.2 : 2.2);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
    }
  }
  cairo_pop_group_to_source(cr);
  cairo_mask(cr, fade);
  cairo_pattern_destroy(fade);
}

// Muzzle flare at a laser's origin: a starburst that settles.
void DrawOrigin(Canvas& f, int frame, Rgb c) {
  cairo_t* cr = f.Cr();
  const double cx = f.Width() / 2.0, cy = f.Height() / 2.0, r = f.Width() / 2.0 - 1;
  const double k = 1.0 - frame * 0.18;
  Glow(cr, cx, cy, r * k, c, 0.9);
  Glow(cr, cx, cy, r * 0.45 * k, {1, 1, 1}, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 4; ++i) {
    const double a = i * M_PI / 4 + frame * 0.2;
    const double l = (i % 2 ? 0.55 : 0.95) * r * k;
    cairo_move_to(cr, cx - std::cos(a) * l, cy - std::sin(a) * l);
    cairo_line_to(cr, cx + std::cos(a) * l, cy + std::sin(a) * l);
    SetColor(cr, Lighten(c, 0.6), 0.9);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
  }
}

void DrawUpLaser(Canvas& f, int frame) {
  const double w = f.Width(), cy = f.Height() / 2.0;
  const Rgb c = Mix(C(kEnergy), C(kGreen), 0.35);
  Bolt(f.Cr(), 3, cy, w - 3, cy, 3.6 - frame * 0.3, Mix(c, Rgb{1, 1, 1}, 0.3 - frame * 0.08));
}

void DrawDiagonal(Canvas& f, int frame, bool rising) {
  const double w = f.Width(), h = f.Height();
  const Rgb c = Mix(C(kEnergy), C(kGreen), 0.35);
  // The stroke runs past the frame's corners so the segments of a chain join into one beam; only
  // the bottom-left corner pixel (the key colour) stays clear.
  const double key = 3.5, over = 2.0;
  if (rising) Bolt(f.Cr(), key, h - key, w + over, -over, 3.0 - frame * 0.25, c);
  else Bolt(f.Cr(), -over, -over, w + over, h + over, 3.0 - frame * 0.25, c);
}

// Missiles are drawn pointing down and forward at 63 degrees (the falling pose, sprite angle
// 0); the game turns them with the sprite angle. Each level has its own colour and outline so
// that it reads at a glance: the plain missile steel with a red warhead, the land missile green
// with crawler treads, the hawk blue with swept wings, the homing missile red with a blinking
// seeker and a long exhaust.
void DrawMissile(Canvas& f, int frame, int level) {
  cairo_t* cr = f.Cr();
  const double cx = f.Width() / 2.0, cy = f.Height() / 2.0;
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, 63.3 * M_PI / 180.0);
  cairo_translate(cr, 2.5, 0);   // the exhaust behind needs more room than the nose
  // Body along +x from x = -7 to the nose at x = +10.
  const Rgb body = level == 1 ? C(kHull) : level == 2 ? Mix(C(kHull), C(kGreen), 0.7)
                 : level == 3 ? Mix(C(kHull), C(kEnergyDeep), 0.7) : Mix(C(kHull), C(kRed), 0.75);
  // Exhaust: a flickering flame with a white-hot root; the homing missile's burns longer.
  const double fl = (level == 4 ? 7.0 : 5.0) + (frame % 2) * 2.0 + (frame == 2 ? 1.0 : 0.0);
  Glow(cr, -8 - fl / 2, 0, fl * 0.8, C(kFire), 0.55);
  cairo_move_to(cr, -7, -2.2);
  cairo_line_to(cr, -7 - fl, 0);
  cairo_line_to(cr, -7, 2.2);
  cairo_close_path(cr);
  SetColor(cr, frame % 2 ? C(kYellow) : C(kFire));
  cairo_fill(cr);
  cairo_move_to(cr, -7, -1);
  cairo_line_to(cr, -7 - fl * 0.45, 0);
  cairo_line_to(cr, -7, 1);
  cairo_close_path(cr);
  SetColor(cr, {1, 1, 0.85});
  cairo_fill(cr);
  // Fins, or the hawk's swept wings.
  const Rgb finColor = Darken(body, 0.3);
  if (level == 3) {
    cairo_move_to(cr, 2, -2.4); cairo_line_to(cr, -6.5, -8.5); cairo_line_to(cr, -4.5, -2.4);
    cairo_move_to(cr, 2, 2.4); cairo_line_to(cr, -6.5, 8.5); cairo_line_to(cr, -4.5, 2.4);
  } else {
    const double fin = level == 4 ? 4.5 : 3.5;
    cairo_move_to(cr, -3.5, -2.4); cairo_line_to(cr, -7.5, -2.4 - fin); cairo_line_to(cr, -7, -2.4);
    cairo_move_to(cr, -3.5, 2.4); cairo_line_to(cr, -7.5, 2.4 + fin); cairo_line_to(cr, -7, 2.4);
  }
  SetColor(cr, finColor);
  cairo_fill(cr);
  // The body: a rounded tube lit from above.
  RoundedRect(cr, -7.2, -2.6, 14, 5.2, 2.4);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, -2.6, 0, 2.6);
  const Rgb hi = Lighten(body, 0.55), lo = Darken(body, 0.45);
  cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p, 0.45, body.r, body.g, body.b);
  cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // The land missile's track along its belly, its wheels turning frame by frame.
  if (level == 2) {
    RoundedRect(cr, -6.5, 1.6, 12, 3.4, 1.7);
    SetColor(cr, {0.12, 0.14, 0.12});
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
      cairo_arc(cr, -4.8 + i * 2.9, 3.3, 1.0, 0, 2 * M_PI);
      SetColor(cr, (i + frame) % 2 ? C(kYellow) : Rgb{0.75, 0.78, 0.7});
      cairo_fill(cr);
    }
  }
  // The warhead: a cone to the nose.
  cairo_move_to(cr, 6.5, -2.6);
  cairo_curve_to(cr, 8.5, -2.4, 10, -1, 10.2, 0);
  cairo_curve_to(cr, 10, 1, 8.5, 2.4, 6.5, 2.6);
  cairo_close_path(cr);
  const Rgb head = level == 1 ? C(kRed) : level == 2 ? C(kYellow) : level == 3 ? C(kEnergy) : Rgb{1, 1, 1};
  SetColor(cr, head);
  cairo_fill(cr);
  // The homing missile's seeker blinks with a halo.
  if (level == 4) {
    if (frame % 2 == 0) Glow(cr, 8.2, 0, 4.5, C(kRed), 0.9);
    cairo_arc(cr, 8.2, 0, 1.5, 0, 2 * M_PI);
    SetColor(cr, frame % 2 ? C(kRed) : Rgb{1, 0.95, 0.6});
    cairo_fill(cr);
  }
  // A highlight along the top of the tube.
  cairo_move_to(cr, -5.5, -1.5);
  cairo_line_to(cr, 5.5, -1.5);
  SetColor(cr, {1, 1, 1}, 0.7);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_identity_matrix(cr);
  OutlineSilhouette(f, kOutline);
}

void DrawEnemyShot(Canvas& f, int frame) {
  cairo_t* cr = f.Cr();
  const double cx = f.Width() / 2.0, cy = f.Height() / 2.0;
  const double pulse = 0.5 + 0.5 * std::cos(frame * M_PI / 2);
  // A white halo, a black ring, the acid body and a red heart that pulses.
  cairo_arc(cr, cx, cy, 5.6, 0, 2 * M_PI);
  SetColor(cr, {1, 1, 1}, 0.75 + 0.25 * pulse);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 4.7, 0, 2 * M_PI);
  SetColor(cr, C(kOutline));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 3.6, 0, 2 * M_PI);
  SetColor(cr, C(kEnemyBullet));
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 1.3 + 0.6 * pulse, 0, 2 * M_PI);
  SetColor(cr, C(kEnemyBulletHeart));
  cairo_fill(cr);
}

void AddLaserKind(Pictures& out, const std::string& base, int w, int h, int originSize, Rgb originColor,
                  void (*draw)(Canvas&, int, Part)) {
  out.push_back(Strip(base + "Der", w, h, 4, [&](Canvas& f, int i) { draw(f, i, Part::Head); }));
  out.push_back(Strip(base, w, h, 4, [&](Canvas& f, int i) { draw(f, i, Part::Middle); }));
  out.push_back(Strip(base + "Izq", w, h, 4, [&](Canvas& f, int i) { draw(f, i, Part::Tail); }));
  out.push_back(Strip(base + "Origen", originSize, originSize, 4,
                      [&](Canvas& f, int i) { DrawOrigin(f, i, originColor); }));
}

}  // namespace

void AddShots(Pictures& out) {
  out.push_back(Strip("DisparoNormal", 18, 8, 16, DrawBeam));
  out.push_back(Strip("DisparoRipple", 24, 48, 8, [](Canvas& f, int i) { DrawRipple(f, i, 8, false); }));
  out.push_back(Strip("DisparoSuperRipple", 32, 64, 8, [](Canvas& f, int i) { DrawRipple(f, i, 8, true); }));
  AddLaserKind(out, "DisparoLaser", 24, 8, 24, C(kEnergy), DrawLaser);
  AddLaserKind(out, "DisparoMeteo", 20, 30, 32, C(kFire), DrawMeteo);
  AddLaserKind(out, "DisparoScreew", 16, 56, 48, Mix(C(kGreen), C(kEnergy), 0.25), DrawScrew);
  out.push_back(Strip("DisparoUpLaser", 32, 10, 4, DrawUpLaser));
  out.push_back(Strip("DisparoDiagonal1", 16, 16, 4, [](Canvas& f, int i) { DrawDiagonal(f, i, true); }));
  out.push_back(Strip("DisparoDiagonal2", 16, 16, 4, [](Canvas& f, int i) { DrawDiagonal(f, i, false); }));
  const char* missiles[4] = {"DisparoMissile", "DisparoLandMissile", "DisparoHawkMissile", "DisparoHommingMissile"};
  for (int level = 1; level <= 4; ++level) {
    out.push_back(Strip(missiles[level - 1], 28, 28, 4, [&](Canvas& f, int i) { DrawMissile(f, i, level); }));
  }
  out.push_back(Strip("DisparoEnemigo", 12, 12, 4, DrawEnemyShot));
}

}  // namespace art
