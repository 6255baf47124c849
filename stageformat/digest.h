#pragma once
// The stage digest: MD5 of the joined lower-case MD5 texts of mapa.pmg, eventos.pme, Config.ini,
// Enemigos.ini and Graficos.ini (in this order); a file that cannot be read counts as empty.
// Info.ini is not part of it, so the digest can be stored there as [Configuracion] CRC.
#include <string>

namespace stage {

std::string StageDigest(const std::string& stageDir);  // 32 lower-case hexadecimal characters
// The same digest of the five files' contents given in that order (an editor computes it before
// the files are on the disk).
std::string StageDigestOf(const std::string& map, const std::string& events, const std::string& config,
                          const std::string& enemigos, const std::string& graficos);

}  // namespace stage
