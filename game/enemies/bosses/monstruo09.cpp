// Boss kind 9, the citadel: does not move; six gun pods (three "Bos2_09" along its top, three
// "Bos3_09" along its bottom) must be destroyed; when none is left it dies at once. Volleys of
// emitters 1-10 come at random.
#include "game/enemies/bosses/monstruo.h"

namespace game {
namespace {

// Runs a stationary boss that can only be ended through its six destructible pods. The factory
// builds the pods, and Spawned places them on the body. Each KindStep fires volleys, applies
// removal orders and reports each lost pod once as bit 1 << (pod + 2). It starts the boss dying
// when no pod is left.
constexpr int kPods = 6;

class TMonstruo9 : public TMonstruo {
public:
  TMonstruo9(EnemyContext& context, const stage::TEvento& e, Arm pods) : TMonstruo(context, e, 9), Pods(std::move(pods)) {
    // Hits on the body itself score nothing.
    HitScore = 0;
    HitExplosion = 5;
    ShotInterval = 3000;
  }
  ~TMonstruo9() override { ReleaseParts(Pods, Dying); }

  Arm Pods;
  bool RemovalOrder[kPods] = {};
  bool Reported[kPods] = {};

  bool DiesAtOnce() const override { return true; }

  void Spawned(const stage::TEvento& e) override {
    (void)e;
    for (int j = 0; j < kPods && j < static_cast<int>(Pods.size()); ++j) {
      TParte* p = Pods[j].get();
      if (!p) continue;
      const int column = j % 3;
      // Column 0 is flush left, column 1 starts at the body's centre, and column 2 is flush right;
      // pods 0-2 line the top edge and 3-5 the bottom.
      p->X = column == 0 ? X : column == 1 ? CentreX() : X + Width - p->Width;
      p->Y = j < 3 ? Y : Y + Height - p->Height;
    }
  }

  void KindStep(double a) override {
    (void)a;
    if (OnHost()) {
      // A timed volley also needs a 1-in-ShotChance roll; a guest fires only when told to.
      if (FireNow || (ShotTimer > ShotInterval && ShotChance > 0 && Random(ShotChance) == 1)) Volley(1, 10, !FireNow);
    } else if (FireNow) {
      Volley(1, 10, false);
    }
    AdoptAttackers(*this, Pods);
    int sum = 0, alive = 0;
    for (int j = 0; j < kPods && j < static_cast<int>(Pods.size()); ++j) {
      Held<TParte>& pod = Pods[j];
      if (RemovalOrder[j] && !pod.Gone()) pod->Die();
      if (pod.Gone()) {
        // Reported keeps a pod from being counted twice, so sum holds only pods lost this step.
        // Example: pods j 0 and j 5 lost together give 4 + 128 = 132.
        if (!Reported[j]) {
          Reported[j] = true;
          sum += 1 << (j + 2);
          Trace("pod_removed", {{"id", EnemyId}, {"pod", j + 1}});
        }
      } else {
        ++alive;
      }
    }
    // SyncB is rebuilt from every pod reported so far, so each message carries the full set, not
    // just this step's losses.
    SyncB = 0;
    for (int j = 0; j < kPods; ++j)
      if (Reported[j]) SyncB += 1 << (j + 2);
    if (sum > 0) QueueEnemyMessage(kPartsGone, sum);
    if (alive == 0) {
      Dying = true;
      Trace("boss_dying", {{"id", EnemyId}, {"kind", KindNumber}});
    }
  }

  void RemovalOrders(int bits) override {
    for (int j = 0; j < kPods; ++j)
      if (bits & (1 << (j + 2))) RemovalOrder[j] = true;
  }
};

}  // namespace

TEnemigo* NewMonstruo9(EnemyContext& context, const stage::TEvento& event) {
  const std::string variant = event.Variante.empty() ? "A" : event.Variante.substr(0, 1);
  const stage::TInfoBoss& record = BossRecord(context, 9, event.VarianteLetter());
  const stage::TInfoBoss& recordA = BossRecord(context, 9, 'A');
  Arm pods;
  for (int j = 0; j < kPods; ++j) {
    Held<TParte> held = MakePart(context, j < 3 ? "Bos2_09" : "Bos3_09", variant, event.Z + 1);
    TParte& p = *held.get();
    // Pod hit points come from the variant A record and are at least 1.
    p.HitPoints = static_cast<int16_t>(std::max(1, recordA.NHits));
    p.Destructible = true;
    p.HitScore = 100;
    p.KillScore = 500;
    p.HitExplosion = 1;
    p.DeathExplosion = 3;
    Animated(p, record.Animado, record.AnimSpeed);
    pods.push_back(std::move(held));
  }
  return context.engine->Make<TMonstruo9>(context, event, std::move(pods));
}

}  // namespace game
