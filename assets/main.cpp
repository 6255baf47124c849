// assetgen: writes every generated data file of the game into a program folder.
//   assetgen OUTDIR [--data DATADIR] [--sheets SHEETDIR]
// OUTDIR receives Graficos, Enemigos, Sonidos, Musica, Paises, Fonts and the generated parts of
// Skins and Mapas; DATADIR (the repository's data/) is copied in first; SHEETDIR receives one
// contact sheet PNG per image list. The output is the same, byte for byte, on every run.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/campaign.h"
#include "assets/contact_sheet.h"
#include "assets/content.h"
#include "assets/enemies.h"
#include "assets/flags.h"
#include "assets/icons.h"
#include "assets/pictures.h"
#include "assets/skin_art.h"
#include "assets/songs.h"
#include "assets/sounds.h"
#include "assets/stage_art.h"
#include "platform/dxg.h"
#include "platform/paths.h"

namespace {

namespace fs = std::filesystem;

bool Sheet(const std::vector<platform::DxgEntry>& pictures, const std::string& sheetDir, const char* name,
           std::string* error) {
  if (sheetDir.empty() || WriteContactSheet(pictures, (fs::path(sheetDir) / name).string())) return true;
  *error = std::string("cannot write the contact sheet ") + name;
  return false;
}

bool MainPictures(const std::string& outDir, const std::string& sheetDir, std::string* error) {
  art::Pictures pictures;
  art::AddShips(pictures);
  art::AddShots(pictures);
  art::AddExplosions(pictures);
  art::AddHud(pictures);
  art::AddFonts(pictures);
  art::AddScreens(pictures);
  const fs::path dir = fs::path(outDir) / "Graficos";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!platform::WriteDxg((dir / "graficos.dxg").string(), pictures, error)) return false;
  return Sheet(pictures, sheetDir, "graficos.png", error);
}

bool Generate(const std::string& outDir, const std::string& dataDir, const std::string& sheetDir,
              std::string* error) {
  if (!dataDir.empty() && !art::CopyDataFolder(dataDir, outDir, error)) return false;
  if (!MainPictures(outDir, sheetDir, error)) return false;
  if (!GenerateEnemies(outDir, error)) return false;
  std::vector<platform::DxgEntry> skin, stage;
  if (!art::WriteSkinPictures(outDir, skin, error) || !Sheet(skin, sheetDir, "skin.png", error)) return false;
  if (!art::WriteStagePictures(outDir, stage, error) || !art::WriteCampaignStages(outDir, stage, error) ||
      !Sheet(stage, sheetDir, "stage.png", error))
    return false;
  if (!art::WriteFlags(outDir, error) || !art::InstallFonts(outDir, error) || !art::WriteIcons(outDir, error))
    return false;
  if (!audio::WriteSounds(outDir, error) || !audio::WriteMusic(outDir, nullptr, error)) return false;
  return art::StampStageDigests(outDir, error);
}

int Usage() {
  std::fprintf(stderr, "usage: assetgen OUTDIR [--data DATADIR] [--sheets SHEETDIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir, dataDir, sheetDir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--data" && i + 1 < argc) dataDir = argv[++i];
    else if (a == "--sheets" && i + 1 < argc) sheetDir = argv[++i];
    else if (!a.empty() && a[0] != '-' && outDir.empty()) outDir = a;
    else return Usage();
  }
  if (outDir.empty()) return Usage();
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (!sheetDir.empty()) fs::create_directories(sheetDir, ec);

  std::string error;
  int status = 0;
  try {
    if (!Generate(outDir, dataDir, sheetDir, &error)) {
      std::fprintf(stderr, "assetgen: %s\n", error.c_str());
      status = 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    status = 1;
  }
  // cairo and fontconfig keep every font they opened for the whole run; hand them back so that a
  // leak checker (the sanitizer build runs this generator) sees only the generator's own memory.
  cairo_debug_reset_static_data();
  FcFini();
  return status;
}
