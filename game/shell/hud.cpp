#include "game/shell/hud.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/frontend/language.h"
#include "game/net/session.h"
#include "game/player/jugador.h"
#include "game/player/power_bar.h"
#include "game/shell/flow.h"
#include "game/shell/input_commands.h"
#include "game/shell/principal.h"
#include "game/stage/game_stages.h"
#include "game/stage/layers.h"
#include "game/stage/mapa.h"
#include "platform/draw.h"
#include "platform/image_list.h"
#include "stageformat/stage_list.h"

namespace game {
namespace {

constexpr int kSlotY = 447, kSlotStep = 40;
constexpr const char* kSlotPictures[kBarSlots] = {"arma_speed",    "arma_missile", "arma_normal",
                                                  "arma_uplaser",  "arma_diagonal", "arma_ripple",
                                                  "arma_laser",    "arma_option",  "arma_shield"};
constexpr int kNameBoxX = 385, kNameBoxY = 458;
constexpr int kTopShadeHeight = 40, kTopShadeAlpha = 170;   // the top band of the counters
constexpr uint32_t kStageNameColour = 0x7CC4FF;   // the small blue font's colour

// Draws frame `frame` of a picture of the main list at (x, y), when the picture exists.
void Blit(TF_Principal& w, const char* name, int frame, int x, int y, const platform::DrawParams& params = {}) {
  if (platform::Picture* picture = w.DXImageList.Find(name))
    platform::DrawPictureAt(w.DXDraw.Renderer(), *picture, frame, x, y, params);
}

// Frame 0 of a picture of the main list drawn twice its size, centred where it would stand at
// (x, y) in its own size: the big words of the game (start, game over).
void BlitLarge(TF_Principal& w, const char* name, int x, int y) {
  platform::Picture* picture = w.DXImageList.Find(name);
  if (!picture) return;
  const int pw = picture->FrameWidth(), ph = picture->FrameHeight();
  const SDL_Rect dst{x - pw / 2, y - ph / 2, 2 * pw, 2 * ph};
  platform::DrawPicture(w.DXDraw.Renderer(), *picture, 0, dst);
}

// A background picture: with transparencies stretched into w x h at `alpha`, else plain.
void Backdrop(TF_Principal& w, const char* name, int frame, int x, int y, int width, int height, int alpha) {
  platform::Picture* picture = w.DXImageList.Find(name);
  if (!picture) return;
  if (!w.Config.Pantalla.Transparencias) {
    platform::DrawPictureAt(w.DXDraw.Renderer(), *picture, frame, x, y);
    return;
  }
  platform::DrawParams params;
  params.mode = platform::DrawMode::Alpha;
  params.alpha = alpha;
  platform::DrawPicture(w.DXDraw.Renderer(), *picture, frame, SDL_Rect{x, y, width, height}, params);
}

void SetSmallColour(TF_Principal& w, const char* picture) { w.DXPFPeques.SetPicture(w.DXImageList.Find(picture)); }
void SetBigColour(TF_Principal& w, const char* picture) { w.DXPFGrandes.SetPicture(w.DXImageList.Find(picture)); }

}  // namespace

int SlotFrame(bool cursorHere, bool atMaximum) { return (cursorHere ? 1 : 0) | (atMaximum ? 2 : 0); }

TimeColour TimeColourOf(int secondsLeft) {
  if (secondsLeft <= 9) return TimeColour::Red;
  if (secondsLeft < 20) return TimeColour::Yellow;
  return TimeColour::Blue;
}

int LivesDigit(int lives) { return std::clamp(lives, 0, 9); }

int ProgressMarkX(double shipX, int stageLength) {
  const double along = stageLength > 0 ? shipX * 105.0 / stageLength : 105.0;
  return 13 + static_cast<int>(std::min(105.0, std::max(0.0, along)));
}

std::string Digits(long value, int width) {
  std::string text = std::to_string(std::max(0L, value));
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

int NameBoxTextX(int characters) { return 391 + (208 - 16 * characters) / 2; }

void AgeChatLines(std::vector<std::string>& lines, int& firstShownMs, int elapsed) {
  if (lines.empty()) {
    firstShownMs = 0;
    return;
  }
  firstShownMs += elapsed;
  if (firstShownMs >= kChatLineMs) {
    lines.erase(lines.begin());
    firstShownMs = 0;
  }
}

namespace {

// "PAUSE" (in the player's language) on a dark band across the frame being drawn. The frame in which the pause key is pressed
// draws it last, and the loop draws nothing more while paused, so it stays on screen.
void DrawPauseLabel(TF_Principal& w, SDL_Renderer* renderer) {
  const int x0 = w.Frame.LayoutOffset;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, kTopShadeAlpha);
  const SDL_Rect band{0, 216, w.DXDraw.Width(), 48};
  SDL_RenderFillRect(renderer, &band);
  SetBigColour(w, "FontsGrandesAmarillo");
  const std::string label = w.Lang() ? w.Lang()->Text("Textos", "t8") : std::string("PAUSE");
  w.DXPFGrandes.TextOut(renderer, x0 + 320 - w.DXPFGrandes.TextWidth(label) / 2, 232, label);
  SetBigColour(w, "FontsGrandesAzul");
}

}  // namespace

// ---- the frame ----

void Hud::GameFrame(int rawElapsed) {
  // The chat frame behind the lines.
  if (platform::ImageSprite* frame = w_.ChatFrame) {
    const bool shown = !w_.GameMessages.empty() && w_.Config.Pantalla.Transparencias;
    frame->Visible = shown;
    if (shown) {
      frame->X = 40 - w_.DXSpriteEngine.WorldX;
      frame->Y = 72 - w_.DXSpriteEngine.WorldY;
      frame->Width = longestLine_ * 8 + 32;
      frame->Height = static_cast<int>(w_.GameMessages.size()) * 12 + 10;
    }
  }
  // A run that photographs only some frames (--draw shots), and frames run ahead, are left
  // undrawn: play reads the sprites, never the picture, so only the chat lines age here.
  if ((!w_.Automation().DrawsFrame() || w_.Frame.RunAhead) && !w_.WaitBoxShown()) {
    AgeChatLines(w_.GameMessages, firstLineMs_, rawElapsed);
    undrawn_ = true;
    return;
  }
  GameStages* stages = w_.Stages();
  const TMapa* mapa = stages ? stages->Mapa() : nullptr;
  w_.DXDraw.BeginScene();
  SDL_Renderer* renderer = w_.DXDraw.Renderer();   // the frame's, once the scene is begun
  // Clouds are drawn over the last frame, except the first frame after undrawn ones (whose last
  // picture is old).
  if (!(mapa && mapa->Nuves && mapa->Nuves->Visible) || std::exchange(undrawn_, false)) w_.DXDraw.Fill(0x000000);
  w_.DXSpriteEngine.Draw(renderer);
  Draw();
  DrawChat();
  AgeChatLines(w_.GameMessages, firstLineMs_, rawElapsed);
  if (w_.e_chat.Shown && w_.Frame.GameState == 6) DrawChatEdit();

  const int x0 = w_.Frame.LayoutOffset;
  if (TJugador* me = w_.LocalPlayer()) {
    if (me->LifeTimer < 0) BlitLarge(w_, "start", x0 + 280, 232);
    if (w_.Frame.GameState == 6 && me->Lives < 0 && me->LifeTimer > 2000)
      BlitLarge(w_, w_.Frame.SecondsLeft <= 0 ? "TimeOver" : "GameOver", x0 + 260, 232);
  }
  if (w_.Config.Pantalla.VerFrames) {
    w_.DXPFPeques.TextOut(renderer, x0 + 575, 27, "FPS:" + std::to_string(w_.Frame.FpsAverage));
    w_.DXPFPeques.TextOut(renderer, x0 + 506, 27, "SPR:" + std::to_string(w_.DXSpriteEngine.Count()));
  }
  if (w_.Hooks.online && w_.Hooks.online()) {
    DrawPlayerList();
    DrawSilentLinks();
  }
  SetSmallColour(w_, "FontsPequesAzul");
  if (const InputCommands* commands = w_.Commands(); commands && commands->Paused() && w_.Frame.GameState == 6)
    DrawPauseLabel(w_, renderer);   // the frame that paused is the picture the pause keeps
  if (w_.Config.Pantalla.Corte43) {
    SDL_SetRenderDrawColor(renderer, 255, 255, 0, 255);
    SDL_RenderDrawLine(renderer, 640, 0, 640, 480);
  }
  w_.PresentFrame();
}

// The chat edit line during play: a box at the bottom with a single border, the end of the text
// and a caret.
void Hud::DrawChatEdit() {
  SDL_Renderer* renderer = w_.DXDraw.Renderer();
  const SDL_Rect box{40, 420, static_cast<int>(w_.Frame.LayoutScale * 560), 18};
  SDL_SetRenderDrawColor(renderer, 0x3D, 0x32, 0x44, 255);   // the colour 4469309
  SDL_RenderFillRect(renderer, &box);
  SDL_SetRenderDrawColor(renderer, 0xA0, 0xA0, 0xA0, 255);
  SDL_RenderDrawRect(renderer, &box);
  std::string shown = w_.e_chat.Text + "_";
  const int room = box.w / 8 - 1;
  if (static_cast<int>(shown.size()) > room) shown = shown.substr(shown.size() - static_cast<size_t>(room));
  SetSmallColour(w_, "FontsPequesAzul");
  w_.DXPFPeques.TextOut(renderer, box.x + 4, box.y + 5, shown);
}

void Hud::DrawChat() {
  longestLine_ = 0;
  for (size_t i = 0; i < w_.GameMessages.size(); ++i) {
    const std::string& line = w_.GameMessages[i];
    w_.DXPFPeques.TextOut(w_.DXDraw.Renderer(), 48, 80 + 12 * static_cast<int>(i), line);
    longestLine_ = std::max(longestLine_, w_.DXPFPeques.Length(line));
  }
}

void Hud::DrawPlayerList() {
  SDL_Renderer* renderer = w_.DXDraw.Renderer();
  const auto& players = w_.Frame.Players;
  const int n = static_cast<int>(players.size());
  const int width = w_.DXDraw.Width(), height = w_.DXDraw.Height();
  for (int i = 0; i < n; ++i) {
    const TJugador* p = Ship(players[i]);
    const bool playing = p->PlayState == kPlayStatePlaying;
    const char* colour = !p->StageMatch ? "FontsPequesRojo"
                         : p->IsLocal   ? "FontsPequesAzul"
                         : playing      ? "FontsPequesVerde"
                                        : "FontsPequesAmarillo";
    if (playing && !p->IsLocal && p->LifeTimer < 1) {
      SetSmallColour(w_, "FontsPequesVerde");
      const int x = static_cast<int>(std::lround(p->ScreenX() + (32 - 8.0 * w_.DXPFPeques.Length(p->Nombre)) / 2));
      w_.DXPFPeques.TextOut(renderer, x, static_cast<int>(std::lround(p->ScreenY() - 10)), p->Nombre);
    }
    SetSmallColour(w_, colour);
    const int y = height + 12 * i - 12 * n - 25;
    w_.DXPFPeques.TextOut(renderer, width - 144, y, p->Nombre.substr(0, 9));
    w_.DXPFPeques.TextOut(renderer, width - 64, y, Digits(p->TotalScore, 7));
  }
}

void Hud::DrawSilentLinks() {
  const NetSession* session = w_.Session();
  if (!session) return;
  const std::vector<std::string> lines = session->SilentLinkLines();
  SetSmallColour(w_, "FontsPequesRojo");
  for (size_t i = 0; i < lines.size(); ++i) {
    const int x = w_.Frame.LayoutOffset + (640 - 8 * w_.DXPFPeques.Length(lines[i])) / 2;
    w_.DXPFPeques.TextOut(w_.DXDraw.Renderer(), x, 46 + 12 * static_cast<int>(i), lines[i]);
  }
}

// ---- the HUD ----

void Hud::Draw() {
  const int x0 = w_.Frame.LayoutOffset;
  DrawBar(x0);
  DrawCounters(x0);
}

// The stage's name as the room shows it (its own for the player's language where it has one),
// centred on x 205: in the small font, or in a TrueType font when the small font lacks one of its
// letters (Greek, Cyrillic...).
void Hud::DrawStageName(int x0, const TMapa& mapa) {
  std::string name = mapa.Info().Nombre;
  GameFlow& flow = w_.Flow();
  if (const int index = flow.StageIndex(mapa.Carpeta()); index >= 0 && w_.Lang())
    name = stage::ShownTexts(flow.Stages[index], w_.Lang()->CurrentName()).name;
  if (w_.DXPFPeques.CanDraw(name)) {
    w_.DXPFPeques.TextOut(w_.DXDraw.Renderer(), x0 + 205 - 4 * w_.DXPFPeques.Length(name), 27, name);
    return;
  }
  const TextStyle style{"Verdana", 7, true};
  text_.Draw(w_.DXDraw.Renderer(), style, x0 + 205 - text_.Width(style, name) / 2, 25, name, kStageNameColour);
}

void Hud::DrawBar(int x0) {
  TJugador* me = w_.LocalPlayer();
  if (!me) return;
  const int maxOptions = w_.Config.Trucos.MaxOptions;
  for (int slot = 1; slot <= kBarSlots; ++slot) {
    const int x = x0 + 5 + (slot - 1) * kSlotStep;
    const int frame = SlotFrame(me->BarCursor == slot, SlotAtMaximum(*me, slot, maxOptions));
    Backdrop(w_, "arma_fondo", frame, x, kSlotY, 44, 32, 150);
    Blit(w_, kSlotPictures[slot - 1], frame, x, kSlotY);
  }
  Backdrop(w_, "arma_recuadro_fondo", 0, x0 + kNameBoxX, kNameBoxY, 251, 20, 180);
  Blit(w_, "arma_recuadro", 0, x0 + kNameBoxX, kNameBoxY);
  w_.DXPFGrandes.TextOut(w_.DXDraw.Renderer(), x0 + NameBoxTextX(w_.DXPFGrandes.Length(me->BarText)), 461, me->BarText);
}

void Hud::DrawCounters(int x0) {
  SDL_Renderer* renderer = w_.DXDraw.Renderer();
  TJugador* me = w_.LocalPlayer();
  const FrameState& f = w_.Frame;
  // A shade that fades out downwards keeps the counters legible over bright scenery.
  if (w_.Config.Pantalla.Transparencias) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    for (int y = 0; y < kTopShadeHeight; ++y) {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, static_cast<Uint8>(kTopShadeAlpha * (kTopShadeHeight - y) / kTopShadeHeight));
      const SDL_Rect row{0, y, w_.DXDraw.Width(), 1};
      SDL_RenderFillRect(renderer, &row);
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  }
  // Time.
  static constexpr const char* kTimeFonts[] = {"FontsGrandesAzul", "FontsGrandesAmarillo", "FontsGrandesRojo"};
  SetBigColour(w_, kTimeFonts[static_cast<int>(TimeColourOf(f.SecondsLeft))]);
  w_.DXPFGrandes.TextOut(renderer, x0 + 321, 7, Digits(f.SecondsLeft, 3));
  SetBigColour(w_, "FontsGrandesAzul");
  // Lives.
  Blit(w_, "vida", 0, x0 + 300, 23);
  if (me) w_.DXPFGrandes.TextOut(renderer, x0 + 300, 25, std::to_string(LivesDigit(me->Lives)));
  // Stage name and level.
  GameStages* stages = w_.Stages();
  const TMapa* mapa = stages ? stages->Mapa() : nullptr;
  if (mapa) {
    DrawStageName(x0, *mapa);
    const std::string level = (w_.Lang() ? w_.Lang()->Message("m98") : std::string()) + ":" + Digits(mapa->Config().Nivel, 2);
    w_.DXPFPeques.TextOut(renderer, x0 + 339, 27, level);
  }
  // Scroll speed.
  if (me) {
    platform::Picture* bar = w_.DXImageList.Find("BarraVelocidad");
    for (int i = 0; bar && i < me->FlameLevel; ++i) platform::DrawPictureAt(renderer, *bar, i, x0 + 434 + 4 * i, 23);
  }
  // Scores.
  Blit(w_, "marcador", 0, x0 + 1, 4);
  if (me) {
    w_.DXPFGrandes.TextOut(renderer, x0 + 124, 7, Digits(me->TotalScore, 7));
    w_.DXPFGrandes.TextOut(renderer, x0 + 496, 7, Digits(me->Score, 7));
  }
  // Stage progress.
  const int length = mapa ? mapa->StageLength : 1;
  for (PlayerState* entry : f.Players) {
    const TJugador* p = Ship(entry);
    Blit(w_, p->IsLocal ? "PosNave1" : "PosNave2", 0, x0 + ProgressMarkX(p->X, length), 23);
  }
}

}  // namespace game
