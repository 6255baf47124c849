// Kind 4, the laser turret: the pop-up turret that also fires a laser 3 from its muzzle while
// open, rising (falling for variants C and D). A guest fires the same laser when the host's
// message carries part 2.
#include "game/enemies/bases/pop_up_turret.h"
#include "game/enemies/enemy_shots.h"

namespace game {
namespace {

class TBase4 : public TBase3 {
public:
  TBase4(EnemyContext& context, const stage::TEvento& e) : TBase3(context, e, 4) {}

  void ApplySync(int part, int extra) override {
    (void)extra;
    if (part > 0) Laser();
  }

protected:
  void WhileOpen() override {
    if (ShotTimer > ShotInterval && OneIn(ShotChance)) {
      ShotTimer = 0;
      Laser();
      SyncA = 2;
    }
  }

private:
  void Laser() {
    const char v = VarianteLetter();
    auto* beam = Context().engine->Make<TDisparoEnemigo3>(Context(), ScreenX() > 0, 10, 10, v != 'C' && v != 'D');
    beam->X = MuzzleWorldX() - beam->Width / 2.0;
    beam->Y = MuzzleWorldY() - beam->Height / 2.0;
    beam->SetShooter(this);
  }
};

}  // namespace

TEnemigo* NewBase4(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase4>(context, event);
}

}  // namespace game
