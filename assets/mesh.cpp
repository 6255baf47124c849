/*
 * Builds and draws polygon models. Mesh collects Face polygons, and FighterMesh assembles the
 * player's craft from lofted fuselage rings, canopy triangles and mirrored wing and fin panels.
 * RenderMesh turns every vertex about the x axis by the roll angle and sorts the faces back to
 * front by mean depth. It then fills each face with its colour lit by a fixed light and highlight.
 * OutlineSilhouette works afterwards on the drawn Canvas, ringing the opaque shape with a
 * one-pixel rim.
 */
#include "assets/mesh.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Normalize(Vec3 v) {
  const double l = std::sqrt(Dot(v, v));
  // A zero-length vector becomes (0,0,1), so a face whose first three points are collinear still
  // gets a usable normal facing the viewer instead of a division by zero.
  return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 0, 1};
}

struct Projected {
  // `face` points back into the mesh being rendered, so the mesh must stay alive while the list is
  // in use.
  std::vector<Vec3> pts;  // rotated
  double depth = 0;
  const Face* face = nullptr;
};

}  // namespace

void Mesh::AddMirrored(const std::vector<Vec3>& pts, Rgb color, double gloss, bool emissive) {
  Add(pts, color, gloss, emissive);
  // Negating z mirrors the polygon and reverses its winding, and reversing the point order
  // restores the original sense.
  std::vector<Vec3> m = pts;
  for (auto& p : m) p.z = -p.z;
  std::reverse(m.begin(), m.end());
  Add(m, color, gloss, emissive);
}

void RenderMesh(cairo_t* cr, const Mesh& mesh, double roll, double scale, double ox, double oy,
                double edgeWidth) {
  // The roll turns y and z about the length axis and leaves x unchanged: at roll 90 a point (x, 1,
  // 0) moves to (x, 0, 1), towards the viewer.
  const double a = roll * M_PI / 180.0;
  const double ca = std::cos(a), sa = std::sin(a);
  std::vector<Projected> list;
  for (const auto& f : mesh.faces) {
    Projected p;
    p.face = &f;
    for (const auto& v : f.points) {
      const Vec3 r{v.x, v.y * ca - v.z * sa, v.y * sa + v.z * ca};
      p.pts.push_back(r);
      p.depth += r.z;
    }
    // Mean z of the rolled points, with max guarding a face that has no points.
    p.depth /= std::max<size_t>(1, f.points.size());
    list.push_back(std::move(p));
  }
  // Ascending depth draws the farthest faces first, so nearer ones paint over them. The stable
  // sort keeps Add order for equal depths, so the order of Add calls decides ties.
  std::stable_sort(list.begin(), list.end(),
                   [](const Projected& l, const Projected& r) { return l.depth < r.depth; });
  const Vec3 light = Normalize({-0.35, 0.85, 0.55});
  // The view direction (0,0,1) added to the light direction gives about the halfway vector used
  // for the specular highlight.
  const Vec3 half = Normalize({-0.35, 0.85, 1.55});
  for (const auto& p : list) {
    if (p.pts.size() < 3) continue;
    // The normal comes from the first three points and is turned towards the viewer, so winding
    // never changes how a face is lit.
    Vec3 n = Normalize(Cross(Sub(p.pts[1], p.pts[0]), Sub(p.pts[2], p.pts[0])));
    if (n.z < 0) n = {-n.x, -n.y, -n.z};
    const Face& f = *p.face;
    Rgb c = f.color;
    if (!f.emissive) {
      const double diffuse = std::max(0.0, Dot(n, light));
      // Shade runs from 0.38 for a face turned away from the light up to 1.10, and each channel is
      // clamped at 1. The exponent 24 keeps the white highlight narrow, and gloss scales its
      // strength.
      const double shade = 0.38 + 0.72 * diffuse;
      c = {std::min(1.0, c.r * shade), std::min(1.0, c.g * shade), std::min(1.0, c.b * shade)};
      const double shine = f.gloss * std::pow(std::max(0.0, Dot(n, half)), 24);
      c = Mix(c, {1, 1, 1}, std::min(1.0, shine));
    }
    cairo_new_path(cr);
    for (size_t i = 0; i < p.pts.size(); ++i) {
      // Screen y is flipped because model y points up: with scale 2 and ox 64, the point (10, 5)
      // lands at (84, oy - 10).
      const double sx = ox + p.pts[i].x * scale, sy = oy - p.pts[i].y * scale;
      if (i == 0) cairo_move_to(cr, sx, sy); else cairo_line_to(cr, sx, sy);
    }
    cairo_close_path(cr);
    SetColor(cr, c);
    // A positive edge width strokes the filled polygon in a darker, 90% opaque shade with round
    // joins. Zero or less only fills it.
    if (edgeWidth > 0) {
      cairo_fill_preserve(cr);
      SetColor(cr, Darken(c, 0.55), 0.9);
      cairo_set_line_width(cr, edgeWidth);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  }
}

// Each pair of neighbouring stations is joined by six quads, using the ring order top, upper
// right, lower right, bottom, lower left, upper left. Sides 2 and 3 form the darker, duller belly,
// and the top quads of the third section carry the accent stripe. A station gives x along the
// length, half-width w, and top and bottom offsets from the centre height yc.
Mesh FighterMesh(Rgb hull, Rgb accent, Rgb canopy) {
  Mesh m;
  // Fuselage: a loft of hexagonal sections from the engine block to the needle nose.
  struct Station { double x, w, top, bottom, yc; };
  const Station st[] = {{-18, 3.2, 3.2, -3.2, 0},  {-13, 4.6, 4.2, -3.8, 0}, {-4, 4.4, 4.6, -3.2, 0},
                        {6, 3.0, 3.4, -2.4, -0.2}, {14, 1.6, 1.8, -1.4, -0.4}, {20, 0.2, 0.2, -0.2, -0.6}};
  auto ring = [](const Station& s) {
    return std::vector<Vec3>{{s.x, s.yc + s.top, 0},          {s.x, s.yc + s.top * 0.55, s.w},
                             {s.x, s.yc + s.bottom * 0.5, s.w}, {s.x, s.yc + s.bottom, 0},
                             {s.x, s.yc + s.bottom * 0.5, -s.w}, {s.x, s.yc + s.top * 0.55, -s.w}};
  };
  const Rgb belly = Darken(hull, 0.35);
  for (size_t i = 0; i + 1 < std::size(st); ++i) {
    const auto r0 = ring(st[i]), r1 = ring(st[i + 1]);
    for (int k = 0; k < 6; ++k) {
      const int k1 = (k + 1) % 6;
      const bool under = (k == 2 || k == 3);
      Rgb c = under ? belly : hull;
      if (i == 2 && (k == 0 || k == 5)) c = Mix(hull, accent, 0.55);  // a stripe along the spine
      m.Add({r0[k], r0[k1], r1[k1], r1[k]}, c, under ? 0.1 : 0.45);
    }
  }
  // Engine exhaust face, glowing.
  m.Add(ring(st[0]), {1.0, 0.72, 0.35}, 0, true);
  // Canopy: a raised glass bubble over the front of the fuselage.
  const std::vector<Vec3> c0{{-2, 4.4, 0}, {-2, 3.2, 2.2}, {-2, 3.2, -2.2}};
  // The six canopy triangles fan round `top`, from the rear ring c0 through the side points at x =
  // 3 to the front `tip`. They are darker behind and lighter in front.
  const Vec3 top{3, 6.4, 0}, tip{10, 3.0, 0};
  m.Add({c0[0], c0[1], top}, Darken(canopy, 0.25), 0.9);
  m.Add({c0[2], c0[0], top}, Darken(canopy, 0.25), 0.9);
  m.Add({c0[1], {3, 3.4, 2.4}, top}, canopy, 0.9);
  m.Add({{3, 3.4, -2.4}, c0[2], top}, canopy, 0.9);
  m.Add({{3, 3.4, 2.4}, tip, top}, Lighten(canopy, 0.25), 1.0);
  m.Add({tip, {3, 3.4, -2.4}, top}, Lighten(canopy, 0.25), 1.0);
  // Main wings: swept deltas with a lighter leading edge strip.
  m.AddMirrored({{5, -0.6, 3.6}, {-9, -1.2, 13.5}, {-14, -1.2, 13.5}, {-13, -0.8, 3.8}}, accent, 0.5);
  // A narrow strip lying just in front of the main wing's leading edge, in a lighter accent.
  m.AddMirrored({{5, -0.5, 3.7}, {2.5, -0.6, 5.6}, {-9.5, -1.1, 13.2}, {-9, -1.2, 13.5}},
                Lighten(accent, 0.45), 0.6);
  // Canards.
  m.AddMirrored({{13, -0.3, 1.4}, {8, -0.5, 6.2}, {6, -0.5, 6.2}, {7, -0.3, 1.8}}, accent, 0.5);
  // Twin tail fins, leaning outwards.
  m.AddMirrored({{-8, 3.6, 2.6}, {-15, 9.0, 4.4}, {-19, 9.0, 4.6}, {-18, 3.0, 2.8}}, accent, 0.5);
  // A lighter cap along the upper rear part of each tail fin.
  m.AddMirrored({{-15, 9.0, 4.4}, {-16.5, 9.0, 4.5}, {-18.6, 7.0, 4.3}, {-17.2, 7.0, 4.2}},
                Lighten(accent, 0.5), 0.6);
  return m;
}

void OutlineSilhouette(Canvas& canvas, uint32_t rgb) {
  const int w = canvas.Width(), h = canvas.Height();
  // A pixel counts as solid when its alpha is at least 128. The mask is taken before any drawing,
  // so rim pixels written below never count as solid for their neighbours.
  std::vector<uint8_t> solid(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) solid[static_cast<size_t>(y) * w + x] = (canvas.Get(x, y) >> 24) >= 128;
  auto at = [&](int x, int y) {
    // Pixels outside the canvas are never solid, so a shape touching the border gets no rim beyond
    // it.
    return x >= 0 && y >= 0 && x < w && y < h && solid[static_cast<size_t>(y) * w + x];
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (at(x, y)) continue;
      // Only non-solid pixels with a solid pixel directly left, right, above or below become rim
      // pixels.
      if (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)) {
        const uint32_t p = canvas.Get(x, y);
        // Keep the anti-aliased colour's hue at the rim, but make it dark and opaque.
        const Rgb edge = Mix(FromHex(rgb), FromHex(p & 0xffffff), ((p >> 24) / 255.0) * 0.35);
        // Channels are truncated to whole values, and the pixel is written fully opaque.
        const uint32_t v = (static_cast<uint32_t>(edge.r * 255) << 16) |
                           (static_cast<uint32_t>(edge.g * 255) << 8) | static_cast<uint32_t>(edge.b * 255);
        canvas.Set(x, y, 0xff000000u | v);
      }
    }
  }
}

}  // namespace art
