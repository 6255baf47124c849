// The collision scan and the hits of destructible objects, on a loaded stage.
#include "game/stage/map_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/stage/mapa.h"
#include "tests/game/stage/stage_fixture.h"

namespace game {
namespace {

class MapCollisionTest : public stage_test::StageFixture {
public:
  void Load() {
    mapa = std::make_unique<TMapa>(ctx, stageName);
    ASSERT_TRUE(mapa->Loaded());
  }
  // World x of every object the scan offers to a tester at `x` that accepts nothing.
  std::vector<double> Offered(double x) {
    std::vector<double> xs;
    const MapContact none = ScanMapObjects(*mapa, x, [&](platform::Sprite& s) {
      for (const MapObjectList* list : {&mapa->CollisionList, &mapa->DestructibleList})
        for (TObjetoMapa* o : *list)
          if (&o->AsSprite() == &s) xs.push_back(o->WorldX);
      return false;
    });
    EXPECT_FALSE(none);
    return xs;
  }
  TObjetoMapa* Destructible(double worldX) {
    for (TObjetoMapa* o : mapa->DestructibleList)
      if (o->WorldX == worldX) return o;
    return nullptr;
  }
  std::unique_ptr<TMapa> mapa;
};

// Collision list: 300, 316 (crystal tiles), 600 (rock); destructible list: 40 (Regenerate),
// 900, 932, 964 (wall); the background rock at 100 is never offered.
TEST_F(MapCollisionTest, TheScanStopsAtTheFirstObjectMoreThan512PixelsAhead) {
  Load();
  struct Case {
    double x;
    std::vector<double> offered;
  } cases[] = {
      {-300, {40}},
      {0, {300, 316, 40}},
      {88, {300, 316, 600, 40}},   // 600 is exactly 512 ahead: still offered
      {400, {300, 316, 600, 40, 900}},
      {2000, {300, 316, 600, 40, 900, 932, 964}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Offered(c.x), c.offered);
  }
}

TEST_F(MapCollisionTest, TheScanReturnsTheObjectHitAndItsList) {
  Load();
  const MapContact wall = ScanMapObjects(*mapa, 2000, [](platform::Sprite& s) { return s.X >= 932; });
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall.object->WorldX, 932);
  EXPECT_TRUE(wall.destructible);
  const MapContact rock = ScanMapObjects(*mapa, 2000, [](platform::Sprite& s) { return s.X >= 500; });
  ASSERT_TRUE(rock);
  EXPECT_EQ(rock.object->WorldX, 600);
  EXPECT_FALSE(rock.destructible);
}

TEST_F(MapCollisionTest, ObjectsOnParallaxPlanesAreNeverSkipped) {
  // A rock on plane 3 listed before a rock on plane 0: once the map has scrolled, the first
  // one's sprite lies beyond the reach of a tester that still reaches the second.
  Write("mapa.pmg", "12\r\n\r\n100,0,1,1,0,roca.bmp,0,10,3,255,0,\r\n200,0,1,1,0,roca.bmp,0,\r\n");
  Seal();
  Load();
  engine.WorldX = -1200;
  engine.Move(16);
  EXPECT_DOUBLE_EQ(mapa->CollisionList[0]->AsSprite().X, 550);
  EXPECT_EQ(Offered(0), (std::vector<double>{100, 200}));
}

// The point probe of the shots finds what the full scan finds, on plane 0 and on parallax
// planes, before and after the map has scrolled and after an object has left its list.
TEST_F(MapCollisionTest, ThePointProbeFindsWhatTheScanFinds) {
  Append("mapa.pmg", "100,0,1,1,0,roca.bmp,0,10,3,255,0,\r\n700,250,3,2,0,roca.bmp,0,10,2,255,0,\r\n");
  Seal();
  Load();
  MapPointProbe probe;
  int hits = 0;
  for (double origin : {0.0, -300.0, -1200.0}) {
    engine.WorldX = origin;
    engine.Move(16);
    engine.Dead();
    if (origin == -300.0) {
      Destructible(932)->AsSprite().Dead();
      engine.Dead();
    }
    for (double x = -50; x < 1600; x += 3)
      for (double y = 0; y < 480; y += 5) {
        auto inside = [&](platform::Sprite& s) { return x >= s.X && x < s.X + s.Width && y >= s.Y && y < s.Y + s.Height; };
        const MapContact full = ScanMapObjects(*mapa, x, inside);
        const MapContact probed = probe.At(*mapa, engine.WorldX, engine.WorldY, x, inside);
        ASSERT_EQ(full.object, probed.object) << origin << ": " << x << "," << y;
        ASSERT_EQ(full.destructible, probed.destructible);
        hits += full ? 1 : 0;
      }
  }
  EXPECT_GT(hits, 500);
}

// The shots' index of a list finds what the scan of that list finds, for points everywhere:
// objects of plane 0 (tiles, a strip meeting many cells, a strip too long for the grid), objects
// on parallax planes before and after the map scrolls, a tile coming back, a broken tile before
// and after it leaves its list, points that are not finite, and a list out of order.
TEST_F(MapCollisionTest, TheShotsIndexFindsWhatTheScanFinds) {
  Append("mapa.pmg",
         "100,0,1,1,0,roca.bmp,0,10,3,255,0,\r\n700,250,3,2,0,roca.bmp,0,10,2,255,0,\r\n"
         "-200,440,80,1,0,roca.bmp,0,\r\n-900,10,700,1,0,roca.bmp,0,\r\n");
  Seal();
  Load();
  MapListIndex solids, destructibles, reversedIndex;
  MapObjectList reversed;
  int hits = 0;
  auto compare = [&](double x, double y) {
    auto inside = [&](platform::Sprite& s) { return x >= s.X && x < s.X + s.Width && y >= s.Y && y < s.Y + s.Height; };
    for (const auto& [list, index] : {std::pair{&mapa->CollisionList, &solids},
                                      std::pair{&mapa->DestructibleList, &destructibles},
                                      std::pair{static_cast<MapObjectList*>(&reversed), &reversedIndex}}) {
      TObjetoMapa* scanned = ScanList(*list, x, inside);
      ASSERT_EQ(index->First(*list, x, y, inside), scanned) << engine.WorldX << ": " << x << "," << y;
      hits += scanned ? 1 : 0;
    }
  };
  for (double origin : {0.0, -300.0, -1200.0}) {
    engine.WorldX = origin;
    engine.Move(16);
    engine.Dead();
    reversed.assign(mapa->CollisionList.rbegin(), mapa->CollisionList.rend());
    if (origin == -300.0) {
      ASSERT_TRUE(mapa->HitDestructible(*Destructible(40)));   // coming back: not solid
      Destructible(932)->AsSprite().Dead();                     // broken, still listed
      for (double x = 900; x < 1000; x += 3) compare(x, 110);
      engine.Dead();
    }
    for (double x = -950; x < 2000; x += 3)
      for (double y = -10; y < 480; y += 5) compare(x, y);
    for (double v : {NAN, INFINITY, -INFINITY}) {
      compare(v, 100);
      compare(300, v);
    }
  }
  EXPECT_GT(hits, 5000);
}

TEST_F(MapCollisionTest, ARegenerateTileCountsOneHitPer4000Ms) {
  Load();
  TObjetoMapa* crystal = Destructible(40);
  ASSERT_NE(crystal, nullptr);
  frame.SoundThrottle[0] = 500;
  EXPECT_TRUE(mapa->HitDestructible(*crystal));
  EXPECT_EQ(sounds, std::vector<std::string>{"Regenerative"});
  EXPECT_EQ(frame.SoundThrottle[0], 0);
  EXPECT_EQ(Offered(0), (std::vector<double>{300, 316}));   // not solid while it comes back
  EXPECT_FALSE(mapa->HitDestructible(*crystal));             // the second shot passes through
  for (int t = 0; t < 4000; t += 16) engine.Move(16);
  EXPECT_EQ(Offered(0), (std::vector<double>{300, 316, 40}));
  EXPECT_TRUE(mapa->HitDestructible(*crystal));
  EXPECT_EQ(sounds.size(), 1u);   // the throttle clock had not reached 200 ms again
  EXPECT_EQ(mapa->DestructibleList.size(), 4u);
}

TEST_F(MapCollisionTest, WithoutTransparenciesAHitTileIsInvisibleFor4000Ms) {
  pantalla.Transparencias = false;
  Load();
  TObjetoMapa* crystal = Destructible(40);
  ASSERT_TRUE(mapa->HitDestructible(*crystal));
  int invisibleMs = 0;
  for (int t = 0; t < 5000; t += 16) {
    engine.Move(16);
    if (!crystal->AsSprite().Visible) invisibleMs += 16;
  }
  EXPECT_GE(invisibleMs, 4000 - 16);
  EXPECT_LE(invisibleMs, 4000);
}

TEST_F(MapCollisionTest, AWallTileBreaksAndLeavesItsList) {
  Load();
  struct Case {
    double worldX;
    double originX;
    int throttle;
    bool sound;
  } cases[] = {
      {900, 0, 500, true},       // on screen
      {932, 0, 100, false},      // throttled
      {964, -1000, 500, false},  // left of the view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worldX);
    sounds.clear();
    engine.WorldX = c.originX;
    frame.SoundThrottle[0] = c.throttle;
    TObjetoMapa* tile = Destructible(c.worldX);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(mapa->HitDestructible(*tile));
    EXPECT_TRUE(tile->AsSprite().IsDead());
    EXPECT_FALSE(mapa->HitDestructible(*tile));   // already broken
    EXPECT_EQ(sounds == std::vector<std::string>{"Wall"}, c.sound);
    engine.Dead();
    EXPECT_EQ(Destructible(c.worldX), nullptr);
  }
  EXPECT_EQ(mapa->DestructibleList.size(), 1u);
  // Only objects of the destructible list can be hit.
  EXPECT_FALSE(mapa->HitDestructible(*mapa->CollisionList[0]));
  EXPECT_FALSE(mapa->CollisionList[0]->AsSprite().IsDead());
}

}  // namespace
}  // namespace game
