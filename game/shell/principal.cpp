#include "game/shell/principal.h"

#include <SDL.h>
#include <SDL_net.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/autopilot/autoplay.h"
#include "game/net/enemy_messages.h"
#include "game/net/session.h"
#include "game/play/simulation.h"
#include "game/player/jugador.h"
#include "game/replay/recorder.h"
#include "game/replay/replay_run.h"
#include "game/shell/flow.h"
#include "game/shell/input_commands.h"
#include "game/shell/play_wiring.h"
#include "game/shell/splash.h"
#include "game/stage/game_stages.h"
#include "platform/key_codes.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace game {
namespace {

// The sound effects, in loading order; each is Sonidos\<name>.wav.
constexpr const char* kSoundNames[] = {
    "DisparoNormal", "Muerte", "Laser", "Meteo", "Screw", "Ripple", "UpLaser", "CogerCapsula",
    "CogerArma", "Explosion1", "Explosion2", "Explosion3", "Explosion4", "DisparoFallado",
    "Disparo1", "Disparo2", "Disparo3", "Pause", "Error", "Chat", "JugadorEntra", "JugadorSale",
    "Vida", "Wall", "Regenerative", "Esqueleto", "DisparoEnemigo"};

}  // namespace

TF_Principal::TF_Principal(platform::Automation& automation, std::string programFolder, std::string writeFolder)
    : play_(std::make_unique<Simulation>(PlayParts{&automation, &DXImageList, &DXImageListEnemigos, &DXInput, &Config})),
      Frame(play_->Frame),
      DXSpriteEngine(play_->Engine),
      PlayerByIndex(play_->PlayerByIndex),
      WatchedPlayer(play_->WatchedPlayer),
      NextExtraLife(play_->NextExtraLife),
      StageRecord(play_->StageRecord),
      OutBuffer(play_->OutBuffer),
      Hosting(play_->Hosting),
      Enemies(play_->Enemies),
      Bases(play_->Bases),
      EnemyById(play_->EnemyById),
      automation_(automation),
      root_(std::move(programFolder)),
      writeFolder_(writeFolder.empty() ? root_ : std::move(writeFolder)),
      loop_(automation.GetClock(), Frame, *this) {
  Hooks.stateSteps[0] = [this] { StartupCheck(); };
  flow_ = std::make_unique<GameFlow>(*this);
  flow_->Install();
  commands_ = std::make_unique<InputCommands>(*this);
  session_ = std::make_unique<NetSession>(*this);
  session_->Install();
  WirePlay(*this);
  InstallEnemyHooks(*this);
  InstallNetEnemyHooks(*this);
  autoplay_ = std::make_unique<Autoplay>(*this);
  autoplay_->Install();
  recorder_ = std::make_unique<ReplayRecorder>(*this);   // after the autopilot: it records what the ship reads
  recorder_->Install();
  replays_ = std::make_unique<ReplayRun>(*this);
  replays_->Install();
  DXDraw.SetRendererReleaseHandler([this](SDL_Renderer* renderer) {
    if (Ui.Ready() && Ui.Renderer() == renderer) Ui.Shutdown();
    if (flow_) flow_->ReleaseTextures(renderer);
    for (platform::ImageList* list : {&DXImageList, &DXImageListEnemigos, &DXImageListMapa, &DXImageListPreviews})
      list->ReleaseTextures(renderer);
  });
}

TF_Principal::~TF_Principal() {
  DXSpriteEngine.Clear();
  DXDraw.Close();
  sonido_.reset();
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TJugador* TF_Principal::LocalPlayer() { return play_->LocalPlayer(); }
void TF_Principal::SetLocalPlayer(TJugador* ship) { play_->SetLocalPlayer(ship); }
EnemyContext& TF_Principal::Enemigos() { return play_->Enemigos(); }
ShipContext& TF_Principal::Ships() { return play_->Ships(); }

std::string TF_Principal::DataPath(std::string_view relative) const {
  return platform::ResolvePath(root_, relative);
}

std::string TF_Principal::WritePath(std::string_view relative) const {
  return platform::ResolvePath(writeFolder_, relative);
}

bool TF_Principal::FormCreate() {
  firstShow_ = true;
  Frame.Quitting = false;
  Frame.LoopSuspended = true;
  platform::Display::PrepareVideo();
  videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!videoStarted_) platform::LogWarning(std::string("No video system: ") + SDL_GetError());

  // The settings file stays open for the whole run; it is created by the first save.
  // In UTF-8, so names and passwords in any script are kept. A read-only install keeps them in
  // the per-user folder, starting from the program folder's file.
  const std::string settings = WritePath(kSettingsFileName);
  std::string shipped;
  if (writeFolder_ != root_ && !platform::FileExists(settings) && platform::ReadFileBytes(DataPath(kSettingsFileName), shipped))
    platform::WriteFileBytes(settings, shipped);
  ini_ = std::make_unique<platform::IniFile>(settings, platform::kUtf8Profile);
  TF_Inicio splash;
  const std::string logo = ini_->ReadString("Graficos", "Logo", "Logo.bmp");
  std::string message;
  if (!splash.Create(DataPath("graficos\\" + logo), logo, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kWindowTitle, message.c_str(), nullptr);
    automation_.TraceEvent("fatal", {{"message", message}});
    return false;
  }
  SDL_PumpEvents();

  ListFlags();
  language_ = std::make_unique<Language>(root_);
  language_->ListLanguages(ini_->ReadString("Configuracion", "Idioma", Language::kDefaultName));
  language_->LoadLanguage(language_->CurrentName());

  // TF_Mensaje: the message and wait windows, drawn over the last game frame.
  windowHost_ = std::make_unique<WindowHost>(WindowHost{Ui, automation_, DXInput, *language_, Cursor,
                                                        Frame.LoopSuspended, [this] { DXDraw.EndScene(); }});
  // Under every window the session goes on: no window of this copy holds up the others.
  windowHost_->background = [this] {
    if (flow_) flow_->WebWindowStep(false);
    if (session_) session_->PollUnderWindow();
  };
  windowHost_->afterWindow = [this] { RestartFrameClock(); };
  windowHost_->drawingFrame = [this] { return DXDraw.InScene(); };
  messages_ = std::make_unique<MessageWindows>(*windowHost_);
  Hooks.confirmClose = [this] {
    const int button =
        messages_->ShowMessageBox(language_->Message("m24"), language_->Button(3), "", language_->Button(4));
    return button == 1 || button == 0;  // a window that could not ask counts as confirmed
  };
  Hooks.showMessage = [this](const std::string& text) { messages_->ShowMessageBox(text, "", language_->Button(1)); };

  sonido_ = std::make_unique<TSonido>([this](std::string_view key, std::string_view file) {
    if (key != "m99") {
      Notice(language_->Message(key), std::string(file));
      return;
    }
    // A machine without a sound device is told once, quietly: the log, and a line of the
    // in-game chat when the first stage starts.
    const std::string text(platform::Trim(language_->Message(key)));
    platform::LogWarning(text);
    QuietNotices.push_back(text);
  });

  DXImageList.LoadDxg(DataPath("Graficos\\graficos.dxg"));
  DXImageListEnemigos.LoadDxg(DataPath("Enemigos\\enemigos.dxg"));

  LoadSettings();
  // The ship of this machine: player 1 until an online game gives it its number.
  TJugador* me = TJugador::Create(Ships(), 1, true, Config.Perfil.Nombre);
  play_->SetLocalPlayer(me);
  me->ApplySettings(Config);
  me->LoadShipImage(true);
  windowHost_->translucent = Config.Pantalla.VTransparentes;

  ChatFrame = DXSpriteEngine.Make<platform::ImageSprite>(DXImageList.Find("MarcoChat"));
  ChatFrame->Z = 100;
  ChatFrame->AnimLooped = false;
  ChatFrame->AnimSpeed = 0;
  ChatFrame->Mode = platform::DrawMode::Alpha;
  ChatFrame->Alpha = 100;
  ChatFrame->Visible = false;

  LoadSoundsAndMusic();
  stages_ = std::make_unique<GameStages>(StageContextOf(*this));
  InstallStageHooks(*this, *stages_);
  InstallEnemyStageHooks(*this, *stages_);
  SelectedStage.clear();
  if (Hooks.loadSkin) Hooks.loadSkin();
  platform::SetProcessPriority(Config.Configuracion.Prioridad);
  Cursor.Set({false, CursorShape::Arrow});

  InGameChatShown = true;
  ChatViewShown = true;
  ResultsShown = false;
  ChatPanelOffset = 0;
  UnreadChat = false;

  // A version other than this one marks the first start of this version (SaveSettings writes
  // it at every exit).
  const double version = ini_->ReadFloat("Version", "Version", 0);
  if (std::lround(version * 100) != std::lround(kVersion * 100)) FirstStartActions();
  automation_.TraceEvent("startup", {{"first_start", FirstStartOfVersion}});

  Frame.GameState = 0;
  Frame.LoopSuspended = false;
  splash.Close();
  ExitConfirmed = false;
  return true;
}

void TF_Principal::ListFlags() {
  FlagNames.clear();
  for (const std::string& file : platform::ListFiles(DataPath("Paises"), ".gif"))
    FlagNames.push_back(platform::ToLowerUtf8(file.substr(0, file.size() - 4)));
}

void TF_Principal::LoadSoundsAndMusic() {
  sonido_->LoadMusic("GameOver", DataPath("Musica\\gameover.mp3"));
  sonido_->LoadMusic("FinNivel", DataPath("Musica\\endlevel.mp3"));
  sonido_->SetMusicVolume(MixerVolume(Config.Volumen.Musica));
  for (const char* name : kSoundNames) sonido_->LoadSound(name, DataPath(std::string("Sonidos\\") + name + ".wav"));
  for (const char* name : kSoundNames) sonido_->SetSoundVolume(name, MixerVolume(Config.Volumen.Sonido));
}

void TF_Principal::FirstStartActions() {
  FirstStartOfVersion = true;
  // Open and close a listening socket on the game's port once, so that a desktop firewall asks
  // its question now rather than during the first online game. Any failure is ignored.
  bool probed = false;
  if (SDLNet_Init() == 0) {
    IPaddress address;
    if (SDLNet_ResolveHost(&address, nullptr, kProbePort) == 0) {
      if (TCPsocket socket = SDLNet_TCP_Open(&address)) {
        SDLNet_TCP_Close(socket);
        probed = true;
      }
    }
    SDLNet_Quit();
  }
  automation_.TraceEvent("first_start", {{"port_probe", probed}, {"port", kProbePort}});
}

bool TF_Principal::WideScreenAvailable() const {
  if (!videoStarted_) return false;
  for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w >= platform::Display::kWideWidth &&
        mode.h >= platform::Display::kHeight)
      return true;
  }
  return false;
}

bool TF_Principal::LoadSettings() {
  if (!ini_) return false;
  Config = ReadSettings(*ini_, WideScreenAvailable());
  // A file of an older version may hold a clear password: keep only its digest, on disk too.
  if (ini_->ReadString("Perfil", "Contrasenya", "") != Config.Perfil.Contrasenya) {
    ini_->WriteString("Perfil", "Contrasenya", Config.Perfil.Contrasenya);
    ini_->Save();
  }
  if (sonido_) {
    sonido_->MusicOn = sonido_->AudioOpen() && Config.Volumen.MusicaOn;
    sonido_->SoundOn = sonido_->AudioOpen() && Config.Volumen.SonidosOn;
  }
  DXPFPeques.SetPicture(DXImageList.Find("FontsPequesAzul"));
  DXPFPeques.SetAlphabet(Config.Fonts.AlfabetoPeques);
  DXPFGrandes.SetPicture(DXImageList.Find("FontsGrandesAzul"));
  DXPFGrandes.SetAlphabet(Config.Fonts.AlfabetoGrandes);
  return true;
}

bool TF_Principal::SaveSettings() {
  if (!ini_ || SettingsKept) return false;
  if (DXDraw.IsOpen()) {
    Config.Pantalla.PantallaCompleta = DXDraw.Options().fullScreen;
    Config.Pantalla.AceleracionHardware = DXDraw.Options().hardware;
  }
  // Without an audio device the flags are off for this run only; the user's choice is kept.
  if (sonido_ && sonido_->AudioOpen()) {
    Config.Volumen.MusicaOn = sonido_->MusicOn;
    Config.Volumen.SonidosOn = sonido_->SoundOn;
  }
  if (language_) Config.Configuracion.Idioma = language_->CurrentName();
  const bool ok = WriteSettings(*ini_, Config);
  if (!ok) platform::LogWarning("Cannot write " + ini_->Path());
  automation_.TraceEvent("settings_saved", {{"ok", ok}});
  return ok;
}

void TF_Principal::ApplyOptions(const Settings& chosen) {
  const bool wideChanged = chosen.Pantalla.Panoramico != Config.Pantalla.Panoramico;
  Config = chosen;
  if (sonido_) {
    sonido_->MusicOn = sonido_->AudioOpen() && Config.Volumen.MusicaOn;
    sonido_->SoundOn = sonido_->AudioOpen() && Config.Volumen.SonidosOn;
    sonido_->SetMusicVolume(MixerVolume(Config.Volumen.Musica));
    for (const char* name : kSoundNames) sonido_->SetSoundVolume(name, MixerVolume(Config.Volumen.Sonido, true));
  }
  if (windowHost_) windowHost_->translucent = Config.Pantalla.VTransparentes;
  // The window's remember box decides the password: its digest, or none (SaveSettings skips it).
  if (ini_) ini_->WriteString("Perfil", "Contrasenya", Config.Perfil.Contrasenya);
  SaveSettings();
  // The display mode reads its keys from the file: set again once the file holds every choice.
  if (wideChanged && DXDraw.IsOpen()) SetDisplayMode(DXDraw.Options().fullScreen);
  platform::SetProcessPriority(Config.Configuracion.Prioridad);
  if (TJugador* me = LocalPlayer()) me->ApplySettings(Config);
}

void TF_Principal::SetDisplayMode(bool fullScreen) {
  Frame.LoopSuspended = true;
  if (ini_) ReadDisplayOptions(*ini_, Config.Pantalla);
  const PantallaSettings& p = Config.Pantalla;
  platform::DisplayOptions options;
  options.fullScreen = fullScreen;
  options.wide = p.Panoramico;
  options.hardware = p.AceleracionHardware;
  options.renderer = p.Renderizador;
  options.vsync = p.doWaitVBlank;
  options.do3D = p.do3D;
  options.doSelectDriver = p.doSelectDriver;
  options.doAllowReboot = p.doAllowReboot;
  options.doAllowPalette256 = p.doAllowPalette256;
  options.doRetainedMode = p.doRetainedMode;
  options.doZBuffer = p.doZBuffer;

  auto apply = [&](std::string& error) {
    return DXDraw.IsOpen() ? DXDraw.Apply(options, &error) : DXDraw.Open(kWindowTitle, options, &error);
  };
  std::string error;
  bool ok = apply(error);
  if (!ok && options.fullScreen) {
    options.fullScreen = false;
    ok = apply(error);
  }
  if (ok) {
    Frame.LayoutScale = DXDraw.Width() / 640.0;
    Frame.LayoutOffset = DXDraw.Width() / 2 - 320;
    Config.Pantalla.PantallaCompleta = DXDraw.Options().fullScreen;
    StartUserInterface();
  } else {
    // Not even a window: nothing can be shown, so the program ends.
    platform::LogError("Cannot open the display: " + error);
    displayError_ = error.empty() ? "no display" : error;
    ExitConfirmed = true;
    Frame.Quitting = true;
  }
  Frame.LoopSuspended = false;
}

void TF_Principal::StartUserInterface() {
  if (Ui.Ready()) return;
  const bool icon = platform::SetWindowIcon(DXDraw.Window(), DataPath("Icons\\skarnid-online.png"));
  automation_.TraceEvent("window_icon", {{"ok", icon}});
  std::string error;
  // The dialogs' Verdana from the program's own fonts (DejaVu Sans when it is missing).
  if (!Ui.Init(DXDraw.Window(), DXDraw.Renderer(), DataPath("Fonts\\Verdana.ttf"), 15.0f, &error))
    platform::LogWarning("No dialog windows: " + error);
}

void TF_Principal::FormShow() {
  if (!firstShow_) return;
  firstShow_ = false;
  DXDraw.Show();
  Frame.LeadPosition = 0;
  DXSpriteEngine.WorldX = DXSpriteEngine.WorldY = 0;
  SDL_PumpEvents();
}

void TF_Principal::FormDblClick() {
  if (DXDraw.IsOpen() && !DXDraw.Options().fullScreen) SetDisplayMode(true);
}

void TF_Principal::TrimMemory() {
  if (Config.Configuracion.LiberarMemoria) platform::TrimMemory();
}

void TF_Principal::PlaySoundByName(std::string_view name) {
  if (sonido_ && sonido_->SoundOn && !Frame.RunAhead) sonido_->PlaySound(name, 0);
}

void TF_Principal::Notice(const std::string& text, const std::string& detail) {
  if (!noticesShown_) {
    startupNotices_.push_back({text, detail});
    return;
  }
  ShowMessage(detail.empty() ? text : text + '\n' + detail);
}

void TF_Principal::ShowStartupNotices() {
  noticesShown_ = true;
  if (startupNotices_.empty()) return;
  // One message: each text once, followed by its details (file names), four to a line.
  std::vector<std::string> texts;
  for (const auto& [text, detail] : startupNotices_)
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
  std::string message;
  for (const std::string& text : texts) {
    if (!message.empty()) message += '\n';
    message += platform::Trim(text);
    int onLine = 0;
    for (const auto& [t, detail] : startupNotices_) {
      if (t != text || detail.empty()) continue;
      message += onLine % 4 == 0 ? "\n" : ", ";
      message += detail;
      ++onLine;
    }
  }
  for (const auto& [text, detail] : startupNotices_) platform::LogWarning(text + detail);
  startupNotices_.clear();
  ShowMessage(message);
}

void TF_Principal::ShowMessage(const std::string& text) {
  if (Hooks.showMessage)
    Hooks.showMessage(text);
  else
    platform::LogWarning(text);
}

void TF_Principal::MoveSprites(bool stageChosen) { play_->MoveSprites(stageChosen); }

void TF_Principal::PresentFrame() {
  if (Hooks.overlay) Hooks.overlay();
  DXDraw.EndScene();
  if (WaitBoxShown() && Ui.Ready()) {
    DXDraw.DrawnOver();
    Ui.NewFrame(Frame.RawElapsed / 1000.0f);
    messages_->DrawWaitBox();
    Ui.Render();
  }
  frameDrawn_ = true;
}

void TF_Principal::Run() {
  loop_.Run(Config.Configuracion.Intervalo);
  FormClose();
}

void TF_Principal::RequestClose() {
  if (FormCloseQuery()) Frame.Quitting = true;
}

bool TF_Principal::FormCloseQuery() {
  if (!ExitConfirmed) ExitConfirmed = Hooks.confirmClose ? Hooks.confirmClose() : true;
  return ExitConfirmed;
}

void TF_Principal::FormClose() {
  if (closed_) return;
  closed_ = true;
  if (recorder_) recorder_->Finish();   // a stage under way: its replay so far
  Frame.Quitting = true;
  Frame.LoopSuspended = true;
  SDL_PumpEvents();
  if (session_) session_->CloseSession();
  if (sonido_) sonido_->StopMusic(0);
  SaveSettings();

  FlagNames.clear();
  messages_.reset();
  windowHost_.reset();
  Hooks.confirmClose = nullptr;
  Hooks.showMessage = nullptr;
  language_.reset();
  if (Hooks.freeStage) Hooks.freeStage();
  commands_.reset();
  ini_.reset();
  DXSpriteEngine.Clear();
  ChatFrame = nullptr;
  DXDraw.Close();
  sonido_.reset();
  Frame.Players.clear();
  Enemies.clear();
  Bases.clear();
  EnemyById.fill(nullptr);
  GameMessages.clear();
  ChatLog.clear();
  automation_.TraceEvent("closed");
}

// ---- the frame ----

void TF_Principal::PumpMessages() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  if (flow_) flow_->WebWindowStep(!Frame.LoopSuspended);
  if (platform::TerminationRequested() && !Frame.Quitting) {
    // Ended from outside (SIGTERM): no question; FormClose saves the settings.
    automation_.TraceEvent("terminated");
    ExitConfirmed = true;
    Frame.Quitting = true;
  }
  if (sonido_) sonido_->Update();
}

void TF_Principal::HandleEvent(const SDL_Event& event) {
  DXDraw.HandleEvent(event);
  if (Hooks.eventFilter && Hooks.eventFilter(event)) return;
  e_chat.HandleEvent(event);
  DXInput.HandleEvent(event);
  if (commands_) commands_->HandleEvent(event);
  switch (event.type) {
    case SDL_QUIT:
      RequestClose();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.clicks == 2) FormDblClick();
      break;
    default:
      break;
  }
  if (Hooks.onEvent) Hooks.onEvent(event);
}

void TF_Principal::ReadInput(int moveCount) {
  // The scripted events of this frame, then every pending event, so the input reads them now.
  automation_.BeginFrame(DXDraw.Window() ? SDL_GetWindowID(DXDraw.Window()) : 0);
  PumpMessages();
  DXInput.Update();
  if (commands_) commands_->InputStep(moveCount);
  if (Hooks.inputStep) Hooks.inputStep(moveCount);
}

void TF_Principal::MoveWorldOrigin(double dx, double dy) {
  DXSpriteEngine.WorldX += dx;
  DXSpriteEngine.WorldY += dy;
}

bool TF_Principal::StageLoaded() const { return Hooks.stageLoaded && Hooks.stageLoaded(); }

void TF_Principal::EnemyPass() {
  if (Hooks.enemyPass) Hooks.enemyPass();
}

void TF_Principal::StateStep() {
  const int state = Frame.GameState;
  if (state >= 0 && state < static_cast<int>(Hooks.stateSteps.size()) && Hooks.stateSteps[state])
    Hooks.stateSteps[state]();
}

void TF_Principal::StageEventsPass() {
  if (Hooks.stageEventsPass) Hooks.stageEventsPass();
}

bool TF_Principal::Online() const { return Hooks.online && Hooks.online(); }

void TF_Principal::OnlineStep(int moveCount) {
  if (Hooks.onlineStep) Hooks.onlineStep(moveCount);
}

void TF_Principal::FrameFinished() {
  if (Hooks.frameEnd) Hooks.frameEnd();
  if (Frame.GameState != tracedState_) {
    automation_.TraceEvent("state", {{"from", tracedState_}, {"to", Frame.GameState}});
    tracedState_ = Frame.GameState;
  }
  // The automation sees the finished picture (screenshots) before it is shown.
  const bool more = automation_.FinishFrame(DXDraw.Renderer(), ScreenshotFrame());
  if (frameDrawn_) DXDraw.Present();
  frameDrawn_ = false;
  if (!more) {
    ExitConfirmed = true;  // the frame limit of a scripted run closes without a question
    RequestClose();
  }
}

// While the loop is suspended (the pause) the automation's frames go on without a game frame:
// scripted events arrive (a second F1 resumes), screenshots are taken and --frames ends the run.
void TF_Principal::SuspendedPass() {
  automation_.BeginFrame(DXDraw.Window() ? SDL_GetWindowID(DXDraw.Window()) : 0);
  PumpMessages();
  if (session_) session_->PollUnderWindow();
  if (!automation_.FinishFrame(DXDraw.Renderer(), ScreenshotFrame())) {
    ExitConfirmed = true;
    RequestClose();
  }
}

// The logical frame holds the whole picture unless the wait box is drawn over the window.
SDL_Texture* TF_Principal::ScreenshotFrame() const { return WaitBoxShown() ? nullptr : DXDraw.FrameTexture(); }

bool TF_Principal::WaitBoxShown() const { return messages_ && messages_->WaitBoxOpen(); }

// Game flow state 0: the display mode from the settings, then on to the menu.
void TF_Principal::StartupCheck() {
  if (!DXDraw.IsOpen()) {
    SetDisplayMode(Config.Pantalla.PantallaCompleta);
    if (Frame.Quitting) return;
    FormShow();
    ShowStartupNotices();
  }
  if (Hooks.stateSteps[1]) Frame.GameState = 1;
}

}  // namespace game
