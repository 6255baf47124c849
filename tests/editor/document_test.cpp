// The editor's stage document: opening, creating, every edit undone and redone, the saved flag,
// and saves that fail half-way leaving the stage as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <functional>
#include <cstdio>
#include <map>
#include <sys/resource.h>

#include "../stageformat/stage_fixture.h"
#include "editor/document/field_rules.h"
#include "editor/document/level_defaults.h"
#include "editor/document/stage_document.h"
#include "platform/paths.h"
#include "stageformat/digest.h"
#include "stageformat/stage_list.h"
#include "stageformat/stage_report.h"

using editor::TMapa;
using stage_test::TempProgram;

namespace {

// Every Open, Create, CheckStage and Recover call below is given this one fixed day value, so no
// result depends on the real date.
constexpr int kToday = 45000;

// Builds stage Test1 with one map object using roca.bmp and an events file holding a boss with Id
// 12 at x 1000, two enemies of group 5 at x 500 and 548 (Ids 3 and 4), a Tipo 9 stop naming Id 12,
// and one Tipo 1 event. The tests below read their Ids, group and positions from these lines, so
// changing a line changes their expected numbers.
void MakeEditorStage(const TempProgram& p) {
  p.MakeStage("12\r\n\r\n10,20,3,1,0,roca.bmp,0,0,0,255,0,\r\n",
              "900,0,1000,100,2,0,30,0,1,12,0,900,0,0,0,A,M,7,0,0,0,\r\n"
              "100,0,500,50,7,-10,20,1,0,3,5,100,0,0,0,B,N,7,0,0,0,\r\n"
              "100,0,548,50,7,-10,20,0,0,4,5,100,0,0,0,B,N,7,1,0,0,\r\n"
              "900,9,0,0,0,0,0,0,0,12,0,\r\n"
              "1200,1,0,0,0,0,0,0,0,16,0,\r\n");
  // The shared kinds file: Enemy07's Parametro1Value of 8 is what Defaults("Enemy07", 'A').param1
  // returns. Enemy07 is still left out of EnemyKinds, which stops at Enemy01.
  p.PutShared("Enemigos/Enemigos.ini",
              "[Boss_01]\r\n[Boss_02]\r\n[Base_01]\r\n[Enemy01]\r\n[Enemy07]\r\nParametro1Value=8\r\n");
}

// Opens Test1 with the true flag and the fixed day. On failure it records a non-fatal failure
// carrying the error text and returns null, so callers check the pointer before using it.
std::unique_ptr<TMapa> OpenDoc(const TempProgram& p) {
  TMapa::OpenResult r = TMapa::Open(p.Root(), "Test1", true, kToday);
  EXPECT_TRUE(r.doc) << r.error.text;
  return std::move(r.doc);
}

// A copy of every part of the stage an edit can change, with the two ini files compared as text.
// Equal snapshots therefore mean an undo or redo brought back the whole document and not just one
// list.
struct Snapshot {
  std::vector<stage::MapObject> objects;
  std::vector<stage::TEvento> enemies, events;
  std::string nombre;
  int grid;
  stage::StageConfig config;
  std::string enemigos, graficos;
  explicit Snapshot(const TMapa& d)
      : objects(d.Stage().objects), enemies(d.Stage().enemyEvents), events(d.Stage().stageEvents),
        nombre(d.Stage().info.Nombre), grid(d.Stage().info.XGrid), config(d.Stage().config),
        enemigos(d.Stage().enemigosIni.ToString()), graficos(d.Stage().graficosIni.ToString()) {}
  // The defaulted comparison goes member by member, so it needs == on the stage types it holds.
  bool operator==(const Snapshot&) const = default;
};

// Every file under `dir` (relative name -> bytes), folders included as names.
void ReadTree(const std::string& dir, const std::string& prefix, std::map<std::string, std::string>* out) {
  // A folder that cannot be opened adds nothing, so a missing tree reads as an empty map.
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  // readdir gives no fixed order, but the result is a sorted map, so comparing two reads does not
  // depend on it.
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    std::string bytes;
    // A folder is stored as its name plus "/" with an empty value. A leftover empty folder or
    // temporary folder then shows up in a comparison, and the recursion prefixes nested names with
    // the same path. A file that cannot be read is skipped without a mark.
    if (platform::DirectoryExists(path)) {
      (*out)[prefix + name + "/"] = "";
      ReadTree(path, prefix + name + "/", out);
    } else if (platform::ReadFileBytes(path, bytes)) {
      (*out)[prefix + name] = bytes;
    }
  }
  // Closed only after the whole loop; every recursive call opens and closes its own handle.
  closedir(d);
}

}  // namespace

// Opening makes the four subfolders, empties a picture name whose file is absent, keeps one whose
// file exists in Enemigos, and leaves the document saved.
TEST(StageDocument, OpenMakesTheFoldersAndClearsMissingEnemyPictures) {
  TempProgram p;
  MakeEditorStage(p);
  // Written into the stage folder, unlike PutShared. Of these two pictures only jefe.bmp is
  // created next.
  p.Put("Enemigos.ini", "[Enemy01A]\r\nGrafico=nada.bmp\r\n[Boss_01B]\r\nGrafico=jefe.bmp\r\n");
  p.Put("Enemigos/jefe.bmp", "BM");
  auto doc = OpenDoc(p);
  ASSERT_TRUE(doc);
  for (const char* sub : {"Enemigos", "Graficos", "Lasers", "Musicas"})
    EXPECT_TRUE(platform::DirectoryExists(p.StageDir() + "/" + sub)) << sub;
  const std::vector<std::string> kinds = {"Boss_01", "Boss_02", "Base_01", "Enemy01"};
  EXPECT_EQ(doc->EnemyKinds(), kinds) << "kinds run while the shared file has their sections";
  // The default "?" is not returned, so the key is still there, now with an empty value, rather
  // than removed.
  EXPECT_EQ(doc->Stage().enemigosIni.ReadString("Enemy01A", "Grafico", "?"), "") << "names no file";
  EXPECT_EQ(doc->Stage().enemigosIni.ReadString("Boss_01B", "Grafico", ""), "jefe.bmp");
  // Base_01C never had a Grafico key, and clearing pictures must not create one.
  EXPECT_FALSE(doc->Stage().enemigosIni.ValueExists("Base_01C", "Grafico")) << "an absent key is not added";
  EXPECT_TRUE(doc->Saved());
  // 12 is the boss's Id and 5 the group of the two enemies; later edits number new enemies above
  // these.
  EXPECT_EQ(doc->LargestId(), 12);
  EXPECT_EQ(doc->LargestGrupo(), 5);
  EXPECT_EQ(doc->Defaults("Enemy07", 'A').param1, 8) << "from the shared kind section";
}

// Each case opens a fresh document from the same files, which are never saved. It then applies one
// edit and checks that the edit is a single undo step under the expected name, and that undo and
// redo move between the exact before and after snapshots.
TEST(StageDocument, EveryEditIsUndoneAndRedone) {
  TempProgram p;
  MakeEditorStage(p);
  stage::MapObject rock;
  rock.X = 300;
  rock.Y = 40;
  rock.Columnas = rock.Filas = 2;
  rock.Grafico = "roca.bmp";
  editor::EnemyPlacement boss;
  boss.picture = "Boss_02C";
  boss.x = 2000;
  boss.frameWidth = 100;
  // name is both the trace label and, for most cases, the undo name the edit must report.
  struct Case {
    const char* name;
    std::function<void(TMapa&)> edit;
  } cases[] = {
      {"add object", [&](TMapa& d) { d.AddObject(rock); }},
      {"move object", [&](TMapa& d) { d.MoveObject(0, rock); }},
      {"delete object", [](TMapa& d) { d.DeleteObject(0); }},
      {"add boss", [&](TMapa& d) { d.AddEnemies(editor::MakeEnemyEvents(boss, d.LargestId(), d.LargestGrupo())); }},
      {"move enemy",
       [](TMapa& d) {
         // Index 1 is the first of the two grouped enemies; index 0 is the boss.
         stage::TEvento e = d.Stage().enemyEvents[1];
         e.X += 40;
         d.MoveEnemy(1, e);
       }},
      {"delete boss", [](TMapa& d) { d.DeleteEnemy(0, false); }},
      {"delete group", [](TMapa& d) { d.DeleteEnemy(1, true); }},
      {"delete event", [](TMapa& d) { d.DeleteStageEvent(0); }},
      {"stage information",
       [](TMapa& d) {
         stage::StageInfo info = d.Stage().info;
         info.XGrid = 32;
         info.Nombre = "Otra";
         d.SetInfo(info);
       }},
      {"stage settings",
       [](TMapa& d) {
         stage::StageConfig config = d.Stage().config;
         config.Tiempo = 123;
         config.Fondo[2].Grafico = "roca.bmp";
         config.Musica[4] = "fin.mid";
         d.SetConfig(config);
       }},
      {"object field",
       [](TMapa& d) {
         // ReplaceObjects takes pairs of index and new object plus the undo name; here object 0
         // gets Plano set to 2.
         d.ReplaceObjects({{0, editor::EditObject(d.Stage().objects[0], editor::ObjectField::Plano, 2)}},
                          "object field");
       }},
      {"enemy field",
       [](TMapa& d) {
         // EditEnemy returns the index and enemy pairs that ReplaceEnemies then applies as one
         // step named "enemy field".
         d.ReplaceEnemies(editor::EditEnemy(d.Stage().enemyEvents, 1, editor::EnemyField::X, 520, true, true),
                          "enemy field");
       }},
      {"add event",
       [](TMapa& d) {
         // The event is checked against this fresh config with only music slot 1 set, not against
         // the document's own settings.
         stage::StageConfig config;
         config.Musica[1] = "a.mp3";
         d.AddStageEvent(*editor::CheckStageEvent({"1200", 12, ""}, config).event);
       }},
      {"boss cores and lasers",
       [](TMapa& d) {
         // EditIni runs the lambda on the chosen ini file and records the change as one undoable
         // step with the given name.
         d.EditIni(TMapa::IniId::Enemigos, [](platform::IniFile& ini) { ini.WriteInteger("Boss_01A", "Core1", 1); },
                   "boss cores and lasers");
       }},
      {"default type",
       [](TMapa& d) {
         d.EditIni(TMapa::IniId::Graficos, [](platform::IniFile& ini) { ini.WriteInteger("roca.bmp", "Tipo", 2); },
                   "default type");
       }},
  };
  // Cases do not share a document, so one case's history or changed state cannot leak into the
  // next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = OpenDoc(p);
    ASSERT_TRUE(doc);
    const Snapshot before(*doc);
    c.edit(*doc);
    const Snapshot after(*doc);
    // Guards against an edit that changes nothing, which would pass the undo checks trivially.
    EXPECT_FALSE(after == before);
    EXPECT_FALSE(doc->Saved());
    std::string name;
    ASSERT_TRUE(doc->Undo(&name));
    // Adding and deleting enemies report the fixed names "add enemy" and "delete enemy"; every
    // other case must report its own name.
    EXPECT_EQ(name, c.name == std::string("add boss") ? "add enemy"
                    : c.name == std::string("delete boss") || c.name == std::string("delete group") ? "delete enemy"
                                                                                                      : c.name);
    EXPECT_TRUE(Snapshot(*doc) == before);
    // Back at the opened state, the document counts as saved again even though it was never
    // written.
    EXPECT_TRUE(doc->Saved()) << "undone back to the opened state";
    // A second undo must fail, proving the edit made exactly one history step.
    EXPECT_FALSE(doc->Undo());
    ASSERT_TRUE(doc->Redo());
    EXPECT_TRUE(Snapshot(*doc) == after);
    // After one redo the redo side is empty again.
    EXPECT_FALSE(doc->Redo());
  }
}

// Deleting enemies also removes stage stops that name them, and a new boss gets a stop placed in
// position order.
TEST(StageDocument, DeletingEnemiesTakesTheirStops) {
  TempProgram p;
  MakeEditorStage(p);
  auto doc = OpenDoc(p);
  ASSERT_TRUE(doc);
  // Only the Tipo 9 stop names Id 12, so exactly one stage event is removed with it.
  doc->DeleteEnemy(0, false);  // the boss, Id 12
  ASSERT_EQ(doc->Stage().stageEvents.size(), 1u);
  EXPECT_EQ(doc->Stage().stageEvents[0].Tipo, 1) << "only the stop naming the boss went";
  // With the boss gone, index 0 is the first member of group 5, so true removes both members.
  doc->DeleteEnemy(0, true);   // a grouped enemy: its whole group
  EXPECT_TRUE(doc->Stage().enemyEvents.empty());
  // Undo restores the pair, ready for the delete without the group that follows.
  doc->Undo();
  EXPECT_EQ(doc->Stage().enemyEvents.size(), 2u);
  doc->DeleteEnemy(0, false);  // without the group: only that one
  EXPECT_EQ(doc->Stage().enemyEvents.size(), 1u);
  // A new boss's stop is kept in order of position.
  editor::EnemyPlacement boss;
  boss.picture = "Boss_01A";
  boss.x = 1000;
  boss.frameWidth = 10;
  // The new boss's Id comes from LargestId, so its stop names that new Id.
  doc->AddEnemies(editor::MakeEnemyEvents(boss, doc->LargestId(), doc->LargestGrupo()));
  ASSERT_EQ(doc->Stage().stageEvents.size(), 2u);
  // The new stop at 390 is inserted ahead of the remaining Tipo 1 event rather than appended after
  // it.
  EXPECT_EQ(doc->Stage().stageEvents[0].Tipo, 9);
  EXPECT_EQ(doc->Stage().stageEvents[0].PosInicial, 390);
}

// Saved compares the current place in the history with the place last saved, not the files on
// disk.
TEST(StageDocument, SavedFlagFollowsTheHistory) {
  TempProgram p;
  MakeEditorStage(p);
  auto doc = OpenDoc(p);
  ASSERT_TRUE(doc);
  stage::MapObject o = doc->Stage().objects[0];
  o.X += 20;
  doc->MoveObject(0, o);
  stage::UserMessage message;
  // The move makes the document unsaved first, so this save really writes a change.
  ASSERT_TRUE(doc->Save(&message));
  EXPECT_EQ(message.text, "The stage have been saved.");
  EXPECT_TRUE(doc->Saved());
  const std::string events = p.Get("eventos.pme");
  // The file gets Ids renumbered from 1, which is why the boss's line is found with Id 1 while the
  // document still holds 12.
  EXPECT_NE(events.find(",1,0,900,0,0,0,A,M,"), std::string::npos) << "the boss's Id is 1 in the file";
  EXPECT_EQ(doc->Stage().enemyEvents[0].Valor, 12) << "the document keeps its own Ids";
  doc->Undo();
  // The saved position is the one with the move, so undoing it leaves an unsaved state.
  EXPECT_FALSE(doc->Saved()) << "the saved state had the move";
  doc->Redo();
  EXPECT_TRUE(doc->Saved());
  // Delete then undo returns to the saved position, so the flag comes back.
  doc->DeleteObject(0);
  doc->Undo();
  EXPECT_TRUE(doc->Saved());
  // Back to the opened state, before the move, which is no longer the saved one.
  doc->Undo();
  // Adding here discards the redo branch that held the saved position, so no later undo or redo
  // can reach it again.
  doc->AddObject(o);  // a new edit drops the redo history: the saved state cannot come back
  EXPECT_FALSE(doc->CanRedo());
  doc->Undo();
  EXPECT_FALSE(doc->Saved());
  // Saving again with nothing changed writes the same bytes.
  doc->Redo();
  ASSERT_TRUE(doc->Save(&message));
  const std::string first = p.Get("eventos.pme") + p.Get("mapa.pmg") + p.Get("Info.ini") + p.Get("Enemigos.ini");
  ASSERT_TRUE(doc->Save(&message));
  EXPECT_EQ(p.Get("eventos.pme") + p.Get("mapa.pmg") + p.Get("Info.ini") + p.Get("Enemigos.ini"), first);
}

// Each case breaks the disk after the edits and checks that the failed save leaves the stage tree,
// read byte for byte, exactly as it was.
TEST(StageDocument, AFailedSaveLeavesEveryFileAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const TempProgram&)> breakIt, mendIt;
  } cases[] = {
      {"the disk fills up while the events are written",
       [](const TempProgram&) {
         // Files may not grow past 2000 bytes: mapa.pmg fits, eventos.pme does not.
         std::signal(SIGXFSZ, SIG_IGN);
         // Lowers the process's soft file size limit to 2000 bytes. With SIGXFSZ ignored, a write
         // past it fails with an error instead of killing the test process.
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 2000;
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       [](const TempProgram&) {
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         // Raises the soft limit back to the hard limit before the signal is restored, so later
         // cases and cleanup can write freely.
         limit.rlim_cur = limit.rlim_max;
         setrlimit(RLIMIT_FSIZE, &limit);
         std::signal(SIGXFSZ, SIG_DFL);
       }},
      {"Info.ini cannot be replaced after the other five were",
       [](const TempProgram& p) {
         // Info.ini becomes a folder that is not empty, so putting a file at that name fails after
         // the other files are already handled.
         ASSERT_EQ(std::system(("rm '" + p.StageDir() + "/Info.ini' && mkdir -p '" + p.StageDir() + "/Info.ini/x'").c_str()), 0);
       },
       [](const TempProgram&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgram p;
    MakeEditorStage(p);
    auto doc = OpenDoc(p);
    ASSERT_TRUE(doc);
    // Enough enemies for an events file well above 2000 bytes, and a changed map.
    editor::EnemyPlacement row;
    row.picture = "Enemy01A";
    row.x = 3000;
    row.frameWidth = 30;
    row.instances = 15;
    for (int i = 0; i < 4; ++i) doc->AddEnemies(editor::MakeEnemyEvents(row, doc->LargestId(), doc->LargestGrupo()));
    // Removing the object changes the map as well, so both files have new content to write.
    doc->DeleteObject(0);
    // Broken before the tree is read, so the broken state itself is the baseline the failed save
    // must keep.
    c.breakIt(p);
    std::map<std::string, std::string> before, after;
    ReadTree(p.StageDir(), "", &before);
    stage::UserMessage message;
    std::string error;
    const bool saved = doc->Save(&message, &error);
    // Mended right after the save and before any check, so a failed expectation cannot leave the
    // limit in place for later writes.
    c.mendIt(p);
    EXPECT_FALSE(saved);
    EXPECT_EQ(message.text, "Error saving stage");
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(doc->Saved());
    ReadTree(p.StageDir(), "", &after);
    // The maps hold names and bytes, so one comparison catches a changed file and a leftover
    // temporary file or folder.
    EXPECT_EQ(after, before) << "every file byte for byte, and no temporary file left";
    // Checks that the tree was really read, so two empty maps cannot pass the comparison.
    EXPECT_GT(before.size(), 8u);
  }
}

// Every case must give no document and a non-empty error, never a partly loaded stage.
TEST(StageDocument, MalformedStagesAreNeverHalfOpened) {
  struct Case {
    const char* name;
    std::function<void(const TempProgram&)> make;
  } cases[] = {
      {"no files at all", [](const TempProgram&) {}},
      {"format 2", [](const TempProgram& p) { MakeEditorStage(p); p.Put("Config.ini", "[Configuracion]\r\nVersionEditor=2\r\n"); }},
      {"format 13", [](const TempProgram& p) { MakeEditorStage(p); p.Put("Config.ini", "[Configuracion]\r\nVersionEditor=13\r\n"); }},
      {"map newer than the stage", [](const TempProgram& p) { MakeEditorStage(p); p.Put("mapa.pmg", "13\r\n\r\n"); }},
      {"map naming a missing picture", [](const TempProgram& p) { MakeEditorStage(p); p.Put("mapa.pmg", "12\r\n\r\n1,1,1,1,0,nada.bmp,0,\r\n"); }},
      {"map line cut short", [](const TempProgram& p) { MakeEditorStage(p); p.Put("mapa.pmg", "12\r\n\r\n1,1,1,\r\n"); }},
      {"binary junk", [](const TempProgram& p) {
         MakeEditorStage(p);
         // The explicit length keeps the embedded zero byte, which the C-string constructor would
         // stop at.
         p.Put("mapa.pmg", std::string("\x00\xff\x12,,,\n\n\x80", 9));
         p.Put("Config.ini", std::string("[Configuracion\x00]\xff", 16));
       }},
      {"Config.ini is a folder", [](const TempProgram& p) {
         MakeEditorStage(p);
         // Config.ini becomes an empty folder of the same name.
         ASSERT_EQ(std::system(("rm '" + p.StageDir() + "/Config.ini' && mkdir '" + p.StageDir() + "/Config.ini'").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgram p;
    c.make(p);
    TMapa::OpenResult r = TMapa::Open(p.Root(), "Test1", true, kToday);
    EXPECT_FALSE(r.doc);
    EXPECT_FALSE(r.error.text.empty());
  }
  TempProgram p;
  // Folders that climb out of Mapas, are empty, or are nested are refused, even in a tree with no
  // stages.
  for (const char* folder : {"../Test1", "", "Mapas/x"}) EXPECT_FALSE(TMapa::Open(p.Root(), folder, true, kToday).doc) << folder;
}

// Create returns an empty string on success, or the refusal text, and makes nothing when it
// refuses.
TEST(StageDocument, CreatingAStage) {
  TempProgram p;
  MakeEditorStage(p);
  struct Case { const char* id; const char* refusal; } cases[] = {
      {"", editor::document_text::kNoIdentifier},
      {"  \t", editor::document_text::kNoIdentifier},
      {"../fuera", editor::document_text::kBadIdentifier},
      {"Test1", editor::document_text::kAlreadyExists},
      {"TEST1", editor::document_text::kAlreadyExists},
      {" Nueva Fase ", ""},
  };
  for (const Case& c : cases) {
    std::string folder;
    EXPECT_EQ(TMapa::Create(p.Root(), c.id, &folder, kToday), c.refusal) << c.id;
  }
  // An identifier the files cannot hold is refused, naming its characters; nothing is made.
  std::string folder;
  const std::string refusal = TMapa::Create(p.Root(), "Мир2", &folder, kToday);
  // rfind with position 0 can only match at the start, so this checks that the refusal begins with
  // kCodePage.
  EXPECT_EQ(refusal.rfind(editor::document_text::kCodePage, 0), 0u) << refusal;
  // The refusal lists the offending characters separated by spaces.
  EXPECT_NE(refusal.find("М и р"), std::string::npos) << refusal;
  // Refusing this name must not leave a folder behind.
  EXPECT_FALSE(platform::DirectoryExists(p.Root() + "/Mapas/Мир2"));

  // The new stage is whole at once, before any save: all six files, listed by the editor and the
  // game, clean for the stage tool, its digest stored.
  const std::string dir = p.Root() + "/Mapas/NuevaFase";
  for (const char* sub : {"Enemigos", "Graficos", "Lasers", "Musicas"}) EXPECT_TRUE(platform::DirectoryExists(dir + "/" + sub));
  for (const char* file : {"mapa.pmg", "eventos.pme", "Config.ini", "Enemigos.ini", "Graficos.ini", "Info.ini"})
    EXPECT_TRUE(platform::FileExists(dir + "/" + file)) << file;
  // The stage must appear both in the editor's list and in the game's list.
  const auto listed = stage::ListEditorStages(p.Root());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "NuevaFase"), listed.end());
  bool inGame = false;
  for (const stage::StageListing& l : stage::ListStages(p.Root())) inGame = inGame || l.folder == "NuevaFase";
  EXPECT_TRUE(inGame);
  // The result of LocateStage is used directly, so the new stage must be found.
  const stage::StageCheck check = stage::CheckStage(*stage::LocateStage(p.Root(), "NuevaFase"), kToday);
  EXPECT_TRUE(check.entries.empty()) << stage::FormatCheck(check);
  EXPECT_FALSE(check.gameRefuses || check.editorRefuses) << stage::FormatCheck(check);
  TMapa::OpenResult r = TMapa::Open(p.Root(), "NuevaFase", true, kToday);
  ASSERT_TRUE(r.doc) << r.error.text;
  EXPECT_EQ(r.doc->Stage().config.VersionEditor, 12);
  EXPECT_EQ(r.doc->Stage().info.Nombre, "NuevaFase");
  // The digest stored at creation must equal one computed now over the folder, so the stage starts
  // consistent.
  EXPECT_EQ(r.doc->Stage().info.CRC, stage::StageDigest(dir));
  // The refused "../fuera" must not have made a folder outside Mapas.
  EXPECT_FALSE(platform::DirectoryExists(p.Root() + "/fuera"));
}

// A stage whose Info.ini lacks the digest (made by hand, or by an older editor's New) gets it
// with a save, even without an edit; one that holds the right digest keeps its bytes.
TEST(StageDocument, SaveWithoutEditsStoresAMissingDigest) {
  TempProgram p;
  MakeEditorStage(p);
  // An Info.ini with no CRC key, as a hand-made stage would have.
  p.Put("Info.ini", "[Datos]\r\nNombre=Test1\r\n");
  std::unique_ptr<TMapa> doc = OpenDoc(p);
  doc->RememberOpened();
  stage::UserMessage message;
  ASSERT_TRUE(doc->Save(&message)) << message.text;
  const std::string digest = stage::StageDigest(p.StageDir());
  // The stored digest is the CRC key of the Configuracion section and must equal the one computed
  // over the saved folder.
  EXPECT_EQ(platform::IniFile(p.StageDir() + "/Info.ini").ReadString("Configuracion", "CRC", ""), digest);
  std::string before, after;
  ASSERT_TRUE(platform::ReadFileBytes(p.StageDir() + "/Info.ini", before));
  // A second open and save of the now-correct stage must leave Info.ini byte-identical.
  std::unique_ptr<TMapa> again = OpenDoc(p);
  again->RememberOpened();
  ASSERT_TRUE(again->Save(&message));
  ASSERT_TRUE(platform::ReadFileBytes(p.StageDir() + "/Info.ini", after));
  EXPECT_EQ(after, before);
}

// Work kept in a recovery file comes back whole as one undoable, unsaved edit; files changed by
// another window are noticed; Save As makes a new stage with the pictures and leaves the old.
TEST(StageDocument, RecoverChangedOnDiskAndSaveAs) {
  TempProgram p;
  MakeEditorStage(p);
  // The picture exists only so Save As can be seen to copy the Graficos folder.
  p.Put("Graficos/roca.bmp", "not read here");
  std::unique_ptr<TMapa> doc = OpenDoc(p);
  doc->RememberOpened();
  stage::MapObject o = doc->Stage().objects[0];
  o.X = 777;
  doc->AddObject(o);
  doc->DeleteEnemy(0, false);
  stage::StageInfo info = doc->Stage().info;
  info.AutorNombre = "Ana";
  doc->SetInfo(info);
  // The recovery content is the document's formatted files, keyed by file name.
  const stage::StageFiles kept = stage::FormatStageFiles(doc->Stage());
  const std::string keptEvents = kept.at("eventos.pme");

  // Opened from disk, which still lacks doc's edits because doc was never saved.
  std::unique_ptr<TMapa> fresh = OpenDoc(p);
  fresh->RememberOpened();
  // The whole recovered content is one history step, undone below in a single Undo.
  ASSERT_TRUE(fresh->Recover(kept, kToday));
  EXPECT_FALSE(fresh->Saved());
  EXPECT_EQ(stage::FormatStageFiles(fresh->Stage()), kept) << "the recovered work is whole";
  EXPECT_EQ(fresh->Stage().objects.size(), 2u);
  EXPECT_EQ(fresh->Stage().info.AutorNombre, "Ana");
  ASSERT_TRUE(fresh->Undo());
  EXPECT_TRUE(fresh->Saved()) << "undoing the recovery gives the stage as on the disk";
  ASSERT_TRUE(fresh->Redo());
  // Recovery content missing Config.ini is refused as a whole.
  stage::StageFiles broken = kept;
  broken.erase("Config.ini");
  EXPECT_FALSE(fresh->Recover(broken, kToday));

  // Another window saves: both notice it; the one that saved does not.
  EXPECT_TRUE(doc->ChangedOnDisk().empty());
  stage::UserMessage message;
  // The saving document does not report its own write as a change on disk.
  ASSERT_TRUE(fresh->Save(&message)) << message.text;
  EXPECT_TRUE(fresh->ChangedOnDisk().empty());
  const std::vector<std::string> changed = doc->ChangedOnDisk();
  // Only the three files touched by the recovered edits differ; Config.ini and the two kind files
  // kept their bytes.
  EXPECT_EQ(changed, (std::vector<std::string>{"mapa.pmg", "eventos.pme", "Info.ini"}));

  // Save As: a new folder with the pictures; the old stage's files as they were.
  std::string oldEvents;
  ASSERT_TRUE(platform::ReadFileBytes(p.StageDir() + "/eventos.pme", oldEvents));
  // Save As refuses a folder that already holds a stage, with the same text Create uses.
  EXPECT_EQ(doc->SaveAs(p.Root(), "Test1", &message), editor::document_text::kAlreadyExists);
  // After success the document follows Copia, counts as saved, and compares against Copia's files.
  EXPECT_EQ(doc->SaveAs(p.Root(), "Copia", &message), "") << message.text;
  EXPECT_EQ(doc->Folder(), "Copia");
  EXPECT_TRUE(doc->Saved());
  EXPECT_TRUE(doc->ChangedOnDisk().empty());
  const std::string copy = p.Root() + "/Mapas/Copia";
  EXPECT_TRUE(platform::FileExists(copy + "/Graficos/roca.bmp"));
  std::string events;
  ASSERT_TRUE(platform::ReadFileBytes(copy + "/eventos.pme", events));
  // Copia holds doc's own content, which matches what was recovered and saved to Test1.
  EXPECT_EQ(events, keptEvents);
  EXPECT_EQ(platform::IniFile(copy + "/Info.ini").ReadString("Configuracion", "CRC", ""), stage::StageDigest(copy));
  std::string still;
  ASSERT_TRUE(platform::ReadFileBytes(p.StageDir() + "/eventos.pme", still));
  // Test1 keeps what fresh saved; Save As wrote nothing into the old folder.
  EXPECT_EQ(still, oldEvents);
}

// Opening and saving without an edit changes no byte of any file and no digest, whatever odd but
// legal form the files have; an edit rewrites only the files it touches.
TEST(StageDocument, UntouchedContentSavesByteIdentical) {
  // The six stage files, whose bytes are compared one by one after the edit.
  const char* kFiles[] = {"mapa.pmg", "eventos.pme", "Config.ini", "Enemigos.ini", "Graficos.ini", "Info.ini"};
  struct Case {
    const char* name;
    std::function<void(const TempProgram&)> make;
  } cases[] = {
      {"as the editor writes it", [](const TempProgram& p) { MakeEditorStage(p); }},
      {"line feeds, blanks, comments, odd case",
       [](const TempProgram& p) {
         MakeEditorStage(p);
         // Line feeds only, a comment line and an upper-case picture name, all of which must
         // survive an untouched save.
         p.Put("mapa.pmg", "12\n; drawn by hand\n10,20,3,1,0,ROCA.bmp,0,\n");
         p.Put("eventos.pme", "\n  \n900,9,0,0,0,0,0,0,0,3,0,\n100,0,500,50,7,-10,20,1,0,3,5,\n\n");
         p.Put("Config.ini", "; settings\n[configuracion]\nversioneditor = 12\n[Datos]\nNivel=3\nExtra=kept\n");
         p.Put("Enemigos.ini", "[Enemy07B]\nNHits=3\n\n[Enemy07A]\r\nGrafico=\r\n");
         p.Put("Graficos.ini", "[roca.bmp]\r\nFramesH=1\r\n");
         p.Put("Info.ini", "[Datos]\nNombre=Odd\n[Record]\nFase=12345\n");
       }},
      {"no Enemigos.ini nor Graficos.ini, Ids out of order",
       [](const TempProgram& p) {
         MakeEditorStage(p);
         std::remove((p.StageDir() + "/Enemigos.ini").c_str());
         std::remove((p.StageDir() + "/Graficos.ini").c_str());
         // Ids 40 and 2 are out of order and must not be renumbered by a save without edits.
         p.Put("eventos.pme", "5,0,805,10,1,0,0,0,0,40,0,5,0,0,0,A,N,7,0,0,0,\r\n3,0,803,10,1,0,0,0,0,2,0,\r\n");
       }},
      {"an older format with dates as text",
       [](const TempProgram& p) {
         MakeEditorStage(p);
         p.Put("Config.ini", "[Configuracion]\r\nVersionEditor=11\r\n");
         p.Put("mapa.pmg", "11\r\n\r\n10,20,3,1,0,roca.bmp,0,\r\n");
         p.Put("Info.ini", "[Datos]\r\nFechaCreacion=15/03/2004\r\n");
       }},
      {"a line not understood",
       [](const TempProgram& p) {
         MakeEditorStage(p);
         p.Put("eventos.pme", "100,0,500,50,7,-10,20,1,0,3,5,\r\nthis is no event\r\n300,1,0,0,0,0,0,0,0,16,0,\r\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgram p;
    c.make(p);
    // With its digest in Info.ini, as saved (a stage without one gets it: the test above).
    std::string info;
    // Appends a CRC section computed over the files, so each case starts with a correct stored
    // digest.
    platform::ReadFileBytes(p.StageDir() + "/Info.ini", info);
    p.Put("Info.ini", info + "[Configuracion]\r\nCRC=" + stage::StageDigest(p.StageDir()) + "\r\n");
    std::map<std::string, std::string> before, after;
    // Read before Open, so the folders Open creates appear only in the later read.
    ReadTree(p.StageDir(), "", &before);
    auto doc = OpenDoc(p);
    ASSERT_TRUE(doc);
    doc->ScanGraphics({});  // as the view does when it opens a stage
    doc->RememberOpened();
    // Kept to check that a save without edits leaves the document's digest unchanged.
    const std::string digest = doc->Stage().digest;
    stage::UserMessage message;
    std::string error;
    ASSERT_TRUE(doc->Save(&message, &error)) << error;
    ReadTree(p.StageDir(), "", &after);
    // These folders did not exist before opening, so they are dropped before the trees are
    // compared.
    for (const char* f : {"Enemigos/", "Lasers/", "Musicas/"}) after.erase(f);  // made at opening
    EXPECT_EQ(after, before);
    EXPECT_EQ(doc->Stage().digest, digest);

    // One object moved: mapa.pmg and the digest in Info.ini change, nothing else.
    stage::MapObject moved = doc->Stage().objects.at(0);
    moved.X += 40;
    doc->MoveObject(0, moved);
    ASSERT_TRUE(doc->Save(&message, &error)) << error;
    std::map<std::string, std::string> edited;
    ReadTree(p.StageDir(), "", &edited);
    for (const char* f : kFiles) {
      const std::string name = f;
      // For the older-format stage no file is compared; for the others only mapa.pmg and Info.ini
      // may differ.
      const bool expectChange = std::string(f) == "mapa.pmg" || std::string(f) == "Info.ini" ||
                                std::string(c.name) == "an older format with dates as text";
      if (!expectChange) {
        EXPECT_EQ(edited[name], after[name]) << f;
      }
    }
    // Whatever the case, the moved object must change mapa.pmg.
    EXPECT_NE(edited["mapa.pmg"], after["mapa.pmg"]);
  }
}

// Moving, pasting and deleting a mix of objects and enemies is one undo step each time.
TEST(StageDocument, SeveralAtOnceAreOneEdit) {
  TempProgram p;
  MakeEditorStage(p);
  auto doc = OpenDoc(p);
  ASSERT_TRUE(doc);
  const Snapshot start(*doc);
  // Nudge an object and two enemies: one undo puts them all back.
  doc->MoveSeveral({0}, {1, 2}, 1, -2, "nudge");
  EXPECT_EQ(doc->Stage().objects[0].X, 11);
  EXPECT_EQ(doc->Stage().enemyEvents[1].X, 501);
  EXPECT_EQ(doc->Stage().enemyEvents[1].Y, 48);
  EXPECT_EQ(doc->Stage().enemyEvents[2].PosInicial, 1);  // 549 - 800, at least 1
  doc->Undo();
  EXPECT_TRUE(Snapshot(*doc) == start);

  // Paste copies of the boss (with its stop) and the group of two, 2000 pixels on.
  std::vector<stage::TEvento> enemies = {doc->Stage().enemyEvents[0], doc->Stage().enemyEvents[1],
                                         doc->Stage().enemyEvents[2]};
  // Pastes 2000 pixels to the right. New Ids follow LargestId 12 (13, 14, 15), the copied pair
  // gets the new group 6, and the boss copy goes from 1000 to 3000.
  doc->PasteSeveral({doc->Stage().objects[0]}, enemies, doc->Stage().stageEvents, 2000, 0);
  const auto& e = doc->Stage().enemyEvents;
  ASSERT_EQ(e.size(), 6u);
  EXPECT_EQ(e[3].Valor, 13);
  EXPECT_EQ(e[4].Valor, 14);
  EXPECT_EQ(e[5].Valor, 15);
  EXPECT_EQ(e[4].Grupo, 6);
  EXPECT_EQ(e[5].Grupo, 6) << "copies of one group stay one group";
  EXPECT_EQ(e[3].X, 3000);
  EXPECT_EQ(e[3].PosInicial, 2200);
  EXPECT_EQ(doc->Stage().objects.size(), 2u);
  int stops = 0;
  // Each comparison adds 1 or 0, counting the stops that name the boss copy at its moved position.
  for (const stage::TEvento& s : doc->Stage().stageEvents) stops += s.Tipo == 9 && s.Valor == 13 && s.PosInicial == 2200;
  EXPECT_EQ(stops, 1) << "the boss copy brings its stop, moved with it";
  doc->Undo();
  EXPECT_TRUE(Snapshot(*doc) == start);

  // Delete the object and the boss: its stop goes too; one undo.
  doc->DeleteSeveral({0}, {0});
  EXPECT_TRUE(doc->Stage().objects.empty());
  ASSERT_EQ(doc->Stage().enemyEvents.size(), 2u);
  for (const stage::TEvento& s : doc->Stage().stageEvents) EXPECT_NE(s.Tipo, 9);
  doc->Undo();
  EXPECT_TRUE(Snapshot(*doc) == start);
}

// "End of stage" stays on the last boss in x order whatever the author adds, moves, pastes or
// deletes, and undoing each step gives the flags back as they were.
TEST(StageDocument, OnlyTheLastBossEndsTheStage) {
  TempProgram p;
  MakeEditorStage(p);  // one boss, at x 1000, ending the stage
  auto doc = OpenDoc(p);
  ASSERT_TRUE(doc);
  // The x of every boss that ends the stage.
  const auto ending = [&] {
    std::vector<int> xs;
    for (const stage::TEvento& e : doc->Stage().enemyEvents)
      if (e.ClaseLetter() == 'M' && e.FinFase) xs.push_back(e.X);
    return xs;
  };
  // On no match it records a failure and returns index 0, so the step still runs on a wrong index.
  const auto bossAt = [&](int x) {
    for (size_t i = 0; i < doc->Stage().enemyEvents.size(); ++i)
      if (doc->Stage().enemyEvents[i].ClaseLetter() == 'M' && doc->Stage().enemyEvents[i].X == x) return i;
    ADD_FAILURE() << "no boss at " << x;
    return size_t{0};
  };
  const auto addBoss = [&](int x) {
    editor::EnemyPlacement boss;
    boss.picture = "Boss_01A";
    boss.x = x;
    boss.frameWidth = 100;
    doc->AddEnemies(editor::MakeEnemyEvents(boss, doc->LargestId(), doc->LargestGrupo()));
  };
  struct Step {
    const char* what;
    std::function<void()> edit;
    std::vector<int> ends;
  } steps[] = {
      {"a mid-boss added before the last", [&] { addBoss(500); }, {1000}},
      {"a boss added after the last", [&] { addBoss(3000); }, {3000}},
      {"the last boss moved before the others",
       [&] {
         stage::TEvento e = doc->Stage().enemyEvents[bossAt(3000)];
         e.X = 200;
         doc->MoveEnemy(bossAt(3000), e);
       },
       {1000}},
      {"the mid-boss dragged past the last", [&] { doc->MoveSeveral({}, {bossAt(500)}, 2000, 0); }, {2500}},
      {"the last boss deleted", [&] { doc->DeleteSeveral({}, {bossAt(2500)}); }, {1000}},
      {"a boss pasted after the last",
       [&] { doc->PasteSeveral({}, {doc->Stage().enemyEvents[bossAt(1000)]}, {}, 4000, 0); },
       {5000}},
      {"the last boss's X field typed before the others",
       [&] {
         stage::TEvento e = doc->Stage().enemyEvents[bossAt(5000)];
         e.X = 100;
         doc->ReplaceEnemies({{bossAt(5000), e}}, "enemy field");
       },
       {1000}},
      {"End of stage ticked on a mid-boss by hand (kept)",
       [&] {
         // A flag set by hand through the field is kept, so two bosses end the stage, listed in
         // event order.
         stage::TEvento e = doc->Stage().enemyEvents[bossAt(100)];
         e.FinFase = true;
         doc->ReplaceEnemies({{bossAt(100), e}}, "enemy field");
       },
       {1000, 100}},
  };
  // Records the flags before each step, so the reverse undo loop can compare each state.
  std::vector<std::vector<int>> before;
  for (const Step& s : steps) {
    before.push_back(ending());
    s.edit();
    EXPECT_EQ(ending(), s.ends) << s.what;
  }
  // Counts down from the step count without wrapping the unsigned index below zero.
  for (size_t i = std::size(steps); i-- > 0;) {
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(ending(), before[i]) << "undoing: " << steps[i].what;
  }
}

// A boss the stage has not tuned starts with the speed and shot chance of the shipped bosses of
// the stage's level; one the stage's Enemigos.ini tunes keeps its own.
TEST(StageDocument, NewBossesStartAsTheShippedBossesOfTheLevel) {
  TempProgram p;
  MakeEditorStage(p);
  // Only Boss_02A is tuned by the stage, with a shot chance of 77.
  p.Put("Enemigos.ini", "[Boss_02A]\r\nDisparo=77\r\n");
  auto doc = OpenDoc(p);
  ASSERT_TRUE(doc);
  for (int nivel : {1, 2, 5}) {
    stage::StageConfig config = doc->Stage().config;
    config.Nivel = nivel;
    doc->SetConfig(config);
    // The untuned Boss_01's defaults must follow the level just set, for each of the three levels.
    const editor::LevelBossDefaults level = editor::BossDefaultsForLevel(nivel);
    const editor::KindDefaults untuned = doc->Defaults("Boss_01", 'A');
    EXPECT_EQ(untuned.disparo, level.disparo) << nivel;
    EXPECT_EQ(untuned.velocidad, level.velocidad) << nivel;
    EXPECT_EQ(doc->Defaults("Boss_02", 'A').disparo, 77) << nivel;
    EXPECT_GE(level.laserDelay, 1500) << "the shared 500 ms is harsher than any shipped boss";
  }
  // A normal kind keeps 25 whatever the level.
  EXPECT_EQ(doc->Defaults("Enemy07", 'A').disparo, 25) << "normal enemies are not touched";

  // The first Boss_01C added gets the level's laser pauses (level 5 now) in the stage's
  // Enemigos.ini, in the same edit; a second one and an already placed kind change nothing.
  const platform::IniFile& ini = doc->Stage().enemigosIni;
  const auto add = [&](const char* picture) {
    editor::EnemyPlacement boss;
    boss.picture = picture;
    boss.x = 3000;
    boss.frameWidth = 100;
    doc->AddEnemies(editor::MakeEnemyEvents(boss, doc->LargestId(), doc->LargestGrupo()));
  };
  add("Boss_01C");
  for (const char* key : {"Laser1Delay", "Laser2Delay", "Laser3Delay"})
    EXPECT_EQ(ini.ReadInteger("Boss_01C", key, 0), 3000) << key;
  const std::string once = ini.ToString();
  add("Boss_01C");
  // A second Boss_01C leaves the ini text unchanged.
  EXPECT_EQ(ini.ToString(), once);
  // Boss_02A is already in the stage, so no laser pauses are added for it.
  add("Boss_02A");  // placed in the stage already (at x 1000): it keeps what it plays with
  EXPECT_FALSE(ini.ValueExists("Boss_02A", "Laser1Delay"));
  ASSERT_TRUE(doc->Undo());
  ASSERT_TRUE(doc->Undo());
  ASSERT_TRUE(doc->Undo());
  // Three undos take back the three adds; the section goes with the first, showing it was written
  // in that edit.
  EXPECT_FALSE(ini.SectionExists("Boss_01C")) << "undone with the boss";
}
