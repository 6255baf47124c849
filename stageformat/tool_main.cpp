// skarnid-stage: checks a stage folder, prints its digest, or dumps what the game reads as JSON.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/paths.h"
#include "stageformat/day_numbers.h"
#include "stageformat/digest.h"
#include "stageformat/stage_report.h"

namespace {

int Usage() {
  std::fputs(
      "usage: skarnid-stage check|digest|dump STAGE_DIR [--root PROGRAM_DIR]\n"
      "  check   list every problem the game or the editor meets in the stage; exit 1 when the\n"
      "          game refuses the stage\n"
      "  digest  print the stage digest\n"
      "  dump    print what the game reads as JSON (exit 1 when it refuses the stage)\n"
      "The shared enemy data is read from PROGRAM_DIR (default: the folder above Mapas\\).\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command, dir, root;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) root = argv[++i];
    else if (command.empty()) command = argv[i];
    else if (dir.empty()) dir = argv[i];
    else return Usage();
  }
  if (dir.empty() || (command != "check" && command != "digest" && command != "dump")) return Usage();
  if (!platform::DirectoryExists(dir)) {
    std::fprintf(stderr, "skarnid-stage: %s is not a folder\n", dir.c_str());
    return 2;
  }
  stage::StageLocation where = stage::LocateStageDir(dir, root);
  if (command == "digest") {
    std::printf("%s\n", stage::StageDigest(where.dir).c_str());
    return 0;
  }
  if (command == "check") {
    stage::StageCheck check = stage::CheckStage(where, stage::TodayDayNumber());
    std::fputs(stage::FormatCheck(check).c_str(), stdout);
    return check.gameRefuses ? 1 : 0;
  }
  stage::StageLoadResult loaded = stage::LoadStageAt(where, stage::TodayDayNumber(), nullptr);
  if (loaded.status != stage::LoadStatus::Loaded) {
    std::fputs(stage::RefusalJson(loaded).c_str(), stdout);
    return 1;
  }
  std::fputs(stage::StageJson(*loaded.stage).c_str(), stdout);
  return 0;
}
