#pragma once
// eventos.pme: the stage's script, one event per line with 21 fields (11 required, 10 added by
// later versions and optional), each followed by a comma. Type 0 creates an enemy, a ground base
// or a boss; types 1...20 change the stage (layers, scroll, music, stars, clouds).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini.h"
#include "stageformat/issues.h"

namespace stage {

inline constexpr int kMaxEventValue = 249;  // the game's limit of Velocidad, ProbDisparo, Valor, Grupo
inline constexpr int kDefaultFade = 16;     // Valor 0 of types 1...8

struct TEvento {
  // The file's fields, in file order.
  int PosInicial = 0;
  int Tipo = 0;
  int X = 0, Y = 0;
  int Numero = 0;       // kind number within the class
  int Velocidad = 0;
  int ProbDisparo = 0;
  bool Capsula = false;
  bool FinFase = false;
  int Valor = 0;        // the enemy's Id, or the stage event's value
  int Grupo = 0;
  int PosFinal = 0;
  int Intervalo = 0;    // ms between two creations
  int VarX = 0, VarY = 0;
  std::string Variante = "A";
  std::string Clase = "N";  // N normal enemy, B ground base, M boss
  int Z = 7;
  int Orden = 0;
  int Param1 = 0, Param2 = 0;
  // The game's run-time fields, 0 when read.
  int32_t Countdown = 0;
  int16_t TargetPlayer = 0;
  int32_t Rand1 = 0, Rand2 = 0;

  bool IsEnemy() const { return Tipo == 0; }
  bool Repeats() const { return PosInicial != PosFinal; }
  char ClaseLetter() const { return Clase.size() == 1 ? Clase[0] : '\0'; }
  char VarianteLetter() const { return Variante.size() == 1 ? Variante[0] : '\0'; }
  bool operator==(const TEvento&) const = default;
};

// The editor's text of a stage event type 1...20 ("Show Background 1"); empty for others.
std::string StageEventName(int tipo);

// A line of the file that was not understood, as it was (UTF-8), and its 1-based number.
struct KeptLine {
  int line = 0;
  std::string text;
  bool operator==(const KeptLine&) const = default;
};

struct EventLists {
  std::vector<TEvento> enemyEvents;  // Tipo 0
  std::vector<TEvento> stageEvents;  // every other Tipo
  int stageLength = 1;               // largest X of all events, at least 1
  std::vector<KeptLine> malformed;   // the lines dropped
};

// Reads the file's bytes; a malformed line is dropped. Game rules: both lists sorted, values
// limited to 249, Valor 0 of types 1...8 read as 16, the 16-bit fields narrowed. Editor rules:
// PosInicial at least 1, PosFinal at least PosInicial, no limit at 249, missing Param1/Param2 of
// an enemy event from `sharedIni` (Parametro1Value, Parametro2Value), enemy events in file order
// and stage events sorted.
EventLists ParseEvents(std::string_view fileBytes, Rules rules, const platform::IniFile* sharedIni,
                       const IssueScope& scope);

// The order of events: PosInicial ascending, then Orden; equal events keep their order.
void SortEvents(std::vector<TEvento>* events);

// The editor's Id renumbering on save: enemy events sorted by class (bosses, bases, normal
// enemies, then any other letter) and by old Id get the Ids 1, 2, ...; each "Stop scroll until
// kill enemy Id" event (Tipo 9) that named an old Id names the new one. A Tipo 9 event that
// names no enemy keeps its value plus 50000, an Id no renumbered enemy gets (one already at
// 50000 or above stays, so a second save leaves it alone); never 0, the Id of every enemy a base
// or boss releases.
void RenumberIds(std::vector<TEvento>* enemyEvents, std::vector<TEvento>* stageEvents);

// The file the editor writes: all events sorted by PosInicial then Orden, all 21 fields; then
// the lines `kept` as they were.
std::string FormatEvents(const std::vector<TEvento>& enemyEvents, const std::vector<TEvento>& stageEvents,
                         const std::vector<KeptLine>& kept = {});

}  // namespace stage
