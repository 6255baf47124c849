// The autopilot's decisions on a game window without a display: the power-up order, the keys it
// feeds (fire tapped, the weapon button pressed once), turning away from a wall the scroll
// carries the ship into, keeping out of a growth's place while it grows back, and aiming at a
// boss's joints when its body cannot be hurt.
#include <gtest/gtest.h>

#include "game/autopilot/autopilot.h"
#include "game/player/power_bar.h"
#include "game/enemies/bosses/monstruo.h"
#include "game/stage/map_objects.h"
#include "tests/game/enemies/bases_bosses_fixture.h"
#include "tests/game/player/ship_fixture.h"

namespace {

using platform::InputState;

class AutopilotTest : public player_test::ShipTest {
protected:
  void SetUp() override {
    ShipTest::SetUp();
    online = false;
    window.Frame.MoveCount = window.Frame.RawElapsed = 20;
    ship->X = 150;
    ship->Y = 200;
    ship->LifeTimer = 0;
    ship->ShowShip(true);
  }
  game::Autopilot pilot{window.Play()};
};

TEST_F(AutopilotTest, PowerUpsInOrderSpeedMissilesOptionsLaserAndTheShieldAtABoss) {
  window.Config.Trucos.MaxOptions = 2;
  struct Case {
    int speed, missile, options, laser, shield;
    int cursor;
    bool boss;
    int wanted;
    bool takes;
  } cases[] = {
      {0, 0, 0, 0, 0, 1, false, 1, true},    // speed first
      {0, 0, 0, 0, 0, 2, false, 1, false},   // past the wanted slot only speed, options and shield count
      {1, 0, 0, 0, 0, 1, false, 1, true},
      {2, 0, 0, 0, 0, 1, false, 2, false},   // missiles wanted: the cursor goes on to them
      {2, 0, 0, 0, 0, 8, false, 2, true},    // run past them: an option is still taken
      {2, 0, 0, 0, 0, 5, false, 2, false},
      {2, 0, 0, 0, 0, 2, false, 2, true},
      {2, 4, 0, 0, 0, 2, false, 8, false},   // missiles at their top: save capsules for the options
      {2, 4, 0, 0, 0, 7, false, 8, false},
      {2, 4, 0, 0, 0, 8, false, 8, true},
      {2, 4, 2, 0, 0, 8, false, 7, false},   // options at MaxOptions: the laser line next
      {2, 4, 2, 0, 0, 7, false, 7, true},
      {2, 4, 2, 3, 0, 7, false, 0, false},   // everything taken but the shield
      {2, 4, 2, 3, 0, 9, false, 0, true},
      {2, 4, 0, 0, 0, 9, true, 9, true},     // a boss on the screen: the shield first
      {2, 4, 0, 0, 1, 9, true, 8, false},
      {0, 0, 0, 0, 0, 0, false, 1, false},   // no slot lit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " missile " << c.missile << " options " << c.options
                                    << " laser " << c.laser << " shield " << c.shield << " cursor " << c.cursor);
    ship->SpeedLevel = static_cast<int16_t>(c.speed);
    ship->MissileLevel = static_cast<int16_t>(c.missile);
    ship->OptionCount = static_cast<int16_t>(c.options);
    ship->LaserLevel = static_cast<int16_t>(c.laser);
    ship->ShieldLevel = static_cast<int16_t>(c.shield);
    EXPECT_EQ(game::WantedSlot(*ship, 2, c.boss), c.wanted);
    EXPECT_EQ(game::TakesSlot(*ship, c.cursor, 2, c.boss), c.takes);
  }
}

TEST_F(AutopilotTest, TapsFireAndPressesTheWeaponButtonOnceForTheLitSlot) {
  ship->BarCursor = 1;   // speed lit, wanted
  const platform::InputStates first = pilot.Decide();
  const platform::InputStates second = pilot.Decide();
  EXPECT_TRUE(first.Has(platform::ButtonState(2)));
  EXPECT_FALSE(second.Has(platform::ButtonState(2))) << "released, so the next press counts again";
  // Fed to the input component, the ship takes the slot as with a key.
  window.DXInput.Update();
  window.DXInput.Override(first);
  ship->Step(20);
  EXPECT_EQ(ship->SpeedLevel, 1);
}

TEST_F(AutopilotTest, TapsFireAsOftenAtAnyFrameLength) {
  for (const int ms : {5, 10, 15, 33, 50}) {
    SCOPED_TRACE(std::to_string(ms) + " ms frames");
    window.Frame.MoveCount = ms;
    pilot.Reset();
    int taps = 0;
    bool held = false;
    for (int t = 0; t < 3000; t += ms) {
      const bool fire = pilot.Decide().Has(platform::ButtonState(1));
      taps += fire && !held ? 1 : 0;
      held = fire;
    }
    EXPECT_NEAR(taps, 3 * game::kTapsPerSecond, 1);
  }
}

TEST_F(AutopilotTest, TurnsAwayFromAWallTheScrollCarriesTheShipInto) {
  // A solid block ahead of the ship, reached in about a second.
  auto* wall = window.DXSpriteEngine.Make<platform::ImageSprite>(
      window.DXImageList.Add(player_test::MakePicture("Wall", 40, 70, 1)));
  wall->X = ship->X + 150;
  wall->Y = ship->Y - 20;
  window.Ships().scanMapObjects = [&](double, const std::function<bool(platform::Sprite&)>& hit) { return hit(*wall); };
  window.Frame.ScrollDX = 0.1 * 20;   // the world carries the ship right at 0.1 px per ms
  const platform::InputStates keys = pilot.Decide();
  EXPECT_TRUE(keys.Has(InputState::Up) || keys.Has(InputState::Down)) << "over or under the wall";
  EXPECT_FALSE(keys.Has(InputState::Right));
  EXPECT_EQ(pilot.LastDanger(), 0) << "the move it chose is clear of the wall";

  wall->Dead();   // no wall: nothing to avoid, the ship holds its place in line
  window.Ships().scanMapObjects = nullptr;
  const platform::InputStates calm = pilot.Decide();
  EXPECT_EQ(pilot.LastDanger(), 0);
  EXPECT_FALSE(calm.Has(InputState::Up) && calm.Has(InputState::Down));
}

// The stage's destructible objects as the shots see them.
struct GrowthMap : game::MapTargets {
  game::MapObjectList list;
  const game::MapObjectList& Destructibles() const override { return list; }
  const game::MapObjectList& Solids() const override { return list; }
  bool HitDestructible(game::TObjetoMapa&) override { return false; }
};

TEST_F(AutopilotTest, LeavesTheHoleOfAShotGrowthBeforeItGrowsBack) {
  // A growth tile the ship's shots took away a moment ago, with the ship inside its place.
  auto* tile = window.DXSpriteEngine.Make<game::TObjetoMapaAnimado>(
      window.DXImageList.Add(player_test::MakePicture("Growth", 64, 64, 1)), "Growth", nullptr);
  tile->Tipo = game::kTipoRegenerate;
  tile->X = ship->X - 10;
  tile->Y = ship->Y - 20;
  GrowthMap map;
  map.list.push_back(tile);
  window.Ships().mapTargets = [&]() -> game::MapTargets* { return &map; };
  tile->Countdown = 3000;   // back in 3 s: not solid now, so the map's scan does not report it
  ASSERT_FALSE(tile->Solid());
  const auto moves = [](const platform::InputStates& keys) {
    return keys.Has(InputState::Up) || keys.Has(InputState::Down) || keys.Has(InputState::Left) ||
           keys.Has(InputState::Right);
  };
  EXPECT_TRUE(moves(pilot.Decide())) << "the ship flies out of the growth's place";
  EXPECT_GT(pilot.LastDanger(), 0) << "the growth counts as scenery while it is away";

  map.list.clear();   // no growth: nothing to keep out of
  pilot.Decide();
  EXPECT_EQ(pilot.LastDanger(), 0);
}

using AutopilotBossTest = enemy_test::BossTest;

TEST_F(AutopilotBossTest, AimsAtTheHexapodsJointsNotAtItsBody) {
  // The hexapod's body takes no hits: only its arms' joints break.
  game::TEnemigo* boss = SpawnKind('M', 8, 400, 150);
  game::Autopilot pilot{window.Play()};
  ship->ShowShip(true);
  for (int t = 0; t < 400; t += 15) {   // long enough to notice the boss and its arms
    Play(15);
    pilot.Decide();
  }
  const game::TEnemigo* nearest = nullptr;
  for (const game::TEnemigo* e : window.Enemies)
    if (e != boss && e->Destructible && !e->IsDead() && e->ScreenX() + e->Width >= ship->ScreenX() + 20 &&
        (!nearest || e->ScreenX() < nearest->ScreenX()))
      nearest = e;
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest->Clase, "N") << "a joint, a part of the boss";
  EXPECT_DOUBLE_EQ(pilot.LastTargetY(), nearest->CentreY());
  // The arms swing with the game's random generator, whose state follows the tests run before: a
  // joint may pass level with the body's middle, and then the two aims cannot be told apart.
  if (std::abs(nearest->CentreY() - boss->CentreY()) > 8)
    EXPECT_GT(std::abs(pilot.LastTargetY() - boss->CentreY()), 8) << "not the body's middle";
}

}  // namespace
