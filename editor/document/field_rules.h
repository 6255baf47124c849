#pragma once
// The rules of the controls panel's fields: what a typed value becomes (clamped, rounded, a
// fallback for text that is not a number) and which elements an edit changes (an enemy and its
// group, an object's plane and type), and the checks of a new stage event. No windows here: the
// panel reads the field, asks its questions and hands the result to the document.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stageformat/config_ini.h"
#include "stageformat/events_file.h"
#include "stageformat/map_file.h"

namespace editor {

// A whole number typed into a text field, else `fallback` ("abc" -> fallback).
int NumberOr(std::string_view text, int fallback);
// "Time": 100...999 seconds; text that is not a number gives 900.
int TimeField(std::string_view text);

// The selected enemy's fields.
enum class EnemyField { PosInicial, PosFinal, Intervalo, X, Y, VarX, VarY, Z, Velocidad, ProbDisparo, Grupo,
                        Param1, Param2, Capsula, FinFase };
// The question asked before an edit of a grouped enemy is copied to its group; empty when the
// field is not copied on a question.
std::string GroupQuestion(EnemyField field);
// The enemies that change when `field` of enemies[index] is set to `value`: the value clamped by
// the field's rule; `toGroup` copies it (or the displacement) to every enemy of its Grupo after a
// question was answered yes. The scroll positions and the interval go to the group without a
// question when the enemy is a grouped normal enemy of a kind with instances.
std::vector<std::pair<size_t, stage::TEvento>> EditEnemy(const std::vector<stage::TEvento>& enemies, size_t index,
                                                         EnemyField field, int value, bool toGroup,
                                                         bool kindHasInstances);

// The selected object's fields.
enum class ObjectField { Columnas, Filas, X, Y, Z, AnimSpeed, Tipo, Plano, Alpha, TipoDraw };
stage::MapObject EditObject(stage::MapObject object, ObjectField field, int value);

// A new stage event from the events tab: the position (empty text: none), the type's list
// position 0...19 (-1: none chosen) and the value (empty: none). Either the event, or the text
// that refuses it.
struct StageEventInput {
  std::string position;
  int type = -1;
  std::string value;
};
// Whether the value field takes a value for this type's list position (not for the music types).
bool EventTakesValue(int type);
struct StageEventCheck {
  std::optional<stage::TEvento> event;
  std::string refusal;
};
StageEventCheck CheckStageEvent(const StageEventInput& input, const stage::StageConfig& config);

}  // namespace editor
