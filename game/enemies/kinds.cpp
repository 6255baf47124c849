/*
 * Maps a class letter and kind number to the function that makes that enemy, and turns a stage
 * event into a live enemy. SpawnEnemy looks the kind up in a fixed table through FindKind and lets
 * the maker build the sprite. It then overwrites the common fields from the event and calls the
 * kind's Spawned hook. Last, it traces the spawn and, when hosting an online game, announces it.
 * An unknown kind is traced and yields null, so callers must check the result.
 */
#include "game/enemies/kinds.h"

#include <cmath>

#include "game/enemies/enemigo.h"
#include "game/shell/frame_loop.h"
#include "platform/automation.h"

namespace game {

// The makers, one per kind file.
TEnemigo* NewEnemigo1(EnemyContext&, const stage::TEvento&);   // air/enemigo1.cpp
// Each maker is only declared here and defined in its own kind file; a row naming a maker with no
// definition fails at link time.
TEnemigo* NewEnemigo2(EnemyContext&, const stage::TEvento&);   // air/enemigo2.cpp
TEnemigo* NewEnemigo3(EnemyContext&, const stage::TEvento&);   // air/enemigo3.cpp
TEnemigo* NewEnemigo4(EnemyContext&, const stage::TEvento&);   // air/enemigo4.cpp
TEnemigo* NewEnemigo5(EnemyContext&, const stage::TEvento&);   // air/enemigo5.cpp
TEnemigo* NewEnemigo6(EnemyContext&, const stage::TEvento&);   // air/enemigo6.cpp
TEnemigo* NewEnemigo7(EnemyContext&, const stage::TEvento&);   // air/enemigo7.cpp
TEnemigo* NewEnemigo8(EnemyContext&, const stage::TEvento&);   // air/enemigo8.cpp
TEnemigo* NewEnemigo9(EnemyContext&, const stage::TEvento&);   // air/enemigo9.cpp
TEnemigo* NewEnemigo10(EnemyContext&, const stage::TEvento&);   // air/enemigo10.cpp
TEnemigo* NewEnemigo11(EnemyContext&, const stage::TEvento&);   // air/enemigo11.cpp
TEnemigo* NewEnemigo12(EnemyContext&, const stage::TEvento&);   // air/enemigo12.cpp
TEnemigo* NewEnemigo13(EnemyContext&, const stage::TEvento&);   // air/enemigo13.cpp
TEnemigo* NewEnemigo14(EnemyContext&, const stage::TEvento&);   // air/enemigo14.cpp
TEnemigo* NewEnemigo15(EnemyContext&, const stage::TEvento&);   // air/enemigo15.cpp
TEnemigo* NewEnemigo16(EnemyContext&, const stage::TEvento&);   // air/enemigo16.cpp
TEnemigo* NewEnemigo17(EnemyContext&, const stage::TEvento&);   // air/enemigo17.cpp
TEnemigo* NewEnemigo18(EnemyContext&, const stage::TEvento&);   // air/enemigo18.cpp
TEnemigo* NewEnemigo19(EnemyContext&, const stage::TEvento&);   // air/enemigo19.cpp
TEnemigo* NewEnemigo20(EnemyContext&, const stage::TEvento&);   // air/enemigo20.cpp
TEnemigo* NewEnemigo21(EnemyContext&, const stage::TEvento&);   // air/enemigo21.cpp
TEnemigo* NewEnemigo22(EnemyContext&, const stage::TEvento&);   // air/enemigo22.cpp
TEnemigo* NewEnemigo23(EnemyContext&, const stage::TEvento&);   // air/enemigo23.cpp
TEnemigo* NewEnemigo24(EnemyContext&, const stage::TEvento&);   // air/enemigo24.cpp
TEnemigo* NewEnemigo25(EnemyContext&, const stage::TEvento&);   // air/enemigo25.cpp
TEnemigo* NewEnemigo26(EnemyContext&, const stage::TEvento&);   // air/enemigo26.cpp
TEnemigo* NewEnemigo27(EnemyContext&, const stage::TEvento&);   // air/enemigo27.cpp
TEnemigo* NewEnemigo28(EnemyContext&, const stage::TEvento&);   // air/enemigo28.cpp
TEnemigo* NewEnemigo29(EnemyContext&, const stage::TEvento&);   // air/enemigo29.cpp
TEnemigo* NewEnemigo30(EnemyContext&, const stage::TEvento&);   // air/enemigo30.cpp
// Ground bases share the air enemies' maker signature, so one table holds every class.
TEnemigo* NewBase1(EnemyContext&, const stage::TEvento&);   // bases/base01.cpp
TEnemigo* NewBase2(EnemyContext&, const stage::TEvento&);   // bases/base02.cpp
TEnemigo* NewBase3(EnemyContext&, const stage::TEvento&);   // bases/base03.cpp
TEnemigo* NewBase4(EnemyContext&, const stage::TEvento&);   // bases/base04.cpp
TEnemigo* NewBase5(EnemyContext&, const stage::TEvento&);   // bases/base05.cpp
TEnemigo* NewBase6(EnemyContext&, const stage::TEvento&);   // bases/base06.cpp
TEnemigo* NewBase7(EnemyContext&, const stage::TEvento&);   // bases/base07.cpp
TEnemigo* NewBase8(EnemyContext&, const stage::TEvento&);   // bases/base08.cpp
TEnemigo* NewBase9(EnemyContext&, const stage::TEvento&);   // bases/base09.cpp
TEnemigo* NewBase10(EnemyContext&, const stage::TEvento&);   // bases/base10.cpp
TEnemigo* NewBase11(EnemyContext&, const stage::TEvento&);   // bases/base11.cpp
TEnemigo* NewBase12(EnemyContext&, const stage::TEvento&);   // bases/base12.cpp
TEnemigo* NewBase13(EnemyContext&, const stage::TEvento&);   // bases/base13.cpp
TEnemigo* NewBase14(EnemyContext&, const stage::TEvento&);   // bases/base14.cpp
TEnemigo* NewBase15(EnemyContext&, const stage::TEvento&);   // bases/base15.cpp
// Bosses use the same signature too; their numbers restart at 1 within class 'M'.
TEnemigo* NewMonstruo1(EnemyContext&, const stage::TEvento&);   // bosses/monstruo01.cpp
TEnemigo* NewMonstruo2(EnemyContext&, const stage::TEvento&);   // bosses/monstruo02.cpp
TEnemigo* NewMonstruo3(EnemyContext&, const stage::TEvento&);   // bosses/monstruo03.cpp
TEnemigo* NewMonstruo4(EnemyContext&, const stage::TEvento&);   // bosses/monstruo04.cpp
TEnemigo* NewMonstruo5(EnemyContext&, const stage::TEvento&);   // bosses/monstruo05.cpp
TEnemigo* NewMonstruo6(EnemyContext&, const stage::TEvento&);   // bosses/monstruo06.cpp
TEnemigo* NewMonstruo7(EnemyContext&, const stage::TEvento&);   // bosses/monstruo07.cpp
TEnemigo* NewMonstruo8(EnemyContext&, const stage::TEvento&);   // bosses/monstruo08.cpp
TEnemigo* NewMonstruo9(EnemyContext&, const stage::TEvento&);   // bosses/monstruo09.cpp
TEnemigo* NewMonstruo10(EnemyContext&, const stage::TEvento&);   // bosses/monstruo10.cpp
TEnemigo* NewMonstruo11(EnemyContext&, const stage::TEvento&);   // bosses/monstruo11.cpp

namespace {

// One table row: the class letter ('N', 'B' or 'M' here), the kind number within that class, and
// its maker.
struct KindRow {
  char clase;
  int numero;
  EnemyFactory make;
};

// Rows are searched in order, so of two rows with the same letter and number only the first could
// ever be found. Numbers restart at 1 in each class, so the letter is needed to tell kinds apart.
constexpr KindRow kKinds[] = {
    // Air enemies, class "N" (air/)
    {'N', 1, NewEnemigo1},
    {'N', 2, NewEnemigo2},
    {'N', 3, NewEnemigo3},
    {'N', 4, NewEnemigo4},
    {'N', 5, NewEnemigo5},
    {'N', 6, NewEnemigo6},
    {'N', 7, NewEnemigo7},
    {'N', 8, NewEnemigo8},
    {'N', 9, NewEnemigo9},
    {'N', 10, NewEnemigo10},
    {'N', 11, NewEnemigo11},
    {'N', 12, NewEnemigo12},
    {'N', 13, NewEnemigo13},
    {'N', 14, NewEnemigo14},
    {'N', 15, NewEnemigo15},
    {'N', 16, NewEnemigo16},
    {'N', 17, NewEnemigo17},
    {'N', 18, NewEnemigo18},
    {'N', 19, NewEnemigo19},
    {'N', 20, NewEnemigo20},
    {'N', 21, NewEnemigo21},
    {'N', 22, NewEnemigo22},
    {'N', 23, NewEnemigo23},
    {'N', 24, NewEnemigo24},
    {'N', 25, NewEnemigo25},
    {'N', 26, NewEnemigo26},
    {'N', 27, NewEnemigo27},
    {'N', 28, NewEnemigo28},
    {'N', 29, NewEnemigo29},
    {'N', 30, NewEnemigo30},
    // Ground bases, class "B" (bases/)
    {'B', 1, NewBase1},
    {'B', 2, NewBase2},
    {'B', 3, NewBase3},
    {'B', 4, NewBase4},
    {'B', 5, NewBase5},
    {'B', 6, NewBase6},
    {'B', 7, NewBase7},
    {'B', 8, NewBase8},
    {'B', 9, NewBase9},
    {'B', 10, NewBase10},
    {'B', 11, NewBase11},
    {'B', 12, NewBase12},
    {'B', 13, NewBase13},
    {'B', 14, NewBase14},
    {'B', 15, NewBase15},
    // Bosses, class "M" (bosses/)
    {'M', 1, NewMonstruo1},
    {'M', 2, NewMonstruo2},
    {'M', 3, NewMonstruo3},
    {'M', 4, NewMonstruo4},
    {'M', 5, NewMonstruo5},
    {'M', 6, NewMonstruo6},
    {'M', 7, NewMonstruo7},
    {'M', 8, NewMonstruo8},
    {'M', 9, NewMonstruo9},
    {'M', 10, NewMonstruo10},
    {'M', 11, NewMonstruo11},
};

}  // namespace

// Walks the rows in order and returns the first match's maker. Any other letter, or a number past
// a class's last row (30 for 'N', 15 for 'B', 11 for 'M'), falls through to null.
EnemyFactory FindKind(char clase, int numero) {
  for (const KindRow& row : kKinds)
    if (row.clase == clase && row.numero == numero) return row.make;
  return nullptr;
}

// A higher ProbDisparo gives a smaller ShotChance: 1 gives 400, 50 gives 204, 100 gives 4. The
// value 0 is kept apart as 0.
int ShotChanceOf(int probDisparo) { return probDisparo == 0 ? 0 : 404 - 4 * probDisparo; }

TEnemigo* SpawnEnemy(EnemyContext& context, const stage::TEvento& event) {
  // The table is keyed by the single letter from ClaseLetter, while the traces report the event's
  // Clase as stored.
  const EnemyFactory make = FindKind(event.ClaseLetter(), event.Numero);
  if (!make) {
    // The automation hook is optional; without it an unknown kind is dropped with no trace.
    if (context.automation)
      context.automation->TraceEvent("enemy_unknown", {{"id", event.Valor},
                                                       {"class", event.Clase},
                                                       {"kind", event.Numero},
                                                       {"variant", event.Variante}});
    return nullptr;
  }
  // The maker runs the kind's constructor, so every field set below overrides what that
  // constructor chose.
  TEnemigo* enemy = make(context, event);
  enemy->X = event.X;
  enemy->Y = event.Y;
  enemy->Z = event.Z;
  // Velocidad is in 256ths of EnemySpeed: 512 gives 2.0, and 128 gives 0.5.
  enemy->EnemySpeed = event.Velocidad / 256.0;
  // Narrowed to 16 bits to fit ShotChance; for ProbDisparo 1 to 100 the value runs from 400 down
  // to 4.
  enemy->ShotChance = static_cast<int16_t>(ShotChanceOf(event.ProbDisparo));
  // Every spawned enemy starts in group 0, whatever its constructor set.
  enemy->Group = 0;
  // The event's TargetPlayer is turned into a player through PlayerAt.
  enemy->Target = PlayerAt(context, event.TargetPlayer);
  enemy->Orden = event.Orden;
  enemy->Param1 = event.Param1;
  enemy->Param2 = event.Param2;
  // Spawned comes after all common fields, so a kind's own setup sees the event's position, speed,
  // target and parameters and may change them.
  enemy->Spawned(event);
  // Coordinates are rounded for the trace. The lead is the frame loop's LeadPosition, or 0 when no
  // frame loop is attached.
  enemy->Trace("enemy_spawn", {{"id", enemy->EnemyId},
                               {"class", enemy->Clase},
                               {"kind", enemy->KindNumber},
                               {"variant", enemy->Variante},
                               {"x", std::lround(enemy->X)},
                               {"y", std::lround(enemy->Y)},
                               {"lead", context.frame ? std::lround(context.frame->LeadPosition) : 0L}});
  // All three conditions must hold. If any one is missing, the enemy still exists but no
  // announcement is sent.
  if (context.Hosting() && context.Online() && context.announceSpawn) context.announceSpawn(event);
  return enemy;
}

}  // namespace game
