// SkarnidOnline --view-stage on the sample stage, headless: the stage scrolls from its start to its
// end with its events, and three screenshots along the way show the terrain, the parallax planes,
// the background layers, the stars and the clouds where the stage files put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/md5.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/e2e/e2e_support.h"

namespace {

constexpr int kFrameMs = 100;

struct MapLine {
  int x = 0, y = 0, columnas = 0, filas = 0, z = 0;
  std::string grafico;
  int tipo = 0, plano = 0, alpha = 255, tipoDraw = 0;
};

// The object lines of mapa.pmg (every field followed by its comma).
std::vector<MapLine> ReadMap(const std::string& path) {
  std::vector<MapLine> objects;
  const std::vector<std::string> lines = e2e::ReadLines(path);
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string> f = platform::Split(platform::Trim(lines[i]), ',');
    if (f.size() < 8) continue;
    MapLine m;
    m.x = std::stoi(f[0]);
    m.y = std::stoi(f[1]);
    m.columnas = std::stoi(f[2]);
    m.filas = std::stoi(f[3]);
    m.z = std::stoi(f[4]);
    m.grafico = f[5];
    m.tipo = std::stoi(f[6]);
    if (f.size() > 9) m.plano = std::stoi(f[8]);
    if (f.size() > 10) m.alpha = std::stoi(f[9]);
    if (f.size() > 11) m.tipoDraw = std::stoi(f[10]);
    objects.push_back(m);
  }
  return objects;
}

double Number(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? NAN : std::strtod(line.c_str() + at + key.size() + 3, nullptr);
}

// A picture of the stage with its frame size from Graficos.ini and its key colour.
struct StagePicture {
  e2e::Picture pixels;
  int frameW = 0, frameH = 0;
  uint32_t key = 0;
  bool Load(const std::string& stageDir, const std::string& name) {
    if (!pixels.Load(stageDir + "/Graficos/" + name)) return false;
    platform::IniFile graficos(stageDir + "/Graficos.ini");
    frameW = pixels.Width() / std::max(1, graficos.ReadInteger(name, "FramesH", 1));
    frameH = pixels.Height() / std::max(1, graficos.ReadInteger(name, "FramesV", 1));
    key = pixels.Pixel(0, frameH - 1);
    return true;
  }
};

struct Tally {
  int considered = 0, matched = 0;
  double Ratio() const { return considered ? static_cast<double>(matched) / considered : 0; }
};

// The view of one screenshot: the world origin the trace gives for it.
struct View {
  e2e::Picture shot;
  double originX = NAN, originY = NAN, scroll = NAN;
  // Screen position of a map object's tile (i, j), as the engine places a sprite of its plane.
  std::pair<int, int> TileAt(const MapLine& m, const StagePicture& p, int i, int j) const {
    const double spriteX = m.x + i * p.frameW - m.plano * originX / 8;
    const double spriteY = m.y + j * p.frameH - m.plano * originY / 8;
    return {static_cast<int>(std::floor(originX + spriteX)), static_cast<int>(std::floor(originY + spriteY))};
  }
};

class StagePlay : public ::testing::Test {
protected:
  void SetUp() override {
    dist = temp / "dist";
    ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
    ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini",
                                         "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=0\r\n[Perfil]\r\nNombre=pilot\r\n"));
    stageDir = dist + "/Mapas/Orbita";
  }

  e2e::RunResult Play(const std::string& traceName, const std::vector<std::pair<int, std::string>>& shots, int frames) {
    std::vector<std::string> args = {"--root", dist, "--view-stage", "Orbita", "--fixed-step", std::to_string(kFrameMs),
                                     "--seed", "5", "--frames", std::to_string(frames), "--trace", temp / traceName};
    for (const auto& [frame, file] : shots) {
      args.push_back("--screenshot");
      args.push_back(std::to_string(frame) + ":" + (temp / file));
    }
    return e2e::RunProgram(dist + "/SkarnidOnline", args, "", 300);
  }

  View Shot(const std::vector<std::string>& trace, const std::string& file) {
    View v;
    EXPECT_TRUE(v.shot.Load(temp / file)) << file;
    const auto lines = e2e::FindLines(trace, {"\"event\":\"stage_view\"", file});
    EXPECT_EQ(lines.size(), 1u) << file;
    if (!lines.empty()) {
      v.originX = Number(lines[0], "origin_x");
      v.originY = Number(lines[0], "origin_y");
      v.scroll = Number(lines[0], "scroll");
    }
    return v;
  }

  // Compares the picture pixels (key colour left out) of every visible tile of the objects that
  // `pick` selects with the screenshot.
  Tally CompareObjects(const View& v, const std::function<bool(const MapLine&)>& pick) {
    Tally t;
    for (const MapLine& m : ReadMap(stageDir + "/mapa.pmg")) {
      if (!pick(m)) continue;
      StagePicture p;
      if (!p.Load(stageDir, m.grafico)) {
        ADD_FAILURE() << m.grafico;
        continue;
      }
      for (int i = 0; i < m.columnas; ++i)
        for (int j = 0; j < m.filas; ++j) {
          const auto [sx, sy] = v.TileAt(m, p, i, j);
          for (int y = 0; y < p.frameH; ++y)
            for (int x = 0; x < p.frameW; ++x) {
              if (sx + x < 0 || sy + y < 0 || sx + x >= v.shot.Width() || sy + y >= v.shot.Height()) continue;
              const uint32_t want = p.pixels.Pixel(x, y);
              if (want == p.key) continue;
              ++t.considered;
              t.matched += v.shot.Pixel(sx + x, sy + y) == want;
            }
        }
    }
    return t;
  }

  // Screen pixels covered by any map object.
  std::vector<bool> ObjectMask(const View& v) {
    std::vector<bool> mask(static_cast<size_t>(v.shot.Width()) * v.shot.Height(), false);
    for (const MapLine& m : ReadMap(stageDir + "/mapa.pmg")) {
      StagePicture p;
      if (!p.Load(stageDir, m.grafico)) continue;
      for (int i = 0; i < m.columnas; ++i)
        for (int j = 0; j < m.filas; ++j) {
          const auto [sx, sy] = v.TileAt(m, p, i, j);
          for (int y = std::max(0, sy); y < std::min(v.shot.Height(), sy + p.frameH); ++y)
            for (int x = std::max(0, sx); x < std::min(v.shot.Width(), sx + p.frameW); ++x)
              mask[static_cast<size_t>(y) * v.shot.Width() + x] = true;
        }
    }
    return mask;
  }

  e2e::TempFolder temp{"stage_play"};
  std::string dist, stageDir;
};

bool Solid(const MapLine& m) { return m.plano == 0 && (m.tipo == 0 || m.tipo == 2); }
bool Parallax(const MapLine& m) { return m.plano > 0; }

TEST_F(StagePlay, TheSampleStageScrollsToItsEndWithItsEventsAndLayers) {
  const e2e::RunResult run = Play("play.trace", {{150, "a.png"}, {700, "b.png"}, {1700, "c.png"}}, 3000);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> trace = e2e::ReadLines(temp / "play.trace");

  // Loaded, started, every finishing event at or after its position, the end, no message.
  ASSERT_EQ(e2e::FindLines(trace, {"\"event\":\"stage_loaded\"", "\"stage\":\"Orbita\""}).size(), 1u);
  const auto start = e2e::FindLines(trace, {"\"event\":\"stage_start\"", "\"ok\":true"});
  ASSERT_EQ(start.size(), 1u);
  const double length = Number(start[0], "length");
  EXPECT_EQ(Number(start[0], "stage_events"), 10);
  const auto events = e2e::FindLines(trace, {"\"event\":\"stage_event\""});
  ASSERT_EQ(events.size(), 9u) << "all but the stop waiting for an enemy that never comes";
  for (const std::string& e : events) EXPECT_GE(Number(e, "scroll"), Number(e, "pos")) << e;
  EXPECT_EQ(Number(events[0], "tipo"), 1);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"stage_event\"", "\"name\":\"Hide Clouds\""}).size(), 1u);
  const auto end = e2e::FindLines(trace, {"\"event\":\"stage_end\""});
  ASSERT_EQ(end.size(), 1u);
  EXPECT_GE(Number(end[0], "scroll"), length);
  EXPECT_LT(Number(end[0], "frame"), 3000);
  EXPECT_TRUE(e2e::FindLines(trace, {"\"event\":\"message_box\""}).empty());

  // Frame 150: the asteroid approach under the ringed planet (layer 1), in the clouds.
  const View a = Shot(trace, "a.png");
  ASSERT_EQ(a.shot.Width(), 640);
  const Tally terrainA = CompareObjects(a, Solid);
  EXPECT_GT(terrainA.considered, 500);
  EXPECT_GT(terrainA.Ratio(), 0.95) << terrainA.matched << "/" << terrainA.considered;
  const Tally planesA = CompareObjects(a, Parallax);
  EXPECT_GT(planesA.considered, 2000);
  EXPECT_GT(planesA.Ratio(), 0.9) << planesA.matched << "/" << planesA.considered;

  // Layer 1 scrolls at 1/10 of the map's speed, tiled, drawn plainly at full opacity.
  StagePicture planet;
  ASSERT_TRUE(planet.Load(stageDir, "fondo_planeta.bmp"));
  const std::vector<bool> maskA = ObjectMask(a);
  const int left = static_cast<int>(std::floor(0.1 * a.originX)), top = static_cast<int>(std::floor(a.originY));
  Tally planetA;
  int blackA = 0, freeA = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (maskA[static_cast<size_t>(y) * 640 + x]) continue;
      ++freeA;
      blackA += a.shot.Pixel(x, y) == 0;
      const uint32_t want = planet.pixels.Pixel(((x - left) % 640 + 640) % 640, ((y - top) % 480 + 480) % 480);
      if (want == planet.key) continue;
      ++planetA.considered;
      planetA.matched += a.shot.Pixel(x, y) == want;
    }
  EXPECT_GT(planetA.considered, 20000);
  EXPECT_GT(planetA.Ratio(), 0.9) << planetA.matched << "/" << planetA.considered;
  EXPECT_LT(blackA, freeA / 100) << "the clouds cover the view";

  // Frame 700: the fortress, its wall gates in place.
  const View b = Shot(trace, "b.png");
  const Tally terrainB = CompareObjects(b, Solid);
  EXPECT_GT(terrainB.considered, 20000);
  EXPECT_GT(terrainB.Ratio(), 0.95) << terrainB.matched << "/" << terrainB.considered;
  const Tally walls = CompareObjects(b, [](const MapLine& m) { return m.tipo == 2; });
  EXPECT_GT(walls.considered, 1000);
  EXPECT_GT(walls.Ratio(), 0.95);

  // Frame 1700: the arena after the clouds and the planet have been faded out: black space with
  // the three star layers.
  const View c = Shot(trace, "c.png");
  EXPECT_GT(c.scroll, 8000);
  const std::vector<bool> maskC = ObjectMask(c);
  int black = 0, stars = 0, freeC = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (maskC[static_cast<size_t>(y) * 640 + x]) continue;
      ++freeC;
      const uint32_t p = c.shot.Pixel(x, y);
      black += p == 0;
      stars += ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) > 150;
    }
  EXPECT_GT(black, freeC * 8 / 10);
  EXPECT_GT(stars, 100);
}

// The additive layer 2 (the aurora, Alpha 180) over the same frame of the same run without it:
// every pixel it covers gets its light added, nothing else changes.
TEST_F(StagePlay, TheAdditiveLayerAddsItsLightWithItsOpacity) {
  const e2e::RunResult with = Play("with.trace", {{700, "with.png"}}, 701);
  ASSERT_EQ(with.exitCode, 0) << with.output;

  // The same stage without the aurora, sealed again so the game does not warn.
  platform::IniFile config(stageDir + "/Config.ini");
  ASSERT_TRUE(config.Load());
  config.WriteString("Fondo2", "Grafico", "");
  ASSERT_TRUE(config.Save());
  std::string joined;
  for (const char* f : {"mapa.pmg", "eventos.pme", "Config.ini", "Enemigos.ini", "Graficos.ini"})
    joined += platform::Md5HexOfFile(stageDir + "/" + f);
  platform::IniFile info(stageDir + "/Info.ini");
  ASSERT_TRUE(info.Load());
  info.WriteString("Configuracion", "CRC", platform::Md5Hex(joined));
  ASSERT_TRUE(info.Save());
  const e2e::RunResult without = Play("without.trace", {{700, "without.png"}}, 701);
  ASSERT_EQ(without.exitCode, 0) << without.output;
  const auto traceWithout = e2e::ReadLines(temp / "without.trace");
  EXPECT_TRUE(e2e::FindLines(traceWithout, {"\"event\":\"message_box\""}).empty());

  const View a = Shot(e2e::ReadLines(temp / "with.trace"), "with.png");
  const View b = Shot(traceWithout, "without.png");
  ASSERT_EQ(a.originX, b.originX);
  StagePicture aurora;
  ASSERT_TRUE(aurora.Load(stageDir, "fondo_aurora.bmp"));
  const std::vector<bool> mask = ObjectMask(a);
  const int left = static_cast<int>(std::floor(0.3 * a.originX)), top = static_cast<int>(std::floor(a.originY));
  int darker = 0, lit = 0, asPredicted = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint32_t pa = a.shot.Pixel(x, y), pb = b.shot.Pixel(x, y);
      for (int shift : {16, 8, 0}) darker += ((pa >> shift) & 0xFF) < ((pb >> shift) & 0xFF);
      if (mask[static_cast<size_t>(y) * 640 + x]) continue;
      const uint32_t light = aurora.pixels.Pixel(((x - left) % 640 + 640) % 640, ((y - top) % 480 + 480) % 480);
      if (((light >> 16) & 0xFF) + ((light >> 8) & 0xFF) + (light & 0xFF) < 60) continue;
      ++lit;
      bool ok = true;
      for (int shift : {16, 8, 0}) {
        const int want = std::min(255, static_cast<int>((pb >> shift) & 0xFF) + static_cast<int>(((light >> shift) & 0xFF) * 180 / 255));
        ok = ok && std::abs(static_cast<int>((pa >> shift) & 0xFF) - want) <= 3;
      }
      asPredicted += ok;
    }
  EXPECT_EQ(darker, 0);
  EXPECT_GT(lit, 10000);
  EXPECT_GT(asPredicted, lit * 9 / 10) << asPredicted << "/" << lit;
}

TEST_F(StagePlay, AStageThatCannotBeLoadedEndsTheRunWithItsMessage) {
  // A map line naming a picture the stage does not have: the changed files no longer match the
  // stored digest, so the player is warned of tampering first, then told the stage cannot be
  // loaded, and the run ends with exit code 1.
  std::string map;
  ASSERT_TRUE(platform::ReadFileBytes(stageDir + "/mapa.pmg", map));
  ASSERT_TRUE(platform::WriteFileBytes(stageDir + "/mapa.pmg", map + "10,10,1,1,0,nada.bmp,0,\r\n"));
  ASSERT_TRUE(platform::WriteFileBytes(temp / "answer.script", "at 3 key PRESS Return\nat 6 key PRESS Return\n"));
  struct Case {
    const char* stage;
    std::vector<const char*> messages;   // expected message_box lines, in order
  } cases[] = {{"Orbita", {"manipulada", "error al cargar el decorado de la fase."}}, {"NoHay", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    const e2e::RunResult run = e2e::RunProgram(
        dist + "/SkarnidOnline",
        {"--root", dist, "--view-stage", c.stage, "--fixed-step", "100", "--frames", "30", "--script",
         temp / "answer.script", "--trace", temp / "refused.trace"},
        "", 120);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const auto trace = e2e::ReadLines(temp / "refused.trace");
    EXPECT_TRUE(e2e::FindLines(trace, {"\"event\":\"stage_start\""}).empty());
    const auto messages = e2e::FindLines(trace, {"\"event\":\"message_box\""});
    ASSERT_EQ(messages.size(), c.messages.size());
    for (size_t i = 0; i < messages.size(); ++i)
      EXPECT_NE(messages[i].find(c.messages[i]), std::string::npos) << messages[i];
  }
}

}  // namespace
