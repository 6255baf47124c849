// Reading a large stage: 5000 map objects and 2000 events, plus full enemy files as the editor
// leaves them. The target is the whole load (settings, digest, enemy records, map, events) in at
// most 50 ms; the figures are printed, never judged here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "stageformat/day_numbers.h"
#include "stageformat/enemy_ini.h"
#include "stageformat/events_file.h"
#include "stageformat/map_file.h"
#include "stageformat/stage_load.h"

namespace {

// Each object becomes one row of the map text that MapText builds.
constexpr int kObjects = 5000;
constexpr int kEvents = 2000;

// The map text is a header line "12", a blank line, then one comma-separated row per object, each
// field taken from i. For example, i = 10 gives "370,50,3,2,0,muro.bmp,2,10,2,255,0,". The 12
// matches VersionEditor in Config.ini and the version passed to ParseMap below.
std::string MapText() {
  std::string t = "12\r\n\r\n";
  const char* images[] = {"roca.bmp", "agua.bmp", "muro.bmp", "cielo.bmp"};
  for (int i = 0; i < kObjects; ++i)
    t += std::to_string(i * 37) + "," + std::to_string((i * 53) % 480) + "," + std::to_string(1 + i % 4) + "," +
         std::to_string(1 + i % 3) + "," + std::to_string(i % 5) + "," + images[i % 4] + "," + std::to_string(i % 4) +
         "," + std::to_string(i % 50) + "," + std::to_string(i % 4) + ",255,0,\r\n";
  return t;
}

// Positions run downwards, from (2000 - 0) * 17 = 34000 for i = 0 to 17 for i = 1999. Every tenth
// row (i % 10 == 0) uses the short form with a nonzero second field; the rest use the long form
// with 0 there.
std::string EventsText() {
  std::string t;
  for (int i = 0; i < kEvents; ++i) {
    int pos = (kEvents - i) * 17;
    if (i % 10 == 0)
      t += std::to_string(pos) + "," + std::to_string(1 + i % 20) + ",0,0,0,0,0,0,0," + std::to_string(i % 33) + ",0,\r\n";
    else
      t += std::to_string(pos) + ",0," + std::to_string(pos + 700) + ",200," + std::to_string(1 + i % 30) +
           ",-20,30,1,0," + std::to_string(1 + i % 249) + "," + std::to_string(i % 50) + "," + std::to_string(pos + 300) +
           ",500,10,20," + static_cast<char>('A' + i % 4) + ",N,7," + std::to_string(i % 3) + ",4,5,\r\n";
  }
  return t;
}

// The shared kind sections and a stage file with every variant section, bosses edited in full.
void EnemyFiles(std::string* shared, std::string* stageFile) {
  // There is one shared section per kind of each class, and four variant sections (A to D) per
  // kind in the stage file.
  for (char clase : {'N', 'B', 'M'})
    for (int k = 1; k <= stage::KindCount(clase); ++k) {
      *shared += "[" + stage::KindSection(clase, k) + "]\r\nFramesH=2\r\nNHits=3\r\nAnimSpeed=50\r\nHelp=a|b\r\n";
      for (char v = 'A'; v <= 'D'; ++v) {
        *stageFile += "[" + stage::VariantSection(clase, k, v) + "]\r\nGrafico=\r\nInstancias=1\r\n";
        // Only class 'M' variants get the Core and Laser keys below.
        if (clase != 'M') continue;
        for (int j = 1; j <= 5; ++j)
          *stageFile += "Core" + std::to_string(j) + "=1\r\nXCore" + std::to_string(j) + "=10\r\nFramesH" +
                        std::to_string(j) + "=2\r\n";
        // Laser numbers are padded to two digits: n = 3 gives "Laser03" and "LaserType03", n = 10
        // gives "Laser10".
        for (int n = 1; n <= 10; ++n)
          *stageFile += "Laser" + std::string(n < 10 ? "0" : "") + std::to_string(n) + "=1\r\nLaserType" +
                        std::string(n < 10 ? "0" : "") + std::to_string(n) + "=2\r\n";
      }
    }
}

// Builds the stage tree on disk when constructed and deletes it when destroyed. It also keeps the
// map and events text, so the parse benchmarks read the same bytes that LoadStage reads from the
// files.
class StageFolder {
public:
  StageFolder() {
    char tmpl[] = "/tmp/skarnid_bench_XXXXXX";
    // mkdtemp replaces the XXXXXX in tmpl in place, so on success tmpl holds the name of the
    // directory it made.
    root_ = mkdtemp(tmpl) ? tmpl : "/tmp";
    std::string dir = root_ + "/Mapas/grande";
    platform::CreateDirectories(dir + "/Graficos");
    platform::CreateDirectories(root_ + "/Enemigos");
    for (const char* image : {"roca.bmp", "agua.bmp", "muro.bmp", "cielo.bmp"})
      platform::WriteFileBytes(dir + "/Graficos/" + image, "BM");
    platform::WriteFileBytes(dir + "/Graficos.ini", "[agua.bmp]\r\nFramesH=4\r\n");
    platform::WriteFileBytes(dir + "/Config.ini", "[Configuracion]\r\nVersionEditor=12\r\n");
    platform::WriteFileBytes(dir + "/Info.ini", "[Datos]\r\nNombre=Grande\r\n");
    map_ = MapText();
    events_ = EventsText();
    platform::WriteFileBytes(dir + "/mapa.pmg", map_);
    platform::WriteFileBytes(dir + "/eventos.pme", events_);
    std::string shared, stageFile;
    EnemyFiles(&shared, &stageFile);
    platform::WriteFileBytes(dir + "/Enemigos.ini", stageFile);
    platform::WriteFileBytes(root_ + "/Enemigos/Enemigos.ini", shared);
  }
  ~StageFolder() { std::system(("rm -rf '" + root_ + "'").c_str()); }

  const std::string& Root() const { return root_; }
  const std::string& Map() const { return map_; }
  const std::string& Events() const { return events_; }

private:
  std::string root_, map_, events_;
};

// The function-local static builds the tree once, on first use, for all three benchmarks, and
// removes it at program exit.
const StageFolder& Folder() {
  static StageFolder folder;
  return folder;
}

void BM_LoadWholeStage(benchmark::State& state) {
  // The day number is taken outside the loop, so it is not part of the timed load.
  const int today = stage::TodayDayNumber();
  size_t objects = 0, events = 0;
  for (auto _ : state) {
    stage::StageLoadResult r = stage::LoadStage(Folder().Root(), "grande", today, nullptr);
    // A failed load ends the benchmark with an error instead of timing partial work.
    if (r.status != stage::LoadStatus::Loaded) {
      state.SkipWithError("the generated stage did not load");
      return;
    }
    objects = r.stage->objects.size();
    // The figure counts both event lists together.
    events = r.stage->events.enemyEvents.size() + r.stage->events.stageEvents.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["events"] = static_cast<double>(events);
  // The 50 ms target is only reported as a counter; nothing compares the time with it.
  state.counters["target_ms"] = 50;
}
BENCHMARK(BM_LoadWholeStage)->Unit(benchmark::kMillisecond);

void BM_ParseMap(benchmark::State& state) {
  stage::MapImages images;
  // Registers the same four picture names that the map rows use.
  for (const char* image : {"roca.bmp", "agua.bmp", "muro.bmp", "cielo.bmp"}) images.Add(image, 1);
  // Parses the text held in memory, so no file reading is timed.
  for (auto _ : state) benchmark::DoNotOptimize(stage::ParseMap(Folder().Map(), stage::Rules::Game, 12, &images, {}));
}
BENCHMARK(BM_ParseMap)->Unit(benchmark::kMillisecond);

void BM_ParseEvents(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(stage::ParseEvents(Folder().Events(), stage::Rules::Game, nullptr, {}));
}
BENCHMARK(BM_ParseEvents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
