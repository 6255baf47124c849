#pragma once
// The menu screen (game flow state 2): the skin's timeline of pictures over the background
// colour, its music entries, the six items in the skin's font and the version text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw.h"

#include "game/shell/skin.h"
#include "game/shell/skin_text.h"
#include "game/shell/skin_timeline.h"

namespace game {

class TF_Principal;

class MenuScreen {
public:
  MenuScreen(TSkin& skin, SkinText& text) : skin_(skin), text_(text), timeline_(skin) {}

  MenuTimeline& Timeline() { return timeline_; }
  // Entering the menu: the timeline from its start over black.
  void Restart();
  // One frame: timeline, music, pictures, items (`cursor` selected) and version; presents it,
  // unless it would look exactly like the frame the window still shows.
  void Step(TF_Principal& window, int rawElapsed, int cursor, const std::array<std::string, kMenuItems>& items);
  // A key woke the menu; true when it was outside the menu phase (the key only wakes it).
  bool Wake(TF_Principal& window);

private:
  struct ShownPicture {
    platform::Picture* picture;
    int frame, x, y;
    platform::DrawParams params;
  };

  TSkin& skin_;
  SkinText& text_;
  MenuTimeline timeline_;
  std::vector<ShownPicture> shown_;   // this frame's pictures, in drawing order
  std::vector<int> lastKey_;          // what the last frame showed
  uint64_t lastScene_ = 0;            // the display's scene count of the menu's last frame
};

// The version text drawn in the menu's corner: "V0.44B".
std::string VersionText();

}  // namespace game
