/*
 * Runs the skin's menu clock and, from it, decides which menu music starts or stops and how each
 * picture fades, moves and animates. Advance moves MenuTime each frame; StepMusic and StepPicture
 * then read it, and Wake jumps the clock to the menu's start.
 */
#include "game/shell/skin_timeline.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// One axis towards `target` by at most `step`; true when it moved.
bool Approach(double& position, double target, double step) {
  if (position == target || step <= 0) return false;
  if (position < target)
    position = std::min(target, position + step);
  else
    position = std::max(target, position - step);
  return true;
}

}  // namespace

void MenuTimeline::Advance(int elapsedMs) {
  MenuTime += elapsedMs / 1000.0;
  // Wraps to 0 once the loop length is reached; a time_loop of 0 holds the clock at 0.
  if (MenuTime >= skin_.timeLoop) MenuTime = 0;
}

std::vector<MenuMusicCommand> MenuTimeline::StepMusic() {
  std::vector<MenuMusicCommand> commands;
  for (TSkinMusica& m : skin_.menuMusic) {
    // Before its start time a track is only marked as not playing, so after the clock wraps it
    // starts again on re-entering its window.
    if (MenuTime < m.timeIn) {
      m.playing = false;
    } else if (MenuTime < m.timeOut) {
      if (!m.playing) {
        // loops 1 and fade_in 1.5 give a command carrying 0 and 1500.
        commands.push_back({true, m.name, m.loops - 1, static_cast<int>(std::lround(m.fadeIn * 1000))});
        m.playing = true;
      }
    } else if (m.playing) {
      commands.push_back({false, m.name, 0, static_cast<int>(std::lround(m.fadeOut * 1000))});
      m.playing = false;
    }
  }
  return commands;
}

bool MenuTimeline::StepPicture(TSkinGrafico& g, int elapsedMs) {
  if (!g.picture || MenuTime < g.timeIn) {
    g.currentAlpha = 0;
  } else if (MenuTime < g.timeOut) {
    g.currentAlpha = std::min<double>(g.alpha, g.currentAlpha + elapsedMs * g.fadeInRate);
  } else {
    g.currentAlpha = std::max(0.0, g.currentAlpha - elapsedMs * g.fadeOutRate);
  }
  // A fully faded picture goes back to its first waypoint and frame and is not drawn.
  if (g.currentAlpha <= 0) {
    ResetPicture(g);
    return false;
  }
  if (g.waypoints.empty()) return true;
  g.current = std::clamp(g.current, 0, static_cast<int>(g.waypoints.size()) - 1);
  const TSkinWaypoint& target = g.waypoints[g.current];
  // speed is in pixels per 512 ms: speed 64 over 16 ms moves 2 pixels on each axis.
  const double step = target.speed * elapsedMs / 512.0;
  const bool movedX = Approach(g.posX, target.x, step);
  const bool movedY = Approach(g.posY, target.y, step);
  if (movedX || movedY) {
    g.waitTimer = 0;
  } else {
    g.waitTimer += elapsedMs / 1000.0;
    if (g.waitTimer >= target.wait && g.current + 1 < static_cast<int>(g.waypoints.size())) {
      g.posX = target.x;   // the next segment starts at the waypoint just reached
      g.posY = target.y;
      ++g.current;
      g.waitTimer = 0;
    }
  }
  const bool holding = g.loops > 0 && g.loopsDone >= g.loops;
  if (g.frameCount > 1 && g.waypoints[g.current].animate && !holding) {
    g.animPos += elapsedMs * g.animSpeed;
    // With frameCount 4, animPos 4.5 becomes 0.5 and counts one loop. Once the loops are used up,
    // the picture holds its last frame.
    while (g.animPos >= g.frameCount) {
      ++g.loopsDone;
      if (g.loops > 0 && g.loopsDone >= g.loops) {
        g.animPos = g.frameCount - 1;
        break;
      }
      g.animPos -= g.frameCount;
    }
  }
  // The last visible picture stepped with a background colour sets the menu's.
  if (!g.bkcolorText.empty()) MenuBackColour = g.bkcolor;
  return true;
}

int MenuTimeline::FrameOf(const TSkinGrafico& g) {
  return std::clamp(static_cast<int>(g.animPos), 0, std::max(0, g.frameCount - 1));
}

void MenuTimeline::ResetPicture(TSkinGrafico& g) {
  g.animPos = 0;
  g.loopsDone = 0;
  g.current = 0;
  g.waitTimer = 0;
  if (!g.waypoints.empty()) {
    g.posX = g.waypoints[0].x;
    g.posY = g.waypoints[0].y;
  }
}

bool MenuTimeline::Wake() {
  const bool outside = !InMenuPhase();
  MenuTime = skin_.timeIn;
  if (!outside) return false;
  for (TSkinMusica& m : skin_.menuMusic) m.playing = false;
  for (TSkinGrafico& g : skin_.menuPictures) ResetPicture(g);
  return true;
}

}  // namespace game
