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
#include "platform/text.h"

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
       }, 0, "skarnid-stage fix-crc "},
      {"missing events file", [](const std::string& dir) {
         fs::remove(platform::ResolvePath(dir, "eventos.pme"));
       }, 1, "eventos.pme missing"},
      {"missing Config.ini", [](const std::string& dir) {
         fs::remove(platform::ResolvePath(dir, "Config.ini"));
       }, 1, "Config.ini: game: the file is missing"},
      {"broken section header", [](const std::string& dir) {
         std::string info;
         ASSERT_TRUE(platform::ReadFileBytes(platform::ResolvePath(dir, "Info.ini"), info));
         ASSERT_TRUE(platform::WriteFileBytes(platform::ResolvePath(dir, "Info.ini"),
                                              platform::ReplaceAll(info, "[Datos]", "[Datos")));
       }, 0, "\"[Datos\" is not a section header (no closing ]); these keys go unread in it: Nombre"},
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
  const e2e::RunResult help = e2e::RunProgram(kTool, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.output.rfind("usage: skarnid-stage", 0), 0u) << help.output;
  EXPECT_EQ(e2e::RunProgram(kTool, {"check", kDist + "/Mapas/nowhere"}).exitCode, 2);
}

TEST(StageTool, FixCrcStoresTheDigestSoTheTamperingWarningGoes) {
  e2e::TempFolder root("stage_tool_fix");
  fs::create_directories(root / "Mapas");
  fs::copy(kDist + "/Enemigos", root / "Enemigos", fs::copy_options::recursive);
  fs::copy(kStage, root / "Mapas/Mine", fs::copy_options::recursive);
  const std::string mine = root / "Mapas/Mine";
  platform::IniFile config(platform::ResolvePath(mine, "Config.ini"));
  config.WriteInteger("Configuracion", "Tiempo", 200);   // the author's own change
  ASSERT_TRUE(config.Save());
  ASSERT_NE(e2e::RunProgram(kTool, {"check", mine, "--root", root.Path()}).output.find("CRC"), std::string::npos);
  const e2e::RunResult fix = e2e::RunProgram(kTool, {"fix-crc", mine, "--root", root.Path()});
  ASSERT_EQ(fix.exitCode, 0) << fix.output;
  const e2e::RunResult digest = e2e::RunProgram(kTool, {"digest", mine});
  EXPECT_EQ(platform::IniFile(platform::ResolvePath(mine, "Info.ini")).ReadString("Configuracion", "CRC", ""),
            digest.output.substr(0, 32));
  const e2e::RunResult check = e2e::RunProgram(kTool, {"check", mine, "--root", root.Path()});
  EXPECT_EQ(check.exitCode, 0);
  EXPECT_EQ(check.output.find("CRC"), std::string::npos) << check.output;
}
