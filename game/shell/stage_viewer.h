#pragma once
// SkarnidOnline --view-stage NAME: the stage scrolled from its start to its end with no ship and
// no enemies, as a stage author wants to look at it, then the program ends. The view sweeps up
// and down over the stage's height (the world origin's y runs 0 -> -145 -> 0 every 8 s) so
// every part of the map passes by. With the automation options the run is repeatable and can be
// photographed along the way; the trace shows "stage_loaded", "stage_start", each
// "stage_event" that finishes, "stage_view" (scroll and world origin) at every screenshot
// frame, and "stage_end".
#include <algorithm>
#include <string>

namespace game {

class TF_Principal;

inline constexpr double kViewSweepMs = 8000;    // one sweep down and up again
inline constexpr double kViewLowestY = -145;    // lowest world origin y

// The world origin's y of the view after `ms` of play.
double StageViewY(double ms);

class StageViewer {
 public:
  // `from`: the scroll position the view starts at (--from X; 0 is the stage's start).
  StageViewer(TF_Principal& window, std::string stage, double from = 0)
      : w_(window), stage_(std::move(stage)), from_(std::max(0.0, from)) {}
  // Takes over the game flow states 0 (the display only), 1 (load), 5 (stage start) and 6
  // (scrolling) of the window.
  void Install();
  // The stage could not be loaded or played.
  bool Failed() const { return failed_; }

 private:
  void Load();
  void StageStart();
  void Playing();
  void Draw(bool startPicture);
  double Position() const;
  void Quit(bool failed);

  TF_Principal& w_;
  std::string stage_;
  double from_ = 0;
  double playMs_ = 0;
  bool failed_ = false;
};

}  // namespace game
