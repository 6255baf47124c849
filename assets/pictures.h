#pragma once
// The groups of pictures of the main image list (Graficos/graficos.dxg). Each group appends
// its named entries; frame layouts are listed in docs/assets.md.
#include <vector>

#include "platform/dxg.h"

namespace art {

using Pictures = std::vector<platform::DxgEntry>;

void AddShips(Pictures& out);       // Nave1..8, Llama, Option, OptionSuelto, Capsula, shields, flashes
void AddShots(Pictures& out);       // every player shot and DisparoEnemigo
void AddExplosions(Pictures& out);  // ExplosionMuerte, Explosion1..4, ChoqueDisparo
void AddHud(Pictures& out);         // power-up bar, counters panel, marks, big captions
void AddFonts(Pictures& out);       // the seven bitmap fonts
void AddScreens(Pictures& out);     // stars, clouds, previews, medals, chat frame

}  // namespace art
