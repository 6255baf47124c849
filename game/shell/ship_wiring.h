#pragma once
// How the ships are plugged into the game window: the context built from the window's own parts
// (beside the enemies' one, which it shares).
namespace game {

class TF_Principal;
struct ShipContext;

// The window's enemy context, input, settings, watched player, next extra life, stage record,
// removePlayer hook and music. The running stage gives its map (InstallStageHooks); this
// machine's ship is the window's to give (its own field).
ShipContext ShipContextOf(TF_Principal& window);

}  // namespace game
