// Backdrops and screen furniture: the star and cloud layers, the stage preview pictures, the
// result medals and the in-game chat frame.
#include <algorithm>
#include <cmath>

#include "assets/mesh.h"
#include "assets/noise.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/pixel_font.h"
#include "assets/rng.h"

namespace art {

namespace {

using namespace palette;

uint32_t Argb(Rgb c, double a = 1.0) {
  auto b = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return (b(a) << 24) | (b(c.r) << 16) | (b(c.g) << 8) | b(c.b);
}

// Star layer tile (large, so the repeat is hard to see): sparse stars of three sizes; each
// twinkles on its own phase over 4 frames.
void DrawStars(Canvas& f, int frame) {
  cairo_t* cr = f.Cr();
  // A fixed seed, so each frame places the same stars in the same order and only the twinkle
  // changes between frames.
  Rng rng(77);
  const Rgb tints[4] = {{1, 1, 1}, C(0xbcd4ff), C(0xfff0c8), C(0xffc8c8)};
  for (int i = 0; i < 420; ++i) {
    const double x = std::floor(rng.Uniform() * f.Width()), y = std::floor(rng.Uniform() * f.Height());
    // How many random draws a star takes depends on kind. The sequence of kinds is the same in
    // every frame, so the draws stay in step from frame to frame.
    const double kind = rng.Uniform(), phase = rng.Uniform() * 2 * M_PI;
    const Rgb c = tints[rng.Int(0, 3)];
    // This test comes after all of this star's draws, so skipping the star does not shift the
    // stars after it.
    if (y >= f.Height() - 1 && x < 1) continue;  // keep the key pixel clear
    // The phase steps by a quarter turn per frame, so frame 4 looks like frame 0. The brightness
    // swings between 0.3 and 1.0.
    const double tw = 0.65 + 0.35 * std::sin(phase + frame * M_PI / 2);
    // About 72% of stars are single dim pixels, 25.5% are small plus signs, and 2.5% are glowing
    // crosses.
    if (kind < 0.72) {
      f.Set(static_cast<int>(x), static_cast<int>(y), Argb(c, (0.35 + 0.35 * rng.Uniform()) * tw));
    } else if (kind < 0.975) {
      f.Set(static_cast<int>(x), static_cast<int>(y), Argb(c, tw));
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        f.Set(static_cast<int>(x) + dx, static_cast<int>(y) + dy, Argb(c, 0.25 * tw));
    } else {
      // A glow with a cross whose arms reach 3 x tw pixels each way and a solid white centre
      // pixel. The half-pixel offsets put the lines on pixel centres.
      Glow(cr, x + 0.5, y + 0.5, 4, c, 0.55 * tw);
      cairo_set_line_width(cr, 1);
      cairo_move_to(cr, x + 0.5 - 3 * tw, y + 0.5); cairo_line_to(cr, x + 0.5 + 3 * tw, y + 0.5);
      cairo_move_to(cr, x + 0.5, y + 0.5 - 3 * tw); cairo_line_to(cr, x + 0.5, y + 0.5 + 3 * tw);
      SetColor(cr, c, 0.8 * tw);
      cairo_stroke(cr);
      f.Set(static_cast<int>(x), static_cast<int>(y), Argb({1, 1, 1}));
    }
  }
}

// Cloud layer: an opaque, seamless nebula in deep blues and violets, dark enough that every
// sprite stays readable over it.
void DrawNebula(Canvas& f) {
  // Both noise fields use the canvas size as their period, so the opaque tile wraps without a
  // seam.
  const TileNoise a(5, f.Width(), f.Height()), b(6, f.Width(), f.Height());
  const Rgb base = C(0x04060e), violet = C(0x2a1656), rose = C(0x6a2a72), teal = C(0x0c4656);
  for (int y = 0; y < f.Height(); ++y) {
    for (int x = 0; x < f.Width(); ++x) {
      const double n1 = a.Fbm(x, y, 4, 5), n2 = b.Fbm(x, y, 3, 5);
      // Stretches the noise into full contrast: n1 at 0.42 or below gives 0, and about 0.84 or
      // above gives 1. The teal field t works the same way between 0.45 and about 0.835.
      const double v = std::clamp((n1 - 0.42) * 2.4, 0.0, 1.0);
      const double t = std::clamp((n2 - 0.45) * 2.6, 0.0, 1.0);
      Rgb c = Mix(base, violet, v * v);
      c = Mix(c, rose, std::pow(v, 4) * 0.7);
      // Teal is weighted by (1 - v), so it shows only where the violet cloud is faint.
      c = Mix(c, teal, t * t * (1 - v) * 0.8);
      f.Set(x, y, Argb(c));
    }
  }
}

void SpaceBackdrop(Canvas& f, uint64_t seed) {
  cairo_t* cr = f.Cr();
  cairo_rectangle(cr, 0, 0, f.Width(), f.Height());
  FillVertical(cr, 0, f.Height(), C(0x0a0f24), C(0x03040a));
  // Discards whatever path is left after the gradient fill, so later drawing does not include the
  // rectangle.
  cairo_new_path(cr);
  Rng rng(seed);
  for (int i = 0; i < 50; ++i) {
    // Int is inclusive at both ends, so the upper bounds are the last column and the last row.
    const int x = rng.Int(0, f.Width() - 1), y = rng.Int(0, f.Height() - 1);
    f.Set(x, y, Argb({1, 1, 1}, rng.Range(0.3, 1.0)));
  }
}

void DrawDefaultPreview(Canvas& f) {
  cairo_t* cr = f.Cr();
  SpaceBackdrop(f, 3);
  // A ringed planet low on the horizon.
  const double px = 78, py = 118, pr = 62;
  Glow(cr, px, py, pr + 14, C(0x4a7cff), 0.5);
  cairo_arc(cr, px, py, pr, 0, 2 * M_PI);
  // The gradient's inner circle sits up and to the left of the centre, which lights that side of
  // the planet.
  cairo_pattern_t* p = cairo_pattern_create_radial(px - 25, py - 40, 5, px, py, pr);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.75, 1.0);
  cairo_pattern_add_color_stop_rgb(p, 0.6, 0.16, 0.25, 0.6);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.04, 0.05, 0.15);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_save(cr);
  cairo_translate(cr, px, py);
  cairo_rotate(cr, -0.25);
  // Scaling turns the arc into a tilted ellipse. The arc from pi to 2 pi is its upper half in
  // cairo's y-down coordinates.
  cairo_scale(cr, 1.6, 0.28);
  cairo_arc(cr, 0, 0, pr, M_PI, 2 * M_PI);
  // Restoring before the stroke keeps the ellipse path but gives the line its normal, unsquashed
  // width.
  cairo_restore(cr);
  SetColor(cr, C(0xd8c8a0), 0.8);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // The fighter crossing the view.
  const Mesh ship = FighterMesh(C(kHull), C(kPlayers[0]), C(kCanopy));
  RenderMesh(cr, ship, 40, 0.9, 40, 30, 0.4);
  // A short exhaust streak to the left of the ship.
  cairo_move_to(cr, 4, 31);
  cairo_line_to(cr, 20, 31);
  SetColor(cr, C(kFire), 0.8);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Frame.
  cairo_rectangle(cr, 0.5, 0.5, f.Width() - 1, f.Height() - 1);
  SetColor(cr, C(kPanelLight));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A slanted banner across the preview. The game writes the word on it in the player's language.
void Banner(Canvas& f, Rgb color) {
  cairo_t* cr = f.Cr();
  cairo_save(cr);
  // Moving the origin to the centre first makes the banner rotate about the middle of the canvas.
  // The 140 x 26 rectangle is centred on that point.
  cairo_translate(cr, f.Width() / 2.0, f.Height() / 2.0);
  cairo_rotate(cr, -0.22);
  cairo_rectangle(cr, -70, -13, 140, 26);
  SetColor(cr, Darken(color, 0.55), 0.85);
  // fill_preserve keeps the rectangle path for the outline stroke that follows.
  cairo_fill_preserve(cr);
  SetColor(cr, Lighten(color, 0.3));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void DrawPassOverlay(Canvas& f) { Banner(f, C(kGreen)); }

void DrawDeniedOverlay(Canvas& f) {
  cairo_t* cr = f.Cr();
  // Dark hatching over the whole preview (inset so the corner key pixel stays clear).
  cairo_save(cr);
  cairo_rectangle(cr, 2, 2, f.Width() - 4, f.Height() - 4);
  cairo_clip(cr);
  // Each line climbs from the bottom edge to the top edge, shifted right by the canvas height.
  // Starting at -Height lets the lines that enter from the left side cover the lower-left corner;
  // they are 6 pixels apart.
  for (int i = -f.Height(); i < f.Width(); i += 6) {
    cairo_move_to(cr, i, f.Height());
    cairo_line_to(cr, i + f.Height(), 0);
  }
  SetColor(cr, C(0x100408), 0.55);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_restore(cr);
  Banner(f, C(kRed));
}

void DrawNoStage(Canvas& f) {
  Rng rng(99);
  for (int y = 0; y < f.Height(); ++y) {
    for (int x = 0; x < f.Width(); ++x) {
      // Odd rows are drawn at 75% brightness, for a scanline look. Before that, v varies per pixel
      // between 0.05 and 0.18, and the blue channel is weighted highest.
      const double scan = (y % 2) ? 0.75 : 1.0;
      const double v = (0.05 + 0.13 * rng.Uniform()) * scan;
      f.Set(x, y, Argb({v * 0.8, v * 0.9, v * 1.2}));
    }
  }
  cairo_rectangle(f.Cr(), 0.5, 0.5, f.Width() - 1, f.Height() - 1);
  SetColor(f.Cr(), C(kPanelLight));
  cairo_set_line_width(f.Cr(), 1);
  cairo_stroke(f.Cr());
}

void DrawMedal(Canvas& f, bool online) {
  cairo_t* cr = f.Cr();
  const double cx = f.Width() / 2.0;
  // The online medal uses blue ribbons and the offline one red and off-white ribbons.
  const Rgb ribbonA = online ? C(0x2a6ad8) : C(kRed), ribbonB = online ? C(0x9fd0ff) : C(0xf4f0e8);
  // Ribbon: a V of two strips.
  for (int side = 0; side < 2; ++side) {
    const double s = side ? 1 : -1;
    // Each strip runs from near the top centre out to 8 pixels to the side, then back in and
    // across the centre to y = 14. The two strips cross at the bottom and form a V.
    cairo_move_to(cr, cx + s * 2, 1);
    cairo_line_to(cr, cx + s * 8, 1);
    cairo_line_to(cr, cx + s * 3, 14);
    cairo_line_to(cr, cx - s * 2, 14);
    cairo_close_path(cr);
    SetColor(cr, side ? ribbonA : ribbonB);
    cairo_fill(cr);
  }
  const Rgb metal = online ? C(0xc8d4e4) : C(kGold);
  // The disc spans y 10.5 to 26.5, which overlaps the ribbon ends and fits inside the 28-pixel
  // height.
  const double cy = 18.5, r = 8;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - 3, cy - 3, 1, cx, cy, r);
  const Rgb hi = Lighten(metal, 0.6), lo = Darken(metal, 0.45);
  cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(p, 0.7, metal.r, metal.g, metal.b);
  cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  if (online) {
    // A globe: meridians and a parallel.
    cairo_set_line_width(cr, 0.9);
    SetColor(cr, Darken(metal, 0.55));
    cairo_arc(cr, cx, cy, 5, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A circle squeezed to 45% width draws as a narrow meridian. The stroke comes after the
    // restore, so the line width is not squeezed.
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, 5, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 5, cy);
    cairo_line_to(cr, cx + 5, cy);
    cairo_stroke(cr);
  } else {
    // A five-pointed star.
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
      // Ten vertices, 36 degrees apart, starting straight up, alternating between the outer radius
      // 5.2 and the inner radius 2.3.
      const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? 2.3 : 5.2;
      cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    SetColor(cr, Darken(metal, 0.35));
    cairo_fill(cr);
  }
  OutlineSilhouette(f, kOutline);
}

void DrawChatFrame(Canvas& f) {
  cairo_t* cr = f.Cr();
  RoundedRect(cr, 1, 1, f.Width() - 2, f.Height() - 2, 6);
  FillVertical(cr, 1, f.Height() - 1, C(0x18244a), C(0x080c1c));
  SetColor(cr, C(kHighlight));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

}  // namespace

// Estrellas has 4 frames, matching the 4-frame twinkle period of DrawStars. The entries are added
// in this order.
void AddScreens(Pictures& out) {
  out.push_back(Strip("Estrellas", 512, 512, 4, DrawStars, 2));
  out.push_back(Strip("Nuves", 512, 512, 1, [](Canvas& f, int) { DrawNebula(f); }, 0, false));
  out.push_back(Strip("PreviewDefecto", 120, 96, 1, [](Canvas& f, int) { DrawDefaultPreview(f); }, 0, false));
  out.push_back(Strip("PreviewPass", 120, 96, 1, [](Canvas& f, int) { DrawPassOverlay(f); }));
  out.push_back(Strip("PreviewDenied", 120, 96, 1, [](Canvas& f, int) { DrawDeniedOverlay(f); }));
  out.push_back(Strip("PreviewSinMapa", 120, 96, 1, [](Canvas& f, int) { DrawNoStage(f); }, 0, false));
  out.push_back(Strip("Medalla", 20, 28, 1, [](Canvas& f, int) { DrawMedal(f, false); }));
  out.push_back(Strip("Medalla-Online", 20, 28, 1, [](Canvas& f, int) { DrawMedal(f, true); }));
  out.push_back(Strip("MarcoChat", 128, 48, 1, [](Canvas& f, int) { DrawChatFrame(f); }));
}

}  // namespace art
