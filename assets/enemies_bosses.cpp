// The eleven boss kinds, their extra parts and their cores. Every boss faces left; its laser
// emitters are gun muzzles on its left side, its cores sit in sockets drawn into the body, and
// both positions come from the same table that writes the kind's section.
#include <algorithm>
#include <array>
#include <cmath>

#include "assets/enemies_art.h"

namespace enemies {
namespace {

constexpr double kPi = 3.14159265358979323846;
using Pts = std::vector<std::pair<double, double>>;


constexpr int kHeartSize = 32, kHeartFrames = 8;  // core 1: closed, opening 1-3, open, hurt 5-7
constexpr int kCoreSize = 24, kCoreFrames = 4;    // cores 2-5: whole, hurt, badly hurt, broken

struct Core {
  int x, y;  // top-left of the core's picture on the boss
};
struct Emitter {
  int x, y;         // muzzle: the laser starts here and runs left
  int type;         // 1, 2 or 3
  int length = 14;  // of the barrel, back into the body
};
struct BossKind;
using BodyFn = void (*)(const Frame&, const BossKind&);
struct BossKind {
  int kind;
  int w, h, frames;
  BodyFn draw;
  int animSpeed;
  bool animado;
  int nHits;
  int x1, y1, x2, y2;  // body box (used when the boss has no heart)
  bool normalShoot;
  int shootX, shootY;
  std::vector<Core> cores;  // the first is the heart
  std::vector<Emitter> emitters;
  std::vector<ExtraPart> parts;
  double coreHue;
  int velocidad, disparo, param1, param2;
  const char* help;
};

// ---------------------------------------------------------------- shared boss builders

// An armour shape: shaded fill, seams across it, ink outline.
void Armour(cairo_t* cr, const Pts& pts, Rgb c, double seamStep = 16) {
  double y0 = 1e9, y1 = -1e9, x0 = 1e9, x1 = -1e9;
  for (const auto& [x, y] : pts) {
    y0 = std::min(y0, y); y1 = std::max(y1, y);
    x0 = std::min(x0, x); x1 = std::max(x1, x);
  }
  PolygonPath(cr, pts);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(g, 0, Lighten(c, 0.4).r, Lighten(c, 0.4).g, Lighten(c, 0.4).b);
  cairo_pattern_add_color_stop_rgb(g, 0.3, c.r, c.g, c.b);
  cairo_pattern_add_color_stop_rgb(g, 1, Darken(c, 0.6).r, Darken(c, 0.6).g, Darken(c, 0.6).b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  SetColor(cr, Darken(c, 0.55), 0.7);
  cairo_set_line_width(cr, 1);
  for (double x = x0 + seamStep; x < x1; x += seamStep) {
    cairo_move_to(cr, x, y0);
    cairo_line_to(cr, x - 4, y1);
  }
  cairo_stroke(cr);
  SetColor(cr, Lighten(c, 0.55), 0.35);
  for (double x = x0 + seamStep + 1.2; x < x1; x += seamStep) {
    cairo_move_to(cr, x, y0);
    cairo_line_to(cr, x - 4, y1);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  PolygonPath(cr, pts);
  SetColor(cr, kInk);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
}

// The collar a core sits in: a steel ring round a dark lens of the core's colour.
void Socket(cairo_t* cr, double x, double y, double size, Rgb glow) {
  const double c = size / 2;
  Ball(cr, x + c, y + c, c + 3, c + 3, kSteel, 1.4);
  Ball(cr, x + c, y + c, c - 0.5, c - 0.5, Darken(glow, 0.7), 1.2);
  HotGlow(cr, x + c, y + c, c * 0.5, glow, 0.35);
}

// A gun whose muzzle is at (x, y), pointing left.
void Gun(cairo_t* cr, double x, double y, double length, int type) {
  const double thick = type == 1 ? 8 : 5;
  cairo_save(cr);
  cairo_translate(cr, x + length, y);
  cairo_scale(cr, -1, 1);
  Barrel(cr, 0, 0, length, thick, 0, kSteel);
  cairo_restore(cr);
  HotGlow(cr, x + 1.5, y, thick * 0.35, type == 1 ? kGlowAmber : kGlowRed, 0.8);
}

void Guns(cairo_t* cr, const BossKind& k, size_t first, size_t last) {
  for (size_t i = first; i < k.emitters.size() && i <= last; ++i)
    Gun(cr, k.emitters[i].x, k.emitters[i].y, k.emitters[i].length, k.emitters[i].type);
}

Rgb CoreGlow(const BossKind& k) { return Hsl(k.coreHue, 0.9, 0.55); }

// A core counts only a shot whose first touch on the body lies in the core's box, so every core
// has a slot cut through the body in front of it, from the left edge to two thirds into the core:
// a beam or laser flying along it meets the core first, even one whose hit point lies a third
// behind its front. The slot is kSlotRows tall round the core's middle row, taller than the screw
// laser's four test points (30 rows from top to bottom), so every laser level fits in it with
// room to aim. A deeper core's slot would swallow a core in front of it, so the cores of a kind
// either stand at the same depth (their slots run together) or their slots share no rows. The
// gate fortress's embrasures are wider: the slot runs along their middle, through the collars
// drawn after them.
constexpr int kSlotRows = 39;

void CoreSlots(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  for (size_t j = 0; j < k.cores.size(); ++j) {
    const double size = j == 0 ? kHeartSize : kCoreSize;
    const double middle = k.cores[j].y + size / 2;
    cairo_rectangle(cr, 0, middle - kSlotRows / 2, k.cores[j].x + 2 * size / 3, kSlotRows);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

void Sockets(cairo_t* cr, const BossKind& k) {
  for (size_t j = 0; j < k.cores.size(); ++j)
    Socket(cr, k.cores[j].x, k.cores[j].y, j == 0 ? kHeartSize : kCoreSize, CoreGlow(k));
}

// ---------------------------------------------------------------- cores

// Core 1, the heart: an iris shutter that opens over frames 1-3, then burns and cracks.
void HeartCore(const Frame& f, Rgb glow) {
  cairo_t* cr = f.cr;
  const double c = f.w / 2, r = c - 1.5;
  const double open = std::min(f.index, 4) / 4.0, hurt = f.index > 4 ? (f.index - 4) / 3.0 : 0;
  Ball(cr, c, c, r, r, Darken(glow, 0.55));
  HotGlow(cr, c, c, r * 0.95, Mix(glow, kGlowRed, hurt * 0.5), (0.35 + 0.65 * open) * (1 - 0.35 * hurt));
  if (open < 1) {  // the iris blades
    for (int i = 0; i < 6; ++i) {
      const double a = i * kPi / 3 + open * 0.6, inner = r * open * 0.8;
      PolygonPath(cr, {{c + r * std::cos(a), c + r * std::sin(a)},
                       {c + r * std::cos(a + kPi / 3 + 0.1), c + r * std::sin(a + kPi / 3 + 0.1)},
                       {c + inner * std::cos(a + kPi / 2), c + inner * std::sin(a + kPi / 2)}});
      FillShaded(cr, kSteel, c - r, c + r, 0.9);
    }
  }
  if (hurt > 0) {  // cracks across the open heart
    SetColor(cr, kInk, 0.85);
    cairo_set_line_width(cr, 1.2);
    for (int i = 0; i < f.index - 4; ++i) {
      const double a = 0.7 + i * 2.1;
      cairo_move_to(cr, c + r * 0.15 * std::cos(a), c + r * 0.15 * std::sin(a));
      cairo_line_to(cr, c + r * 0.55 * std::cos(a + 0.3), c + r * 0.55 * std::sin(a + 0.3));
      cairo_line_to(cr, c + r * 0.95 * std::cos(a), c + r * 0.95 * std::sin(a));
    }
    cairo_stroke(cr);
  }
  SetColor(cr, kInk);
  cairo_set_line_width(cr, 1.6);
  cairo_arc(cr, c, c, r, 0, 2 * kPi);
  cairo_stroke(cr);
}

// Cores 2 to 5: a glowing lens that cracks and finally goes dark.
void SideCore(const Frame& f, Rgb glow) {
  cairo_t* cr = f.cr;
  const double c = f.w / 2, r = c - 1.5;
  const bool broken = f.index == 3;
  Ball(cr, c, c, r, r, kGunmetal);
  Ball(cr, c, c, r * 0.7, r * 0.7, broken ? Darken(glow, 0.8) : Darken(glow, 0.3), 1.0);
  if (!broken) HotGlow(cr, c, c, r * 0.65, glow, 1.0 - 0.25 * f.index);
  SetColor(cr, kInk, 0.9);
  cairo_set_line_width(cr, 1.1);
  for (int i = 0; i < f.index * 2; ++i) {
    const double a = 0.5 + i * 1.9;
    cairo_move_to(cr, c, c);
    cairo_line_to(cr, c + r * 0.7 * std::cos(a), c + r * 0.7 * std::sin(a));
  }
  cairo_stroke(cr);
  if (broken) HotGlow(cr, c + 2, c - 1, 2.5, kGlowAmber, 0.7);
}

// ---------------------------------------------------------------- bodies

// Kind 1: wings fold back (frame 0, nose guns 7-10) and spread (last frame, wing guns 1-6); its
// three cores stand one above the other on the shield at its nose.
void Transformer(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const double spread = double(f.index) / (f.count - 1);
  const Rgb hull = Hsl(200, 0.35, 0.45), wing = Hsl(200, 0.4, 0.38);
  const double pivotX = 104, pivotY = 46;
  auto wingShape = [&](bool lower) {
    cairo_save(cr);
    if (lower) {
      cairo_translate(cr, 0, f.h);
      cairo_scale(cr, 1, -1);
    }
    cairo_translate(cr, pivotX, pivotY);
    cairo_rotate(cr, (1 - spread) * 114 * kPi / 180);
    const double s = 0.7 + 0.3 * spread;
    cairo_scale(cr, s, s);
    cairo_translate(cr, -pivotX, -pivotY);
    if (spread > 0.99) {  // the wing guns, muzzles at emitters 1-3 (mirrored: 4-6)
      for (int i = 0; i < 3; ++i) Gun(cr, k.emitters[i].x, k.emitters[i].y, k.emitters[i].length, k.emitters[i].type);
    }
    Armour(cr, {{84, 46}, {44, 6}, {72, 6}, {124, 46}}, wing, 12);
    Lamps(cr, 50, 10, 80, 40, 4, 1.3, kGlowCyan, 0.4 + 0.6 * spread);
    cairo_restore(cr);
  };
  wingShape(true);
  wingShape(false);
  Armour(cr, {{34, 64}, {48, 48}, {80, 40}, {140, 42}, {156, 52}, {156, 76}, {140, 86}, {80, 88}, {48, 80}}, hull);
  Armour(cr, {{22, 8}, {40, 4}, {46, 64}, {40, 124}, {22, 120}}, Darken(hull, 0.2), 14);  // the shield
  Guns(cr, k, 6, 9);
  HotGlow(cr, 152, 64, 6, kGlowCyan, 0.7 + 0.3 * spread);
  Sockets(cr, k);
}

// Kind 2: its four cores one above the other on the shield at its bow.
void Battleship(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const Rgb hull = Hsl(215, 0.25, 0.42), deck = Hsl(30, 0.35, 0.4);
  for (double y : {66.0, 90.0}) Flame(cr, 240, y, 14, 10, f.index ? 1 : 0.5, kGlowCyan);
  Armour(cr, {{10, 70}, {26, 56}, {60, 52}, {200, 52}, {240, 58}, {244, 96}, {200, 104}, {60, 104}, {26, 92}}, hull, 20);
  Armour(cr, {{110, 52}, {122, 24}, {176, 24}, {190, 52}}, Darken(hull, 0.1), 14);
  Armour(cr, {{132, 24}, {138, 10}, {166, 10}, {170, 24}}, deck, 10);
  Armour(cr, {{20, 2}, {40, 6}, {46, 64}, {40, 122}, {20, 126}}, Darken(hull, 0.2), 14);  // the bow shield
  Gun(cr, k.emitters[0].x, k.emitters[0].y, k.emitters[0].length, 1);
  Lamps(cr, 140, 17, 162, 17, 4, 1.5, kGlowAmber, f.index ? 1 : 0.6);
  for (size_t i = 1; i < k.emitters.size(); ++i) {  // deck and keel turrets
    const Emitter& e = k.emitters[i];
    Gun(cr, e.x, e.y, e.length, e.type);
    Ball(cr, e.x + e.length + 2, e.y, 7, 6, deck);
  }
  SetColor(cr, Lighten(hull, 0.5), 0.5);
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, 30, 60);
  cairo_line_to(cr, 236, 62);
  cairo_stroke(cr);
  Sockets(cr, k);
}

// Kind 3's body: an octagonal fortress; its head turns on the central ring, its three cores
// stand one above the other on the front plate, clear of the head.
void TurretFortress(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const Rgb c = Hsl(100, 0.25, 0.4);
  Pts oct;
  for (int i = 0; i < 8; ++i) oct.push_back({80 + 70 * std::cos(kPi / 8 + i * kPi / 4), 80 + 70 * std::sin(kPi / 8 + i * kPi / 4)});
  Armour(cr, oct, c, 18);
  Armour(cr, {{20, 10}, {42, 16}, {46, 80}, {42, 144}, {20, 150}}, Darken(c, 0.25), 14);  // the front plate
  Guns(cr, k, 0, k.emitters.size());
  Ball(cr, 80, 80, 34, 34, kGunmetal, 1.6);
  SetColor(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_arc(cr, 80, 80, 28, 0, 2 * kPi);
  cairo_stroke(cr);
  for (int i = 0; i < 8; ++i) {  // running lights round the rim
    const double a = i * kPi / 4, x = 80 + 60 * std::cos(a), y = 80 + 60 * std::sin(a);
    Lamps(cr, x, y, x, y, 1, 1.6, (i + f.index) % 2 ? kGlowAmber : kGlowRed);
  }
  Sockets(cr, k);
}

// Bos2_03: the head, barrel to the right. Frames 0-2 for a rising sweep, 3-5 for a falling one;
// frame 2 (3) is drawn upright, 0 (5) upside down (shown near half a turn), 1 (4) symmetric.
void TurretHead(const Frame& f) {
  cairo_t* cr = f.cr;
  const int look = f.index < 3 ? f.index : 5 - f.index;  // 2 upright, 1 symmetric, 0 upside down
  const Rgb lamp = f.index < 3 ? kGlowGreen : kGlowRed;
  const double c = f.w / 2;
  cairo_save(cr);
  if (look == 0) {
    cairo_translate(cr, 0, f.h);
    cairo_scale(cr, 1, -1);
  }
  Barrel(cr, c + 4, c - 6, c - 5, 6, 0, kSteel);
  Barrel(cr, c + 4, c + 6, c - 5, 6, 0, kSteel);
  Ball(cr, c - 4, c, 19, 19, Hsl(100, 0.3, 0.45));
  if (look != 1) {
    Armour(cr, {{c - 18, c - 8}, {c - 10, c - 16}, {c + 4, c - 15}, {c + 10, c - 7}}, Hsl(100, 0.3, 0.35), 8);
    HotGlow(cr, c - 2, c - 10, 3, lamp);
  } else {
    HotGlow(cr, c - 14, c, 3.5, lamp);
  }
  Ball(cr, c, c, 7, 7, kGunmetal);
  HotGlow(cr, c, c, 3.5, lamp, 0.9);
  cairo_restore(cr);
}

// Kind 4: a beetle. Frames 0-5 idle, 6-9 the gills flare for the fan (7) and settle. Its three
// cores stand one above the other on the front of its broad head; the fan leaves from the heart.
void Beetle(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const Rgb shell = Hsl(145, 0.45, 0.35), leg = Hsl(145, 0.3, 0.25);
  const bool attack = f.index >= 6;
  const double idle = attack ? 0 : std::sin(2 * kPi * f.index / 6.0);
  const double flare = attack ? std::array<double, 4>{0.5, 1.0, 1.0, 0.4}[f.index - 6] : 0;
  for (int i = 0; i < 3; ++i) {  // legs
    const double hx = 70 + i * 32, sw = (i % 2 ? 1 : -1) * 3 * idle;
    Limb(cr, {{hx, 92}, {hx - 10 + sw, 110}, {hx - 18 + sw, 124}}, 4, leg);
  }
  Ball(cr, 46, 64, 22, 60, Darken(shell, 0.2));  // the head, as tall as the shell
  Guns(cr, k, 0, 3);
  for (double ey : {40.0, 88.0}) Eye(cr, 58, ey, 4, kGlowRed, -0.7, 0, 0.1);
  cairo_new_path(cr);  // the shell, two wing cases
  cairo_move_to(cr, 56, 64);
  cairo_curve_to(cr, 60, 14, 150, 6, 172, 64);
  cairo_curve_to(cr, 150, 122, 60, 114, 56, 64);
  FillLit(cr, shell, 96, 30, 110, 1.8);
  SetColor(cr, kInk);
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, 62, 64);
  cairo_line_to(cr, 170, 64);
  cairo_stroke(cr);
  SetColor(cr, Lighten(shell, 0.6), 0.4 + 0.2 * idle);
  cairo_set_line_width(cr, 3);
  cairo_arc(cr, 112, 60, 44, 1.15 * kPi, 1.55 * kPi);
  cairo_stroke(cr);
  if (attack)  // the gills along the head's seam glow as the fan comes
    for (double y : {50.0, 64.0, 78.0}) HotGlow(cr, 62, y, 3 + 5 * flare, kGlowPink, flare);
  Sockets(cr, k);
}

// Bos2_04: a spine of the beetle's fan, pointing left (a zero Angle).
void Spine(const Frame& f) {
  cairo_t* cr = f.cr;
  const double m = f.h / 2;
  Flame(cr, 12, m, 11, 6, f.index ? 1 : 0.6, kGlowPink);
  PolygonPath(cr, {{1, m}, {9, m - 3.5}, {15, m}, {9, m + 3.5}});
  FillShaded(cr, Lighten(kGlowPink, 0.3), m - 4, m + 4, 1.0);
  HotGlow(cr, 8, m, 2.5, kWhite, 0.9);
}

// Kind 5: a walker. Frames 0-3 walk, 4 crouches with the bomb bay open, 5 jumps. Its three
// cores stand one above the other on the armoured prow, its guns between them.
void Walker(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const Rgb armour = Hsl(30, 0.45, 0.42);
  const bool crouch = f.index == 4, jump = f.index == 5;
  for (int leg = 0; leg < 2; ++leg) {
    const double hx = leg ? 118 : 66, hy = 92;
    double kneeX, kneeY, footX, footY;
    if (jump) {
      kneeX = hx + 16; kneeY = hy + 12; footX = hx + 4; footY = hy + 28;
    } else if (crouch) {
      kneeX = hx - 16; kneeY = hy + 20; footX = hx - 2; footY = f.h - 6;
    } else {
      const double s = std::sin(kPi / 2 * f.index + leg * kPi) * 12;
      kneeX = hx - 10 + s * 0.4; kneeY = hy + 24; footX = hx + s; footY = f.h - 6 - std::max(0.0, -s) * 0.4;
    }
    const Rgb c = leg ? armour : Darken(armour, 0.3);
    Limb(cr, {{hx, hy}, {kneeX, kneeY}, {footX, footY}}, 9, c);
    Ball(cr, kneeX, kneeY, 6, 6, kSteel);
    PolygonPath(cr, {{footX - 14, footY + 4}, {footX - 8, footY - 4}, {footX + 10, footY - 4}, {footX + 14, footY + 4}});
    FillShaded(cr, kGunmetal, footY - 4, footY + 4);
    if (jump) {
      cairo_save(cr);
      cairo_translate(cr, footX, footY + 4);
      cairo_rotate(cr, kPi / 2);
      Flame(cr, 0, 0, 20, 10, 1.0);
      cairo_restore(cr);
    }
  }
  Armour(cr, {{28, 6}, {60, 0}, {100, 0}, {142, 8}, {156, 40}, {146, 80}, {110, 100}, {28, 100}}, armour, 18);
  Armour(cr, {{20, 2}, {46, 2}, {46, 100}, {20, 100}}, Darken(armour, 0.25), 14);  // the prow
  Armour(cr, {{62, 18}, {74, 8}, {104, 8}, {110, 18}}, Darken(kGlowCyan, 0.55), 12);  // cockpit glass
  HotGlow(cr, 86, 13, 4, kGlowCyan, 0.6);
  art::RoundedRect(cr, k.shootX - 14, k.shootY - 6, 28, 8, 2);  // the bomb bay
  FillShaded(cr, kInk, k.shootY - 6, k.shootY + 2, 1.0);
  if (crouch) HotGlow(cr, k.shootX, k.shootY - 2, 10, kGlowAmber);
  Guns(cr, k, 0, k.emitters.size());
  Sockets(cr, k);
}

// Kind 6: a fortress wall. Frame 0 is shut; 1-4 open the six hatches (emitters 1-6) and pulse.
void GateFortress(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const Rgb wall = Hsl(260, 0.2, 0.38);
  const bool open = f.index > 0;
  const double pulse = open ? 0.5 + 0.5 * std::sin(2 * kPi * (f.index - 1) / 4.0) : 0;
  Guns(cr, k, 6, 9);
  Armour(cr, {{18, 4}, {150, 4}, {158, 20}, {158, 332}, {150, 348}, {18, 348}, {12, 330}, {12, 22}}, wall, 22);
  for (double y = 52; y < 340; y += 52) {
    SetColor(cr, kInk, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, 14, y);
    cairo_line_to(cr, 156, y);
    cairo_stroke(cr);
  }
  for (size_t i = 0; i < 6; ++i) {  // hatches, centred on emitters 1-6
    const Emitter& e = k.emitters[i];
    art::RoundedRect(cr, e.x - 11, e.y - 9, 22, 18, 3);
    FillShaded(cr, kInk, e.y - 9, e.y + 9, 1.2);
    if (open) {
      HotGlow(cr, e.x, e.y, 8 + 2 * pulse, kGlowAmber, 0.7 + 0.3 * pulse);
      Plate(cr, e.x - 12, e.y - 16, 24, 6, 1.5, kSteel, false);
      Plate(cr, e.x - 12, e.y + 10, 24, 6, 1.5, kSteel, false);
    } else {
      Plate(cr, e.x - 11, e.y - 9, 22, 18, 3, kSteel);
    }
  }
  // An embrasure through the wall in front of each core, between the hatches: a shot flying
  // along it meets the core first (a core counts only a shot that touches the body there first).
  for (size_t j = 0; j < k.cores.size(); ++j) {
    const double size = j == 0 ? kHeartSize : kCoreSize, top = k.cores[j].y + 3, bottom = k.cores[j].y + size - 3;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 0, top, k.cores[j].x + size / 2, bottom - top);
    cairo_fill(cr);
    cairo_restore(cr);
    Plate(cr, 12, top - 4, k.cores[j].x - 8, 4, 1, Darken(wall, 0.25), false);
    Plate(cr, 12, bottom, k.cores[j].x - 8, 4, 1, Darken(wall, 0.45), false);
  }
  Guns(cr, k, 8, 8);  // the gun in the heart's embrasure
  Lamps(cr, 146, 30, 146, 322, 12, 1.5, open ? kGlowRed : kGlowGreen, open ? 0.6 + 0.4 * pulse : 0.8);
  Sockets(cr, k);
}

// Kind 7: a crab with a shoulder for each arm (arm 1 upper front, arm 2 on the centre) and its
// three cores on its front plate, above and below the shoulders: an arm reaching for a ship takes
// the shots flying level with it, so the heart sits lowest, farthest from both.
void ArmCrab(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const Rgb shell = Hsl(10, 0.5, 0.42);
  for (int i = 0; i < 4; ++i) {
    const double hx = 60 + i * 28, s = ((i + f.index) % 2 ? 3 : -3);
    Limb(cr, {{hx, 104}, {hx + 10 + s, 124}, {hx + 2 + s, 140}}, 5, Darken(shell, 0.3));
  }
  cairo_new_path(cr);
  cairo_move_to(cr, 20, 76);
  cairo_curve_to(cr, 20, 20, 150, 10, 172, 66);
  cairo_curve_to(cr, 160, 118, 40, 124, 20, 76);
  FillLit(cr, shell, 80, 40, 110, 1.8);
  Armour(cr, {{20, 4}, {42, 12}, {48, 72}, {42, 132}, {20, 140}}, Darken(shell, 0.25), 14);  // the front plate
  for (double ex : {56.0, 70.0}) {
    Limb(cr, {{ex + 8, 40}, {ex, 24}}, 3, Darken(shell, 0.2));
    Eye(cr, ex, 20, 5.5, kGlowAmber, -0.6, 0.2);
  }
  Spikes(cr, 96, 70, 56, 9, 5, -kPi * 0.95, Darken(shell, 0.2), 0.35);
  Socket(cr, 29 - 4, 36 - 4, 28, kGunmetal);    // arm 1's shoulder
  Socket(cr, 88 - 14, 72 - 14, 28, kGunmetal);  // arm 2's shoulder on the centre
  Guns(cr, k, 0, k.emitters.size());
  Sockets(cr, k);
}

// Kind 8: an armoured sphere with six shoulders; only its arms can be hurt.
void Hexapod(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const Rgb c = Hsl(280, 0.3, 0.4);
  const double cx = f.w / 2, cy = f.h / 2;
  Guns(cr, k, 0, k.emitters.size());
  Spikes(cr, cx, cy, 56, 12, 14, f.index * kPi / 24, kSteel, 0.4);
  Ball(cr, cx, cy, 60, 60, c, 1.8);
  for (int ring = 0; ring < 2; ++ring) {
    SetColor(cr, Darken(c, 0.5), 0.8);
    cairo_set_line_width(cr, 1.4);
    cairo_arc(cr, cx, cy, 44 - ring * 12, 0, 2 * kPi);
    cairo_stroke(cr);
  }
  const double shoulders[6][2] = {{40, 40}, {80, 16}, {120, 40}, {120, 120}, {80, 144}, {40, 120}};
  for (const auto& s : shoulders) {
    Socket(cr, s[0] - 10, s[1] - 10, 20, kGlowPink);
    HotGlow(cr, s[0], s[1], 4, kGlowPink, 0.5 + 0.5 * f.Pulse());
  }
  Sockets(cr, k);
}

// Kind 9: a citadel; its six pods (parts) sit on the corners and the middle of its edges.
void Citadel(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const Rgb c = Hsl(45, 0.25, 0.4);
  Guns(cr, k, 0, k.emitters.size());
  Armour(cr, {{14, 40}, {40, 22}, {184, 22}, {214, 40}, {214, 136}, {184, 154}, {40, 154}, {14, 136}}, c, 20);
  for (int i = 0; i < 2; ++i) {  // towers at the front, lit slits
    const double y = i ? 104 : 44;
    Armour(cr, {{18, y}, {30, y - 6}, {46, y - 6}, {46, y + 34}, {30, y + 34}, {18, y + 28}}, Darken(c, 0.1), 10);
    Lamps(cr, 30, y + 2, 30, y + 24, 3, 1.4, f.index ? kGlowAmber : kGlowRed);
  }
  Armour(cr, {{64, 60}, {84, 48}, {150, 48}, {170, 60}, {170, 116}, {150, 128}, {84, 128}, {64, 116}}, Darken(c, 0.15), 14);
  Ball(cr, 112, 88, 30, 30, Darken(c, 0.3), 1.6);  // the dome round the heart
  SetColor(cr, Lighten(c, 0.4), 0.4);
  cairo_set_line_width(cr, 2);
  cairo_arc(cr, 112, 88, 26, 1.1 * kPi, 1.6 * kPi);
  cairo_stroke(cr);
  for (int i = 0; i < 6; ++i) {  // mounts under the pods
    const double mx = i % 3 == 0 ? 28 : (i % 3 == 1 ? 140 : 196), my = i < 3 ? 30 : 146;
    Ball(cr, mx, my, 14, 8, kGunmetal);
  }
  for (double y : {70.0, 106.0}) Limb(cr, {{176, y}, {206, y}}, 4, kSteel);  // pipes
  Lamps(cr, 196, 60, 196, 116, 4, 1.5, f.index ? kGlowAmber : kGlowRed);
  Sockets(cr, k);
}

// Bos2_09 (upper pods, gun toward the lower left) and Bos3_09 (lower pods, mirrored).
void Pod(const Frame& f, bool lower) {
  cairo_t* cr = f.cr;
  cairo_save(cr);
  if (lower) {
    cairo_translate(cr, 0, f.h);
    cairo_scale(cr, 1, -1);
  }
  const Rgb c = Hsl(45, 0.45, 0.45);
  Barrel(cr, 22, 30, -20, 7, 0.5, kSteel);
  cairo_save(cr);
  cairo_translate(cr, 22, 30);
  cairo_rotate(cr, kPi - 0.5);
  Barrel(cr, 0, 0, 20, 7, 0, kSteel);
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 6, 24);
  cairo_curve_to(cr, 6, 2, 50, 2, 50, 24);
  cairo_curve_to(cr, 50, 40, 6, 40, 6, 24);
  FillLit(cr, c, 20, 10, 40, 1.6);
  Eye(cr, 28, 24, 7, kGlowRed, -0.5, lower ? -0.5 : 0.5);
  Lamps(cr, 12, 14, 44, 14, 5, 1.2, f.index ? kGlowAmber : kGlowGreen);
  cairo_restore(cr);
}

void Dasher(const Frame& f, const BossKind& k) {  // kind 10: its cores one above the other on the blunt bow
  cairo_t* cr = f.cr;
  const Rgb hull = Hsl(350, 0.4, 0.42);
  for (double y : {40.0, 56.0, 72.0}) Flame(cr, 188, y, 20, 10, f.Wave(1, y / 40) * 0.5 + 0.5);
  Armour(cr, {{22, 6}, {100, 14}, {170, 14}, {190, 32}, {190, 80}, {170, 98}, {100, 98}, {22, 106}}, hull, 18);
  Armour(cr, {{100, 14}, {128, 2}, {170, 2}, {170, 14}}, Darken(hull, 0.2), 12);
  Armour(cr, {{100, 98}, {128, 110}, {170, 110}, {170, 98}}, Darken(hull, 0.3), 12);
  Armour(cr, {{20, 4}, {42, 8}, {42, 104}, {20, 108}}, Darken(hull, 0.25), 12);  // the bow
  Armour(cr, {{60, 56}, {80, 46}, {104, 50}, {104, 62}, {80, 66}}, Darken(kGlowCyan, 0.5), 10);
  HotGlow(cr, 80, 54, 5, kGlowCyan, 0.7);
  Guns(cr, k, 0, k.emitters.size());
  Sockets(cr, k);
}

// Kind 11's head: jaws and crest are parts; the maw on its left edge is the middle part.
void Leviathan(const Frame& f, const BossKind& k) {
  cairo_t* cr = f.cr;
  const Rgb skin = Hsl(190, 0.35, 0.35);
  Guns(cr, k, 0, k.emitters.size());
  cairo_new_path(cr);
  cairo_move_to(cr, 30, 80);
  cairo_curve_to(cr, 30, 10, 120, 6, 188, 30);
  cairo_line_to(cr, 188, 130);
  cairo_curve_to(cr, 120, 154, 30, 150, 30, 80);
  FillLit(cr, skin, 90, 40, 140, 1.8);
  SetColor(cr, Darken(skin, 0.5), 0.8);
  cairo_set_line_width(cr, 1.4);
  for (int i = 0; i < 5; ++i) {  // gill ridges
    const double x = 100 + i * 16;
    cairo_move_to(cr, x, 30 + i * 2);
    cairo_curve_to(cr, x - 8, 70, x - 8, 90, x, 130 - i * 2);
  }
  cairo_stroke(cr);
  for (double ey : {40.0, 120.0}) Eye(cr, 66, ey, 8, kGlowAmber, -0.6, 0, 0.3 * f.Pulse());
  Socket(cr, 2, 48, 60, kGlowPink);  // where the maw sits
  Sockets(cr, k);
}

void Crest(const Frame& f, bool lower) {  // Bos2_11 (crest above) and Bos3_11 (jaw below)
  cairo_t* cr = f.cr;
  cairo_save(cr);
  if (lower) {
    cairo_translate(cr, 0, f.h);
    cairo_scale(cr, 1, -1);
  }
  const Rgb c = Hsl(190, 0.35, lower ? 0.3 : 0.38);
  const double base = f.h - 4;
  Pts spikes;
  spikes.push_back({4, base});
  for (int i = 0; i < 6; ++i) {
    const double x = 14 + i * 24, tip = 6 + (i % 2) * 8 + 3 * f.index * ((i + 1) % 2);
    spikes.push_back({x, base - 14});
    spikes.push_back({x + 8, tip});
    spikes.push_back({x + 14, base - 16});
  }
  spikes.push_back({f.w - 4, base});
  Armour(cr, spikes, c, 24);
  Lamps(cr, 20, base - 7, f.w - 20, base - 7, 7, 1.4, kGlowCyan, 0.5 + 0.5 * f.index);
  cairo_restore(cr);
}

void Maw(const Frame& f) {  // Bos4_11: closed (0) to open (5)
  cairo_t* cr = f.cr;
  const double open = double(f.index) / (f.count - 1), c = f.w / 2;
  Ball(cr, c, c, 28, 28, Hsl(330, 0.45, 0.3), 1.6);
  HotGlow(cr, c, c, 8 + 16 * open, kGlowPink, 0.3 + 0.7 * open);
  for (int side = 0; side < 2; ++side) {  // beak halves, pulled apart as it opens
    const double dir = side ? 1 : -1, off = dir * 9 * open;
    PolygonPath(cr, {{4, c + off}, {c + 16, c + off + dir * 20}, {c + 24, c + off + dir * 4}, {c + 24, c + off}});
    FillShaded(cr, kBone, c + off - 20, c + off + 20);
  }
}

void LeviathanClaw(const Frame& f) {  // Bos5_11: frames 0-1 for arm 1, 2-3 upside down for arm 2
  cairo_save(f.cr);
  if (f.index >= 2) {
    cairo_translate(f.cr, 0, f.h);
    cairo_scale(f.cr, 1, -1);
  }
  Frame half = f;
  half.index = f.index % 2;
  Pincer(half, Hsl(190, 0.35, 0.45));
  cairo_restore(f.cr);
}

// ---------------------------------------------------------------- the kinds table

const std::vector<BossKind>& BossKinds() {
  const Rgb flesh = Hsl(190, 0.35, 0.42), violet = Hsl(280, 0.35, 0.45), crab = Hsl(10, 0.5, 0.45);
  static const std::vector<BossKind> kinds = {
      {1, 160, 128, 6, Transformer, 12, false, 10, 26, 8, 156, 120, true, 40, 64,
       {{5, 48}, {10, 12}, {10, 92}},
       {{66, 36, 2, 10}, {56, 26, 1, 10}, {46, 16, 2, 10}, {66, 92, 2, 10}, {56, 102, 1, 10}, {46, 112, 2, 10},
        {40, 58, 2, 20}, {40, 70, 2, 20}, {44, 42, 2, 18}, {44, 86, 2, 18}},
       {}, 190, 16, 40, -1, -1,
       "Transformer.|Moves up and down and changes pose: spread wings fire lasers 1-6, folded wings 7-10."},
      {2, 256, 128, 2, Battleship, 40, true, 8, 10, 52, 244, 104, true, 10, 72,
       {{5, 58}, {10, 30}, {10, 96}, {10, 2}},
       {{30, 92, 1, 24}, {36, 50, 2}, {36, 100, 2}, {108, 22, 2}, {150, 6, 2}, {84, 110, 2}, {160, 110, 2}},
       {}, 30, 16, 40, -1, -1,
       "Battleship.|Rises from below, then follows a ship up and down firing all its guns."},
      {3, 160, 160, 2, TurretFortress, 30, true, 10, 20, 20, 140, 140, true, 80, 80,
       {{5, 64}, {10, 20}, {10, 116}},
       {{28, 56, 2, 18}, {28, 104, 2, 18}, {30, 6, 1, 24}, {30, 154, 1, 24}, {40, 80, 2, 18}},
       {{2, 64, 64, 6, TurretHead}}, 100, 16, 40, -1, -1,
       "Turret fortress.|Drifts toward a ship while its head sweeps round."},
      {4, 176, 128, 10, Beetle, 60, true, 10, 26, 6, 172, 122, true, 21, 64,
       {{5, 48}, {10, 12}, {10, 92}},
       {{28, 42, 2, 18}, {28, 86, 2, 18}, {50, 26, 1, 30}, {50, 102, 1, 30}},
       {{2, 24, 12, 2, Spine}}, 150, 16, 40, -1, -1,
       "Beetle.|Drifts, shakes and charges; its gills flare as its heart throws a fan of seven spines.|Frames: 6 idle, 4 attack."},
      {5, 160, 144, 6, Walker, 32, true, 10, 20, 2, 154, 100, false, 88, 94,
       {{3, 31}, {8, 2}, {8, 68}},
       {{26, 96, 1, 22}, {26, 28, 2, 20}, {26, 65, 2, 20}},
       {}, 30, 16, 40, 20, -1,
       "Walker.|Walks its ground line, jumps and drops bouncing bombs.|Param1: tenths of a second between volleys.|Frames: 4 walking, bomb bay, jump."},
      {6, 160, 352, 5, GateFortress, 30, true, 12, 12, 4, 158, 348, false, 0, 0,
       {{104, 160}, {108, 54}, {108, 274}},
       {{28, 40, 2}, {28, 92, 2}, {28, 144, 2}, {28, 208, 2}, {28, 260, 2}, {28, 312, 2},
        {2, 118, 1, 16}, {2, 236, 1, 16}, {2, 176, 2, 16}, {2, 20, 2, 18}},
       {}, 260, 10, 40, -1, -1,
       "Gate fortress.|Opens after 10 s: its six hatches release darts, lasers 7-10 fire.|Speed: its darts fly at three times the speed.|Frames: closed, 4 open."},
      {7, 176, 144, 4, ArmCrab, 40, true, 10, 20, 4, 172, 140, true, 21, 126,
       {{5, 110}, {10, 6}, {10, 82}},
       {{28, 38, 2, 18}, {28, 58, 2, 18}, {40, 72, 1, 24}, {56, 120, 2, 18}},
       {{2, 20, 20, 2, [crab](const Frame& f) { Segment(f, crab); }},
        {3, 32, 28, 2, [crab](const Frame& f) { Pincer(f, crab); }}},
       20, 16, 40, -1, -1,
       "Armed crab.|Drifts toward a ship while two arms reach for the nearest ones."},
      {8, 160, 160, 4, Hexapod, 40, true, 8, 20, 20, 140, 140, false, 0, 0,
       {{64, 64}},
       {{10, 70, 2, 14}, {10, 90, 2, 14}, {24, 40, 2, 18}, {24, 120, 2, 18}},
       {{2, 16, 16, 2, [violet](const Frame& f) { Segment(f, violet); }},
        {3, 20, 20, 2, [violet](const Frame& f) { WeakJoint(f, violet, kGlowGreen); }},
        {4, 22, 22, 2, [violet](const Frame& f) { Pincer(f, Lighten(violet, 0.1)); }}},
       280, 16, 40, -1, -1,
       "Hexapod.|Its body cannot be hurt: destroy the glowing joint of each of its six arms."},
      {9, 224, 176, 2, Citadel, 20, true, 15, 14, 22, 214, 154, false, 0, 0,
       {{96, 72}},
       {{2, 88, 1, 18}, {48, 64, 2, 20}, {48, 112, 2, 20}},
       {{2, 56, 48, 2, [](const Frame& f) { Pod(f, false); }}, {3, 56, 48, 2, [](const Frame& f) { Pod(f, true); }}},
       45, 0, 40, -1, -1,
       "Citadel.|Does not move; destroy its six gun pods."},
      {10, 208, 112, 4, Dasher, 80, true, 10, 22, 6, 190, 106, true, 30, 56,
       {{7, 40}, {12, 6}, {12, 82}},
       {{30, 35, 1, 16}, {30, 77, 2, 16}, {48, 56, 2, 16}, {80, 20, 2, 24}, {80, 92, 2, 24}},
       {}, 0, 20, 40, -1, -1,
       "Dasher.|Rises from below, follows a ship and dashes across the screen."},
      {11, 192, 160, 2, Leviathan, 30, true, 12, 30, 10, 188, 150, false, 0, 0,
       {{120, 64}, {148, 28}, {148, 108}},
       {{26, 30, 2, 20}, {26, 130, 2, 20}, {64, 16, 1, 26}, {64, 144, 1, 26}},
       {{2, 160, 64, 2, [](const Frame& f) { Crest(f, false); }},
        {3, 160, 56, 2, [](const Frame& f) { Crest(f, true); }},
        {4, 64, 64, 6, Maw},
        {5, 40, 32, 4, LeviathanClaw},
        {6, 16, 16, 2, [flesh](const Frame& f) { Segment(f, flesh); }}},
       190, 16, 40, 60, 120,
       "Leviathan.|Sways in a band, strikes with two clawed arms and opens its maw to fire and spit orbs.|Param1, Param2: the band (half its top and bottom Y)."},
  };
  return kinds;
}

}  // namespace

void AddBossKinds(Catalogue& cat) {
  for (const BossKind& k : BossKinds()) {
    const std::string nn = TwoDigits(k.kind);
    cat.pictures.push_back(Picture{"Boss_" + nn + "A", k.w, k.h, k.frames, 1, [&k](const Frame& f) {
                                  k.draw(f, k);
                                  CoreSlots(f, k);
                                }});
    Section s("Boss_" + nn);
    s.Set("FramesH", k.frames).Set("FramesV", 1).Set("FreeFrames", false);
    s.Set("AnimSpeed", k.animSpeed).Set("Animado", k.animado).Set("NHits", k.nHits);
    s.Set("ColisionX1", k.x1).Set("ColisionY1", k.y1).Set("ColisionX2", k.x2).Set("ColisionY2", k.y2);
    s.Set("NormalShoot", k.normalShoot).Set("NormalShootX", k.shootX).Set("NormalShootY", k.shootY);
    const Rgb glow = CoreGlow(k);
    for (size_t j = 0; j < 5; ++j) {
      const std::string n = std::to_string(j + 1);
      s.Set("Core" + n, j < k.cores.size());
      if (j >= k.cores.size()) continue;
      const bool heart = j == 0;
      const int size = heart ? kHeartSize : kCoreSize, frames = heart ? kHeartFrames : kCoreFrames;
      s.Set("XCore" + n, k.cores[j].x).Set("YCore" + n, k.cores[j].y);
      // A secondary core only exists in play when it names a picture; the name is the core's own
      // picture, so a stage without that file uses the one of the image list.
      if (!heart) s.Set("GfxCore" + n, "BosCo" + nn + "A" + n + ".bmp");
      s.Set("FramesH" + n, frames).Set("FramesV" + n, 1);
      cat.pictures.push_back(Picture{"BosCo" + nn + "A" + n, size, size, frames, 1,
                                     [glow, heart](const Frame& f) { heart ? HeartCore(f, glow) : SideCore(f, glow); }});
    }
    for (size_t i = 0; i < 10; ++i) {
      const std::string n = TwoDigits(int(i + 1));
      s.Set("Laser" + n, i < k.emitters.size());
      if (i >= k.emitters.size()) continue;
      s.Set("XLaser" + n, k.emitters[i].x).Set("YLaser" + n, k.emitters[i].y);
      s.Set("LaserType" + n, k.emitters[i].type);
    }
    s.Set("Laser1Width", 162).Set("Laser1Height", 59).Set("Laser1Delay", 500).Set("Laser1Speed", 50).Set("Laser1Power", 10);
    s.Set("Laser2Width", 75).Set("Laser2Height", 12).Set("Laser2Delay", 500).Set("Laser2Speed", 35).Set("Laser2Power", 5);
    s.Set("Laser3Delay", 500).Set("Laser3Speed", 35).Set("Laser3Power", 5);
    AddExtraParts(s, cat, "Bos", nn, k.parts);
    FinishKindSection(std::move(s), cat, k.velocidad, k.disparo, k.param1, k.param2, k.help);
  }
}

}  // namespace enemies
