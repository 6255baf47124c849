// A long run of random enemy events of every kind (the thirty air kinds with random Param1,
// Param2, Velocidad, ProbDisparo and variants), a few plain ground bases for the air kinds to
// bounce off and stick to, a ship flying at random and random hits on the enemies, moved frame by
// frame without drawing. It proves the enemies' lists stay true to the engine's sprites and that
// no air enemy lives on far outside the screen, and prints the most enemies alive at once; under
// the sanitizers (the ASan unit build of test.sh) it proves the run is free of memory faults.
// SKARNID_SOAK_FRAMES changes its length.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "game/enemies/enemy_pass.h"
#include "game/enemies/enemy_shots.h"
#include "game/player/jugador.h"
#include "tests/game/enemies/bases_bosses_fixture.h"

namespace enemy_test {
namespace {

constexpr int kDefaultFrames = 20000;
constexpr size_t kMostAlive = 150;   // the events wait while this many enemies live (keeps the run short)

int SoakFrames() {
  const char* text = std::getenv("SKARNID_SOAK_FRAMES");
  return text && std::atoi(text) > 0 ? std::atoi(text) : kDefaultFrames;
}

TEST_F(BossTest, SoakOfRandomEventsKeepsTheListsTrue) {
  automation.GetTrace().Close();   // twenty thousand frames of trace are not wanted here
  platform::Random random(20261213);
  std::vector<stage::TEvento> events;
  const char kClasses[] = {'N', 'N', 'N', 'N', 'B', 'M'};
  size_t spawned = 0, mostSprites = 0, mostEnemies = 0;
  double lead = 0;
  const int frames = SoakFrames();
  for (int frame = 0; frame < frames; ++frame) {
    const int ms = 1 + random.Below(40);
    window.Frame.RawElapsed = window.Frame.MoveCount = ms;
    window.Frame.ScrollDX = ms * 6.0 / 128;
    window.DXSpriteEngine.WorldX -= window.Frame.ScrollDX;
    lead = -window.DXSpriteEngine.WorldX;
    window.Frame.LeadPosition = lead;
    for (int& clock : window.Frame.SoundThrottle) clock += ms;

    // Repeating events stay in the stage's list after their stretch; the soak forgets them.
    std::erase_if(events, [lead](const stage::TEvento& e) { return e.PosFinal < lead - 500; });
    // New events ahead, some repeating, with any speed, shot chance, variant and parameters.
    if (events.size() < 40 && random.Below(4) == 0) {
      stage::TEvento e;
      e.Clase = std::string(1, kClasses[random.Below(6)]);
      e.Numero = e.Clase == "N" ? random.Range(0, 31) : e.Clase == "B" ? random.Range(0, 16) : random.Range(0, 12);
      e.PosInicial = static_cast<int>(lead) + random.Below(200);
      e.PosFinal = random.Below(3) == 0 && e.Clase != "M" ? e.PosInicial + random.Below(400) : e.PosInicial;
      e.Intervalo = random.Below(800);
      e.X = static_cast<int>(lead) + random.Range(-100, 900);
      e.Y = random.Range(-60, 540);
      e.VarX = random.Below(60);
      e.VarY = random.Below(60);
      e.Velocidad = random.Range(-100, 100);
      e.ProbDisparo = random.Range(0, 100);
      e.Capsula = random.Below(2) == 1;
      e.Valor = random.Range(0, 249);
      e.Param1 = random.Range(0, 249);
      e.Param2 = random.Range(0, 249);
      e.Variante = std::string(1, static_cast<char>('A' + random.Below(4)));
      e.Z = random.Range(-5, 20);
      events.push_back(e);
      stage::SortEvents(&events);
    }
    // Bosses and the bases that keep to the screen stay until destroyed: now and then the oldest
    // one is, so a few are fought at a time and every death sequence runs.
    if (frame % 10 == 0)
      for (game::TEnemigo* enemy : window.Enemies)
        if (enemy->Networked && !enemy->Dying) {
          enemy->Dying = true;
          break;
        }
    const size_t before = window.Enemies.size();
    if (window.Enemies.size() < kMostAlive) game::RunEnemyPass(ctx(), events);
    spawned += window.Enemies.size() > before ? 1 : 0;

    // The ship jumps about the screen now and then; it never runs out of lives.
    if (random.Below(30) == 0) {
      ship->X = lead + random.Range(0, 600);
      ship->Y = random.Range(20, 440);
    }
    ship->Lives = 3;
    // Now and then a plain ground base stands ahead; it is gone once it has scrolled away.
    if (random.Below(200) == 0) {
      game::TEnemigo* base = Bare('B', 1, random.Range(-1, 5));
      base->X = lead + random.Range(0, 700);
      base->Y = random.Range(0, 460);
      window.Bases.push_back(base);
    }
    for (game::TEnemigo* base : window.Bases)
      if (base->ScreenX() < -200) base->Dead();
    // Shots of the players reach the enemies.
    if (!window.Enemies.empty() && random.Below(3) == 0) {
      game::TEnemigo* enemy = window.Enemies[random.Below(static_cast<int>(window.Enemies.size()))];
      enemy->Hit(random.Below(2) ? ship : nullptr, enemy->X + random.Below(40), random.Range(1, 8),
                 enemy->Y + random.Below(40));
    }
    window.DXSpriteEngine.Move(ms);
    window.DXSpriteEngine.Dead();
    mostSprites = std::max(mostSprites, window.DXSpriteEngine.Count());
    mostEnemies = std::max(mostEnemies, window.Enemies.size());

    if (frame % 1000 == 0) {
      // Every listed enemy is a live sprite of the engine, once; every live enemy is listed.
      std::set<const platform::Sprite*> live;
      for (const auto& s : window.DXSpriteEngine.Sprites())
        if (dynamic_cast<game::TEnemigo*>(s.get())) live.insert(s.get());
      const std::set<const platform::Sprite*> listed(window.Enemies.begin(), window.Enemies.end());
      ASSERT_EQ(listed.size(), window.Enemies.size()) << "frame " << frame;
      ASSERT_EQ(listed, live) << "frame " << frame;
      for (game::TEnemigo* byId : window.EnemyById)
        if (byId) ASSERT_TRUE(listed.count(byId)) << "frame " << frame;
      // No air enemy lives on far outside the screen (parts, kind 0, go with their base or boss).
      for (const game::TEnemigo* e : window.Enemies)
        if (e->ClaseLetter() == 'N' && e->KindNumber != 0)
          ASSERT_TRUE(e->ScreenX() > -2200 && e->ScreenX() < 2950 && e->ScreenY() > -2200 && e->ScreenY() < 2700)
              << "kind " << e->KindNumber << " at " << e->ScreenX() << ", " << e->ScreenY() << ", frame " << frame;
    }
  }
  std::printf("soak: %d frames, %zu spawns, most enemies alive at once %zu, most sprites %zu\n", frames, spawned,
              mostEnemies, mostSprites);
  EXPECT_GT(spawned, static_cast<size_t>(frames / 50));
  EXPECT_LT(mostSprites, 3000u) << "enemies and shots leave the screen and are freed";
}

}  // namespace
}  // namespace enemy_test
