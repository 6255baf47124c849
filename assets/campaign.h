#pragma once
// The campaign's stages after the sample stage (levels 2 to 6): their scenery, map, events,
// settings and enemy records, built by code into Mapas/<folder>/ of the program folder. Each
// stage's Info.ini (name, description) comes from data/; the builder writes the rest:
// Config.ini, Enemigos.ini, Graficos.ini, mapa.pmg, eventos.pme and the pictures.
#include <string>
#include <vector>

#include "assets/campaign_art.h"
#include "platform/dxg.h"

namespace art {

struct CampaignStage {
  const char* folder;
  int level;
  Scenery scenery;
};

// The campaign's generated stages in level order.
const std::vector<CampaignStage>& CampaignStages();

// Music of every campaign stage, in its Musicas\ folder: Musica1 plays through the stage,
// Musica2 from the mid-boss and the boss on.
constexpr const char* kStageSong = "fase.mp3";
constexpr const char* kBossSong = "jefe.mp3";

// Writes every campaign stage into <distDir>/Mapas; `sheet` receives the pictures.
bool WriteCampaignStages(const std::string& distDir, std::vector<platform::DxgEntry>& sheet, std::string* error);

}  // namespace art
