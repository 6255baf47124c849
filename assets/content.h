#pragma once
// Program-folder content that is copied or derived rather than drawn: the authored data/
// folders, the stand-in TrueType fonts and the stage digests.
#include <string>

namespace art {

// Copies every file under `dataDir` into `distDir`, keeping the folder layout.
bool CopyDataFolder(const std::string& dataDir, const std::string& distDir, std::string* error);
// Fonts/: DejaVu faces under the family names the skins and windows ask for, and a fontconfig
// alias file mapping those family names to the DejaVu families.
bool InstallFonts(const std::string& distDir, std::string* error);
// The stage digest as the game computes it: MD5 of the joined MD5 texts of mapa.pmg,
// eventos.pme, Config.ini, Enemigos.ini and Graficos.ini (an unreadable file counts as empty).
std::string StageDigest(const std::string& stageDir);
// Writes [Configuracion] CRC into the Info.ini of every stage folder under <distDir>/Mapas.
bool StampStageDigests(const std::string& distDir, std::string* error);

}  // namespace art
