/*
 * Draws one frame of the room screen from a RoomView snapshot and the skin's layout. Draw clears
 * the scene and lets the sprite engine draw first. It then layers the skin pictures, then either
 * the results or the chat list, then the chat edit line, the transfer band and the red silent-link
 * bands, and finally all the text, before presenting the frame. Every x position adds the frame's
 * LayoutOffset to the skin's coordinates. Between frames the only state kept is the notes' scroll
 * position and the animation positions stored in the skin's own sprites.
 */
#include "game/shell/room_screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/frontend/log_in_window.h"
#include "game/shell/principal.h"
#include "platform/draw.h"
#include "platform/text.h"

namespace game {
namespace {

// Colours are 0xRRGGBB; the band drawers split them into red, green and blue bytes by shifting
// before setting the render colour.
constexpr uint32_t kLime = 0x00FF00, kRed = 0xFF0000, kYellow = 0xFFFF00, kGrey = 0x808080, kGreen = 0x008000,
                   kFuchsia = 0xFF00FF, kWhite = 0xFFFFFF, kAqua = 0x00FFFF;
// The words over a stage's preview, in the light colours of its banners and of the empty screen.
constexpr uint32_t kPassWord = 0xB8F5B0, kDeniedWord = 0xFFB0A8, kNoStageWord = 0xA8D8FF;
// Rows of the chat log shown at once, counted from the view's chatScroll.
constexpr int kChatLines = 10;
constexpr int kTickerGap = 6;   // pixels kept clear between the scrolling notes and the level number

// Alpha mode is set only when transparencies are on and the alpha is below 255; otherwise the
// picture is drawn with default DrawParams, so alpha 255 and blend off take the same path.
void DrawSkinPicture(SDL_Renderer* renderer, platform::Picture& picture, int frame, int x, int y, int alpha,
                     bool blend) {
  platform::DrawParams params;
  if (blend && alpha < 255) {
    params.mode = platform::DrawMode::Alpha;
    params.alpha = alpha;
  }
  platform::DrawPictureAt(renderer, picture, frame, x, y, params);
}

// Brings an animation position back into [0, frames) once it passes the end, keeping the fraction:
// 7.5 with 6 frames becomes 1.5. Negative positions and a zero frame count are left untouched.
void Wrap(double& position, int frames) {
  if (frames > 0 && position >= frames) position = std::fmod(position, frames);
}

// Zero-pads to the given width and shows negatives as zero: Digits(7, 3) is "007" and Digits(-4,
// 3) is "000". Wider values keep all their digits, so Digits(1234, 3) is "1234"; 24 bytes hold any
// int.
std::string Digits(int value, int width) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*d", width, std::max(0, value));
  return text;
}

// Any result code other than the three named ones is drawn grey.
uint32_t ResultColour(int code) {
  switch (code) {
    case kResultCompleted: return kLime;
    case kResultGameOver: return kRed;
    case kResultGaveUp: return kYellow;
    default: return kGrey;
  }
}

}  // namespace

void RoomScreen::Draw(TF_Principal& window, const RoomView& view) {
  window.DXDraw.BeginScene();
  window.DXDraw.Fill(0x000000);
  window.DXSpriteEngine.Draw(window.DXDraw.Renderer());
  DrawPictures(window, view);
  // The panel counts as open only once its opening animation reaches offset zero or below; while
  // it slides, neither results nor chat is drawn over the half-open panel.
  const bool panelOpen = view.chatPanelOffset <= 0;
  if (panelOpen && view.resultsShown)
    DrawResults(window, view);
  else if (panelOpen && view.chatViewShown)
    DrawChat(window, view);
  if (view.chatEditShown) DrawChatEdit(window, view);
  if (view.transferShown) DrawTransfer(window, view);
  // Silent lines come after the transfer band because they are placed below it. DrawTexts runs
  // last so that labels sit over every picture and band.
  DrawSilentLines(window, view);
  DrawTexts(window, view);
  window.PresentFrame();
}

void RoomScreen::DrawPictures(TF_Principal& window, const RoomView& view) {
  SDL_Renderer* renderer = window.DXDraw.Renderer();
  const int offset = window.Frame.LayoutOffset;
  const bool blend = window.Config.Pantalla.Transparencias;
  TSkinRoom& room = skin_.room;

  if (TSkinSprite& c = room.cockpit; c.picture) {
    if (c.picture->FrameCount() > 1) {
      // The cockpit advances by RawElapsed times its speed, while the room pictures below advance
      // by MoveCount. Casting to int picks the frame: position 2.9 draws frame 2.
      c.animPos += window.Frame.RawElapsed * c.animSpeed;
      Wrap(c.animPos, c.picture->FrameCount());
    }
    DrawSkinPicture(renderer, *c.picture, static_cast<int>(c.animPos), c.x + offset, c.y, c.alpha, blend);
  }
  for (TSkinGrafico& g : skin_.roomPictures) {
    if (!g.picture) continue;
    if (g.frameCount > 1) {
      g.animPos += window.Frame.MoveCount * g.animSpeed;
      Wrap(g.animPos, g.frameCount);
    }
    DrawSkinPicture(renderer, *g.picture, static_cast<int>(g.animPos), static_cast<int>(g.posX) + offset,
                    static_cast<int>(g.posY), g.alpha, blend);
  }
  if (room.livesPicture) {
    // Capped at the skin's maxLives; zero or negative lives draws nothing. Counting k from 1 puts
    // the first icon one frame width to the right of livesX.
    const int n = std::min(room.maxLives, view.lives);
    for (int k = 1; k <= n; ++k)
      platform::DrawPictureAt(renderer, *room.livesPicture, 0, room.livesX + offset + k * room.livesPicture->FrameWidth(),
                              room.livesY);
  }
  // Players are paired with the skin's slots by index; players beyond the last slot, or slots
  // without a LED picture, draw nothing.
  for (size_t i = 0; i < view.players.size() && i < room.players.size(); ++i) {
    if (room.players[i].led)
      platform::DrawPictureAt(renderer, *room.players[i].led, view.players[i].ledFrame, room.players[i].ledX + offset,
                              room.players[i].ledY);
  }
  const SDL_Rect previewRect{room.previewX + offset, room.previewY, 120, 96};
  uint32_t wordColour = kWhite;
  if (view.showPreview && view.preview) {
    platform::DrawPicture(renderer, *view.preview, 0, previewRect);
    // When both passed and denied are set, passed wins. Without a preview picture, the no-stage
    // picture is used if the image list has it; otherwise the box stays empty and the word stays
    // white.
    const char* mark = view.passed ? "PreviewPass" : view.denied ? "PreviewDenied" : nullptr;
    if (mark) {
      if (platform::Picture* p = window.DXImageList.Find(mark)) platform::DrawPicture(renderer, *p, 0, previewRect);
      wordColour = view.passed ? kPassWord : kDeniedWord;
    }
  } else if (platform::Picture* none = window.DXImageList.Find("PreviewSinMapa")) {
    platform::DrawPicture(renderer, *none, 0, previewRect);
    wordColour = kNoStageWord;
  }
  // The word of the picture, in the player's language, across its middle.
  if (!view.previewWord.empty()) {
    const TextStyle style{"Verdana", 10, true};
    // Centres the word in the 120x96 preview box, with a black copy drawn one pixel down and right
    // first as a shadow.
    const int x = previewRect.x + (previewRect.w - text_.Width(style, view.previewWord)) / 2;
    const int y = previewRect.y + (previewRect.h - text_.Height(style)) / 2;
    text_.Draw(renderer, style, x + 1, y + 1, view.previewWord, 0x000000);
    text_.Draw(renderer, style, x, y, view.previewWord, wordColour);
  }
  if (TSkinSprite& d = room.display; d.picture) {
    // The panel's frame follows its slide offset, rounded and clamped to the frames it has: offset
    // 3.6 draws frame 4, and any offset at or below zero draws frame 0, the open panel.
    const int frame = std::clamp(static_cast<int>(std::lround(view.chatPanelOffset)), 0, d.picture->FrameCount() - 1);
    DrawSkinPicture(renderer, *d.picture, frame, d.x + offset, d.y, d.alpha, blend);
  }
  if (!view.buttonsIgnoreInput) {
    // The selected button is clamped to 0..3 before indexing the four pictures; nothing is drawn
    // while the buttons ignore input or the picture is missing.
    if (platform::Picture* b = room.buttonPicture[std::clamp(view.selectedButton, 0, 3)])
      platform::DrawPictureAt(renderer, *b, 0, room.menuBmpX + offset, room.menuBmpY);
  }
  if (view.resultsShown && view.chatPanelOffset <= 0 && view.results) {
    platform::Picture* medal = window.DXImageList.Find("Medalla");
    platform::Picture* online = window.DXImageList.Find("Medalla-Online");
    const int x = room.display.x + offset;
    // Rows 0-3 of the table go in the left column and rows 4-7 in the right, 35 pixels apart. On
    // the left the online medal takes precedence over the plain medal and sits at another x; the
    // right column only shows the plain medal.
    for (int j = 1; j <= 4; ++j) {
      const TCadenaFin& left = view.results->rows[j - 1];
      const TCadenaFin& right = view.results->rows[j + 3];
      const int y = room.display.y + 35 * j + 4;
      if (left.BestOnline && online)
        platform::DrawPictureAt(renderer, *online, 0, x + 233, y);
      else if (left.Medal && medal)
        platform::DrawPictureAt(renderer, *medal, 0, x + 213, y);
      if (right.Medal && medal) platform::DrawPictureAt(renderer, *medal, 0, x + 458, y);
    }
  }
}

void RoomScreen::DrawTexts(TF_Principal& window, const RoomView& view) {
  SDL_Renderer* renderer = window.DXDraw.Renderer();
  const int offset = window.Frame.LayoutOffset;
  const TSkinRoom& room = skin_.room;
  Language& lang = *window.Lang();

  if (view.lcdShown) {
    const TextStyle lcd{room.lcdFont.name, room.lcdFont.size, room.lcdFont.bold};
    const uint32_t colour = room.lcdFont.colour1;
    const TSkinBox& nb = room.lcdName;
    text_.Draw(renderer, lcd, nb.x + offset + (nb.width - text_.Width(lcd, view.stageName)) / 2, nb.y, view.stageName,
               colour);
    const std::string level = std::to_string(view.stageLevel);
    const TSkinBox& lb = room.lcdLevel;
    const int levelX = lb.x + offset + (lb.width - text_.Width(lcd, level)) / 2;
    text_.Draw(renderer, lcd, levelX, lb.y, level, colour);
    // The notes scroll through their box from the right, and stop short of the level number even
    // when the skin's box reaches under it.
    const TSkinBox& db = room.lcdDescription;
    const int width = text_.Width(lcd, view.notes);
    // The notes move left by MoveCount/32 pixels each frame. Once they have scrolled fully past
    // the box's left edge they restart 100 pixels in: with text 300 wide, the reset comes when the
    // offset drops below -300.
    notesOffset_ -= window.Frame.MoveCount / 32.0;
    if (notesOffset_ + width < 0) notesOffset_ = 100;
    const int boxLeft = db.x + offset, boxHeight = std::max(1, db.height);
    int clipRight = boxLeft + db.width;
    // Tests whether the level's text row overlaps the notes box vertically. Only then, and only if
    // the level starts right of the box's left edge, does the clip end kTickerGap before it: box
    // left 100, width 200, level at 250 gives a right edge of 244.
    const bool levelInRow = lb.y < db.y + boxHeight && db.y < lb.y + text_.Height(lcd);
    if (levelInRow && levelX > boxLeft) clipRight = std::min(clipRight, levelX - kTickerGap);
    const SDL_Rect clip{boxLeft, db.y, std::max(1, clipRight - boxLeft), boxHeight};
    SDL_RenderSetClipRect(renderer, &clip);
    text_.Draw(renderer, lcd, db.x + offset + static_cast<int>(notesOffset_), db.y, view.notes, colour);
    SDL_RenderSetClipRect(renderer, nullptr);
  }

  const TextStyle players{room.playersFont.name, room.playersFont.size, room.playersFont.bold};
  // From FrameCycle 3000 on, each slot shows the player's score aligned to the right of its box;
  // before that it shows the first 9 characters of the name in upper case.
  const bool showScores = window.Frame.FrameCycle >= 3000;
  for (size_t i = 0; i < view.players.size() && i < room.players.size(); ++i) {
    const TSkinBox& box = room.players[i].name;
    // A long name stops at the edge of its box.
    const SDL_Rect nameClip{box.x + offset, box.y, std::max(1, box.width), text_.Height(players)};
    SDL_RenderSetClipRect(renderer, &nameClip);
    if (showScores) {
      const std::string score = std::to_string(view.players[i].score);
      text_.Draw(renderer, players, box.x + offset + box.width - text_.Width(players, score), box.y, score,
                 room.playersFont.colour1);
    } else {
      text_.Draw(renderer, players, box.x + offset, box.y, UpperCaseText(FirstChars(view.players[i].name, 9)),
                 room.playersFont.colour1);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
  }

  const TSkinFont& mf = room.menuFont;
  // kUsable takes the first colour and kAsk the second; any other state takes the third.
  auto colourOf = [&](int state) { return state == kUsable ? mf.colour1 : state == kAsk ? mf.colour2 : mf.colour3; };
  // Maps a button index to the number of its text in the language's button list.
  static constexpr int kLabelButton[4] = {12, 10, 11, 6};   // Botones of stage, chat, play, leave
  const int selected = std::clamp(view.selectedButton, 0, 3);
  const TextStyle big{mf.name, room.menuFontSize2, mf.bold};
  const std::string& label = lang.Button(kLabelButton[selected]);
  // The big label of the selected button takes the third colour when that button is not usable or
  // input is ignored.
  const uint32_t bigColour =
      view.buttonStates[selected] == kNotUsable || view.buttonsIgnoreInput ? mf.colour3 : mf.colour1;
  text_.Draw(renderer, big, room.menuBox.x + offset + (room.menuBox.width - text_.Width(big, label)) / 2,
             room.menuBox.y, label, bigColour);
  struct SmallBox { int button, left, right; };
  // Each small label is centred between a fixed left and right x on the row at y 441, in chat,
  // play, leave, stage order.
  static constexpr SmallBox kSmall[4] = {{kButtonChat, 206, 250}, {kButtonPlay, 255, 316},
                                         {kButtonLeave, 321, 370}, {kButtonStage, 375, 429}};
  const TextStyle small{mf.name, room.menuFontSize1, mf.bold};
  for (const SmallBox& b : kSmall) {
    const std::string& text = lang.Button(kLabelButton[b.button]);
    text_.Draw(renderer, small, b.left + offset + (b.right - b.left - text_.Width(small, text)) / 2, 441, text,
               colourOf(view.buttonStates[b.button]));
  }
  const std::string seconds = Digits(view.secondsLeft, 3);
  // Below 10 seconds the third colour, below 20 the second, otherwise the first: 15 seconds draws
  // in the second colour. The three digits are centred in a 49-pixel box at x 410.
  const uint32_t timeColour = view.secondsLeft < 10 ? mf.colour3 : view.secondsLeft < 20 ? mf.colour2 : mf.colour1;
  text_.Draw(renderer, small, 410 + offset + (49 - text_.Width(small, seconds)) / 2, 290, seconds, timeColour);
}

void RoomScreen::DrawChat(TF_Principal& window, const RoomView& view) {
  if (!view.chatLog) return;
  SDL_Renderer* renderer = window.DXDraw.Renderer();
  const int x = skin_.room.display.x + window.Frame.LayoutOffset;
  const TextStyle style{"MS Sans Serif", 10, false};
  const std::string local = platform::ToLowerUtf8(view.localName);
  const std::string system = platform::ToLowerUtf8(view.systemName);
  // The lines were cut to fit when they were added; what is wider still stops at the panel's edge.
  const platform::Picture* panel = skin_.room.display.picture;
  // The clip is the panel picture's frame width less 8, or 480 without a panel, and 200 tall.
  const SDL_Rect clip{x, skin_.room.display.y, panel ? panel->FrameWidth() - 8 : 480, 200};
  SDL_RenderSetClipRect(renderer, &clip);
  for (int i = 1; i <= kChatLines; ++i) {
    // A negative chatScroll counts as 0, and the loop stops at the end of the log, so a short log
    // draws fewer than kChatLines rows.
    const size_t index = static_cast<size_t>(std::max(0, view.chatScroll)) + static_cast<size_t>(i - 1);
    if (index >= view.chatLog->size()) break;
    const std::string& line = (*view.chatLog)[index];
    const size_t mark = line.find("\xC2\xAC");   // ¬
    // Splits at the first mark, which takes two bytes. A line without one has an empty sender and
    // is all text; the sender keeps at most 9 characters.
    const std::string sender = FirstChars(mark == std::string::npos ? "" : line.substr(0, mark), 9);
    const std::string text = mark == std::string::npos ? line : line.substr(mark + 2);
    const std::string lower = platform::ToLowerUtf8(sender);
    uint32_t senderColour = kLime;
    // Senders are compared in lower case, in order: cpu or error red, then the system name
    // fuchsia, then the local name green, anyone else lime.
    if (lower == "cpu" || lower == "error") senderColour = kRed;
    else if (lower == system) senderColour = kFuchsia;
    else if (lower == local) senderColour = kGreen;
    // Rows are 17 pixels apart, the first at 16 below the panel's top. Sender names end at x+73
    // and the text starts at x+78.
    const int y = skin_.room.display.y + 17 * i - 1;
    text_.Draw(renderer, style, x + 73 - text_.Width(style, sender), y, sender, senderColour);
    const bool link = text.find("www.") != std::string::npos || text.find("http://") != std::string::npos;
    text_.Draw(renderer, style, x + 78, y, text, link ? kAqua : kWhite);
  }
  SDL_RenderSetClipRect(renderer, nullptr);
}

// The chat edit line under the panel: black, lime text, the end of the text when it is longer,
// and a caret.
void RoomScreen::DrawChatEdit(TF_Principal& window, const RoomView& view) {
  SDL_Renderer* renderer = window.DXDraw.Renderer();
  const SDL_Rect box{window.Frame.LayoutOffset + 94, skin_.room.display.y + 183, 470, 17};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer, &box);
  const TextStyle style{"MS Sans Serif", 10, false};
  std::string shown = view.chatEditText + "_";
  // The caret is appended first so it counts toward the width. Leading characters are dropped
  // until the text fits inside the 2-pixel margins, or one character is left; continuation bytes
  // (10xxxxxx) are skipped so a multibyte character goes as a whole.
  while (shown.size() > 1 && text_.Width(style, shown) > box.w - 4) {
    size_t cut = 1;
    while (cut < shown.size() && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) ++cut;
    shown.erase(0, cut);
  }
  SDL_RenderSetClipRect(renderer, &box);
  text_.Draw(renderer, style, box.x + 2, box.y + 1, shown, kLime);
  SDL_RenderSetClipRect(renderer, nullptr);
}

// A stage on its way: a black band along the top of the chat panel, above its first line, the part
// received filled in green behind the caption; the host's offer is a yellow question on the same band.
void RoomScreen::DrawTransfer(TF_Principal& window, const RoomView& view) {
  SDL_Renderer* renderer = window.DXDraw.Renderer();
  const SDL_Rect box{window.Frame.LayoutOffset + skin_.room.display.x + 6, skin_.room.display.y + 1, 468, 15};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderFillRect(renderer, &box);
  if (!view.transferAsking) {
    // The fraction is clamped to 0..1 and fills the inside of the band, 466 pixels at most: 0.5
    // fills 233. No fill is drawn while the host's offer is asked.
    const double part = std::clamp(view.transferFraction, 0.0, 1.0);
    const SDL_Rect done{box.x + 1, box.y + 1, static_cast<int>((box.w - 2) * part), box.h - 2};
    SDL_SetRenderDrawColor(renderer, 0, 128, 0, 255);
    SDL_RenderFillRect(renderer, &done);
  }
  const uint32_t edge = view.transferAsking ? kYellow : kLime;
  SDL_SetRenderDrawColor(renderer, (edge >> 16) & 0xFF, (edge >> 8) & 0xFF, edge & 0xFF, 255);
  SDL_RenderDrawRect(renderer, &box);
  const TextStyle style{"MS Sans Serif", 10, false};
  SDL_RenderSetClipRect(renderer, &box);
  text_.Draw(renderer, style, box.x + 4, box.y + 1, view.transferCaption, view.transferAsking ? kYellow : kWhite);
  SDL_RenderSetClipRect(renderer, nullptr);
}

// Below the transfer's band when there is one.
void RoomScreen::DrawSilentLines(TF_Principal& window, const RoomView& view) {
  SDL_Renderer* renderer = window.DXDraw.Renderer();
  const TextStyle style{"MS Sans Serif", 10, false};
  // The first band sits one pixel below the panel's top, or 16 lower when the 15-high transfer
  // band is shown. Each further line goes another 16 down.
  int y = skin_.room.display.y + 1 + (view.transferShown ? 16 : 0);
  for (const std::string& line : view.silentLines) {
    const SDL_Rect box{window.Frame.LayoutOffset + skin_.room.display.x + 6, y, 468, 15};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer, &box);
    SDL_SetRenderDrawColor(renderer, (kRed >> 16) & 0xFF, (kRed >> 8) & 0xFF, kRed & 0xFF, 255);
    SDL_RenderDrawRect(renderer, &box);
    SDL_RenderSetClipRect(renderer, &box);
    text_.Draw(renderer, style, box.x + 4, box.y + 1, line, kRed);
    SDL_RenderSetClipRect(renderer, nullptr);
    y += 16;
  }
}

void RoomScreen::DrawResults(TF_Principal& window, const RoomView& view) {
  if (!view.results) return;
  SDL_Renderer* renderer = window.DXDraw.Renderer();
  const int x = skin_.room.display.x + window.Frame.LayoutOffset;
  const int y0 = skin_.room.display.y;
  const TextStyle title{"Verdana", 16, true};
  // Status 0 is lime, 2 yellow, and any other value red.
  const uint32_t titleColour = view.results->status == 0 ? kLime : view.results->status == 2 ? kYellow : kRed;
  text_.Draw(renderer, title, x + 10 + (471 - text_.Width(title, view.resultsTitle)) / 2, y0 + 9, view.resultsTitle,
             titleColour);
  const TextStyle rowStyle{"Verdana", 13, false};
  for (int r = 0; r < 8; ++r) {
    const TCadenaFin& row = view.results->rows[r];
    // r%4 gives the row within the column, and rows from 4 on move 245 pixels right: r=5 gives
    // j=2, y=y0+77, column 245.
    const int j = r % 4 + 1;
    const int y = y0 + 35 * j + 7;
    const int column = r < 4 ? 0 : 245;
    const uint32_t colour = ResultColour(row.ResultCode);
    const std::vector<std::string>& marks = view.placeMarks;
    // The mark index is clamped to the last mark, so a shorter list repeats its last entry; an
    // empty list shows the number alone.
    const std::string place = std::to_string(r + 1) + (marks.empty() ? "" : marks[std::min<size_t>(r, marks.size() - 1)]);
    text_.Draw(renderer, rowStyle, x + 18 + column, y, place, colour);
    // The name in its column, or a blank's width after a long ordinal ("1st", "3rd").
    const int nameX = std::max(x + 48 + column, x + 18 + column + text_.Width(rowStyle, place + " "));
    text_.Draw(renderer, rowStyle, nameX, y, row.Name, colour);
    const std::string score = Digits(row.Score, 6);
    // Six zero-padded digits, right-aligned to end at x+208 in the column.
    text_.Draw(renderer, rowStyle, x + 208 + column - text_.Width(rowStyle, score), y, score, colour);
  }
}

}  // namespace game
