#pragma once
// TF_Cores ("Edit Bosses [Cores & Lasers]") and TF_Bases ("Edit Bases"): modal dialogs over the
// editor for a boss or ground-base section of the stage's Enemigos.ini ("Boss_03A",
// "Base_02B"). They show the stage section's values, else the shared kind section's, else
// their defaults; "Ok" gives every key of the dialog, in the order they are written, and
// "Cancel" nothing. The caller writes the keys as one undoable edit. Trace: "boss_dialog" or
// "base_dialog" (section, ok).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/view/dialogs.h"
#include "editor/view/tf_mapa.h"
#include "platform/automation.h"
#include "platform/ui.h"

namespace editor {

using IniValues = std::vector<std::pair<std::string, std::string>>;

// `shared` gets the shared pictures (of the program's enemy image list) that the keys handed back
// name: the stage must have them in its Enemigos\ folder once it is saved (TF_Mapa copies them).
std::optional<IniValues> EditBoss(platform::Ui& ui, platform::Automation& automation, Dialogs& dialogs,
                                  const TF_Mapa& view, const std::string& section,
                                  std::vector<std::string>* shared = nullptr);
std::optional<IniValues> EditBase(platform::Ui& ui, platform::Automation& automation, Dialogs& dialogs,
                                  const TF_Mapa& view, const std::string& section,
                                  std::vector<std::string>* shared = nullptr);

// The rules of the boss dialog's chains of boxes: box n can be ticked only when box n - 1 is
// ticked and can be, so unticking one unticks every following one. Applied to `ticked` in place;
// returns which boxes can be ticked.
std::vector<bool> ChainBoxes(std::vector<bool>* ticked);

}  // namespace editor
