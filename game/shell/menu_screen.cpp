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
  window.DXDraw.BeginScene();
  window.DXDraw.Fill(timeline_.MenuBackColour);
  SDL_Renderer* renderer = window.DXDraw.Renderer();
  const int offset = window.Frame.LayoutOffset;
  const bool blend = window.Config.Pantalla.Transparencias;
  for (TSkinGrafico& g : skin_.menuPictures) {
    if (!timeline_.StepPicture(g, rawElapsed) || !g.picture) continue;
    platform::DrawParams params;
    if (blend && g.currentAlpha < 255) {
      params.mode = platform::DrawMode::Alpha;
      params.alpha = static_cast<int>(std::lround(g.currentAlpha));
    }
    platform::DrawPictureAt(renderer, *g.picture, MenuTimeline::FrameOf(g),
                            static_cast<int>(std::lround(g.posX)) + offset, static_cast<int>(std::lround(g.posY)),
                            params);
  }
  window.DXSpriteEngine.Draw(renderer);
  if (timeline_.InMenuPhase()) {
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
