// Mapwright, the stage editor of Skarnid Online.
#include "editor/editor_app.h"

#include <SDL2/SDL.h>

#include <cstdio>

int main(int argc, char** argv) {
  platform::AutomationOptions options;
  std::vector<std::string> rest;
  std::string error;
  if (!platform::ParseAutomationOptions(argc, argv, options, rest, error)) {
    std::fprintf(stderr, "Mapwright: %s\n", error.c_str());
    return 2;
  }
  for (const std::string& arg : rest) std::fprintf(stderr, "Mapwright: unknown argument %s ignored\n", arg.c_str());
  platform::Automation automation;
  if (!automation.Configure(options, error)) {
    std::fprintf(stderr, "Mapwright: %s\n", error.c_str());
    return 2;
  }
  // Closing the window only asks the editor to close (it asks about unsaved changes); without
  // this SDL would also queue a quit, which the question's own loop would take as the answer.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "Mapwright: %s\n", SDL_GetError());
    return 1;
  }
  int code = 1;
  {
    editor::EditorApp app(automation);
    if (app.Open(error)) code = app.Run();
    else std::fprintf(stderr, "Mapwright: %s\n", error.c_str());
  }
  SDL_Quit();
  return code;
}
