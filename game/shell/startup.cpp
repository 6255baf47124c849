#include "game/shell/startup.h"

#include <cstdio>
#include <memory>
#include <filesystem>

#include "game/autopilot/autoplay.h"
#include "game/replay/recorder.h"
#include "game/replay/replay_alone.h"
#include "game/replay/replay_run.h"
#include "game/shell/principal.h"
#include "game/shell/test_play.h"
#include "game/shell/stage_viewer.h"
#include "platform/automation.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "stageformat/stage_folder.h"

namespace game {

void PrepareProgramFolder(const std::string& programFolder) {
  for (const char* folder : kDataFolders) {
    std::string path = platform::ResolvePath(programFolder, folder);
    if (!platform::DirectoryExists(path)) platform::CreateDirectories(path);
  }
  platform::RegisterFonts(platform::ResolvePath(programFolder, "Fonts"));
}

int RunGame(platform::Automation& automation, StageRun run, const std::string& stage, double from,
            const ReplayFiles& replays, const std::optional<replay::ShipStart>& ship) {
  platform::CatchTermination();   // SIGTERM ends the game with its settings saved, without asking
  replay::Replay toPlay;
  if (run == StageRun::Replay) {
    std::string error, bytes;
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(replays.play, sizeError);
    const bool read = !sizeError && size <= replay::kMaxReplayBytes && platform::ReadFileBytes(replays.play, bytes);
    if (!read) error = "cannot be read or is larger than " + std::to_string(replay::kMaxReplayBytes) + " bytes";
    if (!read || !replay::Read(bytes, toPlay, error)) {
      std::printf("replay_refused malformed: %s\n", error.c_str());
      std::fprintf(stderr, "SkarnidOnline: the replay %s is refused: %s\n", replays.play.c_str(), error.c_str());
      return kReplayMalformedExit;
    }
  }
  const std::string root = automation.ProgramFolder();
  PrepareProgramFolder(root);
  // Stages received from other players live in the user's own folder, never in the program's.
  stage::SetUserStagesFolder(platform::UserDataFolder("SkarnidOnline") + "/Mapas");
  // A program folder the user cannot write (an install under /opt): what the program writes goes
  // to the per-user folder; the data is still read from the program folder.
  std::string writeFolder = root;
  if (!platform::FolderWritable(root)) {
    writeFolder = platform::UserDataFolder("SkarnidOnline");
    platform::CreateDirectories(writeFolder + "/SnapShots");
    std::fprintf(stderr, "SkarnidOnline: %s cannot be written; settings and snapshots are kept in %s\n", root.c_str(),
                 writeFolder.c_str());
    automation.TraceEvent("user_folder", {{"folder", writeFolder}});
  }
  // A replay played as fast as it can (the fixed-step clock: not watched) needs no window: the
  // simulation plays it alone. One with cheat words goes through the window's command keys, and a
  // run that takes screenshots or plays a script needs the window to draw or to receive them.
  const platform::AutomationOptions& options = automation.Options();
  if (run == StageRun::Replay && automation.GetClock().Fixed() && replay::PlaysAlone(toPlay) &&
      options.screenshots.empty() && options.script.empty()) {
    const std::string written = platform::ResolvePath(writeFolder, kSettingsFileName);
    return replay::PlayAlone(automation,
                             platform::FileExists(written) ? written : platform::ResolvePath(root, kSettingsFileName),
                             toPlay);
  }
  TF_Principal window(automation, root, writeFolder);
  if (!window.FormCreate()) return 1;
  if (writeFolder != root && !platform::FileExists(writeFolder + "/.told")) {
    // Said once, the first time the per-user folder is used.
    window.Notice("La carpeta del juego no se puede escribir; la configuraci\xC3\xB3n y las capturas se guardan en",
                  writeFolder);
    platform::WriteFileBytes(writeFolder + "/.told", "");
  }
  std::unique_ptr<StageViewer> viewer;
  std::unique_ptr<TestPlay> testPlay;
  // Games played from the menu are recorded into the Replays folder; the other runs only into
  // the file of --record.
  window.Recorder().SetEnabled(run == StageRun::None || run == StageRun::FlyPlayed);
  if (!replays.record.empty() && run != StageRun::Replay) window.Recorder().SetTarget(replays.record);
  switch (run) {
    case StageRun::None:
      break;
    case StageRun::Replay:
      window.Replays().Play(std::move(toPlay), true);
      break;
    case StageRun::Play:
      testPlay = std::make_unique<TestPlay>(window, stage, from);
      testPlay->Install();
      break;
    case StageRun::Autopilot:
      window.Autopilot().FlyStage(stage, from, ship);
      break;
    case StageRun::FlyPlayed:
      window.Autopilot().FlyPlayedStages();
      break;
    case StageRun::View:
      viewer = std::make_unique<StageViewer>(window, stage, from);
      viewer->Install();
      break;
  }
  window.Run();
  if (window.DisplayFailed()) {
    std::fprintf(stderr,
                 "SkarnidOnline: cannot open the game window (%s).\n"
                 "It needs a graphical desktop: check that DISPLAY or WAYLAND_DISPLAY is set.\n",
                 window.DisplayError().c_str());
    return 1;
  }
  if (testPlay) return testPlay->ExitCode();
  if (run == StageRun::Replay) return window.Replays().ExitCode();
  if (run == StageRun::Autopilot) return window.Autopilot().Cleared() ? 0 : 1;
  return viewer && viewer->Failed() ? 1 : 0;
}

}  // namespace game
