/*
 * Walks the stage's enemy events once per frame and creates the enemies that have come due, using
 * the frame's LeadPosition, RawElapsed and Players. RunEnemyPass calls VaryEvent on each event it
 * fires, which jitters the event's position with the automation's random numbers, and then
 * restores that position.
 */
#include "game/enemies/enemy_pass.h"

#include <algorithm>

#include "game/enemies/enemigo.h"
#include "game/enemies/kinds.h"
#include "game/shell/frame_loop.h"
#include "platform/automation.h"

namespace game {
namespace {

bool SomeShipWithin(const FrameState& frame, const stage::TEvento& event) {
  return std::any_of(frame.Players.begin(), frame.Players.end(), [&](const PlayerState* p) {
    return p->ScrollOffset >= event.PosInicial && p->ScrollOffset <= event.PosFinal;
  });
}

}  // namespace

void VaryEvent(EnemyContext& context, stage::TEvento& event) {
  platform::Random& random = context.automation->GetRandom();
  // With VarX 5, a draw of 7 moves X by +2.
  if (event.VarX > 0) event.X += random.Below(2 * event.VarX) - event.VarX;
  if (event.VarY > 0) event.Y += random.Below(2 * event.VarY) - event.VarY;
  if (event.ClaseLetter() == 'N' && (event.Numero == 13 || event.Numero == 20 || event.Numero == 21)) {
    event.Rand1 = random.Below(100);
    event.Rand2 = random.Below(100);
  }
}

void RunEnemyPass(EnemyContext& context, std::vector<stage::TEvento>& events) {
  const FrameState& frame = *context.frame;
  // A guest still erases one-shot events as they come due, so its list keeps pace with the lead
  // position.
  const bool createsEnemies = !context.Online() || context.Hosting();
  for (auto it = events.begin(); it != events.end(); ++it) {
    stage::TEvento& event = *it;
    // The list is ordered by PosInicial, so the first event beyond the lead ends the pass.
    if (event.PosInicial > frame.LeadPosition) return;
    // With Countdown 30 and RawElapsed 16, 14 is left; the event fires once Countdown drops below
    // 1.
    if (event.Repeats() && event.Countdown >= 1) {
      event.Countdown -= frame.RawElapsed;
      continue;
    }
    if (createsEnemies) {
      event.TargetPlayer = static_cast<int16_t>(PickTarget(context, kTargetPickY, frame.LeadPosition));
      // X and Y are restored after the spawn, so each repeat varies from the stored place instead
      // of drifting.
      const int x = event.X, y = event.Y;
      VaryEvent(context, event);
      if (!event.Repeats() || SomeShipWithin(frame, event)) SpawnEnemy(context, event);
      event.X = x;
      event.Y = y;
      // The countdown is reset even when no ship was in range, so the next try comes one full
      // Intervalo later.
      event.Countdown = event.Intervalo;
    }
    if (!event.Repeats()) {
      // The erase invalidates `it`, so the pass must stop here. This limits each frame to one
      // one-shot event.
      events.erase(it);
      return;
    }
  }
}

}  // namespace game
