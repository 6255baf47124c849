#include "game/player/power_bar.h"

#include <algorithm>

#include "game/player/jugador.h"
#include "game/shell/principal.h"

namespace game {
namespace {

// The text of a slot by level; past the table the slot is exhausted.
std::string ByLevel(int level, std::initializer_list<const char*> texts) {
  if (level < 0 || level >= static_cast<int>(texts.size())) return "";
  return *(texts.begin() + level);
}

}  // namespace

std::string BarTextFor(const TJugador& s, int slot, int maxOptions) {
  switch (slot) {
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
  ship.BarCursor = static_cast<int16_t>(ship.BarCursor % kBarSlots + 1);
  ship.Window().PlaySoundByName("CogerCapsula");
  ship.BarText = BarTextFor(ship, ship.BarCursor, ship.Window().Config.Trucos.MaxOptions);
}

bool TakeBarSlot(TJugador& s) {
  auto setShield = [&s](int level) {
    s.ShieldLevel = static_cast<int16_t>(level);
    s.ShieldStrength = level == 1 ? 10 : 5;
    if (s.FrontShield) s.FrontShield->Visible = s.Visible && level == 1;
    if (s.ForceField) s.ForceField->Visible = s.Visible && level == 2;
  };
  switch (s.BarCursor) {
    case 1:
      if (s.SpeedLevel > 5) return false;
      ++s.SpeedLevel;
      s.MaxSpeed = s.SpeedLevel * 0.5 + 1.5;
      break;
    case 2:
      if (s.MissileLevel >= 4) return false;
      ++s.MissileLevel;
      break;
    case 3:
      if (s.BeamLevel > 3) return false;
      ++s.BeamLevel;
      s.RippleLevel = s.LaserLevel = 0;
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
      s.MainWeapon = static_cast<uint8_t>(s.LaserLevel + 2);
      break;
    case 8:
      if (s.OptionCount >= s.Window().Config.Trucos.MaxOptions) return false;
      s.AddOption();
      break;
    case 9:
      if (s.ShieldLevel > 1) return false;
      setShield(s.ShieldLevel + 1);
      break;
    default:
      return false;
  }
  // The confirming flashes come with the bar's sprites; taking resets the cursor.
  s.Window().PlaySoundByName("CogerArma");
  s.BarCursor = 0;
  s.BarText.clear();
  return true;
}

}  // namespace game
