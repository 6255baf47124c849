#pragma once
// The messages about enemies between the session and the enemies of the running stage: the host
// announces each creation (5) and describes an enemy a guest missed (107); guests create the
// announced enemies; every copy applies enemy states (7); a cleared stage is told to the others
// (105).
#include <optional>

#include "game/net/messages.h"
#include "stageformat/events_file.h"

namespace game {

class TEnemigo;
class TF_Principal;
struct EnemyContext;

// Applies an enemy state to `enemy`; `onGuest` also moves it (gliding or jumping) and sets its
// frame. `lastSilence` and `period` choose between gliding and jumping.
void ApplyEnemyState(TEnemigo& enemy, const net::EnemyState& state, bool onGuest, int lastSilence, int period);
// The event a guest needs to create a copy of a living enemy; none for a dying one.
std::optional<stage::TEvento> DescribeEnemy(const TEnemigo& enemy);
// Connects the window's session and enemies.
void InstallNetEnemyHooks(TF_Principal& window);

}  // namespace game
