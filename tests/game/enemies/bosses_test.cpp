// Bosses: a scenario per kind with the shipped records and pictures, the cores and the heart, the
// death sequence and the stage clear, the arms of kinds 7, 8 and 11, and a guest following the
// host's messages.
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "game/enemies/bosses/monstruo.h"
#include "game/enemies/enemy_shots.h"
#include "game/enemies/enemy_wiring.h"
#include "game/enemies/explosion.h"
#include "game/net/enemy_messages.h"
#include "game/net/wire.h"
#include "game/player/collision.h"
#include "game/player/jugador.h"
#include "game/player/ship_parts.h"
#include "tests/game/enemies/bases_bosses_fixture.h"

namespace enemy_test {
namespace {

using game::TMonstruo;

struct BossCase {
  int kind;
  int prob, param1, param2, y, ms;
  const char* what;
  std::function<void(BossTest&, TMonstruo&)> check;
};

TEST_F(BossTest, EveryBossKindPlaysItsPart) {
  window.Config.Trucos.Invulnerable = true;
  const auto volleys = [](BossTest& t) { return t.TraceLines("boss_volley").size(); };
  const BossCase cases[] = {
      {1, 100, 0, 0, 150, 4000, "the transformer spreads its wings and fires",
       [&](BossTest& t, TMonstruo&) { EXPECT_GE(volleys(t), 1u); }},
      {2, 100, 0, 0, 150, 4000, "the battleship rises into place and fires",
       [&](BossTest& t, TMonstruo& b) {
         EXPECT_EQ(t.TraceLines("boss_in_place").size(), 1u);
         EXPECT_LT(b.Y, 480);
         EXPECT_GE(volleys(t), 1u);
       }},
      {3, 100, 0, 0, 150, 2000, "the turret fortress sweeps its head",
       [](BossTest& t, TMonstruo& b) {
         EXPECT_EQ(t.Parts(), 1);
         EXPECT_NE(t.First<game::TParte>()->Angle, 0);
         EXPECT_EQ(b.MessageFrame(), t.First<game::TParte>()->CurrentFrame());
       }},
      {4, 50, 0, 0, 150, 3500, "the beetle throws its fan of spines",
       [&](BossTest& t, TMonstruo&) {
         EXPECT_GE(volleys(t), 1u);
         EXPECT_GE(t.TraceLines("boss_fan").size(), 1u);
       }},
      {5, 100, 10, 0, 300, 4000, "the walker fires and drops bombs",
       [&](BossTest& t, TMonstruo&) {
         EXPECT_GE(volleys(t), 1u);
         EXPECT_GE(t.TraceLines("boss_bombs").size(), 1u);
       }},
      {6, 100, 0, 0, 60, 11000, "the gate fortress opens after 10 s",
       [&](BossTest& t, TMonstruo& b) {
         EXPECT_EQ(t.TraceLines("boss_open").size(), 1u);
         EXPECT_EQ(b.AnimStart, 1);
       }},
      {7, 100, 0, 0, 150, 2500, "the crab reaches with two arms",
       [](BossTest& t, TMonstruo&) {
         EXPECT_EQ(t.Parts(), 12);
         EXPECT_NE(t.First<game::TParte>()->X, 0);
       }},
      {8, 0, 0, 0, 150, 2000, "the hexapod carries six arms",
       [](BossTest& t, TMonstruo& b) {
         EXPECT_EQ(t.Parts(), 54);
         EXPECT_LE(b.Age, 1200) << "its Age keeps restarting";
       }},
      {9, 0, 0, 0, 100, 100, "the citadel carries six pods",
       [](BossTest& t, TMonstruo& b) {
         EXPECT_EQ(t.Parts(), 6);
         EXPECT_DOUBLE_EQ(t.First<game::TParte>()->X, b.X);
       }},
      {10, 100, 0, 0, 150, 4000, "the dasher rises into place",
       [&](BossTest& t, TMonstruo&) { EXPECT_EQ(t.TraceLines("boss_in_place").size(), 1u); }},
      {11, 100, 60, 120, 150, 9000, "the leviathan gathers its arms after 8 s",
       [](BossTest& t, TMonstruo&) {
         EXPECT_EQ(t.Parts(), 41);
         EXPECT_GE(t.TraceLines("arm_phase").size(), 1u);
       }},
  };
  for (const BossCase& c : cases) {
    SCOPED_TRACE(c.what);
    game::ClearEnemySprites(ctx());
    window.DXSpriteEngine.Dead();
    automation.GetTrace().Close();
    ASSERT_TRUE(automation.GetTrace().Open(tracePath));
    stage::TEvento e = Event('M', c.kind, 400, c.y);
    e.ProbDisparo = c.prob;
    e.Param1 = c.param1;
    e.Param2 = c.param2;
    auto* boss = dynamic_cast<TMonstruo*>(Spawn(e));
    ASSERT_NE(boss, nullptr);
    EXPECT_TRUE(boss->Networked);
    EXPECT_FALSE(boss->CanShoot);
    Play(c.ms);
    ASSERT_FALSE(boss->IsDead());
    c.check(*this, *boss);
  }
}

// The point of core j of a boss, in world pixels.
std::pair<double, double> CorePoint(const TMonstruo& boss, int j) {
  const game::BossCore& core = boss.Cores[j - 1];
  const auto* sprite = core.Sprite.get();
  return {boss.X + core.XCore + sprite->Width / 2.0, boss.Y + core.YCore + sprite->Height / 2.0};
}

TEST_F(BossTest, CoresShieldTheHeartUntilItOpens) {
  stage::TEvento e = Event('M', 1, 400, 150);
  e.FinFase = true;
  auto* boss = dynamic_cast<TMonstruo*>(Spawn(e));
  ASSERT_TRUE(boss->Cores[0].Exists && boss->Cores[1].Exists && boss->Cores[2].Exists);
  EXPECT_FALSE(boss->Cores[3].Exists);
  EXPECT_EQ(boss->Cores[1].HitPoints, 4 * 1 * 10) << "frames across x down x NHits";
  EXPECT_FALSE(boss->OnlyHeartLeft);
  boss->Target = nullptr;
  boss->ShotChance = 0;

  auto [hx, hy] = CorePoint(*boss, 1);
  EXPECT_EQ(boss->Hit(ship, hx, 8, hy), 8) << "a ripple is spent entirely";
  EXPECT_EQ(boss->Cores[0].Damage, 0) << "the heart is closed";
  // Secondary cores can be hit at once.
  for (int j = 2; j <= 3; ++j) {
    auto [x, y] = CorePoint(*boss, j);
    for (int i = 0; i < 40; ++i) boss->Hit(ship, x, 1, y);
    EXPECT_GE(boss->Cores[j - 1].Damage, boss->Cores[j - 1].HitPoints);
  }
  Play(3000);
  EXPECT_EQ(boss->Cores[0].Damage, 0);
  EXPECT_EQ(boss->HeartOpening, 0) << "the body is invulnerable for 10 s";
  Play(7200);
  EXPECT_TRUE(boss->OnlyHeartLeft);
  EXPECT_GT(boss->HeartOpening, 0);
  EXPECT_LT(boss->HeartOpening, 4) << "it takes about 2 s to open";
  std::tie(hx, hy) = CorePoint(*boss, 1);   // it moves up and down
  boss->Hit(ship, hx, 1, hy);
  EXPECT_EQ(boss->Cores[0].Damage, 0);
  Play(2100);
  std::tie(hx, hy) = CorePoint(*boss, 1);
  EXPECT_DOUBLE_EQ(boss->HeartOpening, 4.5);
  const int score = ship->Score;
  for (int i = 0; i < 200 && !boss->Dying; ++i) boss->Hit(ship, hx, 1, hy);
  EXPECT_TRUE(boss->Dying);
  EXPECT_GE(ship->Score - score, 5000);
  EXPECT_EQ(window.Frame.GameState, 6);
  // The death sequence: it turns and sinks, then the stage is cleared.
  // The engine frees the boss in the frame it ends: follow it through the game's list only.
  const auto listed = [&] { return std::find(window.Enemies.begin(), window.Enemies.end(), boss) != window.Enemies.end(); };
  double angle = boss->Angle;
  for (int i = 0; i < 2000 && listed(); ++i) {
    angle = boss->Angle;
    Play(15);
  }
  EXPECT_FALSE(listed());
  EXPECT_GT(angle, 0);
  EXPECT_EQ(window.Frame.GameState, 7);
  EXPECT_EQ(TraceLines("enemy_die").size(), 1u);
}

// A destroyed core's explosion stands with its right edge on the core's, centred on it vertically,
// on the machine that destroyed it and on a guest told of it.
TEST_F(BossTest, ACoreExplodesFlushWithItsRightEdge) {
  for (bool guest : {false, true}) {
    SCOPED_TRACE(guest ? "guest" : "host");
    game::ClearEnemySprites(ctx());
    window.DXSpriteEngine.Dead();
    auto* boss = dynamic_cast<TMonstruo*>(SpawnKind('M', 1, 400, 150));
    boss->ShotChance = 0;
    const game::BossCore& core = boss->Cores[1];
    ASSERT_TRUE(core.Exists);
    if (guest) {
      boss->TakeReportedDamage(2, core.HitPoints);
    } else {
      auto [x, y] = CorePoint(*boss, 2);
      for (int i = 0; i < core.HitPoints; ++i) boss->Hit(ship, x, 1, y);
    }
    ASSERT_GE(core.Damage, core.HitPoints);
    const game::TExplosion* blast = nullptr;
    for (const auto& s : window.DXSpriteEngine.Sprites())
      if (auto* x = dynamic_cast<game::TExplosion*>(s.get()); x && x->Kind == boss->CoreExplosion) blast = x;
    ASSERT_NE(blast, nullptr);
    const auto* sprite = core.Sprite.get();
    EXPECT_DOUBLE_EQ(blast->X + blast->Width, boss->X + core.XCore + sprite->Width);
    EXPECT_DOUBLE_EQ(blast->Y + blast->Height / 2.0, boss->Y + core.YCore + sprite->Height / 2.0);
  }
}

// When the leviathan's arms strike, each picks its ship from its last segment and the boss's
// Target becomes that ship: the Target it had before (none here) does not stay.
TEST_F(BossTest, TheLeviathansStrikeRetargetsTheBoss) {
  stage::TEvento e = Event('M', 11, 400, 150);
  e.Param1 = 60;
  e.Param2 = 120;
  auto* boss = dynamic_cast<TMonstruo*>(Spawn(e));
  boss->Target = nullptr;
  for (int t = 0; t < 30000 && TraceLines("arm_phase").size() < 2; t += 300) Play(300);
  ASSERT_GE(TraceLines("arm_phase").size(), 2u) << "gathered, then struck";
  EXPECT_EQ(boss->Target, ship);
}

TEST_F(BossTest, HitsBetweenTheCoresMissWithASoundAtMostEvery200Ms) {
  auto* boss = dynamic_cast<TMonstruo*>(SpawnKind('M', 1, 400, 150));
  for (int& clock : window.Frame.SoundThrottle) clock = 1000;
  for (int i = 0; i < 5; ++i) boss->Hit(ship, boss->X + 2, 1, boss->Y + 2);
  EXPECT_EQ(Played("DisparoFallado"), 1);
  Play(210);
  boss->Hit(ship, boss->X + 2, 1, boss->Y + 2);
  EXPECT_EQ(Played("DisparoFallado"), 2);
}

TEST_F(BossTest, TheHexapodDiesOnlyThroughItsArms) {
  online = true;
  window.Hosting = true;
  auto* boss = dynamic_cast<TMonstruo*>(SpawnKind('M', 8, 400, 150));
  Play(30);
  for (int j = 1; j <= 5; ++j) {
    auto [x, y] = CorePoint(*boss, 1);
    boss->Hit(ship, x, 50, y);
  }
  EXPECT_EQ(boss->Damage, 0) << "no damage through the body or the heart";
  std::vector<game::TParte*> joints;
  for (const auto& s : window.DXSpriteEngine.Sprites())
    if (auto* p = dynamic_cast<game::TParte*>(s.get()); p && p->Destructible) joints.push_back(p);
  ASSERT_EQ(joints.size(), 6u);
  for (size_t j = 0; j < joints.size(); ++j) {
    window.OutBuffer.clear();
    const int explosions = Live<game::TExplosion>();
    for (int i = 0; i < 100 && !joints[j]->IsDead(); ++i) joints[j]->Hit(ship, joints[j]->CentreX(), 1, joints[j]->CentreY());
    Play(15);
    EXPECT_EQ(Parts(), static_cast<int>(54 - 9 * (j + 1)));
    EXPECT_GE(Live<game::TExplosion>() - explosions, 1);
    const std::string tail = std::string(1, static_cast<char>(game::net::EncodeByte(249))) + static_cast<char>(game::net::EncodeByte(4 << j));
    EXPECT_NE(window.OutBuffer.find(tail), std::string::npos) << "arm " << j + 1;
    EXPECT_EQ(boss->Dying, j == 5);
  }
}

TEST_F(BossTest, ArmTipsTurnOutsideTheirDeadZone) {
  struct Case { double deadZone, offset; bool turns; } cases[] = {
      {1, 0.5, false}, {1, 5, true}, {64, 40, false}, {64, 90, true}};
  for (const Case& c : cases) {
    platform::Sprite tip;
    tip.Width = tip.Height = 10;
    double heading = c.offset;   // the goal lies at 0 degrees
    game::TurnTip(tip, heading, 1000, 5, c.deadZone, 10);
    EXPECT_EQ(heading != c.offset, c.turns) << c.deadZone << " " << c.offset;
  }
}

TEST_F(BossTest, TheLeviathanKeepsItsSpeedInsideItsBand) {
  stage::TEvento e = Event('M', 11, 400, 250);
  e.Param1 = 100;
  e.Param2 = 150;
  e.Velocidad = 128;   // 0.5 px per ms
  auto* boss = dynamic_cast<TMonstruo*>(Spawn(e));
  std::vector<double> steps;
  double y = boss->Y;
  for (int i = 0; i < 6; ++i) {
    Play(15);
    steps.push_back(boss->Y - y);
    y = boss->Y;
  }
  for (double s : steps) EXPECT_NEAR(std::fabs(s), 0.25 * 15, 1e-6) << "EnemySpeed squared per ms inside the band";
  // Below the band it turns back gradually: the speed changes by a / 4096 per step.
  boss->Y = 320;
  const float f = boss->DirV;
  Play(15);
  EXPECT_NEAR(boss->DirV, f - 15.0 / 4096, 1e-6);
}

TEST_F(BossTest, AGuestAppliesCoreDamageArrivalAndRemovals) {
  online = true;
  window.Hosting = false;
  auto* boss = dynamic_cast<TMonstruo*>(SpawnKind('M', 2, 400, 150));
  game::net::EnemyState state;
  state.x = static_cast<int>(boss->X);
  state.y = static_cast<int>(boss->Y);
  state.syncA = 2;
  state.damage = 7;
  game::ApplyEnemyState(*boss, state, true, 1, 60);
  EXPECT_EQ(boss->Cores[1].Damage, 7);
  EXPECT_EQ(boss->Damage, 0) << "a core's damage is not the body's";
  EXPECT_EQ(boss->MessageDamage(2), 7);
  boss->Age = 5000;
  state.syncA = game::kInPlacePart;
  game::ApplyEnemyState(*boss, state, true, 1, 60);
  EXPECT_EQ(boss->Age, 0);

  auto* citadel = dynamic_cast<TMonstruo*>(SpawnKind('M', 9, 300, 100));
  Play(15);
  ASSERT_EQ(Parts(), 6);
  state = {};
  state.x = static_cast<int>(citadel->X);
  state.y = static_cast<int>(citadel->Y);
  state.syncA = game::kPartsGone;
  state.syncB = 4 + 32;   // pods 1 and 4
  game::ApplyEnemyState(*citadel, state, true, 1, 60);
  Play(30);
  EXPECT_EQ(Parts(), 4);
}

// Where a shield's test point lands on a solid pixel of `sprite`: the front shield's middle point
// (the third of six down its centre line) or the force field's first hull point. The ship and its
// shields are placed there.
bool PlaceShieldOn(game::TJugador& ship, const platform::Sprite& sprite) {
  for (int dy = 0; dy < sprite.Height; ++dy) {
    for (int dx = 0; dx < sprite.Width; ++dx) {
      const double x = sprite.X + dx, y = sprite.Y + dy;
      if (!game::PointHits(sprite, x, y, 0, 0, 0, 0)) continue;
      // Where the ship places its shields: the front shield at (X + 42, Y - 9), the force field
      // around the hull.
      game::TShield& shield = *ship.FrontShield;
      if (ship.ShieldLevel == 1) {
        shield.X = x - shield.Width / 2.0;
        shield.Y = y - 2 * (shield.Height / 5);
        ship.X = shield.X - 42;
        ship.Y = shield.Y + 9;
      } else {
        ship.X = x - 33;
        ship.Y = y - 15;
        shield.X = ship.X + 42;
        shield.Y = ship.Y - 9;
      }
      return true;
    }
  }
  return false;
}

// A boss's shots are stopped by either shield, which loses their damage; the boss itself and its
// parts (class "N" sprites, but the boss's body) are not: the front shield leaves them to the hull
// test and the force field lets them destroy the ship, and neither hurts them.
TEST_F(BossTest, ShieldsStopABossesShotsButNotTheBossOrItsArms) {
  window.Config.Trucos.Invulnerable = true;
  auto* boss = dynamic_cast<TMonstruo*>(SpawnKind('M', 7, 400, 150));
  ASSERT_NE(boss, nullptr);
  Play(300);
  game::TParte* arm = First<game::TParte>();
  ASSERT_NE(arm, nullptr);
  ASSERT_FALSE(arm->Destructible) << "the crab's arms are indestructible";
  auto& c = ctx();
  const auto& lasers = boss->Info.LaserKinds;
  using Make = std::function<platform::Sprite*()>;
  auto shot = [&](game::TDisparoEnemigo* s) {
    s->SetShooter(boss);
    return s;
  };
  struct Case {
    const char* what;
    Make make;
    bool isShot;
  } cases[] = {
      {"an aimed shot", [&] { return shot(window.DXSpriteEngine.Make<game::TDisparoEnemigoNormal1>(c, *boss, 8, 0, ship)); }, true},
      {"laser 1", [&] { return shot(window.DXSpriteEngine.Make<game::TDisparoEnemigo1>(c, false, lasers[0].Speed, lasers[0].Power, lasers[0].Height, lasers[0].Width)); }, true},
      {"laser 2", [&] { return shot(window.DXSpriteEngine.Make<game::TDisparoEnemigo2>(c, false, lasers[1].Speed, lasers[1].Power, lasers[1].Height, lasers[1].Width)); }, true},
      {"laser 3", [&] { return shot(window.DXSpriteEngine.Make<game::TDisparoEnemigo3>(c, false, lasers[2].Speed, lasers[2].Power, true)); }, true},
      {"the boss's body", [&] { return static_cast<platform::Sprite*>(boss); }, false},
      {"an arm part", [&] { return static_cast<platform::Sprite*>(arm); }, false},
  };
  for (int level : {1, 2}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.what) + (level == 1 ? " against the front shield" : " against the force field"));
      ship->SetShield(level);
      platform::Sprite* sprite = k.make();
      if (k.isShot) sprite->X = 300, sprite->Y = 300;
      ASSERT_TRUE(PlaceShieldOn(*ship, *sprite));
      const int before = ship->ShieldStrength;
      const auto* enemy = dynamic_cast<game::TEnemigo*>(sprite);
      const int damage = k.isShot ? static_cast<game::TDisparoEnemigo*>(sprite)->ShotDamage : 0;
      const bool hit = game::CollidesWith(*ship, *sprite, 0, 0, 0, 0);
      if (k.isShot) {
        EXPECT_FALSE(hit) << "the shield stopped it";
        EXPECT_TRUE(sprite->IsDead());
        EXPECT_EQ(ship->ShieldStrength, before - damage);
      } else {
        // Without a shield the same contact gives the same answer.
        ship->ShieldLevel = 0;
        const bool bare = game::CollidesWith(*ship, *sprite, 0, 0, 0, 0);
        EXPECT_EQ(hit, bare);
        if (level == 2) EXPECT_TRUE(hit) << "the force field does not save the ship";
        EXPECT_EQ(ship->ShieldStrength, before);
        EXPECT_FALSE(enemy->Dying);
        EXPECT_FALSE(enemy->IsDead());
        EXPECT_EQ(enemy->Damage, 0);
      }
      Play(15);
    }
  }
}

}  // namespace
}  // namespace enemy_test
