#include "game/shell/startup.h"

#include "game/shell/principal.h"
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

int RunGame(platform::Automation& automation) {
  const std::string root = automation.ProgramFolder();
  PrepareProgramFolder(root);
  TF_Principal window(automation, root);
  if (!window.FormCreate()) return 1;
  window.Run();
  return 0;
}

}  // namespace game
