/*
 * Tests explosions, enemy shots, lasers and capsules as sprites of the fixture's engine. It covers
 * which explosion kinds appear with which picture, sound, layer and blend, and how sound throttles
 * space out repeated explosions. It also checks how aimed and straight shots get their velocity,
 * when shots destroy the ship or leave, how lasers stretch, follow their emitter and blend, and
 * how capsules move and are collected. Most checks call `Step` with fixed milliseconds and compare
 * positions, flags and recorded sounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/enemies/enemy_shots.h"
#include "game/enemies/explosion.h"
#include "game/player/capsula.h"
#include "game/player/jugador.h"
#include "tests/game/enemies/enemy_fixture.h"
#include "tests/platform/graphics_canvas.h"

namespace enemy_test {
namespace {

using game::TExplosion;

TEST_F(EnemyTest, ExplosionKindsPicturesSoundsAndSparks) {
  // Kinds −1 and 6 make no visible explosion. Kind 5, a spark, needs both the alpha channel and
  // transparencies. It uses Alpha 100 at Z 0 and plays no sound, while kinds 0 to 4 use Z 14 and
  // Alpha 255.
  struct Case { int kind; int canalAlpha; bool transparencias; bool shown; const char* sound; int z; int alpha; } cases[] = {
      {-1, 1, true, false, nullptr, 0, 0},
      {0, 1, true, true, "Muerte", 14, 255},
      {1, 1, true, true, "Explosion1", 14, 255},
      {4, 0, false, true, "Explosion4", 14, 255},
      {5, 1, true, true, nullptr, 0, 100},
      {5, 0, true, false, nullptr, 0, 0},   // a spark needs the alpha channel
      {5, 1, false, false, nullptr, 0, 0},  // and transparencies
      {6, 1, true, false, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    window.Config.Pantalla.CanalAlpha = c.canalAlpha;
    window.Config.Pantalla.Transparencias = c.transparencias;
    // A full throttle makes sure no sound is held back by an earlier case.
    window.Frame.SoundThrottle.fill(1000);
    sounds.clear();
    TExplosion* e = TExplosion::Create(ctx(), c.kind, 200, 100);
    EXPECT_EQ(!e->IsDead(), c.shown) << c.kind;
    EXPECT_EQ(sounds.size(), c.sound ? 1u : 0u) << c.kind;
    if (c.sound && !sounds.empty()) EXPECT_EQ(sounds[0], c.sound);
    if (!c.shown) continue;
    EXPECT_EQ(e->Z, c.z);
    EXPECT_EQ(e->Alpha, c.alpha);
    EXPECT_DOUBLE_EQ(e->X + e->Width / 2.0, 200);
    // The additive blend follows CanalAlpha alone, as the kind 4 case with alpha off shows.
    EXPECT_EQ(e->Mode, c.canalAlpha ? platform::DrawMode::Additive : platform::DrawMode::Normal);
  }
}

TEST_F(EnemyTest, ExplosionSoundsKeepTheirGaps) {
  // Kinds 1 to 3 need more than 200 ms since their last sound, and kind 4 needs more than 400 ms.
  // A throttle equal to the gap is still silent, so exactly 2 of the 4 explosions are heard.
  struct Case { int kind; int throttle; int gap; } cases[] = {{1, 1, 200}, {2, 2, 200}, {3, 3, 200}, {4, 4, 400}};
  for (const Case& c : cases) {
    const std::string name = "Explosion" + std::to_string(c.kind);
    window.Frame.SoundThrottle[c.throttle] = c.gap + 1;
    TExplosion::Create(ctx(), c.kind, 0, 0);
    TExplosion::Create(ctx(), c.kind, 0, 0);   // within the gap: silent
    window.Frame.SoundThrottle[c.throttle] = c.gap;
    TExplosion::Create(ctx(), c.kind, 0, 0);   // still within it
    window.Frame.SoundThrottle[c.throttle] = c.gap + 1;
    TExplosion::Create(ctx(), c.kind, 0, 0);
    EXPECT_EQ(Played(name), 2) << name;
  }
  // Kind 0 always plays.
  for (int i = 0; i < 3; ++i) TExplosion::Create(ctx(), 0, 0, 0);
  EXPECT_EQ(Played("Muerte"), 3);
}

TEST_F(EnemyTest, AnExplosionRunsItsPictureOnceAndStaysWithTheStage) {
  TExplosion* e = TExplosion::Create(ctx(), 1, 300, 300);   // 8 frames at 0.0122 per ms: ~650 ms
  const double x = e->X;
  window.Frame.ScrollDX = 5;
  int ms = 0;
  while (!e->IsDead() && ms < 2000) {
    e->Step(15);
    ms += 15;
  }
  EXPECT_TRUE(e->IsDead());
  // 8 frames at about 0.0122 frames per ms last about 655 ms. The 30 ms tolerance covers two 15 ms
  // steps.
  EXPECT_NEAR(ms, 8 / 0.01220703125, 30);
  // ScrollDX does not move it: it keeps its stage position.
  EXPECT_DOUBLE_EQ(e->X, x);
}

TEST_F(EnemyTest, AimedShotsGoForTheTargetsCentre) {
  game::TEnemigo* enemy = Bare('N', 4, 1);
  struct Case { double ex, ey; int speedValue; } cases[] = {{500, 300, 4}, {120, 600, 20}, {-300, 214, 0}};
  for (const Case& c : cases) {
    enemy->X = c.ex;
    enemy->Y = c.ey;
    auto* shot = window.DXSpriteEngine.Make<game::TDisparoEnemigoNormal1>(ctx(), *enemy, c.speedValue, 1, ship);
    // For example, speed value 4 gives 14/128, about 0.109 px per ms.
    const double speed = (c.speedValue + 10) / 128.0;
    EXPECT_DOUBLE_EQ(shot->X, c.ex);
    const double dx = ship->CentreX() - c.ex, dy = ship->CentreY() - c.ey;
    // The larger of the two velocity components equals the speed, so the speed is measured along
    // the dominant axis.
    EXPECT_DOUBLE_EQ(std::max(std::fabs(shot->VX), std::fabs(shot->VY)), speed);
    // A zero cross product means the velocity lies on the line to the ship's centre. The positive
    // dot product below means it points toward the centre, not away.
    EXPECT_NEAR(shot->VX * dy, shot->VY * dx, 1e-9) << "along the line to the centre";
    EXPECT_GT(shot->VX * dx + shot->VY * dy, 0);
    EXPECT_EQ(shot->ShotDamage, 1);
    EXPECT_EQ(shot->Z, 20);
  }
  // Without a target, or from the target's very centre, the shot flies left.
  auto* lone = window.DXSpriteEngine.Make<game::TDisparoEnemigoNormal1>(ctx(), *enemy, 6, 64, nullptr);
  EXPECT_LT(lone->VX, 0);
  EXPECT_EQ(lone->VY, 0);
  enemy->X = ship->CentreX();
  enemy->Y = ship->CentreY();
  // The shot starts exactly on the ship's centre, where the direction has zero length. Only
  // finiteness is checked.
  auto* centred = window.DXSpriteEngine.Make<game::TDisparoEnemigoNormal1>(ctx(), *enemy, 6, 0, ship);
  EXPECT_TRUE(std::isfinite(centred->VX) && std::isfinite(centred->VY));
}

TEST_F(EnemyTest, StraightShotsFlyTheirDirectionOrARandomDiagonal) {
  struct Case { double dx, dy; } cases[] = {{1, 0}, {-0.8, 0.8}, {0, 0}};
  for (const Case& c : cases) {
    // The arguments after the picture name are angle, dy, dx, y and x, as the checks below show (Y
    // 50, X 60). Speed value 4 gives 14/128.
    auto* shot = window.DXSpriteEngine.Make<game::TDisparoEnemigoNormal2>(ctx(), 4, "DisparoEnemigo", 32, c.dy, c.dx, 50, 60);
    const double speed = 14 / 128.0;
    EXPECT_EQ(shot->X, 60);
    EXPECT_EQ(shot->Y, 50);
    EXPECT_EQ(shot->Angle, 32);
    ASSERT_NE(shot->GetPicture(), nullptr);
    // A zero direction gets a diagonal with both components at full speed and random signs.
    if (c.dx == 0 && c.dy == 0) {
      EXPECT_DOUBLE_EQ(std::fabs(shot->VX), speed);
      EXPECT_DOUBLE_EQ(std::fabs(shot->VY), speed);
    } else {
      EXPECT_DOUBLE_EQ(shot->VX, c.dx * speed);
      EXPECT_DOUBLE_EQ(shot->VY, c.dy * speed);
    }
  }
  // A picture of the enemy list is found there.
  auto* laserLike = window.DXSpriteEngine.Make<game::TDisparoEnemigoNormal2>(ctx(), 4, "Laser1", 0, 0, 1, 0, 0);
  // The name is looked up in the enemy picture list when the general list lacks it.
  EXPECT_EQ(laserLike->GetPicture(), window.DXImageListEnemigos.Find("Laser1"));
}

TEST_F(EnemyTest, ShotsDestroyTheShipTheyHitAndLeaveTheirBounds) {
  struct Case { double screenX, screenY; int lifeTimer; bool destroys, gone; } cases[] = {
      {0, 0, 0, true, true},          // on the hull
      {0, 0, -100, false, false},     // a protected ship is not tested
      {800, 0, 0, false, true},       // beyond 750
      {-30, 0, 0, false, true},       // beyond -2 x Width
      {300, 520, 0, false, true},
  };
  for (const Case& c : cases) {
    ship->LifeTimer = c.lifeTimer;
    auto* shot = window.DXSpriteEngine.Make<game::TDisparoEnemigoNormal2>(ctx(), 4, "DisparoEnemigo", 0, 0, -1, 0, 0);
    // For the hull case, the shot is placed 30,10 inside the ship. The other cases are given in
    // screen coordinates.
    shot->X = c.screenX == 0 ? ship->X + 30 : c.screenX - window.DXSpriteEngine.WorldX;
    shot->Y = c.screenX == 0 ? ship->Y + 10 : c.screenY;
    // With zero velocity, the step tests only the collision and the bounds, not movement.
    shot->VX = shot->VY = 0;
    shot->Step(15);
    EXPECT_EQ(ship->LifeTimer == 1, c.destroys) << c.screenX << "," << c.screenY;
    EXPECT_EQ(shot->IsDead(), c.gone) << c.screenX << "," << c.screenY;
    if (c.destroys) EXPECT_EQ(ship->DestroyCause, "shot");
  }
}

TEST_F(EnemyTest, LasersStretchFollowTheirEmitterAndCarryTheirMargins) {
  game::TEnemigo* boss = Bare('M', 1, 10);
  boss->X = 500;
  boss->Y = 100;
  auto* laser = window.DXSpriteEngine.Make<game::TDisparoEnemigo1>(ctx(), true, 50, 10, 0, 200);
  laser->SetShooter(boss);
  laser->X = boss->X;
  laser->ShotOffsetY = 30;
  EXPECT_EQ(Played("Disparo1"), 1);
  // Built with a 20 px start width, 12 px high and damage 10. Building it with true played
  // Disparo1 once.
  EXPECT_EQ(laser->Width, 20);
  EXPECT_EQ(laser->Height, 12);
  EXPECT_EQ(laser->ShotDamage, 10);
  for (int i = 0; i < 3; ++i) laser->Step(15);
  // Each 15 ms step widens it by 8 + 2 = 10 px.
  EXPECT_EQ(laser->Width, 20 + 3 * (8 + 2));
  // The laser sits at the boss's Y plus ShotOffsetY: 100 + 30, then 150 + 30 after the move.
  EXPECT_DOUBLE_EQ(laser->Y, 130);
  boss->Y = 150;   // the boss moves: the laser follows while its right end is right of the boss
  laser->Step(15);
  EXPECT_DOUBLE_EQ(laser->Y, 180);
  boss->Dead();
  window.DXSpriteEngine.Dead();
  laser->Step(15);   // its emitter is gone: it flies on
  EXPECT_EQ(laser->Shooter(), nullptr);

  struct Margins { int type, h; game::ShotMargins m; } margins[] = {
      {1, 59, {24, 5, 26, 16}}, {2, 12, {3, 0, 3, 1}}, {2, 75, {19, 2, 19, 4}}, {3, 24, {6, 1, 6, 1}}};
  for (const Margins& c : margins) {
    const game::ShotMargins m = game::LaserMargins(c.type, c.h);
    EXPECT_EQ(m.top, c.m.top) << c.type << "/" << c.h;
    EXPECT_EQ(m.left, c.m.left) << c.type << "/" << c.h;
    EXPECT_EQ(m.bottom, c.m.bottom) << c.type << "/" << c.h;
    EXPECT_EQ(m.right, c.m.right) << c.type << "/" << c.h;
  }
}

// With the alpha channel on, laser 1 glows (adds to what lies under it); lasers 2 and 3 are drawn
// as any sprite, covering it.
TEST_F(EnemyTest, OnlyLaserOneIsDrawnAdditively) {
  window.Config.Pantalla.CanalAlpha = 1;
  constexpr uint32_t kUnder = 0x404040, kBeam = 0x802000;
  std::vector<uint32_t> pixels(16, 0xFF000000 | kBeam);
  pixels[12] = 0xFF000000;   // the bottom-left pixel names the transparent colour
  for (const char* name : {"Laser2", "Laser3", "Laser1x"})
    window.DXImageListEnemigos.Add(graphics_test::MakePicture(name, 4, 4, pixels));
  // The additive blend adds channel by channel: 0x404040 + 0x802000 = 0xC06040. The covering
  // lasers show the plain beam colour.
  struct Case { int type; uint32_t drawn; } cases[] = {{1, 0xC06040}, {2, kBeam}, {3, kBeam}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    game::TDisparoEnemigo* laser = nullptr;
    if (c.type == 1) {
      laser = window.DXSpriteEngine.Make<game::TDisparoEnemigo1>(ctx(), false, 50, 1, 4, 4);
      laser->SetPicture(window.DXImageListEnemigos.Find("Laser1x"));
    } else if (c.type == 2) {
      laser = window.DXSpriteEngine.Make<game::TDisparoEnemigo2>(ctx(), false, 50, 1, 4, 4);
    } else {
      laser = window.DXSpriteEngine.Make<game::TDisparoEnemigo3>(ctx(), false, 50, 1, true);
    }
    laser->X = laser->Y = 2;
    laser->Width = laser->Height = 4;
    graphics_test::Canvas canvas(8, 8);
    canvas.Fill(kUnder);
    laser->Render({canvas.Renderer(), 0, 0, 8, 8});
    // Pixel 3,3 lies inside the 4×4 laser placed at 2,2.
    EXPECT_EQ(canvas.Pixel(3, 3), c.drawn);
    // The textures are released on this canvas's renderer before the canvas goes out of scope.
    laser->GetPicture()->ReleaseTextures(canvas.Renderer());
    laser->Dead();
    window.DXSpriteEngine.Dead();
  }
}

TEST_F(EnemyTest, TheUprightLaserWidensEvenlyAndStaysWithTheStage) {
  auto* beam = window.DXSpriteEngine.Make<game::TDisparoEnemigo3>(ctx(), false, 40, 3, true);
  beam->X = 300;
  beam->Y = 400;
  window.Frame.ScrollDX = 2;
  const double centre = beam->CentreX();
  // In 20 ms it rises 8 px, and it widens without moving its centre, despite ScrollDX 2.
  beam->Step(20);
  EXPECT_DOUBLE_EQ(beam->CentreX(), centre);
  EXPECT_DOUBLE_EQ(beam->Y, 392);
  EXPECT_EQ(beam->StrengthLeft, 3);
  // Built with false here, it plays no Disparo3, unlike the type 1 laser built with true above.
  EXPECT_EQ(Played("Disparo3"), 0);
}

TEST_F(EnemyTest, CapsulesSinkIntoThePlayingBandAndAdvanceTheBar) {
  game::TCapsula* capsule = game::TCapsula::Create(ctx(), 300, 10);
  ASSERT_NE(capsule, nullptr);
  const double y = capsule->Y;
  capsule->Step(20);
  // At Y 440 it climbs back by the same 0.1 px per ms, as the next step shows.
  EXPECT_DOUBLE_EQ(capsule->Y, y + 2);   // above screen Y 25: down at 0.1 px per ms
  capsule->Y = 440;
  capsule->Step(20);
  EXPECT_DOUBLE_EQ(capsule->Y, 438);
  // The ship touching it takes it.
  capsule->X = ship->X + 25;
  capsule->Y = ship->Y + 8;
  ship->Score = ship->TotalScore = 0;
  capsule->Step(15);
  EXPECT_TRUE(capsule->IsDead());
  // Taking it moves the bar cursor to 1, gives Score 200 and TotalScore 50, and traces one
  // `capsule_taken`.
  EXPECT_EQ(ship->BarCursor, 1);
  EXPECT_EQ(ship->Score, 200);
  EXPECT_EQ(ship->TotalScore, 50);
  EXPECT_EQ(TraceLines("capsule_taken").size(), 1u);
  // Left behind, it goes; outside play none is made.
  game::TCapsula* late = game::TCapsula::Create(ctx(), -100 - window.DXSpriteEngine.WorldX, 200);
  late->Step(15);
  EXPECT_TRUE(late->IsDead());
  // In state 4, Create returns nullptr instead of a capsule.
  window.Frame.GameState = 4;
  EXPECT_EQ(game::TCapsula::Create(ctx(), 300, 200), nullptr);
}

}  // namespace
}  // namespace enemy_test
