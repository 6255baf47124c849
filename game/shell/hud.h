#pragma once
// The game frame of the running stage (game flow states 6 and 7) and the head-up display over
// it: the power-up bar, the name box with the bar text, time, lives, stage name and level, the
// scroll-speed bar, the score counters and the progress marks; then the in-game chat lines (each
// stays 6 s at the top), the start, game-over and time-over pictures, the FPS line, the online
// player list and the 4:3 line. All text uses the two bitmap fonts (their colour is their picture),
// except a stage name with letters they lack, drawn in a TrueType font.
//
// Positions are those of the 640-pixel layout, moved right by LayoutOffset, except the chat
// lines, the online player list and the 4:3 line, which stay where they are.
#include <string>
#include <vector>

namespace game {

class SkinText;
class TF_Principal;
class TMapa;

inline constexpr int kChatLineMs = 6000;   // each chat line stays this long at the top

// The frame (0..3) of a bar slot's pictures: bit 0 the cursor is on the slot, bit 1 its
// power-up is at its maximum.
int SlotFrame(bool cursorHere, bool atMaximum);
// The time counter's colour: yellow below 20 s down to 10, red at 9 or less, else blue.
enum class TimeColour { Blue, Yellow, Red };
TimeColour TimeColourOf(int secondsLeft);
// The lives shown: 0..9.
int LivesDigit(int lives);
// The x of a ship's progress mark: 13 + min(105, X * 105 / stage length).
int ProgressMarkX(double shipX, int stageLength);
// A counter in `width` digits with leading zeros (a negative value shows as 0).
std::string Digits(long value, int width);
// The x where the bar text starts, centred in the name box.
int NameBoxTextX(int characters);
// The chat's clock: the first line's shown time grows by `elapsed`; at 6000 ms it is removed
// and the time restarts.
void AgeChatLines(std::vector<std::string>& lines, int& firstShownMs, int elapsed);

class Hud {
public:
  Hud(TF_Principal& window, SkinText& text) : w_(window), text_(text) {}
  // Draws and presents one frame of the running stage; `rawElapsed` ages the chat lines.
  void GameFrame(int rawElapsed);
  // The bars and counters only (also drawn by the stage start).
  void Draw();

private:
  void DrawBar(int x0);
  void DrawCounters(int x0);
  void DrawChat();
  void DrawChatEdit();
  void DrawPlayerList();
  // The links not heard from for a while (NetSession::SilentLinkLines), in red under the counters.
  void DrawSilentLinks();
  void DrawStageName(int x0, const TMapa& mapa);
  TF_Principal& w_;
  SkinText& text_;
  int firstLineMs_ = 0;
  bool undrawn_ = false;   // the last frame of play was not drawn (--draw shots)
  int longestLine_ = 0;
};

}  // namespace game
