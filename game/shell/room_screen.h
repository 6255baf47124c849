#pragma once
// The room screen (game flow state 4): cockpit, room pictures, lives, player LEDs, the stage
// preview with its passed or denied mark, the LCD (name, level, scrolling notes), the player
// names and scores, the chat panel with its opening animation, the button labels coloured by
// state, the remaining time, and the chat or results view, all placed by the skin.
#include <array>
#include <string>
#include <vector>

#include "game/shell/flow_rules.h"
#include "game/shell/skin.h"
#include "game/shell/skin_text.h"

namespace platform {
class Picture;
}

namespace game {

class TF_Principal;

struct RoomPlayerLine {
  std::string name;
  int score = 0;
  int ledFrame = 2;          // 0 playing, 1 has the stage, 2 has not
};

// Everything the room shows in one frame, worked out by the flow.
struct RoomView {
  bool showPreview = false;            // a stage is chosen, or highlighted under the stage button
  platform::Picture* preview = nullptr;
  bool passed = false, denied = false;
  std::string previewWord;             // over the preview: passed, level too high or no stage
  std::string stageName, notes;
  int stageLevel = 0;
  bool lcdShown = false;
  std::vector<RoomPlayerLine> players; // sorted, at most 8
  int lives = 0;
  std::array<int, 4> buttonStates{};
  int selectedButton = kButtonStage;
  bool buttonsIgnoreInput = false;
  double chatPanelOffset = 0;
  bool chatViewShown = false, resultsShown = false;
  int secondsLeft = 0;
  const std::vector<std::string>* chatLog = nullptr;   // "sender¬text" lines
  int chatScroll = 0;                                  // first line shown
  bool chatEditShown = false;                          // the chat edit line under the panel
  std::string chatEditText;
  std::string localName, systemName;                   // green sender, fuchsia sender (b8)
  const ResultsTable* results = nullptr;
  std::string resultsTitle;
  std::vector<std::string> placeMarks;   // after the places 1 ... 8 ("º" in Spanish, "st", "nd" ... in English)
  // A stage on its way from the host: a bar over the chat panel with its caption, or the host's
  // offer as a question.
  bool transferShown = false, transferAsking = false;
  double transferFraction = 0;   // 0..1
  std::string transferCaption;
  // The links not heard from for a while, in red on a band over the chat panel.
  std::vector<std::string> silentLines;
};

class RoomScreen {
public:
  explicit RoomScreen(TSkin& skin, SkinText& text) : skin_(skin), text_(text) {}

  // A new stage was highlighted: the notes scroll in from the right again.
  void RestartNotes() { notesOffset_ = 100; }
  // Draws and presents one room frame.
  void Draw(TF_Principal& window, const RoomView& view);

private:
  void DrawPictures(TF_Principal& window, const RoomView& view);
  void DrawSilentLines(TF_Principal& window, const RoomView& view);
  void DrawTexts(TF_Principal& window, const RoomView& view);
  void DrawChat(TF_Principal& window, const RoomView& view);
  void DrawResults(TF_Principal& window, const RoomView& view);
  void DrawChatEdit(TF_Principal& window, const RoomView& view);
  void DrawTransfer(TF_Principal& window, const RoomView& view);

  TSkin& skin_;
  SkinText& text_;
  double notesOffset_ = 100;
};

}  // namespace game
