// Boss kind 11, the leviathan: sways up and down in a band (Param1, Param2: half its top and
// bottom Y) with its crest (upper and lower parts) and maw (the middle part); the maw opens to
// fire emitters 1-10 and spit TEnemigo30 orbs. Two clawed arms of 19 parts lie coiled for 8 s,
// gather at their roots, strike at a ship and retract. Destroying the maw destroys it.
#include <algorithm>
#include <cmath>

#include "game/enemies/bosses/monstruo.h"
#include "game/player/jugador.h"

namespace game {
namespace {

// Runs a boss built of a three-part body (upper crest, lower crest, maw) and two 19-part arms,
// where part 17 is the arm's end and part 18 its claw. The host sways the body within a band and
// sweeps an aim height up and down, sending it as SyncB; guests follow its position and decode
// that height in KindSync. Each step poses the crest and maw, opens the maw to spit, moves both
// arms by Phase (1 coiled, 2 gathering, 3 striking, 4 retracting) and turns the claws. Losing the
// maw starts the boss dying.
constexpr int kParts = 19, kLast = 17, kClaw = 18;
// Phase 1 lasts 8 s on the host; the maw can fire again once FireTimer reaches 4 s.
constexpr int kCoiledMs = 8000, kFireReadyMs = 4000;

class TMonstruo11 : public TMonstruo {
public:
  TMonstruo11(EnemyContext& context, const stage::TEvento& e, Arm body, std::vector<Arm> arms)
      : TMonstruo(context, e, 11), Body(std::move(body)), Arms(std::move(arms)) {
    DirH = 0;
    // A random start for the arms' aim height; KindStep keeps bouncing it within 150 px of arm 0's
    // root.
    TargetY = Random(480);
  }
  ~TMonstruo11() override {
    ReleaseParts(Body, false);
    for (Arm& arm : Arms) ReleaseParts(arm, Dying);
  }

  Arm Body;                 // upper, lower, middle
  std::vector<Arm> Arms;
  double LastX = 0, LastY = 0;
  bool LastKnown = false;
  int32_t Phase = 1;
  double TargetY = 0;
  int32_t TargetDirection = 1;
  // The vector from an arm's end to its ship, taken when the strike starts; phase 3 covers it in
  // 700 ms of steps.
  double StrikeX[2] = {}, StrikeY[2] = {};
  double ClawHeading[2] = {180, 180};
  int32_t FireTimer = 3000;

  void Spawned(const stage::TEvento& e) override {
    (void)e;
    DirV = static_cast<float>(EnemySpeed);
  }

  void KindStep(double a) override {
    AdoptAttackers(*this, Body);
    for (const Arm& arm : Arms) AdoptAttackers(*this, arm);
    // Everything below indexes three body parts and two full arms, so anything less stops the step
    // here; only the maw's loss still ends the boss.
    if (Body.size() != 3 || Arms.size() != 2 || AnyGone(Arms[0]) || AnyGone(Arms[1]) || Body[0].Gone() ||
        Body[1].Gone()) {
      if (Body.size() == 3 && Body[2].Gone()) MawGone();
      return;
    }
    TParte& upper = *Body[0].get();
    TParte& lower = *Body[1].get();
    TParte& root1 = *Arms[0][0].get();
    bool trigger = false;
    if (OnHost()) {
      // Fires only after the 4 s reload, and only when ShotTimer has passed 16 ms per ShotChance
      // point, e.g. 320 ms for ShotChance 20.
      trigger = ShotChance >= 1 && FireTimer >= kFireReadyMs && ShotTimer > 16 * ShotChance;
      TargetY += TargetDirection * EnemySpeed * a;
      if (TargetY > root1.CentreY() + 150) TargetDirection = -1;
      if (TargetY < root1.CentreY() - 150) TargetDirection = 1;
      // SyncB 1 is reserved for the first 500 ms of phase 2. Otherwise it carries TargetY measured
      // from 200 px above arm 0's root, halved, and is at least 2. Example: TargetY 100 px below
      // the root's centre gives 150.
      SyncB = Phase == 2 && Age < 500 ? 1 : std::max(2L, std::lround((TargetY - (root1.CentreY() - 200)) / 2));
      float& f = DirV;
      // Above the band top (2 * Param1), DirV gains a / 4096 downward; below the band bottom it
      // loses the same; inside the band it is held at plus or minus EnemySpeed.
      if (Y < 2 * Param1) f += static_cast<float>(a / 4096);
      else if (Y <= 2 * Param2) f = static_cast<float>(EnemySpeed * (f < 0 ? -1 : 1));   // f 0 counts as downward
      else f -= static_cast<float>(a / 4096);
      const double dy = f * EnemySpeed * a;
      Y += dy;
      // The arms shift by the same dy so their roots keep up with the body.
      MoveArms(Arms, 0, dy);
    } else {
      FollowBoss(Arms, *this, LastX, LastY, LastKnown);
    }
    // The crest and the maw.
    upper.Angle = std::round((CentreY() - 240) / 5);
    upper.X = X + Width - upper.Width;
    // The crest angle follows the body's height: at CentreY 340 the angle is 20, and each crest
    // rises 2.5 px per unit of angle, 50 px here.
    upper.Y = Y - 0.7 * upper.Height - 2.5 * upper.Angle;
    lower.Angle = upper.Angle;
    lower.X = X + Width - lower.Width;
    lower.Y = Y + Height - 0.3 * lower.Height - 2.5 * lower.Angle;
    if (Body[2].Gone()) {
      MawGone();
      return;
    }
    TParte& maw = *Body[2].get();
    maw.X = X;
    maw.Y = Y + (Height - maw.Height) / 2;
    maw.Angle = std::round((CentreY() - 240) / 8);
    // Index of the maw's last frame, its fully open pose; 0 for a single-frame maw.
    const double last = std::max(0, maw.AnimCount - 1);
    // The maw keeps opening while the reload runs or a shot is asked for; a trigger or a forced
    // shot restarts FireTimer at 0.
    if (FireTimer < kFireReadyMs || FireNow || trigger) {
      FireTimer += static_cast<int32_t>(a);
      if (trigger) {
        ShotFired = true;
        FireTimer = 0;
      }
      if (FireNow) {
        FireNow = false;
        FireTimer = 0;
      }
      maw.AnimPos = std::min(last, maw.AnimPos + a * upper.AnimSpeed);
      // Spit resets ShotTimer, so a fully open maw spits at most once per 300 ms.
      if (maw.AnimPos >= last && ShotTimer > 300) Spit(maw);
    } else {
      maw.AnimPos = std::max(0.0, maw.AnimPos - a * upper.AnimSpeed);
    }
    for (int j = 0; j < 2; ++j) MoveArm(j, a);
    // Arms are moved before these tests, so Gathered and the distance check see this step's
    // positions; the claws are placed last, on the final arm ends.
    if (Phase == 2 && Gathered()) StartStrike();
    if (Phase == 3) {
      for (int j = 0; j < 2; ++j)
        if (SpriteDistance(*Arms[j][1].get(), *Arms[j][0].get()) > Arms[j][1]->Height) {
          Phase = 4;
          Age = 0;
          Trace("arm_phase", {{"id", EnemyId}, {"phase", 4}});
          break;
        }
    } else if (Phase == 4 && Gathered()) {
      Phase = 1;
      Age = 0;
      Trace("arm_phase", {{"id", EnemyId}, {"phase", 1}});
    }
    // Only the host leaves phase 1 by time; guests wait for SyncB 1 in KindSync.
    if (Phase == 1 && OnHost() && Age > kCoiledMs) {
      Phase = 2;
      Age = 0;
      Trace("arm_phase", {{"id", EnemyId}, {"phase", 2}});
    }
    for (int j = 0; j < 2; ++j) PlaceClaw(j, a);
  }

  void KindSync(int part, int extra) override {
    (void)part;
    if (extra == 1) {
      if (Phase == 1) Phase = 2;
    } else if (extra > 0) {
      // Decodes the host's aim height: for example, extra 150 puts TargetY 100 px below this
      // copy's centre.
      TargetY = CentreY() - 200 + 2 * extra;
    }
  }

  void Sink(double dy) override {
    for (Held<TParte>& p : Body)
      if (TParte* part = p.get()) part->Y += dy;
    SinkArms(Arms, dy, 60);
  }

private:
  void MawGone() {
    if (Dying) return;
    Dying = true;
    Trace("boss_dying", {{"id", EnemyId}, {"kind", KindNumber}});
  }

  // Emitter 1 gets true only while ScreenX() > 0. The kind 30 orb leaves the maw's centre heading
  // left at no less than 0.015625 px per ms, with a vertical speed of (Random(400) - 200) / 700 of
  // that, within about ±0.29.
  void Spit(TParte& maw) {
    ShotTimer = 0;
    for (int i = 1; i <= 10; ++i) FireEmitter(i, i == 1 && ScreenX() > 0);
    LaunchOrder order;
    order.kind = 30;
    order.capsule = CarriesCapsule;
    order.centreX = maw.CentreX();
    order.centreY = maw.CentreY();
    order.z = Z;
    order.speed = std::max(EnemySpeed, 0.015625);
    order.target = Target;
    order.moving = true;
    order.vx = -order.speed;
    order.vy = order.speed * (Random(400) - 200) / 700;
    ReleaseAirEnemy(Context(), *this, order);
  }

  // Phase 1 aim of arm j: the coil's end reaches toward a point in front of it.
  void MoveArm(int j, double a) {
    Arm& arm = Arms[j];
    TParte& root = *arm[0].get();
    root.X = X - root.Width / 2.0;
    root.Y = j == 0 ? Y + Height / 8.0 : Y + 3 * Height / 4.0;
    if (Phase == 1) {
      // Arm 0 aims at TargetY; arm 1 mirrors it about the body, so when one reaches up the other
      // reaches down.
      const double b = j == 0 ? TargetY : Y + 3 * Height / 4.0 - (TargetY - (Y + Height / 5.0));
      // Segments 1-13 stay stacked on the root; only 14-17 uncoil, toward a point left of the root
      // by 400 minus b's distance from the root's centre, e.g. 100 px off gives 300 px.
      for (int n = 1; n <= 13; ++n) {
        arm[n]->X = root.X;
        arm[n]->Y = root.Y;
      }
      for (int n = 14; n <= kLast; ++n)
        ChainStep(*arm[n].get(), *arm[n - 1].get(), root.X - (400 - std::fabs(b - root.CentreY())), b,
                  EnemySpeed * n / 19, EnemySpeed / 2, a);
    } else if (Phase == 2) {
      for (int n = 1; n <= kLast; ++n) {
        TParte& s = *arm[n].get();
        // Each segment creeps toward the root at a / 8 px per step; Gathered waits until none is
        // left of the root.
        if (s.X < root.X) s.X = std::min(root.X, s.X + a / 8);
        if (s.Y < root.Y) s.Y = std::min(root.Y, s.Y + a / 8);
        else if (s.Y > root.Y) s.Y = std::max(root.Y, s.Y - a / 8);
      }
    } else if (Phase == 3) {
      TParte& end = *arm[kLast].get();
      end.X += StrikeX[j] * a / 700;
      end.Y += StrikeY[j] * a / 700;
      // Walking back from the end, each segment is set on the end-to-root line, then pulled after
      // the segment beyond it.
      for (int n = kLast - 1; n >= 1; --n) {
        TParte& s = *arm[n].get();
        s.Y = LineY(end, root, s.X);
        ChainPull(s, *arm[n + 1].get(), EnemySpeed / 2, a);
      }
    } else {
      // The end's position at the start of this step anchors the line along which each segment
      // slides back to the root, at a / 4 px per step.
      const double o = arm[kLast]->X, p = arm[kLast]->Y;
      for (int n = 1; n <= kLast; ++n) {
        TParte& s = *arm[n].get();
        if (s.X < root.X) s.X = std::min(root.X, s.X + a / 4);
        // Level with the root the line is undefined: the segment goes to the root's Y.
        s.Y = root.X - o != 0 ? p + (root.Y - p) * (s.X - o) / (root.X - o) : root.Y;
      }
    }
  }

  // Y of the line from `end` to `root` at x; level ends give the root's Y.
  static double LineY(const TParte& end, const TParte& root, double x) {
    if (root.X == end.X) return root.Y;
    return end.Y + (root.Y - end.Y) * (x - end.X) / (root.X - end.X);
  }

  // True when every segment 1-17 of both arms is at or right of its root; the claw is not checked.
  bool Gathered() const {
    for (const Arm& arm : Arms)
      for (int n = 1; n <= kLast; ++n)
        if (arm[n]->X < arm[0]->X) return false;
    return true;
  }

  void StartStrike() {
    Phase = 3;
    Trace("arm_phase", {{"id", EnemyId}, {"phase", 3}});
    // Each arm picks the ship it strikes from its last segment and makes it the boss's Target:
    // arm 2 picks last, so its ship stays the Target the claws turn to until the next strike.
    for (int j = 0; j < 2; ++j) {
      TParte& end = *Arms[j][kLast].get();
      Target = PlayerAt(Context(), PickTarget(Context(), end.Y, end.X));
      // Without a ship, the arm strikes 400 px straight left.
      StrikeX[j] = Target ? Target->X - end.X : -400;
      StrikeY[j] = Target ? Target->Y - end.Y : 0;
    }
  }

  void PlaceClaw(int j, double a) {
    TParte& claw = *Arms[j][kClaw].get();
    const TParte& end = *Arms[j][kLast].get();
    // The claw is centred vertically on the arm's end and overlaps it by 60% of its width.
    claw.Y = end.Y - (claw.Height - end.Height) / 2.0;
    claw.X = end.X - 0.6 * claw.Width;
    if (Phase <= 2) {
      // During strike and retract TurnTip is not called, so the claws keep their heading; without
      // a Target they turn toward a point 700 px left of the body at Y 240.
      const double gx = Target ? Target->CentreX() : X - 700, gy = Target ? Target->CentreY() : 240;
      TurnTip(claw, ClawHeading[j], gx, gy, 64, a);
    }
  }
};

}  // namespace

TEnemigo* NewMonstruo11(EnemyContext& context, const stage::TEvento& event) {
  const std::string variant = event.Variante.empty() ? "A" : event.Variante.substr(0, 1);
  const stage::TInfoBoss& record = BossRecord(context, 11, event.VarianteLetter());
  const int below = event.Z - 1;
  Arm body;
  body.push_back(MakeArmPart(context, "Bos2_11", variant, below, 3, record.AnimSpeed));
  body.push_back(MakeArmPart(context, "Bos3_11", variant, below, 3, record.AnimSpeed));
  Held<TParte> maw = MakePart(context, "Bos4_11", variant, below);
  // The maw's hit points come from the event variant's own record and are at least 1; it is the
  // only part made destructible here.
  maw->HitPoints = static_cast<int16_t>(std::max(1, record.NHits));
  maw->Destructible = true;
  maw->HitExplosion = 1;
  maw->DeathExplosion = 4;
  body.push_back(std::move(maw));
  std::vector<Arm> arms(2);
  for (int j = 0; j < 2; ++j)
    for (int n = 0; n < kParts; ++n) {
      const bool claw = n == kClaw;
      Held<TParte> part =
          MakeArmPart(context, claw ? "Bos5_11" : "Bos6_11", variant, claw ? event.Z : below, 3, record.AnimSpeed);
      if (claw) {
        // Claw frames are split in half: arm 0's claw starts at frame 0, arm 1's at the second
        // half.
        part->AnimCount = std::max(1, part->AnimCount / 2);
        part->AnimStart = j == 1 ? part->AnimCount : 0;
        part->AnimLooped = part->AnimCount > 1;
      }
      arms[j].push_back(std::move(part));
    }
  return context.engine->Make<TMonstruo11>(context, event, std::move(body), std::move(arms));
}

}  // namespace game
