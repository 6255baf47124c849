// SkarnidOnline: the game program.
//   SkarnidOnline [automation options] [--play-stage NAME [--from X] [--autopilot] | --view-stage NAME [--from X]
//                 | --replay FILE [--watch] | --autopilot] [--record FILE]
// --play-stage plays the stage folder Mapas\NAME at once with the player's ship from its start
// (or scroll position X, as Mapwright's test play starts it) and ends with the stage: exit code 0
// when it was cleared (docs/automation.md); with --autopilot the autopilot flies the ship instead
// (docs/autopilot.md); --autopilot alone starts the game as usual and the autopilot flies every stage
// played (offline or online). --view-stage scrolls the stage to its end with no ship and no enemies
// (docs/stage-runtime.md). --replay plays a replay file again as fast as it can (headless, for the
// lobby's verifier), or at its own pace with --watch (docs/replays.md); --record writes the replay
// of the run's stage to FILE; --ship starts an autopilot flight with the weapons a flight of the
// stage before ended with.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "game/replay/replay_file.h"
#include "game/shell/startup.h"
#include "platform/automation.h"

namespace {

// Takes `option` VALUE (or `option`=VALUE) out of `args`; false with `error` when its value is
// missing.
bool TakeOption(const std::string& option, std::vector<std::string>& args, std::string& value, std::string& error,
                const char* what = "a stage name") {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == option) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = option + " needs " + what;
        return false;
      }
      value = args[++i];
    } else if (args[i].rfind(option + "=", 0) == 0) {
      value = args[i].substr(option.size() + 1);
      if (value.empty()) {
        error = option + " needs " + what;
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
               "                     [--view-stage NAME [--from X]] [--replay FILE [--watch]] [--autopilot] [--record FILE]\n"
               "                     [--ship FIELDS] (with --play-stage NAME --autopilot)\n",
               problem.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  platform::AutomationOptions options;
  std::vector<std::string> rest;
  std::string error;
  std::string playStage, viewStage, shipText;
  game::ReplayFiles replays;
  if (!platform::ParseAutomationOptions(argc, argv, options, rest, error) ||
      !TakeOption("--play-stage", rest, playStage, error) || !TakeOption("--view-stage", rest, viewStage, error) ||
      !TakeOption("--replay", rest, replays.play, error, "a replay file") ||
      !TakeOption("--record", rest, replays.record, error, "a file name") ||
      !TakeOption("--ship", rest, shipText, error, "a ship's fields"))
    return Usage(error);
  if (!playStage.empty() && !viewStage.empty()) return Usage("--play-stage and --view-stage exclude each other");
  if (!replays.play.empty() && (!playStage.empty() || !viewStage.empty()))
    return Usage("--replay excludes --play-stage and --view-stage");
  // A replay gives every frame its own length: the fixed-step clock is set frame by frame; watched,
  // the real clock paces the frames (ReplayRun).
  const auto watch = std::find(rest.begin(), rest.end(), "--watch");
  const bool watching = watch != rest.end();
  if (watching) rest.erase(watch);
  if (watching && (replays.play.empty() || options.fixedStepMs > 0))
    return Usage("--watch needs --replay FILE and no --fixed-step");
  if (!replays.play.empty() && !watching && options.fixedStepMs == 0) options.fixedStepMs = 15;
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
  if (flyStage && (!viewStage.empty() || !replays.play.empty()))
    return Usage("--autopilot excludes --view-stage and --replay");
  std::optional<game::replay::ShipStart> ship;
  if (!shipText.empty()) {
    if (!flyStage || playStage.empty()) return Usage("--ship needs --play-stage NAME --autopilot");
    if (!game::replay::ReadShipText(shipText, ship.emplace()))
      return Usage("--ship needs a ship's fields as a flight's autopilot_end traces them");
  }
  if (!rest.empty()) return Usage("unknown option " + rest.front());
  platform::Automation automation;
  if (!automation.Configure(options, error)) {
    std::fprintf(stderr, "SkarnidOnline: %s\n", error.c_str());
    return 2;
  }
  const game::StageRun run = !replays.play.empty() ? game::StageRun::Replay
                             : !viewStage.empty()    ? game::StageRun::View
                             : flyStage && playStage.empty() ? game::StageRun::FlyPlayed
                             : flyStage              ? game::StageRun::Autopilot
                             : !stage.empty()        ? game::StageRun::Play
                                                     : game::StageRun::None;
  return game::RunGame(automation, run, stage, from, replays, ship);
}
