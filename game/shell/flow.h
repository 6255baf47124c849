#pragma once
// GameFlow: the game flow states 0..7 of the game window. It leads from the start-up check
// through the skinned menu into the room, where the player chooses a stage by level and starts
// it, through play and the stage clear back into the room with the results, and out to the menu.
// The game window owns one GameFlow and installs its state steps; the stage and player
// subsystems plug their work into Parts (see flow_parts.h); the web service's requests go
// through WebService (Web()).
#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/shell/flow_parts.h"
#include "game/shell/flow_rules.h"
#include "game/shell/hud.h"
#include "game/shell/menu_screen.h"
#include "game/shell/room_screen.h"
#include "game/shell/skin.h"
#include "game/shell/skin_text.h"
#include "game/web/web_pages.h"

struct SDL_Renderer;

namespace game {

enum class OptionsResult;

class TF_Principal;
class TF_Web;
class TJugador;
class WebService;
struct HostedGame;

class GameFlow {
public:
  explicit GameFlow(TF_Principal& window);
  ~GameFlow();
  GameFlow(const GameFlow&) = delete;
  GameFlow& operator=(const GameFlow&) = delete;

  // Installs the state steps, the skin loading and the stage hooks on the window.
  void Install();
  // Frees the rendered texts of a renderer that is going away.
  void ReleaseTextures(SDL_Renderer* renderer);
  // Reads Skins\<Skin>.ini and loads its pictures and music (FormCreate calls it).
  void LoadSkin();

  // Leaves the room (the leave button, the leave key): asks first when `ask`.
  void LeaveRoom(bool ask);
  // Shows the results when nobody plays any more (entering the room, a remote result).
  void ShowResults();
  // Ends the local game: game over (kResultGameOver) or giving up (kResultGaveUp), back to the room.
  void EndLocalGame(int resultCode);
  // A stage-ending enemy died: the stage clear begins.
  void StageCleared();
  // The room's stage button is selected: what is typed in the room goes to the stage search, not
  // to the chat line.
  bool StageButtonSelected() const;
  // The stage search typed in the room: Enter (`enter`) raises PlayerLevel to the typed whole
  // number above 1; otherwise `typed` (the search so far) selects the first stage it begins.
  void StageTyping(const std::string& typed, bool enter);
  // Online: the host started the stage with this time limit (a guest's message 101).
  void StartFromHost(int64_t timeLimitMs);
  // Online: another copy cleared the stage (message 105).
  void StageClearedByPeer();
  // Chooses the stage of a folder of the list as the room's stage button does; false when it
  // is not listed or cannot be loaded.
  bool ChooseStageFolder(const std::string& folder);
  // Starts the chosen stage at once, without the room (the autopilot's flights, test play), its
  // scroll at `from` (0: the stage's start).
  void StartChosenStage(double from = 0);
  // The scroll position the next stage start begins at (until the stage start takes it).
  double StartFrom() const { return startFrom_; }
  void UnloadStage();
  int StageIndex(const std::string& folder) const;
  // Reads the stage list again (a stage arrived); the chosen stage stays chosen.
  void ListStagesAgain();
  // Online: the host's listing on the web service shows the players and stage of now.
  void RefreshListing();
  // The host's session, every poll whatever the state (room, play, pause, windows): the listing
  // is published again once RepublishClock passes ten minutes, so the lobby, which forgets games
  // after fifteen, keeps it through a long stage.
  void RepublishStep(int elapsedMs);
  // Width in pixels of a chat text in the chat view's font.
  int ChatTextWidth(std::string_view text);

  FlowStageHooks StageParts;
  // The web service's requests (game/web/web_service.h), made on first use.
  WebService& Web();
  // The hosted game as the web listing shows it now.
  HostedGame Listing() const;
  // The web window (game/web/tf_web.h), made on first use; it replaces any open one. When the
  // service does not answer, a message says so instead (the first line of m38).
  void OpenWebPage(web::WebPage page);
  bool WebWindowOpen() const;
  // Reads the web window's helper and runs its timer (every frame, and in modal windows with
  // `mayNotify` off).
  void WebWindowStep(bool mayNotify);
  // A notice of the service (the text between the first two "@@" of a reply): the one-time
  // message and, when `pageAllowed` (a record upload's reply), the index page when it is due.
  void ShowServiceNotice(const std::string& notice, bool pageAllowed);
  // The stage summary's record upload for the local ship (when due; see web/records.h).
  void UploadRecord(bool victory, bool onlineVictory);

  // Flow values.
  int RoomButton = kButtonStage;
  int HighlightedStage = -1;
  std::string ChosenStage;           // folder; empty for none
  int PlayerLevel = 1;
  bool StartRequested = false;
  bool RoomShown = false;
  int RepublishClock = 0;            // ms since the host's listing was last published
  int MenuCursor = 0;
  bool RegistrationOpen = false;     // the registration page was opened after *ERR3*
  ResultsTable Results;
  std::vector<stage::StageListing> Stages;

  const TSkin& Skin() const { return skin_; }
  const FlowStageInfo& ChosenInfo() const { return chosenInfo_; }

private:
  void StartupCheck();   // 0
  void BackToMenu();     // 1
  void Menu();           // 2
  void EnterRoom();      // 3
  void Room();           // 4
  void StageStart();     // 5
  void Playing();        // 6
  void StageClear();     // 7

  void MenuFire();
  // The options window; on save the game takes its settings. Fatal ends the program.
  OptionsResult ShowOptions(bool firstStart = false);
  // The log-in loop: the log-in window until it is cancelled or a name and password are known.
  bool LogIn();
  // The same from within a frame (a reply's question): the frame loop waits meanwhile.
  bool LogInDuringFrame();
  // Every frame of the menu and the room: the upload's reply, and the log-in after registering.
  void WebStep();
  // The online games window: true with `address` ("host:port") when the player chose a game.
  bool ChooseGame();
  void PlayOffline();
  void RoomInput(const std::array<int, 4>& states, const PlayButton& play);
  void StartGame();
  bool ChooseHighlighted();
  bool OpenOnline(bool host);
  void EnterOnlineRoom();
  void PostSystemLine(const std::string& text);
  RoomSituation Situation() const;
  RoomView BuildView(const std::array<int, 4>& states, bool ignoreInput);
  Role CurrentRole() const;
  void ChatEditStep();
  void DefaultGameFrame(int rawElapsed);
  void Trace(const char* what, const std::string& detail = "");
  TJugador& Me();

  TF_Principal& w_;
  std::unique_ptr<WebService> web_;
  std::unique_ptr<TF_Web> webWindow_;
  TSkin skin_;
  SkinText text_;
  MenuScreen menu_;
  RoomScreen room_;
  Hud hud_;
  FlowStageInfo chosenInfo_;
  bool stageLoaded_ = false;
  double startFrom_ = 0;   // the scroll position the next stage start begins at
  int chatScroll_ = 0;
  size_t chatLinesSeen_ = 0;
  int resultsHoldMs_ = 0;   // the results just shown: the fire button does not start the stage yet
};

}  // namespace game
