// skarnid-stage: checks a stage folder, prints its digest, or dumps what the game reads as JSON.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ini.h"
#include "platform/paths.h"
#include "stageformat/day_numbers.h"
#include "stageformat/digest.h"
#include "stageformat/picture_reader_sdl.h"
#include "stageformat/stage_report.h"

namespace {

// The usage: on standard output with exit 0 when asked for (--help), else on standard error.
int Usage(bool asked = false) {
  std::fputs(
      "usage: skarnid-stage check|digest|dump|fix-crc STAGE_DIR [--root PROGRAM_DIR]\n"
      "  check    list every problem the game or the editor meets in the stage, every picture\n"
      "           decoded as the game does; exit 1 when the game refuses the stage\n"
      "  digest   print the stage digest\n"
      "  dump     print what the game reads as JSON (exit 1 when it refuses the stage)\n"
      "  fix-crc  store the stage digest as [Configuracion] CRC in Info.ini, after your own changes\n"
      "The shared enemy data is read from PROGRAM_DIR (default: the folder above Mapas\\).\n",
      asked ? stdout : stderr);
  // Exit 2 marks misuse. Exit 1 is left for check and dump when the game refuses the stage, and
  // for fix-crc when it cannot write.
  return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command, dir, root;
  // --help or -h wins anywhere, even after other words. --root takes the next word only when one
  // follows, so a trailing --root is read as the command or the folder. Of the other words the
  // first is the command and the second the folder; a third is a usage error.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Usage(true);
    if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) root = argv[++i];
    else if (command.empty()) command = argv[i];
    else if (dir.empty()) dir = argv[i];
    else return Usage();
  }
  // Unknown commands are caught only here, after the whole line is read, so they share exit 2 with
  // other misuse.
  if (dir.empty() || (command != "check" && command != "digest" && command != "dump" && command != "fix-crc"))
    return Usage();
  if (!platform::DirectoryExists(dir)) {
    std::fprintf(stderr, "skarnid-stage: %s is not a folder\n", dir.c_str());
    return 2;
  }
  // Without --root, root stays empty and is handed on as is.
  stage::StageLocation where = stage::LocateStageDir(dir, root);
  if (command == "digest") {
    std::printf("%s\n", stage::StageDigest(where.dir).c_str());
    return 0;
  }
  // The digest is taken before Info.ini is touched.
  if (command == "fix-crc") {
    const std::string digest = stage::StageDigest(where.dir);
    platform::IniFile info(where.File(stage::kInfoIni));
    info.WriteString("Configuracion", "CRC", digest);
    // The existence test comes before Save and || stops at it, so a folder without Info.ini gets
    // no new file; the command fails with exit 1.
    if (!platform::FileExists(where.File(stage::kInfoIni)) || !info.Save()) {
      std::fprintf(stderr, "skarnid-stage: cannot write %s\n", where.File(stage::kInfoIni).c_str());
      return 1;
    }
    std::printf("%s\n", digest.c_str());
    return 0;
  }
  if (command == "check") {
    // Pictures are decoded with the real reader. Only a game refusal sets exit 1, so problems only
    // the editor meets still exit 0.
    stage::StageCheck check = stage::CheckStage(where, stage::TodayDayNumber(), stage::ReadPictureFile);
    std::fputs(stage::FormatCheck(check).c_str(), stdout);
    return check.gameRefuses ? 1 : 0;
  }
  // Only dump reaches here. A refusal is still printed as JSON on standard output, with exit 1.
  stage::StageLoadResult loaded = stage::LoadStageAt(where, stage::TodayDayNumber(), nullptr);
  if (loaded.status != stage::LoadStatus::Loaded) {
    std::fputs(stage::RefusalJson(loaded).c_str(), stdout);
    return 1;
  }
  std::fputs(stage::StageJson(*loaded.stage).c_str(), stdout);
  return 0;
}
