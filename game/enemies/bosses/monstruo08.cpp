// Boss kind 8, the hexapod: its body cannot be hurt (it keeps resetting its Age, so its heart
// never opens); six arms of nine parts reach for points drawn every 0.1 to 1.1 s, and destroying
// the glowing joint ("Bos3_08") of an arm takes the whole arm off. Without arms it dies.
#include <cmath>

#include "game/enemies/bosses/monstruo.h"

namespace game {
namespace {

// Drives a boss whose body takes no damage and whose six nine-part arms each end in a shooting tip
// and carry a destructible joint at part 4. Each step moves the body on the host or follows the
// host's copy on a guest, and redraws the arms' goal points whenever Age passes a random
// threshold, then resets Age. It pins each arm's root to the body, drags the rest of the arm after
// it and turns the tip. A lost part or a removal order kills the whole arm, reported as bit 1 <<
// (arm + 2); with no arm left the boss starts dying.
constexpr int kArms = 6, kParts = 9, kJoint = 4;

class TMonstruo8 : public TMonstruo {
public:
  // The body's own aimed shot stays off, so all firing comes from the volleys and the arm tips;
  // the body starts heading left.
  TMonstruo8(EnemyContext& context, const stage::TEvento& e, std::vector<Arm> arms)
      : TMonstruo(context, e, 8), Arms(std::move(arms)) {
    ShotInterval = 2000;
    CanShoot = false;
    DirV = 0;
    DirH = -1;
  }
  ~TMonstruo8() override {
    for (Arm& arm : Arms) ReleaseParts(arm, Dying);
  }

  std::vector<Arm> Arms;
  // Set by RemovalOrders from another copy's message; KindStep kills the marked arm on its next
  // step.
  bool RemovalOrder[kArms] = {};
  // Per-arm heading that TurnTip keeps turning, step after step, toward that arm's goal.
  double Heading[kArms] = {180, 180, 0, 0, 90, 180};
  double GoalX[kArms] = {}, GoalY[kArms] = {};
  double LastX = 0, LastY = 0;
  bool LastKnown = false;

  void KindStep(double a) override {
    if (OnHost()) {
      if (FireNow || (ShotTimer > ShotInterval && ShotChance > 0)) Volley(1, 10, !FireNow);
      Drift(kDrift4, a);
    } else {
      if (FireNow) Volley(1, 10, false);
      FollowBoss(Arms, *this, LastX, LastY, LastKnown);
    }
    // Random(1000) is drawn anew each step, so goals are redrawn somewhere between 100 and 1099 ms
    // after the last redraw.
    if (Age > 100 + Random(1000)) {
      DrawGoals();
      Age = 0;
    }
    int sum = 0;
    bool anyLeft = false;
    for (int j = 0; j < kArms && j < static_cast<int>(Arms.size()); ++j) {
      Arm& arm = Arms[j];
      if (arm.empty()) continue;
      AdoptAttackers(*this, arm);
      if (RemovalOrder[j] || AnyGone(arm)) {
        for (Held<TParte>& p : arm)
          if (!p.Gone()) p->Die();
        ReleaseParts(arm, false);
        // Arm j sets bit j + 2: arms j 0 and j 5 give 4 and 128, the same bits RemovalOrders reads
        // and Moved writes.
        sum += 1 << (j + 2);
        Trace("arm_removed", {{"id", EnemyId}, {"arm", j + 1}});
        continue;
      }
      anyLeft = true;
      // The root is pinned first so that each following part chains from a predecessor already
      // placed this step.
      PlaceRoot(j, *arm[0].get());
      for (size_t n = 1; n < arm.size(); ++n)
        ChainStep(*arm[n].get(), *arm[n - 1].get(), GoalX[j], GoalY[j], EnemySpeed, EnemySpeed, a);
      TParte& tip = *arm.back().get();
      tip.ShotChance = ShotChance;
      TurnTip(tip, Heading[j], GoalX[j], GoalY[j], 1, a);
    }
    if (sum > 0) QueueEnemyMessage(kPartsGone, sum);
    if (!anyLeft) {
      Dying = true;
      Trace("boss_dying", {{"id", EnemyId}, {"kind", KindNumber}});
    }
  }

  // After the body moves, the arms shift by the same amount, and SyncB is rebuilt with a bit for
  // every arm that is empty.
  void Moved(double dx, double dy) override {
    MoveArms(Arms, dx, dy);
    SyncB = 0;
    for (int j = 0; j < kArms && j < static_cast<int>(Arms.size()); ++j)
      if (Arms[j].empty()) SyncB += 1 << (j + 2);
  }
  void Sink(double dy) override { SinkArms(Arms, dy, 10); }
  void RemovalOrders(int bits) override {
    for (int j = 0; j < kArms; ++j)
      if (bits & (1 << (j + 2))) RemovalOrder[j] = true;
  }

private:
  // Rounds n and draws 0...n - 1; Random gives 0 when the rounded n is 0 or below, so a goal
  // offset over a non-positive range is 0.
  int R(double n) const { return Random(static_cast<int>(std::lround(n))); }

  // Each arm reaches into its own region: 0 and 5 to the left, 1 and 4 within 300 px either side
  // of X, 2 and 3 to the right; heights stay within 0...480. Example: with cy = 240, GoalY[3]
  // falls in 240...479.
  void DrawGoals() {
    const double cy = CentreY(), bottom = Y + Height;
    GoalX[0] = X - R(300);
    GoalX[1] = X - 300 + R(600);
    GoalX[2] = GoalX[3] = X + Width + R(300);
    GoalX[3] = X + Width + R(300);
    GoalX[4] = X - 300 + R(600);
    GoalX[5] = X - R(300);
    GoalY[0] = cy - R(cy);
    GoalY[2] = cy - R(cy);
    GoalY[1] = Y - R(Y);
    GoalY[3] = cy + R(480 - cy);
    GoalY[5] = cy + R(480 - cy);
    GoalY[4] = bottom + R(480 - bottom);
  }

  // Roots 0 and 5 end at the left quarter line, 2 and 3 start at the three-quarter line, 1 and 4
  // are centred on the top and bottom edges; roots 3, 4 and 5 are raised by their own height.
  void PlaceRoot(int j, TParte& root) {
    const double w = root.Width, h = root.Height;
    switch (j) {
      case 0: root.X = X + Width / 4.0 - w; root.Y = Y + Height / 4.0; break;
      case 1: root.X = CentreX() - w / 2; root.Y = Y; break;
      case 2: root.X = X + 3 * Width / 4.0; root.Y = Y + Height / 4.0; break;
      case 3: root.X = X + 3 * Width / 4.0; root.Y = Y + 3 * Height / 4.0 - h; break;
      case 4: root.X = CentreX() - w / 2; root.Y = Y + Height - h; break;
      default: root.X = X + Width / 4.0 - w; root.Y = Y + 3 * Height / 4.0 - h; break;
    }
  }
};

}  // namespace

TEnemigo* NewMonstruo8(EnemyContext& context, const stage::TEvento& event) {
  const std::string variant = event.Variante.empty() ? "A" : event.Variante.substr(0, 1);
  const stage::TInfoBoss& record = BossRecord(context, 8, event.VarianteLetter());
  const stage::TInfoBoss& recordA = BossRecord(context, 8, 'A');
  std::vector<Arm> arms(kArms);
  for (Arm& arm : arms)
    for (int n = 0; n < kParts; ++n) {
      const char* name = n == kJoint ? "Bos3_08" : n == kParts - 1 ? "Bos4_08" : "Bos2_08";
      Held<TParte> held = MakeArmPart(context, name, variant, event.Z + 1, 5, record.AnimSpeed);
      TParte& p = *held.get();
      Animated(p, record.Animado, record.AnimSpeed);
      if (n == kJoint) {
        // The joint's hit points come from the variant A record, whatever the event's variant, and
        // are at least 1.
        p.HitPoints = static_cast<int16_t>(std::max(1, recordA.NHits));
        p.Destructible = true;
        p.HitScore = 100;
        p.KillScore = 500;
        p.HitExplosion = 1;
        p.DeathExplosion = 3;
      }
      if (n == kParts - 1) {
        p.CanShoot = record.NormalShoot;
        // With interval 0, the tip's shot waits only on its ShotChance roll.
        p.ShotInterval = 0;
      }
      arm.push_back(std::move(held));
    }
  return context.engine->Make<TMonstruo8>(context, event, std::move(arms));
}

}  // namespace game
