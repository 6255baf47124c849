// Enemy shots against the map of a loaded stage: the stage fixture's wall of three destructible
// tiles (900, 932, 964 at y 100), its collision rock (600...664 x 400...432) and its Regenerate
// crystal (40, 300).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_shots.h"
#include "game/shell/settings.h"
#include "game/stage/mapa.h"
#include "tests/game/player/ship_fixture.h"
#include "tests/game/stage/stage_fixture.h"

namespace enemy_test {
namespace {

class ShotsOnTheMap : public stage_test::StageFixture {
protected:
  void SetUp() override {
    StageFixture::SetUp();
    mapa = std::make_unique<game::TMapa>(ctx, stageName);
    ASSERT_TRUE(mapa->Loaded());
    images.Add(player_test::MakePicture("DisparoEnemigo", 10, 10, 4));
    enemyImages.Add(player_test::MakePicture("Laser1", 40, 12, 1));
    enemyImages.Add(player_test::MakePicture("Laser2", 40, 12, 1));
    enemyImages.Add(player_test::MakePicture("Laser3", 20, 12, 1));
    enemies.engine = &engine;
    enemies.images = &images;
    enemies.enemyImages = &enemyImages;
    enemies.frame = &frame;
    enemies.config = &settings;
    enemies.automation = &automation;
    enemies.enemies = &enemyList;
    enemies.bases = &baseList;
    enemies.enemyById = &byId;
    enemies.stage = [this] { return mapa.get(); };
  }
  void TearDown() override {
    engine.Clear();
    mapa.reset();
    StageFixture::TearDown();
  }
  int LiveWallTiles() const {
    int n = 0;
    for (game::TObjetoMapa* o : mapa->DestructibleList) n += o->Tipo == game::kTipoWall && !o->AsSprite().IsDead();
    return n;
  }
  // Steps `shot` in frames of `ms` until it is dead or `limit` ms have passed; the time it lived.
  int Run(game::TDisparoEnemigo& shot, int limit, int ms = 5) {
    int t = 0;
    while (!shot.IsDead() && t < limit) {
      shot.Step(ms);
      t += ms;
    }
    return t;
  }

  std::unique_ptr<game::TMapa> mapa;
  game::Settings settings;
  game::EnemyContext enemies;
  std::vector<game::TEnemigo*> enemyList, baseList;
  std::array<game::TEnemigo*, game::kEnemyIds> byId{};
};

TEST_F(ShotsOnTheMap, ALaserOfType2CarvesThroughWallsAndStopsAtRock) {
  auto* carving = engine.Make<game::TDisparoEnemigo2>(enemies, false, 50, 5, 0, 0);
  carving->X = 1000;
  carving->Y = 110;
  ASSERT_EQ(LiveWallTiles(), 3);
  Run(*carving, 400);
  EXPECT_FALSE(carving->IsDead()) << "walls do not stop it";
  EXPECT_LT(carving->X, 900);
  EXPECT_EQ(LiveWallTiles(), 0);

  auto* stopped = engine.Make<game::TDisparoEnemigo2>(enemies, false, 50, 5, 0, 0);
  stopped->X = 700;
  stopped->Y = 410;
  const int lived = Run(*stopped, 1000);
  EXPECT_TRUE(stopped->IsDead());
  EXPECT_NEAR(stopped->X, 664, 3) << "it ends at the rock's right edge";
  EXPECT_LT(lived, 200);
}

// Only a laser of type 2 carves: a laser of type 1 passes the destructible wall whole (and still
// stops at rock, as the type-2 test shows for its kind).
TEST_F(ShotsOnTheMap, OnlyALaserOfType2CarvesWalls) {
  struct Case { int type; int wallsLeft; } cases[] = {{1, 3}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    mapa.reset();
    engine.Dead();
    mapa = std::make_unique<game::TMapa>(ctx, stageName);
    ASSERT_EQ(LiveWallTiles(), 3);
    game::TDisparoEnemigo* laser = nullptr;
    if (c.type == 1) laser = engine.Make<game::TDisparoEnemigo1>(enemies, false, 50, 5, 0, 40);
    else laser = engine.Make<game::TDisparoEnemigo2>(enemies, false, 50, 5, 0, 0);
    laser->X = 1000;
    laser->Y = 110;
    Run(*laser, 400);
    EXPECT_FALSE(laser->IsDead()) << "the wall does not stop it";
    EXPECT_LT(laser->X, 900);
    EXPECT_EQ(LiveWallTiles(), c.wallsLeft);
    laser->Dead();
    engine.Dead();
  }
}

TEST_F(ShotsOnTheMap, AnAimedShotIgnoresTheMapForItsFirst200Ms) {
  game::TEnemigo shooter(enemies, 3, "A", 4, 'N');
  shooter.X = 650;
  shooter.Y = 405;
  auto* shot = engine.Make<game::TDisparoEnemigoNormal1>(enemies, shooter, 0, 1, nullptr);
  const int lived = Run(*shot, 1000);
  EXPECT_TRUE(shot->IsDead());
  EXPECT_GE(lived, 200) << "fired from inside the rock, it flies on at first";
  EXPECT_LE(lived, 205);
  // A straight shot tests the map from the start.
  auto* straight = engine.Make<game::TDisparoEnemigoNormal2>(enemies, 0, "DisparoEnemigo", 0, 0, -1, 405, 650);
  EXPECT_LE(Run(*straight, 1000), 5);
  EXPECT_TRUE(straight->IsDead());
}

TEST_F(ShotsOnTheMap, AFallingLaserOfType3CarvesAsManyTilesAsItsStrength) {
  struct Case { int strength; int wallsLeft; bool alive; } cases[] = {{4, 0, true}, {2, 1, false}};
  for (const Case& c : cases) {
    mapa.reset();   // the wall whole again: the old stage goes first, with its pictures
    engine.Dead();
    mapa = std::make_unique<game::TMapa>(ctx, stageName);
    ASSERT_EQ(LiveWallTiles(), 3);
    auto* beam = engine.Make<game::TDisparoEnemigo3>(enemies, false, 10, c.strength, false);
    beam->X = 900;
    beam->Y = 105;   // its centre line crosses the wall
    beam->Width = 96;   // across the three tiles
    beam->BeamAge = 500;
    beam->Step(10);
    EXPECT_EQ(LiveWallTiles(), c.wallsLeft) << c.strength;
    EXPECT_EQ(!beam->IsDead(), c.alive) << c.strength;
    beam->Dead();
    engine.Dead();
  }
}

}  // namespace
}  // namespace enemy_test
