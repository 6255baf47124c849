/*
 * Builds a lookup of the stages found under a program folder, keyed by lower-case folder name. It
 * also writes and reads the service notice in the "@@" field format the game reads.
 */
#include "lobby/catalog.h"

#include <algorithm>

#include "lobby/service.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/config_ini.h"
#include "stageformat/stage_list.h"

namespace lobby {

// An empty programDir gives an empty catalog. Each stage's URL comes trimmed from Info.ini, and
// its time from Config.ini's Tiempo, with a negative time turned into 0.
StageCatalog StageCatalog::Load(const std::string& programDir) {
  StageCatalog catalog;
  if (programDir.empty()) return catalog;
  for (const stage::StageListing& s : stage::ListStages(programDir)) {
    const std::string folder = platform::ResolvePath(programDir, "Mapas/" + s.folder);
    const platform::IniFile info(platform::ResolvePath(folder, "Info.ini"));
    const stage::StageConfig config =
        stage::ReadConfigIni(platform::IniFile(platform::ResolvePath(folder, "Config.ini")), stage::IssueScope{});
    catalog.Add({s.folder, s.info.Digest, s.info.Version, platform::Trim(info.ReadString("Info", "URL", "")),
                 std::max(0, static_cast<int>(config.Tiempo))});
  }
  return catalog;
}

void StageCatalog::Add(KnownStage stage) {
  const std::string key = platform::ToLowerUtf8(stage.folder);
  // A later stage whose folder matches an earlier one, ignoring case, replaces it.
  stages_[key] = std::move(stage);
}

const KnownStage* StageCatalog::Find(const std::string& folder) const {
  // The folder is trimmed and lowered as Add did, so " Foo " finds "foo".
  const auto it = stages_.find(platform::ToLowerUtf8(platform::Trim(folder)));
  return it == stages_.end() ? nullptr : &it->second;
}

std::string ServiceNotice::Reply() const {
  if (Empty()) return {};
  // Twenty fields, each followed by "#", with only 3 to 6 filled. Hours 2 gives "@@###2#" followed
  // by the other fields and "@@".
  std::string fields[20];
  fields[3] = std::to_string(hours);
  fields[4] = Service::Clean(text, 400);
  fields[5] = Service::Clean(id, 64);
  fields[6] = Service::Clean(message, 400);
  std::string out = "@@";
  for (const std::string& f : fields) out += f + "#";
  return out + "@@";
}

bool ServiceNotice::Load(const std::string& path, ServiceNotice& notice) {
  platform::IniFile ini(path, platform::kUtf8Profile);   // UTF-8 when valid, else the western code page
  // Returns false when the file will not load, leaving the notice untouched.
  if (!ini.Load()) return false;
  notice.hours = ini.ReadInteger("Aviso", "Horas", 0);
  if (notice.hours < 0) notice.hours = 0;
  notice.text = ini.ReadString("Aviso", "Texto", "");
  notice.id = ini.ReadString("Aviso", "Id", "");
  notice.message = ini.ReadString("Aviso", "Mensaje", "");
  return true;
}

}  // namespace lobby
