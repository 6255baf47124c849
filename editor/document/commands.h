#pragma once
// Every edit of the stage document is a Command: the elements of the document's lists it puts
// in, takes out or replaces, each with its value before and after, so the same record does the
// edit and undoes it. Commands are applied to the state they were made for: the undo history
// runs them forwards and backwards in order.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "stageformat/config_ini.h"
#include "stageformat/events_file.h"
#include "stageformat/info_ini.h"
#include "stageformat/map_file.h"

namespace editor {

// One element of a list: inserted (no `before`), removed (no `after`) or replaced (both).
template <class T>
struct ListChange {
  size_t index = 0;
  std::optional<T> before, after;
};

enum class EventList { Enemy, Stage };

struct EventChange : ListChange<stage::TEvento> {
  EventList list = EventList::Enemy;
};

struct Command {
  std::string name;                              // what the author did: "add object", "move enemy", ...
  std::vector<ListChange<stage::MapObject>> objects;  // applied first, in order
  std::vector<EventChange> events;               // then these, in order
  std::optional<stage::StageInfo> infoBefore, infoAfter;  // stage information (grid, names, ...)
  std::optional<stage::StageConfig> configBefore, configAfter;  // Config.ini: level, layers, music, ...
  // Whole copies of Enemigos.ini and Graficos.ini (small files) around an edit of their keys.
  std::optional<platform::IniFile> enemigosBefore, enemigosAfter, graficosBefore, graficosAfter;

  bool Empty() const {
    return objects.empty() && events.empty() && !infoAfter && !configAfter && !enemigosAfter && !graficosAfter;
  }
};

struct DocumentLists {
  std::vector<stage::MapObject>* objects;
  std::vector<stage::TEvento>* enemyEvents;
  std::vector<stage::TEvento>* stageEvents;
  stage::StageInfo* info;
  stage::StageConfig* config;
  platform::IniFile* enemigosIni;
  platform::IniFile* graficosIni;
};

// Runs the command (forward) or its undoing (backward, changes in reverse order).
void RunCommand(const Command& command, bool forward, const DocumentLists& lists);

}  // namespace editor
