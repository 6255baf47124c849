#pragma once
// The arithmetic of placing things on the map with the mouse: the grid, a drag over whole tiles,
// the edge scrolling and its limits, and the enemy events one click creates. No windows here, so
// the rules are tested on their own.
#include <optional>
#include <string>
#include <vector>

#include "stageformat/events_file.h"

namespace editor {

inline constexpr int kMapHeight = 480;          // the height of the game's screen
inline constexpr int kMaxMapWidth = 31125;      // how far right the view can scroll
inline constexpr int kCreationLead = 800;       // an enemy is created this far before it is reached
inline constexpr int kRowGap = 8;               // pixels between the copies of a row of enemies

// x snapped to a grid of step `grid` (at least 1) shifted by `offset`: offset + ((x - offset)
// rounded) div grid x grid, the division towards zero.
int SnapToGrid(double x, int grid, int offset);

// A drag from `anchor` to `pointer` over tiles of `tile` pixels: how many tiles it spans (at
// least 1) and where it starts (the anchor, or whole tiles before it when the pointer is
// before the anchor).
struct Span {
  int start = 0;
  int count = 1;
};
Span DragSpan(int anchor, int pointer, int tile);

// The world origin after one edge-scroll step of the pointer at `pointer` in a view `size`
// pixels wide (or high): within `band` pixels of the far edge the origin goes down by `step`,
// within the band at the near edge up by `step`; it never leaves lowest...0.
double EdgeScroll(double origin, int pointer, int size, int band, int step, double lowest);

// What one click of the enemy tool places: the picture "Enemy07B", "Base_03A" or "Boss_11D"
// at its corner, and the kind's defaults as the panel shows them.
struct EnemyPlacement {
  std::string picture;
  int x = 0, y = 0;
  int frameWidth = 0;
  int velocidad = 32, disparo = 25;   // default speed and shot chance of the kind
  int instances = 0;                  // Instancias: copies side by side for a normal enemy
  int param1 = 0, param2 = 0;         // Parametro1Value, Parametro2Value of the shared kind section
};

struct NewEnemies {
  std::vector<stage::TEvento> enemies;   // the first one, then its copies from left to right
  std::optional<stage::TEvento> stop;    // a boss's "Stop scroll until kill enemy Id" event
};

// The events of one placement; new Ids follow `largestId`, a new group follows `largestGrupo`.
// Empty when the picture name is not one of an enemy kind.
NewEnemies MakeEnemyEvents(const EnemyPlacement& placement, int largestId, int largestGrupo);

}  // namespace editor
