/*
 * Tests how enemies are spawned from stage events, fire at random, take hits, die, ram the ship,
 * pick targets, find their pictures, encode their network message and react when a peer clears the
 * stage. Each test builds enemies through the fixture, either with `Spawn` from an event or with
 * `Bare` under id 9 at 400,300. It drives them with `Step`, `Hit` or `Die` and reads the results
 * back from the enemy's fields, the window's lists, the recorded sounds and the trace file. Many
 * tests run a table of cases and free each enemy with `Dead` so the next case starts from the same
 * live sprites.
 */
#include "game/enemies/enemigo.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/enemies/enemy_shots.h"
#include "game/enemies/explosion.h"
#include "game/enemies/kinds.h"
#include "game/player/capsula.h"
#include "game/player/jugador.h"
#include "game/shell/flow.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace enemy_test {
namespace {

using game::TEnemigo;

// Ten cases split evenly: N1, N4, N5, N2 and N19 are built, and N0, N31, B16, M12 and X1 are not.
// That is why each of the two trace events has five lines.
TEST_F(EnemyTest, SpawnMakesTheBuiltKindsFromTheirEventAndTracesTheOthers) {
  struct Case { char clase; int numero; bool built; } cases[] = {
      {'N', 1, true}, {'N', 4, true}, {'N', 5, true}, {'N', 0, false}, {'N', 2, true}, {'N', 19, true},
      {'N', 31, false}, {'B', 16, false}, {'M', 12, false}, {'X', 1, false}};
  int built = 0;
  for (const Case& c : cases) {
    // The fixture's event gives Valor 7 and Velocidad 64. These show up below as the `EnemyById`
    // slot 7 and the speed 0.25.
    stage::TEvento e = Event(c.clase, c.numero, 420, 130);
    e.Z = 9;
    e.ProbDisparo = 50;
    e.Orden = 2;
    e.Param1 = 17;
    e.Param2 = 3;
    e.Variante = "B";
    e.TargetPlayer = 1;
    TEnemigo* enemy = Spawn(e);
    // Each skipped kind must return nullptr rather than a half-made enemy. The stream output names
    // the case that failed.
    ASSERT_EQ(enemy != nullptr, c.built) << c.clase << c.numero;
    if (!enemy) continue;
    ++built;
    EXPECT_EQ(enemy->X, 420);
    EXPECT_EQ(enemy->Y, 130);
    EXPECT_EQ(enemy->Z, 9);
    EXPECT_DOUBLE_EQ(enemy->EnemySpeed, 0.25);
    // ProbDisparo 50 maps to the same 204 that `ShotChanceOf(50)` returns in the next test.
    EXPECT_EQ(enemy->ShotChance, 204);
    EXPECT_EQ(enemy->Target, ship);
    EXPECT_EQ(enemy->Orden, 2);
    EXPECT_EQ(enemy->Param1, 17);
    EXPECT_EQ(enemy->Param2, 3);
    EXPECT_EQ(enemy->KindNumber, c.numero);
    EXPECT_EQ(enemy->Variante, "B");
    EXPECT_EQ(enemy->KillScore, 100);
    EXPECT_TRUE(enemy->CanShoot);
    EXPECT_EQ(window.EnemyById[7], enemy);
    // Variant B of kind 1 is not drawn: the picture of variant A stands in.
    EXPECT_NE(enemy->GetPicture(), nullptr);
  }
  EXPECT_EQ(window.Enemies.size(), static_cast<size_t>(built));
  // The fourth unknown-kind line is M12: it comes after N0, N31 and B16 in the table order.
  EXPECT_EQ(TraceLines("enemy_spawn").size(), 5u);
  ASSERT_EQ(TraceLines("enemy_unknown").size(), 5u);
  EXPECT_NE(TraceLines("enemy_unknown")[3].find("\"class\":\"M\""), std::string::npos);
}

TEST_F(EnemyTest, ShotChanceFollowsProbDisparo) {
  // These pinned values are not one simple ratio. Probability 0 gives chance 0, which the
  // random-shot test below relies on to turn off random shots.
  struct Case { int prob, chance; } cases[] = {{100, 4}, {1, 400}, {0, 0}, {50, 204}};
  for (const Case& c : cases) EXPECT_EQ(game::ShotChanceOf(c.prob), c.chance) << c.prob;
}

TEST_F(EnemyTest, FreeingAnEnemyUnlistsItAndUnlinksItsShots) {
  TEnemigo* enemy = Bare('N', 4, 1);
  // Subtracting the engine's WorldX puts the enemy at screen X 300, so it is on screen and its
  // forced shot is actually made.
  enemy->X = 300 - window.DXSpriteEngine.WorldX;
  enemy->FireNow = enemy->CanShoot = true;
  enemy->Step(15);
  auto* shot = First<game::TDisparoEnemigoNormal1>();
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->Shooter(), enemy);
  // Marking the enemy dead is not enough on its own. The engine's `Dead` pass must run before the
  // lists and the shot's back link are expected to be cleared.
  enemy->Dead();
  window.DXSpriteEngine.Dead();
  EXPECT_TRUE(window.Enemies.empty());
  EXPECT_EQ(window.EnemyById[9], nullptr);
  EXPECT_EQ(shot->Shooter(), nullptr);
}

// The random aimed shot: only when shooting, after ShotInterval, with 1 in ShotChance, and only
// on screen; the decision resets ShotTimer either way.
TEST_F(EnemyTest, TheRandomShotFiresOnScreenOnly) {
  // ShotTimer starts at 2000. When no decision is taken, one 15 ms step leaves it at 2015. Every
  // case where a decision is made, fired or not, expects 0.
  struct Case { int screenX, screenY; bool fireNow; int chance; bool fires; int timerAfter; } cases[] = {
      {300, 100, true, 0, true, 0},      // FireNow always
      {300, 100, false, 0, false, 2015}, // ProbDisparo 0: never at random
      {800, 100, true, 0, false, 0},     // off screen: no shot, but the decision was made
      {300, -10, true, 0, false, 0},
  };
  for (const Case& c : cases) {
    TEnemigo* enemy = Bare('N', 4, 1);
    enemy->CanShoot = true;
    enemy->X = c.screenX - window.DXSpriteEngine.WorldX;
    enemy->Y = c.screenY;
    enemy->FireNow = c.fireNow;
    // ShotChance 0 leaves only FireNow able to shoot. That keeps these cases deterministic.
    enemy->ShotChance = static_cast<int16_t>(c.chance);
    enemy->ShotTimer = 2000;
    const int before = Live<game::TDisparoEnemigoNormal1>();
    enemy->Step(15);
    EXPECT_EQ(Live<game::TDisparoEnemigoNormal1>() - before, c.fires ? 1 : 0) << c.screenX << "," << c.screenY;
    EXPECT_EQ(enemy->ShotFired, c.fires);
    EXPECT_EQ(enemy->ShotTimer, c.timerAfter);
    EXPECT_FALSE(enemy->FireNow);
    enemy->Dead();
  }
  // ProbDisparo 100 (1 in 4): over many decisions about a quarter fire.
  TEnemigo* enemy = Bare('N', 4, 1);
  enemy->CanShoot = true;
  enemy->X = 300 - window.DXSpriteEngine.WorldX;
  enemy->ShotChance = static_cast<int16_t>(game::ShotChanceOf(100));
  // With ShotInterval 0, every 1 ms step is a decision. With chance 4, about 100 of 400 steps
  // should fire, and 60 to 140 is the accepted band.
  enemy->ShotInterval = 0;
  const int before = Live<game::TDisparoEnemigoNormal1>();
  for (int i = 0; i < 400; ++i) enemy->Step(1);
  const int fired = Live<game::TDisparoEnemigoNormal1>() - before;
  EXPECT_GT(fired, 60);
  EXPECT_LT(fired, 140);
  // The extra trace line is the FireNow shot from the first case of the table above.
  EXPECT_EQ(TraceLines("enemy_shot").size(), static_cast<size_t>(fired + 1));
}

TEST_F(EnemyTest, HitAbsorbsScoresExplodesAndKills) {
  struct Case {
    const char* what;
    char clase;
    int hitPoints, damageBefore, damage;
    bool dying;
    int absorbed, damageAfter;
    bool dead;
    int score;
  } cases[] = {
      {"indestructible: the shot is spent without effect", 'N', -1, 0, 5, false, 5, 0, false, 0},
      {"dying absorbs nothing", 'N', 3, 0, 2, true, 0, 0, false, 0},
      {"a hit that does not destroy", 'N', 3, 0, 1, false, 1, 1, false, 10},
      {"super ripple of 8 on 3 hit points", 'N', 3, 0, 8, false, 3, 8, true, 500},
      {"the last hit point", 'N', 3, 2, 1, false, 1, 3, true, 500},
      {"a boss only starts dying", 'M', 2, 0, 4, false, 2, 4, false, 500},
  };
  for (const Case& c : cases) {
    TEnemigo* enemy = Bare(c.clase, 1, c.hitPoints);
    // The huge core box makes the hit point count as inside the core, which matters only for the
    // boss case.
    enemy->CoreRight = enemy->CoreBottom = 1000;
    enemy->HitScore = 10;
    enemy->KillScore = 500;
    enemy->Damage = static_cast<int16_t>(c.damageBefore);
    enemy->Dying = c.dying;
    // Score is cleared here, but TotalScore is cleared only after the checks. This way both are
    // expected to equal the score of this single hit.
    ship->Score = 0;
    const int explosions = Live<game::TExplosion>();
    // Worked case: 8 damage on 3 hit points absorbs only 3, yet Damage becomes 8 and the kill pays
    // 500. The boss case absorbs 2 of 4 but only starts dying.
    EXPECT_EQ(enemy->Hit(ship, enemy->X + 5, c.damage, enemy->Y + 5), c.absorbed) << c.what;
    EXPECT_EQ(enemy->Damage, c.damageAfter) << c.what;
    EXPECT_EQ(enemy->IsDead(), c.dead) << c.what;
    EXPECT_EQ(ship->Score, c.score) << c.what;
    EXPECT_EQ(ship->TotalScore, c.score) << c.what;
    // An explosion is expected both for a non-destroying hit (score 10) and for a kill.
    if (c.score == 10 || c.dead) EXPECT_EQ(Live<game::TExplosion>(), explosions + 1) << c.what;
    if (c.clase == 'M' && c.damage >= c.hitPoints) EXPECT_TRUE(enemy->Dying);
    ship->TotalScore = 0;
    enemy->Dead();
  }
  const std::vector<std::string> deaths = TraceLines("enemy_die");
  // Only the two destroyed normal enemies trace `enemy_die`. The boss that starts dying adds no
  // line here.
  ASSERT_EQ(deaths.size(), 2u);
  EXPECT_NE(deaths[0].find("\"by\":1"), std::string::npos);
  // The first hit line comes from the 1-damage hit on 3 hit points, leaving 2.
  EXPECT_NE(TraceLines("enemy_hit")[0].find("\"hits_left\":2"), std::string::npos);
}

TEST_F(EnemyTest, BasesAndBossesTakeHitsOnlyInTheirCoreBox) {
  // A throttle of 1000 lets the first miss sound play at once.
  window.Frame.SoundThrottle[0] = 1000;
  // The core box runs from 10,10 to 20,30 relative to the enemy, with both edges inclusive: dx 9
  // and 21 miss, 10 and 20 hit. A normal enemy ('N') ignores the box.
  struct Case { char clase; int dx, dy; int absorbed; } cases[] = {
      {'B', 10, 10, 1}, {'B', 9, 10, 0}, {'B', 20, 30, 1}, {'B', 21, 30, 0}, {'M', 15, 31, 0},
      {'N', 0, 0, 1}};
  for (const Case& c : cases) {
    TEnemigo* enemy = Bare(c.clase, 1, 5);
    enemy->CoreLeft = enemy->CoreTop = 10;
    enemy->CoreRight = 20;
    enemy->CoreBottom = 30;
    EXPECT_EQ(enemy->Hit(ship, enemy->X + c.dx, 1, enemy->Y + c.dy), c.absorbed) << c.clase << c.dx << "," << c.dy;
    EXPECT_EQ(enemy->Damage, c.absorbed);
    enemy->Dead();
  }
  // The miss sound plays at most every 200 ms.
  EXPECT_EQ(Played("DisparoFallado"), 1);
  window.Frame.SoundThrottle[0] = 200;
  // 0,0 lies outside the box of a base at 400,300, so this is a miss. It plays now that the
  // throttle reads 200.
  Bare('B', 1, 5)->Hit(ship, 0, 1, 0);
  EXPECT_EQ(Played("DisparoFallado"), 2);
}

TEST_F(EnemyTest, DieLeavesItsCapsuleEndsTheStageAndKeepsWrecks) {
  // State 6 lets the capsule drop and lets the stage-ending boss move the state to 7. Bases of
  // kinds 3 and 15 are still alive after `Die`, while kind 5 is dead.
  struct Case { char clase; int kind; int gameState; bool capsule, endsStage; int capsules, stateAfter; bool dead; } cases[] = {
      {'N', 4, 6, true, false, 1, 6, true},
      {'N', 4, 4, true, false, 0, 4, true},   // no capsule outside play
      {'M', 1, 6, false, true, 0, 7, true},
      {'B', 3, 6, false, false, 0, 6, false}, // wrecks stay
      {'B', 15, 6, false, false, 0, 6, false},
      {'B', 5, 6, false, false, 0, 6, true},
  };
  for (const Case& c : cases) {
    window.Frame.GameState = c.gameState;
    TEnemigo* enemy = Bare(c.clase, c.kind, 1);
    enemy->CarriesCapsule = c.capsule;
    enemy->EndsStage = c.endsStage;
    const int capsules = Live<game::TCapsula>();
    enemy->Die();
    EXPECT_EQ(Live<game::TCapsula>() - capsules, c.capsules) << c.clase << c.kind;
    EXPECT_FALSE(enemy->CarriesCapsule);
    EXPECT_TRUE(enemy->Dying);
    EXPECT_EQ(window.Frame.GameState, c.stateAfter) << c.clase << c.kind;
    EXPECT_EQ(enemy->IsDead(), c.dead) << c.clase << c.kind;
    if (c.capsules) {
      const game::TCapsula* capsule = First<game::TCapsula>();
      // The capsule is centred horizontally on the enemy's centre.
      EXPECT_DOUBLE_EQ(capsule->X + capsule->Width / 2.0, enemy->CentreX());
    }
    enemy->Dead();
  }
}

TEST_F(EnemyTest, RammingDestroysTheShipAndHitsTheEnemy) {
  // A negative LifeTimer means a protected ship that is skipped. LifeTimer 1 after the step is how
  // a destroyed ship shows.
  struct Case { int hitPoints; int lifeTimer; bool shipDestroyed, enemyDead; } cases[] = {
      {1, 0, true, true},      // both die
      {3, 0, true, false},     // the enemy takes one hit
      {-1, 0, true, false},    // indestructible: the ship still dies
      {1, -500, false, false}, // a protected ship is not tested
  };
  for (const Case& c : cases) {
    ship->LifeTimer = c.lifeTimer;
    TEnemigo* enemy = Bare('N', 4, c.hitPoints);
    // Ten pixels to the right at the same height, so the two overlap after one step.
    enemy->X = ship->X + 10;
    enemy->Y = ship->Y;
    enemy->Step(15);
    EXPECT_EQ(ship->LifeTimer == 1, c.shipDestroyed) << c.hitPoints;
    EXPECT_EQ(enemy->IsDead(), c.enemyDead) << c.hitPoints;
    if (c.shipDestroyed) EXPECT_EQ(ship->DestroyCause, "enemy");
    enemy->Dead();
    // The engine pass clears the freed enemy before the next case reuses the ship.
    window.DXSpriteEngine.Dead();
  }
  // An intangible enemy does not collide.
  ship->LifeTimer = 0;
  TEnemigo* ghost = Bare('N', 4, 1);
  ghost->X = ship->X + 10;
  ghost->Y = ship->Y;
  ghost->Intangible = true;
  ghost->Step(15);
  EXPECT_EQ(ship->LifeTimer, 0);
}

TEST_F(EnemyTest, TargetsArePlayingLiveShipsNearby) {
  game::TJugador* two = game::TJugador::Create(window.Ships(), 2, false, "Bea");
  two->LoadShipImage(true);
  two->PlayState = game::kPlayStatePlaying;
  two->LifeTimer = 0;
  two->X = 100;
  two->Y = 400;
  // Ship 1 sits at 100,200 and ship two at 100,400. At 120,390 both qualify and two is nearer. At
  // 120,100 with both ruled out, `NearestPlayer` falls back to ship 1.
  struct Case { int shipLife, twoLife, twoState; double x, y; int picked, nearest; } cases[] = {
      {0, 0, 6, 120, 390, -1, 2},       // both qualify: either may be picked; 2 is nearer
      {1, 0, 6, 120, 100, 2, 2},        // the ship is destroyed
      {0, 0, 4, 120, 390, 1, 1},        // two is not playing
      {0, -10, 6, 120, 390, 1, 1},      // two is protected
      {1, 1, 6, 120, 100, -1, 1},       // nobody qualifies: the first ship of Players
  };
  for (const Case& c : cases) {
    ship->LifeTimer = c.shipLife;
    two->LifeTimer = c.twoLife;
    two->PlayState = c.twoState;
    for (int i = 0; i < 20; ++i) {
      // Note the argument order: y comes before x.
      const int picked = game::PickTarget(ctx(), c.y, c.x);
      // `PickTarget` may draw at random, so it is called 20 times and every result must pass.
      if (c.picked >= 0) EXPECT_EQ(picked, c.picked);
      else EXPECT_TRUE(picked == 1 || picked == 2);
    }
    EXPECT_EQ(game::NearestPlayer(ctx(), c.y, c.x), c.nearest) << c.x << "," << c.y;
  }
  // A ship more than 700 px away is skipped while a nearer one qualifies.
  ship->LifeTimer = two->LifeTimer = 0;
  two->X = 5000;
  // Two at X 5000 is more than 700 px away, so only ship 1 may be picked.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(game::PickTarget(ctx(), 200, 150), 1);
  // A freed ship is no enemy's target any more.
  TEnemigo* enemy = Bare('N', 4, 1);
  enemy->Target = two;
  two->Dead();
  window.DXSpriteEngine.Dead();
  EXPECT_EQ(enemy->Target, nullptr);
}

TEST_F(EnemyTest, EnemyImageFallsBackToVariantA) {
  struct Case { const char* variant; const char* picture; } cases[] = {
      {"B", "Enemy04B"}, {"C", "Enemy04A"}, {"A", "Enemy04A"}};
  for (const Case& c : cases) {
    // Only Enemy04 has a B picture in the fixture. C falls back to A, and Enemy31 does not exist
    // at all because the fixture adds kinds 1 to 30.
    platform::Picture* p = game::EnemyImage(ctx(), "Enemy04", c.variant);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, window.DXImageListEnemigos.Find(c.picture)) << c.variant;
  }
  EXPECT_EQ(game::EnemyImage(ctx(), "Enemy31", "A"), nullptr);
}

TEST_F(EnemyTest, TheEnemyMessageCarriesPositionFlagsAndDamage) {
  TEnemigo* enemy = Bare('B', 2, 9);
  enemy->X = -612.4;   // sent as a magnitude
  enemy->Y = 300;
  enemy->AnimPos = 2;
  enemy->Dying = true;
  enemy->ShotFired = true;
  enemy->Damage = 4;
  // Every byte is compared against a fixed table. Building the message is also expected to clear
  // ShotFired.
  const std::string m = game::EnemyMessage(*enemy, 3, 1, 9);
  const std::vector<int> expected = {7, 3, 112, 50, 127, 98, 4, 251, 1, 251};   // 0 and 9 become 250, 251
  ASSERT_EQ(m.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(m[i]), expected[i]) << i;
  EXPECT_FALSE(enemy->ShotFired);
}

}  // namespace
TEST_F(EnemyTest, APeersStageClearKillsTheStageEndingEnemyHere) {
  window.Frame.GameState = 6;
  TEnemigo* other = Bare('N', 4, 1);
  TEnemigo* boss = Bare('M', 1, 50);
  boss->EndsStage = true;
  // The list is replaced by hand so that the peer-cleared flow sees exactly these two enemies.
  window.Enemies = {other, boss};
  window.Flow().StageClearedByPeer();
  // Only the enemy marked EndsStage starts dying, and the game state moves from 6 to 7.
  EXPECT_EQ(window.Frame.GameState, 7);
  EXPECT_TRUE(boss->Dying);
  EXPECT_FALSE(other->Dying);
  window.Enemies.clear();
  other->Dead();
  boss->Dead();
}

}  // namespace enemy_test
