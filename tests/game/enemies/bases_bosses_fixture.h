#pragma once
// The enemy fixture with the game's own enemy data: the records of the shipped
// Enemigos\Enemigos.ini (as a stage without its own Enemigos.ini reads them) and the pictures of
// enemigos.dxg, both laid out by the asset generator in the program folder.
#include <string>

#include "game/enemies/parts.h"
#include "game/stage/enemy_graphics.h"
#include "platform/ini.h"
#include "stageformat/enemy_ini.h"
#include "tests/game/enemies/enemy_fixture.h"

namespace enemy_test {

class BossTest : public EnemyTest {
public:
  // What the scenario tables' checks read.
  using EnemyTest::First;
  using EnemyTest::Live;
  using EnemyTest::Played;
  using EnemyTest::TraceLines;
  using ShipTest::ship;
  // Live enemy parts (class "N", kind 0).
  int Parts() const { return Live<game::TParte>(); }

protected:
  void SetUp() override {
    EnemyTest::SetUp();
    const std::string folder = std::string(SKARNID_DIST_DIR) + "/Enemigos/";
    platform::IniFile shared(folder + "Enemigos.ini");
    ASSERT_TRUE(shared.Load());
    // A boss's secondary cores exist when the stage names their pictures, as the editor writes
    // them for every boss it places: the stage's sections name the shipped ones.
    platform::IniFile stageIni;
    for (int kind = 1; kind <= stage::kBossKinds; ++kind)
      for (int j = 2; j <= stage::kCores; ++j) {
        const std::string section = stage::KindSection('M', kind), key = "GfxCore" + std::to_string(j);
        if (shared.ValueExists(section, key))
          for (char v : {'A', 'B', 'C', 'D'})
            stageIni.WriteString(section + v, key, shared.ReadString(section, key, ""));
      }
    records = stage::ReadEnemyTables(stageIni, shared, {}, {});
    ctx().records = records.get();
    ASSERT_TRUE(game::LoadEnemyImageList(window.DXImageListEnemigos, folder + "enemigos.dxg", {}, {}));
    window.DXImageList.Add(player_test::MakePicture("Laser1", 40, 12, 2));
  }
  void TearDown() override {
    ctx().records = nullptr;
    EnemyTest::TearDown();
  }

  // Frames of `step` ms until `total` ms have passed, as the frame loop moves the sprites.
  void Play(int total, int step = 15) {
    for (int t = 0; t < total; t += step) {
      window.Frame.RawElapsed = window.Frame.MoveCount = step;
      for (int& clock : window.Frame.SoundThrottle) clock += step;
      window.DXSpriteEngine.Move(step);
      window.DXSpriteEngine.Dead();
    }
  }
  game::TEnemigo* SpawnKind(char clase, int kind, int x, int y, const char* variant = "A") {
    stage::TEvento e = Event(clase, kind, x, y);
    e.Variante = variant;
    e.Valor = 20 + kind;
    e.Z = 5;
    return Spawn(e);
  }
  std::unique_ptr<stage::EnemyTables> records;
};

}  // namespace enemy_test
