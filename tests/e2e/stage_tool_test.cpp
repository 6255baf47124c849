// skarnid-stage on the shipped sample stage and on a copy broken in the ways authors break
// stages: the digest agrees with the game's stored value, dump prints what the game reads,
// check names the file and line of each problem and fails only when the game refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "e2e_support.h"
#include "platform/ini.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

const std::string kDist = SKARNID_DIST_DIR;
const std::string kTool = kDist + "/skarnid-stage";
const std::string kStage = kDist + "/Mapas/Orbita";

}  // namespace

TEST(StageTool, DigestAndDumpOfTheSampleStage) {
  e2e::RunResult digest = e2e::RunProgram(kTool, {"digest", kStage});
  ASSERT_EQ(digest.exitCode, 0) << digest.output;
  platform::IniFile info(platform::ResolvePath(kStage, "Info.ini"));
  std::string stored = info.ReadString("Configuracion", "CRC", "");
  ASSERT_EQ(stored.size(), 32u);
  EXPECT_EQ(digest.output.substr(0, 32), stored);

  e2e::RunResult dump = e2e::RunProgram(kTool, {"dump", kStage});
  ASSERT_EQ(dump.exitCode, 0) << dump.output;
  EXPECT_NE(dump.output.find(stored), std::string::npos);
  EXPECT_EQ(dump.output.front(), '{');

  e2e::RunResult check = e2e::RunProgram(kTool, {"check", kStage});
  EXPECT_EQ(check.exitCode, 0) << check.output;
}

TEST(StageTool, CheckReportsProblemsAndRefusals) {
  struct Case {
    const char* what;
    std::function<void(const std::string& stageDir)> breakIt;
    int exitCode;        // 0: the game loads the stage, 1: the game refuses it
    const char* named;   // what the report must name
  } cases[] = {
      {"stale digest", [](const std::string& dir) {
         platform::IniFile info(platform::ResolvePath(dir, "Info.ini"));
         info.WriteString("Configuracion", "CRC", std::string(32, '0'));
         ASSERT_TRUE(info.Save());
       }, 0, "CRC"},
      {"garbage map line", [](const std::string& dir) {
         std::string map;
         ASSERT_TRUE(platform::ReadFileBytes(platform::ResolvePath(dir, "mapa.pmg"), map));
         ASSERT_TRUE(platform::WriteFileBytes(platform::ResolvePath(dir, "mapa.pmg"), map + "not,a,map,object,\r\n"));
       }, 1, "mapa.pmg:"},
      {"newer editor", [](const std::string& dir) {
         platform::IniFile config(platform::ResolvePath(dir, "Config.ini"));
         config.WriteInteger("Configuracion", "VersionEditor", 9999);
         ASSERT_TRUE(config.Save());
       }, 1, "VersionEditor"},
  };
  for (const Case& c : cases) {
    e2e::TempFolder root("stage_tool");
    fs::create_directories(root / "Mapas");
    fs::copy(kDist + "/Enemigos", root / "Enemigos", fs::copy_options::recursive);
    fs::copy(kStage, root / "Mapas/Broken", fs::copy_options::recursive);
    const std::string broken = root / "Mapas/Broken";
    c.breakIt(broken);
    e2e::RunResult check = e2e::RunProgram(kTool, {"check", broken, "--root", root.Path()});
    EXPECT_EQ(check.exitCode, c.exitCode) << c.what << "\n" << check.output;
    EXPECT_NE(check.output.find(c.named), std::string::npos) << c.what << "\n" << check.output;
  }
  EXPECT_EQ(e2e::RunProgram(kTool, {"frobnicate", kStage}).exitCode, 2);
  EXPECT_EQ(e2e::RunProgram(kTool, {"check", kDist + "/Mapas/nowhere"}).exitCode, 2);
}
