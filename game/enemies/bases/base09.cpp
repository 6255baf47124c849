// Kind 9, the hanging serpent: a chain of link 0, link 1, the body, link 2 and the head, hanging
// from the event's place (link 0 never moves). Every machine moves the chain toward the nearest
// ship; the head turns toward it and shoots.
#include <array>

#include "game/enemies/bases/base.h"
#include "game/player/jugador.h"

namespace game {
namespace {

constexpr int kLinks = 4;   // parts beside the body

std::vector<Held<TParte>> MakeChain(EnemyContext& context, const stage::TEvento& e) {
  const stage::TInfoBase& record = BaseRecord(context, 9, e.VarianteLetter());
  const std::string variant = e.Variante.empty() ? "A" : e.Variante.substr(0, 1);
  std::vector<Held<TParte>> chain;
  for (int n = 0; n < kLinks; ++n) {
    const bool head = n == kLinks - 1;
    Held<TParte> held = MakePart(context, head ? "Bas3_09" : "Bas2_09", variant, e.Z);
    TParte& p = *held.get();
    MakeIndestructible(p);
    p.HitExplosion = 5;
    p.DeathExplosion = 3;
    Animated(p, true, record.AnimSpeed);
    if (head) {
      p.CanShoot = record.NormalShoot;
      p.MuzzleX = p.Width / 2;
      p.MuzzleY = p.Height / 2;
    }
    chain.push_back(std::move(held));
  }
  return chain;
}

class TBase9 : public TBase {
public:
  TBase9(EnemyContext& context, const stage::TEvento& e, std::vector<Held<TParte>> chain)
      : TBase(context, e, 9), Chain(std::move(chain)) {
    HitScore = 0;
    KillScore = 500;
    HitExplosion = 1;
    DeathExplosion = 3;
    CanShoot = false;
  }
  ~TBase9() override { ReleaseParts(Chain, Dying); }

  std::vector<Held<TParte>> Chain;   // link 0, link 1, link 2, head; the body sits between 1 and 2
  double Heading = 0;

  void Spawned(const stage::TEvento& e) override { GatherChain(Chain, e, ShotChance); }

  void Step(double a) override {
    if (Finished()) return;
    if (Chain.size() == kLinks && !AnyGone(Chain)) {
      std::array<platform::Sprite*, kLinks + 1> links{Chain[0].get(), Chain[1].get(), this, Chain[2].get(),
                                                       Chain[3].get()};
      TParte& head = *Chain[3].get();
      const TJugador* ship = PlayerAt(Context(), NearestPlayer(Context(), head.Y, head.X));
      for (size_t n = 1; n < links.size(); ++n) {
        if (ship) ChainStep(*links[n], *links[n - 1], ship->X, ship->Y, EnemySpeed, EnemySpeed / 2, a);
        else ChainPull(*links[n], *links[n - 1], EnemySpeed / 2, a);
      }
      // Without a ship the head turns toward 0 degrees: a point straight to its right.
      const double gx = ship ? ship->X : head.X + head.Width + 100, gy = ship ? ship->Y : head.CentreY();
      TurnTip(head, Heading, gx, gy, 1, a);
    }
    TEnemigo::Step(a);
  }
};

}  // namespace

TEnemigo* NewBase9(EnemyContext& context, const stage::TEvento& event) {
  std::vector<Held<TParte>> chain = MakeChain(context, event);
  return context.engine->Make<TBase9>(context, event, std::move(chain));
}

}  // namespace game
