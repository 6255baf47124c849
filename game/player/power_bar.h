#pragma once
// The power-up bar of a ship: nine slots (speed, missile, beam, up laser, diagonal, ripple,
// laser, option, shield). Each capsule moves the cursor one slot on; the weapon button takes what
// the lit slot offers. BarText names the next thing the lit slot gives ("" when exhausted).
#include <string>

namespace game {

class TJugador;

inline constexpr int kBarSlots = 9;

// The text of slot 1..9 for the ship's current levels; "" for an exhausted slot or slot 0.
std::string BarTextFor(const TJugador& ship, int slot, int maxOptions);
// BarCursor = BarCursor mod 9 + 1, the sound "CogerCapsula", BarText for the new slot.
void AdvanceBar(TJugador& ship);
// Applies the rule of the lit slot (nothing with cursor 0 or an exhausted slot, where the cursor
// stays); a taken power-up sets the cursor back to 0. Returns whether something was taken. The
// caller queues the weapons message.
bool TakeBarSlot(TJugador& ship);

}  // namespace game
