// The thirty air kinds in the real game, headless: the sample stage's events are replaced by one
// group of events per kind (variants A to D in a column), spaced along the stage; an immortal
// ship plays it while screenshots are taken every few frames. For every kind the trace shows its
// four spawns and the end of each (destroyed or gone from its bounds), and a screenshot shows it
// where the game drew it. One crop per kind goes into the contact sheet
// contact_sheets/air_kinds.png of the build folder.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dxg.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

constexpr int kKinds = 30;
constexpr int kFirstPos = 100, kSpacing = 140;   // lead position of kind k: 100 + 140 (k - 1)
constexpr double kScrollPerFrame = 6.0 / 128 * 100;   // frames of 100 ms
constexpr int kPlayFrom = 140;                    // the menus are through by then
constexpr int kShotEvery = 6;
const char kVariants[] = {'A', 'B', 'C', 'D'};

long Number(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -99999 : std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}
std::string Text(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":\"");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 4;
  return line.substr(from, line.find('"', from) - from);
}

// The event line of kind `k`, variant `v` (0...3): position, place and parameters that show the
// kind at its best and let it leave within the run.
std::string EventLine(int k, int v) {
  const int pos = kFirstPos + kSpacing * (k - 1);
  int x = pos + 500, y = 70 + 95 * v;
  int velocidad = 64, prob = 20, param1 = 0;
  const int grupo = k == 3 || k == 7 || k == 22 ? k : 0;   // one group per kind
  switch (k) {
    case 4: case 7: param1 = 32; break;
    case 6: case 8: prob = 30; break;
    case 10: prob = 60; param1 = 10; break;
    case 12: param1 = 5; break;
    case 14: y = 330 + 30 * v; break;
    case 25: param1 = 3; y = 120 + 80 * v; break;
    case 26: velocidad = 8; break;
    case 27: {
      const int xs[] = {300, 300, 640, -30}, ys[] = {470, -20, 200, 280};
      x = pos + xs[v];
      y = ys[v];
      param1 = 1;
      break;
    }
    case 28: param1 = 2; x = pos + 420 + 40 * v; y = 200; break;
    case 29: x = pos + 200; break;
    default: break;
  }
  const int id = (k - 1) * 4 + v + 1;
  // PosInicial, Tipo, X, Y, Numero, Velocidad, ProbDisparo, Capsula, FinFase, Valor, Grupo,
  // PosFinal, Intervalo, VarX, VarY, Variante, Clase, Z, Orden, Param1, Param2
  return std::to_string(pos) + ",0," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(k) + "," +
         std::to_string(velocidad) + "," + std::to_string(prob) + ",0,0," + std::to_string(id) + "," +
         std::to_string(grupo) + "," + std::to_string(pos) + ",0,0,0," + kVariants[v] + ",N,7," +
         std::to_string(v) + "," + std::to_string(param1) + ",0,\n";
}

// The colours of the kind's picture (all frames) that are bright enough not to be taken for
// the stage's dark background.
std::set<uint32_t> BrightColours(const platform::DxgEntry& e) {
  std::set<uint32_t> colours;
  for (uint32_t p : e.pixels) {
    if ((p >> 24) < 250) continue;
    const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    if (r + g + b > 240) colours.insert(p & 0xffffff);
  }
  return colours;
}

struct View {
  std::string file;
  int x = 0, y = 0, w = 0, h = 0;
  char variant = 'A';
};

TEST(AirKindsE2E, EveryKindSpawnsShowsAndLeaves) {
  e2e::TempFolder temp("air_kinds");
  const std::string dist = temp / "dist";
  ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + dist + "'").c_str()), 0);
  ASSERT_TRUE(platform::WriteFileBytes(dist + "/Skarnid Online.ini", "[Pantalla]\r\nPantallaCompleta=0\r\n"));
  std::string events;
  for (int k = 1; k <= kKinds; ++k)
    for (int v = 0; v < 4; ++v) events += EventLine(k, v);
  const int lastPos = kFirstPos + kSpacing * (kKinds - 1);
  // A stage event far ahead keeps the stage running while the last kinds leave.
  events += std::to_string(lastPos + 1500) + ",1," + std::to_string(lastPos + 1500) + ",0,0,0,0,0,0,8,0," +
            std::to_string(lastPos + 1500) + ",0,0,0,,,0,0,0,0,\n";
  ASSERT_TRUE(e2e::ReplaceEvents(dist, dist + "/Mapas/Orbita", events));

  const int frames = kPlayFrom + static_cast<int>((lastPos + 900) / kScrollPerFrame);
  std::string script =
      "at 5 text \"Pilot\"\nat 8 key PRESS Return\nat 80 key PRESS Space\nat 100 key PRESS Space\n"
      "at 120 key PRESS Space\nat 136 text \"inmortal\"\nat 137 key PRESS Return\n";
  ASSERT_TRUE(platform::WriteFileBytes(temp / "play.script", script));
  std::vector<std::string> args = {"--root", dist, "--fixed-step", "100", "--seed", "11", "--frames",
                                   std::to_string(frames), "--script", temp / "play.script", "--trace",
                                   temp / "run.trace"};
  for (int f = kPlayFrom; f < frames; f += kShotEvery) {
    args.push_back("--screenshot");
    args.push_back(std::to_string(f) + ":" + (temp / ("s" + std::to_string(f) + ".png")));
  }
  const e2e::RunResult run = e2e::RunProgram(dist + "/SkarnidOnline", args, "", 600);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> trace = e2e::ReadLines(temp / "run.trace");
  ASSERT_FALSE(e2e::FindLines(trace, {"\"event\":\"stage_start\"", "\"ok\":true"}).empty());
  EXPECT_TRUE(e2e::FindLines(trace, {"\"event\":\"ship_destroyed\""}).empty()) << "the ship is immortal";

  // Spawns and ends, by Id.
  std::map<long, long> spawnKind;
  for (const std::string& line : e2e::FindLines(trace, {"\"event\":\"enemy_spawn\"", "\"class\":\"N\""}))
    spawnKind[Number(line, "id")] = Number(line, "kind");
  std::set<long> ended;
  for (const char* end : {"\"event\":\"enemy_die\"", "\"event\":\"enemy_gone\""})
    for (const std::string& line : e2e::FindLines(trace, {end})) ended.insert(Number(line, "id"));
  // Every variant ends, but the walkers and the hopper patrol the ground they find for as long as
  // it lasts: of those, one end is enough.
  for (int k = 1; k <= kKinds; ++k) {
    int ends = 0;
    for (int v = 0; v < 4; ++v) {
      const long id = (k - 1) * 4 + v + 1;
      EXPECT_EQ(spawnKind.count(id) ? spawnKind[id] : -1, k) << "kind " << k << kVariants[v] << " spawns";
      ends += ended.count(id) ? 1 : 0;
    }
    const bool patrols = k == 6 || k == 8 || k == 9 || k == 24;
    EXPECT_GE(ends, patrols ? 1 : 4) << "kind " << k << ": variants that ended";
  }

  // Where the game drew each kind at each screenshot; the screenshot where most of its variants
  // are wholly on screen shows it.
  std::vector<platform::DxgEntry> list;
  std::string error;
  ASSERT_TRUE(platform::ReadDxg(std::string(SKARNID_DIST_DIR) + "/Enemigos/enemigos.dxg", list, &error)) << error;
  std::map<std::string, const platform::DxgEntry*> pictures;
  for (const platform::DxgEntry& e : list) pictures[e.name] = &e;
  std::map<int, std::map<std::string, std::vector<View>>> views;   // kind -> file -> views
  for (const std::string& line : e2e::FindLines(trace, {"\"event\":\"enemy_view\""})) {
    View v{Text(line, "file"), static_cast<int>(Number(line, "x")), static_cast<int>(Number(line, "y")),
           static_cast<int>(Number(line, "w")), static_cast<int>(Number(line, "h")), Text(line, "variant")[0]};
    if (v.x >= 0 && v.y >= 0 && v.x + v.w <= 640 && v.y + v.h <= 480 && Number(line, "id") <= kKinds * 4)
      views[static_cast<int>(Number(line, "kind"))][v.file].push_back(v);
  }

  const int cellW = 200, cellH = 150, across = 6;
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cellW * across, cellH * ((kKinds + across - 1) / across), 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(sheet, nullptr);
  SDL_FillRect(sheet, nullptr, 0xFF202020);
  for (int k = 1; k <= kKinds; ++k) {
    SCOPED_TRACE("kind " + std::to_string(k));
    const auto& byFile = views[k];
    ASSERT_FALSE(byFile.empty()) << "never wholly on a screenshot";
    const auto best = std::max_element(byFile.begin(), byFile.end(), [](const auto& a, const auto& b) {
      std::set<char> va, vb;
      for (const View& v : a.second) va.insert(v.variant);
      for (const View& v : b.second) vb.insert(v.variant);
      return va.size() < vb.size();
    });
    e2e::Picture shot;
    ASSERT_TRUE(shot.Load(best->first));
    int shown = 0, bestNear = -1, centreX = 320, centreY = 240;
    for (const View& v : best->second) {
      char name[16];
      std::snprintf(name, sizeof name, "Enemy%02d%c", k, v.variant);
      ASSERT_TRUE(pictures.count(name)) << name;
      const std::set<uint32_t> colours = BrightColours(*pictures[name]);
      // Scaled and turned pictures blend their colours: a pixel counts when one of them is near.
      const int near = shot.Count(v.x, v.y, v.x + v.w, v.y + v.h, [&](uint32_t p) {
        for (uint32_t c : colours)
          if (std::abs(int((p >> 16) & 0xff) - int((c >> 16) & 0xff)) + std::abs(int((p >> 8) & 0xff) - int((c >> 8) & 0xff)) +
                  std::abs(int(p & 0xff) - int(c & 0xff)) < 24)
            return true;
        return false;
      });
      shown += near * 10 >= v.w * v.h ? 1 : 0;   // a tenth of its box in its own colours
      if (near > bestNear) {
        bestNear = near;
        centreX = v.x + v.w / 2;
        centreY = v.y + v.h / 2;
      }
    }
    EXPECT_GE(shown, 1) << best->first;
    // The crop: a cell-sized window of the screenshot around the clearest of them.
    const int cx = std::clamp(centreX - cellW / 2, 0, 640 - cellW);
    const int cy = std::clamp(centreY - cellH / 2, 0, 480 - cellH);
    auto* pixels = static_cast<uint32_t*>(sheet->pixels);
    const int ox = ((k - 1) % across) * cellW, oy = ((k - 1) / across) * cellH;
    for (int y = 0; y < cellH - 1; ++y)
      for (int x = 0; x < cellW - 1; ++x)
        pixels[(oy + y) * (sheet->pitch / 4) + ox + x] = 0xFF000000 | shot.Pixel(cx + x, cy + y);
  }
  const std::string sheetDir = std::string(SKARNID_DIST_DIR) + "/../contact_sheets";
  platform::CreateDirectories(sheetDir);
  EXPECT_EQ(IMG_SavePNG(sheet, (sheetDir + "/air_kinds.png").c_str()), 0);
  SDL_FreeSurface(sheet);
}

}  // namespace
