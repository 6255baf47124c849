/*
 * Computes the stage digest either from the five files on disk or from their contents in memory,
 * and gives the same value for the same bytes.
 */
#include "stageformat/digest.h"

#include "platform/md5.h"
#include "platform/paths.h"
#include "stageformat/stage_folder.h"

namespace stage {

std::string StageDigest(const std::string& stageDir) {
  // Computed once. A missing file, or one whose hash comes back empty, adds the same text as an
  // empty file, which matches StageDigestOf given an empty string.
  static const std::string kEmpty = platform::Md5Hex("");
  std::string joined;
  for (std::string_view name : {kMapFile, kEventsFile, kConfigIni, kEnemigosIni, kGraficosIni}) {
    std::string path = platform::ResolvePath(stageDir, name);
    std::string hex = platform::FileExists(path) ? platform::Md5HexOfFile(path) : std::string();
    joined += hex.empty() ? kEmpty : hex;
  }
  return platform::Md5Hex(joined);
}

std::string StageDigestOf(const std::string& map, const std::string& events, const std::string& config,
                          const std::string& enemigos, const std::string& graficos) {
  std::string joined;
  for (const std::string* bytes : {&map, &events, &config, &enemigos, &graficos}) joined += platform::Md5Hex(*bytes);
  return platform::Md5Hex(joined);
}

}  // namespace stage
