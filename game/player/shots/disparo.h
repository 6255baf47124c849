#pragma once
// TDisparo: every shot a ship fires. A shot belongs to its fire source (the ship's fire point or
// one of its options, TOption) and to its ship (Owner); the source counts the shots it has alive
// so that a volley knows what it may add. The source or the ship may go away first: the shot
// then flies on without a source, or ends with its ship.
//
// The base step keeps the shot where the scroll puts it and animates it; each kind moves, tests
// the enemies and the stage's map objects and ends itself (Dead). A shot that ends leaves a spark
// (an explosion of kind 5) when CanalAlpha and Transparencias are on, except a ripple.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/sprite_engine.h"

namespace game {

struct ShipContext;
class TJugador;
class TOption;
class TEnemigo;
class MapTargets;

inline constexpr int kShotSoundGapMs = 200;   // every player shot sound shares one clock
inline constexpr int kShotSoundClock = 5;     // of the frame's SoundThrottle clocks
inline constexpr double kScreenRight = 750, kScreenBottom = 500;
// The longest way a shot goes between two places it is tested at. A shot that moved farther in
// its frame is tested at even steps along its way, so what it touches first, and where, is what
// a shot moving in small steps would touch at any frame length (a beam moves 4.2 px in 5 ms).
inline constexpr double kSweepPx = 4;
// How far beyond the shot's rectangle a point of its tests may lie and still be tested against
// the enemies gathered near it (a test at X + Width is on the rectangle's edge).
inline constexpr double kNearMarginPx = 1;

// What a point of a shot touches on the map.
enum class MapTouch {
  None,
  Destructible,   // a destructible object that took the hit (it is gone, or regenerating); a
                  // regenerating object that is down is passed through
  Solid,          // the solid list
};

class TDisparo : public platform::ImageSprite {
public:
  // Sprite with the picture `image` of the main list, depth 0; registers with `source`.
  TDisparo(TJugador* owner, TOption* source, std::string_view image);
  ~TDisparo() override;

  TOption* Source = nullptr;
  TJugador* Owner = nullptr;

  // Keeps the shot's place on the screen while the world scrolls, and animates it.
  void Step(double moveCount) override;
  // The source went away: the shot flies on alone.
  void SourceGone() { Source = nullptr; }
  // The ship went away: the shot ends.
  void OwnerGone();
  // Ends the shot without a spark (the stage's sprites are being cleared).
  void EndQuietly() {
    NoSpark = true;
    Dead();
  }

  double CentreX() const { return X + Width / 2.0; }
  double CentreY() const { return Y + Height / 2.0; }
  double ScreenX() const;
  double ScreenY() const;

protected:
  ShipContext& Context() const { return context_; }
  // Draws the current frame additively at Alpha with CanalAlpha on; else as an image sprite.
  void RenderLit(const platform::DrawContext& context);
  // The first enemy (in the game's list) whose picture is under the point; none when no enemy
  // is there or it is intangible.
  TEnemigo* EnemyAt(double x, double y) const;
  // Runs `tests` (a step's tests of several points) with the enemies near the shot gathered
  // first: those whose rectangles meet the rectangle the shot covers from (fromX, fromY) to where
  // it is, widened by kNearMarginPx. EnemyAt then finds the same enemy as without them, sooner.
  template <class Tests>
  decltype(auto) TestNear(double fromX, double fromY, Tests&& tests) {
    GatherNear(fromX, fromY);
    struct Forget {
      const TDisparo& shot;
      ~Forget() { shot.ForgetNear(); }
    } forget{*this};
    return tests();
  }
  // Calls the enemy's Hit for the owner; returns the damage it absorbed.
  int HitEnemy(TEnemigo& enemy, double x, int damage, double y);
  // The running stage's map objects under the point: the destructible list first (a hit counts
  // on the object), then the solid list.
  MapTouch MapAt(double x, double y) const;
  // Whether a map object of either list is under the point; no hit counts.
  bool MapUnder(double x, double y) const;
  // The running stage's map, or none.
  MapTargets* Map() const;
  // A spark (explosion kind 5) centred at the point.
  void Spark(double x, double y);
  // Tests the shot's way from (fromX, fromY) to where it is now: puts the shot at even steps of
  // at most kSweepPx along it, the last being where it is, and calls `touched()` at each, which
  // tests the shot where it stands; stops at the first that returns true, leaving the shot there.
  // Whether one did. The enemies near the whole way are gathered once, first (TestNear).
  template <class Touched>
  bool Sweep(double fromX, double fromY, Touched&& touched) {
    const double toX = X, toY = Y;
    const double way = std::max(std::abs(toX - fromX), std::abs(toY - fromY));
    const int steps = std::isfinite(way) ? std::max(1, static_cast<int>(std::ceil(way / kSweepPx))) : 1;
    return TestNear(fromX, fromY, [&] {
      for (int k = 1; k <= steps; ++k) {
        X = k == steps ? toX : fromX + (toX - fromX) * k / steps;
        Y = k == steps ? toY : fromY + (toY - fromY) * k / steps;
        if (touched()) return true;
      }
      return false;
    });
  }
  // Takes the picture `name` of the main list with its size and frame count.
  void UsePicture(std::string_view name);
  // No spark when the shot ends (ripples).
  bool NoSpark = false;
  // Counts this shot in one of its source's counters until it ends.
  void CountIn(int16_t TOption::*counter);
  // A chain's count moves to the segment laid behind this one: the whole chain counts once.
  void HandCountTo(TDisparo& next);

private:
  void GatherNear(double fromX, double fromY);
  void ForgetNear() const;
  ShipContext& context_;
  int16_t TOption::*counter_ = nullptr;
};

}  // namespace game
