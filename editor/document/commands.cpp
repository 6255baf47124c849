/*
 * Applies a Command to the document through the pointers in DocumentLists, either doing or undoing
 * it. Going backward restores the whole-value Before copies first, then walks events and objects
 * in reverse. Each recorded index therefore meets the list exactly as it stood when that change
 * was made.
 */
#include "editor/document/commands.h"

namespace editor {
namespace {

// Backward swaps before and after, so undoing an insert erases and undoing an erase puts the old
// value back at its index. The index must be at most size() for an insert and below size()
// otherwise.
template <class T>
void RunChange(std::vector<T>& list, const ListChange<T>& change, bool forward) {
  const std::optional<T>& from = forward ? change.before : change.after;
  const std::optional<T>& to = forward ? change.after : change.before;
  const auto at = list.begin() + static_cast<std::ptrdiff_t>(change.index);
  if (from && to) list[change.index] = *to;
  else if (to) list.insert(at, *to);
  else if (from) list.erase(at);
}

}  // namespace

void RunCommand(const Command& command, bool forward, const DocumentLists& lists) {
  auto eventList = [&](const EventChange& c) -> std::vector<stage::TEvento>& {
    return c.list == EventList::Enemy ? *lists.enemyEvents : *lists.stageEvents;
  };
  if (forward) {
    for (const auto& c : command.objects) RunChange(*lists.objects, c, true);
    for (const auto& c : command.events) RunChange(eventList(c), c, true);
    if (command.infoAfter) *lists.info = *command.infoAfter;
    if (command.configAfter) *lists.config = *command.configAfter;
    if (command.enemigosAfter) *lists.enemigosIni = *command.enemigosAfter;
    if (command.graficosAfter) *lists.graficosIni = *command.graficosAfter;
  } else {
    if (command.infoBefore) *lists.info = *command.infoBefore;
    if (command.configBefore) *lists.config = *command.configBefore;
    if (command.enemigosBefore) *lists.enemigosIni = *command.enemigosBefore;
    if (command.graficosBefore) *lists.graficosIni = *command.graficosBefore;
    for (auto c = command.events.rbegin(); c != command.events.rend(); ++c) RunChange(eventList(*c), *c, false);
    for (auto c = command.objects.rbegin(); c != command.objects.rend(); ++c) RunChange(*lists.objects, *c, false);
  }
}

}  // namespace editor
