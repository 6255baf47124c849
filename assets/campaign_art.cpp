/*
 * Draws every picture of a campaign stage in one of five sceneries with cairo and tile noise.
 * LookOf picks a scenery's colours and DecorOf its decoration and rock frame sizes, and
 * SceneryPictures turns both into a list of named pictures whose lambdas call the drawing routines
 * here. DrawBackdrop draws the backdrop once, and that one canvas serves both the picture list and
 * DrawSceneryPreview. The tile and decoration routines here end by clearing pixel (0, height - 1),
 * because ToEntry in canvas.cpp throws for a keyed picture whose pixel there is not background.
 * Every noise field and random generator here takes a fixed seed, and the seeds differ per scenery
 * where the picture does.
 */
#include "assets/campaign_art.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "assets/mesh.h"
#include "assets/noise.h"
#include "assets/palette.h"
#include "assets/rng.h"

namespace art {

namespace {

using namespace palette;

uint32_t Argb(Rgb c, double alpha = 1.0) {
  auto b = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return (b(alpha) << 24) | (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}

// The colours of one scenery.
struct Look {
  // Colours and noise seed used by the ground, fill, block and rock routines. The fill adds 7 to
  // the seed and roca.bmp adds 20.
  RockColors rock;
  bool plated;            // floor and ceiling are armour plates instead of rock
  Rgb brick, crack;       // muro.bmp
  Rgb growth;             // regenera.bmp
  Rgb beacon;             // luz.bmp
  Rgb rockLit, rockShade; // roca.bmp
  Rgb glow;               // the colour of the light layer
};

// Fixed table per scenery. plated is true only for Station and Fleet, and DrawGround, DrawFill and
// DrawBlock branch on it.
Look LookOf(Scenery s) {
  switch (s) {
    case Scenery::Surface:
      return {{C(0x3a1a12), C(0x8a4a2a), C(0xe8a868), C(0xffd070), 0x140806, 311}, false, C(0xb07040), C(0xffb040),
              C(0xffa030), C(0x7fffd0), C(0xd09060), C(0x3a1a14), C(0xff9a50)};
    case Scenery::Cave:
      return {{C(0x160a10), C(0x4a2030), C(0xa05868), C(0xff6020), 0x080306, 421}, false, C(0x6a5a48), C(0xff5010),
              C(0x50ff80), C(0xff7020), C(0x8a5a5a), C(0x1a0a0e), C(0xff6a20)};
    case Scenery::Station:
      return {{C(0x1a2230), C(0x4a5a70), C(0xb8c8e0), C(0x5ff3ff), 0x080c14, 531}, true, C(0x50607a), C(0x5ff3ff),
              C(0x40d0ff), C(0xff3030), C(0x8a94a8), C(0x1a1e28), C(0x4ab8ff)};
    case Scenery::Fleet:
      return {{C(0x1a201a), C(0x56665a), C(0xa8b8a0), C(0xffc940), 0x080a08, 641}, true, C(0x6a5a4a), C(kFire),
              C(0xff8030), C(0x60ff60), C(0x9a9a90), C(0x202420), C(0x60ffb0)};
    case Scenery::Core:
      return {{C(0x0a0a20), C(0x2a1a5a), C(0x8060ff), C(0x00ffd0), 0x04040c, 751}, false, C(0x4a2060), C(0xff40ff),
              C(0xb070ff), C(0x40ffff), C(0x9a70e0), C(0x160c30), C(0x9070ff)};
  }
  // An enum value outside the five cases falls back to the Surface look.
  return LookOf(Scenery::Surface);
}

// Armour plate floor (top surface) or ceiling: a lit edge strip, seams, rivets and, for `hazard`,
// a band of warning stripes behind the edge. Seamless across the width.
void DrawPlating(Canvas& c, bool ceiling, const RockColors& k, bool hazard) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height();
  cairo_save(cr);
  // For a ceiling the y axis is flipped about the tile's middle, so the same strokes put the lit
  // edge at the bottom and the plate body above it.
  if (ceiling) {
    cairo_translate(cr, 0, h);
    cairo_scale(cr, 1, -1);
  }
  // The plate starts 3 rows in, leaving rows 0..2 transparent (rows h-3..h-1 on a ceiling).
  cairo_rectangle(cr, 0, 3, w, h - 3);
  FillVertical(cr, 3, h, k.mid, k.dark);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 3, w, 3);
  SetColor(cr, ceiling ? Mix(k.light, k.mid, 0.5) : k.light);
  cairo_fill(cr);
  if (hazard) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, 9, w, 9);
    cairo_clip(cr);
    // Stripes repeat every 16 pixels and start at x = -16 so the slanted stripe entering from the
    // left edge is also drawn. On a 64-wide tile, a multiple of 16, the band meets itself across
    // the seam. Each stripe leans 9 pixels over the 9-row band clipped to rows 9..17.
    for (double x = -16; x < w; x += 16) {
      cairo_move_to(cr, x, 18);
      cairo_line_to(cr, x + 9, 9);
      cairo_line_to(cr, x + 17, 9);
      cairo_line_to(cr, x + 8, 18);
      cairo_close_path(cr);
    }
    SetColor(cr, k.mineral, 0.85);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // Panel seams and rivets.
  cairo_set_line_width(cr, 1);
  for (double x : {0.5, w / 2 + 0.5}) {
    // With hazard stripes the seams start at row 20, below the stripe band. Without them they
    // start at row 8, under the edge strip.
    cairo_move_to(cr, x, hazard ? 20 : 8);
    cairo_line_to(cr, x, h);
  }
  cairo_move_to(cr, 0, 40.5);
  cairo_line_to(cr, w, 40.5);
  SetColor(cr, k.dark, 0.9);
  cairo_stroke(cr);
  // A lighter line one pixel right of each dark seam makes it read as a groove.
  cairo_move_to(cr, 1.5, hazard ? 20 : 8);
  cairo_line_to(cr, 1.5, h);
  cairo_move_to(cr, w / 2 + 1.5, hazard ? 20 : 8);
  cairo_line_to(cr, w / 2 + 1.5, h);
  SetColor(cr, Mix(k.mid, k.light, 0.4), 0.5);
  cairo_stroke(cr);
  for (double x : {6.0, w / 2 - 5, w / 2 + 6, w - 5.0}) {
    for (double y : {26.0, 52.0}) {
      cairo_arc(cr, x, y, 1.4, 0, 2 * M_PI);
      SetColor(cr, Mix(k.light, k.mid, 0.3));
      cairo_fill(cr);
    }
  }
  // A vent.
  for (int i = 0; i < 4; ++i) {
    cairo_rectangle(cr, w / 2 + 10, 30 + i * 4, 18, 1.6);
  }
  SetColor(cr, k.dark);
  cairo_fill(cr);
  cairo_restore(cr);
  // The ceiling's corner pixel (0, 0) gets the dark colour. Pixel (0, h - 1) is then cleared for
  // both kinds, since the keyed export requires it to be background.
  c.Set(0, ceiling ? 0 : static_cast<int>(h) - 1, Argb(k.dark));
  c.Set(0, static_cast<int>(h) - 1, 0);
}

// The ground behind a surface: texture only, filling the whole tile.
void DrawFill(Canvas& c, const Look& look) {
  const int w = c.Width(), h = c.Height();
  const TileNoise tex(look.rock.seed + 7, w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double n = tex.Fbm(x, y, 4, 3);
      // Plated fill squeezes the noise into 0.35 + 0.2n and adds a 32-pixel grid: a dark groove on
      // rows and columns 0 (-0.25) and a lit line on 1 (+0.12). For example, n = 0.5 gives 0.45
      // (0.2 on a groove), so the mix factor after the 0.8 scale is 0.36 (0.16).
      if (look.plated) n = 0.35 + 0.2 * n + ((x % 32 == 0 || y % 32 == 0) ? -0.25 : 0) + ((x % 32 == 1 || y % 32 == 1) ? 0.12 : 0);
      c.Set(x, y, Argb(Mix(look.rock.dark, look.rock.mid, std::clamp(n * 0.8, 0.0, 1.0))));
    }
  }
  c.Set(0, h - 1, 0);
}

// A solid block: bevelled, with an inset of the scenery's light colour.
void DrawBlock(Canvas& c, const Look& look) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height();
  // Plated sceneries get tighter corners, radius 2 instead of 5.
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, look.plated ? 2 : 5);
  FillVertical(cr, 0, h, Mix(look.rock.mid, look.rock.light, 0.45), look.rock.dark);
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Inner frame inset 6 pixels from each side, 19 x 19 on a 32-pixel block.
  RoundedRect(cr, 6.5, 6.5, w - 13, h - 13, 2);
  SetColor(cr, look.rock.dark, 0.8);
  cairo_stroke(cr);
  cairo_move_to(cr, 3, 2.5);
  cairo_line_to(cr, w - 3, 2.5);
  SetColor(cr, Lighten(look.rock.light, 0.3), 0.8);
  cairo_stroke(cr);
  Glow(cr, w / 2, h / 2, 5, look.rock.mineral, 0.8);
  c.Set(0, c.Height() - 1, 0);
}

// --------------------------------------------------------------- large decorations

void DrawDome(Canvas& c) {
  // Sizes follow the canvas. On Surface's 128 x 96 the footing spans rows 74..95 with seven
  // windows at x = 16, 30 ... 100. The dome, radius 48 and centred on row 74, reaches row 26,
  // where the mast begins and rises to row 6.
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height(), cx = w / 2;
  // Footing with lit windows.
  cairo_rectangle(cr, 8, h - 22, w - 16, 21);
  FillVertical(cr, h - 22, h, C(0x8a7a70), C(0x3a2a28));
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  for (double x = 16; x < w - 20; x += 14) {
    cairo_rectangle(cr, x, h - 15, 7, 5);
    SetColor(cr, C(kYellow));
    cairo_fill(cr);
  }
  // Glass dome.
  cairo_arc(cr, cx, h - 22, w / 2 - 16, M_PI, 2 * M_PI);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - 18, h - 60, 4, cx, h - 22, w / 2 - 16);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.85, 0.98, 1.0);
  cairo_pattern_add_color_stop_rgb(p, 0.4, 0.3, 0.7, 0.8);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.08, 0.22, 0.32);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetColor(cr, C(kOutline));
  cairo_stroke(cr);
  // Ribs and a mast.
  for (double a : {-0.5, 0.0, 0.5}) {
    cairo_save(cr);
    cairo_translate(cr, cx, h - 22);
    cairo_scale(cr, std::cos(a * 1.2), 1);
    cairo_arc(cr, 0, 0, w / 2 - 16, M_PI, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, C(0xd8e8f0), 0.35);
    cairo_stroke(cr);
  }
  cairo_move_to(cr, cx, h - 22 - (w / 2 - 16));
  cairo_line_to(cr, cx, 6);
  SetColor(cr, C(0x9aa0a8));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  Glow(cr, cx, 6, 5, C(kRed), 0.9);
  c.Set(0, c.Height() - 1, 0);
}

void DrawMushroom(Canvas& c) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height(), cx = w / 2;
  // A twisted stalk.
  cairo_move_to(cr, cx - 7, h);
  // The stalk's two edges curve from the bottom up to row h - 74, where the cap sits.
  cairo_curve_to(cr, cx - 14, h - 40, cx + 4, h - 60, cx - 4, h - 74);
  cairo_line_to(cr, cx + 6, h - 74);
  cairo_curve_to(cr, cx + 12, h - 60, cx - 2, h - 40, cx + 8, h);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(cx - 10, 0, cx + 10, 0);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.35, 0.4);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.15, 0.06, 0.1);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // Glowing cap with spots.
  Glow(cr, cx, h - 78, 34, C(0x50ff80), 0.35);
  cairo_save(cr);
  cairo_translate(cr, cx, h - 76);
  // The 0.55 y scale flattens a half circle of radius w/2 - 4 into the cap. On the Cave's 64-wide
  // canvas it spans 28 pixels each side of centre and about 15 rows above row h - 76.
  cairo_scale(cr, 1, 0.55);
  cairo_arc(cr, 0, 0, w / 2 - 4, M_PI, 2 * M_PI);
  cairo_restore(cr);
  cairo_close_path(cr);
  FillVertical(cr, h - 100, h - 76, C(0xb0ffb8), C(0x1a8a48));
  SetColor(cr, C(kOutline));
  cairo_stroke(cr);
  // Seed 9 fixes where the six spots fall.
  Rng rng(9);
  for (int i = 0; i < 6; ++i) {
    cairo_arc(cr, cx + rng.Range(-20, 20), h - 84 + rng.Range(-4, 5), rng.Range(1.5, 3), 0, 2 * M_PI);
    SetColor(cr, C(0xf0fff0), 0.9);
    cairo_fill(cr);
  }
  c.Set(0, c.Height() - 1, 0);
}

void DrawGirder(Canvas& c) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height();
  cairo_set_line_width(cr, 4);
  // Two uprights sit 8 pixels in from each side. Bays are 24 rows tall, each X-braced with a
  // crossbar at its top. The loop stops once fewer than 20 rows remain, so the Station's 224-row
  // girder gets nine bays (y = 0..192) ending at row 216.
  for (double x : {8.0, w - 8}) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, h);
  }
  SetColor(cr, C(0x6a7890));
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2);
  for (double y = 0; y < h - 20; y += 24) {
    cairo_move_to(cr, 8, y);
    cairo_line_to(cr, w - 8, y + 24);
    cairo_move_to(cr, w - 8, y);
    cairo_line_to(cr, 8, y + 24);
    cairo_move_to(cr, 8, y);
    cairo_line_to(cr, w - 8, y);
  }
  SetColor(cr, C(0x48546a));
  cairo_stroke(cr);
  // Thin highlight lines just left of each upright.
  for (double x : {7.0, w - 9}) {
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x, h);
  }
  cairo_set_line_width(cr, 1);
  SetColor(cr, C(0xb8c8e0), 0.7);
  cairo_stroke(cr);
  // A lamp box halfway up.
  RoundedRect(cr, w / 2 - 10, h / 2 - 8, 20, 16, 2);
  FillVertical(cr, h / 2 - 8, h / 2 + 8, C(0x8a94a8), C(0x2a3040));
  SetColor(cr, C(kOutline));
  cairo_stroke(cr);
  Glow(cr, w / 2, h / 2, 6, C(0x4ab8ff), 0.9);
  // The outline runs after every shape so it follows the whole girder.
  OutlineSilhouette(c, kOutline);
  c.Set(0, c.Height() - 1, 0);
}

void DrawTower(Canvas& c) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height();
  // Stepped superstructure of a warship.
  const double steps[3][4] = {{6, h - 30, w - 12, 29}, {16, h - 62, w - 30, 32}, {24, h - 86, w - 46, 24}};
  for (const auto& s : steps) {
    cairo_rectangle(cr, s[0], s[1], s[2], s[3]);
    FillVertical(cr, s[1], s[1] + s[3], C(0x8a9a88), C(0x303a30));
    SetColor(cr, C(kOutline));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Window lights every 9 pixels along each deck, 6 rows below its top.
    for (double x = s[0] + 5; x < s[0] + s[2] - 6; x += 9) {
      cairo_rectangle(cr, x, s[1] + 6, 5, 3);
      SetColor(cr, C(0x9affb0), 0.9);
      cairo_fill(cr);
    }
  }
  // Gun barrel pointing left, and a radar mast.
  cairo_rectangle(cr, 0, h - 54, 20, 5);
  FillVertical(cr, h - 54, h - 49, C(0xb8c0b0), C(0x404840));
  cairo_move_to(cr, w / 2 + 4, h - 86);
  cairo_line_to(cr, w / 2 + 4, 4);
  SetColor(cr, C(0xa0a898));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_move_to(cr, w / 2 - 8, 16);
  cairo_line_to(cr, w / 2 + 16, 16);
  cairo_stroke(cr);
  Glow(cr, w / 2 + 4, 4, 4, C(0x60ff60), 0.9);
  OutlineSilhouette(c, kOutline);
  c.Set(0, c.Height() - 1, 0);
}

void DrawPillar(Canvas& c) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height(), cx = w / 2;
  cairo_rectangle(cr, cx - 9, 0, 18, h);
  cairo_pattern_t* p = cairo_pattern_create_linear(cx - 9, 0, cx + 9, 0);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.25, 0.15, 0.45);
  cairo_pattern_add_color_stop_rgb(p, 0.4, 0.55, 0.45, 0.95);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.08, 0.04, 0.18);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // The energy running up its middle and the rings that hold it.
  cairo_rectangle(cr, cx - 2, 0, 4, h);
  SetColor(cr, C(0x40ffff), 0.8);
  cairo_fill(cr);
  // Rings every 30 rows from row 10. On Core's 192-row canvas that is seven rings, the last at row
  // 190 running past the bottom edge.
  for (double y = 10; y < h; y += 30) {
    Glow(cr, cx, y + 5, 12, C(0x40ffff), 0.5);
    RoundedRect(cr, cx - 14, y, 28, 10, 3);
    FillVertical(cr, y, y + 10, C(0xc0a0ff), C(0x30205a));
    SetColor(cr, C(kOutline));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  c.Set(0, c.Height() - 1, 0);
}

// --------------------------------------------------------------- backdrops (640 x 480, opaque)

// Horizontal distance on a 640-wide tile that wraps round.
double WrapDx(double x, double cx) {
  // Example: x = 10, cx = 630 gives min(620, 20) = 20. A feature centred near one edge therefore
  // also shows at the other, and the 640-wide backdrop repeats sideways without a seam.
  const double d = std::abs(x - cx);
  return std::min(d, 640 - d);
}

void DrawSurfaceSky(Canvas& c) {
  const int w = c.Width(), h = c.Height();
  const TileNoise ridge(811, w, h), haze(812, w, h);
  Rng rng(813);
  for (int y = 0; y < h; ++y) {
    // The sky goes through two gradients split at t = 0.6 (row 228) and keeps the last colour
    // below row 380.
    const double t = std::clamp(y / 380.0, 0.0, 1.0);
    const Rgb sky = t < 0.6 ? Mix(C(0x120a30), C(0x6a2050), t / 0.6) : Mix(C(0x6a2050), C(0xff9a50), (t - 0.6) / 0.4);
    for (int x = 0; x < w; ++x) {
      Rgb col = sky;
      // Sun disc of radius 54 at (420, 290). Outside it, the halo weight 0.5 - (d - 54) / 220
      // fades to zero at distance 164.
      const double sun = std::hypot(WrapDx(x, 420), y - 290);
      if (sun < 54) col = Mix(C(0xfff0c0), C(0xffb060), sun / 54);
      else col = Mix(col, C(0xffc080), std::clamp(0.5 - (sun - 54) / 220, 0.0, 0.5));
      // The three ridge heights come from one noise field read at rows 0, 200 and 400, so the
      // silhouettes differ. Each later test overwrites the colour, so the nearest ridge covers
      // those behind it.
      const double far = 320 - 100 * ridge.Fbm(x, 0, 3, 3);
      const double mid = 380 - 80 * ridge.Fbm(x, 200, 5, 3);
      const double near = 430 - 50 * ridge.Fbm(x, 400, 8, 3);
      if (y > far) col = Mix(C(0x8a3a5a), C(0x5a2040), std::clamp((y - far) / 120, 0.0, 1.0));
      if (y > mid) col = Mix(C(0x4a1a30), C(0x2a0c1a), std::clamp((y - mid) / 90, 0.0, 1.0));
      if (y > near) col = Mix(C(0x24100e), C(0x100606), std::clamp((y - near) / 100, 0.0, 1.0));
      // The lit rim is the one or two integer rows just below the mid ridge line.
      if (y > mid && y < mid + 2) col = Mix(col, C(0xff9a70), 0.5);   // lit rims
      if (y < 300) col = Mix(col, C(0x8a4a8a), 0.15 * haze.Fbm(x, y, 4, 3));
      c.Set(x, y, Argb(col));
    }
  }
  // 160 stars in rows 0..200, tinted toward the sky colour by y / 240 and written over the
  // finished pixels.
  for (int i = 0; i < 160; ++i) {
    const int x = rng.Int(0, w - 1), y = rng.Int(0, 200);
    c.Set(x, y, Argb(Mix(C(0xffffff), C(0x6a2050), y / 240.0)));
  }
}

void DrawCaveWall(Canvas& c) {
  const int w = c.Width(), h = c.Height();
  const TileNoise tex(821, w, h), flow(822, w, h);
  // Three lava falls at x = 110, 350 and 540. Each is shifted per row by a sine plus noise before
  // its distance is measured.
  const double falls[3] = {110, 350, 540};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double n = tex.Fbm(x, y * 0.35, 6, 4), ridge = 1 - std::abs(2 * tex.Fbm(x + 50, y * 0.2, 5, 3) - 1);
      Rgb col = Mix(C(0x0c0408), C(0x3a1620), std::clamp(n * 0.9 + ridge * 0.3 - 0.2, 0.0, 1.0));
      double heat = 0;
      for (double fx : falls) {
        const double wob = 6 * std::sin(y * 0.04 + fx) + 4 * (flow.Value(fx, y, 4, 16) - 0.5);
        const double d = WrapDx(x, fx + wob);
        // The narrow core exp(-d²/160) is about 0.54 at d = 10 and ramps in from row 90 to full at
        // row 150. A wider halo, 0.3 exp(-d²/1600), starts at row 90.
        if (y > 90) heat = std::max(heat, std::exp(-d * d / 160) * std::clamp((y - 90) / 60.0, 0.0, 1.0));
        heat = std::max(heat, 0.3 * std::exp(-d * d / 1600) * (y > 90 ? 1 : 0));
      }
      // A lava glow rises from row 380 to full strength at the bottom, scaled by 0.6 + 0.4 times
      // noise.
      heat = std::max(heat, std::clamp((y - 380) / 100.0, 0.0, 1.0) * (0.6 + 0.4 * flow.Fbm(x, y, 8, 2)));
      // The falls glow dull and deep: far behind the play plane, never as bright as a shot.
      col = Mix(col, Mix(C(0x6a1a10), C(0xa8502a), heat), std::clamp(0.7 * heat, 0.0, 1.0));
      // The top rows darken by up to 60%: row 0 by 0.6, and nothing from row 120 down.
      col = Darken(col, std::clamp((120 - y) / 200.0, 0.0, 0.6));
      c.Set(x, y, Argb(col));
    }
  }
}

void DrawStationWall(Canvas& c) {
  cairo_t* cr = c.Cr();
  const int w = c.Width(), h = c.Height();
  cairo_rectangle(cr, 0, 0, w, h);
  SetColor(cr, C(0x121826));
  cairo_fill(cr);
  // Wall panels.
  for (int y = 0; y < h; y += 64) {
    for (int x = 0; x < w; x += 80) {
      RoundedRect(cr, x + 2, y + 2, 76, 60, 3);
      FillVertical(cr, y, y + 64, C(0x2a3448), C(0x161c2a));
      SetColor(cr, C(0x0a0e18));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
      cairo_move_to(cr, x + 5, y + 4.5);
      cairo_line_to(cr, x + 75, y + 4.5);
      SetColor(cr, C(0x4a5a78), 0.7);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  }
  // The window band onto space with a blue planet's limb.
  cairo_rectangle(cr, 0, 140, w, 150);
  SetColor(cr, C(0x02040a));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 140, w, 150);
  cairo_clip(cr);
  // The planet circle, centred at (320, 840) with radius 620, tops out at row 220, so only its
  // limb shows in the band's lower 70 rows.
  cairo_arc(cr, 320, 840, 620, 0, 2 * M_PI);
  cairo_pattern_t* p = cairo_pattern_create_radial(320, 240, 100, 320, 840, 620);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.5, 0.8, 1.0);
  cairo_pattern_add_color_stop_rgb(p, 0.9, 0.1, 0.3, 0.7);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.02, 0.06, 0.2);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  Rng rng(831);
  // Stars are drawn after the planet in rows 144..240, still inside the clip.
  for (int i = 0; i < 90; ++i) {
    const double x = rng.Range(0, w), y = rng.Range(144, 240);
    cairo_rectangle(cr, x, y, 1, 1);
    SetColor(cr, {1, 1, 1}, rng.Range(0.3, 1));
    cairo_fill(cr);
  }
  cairo_restore(cr);
  // Window struts and frame.
  for (int x = 0; x < w; x += 160) {
    cairo_rectangle(cr, x - 6, 136, 12, 158);
    FillVertical(cr, 136, 294, C(0x5a6a88), C(0x1a2232));
  }
  cairo_rectangle(cr, 0, 132, w, 8);
  cairo_rectangle(cr, 0, 290, w, 8);
  FillVertical(cr, 132, 298, C(0x6a7a98), C(0x2a3242));
  // Light strips.
  for (double y : {90.0, 330.0}) {
    cairo_rectangle(cr, 0, y, w, 4);
    SetColor(cr, C(0x8fe2ff));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, y - 6, w, 16);
    FillVertical(cr, y - 6, y + 10, C(0x4ab8ff), C(0x4ab8ff), 0.15);
  }
  // Pipes low on the wall.
  for (int i = 0; i < 3; ++i) {
    const double y = 360 + i * 22;
    cairo_rectangle(cr, 0, y, w, 14);
    FillVertical(cr, y, y + 14, C(0x6a7488), C(0x1a1e2a));
  }
}

void DrawFleetSpace(Canvas& c) {
  const int w = c.Width(), h = c.Height();
  const TileNoise neb(841, w, h), fine(842, w, h);
  Rng rng(843);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double n = neb.Fbm(x, y, 3, 5), m = fine.Fbm(x, y, 6, 3);
      Rgb col = Mix(C(0x02060c), C(0x061828), y / 480.0);
      // Nebula appears where the noise passes 0.45 (mixed up to 70%). Bright green appears where
      // it passes 0.62, up to 40% and scaled by the fine noise.
      col = Mix(col, C(0x1a8a70), std::clamp((n - 0.45) * 1.6, 0.0, 0.7));
      col = Mix(col, C(0x8aff60), std::clamp((n - 0.62) * 2.0, 0.0, 0.4) * m);
      c.Set(x, y, Argb(col));
    }
  }
  for (int i = 0; i < 220; ++i) c.Set(rng.Int(0, w - 1), rng.Int(0, h - 1), Argb(Mix(C(0xffffff), C(0x60a0a0), rng.Uniform())));
  // Distant capital ships, bows to the left, engines glowing at the stern.
  cairo_t* cr = c.Cr();
  struct Ship { double x, y, len; };
  for (const Ship& s : {Ship{60, 110, 260}, Ship{380, 240, 200}, Ship{120, 350, 150}}) {
    // Hull half-thickness t = len / 12, about 21.7 for the 260-pixel ship. The bridge rises to 2t
    // between 0.62 and 0.8 of the length, and the bow is at s.x.
    const double t = s.len / 12;
    cairo_move_to(cr, s.x, s.y);
    cairo_line_to(cr, s.x + s.len * 0.2, s.y - t);
    cairo_line_to(cr, s.x + s.len * 0.55, s.y - t);
    cairo_line_to(cr, s.x + s.len * 0.62, s.y - 2 * t);
    cairo_line_to(cr, s.x + s.len * 0.8, s.y - 2 * t);
    cairo_line_to(cr, s.x + s.len * 0.85, s.y - t);
    cairo_line_to(cr, s.x + s.len, s.y - t);
    cairo_line_to(cr, s.x + s.len, s.y + t);
    cairo_line_to(cr, s.x + s.len * 0.2, s.y + t * 1.2);
    cairo_close_path(cr);
    FillVertical(cr, s.y - 2 * t, s.y + t, C(0x3a4a48), C(0x0c1214));
    SetColor(cr, C(0x02060c));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (double x = s.x + s.len * 0.25; x < s.x + s.len * 0.95; x += 7) {
      cairo_rectangle(cr, x, s.y - 1, 2, 1.5);
      SetColor(cr, C(0xffe8a0), 0.8);
      cairo_fill(cr);
    }
    // Engine glow just past the stern, with radius 1.6t.
    Glow(cr, s.x + s.len + 2, s.y, t * 1.6, C(0x60ffb0), 0.8);
  }
}

void DrawCoreChamber(Canvas& c) {
  const int w = c.Width(), h = c.Height();
  const TileNoise tex(851, w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Distance from (320, 220), with y weighted by 1.1 so the rings are slightly squashed
      // vertically.
      const double r = std::hypot(WrapDx(x, 320), (y - 220) * 1.1);
      // Rings peak where cos(r / 9) = 1, every 2π·9 ≈ 56.5 pixels. The 8th power sharpens them and
      // exp(-r / 420) fades them outward.
      const double ring = std::pow(0.5 + 0.5 * std::cos(r / 9.0), 8) * std::exp(-r / 420);
      const double n = tex.Fbm(x, y, 5, 4);
      Rgb col = Mix(C(0x06020e), C(0x2a0a3a), std::clamp(n * 0.9 - 0.1, 0.0, 1.0));
      // Circuit traces on a 32-pixel grid, lit where the noise peaks.
      const bool trace = (x % 32 == 0 && n > 0.55) || (y % 32 == 0 && n < 0.35);
      if (trace) col = Mix(col, C(0x40ffff), 0.35);
      col = Mix(col, C(0x7a50ff), std::clamp(ring * 0.9, 0.0, 0.45));
      // The pale core is full at the centre, half at r = 30 and gone beyond r = 60.
      col = Mix(col, C(0xd8e0ff), std::clamp(1 - r / 60, 0.0, 1.0));
      c.Set(x, y, Argb(col));
    }
  }
}

// --------------------------------------------------------------- light layers (640 x 480, additive)

void DrawLightLayer(Canvas& c, Scenery s, Rgb glow) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height();
  // The seed is 861 plus the scenery's index, so each scenery draws its own pattern.
  Rng rng(861 + static_cast<int>(s));
  switch (s) {
    case Scenery::Surface:   // drifting dust bands
      for (int i = 0; i < 14; ++i) {
        // Each of the 14 bands has alpha 0 at its edges, peaking at 0.08..0.22 in the middle.
        const double y = rng.Range(40, h - 40), th = rng.Range(6, 22);
        cairo_rectangle(cr, 0, y - th, w, 2 * th);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y - th, 0, y + th);
        cairo_pattern_add_color_stop_rgba(p, 0, glow.r, glow.g, glow.b, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, glow.r, glow.g, glow.b, rng.Range(0.08, 0.22));
        cairo_pattern_add_color_stop_rgba(p, 1, glow.r, glow.g, glow.b, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
      }
      break;
    case Scenery::Cave:      // embers rising from the lava
    case Scenery::Fleet:     // distant flak bursts
      // The Cave gets 140 embers of radius 1.5..4 and Fleet gets 24 bursts of radius 6..20. Each
      // is a soft glow of radius 2r plus a lightened core of 0.6r.
      for (int i = 0; i < (s == Scenery::Cave ? 140 : 24); ++i) {
        const double x = rng.Range(8, w - 8), y = rng.Range(8, h - 8);
        const double r = s == Scenery::Cave ? rng.Range(1.5, 4) : rng.Range(6, 20);
        Glow(cr, x, y, r * 2, glow, 0.35);
        Glow(cr, x, y, r * 0.6, Lighten(glow, 0.6), 0.9);
      }
      break;
    case Scenery::Station:   // light shafts from the ceiling lamps
      // Shafts at x = 40, 200, 360 and 520, 50 wide at the top and 110 at the bottom, leaning
      // right and fading from alpha 0.35 to 0.
      for (double x0 = 40; x0 < w; x0 += 160) {
        cairo_move_to(cr, x0, 0);
        cairo_line_to(cr, x0 + 50, 0);
        cairo_line_to(cr, x0 + 150, h);
        cairo_line_to(cr, x0 + 40, h);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(p, 0, glow.r, glow.g, glow.b, 0.35);
        cairo_pattern_add_color_stop_rgba(p, 1, glow.r, glow.g, glow.b, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
      }
      break;
    case Scenery::Core:      // waves of energy
      cairo_set_line_width(cr, 3);
      for (int band = 0; band < 5; ++band) {
        // Wavelengths w / (1 + band % 3) are 640, 320, 213.3, 640 and 320. Each divides 640, so
        // every wave ends where it started and meets itself across the seam. Rows run from 60 to
        // 420 with amplitudes 20 to 44.
        const double y0 = 60 + band * 90, amp = 20 + band * 6, len = w / (1 + band % 3);
        for (double x = 0; x <= w; x += 4) {
          const double y = y0 + amp * std::sin(2 * M_PI * x / len);
          if (x == 0) cairo_move_to(cr, x, y);
          else cairo_line_to(cr, x, y);
        }
        // Odd bands are cyan; even bands take the scenery's glow.
        SetColor(cr, band % 2 ? C(0x40ffff) : glow, 0.25);
        cairo_stroke(cr);
      }
      break;
  }
  c.Set(0, c.Height() - 1, 0);
}

using Backdrop = void (*)(Canvas&);

Backdrop BackdropOf(Scenery s) {
  switch (s) {
    case Scenery::Surface: return DrawSurfaceSky;
    case Scenery::Cave: return DrawCaveWall;
    case Scenery::Station: return DrawStationWall;
    case Scenery::Fleet: return DrawFleetSpace;
    case Scenery::Core: return DrawCoreChamber;
  }
  // Out-of-range values fall back to the Surface sky.
  return DrawSurfaceSky;
}

void DrawDeco(Canvas& c, Scenery s) {
  // With no fallback, an out-of-range value leaves the canvas untouched.
  switch (s) {
    case Scenery::Surface: DrawDome(c); break;
    case Scenery::Cave: DrawMushroom(c); break;
    case Scenery::Station: DrawGirder(c); break;
    case Scenery::Fleet: DrawTower(c); break;
    case Scenery::Core: DrawPillar(c); break;
  }
}

void DrawGround(Canvas& c, Scenery s, bool ceiling) {
  const Look look = LookOf(s);
  // Fleet is the only scenery with hazard stripes. Station plates go without them, and the other
  // sceneries use DrawRock.
  if (look.plated) DrawPlating(c, ceiling, look.rock, s == Scenery::Fleet);
  else DrawRock(c, ceiling, look.rock);
}

}  // namespace

// Fields in order: deco width and height, rock width and height, rock placement. Station has no
// rocks, and an out-of-range value gets 64-square frames and no rocks.
SceneryDecor DecorOf(Scenery s) {
  switch (s) {
    case Scenery::Surface: return {128, 96, 96, 72, SceneryDecor::Grounded};
    case Scenery::Cave: return {64, 112, 80, 64, SceneryDecor::Grounded};
    case Scenery::Station: return {64, 224, 64, 48, SceneryDecor::None};
    case Scenery::Fleet: return {96, 112, 96, 64, SceneryDecor::Floating};
    case Scenery::Core: return {48, 192, 64, 64, SceneryDecor::Floating};
  }
  return {64, 64, 64, 64, SceneryDecor::None};
}

std::shared_ptr<Canvas> DrawBackdrop(Scenery s) {
  // Always 640 x 480, the width WrapDx and the backdrop routines assume.
  auto backdrop = std::make_shared<Canvas>(640, 480);
  BackdropOf(s)(*backdrop);
  return backdrop;
}

// Each entry gives file name, width, height, frame count, a lambda taking the canvas and frame
// index, and an optional kind. Animated entries give the width as frames times frame width (4 x
// 32). The lambdas copy s and look, and the backdrop lambda holds its own shared_ptr, so that
// canvas lives as long as the list.
std::vector<StagePicture> SceneryPictures(Scenery s, std::shared_ptr<Canvas> backdrop) {
  const Look look = LookOf(s);
  const SceneryDecor decor = DecorOf(s);
  return {
      {"suelo.bmp", 64, 64, 1, [s](Canvas& c, int) { DrawGround(c, s, false); }},
      {"techo.bmp", 64, 64, 1, [s](Canvas& c, int) { DrawGround(c, s, true); }},
      {"relleno.bmp", 64, 64, 1, [look](Canvas& c, int) { DrawFill(c, look); }},
      {"bloque.bmp", 32, 32, 1, [look](Canvas& c, int) { DrawBlock(c, look); }},
      {"muro.bmp", 32, 32, 1, [look](Canvas& c, int) { DrawWall(c, look.brick, look.crack); }},
      {"regenera.bmp", 4 * 32, 32, 4, [look](Canvas& c, int f) { DrawCrystal(c, f, look.growth); }},
      // Decorations and loose rocks are backdrop (the ship flies through them): set back.
      {"deco.bmp", decor.decoWidth, decor.decoHeight, 1, [s](Canvas& c, int) {
         DrawDeco(c, s);
         Recede(c);
       }},
      {"roca.bmp", decor.rockWidth, decor.rockHeight, 1,
       [look](Canvas& c, int) {
         DrawAsteroid(c, look.rock.seed + 20, look.rockLit, look.rockShade);
         Recede(c);
       }},
      {"luz.bmp", 4 * 16, 16, 4, [look](Canvas& c, int f) { DrawBeacon(c, f, look.beacon); }, StagePicture::Light},
      {"fondo_cielo.bmp", 640, 480, 1, [backdrop](Canvas& c, int) { c.Paste(*backdrop, 0, 0); }, StagePicture::Opaque},
      {"fondo_luz.bmp", 640, 480, 1, [s, look](Canvas& c, int) { DrawLightLayer(c, s, look.glow); },
       StagePicture::Light},
      {"fondo_alerta.bmp", 640, 480, 1, [](Canvas& c, int) { DrawAlert(c); }},
  };
}

void DrawSceneryPreview(Canvas& preview, Scenery s, Canvas& backdrop) {
  cairo_t* cr = preview.Cr();
  const Look look = LookOf(s);
  cairo_save(cr);
  // A 0.2 scale shrinks the 640 x 480 backdrop to 128 x 96. The -20 offset in backdrop units moves
  // it 4 preview pixels left, so the 120-wide preview shows its middle.
  cairo_scale(cr, 0.2, 0.2);
  cairo_set_source_surface(cr, backdrop.Surface(), -20, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  Canvas floor(64, 64), ceiling(64, 64);
  DrawGround(floor, s, false);
  DrawGround(ceiling, s, true);
  // Surface and Fleet are open sky and show no ceiling.
  const bool openSky = s == Scenery::Surface || s == Scenery::Fleet;
  // Half-size ground tiles: floors at x = 0, 32, 64 and 96 from row 78 (bottom clipped), ceilings
  // from row -14.
  for (int x = 0; x < 120; x += 32) {
    cairo_save(cr);
    cairo_translate(cr, x, 78);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, floor.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    if (openSky) continue;
    cairo_save(cr);
    cairo_translate(cr, x, -14);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, ceiling.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  const SceneryDecor decor = DecorOf(s);
  Canvas deco(decor.decoWidth, decor.decoHeight);
  DrawDeco(deco, s);
  cairo_save(cr);
  // The decoration is shown at 35% with its bottom on row 80. For Surface, 96 × 0.35 = 33.6, so
  // its top is at row 46.4. Unlike deco.bmp it is not passed through Recede.
  cairo_translate(cr, 84, 80 - decor.decoHeight * 0.35);
  cairo_scale(cr, 0.35, 0.35);
  cairo_set_source_surface(cr, deco.Surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  RenderMesh(cr, FighterMesh(C(kHull), C(kPlayers[0]), C(kCanopy)), 40, 0.9, 34, 46, 0.4);
  // A fire trail behind the ship, then three energy dashes ahead of it at x = 58, 72 and 86.
  cairo_move_to(cr, 2, 47);
  cairo_line_to(cr, 16, 47);
  SetColor(cr, C(kFire));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, 58 + i * 14, 46);
    cairo_line_to(cr, 66 + i * 14, 46);
  }
  SetColor(cr, C(kEnergy));
  cairo_stroke(cr);
  Glow(cr, 104, 30, 8, look.glow, 0.8);
}

}  // namespace art
