/*
 * Builds the ships' context from pointers into the window. Its callbacks capture the window by
 * reference, so the context must not outlive it.
 */
#include "game/shell/ship_wiring.h"

#include "game/player/ship_context.h"
#include "game/shell/principal.h"

namespace game {

ShipContext ShipContextOf(TF_Principal& window) {
  ShipContext c;
  c.game = &window.Enemigos();
  c.input = &window.DXInput;
  c.config = &window.Config;
  c.watchedPlayer = &window.WatchedPlayer;
  c.nextExtraLife = &window.NextExtraLife;
  c.stageRecord = &window.StageRecord;
  c.removePlayer = [&window](int playerIndex, const std::string& reason) {
    if (window.Hooks.removePlayer) window.Hooks.removePlayer(playerIndex, reason);
  };
  // Stops the current track even with music off; a new one starts only when MusicOn.
  c.playTrack = [&window](std::string_view name) {
    if (TSonido* sound = window.Sonido()) {
      sound->StopMusic(0);
      if (sound->MusicOn) sound->PlayMusic(name, 0, 0);
    }
  };
  return c;
}

}  // namespace game
