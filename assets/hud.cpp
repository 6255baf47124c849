// The head-up display: the power-up bar slots, the name box, the counters panel, the life and
// progress marks, the scroll-speed bar and the big "start" / game-over / time-over captions.
#include <cmath>
#include <string>

#include "assets/mesh.h"
#include "assets/palette.h"
#include "assets/pictures.h"
#include "assets/pixel_font.h"

namespace art {

namespace {

using namespace palette;

// Packs alpha and the 0-to-1 components into 8-bit ARGB, rounding each to the nearest value.
uint32_t Argb(Rgb c, double a = 1.0) {
  return (static_cast<uint32_t>(a * 255 + 0.5) << 24) | (static_cast<uint32_t>(c.r * 255 + 0.5) << 16) |
         (static_cast<uint32_t>(c.g * 255 + 0.5) << 8) | static_cast<uint32_t>(c.b * 255 + 0.5);
}

// Luminance with fixed weights, keeping 15% of the original hue so a greyed slot still hints at
// its colour.
Rgb Grey(Rgb c) {
  const double l = 0.3 * c.r + 0.55 * c.g + 0.15 * c.b;
  return Mix({l, l, l}, c, 0.15);
}

// Slot background: bit 0 of the frame = the bar cursor is here, bit 1 = the slot is at its maximum.
void DrawSlotBack(Canvas& f, int frame) {
  cairo_t* cr = f.Cr();
  // The four frames cover each combination: 0 plain, 1 lit, 2 maxed, 3 lit and maxed.
  const bool lit = frame & 1, maxed = frame & 2;
  const double w = f.Width(), h = f.Height();
  // The same rounded path serves both the gradient fill and the border stroke below.
  RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 4);
  Rgb top = lit ? C(0x6a5a1a) : C(kPanel), bottom = lit ? C(0x2a1e08) : C(kPanelDark);
  if (maxed) { top = Grey(top); bottom = Grey(bottom); }
  FillVertical(cr, 1.5, h - 1.5, top, bottom, 0.95);
  // Lit wins over maxed for the border colour, and a lit border is twice as thick.
  SetColor(cr, lit ? C(kGold) : maxed ? C(0x5a5f6a) : C(kPanelLight));
  cairo_set_line_width(cr, lit ? 2.0 : 1.0);
  cairo_stroke(cr);
  // Inner top highlight.
  cairo_move_to(cr, 5, 3.5);
  cairo_line_to(cr, w - 5, 3.5);
  SetColor(cr, {1, 1, 1}, lit ? 0.45 : 0.18);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// One icon per weapon slot; AddHud pairs each with a name, label and colour.
enum class Icon { Speed, Missile, Beam, UpLaser, Diagonal, Ripple, Laser, Option, Shield };

// Draws in the slot's 40 x 32 coordinates; bolt lays a translucent stroke twice as wide under a
// lighter core for a glow.
void DrawIconShape(cairo_t* cr, Icon icon, Rgb c) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto bolt = [&](double x0, double y0, double x1, double y1, double w) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColor(cr, c, 0.35);
    cairo_set_line_width(cr, w * 2);
    cairo_stroke(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetColor(cr, Lighten(c, 0.6));
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
  };
  switch (icon) {
    case Icon::Speed:
      // Two chevrons, the second lighter, with three speed lines behind them that shorten by one
      // pixel each.
      for (int i = 0; i < 2; ++i) {
        const double x = 13 + i * 8;
        cairo_move_to(cr, x, 6); cairo_line_to(cr, x + 7, 12.5); cairo_line_to(cr, x, 19);
        SetColor(cr, Lighten(c, 0.3 * i));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
      }
      for (int i = 0; i < 3; ++i) bolt(4, 8 + i * 4.5, 9 - i, 8 + i * 4.5, 1);
      break;
    case Icon::Missile:
      cairo_move_to(cr, 8, 6);
      cairo_curve_to(cr, 16, 6, 20, 10, 24, 17);
      SetColor(cr, c, 0.5);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      // Save and restore confine the translate and rotate to the missile body, so later drawing
      // uses slot coordinates again.
      cairo_save(cr);
      cairo_translate(cr, 26, 16);
      cairo_rotate(cr, 0.9);
      RoundedRect(cr, -7, -2.5, 12, 5, 2.4);
      SetColor(cr, Lighten(c, 0.4));
      cairo_fill(cr);
      // Both fins go into one path and are filled together.
      cairo_move_to(cr, -7, -2.5); cairo_line_to(cr, -9.5, -5); cairo_line_to(cr, -4, -2.5);
      cairo_move_to(cr, -7, 2.5); cairo_line_to(cr, -9.5, 5); cairo_line_to(cr, -4, 2.5);
      SetColor(cr, Darken(c, 0.2));
      cairo_fill(cr);
      cairo_restore(cr);
      break;
    case Icon::Beam:
      bolt(10, 12.5, 31, 12.5, 3);
      bolt(5, 12.5, 9, 12.5, 2);
      break;
    case Icon::UpLaser:
      bolt(10, 8, 30, 8, 3);
      bolt(14, 15, 26, 15, 2);
      bolt(17, 20, 23, 20, 1.5);
      break;
    case Icon::Diagonal:
      bolt(11, 19, 19, 11, 2.5);
      bolt(21, 9, 27, 3, 2.5);
      bolt(11, 6, 19, 14, 2.5);
      bolt(21, 16, 27, 22, 2.5);
      break;
    case Icon::Ripple:
      for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 10 + i * 6, 12.5);
        // A scaled unit arc gives an ellipse; restoring before the stroke keeps the line width
        // from being scaled too.
        cairo_scale(cr, 2.5 + i * 1.6, 3 + i * 2.6);
        cairo_arc(cr, 0, 0, 1, -1.2, 1.2);
        cairo_restore(cr);
        SetColor(cr, Lighten(c, 0.2 * i));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
      break;
    case Icon::Laser:
      bolt(4, 12.5, 35, 12.5, 2);
      Glow(cr, 34, 12.5, 5, Lighten(c, 0.5), 0.8);
      break;
    case Icon::Option: {
      cairo_arc(cr, 20, 12.5, 7, 0, 2 * M_PI);
      cairo_pattern_t* p = cairo_pattern_create_radial(18, 10, 1, 20, 12.5, 7);
      const Rgb hi = Lighten(c, 0.7), lo = Darken(c, 0.4);
      cairo_pattern_add_color_stop_rgb(p, 0, hi.r, hi.g, hi.b);
      cairo_pattern_add_color_stop_rgb(p, 1, lo.r, lo.g, lo.b);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      break;
    }
    case Icon::Shield:
      // Four curves make a pointed shield shape, filled with a vertical gradient and rimmed in a
      // lighter line.
      cairo_move_to(cr, 20, 3.5);
      cairo_curve_to(cr, 25, 5.5, 28, 5.5, 29, 5.5);
      cairo_curve_to(cr, 29, 14, 26, 19, 20, 22);
      cairo_curve_to(cr, 14, 19, 11, 14, 11, 5.5);
      cairo_curve_to(cr, 12, 5.5, 15, 5.5, 20, 3.5);
      cairo_close_path(cr);
      FillVertical(cr, 3.5, 22, Lighten(c, 0.55), Darken(c, 0.3));
      SetColor(cr, Lighten(c, 0.7));
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      break;
  }
}

void DrawSlotIcon(Canvas& f, int frame, Icon icon, const char* label, uint32_t color) {
  const bool lit = frame & 1, maxed = frame & 2;
  Rgb c = C(color);
  // Greying happens before lightening, so a lit maxed icon is a lighter grey.
  if (maxed) c = Grey(c);
  if (lit) c = Lighten(c, 0.25);
  DrawIconShape(f.Cr(), icon, c);
  // Label centred at the bottom, with a dark shadow.
  const int x = (f.Width() - TinyTextWidth(label)) / 2;
  DrawTinyText(f, label, x + 1, 25, 0xff000000u | kOutline);
  // Label colour: lit gives yellow, or light grey when also maxed; unlit gives the highlight
  // colour, or a dim grey when maxed.
  DrawTinyText(f, label, x, 24, Argb(lit ? (maxed ? C(0xc0c0c0) : C(kYellow)) : maxed ? C(0x7a7f8a) : C(kHighlight)));
}

void DrawNameBoxBack(Canvas& f) {
  cairo_t* cr = f.Cr();
  RoundedRect(cr, 0.5, 0.5, f.Width() - 1, f.Height() - 1, 5);
  FillVertical(cr, 0, f.Height(), C(kPanel), C(kPanelDark), 0.9);
  // Clears the rounded path left after the fill, so the scan lines don't stroke the box too.
  cairo_new_path(cr);
  // Faint scan lines.
  for (int y = 3; y < f.Height() - 2; y += 3) {
    cairo_move_to(cr, 4, y + 0.5);
    cairo_line_to(cr, f.Width() - 4, y + 0.5);
  }
  SetColor(cr, C(kHighlight), 0.07);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void DrawNameBoxFrame(Canvas& f) {
  cairo_t* cr = f.Cr();
  const double w = f.Width(), h = f.Height();
  // A dark 2-pixel rim first, then a 1-pixel gradient line half a pixel inside it.
  RoundedRect(cr, 1, 1, w - 2, h - 2, 5);
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, 4.5);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
  const Rgb a = C(kHighlight), b = C(kPanelLight);
  cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
  cairo_pattern_add_color_stop_rgb(p, 1, b.r * 0.6, b.g * 0.6, b.b * 0.6);
  cairo_set_source(cr, p);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_pattern_destroy(p);
  // Corner studs.
  for (double x : {6.0, w - 6.0}) {
    cairo_arc(cr, x, h / 2, 1.6, 0, 2 * M_PI);
    SetColor(cr, C(kGold));
    cairo_fill(cr);
  }
}

// A bevelled box outline in marcador-local coordinates; `fill` darkens its inside.
void PanelBox(cairo_t* cr, double x0, double y0, double x1, double y1, bool fill) {
  // The 0.5 inset puts the strokes on pixel centres.
  RoundedRect(cr, x0 + 0.5, y0 + 0.5, x1 - x0 - 1, y1 - y0 - 1, 4);
  if (fill) FillVertical(cr, y0, y1, C(kPanelDark), Darken(C(kPanelDark), 0.4), 0.7);
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 2.5);
  // The dark wide stroke goes first and the light 1-pixel stroke over the same path, leaving a
  // light line inside a dark rim.
  cairo_stroke_preserve(cr);
  SetColor(cr, C(kPanelLight));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // A highlight along the top inside edge gives the bevel.
  cairo_move_to(cr, x0 + 4, y0 + 1.5);
  cairo_line_to(cr, x1 - 4, y0 + 1.5);
  SetColor(cr, C(kHighlight), 0.6);
  cairo_stroke(cr);
}

void Label(Canvas& f, const char* text, int x, int y) {
  // The pen moves 6 pixels per character even when a glyph is missing, so the text keeps its
  // spacing.
  int pen = x;
  for (char32_t ch : DecodeUtf8(text)) {
    if (const auto* g = Glyph5x7(ch)) {
      DrawGlyph(f, *g, pen + 1, y + 1, 1, 0xff000000u | kOutline);
      DrawGlyph(f, *g, pen, y, 1, Argb(C(0x86a8e0)));
    }
    pen += 6;
  }
}

// The counters panel, drawn at screen (1, 4) over the time, lives, stage name and speed bar
// and under the two scores: only the score boxes have a filled inside.
void DrawMarcador(Canvas& f) {
  cairo_t* cr = f.Cr();
  // Boxes are written in screen coordinates, and these offsets turn them into canvas coordinates;
  // the score box's left edge 490 becomes 489 and its top 4 becomes 0.
  const double ox = -1, oy = -4;  // screen -> local
  PanelBox(cr, 118 + ox, 4 + oy, 242 + ox, 26 + oy, true);    // total score
  PanelBox(cr, 316 + ox, 4 + oy, 374 + ox, 26 + oy, false);   // time
  PanelBox(cr, 490 + ox, 4 + oy, 614 + ox, 26 + oy, true);    // score
  PanelBox(cr, 430 + ox, 21 + oy, 502 + ox, 35 + oy, false);  // speed bar
  // Progress rail with ticks; the ship marks run along it.
  cairo_move_to(cr, 13 + ox, 28.5 + oy);
  cairo_line_to(cr, 126 + ox, 28.5 + oy);
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_move_to(cr, 13 + ox, 28.5 + oy);
  cairo_line_to(cr, 126 + ox, 28.5 + oy);
  SetColor(cr, C(kPanelLight));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  for (int i = 0; i <= 5; ++i) {
    // Six ticks 21 pixels apart, rounded then offset by 0.5 for crisp 1-pixel lines: 16.5, 37.5
    // and so on up to 121.5.
    const double x = std::round(17 + ox + i * 21.0) + 0.5;
    cairo_move_to(cr, x, 25.5 + oy);
    cairo_line_to(cr, x, 31.5 + oy);
  }
  SetColor(cr, C(kHighlight), 0.8);
  cairo_stroke(cr);
  // The goal flag at the end of the rail.
  cairo_rectangle(cr, 127 + ox, 24 + oy, 5, 4);
  SetColor(cr, C(kGold));
  cairo_fill(cr);
  // Label takes whole pixels, hence the casts of the offsets.
  Label(f, "TOTAL", 86 + static_cast<int>(ox), 11 + static_cast<int>(oy));
  Label(f, "TIME", 288 + static_cast<int>(ox), 11 + static_cast<int>(oy));
  Label(f, "SCORE", 456 + static_cast<int>(ox), 11 + static_cast<int>(oy));
}

void DrawLifeIcon(Canvas& f) {
  const Mesh ship = FighterMesh(C(kHull), C(kPlayers[0]), C(kCanopy));
  RenderMesh(f.Cr(), ship, 40, 0.46, f.Width() - 11.5, f.Height() / 2.0, 0);
  // The outline goes on after rendering so it wraps the finished ship.
  OutlineSilhouette(f, kOutline);
}

void DrawSpeedSegment(Canvas& f, int i) {
  cairo_t* cr = f.Cr();
  // Sixteen frames, one per speed level: t runs 0 to 1, colour from green through yellow to red,
  // height from 4 to 10 pixels on the bottom edge; frame 5 gives t = 1/3 and height 6.
  const double t = i / 15.0;
  const Rgb c = t < 0.5 ? Mix(C(kGreen), C(kYellow), t * 2) : Mix(C(kYellow), C(kRed), (t - 0.5) * 2);
  const double h = 4 + 6 * t;
  cairo_rectangle(cr, 1, f.Height() - h, 3, h);
  FillVertical(cr, f.Height() - h, f.Height(), Lighten(c, 0.4), Darken(c, 0.2));
  // Discards the filled rectangle's path so it doesn't carry into the next drawing.
  cairo_new_path(cr);
}

void DrawProgressMark(Canvas& f, Rgb c) {
  // An 8 x 7 arrow pointing right; the top three rows are lighter.
  static const char* rows[] = {"........", ".XX.....", ".XXXX...", ".XXXXXX.", ".XXXX...", ".XX.....", "........"};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x)
      if (rows[y][x] == 'X') f.Set(x, y, Argb(y < 3 ? Lighten(c, 0.45) : c));
  OutlineSilhouette(f, kOutline);
}

// A big caption in heavy italic letters with a metallic gradient and a dark rim.
void DrawCaption(Canvas& f, const char* text, Rgb top, Rgb bottom) {
  cairo_t* cr = f.Cr();
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_OBLIQUE, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 20);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  // Measures at size 20, then scales to fit a 3-pixel margin on every side, taking the tighter of
  // the width and height ratios.
  const double scale = std::min((f.Width() - 6) / e.width, (f.Height() - 6) / e.height);
  cairo_set_font_size(cr, 20 * scale);
  cairo_text_extents(cr, text, &e);
  // The bearings centre the ink itself rather than the pen origin.
  const double x = (f.Width() - e.width) / 2 - e.x_bearing, y = (f.Height() - e.height) / 2 - e.y_bearing;
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text);
  SetColor(cr, C(kOutline));
  cairo_set_line_width(cr, 3);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The rim is stroked 3 pixels wide and the fill then covers its inner half, so only 1.5 pixels
  // of rim show outside the letters.
  cairo_stroke_preserve(cr);
  // The gradient runs over the text's own height: white to the top colour, a sharp drop to 70% of
  // the bottom colour at the middle, then the bottom colour, for a metallic horizon.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y + e.y_bearing, 0, y + e.y_bearing + e.height);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.35, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 0.5, bottom.r * 0.7, bottom.g * 0.7, bottom.b * 0.7);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

}  // namespace

void AddHud(Pictures& out) {
  // Four background frames, one for each lit and maxed combination.
  out.push_back(Strip("arma_fondo", 40, 32, 4, DrawSlotBack));
  struct Slot { const char* name; Icon icon; const char* label; uint32_t color; };
  const Slot slots[] = {{"arma_speed", Icon::Speed, "SPEED", kEnergy},
                        {"arma_missile", Icon::Missile, "MISSILE", kHull},
                        {"arma_normal", Icon::Beam, "BEAM", kEnergy},
                        {"arma_uplaser", Icon::UpLaser, "UP LASER", 0x6ef0c0},
                        {"arma_diagonal", Icon::Diagonal, "DIAGONAL", 0x6ef0c0},
                        {"arma_ripple", Icon::Ripple, "RIPPLE", 0x6f8cff},
                        {"arma_laser", Icon::Laser, "LASER", kEnergy},
                        {"arma_option", Icon::Option, "OPTION", kFire},
                        {"arma_shield", Icon::Shield, "SHIELD", kEnergyDeep}};
  for (const auto& s : slots) {
    // Each weapon gets four icon frames with the same bit meanings as the background, so the two
    // layers stay in step.
    out.push_back(Strip(s.name, 40, 32, 4, [&](Canvas& f, int i) { DrawSlotIcon(f, i, s.icon, s.label, s.color); }));
  }
  out.push_back(Strip("arma_recuadro_fondo", 251, 20, 1, [](Canvas& f, int) { DrawNameBoxBack(f); }, 0, false));
  out.push_back(Strip("arma_recuadro", 251, 20, 1, [](Canvas& f, int) { DrawNameBoxFrame(f); }));
  out.push_back(Strip("vida", 40, 16, 1, [](Canvas& f, int) { DrawLifeIcon(f); }));
  // One frame per speed level segment.
  out.push_back(Strip("BarraVelocidad", 4, 10, 16, DrawSpeedSegment));
  out.push_back(Strip("marcador", 638, 32, 1, [](Canvas& f, int) { DrawMarcador(f); }));
  out.push_back(Strip("PosNave1", 8, 8, 1, [](Canvas& f, int) { DrawProgressMark(f, C(kEnergy)); }));
  out.push_back(Strip("PosNave2", 8, 8, 1, [](Canvas& f, int) { DrawProgressMark(f, C(kYellow)); }));
  out.push_back(Strip("start", 80, 24, 1, [](Canvas& f, int) { DrawCaption(f, "START", C(kEnergy), C(kEnergyDeep)); }));
  out.push_back(Strip("GameOver", 120, 24, 1, [](Canvas& f, int) { DrawCaption(f, "GAME OVER", C(0xff7a5a), C(kFireDeep)); }));
  out.push_back(Strip("TimeOver", 120, 24, 1, [](Canvas& f, int) { DrawCaption(f, "TIME OVER", C(kYellow), C(kFire)); }));
}

}  // namespace art
