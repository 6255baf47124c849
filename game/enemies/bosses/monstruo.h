#pragma once
// TMonstruo: what the eleven boss kinds (class "M", monstruo01.cpp ... monstruo11.cpp) share: up
// to five cores with their own hit points (core 1 is the heart, which opens only once the others
// are gone and the body is no longer invulnerable, 10 s after it arrived), up to ten laser
// emitters fired in volleys (FireEmitter), the death sequence in which it turns and sinks, the
// drift motion of several kinds and what a guest takes from the host's enemy messages.
//
// A kind overrides KindStep (its own behaviour, run before the shared step while it is not
// dying) and, when it has parts that follow it, Sink and its sync readings.
#include <array>
#include <string>

#include "game/enemies/enemigo.h"
#include "game/enemies/parts.h"
#include "stageformat/enemy_ini.h"

namespace game {

inline constexpr int kBossInvulnerableMs = 10000;
inline constexpr int kPartsGone = 249;          // part value announcing removed parts or arms
inline constexpr int kInPlacePart = 7;          // part value: the boss has reached its place

struct BossCore {
  bool Exists = false;
  int32_t XCore = 0, YCore = 0;
  std::string GfxCore;
  int16_t FramesH = 1, FramesV = 1;
  int16_t Damage = 0;
  int16_t HitPoints = 1;
  Held<TPieza> Sprite;
  bool Alive() const { return Exists && Damage < HitPoints; }
};

// The drift motion's constants (kinds 3, 4, 7 and 8).
struct DriftRule {
  int margin, bound, period, least, pause;
};
inline constexpr DriftRule kDrift3{10, 630, 2500, 2000, 1500};
inline constexpr DriftRule kDrift4{100, 640, 4000, 2500, 2000};

class TMonstruo : public TEnemigo {
public:
  // The TEnemigo of class "M" for the event's Valor and Variante at its depth; the record of
  // (kind, variant) copied; cores and emitters from it. Then the kind's picture "Boss_NN"
  // (animated by the record on the host; on a guest the frame comes with the messages),
  // EndsStage = FinFase, HitScore 100, KillScore 5000, explosions 1 and 4, core explosion 4.
  TMonstruo(EnemyContext& context, const stage::TEvento& event, int kind);
  ~TMonstruo() override;

  stage::TInfoBoss Info;
  std::array<BossCore, stage::kCores> Cores;
  std::array<stage::TInfoLaserEmitter, stage::kLaserEmitters> Emitters;
  bool BodyInvulnerable = true;
  bool OnlyHeartLeft = true;
  double HeartOpening = 0;   // 0 ... 4.5
  int16_t CoreExplosion = 4;
  int32_t SpareMs = 0;
  float DirV = 0, DirH = 0;  // the drift motion's directions

  // Fires emitter slot i (1...10) when it exists and the boss is on screen; type 1, 2 or 3 makes
  // that laser at the emitter and sets ShotInterval to its delay; any other type switches the
  // slot off.
  void FireEmitter(int i, bool withSound);
  // A volley of emitters first...last: FireNow cleared, ShotTimer 0, the first with its sound
  // when the boss's screen X is above 0; `own` (the host's decision) sets ShotFired.
  void Volley(int first, int last, bool own);
  int Hit(TJugador* attacker, double x, int damage, double y) override;
  void Step(double a) final;
  void TakeReportedDamage(int part, int damage) override;
  void ApplySync(int part, int extra) override;
  int MessageDamage(int part) const override;

  // The drift motion, on the host.
  void Drift(const DriftRule& rule, double a);
  bool HasHeart() const { return Cores[0].Exists; }
  // A part picture "Bos<i>_NN" of the boss's variant.
  Held<TParte> MakeBossPart(int i, int z);

protected:
  virtual void KindStep(double a) = 0;
  // The death sequence moved the boss down by dy: parts follow.
  virtual void Sink(double dy) { (void)dy; }
  // Kinds 6 and 9 run Die at once instead of turning and sinking.
  virtual bool DiesAtOnce() const { return false; }
  // A guest's reading of the kind's part (not a core, 7 or 249) and extra values.
  virtual void KindSync(int part, int extra) { (void)part, (void)extra; }
  // A guest learns that the parts or arms named by bits 4, 8, ... 128 are removed.
  virtual void RemovalOrders(int bits) { (void)bits; }
  // The drift motion: a decision was taken (kind 4 may start a charge); the motion is held (kind
  // 4 shakes instead); the boss moved by (dx, dy) (parts move along).
  virtual void DriftDecided() {}
  virtual bool HoldsDrift() const { return false; }
  virtual void Moved(double dx, double dy) { (void)dx, (void)dy; }
  bool OneIn(int n) const { return n > 0 && Random(n) == 0; }

private:
  void CoreStep(double a);
  void DeathStep(double a);
  void HitCore(int j, TJugador* attacker, double x, int damage, double y);
  // The explosion of a destroyed core: its right edge on the core's, vertically centred on it.
  void ExplodeCore(const BossCore& core);
  void MissSound();
};

// Kinds 2 and 10 in place: a due volley (emitters 1...10), then a decision when due, on the
// volley, or when the centre leaves top...bottom: new timers and a vertical direction toward the
// ship PickTarget chooses (+1 above edgeTop, -1 below edgeBottom - Height). True on a decision.
bool VerticalDecision(TMonstruo& boss, int top, int bottom, int edgeTop, int edgeBottom);
// An arm of a boss: part 0 the root, the last the tip.
using Arm = std::vector<Held<TParte>>;
// Every part of the arms moves by (dx, dy).
void MoveArms(std::vector<Arm>& arms, double dx, double dy);
// In the death sequence part n of an arm sinks by (span - n) / span of the boss's fall dy.
void SinkArms(std::vector<Arm>& arms, double dy, double span);
// The boss takes the ship that hit one of `parts` last (still there, or dead and not yet freed).
void AdoptAttackers(TEnemigo& boss, const Arm& parts);
// A guest: the arms follow the boss's displacement since the previous step (when one is known).
void FollowBoss(std::vector<Arm>& arms, const TEnemigo& boss, double& lastX, double& lastY, bool& known);

// The boss record of a kind and variant (the running stage's, else the context's, else defaults).
const stage::TInfoBoss& BossRecord(const EnemyContext& context, int kind, char variant);
// A boss part: indestructible, HitExplosion 5, `death` explosion, looped when more than one frame
// at `speed`.
Held<TParte> MakeArmPart(EnemyContext& context, std::string_view name, std::string_view variant, int z, int death,
                         double speed);

}  // namespace game
