#include "game/shell/menu_screen.h"

#include <cmath>
#include <cstdio>

#include "game/shell/principal.h"
#include "platform/draw.h"

namespace game {

std::string VersionText() {
  char text[16];
  std::snprintf(text, sizeof text, "V%.2fB", kVersion);
  return text;
}

void MenuScreen::Restart() {
  timeline_.Restart();
  timeline_.MenuBackColour = 0x000000;
  for (TSkinMusica& m : skin_.menuMusic) m.playing = false;
  for (TSkinGrafico& g : skin_.menuPictures) {
    MenuTimeline::ResetPicture(g);
    g.currentAlpha = 0;
  }
}

void MenuScreen::Step(TF_Principal& window, int rawElapsed, int cursor,
                      const std::array<std::string, kMenuItems>& items) {
  timeline_.Advance(rawElapsed);
  if (TSonido* sound = window.Sonido()) {
    for (const MenuMusicCommand& c : timeline_.StepMusic()) {
      if (!sound->MusicOn) continue;
      if (c.play)
        sound->PlayMusic(c.name, c.loops, c.fadeMs);
      else
        sound->StopMusic(c.fadeMs);
    }
  }
  // The pictures move first; what they and the items show makes the frame's key.
  const int offset = window.Frame.LayoutOffset;
  const bool blend = window.Config.Pantalla.Transparencias;
  const bool itemsShown = timeline_.InMenuPhase();
  shown_.clear();
  // The menu moves no sprite: those the engine holds change only when one is added or removed.
  const platform::SpriteEngine& engine = window.DXSpriteEngine;
  std::vector<int> key{static_cast<int>(timeline_.MenuBackColour), offset, itemsShown, cursor,
                       static_cast<int>(engine.Count()), static_cast<int>(engine.WorldX), static_cast<int>(engine.WorldY)};
  for (size_t i = 0; i < skin_.menuPictures.size(); ++i) {
    TSkinGrafico& g = skin_.menuPictures[i];
    if (!timeline_.StepPicture(g, rawElapsed) || !g.picture) continue;
    ShownPicture p{g.picture, MenuTimeline::FrameOf(g), static_cast<int>(std::lround(g.posX)) + offset,
                   static_cast<int>(std::lround(g.posY)), {}};
    if (blend && g.currentAlpha < 255) {
      p.params.mode = platform::DrawMode::Alpha;
      p.params.alpha = static_cast<int>(std::lround(g.currentAlpha));
    }
    key.insert(key.end(), {static_cast<int>(i), p.frame, p.x, p.y, p.params.alpha});
    shown_.push_back(p);
  }
  if (itemsShown)
    for (const std::string& item : items) key.push_back(static_cast<int>(std::hash<std::string>{}(item)));
  // A frame like the one the window still shows (the menu's own last one) is not drawn again; the
  // wait box is drawn over the window, so with it every frame is drawn. (The overlay hook draws
  // over play only.)
  const platform::Display& display = window.DXDraw;
  const bool still = key == lastKey_ && display.SceneCount() == lastScene_ && display.ShowsLastFrame() &&
                     !window.WaitBoxShown();
  lastKey_ = std::move(key);
  if (still) return;

  window.DXDraw.BeginScene();
  lastScene_ = display.SceneCount();
  window.DXDraw.Fill(timeline_.MenuBackColour);
  SDL_Renderer* renderer = window.DXDraw.Renderer();
  for (const ShownPicture& p : shown_) platform::DrawPictureAt(renderer, *p.picture, p.frame, p.x, p.y, p.params);
  window.DXSpriteEngine.Draw(renderer);
  if (itemsShown) {
    const TSkinFont& f = skin_.menuFont;
    const TextStyle style{f.name, f.size, f.bold};
    for (int i = 0; i < kMenuItems; ++i) {
      const int width = text_.Width(style, items[i]);
      const int x = skin_.items[i][0] + offset - width / 2;
      const int y = skin_.items[i][1];
      if (f.shadow != 0) text_.Draw(renderer, style, x + f.shadow, y + f.shadow, items[i], f.colour2);
      text_.Draw(renderer, style, x, y, items[i], i == cursor ? f.colour3 : f.colour1);
    }
    text_.Draw(renderer, {"verdana", 8, false}, static_cast<int>(std::lround(window.Frame.LayoutScale * 595)), 0,
               VersionText(), 0xFFFFFF);
  }
  window.PresentFrame();
}

bool MenuScreen::Wake(TF_Principal& window) {
  if (!timeline_.Wake()) return false;
  if (TSonido* sound = window.Sonido()) sound->StopMusic(0);
  return true;
}

}  // namespace game
