/*
 * One volley is fired per call. For each fire source the ship may make the main weapon's shots,
 * the side weapon's shots and a missile, each gated by that source's shot counters. A local ship
 * then plays at most one shot sound. The main weapon makes beams, a ripple or the head of a chain.
 * The side weapon makes an up laser or diagonal chains. Each shot is placed on its source after it
 * is made, because its size comes from its picture.
 */
#include "game/player/shots/volley.h"

#include <cmath>
#include <vector>

#include "game/player/jugador.h"
#include "game/player/ship_context.h"
#include "game/player/ship_parts.h"
#include "game/player/shots/shot_kinds.h"
#include "game/shell/frame_loop.h"

namespace game {
namespace {

constexpr double kRemoteSourceLimit = -800;   // a remote ship's source this far left does not fire

// Creates a shot of kind T and centres it on (cx, cy).
template <class T, class... Args>
T* Centred(platform::SpriteEngine& engine, double cx, double cy, Args&&... args) {
  T* shot = engine.Make<T>(std::forward<Args>(args)...);
  // Placing must follow creation. A shot 34 px wide at cx = 100 gets X = 83.
  shot->X = cx - shot->Width / 2.0;
  shot->Y = cy - shot->Height / 2.0;
  return shot;
}

bool FireMain(TJugador& ship, TOption& source, std::vector<const char*>& sounds) {
  platform::SpriteEngine& engine = ship.Context().Engine();
  const double cx = source.CentreX(), cy = source.CentreY();
  switch (ship.MainWeapon) {
    case 0: {
      // A beam fires only when BeamLevel is at least its level: forward always, backward from 2,
      // up and down from 3, diagonals from 4. Pairs are passed as (y, x) to match the constructor.
      static constexpr struct { int x, y, level; } kBeams[] = {
          {1, 0, 0}, {-1, 0, 2}, {0, -1, 3}, {0, 1, 3}, {-1, -1, 4}, {1, -1, 4}, {-1, 1, 4}, {1, 1, 4}};
      for (const auto& b : kBeams)
        if (ship.BeamLevel >= b.level)
          Centred<TDisparoNormal>(engine, cx, cy, &ship, b.y, b.x, &source);
      sounds.push_back("DisparoNormal");
      return true;
    }
    case 1:
      Centred<TDisparoRipple>(engine, cx, cy, &ship, ship.RippleLevel > 1, &source);
      sounds.push_back("Ripple");
      return true;
    case kLaserKind:
    case kMeteoKind:
    case kScrewKind: {
      // Only the head is made here, after the source learns the chain's length. The head's right
      // edge is set to meet the source's right edge.
      source.LaserLength = static_cast<int16_t>(TDisparoLaser::LengthOf(ship.MainWeapon));
      auto* head = engine.Make<TDisparoLaser>(&ship, false, true, ship.MainWeapon, &source);
      head->SegmentNo = 1;
      head->X = source.X + source.Width - head->Width;
      head->Y = cy - head->Height / 2.0;
      sounds.push_back(ship.MainWeapon == kScrewKind ? "Screw" : ship.MainWeapon == kMeteoKind ? "Meteo" : "Laser");
      return true;
    }
    default:
      return false;
  }
}

bool FireSide(TJugador& ship, TOption& source, std::vector<const char*>& sounds) {
  platform::SpriteEngine& engine = ship.Context().Engine();
  const double cx = source.CentreX();
  // The up laser takes the side slot whenever the ship has it, so diagonal chains fire only
  // without it.
  if (ship.UpLaserLevel > 0) {
    auto* laser = engine.Make<TDisparoUpLaser>(&ship, ship.UpLaserLevel, &source);
    laser->X = cx - laser->Width / 2.0;
    laser->Y = source.CentreY();
    sounds.push_back("UpLaser");
    return true;
  }
  if (ship.DiagonalLevel <= 0) return false;
  struct Chain { int direction; bool top; bool reflect; };
  const bool reflex = ship.DiagonalLevel > 1;
  const Chain chains[] = {{1, true, reflex}, {2, false, reflex}, {3, false, true}, {4, true, true}};
  // Level 1 fires the up-right and down-right chains without reflection, and level 2 makes them
  // reflect. From level 3 all four fire, and the backward two always reflect.
  const int count = ship.DiagonalLevel > 2 ? 4 : 2;
  for (int i = 0; i < count; ++i) {
    const Chain& c = chains[i];
    auto* front = Centred<TDisparoDiagonal>(engine, cx, c.top ? source.Y : source.Y + source.Height, &ship, nullptr,
                                            true, c.direction, &source);
    front->Reflect = c.reflect;
    front->SegmentNo = 1;
    front->OriginX = static_cast<int32_t>(std::lround(front->X));
    front->OriginY = static_cast<int32_t>(std::lround(front->Y));
  }
  sounds.push_back("UpLaser");
  return true;
}

}  // namespace

bool Volley(TJugador& ship, bool heldBefore) {
  bool fired = false;
  std::vector<const char*> sounds;
  platform::SpriteEngine& engine = ship.Context().Engine();
  // A copy: a source may go away while its shots are made.
  const std::vector<TOption*> sources = ship.Options;
  for (TOption* source : sources) {
    if (!ship.IsLocal && source->X + engine.WorldX < kRemoteSourceLimit) continue;
    // A remote ship refires whatever the button did. A local one held since the last frame waits
    // until its source has no main shots left.
    if (source->MainShots < ship.MaxShots && (!heldBefore || source->MainShots == 0 || !ship.IsLocal))
      fired |= FireMain(ship, *source, sounds);
    if (source->SideShots == 0) fired |= FireSide(ship, *source, sounds);
    if (source->Missiles == 0 && ship.MissileLevel > 0) {
      Centred<TDisparoMissile>(engine, source->CentreX(), source->CentreY(), &ship, source);
      fired = true;
    }
  }
  if (ship.IsLocal) {
    // One clock for every player shot sound.
    int& clock = ship.Context().Frame().SoundThrottle[kShotSoundClock];
    // Only the first collected sound plays, and the shared clock restarts only when a sound plays.
    if (!sounds.empty() && clock >= kShotSoundGapMs) {
      clock = 0;
      ship.Context().PlaySound(sounds.front());
    }
  }
  if (fired) ship.Fired = true;
  return fired;
}

}  // namespace game
