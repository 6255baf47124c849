/*
 * Drives the shell's state machine. Install binds states 0 to 7 to GameFlow methods that the
 * window calls each frame: start-up check, back to the menu, menu, entering the room, room, stage
 * start, playing and stage clear. Each step moves on by writing Frame.GameState. GameFlow keeps
 * the stage list, the chosen and loaded stage, the player's level, and the room's buttons and chat
 * scroll, and it tells the net session and web service about these changes. StageParts hooks, when
 * set, replace the built-in stage listing, loading and unloading. Modal windows run with the frame
 * loop suspended and restart the frame clock afterwards, so their time is not counted as one
 * frame's elapsed time.
 */
#include "game/shell/flow.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "game/enemies/enemigo.h"
#include "game/frontend/log_in_window.h"
#include "game/net/chat.h"
#include "game/net/session.h"
#include "game/play/play_states.h"
#include "game/player/jugador.h"
#include "game/replay/recorder.h"
#include "game/shell/options_window.h"
#include "game/shell/input_commands.h"
#include "game/shell/principal.h"
#include "game/shell/sonido.h"
#include "game/web/online_games_window.h"
#include "game/web/tf_web.h"
#include "game/web/web_service.h"
#include "platform/draw.h"
#include "platform/game_controller.h"
#include "platform/ini.h"
#include "platform/md5.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/stage_load.h"

namespace game {
namespace {

using platform::InputState;

// 15 * 60 * 1000 = 900000 ms, the limit EnterRoom sets when less than one second is left.
constexpr int kTimeLimitOnEntry = 15 * 60 * 1000;   // ms, when no limit runs
// Ten minutes in ms; RepublishStep refreshes the listing once this much frame time has added up.
constexpr int kRepublishPeriod = 600000;
// The chat lines the room view shows; scroll positions are capped so the last page holds this many
// lines.
constexpr int kChatLinesShown = 9;
constexpr int kResultsReadMs = 2000;   // the results stay at least this long before fire plays again

// Today as the stage files count days (since 30 December 1899).
int TodayDayNumber() { return static_cast<int>(std::time(nullptr) / 86400) + 25569; }

}  // namespace

GameFlow::GameFlow(TF_Principal& window)
    : w_(window), menu_(skin_, text_), room_(skin_, text_), hud_(window, text_) {}

GameFlow::~GameFlow() = default;

// Every hook captures this, so the GameFlow must outlive the window's use of them. stageLoaded is
// set only when nothing set it before.
void GameFlow::Install() {
  ShellHooks& h = w_.Hooks;
  h.stateSteps[0] = [this] { StartupCheck(); };
  h.stateSteps[1] = [this] { BackToMenu(); };
  h.stateSteps[2] = [this] { Menu(); };
  h.stateSteps[3] = [this] { EnterRoom(); };
  h.stateSteps[4] = [this] { Room(); };
  h.stateSteps[5] = [this] { StageStart(); };
  h.stateSteps[6] = [this] { Playing(); };
  h.stateSteps[7] = [this] { StageClear(); };
  h.loadSkin = [this] { LoadSkin(); };
  // A line typed into the chat edit (room or play) goes to the others.
  // In the room the chat line has the keyboard unless the stage button is selected (its search).
  w_.e_chat.hasFocus = [this] { return !StageButtonSelected(); };
  w_.e_chat.send = [this](const std::string& line) {
    w_.Automation().TraceEvent("chat_typed", {{"text", line}});
    // Sending a line jumps the chat view to its last page.
    chatScroll_ = std::max(0, static_cast<int>(w_.ChatLog.size()) - kChatLinesShown);
    if (NetSession* session = w_.Session()) session->SendChat(Me().PlayerIndex, line);
    // During play the edit line hides again after each line is sent.
    if (w_.Frame.GameState == 6) w_.e_chat.Shown = false;
  };
  h.leaveRoom = [this] {
    if (w_.Frame.GameState == 4) LeaveRoom(true);
  };
  if (!h.stageLoaded) h.stageLoaded = [this] { return stageLoaded_; };
}

void GameFlow::ReleaseTextures(SDL_Renderer* renderer) { text_.ReleaseTextures(renderer); }

void GameFlow::Trace(const char* what, const std::string& detail) {
  w_.Automation().TraceEvent("flow", {{"step", what}, {"detail", detail}});
}

// Dereferences the window's local player, so every caller needs one to exist.
TJugador& GameFlow::Me() { return *w_.LocalPlayer(); }

void GameFlow::LoadSkin() {
  platform::IniFile ini(w_.DataPath("Skins\\" + w_.Config.Configuracion.Skin + ".ini"));
  ini.Load();   // a missing skin gives every default
  skin_ = ReadSkin(ini);
  game::LoadSkin(skin_, {w_.ProgramFolder(), w_.DXImageList, w_.Sonido(),
                         [this](const std::string& text) { w_.ShowMessage(text); }, w_.Lang()->Message("m101")});
}

Role GameFlow::CurrentRole() const {
  NetSession* session = w_.Session();
  // A session that exists but is not connected also counts as offline.
  if (!session || !session->Connected()) return Role::Offline;
  return session->Hosting() ? Role::Host : Role::Guest;
}

int GameFlow::StageIndex(const std::string& folder) const {
  // Folder names compare without case; the first match wins, and -1 means the stage is not listed.
  for (size_t i = 0; i < Stages.size(); ++i)
    if (platform::EqualsNoCase(Stages[i].folder, folder)) return static_cast<int>(i);
  return -1;
}

void GameFlow::PostSystemLine(const std::string& text) { AddChatLine(w_, "CPU", text); }

// The stage button counts only in the room (state 4).
bool GameFlow::StageButtonSelected() const { return w_.Frame.GameState == 4 && RoomButton == kButtonStage; }

void GameFlow::StageTyping(const std::string& typed, bool enter) {
  if (!StageButtonSelected()) return;
  // Enter only ever raises the level. Any other keystroke searches the list, and the highlight
  // moves, with the notes restarted, only when a different stage matches.
  if (enter) {
    const int level = TypedLevel(typed);
    if (level > PlayerLevel) {
      PlayerLevel = level;
      Trace("level", std::to_string(level));
    }
    return;
  }
  const int found = SearchStage(Stages, typed, PlayerLevel, w_.Lang() ? w_.Lang()->CurrentName() : std::string());
  if (found >= 0 && found != HighlightedStage) {
    HighlightedStage = found;
    room_.RestartNotes();
    Trace("stage_found", Stages[found].folder);
  }
}

int GameFlow::ChatTextWidth(std::string_view text) { return text_.Width({"MS Sans Serif", 10, false}, text); }

// ---- state 0: the start-up check ----

void GameFlow::StartupCheck() {
  w_.StartupCheck();   // display mode and the first show
  if (w_.Frame.Quitting) return;
  // A name that is blank or only whitespace counts as no profile.
  if (platform::Trim(w_.Config.Perfil.Nombre).empty()) {
    // The first start asks for the profile in the options window; without it there is no game.
    w_.Frame.LoopSuspended = true;
    const OptionsResult answer = ShowOptions(true);
    w_.Frame.LoopSuspended = false;
    // The clock restarts so the time the window was open is not taken as one frame's elapsed time.
    w_.RestartFrameClock();
    // Any answer but Ok, cancel included, ends the program before the menu opens.
    if (answer != OptionsResult::Ok) {
      w_.ExitConfirmed = true;
      w_.Frame.Quitting = true;
      return;
    }
  }
  w_.Frame.GameState = 1;
}

// ---- state 1: back to the menu ----

void GameFlow::BackToMenu() {
  // The stage list is read again on each return to the menu, so added or removed stage folders
  // show up.
  Stages = StageParts.list ? StageParts.list() : stage::ListStages(w_.ProgramFolder());
  if (w_.ChatFrame) w_.ChatFrame->Visible = false;
  PlayerLevel = 1;
  if (w_.Ini()) {
    // Both option limits are read back from the ini, with the current values as defaults, before
    // LeavePlay below uses MaxOptions.
    w_.Config.Trucos.MaxOptions = w_.Ini()->ReadInteger("Trucos", "MaxOptions", w_.Config.Trucos.MaxOptions);
    w_.Config.Trucos.MaxOptionsTotal =
        w_.Ini()->ReadInteger("Trucos", "MaxOptionsTotal", w_.Config.Trucos.MaxOptionsTotal);
  }
  w_.ChatLog.clear();
  chatScroll_ = 0;
  chatLinesSeen_ = 0;
  w_.e_chat.Shown = false;
  w_.e_chat.Clear();
  if (w_.Sonido()) w_.Sonido()->StopMusic(0);
  LeavePlay(w_.Play());   // the ship reset for a new game (after the settings' MaxOptions)
  UnloadStage();
  w_.DXSpriteEngine.Dead();
  w_.Frame.GameState = 2;
  menu_.Restart();
  MenuCursor = 0;
  if (w_.TF_Mensaje()) w_.TF_Mensaje()->CloseWaitBox();
  w_.Cursor.Set({false, CursorShape::Arrow});
  // The fire key moves through the menu and the room until the ship's keys are bound.
  const auto fire = w_.DXInput.Keys(InputState::Button1);
  // The settings' fire key fills the first of fire's three slots only when no key at all is bound
  // to fire.
  if (std::all_of(fire.begin(), fire.end(), [](int k) { return k == 0; }))
    w_.DXInput.SetKeys(InputState::Button1, {w_.Config.Teclas.TeclaDisparo, 0, 0});
}

// ---- state 2: the menu ----

void GameFlow::Menu() {
  // Cleared here so that entering the room from the menu shows no results; Room sets it again.
  RoomShown = false;
  WebStep();
  std::array<std::string, kMenuItems> items;
  static constexpr const char* kItemKeys[kMenuItems] = {"m63", "m64", "m65", "m66", "m67", "m68"};
  for (int i = 0; i < kMenuItems; ++i) items[i] = w_.Lang()->Message(kItemKeys[i]);
  menu_.Step(w_, w_.Frame.RawElapsed, MenuCursor, items);

  platform::Input& in = w_.DXInput;
  // With nothing pressed, the menu only animates.
  if (!in.Current().Any()) return;
  // A press that wakes the menu is swallowed: the states are cleared and fire, Up and Down are
  // marked held, so the same press neither moves the cursor nor fires.
  if (menu_.Wake(w_)) {
    in.ClearStates();
    in.MarkHeld(InputState::Button1);
    in.MarkHeld(InputState::Up);
    in.MarkHeld(InputState::Down);
    return;
  }
  if (in.WentDown(InputState::Down)) MenuCursor = MoveMenuCursor(MenuCursor, 1);
  if (in.WentDown(InputState::Up)) MenuCursor = MoveMenuCursor(MenuCursor, -1);
  if (in.WentDown(InputState::Button1)) MenuFire();
}

void GameFlow::MenuFire() {
  Trace("menu_item", std::to_string(MenuCursor));
  switch (MenuCursor) {
    case 0:
      PlayOffline();
      break;
    case 1:
    case 2: {
      w_.Frame.LoopSuspended = true;
      // Item 1 chooses a game to join and item 2 hosts. Each step must succeed before the next
      // runs, and the room is entered only when the session opened.
      if (LogIn() && (MenuCursor == 2 || ChooseGame()) && OpenOnline(MenuCursor == 2)) EnterOnlineRoom();
      w_.Frame.LoopSuspended = false;
      w_.RestartFrameClock();
      break;
    }
    case 3:
      OpenWebPage(web::WebPage::Records);
      break;
    case 4:
      w_.Frame.LoopSuspended = true;
      ShowOptions();
      w_.Frame.LoopSuspended = false;
      w_.RestartFrameClock();
      break;
    case 5:
      w_.RequestClose();
      break;
    default:
      break;
  }
}

OptionsResult GameFlow::ShowOptions(bool firstStart) {
  // Without a host window, message windows or a language, the options count as cancelled, which on
  // the first start ends the program.
  if (!w_.Host() || !w_.TF_Mensaje() || !w_.Lang()) return OptionsResult::Cancel;
  OptionsServices services;
  services.flags = w_.FlagNames;
  services.flagFile = [this](const std::string& code) { return w_.DataPath("Paises\\" + code + ".gif"); };
  services.wideAvailable = w_.WideScreenAvailable();
  services.joysticks = platform::ListJoysticks();
  services.musicSwitched = [this](bool on) {
    TSonido* sound = w_.Sonido();
    if (!sound) return;
    // Music stays off when the audio device did not open, even if the player switched it on.
    sound->MusicOn = on && sound->AudioOpen();
    if (!on) sound->StopMusic(0);
    else if (sound->HasMusic("Menu0")) sound->PlayMusic("Menu0", -1, 2000);
  };
  services.openRegistration = [this] { OpenWebPage(web::WebPage::Registration); };
  services.changePassword = [this](const std::string& name, const std::string& oldDigest,
                                   const std::string& newDigest) {
    return Web().ChangePassword(name, oldDigest, newDigest);
  };
  TF_Opciones window(*w_.Host(), *w_.TF_Mensaje(), *w_.Lang(), std::move(services), w_.Config);
  window.EnterSavesName = firstStart;
  const OptionsResult result = window.ShowModal();
  if (result == OptionsResult::Ok) w_.ApplyOptions(window.Result());
  // Fatal ends the program as an exit already confirmed.
  if (result == OptionsResult::Fatal) w_.ExitConfirmed = w_.Frame.Quitting = true;
  return result;
}

WebService& GameFlow::Web() {
  // The service is made on first use and kept. Its context holds the language loaded at that
  // moment, or the built-in one when none is.
  if (!web_) {
    // Before the language is loaded (or in a window without one) the built-in texts answer.
    static const Language builtIn{std::string()};
    const Language& language = w_.Lang() ? *w_.Lang() : builtIn;
    WebContext context{w_.Config, language, w_.Automation(), w_.Host(), w_.TF_Mensaje(), &w_.ExitConfirmed};
    context.quitProgram = [this] { w_.ExitConfirmed = w_.Frame.Quitting = true; };
    // *ERR3*: the registration page; once it is closed the player logs in and the upload repeats.
    context.openRegistration = [this] {
      OpenWebPage(web::WebPage::RegistrationFromQuestion);
      RegistrationOpen = true;
    };
    // *ERR4* of an upload, "reintentar": log in again (the password was forgotten), upload again.
    context.logInAgain = [this] {
      if (LogInDuringFrame() && stageLoaded_ && !ChosenStage.empty()) Web().RepeatUpload();
    };
    context.serviceNotice = [this](const std::string& notice, bool pageAllowed) {
      ShowServiceNotice(notice, pageAllowed);
    };
    web_ = std::make_unique<WebService>(std::move(context));
  }
  return *web_;
}

HostedGame GameFlow::Listing() const {
  HostedGame game;
  // Player names go into the listing in lowercase.
  for (PlayerState* entry : w_.Frame.Players) game.playerNames.push_back(platform::ToLowerUtf8(Ship(entry)->Nombre));
  game.inStage = w_.Frame.GameRunning;
  if (!ChosenStage.empty()) {
    game.stageFolder = ChosenStage;
    // The stage and its level are listed only once a stage is chosen.
    game.level = chosenInfo_.level;
  }
  return game;
}

bool GameFlow::ChooseGame() {
  if (!w_.Host() || !w_.TF_Mensaje()) return false;
  TF_PartidasOnline games(*w_.Host(), *w_.TF_Mensaje(), Web());
  // The typed address is saved to the settings only on Ok; the session takes the join address and
  // port from the window.
  games.e_ip = w_.Config.Conexiones.IP;
  if (games.ShowModal() != GamesWindowResult::Ok) return false;
  w_.Config.Conexiones.IP = games.e_ip;
  w_.SaveSettings();
  w_.Session()->JoinAddress = games.JoinAddress;
  w_.Session()->JoinPort = static_cast<uint16_t>(games.JoinPort);
  return true;
}

void GameFlow::WebStep() {
  if (!web_) return;
  web_->Step();
  // Runs once after the registration page closes. The profile is cleared so LogIn asks again, and
  // a player who logs in gets the pending upload repeated.
  if (!RegistrationOpen || WebWindowOpen()) return;
  RegistrationOpen = false;
  w_.Config.Perfil.Nombre.clear();
  w_.Config.Perfil.Contrasenya.clear();
  // The upload is repeated only for a stage still loaded, as the first one was sent.
  if (LogInDuringFrame() && stageLoaded_ && !ChosenStage.empty()) web_->RepeatUpload();
}

bool GameFlow::LogInDuringFrame() {
  w_.Frame.LoopSuspended = true;
  const bool ok = LogIn();
  w_.Frame.LoopSuspended = false;
  w_.RestartFrameClock();
  return ok;
}

void GameFlow::UploadRecord(bool victory, bool onlineVictory) {
  TJugador& me = Me();
  const NetSession* session = w_.Session();
  web::UploadSituation situation;
  situation.stageLoaded = stageLoaded_ && !ChosenStage.empty();
  situation.scrollOffset = me.ScrollOffset;
  situation.reachedEnd = me.ResultCode == kResultCompleted;
  situation.sessionOpen = session && session->Connected();
  situation.subirOffline = w_.Config.Perfil.SubirOffline;
  const int index = StageIndex(ChosenStage);
  // Nothing is sent unless the upload rule says it is due and the stage is listed.
  if (!web::UploadDue(situation) || index < 0) return;
  const TrucosSettings& t = w_.Config.Trucos;
  const InputCommands* commands = w_.Commands();
  web::RecordUpload record;
  record.stage = stage::SharedStageName(w_.ProgramFolder(), Stages[index].folder);
  record.stageDigest = Stages[index].info.Digest;
  record.stageVersion = Stages[index].info.Version;
  record.score = me.Score;
  record.total = me.TotalScore;
  record.victory = victory;
  // Two or more players in the frame mark the record as online.
  record.online = w_.Frame.Players.size() >= 2;
  record.onlineVictory = onlineVictory;
  // Cheats count when invulnerability is on, the option limits exceed 2 or 4, or a cheat command
  // was used since the room was entered. Such a record is still sent, flagged, and the player is
  // told by a system line.
  record.cheats = t.Invulnerable || t.MaxOptions > 2 || t.MaxOptionsTotal > 4 ||
                  (commands && (commands->FullSetCheatUsed || commands->ItemCheatUsed || commands->AnyCheatUsed));
  if (record.cheats) PostSystemLine(w_.Lang()->Message("m96"));
  // The stage's replay proves the record on the service.
  const ReplayRecorder& recorder = w_.Recorder();
  const replay::Replay& last = recorder.Last();
  // The lobby's verifier plays offline games only: an online game's replay is not sent.
  if (!record.cheats && !recorder.LastFile().empty() && !last.online && last.stage == record.stage && last.score == record.score &&
      last.total == record.total && recorder.LastBytes().size() <= replay::kMaxReplayBytes)
    record.replay = recorder.LastBytes();
  Trace("record_upload", record.stage + " " + std::to_string(record.score) + " " + std::to_string(record.total) +
                             (record.cheats ? " cheats" : ""));
  Web().UploadRecord(record);
}

bool GameFlow::LogIn() {
  PerfilSettings& p = w_.Config.Perfil;
  // Asks until both a name and a password are kept; cancelling returns false and leaves this
  // pass's settings untouched.
  while (p.Nombre.empty() || p.Contrasenya.empty()) {
    if (!w_.Host() || !w_.TF_Mensaje()) return false;
    TF_Conectarse login(*w_.Host(), *w_.TF_Mensaje());
    login.OnRegister = [this] { OpenWebPage(web::WebPage::Registration); };
    login.e_nombre = p.Nombre;
    login.e_clave = p.Contrasenya;
    // Remember starts ticked when a password was kept.
    login.bcb_recordar = !p.Contrasenya.empty();
    if (login.ShowModal() != LogInResult::Ok) return false;
    p.Nombre = platform::ToLowerUtf8(login.e_nombre);
    // The field shows the kept digest until a password is typed; only the digest is kept.
    if (login.e_clave != p.Contrasenya) p.Contrasenya = login.e_clave.empty() ? "" : platform::Md5Hex(login.e_clave);
    if (w_.Ini()) {
      w_.Ini()->WriteString("Perfil", "Nombre", p.Nombre);
      // With remember unticked, the ini gets an empty password while this run keeps the digest in
      // memory.
      w_.Ini()->WriteString("Perfil", "Contrasenya", login.bcb_recordar ? p.Contrasenya : "");
      w_.Ini()->Save();
    }
  }
  return true;
}

// Opens the session (joining the address the games window gave). A new host is published on the
// web service, whose reachability check stands in when the router did not map the port.
bool GameFlow::OpenOnline(bool host) {
  NetSession& session = *w_.Session();
  const bool ok = session.OpenSession(host);
  Trace(host ? "host" : "join", ok ? "ok" : "failed");
  if (!ok || !host) return ok;
  const ConexionesSettings& c = w_.Config.Conexiones;
  ReachabilityRule rule;
  rule.check = c.Comprobar;
  // A host also counts as never connected when port mapping was asked for but did not succeed.
  rule.neverConnected = c.NuncaHaConectado || (c.MapearPuerto && !session.PortMapped());
  rule.lastPort = c.UltimoPuerto;
  // Days since the last guest, from the stored day number: a stored 45000 with today at 45010
  // gives 10, and 0 when nothing was stored.
  rule.daysSinceLastGuest = c.UltimaConexion > 0 ? TodayDayNumber() - c.UltimaConexion : 0;
  RepublishClock = 0;
  Web().PublishHostedGame(session.ListeningPort(), rule);
  // A host joins through the address the service reports.
  session.JoinAddress = Web().JoinAddress;
  return true;
}

void GameFlow::RefreshListing() {
  // A game played back (a replay) is listed nowhere.
  if (CurrentRole() != Role::Host || w_.Session()->PlayingBack()) return;
  RepublishClock = 0;
  Web().UpdateGame(Listing());
}

void GameFlow::RepublishStep(int elapsedMs) {
  // Frame time adds up until it passes the period; RefreshListing zeroes it when it republishes.
  RepublishClock += elapsedMs;
  if (RepublishClock > kRepublishPeriod) RefreshListing();
}

void GameFlow::EnterOnlineRoom() {
  if (CurrentRole() == Role::Host) {
    PlayOffline();   // the host's way in is the offline one: its stage is chosen anew, with the help line
    return;
  }
  // A guest keeps what it has: the host's stage information chooses its stage.
  if (w_.Sonido()) w_.Sonido()->StopMusic(0);
  w_.ChatViewShown = true;
  w_.ResultsShown = false;
  w_.Frame.GameState = 3;
}

void GameFlow::PlayOffline() {
  if (w_.Sonido()) w_.Sonido()->StopMusic(0);
  UnloadStage();
  w_.ChatViewShown = true;
  w_.ResultsShown = false;
  w_.Frame.GameState = 3;
  PostSystemLine(w_.Lang()->Message("m97"));
}

void GameFlow::UnloadStage() {
  // A host sends the stage information (with true) only when a stage had been chosen, so an unload
  // with nothing chosen sends nothing.
  const bool hadStage = !ChosenStage.empty();
  // The unload hook runs only for a stage that is actually loaded.
  if (stageLoaded_ && StageParts.unload) StageParts.unload();
  stageLoaded_ = false;
  ChosenStage.clear();
  chosenInfo_ = FlowStageInfo{};
  w_.SelectedStage.clear();
  NetSession* session = w_.Session();
  if (hadStage && session && session->Hosting()) session->SendStageInfo(0, true);
}

// ---- state 3: entering the room ----

void GameFlow::EnterRoom() {
  FrameState& f = w_.Frame;
  w_.TrimMemory();
  w_.DXSpriteEngine.Dead();
  // With less than a second left, a fresh fifteen-minute limit starts from now.
  if (f.SecondsLeft < 1) f.TimeLimitEnd = w_.Automation().GetClock().Ticks() + kTimeLimitOnEntry;
  Me().PlayState = kPlayStateInRoom;
  chatScroll_ = std::max(0, static_cast<int>(w_.ChatLog.size()) - kChatLinesShown);
  // The stage's music as it stands now, after any music change during play.
  const int music = StageParts.currentMusic ? StageParts.currentMusic() : chosenInfo_.musicNumber;
  // Music 0, or no loaded stage, gives the chat track; with music 3 and a stage loaded, the track
  // is Mapa3.
  const std::string track = stageLoaded_ && music > 0 ? "Mapa" + std::to_string(music) : "Chat";
  Trace("room_music", track);
  if (TSonido* s = w_.Sonido(); s && s->MusicOn) s->PlayMusic(track, -1, 0);
  // Results show only when a game runs and the room was shown since the last menu; ShowResults
  // itself waits while any player still plays.
  if (f.GameRunning && RoomShown) ShowResults();
  // Fire in the room is held back for kResultsReadMs after results appear.
  resultsHoldMs_ = w_.ResultsShown ? kResultsReadMs : 0;
  Me().ResetShip(false, false);
  Me().ShowShip(false);
  if (stageLoaded_ && !ChosenStage.empty()) {
    const int index = StageIndex(ChosenStage);
    if (index >= 0) {
      const std::optional<stage::StageLocation> where = stage::LocateStage(w_.ProgramFolder(), Stages[index].folder);
      // The stage record is written back into the stage's info ini only when that file is found
      // and loads.
      platform::IniFile info(where ? where->File(stage::kInfoIni) : std::string());
      if (where && info.Load()) {
        info.WriteInteger("Record", "Fase", w_.StageRecord);
        info.Save();
      }
    }
  }
  if (w_.TF_Mensaje()) w_.TF_Mensaje()->CloseWaitBox();
  if (w_.ChatFrame) w_.ChatFrame->Visible = false;
  const platform::Picture* panel = skin_.room.display.picture;
  // The panel starts closed, at its last frame, and Room slides it open.
  w_.ChatPanelOffset = panel ? panel->FrameCount() - 1 : 0;
  StartRequested = false;
  // With a chosen stage the selection goes to Play. Without one, offline play or a host goes to
  // the stage list, while a guest waits on Play with nothing highlighted.
  if (!ChosenStage.empty()) {
    RoomButton = kButtonPlay;
  } else if (CurrentRole() != Role::Guest) {
    RoomButton = kButtonStage;
    HighlightedStage = Stages.empty() ? -1 : 0;
  } else {
    RoomButton = kButtonPlay;
    HighlightedStage = -1;
  }
  f.GameState = 4;
  // Cheat use is counted afresh on each entry to the room.
  if (InputCommands* commands = w_.Commands())
    commands->FullSetCheatUsed = commands->ItemCheatUsed = commands->AnyCheatUsed = false;
}

// ---- state 4: the room ----

RoomSituation GameFlow::Situation() const {
  RoomSituation s;
  s.role = CurrentRole();
  s.stageChosen = !ChosenStage.empty();
  // Play with a chosen stage judges that stage; any other case judges the highlighted one.
  const int shown = RoomButton == kButtonPlay && s.stageChosen ? StageIndex(ChosenStage) : HighlightedStage;
  if (shown >= 0 && shown < static_cast<int>(Stages.size())) {
    s.highlightedPassed = Stages[shown].info.Completada;
    s.highlightedLevel = Stages[shown].info.Nivel;
  }
  s.playerLevel = PlayerLevel;
  s.gameOverDone = w_.LocalPlayer()->GameOverDone;
  s.everyPlayerHasStage = w_.Frame.EveryPlayerHasStage;
  s.everyPlayerInRoom = w_.Frame.EveryPlayerInRoom;
  s.gameRunning = w_.Frame.GameRunning;
  s.chatViewShown = w_.ChatViewShown;
  s.unreadChat = w_.UnreadChat;
  return s;
}

void GameFlow::Room() {
  FrameState& f = w_.Frame;
  RoomShown = true;
  WebStep();
  // A stage list that has shrunk past the highlight drops it.
  if (HighlightedStage >= static_cast<int>(Stages.size())) HighlightedStage = -1;
  w_.LocalPlayer()->PlayState = kPlayStateInRoom;
  if (f.GameRunning) {   // the camera on the leading ship while the others play
    w_.DXSpriteEngine.WorldX = -f.LeadPosition;
    w_.DXSpriteEngine.WorldY = 0;
  }
  if (!ChosenStage.empty()) w_.MoveSprites(true);

  const RoomSituation situation = Situation();
  const PlayButton play = PlayButtonState(situation);
  const std::array<int, 4> states = RoomButtonStates(situation);
  ChatEditStep();
  resultsHoldMs_ = std::max(0, resultsHoldMs_ - f.RawElapsed);
  // With the chat open and text typed, the buttons ignore the keys, which belong to the edit line.
  // On the stage button the keys stay with the stage search.
  const bool ignoreInput = w_.ChatViewShown && RoomButton != kButtonStage && !w_.e_chat.Text.empty();
  room_.Draw(w_, BuildView(states, ignoreInput));

  const platform::Picture* panel = skin_.room.display.picture;
  const double closed = panel ? panel->FrameCount() - 1 : 0;
  // The panel closes when neither chat nor results are shown or a start was asked for, and opens
  // otherwise, one frame per 64 ms. With 32 ms elapsed it moves half a frame.
  if ((!w_.ChatViewShown && !w_.ResultsShown) || StartRequested) {
    if (w_.ChatPanelOffset < closed)
      w_.ChatPanelOffset = std::min(closed, w_.ChatPanelOffset + f.RawElapsed / 64.0);
    else
      w_.ChatPanelOffset = closed;
  } else if (w_.ChatPanelOffset > 0) {
    w_.ChatPanelOffset = std::max(0.0, w_.ChatPanelOffset - f.RawElapsed / 64.0);
  }
  // The stage starts only once the panel is fully closed, so state 5 follows the closing slide.
  if (StartRequested && w_.ChatPanelOffset == closed) {
    f.GameState = 5;
    return;
  }
  if (!ignoreInput) RoomInput(states, play);
}

// The chat edit line shows under the open chat view; new lines keep the view at its end when it
// was there.
void GameFlow::ChatEditStep() {
  // The edit line is open only with chat or results shown, the panel fully open and no start asked
  // for; closing it clears the typed text.
  const bool open = (w_.ChatViewShown || w_.ResultsShown) && !StartRequested && w_.ChatPanelOffset <= 0;
  if (w_.e_chat.Shown && !open) w_.e_chat.Clear();
  w_.e_chat.Shown = open;
  const int size = static_cast<int>(w_.ChatLog.size());
  // The view follows new lines when it was on the last page of the lines seen last frame. With 20
  // lines seen and 9 shown, any scroll of 11 or more jumps to the new end.
  const bool atEnd = chatScroll_ >= static_cast<int>(chatLinesSeen_) - kChatLinesShown;
  if (atEnd) chatScroll_ = std::max(0, size - kChatLinesShown);
  chatScroll_ = std::min(chatScroll_, std::max(0, size - kChatLinesShown));
  chatLinesSeen_ = w_.ChatLog.size();
}

RoomView GameFlow::BuildView(const std::array<int, 4>& states, bool ignoreInput) {
  RoomView v;
  // Away from the stage button a chosen stage is previewed; on it, the highlighted one.
  const int shown = RoomButton != kButtonStage && !ChosenStage.empty() ? StageIndex(ChosenStage) : HighlightedStage;
  v.showPreview = (!ChosenStage.empty() || RoomButton == kButtonStage) && shown >= 0;
  if (shown >= 0 && shown < static_cast<int>(Stages.size())) {
    const stage::StageListing& entry = Stages[shown];
    v.lcdShown = true;
    stage::StageTexts texts = stage::ShownTexts(entry, w_.Lang()->CurrentName());
    v.stageName = std::move(texts.name);
    v.stageLevel = entry.info.Nivel;
    v.notes = std::move(texts.notes);
    v.passed = entry.info.Completada;
    v.denied = entry.info.Nivel > PlayerLevel;
    v.preview = StageParts.preview ? StageParts.preview(entry) : nullptr;
    // A preview is looked up by folder, loaded once from the stage's file into the preview list,
    // and replaced by the default picture when neither exists.
    if (!v.preview) {
      platform::Picture* own = w_.DXImageListPreviews.Find(entry.folder);
      if (!own && !entry.previewPath.empty() &&
          w_.DXImageListPreviews.AddFromFile(entry.folder, entry.previewPath))
        own = w_.DXImageListPreviews.Find(entry.folder);
      v.preview = own ? own : w_.DXImageList.Find("PreviewDefecto");
    }
  }
  // The word over the preview is t27 when there is no preview, t25 for a passed stage, t26 for a
  // stage above the player's level, and none otherwise.
  const char* word = !(v.showPreview && v.preview) ? "t27" : v.passed ? "t25" : v.denied ? "t26" : nullptr;
  if (word) v.previewWord = w_.Lang()->Text("Textos", word);
  SortPlayers(w_.Frame.Players, w_.Frame.GameRunning);
  for (PlayerState* entry : w_.Frame.Players) {
    // At most kRoomPlayers rows, taken after sorting.
    if (v.players.size() >= kRoomPlayers) break;
    const TJugador* p = Ship(entry);
    const bool hasStage = p->StageMatch || (p->IsLocal && !ChosenStage.empty());
    // Led 0 is playing, 1 has the stage and 2 has not; the local player counts as having the stage
    // once one is chosen.
    const int led = p->PlayState == kPlayStatePlaying ? 0 : hasStage ? 1 : 2;
    // Total scores show while a game runs, stage scores otherwise.
    v.players.push_back({p->Nombre, w_.Frame.GameRunning ? p->TotalScore : p->Score, led});
  }
  v.lives = Me().Lives;
  v.buttonStates = states;
  v.selectedButton = RoomButton;
  v.buttonsIgnoreInput = ignoreInput;
  v.chatPanelOffset = w_.ChatPanelOffset;
  v.chatViewShown = w_.ChatViewShown;
  v.resultsShown = w_.ResultsShown;
  v.secondsLeft = w_.Frame.SecondsLeft;
  v.chatLog = &w_.ChatLog;
  v.chatScroll = chatScroll_;
  v.chatEditShown = w_.e_chat.Shown;
  v.chatEditText = w_.e_chat.Text;
  v.localName = Me().Nombre;
  v.systemName = w_.Lang()->Button(8);
  v.results = &Results;
  v.resultsTitle = w_.Lang()->Message(ResultsTitleKey(Results.status));
  v.placeMarks = platform::Split(w_.Lang()->Message("m109"), ',');
  if (const NetSession* session = w_.Session()) {
    const NetSession::StageTransferView t = session->StageTransfer();
    v.transferShown = t.shown;
    v.transferAsking = t.asking;
    // The transfer fraction is 0 until the size is known. Sizes round up to whole KB, so 1500
    // bytes show as 2.
    v.transferFraction = t.total > 0 ? static_cast<double>(t.received) / static_cast<double>(t.total) : 0;
    const std::string kb = std::to_string((t.total + 1023) / 1024);
    // The folder name arrives in CP1252 and is converted for display.
    const std::string folder = platform::ToUtf8(t.folder, "CP1252");
    v.transferCaption =
        t.asking ? platform::ReplaceAll(platform::ReplaceAll(w_.Lang()->Message("m110"), "%d", folder), "%s", kb)
                 : platform::ReplaceAll(w_.Lang()->Message("m111"), "%d", folder) + " " +
                       std::to_string((t.received + 1023) / 1024) + " / " + kb + " KB";
    v.silentLines = session->SilentLinkLines();
  }
  return v;
}

void GameFlow::RoomInput(const std::array<int, 4>& states, const PlayButton& play) {
  platform::Input& in = w_.DXInput;
  MessageWindows* messages = w_.TF_Mensaje();
  Language& lang = *w_.Lang();
  const bool offlineOrHost = CurrentRole() != Role::Guest;
  // Yes is answer 1 of the box; without message windows the answer counts as no.
  auto ask = [&](const char* key) {
    return messages && messages->ShowMessageBox(lang.Message(key), lang.Button(3), "", lang.Button(4)) == 1;
  };
  // Each key branch that may show a box restarts the frame clock, so time spent in the box is not
  // one frame's elapsed time.
  auto afterModal = [&] { w_.RestartFrameClock(); };

  switch (RoomButton) {
    case kButtonChat:
      if (in.WentDown(InputState::Right)) RoomButton = kButtonPlay;
      // Up closes the chat view and Down opens it; both mark the chat as read.
      if (in.WentDown(InputState::Up)) w_.ChatViewShown = w_.UnreadChat = false;
      if (in.WentDown(InputState::Down)) {
        w_.ChatViewShown = true;
        w_.UnreadChat = false;
      }
      break;
    case kButtonPlay:
      if (in.WentDown(InputState::Right)) {
        RoomButton = kButtonLeave;
      } else if (in.WentDown(InputState::Left)) {
        RoomButton = kButtonChat;
        // Moving to Chat turns results that are shown into the chat view.
        if (w_.ResultsShown) {
          w_.ResultsShown = false;
          w_.ChatViewShown = true;
        }
      } else if (in.WentDown(InputState::Button1) && resultsHoldMs_ <= 0) {
        if (play.state == kNotUsable) {
          if (messages) messages->ShowMessageBox(lang.Message(play.reasonKey), "", lang.Button(1));
          Trace("play_refused", play.reasonKey);
          afterModal();
        } else if (play.state == kUsable || ask("m27")) {
          afterModal();
          StartGame();
        }
      }
      break;
    case kButtonLeave:
      if (in.WentDown(InputState::Left)) {
        RoomButton = kButtonPlay;
      } else if (in.WentDown(InputState::Right) && offlineOrHost) {
        RoomButton = kButtonStage;
        if (HighlightedStage < 0 && !Stages.empty()) HighlightedStage = 0;
      } else if (in.WentDown(InputState::Button1)) {
        // A usable Leave goes through LeaveRoom's own question. Otherwise m28 is asked here and
        // LeaveRoom asks nothing more.
        if (states[kButtonLeave] == kUsable) {
          LeaveRoom(true);
        } else if (ask("m28")) {
          LeaveRoom(false);
        }
        afterModal();
      }
      break;
    case kButtonStage:
      if (HighlightedStage < 0 && !Stages.empty()) HighlightedStage = 0;
      if (in.WentDown(InputState::Down) || in.WentDown(InputState::Up)) {
        HighlightedStage =
            MoveStageHighlight(HighlightedStage, in.WentDown(InputState::Down) ? 1 : -1, static_cast<int>(Stages.size()));
        room_.RestartNotes();
      } else if (in.WentDown(InputState::Left)) {
        RoomButton = kButtonLeave;
        // Leaving the stage button puts the highlight back on the chosen stage, or on none.
        HighlightedStage = ChosenStage.empty() ? -1 : StageIndex(ChosenStage);
        if (InputCommands* commands = w_.Commands()) commands->StageSearch.clear();   // a new search next time
      } else if (in.WentDown(InputState::Button1) && HighlightedStage >= 0 &&
                 (ChosenStage.empty() || StageIndex(ChosenStage) != HighlightedStage)) {
        const stage::TInfoMapa& info = Stages[HighlightedStage].info;
        switch (ChooseStage(info.Completada, info.Nivel, PlayerLevel, states[kButtonStage])) {
          case StageChoice::Passed:
            if (messages) messages->ShowMessageBox(lang.Message("m29"), "", lang.Button(1));
            break;
          case StageChoice::LevelTooHigh:
            if (messages) messages->ShowMessageBox(lang.Message("m30"), "", lang.Button(1));
            break;
          case StageChoice::Choose:
            ChooseHighlighted();
            break;
          case StageChoice::Ask:
            if (ask("m31")) ChooseHighlighted();
            break;
          case StageChoice::NotAllowed:
            break;
        }
        afterModal();
      }
      break;
    default:
      RoomButton = kButtonStage;
      break;
  }
}

bool GameFlow::ChooseHighlighted() {
  // Needs HighlightedStage to be a valid index into Stages.
  const stage::StageListing& entry = Stages[HighlightedStage];
  FlowStageInfo info;
  info.folder = entry.folder;
  info.name = entry.info.Nombre;
  info.level = entry.info.Nivel;
  // The stage chosen before goes first: loading the new one takes the place of the old one's map.
  UnloadStage();
  bool loaded = false;
  if (StageParts.load) {
    loaded = StageParts.load(entry.folder, info);
  } else {
    stage::StageLoadResult r = stage::LoadStage(w_.ProgramFolder(), entry.folder, TodayDayNumber(), nullptr);
    loaded = r.status == stage::LoadStatus::Loaded;
    if (loaded) {
      info.timeLimit = r.stage->config.Tiempo;
      info.level = r.stage->config.Nivel;
      info.musicNumber = 0;   // the stage's music is the running stage's to load
    } else if (r.status == stage::LoadStatus::Refused) {
      w_.ShowMessage(r.error.text);
    }
  }
  Trace("stage_chosen", loaded ? entry.folder : "refused " + entry.folder);
  if (!loaded) return false;
  // On success the choice is stored in four places kept in step: stageLoaded_, ChosenStage, the
  // window's SelectedStage and chosenInfo_. UnloadStage clears all four together.
  stageLoaded_ = true;
  ChosenStage = entry.folder;
  w_.SelectedStage = entry.folder;
  chosenInfo_ = info;
  RoomButton = kButtonPlay;
  w_.e_chat.Clear();
  if (NetSession* session = w_.Session(); session && session->Hosting()) {
    session->SendStageInfo(0, false);
    session->SendStageInfo(0, false);
  }
  RefreshListing();   // the listing shows the new stage
  return true;
}

void GameFlow::ListStagesAgain() {
  // Keeps the highlight on the same folder across a new listing; a folder gone from the list drops
  // it to -1.
  const std::string highlighted =
      HighlightedStage >= 0 && HighlightedStage < static_cast<int>(Stages.size()) ? Stages[HighlightedStage].folder : "";
  Stages = StageParts.list ? StageParts.list() : stage::ListStages(w_.ProgramFolder());
  HighlightedStage = highlighted.empty() ? -1 : StageIndex(highlighted);
}

bool GameFlow::ChooseStageFolder(const std::string& folder) {
  const int index = StageIndex(folder);
  if (index < 0) return false;
  HighlightedStage = index;
  // A folder that is not listed returns false and leaves the highlight as it was.
  return ChooseHighlighted();
}

void GameFlow::StartChosenStage(double from) {
  // A negative start position counts as 0; StageStart takes this value and zeroes it.
  startFrom_ = std::max(0.0, from);
  // Only these two cheat flags are cleared here; AnyCheatUsed keeps its value.
  if (InputCommands* commands = w_.Commands()) commands->FullSetCheatUsed = commands->ItemCheatUsed = false;
  StartGame();
  // Goes straight to the stage start, without waiting for the room's panel to close.
  w_.Frame.GameState = 5;
}

void GameFlow::StartGame() {
  StartRequested = true;
  w_.Frame.ResultStatus = 3;
  if (w_.Sonido()) w_.Sonido()->StopMusic(0);
  // A negative limit is clamped to 0. A 300 s limit stores an end 300000 past the current ticks.
  const int limit = std::max(0, chosenInfo_.timeLimit);
  w_.Frame.TimeLimitEnd = w_.Automation().GetClock().Ticks() + static_cast<int64_t>(limit) * 1000;
  Trace("start", std::to_string(limit));
  // A host sends the player list before the start, and the start carries the limit in ms.
  if (NetSession* session = w_.Session(); session && session->Hosting()) {
    session->SendPlayerList(0);
    session->SendStart(limit * 1000LL);
  }
}

void GameFlow::StartFromHost(int64_t timeLimitMs) {
  FrameState& f = w_.Frame;
  f.TimeLimitEnd = w_.Automation().GetClock().Ticks() + timeLimitMs;
  // A repeated start only resets the limit. The first one marks the game running and, for a guest
  // in the room with a stage chosen, starts as StartGame does but sends nothing.
  if (f.GameRunning) return;
  f.GameRunning = true;
  if (ChosenStage.empty() || f.GameState != 4) return;
  StartRequested = true;
  f.ResultStatus = 3;
  if (w_.Sonido()) w_.Sonido()->StopMusic(0);
  Trace("start", std::to_string(timeLimitMs / 1000));
}

void GameFlow::StageClearedByPeer() {
  FrameState& f = w_.Frame;
  if (f.GameState == 6) {
    if (TSonido* s = w_.Sonido()) {
      s->StopMusic(0);
      s->CrossFadeMusic("FinNivel", 0, 0);
    }
    // During play a peer's clear ends the local stage too.
    f.GameState = 7;
    // The enemy that ends the stage dies here too (the stage-end state keeps it from ending the
    // stage a second time).
    for (const std::vector<TEnemigo*>* list : {&w_.Enemies, &w_.Bases})
      for (TEnemigo* enemy : *list)
        if (enemy->EndsStage && !enemy->Dying) {
          enemy->Die();
          // Only the first such enemy not already dying is killed.
          return;
        }
    return;
  }
  // Outside play the clear is booked directly: the level rises and the stage is marked passed.
  PlayerLevel = LevelAfterClear(PlayerLevel, chosenInfo_.level);
  const int index = StageIndex(ChosenStage);
  if (index >= 0) Stages[index].info.Completada = true;
}

void GameFlow::LeaveRoom(bool ask) {
  // A window without its language (and windows) leaves without asking or showing anything.
  MessageWindows* messages = w_.Lang() ? w_.TF_Mensaje() : nullptr;
  if (ask && messages) {
    Language& lang = *w_.Lang();
    if (CurrentRole() == Role::Host) {
      const int answer = messages->ShowMessageBox(lang.Message("m94"), lang.Button(6), lang.Button(9), lang.Button(2));
      // Of the host's three answers, 2 unloads the stage and stays, 1 leaves, and any other stays.
      if (answer == 2) UnloadStage();
      if (answer != 1) return;
    } else if (messages->ShowMessageBox(lang.Message("m36"), lang.Button(3), "", lang.Button(4)) != 1) {
      return;
    }
  }
  if (messages) messages->ShowWaitBox(w_.Lang()->Message("m59"));
  w_.OutBuffer.clear();
  w_.SaveSettings();
  // The role is read before the session closes, so a host's game can be deleted from the listing
  // afterwards.
  const bool wasHost = CurrentRole() == Role::Host;
  if (NetSession* session = w_.Session(); session && session->Connected()) {
    try {
      session->CloseSession();
    } catch (...) {
      // Leaving goes on.
    }
  }
  Trace("leave_room");
  w_.Frame.GameState = 1;
  if (wasHost) Web().DeleteGame();
}

// ---- the results ----

void GameFlow::ShowResults() {
  // The results wait while any player still plays; a later call fills them once all have finished.
  for (PlayerState* p : w_.Frame.Players)
    if (p->PlayState == kPlayStatePlaying) return;
  if (TSonido* s = w_.Sonido(); s && s->MusicOn) s->PlayMusic("Chat", -1, 0);
  w_.ResultsShown = true;
  SortPlayers(w_.Frame.Players, true);
  std::vector<ResultEntry> players;
  for (PlayerState* entry : w_.Frame.Players) {
    const TJugador* p = Ship(entry);
    players.push_back({p->Nombre, p->TotalScore, p->ResultCode, p->IsLocal, p->PlayerIndex});
  }
  Results = FillResults(players);
  w_.Frame.ResultStatus = Results.status;
  const TJugador& me = Me();
  // The local ship is first when it leads the sorted list.
  const bool first = !w_.Frame.Players.empty() && Ship(w_.Frame.Players.front()) == &me;
  const web::VictoryFlags flags =
      web::VictoryOf(me.ResultCode == kResultCompleted, me.TotalScore, first, w_.Frame.Players.size());
  UploadRecord(flags.victory, flags.onlineVictory);
  // The GameOverDone flags reset and the game stops running, so one game's results are filled
  // once.
  for (PlayerState* entry : w_.Frame.Players) Ship(entry)->GameOverDone = false;
  w_.Frame.GameRunning = false;
  w_.ChatViewShown = false;
  w_.Automation().TraceEvent("results", {{"status", Results.status},
                                         {"title", w_.Lang()->Message(ResultsTitleKey(Results.status))},
                                         {"first", Results.rows[0].Name},
                                         {"score", Results.rows[0].Score},
                                         {"code", Results.rows[0].ResultCode}});
}

void GameFlow::EndLocalGame(int resultCode) {
  // The result code is stored in one byte.
  Me().ResultCode = static_cast<uint8_t>(resultCode);
  Me().GameOverDone = true;
  // Back to room entry, where the results show once no player is still playing.
  w_.Frame.GameState = 3;
}

void GameFlow::StageCleared() { w_.Frame.GameState = 7; }

// ---- state 5: the stage start ----

void GameFlow::StageStart() {
  // Typed cheat text is dropped before each stage.
  if (InputCommands* commands = w_.Commands()) commands->TypedText.clear();
  w_.ResultsShown = false;
  StageStartSteps steps;
  steps.begun = [this] {
    if (w_.TF_Mensaje()) w_.TF_Mensaje()->CloseWaitBox();
    RefreshListing();   // the listing says "in stage"
    w_.Cursor.Set({false, CursorShape::Arrow});
    w_.GameMessages.clear();
    for (const std::string& notice : w_.QuietNotices) w_.GameMessages.push_back("CPU: " + notice);
    w_.QuietNotices.clear();
  };
  steps.clearSprites = StageParts.clearSprites;
  steps.restart = StageParts.restart;
  steps.drawStart = [this] {
    w_.DXDraw.BeginScene();
    w_.DXDraw.Fill(0x000000);
    hud_.Draw();
    if (platform::Picture* start = w_.DXImageList.Find("start"))
      platform::DrawPictureAt(w_.DXDraw.Renderer(), *start, 0, w_.Frame.LayoutOffset + 280, 232);
    w_.PresentFrame();
  };
  steps.startAt = StageParts.startAt;
  // The world at the start position: 0, or a test play's scroll position with the stage's events
  // as a run from the start leaves them there.
  const double from = std::exchange(startFrom_, 0.0);
  steps.startMusic = [this, from] {
    // From 0, music 1 plays when the stage has any music; a test play from further in takes the
    // music current at that point.
    int music = chosenInfo_.musicNumber >= 1 ? 1 : 0;
    if (from > 0 && StageParts.startAt && StageParts.currentMusic) music = StageParts.currentMusic();
    if (music >= 1 && w_.Sonido()) {
      w_.Sonido()->CrossFadeMusic("Mapa" + std::to_string(music), -1, 0);
      // The number of the track now playing is kept for EnterRoom's choice of track.
      chosenInfo_.musicNumber = music;
    }
  };
  steps.drawSprites = [this] {   // on the window, over the start frame
    w_.DXSpriteEngine.Draw(w_.DXDraw.Renderer());
    w_.DXDraw.DrawnOver();
  };
  game::StageStart(w_.Play(), from, steps);
}

// ---- state 6: playing ----

void GameFlow::Playing() {
  PlayingStep(w_.Play());
  try {
    hud_.GameFrame(w_.Frame.RawElapsed);
  } catch (...) {
    // A fault of the game frame never stops the loop.
  }
}

// ---- state 7: the stage clear ----

void GameFlow::StageClear() {
  // The HUD keeps drawing during the clear. Once the clear step reports done, the level rises by
  // the stage's level rule and the stage is marked passed, as StageClearedByPeer does outside
  // play.
  const bool done = StageClearStep(w_.Play());
  hud_.GameFrame(w_.Frame.RawElapsed);
  if (!done) return;
  PlayerLevel = LevelAfterClear(PlayerLevel, chosenInfo_.level);
  const int index = StageIndex(ChosenStage);
  if (index >= 0) Stages[index].info.Completada = true;
  Trace("stage_clear", std::to_string(PlayerLevel));
  w_.Frame.GameState = 3;
}

}  // namespace game
