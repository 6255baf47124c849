/*
 * Implements the laser chains. The head segment is made with the source's shot count and shows the
 * source's glow. As each segment clears the source's right edge it spawns the next one behind
 * itself, until LaserLength, and the last one takes the tail picture. A new segment skips its
 * first step. Each step sweeps from the previous X, testing four points against enemies first and
 * then the map.
 */
#include <string>

#include "game/player/jugador.h"
#include "game/player/ship_context.h"
#include "game/player/ship_parts.h"
#include "game/player/shots/shot_kinds.h"
#include "platform/image_list.h"

namespace game {
namespace {

// The picture names of a kind: "DisparoLaser", "DisparoMeteo", "DisparoScreew".
std::string BaseName(uint8_t kind) {
  switch (kind) {
    case kMeteoKind: return "DisparoMeteo";
    case kScrewKind: return "DisparoScreew";
    default: return "DisparoLaser";
  }
}

std::string PictureOf(uint8_t kind, bool tail, bool head) {
  // The head picture wins when a segment is both head and tail.
  return BaseName(kind) + (head ? "Der" : tail ? "Izq" : "");
}

}  // namespace

// Kinds other than the two named ones get 8.
int TDisparoLaser::LengthOf(uint8_t kind) { return kind == kScrewKind ? 18 : kind == kMeteoKind ? 13 : 8; }

TDisparoLaser::TDisparoLaser(TJugador* owner, bool tail, bool head, uint8_t kind, TOption* source)
    : TDisparo(owner, source, PictureOf(kind, tail, head)), LaserKind(kind) {
  AnimSpeed = 0.0048828125;
  AnimLooped = false;
  if (!head) return;
  CountIn(&TOption::MainShots);
  // The glow takes the kind's picture named with the suffix "Origen".
  if (Source && Source->LaserOrigin) Source->LaserOrigin->Show(Context().Images().Find(BaseName(kind) + "Origen"));
}

TDisparoLaser::~TDisparoLaser() {
  // A segment that ends before spawning its follower ends the chain, so the glow is hidden.
  if (!Spawned && Source) Source->HideGlow();
}

void TDisparoLaser::Step(double a) {
  // The first step is skipped, so a segment does not move in the frame it was made.
  if (Waiting) {
    Waiting = false;
    return;
  }
  try {
    StepAndTest(a);
  } catch (...) {
    // Any exception from the step ends the shot instead of leaving the step.
    Dead();
  }
}

void TDisparoLaser::StepAndTest(double a) {
  TDisparo::Step(a);
  // Until the tail is laid the chain keeps the source's height.
  if (Source && Source->LaserOrigin && Source->LaserOrigin->Visible) Y = Source->CentreY() - Height / 2.0;
  const double fromX = X;
  X += a;
  // With the source at X 100 and Width 30, the next segment is spawned once this one reaches X
  // 130.
  if (Source && !Spawned && SegmentNo < Source->LaserLength && X >= Source->X + Source->Width) {
    const int next = SegmentNo + 1;
    const bool tail = next >= Source->LaserLength;
    auto* segment = Context().Engine().Make<TDisparoLaser>(Owner, tail, false, LaserKind, Source);
    segment->SegmentNo = static_cast<int16_t>(next);
    segment->Waiting = true;
    // The new segment's right edge meets this segment's left edge; the meteo kind's second segment
    // sits one pixel further right.
    segment->X = X - segment->Width + (LaserKind == kMeteoKind && next == 2 ? 1 : 0);
    segment->Y = Y;
    Spawned = true;
    HandCountTo(*segment);
    if (tail) Source->HideGlow();
  }
  if (ScreenX() >= kScreenRight) {
    Dead();
    return;
  }
  // The sweep runs along X only, since Y is fixed for the step.
  Sweep(fromX, Y, [this] { return TestPoints(); });
}

bool TDisparoLaser::TestPoints() {
  const double cy = CentreY();
  double ys[4];
  switch (LaserKind) {
    // Each kind tests its own heights; the default kind tests around its centre line.
    case kMeteoKind: ys[0] = Y + 12, ys[1] = Y + 14, ys[2] = Y + 16, ys[3] = Y + 18; break;
    case kScrewKind: ys[0] = Y + 13, ys[1] = Y + 23, ys[2] = Y + 33, ys[3] = Y + 43; break;
    default: ys[0] = cy, ys[1] = cy - 1, ys[2] = cy + 1, ys[3] = cy; break;
  }
  // The four points are spread across the width, the last one pixel inside the right edge.
  const double xs[4] = {X, X + Width / 3.0, X + 2.0 * Width / 3.0, X + Width - 1.0};
  for (int i = 0; i < 4; ++i) {
    if (TEnemigo* enemy = EnemyAt(xs[i], ys[i])) {
      // The hit is reported at the second point, whichever one touched.
      HitEnemy(*enemy, xs[1], 1, ys[1]);
      Dead();
      return true;
    }
  }
  for (int i = 0; i < 4; ++i) {
    if (MapAt(xs[i], ys[i]) != MapTouch::None) {
      Dead();
      return true;
    }
  }
  return false;
}

}  // namespace game
