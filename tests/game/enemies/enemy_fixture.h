#pragma once
// The ship fixture's game window (no display, this machine's ship playing a stage) with the
// pictures the enemies, their shots, explosions and capsules draw, the enemy context's sounds
// recorded, and the trace written to a file the tests read back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_context.h"
#include "game/enemies/kinds.h"
#include "tests/game/player/ship_fixture.h"

namespace enemy_test {

using player_test::MakePicture;

class EnemyTest : public player_test::ShipTest {
protected:
  void SetUp() override {
    ShipTest::SetUp();
    // Every air kind in variant A with the frame count of the shipped art, and one variant B.
    constexpr int kFrames[31] = {0, 4, 4, 8, 4, 11, 15, 4, 8, 4, 2, 4, 8, 4, 2, 2,
                                 5, 2, 4, 2, 4, 4, 4, 4, 8, 4, 8, 4, 8, 4, 4};
    for (int k = 1; k <= 30; ++k) {
      const std::string name = "Enemy" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "A";
      window.DXImageListEnemigos.Add(MakePicture(name.c_str(), 32, 24, kFrames[k]));
    }
    window.DXImageListEnemigos.Add(MakePicture("Enemy04B", 32, 24, 4));
    window.DXImageListEnemigos.Add(MakePicture("Laser1", 40, 12, 2));
    window.DXImageList.Add(MakePicture("DisparoEnemigo", 10, 10, 4));
    window.DXImageList.Add(MakePicture("Capsula", 22, 14, 8));
    window.DXImageList.Add(MakePicture("ExplosionMuerte", 64, 64, 12));
    for (const char* name : {"Explosion1", "Explosion2", "Explosion3", "Explosion4", "ChoqueDisparo"})
      window.DXImageList.Add(MakePicture(name, 32, 32, 8));
    ctx().playSound = [this](std::string_view name) { sounds.emplace_back(name); };
    tracePath = testing::TempDir() + "/enemy_trace_" + std::to_string(getpid()) + ".jsonl";
    ASSERT_TRUE(automation.GetTrace().Open(tracePath));
    online = false;
    ship->LifeTimer = 0;
    ship->X = 100;
    ship->Y = 200;
  }
  void TearDown() override {
    // The window outlives this fixture's members: a boss freed with it may still explode its parts
    // with a sound.
    ctx().playSound = nullptr;
    automation.GetTrace().Close();
    std::remove(tracePath.c_str());
  }

  game::EnemyContext& ctx() { return window.Enemigos(); }

  static stage::TEvento Event(char clase, int numero, int x = 400, int y = 100) {
    stage::TEvento e;
    e.Clase = std::string(1, clase);
    e.Numero = numero;
    e.X = x;
    e.Y = y;
    e.Valor = 7;
    e.Velocidad = 64;
    e.PosFinal = e.PosInicial;
    return e;
  }
  game::TEnemigo* Spawn(const stage::TEvento& e) { return game::SpawnEnemy(ctx(), e); }
  // A bare enemy of any class, with `hitPoints`, away from the ship.
  game::TEnemigo* Bare(char clase, int kind, int hitPoints) {
    auto* e = window.DXSpriteEngine.Make<game::TEnemigo>(ctx(), 9, "A", kind, clase);
    e->SetPicture(window.DXImageListEnemigos.Find("Enemy04A"));
    e->X = 400;
    e->Y = 300;
    e->HitPoints = static_cast<int16_t>(hitPoints);
    e->Destructible = hitPoints != -1;
    return e;
  }
  // Sprites of a class that are not marked dead.
  template <class T>
  int Live() const {
    int n = 0;
    for (const auto& s : window.DXSpriteEngine.Sprites()) n += dynamic_cast<T*>(s.get()) && !s->IsDead() ? 1 : 0;
    return n;
  }
  template <class T>
  T* First() const {
    for (const auto& s : window.DXSpriteEngine.Sprites())
      if (auto* t = dynamic_cast<T*>(s.get()); t && !s->IsDead()) return t;
    return nullptr;
  }
  std::vector<std::string> TraceLines(const std::string& event) const {
    std::ifstream in(tracePath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.find("\"event\":\"" + event + "\"") != std::string::npos) lines.push_back(line);
    return lines;
  }
  int Played(const std::string& name) const {
    int n = 0;
    for (const std::string& s : sounds) n += s == name ? 1 : 0;
    return n;
  }

  std::vector<std::string> sounds;
  std::string tracePath;
};

}  // namespace enemy_test
