#include "game/shell/startup.h"

#include <memory>

#include "game/shell/principal.h"
#include "game/stage/stage_viewer.h"
#include "platform/automation.h"
#include "platform/os.h"
#include "platform/paths.h"

namespace game {

void PrepareProgramFolder(const std::string& programFolder) {
  for (const char* folder : kDataFolders) {
    std::string path = platform::ResolvePath(programFolder, folder);
    if (!platform::DirectoryExists(path)) platform::CreateDirectories(path);
  }
  platform::RegisterFonts(platform::ResolvePath(programFolder, "Fonts"));
}

int RunGame(platform::Automation& automation, const std::string& playStage) {
  const std::string root = automation.ProgramFolder();
  PrepareProgramFolder(root);
  TF_Principal window(automation, root);
  if (!window.FormCreate()) return 1;
  std::unique_ptr<StageViewer> viewer;
  if (!playStage.empty()) {
    viewer = std::make_unique<StageViewer>(window, playStage);
    viewer->Install();
  }
  window.Run();
  return viewer && viewer->Failed() ? 1 : 0;
}

}  // namespace game
