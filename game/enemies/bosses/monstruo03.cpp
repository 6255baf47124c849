// Boss kind 3, the turret fortress: drifts toward a ship while its head ("Bos2_03") sweeps from 0
// to 360 degrees and back, its frame showing where it looks; volleys of emitters 1-10 come at
// random. Its enemy messages carry the head's frame and the sweep.
#include <cmath>

#include "game/enemies/bosses/monstruo.h"

namespace game {
namespace {

constexpr int kHeadDepth = 6;

int HeadFrame(double sweep, bool rising) {
  const int s = static_cast<int>(sweep);
  int band = s < 45 ? 0 : s < 90 ? 1 : s < 270 ? 2 : s < 315 ? 1 : 0;
  return rising ? 2 - band : 3 + band;
}

class TMonstruo3 : public TMonstruo {
public:
  TMonstruo3(EnemyContext& context, const stage::TEvento& e) : TMonstruo(context, e, 3) {
    Head = MakeBossPart(2, kHeadDepth);
    MakeIndestructible(*Head.get());
    Head->HitExplosion = -1;
    Head->DeathExplosion = 3;
    Head->AnimPos = 2;
    DirV = 1;
    DirH = -1;
  }
  ~TMonstruo3() override { Head.Release(); }

  Held<TParte> Head;
  double Sweep = 0;
  int16_t SweepDirection = 1;

  int MessageFrame() const override {
    const TParte* head = Head.get();
    return head ? head->CurrentFrame() : TMonstruo::MessageFrame();
  }

  void KindStep(double a) override {
    if (OnHost()) {
      if (FireNow || (ShotTimer > ShotInterval && ShotChance > 0 && Random(ShotChance) == 1))
        Volley(1, 10, !FireNow);
      Sweep += a * SweepDirection / 32;
      if (Sweep >= 360) SweepDirection = -1;
      if (Sweep <= 0) SweepDirection = 1;
      SyncA = static_cast<int32_t>(std::lround(Sweep / 3 + 8));
      if (TParte* head = Head.get(); head && std::fabs(std::round(Sweep) - head->Angle) > 2) {
        head->Angle = std::round(Sweep);
        head->AnimPos = HeadFrame(std::fmod(std::max(0.0, Sweep), 360.0), SweepDirection > 0);
      }
      Drift(kDrift3, a);
    } else {
      if (FireNow) Volley(1, 10, false);
      // The frame the host sends is the head's.
      if (TParte* head = Head.get()) head->AnimPos = AnimPos + AnimStart;
    }
    CentreHead();
  }

  void KindSync(int part, int extra) override {
    (void)extra;
    if (TParte* head = Head.get(); head && part >= 8 && part <= 128) head->Angle = part * 3 - 24;
  }

  void Sink(double dy) override {
    (void)dy;
    CentreHead();
    if (TParte* head = Head.get()) {
      head->Angle = Angle;
      head->AnimPos = 2;
    }
  }

private:
  void CentreHead() {
    if (TParte* head = Head.get()) {
      head->X = CentreX() - head->Width / 2.0;
      head->Y = CentreY() - head->Height / 2.0;
    }
  }
};

}  // namespace

TEnemigo* NewMonstruo3(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TMonstruo3>(context, event);
}

}  // namespace game
