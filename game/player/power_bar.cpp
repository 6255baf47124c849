/*
 * Maps a ship's power-up levels to the bar's slot texts, moves the cursor when a capsule is taken
 * and applies the lit slot. BarTextFor and TakeBarSlot use the same limit for each slot, so a slot
 * whose text is empty is also refused. Beam, ripple and laser replace each other as the main
 * weapon, and so do up laser and diagonal. A taken slot makes the confirming flashes and a trace
 * event; the caller sends the weapons message.
 */
#include "game/player/power_bar.h"

#include <algorithm>

#include "game/player/coger.h"
#include "game/player/jugador.h"
#include "game/player/ship_context.h"
#include "game/shell/settings.h"
#include "platform/automation.h"

namespace game {
namespace {

// The text of a slot by level; past the table the slot is exhausted.
std::string ByLevel(int level, std::initializer_list<const char*> texts) {
  // A negative or past-the-end level gives the empty text, which marks the slot as exhausted.
  if (level < 0 || level >= static_cast<int>(texts.size())) return "";
  return *(texts.begin() + level);
}

}  // namespace

std::string BarTextFor(const TJugador& s, int slot, int maxOptions) {
  switch (slot) {
    // SpeedLevel 2 reads "SPEED UP#3"; from level 6 on the text is empty.
    case 1: return s.SpeedLevel <= 5 ? "SPEED UP#" + std::to_string(s.SpeedLevel + 1) : "";
    case 2: return ByLevel(s.MissileLevel, {"MISSILE", "LAND MISSILE", "HAWK MISSILE", "HOMING MISSILE"});
    case 3: return ByLevel(s.BeamLevel, {"NORMAL", "TAIL BEAM", "4-WAY BEAM", "8-WAY BEAM"});
    case 4: return ByLevel(s.UpLaserLevel, {"UP LASER", "UP LASER EXPAND"});
    case 5: return ByLevel(s.DiagonalLevel, {"DIAGONAL LASER", "DIAGONAL REFLEX", "DIAGONAL QUAD"});
    case 6: return ByLevel(s.RippleLevel, {"RIPPLE", "SUPER RIPPLE"});
    case 7: return ByLevel(s.LaserLevel, {"LASER", "METEO", "SCREW"});
    case 8: return s.OptionCount < maxOptions ? "OPTION #" + std::to_string(s.OptionCount + 1) : "";
    case 9: return ByLevel(s.ShieldLevel, {"SHIELD", "FORCE FIELD"});
    default: return "";
  }
}

void AdvanceBar(TJugador& ship) {
  // Cursor 0 (nothing lit) goes to 1, 9 wraps to 1, and 5 goes to 6.
  ship.BarCursor = static_cast<int16_t>(ship.BarCursor % kBarSlots + 1);
  ship.Context().PlaySound("CogerCapsula");
  ship.BarText = BarTextFor(ship, ship.BarCursor, ship.Context().config->Trucos.MaxOptions);
}

void TakeCapsule(TJugador& ship) {
  AdvanceBar(ship);
  ship.Score += kCapsuleScore;
  ship.TotalScore += kCapsuleTotalScore;
  ship.Context().Automation().TraceEvent(
      "capsule_taken", {{"player", int(ship.PlayerIndex)}, {"cursor", int(ship.BarCursor)}, {"text", ship.BarText}});
}

int SlotLevel(const TJugador& s, int slot) {
  switch (slot) {
    case 1: return s.SpeedLevel;
    case 2: return s.MissileLevel;
    case 3: return s.BeamLevel;
    case 4: return s.UpLaserLevel;
    case 5: return s.DiagonalLevel;
    case 6: return s.RippleLevel;
    case 7: return s.LaserLevel;
    case 8: return s.OptionCount;
    case 9: return s.ShieldLevel;
    default: return 0;
  }
}

bool SlotAtMaximum(const TJugador& s, int slot, int maxOptions) {
  // Indexed by slot; entry 0 is unused, and entry 8 is skipped because the option limit comes from
  // the settings.
  static constexpr int kMaximum[kBarSlots + 1] = {0, 6, 4, 4, 2, 3, 2, 3, 0, 2};
  if (slot == 8) return s.OptionCount > maxOptions - 1;
  return slot >= 1 && slot <= kBarSlots && SlotLevel(s, slot) >= kMaximum[slot];
}

bool TakeBarSlot(TJugador& s) {
  const int slot = s.BarCursor;
  // Copied before the levels change, so the trace names what was taken.
  const std::string taken = s.BarText;
  switch (slot) {
    case 1:
      if (s.SpeedLevel > 5) return false;
      ++s.SpeedLevel;
      // Level 1 gives 2.0, and the top level 6 gives 4.5.
      s.MaxSpeed = s.SpeedLevel * 0.5 + 1.5;
      break;
    case 2:
      if (s.MissileLevel >= 4) return false;
      ++s.MissileLevel;
      break;
    case 3:
      if (s.BeamLevel > 3) return false;
      ++s.BeamLevel;
      // Taking beam clears ripple and laser and makes beam the main weapon again.
      s.RippleLevel = s.LaserLevel = 0;
      // BeamLevel 1 to 3 allow 4 shots; level 4 allows 8.
      s.MaxShots = static_cast<int16_t>(4 * std::max(1, s.BeamLevel / 2));
      s.MainWeapon = 0;
      break;
    case 4:
      if (s.UpLaserLevel > 1) return false;
      ++s.UpLaserLevel;
      s.DiagonalLevel = 0;
      break;
    case 5:
      if (s.DiagonalLevel > 2) return false;
      ++s.DiagonalLevel;
      s.UpLaserLevel = 0;
      break;
    case 6:
      if (s.RippleLevel > 1) return false;
      // Ripple replaces beam and laser, with two shots at a time.
      s.BeamLevel = 0;
      ++s.RippleLevel;
      s.LaserLevel = 0;
      s.MaxShots = 2;
      s.MainWeapon = 1;
      break;
    case 7:
      if (s.LaserLevel > 2) return false;
      s.BeamLevel = s.RippleLevel = 0;
      ++s.LaserLevel;
      s.MaxShots = 1;
      // Laser levels 1, 2 and 3 give main weapons 3, 4 and 5.
      s.MainWeapon = static_cast<uint8_t>(s.LaserLevel + 2);
      break;
    case 8:
      // The same settings limit that AdvanceBar passes to BarTextFor.
      if (s.OptionCount >= s.Context().config->Trucos.MaxOptions) return false;
      s.AddOption();
      break;
    case 9:
      if (s.ShieldLevel > 1) return false;
      s.SetShield(s.ShieldLevel + 1);
      break;
    default:
      return false;
  }
  // The flash over the ship also puts the cursor back to 0.
  platform::SpriteEngine& engine = s.Context().Engine();
  // Made for every taken slot, and it resets the cursor to 0, so the next capsule lights slot 1.
  engine.Make<TCogerArma>(s);
  if (slot == 1) engine.Make<TCogerSpeed>(s);
  s.Context().Automation().TraceEvent(
      "weapon_taken", {{"player", int(s.PlayerIndex)}, {"slot", slot}, {"level", SlotLevel(s, slot)}, {"text", taken}});
  return true;
}

}  // namespace game
