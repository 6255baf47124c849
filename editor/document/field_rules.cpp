/*
 * Turns values typed into the controls panel into document values. It parses numbers with a
 * fallback, clamps each field to its range and works out which enemies an edit reaches through
 * their shared Grupo. It also builds a new stage event, or the text that refuses it. Nothing here
 * changes the given lists: the functions return new elements for the caller to record.
 */
#include "editor/document/field_rules.h"

#include <algorithm>
#include <charconv>

#include "platform/text.h"

namespace editor {
namespace {

// Grupo 0 means no group, so an enemy of Grupo 0 never counts as a member, not even of another
// ungrouped enemy.
bool IsGroupMember(const stage::TEvento& e, const stage::TEvento& of) {
  return of.Grupo != 0 && e.Grupo == of.Grupo;
}

}  // namespace

int NumberOr(std::string_view text, int fallback) {
  const std::string trimmed = platform::Trim(std::string(text));
  int value = 0;
  const char* end = trimmed.data() + trimmed.size();
  const auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
  // Only text that is one whole integer after trimming counts: " 12 " gives 12, while "12x", "+5",
  // "" and numbers too big for an int give the fallback.
  return ec == std::errc() && ptr == end && !trimmed.empty() ? value : fallback;
}

// 50 gives 100, 1500 gives 999, "abc" gives 900.
int TimeField(std::string_view text) { return std::clamp(NumberOr(text, 900), 100, 999); }

std::string GroupQuestion(EnemyField field) {
  switch (field) {
    case EnemyField::X:
    case EnemyField::Y: return "Set this displacement for all group?";
    case EnemyField::Z: return "Set this Z for all group?";
    case EnemyField::Velocidad: return "Set this speed for all group?";
    case EnemyField::ProbDisparo: return "Set this %shoot for all group?";
    case EnemyField::Param1:
    case EnemyField::Param2: return "Set this Param for all group?";
    default: return "";
  }
}

std::vector<std::pair<size_t, stage::TEvento>> EditEnemy(const std::vector<stage::TEvento>& enemies, size_t index,
                                                         EnemyField field, int value, bool toGroup,
                                                         bool kindHasInstances) {
  std::vector<std::pair<size_t, stage::TEvento>> out;
  // An index past the end gives an empty result; otherwise the edited enemy is always the first
  // pair, followed by any group members.
  if (index >= enemies.size()) return out;
  const stage::TEvento& e = enemies[index];
  stage::TEvento edited = e;
  // The scroll range and interval follow the group of a normal enemy with instances.
  const bool spawnGroup = e.ClaseLetter() == 'N' && e.Grupo != 0 && kindHasInstances;
  bool copy = false;       // the group takes the edited value (or the displacement)
  int dx = 0, dy = 0;      // the displacement of X and Y
  switch (field) {
    case EnemyField::PosInicial:
      value = std::max(1, value);
      // Moving the start keeps the range's length: PosInicial 100, PosFinal 300 and a new value of
      // 150 give PosFinal 350; values below 1 become 1.
      edited.PosFinal += value - e.PosInicial;
      edited.PosInicial = value;
      copy = spawnGroup;
      break;
    case EnemyField::PosFinal:
      // The end is never before the start: 50 with PosInicial 100 gives 100.
      edited.PosFinal = std::max(value, e.PosInicial);
      copy = spawnGroup;
      break;
    case EnemyField::Intervalo:
      value = std::max(0, value);
      // Rounded up to a multiple of 100: 150 gives 200, 1 gives 100, 0 stays 0.
      edited.Intervalo = (value + 99) / 100 * 100;
      copy = spawnGroup;
      break;
    case EnemyField::X:
      // X drags both scroll positions by the same displacement, so the enemy is still created the
      // same distance before it is reached.
      dx = value - e.X;
      edited.X = value;
      edited.PosInicial += dx;
      edited.PosFinal += dx;
      copy = toGroup;
      break;
    case EnemyField::Y:
      dy = value - e.Y;
      edited.Y = value;
      copy = toGroup;
      break;
    case EnemyField::VarX: edited.VarX = value; break;
    case EnemyField::VarY: edited.VarY = value; break;
    case EnemyField::Z: edited.Z = value; copy = toGroup; break;
    case EnemyField::Velocidad: edited.Velocidad = std::clamp(value, -100, 100); copy = toGroup; break;
    case EnemyField::ProbDisparo: edited.ProbDisparo = std::clamp(value, 0, 100); copy = toGroup; break;
    case EnemyField::Grupo: edited.Grupo = std::clamp(value, 0, 249); break;
    case EnemyField::Param1: edited.Param1 = std::clamp(value, 0, 249); copy = toGroup; break;
    case EnemyField::Param2: edited.Param2 = std::clamp(value, 0, 249); copy = toGroup; break;
    case EnemyField::Capsula: edited.Capsula = value != 0; break;
    case EnemyField::FinFase: edited.FinFase = value != 0; break;
  }
  out.emplace_back(index, edited);
  // VarX, VarY, Grupo, Capsula and FinFase never set copy and stop here, as does an ungrouped
  // enemy even when copy is set.
  if (!copy || e.Grupo == 0) return out;
  for (size_t i = 0; i < enemies.size(); ++i) {
    if (i == index || !IsGroupMember(enemies[i], e)) continue;
    stage::TEvento m = enemies[i];
    switch (field) {
      case EnemyField::PosInicial:
      case EnemyField::PosFinal:
        // Members take the edited enemy's positions as they are, not their own positions shifted
        // by the change.
        m.PosInicial = edited.PosInicial;
        m.PosFinal = edited.PosFinal;
        break;
      case EnemyField::Intervalo: m.Intervalo = edited.Intervalo; break;
      case EnemyField::X:
        // Each member keeps its own X and moves by the same dx, together with its scroll range.
        m.X += dx;
        m.PosInicial += dx;
        m.PosFinal += dx;
        break;
      case EnemyField::Y: m.Y += dy; break;
      case EnemyField::Z: m.Z = edited.Z; break;
      case EnemyField::Velocidad: m.Velocidad = edited.Velocidad; break;
      case EnemyField::ProbDisparo: m.ProbDisparo = edited.ProbDisparo; break;
      case EnemyField::Param1: m.Param1 = edited.Param1; break;
      case EnemyField::Param2: m.Param2 = edited.Param2; break;
      default: break;
    }
    out.emplace_back(i, m);
  }
  return out;
}

stage::MapObject EditObject(stage::MapObject o, ObjectField field, int value) {
  switch (field) {
    // Columnas and Filas are at least 1.
    case ObjectField::Columnas: o.Columnas = std::max(1, value); break;
    case ObjectField::Filas: o.Filas = std::max(1, value); break;
    case ObjectField::X: o.X = value; break;
    case ObjectField::Y: o.Y = value; break;
    case ObjectField::Z: o.Z = value; break;
    case ObjectField::AnimSpeed: o.AnimSpeed = value; break;
    case ObjectField::Tipo: o.Tipo = std::clamp(value, 0, 3); break;
    case ObjectField::Plano:
      o.Plano = std::clamp(value, 0, 3);
      // A plane behind the playfield is scenery, drawn behind the planes before it.
      if (o.Plano > 0) {
        o.Tipo = 1;
        o.Z = -o.Plano;
      }
      break;
    case ObjectField::Alpha: o.Alpha = std::clamp(value, 0, 255); break;
    case ObjectField::TipoDraw: o.TipoDraw = std::clamp(value, 0, 2); break;
  }
  return o;
}

// List positions 11 to 15 are Tipo 12 to 16, the events checked against Musica below.
bool EventTakesValue(int type) { return type < 11 || type > 15; }

StageEventCheck CheckStageEvent(const StageEventInput& in, const stage::StageConfig& config) {
  StageEventCheck out;
  // NumberOr gives this for missing or non-numeric text, so typing exactly this number is read as
  // no number.
  const int noNumber = -2147483647;
  const int position = NumberOr(in.position, noNumber);
  if (position == noNumber) {
    out.refusal = "You have to indicate the position of the scroll for the event.";
    return out;
  }
  if (in.type < 0 || in.type > 19) {
    out.refusal = "First you must select the type of event.";
    return out;
  }
  const int value = NumberOr(in.value, noNumber);
  if (EventTakesValue(in.type) && value == noNumber) {
    out.refusal = "You have to submit a value for the event.";
    return out;
  }
  // The list position is one below Tipo, so Tipo runs 1 to 20.
  const int tipo = in.type + 1;
  // Tipo 1 to 8 cover the four backgrounds twice: Tipo 3 and Tipo 7 both need Fondo[2].
  if (tipo >= 1 && tipo <= 8 && config.Fondo[(tipo - 1) % 4].Grafico.empty()) {
    out.refusal = "You first has to specify the background " + std::to_string((tipo - 1) % 4 + 1) + ".";
    return out;
  }
  // Tipo 12 to 16 need Musica[0] to Musica[4].
  if (tipo >= 12 && tipo <= 16 && config.Musica[tipo - 12].empty()) {
    out.refusal = "You first has to specify the music " + std::to_string(tipo - 11) + ".";
    return out;
  }
  stage::TEvento e;
  e.PosInicial = std::max(1, position);
  e.PosFinal = e.PosInicial;
  e.Tipo = tipo;
  e.Clase.clear();
  e.Variante.clear();
  e.Z = 0;
  // No value gives 0; Tipo 11 is clamped to 1...10, Tipo 1 to 8 and 17 to 20 to 1...32; Tipo 9 and
  // 10 keep the typed value.
  if (!EventTakesValue(in.type)) e.Valor = 0;
  else if (tipo == 11) e.Valor = std::clamp(value, 1, 10);
  else if (tipo <= 8 || tipo >= 17) e.Valor = std::clamp(value, 1, 32);
  else e.Valor = value;
  out.event = e;
  return out;
}

}  // namespace editor
