// Loading a stage into the game (TMapa): every step, its failures and what a refused stage leaves.
#include "game/stage/mapa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "game/stage/game_stages.h"
#include "tests/game/stage/stage_fixture.h"

namespace game {
namespace {

using stage_test::StageFixture;

// Collects WorldX in list order, so one comparison checks both the members of a list and its
// sorting by x.
std::vector<double> WorldXs(const MapObjectList& list) {
  std::vector<double> xs;
  for (const TObjetoMapa* o : list) xs.push_back(o->WorldX);
  return xs;
}

class MapaTest : public StageFixture {};

TEST_F(MapaTest, LoadsSettingsPicturesMusicLayersAndObjects) {
  WithSound();
  TMapa mapa(ctx, "Prueba");
  ASSERT_TRUE(mapa.Loaded());
  // gtest builds the streamed text only on failure, so messages[0] is read only when the list is
  // not empty.
  EXPECT_TRUE(messages.empty()) << messages[0].text;
  EXPECT_EQ(mapa.Config().Nivel, 2);
  EXPECT_EQ(mapa.Config().Tiempo, 120);

  // Map pictures cut by Graficos.ini, keyed by their bottom-left pixel.
  ASSERT_EQ(mapImages.Count(), 3u);
  // The crystal picture is cut into 4 frames of 16 pixels, with black as its transparent colour.
  const platform::Picture* crystal = mapImages.Find("CRISTAL.BMP");
  ASSERT_NE(crystal, nullptr);
  EXPECT_EQ(crystal->FrameCount(), 4);
  EXPECT_EQ(crystal->FrameWidth(), 16);
  EXPECT_TRUE(crystal->Transparent());
  EXPECT_EQ(crystal->TransparentColor(), 0x000000u);

  // Music: only files that exist, under Mapa<n>.
  EXPECT_TRUE(mapa.HasMusic(1));
  EXPECT_FALSE(mapa.HasMusic(3));
  EXPECT_TRUE(sonido->HasMusic("Mapa1"));

  // The enemy image list comes from enemigos.dxg.
  EXPECT_NE(enemyImages.Find("Enemy01A"), nullptr);

  // One sprite per tile for multi-frame pictures and walls, one tiled sprite otherwise; lists
  // sorted by x.
  EXPECT_EQ(WorldXs(mapa.CollisionList), (std::vector<double>{300, 316, 600}));
  // The spacing shows the split. 300 and 316 are 16 apart, the crystal's frame width. 900, 932 and
  // 964 are 32 apart. 600 is one sprite covering 64 x 32.
  EXPECT_EQ(WorldXs(mapa.DestructibleList), (std::vector<double>{40, 900, 932, 964}));
  EXPECT_EQ(WorldXs(mapa.BackgroundList), (std::vector<double>{100}));
  auto* rock = dynamic_cast<TObjetoMapaFijo*>(mapa.CollisionList[2]);
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(rock->Width, 64);
  EXPECT_EQ(rock->Height, 32);
  auto* tile = dynamic_cast<TObjetoMapaAnimado*>(mapa.CollisionList[0]);
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->AnimCount, 4);
  EXPECT_TRUE(tile->AnimLooped);
  // AnimSpeed is the file's value over 8192, so 40 gives 40 / 8192.
  EXPECT_DOUBLE_EQ(tile->AnimSpeed, 40.0 / 8192);
  EXPECT_EQ(tile->Alpha, 180);
  // A line without AnimSpeed animates at 10 / 8192.
  EXPECT_DOUBLE_EQ(mapa.DestructibleList[0]->AsSprite().AnimSpeed, 10.0 / 8192);

  // Layers: always four, with a picture only where Grafico names one of Graficos\.
  for (TFondo* layer : mapa.Fondos) {
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->Visible);
    EXPECT_EQ(layer->Opacity, 0);
  }
  EXPECT_TRUE(mapa.Fondos[0]->Present());
  EXPECT_FALSE(mapa.Fondos[1]->Present());
  // Fondos[i] gets Z i - 20.
  EXPECT_EQ(mapa.Fondos[0]->Z, -20);
  EXPECT_EQ(mapa.Fondos[3]->Z, -17);
  EXPECT_DOUBLE_EQ(mapa.Fondos[0]->ScrollFactor, 0.5);
  EXPECT_EQ(mapa.Fondos[0]->Alpha, 200);
  // Stars and clouds only once the stage load asks for them.
  EXPECT_EQ(mapa.Nuves, nullptr);
  // Makes the clouds at Z -100 and three star layers at Z -10, -9 and -8, each at an X in [0, 200)
  // and drifting by 1/16, 1/32 and 1/48.
  mapa.CreateStarsAndClouds();
  ASSERT_NE(mapa.Nuves, nullptr);
  EXPECT_EQ(mapa.Nuves->Z, -100);
  EXPECT_EQ(mapa.Nuves->Y, 0);
  for (int n = 0; n < 3; ++n) {
    ASSERT_NE(mapa.Estrellas[n], nullptr);
    EXPECT_EQ(mapa.Estrellas[n]->Z, n - 10);
    EXPECT_GE(mapa.Estrellas[n]->X, 0);
    EXPECT_LT(mapa.Estrellas[n]->X, 200);
    EXPECT_DOUBLE_EQ(mapa.Estrellas[n]->Drift, 1.0 / (16 * (n + 1)));
  }
}

// The single map line asks for alpha 128 and TipoDraw 1. Transparencias off turns the alpha into
// 255, and CanalAlpha 0 turns the draw type into 0; the two settings act separately.
TEST_F(MapaTest, DisplaySettingsChangeHowObjectsAreRead) {
  struct Case {
    bool transparencias;
    int canalAlpha;
    int alpha, tipoDraw;
  } cases[] = {{true, 1, 128, 1}, {false, 1, 255, 1}, {true, 0, 128, 0}, {false, 0, 255, 0}};
  // The leading 12 is the map's format and matches VersionEditor=12; a 13 there is refused in the
  // next test.
  Write("mapa.pmg", "12\r\n\r\n10,10,1,1,0,roca.bmp,1,0,0,128,1,\r\n");
  // Tests that change stage files seal them before loading; the tampered-stage test changes a file
  // without sealing and gets m15.
  Seal();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transparencias << " " << c.canalAlpha);
    pantalla.Transparencias = c.transparencias;
    pantalla.CanalAlpha = c.canalAlpha;
    TMapa mapa(ctx, "Prueba");
    ASSERT_TRUE(mapa.Loaded());
    ASSERT_EQ(mapa.BackgroundList.size(), 1u);
    EXPECT_EQ(mapa.BackgroundList[0]->AsSprite().Alpha, c.alpha);
    EXPECT_EQ(mapa.BackgroundList[0]->TipoDraw, c.tipoDraw);
  }
}

// Each broken stage is refused with its message and leaves nothing loaded behind.
TEST_F(MapaTest, ARefusedStageTellsWhyAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(StageFixture&)> spoil;
    const char* key;
  } cases[] = {
      {"older format", [](StageFixture& f) { f.Replace("Config.ini", "VersionEditor=12", "VersionEditor=11"); }, "m13"},
      {"newer format", [](StageFixture& f) { f.Replace("Config.ini", "VersionEditor=12", "VersionEditor=13"); }, "m14"},
      {"map of a newer format", [](StageFixture& f) { f.Write("mapa.pmg", "13\r\n\r\n"); }, "m13"},
      {"malformed map line", [](StageFixture& f) { f.Append("mapa.pmg", "10,10,1,,0,roca.bmp,0,\r\n"); }, "m22"},
      {"map names a missing picture", [](StageFixture& f) { f.Append("mapa.pmg", "10,10,1,1,0,otra.bmp,0,\r\n"); }, "m22"},
      {"fixed object far too large", [](StageFixture& f) { f.Append("mapa.pmg", "0,0,32767,32767,0,roca.bmp,0,\r\n"); }, "m22"},
      {"no enemy image list", [](StageFixture& f) { std::remove((f.root + "/Enemigos/enemigos.dxg").c_str()); }, "m17"},
      {"broken picture", [](StageFixture& f) { f.Write("Graficos/roto.bmp", "BM not a picture"); }, "m19"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils its own fresh stage, Caso1 to Caso8, so no case loads another's damage.
    UseStage("Caso" + std::to_string(++n));
    c.spoil(*this);
    Seal();
    messages.clear();
    // The refused TMapa is destroyed and engine.Dead() runs before the count is compared with this
    // one, and no map picture may remain.
    const size_t before = engine.Count();
    {
      TMapa mapa(ctx, stageName);
      EXPECT_FALSE(mapa.Loaded());
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(Told(c.key)) << messages[0].text;
      // Each refusal gives exactly one message, with the single middle button.
      EXPECT_EQ(messages[0].middle, language.Button(1));
    }
    engine.Dead();
    EXPECT_EQ(engine.Count(), before);
    EXPECT_EQ(mapImages.Count(), 0u);
    // Restores enemigos.dxg, which the missing-list case deletes.
    WriteEnemyList();
  }
}

// The stage is outdated and its seal carries an address, so the refusal appends m90 to m13 and
// offers buttons 3 and 4. Neither answer loads the stage. Across the two answers, one wait message
// and one download of that address are recorded.
TEST_F(MapaTest, AnOutdatedStageWithAnAddressOffersTheDownload) {
  Replace("Config.ini", "VersionEditor=12", "VersionEditor=11");
  Seal("", "[Info]\r\nURL=https://example.org/prueba.zip\r\n");
  for (int button : {2, 1}) {
    SCOPED_TRACE(button);
    answer = button;
    messages.clear();
    TMapa mapa(ctx, "Prueba");
    EXPECT_FALSE(mapa.Loaded());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, language.Message("m13") + "\n\n" + language.Message("m90"));
    EXPECT_EQ(messages[0].left, language.Button(3));
    EXPECT_EQ(messages[0].right, language.Button(4));
  }
  EXPECT_EQ(waits, std::vector<std::string>{language.Message("m62")});
  EXPECT_EQ(downloads, std::vector<std::string>{"https://example.org/prueba.zip"});
}

// A file changed after sealing draws m15 once, and the stage loads anyway.
TEST_F(MapaTest, ATamperedStageWarnsOnceAndStillLoads) {
  Append("eventos.pme", "3000,17,0,0,0,0,0,0,0,4,0,\r\n");  // changed after the last save
  TMapa mapa(ctx, "Prueba");
  EXPECT_TRUE(mapa.Loaded());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(Told("m15"));
}

// Loading reads no events. StartPlay reads them, rebuilds the map objects and undoes the state set
// below: origin, scroll factor and offset, layer visibility and opacity, and the clouds, shown
// again at 255.
TEST_F(MapaTest, StartOfPlayReadsEventsAndObjectsAgainAndResetsTheStage) {
  TMapa mapa(ctx, "Prueba");
  ASSERT_TRUE(mapa.Loaded());
  mapa.CreateStarsAndClouds();
  EXPECT_TRUE(mapa.StageEvents.empty());  // events are read when play starts
  engine.WorldX = -500;
  engine.WorldY = -40;
  frame.ScrollFactor = 0;
  local.ScrollOffset = 500;
  mapa.Fondos[0]->Visible = true;
  mapa.Fondos[0]->Opacity = 90;
  mapa.Nuves->Visible = false;
  mapa.Nuves->Opacity = 10;
  engine.Move(16);
  const size_t sprites = engine.Count();

  ASSERT_TRUE(mapa.StartPlay());
  EXPECT_EQ(mapa.EnemyEvents.size(), 1u);
  ASSERT_EQ(mapa.StageEvents.size(), 2u);
  EXPECT_EQ(mapa.StageEvents[0].Tipo, 1);
  EXPECT_EQ(mapa.StageEvents[0].Valor, 8);
  EXPECT_EQ(mapa.StageLength, 700);  // the largest X of all events
  EXPECT_EQ(engine.WorldX, 0);
  EXPECT_EQ(engine.WorldY, 0);
  EXPECT_EQ(frame.ScrollFactor, 1.0);
  EXPECT_EQ(local.ScrollOffset, 0);
  EXPECT_EQ(mapa.CurrentMusic, 1);
  EXPECT_FALSE(mapa.Fondos[0]->Visible);
  EXPECT_EQ(mapa.Fondos[0]->Opacity, 0);
  EXPECT_TRUE(mapa.Nuves->Visible);
  EXPECT_EQ(mapa.Nuves->Opacity, 255);
  // The objects of the first read are gone; the same number were made again.
  EXPECT_EQ(engine.Count(), sprites);
  EXPECT_EQ(WorldXs(mapa.DestructibleList), (std::vector<double>{40, 900, 932, 964}));
  EXPECT_TRUE(messages.empty());
}

// Without eventos.pme, StartPlay still succeeds, tells m10 and sets StageLength to 1, not 0.
// Without mapa.pmg it fails with m21 and leaves no collision objects.
TEST_F(MapaTest, FilesThatVanishBeforePlayAreTold) {
  TMapa mapa(ctx, "Prueba");
  ASSERT_TRUE(mapa.Loaded());
  std::remove(Stage("eventos.pme").c_str());
  ASSERT_TRUE(mapa.StartPlay());  // the stage plays without events
  EXPECT_TRUE(Told("m10"));
  EXPECT_TRUE(mapa.StageEvents.empty());
  EXPECT_EQ(mapa.StageLength, 1);

  messages.clear();
  std::remove(Stage("mapa.pmg").c_str());
  EXPECT_FALSE(mapa.StartPlay());
  EXPECT_TRUE(Told("m21"));
  EXPECT_TRUE(mapa.CollisionList.empty());
}

TEST_F(MapaTest, EventsBringTheGraphicsOfTheirEnemyKinds) {
  // Enemy01B is not in enemigos.dxg: it becomes a copy of Enemy01A. Enemy01C has a picture of
  // the stage's own, and so has laser 1.
  ASSERT_TRUE(platform::CreateDirectories(Stage("Enemigos")));
  ASSERT_TRUE(platform::CreateDirectories(Stage("Lasers")));
  stage_test::WriteBmp(Stage("Enemigos/rojo.bmp"), 48, 12, 0xFF0000, 12);
  stage_test::WriteBmp(Stage("Lasers/rayo.bmp"), 30, 10, 0x00FF00, 10);
  Write("Enemigos.ini", "[Enemy01C]\r\nGrafico=rojo.bmp\r\nFramesH=4\r\n");
  Append("Config.ini", "[Laser1]\r\nGrafico=rayo.bmp\r\nFramesH=3\r\n");
  // These events name the kinds B and C. Graphics for an event's kind come with StartPlay, not
  // with the load, so Enemy01B is absent until then, while Laser1 from Config.ini is there at
  // once.
  Append("eventos.pme", "600,0,700,200,1,0,10,0,0,5,0,600,0,0,0,B,N,\r\n600,0,700,200,1,0,10,0,0,6,0,600,0,0,0,C,N,\r\n");
  Seal();
  TMapa mapa(ctx, "Prueba");
  ASSERT_TRUE(mapa.Loaded());
  const platform::Picture* laser = enemyImages.Find("Laser1");
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(laser->FrameWidth(), 10);
  EXPECT_EQ(laser->FrameCount(), 3);
  EXPECT_EQ(enemyImages.Find("Enemy01B"), nullptr);

  ASSERT_TRUE(mapa.StartPlay());
  const platform::Picture* b = enemyImages.Find("Enemy01B");
  ASSERT_NE(b, nullptr);
  // Width 8 matches Enemy01A, of which B is a copy.
  EXPECT_EQ(b->Width(), 8);
  const platform::Picture* c = enemyImages.Find("Enemy01C");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FrameWidth(), 12);
  EXPECT_EQ(c->FrameCount(), 4);
  // The stage's own picture is used for C: red at (5, 5).
  EXPECT_EQ(c->PixelAt(5, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(enemyImages.Find("Enemy01A")->Width(), 8);  // untouched
  EXPECT_TRUE(mapa.InfoEnemigos().Find('N', 1, 'A')->GraphicsLoaded);
  EXPECT_TRUE(mapa.InfoEnemigos().Find('N', 1, 'C')->GraphicsLoaded);
  // Kind D appears in no event, so its graphics stay unloaded.
  EXPECT_FALSE(mapa.InfoEnemigos().Find('N', 1, 'D')->GraphicsLoaded);
}

// ---- the game window's stage load ----

TEST_F(MapaTest, LoadingAStageByNameSelectsItAndTheBlankNameUnloadsEverything) {
  // ListStages finds the one stage. The lowercase name 'prueba' still loads the Prueba stage, and
  // Name() keeps it as typed.
  GameStages stages(ctx);
  stages.ListStages();
  ASSERT_EQ(stages.List().Entries().size(), 1u);
  int resets = 0;
  stages.Hooks.resetForNoStage = [&] { ++resets; };

  stages.LoadStage("prueba");
  ASSERT_NE(stages.Mapa(), nullptr);
  EXPECT_EQ(stages.Name(), "prueba");
  EXPECT_EQ(stages.List().Selected(), 0);
  // The wait shows m54 followed by the name and is then closed.
  EXPECT_EQ(waits, (std::vector<std::string>{language.Message("m54") + "prueba...", "<closed>"}));
  ASSERT_NE(stages.Mapa()->Nuves, nullptr);
  // Loading through GameStages also creates the stars and clouds.
  ASSERT_NE(stages.Mapa()->Estrellas[2], nullptr);

  stages.List().SetCompleted("PRUEBA");
  // A single space counts as a blank name. It unloads the stage, clears the selection, leaves the
  // entry not completed and calls resetForNoStage once.
  stages.LoadStage(" ");
  EXPECT_EQ(stages.Mapa(), nullptr);
  EXPECT_EQ(stages.List().Selected(), -1);
  EXPECT_FALSE(stages.List().Entries()[0].info.Completada);
  EXPECT_EQ(resets, 1);
  // After engine.Dead(), no sprite and no map picture remain.
  engine.Dead();
  EXPECT_EQ(engine.Count(), 0u);
  EXPECT_EQ(mapImages.Count(), 0u);

  // A folder that is not a stage (or not a plain name) selects none, without a message.
  for (const char* name : {"Otra", "../Mapas/Prueba"}) {
    // 'Otra' is not a stage folder and the path is not a plain name, so neither loads and neither
    // shows a message.
    stages.LoadStage(name);
    EXPECT_EQ(stages.Mapa(), nullptr) << name;
  }
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace game
