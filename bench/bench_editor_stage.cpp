// Mapwright on the largest shipped stage (by the size of its folder): opening it in the map view
// (the stage's files, its pictures, the shipped enemy pictures written to Temp and read back),
// the document alone, and saving it untouched and after an edit. Run on a copy of the program
// folder's Enemigos\ and the stage, with SDL's dummy video driver and the software renderer. The
// figures are printed, never judged here; docs/editor.md keeps them.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/document/stage_document.h"
#include "editor/view/tf_mapa.h"
#include "platform/automation.h"
#include "platform/ui.h"
#include "stageformat/day_numbers.h"

namespace fs = std::filesystem;

namespace {

std::uintmax_t FolderBytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) total += e.file_size();
  return total;
}

// A program folder holding the shipped enemies and the largest shipped stage; its name.
struct Program {
  fs::path root = fs::temp_directory_path() / ("bench_editor_stage." + std::to_string(getpid()));
  std::string stage;
  Program() {
    const fs::path dist = SKARNID_DIST_DIR;
    std::uintmax_t largest = 0;
    for (const auto& e : fs::directory_iterator(dist / "Mapas"))
      if (e.is_directory() && FolderBytes(e.path()) > largest) {
        largest = FolderBytes(e.path());
        stage = e.path().filename().string();
      }
    fs::remove_all(root);
    fs::create_directories(root / "Mapas");
    fs::copy(dist / "Enemigos", root / "Enemigos", fs::copy_options::recursive);
    fs::copy(dist / "Mapas" / stage, root / "Mapas" / stage, fs::copy_options::recursive);
  }
  ~Program() { fs::remove_all(root); }
};

Program& TheProgram() {
  static Program program;
  return program;
}

void BM_OpenInTheMapView(benchmark::State& state) {
  Program& p = TheProgram();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return state.SkipWithError(SDL_GetError());
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1120, 662, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  platform::Ui ui;
  if (!renderer || !ui.Init(window, renderer)) return state.SkipWithError("no window");
  platform::Automation automation;
  editor::Dialogs dialogs(ui, automation, nullptr);
  editor::ViewControls controls;
  {
    editor::TF_Mapa view(automation, dialogs, controls, p.root.string());
    for (auto _ : state) {
      if (!view.OpenStage(p.stage)) return state.SkipWithError("the stage does not open");
      view.Draw(renderer, SDL_Rect{0, 0, 720, 480});  // the first picture of it
    }
    state.SetLabel(p.stage + ", " + std::to_string(view.Doc()->Stage().objects.size()) + " objects, " +
                   std::to_string(view.MapPictures().Count()) + " pictures");
  }
  ui.Shutdown();
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BM_OpenInTheMapView)->Unit(benchmark::kMillisecond);

void BM_OpenTheDocument(benchmark::State& state) {
  Program& p = TheProgram();
  for (auto _ : state) {
    editor::TMapa::OpenResult r = editor::TMapa::Open(p.root.string(), p.stage, true, stage::TodayDayNumber());
    if (!r.doc) return state.SkipWithError("the stage does not open");
    benchmark::DoNotOptimize(r.doc->Stage().objects.size());
  }
}
BENCHMARK(BM_OpenTheDocument)->Unit(benchmark::kMillisecond);

// Saving as it was opened (each file kept byte for byte) or after moving an object (the map
// file, the digest in Info.ini), each save the six files in one step.
void BM_Save(benchmark::State& state) {
  Program& p = TheProgram();
  editor::TMapa::OpenResult r = editor::TMapa::Open(p.root.string(), p.stage, true, stage::TodayDayNumber());
  if (!r.doc) return state.SkipWithError("the stage does not open");
  const bool edited = state.range(0) != 0;
  for (auto _ : state) {
    if (edited) {
      stage::MapObject o = r.doc->Stage().objects[0];
      o.X += 1;
      r.doc->MoveObject(0, o);
    }
    stage::UserMessage message;
    std::string error;
    if (!r.doc->Save(&message, &error)) return state.SkipWithError(error.c_str());
  }
  state.SetLabel(edited ? "after an edit" : "untouched");
}
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
