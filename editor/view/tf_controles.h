#pragma once
// TF_Controles, the controls panel ("Controles del editor") docked right of the map view, with its
// footer under the view: eight tabs (stage, information, backgrounds, objects, enemies, lasers,
// music, events) holding every field of the open stage, the view switches, grid, zoom and scroll
// bar, and the help text of the enemy kinds. Docked rather than floating so that the map, the
// fields and the help all stay on one screen at once without covering each other.
//
// Each field shows the document's value; leaving it (or Enter) clamps the typed value by the
// field's rule and hands it to the document as one undoable edit. Questions and warnings open
// message boxes, which cannot run inside a frame: the panel queues such work and the window runs
// it after the frame (RunPending). Trace: "field" (name, value) for each stored field.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/view/dialogs.h"
#include "editor/view/tf_mapa.h"
#include "editor/view/view_controls.h"
#include "platform/automation.h"
#include "platform/image_list.h"
#include "platform/ui.h"

namespace editor {

inline constexpr int kPanelWidth = 400;   // the panel right of the view
inline constexpr int kFooterHeight = 160; // the footer under the view

class TF_Controles {
public:
  TF_Controles(platform::Automation& automation, platform::Ui& ui, Dialogs& dialogs, TF_Mapa& view,
               ViewControls& controls, std::string programDir, bool gameFound);

  // Draws the panel at window x `left`, `height` high, and the footer under the view (inside an
  // ImGui frame).
  void Draw(int left, int height);
  // Runs what the last frame asked for (loading, saving, questions, dialogs).
  // True when there was work (a modal window may have been open).
  bool RunPending();
  // Whether the author asked to close the editor ("Exit").
  // Whether "Exit" was pressed since the last call.
  bool TakeExitAsked() { return std::exchange(exitAsked_, false); }
  // A key typed while the map has the keyboard: the panel's active field (the last one used on
  // the tab shown) takes the focus and the text (a number is replaced, text added to). Trace
  // "typed_into" (field, text).
  void TypeIntoActiveField(const std::string& text);

private:
  using Later = std::function<void()>;
  void Queue(Later later) { pending_.push_back(std::move(later)); }
  std::string ChosenStage() const;
  void RefreshStages(const std::string& folder = "");
  // The letters typed while the stage list is open: the stage found is chosen; its index, else -1.
  int FindStage();
  void StageOpened();
  void ChoosePicture(const std::string& picture);
  void ChooseKind();

  void DrawHeader();
  void DrawFooter(int height);
  void DrawStageTab();
  void DrawInfoTab();
  void DrawBackgroundsTab();
  void DrawObjectsTab();
  void DrawEnemiesTab();
  void DrawLasersTab();
  void DrawMusicTab();
  void DrawEventsTab();
  void DrawPreview(const char* id, platform::Picture* picture, float x, float y, float w, float h, bool transparent);
  // A palette: each picture's first frame as a thumbnail button in a scrolled box, `hints` its
  // tooltips, the `selected` one framed; the index clicked, else -1.
  int Palette(const char* id, float x, float y, float w, float h, const std::vector<platform::Picture*>& pictures,
              const std::vector<std::string>& hints, int selected);

  // A number field at (x, y) with a caption before it and a hint; shows `shown`; true with the
  // typed value in `*typed` when the author left the field after editing it.
  bool Int(float x, float y, const char* caption, const char* hint, const char* name, int shown, int* typed,
           float width = 56, bool enabled = true);
  bool Text(float x, float y, const char* caption, const char* hint, const char* name, const std::string& shown,
            std::string* typed, float width = 200, bool enabled = true);
  // A list; true with the new index when the author chose another entry.
  bool Combo(float x, float y, const char* caption, const char* hint, const char* name,
             const std::vector<std::string>& items, int current, int* chosen, float width = 160, bool enabled = true);
  bool Check(float x, float y, const char* caption, const char* hint, const char* name, bool shown, bool* typed,
             bool enabled = true);
  void Traced(const char* name, int value);
  void Traced(const char* name, const std::string& value);

  // Edits of the document through the panel.
  void EditConfig(const std::function<void(stage::StageConfig&)>& edit, const char* name);
  void EditInfo(const std::function<void(stage::StageInfo&)>& edit, const char* name);
  void EditSelectedEnemy(int field, int value);
  void EditSelectedObject(int field, int value);
  std::vector<std::string> FilesOf(const std::string& subfolder, const std::vector<std::string>& extensions,
                                   bool upper = false) const;

  platform::Automation& automation_;
  platform::Ui& ui_;
  Dialogs& dialogs_;
  TF_Mapa& view_;
  ViewControls& c_;
  std::string programDir_;
  bool gameFound_;
  std::vector<Later> pending_;
  std::map<std::string, std::string> editing_;  // text of the fields being typed in
  std::string activeField_;                     // the field used last on the tab shown
  std::string typeInto_, typeAhead_;            // a field to focus and what was typed for it
  bool focusAsked_ = false;
  std::vector<std::string> stages_;
  int stage_ = 0;
  std::string stageSearch_;    // typed into the open stage list
  int infoItem_ = 1;           // the information item chosen
  char clase_ = 'N';
  int kind_ = 1;
  bool showHelp_ = true;
  bool editingHelp_ = false;  // the help text in an edit box
  int auxPick_ = 0;           // the file chosen to replace the enemy picture
  std::string help_;           // the help text of the kind shown (lines)
  // The events tab's new event.
  std::string eventPos_, eventValue_;
  int eventType_ = -1;
  // The 500 ms preview of the object and enemy pictures.
  int previewFrame_ = 0;
  uint32_t previewClock_ = 0;
  bool exitAsked_ = false;
  int panelHeight_ = 640;          // the panel's height this frame (the palettes fill it)
  bool committedByEnter_ = false;  // the last field stored was left with Enter
  std::string previewPath_;        // the Info tab's preview picture and its file
  std::unique_ptr<platform::Picture> previewPicture_;
};

}  // namespace editor
