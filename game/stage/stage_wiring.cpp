/*
 * Connects the game window to its stages. StageContextOf fills a StageContext with pointers into
 * the window and with lambdas that capture the window by reference. InstallStageHooks fills the
 * window's, the ships' and the flow's hooks with lambdas that capture the window and the stages by
 * reference, so both must outlive the context and the hooks. The hooks call stages.Mapa() on each
 * use, so they answer for whichever stage is loaded, or report nothing when none is.
 */
#include "game/stage/stage_wiring.h"

#include "game/player/jugador.h"
#include "game/player/ship_context.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "game/stage/game_stages.h"
#include "game/stage/map_collision.h"
#include "platform/log.h"
#include "platform/os.h"

namespace game {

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
    // Without message windows, the text is logged and 0 is returned, as if the window had closed
    // with no button.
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
  c.downloadAndQuit = [&window](const std::string& url) {
    std::string error;
    // A failed open only logs its error; the program still ends.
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
    // With no player the position is 0, so only events at the very start can run.
    PlayerState* reference = window.Frame.GameState == 4 && window.WatchedPlayer ? window.WatchedPlayer : window.LocalPlayer();
    stages.StageEventsPass(reference ? reference->ScrollOffset : 0);
  };
  ShipContext& ships = window.Ships();
  ships.scanMapObjects = [&stages](double x, const std::function<bool(platform::Sprite&)>& hit) {
    const TMapa* mapa = stages.Mapa();
    // False when no stage is loaded.
    return mapa && static_cast<bool>(ScanMapObjects(*mapa, x, hit));
  };
  ships.mapTargets = [&stages]() -> MapTargets* { return stages.Mapa(); };
  h.freeStage = [&stages] { stages.Unload(); };

  FlowStageHooks& f = window.Flow().StageParts;
  f.list = [&stages] {
    stages.ListStages();
    return stages.List().Entries();
  };
  f.load = [&stages](const std::string& folder, FlowStageInfo& info) {
    stages.LoadStage(folder);
    const TMapa* mapa = stages.Mapa();
    // A folder that fails to load leaves no map, so the flow gets false and info stays unfilled.
    if (!mapa) return false;
    info.folder = folder;
    info.name = mapa->Info().Nombre;
    info.level = mapa->Config().Nivel;
    info.timeLimit = mapa->Config().Tiempo;
    // 1 when the stage has its first music, else 0.
    info.musicNumber = mapa->HasMusic(1) ? 1 : 0;
    return true;
  };
  f.unload = [&stages] { stages.Unload(); };
  f.restart = [&stages] { stages.StartPlay(); };
  f.startAt = [&stages](double position) { stages.SkipTo(position); };
  // 0 when no stage is loaded.
  f.currentMusic = [&stages] { return stages.Mapa() ? static_cast<int>(stages.Mapa()->CurrentMusic) : 0; };
  f.preview = [&window](const stage::StageListing& entry) { return StageList::Preview(window.DXImageListPreviews, entry); };
}

}  // namespace game
