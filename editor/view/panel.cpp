/*
 * Draws the fixed controls window beside the map each frame: the stage picker, the file buttons,
 * the tabs for objects, enemies and events, and the grid, zoom, visibility and scroll settings.
 * Settings are written straight into the shared ViewControls (c_), while commands are appended as
 * PanelAction values to the caller's vector for the caller to carry out. ChoosePicture and
 * ChooseKind copy defaults for the chosen picture or enemy kind from the open document, and
 * StageOpened runs both when a stage loads. IntField traces a "field" event once an edit is
 * committed.
 */
#include "editor/view/panel.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "stageformat/enemy_ini.h"
#include "stageformat/stage_list.h"

namespace editor {
namespace {

// The window is kWidth + 2 * kX = 280 wide; every widget is placed at absolute coordinates inside
// it.
constexpr float kX = 10, kWidth = 260;
// Indexed by c_.defaultTipo, which ChoosePicture clamps to 0..3 to match these four entries.
constexpr const char* kTypes[] = {"Collision", "Background", "Wall", "Regenerate"};

void At(float x, float y) { ImGui::SetCursorPos(ImVec2(x, y)); }

bool Button(float x, float y, const char* label, float width) {
  At(x, y);
  return ImGui::Button(label, ImVec2(width, 0));
}

std::string EventLine(const stage::TEvento& e) {
  char line[96];
  // A position of 250 becomes "00250 - " plus the event's name; snprintf cuts lines past 95
  // characters.
  std::snprintf(line, sizeof line, "%05d - %s", e.PosInicial, stage::StageEventName(e.Tipo).c_str());
  std::string text = line;
  // Event types 12 through 16 are shown without their value.
  if (e.Tipo < 12 || e.Tipo > 16) text += "  " + std::to_string(e.Valor);
  return text;
}

}  // namespace

ControlsPanel::ControlsPanel(platform::Automation& automation, ViewControls& controls, std::string programDir,
                             bool gameFound)
    : automation_(automation), c_(controls), programDir_(std::move(programDir)), gameFound_(gameFound) {
  RefreshStages();
}

std::string ControlsPanel::ChosenStage() const {
  // An empty list or an out-of-range index gives an empty name.
  return stage_ >= 0 && stage_ < static_cast<int>(stages_.size()) ? stages_[stage_] : std::string();
}

void ControlsPanel::RefreshStages(const std::string& folder) {
  stages_ = stage::ListEditorStages(programDir_);
  // A stage just created has no map file yet, but is the one being worked on.
  if (!folder.empty() && std::find(stages_.begin(), stages_.end(), folder) == stages_.end()) stages_.push_back(folder);
  // With no match, including an empty folder, the first stage stays chosen.
  stage_ = 0;
  for (size_t i = 0; i < stages_.size(); ++i)
    if (stages_[i] == folder) stage_ = static_cast<int>(i);
}

void ControlsPanel::StageOpened(const TF_Mapa& view) {
  const platform::ImageList& pictures = view.MapPictures();
  // The first map picture, or an empty name when there are none.
  ChoosePicture(view, pictures.Count() > 0 ? pictures.At(0)->Name() : std::string());
  ChooseKind(view);
  scroll_ = 0;
}

void ControlsPanel::ChoosePicture(const TF_Mapa& view, const std::string& picture) {
  c_.objectPicture = picture;
  // With no document or no picture only the name changes; the previous defaults stay.
  if (view.Doc() && !picture.empty()) {
    const stage::GraphicSettings settings = view.Doc()->PictureSettings(picture);
    c_.defaultTipo = std::clamp(settings.Tipo, 0, 3);
    // Read from the picture's own section of the graphics ini, 0 when the key is absent.
    c_.defaultAnimSpeed = view.Doc()->Stage().graficosIni.ReadInteger(picture, "AnimSpeed", 0);
  }
}

void ControlsPanel::ChooseKind(const TF_Mapa& view) {
  // Switching class can leave kind_ past the new class's count, so it is pulled back to the last
  // kind, or up to 1.
  kind_ = std::clamp(kind_, 1, stage::KindCount(clase_));
  c_.enemyKind = stage::KindSection(clase_, kind_);
  // Without a document only the kind's name is updated.
  if (!view.Doc()) return;
  const KindDefaults d = view.Doc()->Defaults(c_.enemyKind, c_.variant);
  c_.instances = d.instancias;
  c_.velocidad = d.velocidad;
  c_.disparo = d.disparo;
  c_.animSpeed = d.animSpeed;
}

bool ControlsPanel::IntField(float x, float y, const char* label, const char* name, int* value, int lo, int hi,
                             float width) {
  At(x, y + 3);
  ImGui::TextUnformatted(label);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(width);
  // Step 0 hides the +/- buttons; the "##" label gives a hidden, unique id.
  ImGui::InputInt((std::string("##") + name).c_str(), value, 0, 0);
  *value = std::clamp(*value, lo, hi);
  // Returns true only on the frame the edit is committed, so callers act once per edit.
  if (!ImGui::IsItemDeactivatedAfterEdit()) return false;
  automation_.TraceEvent("field", {{"name", name}, {"value", *value}});
  return true;
}

void ControlsPanel::Draw(const TF_Mapa& view, int left, int height, std::vector<PanelAction>* actions) {
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(left), 0));
  ImGui::SetNextWindowSize(ImVec2(kWidth + 2 * kX, static_cast<float>(height)));
  ImGui::Begin("controls", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus);
  At(kX, 6);
  ImGui::TextUnformatted("Mapwright for Skarnid Online");

  // The stage.
  At(kX, 28);
  ImGui::SetNextItemWidth(170);
  const std::string chosen = ChosenStage();
  // Picking an entry only changes stage_; the Load action lets the caller open ChosenStage().
  if (ImGui::BeginCombo("##stages", chosen.c_str())) {
    for (size_t i = 0; i < stages_.size(); ++i)
      if (ImGui::Selectable(stages_[i].c_str(), static_cast<int>(i) == stage_)) stage_ = static_cast<int>(i);
    ImGui::EndCombo();
  }
  // Actions are pushed in drawing order, so one frame may hold several.
  if (Button(186, 28, "Load", 84)) actions->push_back(PanelAction::Load);
  if (Button(kX, 56, "New", 60)) actions->push_back(PanelAction::New);
  if (Button(76, 56, "Save", 60)) actions->push_back(PanelAction::Save);
  if (Button(142, 56, "Undo", 60)) actions->push_back(PanelAction::Undo);
  if (Button(208, 56, "Redo", 62)) actions->push_back(PanelAction::Redo);

  // The tabs.
  const struct { const char* label; PanelTab tab; float x; } tabs[] = {
      {"Objects", PanelTab::Objects, kX}, {"Enemies", PanelTab::Enemies, 98}, {"Events", PanelTab::Events, 186}};
  for (const auto& t : tabs) {
    const bool active = c_.tab == t.tab;
    // The active tab is drawn in the pressed colour; the push and pop stay paired through the same
    // flag.
    if (active) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    if (Button(t.x, 84, t.label, 84)) c_.tab = t.tab;
    if (active) ImGui::PopStyleColor();
  }
  // The tab contents are replaced by the warning, but the grid, zoom and scroll controls are still
  // drawn.
  if (!gameFound_) {
    // Without the game beside it the editor has no enemy pictures to open a stage with.
    At(kX, 130);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.85f, 0, 1));
    ImGui::PushTextWrapPos(kWidth);
    ImGui::TextUnformatted("SKARNID.EXE not found\n\nPut Mapwright in \"Skarnid Online\" folder.");
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  } else {
    switch (c_.tab) {
      case PanelTab::Objects: DrawObjectsTab(view, actions); break;
      case PanelTab::Enemies: DrawEnemiesTab(view, actions); break;
      case PanelTab::Events: DrawEventsTab(view); break;
    }
  }

  // Grid, zoom, switches, scroll.
  bool grid = IntField(kX, 312, "Grid", "grid_x", &c_.gridX, 1, 512, 40);
  ImGui::SameLine();
  // `|=` rather than `||` so every grid field is still drawn when an earlier one reports a commit.
  grid |= IntField(ImGui::GetCursorPosX(), 312, "x", "grid_y", &c_.gridY, 1, 512, 40);
  ImGui::SameLine();
  grid |= IntField(ImGui::GetCursorPosX(), 312, "+", "grid_x_offset", &c_.gridXDesp, 0, c_.gridX, 34);
  ImGui::SameLine();
  grid |= IntField(ImGui::GetCursorPosX(), 312, ",", "grid_y_offset", &c_.gridYDesp, 0, c_.gridY, 34);
  c_.gridXDesp = std::min(c_.gridXDesp, c_.gridX);
  c_.gridYDesp = std::min(c_.gridYDesp, c_.gridY);
  // One Grid action covers any of the four fields.
  if (grid) actions->push_back(PanelAction::Grid);
  if (Button(kX, 340, "Zoom +", 70)) actions->push_back(PanelAction::ZoomIn);
  if (Button(86, 340, "Zoom -", 70)) actions->push_back(PanelAction::ZoomOut);
  At(166, 343);
  // Shows 100 divided by the zoom: a zoom of 2 reads 50%, and 0.5 reads 200%.
  ImGui::Text("%.0f%%", 100.0 / view.Zoom());

  At(kX, 366);
  ImGui::Checkbox("Bg", &c_.showBackground);
  ImGui::SameLine();
  ImGui::Checkbox("Obj.", &c_.showObjects);
  ImGui::SameLine();
  ImGui::Checkbox("Enem.", &c_.showEnemies);
  ImGui::SameLine();
  ImGui::Checkbox("Scroll", &c_.scrollWithMouse);
  // The result is ignored; scroll speed and band take effect through c_ alone.
  IntField(kX, 392, "Scroll speed", "scroll_speed", &c_.scrollSpeed, 1, 1000, 50);
  ImGui::SameLine();
  IntField(ImGui::GetCursorPosX(), 392, "band", "scroll_band", &c_.scrollBand, 0, 360, 50);
  At(kX, 418);
  ImGui::SetNextItemWidth(kWidth);
  // Re-read from the view each frame, so the slider follows scrolling done elsewhere; an origin of
  // -300 sets it to 300.
  scroll_ = static_cast<int>(-view.OriginX());
  // The maximum is at least 1, so the slider keeps a range when scrollMax is 0 or negative.
  if (ImGui::SliderInt("##scroll", &scroll_, 0, std::max(1, c_.scrollMax))) actions->push_back(PanelAction::Scroll);
  At(kX, 448);
  ImGui::Text("X : %d   Y : %d", c_.mapX, c_.mapY);
  if (view.Doc()) {
    ImGui::SameLine();
    ImGui::TextUnformatted(view.Doc()->Saved() ? "   saved" : "   not saved");
  }
  ImGui::End();
}

void ControlsPanel::DrawObjectsTab(const TF_Mapa& view, std::vector<PanelAction>* actions) {
  At(kX, 112);
  if (ImGui::BeginListBox("##pictures", ImVec2(kWidth, 140))) {
    for (const auto& p : view.MapPictures())
      if (ImGui::Selectable(p->Name().c_str(), p->Name() == c_.objectPicture)) {
        // Choosing a picture also resets the default type and animation speed from the document.
        ChoosePicture(view, p->Name());
        automation_.TraceEvent("field", {{"name", "object_picture"}, {"value", p->Name()}});
      }
    ImGui::EndListBox();
  }
  if (Button(kX, 258, "Add", 60)) actions->push_back(PanelAction::AddObject);
  if (Button(76, 258, "Scan", 60)) actions->push_back(PanelAction::Scan);
  At(142, 258);
  ImGui::SetNextItemWidth(128);
  // Writes the chosen type straight into c_.defaultTipo.
  ImGui::Combo("##type", &c_.defaultTipo, kTypes, 4);
  At(kX, 287);
  ImGui::TextUnformatted("Depth");
  for (int i = 0; i < 4; ++i) {
    ImGui::SameLine();
    const std::string label = std::to_string(i + 1);
    // Depths are stored as 0..3 but labelled 1..4.
    if (ImGui::RadioButton(label.c_str(), c_.plano == i)) c_.plano = i;
  }
}

void ControlsPanel::DrawEnemiesTab(const TF_Mapa& view, std::vector<PanelAction>* actions) {
  // The class letter is what KindCount and KindSection receive through clase_.
  const struct { const char* label; char clase; } classes[] = {{"Enemy", 'N'}, {"Base", 'B'}, {"Boss", 'M'}};
  bool changed = false;
  At(kX, 112);
  for (const auto& k : classes) {
    if (k.clase != 'N') ImGui::SameLine();
    if (ImGui::RadioButton(k.label, clase_ == k.clase)) {
      clase_ = k.clase;
      changed = true;
    }
  }
  At(kX, 138);
  ImGui::TextUnformatted("Kind");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(100);
  // The +/- buttons step by 1; the range is enforced only in ChooseKind.
  if (ImGui::InputInt("##kind", &kind_, 1, 1)) changed = true;
  At(kX, 164);
  ImGui::TextUnformatted("Variant");
  for (char v : std::string("ABCD")) {
    ImGui::SameLine();
    if (ImGui::RadioButton(std::string(1, v).c_str(), c_.variant == v)) {
      c_.variant = v;
      changed = true;
    }
  }
  // A change of class, kind or variant refreshes the kind's defaults; the traced value is the
  // kind's name followed by the variant letter.
  if (changed) {
    ChooseKind(view);
    automation_.TraceEvent("field", {{"name", "enemy_kind"}, {"value", c_.enemyKind + c_.variant}});
  }
  At(kX, 190);
  ImGui::Text("%s%c", c_.enemyKind.c_str(), c_.variant);
  // Instances range over 0..15, speed over -100..100 and shooting chance over 0..100.
  IntField(kX, 216, "Instances", "instances", &c_.instances, 0, 15);
  IntField(140, 216, "Speed", "speed", &c_.velocidad, -100, 100);
  IntField(kX, 242, "% shoot", "shoot", &c_.disparo, 0, 100);
  if (Button(kX, 270, "Add", 60)) actions->push_back(PanelAction::AddEnemy);
}

void ControlsPanel::DrawEventsTab(const TF_Mapa& view) {
  At(kX, 112);
  // Without a document the tab stays empty.
  if (!view.Doc()) return;
  if (ImGui::BeginListBox("##events", ImVec2(kWidth, 190))) {
    const auto& events = view.Doc()->Stage().stageEvents;
    for (size_t i = 0; i < events.size(); ++i) {
      // The "##" index keeps ids unique when two events read the same.
      const std::string line = EventLine(events[i]) + "##" + std::to_string(i);
      // Selecting an event only sets c_.selectedEvent; nothing is traced or pushed.
      if (ImGui::Selectable(line.c_str(), static_cast<int>(i) == c_.selectedEvent)) c_.selectedEvent = static_cast<int>(i);
    }
    ImGui::EndListBox();
  }
}

}  // namespace editor
