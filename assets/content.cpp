/*
 * Fills the program folder with content the generator copies or derives rather than draws. It
 * copies an authored data tree, installs DejaVu faces under the family names the game asks for
 * with a fontconfig alias file beside them, and writes a digest into each stage's Info.ini. Each
 * step stops at its first failure and returns false, filling the optional error string; a null
 * pointer just drops the message. StampStageDigests hashes files that already sit under the
 * program folder, so it has to run after those files are copied there.
 */
#include "assets/content.h"

#include <filesystem>

#include "platform/ini.h"
#include "platform/md5.h"
#include "platform/paths.h"

namespace art {

namespace fs = std::filesystem;

bool CopyDataFolder(const std::string& dataDir, const std::string& distDir, std::string* error) {
  std::error_code ec;
  // Checked first so that the message names the missing source folder.
  if (!fs::is_directory(dataDir, ec)) {
    if (error) *error = "no data folder " + dataDir;
    return false;
  }
  // Recursive with overwrite: files already in distDir are replaced, and files that exist only
  // there are left alone.
  fs::copy(dataDir, distDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) {
    if (error) *error = "cannot copy " + dataDir + " to " + distDir + ": " + ec.message();
    return false;
  }
  return true;
}

bool InstallFonts(const std::string& distDir, std::string* error) {
  const fs::path dir = fs::path(distDir) / "Fonts";
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
  std::error_code ec;
  // A failure here is not reported on its own; it then shows up as the first font copy failing.
  fs::create_directories(dir, ec);
  struct Face { const char* file; const char* source; };
  // Each target file carries the name the game looks for, and its source is the DejaVu face of
  // matching weight.
  const Face faces[] = {{"Verdana.ttf", "DejaVuSans.ttf"},
                        {"Verdana Bold.ttf", "DejaVuSans-Bold.ttf"},
                        {"MS Sans Serif.ttf", "DejaVuSans.ttf"},
                        {"SonicCutThru Hv BT.ttf", "DejaVuSans-Bold.ttf"}};
  for (const auto& f : faces) {
    // Needs the system DejaVu fonts at this fixed path; the first face that cannot be copied stops
    // the install.
    fs::copy_file(dejavu / f.source, dir / f.file, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      if (error) *error = "cannot copy font " + (dejavu / f.source).string() + ": " + ec.message();
      return false;
    }
  }
  // binding "same" makes each alias as strong as the requested name, so fontconfig answers these
  // three family names with DejaVu Sans.
  const std::string conf =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
      "<!-- The family names the skins and windows use, answered by the DejaVu faces in this folder. -->\n"
      "<fontconfig>\n"
      "  <alias binding=\"same\"><family>Verdana</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
      "  <alias binding=\"same\"><family>MS Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
      "  <alias binding=\"same\"><family>SonicCutThru Hv BT</family><prefer><family>DejaVu Sans</family></prefer></alias>\n"
      "</fontconfig>\n";
  if (!platform::WriteFileBytes((dir / "fonts.conf").string(), conf)) {
    if (error) *error = "cannot write " + (dir / "fonts.conf").string();
    return false;
  }
  return true;
}

std::string StageDigest(const std::string& stageDir) {
  std::string joined;
  // Order matters: each file's hex MD5 is appended in this order and the joined text is hashed
  // again, so swapping two files changes the digest.
  for (const char* name : {"mapa.pmg", "eventos.pme", "Config.ini", "Enemigos.ini", "Graficos.ini"}) {
    std::string bytes;
    // The result is ignored, so an unreadable file leaves bytes empty and adds the digest of empty
    // input.
    platform::ReadFileBytes(platform::ResolvePath(stageDir, name), bytes);
    joined += platform::Md5Hex(bytes);
  }
  return platform::Md5Hex(joined);
}

bool StampStageDigests(const std::string& distDir, std::string* error) {
  const std::string mapas = platform::ResolvePath(distDir, "Mapas");
  for (const auto& stage : platform::ListDirectories(mapas)) {
    const std::string dir = (fs::path(mapas) / stage).string();
    const std::string infoPath = platform::ResolvePath(dir, "Info.ini");
    // Stage folders without an Info.ini are skipped rather than given a new one.
    if (!platform::FileExists(infoPath)) continue;
    platform::IniFile info(infoPath);
    info.WriteString("Configuracion", "CRC", StageDigest(dir));
    // Stops at the first stage that cannot be saved; stages written before it keep their new
    // digest.
    if (!info.Save()) {
      if (error) *error = "cannot write " + infoPath;
      return false;
    }
  }
  return true;
}

}  // namespace art
