// TF_Controles: the tabs of map objects and enemies.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "editor/document/field_rules.h"
#include "editor/view/panel_widgets.h"
#include "editor/view/picture_import.h"
#include "editor/view/tf_controles.h"
#include "editor/view/tf_cores.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/enemy_ini.h"

namespace editor {
namespace {

// Left margin and top of the tab's controls in panel pixels; each row below is placed as an offset
// from kTop.
constexpr float kX = 10;
constexpr float kTop = 142;
// The combo indices chosen from these lists are what is stored as Tipo and TipoDraw.
const std::vector<std::string>& kTypes = widgets::kObjectTypes;
const std::vector<std::string>& kDraws = widgets::kDrawTypes;
using widgets::At;
using widgets::Button;

// A list label with a zero-padded index of four digits: index 7 and "rock" give "0007-rock";
// larger indices simply print more digits.
std::string Entry(size_t index, const std::string& name) {
  char text[32];
  std::snprintf(text, sizeof text, "%04zu-", index);
  return text + name;
}

// Whether the BMP file at `path` is at most `most` pixels wide and high (read from its header).
bool BmpFits(const std::string& path, int most) {
  // Reads 26 bytes, the 14-byte file header plus enough of the DIB header for its size and
  // dimensions; a short file or a missing "BM" signature counts as not fitting.
  std::ifstream in(path, std::ios::binary);
  unsigned char h[26] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[0] != 'B' || h[1] != 'M') return false;
  // A little-endian 32-bit value at byte offset `at`.
  const auto i32 = [&](int at) { return static_cast<int32_t>(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | h[at + 3] << 24); };
  const bool core = i32(14) == 12;  // the oldest header: 16-bit sizes
  // The width is at offset 18 in both header kinds; the height is at 20 in the core header and at
  // 22 otherwise.
  const int w = core ? (h[18] | h[19] << 8) : i32(18);
  const int hh = core ? (h[20] | h[21] << 8) : i32(22);
  // The height is negative in top-down bitmaps, so its absolute value is checked. For example, 640
  // x -480 fits 1023, while 1024 x 10 and a height of 0 do not.
  return w > 0 && w <= most && std::abs(hh) <= most && hh != 0;
}

// The section name built from the enemy's class, number and variant; it is compared with the
// chosen section to find the enemies of one kind.
std::string EnemyName(const stage::TEvento& e) {
  return stage::VariantSection(e.ClaseLetter(), e.Numero, e.VarianteLetter());
}

}  // namespace

// Applies one field change to the selected object as a single ReplaceObjects call on the document;
// a selection out of range does nothing.
void TF_Controles::EditSelectedObject(int field, int value) {
  TMapa& doc = *view_.Doc();
  const int i = c_.selectedObject;
  if (i < 0 || i >= static_cast<int>(doc.Stage().objects.size())) return;
  const stage::MapObject& old = doc.Stage().objects[i];
  // EditObject builds the changed copy; only a change of plane needs more work here.
  stage::MapObject o = EditObject(old, static_cast<ObjectField>(field), value);
  // Another plane scrolls at another speed: the object keeps its place on screen at this scroll.
  if (o.Plano != old.Plano)
    o.X = std::round(ObjetoSprite::WorldXOf(ObjetoSprite::SpriteX(old.X, old.Plano, view_.OriginX()), o.Plano,
                                            view_.OriginX()));
  // A single index/object pair under the label "object field".
  doc.ReplaceObjects({{i, o}}, "object field");
}

// Checks the selection now, then queues the edit itself, because the edit may ask whether to
// change the whole group.
void TF_Controles::EditSelectedEnemy(int field, int value) {
  const int i = c_.selectedEnemy;
  if (!view_.Doc() || i < 0 || i >= static_cast<int>(view_.Doc()->Stage().enemyEvents.size())) return;
  const EnemyField f = static_cast<EnemyField>(field);
  // The question runs after the frame; the edit is made from the state of then.
  Queue([this, i, f, value] {
    if (!view_.Doc()) return;
    TMapa& doc = *view_.Doc();
    const auto& enemies = doc.Stage().enemyEvents;
    // Checked again inside the queued action, because actions queued earlier may have shortened
    // the list.
    if (i >= static_cast<int>(enemies.size())) return;
    const stage::TEvento& e = enemies[i];
    const std::string question = GroupQuestion(f);
    // The group question is asked only when the enemy has a nonzero group and GroupQuestion has a
    // text for this field; otherwise only this enemy changes.
    const bool toGroup = e.Grupo != 0 && !question.empty() && dialogs_.Ask(question);
    // Whether the enemy's kind has instances is passed on to EditEnemy together with the group
    // answer.
    const bool instances = doc.Defaults(stage::KindSection(e.ClaseLetter(), e.Numero), e.VarianteLetter()).instancias > 0;
    doc.ReplaceEnemies(EditEnemy(enemies, i, f, value, toGroup, instances), "enemy field");
  });
}

// Draws the objects tab each frame. It shows the picture choice and its Graficos.ini defaults, the
// stage's object list with Delete and Move, a palette of pictures, and the selected object's
// fields. Anything that may ask a question is queued to run after the frame.
void TF_Controles::DrawObjectsTab() {
  TMapa& doc = *view_.Doc();
  const stage::EditorStage& st = doc.Stage();
  std::vector<std::string> pictures;
  for (const auto& p : view_.MapPictures()) pictures.push_back(p->Name());
  int pick = -1;
  // A case-insensitive match with the current picture; it stays -1 when nothing matches, which
  // leaves the combo empty.
  for (size_t i = 0; i < pictures.size(); ++i)
    if (platform::EqualsNoCase(pictures[i], c_.objectPicture)) pick = static_cast<int>(i);
  // Picking a picture clears the object selection, so the fields of a selected object disappear.
  if (Combo(kX, kTop, "", "Available objects", "cb_GraficoObjeto", pictures, pick, &pick, 200)) {
    ChoosePicture(pictures[pick]);
    c_.selectedObject = -1;
    Traced("object_picture", pictures[pick]);
  }
  const bool havePicture = !c_.objectPicture.empty();
  // Add is disabled until a picture is chosen.
  if (Button(216, kTop, "Add", 50, "Add", havePicture)) Queue([this] { view_.StartAddingObject(); });
  if (Button(272, kTop, "Scan", 60, "Scan for new graphs")) Queue([this] { view_.ScanGraphics(); });
  if (Button(338, kTop, "Import", 56, "Import a PNG, JPEG or BMP from any folder into the stage's pictures"))
    Queue([this] {
      // A successful import chooses the new picture and starts adding it right away.
      if (const std::optional<std::string> name = RunImportDialog(ui_, automation_, dialogs_, view_)) {
        ChoosePicture(*name);
        c_.selectedObject = -1;
        view_.StartAddingObject();
      }
    });

  // The picture's defaults, stored in Graficos.ini at once.
  const std::string picture = c_.objectPicture;
  // Without a picture, default settings fill the disabled fields.
  const stage::GraphicSettings g = havePicture ? doc.PictureSettings(picture) : stage::GraphicSettings{};
  int v = 0;
  // Each default is written at once into the picture's section of Graficos.ini through EditIni,
  // with `name` as the change's label.
  const auto writeKey = [&](const char* key, int value, const char* name) {
    doc.EditIni(TMapa::IniId::Graficos, [&](platform::IniFile& ini) { ini.WriteInteger(picture, key, value); }, name);
  };
  if (Int(kX, kTop + 28, "Fr.H", "Frames of image in horizontal", "en_framesH", g.FramesH, &v, 40, havePicture)) {
    // Frame counts below 1 are stored as 1, so 0 or -3 become 1.
    Traced("FramesH", std::max(1, v));
    writeKey("FramesH", std::max(1, v), "picture frames");
  }
  if (Int(100, kTop + 28, "Fr.V", "Frames of image in vertical", "en_FramesV", g.FramesV, &v, 40, havePicture)) {
    Traced("FramesV", std::max(1, v));
    writeKey("FramesV", std::max(1, v), "picture frames");
  }
  bool on = g.Transparent;
  if (Check(190, kTop + 28, "Trasparent", "Trasparent", "cb_GraficoTrasparente", on, &on, havePicture)) {
    Traced("Transparent", on ? 1 : 0);
    writeKey("Transparent", on ? 1 : 0, "picture transparency");
  }
  int tipo = c_.defaultTipo;
  // The default type is kept in the panel state for new objects and is also written to the
  // picture's section.
  if (Combo(kX, kTop + 56, "", "Default type of object", "cb_TipoDefecto", kTypes, tipo, &tipo, 120, havePicture)) {
    c_.defaultTipo = tipo;
    Traced("Tipo", tipo);
    // Queued because it asks whether to give every object of this picture the type; declining
    // keeps the ini change but leaves the placed objects as they are.
    Queue([this, picture, tipo] {
      if (!view_.Doc()) return;
      TMapa& d = *view_.Doc();
      d.EditIni(TMapa::IniId::Graficos, [&](platform::IniFile& ini) { ini.WriteInteger(picture, "Tipo", tipo); },
                "default type");
      if (!dialogs_.Ask("Set this type for all \"" + picture + "\" in stage ?")) return;
      std::vector<std::pair<size_t, stage::MapObject>> changed;
      // Objects are matched by picture name ignoring case, and all changes go into one
      // ReplaceObjects call.
      for (size_t i = 0; i < d.Stage().objects.size(); ++i)
        if (platform::EqualsNoCase(d.Stage().objects[i].Grafico, picture)) {
          stage::MapObject o = d.Stage().objects[i];
          o.Tipo = tipo;
          changed.emplace_back(i, o);
        }
      d.ReplaceObjects(changed, "type of all objects");
    });
  }
  // Same pattern as the type: kept for new objects, written to the ini, then given to all objects
  // of this picture if the user agrees.
  if (Int(140, kTop + 56, "Ani.Sp", "Default animation speed of object", "en_SpeedDefecto", c_.defaultAnimSpeed, &v, 50,
          havePicture)) {
    c_.defaultAnimSpeed = v;
    Traced("AnimSpeed", v);
    Queue([this, picture, v] {
      if (!view_.Doc()) return;
      TMapa& d = *view_.Doc();
      d.EditIni(TMapa::IniId::Graficos, [&](platform::IniFile& ini) { ini.WriteInteger(picture, "AnimSpeed", v); },
                "default animation speed");
      if (!dialogs_.Ask("Set this anim speed for all \"" + picture + "\" in stage ?")) return;
      std::vector<std::pair<size_t, stage::MapObject>> changed;
      for (size_t i = 0; i < d.Stage().objects.size(); ++i)
        if (platform::EqualsNoCase(d.Stage().objects[i].Grafico, picture)) {
          stage::MapObject o = d.Stage().objects[i];
          o.AnimSpeed = v;
          changed.emplace_back(i, o);
        }
      d.ReplaceObjects(changed, "animation speed of all objects");
    });
  }
  At(kX, kTop + 87);
  ImGui::TextUnformatted("Depth");
  // Depth for new objects: planes 0 to 3 are shown as 1 to 4.
  for (int i = 0; i < 4; ++i) {
    ImGui::SameLine();
    if (ImGui::RadioButton((std::to_string(i + 1) + "##newplano").c_str(), c_.plano == i)) c_.plano = i;
  }
  // The preview of the chosen picture, drawn with its transparency setting.
  DrawPreview("i_Objeto", view_.MapPictures().Find(picture), 300, kTop + 28, 90, 84, g.Transparent);

  // The selected object.
  const float y = kTop + 122;
  At(kX, y);
  ImGui::Separator();
  std::vector<std::string> entries;
  // Index prefixes such as "0003-tree" keep several objects of one picture apart in the list.
  for (size_t i = 0; i < st.objects.size(); ++i) entries.push_back(Entry(i, st.objects[i].Grafico));
  int sel = c_.selectedObject;
  if (Combo(kX, y + 8, "", "Objects of the stage", "cb_objeto", entries, sel, &sel, 220)) {
    c_.selectedObject = sel;
    // Choosing from the list ends any adding or moving mode after the frame.
    Queue([this] { view_.EndModes(); });
  }
  // A lambda, because a palette click further down can still change the selection.
  const auto objectSelected = [&] {
    return c_.selectedObject >= 0 && c_.selectedObject < static_cast<int>(st.objects.size());
  };
  const bool selected = objectSelected();
  // The button is enabled only with a valid selection, so entries[index] is in range here.
  if (Button(236, y + 8, "Delete", 70, "Delete", selected)) {
    const int index = c_.selectedObject;
    const std::string entry = entries[index];
    // The index and its label are captured when clicked, for the question's text.
    Queue([this, index, entry] {
      // Asked after the frame: the list may have changed since (an edit queued before this one).
      if (!view_.Doc() || index >= static_cast<int>(view_.Doc()->Stage().objects.size())) return;
      // The document is checked again after the question, before deleting.
      if (dialogs_.Ask("Delete object \"" + entry + "\" ?") && view_.Doc()) view_.Doc()->DeleteObject(index);
    });
  }
  // Starts moving the selected object in the view.
  if (Button(312, y + 8, "Move", 70, "Move", selected)) Queue([this] { view_.StartMovingSelected(); });

  // The palette of the stage's pictures: a click picks one and starts adding it.
  {
    std::vector<platform::Picture*> thumbnails;
    std::vector<std::string> hints;
    // Each hint shows the name, the frame size and the default type's label, with Tipo clamped to
    // the four known types.
    for (const auto& p : view_.MapPictures()) {
      thumbnails.push_back(p.get());
      const stage::GraphicSettings gs = doc.PictureSettings(p->Name());
      hints.push_back(p->Name() + "  (" + std::to_string(p->FrameWidth()) + " x " + std::to_string(p->FrameHeight()) +
                      ", " + kTypes[std::clamp(gs.Tipo, 0, 3)] + ")");
    }
    // The palette fills the rest of the panel's height below its top, less an 8-pixel margin;
    // `pick` marks the chosen picture.
    const int clicked = Palette("palette_objects", kX, y + 146, kPanelWidth - 2 * kX, panelHeight_ - (y + 146) - 8,
                                thumbnails, hints, pick);
    // A click acts like choosing the picture from the combo and then pressing Add.
    if (clicked >= 0) {
      ChoosePicture(pictures[clicked]);
      c_.selectedObject = -1;
      Traced("object_picture", pictures[clicked]);
      automation_.TraceEvent("palette", {{"what", "object"}, {"picture", pictures[clicked]},
                                         {"selected", c_.selectedObject}, {"objects", st.objects.size()}});
      Queue([this] { view_.StartAddingObject(); });
    }
  }
  // A palette click above has just cleared the selection: the fields follow it now.
  if (!objectSelected()) return;
  // While the object is being moved its fields follow the cursor.
  stage::MapObject o = st.objects[c_.selectedObject];
  // While the view moves this object, its fields show the live position. They show columns and
  // rows only when the move spans more than one cell.
  if (const auto moving = view_.MovingNow(); moving && !moving->enemy && moving->index == c_.selectedObject) {
    o.X = moving->x;
    o.Y = moving->y;
    if (moving->columns > 1 || moving->rows > 1) {
      o.Columnas = moving->columns;
      o.Filas = moving->rows;
    }
  }
  // The animation speed can be edited only for pictures with at least two frames.
  const platform::Picture* p = view_.MapPictures().Find(o.Grafico);
  const struct {
    float x, y;
    const char* caption;
    const char* hint;
    const char* name;
    ObjectField field;
    int shown;
    bool enabled;
  } fields[] = {
      {kX, y + 36, "C", "Colums", "en_CObjeto", ObjectField::Columnas, o.Columnas, true},
      {100, y + 36, "R", "Rows", "en_LObjeto", ObjectField::Filas, o.Filas, true},
      {190, y + 36, "X", "X", "en_XObjeto", ObjectField::X, static_cast<int>(o.X), true},
      {290, y + 36, "Y", "Y", "en_YObjeto", ObjectField::Y, static_cast<int>(o.Y), true},
      {kX, y + 62, "Z", "Z", "en_ZObjeto", ObjectField::Z, o.Z, true},
      {100, y + 62, "Ani.Sp", "Ani.Sp", "en_SObjeto", ObjectField::AnimSpeed, o.AnimSpeed,
       p && p->FrameCount() >= 2},
      {230, y + 62, "Alpha", "Alpha", "en_Alpha", ObjectField::Alpha, o.Alpha, true},
  };
  // Each field edit goes straight through EditSelectedObject; none of them asks a question.
  for (const auto& f : fields)
    if (Int(f.x, f.y, f.caption, f.hint, f.name, f.shown, &v, 56, f.enabled)) {
      Traced(f.name, v);
      EditSelectedObject(static_cast<int>(f.field), v);
    }
  // Stored values out of range are shown clamped (a Tipo of 7 shows as type 3), but nothing is
  // written unless the user picks.
  int choice = std::clamp(o.Tipo, 0, 3);
  if (Combo(kX, y + 88, "", "Type of Object", "cb_TObjeto", kTypes, choice, &choice, 120)) {
    Traced("cb_TObjeto", choice);
    EditSelectedObject(static_cast<int>(ObjectField::Tipo), choice);
  }
  choice = std::clamp(o.TipoDraw, 0, 2);
  if (Combo(140, y + 88, "", "Draw", "cb_Draw", kDraws, choice, &choice, 100)) {
    Traced("cb_Draw", choice);
    EditSelectedObject(static_cast<int>(ObjectField::TipoDraw), choice);
  }
  At(kX, y + 117);
  ImGui::TextUnformatted("Depth");
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Depth");
  for (int i = 0; i < 4; ++i) {
    ImGui::SameLine();
    // Clicking the plane already set makes no edit.
    if (ImGui::RadioButton((std::to_string(i + 1) + "##rg_Plano").c_str(), o.Plano == i) && o.Plano != i) {
      Traced("rg_Plano", i);
      EditSelectedObject(static_cast<int>(ObjectField::Plano), i);
    }
  }
}

// Draws the enemies tab. Class, variant and kind choose the Enemigos.ini section whose defaults
// are edited; below come the stage's enemy list, a palette of kinds and the selected enemy's
// fields.
void TF_Controles::DrawEnemiesTab() {
  TMapa& doc = *view_.Doc();
  const stage::EditorStage& st = doc.Stage();
  // The class chooses which kinds the list shows.
  bool changed = false;
  At(kX, kTop + 3);
  // A change of class resets the kind number to 1.
  for (const auto& [label, clase] : {std::pair{"Enemy", 'N'}, std::pair{"Base", 'B'}, std::pair{"Boss", 'M'}}) {
    if (clase != 'N') ImGui::SameLine();
    if (ImGui::RadioButton(label, clase_ == clase) && clase_ != clase) {
      clase_ = clase;
      kind_ = 1;
      changed = true;
    }
  }
  At(220, kTop + 3);
  for (char variant : std::string("ABCD")) {
    if (variant != 'A') ImGui::SameLine();
    if (ImGui::RadioButton((std::string(1, variant) + "##rb").c_str(), c_.variant == variant) && c_.variant != variant) {
      c_.variant = variant;
      changed = true;
    }
  }
  std::vector<std::string> kinds;
  // The class's kinds are found by comparing the first five characters of their section names with
  // the class's section for kind 1.
  for (const std::string& k : doc.EnemyKinds())
    if (stage::KindSection(clase_, 1).substr(0, 5) == k.substr(0, 5)) kinds.push_back(k);
  int pick = -1;
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i] == c_.enemyKind) pick = static_cast<int>(i);
  At(kX, kTop + 28);
  ImGui::SetNextItemWidth(110);
  if (ImGui::BeginCombo("##cb_GraficoEnemigo", pick >= 0 ? kinds[pick].c_str() : "", ImGuiComboFlags_HeightLargest)) {
    for (size_t i = 0; i < kinds.size(); ++i)
      if (ImGui::Selectable(kinds[i].c_str(), static_cast<int>(i) == pick) && static_cast<int>(i) != pick) {
        // The kind number is read from the section name's last two characters, so a name ending in
        // "07" gives 7.
        kind_ = std::atoi(kinds[i].substr(kinds[i].size() - 2).c_str());
        changed = true;
      }
    ImGui::EndCombo();
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Kind of enemy");
  // Any change of class, variant or kind clears the enemy selection, and ChooseKind brings the
  // chosen kind up to date.
  if (changed) {
    c_.selectedEnemy = -1;
    ChooseKind();
    Traced("enemy_kind", c_.enemyKind + c_.variant);
  }
  // The kind plus its variant letter: the section in Enemigos.ini and the name that EnemyName is
  // matched against.
  const std::string section = c_.enemyKind + c_.variant;
  const KindDefaults d = doc.Defaults(c_.enemyKind, c_.variant);
  if (Button(126, kTop + 28, "Add", 50, "Add")) Queue([this] { view_.StartAddingEnemy(); });
  const bool special = clase_ != 'N';
  // Bases and bosses have their own editors; the button shows only for those two classes.
  if (special && Button(182, kTop + 28, "Edit B.", 70, clase_ == 'M' ? "Edit bosses" : "Edit bases"))
    Queue([this, section] {
      std::vector<std::string> shared;
      const auto edited = clase_ == 'M' ? EditBoss(ui_, automation_, dialogs_, view_, section, &shared)
                                        : EditBase(ui_, automation_, dialogs_, view_, section, &shared);
      // The pictures reported as shared are passed to the view whether or not the edit was kept.
      view_.NoteSharedPictures(shared);
      // Only a finished edit writes its key/value pairs into the section, in a single EditIni.
      if (edited)
        view_.Doc()->EditIni(TMapa::IniId::Enemigos,
                             [&](platform::IniFile& ini) {
                               for (const auto& [key, value] : *edited) ini.WriteString(section, key, value);
                             },
                             clase_ == 'M' ? "boss cores and lasers" : "base parts");
    });
  std::vector<std::string> aux = {""};
  // The empty first entry means no picture; files that fail the header check are left out.
  for (const std::string& f : FilesOf("Enemigos", {".bmp"}))  // only pictures the game takes (up to 1023 pixels)
    if (BmpFits(doc.Where().File("Enemigos/" + f), 1023)) aux.push_back(f);
  // Keeps the chosen index inside the list when files disappear; with only the empty entry left it
  // becomes 0.
  auxPick_ = std::min<int>(auxPick_, static_cast<int>(aux.size()) - 1);
  Combo(kX, kTop + 56, "", "Available graphs to change enemy graph", "cb_GraficoEnemigoAux", aux, auxPick_, &auxPick_,
        200);
  if (Button(216, kTop + 56, "Update", 70, "Update")) {
    const std::string file = aux[auxPick_];
    // Checked after the frame: the file must load, and its size must divide by the kind's frame
    // counts. For example, 256 x 64 with 4 x 2 frames passes, but a width of 250 with 4 frames
    // does not. An empty choice writes an empty Grafico.
    Queue([this, section, file, d] {
      if (!file.empty()) {
        SDL_Surface* s = SDL_LoadBMP(view_.Doc()->Where().File("Enemigos/" + file).c_str());
        if (!s) return dialogs_.Message("Image can be min of 1024 pixels."), void();
        const int w = s->w, h = s->h;
        SDL_FreeSurface(s);
        if (w % d.framesH != 0)
          return dialogs_.Message("Image width not divisible by " + std::to_string(d.framesH) + " frames horizontal."),
                 void();
        if (h % d.framesV != 0)
          return dialogs_.Message("Image height not divisible by " + std::to_string(d.framesV) + " frames vertical."),
                 void();
        if (w > 1023 || h > 1023) return dialogs_.Message("Image can be min of 1024 pixels."), void();
      }
      view_.Doc()->EditIni(TMapa::IniId::Enemigos,
                           [&](platform::IniFile& ini) { ini.WriteString(section, "Grafico", file); }, "enemy picture");
    });
  }

  // The kind's defaults, in the stage's Enemigos.ini.
  int v = 0;
  // The kind's defaults are written at once into its section of the stage's Enemigos.ini.
  const auto writeKey = [&](const char* key, int value) {
    doc.EditIni(TMapa::IniId::Enemigos, [&](platform::IniFile& ini) { ini.WriteInteger(section, key, value); },
                "enemy kind");
  };
  const float k = kTop + 84;
  if (Int(kX, k, "Spd", "Speed by default of the enemy", "en_VEnemigoDefecto", d.velocidad, &v, 44)) {
    // The speed is kept within -100..100, then stored and remembered for new enemies.
    v = std::clamp(v, -100, 100);
    Traced("Velocidad", v);
    writeKey("Velocidad", v);
    c_.velocidad = v;
    if (committedByEnter_)  // asked on Enter only, not whenever the field is left
      Queue([this, section, v] {
      // If the user agrees, every enemy of this section gets the new speed in one ReplaceEnemies,
      // and the count is reported, which can be 0.
      if (!dialogs_.Ask("Do you want to update the speed of all enemies of type " + section + " ?")) return;
      std::vector<std::pair<size_t, stage::TEvento>> all;
      for (size_t i = 0; i < view_.Doc()->Stage().enemyEvents.size(); ++i) {
        stage::TEvento e = view_.Doc()->Stage().enemyEvents[i];
        if (EnemyName(e) != section) continue;
        e.Velocidad = v;
        all.emplace_back(i, e);
      }
      view_.Doc()->ReplaceEnemies(all, "speed of all enemies");
      dialogs_.Message(std::to_string(all.size()) + " enemies have been update.");
    });
  }
  if (Int(100, k, "%Sh", "% probability of shoot  by default of the enemy", "en_DEnemigoDefecto", d.disparo, &v, 44)) {
    // The shot chance is a percentage, kept within 0..100.
    v = std::clamp(v, 0, 100);
    Traced("Disparo", v);
    writeKey("Disparo", v);
    c_.disparo = v;
    if (committedByEnter_)
      Queue([this, section, v] {
      if (!dialogs_.Ask("Do you want to update the probability of shoot of all the enemies of type " + section + " ?"))
        return;
      // As with the speed, the matching enemies get the new shot chance together.
      std::vector<std::pair<size_t, stage::TEvento>> all;
      for (size_t i = 0; i < view_.Doc()->Stage().enemyEvents.size(); ++i) {
        stage::TEvento e = view_.Doc()->Stage().enemyEvents[i];
        if (EnemyName(e) != section) continue;
        e.ProbDisparo = v;
        all.emplace_back(i, e);
      }
      view_.Doc()->ReplaceEnemies(all, "shot chance of all enemies");
      dialogs_.Message(std::to_string(all.size()) + " enemies have been update.");
    });
  }
  // Instances can be edited only for kinds that already have some, and are kept within 1..15.
  if (Int(190, k, "Inst", "Number of instances of enemy", "en_IEnemigoDefecto", d.instancias, &v, 40,
          d.instancias != 0)) {
    v = std::clamp(v, 1, 15);
    Traced("Instancias", v);
    writeKey("Instancias", v);
    c_.instances = v;
  }
  if (Int(kX, k + 26, "Hits", "Number of hits for kill enemy (or one barrier of core)", "en_HEnemigo", d.nHits, &v, 44)) {
    Traced("NHits", v);
    writeKey("NHits", v);
  }
  // Frame counts can be edited only when the kind allows free frames, and are stored as at least
  // 1.
  if (Int(100, k + 26, "F.H", "Frames of image in horizontal", "en_FrameHEnemigo", d.framesH, &v, 36, d.freeFrames)) {
    Traced("FramesH", std::max(1, v));
    writeKey("FramesH", std::max(1, v));
  }
  if (Int(180, k + 26, "F.V", "Frames of image in vertical", "en_FrameVEnemigo", d.framesV, &v, 36, d.freeFrames)) {
    Traced("FramesV", std::max(1, v));
    writeKey("FramesV", std::max(1, v));
  }
  // The animation speed can be edited only for animated kinds.
  if (Int(kX, k + 52, "Ani", "Animation speed of enemy", "en_AniSpeedEnemigo", d.animSpeed, &v, 44, d.animado)) {
    Traced("AnimSpeed", v);
    writeKey("AnimSpeed", v);
    c_.animSpeed = v;
  }
  DrawPreview("i_Enemigo", view_.EnemyPicture(section), 300, k, 90, 76, true);

  // The selected enemy.
  const float y = k + 86;
  At(kX, y);
  ImGui::Separator();
  std::vector<std::string> entries;
  // Each label is the indexed section name followed by " Id " and the enemy's Valor.
  for (size_t i = 0; i < st.enemyEvents.size(); ++i)
    entries.push_back(Entry(i, EnemyName(st.enemyEvents[i])) + " Id " + std::to_string(st.enemyEvents[i].Valor));
  int sel = c_.selectedEnemy;
  // Choosing an enemy makes the class, kind and variant follow it, then ends any mode and scrolls
  // the view to its X after the frame.
  if (Combo(kX, y + 8, "", "Enemies of the stage", "cb_enemigo", entries, sel, &sel, 220)) {
    c_.selectedEnemy = sel;
    const stage::TEvento& e = st.enemyEvents[sel];
    clase_ = e.ClaseLetter();
    kind_ = e.Numero;
    c_.variant = e.VarianteLetter();
    ChooseKind();
    const int x = e.X;
    Queue([this, x] {
      view_.EndModes();
      view_.ScrollTo(x);
    });
  }
  const auto enemySelected = [&] {
    return c_.selectedEnemy >= 0 && c_.selectedEnemy < static_cast<int>(st.enemyEvents.size());
  };
  const bool selected = enemySelected();
  if (Button(236, y + 8, "Delete", 70, "Delete", selected)) {
    const int index = c_.selectedEnemy;
    const std::string entry = entries[index];
    Queue([this, index, entry] {
      // Presence is checked before the question and again after each answer, because the list may
      // change in between.
      const auto present = [&] {
        return view_.Doc() && index < static_cast<int>(view_.Doc()->Stage().enemyEvents.size());
      };
      if (!present() || !dialogs_.Ask("Delete enemy \"" + entry + "\" ?") || !present()) return;
      // Deleting the whole group is offered only for enemies with a nonzero group.
      const bool group = view_.Doc()->Stage().enemyEvents[index].Grupo != 0 && dialogs_.Ask("Delete all group?");
      if (present()) view_.Doc()->DeleteEnemy(index, group);
    });
  }
  if (Button(312, y + 8, "Move", 70, "Move", selected)) Queue([this] { view_.StartMovingSelected(); });

  // The palette of the class's kinds in the chosen variant, each with its help line: a click
  // picks the kind.
  {
    std::vector<platform::Picture*> thumbnails;
    std::vector<std::string> hints;
    for (const std::string& k : kinds) {
      thumbnails.push_back(view_.EnemyPicture(k + c_.variant));
      // The hint is the kind's Help text up to the first '|', read from the shared enemies ini.
      std::string help = doc.SharedEnemies().ReadString(k, "Help", "");
      help = help.substr(0, help.find('|'));
      hints.push_back(k + c_.variant + (help.empty() ? "" : ": " + help));
    }
    const int clicked = Palette("palette_enemies", kX, y + 168, kPanelWidth - 2 * kX, panelHeight_ - (y + 168) - 8,
                                thumbnails, hints, pick);
    // Clicking the kind already chosen does nothing.
    if (clicked >= 0 && clicked != pick) {
      kind_ = std::atoi(kinds[clicked].substr(kinds[clicked].size() - 2).c_str());
      c_.selectedEnemy = -1;
      ChooseKind();
      Traced("enemy_kind", c_.enemyKind + c_.variant);
      automation_.TraceEvent("palette", {{"what", "enemy"}, {"kind", c_.enemyKind + c_.variant},
                                         {"selected", c_.selectedEnemy}, {"enemies", st.enemyEvents.size()}});
    }
  }
  // A palette click above has just cleared the selection: the fields follow it now.
  if (!enemySelected()) return;
  stage::TEvento e = st.enemyEvents[c_.selectedEnemy];
  // As for objects, the live position of an enemy being moved is shown.
  if (const auto moving = view_.MovingNow(); moving && moving->enemy && moving->index == c_.selectedEnemy) {
    e.X = moving->x;
    e.Y = moving->y;
  }
  const char clase = e.ClaseLetter();
  // Which fields are enabled is decided by the defaults of the selected enemy's own kind, not by
  // the kind chosen above.
  const KindDefaults ed = doc.Defaults(stage::KindSection(clase, e.Numero), e.VarianteLetter());
  // The interval is enabled only when creation spans a range of scroll positions. The group is
  // enabled only for class N kinds with instances, and Param1 and Param2 follow the kind's flags.
  const struct {
    float x, y;
    const char* caption;
    const char* hint;
    const char* name;
    EnemyField field;
    int shown;
    bool enabled;
  } fields[] = {
      {kX, y + 36, "Cr", "Initial position of scroll in which it creates the enemy", "en_CIEnemigo",
       EnemyField::PosInicial, e.PosInicial, true},
      {130, y + 36, "to", "Final position of scroll in which it creates the enemy", "en_CFEnemigo",
       EnemyField::PosFinal, e.PosFinal, true},
      {250, y + 36, "each", "Each how milliseconds creates a new enemy", "en_CCEnemigo", EnemyField::Intervalo,
       e.Intervalo, e.PosInicial != e.PosFinal},
      {kX, y + 62, "X", "X-Coordinate of the enemy", "en_XEnemigo", EnemyField::X, e.X, true},
      {100, y + 62, "Y", "Y-Coordinate of the enemy", "en_YEnemigo", EnemyField::Y, e.Y, true},
      {190, y + 62, "+/-", "Random variation of the X-coordinate of the enemy", "en_XVEnemigo", EnemyField::VarX, e.VarX,
       true},
      {290, y + 62, "+/-", "Random variation of the Y-coordinate of the enemy", "en_YVEnemigo", EnemyField::VarY, e.VarY,
       true},
      {kX, y + 88, "Z", "Plane depth of the enemy", "en_ZEnemigo", EnemyField::Z, e.Z, true},
      {100, y + 88, "Spd", "Speed of the enemy", "en_VEnemigo", EnemyField::Velocidad, e.Velocidad, true},
      {200, y + 88, "%Sh", "% probability of shoot of the enemy", "en_DEnemigo", EnemyField::ProbDisparo,
       e.ProbDisparo, true},
      {kX, y + 114, "Grp", "Group of the enemy", "en_GEnemigo", EnemyField::Grupo, e.Grupo,
       clase == 'N' && ed.instancias > 0},
      {200, y + 114, "P1", "Param 1", "en_Param1", EnemyField::Param1, e.Param1, ed.parametro1},
      {290, y + 114, "P2", "Param 2", "en_Param2", EnemyField::Param2, e.Param2, ed.parametro2},
  };
  // The interval field at x 250 is drawn 60 wide, the others 56.
  for (const auto& f : fields)
    if (Int(f.x, f.y, f.caption, f.hint, f.name, f.shown, &v, f.x == 250 ? 60 : 56, f.enabled)) {
      Traced(f.name, v);
      EditSelectedEnemy(static_cast<int>(f.field), v);
    }
  At(110, y + 117);
  // The Id is only shown, never edited here.
  ImGui::Text("Id %d", e.Valor);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Id of the enemy");
  bool on = e.Capsula;
  // Capsule only for class N enemies without instances; end of stage only for class M, the bosses.
  if (Check(kX, y + 140, "Capsule", "Capsule when kill the enemy", "cb_Capsula", on, &on,
            clase == 'N' && ed.instancias == 0)) {
    Traced("cb_Capsula", on ? 1 : 0);
    EditSelectedEnemy(static_cast<int>(EnemyField::Capsula), on ? 1 : 0);
  }
  on = e.FinFase;
  if (Check(130, y + 140, "End of stage", "End of stage when kill the enemy", "cb_FinNivel", on, &on, clase == 'M')) {
    Traced("cb_FinNivel", on ? 1 : 0);
    EditSelectedEnemy(static_cast<int>(EnemyField::FinFase), on ? 1 : 0);
  }
}

}  // namespace editor
