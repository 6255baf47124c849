// Kind 6, the rising skeleton: buried (state 0) for Param1 seconds, rises one frame every 500 ms
// to frame 4 (state 1), then behaves as the pop-up turret with frames 4 (closed) and 5 (open,
// the only frame it can be hurt in) (state 2). Destroyed, it sinks back one frame every 500 ms
// (state 3) and is buried again, whole. Its aura ("Bas2_06") shines over it while it is up.
#include "game/enemies/bases/base.h"
#include "game/shell/settings.h"

namespace game {
namespace {

constexpr int kFrameMs = 500;
constexpr int kRisenFrame = 4;

class TBase6 : public TBase {
public:
  TBase6(EnemyContext& context, const stage::TEvento& e) : TBase(context, e, 6, true) {
    AnimSpeed = 0;
    AnimLooped = false;
    Destructible = false;
    Aura = MakeBasePiece(2, Z + 1);
    if (TPieza* aura = Aura.get()) {
      aura->Visible = false;
      if (context.config && context.config->Pantalla.Transparencias) {
        aura->Alpha = 150;
        aura->Mode = platform::DrawMode::Alpha;
      }
    }
  }
  ~TBase6() override { Aura.Release(); }

  int State = 0;
  double OpenMs = 0;
  Held<TPieza> Aura;

  void Step(double a) override {
    if (Dying && !Sinking) {
      // Die once: the hit that destroyed it on this machine already ran it; a guest learns of
      // the death from the host's Dying flag and runs it here. Explosion, capsule; the skeleton
      // stays to sink.
      if (!HasDied()) Die();
      Sinking = true;
    }
    const int before = Frame(), stateBefore = State;
    if (OnHost()) Decide(a);
    else if (FireNow) {
      FireNow = false;
      ReleaseDart("A");
    }
    if (!OnHost()) Destructible = Frame() == kRisenFrame + 1;
    if (Frame() != before && stateBefore != 2) Context().PlaySound("Esqueleto");
    if (TPieza* aura = Aura.get()) {
      aura->Visible = State != 0;
      aura->X = X + (Width - aura->Width) / 2.0;
      aura->Y = Y + (Height - aura->Height) / 2.0;
      aura->Z = Z + 1;
    }
    SyncA = State + 1;
    TEnemigo::Step(a);
  }

  void ApplySync(int part, int extra) override {
    (void)extra;
    if (part >= 1 && part <= 4) State = part - 1;
  }

private:
  void Decide(double a) {
    if (Dying) State = 3;
    switch (State) {
      case 0:
        ShowFrame(0);
        Destructible = false;
        if (Age >= Param1 * 1000) {
          Age = 0;
          State = 1;
        }
        break;
      case 1:
        Destructible = false;
        if (Age >= kFrameMs) {
          Age = 0;
          ShowFrame(Frame() + 1);
          if (Frame() >= kRisenFrame) State = 2;
        }
        break;
      case 2:
        TurretStep(*this, OpenMs, a, kRisenFrame, kRisenFrame + 1);
        break;
      default:
        Destructible = false;
        if (Frame() > kRisenFrame) ShowFrame(kRisenFrame);
        if (Age >= kFrameMs) {
          Age = 0;
          ShowFrame(Frame() - 1);
          if (Frame() <= 0) {
            ShowFrame(0);
            State = 0;
            OpenMs = 0;
            Sinking = false;
            Revive();
          }
        }
        break;
    }
  }

  bool Sinking = false;
};

}  // namespace

TEnemigo* NewBase6(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TBase6>(context, event);
}

}  // namespace game
