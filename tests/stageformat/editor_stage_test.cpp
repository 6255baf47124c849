#include <gtest/gtest.h>

#include <string>

#include "platform/ini.h"
#include "stage_fixture.h"
#include "stageformat/editor_stage.h"
#include "stageformat/stage_load.h"

using stage_test::TempProgram;

namespace {

constexpr int kToday = 45000;

stage::EditorOpenResult Open(const TempProgram& p, bool readAll = true) {
  return stage::OpenEditorStage(p.Where(), readAll, kToday, nullptr);
}

// A stage as a hand or an older editor left it: a boss with Id 12 and a stop naming it, a
// normal enemy with Id 3, a stop naming nobody, events out of order, short lines.
void MakeOldStage(const TempProgram& p, int version) {
  p.MakeStage(std::to_string(version) +
                  "\r\nmade by hand\r\n"
                  "10,20,3,1,0,roca.bmp,0,\r\n"
                  "400,50,2,2,-1,roca.bmp,1,0,2,128,1,\r\n",
              "900,0,1000,100,2,0,30,0,1,12,0,900,0,0,0,A,M,\r\n"
              "100,0,500,50,7,-10,20,1,0,3,1,100,0,0,0,B,N,7,0,\r\n"
              "900,9,0,0,0,0,0,0,0,12,0,\r\n"
              "950,9,0,0,0,0,0,0,0,77,0,\r\n");
  p.Put("Config.ini", "[Configuracion]\r\nVersionEditor=" + std::to_string(version) + "\r\n");
  p.Put("Info.ini", "[Datos]\r\nFechaCreacion=15/03/2004\r\nMapa=mapa.pmg\r\n[Record]\r\nFase=999\r\n");
  p.PutShared("Enemigos/Enemigos.ini", "[Enemy07]\r\nParametro1Value=8\r\n");
}

}  // namespace

TEST(EditorStage, FormatsTheEditorOpens) {
  struct Case {
    const char* config;
    const char* map;
    bool opens;
    const char* error;
  } cases[] = {
      {"[Configuracion]\r\nVersionEditor=2\r\n", "2\r\n\r\n", false,
       "The stage is make with an earlier version of the Mapwright that is not compatible."},
      {"", "1\r\n\r\n", false, "The stage is make with an earlier version of the Mapwright that is not compatible."},
      {"[Configuracion]\r\nVersionEditor=3\r\n", "3\r\n\r\n", true, ""},
      {"[Configuracion]\r\nVersionEditor=13\r\n", "12\r\n\r\n", false,
       "The stage is make with an newer version of the Mapwright that is not compatible."},
      {stage_test::kConfig12, "13\r\n\r\n", false, "The version does not match."},
      {stage_test::kConfig12, "12\r\n\r\n1,1,", false, "Error loading stage."},
      {stage_test::kConfig12, "12\r\n\r\n1,1,1,1,0,lava.bmp,0,\r\n", false, "Error loading stage."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config + std::string(" / ") + c.map);
    TempProgram p;
    p.MakeStage(c.map, "");
    p.Put("Config.ini", c.config);
    stage::EditorOpenResult r = Open(p);
    EXPECT_EQ(r.stage != nullptr, c.opens);
    EXPECT_EQ(r.error.text, c.error);
    EXPECT_EQ(r.error.key, "");  // the editor's texts are its own
  }
}

TEST(EditorStage, OpeningByTheEditorsRules) {
  TempProgram p;
  MakeOldStage(p, 11);
  stage::EditorOpenResult r = Open(p);
  ASSERT_TRUE(r.stage) << r.error.text;
  const stage::EditorStage& d = *r.stage;
  EXPECT_EQ(d.info.FechaCreacion, 38061);      // 15 March 2004, read as date text
  EXPECT_EQ(d.info.FechaActualizacion, kToday);  // missing: today
  ASSERT_EQ(d.objects.size(), 2u);
  EXPECT_EQ(d.objects[0].AnimSpeed, 0);  // no 0 -> 10 rule in the editor
  ASSERT_EQ(d.enemyEvents.size(), 2u);
  EXPECT_EQ(d.enemyEvents[0].Valor, 12);  // file order
  EXPECT_EQ(d.enemyEvents[1].Param1, 8);  // from the shared kind
  ASSERT_EQ(d.stageEvents.size(), 2u);

  // Right after creating a stage the editor skips the map and the events.
  stage::EditorOpenResult bare = Open(p, false);
  ASSERT_TRUE(bare.stage);
  EXPECT_TRUE(bare.stage->objects.empty());
  EXPECT_TRUE(bare.stage->enemyEvents.empty());

  // A stage without events opens with none.
  ASSERT_EQ(std::remove((p.StageDir() + "/eventos.pme").c_str()), 0);
  stage::EditorOpenResult noEvents = Open(p);
  ASSERT_TRUE(noEvents.stage);
  EXPECT_TRUE(noEvents.stage->enemyEvents.empty());
  EXPECT_EQ(noEvents.stage->objects.size(), 2u);
}

TEST(EditorStage, SaveRenumbersAndRoundTrips) {
  TempProgram p;
  MakeOldStage(p, 11);
  stage::EditorOpenResult first = Open(p);
  ASSERT_TRUE(first.stage);
  stage::UserMessage message;
  ASSERT_TRUE(stage::SaveEditorStage(first.stage.get(), &message));
  EXPECT_EQ(message.text, "The stage have been saved.");

  // The boss comes first and takes Id 1, and so does its stop; the normal enemy is 2.
  EXPECT_EQ(p.Get("eventos.pme"),
            "100,0,500,50,7,-10,20,1,0,2,1,100,0,0,0,B,N,7,0,8,0,\r\n"
            "900,0,1000,100,2,0,30,0,1,1,0,900,0,0,0,A,M,7,0,0,0,\r\n"
            "900,9,0,0,0,0,0,0,0,1,0,900,0,0,0,A,N,7,0,0,0,\r\n"
            "950,9,0,0,0,0,0,0,0,0,0,950,0,0,0,A,N,7,0,0,0,\r\n");  // named no enemy
  // The map keeps the format it was opened with; Config.ini says 12 from now on.
  EXPECT_EQ(p.Get("mapa.pmg"), "11\r\n\r\n10,20,3,1,0,roca.bmp,0,0,0,255,0,\r\n400,50,2,2,-1,roca.bmp,1,0,2,128,1,\r\n");
  platform::IniFile config(p.StageDir() + "/Config.ini");
  EXPECT_EQ(config.ReadInteger("Configuracion", "VersionEditor", 0), 12);
  platform::IniFile info(p.StageDir() + "/Info.ini");
  EXPECT_EQ(info.ReadString("Datos", "Nombre", ""), "Test1");  // empty name: the folder's
  EXPECT_EQ(info.ReadInteger("Datos", "FechaCreacion", 0), 38061);
  EXPECT_EQ(info.ReadInteger("Record", "Fase", 0), 999);
  EXPECT_EQ(info.ReadString("Configuracion", "CRC", ""), first.stage->digest);

  // Saving twice in a row gives the same bytes (the renumbering is stable).
  const std::string names[] = {"mapa.pmg", "eventos.pme", "Config.ini", "Info.ini"};
  std::string before[4];
  for (int i = 0; i < 4; ++i) before[i] = p.Get(names[i]);
  ASSERT_TRUE(stage::SaveEditorStage(first.stage.get(), &message));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.Get(names[i]), before[i]) << names[i];

  // The game loads the saved stage without the tampering warning.
  stage::StageLoadResult game = stage::LoadStage(p.Root(), "Test1", kToday, nullptr);
  ASSERT_EQ(game.status, stage::LoadStatus::Loaded) << game.error.key;
  EXPECT_TRUE(game.warnings.empty());
  EXPECT_EQ(game.stage->mapVersion, 11);

  // Read again with the editor's rules, the stage reads the same.
  stage::EditorOpenResult second = Open(p);
  ASSERT_TRUE(second.stage);
  EXPECT_EQ(second.stage->objects, first.stage->objects);
  // The file holds the events in event order; the document keeps the order of the save.
  std::vector<stage::TEvento> saved = first.stage->enemyEvents;
  stage::SortEvents(&saved);
  EXPECT_EQ(second.stage->enemyEvents, saved);
  EXPECT_EQ(second.stage->stageEvents, first.stage->stageEvents);
  EXPECT_EQ(second.stage->info.FechaCreacion, first.stage->info.FechaCreacion);
  // Opened as format 12 now, its next save writes 12 on the map's first line, the rest unchanged.
  ASSERT_TRUE(stage::SaveEditorStage(second.stage.get(), &message));
  EXPECT_EQ(p.Get("mapa.pmg"), "12" + before[0].substr(2));
  EXPECT_EQ(p.Get("eventos.pme"), before[1]);
}

TEST(EditorStage, FailedSaveIsReported) {
  TempProgram p;
  MakeOldStage(p, 12);
  stage::EditorOpenResult r = Open(p);
  ASSERT_TRUE(r.stage);
  // The events file cannot be replaced: a folder stands in its way.
  ASSERT_EQ(std::system(("rm '" + p.StageDir() + "/eventos.pme' && mkdir -p '" + p.StageDir() +
                         "/eventos.pme/x'").c_str()),
            0);
  stage::UserMessage message;
  EXPECT_FALSE(stage::SaveEditorStage(r.stage.get(), &message));
  EXPECT_EQ(message.text, "Error saving stage");
}
