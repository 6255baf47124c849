/*
 * Implements the behaviour shared by all enemies: registration in the context's lists, hits,
 * death, per-step clocks, the aimed shot, ramming and network sync, plus helpers that pick ships,
 * find pictures and build the enemy message. Hit decides whether damage counts, then either scores
 * a hit or ends the enemy: a boss only gets Dying set, any other kind goes through Die. Die sends
 * the first death message, traces once, explodes, drops the capsule and marks the sprite dead
 * unless it leaves a wreck. Step advances the clocks the kinds read, then fires, rams, syncs and
 * animates.
 */
#include "game/enemies/enemigo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/enemies/enemy_shots.h"
#include "game/enemies/explosion.h"
#include "game/net/messages.h"
#include "game/player/capsula.h"
#include "game/player/collision.h"
#include "game/player/jugador.h"
#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "game/stage/mapa.h"
#include "platform/automation.h"
#include "platform/image_list.h"

namespace game {
namespace {

// Ground bases that stay on the map as wrecks when destroyed.
bool LeavesWreck(char clase, int kind) {
  // Only ground bases ('B') of kinds 3, 4, 6, 14 and 15; for them Die skips Dead, so the sprite
  // stays.
  return clase == 'B' && (kind == 3 || kind == 4 || kind == 6 || kind == 14 || kind == 15);
}

// A ship an enemy may aim at: playing, not game-over, alive.
bool Aimable(const TJugador& ship) {
  // A negative Lives means game over; LifeTimer must be 0 for the ship to count as alive.
  return ship.PlayState == kPlayStatePlaying && ship.Lives >= 0 && ship.LifeTimer == 0;
}

double DistanceTo(const TJugador& ship, double x, double y) {
  return std::hypot(ship.CentreX() - x, ship.CentreY() - y);
}

const stage::TInfoEnemy kDefaultRecord{};

}  // namespace

TEnemigo::TEnemigo(EnemyContext& context, int enemyId, std::string_view variante, int kindNumber, char clase)
    : ctx_(context) {
  // Clamping keeps the EnemyById index in range.
  EnemyId = std::clamp(enemyId, 0, kEnemyIds - 1);
  Clase = std::string(1, clase);
  KindNumber = kindNumber;
  Variante = variante.empty() ? std::string("A") : std::string(variante.substr(0, 1));
  const stage::TInfoEnemy& record = Record();
  HitPoints = static_cast<int16_t>(record.NHits);
  // An NHits of -1 in the record makes the enemy indestructible, and HitPoints then holds -1.
  Destructible = record.NHits != -1;
  if (ctx_.enemies) ctx_.enemies->push_back(this);
  if (ctx_.enemyById) (*ctx_.enemyById)[EnemyId] = this;
}

TEnemigo::~TEnemigo() {
  // Shots that outlive their shooter get their back pointer nulled; the lookup slot is cleared
  // only if it still points here.
  for (TDisparoEnemigo* shot : shots_) shot->shooter_ = nullptr;
  shots_.clear();
  if (ctx_.enemyById && (*ctx_.enemyById)[EnemyId] == this) (*ctx_.enemyById)[EnemyId] = nullptr;
  if (ctx_.enemies) std::erase(*ctx_.enemies, this);
  if (ctx_.bases) std::erase(*ctx_.bases, this);
}

double TEnemigo::ScreenX() const { return X + ctx_.engine->WorldX; }
double TEnemigo::ScreenY() const { return Y + ctx_.engine->WorldY; }

const stage::TInfoEnemy& TEnemigo::Record() const {
  if (const stage::EnemyTables* tables = EnemyTablesOf(ctx_))
    if (const stage::TInfoEnemy* record = tables->Find(ClaseLetter(), KindNumber, VarianteLetter()))
      return *record;
  // Without tables or a matching record, the kind gets a default-constructed record.
  return kDefaultRecord;
}

const stage::EnemyTables* EnemyTablesOf(const EnemyContext& context) {
  if (TMapa* mapa = context.Stage()) return &mapa->InfoEnemigos();
  return context.records;
}

void TEnemigo::UseKindImage() {
  SetPicture(EnemyImage(ctx_, stage::KindSection(ClaseLetter(), KindNumber), Variante));
  const stage::TInfoEnemy& record = Record();
  AnimSpeed = record.AnimSpeed;
  AnimLooped = record.Animado && AnimCount > 1;
}

int TEnemigo::Random(int n) const {
  // Without automation every draw is 0, so a `Random(n) == 1` test never passes.
  return ctx_.automation ? ctx_.automation->GetRandom().Below(n) : 0;
}

void TEnemigo::Trace(std::string_view event, std::initializer_list<platform::TraceField> fields) const {
  if (ctx_.automation) ctx_.automation->TraceEvent(event, fields);
}

int TEnemigo::MessageFrame() const { return static_cast<int>(std::lround(AnimStart + AnimPos)); }

void TEnemigo::QueueEnemyMessage(int part, int extra) {
  if (!ctx_.Online() || !ctx_.outBuffer) return;
  const TJugador* local = ctx_.localPlayer ? ctx_.localPlayer() : nullptr;
  *ctx_.outBuffer += EnemyMessage(*this, local ? local->PlayerIndex : 0, part, extra);
}

// ---- hits and death ----

int TEnemigo::Hit(TJugador* attacker, double x, int damage, double y) {
  // Order of checks: an indestructible enemy hands the damage back whole, a dying one absorbs
  // nothing, and only then is the core box tested.
  if (!Destructible) return damage;
  if (Dying) return 0;
  // Computed before the core test, but a miss returns 0 instead. Example: damage 3 against
  // HitPoints 2 returns 2.
  const int absorbed = std::min<int>(damage, HitPoints);
  const char clase = ClaseLetter();
  if (clase == 'M' || clase == 'B') {
    const long dx = std::lround(x - X), dy = std::lround(y - Y);
    // Offsets are from the enemy's top-left. With CoreLeft 40, a hit at X + 30 misses: it does no
    // damage and plays the miss sound, at most once per 200 ms through the shared throttle.
    if (dx < CoreLeft || dx > CoreRight || dy < CoreTop || dy > CoreBottom) {
      int& clock = ctx_.frame->SoundThrottle[0];
      if (clock >= kMissSoundGapMs) {
        clock = 0;
        ctx_.PlaySound("DisparoFallado");
      }
      return 0;
    }
  }
  // Saturates at INT16_MAX instead of wrapping.
  Damage = static_cast<int16_t>(std::min<int>(Damage + damage, INT16_MAX));
  NoteAttacker(attacker);
  const bool local = attacker && attacker->IsLocal;
  Trace("enemy_hit", {{"id", EnemyId}, {"damage", damage}, {"hits_left", std::max(HitPoints - Damage, 0)}});
  if (Damage < HitPoints) {
    if (local) {
      attacker->Score += HitScore;
      attacker->TotalScore += HitScore;
    }
    // The hit explosion lands at random within the central half of the sprite.
    const double ex = CentreX() + Random(Width / 2) - Width / 4.0;
    const double ey = CentreY() + Random(Height / 2) - Height / 4.0;
    TExplosion::Create(ctx_, HitExplosion, ex, ey);
    if (Networked) QueueEnemyMessage(0, 0);
  } else {
    if (local) {
      attacker->Score += KillScore;
      attacker->TotalScore += KillScore;
    }
    // A boss skips Die here, so it gets no death explosion or capsule drop yet.
    if (clase == 'M') {
      Dying = true;
      if (Networked) QueueEnemyMessage(0, 0);
    } else {
      Die();
    }
  }
  return absorbed;
}

void TEnemigo::Die() {
  // Die may run more than once. The Dying message and the trace happen only the first time, the
  // explosion repeats each call, and the capsule drops once because its flag is cleared.
  if (!Dying) {
    Dying = true;
    if (Networked) QueueEnemyMessage(0, 0);
  }
  if (!deathTraced_) {
    deathTraced_ = true;
    Trace("enemy_die", {{"id", EnemyId},
                        {"kind", KindNumber},
                        {"class", Clase},
                        {"by", lastAttacker_},
                        {"capsule", CarriesCapsule}});
  }
  TExplosion::Create(ctx_, DeathExplosion, CentreX(), CentreY());
  if (CarriesCapsule) {
    CarriesCapsule = false;
    TCapsula::Create(ctx_, CentreX(), CentreY());
  }
  // The stage is ended only by an EndsStage enemy while GameState is 6 and a callback is set.
  if (EndsStage && ctx_.frame->GameState == 6 && ctx_.stageCleared) ctx_.stageCleared();
  if (!LeavesWreck(ClaseLetter(), KindNumber)) Dead();
}

void TEnemigo::TakeReportedDamage(int syncA, int damage) {
  (void)syncA;
  // Damage is never lowered, and negative reports count as 0.
  Damage = static_cast<int16_t>(std::max<int>(Damage, std::clamp(damage, 0, INT16_MAX)));
}

// ---- the step ----

void TEnemigo::FireAimedShot() {
  const double sx = ScreenX(), sy = ScreenY();
  if (sx < 0 || sx > kOnScreenWidth || sy < 0 || sy > kOnScreenHeight) return;
  FireAimedShotAt(PlayerAt(ctx_, PickTarget(ctx_, Y, X)));
}

void TEnemigo::FireAimedShotAt(const TJugador* target) {
  const double sx = ScreenX(), sy = ScreenY();
  if (sx < 0 || sx > kOnScreenWidth || sy < 0 || sy > kOnScreenHeight) return;
  const TMapa* mapa = ctx_.Stage();
  const int v = (mapa ? mapa->Config().VelocidadDisparo : stage::StageConfig{}.VelocidadDisparo) / 2;
  const int precision = mapa ? mapa->Config().PrecisionDisparo : stage::StageConfig{}.PrecisionDisparo;
  // Speed is drawn from v...2v - 1; e.g. VelocidadDisparo 10 gives v = 5 and a speed of 5...9.
  const int speed = Random(v) + v;
  ctx_.engine->Make<TDisparoEnemigoNormal1>(ctx_, *this, speed, Random(precision), target);
  ShotFired = true;
}

void TEnemigo::NoteAttacker(const TJugador* attacker) {
  // Both fields take the index: lastAttacker_ feeds the death trace, and newAttacker_ waits until
  // a boss adopts it.
  if (attacker) lastAttacker_ = newAttacker_ = attacker->PlayerIndex;
}

void TEnemigo::AdoptAttacker(TEnemigo& part) {
  // 0 means no new hit; clearing it afterwards means each hit is adopted only once.
  if (part.newAttacker_ == 0) return;
  lastAttacker_ = part.newAttacker_;
  part.newAttacker_ = 0;
}

void TEnemigo::Ram() {
  const std::vector<PlayerState*>& players = ctx_.frame->Players;
  for (size_t i = 0; i < players.size(); ++i) {   // by index: the list may be sorted meanwhile
    TJugador* ship = Ship(players[i]);
    if (ship->PlayState != kPlayStatePlaying || ship->LifeTimer != 0) continue;
    if (!CollidesWith(*ship, *this, 0, 0, 0, 0)) continue;
    // The contact counts as a hit at the enemy's own X, Y, so a base or boss is damaged only when
    // its core box contains offset (0, 0).
    Hit(ship, std::lround(X), 1, std::lround(Y));
    // Only a local ship is destroyed here.
    if (ship->IsLocal) ship->Destroy("enemy");
  }
}

void TEnemigo::Step(double moveCount) {
  // The clocks advance by the rounded step, but the guest extrapolation below uses the exact
  // moveCount.
  const int a = static_cast<int>(std::lround(moveCount));
  Age += a;
  ShotTimer += a;
  AuxTimer += a;
  if (CanShoot && !Dying &&
      (FireNow || (ShotChance > 0 && ShotTimer > ShotInterval && Random(ShotChance) == 1))) {
    FireNow = false;
    ShotTimer = 0;
    FireAimedShot();
  }
  if (!IsDead()) Ram();
  if (Networked && ctx_.Online() && ctx_.config) {
    const int period = ctx_.config->Conexiones.TiempoTramas;
    if (ctx_.Hosting()) {
      // The host sends the class values once the shared send timer reaches the configured period,
      // then zeroes them so each value goes out once.
      if (ctx_.frame->SendTimer >= period) {
        QueueEnemyMessage(SyncA, SyncB);
        SyncA = SyncB = 0;
      }
    } else if (ctx_.SinceHostHeard < 1.2 * period) {
      X += moveCount * VelocityX;
      Y += moveCount * VelocityY;
    }
  }
  Animate(moveCount);
}

// ---- what the enemies ask of the game ----

TJugador* PlayerAt(const EnemyContext& context, int playerIndex) {
  if (!context.playerByIndex || playerIndex < 0 || playerIndex >= kPlayerPlaces) return nullptr;
  return (*context.playerByIndex)[playerIndex];
}

int PickTarget(const EnemyContext& context, double y, double x) {
  const std::vector<PlayerState*>& players = context.frame->Players;
  if (players.empty()) return 0;
  const size_t n = players.size();
  // The random start spreads targets over the ships: with 3 ships and start 2, the order examined
  // is 2, 0, 1.
  const size_t start = context.automation ? context.automation->GetRandom().Below(static_cast<int>(n)) : 0;
  const TJugador* last = nullptr;
  for (size_t i = 0; i < n; ++i) {
    last = Ship(players[(start + i) % n]);
    if (Aimable(*last) && DistanceTo(*last, x, y) <= kTargetReach) break;
  }
  // If no ship qualifies, the last one examined is returned even when it is not aimable.
  return last->PlayerIndex;
}

int NearestPlayer(const EnemyContext& context, double y, double x) {
  const std::vector<PlayerState*>& players = context.frame->Players;
  if (players.empty()) return 0;
  const TJugador* nearest = nullptr;
  double best = 0;
  for (PlayerState* entry : players) {
    const TJugador* ship = Ship(entry);
    if (!Aimable(*ship)) continue;
    const double d = DistanceTo(*ship, x, y);
    // Using <= lets a later ship at equal distance replace the earlier one.
    if (!nearest || d <= best) {
      nearest = ship;
      best = d;
    }
  }
  return (nearest ? nearest : Ship(players.front()))->PlayerIndex;
}

platform::Picture* EnemyImage(const EnemyContext& context, std::string_view name, std::string_view variant) {
  if (!context.enemyImages) return nullptr;
  if (platform::Picture* picture = context.enemyImages->Find(std::string(name) + std::string(variant)))
    return picture;
  return context.enemyImages->Find(std::string(name) + "A");
}

std::string EnemyMessage(TEnemigo& enemy, int localPlayerIndex, int part, int extra) {
  net::EnemyState state;
  // Positions are sent as absolute values, so negative coordinates arrive positive.
  state.x = static_cast<int>(std::lround(std::fabs(enemy.X)));
  state.y = static_cast<int>(std::lround(std::fabs(enemy.Y)));
  // The frame is clamped to 0...31.
  state.frame = std::clamp(enemy.MessageFrame(), 0, 31);
  state.dying = enemy.Dying;
  state.shotFired = enemy.ShotFired;
  // Reading ShotFired consumes it, so each shot is reported in only one message.
  enemy.ShotFired = false;
  state.damage = enemy.MessageDamage(part);
  state.id = enemy.EnemyId;
  state.syncA = part;
  state.syncB = extra;
  return net::EnemyStateMessage(localPlayerIndex, state);
}

}  // namespace game
