/*
 * Loads the pictures that a stage's map and its enemies use into image lists. ScanMapPictures adds
 * the map pictures that the document's scan reports besides those already listed.
 * LoadEnemyPictures empties a temporary folder and saves every shipped enemy picture there as a
 * BMP. It then loads each kind's variants A to D from the stage's replacement, that BMP or the
 * kind's A. It must therefore run before CopySharedPictures, which copies those temporary BMPs
 * into the stage's Enemigos folder.
 */
#include "editor/view/pictures.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>

#include "game/stage/enemy_graphics.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/stage_load.h"

namespace editor {

std::vector<std::string> ScanMapPictures(TMapa& doc, platform::ImageList& pictures) {
  std::vector<std::string> known;
  for (const auto& p : pictures) known.push_back(p->Name());
  std::vector<std::string> added;
  // Each name is loaded with its Graficos.ini frames; one that fails to load is skipped and left
  // out of the returned names.
  for (const std::string& name : doc.ScanGraphics(known)) {
    const stage::GraphicSettings settings = doc.PictureSettings(name);
    auto picture =
        game::LoadFramedPicture(name, doc.Where().File("Graficos\\" + name), settings.FramesH, settings.FramesV);
    if (!picture) continue;
    picture->SetTransparent(settings.Transparent);
    pictures.Add(std::move(picture));
    added.push_back(name);
  }
  return added;
}

bool CopySharedPictures(const TMapa& doc, const std::vector<std::string>& names, const std::string& tempDir,
                        const stage::StageLocation& to, std::string* error) {
  const platform::IniFile& ini = doc.Stage().enemigosIni;
  // True when any key named "Grafico" in any case, or containing "gfx", holds `name`, compared
  // trimmed and without regard to case.
  const auto named = [&](const std::string& name) {
    for (const std::string& section : ini.ReadSections())
      for (const std::string& key : ini.ReadSection(section)) {
        const std::string lower = platform::ToLowerAscii(key);
        if ((lower == "grafico" || lower.find("gfx") != std::string::npos) &&
            platform::EqualsNoCase(platform::Trim(ini.ReadString(section, key, "")), name))
          return true;
      }
    return false;
  };
  for (const std::string& name : names) {
    // Skipped: names that are not plain, names the stage already replaces in Enemigos, and names
    // the stage's enemigos.ini never uses.
    if (!stage::IsPlainName(name) || !stage::ReplacementFile(to, "Enemigos", name).empty() || !named(name)) continue;
    std::string bytes;
    if (!platform::ReadFileBytes(platform::ResolvePath(tempDir, name), bytes) ||
        !platform::WriteFileBytes(to.File("Enemigos\\" + name), bytes)) {
      *error = "The picture " + name + " could not be copied into the stage's Enemigos folder.";
      // Stops at the first failure; pictures copied before it stay in the stage.
      return false;
    }
  }
  return true;
}

void EmptyTemp(const std::string& tempDir) {
  std::error_code ignored;
  std::filesystem::remove_all(tempDir, ignored);
}

bool LoadEnemyPictures(const TMapa& doc, const std::string& tempDir, platform::ImageList& pictures,
                       std::string* error) {
  const stage::StageLocation& where = doc.Where();
  // The folder is emptied first, so BMPs left by a previous stage cannot stand in for this one's.
  EmptyTemp(tempDir);
  if (!platform::CreateDirectories(tempDir)) {
    *error = "cannot create " + tempDir;
    return false;
  }
  std::array<std::string, 3> laserFiles;
  for (int i = 0; i < 3; ++i)
    if (!doc.Stage().config.Laser[i].Grafico.empty())
      laserFiles[i] = stage::ReplacementFile(where, "Lasers", doc.Stage().config.Laser[i].Grafico);
  const std::string dxg = platform::ResolvePath(where.programDir, "Enemigos\\enemigos.dxg");
  // Each laser's replacement file is passed along with the shipped list; a laser without a Grafico
  // keeps an empty path.
  if (!game::LoadEnemyImageList(pictures, dxg, doc.Stage().config.Laser, laserFiles)) {
    *error = "cannot read " + dxg;
    return false;
  }
  for (const auto& p : pictures)
    if (SDL_SaveBMP(p->Surface(), (tempDir + "/" + p->Name() + ".bmp").c_str()) != 0) {
      *error = std::string("cannot write into ") + tempDir + ": " + SDL_GetError();
      return false;
    }

  std::vector<std::unique_ptr<platform::Picture>> loaded;
  const platform::IniFile& stageIni = doc.Stage().enemigosIni;
  // The picture is found in order: the stage's replacement for its Grafico, the shipped BMP of
  // that variant, then the kind's A; a variant with none of these is skipped.
  for (const std::string& kind : doc.EnemyKinds())
    for (char v : std::string("ABCD")) {
      const std::string name = kind + v;
      std::string path;
      const std::string grafico = stageIni.ReadString(name, "Grafico", "");
      if (!grafico.empty()) path = stage::ReplacementFile(where, "Enemigos", grafico);
      if (path.empty()) path = tempDir + "/" + name + ".bmp";
      if (!platform::FileExists(path)) path = tempDir + "/" + kind + "A.bmp";
      if (!platform::FileExists(path)) continue;
      const platform::Picture* shipped = pictures.Find(name);
      if (!shipped) shipped = pictures.Find(kind + "A");
      const int across = shipped ? shipped->FramesAcross() : 1;
      // Frames down come from the shipped picture's count: 8 frames 4 across give 2; the stage's
      // FramesH and FramesV override both, and values below 1 become 1.
      const int down = shipped && shipped->FramesAcross() > 0 ? shipped->FrameCount() / shipped->FramesAcross() : 1;
      const int framesH = stage::LookupEnemyInteger(stageIni, doc.SharedEnemies(), name, "FramesH", across);
      const int framesV = stage::LookupEnemyInteger(stageIni, doc.SharedEnemies(), name, "FramesV", down);
      if (auto p = game::LoadFramedPicture(name, path, std::max(1, framesH), std::max(1, framesV)))
        loaded.push_back(std::move(p));
    }
  game::ReplacePictures(pictures, std::move(loaded));
  return true;
}

}  // namespace editor
