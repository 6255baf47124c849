/*
 * Loads a stage into the game and keeps it ready for play. The constructor runs the load steps in
 * order; the first step that fails is told to the player and stops the rest, and loaded_ is set
 * only when every step succeeded. Map objects become engine sprites held in three lists, and the
 * collision and destructible lists are sorted by world x; ReadMap and StartPlay clear and rebuild
 * them. Each layer gets an OnFreed callback that clears the pointer held here, and Release drops
 * that callback before freeing the layer. Hits from shots come back through HitDestructible.
 */
#include "game/stage/mapa.h"

#include <algorithm>

#include "game/frontend/language.h"
#include "game/shell/frame_loop.h"
#include "game/shell/player_state.h"
#include "game/shell/settings.h"
#include "game/shell/sonido.h"
#include "game/stage/enemy_graphics.h"
#include "platform/automation.h"
#include "platform/image_list.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "stageformat/day_numbers.h"

namespace game {
namespace {

constexpr double kAnimationUnit = 8192;   // AnimSpeed in mapa.pmg: 1/8192 frames per ms
constexpr int kStarLayers = 3;
constexpr int kStartSpread = 200;          // star and cloud layers start at x (and y) 0...199

void SortByWorldX(MapObjectList& list) {
  // stable_sort keeps objects with equal world x in creation order; that order matters because the
  // scan returns the first object it accepts.
  std::stable_sort(list.begin(), list.end(), [](const TObjetoMapa* a, const TObjetoMapa* b) { return a->WorldX < b->WorldX; });
}

// Stops referring to a layer and has the engine free it.
template <class Layer>
void Release(Layer*& layer) {
  if (!layer) return;
  // The freed callback is dropped first, so the engine freeing the layer later does not write into
  // a TMapa that may already be gone.
  layer->OnFreed(nullptr);
  layer->Visible = false;
  layer->Dead();
  layer = nullptr;
}

}  // namespace

TMapa::TMapa(const StageContext& context, std::string_view folder) : ctx_(context), carpeta_(folder) { Load(folder); }

TMapa::~TMapa() {
  for (TFondo*& layer : Fondos) Release(layer);
  // Objects are detached before these lists are destroyed with this TMapa, so freeing their
  // sprites later does not erase from a vector that no longer exists.
  RemoveObjects();
  EnemyEvents.clear();
  StageEvents.clear();
  if (ctx_.mapImages) ctx_.mapImages->Clear();
  for (TEstrellas*& layer : Estrellas) Release(layer);
  Release(Nuves);
}

// ---- loading ----

void TMapa::Load(std::string_view folder) {
  stage::StageLoadResult r = stage::LoadStage(ctx_.programFolder, folder, stage::TodayDayNumber(), nullptr);
  // Warnings are told even when the stage then turns out to be absent or refused.
  for (const stage::UserMessage& warning : r.warnings) Tell(warning);
  // An absent stage is silent; a refused one goes to Refuse, which may offer the download.
  if (r.status == stage::LoadStatus::NotPresent) return;
  if (r.status == stage::LoadStatus::Refused) {
    Refuse(r.error, r.downloadUrl);
    return;
  }
  stage_ = std::move(r.stage);
  // The steps run in this order and stop at the first failure; each passes its own message key to
  // tell the player.
  if (!RunStep("m17", &TMapa::LoadEnemyRecords) || !RunStep("m18", &TMapa::RegisterMusic) ||
      !RunStep("m19", &TMapa::LoadPictures) || !RunStep("m20", &TMapa::CreateLayers))
    return;
  bool created = false;
  try {
    // An exception while creating objects counts as failure, so it is told to the player instead
    // of leaving the constructor.
    created = CreateObjects(stage_->objects);
  } catch (...) {
    created = false;
  }
  if (!created) {
    Tell(stage::GameMessage("m22"));
    return;
  }
  // The objects are sprites now, and the events are read again when play starts.
  stage_->objects = {};
  stage_->events = {};
  loaded_ = true;
}

bool TMapa::RunStep(const char* failureKey, bool (TMapa::*step)()) {
  bool ok = false;
  try {
    // The step is called through the member pointer; an exception counts the same as the step
    // returning false.
    ok = (this->*step)();
  } catch (...) {
    ok = false;
  }
  if (!ok) Tell(stage::GameMessage(failureKey));
  return ok;
}

bool TMapa::LoadEnemyRecords() {
  // The records themselves come filled from the files, every graphics-loaded flag clear.
  if (!ctx_.enemyImages) return true;
  return LoadEnemyImageList(*ctx_.enemyImages, platform::ResolvePath(ctx_.programFolder, "Enemigos\\enemigos.dxg"),
                            stage_->config.Laser, stage_->laserFiles);
}

bool TMapa::RegisterMusic() {
  // A file the mixer cannot read is told by the sound manager itself (m18 with its name).
  for (const stage::StageMusic& m : stage_->music) {
    // Slots outside 1...5 are skipped without failing the step. A valid slot is marked even
    // without a sound manager, so HasMusic can be true while nothing was loaded.
    if (m.slot < 1 || m.slot > 5) continue;
    if (ctx_.sonido) ctx_.sonido->LoadMusic(m.soundName, m.path);
    music_[m.slot - 1] = true;
  }
  return true;
}

bool TMapa::LoadPictures() {
  if (!ctx_.mapImages) return false;
  platform::ImageList& list = *ctx_.mapImages;
  // Clearing first means the pictures of a previous stage cannot be found by name after this load.
  list.Clear();
  for (const stage::StageImage& image : stage_->images) {
    std::string error;
    if (!list.AddFromFile(image.name, image.path, 0, 0, &error)) {
      platform::LogWarning(error);
      return false;
    }
    platform::Picture* picture = list.At(list.Count() - 1);
    // The frame size divides the picture by its frame grid: a 256x64 picture with FramesH 4 and
    // FramesV 1 gets 64x64 frames.
    picture->SetFrameSize(picture->Width() / image.settings.FramesH, picture->Height() / image.settings.FramesV);
    picture->SetTransparent(image.settings.Transparent);
  }
  return true;
}

bool TMapa::CreateLayers() {
  if (!ctx_.engine) return false;
  for (size_t k = 0; k < Fondos.size(); ++k) {
    const stage::BackgroundConfig& config = stage_->config.Fondo[k];
    platform::Picture* picture =
        config.Grafico.empty() || !ctx_.mapImages ? nullptr : ctx_.mapImages->Find(config.Grafico);
    Fondos[k] = ctx_.engine->Make<TFondo>(static_cast<int>(k) + 1, config, picture, ctx_.pantalla);
    // The layer clears its own slot when the engine frees it, so Fondos does not keep pointing at
    // a freed layer.
    Fondos[k]->OnFreed([this, k] { Fondos[k] = nullptr; });
  }
  return true;
}

void TMapa::CreateStarsAndClouds() {
  if (!ctx_.engine || !stage_) return;
  // Without automation every layer starts at 0; PlaceSky sets the start positions again when play
  // starts.
  auto random = [this] { return ctx_.automation ? ctx_.automation->GetRandom().Below(kStartSpread) : 0; };
  auto picture = [this](const char* name) { return ctx_.images ? ctx_.images->Find(name) : nullptr; };
  // The null checks make a second call create nothing while the first layers still live.
  if (stage_->config.Estrellas && !Estrellas[0]) {
    for (int n = 1; n <= kStarLayers; ++n) {
      const double x = random(), y = random();
      TEstrellas* layer = ctx_.engine->Make<TEstrellas>(picture("Estrellas"), n, false, x, y, ctx_.pantalla);
      layer->OnFreed([this, n] { Estrellas[n - 1] = nullptr; });
      Estrellas[n - 1] = layer;
    }
  }
  if (stage_->config.Nuves && !Nuves) {
    Nuves = ctx_.engine->Make<TEstrellas>(picture("Nuves"), 1, true, random(), 0, ctx_.pantalla);
    Nuves->OnFreed([this] { Nuves = nullptr; });
  }
}

// ---- map objects ----

bool TMapa::CreateObjects(const std::vector<stage::MapObject>& objects) {
  if (!ctx_.engine || !ctx_.mapImages) return false;
  platform::SpriteEngine& engine = *ctx_.engine;
  // Without screen settings, transparencies and the alpha channel count as on; with either off,
  // objects draw in mode 0 or fully opaque.
  const bool transparencias = !ctx_.pantalla || ctx_.pantalla->Transparencias;
  const bool canalAlpha = !ctx_.pantalla || ctx_.pantalla->CanalAlpha != 0;
  long long fixedTiles = 0;
  for (const stage::MapObject& o : objects) {
    platform::Picture* picture = ctx_.mapImages->Find(o.Grafico);
    if (!picture) return false;
    // An object of a type not listed below falls back to the background list, which the collision
    // scan does not walk.
    MapObjectList* list = &BackgroundList;
    switch (stage::ListOf(o)) {
      case stage::MapList::Collision: list = &CollisionList; break;
      case stage::MapList::Destructible: list = &DestructibleList; break;
      case stage::MapList::Background: list = &BackgroundList; break;
    }
    auto setUp = [&](TObjetoMapa& object, platform::Sprite& sprite, double x, double y) {
      object.WorldX = x;
      object.WorldY = y;
      object.Plano = static_cast<int16_t>(o.Plano);
      object.Tipo = static_cast<int16_t>(o.Tipo);
      object.TipoDraw = static_cast<int16_t>(canalAlpha ? o.TipoDraw : 0);
      sprite.Z = o.Z;
      sprite.Alpha = transparencias ? o.Alpha : 255;
      sprite.AnimSpeed = o.AnimSpeed / kAnimationUnit;
      // Placing the object by the current origin before listing puts it in the right spot on its
      // first frame even when the origin is not 0.
      object.FollowPlane(engine.WorldX, engine.WorldY);
      object.Enlist(list);
    };
    const int frames = picture->FrameCount();
    // Multi-frame pictures and breakable types become one sprite per tile, spaced by the frame
    // size, so each tile animates, is hit and is removed on its own; a 3x2 Wall makes six sprites.
    if (frames > 1 || o.Tipo == kTipoWall || o.Tipo == kTipoRegenerate) {
      for (int i = 0; i < o.Columnas; ++i) {
        for (int j = 0; j < o.Filas; ++j) {
          auto* tile = engine.Make<TObjetoMapaAnimado>(picture, o.Grafico, ctx_.pantalla);
          tile->AnimLooped = frames > 1;
          setUp(*tile, *tile, o.X + static_cast<double>(i) * picture->FrameWidth(),
                o.Y + static_cast<double>(j) * picture->FrameHeight());
        }
      }
    } else {
      // Negative counts count as 0. The total over all fixed objects is capped at kMaxFixedTiles,
      // and going over fails the whole creation.
      fixedTiles += static_cast<long long>(std::max(0, o.Columnas)) * std::max(0, o.Filas);
      if (fixedTiles > kMaxFixedTiles) return false;
      auto* object = engine.Make<TObjetoMapaFijo>(picture, static_cast<int16_t>(o.Columnas), static_cast<int16_t>(o.Filas));
      setUp(*object, *object, o.X, o.Y);
    }
  }
  // Only the two scanned lists are sorted; the background list stays in file order.
  SortByWorldX(CollisionList);
  SortByWorldX(DestructibleList);
  return true;
}

void TMapa::RemoveObjects() {
  // Each object is detached before it is marked dead, so its destructor does not erase from the
  // list being walked here.
  for (MapObjectList* list : {&CollisionList, &DestructibleList, &BackgroundList}) {
    for (TObjetoMapa* object : *list) {
      object->Detach();
      object->AsSprite().Dead();
    }
    list->clear();
  }
}

bool TMapa::ReadMap() {
  if (!stage_) return false;
  RemoveObjects();
  if (ctx_.engine) ctx_.engine->Dead();
  stage::MapReadResult r = stage::ReadStageMap(*stage_, nullptr);
  if (!r.ok) {
    // Only message m13 gets the stage's URL, which lets Refuse ask about the download.
    Refuse(r.error, r.error.key == "m13" ? stage_->info.URL : std::string());
    return false;
  }
  bool created = false;
  try {
    created = CreateObjects(r.objects);
  } catch (...) {
    created = false;
  }
  if (!created) Tell(stage::GameMessage("m22"));
  return created;
}

// ---- events and play ----

void TMapa::ReadEvents() {
  EnemyEvents.clear();
  StageEvents.clear();
  // Cleared first, so without a stage the lists are empty and the length is 1 instead of keeping
  // the previous read.
  StageLength = 1;
  if (!stage_) return;
  stage::EventsReadResult r = stage::ReadStageEvents(stage_->where, nullptr);
  if (!r.error.Empty()) Tell(r.error);
  EnemyEvents = std::move(r.lists.enemyEvents);
  StageEvents = std::move(r.lists.stageEvents);
  StageLength = r.lists.stageLength;
  // The events just read decide which enemy pictures get loaded.
  if (ctx_.enemyImages) LoadEnemyGraphics(*ctx_.enemyImages, *stage_->enemies, stage_->where, EnemyEvents);
}

bool TMapa::StartPlay() {
  // Events are read before the map. A false return from ReadMap leaves the origin, scroll, music
  // and layers untouched.
  ReadEvents();
  if (!ReadMap()) return false;
  if (ctx_.engine) ctx_.engine->WorldX = ctx_.engine->WorldY = 0;
  if (ctx_.frame) ctx_.frame->ScrollFactor = 1.0;
  if (PlayerState* local = ctx_.localPlayer ? ctx_.localPlayer() : nullptr) local->ScrollOffset = 0;
  StopTimer = 0;
  CurrentMusic = 0;
  // Music 1 starts only when it is registered; otherwise CurrentMusic stays 0.
  if (HasMusic(1)) {
    if (ctx_.sonido) ctx_.sonido->PlayMusic("Mapa1", -1, 0);
    CurrentMusic = 1;
  }
  for (TFondo* layer : Fondos) {
    if (!layer) continue;
    layer->Visible = false;
    layer->Opacity = 0;
  }
  for (TEstrellas* layer : {Nuves, Estrellas[0], Estrellas[1], Estrellas[2]}) {
    if (!layer) continue;
    layer->Visible = true;
    layer->Opacity = 255;
  }
  // Runs after the sky layers are shown, and replaces the start positions CreateStarsAndClouds
  // gave them.
  PlaceSky();
  return true;
}

// The sky's start comes from the random state the play starts with (the one a replay records), read
// from a copy so the play's own sequence is not moved: a replay shows the sky that was flown, and
// every playback the same one.
void TMapa::PlaceSky() {
  if (!ctx_.automation) return;
  platform::Random sky(ctx_.automation->GetRandom().State());
  for (TEstrellas* layer : Estrellas) {
    if (!layer) continue;
    // Each Below advances only the copy: x then y for each star layer, then the clouds' x, so the
    // same state always gives the same sky.
    layer->X = sky.Below(kStartSpread);
    layer->Y = sky.Below(kStartSpread);
    layer->AnimPos = 0;
  }
  if (Nuves) {
    Nuves->X = sky.Below(kStartSpread);
    Nuves->Y = 0;
    Nuves->AnimPos = 0;
  }
}

bool TMapa::HitDestructible(TObjetoMapa& object) {
  platform::Sprite& sprite = object.AsSprite();
  // Only live objects of this map's destructible list count, so an object already marked dead by
  // an earlier hit does not count again.
  if (object.List() != &DestructibleList || sprite.IsDead()) return false;
  if (object.Tipo == kTipoRegenerate) {
    auto* tile = dynamic_cast<TObjetoMapaAnimado*>(&object);
    // A tile that is still coming back ignores the hit, so repeated hits do not restart its
    // absence.
    if (!tile || tile->Countdown > 0) return false;
    tile->Countdown = kRegenerationMs;
    ThrottledSound("Regenerative");
    return true;
  }
  // The screen left edge is read before the sprite is marked dead; the wall sound plays only when
  // that edge is right of 0.
  const double left = (ctx_.engine ? ctx_.engine->WorldX : 0) + sprite.X;
  sprite.Dead();
  if (left > 0 && object.Tipo == kTipoWall) ThrottledSound("Wall");
  return true;
}

// ---- telling the player ----

void TMapa::Tell(const stage::UserMessage& message) const {
  // The language's text is used when it has one, the message's own text otherwise, and each value
  // is added on its own line.
  std::string text = ctx_.language ? ctx_.language->Message(message.key) : std::string();
  if (text.empty()) text = message.text;
  for (const std::string& value : message.values) text += "\n" + value;
  if (ctx_.messageBox)
    ctx_.messageBox(text, "", ctx_.language ? ctx_.language->Button(1) : std::string("OK"), "");
  else
    platform::LogWarning(text);
}

void TMapa::Refuse(const stage::UserMessage& message, const std::string& downloadUrl) const {
  // Anything other than an m13 refusal with a URL, a message box and a language is told as a plain
  // message.
  if (message.key != "m13" || downloadUrl.empty() || !ctx_.messageBox || !ctx_.language) {
    Tell(message);
    return;
  }
  const Language& lang = *ctx_.language;
  const std::string text = lang.Message("m13") + "\n\n" + lang.Message("m90");
  // Any answer other than 1 ends here; on 1 the wait box is shown before downloadAndQuit is
  // called.
  if (ctx_.messageBox(text, lang.Button(3), "", lang.Button(4)) != 1) return;
  if (ctx_.showWaitBox) ctx_.showWaitBox(lang.Message("m62"));
  if (ctx_.downloadAndQuit) ctx_.downloadAndQuit(downloadUrl);
}

void TMapa::ThrottledSound(const char* name) const {
  // A sound plays only while SoundThrottle[0] is above 200, and the throttle is then reset to 0
  // even when playSound is not set.
  if (!ctx_.frame || ctx_.frame->SoundThrottle[0] <= kSoundThrottleMs) return;
  if (ctx_.playSound) ctx_.playSound(name);
  ctx_.frame->SoundThrottle[0] = 0;
}

}  // namespace game
