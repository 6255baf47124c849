/*
 * Draws the default skin's pictures with cairo onto Canvas objects and writes each one as a 24-bit
 * BMP plus an image-list entry. WriteSkinPictures holds a table of Picture records. For each
 * record it splits the sheet into framesH by framesV cells, calls the record's draw function once
 * per frame on a fresh frame-sized Canvas, and pastes the results left to right, then top to
 * bottom. It then either drops alpha (opaque pictures) or flattens against a key colour and checks
 * that the key pixel kept it. The drawing helpers work only through the canvas and cairo context
 * they are handed.
 */
#include "assets/skin_art.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

#include "assets/image_files.h"
#include "assets/mesh.h"
#include "assets/noise.h"
#include "assets/palette.h"
#include "assets/pixel_font.h"
#include "assets/rng.h"

namespace art {

namespace {

using namespace palette;

// Key for Logo.bmp; because that entry sets splash, its check reads the top-left pixel rather than
// the bottom-left one.
constexpr uint32_t kSplashKey = 0xff00ff;  // the splash window's cut-out colour

// ---------------------------------------------------------------- shared pieces

void SpaceGradient(cairo_t* cr, double w, double h) {
  // FillVertical leaves the path in place (Plate strokes the same path after it), so the path is
  // cleared here; otherwise the next shape a caller draws would be joined to this rectangle.
  cairo_rectangle(cr, 0, 0, w, h);
  FillVertical(cr, 0, h, C(0x070a1c), C(0x020308));
  cairo_new_path(cr);
}

// Scatters `count` one-pixel stars at positions drawn from a seeded Rng, so the same seed always
// gives the same sky.
void Stars(Canvas& c, uint64_t seed, int count) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    const int x = rng.Int(0, c.Width() - 1), y = rng.Int(0, c.Height() - 1);
    const double a = rng.Range(0.25, 1.0);
    // Brightness a in [0.25, 1] maps to v in about 63..255; blue gets v + 20 capped at 255, e.g. a
    // = 0.5 gives v = 127 and blue 147.
    const uint32_t v = static_cast<uint32_t>(a * 255);
    c.Set(x, y, 0xff000000u | (v << 16) | (v << 8) | std::min<uint32_t>(255, v + 20));
    // Only stars with a above 0.93 also get a small halo.
    if (a > 0.93) Glow(c.Cr(), x + 0.5, y + 0.5, 3, C(0xbcd4ff), 0.6);
  }
}

// The game's name in heavy slanted capitals with a steel-blue gradient, "ONLINE" below in gold,
// sized to fill `width` pixels.
void DrawLogo(cairo_t* cr, double x, double y, double width) {
  // Measures the word at size 100 and scales the font so its advance fills width - 12, e.g. an
  // advance of 500 with width 460 gives size 100 * 448 / 500 = 89.6.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_OBLIQUE, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t e;
  cairo_text_extents(cr, "SKARNID", &e);
  const double size = 100 * (width - 12) / e.x_advance;
  // The 6-pixel inset on each side leaves room for the thick outline stroke, which extends outside
  // the glyphs.
  x += 6;
  y += 6;
  cairo_set_font_size(cr, size);
  cairo_text_extents(cr, "SKARNID", &e);
  // Subtracting the bearings puts the top-left of the ink, not the baseline origin, at (x, y).
  cairo_move_to(cr, x - e.x_bearing, y - e.y_bearing);
  cairo_text_path(cr, "SKARNID");
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The dark outline is stroked first and the path kept, so the gradient fill then covers its
  // inner half and only the outer half shows.
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, size * 0.12);
  cairo_stroke_preserve(cr);
  // The gradient spans the glyph height; the stops at 0.45 and 0.52 sit close together, giving a
  // sharp break across the middle of the letters.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + e.height);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.45, 0.62, 0.86, 1.0);
  cairo_pattern_add_color_stop_rgb(p, 0.52, 0.12, 0.32, 0.78);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.38, 0.72, 1.0);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  // A thin light stroke over the filled letters; this stroke consumes the path.
  SetColor(cr, {1, 1, 1}, 0.9);
  cairo_set_line_width(cr, size * 0.02);
  cairo_stroke(cr);
  // "ONLINE" on a gold bar under the right half.
  const double by = y + e.height + size * 0.12, bh = size * 0.36;
  const double bx = x + e.width * 0.34, bw = e.width * 0.62;
  // The top edge is shifted right by 0.4 * bh relative to the bottom, so the bar slants like the
  // oblique text.
  cairo_move_to(cr, bx + bh * 0.4, by);
  cairo_line_to(cr, bx + bw + bh * 0.4, by);
  cairo_line_to(cr, bx + bw, by + bh);
  cairo_line_to(cr, bx, by + bh);
  cairo_close_path(cr);
  // FillVertical keeps the path, so the same parallelogram is outlined next.
  FillVertical(cr, by, by + bh, C(0xffe38a), C(0xd88a10));
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, size * 0.05);
  cairo_stroke(cr);
  cairo_set_font_size(cr, bh * 0.8);
  cairo_text_extents_t o;
  cairo_text_extents(cr, "O N L I N E", &o);
  // Centres the label within the bar's full span bw + 0.4 * bh and its height bh, again correcting
  // for the bearings.
  cairo_move_to(cr, bx + (bw + bh * 0.4 - o.width) / 2 - o.x_bearing, by + (bh - o.height) / 2 - o.y_bearing);
  cairo_text_path(cr, "O N L I N E");
  SetColor(cr, C(0x2a1600));
  cairo_fill(cr);
}

// Draws a fighter centred on (x, y) through RenderMesh, with an optional exhaust plume `flame`
// units long (times scale); a flame of 0 skips the plume.
void DrawFighter(cairo_t* cr, double roll, double scale, double x, double y, uint32_t color, double flame) {
  // Exhaust plume first, behind the hull.
  const double nozzleX = x - 18 * scale, len = flame * scale;
  if (flame > 0) {
    // The gradient runs from the nozzle leftwards, so the plume fades from its brightest at the
    // nozzle to fully transparent at its tip.
    cairo_pattern_t* p = cairo_pattern_create_linear(nozzleX, 0, nozzleX - len, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.9, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.3, 1, 0.65, 0.2, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.9, 0.2, 0.05, 0);
    // Two curves form a teardrop 2.6 units above and below the centre line at the nozzle, closing
    // to a point len to the left.
    cairo_move_to(cr, nozzleX, y - 2.6 * scale);
    cairo_curve_to(cr, nozzleX - len * 0.5, y - 2.2 * scale, nozzleX - len * 0.8, y - 0.6 * scale, nozzleX - len, y);
    cairo_curve_to(cr, nozzleX - len * 0.8, y + 0.6 * scale, nozzleX - len * 0.5, y + 2.2 * scale, nozzleX, y + 2.6 * scale);
    cairo_close_path(cr);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  // The last argument grows with scale but never drops below 0.4, e.g. 0.4 at scale 1.2 and 0.6 at
  // scale 5.
  RenderMesh(cr, FighterMesh(C(kHull), C(color), C(kCanopy)), roll, scale, x, y, std::max(0.4, scale * 0.12));
}

// Metal plate with a vertical gradient, a bevel and an outline.
void Plate(cairo_t* cr, const std::function<void()>& path, double y0, double y1, Rgb base) {
  // The callback builds the outline; it is filled with a gradient between y0 and y1, then stroked
  // twice, a wide dark line and a thin light one on top, the last stroke clearing the path.
  path();
  FillVertical(cr, y0, y1, Lighten(base, 0.18), Darken(base, 0.35));
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke_preserve(cr);
  SetColor(cr, Lighten(base, 0.4), 0.7);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A disc with one diagonal slot.
void Screw(cairo_t* cr, double x, double y) {
  cairo_arc(cr, x, y, 2.2, 0, 2 * M_PI);
  SetColor(cr, C(0x8a96aa));
  cairo_fill(cr);
  cairo_move_to(cr, x - 1.4, y - 1.4);
  cairo_line_to(cr, x + 1.4, y + 1.4);
  SetColor(cr, C(0x2a3040));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

// A recessed screen: dark glass with an inner bevel.
void Recess(cairo_t* cr, double x, double y, double w, double h, Rgb glass) {
  // A frame 3 pixels larger on every side, graded from dark at the top to lighter at the bottom,
  // reads as an inset edge around the glass.
  RoundedRect(cr, x - 3, y - 3, w + 6, h + 6, 4);
  FillVertical(cr, y - 3, y + h + 3, C(0x0a0e18), C(0x3a4460));
  // Without this the glass rectangle would be added to the frame's path and both would be filled
  // together.
  cairo_new_path(cr);
  cairo_rectangle(cr, x, y, w, h);
  FillVertical(cr, y, y + h, glass, Darken(glass, 0.3));
  cairo_new_path(cr);
}

// ---------------------------------------------------------------- the menu

void DrawMenuBackdrop(Canvas& c) {
  // Starts from the dark gradient, then tints every pixel by fractal noise to paint nebula clouds.
  cairo_t* cr = c.Cr();
  SpaceGradient(cr, c.Width(), c.Height());
  const TileNoise n(17, c.Width(), c.Height());
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      // Remaps the noise so values up to 0.45 give 0 and values from about 0.905 give 1.
      const double v = std::clamp((n.Fbm(x, y, 3, 5) - 0.45) * 2.2, 0.0, 1.0);
      const uint32_t p = c.Get(x, y);
      Rgb base = FromHex(p & 0xffffff);
      // The first colour is weighted by v squared and the second by v to the fifth, so the second
      // appears only in the densest spots: v = 0.5 gives 0.2 and about 0.019.
      base = Mix(base, C(0x2c1a5a), v * v * 0.8);
      base = Mix(base, C(0x7a3470), std::pow(v, 5) * 0.6);
      c.Set(x, y, 0xff000000u | (static_cast<uint32_t>(base.r * 255) << 16) |
                      (static_cast<uint32_t>(base.g * 255) << 8) | static_cast<uint32_t>(base.b * 255));
    }
  }
  // Stars go after the nebula pass so that pass does not tint them.
  Stars(c, 31, 420);
  // A distant sun flare, top left.
  Glow(cr, 120, 70, 120, C(0xffd8a0), 0.35);
  Glow(cr, 120, 70, 18, {1, 1, 1}, 1.0);
  // The planet, filling the bottom right, with a blue rim of atmosphere.
  const double px = 560, py = 760, pr = 430;
  Glow(cr, px, py, pr + 40, C(0x3a7cff), 0.55);
  cairo_arc(cr, px, py, pr, 0, 2 * M_PI);
  // The radial gradient starts from a small circle up and left of the centre, so that side of the
  // disc is lightest.
  cairo_pattern_t* p = cairo_pattern_create_radial(px - 190, py - 330, 30, px, py, pr);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.5, 0.72, 0.98);
  cairo_pattern_add_color_stop_rgb(p, 0.35, 0.16, 0.3, 0.62);
  cairo_pattern_add_color_stop_rgb(p, 0.75, 0.05, 0.08, 0.22);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.02, 0.02, 0.06);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Cloud bands on the planet.
  cairo_save(cr);
  cairo_arc(cr, px, py, pr, 0, 2 * M_PI);
  // The clip keeps the cloud bands inside the disc; cairo_restore removes it again.
  cairo_clip(cr);
  Rng rng(8);
  for (int i = 0; i < 14; ++i) {
    // Fourteen bands spaced 26 pixels apart from 30 pixels below the planet's top, each jittered
    // by up to 6.
    const double yb = py - pr + 30 + i * 26 + rng.Range(-6, 6);
    cairo_move_to(cr, px - pr, yb);
    cairo_curve_to(cr, px - 150, yb - 18 + rng.Range(-8, 8), px + 100, yb + 14, px + pr, yb - 10);
    SetColor(cr, C(0xbcd8ff), 0.05 + 0.05 * rng.Uniform());
    cairo_set_line_width(cr, rng.Range(4, 12));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// The logo with a 4-pixel margin on every side.
void DrawTitle(Canvas& c) { DrawLogo(c.Cr(), 4, 4, c.Width() - 8); }

void DrawMenuShip(Canvas& c, int frame) {
  // The flame alternates between 16 and 21 on the two frames, so the exhaust flickers.
  DrawFighter(c.Cr(), 36, 5.0, c.Width() - 108.0, c.Height() / 2.0, kPlayers[0], 16 + 5 * (frame % 2));
}

void DrawFleet(Canvas& c, int frame) {
  // The eight colours in a V formation.
  const int order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // Drawn from i = 7 down to 0 so the lead ship is painted last and overlaps the others.
  for (int i = 7; i >= 0; --i) {
    // rank = (i + 1) / 2 pairs the ships: i = 0 at the tip, i = 1 and 2 at rank 1, up to i = 7 at
    // rank 4; odd i go above the centre line, even below.
    const int rank = (i + 1) / 2, side = i % 2 ? -1 : 1;
    const double x = c.Width() - 60 - rank * 46.0, y = c.Height() / 2.0 + side * rank * 23.0;
    // Adding i to frame makes neighbouring ships flicker out of step.
    DrawFighter(c.Cr(), 40, 1.2, x, y, kPlayers[order[i]], 9 + 3 * ((frame + i) % 2));
  }
}

void DrawItemPanel(Canvas& c) {
  cairo_t* cr = c.Cr();
  RoundedRect(cr, 2, 2, c.Width() - 4, c.Height() - 4, 12);
  FillVertical(cr, 2, c.Height() - 2, C(0x16214a), C(0x070b1a));
  SetColor(cr, C(kHighlight));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Faint lines every 4 pixels, gathered into one path and stroked once.
  for (double y = 10; y < c.Height() - 8; y += 4) {
    cairo_move_to(cr, 10, y + 0.5);
    cairo_line_to(cr, c.Width() - 10, y + 0.5);
  }
  SetColor(cr, C(kHighlight), 0.05);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------- the room

// Cockpit, 720 wide so the wide screen shows it whole; in the 640 layout it is drawn 40 pixels
// to the left. Coordinates below are those of the 640 layout (x + 40 on the picture).
void DashboardContour(cairo_t* cr) {
  // Only opens the path; the dashboard plate closes it into a shape and the trim strokes it, so
  // both share this exact curve.
  cairo_move_to(cr, -40, 258);
  cairo_curve_to(cr, 40, 276, 90, 292, 130, 294);
  cairo_line_to(cr, 236, 282);
  cairo_line_to(cr, 404, 282);
  cairo_line_to(cr, 510, 294);
  cairo_curve_to(cr, 550, 292, 600, 276, 680, 258);
}

// Brushed-metal streaks: the noise is read stretched, x * 0.25 and y * 2, so features run mostly
// horizontally.
void MetalTexture(Canvas& c, double strength) {
  const TileNoise n(23, c.Width(), c.Height());
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      const uint32_t p = c.Get(x, y);
      // Only fully opaque pixels are textured, so the transparent areas around the plates stay
      // untouched.
      if ((p >> 24) < 255) continue;
      const double v = (n.Fbm(x * 0.25, y * 2.0, 8, 3) - 0.5) * strength;
      // Positive noise mixes towards white and negative towards black, by the value's magnitude.
      const Rgb col = Mix(FromHex(p & 0xffffff), v > 0 ? Rgb{1, 1, 1} : Rgb{0, 0, 0}, std::abs(v));
      c.Set(x, y, 0xff000000u | (static_cast<uint32_t>(col.r * 255) << 16) |
                      (static_cast<uint32_t>(col.g * 255) << 8) | static_cast<uint32_t>(col.b * 255));
    }
  }
}

void DrawCockpit(Canvas& c) {
  cairo_t* cr = c.Cr();
  // Shifts the 640-layout coordinates used below onto the 720-wide picture.
  cairo_translate(cr, 40, 0);
  const Rgb hull = C(0x2e3a5e), dark = C(0x161c30);
  // Canopy bar behind the chat panel.
  Plate(cr, [&] {
    cairo_move_to(cr, -40, 0); cairo_line_to(cr, 680, 0); cairo_line_to(cr, 680, 30);
    cairo_line_to(cr, 584, 44); cairo_line_to(cr, 576, 198); cairo_line_to(cr, 64, 198);
    cairo_line_to(cr, 56, 44); cairo_line_to(cr, -40, 30); cairo_close_path(cr);
  }, 0, 198, hull);
  // Window struts from the canopy down to the dashboard.
  for (int side = 0; side < 2; ++side) {
    // s mirrors the x offsets and cx moves the right strut's origin to x = 640.
    const double s = side ? -1 : 1, cx = side ? 640 : 0;
    Plate(cr, [&] {
      cairo_move_to(cr, cx - s * 40, 30); cairo_line_to(cr, cx + s * 56, 44);
      cairo_line_to(cr, cx + s * 140, 292); cairo_line_to(cr, cx + s * 100, 300);
      cairo_line_to(cr, cx - s * 40, 250); cairo_close_path(cr);
    }, 30, 300, dark);
    cairo_move_to(cr, cx + s * 52, 50);
    cairo_line_to(cr, cx + s * 132, 288);
    SetColor(cr, C(kHighlight), 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  // Dashboard.
  Plate(cr, [&] {
    DashboardContour(cr);
    cairo_line_to(cr, 680, 480); cairo_line_to(cr, -40, 480); cairo_close_path(cr);
  }, 258, 480, hull);
  // Side consoles for the player LEDs and names.
  for (int side = 0; side < 2; ++side) {
    // The lambda reads `side` by reference, which is valid because Plate calls it before the loop
    // advances.
    Plate(cr, [&] {
      if (side == 0) {
        cairo_move_to(cr, 84, 366); cairo_line_to(cr, 202, 366); cairo_line_to(cr, 190, 478);
        cairo_line_to(cr, 28, 478); cairo_close_path(cr);
      } else {
        cairo_move_to(cr, 438, 366); cairo_line_to(cr, 556, 366); cairo_line_to(cr, 612, 478);
        cairo_line_to(cr, 450, 478); cairo_close_path(cr);
      }
    }, 366, 478, dark);
  }
  // The texture pass works on pixels and runs here, before the trim, screens and lamps, so those
  // stay untextured; the shift is then set again.
  cairo_identity_matrix(cr);
  MetalTexture(c, 0.12);
  cairo_translate(cr, 40, 0);
  // Glowing trim along the dashboard edge and under the canopy bar.
  for (int pass = 0; pass < 2; ++pass) {
    DashboardContour(cr);
    SetColor(cr, C(kEnergy), pass ? 0.95 : 0.25);
    cairo_set_line_width(cr, pass ? 1.2 : 5);
    cairo_stroke(cr);
    cairo_move_to(cr, 64, 197.5);
    cairo_line_to(cr, 576, 197.5);
    SetColor(cr, C(kEnergy), pass ? 0.9 : 0.25);
    cairo_set_line_width(cr, pass ? 1.2 : 5);
    cairo_stroke(cr);
  }
  // Panel seams.
  for (double x : {214.5, 425.5}) {
    cairo_move_to(cr, x, 300);
    cairo_line_to(cr, x, 478);
  }
  cairo_move_to(cr, 214, 432.5);
  cairo_line_to(cr, 426, 432.5);
  SetColor(cr, C(0x0c101c), 0.9);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Centre: preview bezel, LCD, time window, lives window, button strip.
  Recess(cr, 261, 293, 120, 96, C(0x04060c));
  Recess(cr, 258, 390, 126, 36, C(0xa7bd72));
  Recess(cr, 405, 286, 60, 22, C(0x0a1410));
  Recess(cr, 440, 330, 170, 22, C(0x050810));
  Recess(cr, 204, 438, 228, 38, C(0x0a0e1c));
  for (double x : {252.5, 318.5, 372.5}) {
    cairo_move_to(cr, x, 440);
    cairo_line_to(cr, x, 452);
  }
  SetColor(cr, C(kPanelLight), 0.8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Name plates behind the player names, and the LED sockets.
  const double left[4][3] = {{124, 382, 70}, {114, 406, 74}, {100, 432, 79}, {83, 458, 89}};
  const double right[4][3] = {{443, 382, 70}, {450, 406, 74}, {458, 432, 79}, {464, 458, 89}};
  for (const auto& n : left) Recess(cr, n[0], n[1], n[2], 15, C(0x140808));
  for (const auto& n : right) Recess(cr, n[0], n[1], n[2], 15, C(0x140808));
  // Eight LED sockets, four per side; each is 30 by 18, leaving a 2-pixel margin around a 26 by 14
  // LED frame.
  const double leds[8][2] = {{95, 380}, {81, 403}, {65, 430}, {49, 456}, {523, 378}, {538, 403}, {554, 430}, {570, 455}};
  for (const auto& l : leds) {
    RoundedRect(cr, l[0] - 2, l[1] - 2, 30, 18, 4);
    SetColor(cr, C(0x06080e));
    cairo_fill(cr);
  }
  // Vents, rivets, hazard stripes and status lamps.
  for (int i = 0; i < 5; ++i) {
    // Five vent slots, each 8 pixels lower and 6 narrower than the last.
    RoundedRect(cr, 40 + i * 3, 318 + i * 8, 130 - i * 6, 3, 1.5);
    SetColor(cr, C(0x080a12));
    cairo_fill(cr);
  }
  for (double x : {-22.0, 16.0, 624.0, 662.0}) Screw(cr, x, 290);
  for (double x : {72.0, 568.0}) { Screw(cr, x, 24); Screw(cr, x, 178); }
  for (int i = 0; i < 6; ++i) {
    // Six slanted stripes along the top edge of the dashboard's centre, filled together
    // afterwards.
    cairo_move_to(cr, 236 + i * 14, 282);
    cairo_line_to(cr, 244 + i * 14, 274);
    cairo_line_to(cr, 250 + i * 14, 274);
    cairo_line_to(cr, 242 + i * 14, 282);
    cairo_close_path(cr);
  }
  SetColor(cr, C(kGold), 0.85);
  cairo_fill(cr);
  for (int i = 0; i < 10; ++i) {
    // The ten lamps cycle through three colours in order.
    const Rgb l = i % 3 == 0 ? C(kGreen) : i % 3 == 1 ? C(kYellow) : C(kRed);
    Glow(cr, 150 + i * 34, 191, 3.5, l, 0.9);
  }
  // Outer screens, seen only in the wide layout.
  for (double x : {-34.0, 646.0}) {
    Recess(cr, x, 330, 24, 60, C(0x061018));
    for (int k = 0; k < 5; ++k) {
      // Bars are staggered by (k * 7 % 5) * 2, which gives offsets 0, 4, 8, 2 and 6 for k = 0..4.
      cairo_rectangle(cr, x + 4, 384 - k * 10 - (k * 7 % 5) * 2, 16, 3);
      SetColor(cr, C(kGreen), 0.7);
      cairo_fill(cr);
    }
  }
  cairo_identity_matrix(cr);
  // The bottom-left pixel carries the key colour: the skin keys the picture by it.
  c.Set(0, c.Height() - 1, 0);
}

// Chat panel: 18 frames (3 across, 6 down); frame 0 is the open screen, the last one the bright
// line it closes to (the room plays them backwards to open it).
void DrawDisplay(Canvas& c, int frame) {
  cairo_t* cr = c.Cr();
  const double w = c.Width(), h = c.Height();
  // t runs from 1 at frame 0 to 0 at frame 17.
  const double t = (17 - frame) / 17.0;
  // While t < 0.3 the panel is a thin line that widens; after that it grows in height and is fully
  // open from t = 0.9. E.g. frame 8 gives t ≈ 0.529 and open ≈ 0.38.
  const double open = t < 0.3 ? 0.02 : std::min(1.0, (t - 0.3) / 0.6);
  const double widthT = std::min(1.0, t / 0.3);
  // Frame 17 in a 184-high frame gives pw = 12 and ph = max(4, 3.6) = 4.
  const double pw = 12 + (w - 12) * widthT, ph = std::max(4.0, (h - 4) * open);
  const double x = (w - pw) / 2, y = (h - ph) / 2;
  // Capping the radius at half the height keeps the corners valid while the panel is only a few
  // pixels tall.
  RoundedRect(cr, x + 1, y + 1, pw - 2, ph - 2, std::min(8.0, ph / 2));
  FillVertical(cr, y, y + ph, C(0x0e1838), C(0x04060f));
  // The outline whitens as the panel closes.
  SetColor(cr, Mix(C(kHighlight), Rgb{1, 1, 1}, 1 - open));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Detail appears only beyond half open, with opacity scaling from 0 at open = 0.5 up to full at
  // 1.
  if (open > 0.5) {
    // Scan lines and a faint grid on the open screen.
    cairo_save(cr);
    RoundedRect(cr, x + 3, y + 3, pw - 6, ph - 6, 6);
    cairo_clip(cr);
    for (double yy = y + 4; yy < y + ph; yy += 3) {
      cairo_move_to(cr, x, yy + 0.5);
      cairo_line_to(cr, x + pw, yy + 0.5);
    }
    SetColor(cr, C(kHighlight), 0.05 * (open - 0.5) * 2);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Column line between the senders and the texts.
    cairo_move_to(cr, 75.5, y + 8);
    cairo_line_to(cr, 75.5, y + ph - 8);
    SetColor(cr, C(kPanelLight), 0.5 * (open - 0.5) * 2);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  // The centre glow shrinks with the panel and fades as it opens.
  if (open < 1) Glow(cr, w / 2, h / 2, pw / 2 * 0.4 + 10, C(kHighlight), 0.35 * (1 - open));
}

// The selected button's backlight, drawn at (208, 456) under the big label.
void DrawButtonLight(Canvas& c, int button) {
  cairo_t* cr = c.Cr();
  // Each pair is the x span of a small label in room coordinates; subtracting 208 makes it local
  // to this picture, e.g. button 1 becomes 47..108.
  static const double ranges[4][2] = {{206, 250}, {255, 316}, {321, 370}, {375, 429}};
  const double x0 = ranges[button][0] - 208, x1 = ranges[button][1] - 208;
  const Rgb glow = button == 2 ? C(kRed) : button == 1 ? C(kGreen) : button == 3 ? C(kGold) : C(kEnergy);
  // The body is inset 30 pixels on each side.
  RoundedRect(cr, 30, 2, c.Width() - 60, c.Height() - 4, 5);
  FillVertical(cr, 2, c.Height() - 2, Darken(glow, 0.55), Darken(glow, 0.85), 0.95);
  SetColor(cr, glow, 0.9);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // The tab that points up at the chosen button's small label.
  cairo_move_to(cr, x0 + 2, 0);
  cairo_line_to(cr, x1 - 2, 0);
  cairo_line_to(cr, (x0 + x1) / 2 + 5, 3);
  cairo_line_to(cr, (x0 + x1) / 2 - 5, 3);
  cairo_close_path(cr);
  SetColor(cr, Lighten(glow, 0.4));
  cairo_fill(cr);
}

// A player LED: frame 0 green (playing), 1 amber (has the stage), 2 red (has not).
void DrawLed(Canvas& c, int frame, bool right) {
  cairo_t* cr = c.Cr();
  const Rgb col = frame == 0 ? C(kGreen) : frame == 1 ? C(kYellow) : C(kRed);
  const double w = c.Width(), h = c.Height();
  // The sign of the slant mirrors the shape, so left and right LEDs lean in opposite directions.
  const double slant = right ? 3 : -3;
  cairo_move_to(cr, 3 + (slant > 0 ? 0 : -slant), 2);
  cairo_line_to(cr, w - 2 - (slant > 0 ? slant : 0), 2);
  cairo_line_to(cr, w - 2 - (slant > 0 ? 0 : -slant), h - 2);
  cairo_line_to(cr, 3 + (slant > 0 ? slant : 0), h - 2);
  cairo_close_path(cr);
  FillVertical(cr, 2, h - 2, Lighten(col, 0.6), Darken(col, 0.35));
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // A light strip near the top edge.
  cairo_rectangle(cr, 7, 3.5, w - 14, 2);
  SetColor(cr, {1, 1, 1}, 0.6);
  cairo_fill(cr);
}

void DrawLifeIcon(Canvas& c) {
  // A single small fighter placed 11.5 pixels from the right edge, then outlined.
  RenderMesh(c.Cr(), FighterMesh(C(kHull), C(kPlayers[0]), C(kCanopy)), 40, 0.46, c.Width() - 11.5,
             c.Height() / 2.0, 0);
  OutlineSilhouette(c, kOutline);
}

// A small radar on the right console, sweeping over 8 frames.
void DrawRadar(Canvas& c, int frame) {
  cairo_t* cr = c.Cr();
  // The radius fills the frame minus a 2-pixel margin.
  const double cx = c.Width() / 2.0, cy = c.Height() / 2.0, r = c.Width() / 2.0 - 2;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  SetColor(cr, C(0x06140c));
  cairo_fill_preserve(cr);
  SetColor(cr, C(0x2a8a4a));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
  cairo_move_to(cr, cx - r, cy); cairo_line_to(cr, cx + r, cy);
  cairo_move_to(cr, cx, cy - r); cairo_line_to(cr, cx, cy + r);
  SetColor(cr, C(0x1c5a30));
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  // The sweep starts pointing up and turns π/4 per frame, so the 8 frames make one full turn.
  const double a = -M_PI / 2 + frame * M_PI / 4;
  // Six wedges of 0.12 radians each trail behind the sweep, fading from half opacity.
  for (int k = 0; k < 6; ++k) {
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r - 1, a - (k + 1) * 0.12, a - k * 0.12);
    cairo_close_path(cr);
    SetColor(cr, C(kGreen), 0.5 * (1 - k / 6.0));
    cairo_fill(cr);
  }
  // Two blips that light when the sweep passes.
  const double blips[2][2] = {{0.5, -0.4}, {-0.35, 0.45}};
  for (const auto& b : blips) {
    const double ba = std::atan2(b[1], b[0]);
    // d is how far the sweep has turned past the blip, wrapped into [0, 2π); adding 4π keeps
    // fmod's argument positive.
    double d = std::fmod(a - ba + 4 * M_PI, 2 * M_PI);
    // Brightness falls from 1 to 0 over 1.6 radians after the sweep crosses the blip, and is
    // otherwise held at 0.15.
    const double bright = d < 1.6 ? 1 - d / 1.6 : 0.15;
    Glow(cr, cx + b[0] * r, cy + b[1] * r, 3, C(0x9cffb0), bright);
  }
}

// ---------------------------------------------------------------- output

struct Picture {
  const char* file;
  // width and height are the whole sheet; framesH counts frames across and framesV down.
  int width, height, framesH, framesV;
  std::function<void(Canvas&, int)> draw;  // drawn frame by frame
  bool opaque = false;                     // false: keyed on black (or magenta for the splash)
  uint32_t key = kKeyColor;
  bool splash = false;                     // keyed by its top-left pixel instead
};

// Pixels equal to the key are stored unchanged and every other pixel gets full alpha, so the key
// pixels stay distinguishable from drawn ones.
platform::DxgEntry SheetEntry(const std::string& name, const std::vector<uint32_t>& rgb, int w, int h, int fw,
                              int fh, uint32_t key, bool keyed) {
  platform::DxgEntry e;
  e.name = name;
  e.width = w;
  e.height = h;
  e.frameWidth = fw;
  e.frameHeight = fh;
  e.transparent = keyed;
  e.transparentColor = key;
  for (uint32_t p : rgb) e.pixels.push_back((keyed && p == key) ? p : (0xff000000u | p));
  return e;
}

}  // namespace

bool WriteSkinPictures(const std::string& distDir, std::vector<platform::DxgEntry>& sheet, std::string* error) {
  const std::filesystem::path dir = std::filesystem::path(distDir) / "Graficos";
  std::error_code ec;
  // The error code is not checked; a missing folder shows up when WriteBmp24 fails.
  std::filesystem::create_directories(dir, ec);
  const std::vector<Picture> pictures = {
      {"Logo.bmp", 480, 170, 1, 1, [](Canvas& c, int) {
         DrawLogo(c.Cr(), 10, 8, 460);
         DrawFighter(c.Cr(), 30, 2.2, 96, 140, kPlayers[0], 26);
       }, false, kSplashKey, true},
      {"menu_fondo.bmp", 720, 480, 1, 1, [](Canvas& c, int) { DrawMenuBackdrop(c); }, true},
      {"menu_titulo.bmp", 460, 150, 1, 1, [](Canvas& c, int) { DrawTitle(c); }},
      {"menu_nave.bmp", 600, 110, 2, 1, [](Canvas& c, int f) { DrawMenuShip(c, f); }},
      {"menu_flota.bmp", 840, 240, 2, 1, [](Canvas& c, int f) { DrawFleet(c, f); }},
      {"menu_panel.bmp", 240, 212, 1, 1, [](Canvas& c, int) { DrawItemPanel(c); }},
      {"cockpit.bmp", 720, 480, 1, 1, [](Canvas& c, int) { DrawCockpit(c); }},
      {"display.bmp", 3 * 496, 6 * 184, 3, 6, [](Canvas& c, int f) { DrawDisplay(c, f); }},
      {"menuchat.bmp", 224, 22, 1, 1, [](Canvas& c, int) { DrawButtonLight(c, 0); }},
      {"menuplay.bmp", 224, 22, 1, 1, [](Canvas& c, int) { DrawButtonLight(c, 1); }},
      {"menuexit.bmp", 224, 22, 1, 1, [](Canvas& c, int) { DrawButtonLight(c, 2); }},
      {"menustage.bmp", 224, 22, 1, 1, [](Canvas& c, int) { DrawButtonLight(c, 3); }},
      {"ledsleft.bmp", 3 * 26, 14, 3, 1, [](Canvas& c, int f) { DrawLed(c, f, false); }},
      {"ledsright.bmp", 3 * 26, 14, 3, 1, [](Canvas& c, int f) { DrawLed(c, f, true); }},
      {"live.bmp", 40, 16, 1, 1, [](Canvas& c, int) { DrawLifeIcon(c); }},
      {"radar.bmp", 4 * 44, 2 * 44, 4, 2, [](Canvas& c, int f) { DrawRadar(c, f); }},
  };
  for (const auto& p : pictures) {
    // Frame size by integer division; each sheet's size is a multiple of its frame counts, e.g.
    // 1488 / 3 = 496 and 1104 / 6 = 184.
    const int fw = p.width / p.framesH, fh = p.height / p.framesV;
    Canvas canvas(p.width, p.height);
    for (int f = 0; f < p.framesH * p.framesV; ++f) {
      Canvas frame(fw, fh);
      p.draw(frame, f);
      // Frame f goes to column f % framesH and row f / framesH, e.g. display frame 7 lands at
      // (496, 368).
      canvas.Paste(frame, (f % p.framesH) * fw, (f / p.framesH) * fh);
    }
    std::vector<uint32_t> rgb;
    if (p.opaque) {
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) rgb.push_back(canvas.Get(x, y) & 0xffffff);
    } else {
      // Keyed pictures are flattened against their key colour.
      rgb = Flatten(canvas, p.key, kOutline);
      // Checks index 0 for the splash and otherwise the first pixel of row fh - 1, the bottom-left
      // of the first frame, e.g. 479 * 720 for the cockpit.
      if (rgb[p.splash ? 0 : static_cast<size_t>(fh - 1) * p.width] != p.key) {
        if (error) *error = std::string(p.file) + ": the key colour is not in its key pixel";
        return false;
      }
    }
    if (!WriteBmp24((dir / p.file).string(), p.width, p.height, rgb, error)) return false;
    // The entry is built from the same rgb as the BMP, so the sheet matches the file.
    sheet.push_back(SheetEntry(p.file, rgb, p.width, p.height, fw, fh, p.key, !p.opaque));
  }
  return true;
}

}  // namespace art
