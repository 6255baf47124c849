// SkarnidOnline: the game program.
//   SkarnidOnline [automation options] [--play-stage NAME [--from X] [--autopilot]]
// --play-stage scrolls the stage folder Mapas\NAME from its start (or scroll position X, as
// Mapwright's test play starts it) to its end with no ship, then
// ends (see docs/stage-runtime.md); with --autopilot the autopilot flies the ship through the
// stage instead and the exit code tells whether it was cleared (see docs/autopilot.md).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/shell/startup.h"
#include "platform/automation.h"

namespace {

// Takes --play-stage NAME (or --play-stage=NAME) out of `args`; false with `error` when its
// value is missing.
bool TakePlayStage(std::vector<std::string>& args, std::string& stage, std::string& error) {
  static const std::string kOption = "--play-stage";
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == kOption) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = kOption + " needs a stage name";
        return false;
      }
      stage = args[++i];
    } else if (args[i].rfind(kOption + "=", 0) == 0) {
      stage = args[i].substr(kOption.size() + 1);
      if (stage.empty()) {
        error = kOption + " needs a stage name";
        return false;
      }
    } else {
      rest.push_back(args[i]);
    }
  }
  args = std::move(rest);
  return true;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "SkarnidOnline: %s\n"
               "usage: SkarnidOnline [--root DIR] [--seed N] [--fixed-step MS] [--frames N] [--script FILE]\n"
               "                     [--screenshot N:FILE]... [--trace FILE] [--play-stage NAME [--from X] [--autopilot]]\n",
               problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::AutomationOptions options;
  std::vector<std::string> rest;
  std::string error;
  std::string playStage;
  if (!platform::ParseAutomationOptions(argc, argv, options, rest, error) || !TakePlayStage(rest, playStage, error))
    return Usage(error);
  double from = 0;
  const auto fromOption = std::find(rest.begin(), rest.end(), "--from");
  if (fromOption != rest.end()) {
    char* end = nullptr;
    if (fromOption + 1 == rest.end() || (from = std::strtod(fromOption[1].c_str(), &end), *end != '\0') || from < 0)
      return Usage("--from needs a scroll position (a number, 0 or more)");
    if (playStage.empty()) return Usage("--from needs --play-stage NAME");
    rest.erase(fromOption, fromOption + 2);
  }
  const auto autopilot = std::find(rest.begin(), rest.end(), "--autopilot");
  const bool flyStage = autopilot != rest.end();
  if (flyStage) rest.erase(autopilot);
  if (flyStage && playStage.empty()) return Usage("--autopilot needs --play-stage NAME");
  if (!rest.empty()) return Usage("unknown option " + rest.front());
  platform::Automation automation;
  if (!automation.Configure(options, error)) {
    std::fprintf(stderr, "SkarnidOnline: %s\n", error.c_str());
    return 2;
  }
  return game::RunGame(automation, playStage, flyStage, from);
}
