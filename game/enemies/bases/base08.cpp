// Kind 8, the brain creature: a body that keeps to the screen, jitters and drifts left, with up
// to two arms of seven parts (arm 1 above for variants A and C, arm 2 below for B and C) that
// reach for points drawn every 1.5 s. Destroying an arm's glowing joint ("Bas3_08") takes the
// whole arm off. The body shrinks as it is hurt.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/enemies/bases/base.h"
#include "game/shell/frame_loop.h"

namespace game {
namespace {

// kGone is the sync value for an arm that has been removed. Offsets travel halved and rounded, so
// any offset below 497 syncs as less than 249 and cannot be mistaken for it.
constexpr int kArmParts = 7, kJoint = 3, kTip = 6, kDepth = 8, kGone = 249;
constexpr int kRedrawMs = 1500;

using Arm = std::vector<Held<TParte>>;

// Builds the seven parts of one arm, root first and tip last. Hit points always come from variant
// A's record, while shooting and animation come from the event's own variant.
Arm MakeArm(EnemyContext& context, const stage::TEvento& e) {
  const stage::TInfoBase& record = BaseRecord(context, 8, e.VarianteLetter());
  const stage::TInfoBase& recordA = BaseRecord(context, 8, 'A');
  // An empty variant falls back to "A"; otherwise only its first letter picks the part pictures.
  const std::string variant = e.Variante.empty() ? "A" : e.Variante.substr(0, 1);
  Arm arm;
  for (int n = 0; n < kArmParts; ++n) {
    const char* name = n == kJoint ? "Bas3_08" : n == kTip ? "Bas4_08" : "Bas2_08";
    Held<TParte> held = MakePart(context, name, variant, kDepth);
    TParte& p = *held.get();
    if (n == kJoint) {
      // The joint is the only destructible part. It takes a quarter of variant A's NHits, with at
      // least 1: NHits 10 gives 2, and NHits 3 gives 1.
      p.HitPoints = static_cast<int16_t>(std::max(1, recordA.NHits / 4));
      p.Destructible = true;
      p.HitExplosion = 1;
      p.DeathExplosion = 3;
    } else {
      MakeIndestructible(p);
      p.HitExplosion = p.DeathExplosion = 5;
    }
    // Only the tip can shoot, and only when the variant's record has NormalShoot.
    p.CanShoot = n == kTip && record.NormalShoot;
    Animated(p, record.Animado, record.AnimSpeed);
    arm.push_back(std::move(held));
  }
  return arm;
}

class TBase8 : public TBase {
public:
  TBase8(EnemyContext& context, const stage::TEvento& e, std::array<Arm, 2> arms)
      : TBase(context, e, 8, true), Arms(std::move(arms)) {
    HitScore = 0;
    KillScore = 500;
    HitExplosion = 1;
    DeathExplosion = 3;
    CanShoot = false;
    Age = 4000;   // the first targets are drawn at once
    FullWidth = Width;
    FullHeight = Height;
    // The body loses Shrink pixels per point of damage, so at full damage its smaller side is 24
    // px. A 100x80 body with 14 hit points gets (80-24)/14 = 4, and 14 damage cuts 56 px to leave
    // 44x24. With no hit points it does not shrink.
    Shrink = HitPoints > 0 ? (std::min(Height, Width) - 24) / static_cast<double>(HitPoints) : 0;
  }
  ~TBase8() override {
    for (Arm& arm : Arms) ReleaseParts(arm, false);
  }

  std::array<Arm, 2> Arms;
  std::array<double, 2> Heading{0, 0};
  std::array<int32_t, 2> Offset{200, 200};   // target offsets t1, t2
  std::array<bool, 2> RemovalOrder{false, false};
  int32_t FullWidth = 0, FullHeight = 0;
  // This holds the Damage last applied to the size, so the body is resized only when Damage
  // changes, on the host or on a guest.
  int16_t AppliedDamage = 0;
  double Shrink = 0;

  void Step(double a) override {
    if (Finished()) return;
    if (OnHost()) {
      const FrameState& frame = *Context().frame;
      X += frame.ScrollDX;
      Y += frame.ScrollDY;
      Y += (Random(7) - 3) * EnemySpeed * a / 2;
      X -= std::fabs(EnemySpeed) * a / 4;   // always left: a negative Velocidad does not carry it off
      if (Age > kRedrawMs) {
        Offset = {Random(400), Random(400)};
        Age = 0;
      }
      // The offset is halved to fit the sync value, and raised to at least 1 because ApplySync
      // treats 0 as no news. The guest doubles it back, so an offset of 201 becomes 101 and
      // returns as 202.
      SyncA = Arms[0].empty() ? kGone : std::max(1L, std::lround(Offset[0] / 2.0));
      SyncB = Arms[1].empty() ? kGone : std::max(1L, std::lround(Offset[1] / 2.0));
    }
    if (Damage != AppliedDamage) {
      AppliedDamage = Damage;
      const int cut = static_cast<int>(std::lround(Damage * Shrink));
      Width = std::max(1, FullWidth - cut);
      Height = std::max(1, FullHeight - cut);
    }
    // Arm 1 aims above the body and arm 2 below it. Offset 200 puts the goal 210 px straight above
    // or below the body, while 0 or 400 puts it 200 px to either side, 10 px off the edge.
    const double goals[2][2] = {
        {CentreX() + Offset[0] - 200, Y - 10 - (200 - std::abs(Offset[0] - 200))},
        {CentreX() + Offset[1] - 200, Y + Height + 10 + (200 - std::abs(Offset[1] - 200))}};
    for (int j = 0; j < 2; ++j) MoveArm(j, goals[j][0], goals[j][1], a);
    TEnemigo::Step(a);
  }

  // part carries arm 1 and extra carries arm 2. Each is either a halved offset or kGone, which
  // orders that arm's removal.
  void ApplySync(int part, int extra) override {
    if (part == kGone) RemovalOrder[0] = true;
    else if (part > 0) Offset[0] = 2 * part;
    if (extra == kGone) RemovalOrder[1] = true;
    else if (extra > 0) Offset[1] = 2 * extra;
  }

private:
  void MoveArm(int j, double gx, double gy, double a) {
    Arm& arm = Arms[j];
    if (arm.empty()) return;
    // A lost part, such as a destroyed joint, or an order from the host takes off the whole arm.
    // The survivors die, the arm is emptied so later steps return at once, and the other machine
    // is told which arm went.
    if (RemovalOrder[j] || AnyGone(arm)) {
      for (Held<TParte>& p : arm)
        if (!p.Gone()) p->Die();
      ReleaseParts(arm, false);
      QueueEnemyMessage(j == 0 ? kGone : 0, j == 0 ? 0 : kGone);
      Trace("arm_removed", {{"id", EnemyId}, {"arm", j + 1}});
      return;
    }
    TParte& root = *arm[0].get();
    root.X = CentreX() - root.Width / 2.0;
    root.Y = (j == 0 ? Y : Y + Height) - root.Height / 2.0;
    // Links further along the chain follow faster: link 1 moves at about 1.29 times EnemySpeed,
    // and link 6 at about 2.71 times.
    for (int n = 1; n < static_cast<int>(arm.size()); ++n)
      ChainStep(*arm[n].get(), *arm[n - 1].get(), gx, gy, EnemySpeed * (1 + 2.0 * n / 7), EnemySpeed, a);
    TParte& tip = *arm.back().get();
    tip.ShotChance = ShotChance;
    TurnTip(tip, Heading[j], gx, gy, 1, a);
  }
};

}  // namespace

// Both arms are built before the body. A gets the upper arm, B the lower, C both, and any other
// letter none.
TEnemigo* NewBase8(EnemyContext& context, const stage::TEvento& event) {
  const char v = event.VarianteLetter();
  std::array<Arm, 2> arms;
  if (v == 'A' || v == 'C') arms[0] = MakeArm(context, event);
  if (v == 'B' || v == 'C') arms[1] = MakeArm(context, event);
  return context.engine->Make<TBase8>(context, event, std::move(arms));
}

}  // namespace game
