// Kind 10, the reaching generator: a chain of eight links from its left side sweeps up and down
// in front of it toward a target height that runs between 200 px above and below its centre; the
// last link shoots. A guest takes the target height from the host (part value).
#include <cmath>

#include "game/enemies/bases/base.h"

namespace game {
namespace {

constexpr int kLinks = 8;
constexpr double kSwing = 200;

class TBase10 : public TBase {
public:
  TBase10(EnemyContext& context, const stage::TEvento& e, std::vector<Held<TParte>> chain)
      : TBase(context, e, 10), Chain(std::move(chain)) {
    HitScore = 100;
    KillScore = 500;
    HitExplosion = 1;
    DeathExplosion = 3;
    CanShoot = false;
    TargetY = Random(480);
  }
  ~TBase10() override { ReleaseParts(Chain, Dying); }

  std::vector<Held<TParte>> Chain;
  double TargetY = 0;
  int32_t Direction = 1;

  void Spawned(const stage::TEvento& e) override { GatherChain(Chain, e, ShotChance); }

  void Step(double a) override {
    if (Finished()) return;
    if (OnHost()) {
      TargetY += Direction * EnemySpeed * a;
      if (TargetY > CentreY() + kSwing) Direction = -1;
      if (TargetY < CentreY() - kSwing) Direction = 1;
      SyncA = std::max(1L, std::lround((TargetY - (CentreY() - kSwing)) / 2));
    }
    if (!AnyGone(Chain) && !Chain.empty()) {
      TParte& first = *Chain[0].get();
      first.X = X - first.Width;
      first.Y = CentreY() - first.Height / 2.0;
      const double gx = X - (kSwing - std::fabs(TargetY - CentreY()));
      for (size_t n = 1; n < Chain.size(); ++n)
        ChainStep(*Chain[n].get(), *Chain[n - 1].get(), gx, TargetY, EnemySpeed * n / kLinks, EnemySpeed / 2, a);
    }
    TEnemigo::Step(a);
  }

  void ApplySync(int part, int extra) override {
    (void)extra;
    if (part > 0) TargetY = CentreY() - kSwing + 2 * part;
  }
};

}  // namespace

TEnemigo* NewBase10(EnemyContext& context, const stage::TEvento& event) {
  const stage::TInfoBase& record = BaseRecord(context, 10, event.VarianteLetter());
  const std::string variant = event.Variante.empty() ? "A" : event.Variante.substr(0, 1);
  std::vector<Held<TParte>> chain;
  for (int n = 0; n < kLinks; ++n) {
    Held<TParte> held = MakePart(context, "Bas2_10", variant, event.Z);
    TParte& p = *held.get();
    MakeIndestructible(p);
    p.HitExplosion = 5;
    p.DeathExplosion = 1;
    Animated(p, true, record.AnimSpeed);
    if (n == kLinks - 1) {
      p.CanShoot = record.NormalShoot;
      p.MuzzleX = p.Width / 2;
      p.MuzzleY = p.Height / 2;
    }
    chain.push_back(std::move(held));
  }
  return context.engine->Make<TBase10>(context, event, std::move(chain));
}

}  // namespace game
