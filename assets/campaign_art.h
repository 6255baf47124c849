#pragma once
// The pictures of the campaign's stages. Every stage has the same set of names in its own
// Graficos\ folder, drawn in its own scenery:
//   suelo.bmp, techo.bmp   floor and ceiling surface tiles (64 x 64)
//   relleno.bmp            the ground behind a surface (64 x 64, no key)
//   bloque.bmp             a solid block (32 x 32)          muro.bmp   destructible wall (32 x 32)
//   regenera.bmp           regenerating growth (4 x 32 x 32)
//   deco.bmp               a large decoration for the parallax planes
//   roca.bmp               a loose rock or wreck for the far planes
//   luz.bmp                a pulsing light (4 x 16 x 16, additive)
//   fondo_cielo.bmp        the backdrop, layer 1 (640 x 480, opaque)
//   fondo_luz.bmp          light over the scene, layer 2 (640 x 480, additive)
//   fondo_alerta.bmp       the boss warning, layer 3 (640 x 480, subtractive)
#include <memory>
#include <string>
#include <vector>

#include "assets/stage_art.h"

namespace art {

enum class Scenery { Surface, Cave, Station, Fleet, Core };

// The backdrop of a scenery (fondo_cielo.bmp), drawn once for the picture and the preview.
std::shared_ptr<Canvas> DrawBackdrop(Scenery scenery);
// The pictures of a stage of that scenery, and the room's 120 x 96 preview of it.
std::vector<StagePicture> SceneryPictures(Scenery scenery, std::shared_ptr<Canvas> backdrop);
void DrawSceneryPreview(Canvas& preview, Scenery scenery, Canvas& backdrop);

// Frame sizes of the pictures above that the stage builder places.
struct SceneryDecor {
  int decoWidth, decoHeight;   // deco.bmp
  int rockWidth, rockHeight;   // roca.bmp
  enum { Floating, Grounded, None } rocks;   // drifting on the far plane, lying on the floor, none
};
SceneryDecor DecorOf(Scenery scenery);

}  // namespace art
