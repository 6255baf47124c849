/*
 * Fills the callback slots of the main window's enemy, ship, stage and flow contexts with lambdas
 * that reach back into TF_Principal or a GameStages object. Every lambda captures by reference, so
 * the window and the stages passed in must outlive the hooks installed here. Most callbacks look
 * up sound, stages, map or message windows at call time and skip their work when that object is
 * absent.
 */
#include "game/shell/play_wiring.h"

#include "game/enemies/enemy_context.h"
#include "game/enemies/enemy_pass.h"
#include "game/enemies/enemy_wiring.h"
#include "game/play/play_states.h"
#include "game/play/simulation.h"
#include "game/player/jugador.h"
#include "game/player/ship_context.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "game/stage/game_stages.h"
#include "game/stage/map_collision.h"
#include "platform/log.h"
#include "platform/os.h"

namespace game {

void WirePlay(TF_Principal& window) {
  EnemyContext& e = window.Enemigos();
  e.stage = [&window]() -> TMapa* { return window.Stages() ? window.Stages()->Mapa() : nullptr; };
  e.playSound = [&window](std::string_view name) { window.PlaySoundByName(name); };
  // Counts as offline when the shell has no online hook installed.
  e.online = [&window] { return window.Hooks.online && window.Hooks.online(); };
  // Stops the current music and plays "FinNivel" only when music is on, then lets the flow move
  // past the cleared stage whether or not sound exists.
  e.stageCleared = [&window] {
    if (TSonido* sound = window.Sonido()) {
      sound->StopMusic(0);
      if (sound->MusicOn) sound->PlayMusic("FinNivel", 0, 0);
    }
    window.Flow().StageCleared();
  };
  ShipContext& s = window.Ships();
  // The request is dropped when the shell has no removePlayer hook.
  s.removePlayer = [&window](int playerIndex, const std::string& reason) {
    if (window.Hooks.removePlayer) window.Hooks.removePlayer(playerIndex, reason);
  };
  // Same stop-then-play pattern as stageCleared, but with the track name the caller gives.
  s.playTrack = [&window](std::string_view name) {
    if (TSonido* sound = window.Sonido()) {
      sound->StopMusic(0);
      if (sound->MusicOn) sound->PlayMusic(name, 0, 0);
    }
  };
}

void InstallEnemyHooks(TF_Principal& window) {
  // Runs the enemy pass only when both the stages and a loaded map exist, feeding it that map's
  // enemy events.
  window.Hooks.enemyPass = [&window] {
    if (GameStages* stages = window.Stages())
      if (TMapa* mapa = stages->Mapa()) RunEnemyPass(window.Enemigos(), mapa->EnemyEvents);
  };
  window.Flow().StageParts.clearSprites = [&window] { ClearStageSprites(window.Play()); };
}

void InstallEnemyStageHooks(TF_Principal& window, GameStages& stages) {
  stages.Context().enemyAlive = [&window](int id) { return EnemyAlive(window.Enemigos(), id); };
  // Same sprite clearing as the flow's clearSprites, installed on the stages' own hooks.
  stages.Hooks.clearSprites = [&window] { ClearStageSprites(window.Play()); };
}

// The context points at members of the window, so it stays valid only while the window lives.
StageContext StageContextOf(TF_Principal& window) {
  StageContext c;
  c.programFolder = window.ProgramFolder();
  c.engine = &window.DXSpriteEngine;
  c.images = &window.DXImageList;
  c.enemyImages = &window.DXImageListEnemigos;
  c.mapImages = &window.DXImageListMapa;
  c.previews = &window.DXImageListPreviews;
  c.frame = &window.Frame;
  c.pantalla = &window.Config.Pantalla;
  c.language = window.Lang();
  c.automation = &window.Automation();
  c.sonido = window.Sonido();
  c.localPlayer = [&window]() -> PlayerState* { return window.LocalPlayer(); };
  c.messageBox = [&window](std::string_view text, std::string_view left, std::string_view middle,
                           std::string_view right) {
    // Without a message window the text goes to the log and 0 is returned as the chosen button.
    if (MessageWindows* windows = window.TF_Mensaje()) return windows->ShowMessageBox(text, left, middle, right);
    platform::LogWarning(text);
    return 0;
  };
  c.showWaitBox = [&window](std::string_view text) {
    if (MessageWindows* windows = window.TF_Mensaje()) windows->ShowWaitBox(text);
  };
  c.closeWaitBox = [&window] {
    if (MessageWindows* windows = window.TF_Mensaje()) windows->CloseWaitBox();
  };
  c.playSound = [&window](std::string_view name) { window.PlaySoundByName(name); };
  // Logs the error when the URL cannot be opened, and marks the exit confirmed and the frame
  // quitting either way.
  c.downloadAndQuit = [&window](const std::string& url) {
    std::string error;
    if (!platform::OpenUrl(url, &error)) platform::LogWarning(error);
    window.ExitConfirmed = true;
    window.Frame.Quitting = true;
  };
  return c;
}

void InstallStageHooks(TF_Principal& window, GameStages& stages) {
  ShellHooks& h = window.Hooks;
  h.stageLoaded = [&stages] { return stages.Mapa() != nullptr; };
  h.stageEventsPass = [&window, &stages] {
    // In game state 4 with a watched player, stage events follow that player's scroll; otherwise
    // they follow the local player's, and 0 when there is none.
    PlayerState* reference = window.Frame.GameState == 4 && window.WatchedPlayer ? window.WatchedPlayer : window.LocalPlayer();
    stages.StageEventsPass(reference ? reference->ScrollOffset : 0);
  };
  ShipContext& ships = window.Ships();
  ships.scanMapObjects = [&stages](double x, const std::function<bool(platform::Sprite&)>& hit) {
    const TMapa* mapa = stages.Mapa();
    // False when no map is loaded; otherwise the scan's result turned into a bool.
    return mapa && static_cast<bool>(ScanMapObjects(*mapa, x, hit));
  };
  ships.mapTargets = [&stages]() -> MapTargets* { return stages.Mapa(); };
  h.freeStage = [&stages] { stages.Unload(); };

  FlowStageHooks& f = window.Flow().StageParts;
  f.list = [&stages] {
    stages.ListStages();
    return stages.List().Entries();
  };
  // Returns false when loading leaves no map, and fills info only on success; musicNumber is 1
  // when the map has music 1, else 0.
  f.load = [&stages](const std::string& folder, FlowStageInfo& info) {
    stages.LoadStage(folder);
    const TMapa* mapa = stages.Mapa();
    if (!mapa) return false;
    info.folder = folder;
    info.name = mapa->Info().Nombre;
    info.level = mapa->Config().Nivel;
    info.timeLimit = mapa->Config().Tiempo;
    info.musicNumber = mapa->HasMusic(1) ? 1 : 0;
    return true;
  };
  f.unload = [&stages] { stages.Unload(); };
  f.restart = [&stages] { stages.StartPlay(); };
  f.startAt = [&stages](double position) { stages.SkipTo(position); };
  // 0 when no map is loaded.
  f.currentMusic = [&stages] { return stages.Mapa() ? static_cast<int>(stages.Mapa()->CurrentMusic) : 0; };
  f.preview = [&window](const stage::StageListing& entry) { return StageList::Preview(window.DXImageListPreviews, entry); };
}

}  // namespace game
