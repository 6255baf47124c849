/*
 * Implements the base of every player shot. The constructor registers the shot with its fire
 * source. The destructor takes the shot out of the source's counter (when it holds one),
 * unregisters it, and may leave a spark. Map lookups go through the context's destructible and
 * solid indexes, and enemy lookups through the enemies gathered near the shot. That gathered set
 * is forgotten before any hit or spark is made.
 */
#include "game/player/shots/disparo.h"

#include <algorithm>
#include <cmath>

#include "game/enemies/enemy_context.h"
#include "game/player/collision.h"
#include "game/player/jugador.h"
#include "game/player/lit_render.h"
#include "game/player/ship_context.h"
#include "game/player/ship_parts.h"
#include "game/player/shots/enemy_contact.h"
#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "game/stage/map_collision.h"
#include "game/stage/map_objects.h"
#include "platform/automation.h"
#include "platform/image_list.h"

namespace game {

TDisparo::TDisparo(TJugador* owner, TOption* source, std::string_view image)
    : Source(source), Owner(owner), context_(owner->Context()) {
  UsePicture(image);
  Z = 0;
  if (Source) Source->AddShot(this);
}

TDisparo::~TDisparo() {
  if (Source) {
    // The counter is floored at 0, so a counter already at 0 stays at 0.
    if (counter_) Source->*counter_ = static_cast<int16_t>(std::max(0, Source->*counter_ - 1));
    Source->RemoveShot(this);
  }
  const PantallaSettings& p = context_.config->Pantalla;
  // No spark is made while the game is quitting or for shots marked NoSpark.
  if (!NoSpark && p.CanalAlpha == 1 && p.Transparencias && !context_.Frame().Quitting) {
    platform::Random& random = context_.Automation().GetRandom();
    // Jitters the spark by a small random offset around the shot's centre.
    const double dx = random.Below(8) - 4, dy = random.Below(8) - 4;
    Spark(CentreX() + dx, CentreY() + dy);
  }
}

// The counter member is remembered even without a source; the destructor only decrements it when
// Source is still set.
void TDisparo::CountIn(int16_t TOption::*counter) {
  counter_ = counter;
  if (Source) ++(Source->*counter);
}

// After the handover only the newest segment gives the count back when it ends, so a chain counts
// once.
void TDisparo::HandCountTo(TDisparo& next) {
  next.counter_ = counter_;
  counter_ = nullptr;
}

void TDisparo::UsePicture(std::string_view name) { SetPicture(context_.Images().Find(name)); }

void TDisparo::Step(double moveCount) {
  // Adding the frame's scroll delta keeps the shot at the same place on screen.
  X += context_.Frame().ScrollDX;
  Y += context_.Frame().ScrollDY;
  Animate(moveCount);
}

void TDisparo::OwnerGone() {
  Owner = nullptr;
  Source = nullptr;
  Dead();
}

// Adds the engine origin back, the inverse of TOption's placement from a position text.
double TDisparo::ScreenX() const { return X + context_.Engine().WorldX; }
double TDisparo::ScreenY() const { return Y + context_.Engine().WorldY; }

void TDisparo::RenderLit(const platform::DrawContext& context) {
  game::RenderLit(*this, context, context_.config->Pantalla.CanalAlpha == 1);
}

MapTargets* TDisparo::Map() const { return context_.Map(); }

MapTouch TDisparo::MapAt(double x, double y) const {
  MapTargets* map = Map();
  if (!map) return MapTouch::None;
  const PointOnSprite under{x, y};
  // Destructibles are tested before solids; the gathered enemies are dropped before the object
  // takes its hit.
  if (TObjetoMapa* object = context_.destructiblesIndex.First(map->Destructibles(), x, y, under)) {
    ForgetNear();
    // A destructible that does not take the hit gives None without testing the solid list.
    return map->HitDestructible(*object) ? MapTouch::Destructible : MapTouch::None;
  }
  return context_.solidsIndex.First(map->Solids(), x, y, under) ? MapTouch::Solid : MapTouch::None;
}

bool TDisparo::MapUnder(double x, double y) const {
  const MapTargets* map = Map();
  if (!map) return false;
  const PointOnSprite under{x, y};
  return context_.destructiblesIndex.First(map->Destructibles(), x, y, under) ||
         context_.solidsIndex.First(map->Solids(), x, y, under);
}

void TDisparo::GatherNear(double fromX, double fromY) {
  // Covers the rectangle from the start position to the current one, widened by kNearMarginPx;
  // from (10,20) to X 14, Y 20 with size 8×4 this gives (9,19)–(23,25).
  context_.enemiesNear.Gather(*context_.game, std::min(fromX, X) - kNearMarginPx, std::min(fromY, Y) - kNearMarginPx,
                              std::max(fromX, X) + Width + kNearMarginPx, std::max(fromY, Y) + Height + kNearMarginPx);
}

void TDisparo::ForgetNear() const { context_.enemiesNear.Forget(); }

TEnemigo* TDisparo::EnemyAt(double x, double y) const { return context_.enemiesNear.Under(*context_.game, x, y); }

// Returns the damage the enemy absorbed.
int TDisparo::HitEnemy(TEnemigo& enemy, double x, int damage, double y) {
  ForgetNear();
  return HitEnemyFor(enemy, Owner, x, damage, y);
}

void TDisparo::Spark(double x, double y) {
  ForgetNear();
  SparkAt(*context_.game, x, y);
}

}  // namespace game
