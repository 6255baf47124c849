// skarnid-stage on the shipped sample stage and on a copy broken in the ways authors break
// stages: the digest agrees with the game's stored value, dump prints what the game reads,
// check names the file and line of each problem and fails only when the game refuses.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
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

// A copy of the sample stage in a program folder of its own, for a test to break.
struct StageCopy {
  e2e::TempFolder root{"stage_tool"};
  std::string dir;
  explicit StageCopy(const char* name) : dir(root / (std::string("Mapas/") + name)) {
    fs::create_directories(root / "Mapas");
    fs::copy(kDist + "/Enemigos", root / "Enemigos", fs::copy_options::recursive);
    fs::copy(kStage, dir, fs::copy_options::recursive);
  }
  e2e::RunResult Check() const { return e2e::RunProgram(kTool, {"check", dir, "--root", root.Path()}); }
};

// Writes a w x h BMP whose pixel (x, y) is colour(x, y) (0xRRGGBB).
template <class Colour>
void WriteBmp(const std::string& path, int w, int h, Colour colour) {
  // A 24-bit RGB24 surface, so SDL_MapRGB keeps each channel exactly as given and the saved BMP
  // holds the colours the test chose.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  // An ASSERT in a void helper returns only from WriteBmp, not from the test, so the caller
  // carries on and its own checks then fail.
  ASSERT_NE(s, nullptr);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      SDL_Rect px{x, y, 1, 1};
      // The 0xRRGGBB value is split into channels: 0x3366CC gives red 0x33, green 0x66 and blue
      // 0xCC.
      SDL_FillRect(s, &px, SDL_MapRGB(s->format, c >> 16, (c >> 8) & 255, c & 255));
    }
  ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

// Adds a Graficos.ini section named after the picture, giving the frames across and down it is cut
// into; check divides the strip by these numbers.
void AddGraphicSection(const std::string& stageDir, const std::string& picture, int framesH, int framesV) {
  platform::IniFile graficos(platform::ResolvePath(stageDir, "Graficos.ini"));
  graficos.WriteInteger(picture, "FramesH", framesH);
  graficos.WriteInteger(picture, "FramesV", framesV);
  ASSERT_TRUE(graficos.Save());
}

}  // namespace

// Checks the sample stage three ways: its digest against the one stored in Info.ini, the dump
// output, and check passing.
TEST(StageTool, DigestAndDumpOfTheSampleStage) {
  e2e::RunResult digest = e2e::RunProgram(kTool, {"digest", kStage});
  ASSERT_EQ(digest.exitCode, 0) << digest.output;
  platform::IniFile info(platform::ResolvePath(kStage, "Info.ini"));
  std::string stored = info.ReadString("Configuracion", "CRC", "");
  ASSERT_EQ(stored.size(), 32u);
  // The tool prints the 32-character digest first, so only that prefix is compared with the CRC
  // key under Configuracion.
  EXPECT_EQ(digest.output.substr(0, 32), stored);

  e2e::RunResult dump = e2e::RunProgram(kTool, {"dump", kStage});
  ASSERT_EQ(dump.exitCode, 0) << dump.output;
  // The dump is expected to start with '{' and to carry the stored digest.
  EXPECT_NE(dump.output.find(stored), std::string::npos);
  EXPECT_EQ(dump.output.front(), '{');

  // Here check is given no --root.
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
  // Each case breaks its own fresh copy, named Broken, in a program folder laid out as StageCopy
  // lays it out, so no break carries over into the next case.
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
  // An unknown command and a missing stage folder both give exit code 2, which keeps them apart
  // from 1, the game refusing the stage.
  EXPECT_EQ(e2e::RunProgram(kTool, {"frobnicate", kStage}).exitCode, 2);
  const e2e::RunResult help = e2e::RunProgram(kTool, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // An rfind starting at position 0 can only match at the start, so this checks that the output
  // begins with the usage line.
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
  // A change to Tiempo leaves the stored digest stale, so check must mention CRC before fix-crc
  // runs.
  config.WriteInteger("Configuracion", "Tiempo", 200);   // the author's own change
  ASSERT_TRUE(config.Save());
  ASSERT_NE(e2e::RunProgram(kTool, {"check", mine, "--root", root.Path()}).output.find("CRC"), std::string::npos);
  const e2e::RunResult fix = e2e::RunProgram(kTool, {"fix-crc", mine, "--root", root.Path()});
  ASSERT_EQ(fix.exitCode, 0) << fix.output;
  const e2e::RunResult digest = e2e::RunProgram(kTool, {"digest", mine});
  // After fix-crc, Info.ini holds the same 32 characters that digest prints for the changed stage.
  EXPECT_EQ(platform::IniFile(platform::ResolvePath(mine, "Info.ini")).ReadString("Configuracion", "CRC", ""),
            digest.output.substr(0, 32));
  const e2e::RunResult check = e2e::RunProgram(kTool, {"check", mine, "--root", root.Path()});
  EXPECT_EQ(check.exitCode, 0);
  // Once the digest is stored, check exits 0 and names CRC nowhere.
  EXPECT_EQ(check.output.find("CRC"), std::string::npos) << check.output;
}

// Every picture the stage names is decoded as the game decodes it: a map picture of random bytes
// makes the game refuse the stage ("error al cargar los graficos de la fase"), and check says so
// and fails; an enemy replacement of random bytes is only not used.
TEST(StageTool, CheckDecodesEveryPictureAsTheGameDoes) {
  // One megabyte of bytes from a generator with the fixed seed 7, so every run writes the same
  // noise; the test expects no picture decoder to accept it.
  std::string noise(1 << 20, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  {
    // The unbroken copy must pass without any "decoded" line, so the reports below come from the
    // noise alone.
    StageCopy honest("Honest");
    const e2e::RunResult clean = honest.Check();
    ASSERT_EQ(clean.exitCode, 0) << clean.output;
    ASSERT_EQ(clean.output.find("decoded"), std::string::npos) << clean.output;
  }
  StageCopy map("NoisyMap");
  ASSERT_TRUE(platform::WriteFileBytes(map.dir + "/Graficos/ruido.bmp", noise));
  e2e::RunResult check = map.Check();
  EXPECT_EQ(check.exitCode, 1) << check.output;
  EXPECT_NE(check.output.find("Graficos\\ruido.bmp: game: the picture cannot be decoded"), std::string::npos)
      << check.output;
  // A map picture that cannot be decoded makes check report the game's refusal and exit 1.
  EXPECT_NE(check.output.find("game: refuses the stage with m19"), std::string::npos) << check.output;

  StageCopy enemy("NoisyEnemy");
  // Enemy01A's Grafico is pointed at noise in the stage's own Enemigos folder; an undecodable
  // replacement is only reported, the shipped picture is used and the exit code stays 0.
  ASSERT_TRUE(platform::CreateDirectories(enemy.dir + "/Enemigos"));
  ASSERT_TRUE(platform::WriteFileBytes(enemy.dir + "/Enemigos/ruido.bmp", noise));
  platform::IniFile enemigos(platform::ResolvePath(enemy.dir, "Enemigos.ini"));
  enemigos.WriteString("Enemy01A", "Grafico", "ruido.bmp");
  ASSERT_TRUE(enemigos.Save());
  check = enemy.Check();
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_NE(check.output.find("Enemigos\\ruido.bmp: game: the picture cannot be decoded"), std::string::npos)
      << check.output;
  EXPECT_NE(check.output.find("the shipped picture is used"), std::string::npos) << check.output;
}

// The mistakes of strips are named, each for its own picture: a tile of one colour (the key
// colour, so invisible), a strip its frames do not divide, a frame past the size limit.
TEST(StageTool, CheckWarnsAboutInvisibleUnevenAndOversizedPictures) {
  StageCopy copy("Pictures");
  const std::string g = copy.dir + "/Graficos/";
  // A 32x32 tile all in one colour, which check reports as all key colour and so invisible.
  WriteBmp(g + "plano.bmp", 32, 32, [](int, int) { return 0x3366CCu; });
  // 100 wide, cut into 3 frames across: 100 / 3 leaves a remainder, and the report is expected to
  // mention 33 wide, the whole-number part.
  WriteBmp(g + "tira.bmp", 100, 20, [](int x, int) { return x % 10 == 0 ? 0u : 0xFFFFFFu; });
  AddGraphicSection(copy.dir, "tira.bmp", 3, 1);
  // A single frame of 2000x40, past the 1023-pixel limit the report states.
  WriteBmp(g + "ancho.bmp", 2000, 40, [](int x, int) { return x ? 0x808080u : 0u; });
  // 64 wide in 4 frames of 16, with a black pixel at the bottom of each frame's first column and
  // red shades elsewhere, so nothing about it should be reported.
  WriteBmp(g + "bueno.bmp", 64, 16, [](int x, int y) { return x % 16 == 0 && y == 15 ? 0u : 0xAA0000u + x; });
  AddGraphicSection(copy.dir, "bueno.bmp", 4, 1);
  const e2e::RunResult check = copy.Check();
  EXPECT_EQ(check.exitCode, 0) << check.output;
  const struct {
    const char* file;
    const char* says;
  } expected[] = {
      {"Graficos\\plano.bmp: game: every pixel is the key colour #3366CC", "invisible"},
      {"Graficos\\tira.bmp: game: width 100 is not divisible by 3 frames across", "33 wide"},
      {"Graficos\\ancho.bmp: game: a frame is 2000x40, past 1023 pixels", "background layer"},
  };
  // Each expected file text must appear, and the rest of its line must contain the word expected
  // with it.
  for (const auto& e : expected) {
    const size_t at = check.output.find(e.file);
    ASSERT_NE(at, std::string::npos) << e.file << "\n" << check.output;
    // When no newline follows, the length comes out very large and substr takes the rest of the
    // output.
    EXPECT_NE(check.output.substr(at, check.output.find('\n', at) - at).find(e.says), std::string::npos)
        << check.output;
  }
  EXPECT_EQ(check.output.find("bueno.bmp"), std::string::npos) << check.output;
}
