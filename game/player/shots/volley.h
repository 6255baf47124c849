#pragma once
// One firing step of a ship: from each fire source (the fire point, then every option) the main
// weapon, the side weapon and the missile, each when the source's count of such shots allows.
namespace game {

class TJugador;

// `heldBefore`: the local fire button was already held in the previous frame, so the main
// weapon refires only once the source's main shots are all gone. Returns whether anything fired.
bool Volley(TJugador& ship, bool heldBefore);

}  // namespace game
