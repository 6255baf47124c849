// SkarnidOnline: the game program.
#include <cstdio>
#include <string>
#include <vector>

#include "game/shell/startup.h"
#include "platform/automation.h"

int main(int argc, char** argv) {
  platform::AutomationOptions options;
  std::vector<std::string> rest;
  std::string error;
  if (!platform::ParseAutomationOptions(argc, argv, options, rest, error)) {
    std::fprintf(stderr, "SkarnidOnline: %s\n", error.c_str());
    return 2;
  }
  platform::Automation automation;
  if (!automation.Configure(options, error)) {
    std::fprintf(stderr, "SkarnidOnline: %s\n", error.c_str());
    return 2;
  }
  return game::RunGame(automation);
}
