// The enemy art kit: colours, rendering a picture into an image-list entry, variants and the
// shape builders.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>

#include "assets/enemies_art.h"

namespace enemies {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Limits an input to the range 0 to 1, so intensity, flicker and lid values outside it act like
// the nearest end instead of overshooting a gradient or a rectangle.
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

void AddStop(cairo_pattern_t* p, double at, Rgb c, double alpha = 1.0) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
}

// Inks the current path (kept) with the outline colour.
void InkPreserve(cairo_t* cr, Rgb base, double line) {
  // A width of zero or less skips the outline entirely, so callers pass 0 to fill without ink, as
  // the iris fill in Eye does.
  if (line <= 0) return;
  SetColor(cr, Mix(kInk, base, 0.18));
  cairo_set_line_width(cr, line);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
}

}  // namespace

// Converts HSL to RGB from chroma c, a hue sector hp in [0,6), the secondary component x and the
// offset m. For example, hue 120, saturation 1, lightness 0.5 gives c=1, hp=2 and x=0, and row 2
// of kOrder yields (0,1,0). Adding 6 before fmod wraps hues down to -360 degrees into the positive
// sectors.
Rgb Hsl(double hueDegrees, double saturation, double lightness) {
  const double c = (1 - std::fabs(2 * lightness - 1)) * saturation;
  const double hp = std::fmod(hueDegrees / 60.0 + 6, 6.0), x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
  const double m = lightness - c / 2;
  // Each row places c, x and 0 into red, green and blue for one 60-degree sector.
  static constexpr int kOrder[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}};
  const double parts[3] = {c, x, 0};
  const int* o = kOrder[static_cast<int>(hp)];
  return {parts[o[0]] + m, parts[o[1]] + m, parts[o[2]] + m};
}

// Zero-pads to at least two digits, so 7 gives "07", while 123 keeps all three digits.
std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Returns a value from -1 to 1 that runs through `cycles` full periods as Phase() rises by one.
// The offset is in whole turns, so 0.25 turns the sine into a cosine.
double Frame::Wave(double cycles, double offset) const {
  return std::sin(2 * kPi * (Phase() * cycles + offset));
}

Section& Section::Set(const std::string& key, int value) { return Set(key, std::to_string(value)); }
// Bools are written as "1" or "0", the same form FinishKindSection uses for its parameter flags.
Section& Section::Set(const std::string& key, bool value) { return Set(key, std::string(value ? "1" : "0")); }
Section& Section::Set(const std::string& key, const std::string& value) {
  // Appends without looking for an existing key, so setting a key twice keeps both entries in
  // order. Returning *this lets calls chain.
  keys_.emplace_back(key, value);
  return *this;
}

void AddExtraParts(Section& s, Catalogue& cat, const std::string& prefix, const std::string& nn,
                   const std::vector<ExtraPart>& parts) {
  // Always writes an Enabled flag for slots 2 through 6. FramesH, FramesV and a picture are added
  // only for the slots found in parts. Parts with other indices are ignored, and when two parts
  // share an index, find_if takes the first. With prefix "Arm", nn "03" and a part at index 4,
  // this gives keys "Arm4…" and the picture "Arm4_03A".
  for (int i = 2; i <= 6; ++i) {
    const std::string key = prefix + std::to_string(i);
    const auto part = std::find_if(parts.begin(), parts.end(), [i](const ExtraPart& p) { return p.index == i; });
    s.Set(key + "Enabled", part != parts.end());
    if (part == parts.end()) continue;
    s.Set(key + "FramesH", part->frames).Set(key + "FramesV", 1);
    cat.pictures.push_back(Picture{key + "_" + nn + "A", part->w, part->h, part->frames, 1, part->draw});
  }
}

void FinishKindSection(Section s, Catalogue& cat, int velocidad, int disparo, int param1, int param2,
                       const std::string& help) {
  // A negative param means the parameter is unused: its flag becomes "0" and its value is stored
  // as 0. So -1 gives "0"/"0", while 5 gives "1"/"5". The section is taken by value and moved into
  // the catalogue.
  s.Set("Velocidad", velocidad).Set("Disparo", disparo).Set("Instancias", 0);
  s.Set("Parametro1", param1 >= 0).Set("Parametro1Value", std::max(param1, 0));
  s.Set("Parametro2", param2 >= 0).Set("Parametro2Value", std::max(param2, 0));
  s.Set("Help", help);
  cat.sections.push_back(std::move(s));
}

platform::DxgEntry RenderPicture(const Picture& picture) {
  return art::Strip(picture.name, picture.frameW, picture.frameH, picture.Frames(),
                    [&](art::Canvas& canvas, int index) {
                      cairo_t* cr = canvas.Cr();
                      // Round caps and joins are set before every frame's draw call, so builders
                      // that set no style of their own get rounded strokes.
                      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                      picture.draw(Frame{cr, index, picture.Frames(), double(picture.frameW),
                                         double(picture.frameH)});
                    },
                    picture.across);
}

platform::DxgEntry ShiftHue(const platform::DxgEntry& entry, const std::string& name, double degrees) {
  platform::DxgEntry out = entry;
  out.name = name;
  // Pixels whose top (alpha) byte is zero are skipped, so transparent areas stay untouched. The
  // alpha byte of every other pixel is kept unchanged.
  for (uint32_t& p : out.pixels) {
    if ((p >> 24) == 0) continue;
    const Rgb c = art::HueShift(art::FromHex(p & 0xffffff), degrees);
    uint32_t rgb = (uint32_t(std::lround(c.r * 255)) << 16) | (uint32_t(std::lround(c.g * 255)) << 8) |
                   uint32_t(std::lround(c.b * 255));
    // Flipping the lowest bit of each channel moves a result that lands exactly on art::kKeyColor
    // one step off it, so a shifted pixel never equals that value.
    if (rgb == art::kKeyColor) rgb ^= 0x010101;
    p = (p & 0xff000000u) | rgb;
  }
  return out;
}

void FlipFramesVertically(platform::DxgEntry& entry) {
  // Frames are stacked vertically. When frameHeight is not positive, the whole image counts as one
  // frame.
  const int fh = entry.frameHeight > 0 ? entry.frameHeight : entry.height;
  // Only whole frames are flipped. With height 10 and fh 4, frames start at rows 0 and 4, and rows
  // 8 and 9 stay as they were.
  for (int top = 0; top + fh <= entry.height; top += fh) {
    // Swapping row y with row fh-1-y mirrors each frame in place. For an odd fh, the middle row is
    // left alone.
    for (int y = 0; y < fh / 2; ++y) {
      auto a = entry.pixels.begin() + size_t(top + y) * entry.width;
      auto b = entry.pixels.begin() + size_t(top + fh - 1 - y) * entry.width;
      std::swap_ranges(a, a + entry.width, b);
    }
  }
}

// ---------------------------------------------------------------- shape builders

void PolygonPath(cairo_t* cr, const std::vector<std::pair<double, double>>& points) {
  // new_sub_path starts the polygon without a line from the previous current point, so several
  // polygons can share one path before a fill.
  if (points.empty()) return;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, points[0].first, points[0].second);
  for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].first, points[i].second);
  cairo_close_path(cr);
}

void FillShaded(cairo_t* cr, Rgb base, double y0, double y1, double line) {
  // The gradient runs down from y0 (light) to y1 (dark), reaching the base colour 35% of the way.
  // The pattern can be destroyed after the fill because cairo has already used it. Ending with
  // new_path means each call consumes the current path.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  AddStop(g, 0.0, Lighten(base, 0.45));
  AddStop(g, 0.35, base);
  AddStop(g, 1.0, Darken(base, 0.55));
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  InkPreserve(cr, base, line);
  cairo_new_path(cr);
}

void FillLit(cairo_t* cr, Rgb base, double lx, double ly, double r, double line) {
  // The highlight is centred on (lx, ly) with an inner radius of 5% of r, and it darkens toward r.
  cairo_pattern_t* g = cairo_pattern_create_radial(lx, ly, r * 0.05, lx, ly, r);
  AddStop(g, 0.0, Lighten(base, 0.65));
  AddStop(g, 0.3, Lighten(base, 0.15));
  AddStop(g, 0.7, base);
  AddStop(g, 1.0, Darken(base, 0.6));
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  InkPreserve(cr, base, line);
  cairo_new_path(cr);
}

void Ball(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb base, double line) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // The scale makes the unit circle an ellipse with radii rx and ry. Restoring before the fill
  // keeps the path as drawn, while the outline width stays unscaled.
  cairo_scale(cr, rx, ry);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  // The light sits up and to the left, at 38% and 45% of the radii, with a reach of 1.5 times the
  // larger radius. With rx=10 and ry=6, the light is at (cx-3.8, cy-2.7) with r=15.
  const double r = std::max(rx, ry) * 1.5;
  FillLit(cr, base, cx - rx * 0.38, cy - ry * 0.45, r, line);
}

void HotGlow(cairo_t* cr, double cx, double cy, double r, Rgb c, double intensity) {
  // The clamped intensity scales the alpha of the inner stops. The outer stop is always fully
  // transparent, so the glow fades out at r, and an intensity of 0 draws nothing visible.
  const double k = Clamp01(intensity);
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  AddStop(g, 0.0, Lighten(c, 0.85), k);
  AddStop(g, 0.35, Lighten(c, 0.3), k);
  AddStop(g, 0.75, c, 0.85 * k);
  AddStop(g, 1.0, c, 0.0);
  cairo_set_source(cr, g);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void Eye(cairo_t* cr, double cx, double cy, double r, Rgb iris, double lookX, double lookY, double lid) {
  Ball(cr, cx, cy, r, r, Mix(kBone, kWhite, 0.5), std::max(1.0, r * 0.18));
  // The iris moves by up to 0.42r and its radius is 0.55r, so look values within ±1 keep it inside
  // the eyeball (0.97r from the centre).
  const double ix = cx + lookX * r * 0.42, iy = cy + lookY * r * 0.42;
  cairo_new_path(cr);
  cairo_arc(cr, ix, iy, r * 0.55, 0, 2 * kPi);
  FillLit(cr, iris, ix - r * 0.2, iy - r * 0.25, r * 0.7, 0);
  SetColor(cr, kInk);
  cairo_arc(cr, ix, iy, r * 0.26, 0, 2 * kPi);
  cairo_fill(cr);
  SetColor(cr, kWhite, 0.9);
  cairo_arc(cr, ix - r * 0.22, iy - r * 0.24, r * 0.13, 0, 2 * kPi);
  cairo_fill(cr);
  if (lid > 0) {  // the lid comes down from the top, clipped to the eyeball
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_clip(cr);
    // The lid height is 2r times the clamped lid value: 0.5 covers the upper half and 1 closes the
    // eye. Restoring drops the clip again.
    cairo_rectangle(cr, cx - r, cy - r, 2 * r, 2 * r * Clamp01(lid));
    FillShaded(cr, Mix(iris, kGunmetal, 0.6), cy - r, cy + r, std::max(1.0, r * 0.15));
    cairo_restore(cr);
  }
}

void Limb(cairo_t* cr, const std::vector<std::pair<double, double>>& points, double width, Rgb c) {
  // Fewer than two points draws nothing. The path is rebuilt before each stroke because
  // cairo_stroke consumes it.
  if (points.size() < 2) return;
  auto path = [&] {
    cairo_new_path(cr);
    cairo_move_to(cr, points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].first, points[i].second);
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  path();
  SetColor(cr, Mix(kInk, c, 0.18));
  // The outline pass is 2.2 wider than the colour pass, leaving 1.1 of ink showing on each side.
  cairo_set_line_width(cr, width + 2.2);
  cairo_stroke(cr);
  path();
  SetColor(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  if (width >= 2.5) {  // a highlight along the upper side
    cairo_save(cr);
    // The highlight path is built while translated up and to the left. After the restore, only the
    // path keeps that offset.
    cairo_translate(cr, -width * 0.12, -width * 0.18);
    path();
    cairo_restore(cr);
    SetColor(cr, Lighten(c, 0.5), 0.7);
    cairo_set_line_width(cr, width * 0.3);
    cairo_stroke(cr);
  }
  cairo_new_path(cr);
}

void Plate(cairo_t* cr, double x, double y, double w, double h, double r, Rgb c, bool rivets) {
  art::RoundedRect(cr, x, y, w, h, r);
  FillShaded(cr, c, y, y + h);
  // bevel: a light line inside the top edge
  SetColor(cr, Lighten(c, 0.6), 0.55);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x + r + 1, y + 1.8);
  cairo_line_to(cr, x + w - r - 1, y + 1.8);
  cairo_stroke(cr);
  // Four rivets sit 3.5 in from each corner, but only on plates wider than 14 and taller than 10.
  if (rivets && w > 14 && h > 10) {
    for (double rx : {x + 3.5, x + w - 3.5})
      for (double ry : {y + 3.5, y + h - 3.5}) {
        SetColor(cr, Darken(c, 0.5));
        cairo_arc(cr, rx, ry, 1.1, 0, 2 * kPi);
        cairo_fill(cr);
        SetColor(cr, Lighten(c, 0.6));
        cairo_arc(cr, rx - 0.35, ry - 0.35, 0.5, 0, 2 * kPi);
        cairo_fill(cr);
      }
  }
}

void Barrel(cairo_t* cr, double x, double y, double length, double thick, double angle, Rgb c) {
  cairo_save(cr);
  // The barrel is drawn along +x in the rotated frame, starting at (x, y), with angle in radians.
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_rectangle(cr, 0, -thick / 2, length, thick);
  FillShaded(cr, c, -thick / 2, thick / 2, 1.1);
  // The muzzle ring covers the last 0.45 thick of the length and stands 1.24 times thick tall. A
  // dark bore strip 1.2 wide caps the tip.
  cairo_rectangle(cr, length - thick * 0.45, -thick * 0.62, thick * 0.45, thick * 1.24);  // muzzle ring
  FillShaded(cr, Darken(c, 0.15), -thick * 0.62, thick * 0.62, 1.1);
  SetColor(cr, kInk);
  cairo_rectangle(cr, length - 1.2, -thick * 0.25, 1.2, thick * 0.5);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Flame(cairo_t* cr, double x, double y, double length, double thick, double flicker, Rgb hot) {
  // The clamped flicker scales the length between 65% and 100%, so length 20 with flicker 0.5
  // gives 16.5. The flame always points along +x, white at the base and transparent at the tip.
  const double len = length * (0.65 + 0.35 * Clamp01(flicker));
  cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x + len, y);
  AddStop(g, 0.0, kWhite, 1.0);
  AddStop(g, 0.25, Lighten(hot, 0.4), 0.95);
  AddStop(g, 0.7, hot, 0.75);
  AddStop(g, 1.0, Mix(hot, kGlowRed, 0.6), 0.0);
  cairo_set_source(cr, g);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y - thick / 2);
  cairo_curve_to(cr, x + len * 0.4, y - thick / 2, x + len * 0.8, y - thick * 0.15, x + len, y);
  cairo_curve_to(cr, x + len * 0.8, y + thick * 0.15, x + len * 0.4, y + thick / 2, x, y + thick / 2);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void Spikes(cairo_t* cr, double cx, double cy, double r, int n, double len, double rot, Rgb c,
            double baseWidth) {
  for (int i = 0; i < n; ++i) {
    // Each spike's base spans a baseWidth fraction of its 2π/n share: 1 makes neighbouring bases
    // touch and 0.5 leaves equal gaps. An n of zero or less draws nothing.
    const double a = rot + 2 * kPi * i / n, half = baseWidth * kPi / n;
    PolygonPath(cr, {{cx + r * std::cos(a - half), cy + r * std::sin(a - half)},
                     {cx + (r + len) * std::cos(a), cy + (r + len) * std::sin(a)},
                     {cx + r * std::cos(a + half), cy + r * std::sin(a + half)}});
    // The gradient spans the whole spiked radius, so every spike shades on the same vertical
    // scale.
    FillShaded(cr, c, cy - r - len, cy + r + len, 1.0);
  }
}

void Wing(cairo_t* cr, double rootX, double rootY, double tipX, double tipY, double width, Rgb c,
          double alpha) {
  const double dx = tipX - rootX, dy = tipY - rootY, len = std::hypot(dx, dy);
  // A zero-length wing returns before dividing by len.
  if (len <= 0) return;
  // (nx, ny) is the perpendicular at half the width. The leading edge bulges by the full offset
  // and the trailing edge by half of it on the other side.
  const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
  cairo_new_path(cr);
  cairo_move_to(cr, rootX, rootY);
  cairo_curve_to(cr, rootX + dx * 0.3 + nx, rootY + dy * 0.3 + ny, rootX + dx * 0.8 + nx,
                 rootY + dy * 0.8 + ny, tipX, tipY);
  cairo_curve_to(cr, rootX + dx * 0.7 - nx * 0.5, rootY + dy * 0.7 - ny * 0.5,
                 rootX + dx * 0.3 - nx * 0.5, rootY + dy * 0.3 - ny * 0.5, rootX, rootY);
  cairo_close_path(cr);
  // An alpha of 1 or more draws an opaque lit wing. Lower values draw a lighter translucent
  // membrane with two veins running to 90% of the length.
  if (alpha >= 1.0) {
    FillLit(cr, c, rootX + dx * 0.3, rootY + dy * 0.3 - width * 0.3, len, 1.1);
    return;
  }
  SetColor(cr, Lighten(c, 0.35), alpha);
  cairo_fill_preserve(cr);
  InkPreserve(cr, c, 1.0);
  cairo_new_path(cr);
  // veins
  SetColor(cr, Darken(c, 0.3), 0.6);
  cairo_set_line_width(cr, 0.7);
  for (double t : {0.35, 0.65}) {
    cairo_move_to(cr, rootX, rootY);
    cairo_line_to(cr, rootX + dx * 0.9 + nx * t, rootY + dy * 0.9 + ny * t);
  }
  cairo_stroke(cr);
}

void Lamps(cairo_t* cr, double x0, double y0, double x1, double y1, int n, double r, Rgb c, double on) {
  for (int i = 0; i < n; ++i) {
    // Lamps are spaced evenly with both ends included, so n=3 gives t = 0, 0.5 and 1. A single
    // lamp sits at the midpoint.
    const double t = n > 1 ? double(i) / (n - 1) : 0.5;
    const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
    SetColor(cr, kInk);
    // A dark backing disc 0.8 larger than the lamp rims each glow.
    cairo_arc(cr, x, y, r + 0.8, 0, 2 * kPi);
    cairo_fill(cr);
    HotGlow(cr, x, y, r * 1.1, c, on);
  }
}

// ---------------------------------------------------------------- parts of arms and chains

void Segment(const Frame& f, Rgb c) {
  cairo_t* cr = f.cr;
  // The radius comes from the frame width, less a 1.5 margin so the outline stays inside the
  // frame.
  const double cx = f.w / 2, cy = f.h / 2, r = f.w / 2 - 1.5;
  Ball(cr, cx, cy, r, r, c);
  SetColor(cr, Darken(c, 0.5), 0.8);
  cairo_set_line_width(cr, 1);
  cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * kPi);
  cairo_stroke(cr);
  // The glow grows by 0.3 per frame index and is clamped at 1 from index 3 on.
  HotGlow(cr, cx, cy, r * 0.35, kGlowPink, 0.3 + 0.3 * f.index);
}

void WeakJoint(const Frame& f, Rgb c, Rgb glow) {
  cairo_t* cr = f.cr;
  const double cx = f.w / 2, cy = f.h / 2, r = f.w / 2 - 1.5;
  // The spikes turn 0.3 radians per frame index.
  Spikes(cr, cx, cy, r - 2, 6, 2.5, f.index * 0.3, Darken(c, 0.2), 0.5);
  Ball(cr, cx, cy, r - 1.5, r - 1.5, c);
  HotGlow(cr, cx, cy, r * 0.6, glow, 0.7 + 0.3 * f.index);
}

void Pincer(const Frame& f, Rgb c) {
  cairo_t* cr = f.cr;
  // The claws open wider with each frame: 0.25 at index 0 and 0.45 at index 1.
  const double cy = f.h / 2, open = 0.25 + 0.2 * f.index;
  for (int side = 0; side < 2; ++side) {
    // dir mirrors the same curves above and below the centre line to form the two jaws.
    const double dir = side ? 1 : -1;
    cairo_new_path(cr);
    cairo_move_to(cr, f.w * 0.35, cy + dir * 2);
    cairo_curve_to(cr, f.w * 0.55, cy + dir * f.h * (0.35 + open * 0.3), f.w * 0.85, cy + dir * f.h * 0.3,
                   f.w - 1.5, cy + dir * f.h * open * 0.3);
    cairo_curve_to(cr, f.w * 0.75, cy + dir * f.h * 0.12, f.w * 0.6, cy + dir * 3, f.w * 0.45, cy);
    cairo_close_path(cr);
    FillShaded(cr, Lighten(c, 0.1), cy - f.h / 2, cy + f.h / 2, 1.1);
  }
  Ball(cr, f.w * 0.33, cy, f.w * 0.28, f.h * 0.3, c);
  HotGlow(cr, f.w * 0.36, cy, f.h * 0.12, kGlowAmber, 0.8);
}

void ChainRing(const Frame& f, Rgb c) {
  cairo_t* cr = f.cr;
  const double cx = f.w / 2, cy = f.h / 2, r = f.w / 2 - 2;
  SetColor(cr, kInk);
  // The 6-wide ink stroke under the 4-wide colour stroke leaves a 1-pixel dark border on each side
  // of the ring.
  cairo_set_line_width(cr, 6);
  cairo_arc(cr, cx, cy, r - 2, 0, 2 * kPi);
  cairo_stroke(cr);
  SetColor(cr, c);
  cairo_set_line_width(cr, 4);
  cairo_arc(cr, cx, cy, r - 2, 0, 2 * kPi);
  cairo_stroke(cr);
  SetColor(cr, Lighten(c, 0.6), 0.8);
  cairo_set_line_width(cr, 1.2);
  // In cairo's y-down angles, 1.05π to 1.55π runs across the upper-left part of the ring.
  cairo_arc(cr, cx, cy, r - 2.5, kPi * 1.05, kPi * 1.55);
  cairo_stroke(cr);
}

}  // namespace enemies
