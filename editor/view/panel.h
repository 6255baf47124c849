#pragma once
// The editor's controls beside the map view, for now the few a stage author needs to work: the
// stage list with Load, New, Save, Undo and Redo; the tab of map objects (the picture to place,
// its plane and default type), of enemies (class, kind, variant and their defaults) and of stage
// events (the list); the grid, the zoom, the view switches and the scroll. The panel only sets
// ViewControls and asks the program to run actions after its frame (dialogs cannot open inside
// one); the map view does the work.
#include <string>
#include <vector>

#include "editor/view/tf_mapa.h"
#include "editor/view/view_controls.h"
#include "platform/automation.h"

namespace editor {

enum class PanelAction { Load, New, Save, Undo, Redo, AddObject, AddEnemy, ZoomIn, ZoomOut, Scroll, Grid, Scan };

class ControlsPanel {
public:
  ControlsPanel(platform::Automation& automation, ViewControls& controls, std::string programDir, bool gameFound);

  // Draws the panel at window x `left` (inside an ImGui frame); the actions asked for are appended.
  void Draw(const TF_Mapa& view, int left, int height, std::vector<PanelAction>* actions);
  // The stage chosen in the list (empty when there is none).
  std::string ChosenStage() const;
  // Reads the stage list again and selects `folder` when it is listed.
  void RefreshStages(const std::string& folder = "");
  // After a stage was opened: the first picture and the first kind are chosen, with their defaults.
  void StageOpened(const TF_Mapa& view);
  int ScrollPosition() const { return scroll_; }

private:
  void ChoosePicture(const TF_Mapa& view, const std::string& picture);
  void ChooseKind(const TF_Mapa& view);
  void DrawObjectsTab(const TF_Mapa& view, std::vector<PanelAction>* actions);
  void DrawEnemiesTab(const TF_Mapa& view, std::vector<PanelAction>* actions);
  void DrawEventsTab(const TF_Mapa& view);
  // A labelled number field; true when an edit ended (traced as "field").
  bool IntField(float x, float y, const char* label, const char* name, int* value, int lo, int hi, float width = 44);

  platform::Automation& automation_;
  ViewControls& c_;
  std::string programDir_;
  bool gameFound_;
  std::vector<std::string> stages_;
  int stage_ = 0;
  char clase_ = 'N';  // class of the enemy kind chosen: N, B, M
  int kind_ = 1;      // its number
  int scroll_ = 0;
};

}  // namespace editor
