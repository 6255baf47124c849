// SkarnidOnline: the game program.
//   SkarnidOnline [automation options] [--play-stage NAME [--from X] [--autopilot] | --view-stage NAME [--from X]]
// --play-stage plays the stage folder Mapas\NAME at once with the player's ship from its start
// (or scroll position X, as Mapwright's test play starts it) and ends with the stage: exit code 0
// when it was cleared (docs/automation.md); with --autopilot the autopilot flies the ship instead
// (docs/autopilot.md). --view-stage scrolls the stage to its end with no ship and no enemies
// (docs/stage-runtime.md).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/shell/startup.h"
#include "platform/automation.h"

namespace {

// Takes `option` NAME (or `option`=NAME) out of `args`; false with `error` when its value is
// missing.
bool TakeStageOption(const std::string& option, std::vector<std::string>& args, std::string& stage,
                     std::string& error) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == option) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = option + " needs a stage name";
        return false;
      }
      stage = args[++i];
    } else if (args[i].rfind(option + "=", 0) == 0) {
      stage = args[i].substr(option.size() + 1);
      if (stage.empty()) {
        error = option + " needs a stage name";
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
               "                     [--screenshot N:FILE]... [--trace FILE] [--play-stage NAME [--from X] [--autopilot]]\n"
               "                     [--view-stage NAME [--from X]]\n",
               problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::AutomationOptions options;
  std::vector<std::string> rest;
  std::string error;
  std::string playStage, viewStage;
  if (!platform::ParseAutomationOptions(argc, argv, options, rest, error) ||
      !TakeStageOption("--play-stage", rest, playStage, error) || !TakeStageOption("--view-stage", rest, viewStage, error))
    return Usage(error);
  if (!playStage.empty() && !viewStage.empty()) return Usage("--play-stage and --view-stage exclude each other");
  const std::string& stage = playStage.empty() ? viewStage : playStage;
  double from = 0;
  const auto fromOption = std::find(rest.begin(), rest.end(), "--from");
  if (fromOption != rest.end()) {
    char* end = nullptr;
    if (fromOption + 1 == rest.end() || (from = std::strtod(fromOption[1].c_str(), &end), *end != '\0') || from < 0)
      return Usage("--from needs a scroll position (a number, 0 or more)");
    if (stage.empty()) return Usage("--from needs --play-stage NAME or --view-stage NAME");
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
  const game::StageRun run = !viewStage.empty() ? game::StageRun::View
                             : flyStage         ? game::StageRun::Autopilot
                             : !stage.empty()   ? game::StageRun::Play
                                                : game::StageRun::None;
  return game::RunGame(automation, run, stage, from);
}
