#pragma once
// The enemy pass of a frame: the stage's enemy events (sorted by PosInicial, then Orden) walked
// up to the lead position. A one-shot event creates its enemy once and leaves the list; at most
// one one-shot event is consumed per frame, so events at the same position fire on consecutive
// frames in list order. A repeating event (PosInicial != PosFinal) creates its enemy every
// Intervalo ms while some ship's ScrollOffset lies within PosInicial...PosFinal. Only a lone
// player or the host creates enemies; a guest gets them from the host.
#include <vector>

#include "game/enemies/enemy_context.h"
#include "stageformat/events_file.h"

namespace game {

inline constexpr double kTargetPickY = 240;   // PickTarget's y for a new enemy

// One pass over `events` with the frame values of `context` (LeadPosition, RawElapsed, Players).
void RunEnemyPass(EnemyContext& context, std::vector<stage::TEvento>& events);

// The event's position varied by VarX, VarY and, for air kinds 13, 20 and 21, its two random
// parameters drawn (0...99), before the enemy is made from it.
void VaryEvent(EnemyContext& context, stage::TEvento& event);

}  // namespace game
