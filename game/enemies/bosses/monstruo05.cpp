// Boss kind 5, the walker: walks its ground line toward a ship, jumps now and then, and after
// each volley (emitters 1-10 every Param1 tenths of a second) opens its bomb bay (frame 4) and
// drops 1 to (400 - ShotChance) / 20 bouncing TEnemigo21 bombs.
#include <algorithm>
#include <cmath>

#include "game/enemies/bosses/monstruo.h"
#include "game/player/jugador.h"
#include "game/shell/frame_loop.h"

namespace game {
namespace {

constexpr int kBayFrame = 4;
constexpr double kJumpAnimSpeed = 0.00787304711526633;

class TMonstruo5 : public TMonstruo {
public:
  TMonstruo5(EnemyContext& context, const stage::TEvento& e) : TMonstruo(context, e, 5) {
    // Keeps the picture's full frame count, which walking restores after jumps and the bomb bay.
    PictureFrames = AnimCount;
    DirH = -1;
  }

  bool Jumping = false;
  bool ReleaseArmed = false;
  // The event's Y; a jump rises above it (smaller Y) and lands when Y comes back to it.
  int32_t Ground = 0;
  double VSpeed = 0;
  int PictureFrames = 1;

  void Spawned(const stage::TEvento& e) override { Ground = e.Y; }

  void KindStep(double a) override {
    const FrameState& frame = *Context().frame;
    // The right bound keeps half the width inside the screen: lead 1000, scale 1 and Width 200
    // give 1540.
    const double lead = frame.LeadPosition, right = lead + 640 * frame.LayoutScale - Width / 2.0;
    if (OnHost()) {
      SpareMs += static_cast<int32_t>(a);
      // Param1 is in tenths of a second: Param1 = 20 fires a volley after 2000 ms.
      if (FireNow || (ShotTimer > 100 * Param1 && ShotChance > 0)) {
        Volley(1, 10, !FireNow);
        ReleaseArmed = true;
      }
      if (AuxTimer > DecisionTime || X < lead || X > right) Decide(lead, right);
      // The walker stands still while jumping or while its bomb bay is shown.
      if (!Jumping && CurrentFrame() != kBayFrame) X += DirH * EnemySpeed * a;
      if (Jumping) {
        // VSpeed loses 0.00015 per ms and positive VSpeed lowers Y, so a start of 70 / 512 (about
        // 0.137) peaks after about 911 ms.
        VSpeed -= 0.00015 * a;
        Y -= a * VSpeed;
        if (Y >= Ground) Land();
      }
    } else {
      // A guest infers the jump from being above the ground line.
      Jumping = Ground > Y;
      if (FireNow) {
        Volley(1, 10, false);
        ReleaseArmed = true;
      }
    }
    const int shown = CurrentFrame();
    if (ReleaseArmed && (shown == kBayFrame || (OnHost() && Jumping && shown == 0))) Bombs();
    // Walking past the bay frame wraps back to frame 0 and re-arms the bombs; the host restores
    // the walking frames at half the speed Decide sets.
    if (!Jumping && shown > kBayFrame && AnimStart == 0) {
      AnimPos = 0;
      if (OnHost()) {
        AnimCount = PictureFrames;
        AnimSpeed = std::fabs(DirH) / 1024;
      }
      ReleaseArmed = true;
    }
  }

private:
  void Decide(double lead, double right) {
    AuxTimer = 0;
    DecisionTime = 500 + Random(2000);
    Target = PlayerAt(Context(), PickTarget(Context(), Y, X));
    const TJugador* t = Target;
    // Order of choice: too near the left edge, past the right bound, behind the ship, more than 50
    // above the ship, else a random -1...2.
    if (X < lead + 50) DirH = 1;
    else if (X > right) DirH = -1;
    else if (t && CentreX() < t->CentreX()) DirH = 2;
    else if (t && Y + 50 < t->Y) DirH = t->X > X ? 3 : -3;
    else DirH = static_cast<float>(Random(4) - 1);
    if (Jumping) return;
    // A jump needs a move that is not forward-right, a 1 in 4 chance and over 3 s since the last
    // landing; it loops frames 4 and 5.
    if (DirH < 1 && Random(4) == 0 && SpareMs > 3000) {
      Jumping = true;
      AnimStart = 4;
      AnimPos = 0;
      AnimCount = 2;
      AnimLooped = true;
      AnimSpeed = kJumpAnimSpeed;
      VSpeed = (70 + Random(50)) / 512.0;
      Trace("boss_jump", {{"id", EnemyId}});
    } else {
      AnimSpeed = std::fabs(DirH) / 512;
    }
  }

  void Land() {
    Y = Ground;
    Jumping = false;
    // Resetting SpareMs makes the next jump wait at least 3 s on the ground.
    SpareMs = 0;
    AnimStart = 0;
    AnimPos = 1;
    AnimCount = PictureFrames;
    AnimSpeed = std::fabs(DirH) / 512;
  }

  void Bombs() {
    // On the ground the speed 0 freezes the bay frame until the next decision, due 500 ms later.
    AnimSpeed = Jumping ? kJumpAnimSpeed : 0;
    AuxTimer = 0;
    DecisionTime = 500;
    ReleaseArmed = false;
    // ShotChance 100 gives n = 15 and so 1 to 15 bombs; 400 or more always gives exactly one.
    const int n = std::max(1, static_cast<int>(std::lround((400 - ShotChance) / 20.0)));
    const int count = 1 + Random(n);
    for (int i = 0; i < count; ++i) {
      LaunchOrder order;
      order.kind = 21;
      order.centreX = X + MuzzleX;
      order.centreY = Y + MuzzleY;
      order.z = Z;
      order.speed = EnemySpeed;
      order.target = Target;
      order.moving = true;
      // Each bomb drifts left by up to 49 / 256 and starts at (70...119) / 256 vertically.
      order.vx = -Random(50) / 256.0;
      order.vy = (Random(50) + 70) / 256.0;
      ReleaseAirEnemy(Context(), *this, order);
    }
    Trace("boss_bombs", {{"id", EnemyId}, {"count", count}});
  }
};

}  // namespace

TEnemigo* NewMonstruo5(EnemyContext& context, const stage::TEvento& event) {
  return context.engine->Make<TMonstruo5>(context, event);
}

}  // namespace game
