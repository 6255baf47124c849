// The desktop icons of both programs (Icons/skarnid-online.png, Icons/mapwright.png, 128 x 128
// with alpha): the game's ship climbing out of a dark-blue badge, and a stage map on a grid with
// a pen for the editor. Programs use them as their window icons; run.sh --install copies them.
#include "assets/icons.h"

#include <cmath>
#include <filesystem>

#include "assets/canvas.h"

namespace art {
namespace {

constexpr int kSize = 128;

void Badge(cairo_t* cr, Rgb top, Rgb bottom) {
  RoundedRect(cr, 6, 6, kSize - 12, kSize - 12, 22);
  FillVertical(cr, 6, kSize - 6, top, bottom);
  cairo_set_line_width(cr, 4);
  SetColor(cr, Lighten(top, 0.35));
  cairo_stroke(cr);
}

void DrawGameIcon(Canvas& c) {
  cairo_t* cr = c.Cr();
  Badge(cr, FromHex(0x1b3a8c), FromHex(0x060b24));
  // Stars.
  for (int i = 0; i < 14; ++i) {
    const double x = 18 + std::fmod(i * 37.0, 92), y = 18 + std::fmod(i * 53.0, 92);
    SetColor(cr, FromHex(0xcfe3ff), 0.5 + 0.04 * (i % 10));
    cairo_arc(cr, x, y, i % 3 == 0 ? 1.8 : 1.1, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  // The flame behind the ship.
  Glow(cr, 34, 70, 26, FromHex(0xff8a1e), 0.75);
  cairo_move_to(cr, 46, 62);
  cairo_line_to(cr, 14, 70);
  cairo_line_to(cr, 46, 78);
  cairo_close_path(cr);
  FillVertical(cr, 62, 78, FromHex(0xffe27a), FromHex(0xff5a12));
  cairo_fill(cr);
  // The ship: a shaded arrow with a canopy and a dark outline.
  cairo_move_to(cr, 112, 70);
  cairo_line_to(cr, 60, 44);
  cairo_line_to(cr, 42, 48);
  cairo_line_to(cr, 52, 70);
  cairo_line_to(cr, 42, 92);
  cairo_line_to(cr, 60, 96);
  cairo_close_path(cr);
  FillVertical(cr, 44, 96, FromHex(0xe8f0ff), FromHex(0x5a6f9a));
  cairo_set_line_width(cr, 3.5);
  SetColor(cr, FromHex(0x0a1030));
  cairo_stroke(cr);
  cairo_move_to(cr, 92, 70);
  cairo_curve_to(cr, 84, 60, 72, 60, 68, 66);
  cairo_line_to(cr, 68, 74);
  cairo_curve_to(cr, 72, 80, 84, 80, 92, 70);
  cairo_close_path(cr);
  FillVertical(cr, 60, 80, FromHex(0x7ff0ff), FromHex(0x1c78c8));
  cairo_fill(cr);
}

void DrawEditorIcon(Canvas& c) {
  cairo_t* cr = c.Cr();
  Badge(cr, FromHex(0x2d5a3a), FromHex(0x0b1d12));
  // The map: a grid with terrain blocks.
  cairo_set_line_width(cr, 1);
  SetColor(cr, FromHex(0x9fe0b0), 0.35);
  for (int i = 0; i <= 6; ++i) {
    cairo_move_to(cr, 22 + i * 14, 22);
    cairo_line_to(cr, 22 + i * 14, 106);
    cairo_move_to(cr, 22, 22 + i * 14);
    cairo_line_to(cr, 106, 22 + i * 14);
  }
  cairo_stroke(cr);
  const int blocks[][2] = {{0, 5}, {1, 5}, {2, 5}, {2, 4}, {3, 5}, {4, 5}, {4, 4}, {4, 3}, {5, 5}, {1, 0}, {2, 0}};
  for (const auto& b : blocks) {
    RoundedRect(cr, 23 + b[0] * 14, 23 + b[1] * 14, 12, 12, 2);
    FillVertical(cr, 23 + b[1] * 14, 35 + b[1] * 14, FromHex(0xc8a070), FromHex(0x6a4522));
    cairo_fill(cr);
  }
  // The pen across it.
  cairo_save(cr);
  cairo_translate(cr, 64, 64);
  cairo_rotate(cr, -M_PI / 4);
  RoundedRect(cr, -8, -46, 16, 70, 3);
  FillVertical(cr, -46, 24, FromHex(0xffd35a), FromHex(0xd07a10));
  cairo_set_line_width(cr, 3);
  SetColor(cr, FromHex(0x2a1a04));
  cairo_stroke_preserve(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, -8, 24);
  cairo_line_to(cr, 0, 40);
  cairo_line_to(cr, 8, 24);
  cairo_close_path(cr);
  SetColor(cr, FromHex(0xf1dcb8));
  cairo_fill_preserve(cr);
  SetColor(cr, FromHex(0x2a1a04));
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

bool WriteIcons(const std::string& outDir, std::string* error) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(outDir) / "Icons";
  std::error_code ec;
  fs::create_directories(dir, ec);
  const struct { const char* file; void (*draw)(Canvas&); } icons[] = {
      {"skarnid-online.png", DrawGameIcon}, {"mapwright.png", DrawEditorIcon}};
  for (const auto& icon : icons) {
    Canvas canvas(kSize, kSize);
    icon.draw(canvas);
    cairo_surface_flush(canvas.Surface());
    const std::string path = (dir / icon.file).string();
    if (cairo_surface_write_to_png(canvas.Surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
      if (error) *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace art
