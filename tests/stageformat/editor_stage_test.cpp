#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/paths.h"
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
  // A refusal names the file, and the line when there is one, after the editor's text.
  struct Case {
    const char* config;
    const char* map;
    bool opens;
    const char* error;
    const char* where;
  } cases[] = {
      {"[Configuracion]\r\nVersionEditor=2\r\n", "2\r\n\r\n", false,
       "The stage is make with an earlier version of the Mapwright that is not compatible.", "Config.ini: "},
      {"", "1\r\n\r\n", false, "The stage is make with an earlier version of the Mapwright that is not compatible.",
       "Config.ini: "},
      {nullptr, "12\r\n\r\n", false, "Error loading stage.", "Config.ini: the file is missing"},
      {"[Configuracion]\r\nVersionEditor=3\r\n", "3\r\n\r\n", true, "", ""},
      {"[Configuracion]\r\nVersionEditor=13\r\n", "12\r\n\r\n", false,
       "The stage is make with an newer version of the Mapwright that is not compatible.", "Config.ini: "},
      {stage_test::kConfig12, "13\r\n\r\n", false, "The version does not match.", "mapa.pmg line 1: "},
      {stage_test::kConfig12, "12\r\n\r\n1,1,", false, "Error loading stage.", "mapa.pmg line 3: "},
      {stage_test::kConfig12, "12\r\n\r\n1,1,1,1,0,roca.bmp,0,\r\n1,1,1,1,0,lava.bmp,0,\r\n", false,
       "Error loading stage.", "mapa.pmg line 4: image \"lava.bmp\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.config ? c.config : "(no Config.ini)") + std::string(" / ") + c.map);
    TempProgram p;
    p.MakeStage(c.map, "");
    if (c.config) p.Put("Config.ini", c.config);
    else std::remove((p.StageDir() + "/Config.ini").c_str());
    stage::EditorOpenResult r = Open(p);
    EXPECT_EQ(r.stage != nullptr, c.opens);
    EXPECT_EQ(r.error.text.substr(0, std::string(c.error).size()), c.error);
    if (*c.where) EXPECT_NE(r.error.text.find(std::string("\n\n") + c.where), std::string::npos) << r.error.text;
    else EXPECT_EQ(r.error.text, c.error);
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
            "950,9,0,0,0,0,0,0,0,50077,0,950,0,0,0,A,N,7,0,0,0,\r\n");  // named no enemy: 77 + 50000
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
  std::string error;
  EXPECT_FALSE(stage::SaveEditorStage(r.stage.get(), &message, &error));
  EXPECT_EQ(message.text, "Error saving stage");
  EXPECT_EQ(error.rfind("eventos.pme: ", 0), 0u) << error;  // which file, and why
}

TEST(EditorStage, LinesNotUnderstoodAreToldAndKept) {
  struct Case {
    const char* events;
    std::vector<std::string> told;  // in the notice
  } cases[] = {
      {"100,0,500,50,7,0,20,0,0,1,0,\r\n100,0,5x0,50,7,0,20,0,0,2,0,\r\n\r\n300,1,0,0,0,0,0,0,0,16,0,\r\nabc,\r\n",
       {"2 lines were not understood", "line 2: 100,0,5x0,50,7,0,20,0,0,2,0,", "line 5: abc,"}},
      {"\x01\x02garbage\r\nmore garbage\r\n", {"2 lines were not understood (no event could be read)", "line 1:"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    TempProgram p;
    p.MakeStage("12\r\n\r\n", c.events);
    stage::EditorOpenResult r = Open(p);
    ASSERT_TRUE(r.stage) << r.error.text;
    for (const std::string& text : c.told) EXPECT_NE(r.notice.find(text), std::string::npos) << r.notice;
    // An edit, a save: the lines come back as they were, after the events.
    r.stage->objects.push_back(stage::MapObject{});
    r.stage->objects.back().Grafico = "roca.bmp";
    stage::UserMessage message;
    ASSERT_TRUE(stage::SaveEditorStage(r.stage.get(), &message));
    const std::string saved = p.Get("eventos.pme");
    for (const stage::KeptLine& kept : r.stage->keptEventLines)
      EXPECT_NE(("\r\n" + saved).find("\r\n" + kept.text + "\r\n"), std::string::npos) << saved;
    stage::EditorOpenResult again = Open(p);
    ASSERT_TRUE(again.stage);
    EXPECT_EQ(again.stage->keptEventLines.size(), r.stage->keptEventLines.size());
    EXPECT_EQ(again.stage->enemyEvents, r.stage->enemyEvents);
  }
}

TEST(EditorStage, SavesKeepEachFilesPermissions) {
  TempProgram p;
  MakeOldStage(p, 12);
  const std::string dir = p.StageDir();
  ASSERT_EQ(chmod((dir + "/mapa.pmg").c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir + "/eventos.pme").c_str(), 0640), 0);
  ASSERT_EQ(chmod((dir + "/Info.ini").c_str(), 0664), 0);
  stage::EditorOpenResult r = Open(p);
  ASSERT_TRUE(r.stage);
  const mode_t mask = umask(022);
  stage::UserMessage message;
  const bool saved = stage::SaveEditorStage(r.stage.get(), &message);
  umask(mask);
  ASSERT_TRUE(saved);
  auto mode = [&](const char* name) {
    struct stat st {};
    stat((dir + "/" + name).c_str(), &st);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode("mapa.pmg"), 0644u);
  EXPECT_EQ(mode("eventos.pme"), 0640u);
  EXPECT_EQ(mode("Info.ini"), 0664u);
  EXPECT_EQ(mode("Graficos.ini"), 0644u);  // new: readable by all, as the umask allows
}

// A save killed (SIGKILL) at each of its steps, then an open: every file old or every file new,
// and nothing of the save left in the folder.
TEST(EditorStage, ASaveCutShortIsFinishedOrUndoneAtTheNextOpen) {
  const std::string names[] = {"mapa.pmg", "eventos.pme", "Config.ini", "Enemigos.ini", "Graficos.ini", "Info.ini"};
  struct Cut {
    stage::SaveStep step;
    size_t index;
    bool newFiles;
  } cuts[] = {
      {stage::SaveStep::TemporariesWritten, 0, false}, {stage::SaveStep::Committed, 0, true},
      {stage::SaveStep::Renamed, 0, true},            {stage::SaveStep::Renamed, 2, true},
      {stage::SaveStep::Renamed, 4, true},            {stage::SaveStep::AllRenamed, 0, true},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(std::to_string(static_cast<int>(cut.step)) + "/" + std::to_string(cut.index));
    TempProgram p;
    MakeOldStage(p, 12);
    p.Put("Enemigos.ini", "[Enemy07A]\nNHits=3\n");
    p.Put("Graficos.ini", "[roca.bmp]\nFramesH=1\n");
    std::string old[6], fresh[6];
    for (int i = 0; i < 6; ++i) old[i] = p.Get(names[i]);
    // The save as it would be when finished, made in a copy of the folder.
    {
      TempProgram q;
      MakeOldStage(q, 12);
      q.Put("Enemigos.ini", "[Enemy07A]\nNHits=3\n");
      q.Put("Graficos.ini", "[roca.bmp]\nFramesH=1\n");
      stage::EditorOpenResult r = Open(q);
      ASSERT_TRUE(r.stage);
      r.stage->objects.pop_back();
      stage::UserMessage message;
      ASSERT_TRUE(stage::SaveEditorStage(r.stage.get(), &message));
      for (int i = 0; i < 6; ++i) fresh[i] = q.Get(names[i]);
    }
    for (int i = 0; i < 6; ++i) ASSERT_NE(old[i], fresh[i]) << names[i];
    stage::EditorOpenResult r = Open(p);
    ASSERT_TRUE(r.stage);
    r.stage->objects.pop_back();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      stage::UserMessage message;
      stage::SaveEditorStage(r.stage.get(), &message, nullptr, [&](stage::SaveStep step, size_t index) {
        if (step == cut.step && index == cut.index) kill(getpid(), SIGKILL);
      });
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    stage::EditorOpenResult reopened = Open(p);
    ASSERT_TRUE(reopened.stage) << reopened.error.text;
    EXPECT_NE(reopened.notice.find("The last save of this stage was cut short"), std::string::npos);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p.Get(names[i]), cut.newFiles ? fresh[i] : old[i]) << names[i];
    std::vector<std::string> left;
    for (const std::string& name : platform::ListFiles(p.StageDir(), ""))
      if (name[0] == '.') left.push_back(name);
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_EQ(Open(p).notice, "");  // nothing more to do
  }
}
