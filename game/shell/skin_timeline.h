#pragma once
// The menu timeline of a skin: MenuTime, the menu phase, the music entries started and stopped by
// time, and the pictures that fade, travel along their waypoints and animate. Pure logic over
// TSkin; the menu screen draws what it computes and plays the music it asks for.
#include <cstdint>
#include <string>
#include <vector>

#include "game/shell/skin.h"

namespace game {

struct MenuMusicCommand {
  bool play = false;       // play, else stop
  std::string name;
  int loops = 0;           // the mixer's count (-1 forever)
  int fadeMs = 0;
};

class MenuTimeline {
public:
  explicit MenuTimeline(TSkin& skin) : skin_(skin) {}

  double MenuTime = 0;             // seconds
  uint32_t MenuBackColour = 0;     // 0xRRGGBB

  // Back to the start of the timeline (entering the menu).
  void Restart() { MenuTime = 0; }
  // MenuTime += elapsed; from time_loop on it starts again at 0.
  void Advance(int elapsedMs);
  bool InMenuPhase() const { return skin_.timeIn <= MenuTime && MenuTime <= skin_.timeOut; }
  // The music entries' starts and stops due at the current MenuTime, in entry order.
  std::vector<MenuMusicCommand> StepMusic();
  // Fades, moves and animates one picture; true when it is active (to be drawn).
  bool StepPicture(TSkinGrafico& picture, int elapsedMs);
  // The frame a picture shows now.
  static int FrameOf(const TSkinGrafico& picture);
  static void ResetPicture(TSkinGrafico& picture);
  // A key woke the menu: MenuTime jumps to the menu phase. True when the menu was outside its
  // phase: the caller stops the music at once and forgets the keys; the entries and pictures are
  // already reset here.
  bool Wake();

private:
  TSkin& skin_;
};

}  // namespace game
