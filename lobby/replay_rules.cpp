#include "lobby/replay_rules.h"

#include <algorithm>

#include "platform/text.h"

namespace lobby {
namespace {

constexpr int kInRoom = 4;   // the ship's play state before a stage starts: in the room

}  // namespace

int64_t LongestPlayMs(const KnownStage& stage) { return int64_t{stage.timeLimitSeconds} * 1000 + kEndOfPlayMs; }

int64_t MostFrames(const KnownStage& stage) { return LongestPlayMs(stage) / kShortestFrameMs; }

int CpuSeconds(const KnownStage& stage) {
  return static_cast<int>(std::min<int64_t>(kMostCpuSeconds, 10 + MostFrames(stage) * 80 / 1'000'000 * 2));
}

std::string StartRefusal(const game::replay::Replay& r, const KnownStage& stage) {
  namespace replay = game::replay;
  if (r.online) return "an online game";
  if (!replay::IsTicket(r.ticket)) return "no play ticket";
  if (r.random != replay::TicketRandom(r.ticket)) return "a random state its ticket does not make";
  if (!platform::EqualsNoCase(r.stage, stage.folder) || r.stageDigest != stage.digest) return "another stage";
  if (!r.Cheats().empty()) return "cheat words";
  // The rules' settings (the cheat settings at their defaults); the direction keys' inversion and
  // the wide screen are the player's own.
  const replay::PlaySettings rules;
  const replay::PlaySettings& s = r.settings;
  if (s.lives != rules.lives || s.maxOptions != rules.maxOptions || s.maxOptionsTotal != rules.maxOptionsTotal ||
      s.invulnerable != rules.invulnerable)
    return "cheat settings";
  // A new ship: a campaign's later stage, which starts with the ship the stage before left, does
  // not prove a record.
  replay::ShipStart fresh;
  fresh.lives = rules.lives;
  fresh.playState = kInRoom;
  if (!(r.ship == fresh)) return "not a new ship";
  if (r.from != 0) return "not from the stage's start";
  if (r.timeLeftMs != stage.timeLimitSeconds * 1000) return "not the stage's time limit";
  int64_t gained = 0;
  for (const replay::ReplayEvent& e : r.events)
    if (e.kind == replay::EventKind::Clock && e.value > 0) gained += e.value;
  if (gained > kClockGainMs) return "time gained";
  if (static_cast<int64_t>(r.frames.size()) > MostFrames(stage) || r.DurationMs() > LongestPlayMs(stage))
    return "longer than its stage";
  return {};
}

}  // namespace lobby
