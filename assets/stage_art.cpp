/*
 * Draws the sample stage's tiles, animated sprites and backdrops onto Canvas objects, mixing
 * per-pixel noise shading with cairo vector drawing. WriteStagePictures lists each picture with
 * its size, horizontal frame count, drawer and look. WriteStageFolderPictures draws every frame on
 * its own canvas, pastes the frames side by side and converts the pixels according to the look. It
 * then writes a 24-bit BMP under Graficos and adds an entry to the shared sheet. Most drawers
 * finish by clearing pixel (0, height-1), and the writer rejects a non-opaque picture whose
 * converted pixel there is not kKeyColor.
 */
#include "assets/stage_art.h"

#include <cmath>
#include <filesystem>
#include <functional>

#include "assets/image_files.h"
#include "assets/mesh.h"
#include "assets/noise.h"
#include "assets/palette.h"
#include "assets/rng.h"

namespace art {

namespace {

using namespace palette;

uint32_t Argb(Rgb c) {
  // Each channel is clamped to [0, 1] and rounded to the nearest step, so 0.5 becomes 128. Alpha
  // is always opaque.
  auto b = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return 0xff000000u | (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}

// Rock colours: cool slate with a violet cast, lit from above.
const RockColors kOrbitaRock = {C(0x1d1a2c), C(0x3e3858), C(0x8e82b4), C(0x39c0b0), 0x0c0a14, 41};

}  // namespace

void DrawRock(Canvas& c, bool ceiling, const RockColors& colors) {
  const int w = c.Width(), h = c.Height();
  const Rgb kRockDark = colors.dark, kRock = colors.mid, kRockLight = colors.light, kMineral = colors.mineral;
  // Three noise fields from consecutive seeds drive the outline, the texture and the mineral
  // specks separately.
  const TileNoise edge(colors.seed, w, h), tex(colors.seed + 1, w, h), spots(colors.seed + 2, w, h);
  for (int x = 0; x < w; ++x) {
    // Each column gets its own surface depth, s = 6 + 16 × noise; pixels nearer the open side than
    // s are left untouched.
    const double s = 6 + 16 * edge.Fbm(x, 0, 2, 3);  // depth of the surface from the open side
    for (int yy = 0; yy < h; ++yy) {
      // Flipping y lets the same code draw a ceiling rock that hangs from the top edge.
      const int y = ceiling ? h - 1 - yy : yy;  // yy counts from the open side
      if (yy < s) continue;
      // depth is 0 at the surface and approaches 1 at the far edge.
      const double depth = (yy - s) / (h - s);
      const double n = tex.Fbm(x, y, 4, 4);
      // 1 - |2n - 1| peaks where the noise crosses 0.5, giving thin ridge lines.
      const double ridge = 1 - std::abs(2 * tex.Fbm(x + 17, y * 1.7, 3, 3) - 1);  // cracks where it peaks
      Rgb col = Mix(kRockLight, kRock, std::clamp(0.62 + depth * 0.5 + (0.5 - n) * 1.2, 0.0, 1.0));
      col = Mix(col, kRockDark, std::clamp(depth * 0.8, 0.0, 1.0) * 0.7);
      // Darkening starts above 0.9 and reaches a weight of 0.8 at a ridge of 1.
      if (ridge > 0.9) col = Mix(col, kRockDark, (ridge - 0.9) * 8);
      // A bright rim within 2.5 px of the surface: full rim colour at the surface, half of it at
      // 1.25 px.
      if (yy - s < 2.5) col = Mix(Lighten(kRockLight, 0.25), col, (yy - s) / 2.5);  // lit rim
      if (spots.Value(x, y, 16, 16) > 0.88) col = Mix(col, kMineral, 0.5);        // mineral specks
      c.Set(x, y, Argb(col));
    }
  }
  OutlineSilhouette(c, colors.outline);
  // Set after the outline so nothing can overwrite the corner.
  c.Set(0, h - 1, 0);  // the key pixel
}

// Fortress plate: steel with chamfered corners, a bevel, rivets and a seam.
void DrawMetalBlock(Canvas& c) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height(), k = 3;
  // An octagon with 3 px chamfers. The cut corner leaves pixel (0, h-1) unpainted, so no key pixel
  // is set here.
  cairo_move_to(cr, k, 0); cairo_line_to(cr, w - k, 0); cairo_line_to(cr, w, k); cairo_line_to(cr, w, h - k);
  cairo_line_to(cr, w - k, h); cairo_line_to(cr, k, h); cairo_line_to(cr, 0, h - k); cairo_line_to(cr, 0, k);
  cairo_close_path(cr);
  FillVertical(cr, 0, h, C(0x6f84a8), C(0x2a3350));
  // Clears the filled path so the bevel rectangle starts on its own.
  cairo_new_path(cr);
  // The half-pixel offsets centre the 1 px lines on pixel centres so they stay sharp.
  cairo_rectangle(cr, 4.5, 4.5, w - 9, h - 9);
  SetColor(cr, C(0x1a2036), 0.8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 4, 3.5); cairo_line_to(cr, w - 4, 3.5);
  SetColor(cr, C(0xb8c8e8), 0.8);
  cairo_stroke(cr);
  for (auto [x, y] : {std::pair{7.5, 7.5}, {w - 7.5, 7.5}, {7.5, h - 7.5}, {w - 7.5, h - 7.5}}) {
    cairo_arc(cr, x, y, 1.5, 0, 2 * M_PI);
    SetColor(cr, C(0xc8d4ea));
    cairo_fill(cr);
  }
  cairo_move_to(cr, w / 2, 6); cairo_line_to(cr, w / 2, h - 6);
  SetColor(cr, C(0x1a2036), 0.6);
  cairo_stroke(cr);
}

void DrawWall(Canvas& c, Rgb brick, Rgb crack) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height();
  for (int row = 0; row < 4; ++row) {
    // Rows are 8 px tall; odd rows shift left by half a brick for a running bond, and four rows
    // fill 32 px.
    const double y = row * 8, off = row % 2 ? -8 : 0;
    for (double x = off; x < w; x += 16) {
      RoundedRect(cr, x + 0.5, y + 0.5, 15, 7, 1.5);
      FillVertical(cr, y, y + 8, Lighten(brick, 0.25), Darken(brick, 0.35));
      SetColor(cr, C(0x1e100c));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  }
  // A fixed seed gives the same three cracks on every run; each descends 2 to 5 px per segment.
  Rng rng(5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 3; ++i) {
    double x = rng.Range(6, w - 6), y = rng.Range(4, h - 10);
    cairo_move_to(cr, x, y);
    for (int s = 0; s < 3; ++s) {
      x += rng.Range(-4, 4);
      y += rng.Range(2, 5);
      cairo_line_to(cr, x, y);
    }
    SetColor(cr, crack, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  c.Set(0, c.Height() - 1, 0);
}

void DrawCrystal(Canvas& c, int frame, Rgb base) {
  cairo_t* cr = c.Cr();
  // pulse is 1, 0.5, 0 and 0.5 for frames 0 to 3, so the crystal glows and fades over a four-frame
  // loop.
  const double pulse = 0.5 + 0.5 * std::cos(frame * M_PI / 2);
  Glow(cr, 16, 18, 15, base, 0.25 + 0.25 * pulse);
  // Each shard is base x, base y, tip x, tip y; all bases sit on the bottom row.
  const double shards[5][4] = {{16, 31, 16, 2}, {9, 31, 5, 10}, {23, 31, 27, 8}, {12, 31, 9, 18}, {21, 31, 24, 17}};
  for (const auto& s : shards) {
    const double bx = s[0], by = s[1], tx = s[2], ty = s[3];
    const double half = 3.6;
    cairo_move_to(cr, bx - half, by); cairo_line_to(cr, tx, ty); cairo_line_to(cr, bx + half, by);
    cairo_close_path(cr);
    // A horizontal gradient across the 7.2 px base, light on the left and dark on the right. It is
    // created per shard and destroyed after its fill.
    cairo_pattern_t* p = cairo_pattern_create_linear(bx - half, 0, bx + half, 0);
    const Rgb l = Mix(Lighten(base, 0.55), Rgb{1, 1, 1}, pulse * 0.4), d = Darken(base, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 0, l.r, l.g, l.b);
    cairo_pattern_add_color_stop_rgb(p, 1, d.r, d.g, d.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  OutlineSilhouette(c, 0x140824);
  c.Set(0, c.Height() - 1, 0);
}

namespace {

void DrawAntenna(Canvas& c, int frame) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height(), cx = w / 2;
  cairo_set_line_width(cr, 1.4);
  SetColor(cr, C(0x5a6a88));
  // Two legs rise from the bottom corners and meet near the centre at y = 14.
  cairo_move_to(cr, 7, h - 1); cairo_line_to(cr, cx - 1.5, 14);
  cairo_move_to(cr, w - 7, h - 1); cairo_line_to(cr, cx + 1.5, 14);
  for (int i = 0; i < 8; ++i) {
    const double y0 = h - 1 - i * 10, y1 = y0 - 10;
    // The brace ends follow the legs linearly: the legs climb h - 15 px while narrowing by cx -
    // 8.5. For a 32×96 frame, i = 0 gives x0 = 7 and x1 ≈ 7 + 7.5 × 10 / 81 ≈ 7.93.
    const double x0 = 7 + (cx - 8.5) * (i * 10) / (h - 15), x1 = 7 + (cx - 8.5) * ((i + 1) * 10) / (h - 15);
    cairo_move_to(cr, x0, y0); cairo_line_to(cr, w - x1, y1);
    cairo_move_to(cr, w - x0, y0); cairo_line_to(cr, x1, y1);
  }
  // A single stroke draws both legs and every brace, since all were added to one path.
  cairo_stroke(cr);
  cairo_move_to(cr, cx, 14); cairo_line_to(cr, cx, 4);
  SetColor(cr, C(0x8a9ab8));
  cairo_stroke(cr);
  // A dish.
  cairo_arc(cr, cx, 22, 7, 0.2, M_PI - 0.2);
  SetColor(cr, C(0xa8b8d8));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Only frame 0 lights the lamp and its glow; frame 1 shows it dark.
  const Rgb lamp = frame == 0 ? C(kRed) : C(0x501010);
  if (frame == 0) Glow(cr, cx, 4, 5, C(kRed), 0.9);
  cairo_arc(cr, cx, 4, 1.8, 0, 2 * M_PI);
  SetColor(cr, lamp);
  cairo_fill(cr);
  OutlineSilhouette(c, kOutline);
  c.Set(0, c.Height() - 1, 0);
}

}  // namespace

void DrawBeacon(Canvas& c, int frame, Rgb colour) {
  // The alpha runs 1, 0.675, 0.35 and 0.675 over frames 0 to 3.
  const double a = 0.35 + 0.65 * (0.5 + 0.5 * std::cos(frame * M_PI / 2));
  Glow(c.Cr(), c.Width() / 2.0, c.Height() / 2.0, c.Width() / 2.0 - 0.5, colour, a);
  // A white core about a sixth of the width (2.5 px on a 16 px frame) sits inside the coloured
  // glow.
  Glow(c.Cr(), c.Width() / 2.0, c.Height() / 2.0, c.Width() / 6.4, {1, 1, 1}, a);
}

void DrawAsteroid(Canvas& c, uint64_t seed, Rgb lit, Rgb shade) {
  const int w = c.Width(), h = c.Height();
  const TileNoise shape(seed, 64, 64), tex(seed + 1, w, h);
  const double cx = w / 2.0, cy = h / 2.0, rx = w / 2.0 - 3, ry = h / 2.0 - 3;
  Rng rng(seed);
  struct Crater { double x, y, r; };
  std::vector<Crater> craters;
  for (int i = 0; i < 6; ++i) craters.push_back({rng.Range(-0.5, 0.5), rng.Range(-0.5, 0.5), rng.Range(0.08, 0.2)});
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      const double ang = std::atan2(dy, dx);
      // Sampling the shape noise on a circle of radius 30 by angle keeps the outline continuous
      // all the way round. The edge lies at 0.82 plus up to 0.18 of the ellipse radius.
      const double radius = 0.82 + 0.18 * shape.Value(32 + 30 * std::cos(ang), 32 + 30 * std::sin(ang), 4, 4);
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d > radius) continue;
      // Sphere-ish normal for the light.
      const double nz = std::sqrt(std::max(0.0, 1 - (d / radius) * (d / radius)));
      // The light comes from the upper left (negative dx and dy raise it), plus a term for how
      // squarely the surface faces the viewer.
      double light = std::clamp(0.25 + 0.75 * (-0.55 * dx / radius - 0.6 * dy / radius + 0.6 * nz), 0.0, 1.0);
      for (const auto& cr : craters) {
        const double ex = dx - cr.x, ey = dy - cr.y, e = std::sqrt(ex * ex + ey * ey);
        // Craters are darkest at the centre (× 0.55). At the rim the factor is 1.15 on the
        // lower-right side (ex + ey ≥ 0) and 0.9 on the upper-left, which gives each crater a lit
        // and a shaded lip.
        if (e < cr.r) light *= 0.55 + 0.45 * (e / cr.r) + (ex + ey < 0 ? -0.1 : 0.15) * (e / cr.r);
      }
      // The surface texture scales the light between 0.8 and 1.2.
      light *= 0.8 + 0.4 * tex.Fbm(x, y, 4, 3);
      c.Set(x, y, Argb(Mix(shade, lit, std::clamp(light, 0.0, 1.0))));
    }
  }
  OutlineSilhouette(c, 0x0a0810);
  c.Set(0, h - 1, 0);
}

void DrawAlert(Canvas& c) {
  const double w = c.Width(), h = c.Height();
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const double dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
      // A vignette: black inside 0.55 of the half-size, rising to full strength at 1.15; the
      // corners go past that and are clamped.
      const double v = std::clamp((std::sqrt(dx * dx + dy * dy) - 0.55) / 0.6, 0.0, 1.0);
      c.Set(x, y, Argb({v * 0.15, v * 0.6, v * 0.6}));
    }
  }
  c.Set(0, c.Height() - 1, 0);
}

namespace {

// The sample stage's asteroids; `far` makes one dimmer and bluer for deep planes.
void DrawOrbitaAsteroid(Canvas& c, uint64_t seed, double far) {
  // far blends both the lit and the shaded colour toward blue, from 0 (near) to 1 (deep).
  DrawAsteroid(c, seed, Mix(C(0x9a8e9e), C(0x5a6a98), far), Mix(C(0x2a2232), C(0x141a30), far));
}

void DrawPipe(Canvas& c) {
  cairo_t* cr = c.Cr();
  const double w = c.Width();
  // The pipe body covers rows 5 to 19 of the 24 px height, and a faint highlight band follows at
  // rows 7 to 8.
  cairo_rectangle(cr, 0, 5, w, 14);
  FillVertical(cr, 5, 19, C(0xa8b4c8), C(0x2a3048));
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 7, w, 2);
  SetColor(cr, {1, 1, 1}, 0.35);
  cairo_fill(cr);
  // A flange at the right end.
  RoundedRect(cr, w - 9, 2, 7, 20, 1.5);
  FillVertical(cr, 2, 22, C(0xc8d0e0), C(0x3a4260));
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  c.Set(0, c.Height() - 1, 0);
}

void DrawPlanetLayer(Canvas& c) {
  cairo_t* cr = c.Cr();
  // Fixed coordinates for a 640×480 canvas; DrawPreview reuses them under a 0.25 scale.
  const double px = 440, py = 170, pr = 118;
  Glow(cr, px, py, pr + 26, C(0xff9a5a), 0.3);
  cairo_arc(cr, px, py, pr, 0, 2 * M_PI);
  cairo_pattern_t* p = cairo_pattern_create_radial(px - 50, py - 60, 10, px, py, pr);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 0.72, 0.48);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0.62, 0.32, 0.26);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.12, 0.05, 0.1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // The bands are clipped to the disc and the clip is dropped again by the restore.
  cairo_save(cr);
  cairo_arc(cr, px, py, pr, 0, 2 * M_PI);
  cairo_clip(cr);
  Rng rng(12);
  for (int i = 0; i < 12; ++i) {
    const double y = py - pr + 15 + i * 19 + rng.Range(-4, 4);
    cairo_move_to(cr, px - pr, y);
    cairo_curve_to(cr, px - 40, y - 8, px + 40, y + 10, px + pr, y - 4);
    SetColor(cr, i % 2 ? C(0xffd8a8) : C(0x5a2020), 0.12);
    cairo_set_line_width(cr, rng.Range(5, 12));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  // Ring: only its near half, in front of the disc.
  for (int r = 0; r < 3; ++r) {
    cairo_save(cr);
    cairo_translate(cr, px, py);
    cairo_rotate(cr, -0.32);
    // The transform only shapes the path. Restoring before the stroke keeps the line width from
    // being squashed by the 0.22 scale. The arc from 0 to π is the lower, near half of the
    // flattened ring.
    cairo_scale(cr, 1.0, 0.22);
    cairo_arc(cr, 0, 0, pr * (1.45 + r * 0.13), 0, M_PI);
    cairo_restore(cr);
    SetColor(cr, C(0xe8d0b0), 0.55 - r * 0.12);
    cairo_set_line_width(cr, 6 - r);
    cairo_stroke(cr);
  }
  // A small moon.
  Glow(cr, 150, 90, 24, C(0x9ab8ff), 0.25);
  cairo_arc(cr, 150, 90, 14, 0, 2 * M_PI);
  cairo_pattern_t* m = cairo_pattern_create_radial(144, 84, 2, 150, 90, 14);
  cairo_pattern_add_color_stop_rgb(m, 0, 0.8, 0.85, 0.95);
  cairo_pattern_add_color_stop_rgb(m, 1, 0.12, 0.14, 0.22);
  cairo_set_source(cr, m);
  cairo_fill(cr);
  cairo_pattern_destroy(m);
}

// Aurora curtains for additive drawing: light on black.
void DrawAurora(Canvas& c) {
  cairo_t* cr = c.Cr();
  const TileNoise n(61, c.Width(), c.Height());
  for (int band = 0; band < 3; ++band) {
    const Rgb col = band == 1 ? C(0x2a8aff) : C(0x20d890);
    // Columns are 2 px wide. Each holds a vertical gradient that is transparent at both ends and
    // peaks at alpha 0.5 one fifth of the way down.
    for (int x = 0; x < c.Width(); x += 2) {
      const double base = 80 + band * 60 + 50 * (n.Value(x, band * 40, 3, 3) - 0.5);
      const double len = 60 + 120 * n.Value(x, 100 + band * 40, 6, 6);
      cairo_pattern_t* p = cairo_pattern_create_linear(0, base, 0, base + len);
      cairo_pattern_add_color_stop_rgba(p, 0, col.r, col.g, col.b, 0);
      cairo_pattern_add_color_stop_rgba(p, 0.2, col.r, col.g, col.b, 0.5);
      cairo_pattern_add_color_stop_rgba(p, 1, col.r, col.g, col.b, 0);
      cairo_rectangle(cr, x, base, 2, len);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
    }
  }
  c.Set(0, c.Height() - 1, 0);
}

void DrawPreview(Canvas& c) {
  cairo_t* cr = c.Cr();
  cairo_rectangle(cr, 0, 0, c.Width(), c.Height());
  FillVertical(cr, 0, c.Height(), C(0x0c0a22), C(0x1a0e26));
  cairo_new_path(cr);
  Rng rng(4);
  // Forty star pixels go in first, so the planet and rocks are drawn over them.
  for (int i = 0; i < 40; ++i) c.Set(rng.Int(0, 119), rng.Int(0, 95), 0xffd8e0ff);
  cairo_save(cr);
  cairo_scale(cr, 0.25, 0.25);
  DrawPlanetLayer(c);
  cairo_restore(cr);
  Canvas floor(64, 64), ceiling(64, 64);
  DrawRock(floor, false, kOrbitaRock);
  DrawRock(ceiling, true, kOrbitaRock);
  // The 64 px rock tiles are drawn at half size every 32 px. The floor starts at y = 76 and runs
  // past the 96 px bottom; the ceiling is shifted up by 10.
  for (int x = 0; x < 120; x += 32) {
    cairo_save(cr);
    cairo_translate(cr, x, 76);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, floor.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, x, -10);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, ceiling.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  RenderMesh(cr, FighterMesh(C(kHull), C(kPlayers[0]), C(kCanopy)), 40, 0.9, 38, 48, 0.4);
  cairo_move_to(cr, 6, 49);
  cairo_line_to(cr, 20, 49);
  SetColor(cr, C(kFire));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, 62 + i * 14, 48);
    cairo_line_to(cr, 70 + i * 14, 48);
  }
  SetColor(cr, C(kEnergy));
  cairo_stroke(cr);
}

// Light on black for additive drawing: every pixel is its colour times its alpha.
std::vector<uint32_t> OverBlack(Canvas& c) {
  std::vector<uint32_t> out;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      // Premultiplies by alpha and drops it: a red of 255 at alpha 128 becomes 128.
      const uint32_t p = c.Get(x, y), a = p >> 24;
      auto ch = [&](int shift) { return (((p >> shift) & 255) * a / 255) << shift; };
      out.push_back(ch(16) | ch(8) | ch(0));
    }
  }
  return out;
}

platform::DxgEntry SheetEntry(const std::string& name, int width, int height, int frameWidth, bool transparent,
                              const std::vector<uint32_t>& rgb) {
  platform::DxgEntry e;
  e.name = name;
  e.width = width;
  e.height = height;
  e.frameWidth = frameWidth;
  // Frames are laid out side by side only, so a frame is as tall as the picture.
  e.frameHeight = height;
  e.transparent = transparent;
  // rgb carries no alpha. In transparent pictures the key colour is kept as is, and every other
  // pixel is made opaque.
  for (uint32_t v : rgb) e.pixels.push_back(transparent && v == kKeyColor ? v : 0xff000000u | v);
  return e;
}

}  // namespace

bool WriteStageFolderPictures(const std::string& stageDir, const std::vector<StagePicture>& pictures,
                              Canvas& preview, std::vector<platform::DxgEntry>& sheet, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(stageDir) / "Graficos";
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const auto& p : pictures) {
    // Integer division, so the width must be a whole number of frames: cristal.bmp gives 128 / 4 =
    // 32.
    const int fw = p.width / p.framesH;
    Canvas canvas(p.width, p.height);
    for (int f = 0; f < p.framesH; ++f) {
      // Each frame is drawn on its own canvas, so drawers work from their own origin and mark
      // their own bottom-left pixel.
      Canvas frame(fw, p.height);
      p.draw(frame, f);
      canvas.Paste(frame, f * fw, 0);
    }
    std::vector<uint32_t> rgb;
    if (p.look == StagePicture::Light) {
      rgb = OverBlack(canvas);
    } else if (p.look == StagePicture::Opaque) {
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) rgb.push_back(canvas.Get(x, y) & 0xffffff);
    } else {
      rgb = Flatten(canvas, kKeyColor, 0x0c0a14);
    }
    // The index (height - 1) × width is the bottom-left pixel of frame 0 only; for luz.bmp (64×16)
    // it is 15 × 64 = 960.
    if (p.look != StagePicture::Opaque && rgb[static_cast<size_t>(p.height - 1) * p.width] != kKeyColor) {
      if (error) *error = std::string(p.file) + ": pixel (0, frame height - 1) is not the background colour";
      return false;
    }
    // Stops at the first failure; files already written stay in place.
    if (!WriteBmp24((dir / p.file).string(), p.width, p.height, rgb, error)) return false;
    sheet.push_back(SheetEntry(p.file, p.width, p.height, fw, p.look != StagePicture::Opaque, rgb));
  }
  // The preview shown in the room's stage list.
  std::vector<uint32_t> rgb;
  for (int y = 0; y < preview.Height(); ++y)
    for (int x = 0; x < preview.Width(); ++x) rgb.push_back(preview.Get(x, y) & 0xffffff);
  if (!WriteBmp24((fs::path(stageDir) / "preview.bmp").string(), preview.Width(), preview.Height(), rgb, error))
    return false;
  // The preview's entry name carries the stage folder name, unlike the pictures in Graficos.
  sheet.push_back(SheetEntry(fs::path(stageDir).filename().string() + "/preview.bmp", preview.Width(),
                             preview.Height(), preview.Width(), false, rgb));
  return true;
}

bool WriteStagePictures(const std::string& distDir, std::vector<platform::DxgEntry>& sheet, std::string* error) {
  const Rgb violet = C(0xa050ff);
  // violet is captured by value into the crystal drawer.
  const std::vector<StagePicture> pictures = {
      {"roca_suelo.bmp", 64, 64, 1, [](Canvas& c, int) { DrawRock(c, false, kOrbitaRock); }},
      {"roca_techo.bmp", 64, 64, 1, [](Canvas& c, int) { DrawRock(c, true, kOrbitaRock); }},
      {"base_metal.bmp", 32, 32, 1, [](Canvas& c, int) { DrawMetalBlock(c); }},
      {"tuberia.bmp", 64, 24, 1, [](Canvas& c, int) { DrawPipe(c); }},
      {"muro.bmp", 32, 32, 1, [](Canvas& c, int) { DrawWall(c, C(0x7a4a3a), C(kFire)); }},
      {"cristal.bmp", 4 * 32, 32, 4, [violet](Canvas& c, int f) { DrawCrystal(c, f, violet); }},
      {"antena.bmp", 2 * 32, 96, 2, [](Canvas& c, int f) { DrawAntenna(c, f); }},
      {"luz.bmp", 4 * 16, 16, 4, [](Canvas& c, int f) { DrawBeacon(c, f, C(kYellow)); }, StagePicture::Light},
      // Drifting asteroids are backdrop (the ship flies through them): set back.
      {"asteroide_grande.bmp", 96, 80, 1, [](Canvas& c, int) {
         DrawOrbitaAsteroid(c, 71, 0.2);
         Recede(c);
       }},
      {"asteroide_peq.bmp", 48, 40, 1, [](Canvas& c, int) {
         DrawOrbitaAsteroid(c, 73, 0.6);
         Recede(c);
       }},
      {"fondo_planeta.bmp", 640, 480, 1, [](Canvas& c, int) { DrawPlanetLayer(c); }},
      {"fondo_aurora.bmp", 640, 480, 1, [](Canvas& c, int) { DrawAurora(c); }, StagePicture::Light},
      {"fondo_alerta.bmp", 640, 480, 1, [](Canvas& c, int) { DrawAlert(c); }},
  };
  // The preview is drawn before anything is written, and the writer only reads it.
  Canvas preview(120, 96);
  DrawPreview(preview);
  return WriteStageFolderPictures((std::filesystem::path(distDir) / "Mapas" / kSampleStage).string(), pictures,
                                  preview, sheet, error);
}

}  // namespace art
