#pragma once
// What the lobby knows besides its database, read once at start: the stages whose records it
// keeps (a program folder whose Mapas\ holds them, option --stages) and the service notice it
// hands to the game with the games list and the record replies (option --notice).
#include <map>
#include <string>

namespace lobby {

struct KnownStage {
  std::string folder;    // as on disk
  std::string digest;    // the stage digest of its files (never the one Info.ini claims)
  std::string version;   // Config.ini's version text
  std::string url;       // Info.ini [Info] URL: where a newer version can be downloaded
  int timeLimitSeconds = 300;   // Config.ini Tiempo: the stage's time limit
};

class StageCatalog {
public:
  // Every stage of `programDir`/Mapas that the game itself would list; empty folder: none.
  static StageCatalog Load(const std::string& programDir);
  void Add(KnownStage stage);
  // The stage of a folder name, without regard to case; null when unknown.
  const KnownStage* Find(const std::string& folder) const;
  size_t Size() const { return stages_.size(); }

private:
  std::map<std::string, KnownStage> stages_;   // by lower-case folder
};

// The notice of the service, as its file says (an INI file, section [Aviso]):
//   Horas=24                    hours between two showings of the index page (0: never)
//   Texto=news on the site      shown when the index page opens ("|" is a line break)
//   Id=7                        identifier of the one-time message
//   Mensaje=text [link]         the one-time message ("|" is a line break), optional link
struct ServiceNotice {
  int hours = 0;
  std::string text, id, message;
  bool Empty() const { return hours == 0 && message.empty(); }
  // "@@" + twenty "#"-ended fields + "@@" (fields 4 to 7 as above, the rest empty); empty when
  // there is nothing to say. Values lose the reply markers.
  std::string Reply() const;
  static bool Load(const std::string& path, ServiceNotice& notice);
};

}  // namespace lobby
