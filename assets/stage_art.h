#pragma once
// Stage pictures: the sample stage's terrain tiles, decorations, background layers and preview
// (written as BMP files into Mapas/Orbita/; its text files come from data/), the drawings the
// campaign's stages share in their own colours, and the writer of a stage's picture folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assets/canvas.h"
#include "platform/dxg.h"

namespace art {

constexpr const char* kSampleStage = "Orbita";

// One picture of a stage's Graficos\ folder: `framesH` frames side by side, each drawn on its
// own canvas by `draw`.
struct StagePicture {
  enum Look { Keyed, Light, Opaque };  // Light: drawn additively, light composed over black
  const char* file;
  int width, height, framesH;
  std::function<void(Canvas&, int)> draw;
  Look look = Keyed;
};

// Writes `pictures` into <stageDir>/Graficos and `preview` as <stageDir>/preview.bmp; `sheet`
// receives each picture, cut into its frames, for the contact sheet.
bool WriteStageFolderPictures(const std::string& stageDir, const std::vector<StagePicture>& pictures,
                              Canvas& preview, std::vector<platform::DxgEntry>& sheet, std::string* error);

// The sample stage's pictures.
bool WriteStagePictures(const std::string& distDir, std::vector<platform::DxgEntry>& sheet, std::string* error);

// Terrain drawings every stage uses in its own colours.
struct RockColors {
  Rgb dark, mid, light, mineral;
  uint32_t outline;
  uint64_t seed;
};
// Floor (surface at the top) or ceiling (surface at the bottom), seamless across the width.
void DrawRock(Canvas& c, bool ceiling, const RockColors& colors);
// Destructible wall: bricks with glowing cracks, so a player sees it can be shot through.
void DrawWall(Canvas& c, Rgb brick, Rgb crack);
// Regenerating crystal: shards that pulse over four frames.
void DrawCrystal(Canvas& c, int frame, Rgb base);
// A pulsing light for additive drawing (four frames).
void DrawBeacon(Canvas& c, int frame, Rgb colour);
// A lumpy rock lit from the upper left.
void DrawAsteroid(Canvas& c, uint64_t seed, Rgb lit, Rgb shade);
// Boss warning vignette for subtractive drawing: it darkens the edges and leaves them red.
void DrawAlert(Canvas& c);

}  // namespace art
