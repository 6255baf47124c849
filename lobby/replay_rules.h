#pragma once
// What an uploaded replay must be before the lobby plays it again to prove a record: a fresh
// start of the stage as the game makes it, never what its header claims. The start is rebuilt
// from the stage and the rules (the settings file's defaults: 3 lives, 2 options, 4 in all, not
// invulnerable; a new ship; the stage's whole time limit from its first scroll position), the
// random generator's state is the one the play ticket makes, no cheat word acted, the time limit
// gained nothing, and the frames last no longer than the stage can be played.
#include <cstdint>
#include <string>

#include "game/replay/replay_file.h"
#include "lobby/catalog.h"

namespace lobby {

// After the time limit the stage may still go on for a while: the ship destroyed at the last
// second waits 2 s and its game-over screen up to 11 s; a cleared stage counts its seconds left
// and flies out. A replay may last this much longer than the limit.
inline constexpr int64_t kEndOfPlayMs = 30000;
// The time limit may move against the frames by a few milliseconds the other way than a pause
// moves it (the clock's rounding); a replay may gain at most this much in all.
inline constexpr int64_t kClockGainMs = 250;
// The frames' average length may be no shorter than this (a game runs at most 500 frames a second).
inline constexpr int64_t kShortestFrameMs = 2;

// The longest a replay of `stage` may last, in milliseconds of its frames.
int64_t LongestPlayMs(const KnownStage& stage);
// The most frames a replay of `stage` may have.
int64_t MostFrames(const KnownStage& stage);

// The CPU seconds a replay of `stage` may take: the frames of its longest play at the shortest
// frame length cost about 80 us each (bench_replay); at most kMostCpuSeconds.
int CpuSeconds(const KnownStage& stage);
inline constexpr int kMostCpuSeconds = 150;

// Empty when `replay` may prove a record on `stage` (its ticket still to be checked); otherwise
// why not, for the log.
std::string StartRefusal(const game::replay::Replay& replay, const KnownStage& stage);

}  // namespace lobby
