/*
 * Builds a stage in a throw-away program folder and checks what the game's loader returns: a fully
 * read stage, a refusal with a message key and an optional download address, or NotPresent. Each
 * test writes its files with TempProgram and, where needed, seals the digest into Info.ini as the
 * editor does. It then calls LoadStage, or the re-read helpers ReadStageEvents and ReadStageMap on
 * the loaded stage's location. The list tests lay out sibling folders under Mapas and check the
 * game's sort order, its defaults, the preview lookup and the per-language texts chosen by
 * ShownTexts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ini.h"
#include "stage_fixture.h"
#include "stageformat/digest.h"
#include "stageformat/stage_list.h"
#include "stageformat/stage_load.h"

using stage::LoadStatus;
using stage_test::TempProgram;

namespace {

constexpr int kToday = 45000;
// A format-12 map: the version line, a blank line, then one object line naming roca.bmp, the one
// image MakeStage writes; the valid-stage test expects exactly one object from it.
const char* kMap = "12\r\n\r\n100,200,3,1,0,roca.bmp,0,\r\n";
// Two event lines; the valid-stage test expects one enemy event from them, a stage length equal to
// the 3800 in the first line, and a stage event whose Valor the loader sets to 16.
const char* kEvents = "3000,0,3800,200,7,0,50,0,0,5,0,\r\n2500,1,0,0,0,0,0,0,0,0,0,\r\n";

// Stores the digest as the editor does after a save.
void SealDigest(const TempProgram& p) {
  // The CRC goes into [Configuracion] of Info.ini. Each test calls this after its last Put so that
  // the stored value matches the files as loaded; the "tampered" case skips it and expects warning
  // m15.
  platform::IniFile info(p.StageDir() + "/Info.ini");
  info.WriteString("Configuracion", "CRC", stage::StageDigest(p.StageDir()));
  // ASSERT_TRUE in a helper ends only the helper; the calling test carries on after a failed save.
  ASSERT_TRUE(info.Save());
}

}  // namespace

TEST(StageLoad, ReadsEverythingOfAValidStage) {
  TempProgram p;
  // Musica1 names a file that exists under Musicas only in another case, and Musica2 names no file
  // at all; the background picture is given as ROCA.bmp while the file on disk is roca.bmp.
  p.MakeStage(kMap, kEvents, "[Datos]\r\nMusica1=tema.mp3\r\nMusica2=falta.mp3\r\n[Fondo1]\r\nGrafico=ROCA.bmp\r\n");
  p.Put("Musicas/Tema.MP3", "ID3");
  // Graficos.ini gives roca.bmp two frames, which come back through mapImages.FramesOf.
  p.Put("Graficos.ini", "[roca.bmp]\r\nFramesH=2\r\n");
  // PutShared writes outside Mapas/Test1, into the program folder, where the loader reads the
  // shared enemy data.
  p.PutShared("Enemigos/Enemigos.ini", "[Enemy07]\r\nNHits=4\r\n");
  SealDigest(p);
  stage::StageLoadResult r = stage::LoadStage(p.Root(), "Test1", kToday, nullptr);
  ASSERT_EQ(r.status, LoadStatus::Loaded) << r.error.text;
  const stage::LoadedStage& s = *r.stage;
  // No warnings are expected: the digest is sealed, and neither the missing Musica2 file nor the
  // differences of case counts as a problem.
  EXPECT_TRUE(r.warnings.empty());
  EXPECT_EQ(s.info.Nombre, "Test stage");
  EXPECT_EQ(s.digest.size(), 32u);
  ASSERT_EQ(s.objects.size(), 1u);
  // kMap gives no speed; 10 is the game's speed default, as the StageDump test also expects.
  EXPECT_EQ(s.objects[0].AnimSpeed, 10);
  EXPECT_EQ(s.mapImages.FramesOf("roca.bmp"), 2);
  ASSERT_EQ(s.music.size(), 1u);  // the missing file is not registered
  // Musica1's file is registered under the sound name Mapa1.
  EXPECT_EQ(s.music[0].soundName, "Mapa1");
  EXPECT_NE(s.music[0].path.find("Tema.MP3"), std::string::npos);  // found without regard to case
  ASSERT_EQ(s.events.enemyEvents.size(), 1u);
  EXPECT_EQ(s.events.stageEvents[0].Valor, 16);
  EXPECT_EQ(s.events.stageLength, 3800);
  EXPECT_EQ(s.enemies->Find('N', 7, 'A')->NHits, 4);  // shared data from the program folder
  EXPECT_TRUE(s.eventsError.Empty());
}

TEST(StageLoad, RefusalsAndWarnings) {
  struct Case {
    const char* name;
    const char* config;
    const char* info;
    const char* map;
    bool seal;
    LoadStatus status;
    // error and warning hold message keys, empty when none is expected; url is the download
    // address that the refusal carries.
    const char* error;
    const char* warning;
    const char* url;
  } cases[] = {
      {"valid", stage_test::kConfig12, "", kMap, true, LoadStatus::Loaded, "", "", ""},
      {"tampered", stage_test::kConfig12, "", kMap, false, LoadStatus::Loaded, "", "m15", ""},
      {"no format", "", "", kMap, true, LoadStatus::Refused, "m13", "", ""},
      {"old with URL", "[Configuracion]\r\nVersionEditor=11\r\n", "[Info]\r\nURL=http://example.org/s.zip\r\n", kMap,
       true, LoadStatus::Refused, "m13", "", "http://example.org/s.zip"},
      {"newer", "[Configuracion]\r\nVersionEditor=13\r\n", "", kMap, true, LoadStatus::Refused, "m14", "", ""},
      {"map newer", stage_test::kConfig12, "[Info]\r\nURL=u\r\n", "13\r\n\r\n", true, LoadStatus::Refused, "m13", "", "u"},
      {"bad line", stage_test::kConfig12, "", "12\r\n\r\n1,2,3,", true, LoadStatus::Refused, "m22", "", ""},
      {"missing image", stage_test::kConfig12, "", "12\r\n\r\n1,1,1,1,0,lava.bmp,0,\r\n", true, LoadStatus::Refused,
       "m22", "", ""},
  };
  // Format refusals can come from either file. A Config.ini without VersionEditor, or with 11,
  // gives m13, and 13 gives m14. A map whose first line is 13 also gives m13, even under a
  // Config.ini that says 12. The m13 cases carry Info.ini's [Info] URL as downloadUrl. A short map
  // line, or one naming an image that is not in Graficos, gives m22.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempProgram p;
    // MakeStage writes the whole stage, then the case's own Config.ini and Info.ini overwrite it;
    // an empty info has no Nombre and no CRC until it is sealed.
    p.MakeStage(c.map, kEvents);
    p.Put("Config.ini", c.config);
    p.Put("Info.ini", c.info);
    if (c.seal) SealDigest(p);
    stage::StageLoadResult r = stage::LoadStage(p.Root(), "Test1", kToday, nullptr);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.stage != nullptr, c.status == LoadStatus::Loaded);  // nothing half-loaded
    EXPECT_EQ(r.error.key, c.error);
    // Only the first warning is compared; the tampered case expects m15 there.
    EXPECT_EQ(r.warnings.empty() ? "" : r.warnings[0].key, c.warning);
    EXPECT_EQ(r.downloadUrl, c.url);
  }
}

TEST(StageLoad, StagesThatAreNotThere) {
  TempProgram p;
  p.Put("Config.ini", stage_test::kConfig12);
  p.Put("Info.ini", "");  // as the editor creates a stage, before its first save
  // Config.ini and Info.ini alone are not a stage: without mapa.pmg and eventos.pme the load
  // reports NotPresent, not Refused.
  EXPECT_EQ(stage::LoadStage(p.Root(), "Test1", kToday, nullptr).status, LoadStatus::NotPresent);
  p.MakeStage(kMap, kEvents);
  // Identifiers from other players never leave Mapas.
  for (const char* folder : {"", ".", "..", "../Mapas/Test1", "Test1/../Test1", "..\\Test1", "/tmp", "C:Test1"})
    EXPECT_EQ(stage::LoadStage(p.Root(), folder, kToday, nullptr).status, LoadStatus::NotPresent) << folder;
  // The folder is matched without regard to case, so TEST1 finds Test1 once the stage is complete.
  EXPECT_EQ(stage::LoadStage(p.Root(), "TEST1", kToday, nullptr).status, LoadStatus::Loaded);
}

TEST(StageLoad, FileNamesFromTheFilesStayInsideTheStage) {
  TempProgram p;
  // Music and laser names that climb out with backslashes or give an absolute path are dropped.
  // The music list stays empty although secret.mp3 exists in the program folder, and laserFiles[0]
  // is empty.
  p.MakeStage(kMap, kEvents, "[Datos]\r\nMusica1=..\\..\\..\\secret.mp3\r\n[Laser1]\r\nGrafico=/etc/passwd\r\n");
  p.PutShared("secret.mp3", "x");
  p.Put("Enemigos/malo.bmp", "BM");
  stage::StageLoadResult r = stage::LoadStage(p.Root(), "Test1", kToday, nullptr);
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  EXPECT_TRUE(r.stage->music.empty());
  EXPECT_EQ(r.stage->laserFiles[0], "");
  // ReplacementFile finds a file in the stage's Enemigos folder without regard to case. It gives
  // an empty string for a name with a folder part and for an empty name.
  EXPECT_NE(stage::ReplacementFile(r.stage->where, "Enemigos", "MALO.bmp"), "");
  EXPECT_EQ(stage::ReplacementFile(r.stage->where, "Enemigos", "..\\Graficos\\roca.bmp"), "");
  EXPECT_EQ(stage::ReplacementFile(r.stage->where, "Enemigos", ""), "");
}

TEST(StageLoad, UnreadableEventsLeaveAPlayableStage) {
  TempProgram p;
  p.MakeStage(kMap, kEvents);
  stage::StageLoadResult r = stage::LoadStage(p.Root(), "Test1", kToday, nullptr);
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  EXPECT_TRUE(r.stage->eventsError.Empty());
  // Play starts after the file went away: no events, message m10, the stage still plays.
  ASSERT_EQ(std::remove((p.StageDir() + "/eventos.pme").c_str()), 0);
  stage::EventsReadResult events = stage::ReadStageEvents(r.stage->where, nullptr);
  EXPECT_EQ(events.error.key, "m10");
  EXPECT_TRUE(events.lists.enemyEvents.empty());
  // With no events read, stageLength comes back as 1, not 0.
  EXPECT_EQ(events.lists.stageLength, 1);
  // The map is read again at each restart; a map that went away is m21.
  ASSERT_EQ(std::remove((p.StageDir() + "/mapa.pmg").c_str()), 0);
  EXPECT_EQ(stage::ReadStageMap(*r.stage, nullptr).error.key, "m21");
}

TEST(StageList, GameListSortedByLevelThenName) {
  // The fixture's own stage is zeta; the other stages are written as its siblings through ../
  // paths taken from Mapas/zeta.
  TempProgram p("zeta");
  struct Stage {
    const char* folder;
    const char* nivel;
    const char* name;  // null: no Nombre key
    bool complete;
  } stages[] = {
      {"zeta", "2", "beta", true}, {"alfa", "2", "Alfa", true}, {"cero", "0", nullptr, true},
      {"menos", "-3", "Menos", true}, {"nuevo", "1", "Nuevo", false},  // no map or events yet
  };
  for (const Stage& s : stages) {
    std::string dir = "../" + std::string(s.folder) + "/";
    p.Put(dir + "Config.ini", std::string("[Datos]\r\nNivel=") + s.nivel + "\r\n");
    std::string name = s.name ? std::string("Nombre=") + s.name + "\r\n" : "";
    p.Put(dir + "Info.ini", "[Datos]\r\n" + name + "Preview=falta.jpg\r\n");
    // Only complete stages get a map and events; nuevo has neither and appears in neither list.
    if (s.complete) {
      p.Put(dir + "mapa.pmg", "12\r\n\r\n");
      p.Put(dir + "eventos.pme", "");
    }
  }
  // alfa's preview is given through a folder with a backslash and in a different case from the
  // files on disk; the listing is expected to resolve it to previews/PREV.png.
  p.Put("../alfa/Info.ini", "[Datos]\r\nNombre=Alfa\r\nPreview=Previews\\prev.png\r\n");
  p.Put("../alfa/previews/PREV.png", "PNG");
  std::vector<stage::StageListing> list = stage::ListStages(p.Root());
  std::vector<std::string> order;
  // Carpeta comes back in upper case: folder cero lists as CERO.
  for (const auto& e : list) order.push_back(e.info.Carpeta + ":" + e.info.Nombre + ":" + std::to_string(e.info.Nivel));
  // Level 0 and below list as 1; a missing name as "Desconocido"; names compared without case.
  EXPECT_EQ(order, (std::vector<std::string>{"CERO:Desconocido:1", "MENOS:Menos:1", "ALFA:Alfa:2", "ZETA:beta:2"}));
  EXPECT_NE(list[2].previewPath.find("previews/PREV.png"), std::string::npos);
  EXPECT_EQ(list[3].previewPath, "");  // a missing preview file: the default picture
  // Autor defaults to Desconocido like Nombre, since none of these Info.ini files has an [Autor]
  // section.
  EXPECT_EQ(list[3].info.Autor, "Desconocido");
  // Each listing carries the digest of its folder, equal to a direct StageDigest of that folder.
  EXPECT_EQ(list[3].info.Digest, stage::StageDigest(p.Root() + "/Mapas/zeta"));

  std::vector<std::string> editor = stage::ListEditorStages(p.Root());
  // The editor's list holds folder names only, in folder-name order rather than by level, and
  // leaves out the incomplete nuevo.
  EXPECT_EQ(editor, (std::vector<std::string>{"alfa", "cero", "menos", "zeta"}));
}

// A stage may give its name and notes per language (Nombre_<language>, Observaciones_<language>,
// in any case); what it does not give falls back to the plain texts, and a stage without such
// keys shows its plain texts in every language. The digest does not see them.
TEST(StageList, NamesAndNotesInThePlayersLanguageWhereTheStageGivesThem) {
  TempProgram p("orbita");
  p.Put("Config.ini", "[Datos]\r\nNivel=1\r\n");
  p.Put("mapa.pmg", "12\r\n\r\n");
  p.Put("eventos.pme", "");
  const std::string plain = "[Datos]\r\nNombre=Orbita\r\n[Autor]\r\nNombre=Ana\r\n[Info]\r\nObservaciones=Cruza\r\n";
  p.Put("Info.ini", plain);
  // Taken while Info.ini holds only the plain texts, so comparing it after the language keys are
  // added shows that they leave the digest unchanged.
  const std::string digest = stage::StageDigest(p.StageDir());
  // The language keys are written in mixed case on both halves (NOMBRE_english, Nombre_Deutsch).
  // Nombre_ with no language, Nombre_English under [Autor] and a blank Observaciones_deutsch must
  // all give no text.
  p.Put("Info.ini", "[Datos]\r\nNombre=Orbita\r\nNOMBRE_english=Orbit\r\nNombre_Deutsch=Umlaufbahn\r\nNombre_=x\r\n"
                    "[Autor]\r\nNombre=Ana\r\nNombre_English=not a stage name\r\n"
                    "[Info]\r\nObservaciones=Cruza\r\nObservaciones_English=Cross\r\nObservaciones_deutsch= \r\n");
  std::vector<stage::StageListing> list = stage::ListStages(p.Root());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].info.Nombre, "Orbita") << "the plain name stays what lists, sorts and travels";
  EXPECT_EQ(list[0].info.Digest, digest);
  struct Case {
    const char* language;
    const char* name;
    const char* notes;
  } cases[] = {
      {"english", "Orbit", "Cross"},
      {"English", "Orbit", "Cross"},
      {"deutsch", "Umlaufbahn", "Cruza"},   // a blank note is no note
      {"español", "Orbita", "Cruza"},
      {"", "Orbita", "Cruza"},
  };
  // español and the empty language have no keys of their own and fall back to the plain name and
  // notes.
  for (const Case& c : cases) {
    const stage::StageTexts shown = stage::ShownTexts(list[0], c.language);
    EXPECT_EQ(shown.name, c.name) << c.language;
    EXPECT_EQ(shown.notes, c.notes) << c.language;
  }
  // Back to the plain file: with no language keys, english shows the plain texts as well.
  p.Put("Info.ini", plain);
  list = stage::ListStages(p.Root());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(stage::ShownTexts(list[0], "english").name, "Orbita");
  EXPECT_EQ(stage::ShownTexts(list[0], "english").notes, "Cruza");

  // A file in UTF-8 gives names in any alphabet; one in Windows-1252 reads as it always did.
  p.Put("Info.ini", "[Datos]\r\nNombre=\xC3\x93rbita\r\nNombre_Greek=\xCE\xA4\xCF\x81\xCE\xBF\xCF\x87\xCE\xB9\xCE\xAC\r\n");
  list = stage::ListStages(p.Root());
  ASSERT_EQ(list.size(), 1u);
  // A UTF-8 name passes through unchanged.
  EXPECT_EQ(list[0].info.Nombre, "\xC3\x93rbita");
  EXPECT_EQ(stage::ShownTexts(list[0], "greek").name, "\xCE\xA4\xCF\x81\xCE\xBF\xCF\x87\xCE\xB9\xCE\xAC");   // Τροχιά
  // The same name in a single-byte encoding is expected to read back as the same UTF-8 text as in
  // the case above.
  p.Put("Info.ini", "[Datos]\r\nNombre=\xD3rbita\r\n");
  list = stage::ListStages(p.Root());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].info.Nombre, "\xC3\x93rbita") << "Windows-1252";
}
