#pragma once
// Small flat-shaded 3-D models drawn with cairo: the ships are built once as polygons and
// rendered at any roll angle and scale, so the tilt frames, the life icons, the logo and the
// menu fly-by all show the same craft.
#include <vector>

#include "assets/canvas.h"

namespace art {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

struct Face {
  std::vector<Vec3> points;  // a convex polygon
  Rgb color;
  double gloss = 0.3;        // strength of the specular highlight
  bool emissive = false;     // drawn at full brightness (engines, lights)
};

struct Mesh {
  std::vector<Face> faces;
  void Add(std::vector<Vec3> pts, Rgb color, double gloss = 0.3, bool emissive = false) {
    faces.push_back({std::move(pts), color, gloss, emissive});
  }
  // Adds the face and its mirror image across the z = 0 plane.
  void AddMirrored(const std::vector<Vec3>& pts, Rgb color, double gloss = 0.3, bool emissive = false);
};

// x grows to the nose (screen right), y up, z towards the viewer before the roll.
// `roll` in degrees turns the model about its length; (ox, oy) is where x = y = 0 lands.
void RenderMesh(cairo_t* cr, const Mesh& mesh, double roll, double scale, double ox, double oy,
                double edgeWidth);

// The player's fighter with the hull, the accent (wings, fins) and the canopy colours.
Mesh FighterMesh(Rgb hull, Rgb accent, Rgb canopy);

// Surrounds the opaque shape with a one-pixel outline (pixels of alpha below half that touch
// an opaque one take the colour).
void OutlineSilhouette(Canvas& canvas, uint32_t rgb);

}  // namespace art
