#pragma once
// TEnemigo: what every opponent of a stage shares. The 30 air kinds (class "N", air/), the 15
// ground bases ("B", bases/) and the 11 bosses ("M", bosses/) derive from it. It keeps the hit
// points, scores and explosions of the kind, fires the random aimed shot, rams the ships, and
// has the two operations every shot, shield and ship contact calls: Hit and Die.
//
// An enemy is a sprite of the context's engine. Its constructor lists it in `Enemies` and in
// `EnemyById`; its destructor takes it out. Kinds are made by SpawnEnemy (kinds.h), which sets
// what every kind takes from its event and then calls the kind's Spawned:
//
//   class TEnemigo4 : public TEnemigo {
//    public:
//     TEnemigo4(EnemyContext& c, const TEvento& e) : TEnemigo(c, e.Valor, e.Variante, 4, 'N') {
//       AirDefaults(*this, e.Capsula);          // image, scores, explosions, shooting
//     }
//     void Step(double a) override { ...; TEnemigo::Step(a); }   // the TEnemigo step comes last
//   };
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "game/enemies/enemy_context.h"
#include "platform/sprite_engine.h"
#include "platform/trace.h"

namespace platform {
class Picture;
}
namespace stage {
struct EnemyTables;
struct TInfoEnemy;
}

namespace game {

class TDisparoEnemigo;


inline constexpr int kOnScreenWidth = 720;     // an enemy fires only inside 0...720 x 0...480
inline constexpr int kOnScreenHeight = 480;
inline constexpr int kTargetReach = 700;       // PickTarget prefers ships this near
inline constexpr int kMissSoundGapMs = 200;    // "DisparoFallado" at most this often

class TEnemigo : public platform::ImageSprite {
public:
  TEnemigo(EnemyContext& context, int enemyId, std::string_view variante, int kindNumber, char clase);
  ~TEnemigo() override;

  // --- the fields of an enemy ---
  double VelocityX = 0, VelocityY = 0;   // networked enemy on a guest: estimated speed, px per ms
  int32_t Age = 0;                       // ms since creation (may start below 0)
  int32_t ShotTimer = 0;                 // ms since the last shot decision
  int32_t AuxTimer = 0;                  // a third clock for the kinds
  int32_t DecisionTime = 0, VolleyDelay = 0;   // boss timers
  bool CarriesCapsule = false;
  int16_t Damage = 0;
  int16_t HitPoints = 1;                 // -1 = indestructible
  int16_t HitScore = 0;
  int16_t KillScore = 0;
  int16_t HitExplosion = 1;
  int16_t DeathExplosion = 1;
  double EnemySpeed = 0;                 // px per ms
  int16_t ShotChance = 0;                // 1 in ShotChance per step once ShotInterval has passed
  int32_t ShotInterval = 2000;
  int32_t EnemyId = 0;
  int32_t Group = 0;
  bool CanShoot = false;
  bool EndsStage = false;
  bool ShotFired = false;                // since the last enemy message
  bool Dying = false;
  bool FireNow = false;                  // fire one shot at the next step
  TJugador* Target = nullptr;            // the ship it aims at, or none
  bool Networked = false;                // ground bases and bosses
  std::string Variante;                  // "A"..."D"
  std::string Clase;                     // "N", "B" or "M"
  int32_t KindNumber = 0;
  int32_t SyncA = 0, SyncB = 0;          // class-specific values of the enemy message
  int32_t MuzzleX = 0, MuzzleY = 0;      // shot origin relative to X, Y
  bool Destructible = true;
  bool Intangible = false;               // cannot be hit and does not collide
  int32_t CoreLeft = 0, CoreRight = 0, CoreTop = 0, CoreBottom = 0;   // vulnerable box (B, M)
  int32_t Orden = 0, Param1 = 0, Param2 = 0;
  int32_t KindA = 0, KindB = 0, KindC = 0;   // free for the kinds

  // --- operations ---
  double CentreX() const { return X + Width / 2.0; }
  double CentreY() const { return Y + Height / 2.0; }
  double ScreenX() const;
  double ScreenY() const;
  char ClaseLetter() const { return Clase.empty() ? '\0' : Clase[0]; }
  char VarianteLetter() const { return Variante.empty() ? 'A' : Variante[0]; }

  // A hit by `attacker` (may be none) at world (x, y) with `damage`: returns what it absorbed.
  // Indestructible: the damage comes back unspent. Bases and bosses count only hits inside
  // their core box. A destroying hit gives the kill score and runs Die (a boss only starts dying).
  virtual int Hit(TJugador* attacker, double x, int damage, double y);
  // Destroyed: the death explosion, the capsule it carries, the end of the stage when it ends
  // it; the sprite is marked dead (wrecks of some bases stay).
  virtual void Die();
  // What the enemy message carries as its damage (a boss: the damage of `part` when above 0)
  // and as its frame (a boss with a head: the head's frame).
  virtual int MessageDamage(int part) const { (void)part; return Damage; }
  virtual int MessageFrame() const;
  // The class-specific values of an enemy message from another copy (part damage and
  // explosions of bosses, states of ground bases); kinds without them ignore them.
  virtual void ApplySync(int syncA, int syncB) {
    (void)syncA;
    (void)syncB;
  }
  // The damage another copy reports: Damage becomes the larger of both; a boss takes it as the
  // damage of the core that `syncA` names.
  virtual void TakeReportedDamage(int syncA, int damage);
  // What the kind takes from its event beyond what SpawnEnemy sets for every kind.
  virtual void Spawned(const stage::TEvento& event) { (void)event; }
  // Playing alone or hosting: this machine takes the decisions of bases and bosses.
  bool OnHost() const { return !ctx_.Online() || ctx_.Hosting(); }
  // Ages the enemy, fires its random aimed shot, rams the ships, moves a networked copy, then
  // animates. Every kind's Step calls it last.
  void Step(double moveCount) override;

  EnemyContext& Context() const { return ctx_; }
  // The kind's record of the running stage (defaults without a stage).
  const stage::TInfoEnemy& Record() const;
  // Takes the kind's picture (EnemyImage of its section name and variant), its size and frame
  // count, and the record's animation speed and looping.
  void UseKindImage();
  // The random aimed shot at the ship PickTarget chooses, with the stage's speed and precision,
  // when the enemy is on screen (0...720, 0...480). Sets ShotFired when it fires.
  void FireAimedShot();
  // The same shot at `target` (none: straight left).
  void FireAimedShotAt(const TJugador* target);
  // A random integer 0...n - 1 (0 when n <= 0).
  int Random(int n) const;
  void Trace(std::string_view event, std::initializer_list<platform::TraceField> fields) const;
  // Appends EnemyMessage(part, extra) to the outgoing buffer of an online game.
  void QueueEnemyMessage(int part, int extra);
  // Remembers the ship that hit it last (the trace's "by" when it dies).
  void NoteAttacker(const TJugador* attacker);
  // Takes the ship that hit `part` since the last call as the one that hit this enemy last: a
  // boss destroyed through its arms, pods or maw names the ship that did it.
  void AdoptAttacker(TEnemigo& part);

private:
  friend class TDisparoEnemigo;   // keeps shots_
  void Ram();
  EnemyContext& ctx_;
  std::vector<TDisparoEnemigo*> shots_;   // shots whose Shooter this is
  int lastAttacker_ = 0;     // PlayerIndex of the last ship that hit it, 0 for none
  int newAttacker_ = 0;      // the same, until the enemy it is a part of takes it
  bool deathTraced_ = false;
};

// --- what the enemies ask of the game ---

// The PlayerIndex of the ship to aim at from world (x, y): from a random entry of Players
// onwards, the first ship that is playing, not game-over, alive and within 700 px; otherwise
// the last ship examined (0 without ships).
int PickTarget(const EnemyContext& context, double y, double x);
// The PlayerIndex of the nearest ship that is playing, not game-over and alive (a later ship
// wins a tie); otherwise the first ship of Players (0 without ships).
int NearestPlayer(const EnemyContext& context, double y, double x);
// The enemy picture `name` + `variant`, else `name` + "A"; none when neither exists.
platform::Picture* EnemyImage(const EnemyContext& context, std::string_view name, std::string_view variant);
// The records of the kinds: the running stage's, else the context's own (none without either).
const stage::EnemyTables* EnemyTablesOf(const EnemyContext& context);
// The ship of a PlayerIndex, or none.
TJugador* PlayerAt(const EnemyContext& context, int playerIndex);

// The enemy message (type 7) as wire bytes: 7, the local PlayerIndex, the position triple of
// |X|, |Y|, flags (MessageFrame up to 31, + 32 Dying, + 64 ShotFired), MessageDamage(part),
// EnemyId, part, extra. Clears ShotFired.
std::string EnemyMessage(TEnemigo& enemy, int localPlayerIndex, int part, int extra);

}  // namespace game
