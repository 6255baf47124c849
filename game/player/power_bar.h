#pragma once
// The power-up bar of a ship: nine slots (speed, missile, beam, up laser, diagonal, ripple,
// laser, option, shield). Each capsule moves the cursor one slot on; the weapon button takes what
// the lit slot offers. BarText names the next thing the lit slot gives ("" when exhausted).
#include <string>

namespace game {

class TJugador;

inline constexpr int kBarSlots = 9;
inline constexpr int kCapsuleScore = 200, kCapsuleTotalScore = 50;

// The text of slot 1..9 for the ship's current levels; "" for an exhausted slot or slot 0.
std::string BarTextFor(const TJugador& ship, int slot, int maxOptions);
// BarCursor = BarCursor mod 9 + 1, the sound "CogerCapsula", BarText for the new slot.
void AdvanceBar(TJugador& ship);
// A capsule taken by this machine's ship: AdvanceBar, 200 points (50 to TotalScore).
void TakeCapsule(TJugador& ship);
// Applies the rule of the lit slot (nothing with cursor 0 or an exhausted slot, where the cursor
// stays). A taken power-up makes the confirming flashes (TCogerArma, which sets the cursor back
// to 0, and TCogerSpeed for a speed step). Returns whether something was taken. The caller queues
// the weapons message.
bool TakeBarSlot(TJugador& ship);
// The ship's level in a slot (OptionCount for the option slot, ShieldLevel for the shield).
int SlotLevel(const TJugador& ship, int slot);
// Whether the slot's power-up is at its maximum (the HUD lights the slot's second frame bit).
bool SlotAtMaximum(const TJugador& ship, int slot, int maxOptions);

}  // namespace game
