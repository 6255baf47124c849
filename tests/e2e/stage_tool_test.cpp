// skarnid-stage on the shipped sample stage and on a copy broken in the ways authors break
// stages: the digest agrees with the game's stored value, dump prints what the game reads,
// check names the file and line of each problem and fails only when the game refuses.
#include <gtest/gtest.h>

#include <filesystem>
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
  e2e::TempFolder root("stage_tool");
  fs::create_directories(root / "Mapas");
  fs::copy(kDist + "/Enemigos", root / "Enemigos", fs::copy_options::recursive);
  fs::copy(kStage, root / "Mapas/Broken", fs::copy_options::recursive);
  const std::string broken = root / "Mapas/Broken";

  // A garbage line in the map file is dropped, not fatal.
  {
    std::string map;
    ASSERT_TRUE(platform::ReadFileBytes(platform::ResolvePath(broken, "mapa.pmg"), map));
    map += "this,is,not,a,map,object,\r\n";
    ASSERT_TRUE(platform::WriteFileBytes(platform::ResolvePath(broken, "mapa.pmg"), map));
  }
  e2e::RunResult check = e2e::RunProgram(kTool, {"check", broken, "--root", root.Path()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("mapa.pmg"), std::string::npos) << check.output;

  // A stage written by a newer editor is refused by the game: non-zero exit.
  platform::IniFile config(platform::ResolvePath(broken, "Config.ini"));
  config.WriteInteger("Configuracion", "VersionEditor", 9999);
  ASSERT_TRUE(config.Save());
  check = e2e::RunProgram(kTool, {"check", broken, "--root", root.Path()});
  EXPECT_EQ(check.exitCode, 1) << check.output;

  EXPECT_EQ(e2e::RunProgram(kTool, {"frobnicate", broken}).exitCode, 2);
  EXPECT_EQ(e2e::RunProgram(kTool, {"check", root / "nowhere"}).exitCode, 2);
}
