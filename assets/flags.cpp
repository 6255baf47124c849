/*
 * Draws small 30 x 20 flag pictures with cairo for a fixed table of codes and writes each one as
 * <distDir>/Paises/<code>.gif. Each flag is a Painter closure, built from a few combinators:
 * weighted horizontal or vertical stripes, a Nordic cross, discs and five-point stars, with Then
 * to layer one painter over another. Flags() builds the table once and keeps it. WriteFlags paints
 * each entry on a fresh canvas with antialiasing off, adds a question mark for "xx", draws a dark
 * border, drops alpha and writes the GIF, stopping at the first write that fails.
 */
#include "assets/flags.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "assets/canvas.h"
#include "assets/image_files.h"
#include "assets/pixel_font.h"

namespace art {

namespace {

// Every painter draws in these pixel coordinates.
constexpr int kW = 30, kH = 20;

using Painter = std::function<void(cairo_t*)>;

void Fill(cairo_t* cr, uint32_t rgb, double x, double y, double w, double h) {
  cairo_rectangle(cr, x, y, w, h);
  SetColor(cr, FromHex(rgb));
  cairo_fill(cr);
}

// Empty weights mean equal bands; otherwise weights needs one entry per colour. Edges are rounded
// so neighbouring bands meet with no gap or overlap: weights {1, 2, 1} give heights 5, 10, 5, and
// three equal bands span 0 to 7, 7 to 13 and 13 to 20.
Painter Horizontal(std::vector<uint32_t> colors, std::vector<double> weights = {}) {
  return [=](cairo_t* cr) {
    double total = 0;
    for (size_t i = 0; i < colors.size(); ++i) total += weights.empty() ? 1 : weights[i];
    double y = 0;
    for (size_t i = 0; i < colors.size(); ++i) {
      const double h = kH * (weights.empty() ? 1 : weights[i]) / total;
      Fill(cr, colors[i], 0, std::round(y), kW, std::round(y + h) - std::round(y));
      y += h;
    }
  };
}

// Same as Horizontal across the width; three equal bands are each 10 pixels wide.
Painter Vertical(std::vector<uint32_t> colors, std::vector<double> weights = {}) {
  return [=](cairo_t* cr) {
    double total = 0;
    for (size_t i = 0; i < colors.size(); ++i) total += weights.empty() ? 1 : weights[i];
    double x = 0;
    for (size_t i = 0; i < colors.size(); ++i) {
      const double w = kW * (weights.empty() ? 1 : weights[i]) / total;
      Fill(cr, colors[i], std::round(x), 0, std::round(x + w) - std::round(x), kH);
      x += w;
    }
  };
}

// A Nordic cross, optionally with an inner cross of a second colour.
Painter Nordic(uint32_t field, uint32_t cross, int inner = -1) {
  return [=](cairo_t* cr) {
    Fill(cr, field, 0, 0, kW, kH);
    // The vertical bar spans x 8 to 13, toward the left side, and the horizontal bar is centred on
    // y 10.
    Fill(cr, cross, 8, 0, 5, kH);
    Fill(cr, cross, 0, 7.5, kW, 5);
    if (inner >= 0) {
      // The inner cross is 2 pixels wide, centred in each 5-pixel bar.
      Fill(cr, static_cast<uint32_t>(inner), 9.5, 0, 2, kH);
      Fill(cr, static_cast<uint32_t>(inner), 0, 9, kW, 2);
    }
  };
}

// Paints a first, then b over it.
Painter Then(Painter a, Painter b) {
  return [=](cairo_t* cr) { a(cr); b(cr); };
}

Painter Disc(double x, double y, double r, uint32_t rgb) {
  return [=](cairo_t* cr) {
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetColor(cr, FromHex(rgb));
    cairo_fill(cr);
  };
}

// Ten points alternate between r and 0.42 r, 36 degrees apart, starting at the top; the first
// line_to has no current point, so cairo treats it as a move_to.
Painter Star(double x, double y, double r, uint32_t rgb) {
  return [=](cairo_t* cr) {
    for (int i = 0; i < 10; ++i) {
      const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.42 : r;
      cairo_line_to(cr, x + std::cos(a) * rr, y + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    SetColor(cr, FromHex(rgb));
    cairo_fill(cr);
  };
}

// Built on the first call only; std::map iterates in code order, which sets the order the files
// are written in.
const std::map<std::string, Painter>& Flags() {
  static const std::map<std::string, Painter> flags = {
      {"xx", [](cairo_t* cr) { Fill(cr, 0x6a7080, 0, 0, kW, kH); }},
      {"es", Horizontal({0xc60b1e, 0xffc400, 0xc60b1e}, {1, 2, 1})},
      {"fr", Vertical({0x0055a4, 0xffffff, 0xef4135})},
      {"it", Vertical({0x009246, 0xffffff, 0xce2b37})},
      {"ie", Vertical({0x169b62, 0xffffff, 0xff883e})},
      {"be", Vertical({0x000000, 0xfdda24, 0xef3340})},
      {"pe", Vertical({0xd91023, 0xffffff, 0xd91023})},
      {"de", Horizontal({0x000000, 0xdd0000, 0xffce00})},
      {"nl", Horizontal({0xae1c28, 0xffffff, 0x21468b})},
      {"ru", Horizontal({0xffffff, 0x0039a6, 0xd52b1e})},
      {"at", Horizontal({0xed2939, 0xffffff, 0xed2939})},
      {"pl", Horizontal({0xffffff, 0xdc143c})},
      {"co", Horizontal({0xfcd116, 0x003893, 0xce1126}, {2, 1, 1})},
      {"ve", Then(Horizontal({0xffcc00, 0x00247d, 0xcf142b}), [](cairo_t* cr) {
         for (int i = 0; i < 7; ++i) {
           // Seven stars along an arc from 0.2 pi to 0.8 pi; the middle one (a = pi / 2) lands at
           // (15, 7.5).
           const double a = M_PI * (0.2 + 0.6 * i / 6.0);
           Star(15 - std::cos(a) * 6, 12 - std::sin(a) * 4.5, 1.2, 0xffffff)(cr);
         }
       })},
      {"se", Nordic(0x006aa7, 0xfecc00)},
      {"dk", Nordic(0xc8102e, 0xffffff)},
      {"fi", Nordic(0xffffff, 0x002f6c)},
      {"no", Nordic(0xba0c2f, 0xffffff, 0x00205b)},
      {"ch", [](cairo_t* cr) {
         Fill(cr, 0xda291c, 0, 0, kW, kH);
         Fill(cr, 0xffffff, 13, 4, 4, 12);
         Fill(cr, 0xffffff, 9, 8, 12, 4);
       }},
      {"jp", Then(Horizontal({0xffffff}), Disc(15, 10, 6, 0xbc002d))},
      {"pt", Then(Vertical({0x006600, 0xff0000}, {2, 3}), Then(Disc(12, 10, 4.5, 0xffcc00), Disc(12, 10, 2.6, 0xff0000)))},
      {"br", [](cairo_t* cr) {
         Fill(cr, 0x009c3b, 0, 0, kW, kH);
         cairo_move_to(cr, 15, 2); cairo_line_to(cr, 27, 10); cairo_line_to(cr, 15, 18); cairo_line_to(cr, 3, 10);
         cairo_close_path(cr);
         SetColor(cr, FromHex(0xffdf00));
         cairo_fill(cr);
         Disc(15, 10, 5, 0x002776)(cr);
       }},
      {"ar", Then(Horizontal({0x74acdf, 0xffffff, 0x74acdf}), Disc(15, 10, 2.6, 0xf6b40e))},
      {"mx", Then(Vertical({0x006847, 0xffffff, 0xce1126}), Then(Disc(15, 10, 3.2, 0x8c5a2b), Disc(15, 11, 1.6, 0x4a7a2a)))},
      {"cl", [](cairo_t* cr) {
         Fill(cr, 0xffffff, 0, 0, kW, 10);
         Fill(cr, 0xd52b1e, 0, 10, kW, 10);
         Fill(cr, 0x0039a6, 0, 0, 10, 10);
         Star(5, 5.2, 3.2, 0xffffff)(cr);
       }},
      {"cn", Then(Horizontal({0xde2910}), [](cairo_t* cr) {
         Star(6, 6, 3.4, 0xffde00)(cr);
         Star(11.5, 2.5, 1.1, 0xffde00)(cr);
         Star(13, 5, 1.1, 0xffde00)(cr);
         Star(13, 8, 1.1, 0xffde00)(cr);
         Star(11.5, 10.5, 1.1, 0xffde00)(cr);
       })},
      {"gr", [](cairo_t* cr) {
         // Nine alternating stripes with rounded edges of kH / 9 ≈ 2.2 pixels, so the heights add
         // up to exactly kH.
         for (int i = 0; i < 9; ++i) Fill(cr, i % 2 ? 0xffffff : 0x0d5eaf, 0, std::round(i * kH / 9.0),
                                         kW, std::round((i + 1) * kH / 9.0) - std::round(i * kH / 9.0));
         Fill(cr, 0x0d5eaf, 0, 0, 12, 11);
         Fill(cr, 0xffffff, 5, 0, 2, 11);
         Fill(cr, 0xffffff, 0, 4.5, 12, 2);
       }},
      {"us", [](cairo_t* cr) {
         for (int i = 0; i < 13; ++i) Fill(cr, i % 2 ? 0xffffff : 0xb22234, 0, std::round(i * kH / 13.0),
                                          kW, std::round((i + 1) * kH / 13.0) - std::round(i * kH / 13.0));
         Fill(cr, 0x3c3b6e, 0, 0, 13, 11);
         // A 4 x 5 grid of 1-pixel dots, with odd rows shifted 1.2 pixels right.
         for (int r = 0; r < 4; ++r)
           for (int c = 0; c < 5; ++c) Fill(cr, 0xffffff, 1 + c * 2.5 + (r % 2) * 1.2, 1.5 + r * 2.5, 1, 1);
       }},
      {"gb", [](cairo_t* cr) {
         Fill(cr, 0x012169, 0, 0, kW, kH);
         // A wide white diagonal cross, a narrow red one over it, then a white straight cross with
         // a narrower red one on top; the order gives each red bar a white edge.
         cairo_set_line_width(cr, 4);
         cairo_move_to(cr, 0, 0); cairo_line_to(cr, kW, kH);
         cairo_move_to(cr, kW, 0); cairo_line_to(cr, 0, kH);
         SetColor(cr, FromHex(0xffffff));
         cairo_stroke(cr);
         cairo_set_line_width(cr, 1.4);
         cairo_move_to(cr, 0, 0); cairo_line_to(cr, kW, kH);
         cairo_move_to(cr, kW, 0); cairo_line_to(cr, 0, kH);
         SetColor(cr, FromHex(0xc8102e));
         cairo_stroke(cr);
         Fill(cr, 0xffffff, 12, 0, 6, kH);
         Fill(cr, 0xffffff, 0, 7, kW, 6);
         Fill(cr, 0xc8102e, 13, 0, 4, kH);
         Fill(cr, 0xc8102e, 0, 8, kW, 4);
       }},
      {"ca", Then(Vertical({0xd52b1e, 0xffffff, 0xd52b1e}, {1, 2, 1}), Star(15, 10, 5, 0xd52b1e))},
  };
  return flags;
}

}  // namespace

bool WriteFlags(const std::string& distDir, std::string* error) {
  // The error_code overload keeps a failure here from throwing, and the code is not inspected, so
  // the loop runs either way.
  const std::filesystem::path dir = std::filesystem::path(distDir) / "Paises";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const auto& [code, paint] : Flags()) {
    Canvas c(kW, kH);
    // With antialiasing off, shapes at fractional coordinates such as 7.5 or 9.5 become whole
    // pixels with no blended edges.
    cairo_set_antialias(c.Cr(), CAIRO_ANTIALIAS_NONE);
    paint(c.Cr());
    if (code == "xx") {
      // Unknown country: a question mark on grey.
      DrawGlyph(c, *Glyph5x7(U'?'), 11, 3, 2, 0xffffffffu);
    }
    // A one-pixel dark border keeps white flags visible on light windows.
    cairo_rectangle(c.Cr(), 0.5, 0.5, kW - 1, kH - 1);
    // The stroke sits on pixel centres 0.5 in, covering exactly the outer row and column of
    // pixels.
    SetColor(c.Cr(), FromHex(0x303440));
    cairo_set_line_width(c.Cr(), 1);
    cairo_stroke(c.Cr());
    // Keeps only the low 24 bits of each pixel, dropping the alpha byte, for the GIF writer.
    std::vector<uint32_t> rgb(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) rgb[static_cast<size_t>(y) * kW + x] = c.Get(x, y) & 0xffffff;
    // Returns on the first failure and leaves the files already written; WriteGif fills error.
    if (!WriteGif((dir / (code + ".gif")).string(), kW, kH, rgb, error)) return false;
  }
  // Reached only when every flag has been written.
  return true;
}

}  // namespace art
