#include "game/enemies/enemy_wiring.h"

#include <algorithm>

#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_pass.h"
#include "game/enemies/enemy_shots.h"
#include "game/enemies/explosion.h"
#include "game/player/capsula.h"
#include "game/player/jugador.h"
#include "game/player/pickups.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "game/stage/game_stages.h"

namespace game {

EnemyContext EnemyContextOf(TF_Principal& window) {
  EnemyContext c;
  c.engine = &window.DXSpriteEngine;
  c.images = &window.DXImageList;
  c.enemyImages = &window.DXImageListEnemigos;
  c.frame = &window.Frame;
  c.config = &window.Config;
  c.automation = &window.Automation();
  c.playerByIndex = &window.PlayerByIndex;
  c.enemies = &window.Enemies;
  c.bases = &window.Bases;
  c.enemyById = &window.EnemyById;
  c.localPlayer = [&window] { return window.LocalPlayer(); };
  c.stage = [&window]() -> TMapa* { return window.Stages() ? window.Stages()->Mapa() : nullptr; };
  c.playSound = [&window](std::string_view name) { window.PlaySoundByName(name); };
  c.online = [&window] { return window.Hooks.online && window.Hooks.online(); };
  c.hosting = [&window] { return window.Hosting; };
  c.outBuffer = &window.OutBuffer;
  c.stageCleared = [&window] {
    if (TSonido* sound = window.Sonido()) {
      sound->StopMusic(0);
      if (sound->MusicOn) sound->PlayMusic("FinNivel", 0, 0);
    }
    window.Flow().StageCleared();
  };
  return c;
}

void InstallEnemyHooks(TF_Principal& window) {
  window.Hooks.enemyPass = [&window] {
    if (GameStages* stages = window.Stages())
      if (TMapa* mapa = stages->Mapa()) RunEnemyPass(window.Enemigos(), mapa->EnemyEvents);
  };
  window.Flow().StageParts.clearSprites = [&window] {
    ClearEnemySprites(window.Enemigos());
    ClearPlayerSprites(window.DXSpriteEngine);
  };
}

void InstallEnemyStageHooks(TF_Principal& window, GameStages& stages) {
  stages.Context().enemyAlive = [&window](int id) { return EnemyAlive(window.Enemigos(), id); };
  stages.Hooks.clearSprites = [&window] {
    ClearEnemySprites(window.Enemigos());
    ClearPlayerSprites(window.DXSpriteEngine);
  };
}

void ClearEnemySprites(EnemyContext& context) {
  for (const auto& sprite : context.engine->Sprites()) {
    platform::Sprite* s = sprite.get();
    if (dynamic_cast<TEnemigo*>(s) || dynamic_cast<TDisparoEnemigo*>(s) || dynamic_cast<TCapsula*>(s) ||
        dynamic_cast<TExplosion*>(s)) {
      s->Visible = false;
      s->Dead();
    }
  }
  context.enemies->clear();
  context.bases->clear();
  context.enemyById->fill(nullptr);
}

bool EnemyAlive(const EnemyContext& context, int id) {
  return std::any_of(context.enemies->begin(), context.enemies->end(),
                     [id](const TEnemigo* e) { return e->EnemyId == id && !e->IsDead(); });
}

}  // namespace game
