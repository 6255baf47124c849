#pragma once
// TF_Principal, the game window: the hub of the game program. It owns what plays (Simulation,
// game/play/simulation.h: the sprite engine, the frame values, the players and enemy lists),
// the display, the four image lists, the input component, the two bitmap fonts, the sound
// manager, the open settings file, the language texts, the window's own lists and flags and the
// frame loop, and brings them to life and down again in a fixed order. The window, its menus,
// the game flow and the online game reach the shared state through the one game window (the
// play's state under its old names, as references into Play()); the ships, enemies, shots and
// the stage see only the simulation's contexts.
//
//   TF_Principal window(automation, programFolder);
//   if (!window.FormCreate()) return 1;   // a missing splash picture stops the program
//   window.Run();                         // frame loop until closing, then FormClose
#include <SDL2/SDL_events.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/frontend/cursor.h"
#include "game/frontend/language.h"
#include "game/frontend/message_windows.h"
#include "game/frontend/window_host.h"
#include "game/net/chat.h"
#include "game/shell/frame_loop.h"
#include "game/shell/player_state.h"
#include "game/shell/settings.h"
#include "game/shell/sonido.h"
#include "platform/automation.h"
#include "platform/bitmap_font.h"
#include "platform/display.h"
#include "platform/image_list.h"
#include "platform/ini.h"
#include "platform/input.h"
#include "platform/sprite_engine.h"
#include "platform/ui.h"

namespace game {

class TEnemigo;
class TJugador;
struct EnemyContext;
struct ShipContext;
class Simulation;
class InputCommands;
class Autoplay;
class ReplayRecorder;
class ReplayRun;
class GameFlow;
class GameStages;
class NetSession;

inline constexpr const char* kWindowTitle = "Skarnid Online";
inline constexpr int kProbePort = 6500;   // the first-start port probe uses this literal port

// The data folders beside the program, created at start in this order.
inline constexpr std::array<const char*, 10> kDataFolders = {
    "Enemigos", "Fonts", "Graficos", "Lenguajes", "Mapas", "Musica", "Paises", "SnapShots", "Sonidos", "Skins"};

// The work later parts of the game plug into the window. An empty hook is skipped.
struct ShellHooks {
  std::array<std::function<void()>, 8> stateSteps;      // game flow states 0..7; 0 has a default
  std::function<void(int moveCount)> inputStep;         // per-frame input step
  std::function<void(const SDL_Event&)> onEvent;        // every window event, after the input
  std::function<bool(const SDL_Event&)> eventFilter;    // sees every window event first; true swallows it
  std::function<void()> overlay;                        // draws over every frame before it is shown
  std::function<bool()> stageLoaded;
  std::function<void()> enemyPass;
  std::function<void()> stageEventsPass;
  std::function<bool()> online;
  std::function<void(int moveCount)> onlineStep;
  // FormCreate installs the message window's closing question and notice; others may replace them.
  std::function<bool()> confirmClose;                   // the closing question; true = close
  std::function<void(const std::string& text)> showMessage;  // a notice with one button
  std::function<void()> loadSkin;
  std::function<void()> freeStage;                      // the running stage and the stage list
  std::function<void(int playerIndex, const std::string& reason)> removePlayer;   // a silent peer
  std::function<void()> leaveRoom;                      // the exit key outside the menu and play
  std::function<void(int number)> cheatUsed;            // a cheat word acted (InputCommands::UseCheat)
  std::function<void()> frameEnd;                       // the frame is complete, before the next events
  std::function<void()> gaveUp;                         // the player gave up the stage (InputCommands::GiveUp)
};

class TF_Principal : private FrameSteps {
  // What plays; first, so the references below into it are bound to a live object.
  std::unique_ptr<Simulation> play_;

public:
  // `writeFolder` receives what the program writes (settings, snapshots); empty: the program
  // folder. A read-only install passes the per-user folder.
  TF_Principal(platform::Automation& automation, std::string programFolder, std::string writeFolder = "");
  ~TF_Principal() override;
  TF_Principal(const TF_Principal&) = delete;
  TF_Principal& operator=(const TF_Principal&) = delete;

  // Splash, settings, language, image lists, sounds and music, first-start actions. False
  // (after telling the user) when the splash picture is missing: the program must stop.
  bool FormCreate();
  // Runs the frame loop until the window closes, then FormClose.
  void Run();

  // Asks to close the window (window close button, exit key, menu): closes when confirmed.
  void RequestClose();
  bool FormCloseQuery();
  void FormClose();     // runs once
  void FormDblClick();  // windowed -> full screen

  // Settings (the in-memory record and the open file).
  bool LoadSettings();
  // Writes the settings file; false when it was not written (always while SettingsKept).
  bool SaveSettings();
  void SetDisplayMode(bool fullScreen);
  void TrimMemory();    // when LiberarMemoria is on
  bool WideScreenAvailable() const;
  // The options window was saved: the settings, sound, display, priority and the local ship
  // take `chosen`, and the settings are written.
  void ApplyOptions(const Settings& chosen);

  // What plays: the sprite engine, the frame values, the players and enemy lists, the contexts.
  Simulation& Play() { return *play_; }

  // Sound for every sprite class: plays the named sound once when sound is on (and the frame is
  // not run ahead).
  void PlaySoundByName(std::string_view name);
  // Shows a notice with the button Botones/b1 (the log while there is no user interface yet).
  void ShowMessage(const std::string& text);
  // A notice with a detail (a file name): during the start-up the notices are collected and shown
  // together, as one message, once the window is shown; afterwards at once.
  void Notice(const std::string& text, const std::string& detail = "");
  // The move and dead passes of the current state (Simulation::MoveSprites); `stageChosen` for
  // the room.
  void MoveSprites(bool stageChosen);
  // Ends the frame's drawing; the frame is shown after the automation has seen it.
  void PresentFrame();
  // The next frame measures its time from now (after a pause).
  void RestartFrameClock() { loop_.RestartClock(); }
  // Game flow state 0's own part: the display mode from the settings and the first show.
  void StartupCheck();
  // No window could be opened at all (no display): the run ended without showing anything.
  bool DisplayFailed() const { return !displayError_.empty(); }
  const std::string& DisplayError() const { return displayError_; }
  // The game flow (states 0..7, skin, menu and room screens).
  GameFlow& Flow() { return *flow_; }
  GameStages* Stages() { return stages_.get(); }   // the stage list and the running stage
  NetSession* Session() { return session_.get(); }  // online play
  Autoplay& Autopilot() { return *autoplay_; }        // the menu's demo and the autopilot's test flights
  ReplayRecorder& Recorder() { return *recorder_; }   // the replays of the stages played offline
  ReplayRun& Replays() { return *replays_; }          // replays played again (--replay, the menu's F6)
  // What the game's own windows use of this window; null before FormCreate.
  WindowHost* Host() { return windowHost_.get(); }

  platform::Automation& Automation() { return automation_; }
  const std::string& ProgramFolder() const { return root_; }
  // The program folder + a relative path written with "\", resolved without regard to case.
  std::string DataPath(std::string_view relative) const;
  // The same in the folder the program writes to (the program folder unless it is read-only).
  std::string WritePath(std::string_view relative) const;

  // Shared state, reached by every part of the window. References are the simulation's.
  FrameState& Frame;                      // clocks, scroll, flags, Players
  ShellHooks Hooks;
  Settings Config;
  platform::IniFile* Ini() { return ini_.get(); }
  platform::Display DXDraw;
  platform::SpriteEngine& DXSpriteEngine;
  platform::ImageList DXImageList, DXImageListEnemigos, DXImageListMapa, DXImageListPreviews;
  platform::Input DXInput;
  platform::BitmapFont DXPFPeques, DXPFGrandes;
  platform::Ui Ui;                        // Dear ImGui on the display, ready once it is open
  SdlCursor Cursor;
  TSonido* Sonido() { return sonido_.get(); }
  Language* Lang() { return language_.get(); }
  MessageWindows* TF_Mensaje() { return messages_.get(); }   // the message and wait windows
  bool WaitBoxShown() const;                                  // the wait box is drawn over the frames
  TJugador* LocalPlayer();
  void SetLocalPlayer(TJugador* ship);
  std::array<TJugador*, 9>& PlayerByIndex;    // by PlayerIndex; references only
  TJugador*& WatchedPlayer;                   // the other player the room shows
  int& NextExtraLife;                         // the score of the next extra ship
  int& StageRecord;                           // best TotalScore of the local ship this run
  std::string& OutBuffer;                     // game messages queued for sending
  bool& Hosting;
  InputCommands* Commands() { return commands_.get(); }
  std::vector<TEnemigo*>& Enemies;         // references only
  std::vector<TEnemigo*>& Bases;
  std::array<TEnemigo*, 250>& EnemyById;   // by EnemyId; 0 is never a stage enemy
  // What the enemies, their shots, explosions and capsules see of the game (enemy_context.h).
  EnemyContext& Enemigos();
  // What the ships, their parts, shots and pick-ups see of the game (ship_context.h).
  ShipContext& Ships();
  std::vector<std::string> GameMessages, ChatLog, FlagNames;
  // Notices that need no box (no sound device): shown once as in-game chat lines at the next
  // stage start, then forgotten.
  std::vector<std::string> QuietNotices;
  platform::ImageSprite* ChatFrame = nullptr;
  ChatEdit e_chat;                        // the chat edit line
  std::string SelectedStage;
  bool ExitConfirmed = false;
  bool SettingsKept = false;              // test play: the settings file is left as it was
  bool InGameChatShown = true, ChatViewShown = true, ResultsShown = false, UnreadChat = false;
  double ChatPanelOffset = 0;
  bool FirstStartOfVersion = false;       // set by FormCreate when the version changed

private:
  // FrameSteps: the work of one frame.
  void PumpMessages() override;
  void ReadInput(int moveCount) override;
  void MoveWorldOrigin(double dx, double dy) override;
  bool StageLoaded() const override;
  void EnemyPass() override;
  void StateStep() override;
  void StageEventsPass() override;
  bool Online() const override;
  void OnlineStep(int moveCount) override;
  void FrameFinished() override;
  void SuspendedPass() override;
  // What the automation's screenshots read: the logical frame, or null for the whole window.
  SDL_Texture* ScreenshotFrame() const;

  void HandleEvent(const SDL_Event& event);
  void FormShow();
  void ListFlags();
  void LoadSoundsAndMusic();
  void FirstStartActions();
  void StartUserInterface();
  void ShowStartupNotices();

  platform::Automation& automation_;
  std::string root_;
  std::string writeFolder_;
  FrameLoop loop_;
  std::unique_ptr<platform::IniFile> ini_;
  std::unique_ptr<TSonido> sonido_;
  std::unique_ptr<Language> language_;
  std::unique_ptr<WindowHost> windowHost_;
  std::unique_ptr<MessageWindows> messages_;
  std::unique_ptr<InputCommands> commands_;
  std::unique_ptr<GameFlow> flow_;
  std::unique_ptr<GameStages> stages_;
  std::unique_ptr<NetSession> session_;
  std::unique_ptr<Autoplay> autoplay_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::unique_ptr<ReplayRun> replays_;
  bool videoStarted_ = false;
  bool firstShow_ = true;
  bool closed_ = false;
  bool frameDrawn_ = false;
  int tracedState_ = -1;
  std::string displayError_;
  std::vector<std::pair<std::string, std::string>> startupNotices_;   // text, detail
  bool noticesShown_ = false;
};

}  // namespace game
