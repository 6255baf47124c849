/*
 * The editor's side panel and the footer under the map view, drawn with ImGui each frame. The
 * header holds the stage list with type-ahead search, the stage buttons and the eight tab buttons;
 * the tab's fields follow, then the footer with the minimap, scroll, view switches, grid, zoom and
 * the enemy kind's help text. Text, Int, Combo and Check keep a field's unfinished text in
 * editing_, keyed by the field's name, and return true only when an enabled field stores a value.
 * Config and info edits go through EditConfig and EditInfo. Work that opens dialogs or moves the
 * view is handed to Queue and run later by RunPending.
 */
#include "editor/view/tf_controles.h"

#include <imgui.h>

#include <array>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "editor/document/field_rules.h"
#include "editor/view/panel_widgets.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/day_numbers.h"
#include "stageformat/enemy_ini.h"
#include "stageformat/stage_folder.h"
#include "stageformat/stage_list.h"

namespace editor {
namespace {

using widgets::At;
using widgets::Button;
using widgets::Hint;

constexpr float kX = 10;
constexpr float kTop = 142;  // where a tab's fields begin
// Shown at the top of the Stage tab.
constexpr const char* kVersionLabel = "V 1.2";

// A tab button's caption and its hover hint.
struct TabInfo {
  const char* label;
  const char* hint;
};
// DrawHeader reads this by the PanelTab value cast from 0 to 7, so the order must follow
// PanelTab's order.
constexpr TabInfo kTabs[] = {
    {"Stage", "Load, save and create new stages"},
    {"Info", "Stage information"},
    {"Backgr.", "Customize the background images of the stage"},
    {"Objects", "Customize the objects of the stage"},
    {"Enemies", "Customize the enemies of the stage"},
    {"Lasers", "Customize the lasers of the enemies of the stage"},
    {"Music", "Customize the musics of the stage"},
    {"Events", "Eventos"},
};

// Builds a line of the events list, for example position 320, type 3, value 16 giving "00320 -
// <name>  16". Types 12 to 16 show no value, and a line longer than 95 characters is cut.
std::string EventLine(const stage::TEvento& e) {
  char line[96];
  std::snprintf(line, sizeof line, "%05d - %s", e.PosInicial, stage::StageEventName(e.Tipo).c_str());
  std::string text = line;
  if (e.Tipo < 12 || e.Tipo > 16) text += "  " + std::to_string(e.Valor);
  return text;
}

// Formats a day number as year-month-day with zero padding, for example "2026-03-07".
std::string DateText(int dayNumber) {
  int y = 0, m = 0, d = 0;
  stage::CivilFromDayNumber(dayNumber, &y, &m, &d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

// Case-insensitive lookup; -1 when absent, which callers turn into 0, the blank first entry, where
// the list has one.
int IndexOf(const std::vector<std::string>& items, const std::string& value) {
  for (size_t i = 0; i < items.size(); ++i)
    if (platform::EqualsNoCase(items[i], value)) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The panel starts on the Stage tab with the stage list already filled; recovery is queued so that
// it runs outside the first frame.
TF_Controles::TF_Controles(platform::Automation& automation, platform::Ui& ui, Dialogs& dialogs, TF_Mapa& view,
                           ViewControls& controls, std::string programDir, bool gameFound)
    : automation_(automation), ui_(ui), dialogs_(dialogs), view_(view), c_(controls),
      programDir_(std::move(programDir)), gameFound_(gameFound) {
  c_.tab = PanelTab::Stage;  // the only tab before a stage is open
  RefreshStages();
  // Work that a killed or crashed editor kept is offered back after the first frame.
  Queue([this] {
    // When a recovered stage is opened, the list is rebuilt around its folder so that it is the
    // chosen entry, and the panel takes the new stage's defaults.
    if (view_.OfferRecovery()) {
      RefreshStages(view_.Doc()->Folder());
      StageOpened();
    }
  });
}

// ---- fields ----

void TF_Controles::Traced(const char* name, int value) {
  // Records a stored field value as a "field" trace event for automation; the overload below does
  // the same for text.
  automation_.TraceEvent("field", {{"name", name}, {"value", value}});
}

void TF_Controles::Traced(const char* name, const std::string& value) {
  automation_.TraceEvent("field", {{"name", name}, {"value", value}});
}

// Caption text is drawn 3 pixels lower so that it lines up with the field. Returns true only on
// the frame the widget deactivates with an edit held in editing_, and only when enabled. Until
// then editing_ keeps the typed text, so the value drawn each frame from the document does not
// overwrite it.
bool TF_Controles::Text(float x, float y, const char* caption, const char* hint, const char* name,
                        const std::string& shown, std::string* typed, float width, bool enabled) {
  if (caption && *caption) {
    At(x, y + 3);
    ImGui::TextUnformatted(caption);
    ImGui::SameLine();
  } else {
    At(x, y);
  }
  // typeInto_ names the field that keys typed over the map are meant for; only that field, when
  // enabled, takes them.
  const bool typedHere = enabled && !typeInto_.empty() && typeInto_ == name;  // keys typed on the map
  if (typedHere && !typeAhead_.empty()) {
    // A number is replaced by what is typed, text goes on after what it holds.
    const bool number = NumberOr(shown, INT_MIN) != INT_MIN;
    const auto held = editing_.find(name);
    editing_[name] = (number ? std::string() : held != editing_.end() ? held->second : shown) + typeAhead_;
    typeAhead_.clear();
  }
  auto it = editing_.find(name);
  char buffer[256];
  // Text longer than 255 characters is cut by the buffer.
  std::snprintf(buffer, sizeof buffer, "%s", (it != editing_.end() ? it->second : shown).c_str());
  ImGui::SetNextItemWidth(width);
  if (!enabled) ImGui::BeginDisabled();
  // Focus is asked only once per run of typed keys; focusAsked_ stays true until the field becomes
  // active, or until TypeIntoActiveField targets another field.
  if (typedHere && !focusAsked_) ImGui::SetKeyboardFocusHere();
  focusAsked_ = focusAsked_ || typedHere;
  // Tab leaves the field (storing it) instead of cycling the panel's fields, which on a tab of
  // one field kept the keyboard there; a key typed over the map lands after the field's text.
  bool tab = false;
  // The callback serves two purposes. On Tab (completion) it sets the `tab` flag through UserData.
  // While keys are being typed into this field, it moves the cursor to the end every frame, so the
  // typed text follows the field's text instead of replacing a selection.
  const bool changed = ImGui::InputText(
      (std::string("##") + name).c_str(), buffer, sizeof buffer,
      ImGuiInputTextFlags_CallbackCompletion | (typedHere ? ImGuiInputTextFlags_CallbackAlways : 0),
      [](ImGuiInputTextCallbackData* data) {
        if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion)
          *static_cast<bool*>(data->UserData) = true;
        else
          data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
        return 0;
      },
      &tab);
  // Dropping window focus deactivates the field, so its edit is stored through the deactivation
  // branch below.
  if (tab) ImGui::SetWindowFocus(nullptr);
  if (!enabled) ImGui::EndDisabled();
  Hint(hint);
  // activeField_ keeps the last field used, which TypeIntoActiveField targets. Once the field is
  // active, the redirect from the map has done its job and is ended.
  if (ImGui::IsItemActive()) {
    activeField_ = name;
    if (typedHere) typeInto_.clear(), focusAsked_ = false;
  }
  if (changed) editing_[name] = buffer;
  if (ImGui::IsItemDeactivated()) {
    const auto edited = editing_.find(name);
    // A field left without any change stores nothing.
    if (edited == editing_.end()) return false;
    *typed = edited->second;
    editing_.erase(edited);
    // Records whether Enter ended the edit, as against Tab or a click elsewhere.
    committedByEnter_ = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
    // A disabled field drops its held edit and reports nothing.
    return enabled;
  }
  return false;
}

void TF_Controles::TypeIntoActiveField(const std::string& text) {
  // Needs an open stage and a field used before. The text builds up in typeAhead_ until Text next
  // draws that field, and a new target resets the focus request.
  if (activeField_.empty() || !view_.Doc()) return;
  if (typeInto_ != activeField_) focusAsked_ = false;
  typeInto_ = activeField_;
  typeAhead_ += text;
  automation_.TraceEvent("typed_into", {{"field", activeField_}, {"text", text}});
}

bool TF_Controles::Int(float x, float y, const char* caption, const char* hint, const char* name, int shown,
                       int* typed, float width, bool enabled) {
  std::string text;
  // Text that is not a number stores the shown value: "abc" typed over 40 stores 40, and still
  // returns true.
  if (!Text(x, y, caption, hint, name, std::to_string(shown), &text, width, enabled)) return false;
  *typed = NumberOr(text, shown);
  return true;
}

bool TF_Controles::Combo(float x, float y, const char* caption, const char* hint, const char* name,
                         const std::vector<std::string>& items, int current, int* chosen, float width, bool enabled) {
  if (caption && *caption) {
    At(x, y + 3);
    ImGui::TextUnformatted(caption);
    ImGui::SameLine();
  } else {
    At(x, y);
  }
  ImGui::SetNextItemWidth(width);
  if (!enabled) ImGui::BeginDisabled();
  bool picked = false;
  // A current index out of range, such as -1, shows an empty preview.
  const char* preview = current >= 0 && current < static_cast<int>(items.size()) ? items[current].c_str() : "";
  if (ImGui::BeginCombo((std::string("##") + name).c_str(), preview, ImGuiComboFlags_HeightLarge)) {
    for (size_t i = 0; i < items.size(); ++i) {
      // "##" plus the index keeps items with the same or empty name apart; an empty name is shown
      // as a space so that the row stays clickable.
      const std::string label = (items[i].empty() ? std::string(" ") : items[i]) + "##" + std::to_string(i);
      // Picking the item already chosen is not a change.
      if (ImGui::Selectable(label.c_str(), static_cast<int>(i) == current) && static_cast<int>(i) != current) {
        *chosen = static_cast<int>(i);
        picked = true;
      }
    }
    ImGui::EndCombo();
  }
  if (!enabled) ImGui::EndDisabled();
  Hint(hint);
  return picked && enabled;
}

bool TF_Controles::Check(float x, float y, const char* caption, const char* hint, const char* name, bool shown,
                         bool* typed, bool enabled) {
  At(x, y);
  bool value = shown;
  if (!enabled) ImGui::BeginDisabled();
  // The name after "##" keeps checkboxes with the same caption apart.
  const bool changed = ImGui::Checkbox((std::string(caption) + "##" + name).c_str(), &value);
  if (!enabled) ImGui::EndDisabled();
  Hint(hint);
  if (changed && enabled) *typed = value;
  return changed && enabled;
}

// ---- stages ----

std::string TF_Controles::ChosenStage() const {
  // Empty when the list is empty or no entry is chosen.
  return stage_ >= 0 && stage_ < static_cast<int>(stages_.size()) ? stages_[stage_] : std::string();
}

void TF_Controles::RefreshStages(const std::string& folder) {
  stages_ = stage::ListEditorStages(programDir_);
  // Not the copies that test play makes.
  const std::string copy = kTestPlaySuffix;
  // Drops every name longer than kTestPlaySuffix that ends with it; a name equal to the suffix
  // stays.
  stages_.erase(std::remove_if(stages_.begin(), stages_.end(),
                               [&](const std::string& s) {
                                 return s.size() > copy.size() && s.compare(s.size() - copy.size(), copy.size(), copy) == 0;
                               }),
                stages_.end());
  // A stage just created has no map file yet, but is the one being worked on.
  if (!folder.empty() && std::find(stages_.begin(), stages_.end(), folder) == stages_.end()) stages_.push_back(folder);
  // The first entry is chosen when `folder` is not in the list. With an empty list this index is
  // out of range, and ChosenStage gives an empty name.
  stage_ = 0;
  for (size_t i = 0; i < stages_.size(); ++i)
    if (stages_[i] == folder) stage_ = static_cast<int>(i);
}

// Resets the panel for a newly opened stage: the first map picture is chosen for new objects and
// the enemy defaults are read again. Unfinished field text from the previous stage is dropped, and
// the Objects tab opens.
void TF_Controles::StageOpened() {
  const platform::ImageList& pictures = view_.MapPictures();
  ChoosePicture(pictures.Count() > 0 ? pictures.At(0)->Name() : std::string());
  ChooseKind();
  editing_.clear();
  c_.tab = PanelTab::Objects;
}

// Sets the picture for new objects. With a stage open, its type from the picture settings (clamped
// to 0..3) and its AnimSpeed from the picture's Graficos.ini section (0 when missing) also become
// the new-object defaults.
void TF_Controles::ChoosePicture(const std::string& picture) {
  c_.objectPicture = picture;
  if (view_.Doc() && !picture.empty()) {
    const stage::GraphicSettings settings = view_.Doc()->PictureSettings(picture);
    c_.defaultTipo = std::clamp(settings.Tipo, 0, 3);
    c_.defaultAnimSpeed = view_.Doc()->Stage().graficosIni.ReadInteger(picture, "AnimSpeed", 0);
  }
  // The depth of new objects becomes the plane the picture is mostly placed on (the play plane
  // for a picture not placed yet), so walls never silently become scenery.
  std::array<int, 4> planes{};
  if (view_.Doc())
    for (const stage::MapObject& o : view_.Doc()->Stage().objects)
      if (platform::EqualsNoCase(o.Grafico, picture)) ++planes[static_cast<size_t>(std::clamp(o.Plano, 0, 3))];
  // max_element returns the first largest count, so ties go to the lower plane: counts {0, 3, 3,
  // 1} give plane 1.
  c_.plano = static_cast<int>(std::max_element(planes.begin(), planes.end()) - planes.begin());
}

void TF_Controles::ChooseKind() {
  // kind_ is kept within 1..KindCount(clase_) before its section name is taken; instances, speed,
  // fire and animation speed then come from the document's defaults for the kind and variant.
  kind_ = std::clamp(kind_, 1, stage::KindCount(clase_));
  c_.enemyKind = stage::KindSection(clase_, kind_);
  help_.clear();
  editingHelp_ = false;
  if (!view_.Doc()) return;
  const KindDefaults d = view_.Doc()->Defaults(c_.enemyKind, c_.variant);
  c_.instances = d.instancias;
  c_.velocidad = d.velocidad;
  c_.disparo = d.disparo;
  c_.animSpeed = d.animSpeed;
  help_ = view_.Doc()->SharedEnemies().ReadString(c_.enemyKind, "Help", "");
  // The help text is stored with '|' between lines; saving it in the footer turns newlines back
  // into '|'.
  std::replace(help_.begin(), help_.end(), '|', '\n');
}

std::vector<std::string> TF_Controles::FilesOf(const std::string& subfolder, const std::vector<std::string>& extensions,
                                               bool upper) const {
  std::vector<std::string> files;
  if (!view_.Doc()) return files;
  const std::string dir = platform::ResolvePath(view_.Doc()->Where().dir, subfolder);
  std::error_code ec;
  // Errors go to `ec`, so a missing folder gives an empty list instead of throwing; an empty
  // resolved path lists the current folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    // Extensions match without regard to case, and a file named just ".bmp" is skipped. The list
    // is sorted after any upper-casing.
    for (const std::string& ext : extensions)
      if (name.size() > ext.size() && platform::EqualsNoCase(name.substr(name.size() - ext.size()), ext))
        files.push_back(upper ? platform::ToUpperAscii(name) : name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// ---- edits ----

void TF_Controles::EditConfig(const std::function<void(stage::StageConfig&)>& edit, const char* name) {
  // Edits a copy of the stage config and hands it back whole through SetConfig, with `name`
  // labelling the edit; nothing happens without an open stage. EditInfo below works the same way
  // for the info.
  if (!view_.Doc()) return;
  stage::StageConfig config = view_.Doc()->Stage().config;
  edit(config);
  view_.Doc()->SetConfig(config, name);
}

void TF_Controles::EditInfo(const std::function<void(stage::StageInfo&)>& edit, const char* name) {
  if (!view_.Doc()) return;
  stage::StageInfo info = view_.Doc()->Stage().info;
  edit(info);
  view_.Doc()->SetInfo(info, name);
}

// ---- frame ----

void TF_Controles::Draw(int left, int height) {
  // The previews step every 500 ms.
  const uint32_t now = automation_.GetClock().Ticks();
  // Unsigned subtraction keeps the 500 ms step right when the tick counter wraps.
  if (now - previewClock_ >= 500) {
    previewClock_ = now;
    ++previewFrame_;
  }
  panelHeight_ = height;
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(left), 0));
  ImGui::SetNextWindowSize(ImVec2(kPanelWidth, static_cast<float>(height)));
  ImGui::Begin("Controles del editor", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus);
  DrawHeader();
  if (!gameFound_) {
    // Without the game beside it the editor has no enemy pictures to open a stage with.
    At(kX, kTop);
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.85f, 0, 1));
    ImGui::PushTextWrapPos(kPanelWidth - 20);
    ImGui::TextUnformatted("SKARNID.EXE not found\n\nPut Mapwright in \"Skarnid Online\" folder.");
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  } else if (c_.tab == PanelTab::Stage || view_.Doc()) {
    switch (c_.tab) {
      case PanelTab::Stage: DrawStageTab(); break;
      case PanelTab::Info: DrawInfoTab(); break;
      case PanelTab::Backgrounds: DrawBackgroundsTab(); break;
      case PanelTab::Objects: DrawObjectsTab(); break;
      case PanelTab::Enemies: DrawEnemiesTab(); break;
      case PanelTab::Lasers: DrawLasersTab(); break;
      case PanelTab::Music: DrawMusicTab(); break;
      case PanelTab::Events: DrawEventsTab(); break;
    }
  }
  ImGui::End();
  DrawFooter(height);
}

bool TF_Controles::RunPending() {
  std::vector<Later> pending;
  // Swapping first means work queued while these run waits for the next call.
  pending.swap(pending_);
  for (Later& later : pending) {
    later();
    // Once the dialogs report closing, the rest of this batch is dropped.
    if (dialogs_.Closing()) break;
  }
  // Tells the caller whether any work ran.
  return !pending.empty();
}

// Adds printable ASCII characters from this frame's input and takes one back on Backspace. Returns
// -1 when the search did not change, and otherwise the index found, or -1 when nothing matches.
// Erasing the last letter returns the current stage.
int TF_Controles::FindStage() {
  const ImGuiIO& io = ImGui::GetIO();
  const size_t before = stageSearch_.size();
  bool changed = false;
  for (ImWchar c : io.InputQueueCharacters)
    if (c >= 32 && c < 127) {
      stageSearch_ += static_cast<char>(c);
      changed = true;
    }
  if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Backspace)) && !stageSearch_.empty()) {
    stageSearch_.pop_back();
    changed = true;
  }
  if (!changed) return -1;
  if (stageSearch_.empty()) return before == 0 ? -1 : stage_;
  const std::string wanted = platform::ToLowerAscii(stageSearch_);
  int holds = -1;
  for (size_t i = 0; i < stages_.size(); ++i) {
    const std::string name = platform::ToLowerAscii(stages_[i]);
    // A name that begins with the search wins at once. For {"beta", "tango"} and "ta", "beta"
    // holds it first, but "tango" is then chosen.
    if (name.rfind(wanted, 0) == 0) {
      holds = static_cast<int>(i);
      break;
    }
    if (holds < 0 && name.find(wanted) != std::string::npos) holds = static_cast<int>(i);
  }
  // The chosen stage moves only on a match.
  if (holds >= 0) stage_ = holds;
  Traced("stage_search", stageSearch_);
  return holds;
}

void TF_Controles::DrawHeader() {
  At(kX, 6);
  ImGui::TextUnformatted("Mapwright for Skarnid Online");
  At(kX, 28);
  ImGui::SetNextItemWidth(170);
  const std::string chosen = ChosenStage();
  if (ImGui::BeginCombo("##cb_Mapa", chosen.c_str())) {
    // Typing finds a stage: the first whose name begins with the letters typed, else the first
    // that holds them; Backspace takes a letter back, Enter loads the one found.
    const int found = FindStage();
    for (size_t i = 0; i < stages_.size(); ++i) {
      if (ImGui::Selectable(stages_[i].c_str(), static_cast<int>(i) == stage_)) stage_ = static_cast<int>(i);
      if (found == static_cast<int>(i)) ImGui::SetScrollHereY();
    }
    // Enter loads the stage the search found, closing the list first.
    if (!stageSearch_.empty() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) {
      ImGui::CloseCurrentPopup();
      Queue([this] {
        if (!ChosenStage().empty() && view_.OpenStage(ChosenStage())) StageOpened();
      });
    }
    ImGui::EndCombo();
  } else {
    stageSearch_.clear();
  }
  if (Button(280, 28, "Play", 60, "Test play from the view's position (F5)")) Queue([this] { view_.TestPlay(); });
  if (Button(344, 28, "Save as", 52, "Save the stage under a new identifier (Ctrl+Shift+S)"))
    Queue([this] { view_.SaveStageAs(); });
  // A stage saved under a new name (here or by Ctrl+Shift+S on the view) joins the list.
  if (view_.Doc() && std::find(stages_.begin(), stages_.end(), view_.Doc()->Folder()) == stages_.end())
    RefreshStages(view_.Doc()->Folder());
  if (Button(186, 28, "Load", 84))
    Queue([this] {
      if (!ChosenStage().empty() && view_.OpenStage(ChosenStage())) StageOpened();
    });
  if (Button(kX, 56, "New", 60))
    Queue([this] {
      if (view_.NewStage()) {
        RefreshStages(view_.Doc()->Folder());
        StageOpened();
      }
    });
  if (Button(76, 56, "Save", 60))
    Queue([this] {
      if (view_.SaveStage()) RefreshStages(view_.Doc()->Folder());
    });
  if (Button(142, 56, "Undo", 60, "Ctrl+Z")) Queue([this] { view_.Undo(); });
  if (Button(208, 56, "Redo", 62, "Ctrl+Y")) Queue([this] { view_.Redo(); });
  At(280, 59);
  if (view_.Doc()) ImGui::TextUnformatted(view_.Doc()->Saved() ? "saved" : "not saved");

  // Two rows of four buttons 96 pixels apart; pressing the tab already shown does nothing.
  for (int i = 0; i < 8; ++i) {
    const PanelTab tab = static_cast<PanelTab>(i);
    const bool active = c_.tab == tab;
    if (active) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
    const bool pressed = Button(kX + (i % 4) * 96, 86 + (i / 4) * 26, kTabs[i].label, 92, kTabs[i].hint);
    if (active) ImGui::PopStyleColor();
    if (!pressed || active) continue;
    // Tabs other than Stage need an open stage; the refusal is queued as a message.
    if (tab != PanelTab::Stage && !view_.Doc()) {
      Queue([this] { dialogs_.Message(document_text::kNothingOpen); });
      continue;
    }
    // Unfinished edits and the map typing target are dropped on a tab change, since several tabs
    // reuse field names. View modes are ended after the frame.
    c_.tab = tab;
    editing_.clear();
    activeField_.clear();
    typeInto_.clear();
    typeAhead_.clear();
    Queue([this] { view_.EndModes(); });
  }
}

void TF_Controles::DrawFooter(int height) {
  // Under the view, as wide as it.
  const int viewW = view_.ViewWidth();
  ImGui::SetNextWindowPos(ImVec2(0, static_cast<float>(view_.ViewHeight())));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(viewW), static_cast<float>(height - view_.ViewHeight())));
  ImGui::Begin("footer", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus);
  // The minimap across the view: the whole stage, its objects (grey) and enemies (red), the
  // selection (cyan) and the view's frame; a click or a drag there moves the view.
  At(kX, 4);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size(viewW - 2 * kX - 86, 28);
  ImGui::InvisibleButton("##minimap", size);
  Hint("The whole stage: click or drag to move the view there");
  // The strip covers the stage plus 200 units, or more when the view reaches past the stage's end.
  // For a stage of 10000, origin -9500, an 800 pixel view and zoom 1, the view reaches 10300, so
  // the length is 10500.
  const float length = static_cast<float>(
      std::max(view_.StageLength(), static_cast<int>(-view_.OriginX() + viewW * view_.Zoom())) + 200);
  const float scale = size.x / length, scaleY = size.y / kMapHeight;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), IM_COL32(16, 24, 48, 255));
  if (view_.Doc())
    for (const TF_Mapa::MapBox& b : view_.Boxes()) {
      // Boxes are kept inside the strip and drawn at least 1 pixel wide and high, so small objects
      // still show.
      const ImVec2 p0(at.x + b.x * scale, at.y + std::clamp(b.y * scaleY, 0.0f, size.y - 1));
      const ImVec2 p1(std::max(p0.x + 1, at.x + (b.x + b.w) * scale),
                      std::max(p0.y + 1, at.y + std::clamp((b.y + b.h) * scaleY, 0.0f, size.y)));
      draw->AddRectFilled(p0, p1, b.selected ? IM_COL32(64, 224, 255, 255)
                                  : b.enemy  ? IM_COL32(230, 60, 60, 255)
                                             : IM_COL32(150, 150, 150, 200));
    }
  // OriginX is the negated scroll position; the yellow frame is viewW × Zoom stage units wide.
  const float frameX = at.x + static_cast<float>(-view_.OriginX()) * scale;
  draw->AddRect(ImVec2(frameX, at.y), ImVec2(frameX + static_cast<float>(viewW * view_.Zoom()) * scale, at.y + size.y),
                IM_COL32(255, 255, 0, 255), 0, 0, 2);
  if (ImGui::IsItemActive() && view_.Doc()) {
    // The click is turned back into stage units and made the view's centre. With a scale of 0.05,
    // a click 100 pixels in is at 2000, so an 800 unit view scrolls to 1600.
    const int centre = static_cast<int>((ImGui::GetIO().MousePos.x - at.x) / scale - viewW * view_.Zoom() / 2);
    // Queued only when the position differs, so holding the mouse still does not queue repeat
    // scrolls.
    if (centre != static_cast<int>(-view_.OriginX())) Queue([this, centre] { view_.ScrollTo(centre); });
  }
  const int scroll = static_cast<int>(-view_.OriginX());
  int typed = 0;
  if (Int(viewW - 80, 8, "", "Scroll position", "en_Scroll", scroll, &typed, 70))
    Queue([this, typed] { view_.ScrollTo(typed); });

  // View switches.
  const bool open = view_.Doc() != nullptr;
  // Each switch uses its caption as its field name; without an open stage a change is refused with
  // a message.
  const struct {
    const char* caption;
    const char* hint;
    bool* value;
  } switches[] = {{"Bg", "Show background", &c_.showBackground},
                  {"Obj.", "Show objects", &c_.showObjects},
                  {"Enem.", "Show enemies", &c_.showEnemies},
                  {"Scroll", "Move scroll with mouse", &c_.scrollWithMouse}};
  float x = kX;
  for (const auto& s : switches) {
    bool value = *s.value;
    if (Check(x, 40, s.caption, s.hint, s.caption, value, &value)) {
      if (open) *s.value = value;
      else Queue([this] { dialogs_.Message(document_text::kNothingOpen); });
    }
    x += 80;
  }
  // Grid.
  bool grid = false;
  int v = 0;
  // The offsets' upper bounds are the grid sizes when the array is built, before this frame's size
  // change; the clamps after the loop cover that.
  const struct {
    float x;
    const char* caption;
    const char* hint;
    const char* name;
    int* value;
    int lo, hi;
  } gridFields[] = {{kX, "Grid", "Horizontal grid", "grid_x", &c_.gridX, 1, 512},
                    {110, "x", "Vertical grid", "grid_y", &c_.gridY, 1, 512},
                    {178, "+", "Horizontal grid offset", "grid_x_offset", &c_.gridXDesp, 0, c_.gridX},
                    {240, ",", "Vertical grid offset", "grid_y_offset", &c_.gridYDesp, 0, c_.gridY}};
  for (const auto& f : gridFields)
    if (Int(f.x, 70, f.caption, f.hint, f.name, *f.value, &v, 40)) {
      *f.value = std::clamp(v, f.lo, f.hi);
      Traced(f.name, *f.value);
      grid = true;
    }
  // A grid that shrank this frame pulls its offset down: gridX 64 → 16 with offset 40 leaves 16.
  c_.gridXDesp = std::clamp(c_.gridXDesp, 0, c_.gridX);
  c_.gridYDesp = std::clamp(c_.gridYDesp, 0, c_.gridY);
  if (grid) Queue([this] { view_.GridChanged(); });
  // Zoom and the mouse position.
  if (Button(kX, 100, "+", 30, "Increase zoom")) Queue([this] { view_.ZoomIn(); });
  if (Button(44, 100, "-", 30, "Reduce zoom")) Queue([this] { view_.ZoomOut(); });
  At(80, 103);
  // Zoom is stage units per pixel, so the percent is its inverse: Zoom 2 shows 50%.
  ImGui::Text("%.0f%%", 100.0 / view_.Zoom());
  At(140, 103);
  ImGui::Text("X : %d   Y : %d", c_.mapX, c_.mapY);
  if (Int(kX, 130, "Scroll speed", "", "scroll_speed", c_.scrollSpeed, &v, 44)) {
    c_.scrollSpeed = std::clamp(v, 1, 1000);
    Traced("scroll_speed", c_.scrollSpeed);
  }
  if (Int(160, 130, "band", "", "scroll_band", c_.scrollBand, &v, 44)) {
    c_.scrollBand = std::clamp(v, 0, 360);
    Traced("scroll_band", c_.scrollBand);
  }
  // Only raises exitAsked_; the panel itself does not close anything.
  if (Button(270, 130, "Exit", 60, "Exit")) exitAsked_ = true;

  // The help text of the enemy kind (enemies tab).
  if (c_.tab == PanelTab::Enemies && view_.Doc()) {
    // Shown only on the Enemies tab with a stage open; editingHelp_ switches between the editable
    // box and the wrapped read-only text.
    if (showHelp_) {
      At(360, 40);
      if (editingHelp_) {
        char buffer[2048];
        std::snprintf(buffer, sizeof buffer, "%s", help_.c_str());
        if (ImGui::InputTextMultiline("##help", buffer, sizeof buffer, ImVec2(350, 80))) help_ = buffer;
      } else {
        // Shown wrapped, so that no line is cut off.
        ImGui::BeginChild("help", ImVec2(350, 80), true);
        ImGui::PushTextWrapPos(330);
        ImGui::TextUnformatted(help_.c_str());
        ImGui::PopTextWrapPos();
        ImGui::EndChild();
      }
      if (Button(532, 130, "Edit", 60, "Edit Help Description", !editingHelp_)) editingHelp_ = true;
      if (Button(360, 130, "Hide", 70, "Hide Help Description")) showHelp_ = false;
      // The help is written to the Help key of the kind's section in the program's shared
      // Enemigos/Enemigos.ini, not the stage's. The document then reloads the shared enemies so
      // that the text is read again.
      if (Button(436, 130, "Save help", 90, "Save Help Description"))
        Queue([this] {
          editingHelp_ = false;
          std::string joined = help_;
          std::replace(joined.begin(), joined.end(), '\n', '|');
          // Text outside the code page is refused with a message and nothing is written.
          if (const std::string refusal = CodePageRefusal(joined); !refusal.empty()) return dialogs_.Message(refusal), void();
          platform::IniFile shared(platform::ResolvePath(programDir_, "Enemigos/Enemigos.ini"));
          shared.Load();
          shared.WriteString(c_.enemyKind, "Help", joined);
          if (!shared.Save()) dialogs_.Message("Error saving " + shared.Path());
          else if (view_.Doc()) view_.Doc()->ReloadSharedEnemies();
        });
    } else if (Button(360, 130, "Show", 70, "Show Help Description")) {
      showHelp_ = true;
    }
  }
  ImGui::End();
}

// ---- tabs 0, 1, 2, 5, 6 ----

void TF_Controles::DrawStageTab() {
  // Shows the version, then the open stage's folder and counts, or how to open one.
  At(kX, kTop);
  ImGui::TextUnformatted(kVersionLabel);
  At(kX, kTop + 26);
  ImGui::PushTextWrapPos(kPanelWidth - 20);
  if (view_.Doc()) {
    const stage::EditorStage& st = view_.Doc()->Stage();
    ImGui::Text("Stage: %s", view_.Doc()->Folder().c_str());
    ImGui::Text("Objects: %zu   Enemies: %zu   Events: %zu", st.objects.size(), st.enemyEvents.size(),
                st.stageEvents.size());
  } else {
    ImGui::TextUnformatted("Choose a stage and press \"Load\", or press \"New\" and type the new stage's identifier.");
  }
  ImGui::PopTextWrapPos();
}

// The combo index doubles as the switch case below, so kItems must keep this order. The tab reads
// *view_.Doc(), which Draw only reaches with a stage open.
void TF_Controles::DrawInfoTab() {
  static const std::vector<std::string> kItems = {
      "Identifying", "Name", "Author", "e-mail author", "Version", "URL download", "Date Creation", "Date Update",
      "Observations", "Preview (.bmp)", "Nivel", "Precision enemy shoot", "Speed enemy shoot", "Time"};
  TMapa& doc = *view_.Doc();
  const stage::EditorStage& st = doc.Stage();
  int chosen = infoItem_;
  // Every item shares the field name "info_value", so unfinished text is dropped when the item
  // changes.
  if (Combo(kX, kTop, "", "Stage information", "cb_datos", kItems, infoItem_, &chosen, 250)) {
    infoItem_ = chosen;
    editing_.clear();
  }
  const float y = kTop + 30;
  std::string text;
  bool stored = false;
  // Sets `stored` and `text` for the switch below; refused text leaves `stored` false, so no case
  // applies it.
  const auto textField = [&](const std::string& shown, bool enabled = true) {
    stored = Text(kX, y, "", kItems[infoItem_].c_str(), "info_value", shown, &text, 370, enabled);
    if (stored) Traced(kItems[infoItem_].c_str(), text);
    // Text the stage files cannot hold is refused here, not saved as "???".
    if (const std::string refusal = stored ? CodePageRefusal(text) : std::string(); !refusal.empty()) {
      stored = false;
      Queue([this, refusal] { dialogs_.Message(refusal); });
    }
  };
  // The plain text items of Info.ini: the field and the name of its edit.
  const auto infoText = [&](std::string stage::StageInfo::*field, const char* edit) {
    // A pointer to the StageInfo member picks which text item is shown and stored.
    textField(st.info.*field);
    if (stored) EditInfo([&, field](stage::StageInfo& i) { i.*field = text; }, edit);
  };
  switch (infoItem_) {
    case 0:
      // The identifier is the stage folder and is shown disabled, so it is never stored here.
      textField(doc.Folder(), false);
      break;
    case 1:
      infoText(&stage::StageInfo::Nombre, "stage name");
      break;
    case 2:
      infoText(&stage::StageInfo::AutorNombre, "author");
      break;
    case 3:
      infoText(&stage::StageInfo::AutorEmail, "e-mail");
      break;
    case 4:
      textField(st.config.Version);
      if (stored) EditConfig([&](stage::StageConfig& c) { c.Version = text; }, "version");
      break;
    case 5:
      infoText(&stage::StageInfo::URL, "URL");
      break;
    case 6:
    case 7: {
      const bool creation = infoItem_ == 6;
      textField(DateText(creation ? st.info.FechaCreacion : st.info.FechaActualizacion));
      // Text that does not parse as a date keeps the old date and explains the format.
      int day = 0;
      if (stored && stage::ParseDateText(text, &day))
        EditInfo([&](stage::StageInfo& i) { (creation ? i.FechaCreacion : i.FechaActualizacion) = day; }, "date");
      else if (stored)
        Queue([this, text] {
          dialogs_.Message("\"" + text + "\" is not a date; the date is kept. Type it as year-month-day (2026-12-31).");
        });
      break;
    }
    case 8:
      textField(st.info.Observaciones);
      if (stored) EditInfo([&](stage::StageInfo& i) { i.Observaciones = text; }, "observations");
      break;
    case 9: {
      const std::vector<std::string> files = FilesOf("", {".bmp"}, true);
      // Choices are the stage folder's BMP files in upper case; one is stored only if it exists in
      // the stage folder.
      int pick = IndexOf(files, st.info.Preview);
      if (Combo(kX, y, "", "Preview (.bmp)", "preview", files, pick, &pick, 250)) {
        const std::string file = files[pick];
        Traced("Preview", file);
        if (platform::FileExists(doc.Where().File(file)))
          EditInfo([&](stage::StageInfo& i) { i.Preview = file; }, "preview");
      }
      break;
    }
    case 10: {
      std::vector<std::string> levels;
      for (int n = 1; n <= 20; ++n) levels.push_back(std::to_string(n));
      // Levels 1 to 20 are combo indexes 0 to 19; a stored Nivel outside that range shows as the
      // nearest end.
      int pick = std::clamp<int>(st.config.Nivel, 1, 20) - 1;
      if (Combo(kX, y, "", "Nivel", "nivel", levels, pick, &pick, 80)) {
        Traced("Nivel", pick + 1);
        EditConfig([&](stage::StageConfig& c) { c.Nivel = static_cast<int16_t>(pick + 1); }, "level");
      }
      break;
    }
    case 11:
      textField(std::to_string(st.config.PrecisionDisparo));
      // Text that is not a number stores 64 here and 8 for shot speed below.
      if (stored) EditConfig([&](stage::StageConfig& c) { c.PrecisionDisparo = static_cast<int16_t>(NumberOr(text, 64)); },
                             "shot precision");
      break;
    case 12:
      textField(std::to_string(st.config.VelocidadDisparo));
      if (stored) EditConfig([&](stage::StageConfig& c) { c.VelocidadDisparo = static_cast<int16_t>(NumberOr(text, 8)); },
                             "shot speed");
      break;
    case 13: {
      char shown[8];
      // Shown with three digits, 90 as "090".
      std::snprintf(shown, sizeof shown, "%03d", st.config.Tiempo);
      textField(shown);
      if (stored) EditConfig([&](stage::StageConfig& c) { c.Tiempo = static_cast<int16_t>(TimeField(text)); }, "time");
      break;
    }
  }
  // The summary and the preview.
  At(kX, y + 40);
  ImGui::Text("%s", st.info.Nombre.c_str());
  ImGui::Text("Author: %s", st.info.AutorNombre.c_str());
  ImGui::Text("Version: %s", st.config.Version.c_str());
  ImGui::Text("Update: %s", DateText(st.info.FechaActualizacion).c_str());
  ImGui::Text("Nivel: %d", st.config.Nivel);
  ImGui::Text("Time: %03d   Precision: %d   Shot speed: %d", st.config.Tiempo, st.config.PrecisionDisparo,
              st.config.VelocidadDisparo);
  ImGui::Text("Preview: %s", st.info.Preview.c_str());
  // The preview picture itself (120 x 96 in the game's lists), read again when its name changes.
  const std::string path = st.info.Preview.empty() ? std::string() : stage::ResolveInside(doc.Where().dir, st.info.Preview);
  // The picture is read again only when the resolved path changes. A failed load leaves no
  // picture, and the SDL surface is freed once the picture is made from it.
  if (path != previewPath_) {
    previewPath_ = path;
    previewPicture_.reset();
    if (SDL_Surface* s = path.empty() ? nullptr : SDL_LoadBMP(path.c_str())) {
      previewPicture_ = platform::Picture::FromSurface("preview", s, s->w, s->h);
      SDL_FreeSurface(s);
    }
  }
  if (previewPicture_) DrawPreview("i_Preview", previewPicture_.get(), kX, ImGui::GetCursorPosY() + 6, 136, 112, false);
}

void TF_Controles::DrawBackgroundsTab() {
  const std::vector<std::string>& kDraws = widgets::kDrawTypes;
  const stage::StageConfig& config = view_.Doc()->Stage().config;
  std::vector<std::string> pictures = {""};
  for (const auto& p : view_.MapPictures()) pictures.push_back(p->Name());
  for (int k = 0; k < 4; ++k) {
    const stage::BackgroundConfig& f = config.Fondo[k];
    const float y = kTop + k * 84;
    const std::string n = std::to_string(k + 1);
    At(kX, y + 3);
    ImGui::Text("%s", n.c_str());
    // The blank first entry means no picture, and an unknown name shows as blank.
    int pick = std::max(0, IndexOf(pictures, f.Grafico));
    if (Combo(30, y, "", "Image of the background", ("cb_GraficoFondo" + n).c_str(), pictures, pick, &pick, 170)) {
      const std::string name = pictures[pick];
      Traced(("Fondo" + n).c_str(), name);
      platform::Picture* picture = name.empty() ? nullptr : view_.MapPictures().Find(name);
      // A picture too large is refused and the layer's choice cleared, so that the list does not
      // show one picture while the layer keeps another.
      const bool tooLarge = picture && (picture->FrameWidth() >= 1024 || picture->FrameHeight() >= 1024);
      // Refused when either frame size reaches 1024: 1024 × 512 is refused, 1023 × 1023 is not.
      if (tooLarge)
        Queue([this, name] {
          dialogs_.Message("Image can be min of 1024 pixels.\n\n\"" + name +
                           "\" is 1024 pixels or more; the layer has no picture now.");
        });
      // A refused picture is still an edit: the layer's picture becomes empty.
      EditConfig([&](stage::StageConfig& c) { c.Fondo[k].Grafico = tooLarge ? std::string() : name; },
                 "background picture");
    }
    int v = 0;
    // Field names get the layer number appended, "en_FramesHFondo2" for layer 2; `store` applies
    // the value's limits.
    const auto field = [&](float x, float yy, const char* caption, const char* hint, const char* key, int shown,
                           const std::function<void(stage::BackgroundConfig&, int)>& store) {
      if (Int(x, yy, caption, hint, (key + n).c_str(), shown, &v, 40)) {
        Traced((key + n).c_str(), v);
        EditConfig([&](stage::StageConfig& c) { store(c.Fondo[k], v); }, "background");
      }
    };
    // Frames are at least 1, scroll speed is kept to 0..10 and alpha to 1..255.
    field(210, y, "Fr.H", "Frames of image in horizontal", "en_FramesHFondo", f.FramesH,
          [](stage::BackgroundConfig& b, int x) { b.FramesH = std::max(1, x); });
    field(300, y, "Fr.V", "Frames of image in vertical", "en_FramesVFondo", f.FramesV,
          [](stage::BackgroundConfig& b, int x) { b.FramesV = std::max(1, x); });
    field(30, y + 26, "Ani", "Animation speed", "en_AniSpdFondo", f.AnimSpeed,
          [](stage::BackgroundConfig& b, int x) { b.AnimSpeed = x; });
    field(118, y + 26, "Spd", "Scroll speed 0...10", "en_ScrollSpdFondo", f.Speed,
          [](stage::BackgroundConfig& b, int x) { b.Speed = std::clamp(x, 0, 10); });
    field(210, y + 26, "Alpha", "Alpha 1...255", "en_AlphaFondo", f.Alpha,
          [](stage::BackgroundConfig& b, int x) { b.Alpha = static_cast<uint16_t>(std::clamp(x, 1, 255)); });
    // Draw types outside 0..2 show as the nearest end.
    int draw = std::clamp<int>(f.TipoDraw, 0, 2);
    if (Combo(30, y + 52, "", "Draw type", ("cb_TipoDrawFondo" + n).c_str(), kDraws, draw, &draw, 100)) {
      Traced(("TipoDrawFondo" + n).c_str(), draw);
      EditConfig([&](stage::StageConfig& c) { c.Fondo[k].TipoDraw = static_cast<uint16_t>(draw); }, "background");
    }
    bool on = f.Trasparente;
    if (Check(140, y + 52, "Trasparent", "Transparent", ("cb_TrasparenteFondo" + n).c_str(), on, &on)) {
      Traced(("TrasparenteFondo" + n).c_str(), on ? 1 : 0);
      EditConfig([&](stage::StageConfig& c) { c.Fondo[k].Trasparente = on; }, "background");
    }
  }
  const float y = kTop + 4 * 84;
  bool on = config.Estrellas;
  if (Check(kX, y, "Stars", "Stars", "cb_Estrellas", on, &on)) {
    Traced("Estrellas", on ? 1 : 0);
    EditConfig([&](stage::StageConfig& c) { c.Estrellas = on; }, "stars");
  }
  on = config.Nuves;
  if (Check(110, y, "Clouds", "Clouds", "cb_Nuves", on, &on)) {
    Traced("Nuves", on ? 1 : 0);
    EditConfig([&](stage::StageConfig& c) { c.Nuves = on; }, "clouds");
  }
  // The preview of the first layer with a picture.
  for (int k = 0; k < 4; ++k)
    if (platform::Picture* p = view_.MapPictures().Find(config.Fondo[k].Grafico); p && !config.Fondo[k].Grafico.empty()) {
      DrawPreview("i_Fondo", p, 200, y, 180, 110, config.Fondo[k].Trasparente);
      break;
    }
}

void TF_Controles::DrawLasersTab() {
  const stage::StageConfig& config = view_.Doc()->Stage().config;
  std::vector<std::string> files = {""};
  // Choices come from the stage's Lasers folder, after a blank entry meaning none.
  for (const std::string& f : FilesOf("Lasers", {".bmp"})) files.push_back(f);
  for (int n = 0; n < 3; ++n) {
    const stage::LaserConfig& l = config.Laser[n];
    const float y = kTop + n * 60;
    const std::string s = std::to_string(n + 1);
    At(kX, y + 3);
    ImGui::Text("Laser %s", s.c_str());
    int pick = std::max(0, IndexOf(files, l.Grafico));
    const std::string hint = "Image of the enemy laser " + s;
    if (Combo(80, y, "", hint.c_str(), ("cb_GraficoLaser" + s).c_str(), files, pick, &pick, 210)) {
      Traced(("Laser" + s).c_str(), files[pick]);
      EditConfig([&](stage::StageConfig& c) { c.Laser[n].Grafico = files[pick]; }, "laser picture");
    }
    int v = 0;
    if (Int(80, y + 26, "Fr.H", "Frames of image in horizontal", ("en_FramesHLaser" + s).c_str(), l.FramesH, &v, 40)) {
      Traced(("FramesHLaser" + s).c_str(), v);
      EditConfig([&](stage::StageConfig& c) { c.Laser[n].FramesH = std::max(1, v); }, "laser");
    }
    if (Int(170, y + 26, "Fr.V", "Frames of image in vertical", ("en_FramesVLaser" + s).c_str(), l.FramesV, &v, 40)) {
      Traced(("FramesVLaser" + s).c_str(), v);
      EditConfig([&](stage::StageConfig& c) { c.Laser[n].FramesV = std::max(1, v); }, "laser");
    }
    // Each slot previews the enemy picture named "Laser1" to "Laser3", not the BMP just chosen.
    DrawPreview(("i_Laser" + s).c_str(), view_.EnemyPicture("Laser" + s), 300, y, 90, 24, true);
    if (Int(260, y + 26, "Ani", "Animation speed", ("en_AniSpdLaser" + s).c_str(), l.AnimSpeed, &v, 50)) {
      Traced(("AniSpdLaser" + s).c_str(), v);
      EditConfig([&](stage::StageConfig& c) { c.Laser[n].AnimSpeed = v; }, "laser");
    }
  }
}

void TF_Controles::DrawMusicTab() {
  const stage::StageConfig& config = view_.Doc()->Stage().config;
  std::vector<std::string> files = {""};
  // Five slots, choosing from the stage's Musicas folder's MP3 and MIDI files.
  for (const std::string& f : FilesOf("Musicas", {".mp3", ".mid"})) files.push_back(f);
  for (int n = 0; n < 5; ++n) {
    const std::string s = std::to_string(n + 1);
    const float y = kTop + n * 30;
    At(kX, y + 3);
    ImGui::Text("Music %s", s.c_str());
    int pick = std::max(0, IndexOf(files, config.Musica[n]));
    const std::string hint = "File of music " + s;
    if (Combo(80, y, "", hint.c_str(), ("cb_Musica" + s).c_str(), files, pick, &pick, 260)) {
      Traced(("Musica" + s).c_str(), files[pick]);
      EditConfig([&](stage::StageConfig& c) { c.Musica[n] = files[pick]; }, "music");
    }
  }
  At(kX, kTop + 170);
  ImGui::PushTextWrapPos(kPanelWidth - 20);
  ImGui::TextUnformatted(
      "Put the tracks in the stage's Musicas folder. The game plays MP3 and MIDI; keep all the "
      "stage's tracks in one of the two. A track that stays silent in test play can be encoded "
      "again as a plain MP3, for example: lame -b 160 track.wav track.mp3");
  ImGui::PopTextWrapPos();
}

void TF_Controles::DrawEventsTab() {
  TMapa& doc = *view_.Doc();
  std::vector<std::string> types;
  // The combo lists types 1 to 20, and eventType_ keeps the combo index, -1 while none is chosen.
  for (int t = 1; t <= 20; ++t) types.push_back(stage::StageEventName(t));
  std::string text;
  if (Text(kX, kTop, "Scroll Pos", "Position of scroll in which runs the event", "en_Pos", eventPos_, &text, 80)) {
    eventPos_ = text;
    Traced("en_Pos", text);
    // A position typed as a number of 0 or more also scrolls the view there.
    const int position = NumberOr(text, -1);
    if (position >= 0) Queue([this, position] { view_.ScrollTo(position); });
  }
  int type = eventType_;
  if (Combo(kX, kTop + 28, "", "Type of event", "cb_evento", types, eventType_, &type, 250)) {
    eventType_ = type;
    Traced("cb_evento", type);
    // Choosing index 7 or lower, or 16 or higher, pre-fills the value 16; a choice that takes no
    // value clears it.
    if (type <= 7 || type >= 16) eventValue_ = "16";
    if (!EventTakesValue(type)) eventValue_.clear();
  }
  // The value field stays enabled while no type is chosen.
  const bool takesValue = eventType_ < 0 || EventTakesValue(eventType_);
  if (Text(270, kTop + 28, "", "Value of event", "en_ValorEvento", eventValue_, &text, 60, takesValue)) {
    eventValue_ = text;
    Traced("en_ValorEvento", text);
  }
  // CheckStageEvent turns the three texts into an event or a refusal. The event is added at once,
  // not queued, and the fields are reset for the next one.
  if (Button(kX, kTop + 56, "Add", 70, "Add")) {
    const StageEventCheck check = CheckStageEvent({eventPos_, eventType_, eventValue_}, doc.Stage().config);
    if (!check.event) {
      Queue([this, refusal = check.refusal] { dialogs_.Message(refusal); });
    } else {
      doc.AddStageEvent(*check.event);
      automation_.TraceEvent("event_added", {{"type", check.event->Tipo}, {"value", check.event->Valor},
                                             {"position", check.event->PosInicial}});
      eventPos_.clear();
      eventValue_.clear();
      eventType_ = -1;
    }
  }
  const auto& events = doc.Stage().stageEvents;
  const bool selected = c_.selectedEvent >= 0 && c_.selectedEvent < static_cast<int>(events.size());
  // Enabled only for a selection inside the list. The index is taken at the press, and the
  // question is asked after the frame.
  if (Button(86, kTop + 56, "Delete", 70, "Delete", selected)) {
    const int index = c_.selectedEvent;
    Queue([this, index] {
      if (dialogs_.Ask("Delete select event ?")) view_.Doc()->DeleteStageEvent(index);
    });
  }
  At(kX, kTop + 86);
  if (ImGui::BeginListBox("##lb_eventos", ImVec2(kPanelWidth - 2 * kX, 400))) {
    for (size_t i = 0; i < events.size(); ++i) {
      // "##" plus the index keeps identical lines apart.
      const std::string line = EventLine(events[i]) + "##" + std::to_string(i);
      if (ImGui::Selectable(line.c_str(), static_cast<int>(i) == c_.selectedEvent)) c_.selectedEvent = static_cast<int>(i);
    }
    ImGui::EndListBox();
  }
}

// Draws a scrolled grid of picture thumbnails, each showing frame 0 fitted into a 48 pixel cell.
// Returns the index clicked this frame, or -1. A picture without frames or texture shows a "?"
// button.
int TF_Controles::Palette(const char* id, float x, float y, float w, float h,
                          const std::vector<platform::Picture*>& pictures, const std::vector<std::string>& hints,
                          int selected) {
  constexpr float kCell = 48;
  At(x, y);
  ImGui::BeginChild(id, ImVec2(w, h), true);
  // Cells take 56 pixels with spacing, so a width of 300 gives (300 − 16) / 56 = 5 per row, and
  // always at least one.
  const int perRow = std::max(1, static_cast<int>((w - 16) / (kCell + 8)));
  int clicked = -1;
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (i % static_cast<size_t>(perRow) != 0) ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    platform::Picture* picture = pictures[i];
    // Texture() gets the renderer from ui_, and only for a picture with frames.
    SDL_Texture* texture = picture && picture->FrameCount() > 0 ? picture->Texture(ui_.Renderer()) : nullptr;
    const bool current = static_cast<int>(i) == selected;
    if (current) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.25f, 0.45f, 0.9f, 1));
    bool pressed = false;
    if (texture) {
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      const SDL_Rect r = picture->FrameRect(0);
      const float tw = static_cast<float>(picture->Width()), th = static_cast<float>(picture->Height());
      // Fits the frame's longer side to the cell; a 96 × 24 frame becomes 48 × 12.
      const float scale = std::min(kCell / r.w, kCell / r.h);
      const ImVec2 size(r.w * scale, r.h * scale);
      // Centred in a cell of the same size for every picture.
      const ImVec2 pad((kCell - size.x) / 2 + 2, (kCell - size.y) / 2 + 2);
      // Padding makes up the rest of the cell, so every button has the same size; for 48 × 12 it
      // is 2 across and 20 down.
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, pad);
      pressed = ImGui::ImageButton(texture, size, ImVec2(r.x / tw, r.y / th), ImVec2((r.x + r.w) / tw, (r.y + r.h) / th));
      ImGui::PopStyleVar();
    } else {
      pressed = ImGui::Button("?", ImVec2(kCell + 4, kCell + 4));
    }
    if (current) ImGui::PopStyleColor();
    if (i < hints.size()) Hint(hints[i].c_str());
    if (pressed) clicked = static_cast<int>(i);
    ImGui::PopID();
  }
  ImGui::EndChild();
  return clicked;
}

void TF_Controles::DrawPreview(const char* id, platform::Picture* picture, float x, float y, float w, float h,
                               bool transparent) {
  At(x, y);
  ImGui::BeginChild(id, ImVec2(w, h), true);
  if (picture && picture->FrameCount() > 0) {
    SDL_Texture* texture = picture->Texture(ui_.Renderer());
    if (texture) {
      SDL_SetTextureBlendMode(texture, transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      // The frame shown advances with previewFrame_, one step every 500 ms, wrapping at the
      // picture's frame count.
      const SDL_Rect r = picture->FrameRect(previewFrame_ % picture->FrameCount());
      const float tw = static_cast<float>(picture->Width()), th = static_cast<float>(picture->Height());
      // Fits the frame inside the box less a 16 pixel margin, enlarging small frames as well as
      // shrinking large ones.
      const float scale = std::min((w - 16) / r.w, (h - 16) / r.h);
      ImGui::Image(texture, ImVec2(r.w * scale, r.h * scale), ImVec2(r.x / tw, r.y / th),
                   ImVec2((r.x + r.w) / tw, (r.y + r.h) / th));
    }
  }
  ImGui::EndChild();
}

}  // namespace editor
