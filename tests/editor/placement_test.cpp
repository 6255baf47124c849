// The placing rules of the map view: grid, drags over tiles, edge scrolling and the enemy events
// one click creates.
#include <gtest/gtest.h>

#include "editor/document/placement.h"

using editor::DragSpan;
using editor::EdgeScroll;
using editor::EnemyPlacement;
using editor::MakeEnemyEvents;
using editor::SnapToGrid;

TEST(Placement, GridSnap) {
  struct Case { double x; int grid, offset, snapped; } cases[] = {
      {59, 20, 0, 40}, {59, 20, 5, 45}, {40, 20, 0, 40}, {39.6, 20, 0, 40},  // rounded first
      {0, 20, 0, 0},   {-7, 20, 0, 0},  {-27, 20, 0, -20},                   // towards zero
      {123, 1, 0, 123}, {10, 0, 0, 10},                                      // a step below 1 counts as 1
  };
  for (const Case& c : cases)
    EXPECT_EQ(SnapToGrid(c.x, c.grid, c.offset), c.snapped) << c.x << " grid " << c.grid << "+" << c.offset;
}

TEST(Placement, DragOverWholeTiles) {
  struct Case { int anchor, pointer, tile, start, count; } cases[] = {
      {100, 100, 32, 100, 1},    // a click: one tile
      {100, 131, 32, 100, 1},    // within the first tile
      {100, 132, 32, 100, 2},
      {100, 20, 32, 36, 3},      // 2.5 tiles to the left: 2 tiles left of the anchor, 3 columns
      {100, 99, 32, 100, 1},
  };
  for (const Case& c : cases) {
    const editor::Span s = DragSpan(c.anchor, c.pointer, c.tile);
    EXPECT_EQ(s.start, c.start) << c.anchor << "->" << c.pointer;
    EXPECT_EQ(s.count, c.count) << c.anchor << "->" << c.pointer;
  }
}

TEST(Placement, EdgeScrollStaysWithinTheMap) {
  const double lowest = 720 - editor::kMaxMapWidth;
  struct Case { double origin; int pointer; double after; } cases[] = {
      {0, 710, -16},              // right band: scrolls right
      {0, 5, 0},                  // left band at the start: stays
      {-10, 5, 0},                // never above 0
      {-100, 5, -84},
      {lowest + 4, 715, lowest},  // never below the map's end
      {lowest, 715, lowest},
      {-100, 300, -100},          // outside the bands
  };
  for (const Case& c : cases)
    EXPECT_EQ(EdgeScroll(c.origin, c.pointer, 720, 20, 16, lowest), c.after) << c.origin << " at " << c.pointer;
}

TEST(Placement, EnemyEventsOfOneClick) {
  struct Case {
    const char* picture;
    int instances;
    std::vector<int> orden;   // of the events, left to right
    int grupo;                // shared by all
    bool capsula, finFase, stop;
    char clase;
  } cases[] = {
      {"Enemy07A", 5, {0, 1, 2, 3, 4}, 4, false, false, false, 'N'},
      {"Enemy03A", 5, {0, 0, 0, 0, 0}, 4, false, false, false, 'N'},
      {"Enemy03B", 0, {0}, 0, true, false, false, 'N'},     // capsule: variant B, no instances
      {"Enemy03C", 0, {0}, 0, false, false, false, 'N'},
      {"Enemy03D", 1, {0}, 4, false, false, false, 'N'},    // one instance: grouped, no capsule
      {"Base_02A", 3, {0}, 0, false, false, false, 'B'},    // instances only for normal enemies
      {"Boss_11D", 0, {0}, 0, false, true, true, 'M'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    EnemyPlacement p;
    p.picture = c.picture;
    p.x = 1500;
    p.y = 200;
    p.frameWidth = 40;
    p.velocidad = -12;
    p.disparo = 30;
    p.instances = c.instances;
    p.param1 = 8;
    const editor::NewEnemies n = MakeEnemyEvents(p, 6, 3);
    ASSERT_EQ(n.enemies.size(), c.orden.size());
    for (size_t j = 0; j < n.enemies.size(); ++j) {
      const stage::TEvento& e = n.enemies[j];
      EXPECT_EQ(e.Orden, c.orden[j]);
      EXPECT_EQ(e.Valor, 7 + static_cast<int>(j)) << "the next Ids";
      EXPECT_EQ(e.X, 1500 + static_cast<int>(j) * 48) << "side by side, 8 pixels apart";
      EXPECT_EQ(e.Y, 200);
      EXPECT_EQ(e.Grupo, c.grupo);
      EXPECT_EQ(e.Capsula, j == 0 && c.capsula);
      EXPECT_EQ(e.FinFase, j == 0 && c.finFase);
      EXPECT_EQ(e.PosInicial, 700);
      EXPECT_EQ(e.PosFinal, 700);
      EXPECT_EQ(e.Z, 7);
      EXPECT_EQ(e.Param1, 8);
      EXPECT_EQ(e.Velocidad, -12);
      EXPECT_EQ(e.ProbDisparo, 30);
      EXPECT_EQ(e.ClaseLetter(), c.clase);
      EXPECT_EQ(e.VarianteLetter(), c.picture[7]);
      EXPECT_EQ(e.Numero, (c.picture[5] - '0') * 10 + c.picture[6] - '0');
    }
    ASSERT_EQ(n.stop.has_value(), c.stop);
    if (c.stop) {
      EXPECT_EQ(n.stop->Tipo, 9);
      EXPECT_EQ(n.stop->Valor, 7) << "names the boss";
      EXPECT_EQ(n.stop->PosInicial, 920) << "max(PosInicial + 2, X + width - 620)";
    }
  }
  // Near the start of the map the creation position is at least 1; a name of no kind places nothing.
  EnemyPlacement early;
  early.picture = "Boss_01A";
  early.x = 100;
  early.frameWidth = 200;
  const editor::NewEnemies n = MakeEnemyEvents(early, 0, 0);
  ASSERT_EQ(n.enemies.size(), 1u);
  EXPECT_EQ(n.enemies[0].PosInicial, 1);
  EXPECT_EQ(n.stop->PosInicial, 3);
  early.picture = "Laser1";
  EXPECT_TRUE(MakeEnemyEvents(early, 0, 0).enemies.empty());
}
