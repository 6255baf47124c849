#pragma once
// The enemy art kit: colours, the shape builders every enemy picture is made of (shaded with
// gradients, outlined in ink, lit from the top left), the record of one picture of the enemy
// image list and the record of one kind section of Enemigos.ini.
#include <cairo.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "assets/canvas.h"
#include "assets/palette.h"
#include "platform/dxg.h"

namespace enemies {

// The generator's colour helpers and palette, shared with every other picture.
using art::Rgb;
using art::Mix;
using art::Lighten;
using art::Darken;
using art::SetColor;
Rgb Hsl(double hueDegrees, double saturation, double lightness);
std::string TwoDigits(int n);  // kind numbers: 7 -> "07"

// Enemy colours: ink for outlines, metals, and the glows of eyes and cores, from the one palette.
inline const Rgb kInk = art::palette::C(art::palette::kOutline);
inline const Rgb kWhite{1, 1, 1};
inline const Rgb kSteel{0.52, 0.56, 0.64};
inline const Rgb kGunmetal{0.30, 0.32, 0.40};
inline const Rgb kBone{0.86, 0.82, 0.70};
inline const Rgb kGlowRed = art::palette::C(art::palette::kRed);
inline const Rgb kGlowAmber = art::palette::C(art::palette::kFire);
inline const Rgb kGlowCyan = art::palette::C(art::palette::kEnergy);
inline const Rgb kGlowGreen = art::palette::C(art::palette::kGreen);
inline const Rgb kGlowPink = art::palette::C(art::palette::kEnemyShot);

// One frame being drawn, on a canvas of its own (frame coordinates, clipped to the frame).
struct Frame {
  cairo_t* cr = nullptr;
  int index = 0;
  int count = 1;
  double w = 0, h = 0;
  double Phase() const { return count > 1 ? double(index) / count : 0.0; }
  double Wave(double cycles = 1, double offset = 0) const;  // sin over the frame cycle
  double Pulse(double cycles = 1) const { return 0.5 + 0.5 * Wave(cycles); }  // 0..1
};
using DrawFn = std::function<void(const Frame&)>;

// A picture of the enemy image list: frames of frameW x frameH, `across` by `down` of them.
struct Picture {
  std::string name;
  int frameW = 0, frameH = 0;
  int across = 1, down = 1;
  DrawFn draw;
  int Frames() const { return across * down; }
};

// How the further variants of a kind are made from variant A.
struct VariantRule {
  std::string kindName;        // e.g. "Enemy06": makes Enemy06B, C and D from Enemy06A
  bool ceilingForCD = false;   // variants C and D hang from the ceiling: frames upside down
};

// One kind section of Enemigos.ini, keys in the order they are written.
class Section {
public:
  explicit Section(std::string name) : name_(std::move(name)) {}
  Section& Set(const std::string& key, int value);
  Section& Set(const std::string& key, bool value);
  Section& Set(const std::string& key, const std::string& value);
  Section& Set(const std::string& key, const char* value) { return Set(key, std::string(value)); }
  const std::string& Name() const { return name_; }
  const std::vector<std::pair<std::string, std::string>>& Keys() const { return keys_; }

private:
  std::string name_;
  std::vector<std::pair<std::string, std::string>> keys_;
};

// Everything the enemy files contribute.
struct Catalogue {
  std::vector<Picture> pictures;
  std::vector<VariantRule> variants;
  std::vector<Section> sections;
};

// An extra part of a base or boss: picture "<prefix><index>_<NN>A" (index 2..6).
struct ExtraPart {
  int index;
  int w, h, frames;
  DrawFn draw;
};
// Writes "<prefix><i>Enabled" (and the frame keys of present parts) for parts 2..6, and adds the
// pictures of the present parts. `prefix` is "Bas" or "Bos", `nn` the two-digit kind number.
void AddExtraParts(Section& s, Catalogue& cat, const std::string& prefix, const std::string& nn,
                   const std::vector<ExtraPart>& parts);
// The keys every base and boss section ends with; adds the finished section to the catalogue.
void FinishKindSection(Section s, Catalogue& cat, int velocidad, int disparo, int param1, int param2,
                       const std::string& help);
void AddAirKinds(Catalogue& cat);
void AddBaseKinds(Catalogue& cat);
void AddBossKinds(Catalogue& cat);
void AddLasers(Catalogue& cat);

// Draws a picture into a list entry (art::Strip: transparent colour by the game's rule).
// Throws std::runtime_error when the corner pixel that names the transparent colour is drawn over.
platform::DxgEntry RenderPicture(const Picture& picture);
// A variant: the same picture turned round the colour wheel (greys keep their colour).
platform::DxgEntry ShiftHue(const platform::DxgEntry& entry, const std::string& name, double degrees);
// A ceiling variant: every frame upside down.
void FlipFramesVertically(platform::DxgEntry& entry);

// ---- shape builders. Paths are built by the caller or by the builder; fills consume the path.
void PolygonPath(cairo_t* cr, const std::vector<std::pair<double, double>>& points);
// Fills the current path with a vertical light-to-dark gradient between y0 and y1 and inks it.
void FillShaded(cairo_t* cr, Rgb base, double y0, double y1, double line = 1.3);
// Fills the current path with a radial gradient lit at (lx, ly), radius r, and inks it.
void FillLit(cairo_t* cr, Rgb base, double lx, double ly, double r, double line = 1.3);
// A shaded, outlined ellipse.
void Ball(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb base, double line = 1.3);
// A glowing light: white-hot centre fading to `c` at radius r (inside r only).
void HotGlow(cairo_t* cr, double cx, double cy, double r, Rgb c, double intensity = 1.0);
// An eye: white, iris, pupil looking along (lookX, lookY) in -1..1, lid closing 0..1.
void Eye(cairo_t* cr, double cx, double cy, double r, Rgb iris, double lookX = 0, double lookY = 0,
         double lid = 0);
// A thick outlined stroke through the points (legs, arms, antennae, struts).
void Limb(cairo_t* cr, const std::vector<std::pair<double, double>>& points, double width, Rgb c);
// A riveted armour plate.
void Plate(cairo_t* cr, double x, double y, double w, double h, double r, Rgb c, bool rivets = true);
// A gun barrel from (x, y) along `angle` (radians, 0 = right), with a dark bore at its end.
void Barrel(cairo_t* cr, double x, double y, double length, double thick, double angle, Rgb c);
// An engine flame from (x, y) pointing right, length scaled by `flicker` 0..1.
void Flame(cairo_t* cr, double x, double y, double length, double thick, double flicker,
           Rgb hot = kGlowAmber);
// n spikes around a circle of radius r, each `len` long, rotated by `rot` radians.
void Spikes(cairo_t* cr, double cx, double cy, double r, int n, double len, double rot, Rgb c,
            double baseWidth = 0.5);
// A membrane or blade wing from the root, bent toward the tip, `width` across.
void Wing(cairo_t* cr, double rootX, double rootY, double tipX, double tipY, double width, Rgb c,
          double alpha = 1.0);
// Small lit windows or lamps along a line.
void Lamps(cairo_t* cr, double x0, double y0, double x1, double y1, int n, double r, Rgb c,
           double on = 1.0);

// ---- parts of arms and chains, drawn to fill the frame; frame 1 glows brighter than frame 0.
void Segment(const Frame& f, Rgb c);                 // a round link of an arm
void WeakJoint(const Frame& f, Rgb c, Rgb glow);     // the destructible joint of an arm
void Pincer(const Frame& f, Rgb c);                  // a claw pointing right (a zero Angle)
void ChainRing(const Frame& f, Rgb c);               // an iron ring of a hanging chain

}  // namespace enemies
