// Mapwright keeps the author's work whatever happens, headless: an editor killed with SIGKILL
// leaves its unsaved work beside the stage and the next start offers it back whole; a stage made
// with New is whole before any save; a second window does not overwrite the first's save without
// an answer; test-play copies a killed editor left are removed; text the stage files cannot hold
// is refused at the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/paths.h"
#include "stageformat/stage_list.h"
#include "tests/e2e/e2e_support.h"

namespace {

int Count(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 3);
}

// The bytes of one stage file kept in a recovery file ("file <name> <size>\n<bytes>\n").
std::string KeptFile(const std::string& recovery, const std::string& name) {
  const std::string head = "\nfile " + name + " ";
  const size_t at = recovery.find(head);
  if (at == std::string::npos) return "(missing)";
  const size_t nl = recovery.find('\n', at + 1);
  const size_t size = std::strtoul(recovery.c_str() + at + head.size(), nullptr, 10);
  return recovery.substr(nl + 1, size);
}

std::vector<std::string> Recoveries(const std::string& dist) {
  return platform::ListFiles(dist + "/Mapas", ".recovery");
}

class MapwrightSafety : public ::testing::Test {
protected:
  void SetUp() override {
    dist = temp / "dist";
    ASSERT_EQ(std::system(("cp -r '" + e2e::DistDir() + "' '" + dist + "'").c_str()), 0);
    e2e::KeepOnlyStage(dist, "Orbita");
    stageDir = dist + "/Mapas/Orbita";
  }

  std::string Script(const std::string& name, const std::string& lines) {
    const std::string path = temp / (name + ".script");
    EXPECT_TRUE(platform::WriteFileBytes(path, lines));
    return path;
  }

  // The editor run to the frame limit, fixed 30 ms frames; its trace.
  std::vector<std::string> Run(const std::string& name, const std::string& script, int frames) {
    const e2e::RunResult run = e2e::RunProgram(
        dist + "/Mapwright", {"--root", dist, "--fixed-step", "30", "--frames", std::to_string(frames), "--script",
                              Script(name, script), "--trace", temp / (name + ".trace")},
        "", 120);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return e2e::ReadLines(temp / (name + ".trace"));
  }

  e2e::TempFolder temp{"mapwright_safety"};
  std::string dist, stageDir;
};

// Five objects and a row of enemies placed, an orphan "stop until kill" event in the stage; killed with
// SIGKILL once the work was kept. The next start offers it (Enter recovers), a save writes exactly
// the kept work, the orphan stop keeps its value plus 50000, and no recovery file stays.
TEST_F(MapwrightSafety, KilledEditorsWorkIsOfferedBackWhole) {
  ASSERT_TRUE(e2e::ReplaceEvents(dist, stageDir, "900,9,0,0,0,0,0,0,0,777,0,900,0,0,0,,,0,0,0,0,\r\n"));
  platform::IniFile settings(dist + "/Mapwright.ini");
  settings.WriteInteger("Editor", "AutosaveSeconds", 1);
  ASSERT_TRUE(settings.Save());
  const std::string trace = temp / "killed.trace";
  e2e::RunningProgram editor(dist + "/Mapwright",
                             {"--root", dist, "--fixed-step", "30", "--trace", trace, "--script",
                              Script("killed", "at 3 mouse click 948 38\nat 8 mouse click 960 151\n"
                                               "at 12 mouse click 100 300\nat 15 mouse click 160 300\n"
                                               "at 18 mouse click 220 300\nat 21 mouse click 280 300\n"
                                               "at 24 mouse click 340 300\nat 28 mouse click 776 122\n"
                                               "at 32 mouse click 870 180\nat 36 mouse click 400 150\n")});
  ASSERT_TRUE(e2e::WaitFor([&] { return e2e::Traced(trace, {"\"event\":\"enemy_added\""}); }, 30)) << editor.OutputSoFar();
  const auto opened = e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"stage_opened\""});
  ASSERT_EQ(opened.size(), 1u);
  const auto row = e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"enemy_added\""});
  const int objects = Count(opened[0], "objects") + 5, enemies = Count(opened[0], "enemies") + Count(row[0], "count");
  const std::string kept = "\"objects\":" + std::to_string(objects) + ",\"enemies\":" + std::to_string(enemies);
  ASSERT_TRUE(e2e::WaitFor([&] { return e2e::Traced(trace, {"\"event\":\"autosaved\"", "\"ok\":true", kept}); }, 30));
  editor.Kill();
  editor.Wait(10);
  EXPECT_EQ(e2e::FindLines(e2e::ReadLines(trace), {"\"event\":\"quit\""}).size(), 0u);
  const auto files = Recoveries(dist);
  ASSERT_EQ(files.size(), 1u);
  std::string recovery;
  ASSERT_TRUE(platform::ReadFileBytes(dist + "/Mapas/" + files[0], recovery));
  std::string untouched;
  ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/mapa.pmg", untouched));
  EXPECT_NE(untouched, KeptFile(recovery, "mapa.pmg")) << "the stage's own files are not written by the autosave";

  // The next start: Enter takes "Recover"; then Ctrl+S.
  const auto t = Run("recovered", "at 6 key PRESS Return\nat 12 key DOWN Left Ctrl\nat 13 key PRESS S\n"
                                  "at 15 key UP Left Ctrl\n", 30);
  const auto offered = e2e::FindLines(t, {"\"event\":\"recovery_offered\"", "\"stage\":\"Orbita\""});
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(Count(offered[0], "answer"), 1);
  const auto recovered = e2e::FindLines(t, {"\"event\":\"recovered\""});
  ASSERT_EQ(recovered.size(), 1u);
  EXPECT_EQ(Count(recovered[0], "objects"), objects);
  EXPECT_EQ(Count(recovered[0], "enemies"), enemies);
  ASSERT_EQ(e2e::FindLines(t, {"\"event\":\"stage_saved\"", "\"ok\":true"}).size(), 1u);
  for (const char* name : {"mapa.pmg", "eventos.pme"}) {  // the files the edits changed, written whole
    std::string saved;
    ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/" + name, saved));
    EXPECT_EQ(saved, KeptFile(recovery, name)) << name << " is the kept work";
  }
  std::string events;
  ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/eventos.pme", events));
  EXPECT_NE(events.find(",9,0,0,0,0,0,0,0,50777,"), std::string::npos) << "the orphan stop:\n" << events;
  EXPECT_EQ(events.find(",9,0,0,0,0,0,0,0,0,"), std::string::npos) << events;
  EXPECT_TRUE(Recoveries(dist).empty()) << "saved: nothing kept any more";
  const e2e::RunResult check = e2e::RunProgram(dist + "/skarnid-stage", {"check", stageDir});
  EXPECT_EQ(check.exitCode, 0) << check.output;
}

// New, then the editor killed at once: the stage is whole (listed by the editor and the game,
// clean for the stage tool, opened by the next start).
TEST_F(MapwrightSafety, NewStageIsWholeBeforeAnySave) {
  const std::string trace = temp / "new.trace";
  e2e::RunningProgram editor(dist + "/Mapwright",
                             {"--root", dist, "--fixed-step", "30", "--trace", trace, "--script",
                              Script("new", "at 3 mouse click 760 66\nat 8 text \"Fresca\"\nat 10 key PRESS Return\n")});
  ASSERT_TRUE(e2e::WaitFor([&] { return e2e::Traced(trace, {"\"event\":\"stage_opened\"", "Fresca"}); }, 30))
      << editor.OutputSoFar();
  editor.Kill();
  editor.Wait(10);
  const std::string dir = dist + "/Mapas/Fresca";
  const e2e::RunResult check = e2e::RunProgram(dist + "/skarnid-stage", {"check", dir});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("0 problem(s)"), std::string::npos) << check.output;
  const auto listed = stage::ListEditorStages(dist);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Fresca"), listed.end());
  bool inGame = false;
  for (const stage::StageListing& l : stage::ListStages(dist)) inGame = inGame || l.folder == "Fresca";
  EXPECT_TRUE(inGame) << "the game lists it";
  // "fresca" comes first in the editor's list: Load opens it.
  const auto t = Run("open", "at 3 mouse click 948 38\n", 10);
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"stage_opened\"", "\"stage\":\"Fresca\"", "\"objects\":0"}).size(), 1u);
  EXPECT_TRUE(e2e::FindLines(t, {"\"event\":\"message_box\""}).empty()) << "opened without a word";
}

// Window B opens Orbita; window A opens it too, adds an object and saves. B adds another and
// presses Ctrl+S: it asks (the files changed); Escape keeps everything as it is; asked again,
// Enter saves B's work under a new name. A's object stays in Orbita, B's is in the copy.
TEST_F(MapwrightSafety, SecondWindowAsksBeforeItOverwrites) {
  const std::string traceB = temp / "b.trace";
  // B runs in real time (30 ms frames): its save comes about 20 s after its start.
  e2e::RunningProgram b(dist + "/Mapwright",
                        {"--root", dist, "--frames", "900", "--trace", traceB, "--script",
                         Script("b", "at 3 mouse click 948 38\nat 10 mouse click 960 151\nat 14 mouse click 500 200\n"
                                     "at 650 key DOWN Left Ctrl\nat 651 key PRESS S\nat 653 key UP Left Ctrl\n"
                                     "at 690 key PRESS Escape\n"
                                     "at 720 key DOWN Left Ctrl\nat 721 key PRESS S\nat 723 key UP Left Ctrl\n"
                                     "at 750 key PRESS Return\nat 770 text \"Orbita2\"\nat 775 key PRESS Return\n")});
  ASSERT_TRUE(e2e::WaitFor([&] { return e2e::Traced(traceB, {"\"event\":\"object_added\""}); }, 30)) << b.OutputSoFar();
  const auto a = Run("a", "at 3 mouse click 948 38\nat 8 mouse click 960 151\nat 12 mouse click 100 300\n"
                          "at 16 key DOWN Left Ctrl\nat 17 key PRESS S\nat 19 key UP Left Ctrl\n", 30);
  ASSERT_EQ(e2e::FindLines(a, {"\"event\":\"stage_saved\"", "\"ok\":true"}).size(), 1u);
  ASSERT_TRUE(e2e::FindLines(a, {"\"event\":\"changed_on_disk\""}).empty());
  ASSERT_TRUE(e2e::FindLines(e2e::ReadLines(traceB), {"\"event\":\"changed_on_disk\""}).empty())
      << "window A took more than 19 s: the test's timing does not hold on this machine";
  std::string afterA;
  ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/mapa.pmg", afterA));
  const e2e::RunResult run = b.Wait(60);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto t = e2e::ReadLines(traceB);
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"changed_on_disk\"", "mapa.pmg"}).size(), 2u);
  const auto boxes = e2e::FindLines(t, {"\"event\":\"message_box\"", "were changed on the disk"});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Count(boxes[0], "button"), 4) << "Escape: Cancel";
  EXPECT_EQ(Count(boxes[1], "button"), 1) << "Enter: Save as";
  EXPECT_TRUE(e2e::FindLines(t, {"\"event\":\"stage_saved\""}).empty()) << "B never wrote over Orbita";
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"stage_saved_as\"", "\"as\":\"Orbita2\"", "\"ok\":true"}).size(), 1u);
  // Each window's object as a line of mapa.pmg ("X,Y,...").
  const auto line = [](const std::vector<std::string>& trace) {
    const auto added = e2e::FindLines(trace, {"\"event\":\"object_added\""});
    return added.empty() ? std::string("(none)")
                         : "\n" + std::to_string(Count(added[0], "x")) + "," + std::to_string(Count(added[0], "y")) + ",";
  };
  std::string now, copy;
  ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/mapa.pmg", now));
  EXPECT_EQ(now, afterA) << "A's save is whole";
  EXPECT_NE(now.find(line(a)), std::string::npos) << now;
  ASSERT_TRUE(platform::ReadFileBytes(dist + "/Mapas/Orbita2/mapa.pmg", copy));
  EXPECT_NE(copy.find(line(t)), std::string::npos) << "B's object in the copy:\n" << copy;
  EXPECT_EQ(copy.find(line(a)), std::string::npos) << copy;
  EXPECT_EQ(now.find(line(t)), std::string::npos) << now;
  const e2e::RunResult check = e2e::RunProgram(dist + "/skarnid-stage", {"check", dist + "/Mapas/Orbita2"});
  EXPECT_EQ(check.exitCode, 0) << check.output;
}

// Copies of test play left by a killed editor go at the next start, except one a game still
// plays; a name the stage files cannot hold is refused at the field with its characters.
TEST_F(MapwrightSafety, LeftoverTestCopiesAndTextTheFilesCannotHold) {
  ASSERT_EQ(std::system(("cp -r '" + stageDir + "' '" + dist + "/Mapas/Orbita~test'").c_str()), 0);
  ASSERT_EQ(std::system(("cp -r '" + stageDir + "' '" + dist + "/Mapas/Otra~test'").c_str()), 0);
  // A "game" still on Otra~test: a process with the copy's name among its arguments.
  e2e::RunningProgram game("/bin/sh", {"-c", "sleep 60; :", "Otra~test"});
  std::string info;
  ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/Info.ini", info));
  // Info tab, the Name field: "Мир" typed and Enter; then Ctrl+S.
  const auto t = Run("text", "at 3 mouse click 948 38\nat 8 mouse click 872 99\nat 12 mouse click 900 181\n"
                             "at 14 key DOWN Left Ctrl\nat 15 key PRESS A\nat 16 key UP Left Ctrl\n"
                             "at 17 text \"Мир\"\nat 18 key PRESS Return\nat 22 key PRESS Return\n"
                             "at 26 key DOWN Left Ctrl\nat 27 key PRESS S\nat 28 key UP Left Ctrl\n", 34);
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"test_copy_removed\"", "\"stage\":\"Orbita~test\""}).size(), 1u);
  EXPECT_FALSE(platform::DirectoryExists(dist + "/Mapas/Orbita~test"));
  EXPECT_TRUE(platform::DirectoryExists(dist + "/Mapas/Otra~test")) << "a game plays it";
  game.Kill();
  const auto boxes = e2e::FindLines(t, {"\"event\":\"message_box\"", "cannot hold these characters: М и р"});
  EXPECT_EQ(boxes.size(), 1u);
  std::string after;
  ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/Info.ini", after));
  EXPECT_EQ(after, info) << "nothing stored, nothing saved as ???";
}

// A key typed while the map has the keyboard goes to the panel's active field: the selected
// object's X field used last, then "777" typed over the map and Enter store X = 777.
TEST_F(MapwrightSafety, KeysTypedOnTheMapGoToTheActiveField) {
  const auto t = Run("keys", "at 3 mouse click 948 38\nat 8 mouse click 950 310\nat 10 key PRESS Return\n"
                             "at 13 mouse move 300 200\nat 15 text \"777\"\nat 20 key PRESS Return\n", 26);
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"typed_into\"", "\"field\":\"en_XObjeto\"", "\"text\":\"7\""}).size(), 3u);
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"field\"", "\"name\":\"en_XObjeto\"", "\"value\":777"}).size(), 1u);
}

// A background picture of 1024 pixels or more is refused with a message and the layer's choice
// cleared, not kept showing one picture while the layer has another.
TEST_F(MapwrightSafety, ARefusedBackgroundClearsTheLayer) {
  // A picture 1030 pixels wide, last in the stage's list.
  std::string bmp = "BM";
  const int w = 1030, h = 8, row = (w * 3 + 3) / 4 * 4;
  const auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) bmp += static_cast<char>(v >> (8 * i) & 0xFF); };
  u32(54 + row * h); u32(0); u32(54); u32(40); u32(w); u32(h); u32(1 | 24 << 16); u32(0); u32(row * h);
  u32(0); u32(0); u32(0); u32(0);
  bmp += std::string(static_cast<size_t>(row * h), '\x40');
  ASSERT_TRUE(platform::WriteFileBytes(stageDir + "/Graficos/zz_ancho.bmp", bmp));
  // Backgrounds tab, layer 1's list, its last entry; the message answered; Ctrl+S.
  const auto t = Run("background", "at 3 mouse click 948 38\nat 8 mouse click 968 99\nat 12 mouse click 800 152\n"
                                   "at 16 mouse click 800 446\nat 20 key PRESS Return\n"
                                   "at 24 key DOWN Left Ctrl\nat 25 key PRESS S\nat 26 key UP Left Ctrl\n", 32);
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"field\"", "\"name\":\"Fondo1\"", "zz_ancho.bmp"}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(t, {"\"event\":\"message_box\"", "Image can be min of 1024 pixels."}).size(), 1u);
  ASSERT_EQ(e2e::FindLines(t, {"\"event\":\"stage_saved\"", "\"ok\":true"}).size(), 1u);
  const platform::IniFile config(stageDir + "/Config.ini");
  EXPECT_EQ(config.ReadString("Fondo1", "Grafico", "?"), "") << "the layer has no picture now";
  EXPECT_EQ(config.ReadString("Fondo2", "Grafico", ""), "fondo_aurora.bmp") << "the other layers as they were";
}

}  // namespace
