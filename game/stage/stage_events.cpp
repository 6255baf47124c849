/*
 * Runs and settles the stage events of a TMapa. RunStageEvents builds one EventStep per frame. The
 * step holds the map, the context and that frame's raw elapsed time. It turns each due event into
 * a fade, a scroll change or a music change, and reports whether the event is done. The pass then
 * erases the first event that is done and stops. SettleStageEvents instead applies every event
 * before a start position at once, through Settle and EnemyBefore, and keeps the events that play
 * still needs. Both functions read and write the same FrameState ScrollFactor and the map's
 * StopTimer and CurrentMusic.
 */
#include "game/stage/stage_events.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/shell/frame_loop.h"
#include "game/shell/sonido.h"
#include "game/stage/mapa.h"
#include "platform/automation.h"

namespace game {
namespace {

constexpr int kRoomState = 4;

// The work of one stage event in this frame; true when it is done.
class EventStep {
 public:
  // RawElapsed is read once, so every fade and ramp in one pass uses the same frame time.
  EventStep(TMapa& mapa, const StageContext& context)
      : mapa_(mapa), ctx_(context), frame_(*context.frame), raw_(frame_.RawElapsed) {}

  bool Run(const TEvento& e) {
    const int v = e.Valor;
    const bool room = frame_.GameState == kRoomState;
    switch (e.Tipo) {
      case 1: case 2: case 3: case 4:
        return ShowLayer(mapa_.Fondos[e.Tipo - 1], v);
      case 5: case 6: case 7: case 8:
        return HideLayer(mapa_.Fondos[e.Tipo - 5], v);
      case 9:
        // This event never finishes in play. It stays in the list and zeroes the scroll on each
        // frame the enemy is alive; with no enemyAlive hook it does nothing. Returning false also
        // lets later due events act in this frame.
        if (!room && ctx_.enemyAlive && ctx_.enemyAlive(v)) frame_.ScrollFactor = 0;
        return false;
      case 10:
        return !room && StopFor(v);
      case 11:
        return !room && ChangeSpeed(v);
      case 12: case 13: case 14: case 15: case 16:
        // The event finishes even when the stage has no such music, so it is dropped without any
        // change.
        ChangeMusic(e.Tipo - 11);
        return true;
      case 17:
        return Show({mapa_.Estrellas[0], mapa_.Estrellas[1], mapa_.Estrellas[2]}, v);
      case 18:
        return Show({mapa_.Nuves}, v);
      case 19:
        return Hide({mapa_.Estrellas[0], mapa_.Estrellas[1], mapa_.Estrellas[2]}, v);
      case 20:
        return Hide({mapa_.Nuves}, v);
      default:
        return false;
    }
  }

 private:
  // Example: Valor 64 and 16 ms of raw elapsed time give 64 x 16 / 256 = 4 opacity per frame, so
  // about 64 frames from 0 to 255.
  double Fade(int v) const { return v * raw_ / kFadeUnit; }

  bool ShowLayer(TFondo* layer, int v) {
    if (!layer || !layer->Present()) return true;
    layer->Visible = true;
    const double target = std::min<double>(layer->Alpha, 255);
    // A layer already at its target finishes on this frame without changing.
    if (layer->Opacity >= target) return true;
    layer->Opacity = std::min(target, layer->Opacity + Fade(v));
    return false;
  }

  bool HideLayer(TFondo* layer, int v) {
    if (!layer || !layer->Present()) return true;
    layer->Visible = true;
    if (layer->Opacity > 0) {
      layer->Opacity = std::max(0.0, layer->Opacity - Fade(v));
      return false;
    }
    // This is only reached on the frame after opacity hit 0, so the layer is hidden one frame
    // later and the event ends there.
    layer->Visible = false;
    return true;
  }

  // Stars and clouds: the layers of a group share one opacity, read from the first.
  bool Show(std::initializer_list<StageLayer*> group, int v) {
    StageLayer* first = *group.begin();
    if (!first) return true;
    if (first->Opacity >= 255) {
      for (StageLayer* l : group) if (l) l->Visible = true;
      return true;
    }
    const double opacity = std::min(255.0, first->Opacity + Fade(v));
    for (StageLayer* l : group) {
      if (!l) continue;
      l->Visible = true;
      l->Opacity = opacity;
    }
    return false;
  }

  bool Hide(std::initializer_list<StageLayer*> group, int v) {
    StageLayer* first = *group.begin();
    if (!first) return true;
    // This is tested before the decrement. The frame that brings opacity to 0 leaves the layers
    // visible; the next frame hides them and finishes.
    const bool done = first->Opacity <= 0;
    const double opacity = std::max(0.0, first->Opacity - Fade(v));
    for (StageLayer* l : group) {
      if (!l) continue;
      l->Visible = !done;
      l->Opacity = opacity;
    }
    return done;
  }

  bool StopFor(int seconds) {
    mapa_.StopTimer += raw_;
    // Example: Valor 3 ends once the summed raw elapsed time reaches 3000 ms. The timer goes back
    // to 0 so that the next stop event starts from zero.
    if (mapa_.StopTimer >= seconds * 1000LL) {
      mapa_.StopTimer = 0;
      return true;
    }
    frame_.ScrollFactor = 0;
    return false;
  }

  bool ChangeSpeed(int target) {
    double& factor = frame_.ScrollFactor;
    // Example: from 1 to 3 with 16 ms frames, the factor grows by 16 / 1024 = 0.015625 a frame,
    // 128 frames in all. A target equal to the factor takes the else branch and finishes at once.
    if (target > factor) {
      factor += raw_ / kScrollRamp;
      if (factor >= target) {
        factor = target;
        return true;
      }
    } else {
      factor -= raw_ / kScrollRamp;
      if (factor <= target) {
        factor = target;
        return true;
      }
    }
    return false;
  }

  void ChangeMusic(int n) {
    if (!mapa_.HasMusic(n)) return;
    if (ctx_.sonido) ctx_.sonido->CrossFadeMusic("Mapa" + std::to_string(n), -1, kMusicFadeMs);
    mapa_.CurrentMusic = static_cast<int16_t>(n);
  }

  TMapa& mapa_;
  const StageContext& ctx_;
  FrameState& frame_;
  double raw_;
};

// A stage layer group at the end of its fade: shown at `opacity`, or hidden at 0.
void Settle(std::initializer_list<StageLayer*> group, bool shown, double opacity) {
  for (StageLayer* l : group) {
    if (!l) continue;
    l->Visible = shown;
    l->Opacity = shown ? opacity : 0;
  }
}

// Whether the enemy of a "stop until enemy dies" event comes before `position`, so that the
// stop held the scroll until it was destroyed.
bool EnemyBefore(const TMapa& mapa, int id, double position) {
  return std::any_of(mapa.EnemyEvents.begin(), mapa.EnemyEvents.end(),
                     [&](const TEvento& e) { return e.Valor == id && e.PosInicial < position; });
}

}  // namespace

void SettleStageEvents(TMapa& mapa, const StageContext& context, double position) {
  FrameState* frame = context.frame;
  auto stopHeld = [&] {
    if (frame) frame->ScrollFactor = 1.0;
  };
  std::vector<TEvento> kept;
  for (const TEvento& e : mapa.StageEvents) {
    if (e.PosInicial >= position) {
      kept.push_back(e);
      continue;
    }
    const std::initializer_list<StageLayer*> stars = {mapa.Estrellas[0], mapa.Estrellas[1], mapa.Estrellas[2]};
    switch (e.Tipo) {
      case 1: case 2: case 3: case 4:
        if (TFondo* layer = mapa.Fondos[e.Tipo - 1]; layer && layer->Present())
          Settle({layer}, true, std::min<double>(layer->Alpha, 255));
        break;
      case 5: case 6: case 7: case 8:
        if (TFondo* layer = mapa.Fondos[e.Tipo - 5]; layer && layer->Present()) Settle({layer}, false, 0);
        break;
      case 9:
        // The scroll is reset only when EnemyBefore finds that enemy earlier in the stage; with no
        // frame the reset is skipped.
        if (EnemyBefore(mapa, e.Valor, position)) stopHeld();
        kept.push_back(e);
        break;
      case 10:
        // A stop of zero seconds never held the scroll, so the factor stays as earlier events set
        // it.
        if (e.Valor > 0) stopHeld();
        mapa.StopTimer = 0;
        break;
      case 11:
        // Later speed events overwrite earlier ones, so the last one before position decides the
        // factor.
        if (frame) frame->ScrollFactor = e.Valor;
        break;
      case 12: case 13: case 14: case 15: case 16:
        // Later changes overwrite earlier ones, so CurrentMusic ends as the last music in the list
        // that the stage has.
        if (mapa.HasMusic(e.Tipo - 11)) mapa.CurrentMusic = static_cast<int16_t>(e.Tipo - 11);
        break;
      case 17: case 19:
        Settle(stars, e.Tipo == 17, 255);
        break;
      case 18: case 20:
        Settle({mapa.Nuves}, e.Tipo == 18, 255);
        break;
      default:
        kept.push_back(e);
        break;
    }
  }
  mapa.StageEvents = std::move(kept);
}

void RunStageEvents(TMapa& mapa, const StageContext& context, double position) {
  if (!context.frame) return;
  FrameState& frame = *context.frame;
  // A stop lasts only while its event keeps setting 0 every frame.
  if (frame.ScrollFactor == 0) frame.ScrollFactor = 1.0;
  EventStep step(mapa, context);
  for (size_t i = 0; i < mapa.StageEvents.size(); ++i) {
    const TEvento& e = mapa.StageEvents[i];
    // Events from the first one beyond position onward are not looked at this frame.
    if (e.PosInicial > position) break;
    // An unfinished event lets the next due event act in the same frame.
    if (!step.Run(e)) continue;
    if (context.automation)
      context.automation->TraceEvent("stage_event", {{"tipo", e.Tipo},
                                                     {"name", stage::StageEventName(e.Tipo)},
                                                     {"pos", e.PosInicial},
                                                     {"valor", e.Valor},
                                                     {"scroll", static_cast<long long>(position)}});
    // The trace comes before the erase because e refers into the vector. The break is needed
    // because erasing shifts the later events down.
    mapa.StageEvents.erase(mapa.StageEvents.begin() + static_cast<long>(i));
    break;
  }
}

}  // namespace game
