/*
 * Turns window events and joystick state into the game window's commands, and keeps the text the
 * player types. HandleEvent passes key downs to FormKeyDown as virtual-key codes and typed
 * characters to FormKeyPress; InputStep replays joystick button presses through FormKeyDown and,
 * in the full-screen menu, moves the mouse pointer from the joystick. FormKeyPress either builds
 * the room's stage search or collects TypedText, which Enter during play hands to CheckCheats.
 * CheckCheats then runs UseCheat and ApplyCheat, which change the settings or the local ship. The
 * pause state, FullSetCheatUsed and ItemCheatUsed persist between calls and limit which commands
 * and cheats can act.
 */
#include "game/shell/input_commands.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "game/frontend/language.h"
#include "game/net/session.h"
#include "game/play/play_states.h"
#include "game/player/jugador.h"
#include "game/player/power_bar.h"
#include "game/player/watch.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "platform/key_codes.h"
#include "platform/md5.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace game {
namespace {

// These are compared with the codes FormKeyDown receives, not with configurable bindings, so they
// work only in the room (game state 4) while a stage offer is pending.
constexpr int kAcceptStageKey = 118, kRefuseStageKey = 119;   // F7, F8 (virtual key codes)

using platform::ButtonState;

// The digests of the sixteen cheat words, in the order of their effects (docs/cheats.md).
constexpr std::array<const char*, kCheatCount> kCheatDigests = {
    "afacfe27e3143462b5e54bb0c4dce7af",   // 1 invulnerable
    "ab18526aab4b786e4ab52a7024fc340e",   // 2 up to 8 options
    "3936ee6e8831eb09cef017a63281541c",   // 3 up to 4 options
    "1c5442c0461e5186126aaba26edd6857",   // 4 full set
    "ee3f65f317390751e35a12e843b62bd1",   // 5 lighter set
    "8d46e886eb80ca4eef0ea448be2c018d",   // 6 speed
    "4d0725e98c8654f93a776481be0a88e3",   // 7 missile
    "331525caeabd92ad49e5f90ed064df5d",   // 8 beam
    "9eee24f57802f2d3dd587d8ba19f3254",   // 9 up laser
    "a0e17e2709a0404ae3d7de03b8ea9093",   // 10 diagonal
    "3e73e3378f7c81e5b0f08b332e42d77f",   // 11 ripple
    "bf6570f6221215d285b1b54ce430e053",   // 12 laser
    "cc99a9ce5d616a04390431e280bd6491",   // 13 options
    "560d45750733c1dae8f470e68b45527b",   // 14 shield
    "ddde8ff8c6e8fd414ff859cc85931461",   // 15 force field
    "fcb7a22d61fabc0b820fca872b5e7a5c",   // 16 a capsule (testers), any number of times
};

// Encodes one code point as 1 to 4 UTF-8 bytes, by range. For example, U+00E9 is below 0x800, so
// it becomes the two bytes 0xC3 0xA9.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The code points of a UTF-8 text (a malformed byte stands for itself).
std::vector<char32_t> CodePoints(const char* text) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    // The lead byte gives the number of continuation bytes. Its payload mask is 0x3F shifted right
    // by that count, so 0x1F, 0x0F or 0x07. A lone continuation byte (0x80..0xBF) counts as a
    // one-byte character.
    int extra = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
    char32_t c = extra ? *p & (0x3F >> extra) : *p;
    int i = 1;
    for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i) c = (c << 6) | (p[i] & 0x3F);
    // If a continuation byte is missing, only the lead byte is consumed, as its own value.
    // Decoding resumes at the next byte, so a truncated sequence never skips a following valid
    // character.
    if (i <= extra) c = *p, i = 1;
    out.push_back(c);
    p += i;
  }
  return out;
}

}  // namespace

std::string HelpText(const CommandBindings& k, const ShipKeys& ship, const Language& lang) {
  const auto name = [](int key) { return platform::KeyName(key); };
  const auto t = [&lang](const char* key) { return lang.Text("Textos", key); };
  // The text is built from the language's "Textos" entries t1..t18, joined to key names. Each
  // command line is "<key>   <label>".
  std::string text = t("t1") + "\n\n";
  text += name(ship.TeclaArriba) + " " + name(ship.TeclaAbajo) + " " + name(ship.TeclaIzquierda) + " " +
          name(ship.TeclaDerecha) + "   " + t("t2") + "\n";
  text += name(ship.TeclaDisparo) + "   " + t("t3") + "\n";
  text += name(ship.TeclaArma) + "   " + t("t4") + "\n";
  text += "   " + t("t5") + "\n";
  text += name(ship.TeclaVelocidad) + " + " + name(ship.TeclaIzquierda) + " / " + name(ship.TeclaDerecha) + "   " +
          t("t6") + "\n\n";
  const std::pair<int, const char*> lines[] = {
      {k.Pause, "t8"},   {k.Ayuda, "t9"},     {k.Nombres, "t10"},         {k.VerChat, "t11"},
      {k.Chat, "t12"},   {k.Captura, "t13"},  {k.VerFrames, "t14"},       {k.Salir, "t15"},
      {k.JugadorAnterior, "t16"}, {k.JugadorSiguiente, "t17"},
  };
  text += t("t7") + "\n\n";
  for (const auto& [key, label] : lines) text += name(key) + "   " + t(label) + "\n";
  text += "alt + return   " + t("t18");
  return text;
}

// Tries Snapshot001.jpg, Snapshot002.jpg and so on, returning the first name that does not exist
// yet. The loop has no upper bound; it ends at the first free number.
std::string NextSnapshotPath(const std::string& folder) {
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Snapshot%03d.jpg", n);
    const std::string path = platform::ResolvePath(folder, name);
    if (!platform::FileExists(path)) return path;
  }
}

int CheatNumber(const std::string& typedText) {
  // Only the MD5 hex digest of the typed text is compared, so the table holds no plain cheat
  // words. The returned number is the table position plus one, so a match at index 0 is 1, and no
  // match gives 0.
  const std::string digest = platform::Md5Hex(typedText);
  for (int i = 0; i < kCheatCount; ++i)
    if (digest == kCheatDigests[i]) return i + 1;
  return 0;
}

// ---- events ----

void InputCommands::HandleEvent(const SDL_Event& event) {
  // SDL's text-input events carry no control characters, so Enter (13), Escape (27), Tab (9) and
  // Backspace (8) are also forwarded from the key-down as characters.
  if (event.type == SDL_KEYDOWN) {
    const int key = platform::VirtualKeyOfScancode(event.key.keysym.scancode);
    if (key) FormKeyDown(key, static_cast<SDL_Keymod>(event.key.keysym.mod));
    // The keys that type a control character.
    if (key == 13 || key == 27 || key == 9 || key == 8) FormKeyPress(static_cast<char32_t>(key));
  } else if (event.type == SDL_TEXTINPUT) {
    for (char32_t c : CodePoints(event.text.text)) FormKeyPress(c);
  }
}

void InputCommands::InputStep(int moveCount) {
  platform::Input& input = window_.DXInput;
  const CommandBindings& keys = window_.Config.TeclasComandos;
  const CommandBindings& buttons = window_.Config.Joystick;
  const std::pair<int, int> commands[] = {
      {buttons.Ayuda, keys.Ayuda},   {buttons.Nombres, keys.Nombres},
      {buttons.Chat, keys.Chat},     {buttons.VerChat, keys.VerChat},
      {buttons.Pause, keys.Pause},   {buttons.Captura, keys.Captura},
      {buttons.JugadorAnterior, keys.JugadorAnterior}, {buttons.JugadorSiguiente, keys.JugadorSiguiente},
      {buttons.Salir, keys.Salir},
  };
  for (const auto& [button, key] : commands) {
    // Acts only on the frame a button goes down: it must be held now and absent from the previous
    // input state. Button number 0 means unbound. A button sends its command's keyboard binding,
    // so it behaves exactly like that key.
    if (button != 0 && input.JoystickButton(button) && !input.Previous().Has(ButtonState(button)))
      FormKeyDown(key, KMOD_NONE);
  }
  JoystickMouse(moveCount);
}

void InputCommands::JoystickMouse(int moveCount) {
  // Active only in the menu (game state 2) of an open full-screen display.
  if (!window_.DXDraw.IsOpen() || !window_.DXDraw.Options().fullScreen || window_.Frame.GameState != 2) return;
  platform::Input& input = window_.DXInput;
  SDL_Window* sdlWindow = window_.DXDraw.Window();
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  auto press = [&](bool& held, bool down, uint8_t button) {
    // Mouse button events are pushed only when a joystick button changes state, so holding a
    // button gives one down event and one up event, not a stream.
    if (held == down) return;
    held = down;
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(sdlWindow);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  };
  const platform::InputStates& joy = input.JoystickStates();
  press(mouseLeft_, joy.Has(ButtonState(1)), SDL_BUTTON_LEFT);
  press(mouseRight_, joy.Has(ButtonState(2)), SDL_BUTTON_RIGHT);

  // Truncating the speed means the pointer does not move until the speed reaches 1. With moveCount
  // 1 that takes 56 frames of held input (56 × 0.018 ≈ 1.008). After that each frame moves it by
  // the whole-pixel speed.
  const int step = static_cast<int>(JoystickMouseSpeed);
  int dx = 0, dy = 0;
  if (joy.Has(platform::InputState::Down)) dy += step;
  if (joy.Has(platform::InputState::Up)) dy -= step;
  if (joy.Has(platform::InputState::Left)) dx -= step;
  if (joy.Has(platform::InputState::Right)) dx += step;
  if (dx || dy) SDL_WarpMouseInWindow(sdlWindow, x + dx, y + dy);
  // Growth stops once the speed reaches kJoystickMouseTopSpeed. Releasing every joystick input
  // sets it back to 0, so each new push starts slowly again.
  if (joy.Any()) {
    if (JoystickMouseSpeed < kJoystickMouseTopSpeed) JoystickMouseSpeed += moveCount * 0.018;
  } else {
    JoystickMouseSpeed = 0;
  }
}

void InputCommands::FormKeyDown(int key, SDL_Keymod shift) {
  FrameState& frame = window_.Frame;
  const CommandBindings& k = window_.Config.TeclasComandos;
  // Alt+Enter switches to windowed mode if the display is open in full screen, and to full screen
  // otherwise. This is ignored while the loop is suspended (paused).
  if (key == 13 && (shift & KMOD_ALT) && !frame.LoopSuspended)
    window_.SetDisplayMode(!(window_.DXDraw.IsOpen() && window_.DXDraw.Options().fullScreen));
  // Each command is tested in its own if, so a key bound to several commands triggers all of them.
  if (key == k.VerFrames) window_.Config.Pantalla.VerFrames = !window_.Config.Pantalla.VerFrames;
  if (key == k.Captura) TakeSnapshot();
  // Online play does not pause; an online game played back (a replay watched) does.
  const NetSession* session = window_.Session();
  // live is true only when an online hook exists and reports true, and the session is not playing
  // back.
  const bool live = window_.Hooks.online && window_.Hooks.online() && !(session && session->PlayingBack());
  if (key == k.Pause && frame.GameState == 6 && !live) TogglePause();
  if (key == k.JugadorSiguiente || key == k.JugadorAnterior) {
    TJugador* next = FindWatchTarget(frame.Players, window_.WatchedPlayer, window_.LocalPlayer(),
                                     key == k.JugadorSiguiente);
    // FindWatchTarget may return null. The change is traced only when the watched player actually
    // changes, with index 0 for none.
    if (next != window_.WatchedPlayer) {
      window_.WatchedPlayer = next;
      window_.Automation().TraceEvent("watch", {{"player", next ? int(next->PlayerIndex) : 0}});
    }
  }
  if (key == k.Chat && frame.GameState == 6) {
    window_.e_chat.Shown = !window_.e_chat.Shown;
    // Hiding the chat edit also clears what was typed into it.
    if (!window_.e_chat.Shown) window_.e_chat.Clear();
  }
  if (key == k.Ayuda && window_.Lang()) window_.ShowMessage(HelpText(k, window_.Config.Teclas, *window_.Lang()));
  // The host offers a stage this copy lacks: F7 takes it, F8 refuses it (the room shows the question).
  if (frame.GameState == 4 && (key == kAcceptStageKey || key == kRefuseStageKey))
    if (NetSession* session = window_.Session(); session && session->StageTransfer().asking)
      session->AnswerStageOffer(key == kAcceptStageKey);
  if (key == k.VerChat) {
    Language* lang = window_.Lang();
    window_.InGameChatShown = !window_.InGameChatShown;
    // Hiding the in-game chat clears all lines before the notice is added, so afterwards only the
    // "CPU:" notice remains. Showing it keeps the old lines and appends the notice.
    if (!window_.InGameChatShown) window_.GameMessages.clear();
    if (lang) window_.GameMessages.push_back("CPU: " + lang->Message(window_.InGameChatShown ? "m41" : "m40"));
  }
}

void InputCommands::TogglePause() {
  FrameState& frame = window_.Frame;
  platform::Clock& clock = window_.Automation().GetClock();
  TSonido* sound = window_.Sonido();
  paused_ = !paused_;
  if (paused_) {
    frame.LoopSuspended = true;
    // The pause start is kept so that unpausing can move the stage's time-limit end forward by the
    // paused span. Time spent paused then does not count against the limit.
    pausedAt_ = clock.Ticks();
    if (sound) sound->PauseMusic();
    window_.PlaySoundByName("Pause");
  } else {
    frame.LoopSuspended = false;
    frame.TimeLimitEnd += static_cast<int64_t>(clock.Ticks() - pausedAt_);
    // The frame clock is restarted after the limit is shifted, and this must come after
    // LoopSuspended is cleared.
    window_.RestartFrameClock();
    if (sound) sound->ResumeMusic();
  }
  window_.Automation().TraceEvent("pause", {{"paused", paused_}});
}

void InputCommands::FormKeyPress(char32_t code) {
  FrameState& frame = window_.Frame;
  // The Salir binding is a virtual-key code, but here it is compared with the character code. This
  // works for keys whose character code matches their virtual-key code, such as Escape (27).
  const bool leave = code == static_cast<char32_t>(window_.Config.TeclasComandos.Salir);
  // The exit key in a pause ends the pause and does what it does in play.
  if (leave && paused_) TogglePause();
  if (!frame.LoopSuspended && leave) {
    if (frame.GameState == 2) {
      window_.RequestClose();
    } else if (frame.GameState == 6 && window_.e_chat.Shown) {
      window_.e_chat.Clear();
      window_.e_chat.Shown = false;
    } else if (frame.GameState == 6) {
      GiveUp();
    } else if (window_.Hooks.leaveRoom) {
      window_.Hooks.leaveRoom();
    }
  }
  // Typing in the room goes where the keyboard is: with the stage button selected to the stage
  // search (BackSpace edits it; a number and Enter raise the level), otherwise to the chat line.
  if (GameFlow& flow = window_.Flow(); frame.GameState == 4 && flow.StageButtonSelected()) {
    // Enter commits the search (second argument true) and empties it for the next one.
    if (code == 13) {
      flow.StageTyping(StageSearch, true);
      StageSearch.clear();
    } else if (code == 8) {
      // Backspace removes one whole UTF-8 character: trailing continuation bytes (10xxxxxx) first,
      // then the lead byte. For example, "é" (C3 A9) loses A9 and then C3.
      while (!StageSearch.empty() && (static_cast<unsigned char>(StageSearch.back()) & 0xC0) == 0x80)
        StageSearch.pop_back();
      if (!StageSearch.empty()) StageSearch.pop_back();
      flow.StageTyping(StageSearch, false);
    } else if (code >= 32) {
      StageSearch += Utf8(code);
      flow.StageTyping(StageSearch, false);
    }
    // Characters typed in the stage search never reach TypedText. Control codes other than Enter
    // and Backspace are dropped here.
    return;
  }
  // Any keypress outside the stage search discards a half-typed search.
  StageSearch.clear();
  if (code == 13 && frame.GameState == 6) {
    CheckCheats();
    TypedText.clear();
  } else {
    // Every other code is appended to TypedText as UTF-8, control characters included.
    TypedText += Utf8(code);
  }
}

void InputCommands::GiveUp() {
  game::GiveUp(window_.Play());
  if (window_.Hooks.gaveUp) window_.Hooks.gaveUp();
}

bool InputCommands::TakeSnapshot() {
  MessageWindows* windows = window_.TF_Mensaje();
  if (windows && window_.Lang()) windows->ShowWaitBox(window_.Lang()->Message("m55"));
  const std::string folder = window_.WritePath("SnapShots");
  // The SnapShots folder is created on first use. The wait box stays up while the picture is
  // written and is closed whether or not saving succeeds.
  if (!platform::DirectoryExists(folder)) platform::CreateDirectories(folder);
  const std::string path = NextSnapshotPath(folder);
  const bool saved = window_.DXDraw.IsOpen() && window_.DXDraw.Screenshot(path, kSnapshotQuality);
  if (windows) windows->CloseWaitBox();
  window_.Automation().TraceEvent("snapshot", {{"path", path}, {"saved", saved}});
  return saved;
}

// ---- cheats ----

int InputCommands::CheckCheats() {
  // If no digest matches, typing the selected stage's name in upper case (ASCII letters only)
  // counts as cheat 5. The comparison is exact, so the name must be typed in capitals.
  int number = CheatNumber(TypedText);
  const std::string stage = platform::ToUpperAscii(window_.SelectedStage);
  if (number == 0 && !stage.empty() && TypedText == stage) number = 5;
  return UseCheat(number) ? number : 0;
}

bool InputCommands::UseCheat(int number) {
  // A number outside 1..kCheatCount, or a cheat that cannot act now, leaves AnyCheatUsed and the
  // hooks untouched.
  if (number < 1 || number > kCheatCount || !ApplyCheat(number)) return false;
  AnyCheatUsed = true;
  window_.Automation().TraceEvent("cheat", {{"number", number}});
  if (window_.Hooks.cheatUsed) window_.Hooks.cheatUsed(number);
  return true;
}

bool InputCommands::ApplyCheat(int number) {
  TrucosSettings& t = window_.Config.Trucos;
  TJugador* ship = window_.LocalPlayer();
  // Raises both option limits to at least `least` and never lowers them.
  auto raiseOptions = [&t](int least) {
    t.MaxOptions = std::max(t.MaxOptions, least);
    t.MaxOptionsTotal = std::max(t.MaxOptionsTotal, least);
  };
  // Cheats 1 to 3 change only settings, so they need no local ship and can be repeated.
  if (number == 1) {
    t.Invulnerable = true;
    return true;
  }
  if (number == 2 || number == 3) {
    raiseOptions(number == 2 ? 8 : 4);
    return true;
  }
  // Every later cheat changes the local ship and fails when there is none.
  if (!ship) return false;
  auto fillOptions = [&] {
    while (ship->OptionCount < t.MaxOptions) ship->AddOption();
  };
  auto shield = [ship](int level) { ship->SetShield(level); };
  // Replaces the whole weapon set at once. The arguments are speed level, maximum speed, beam,
  // missile, up laser, diagonal, laser, ripple and main weapon. It also fills the options to
  // MaxOptions and resets the power-up bar.
  auto set = [&](int speed, double maxSpeed, int beam, int missile, int up, int diagonal, int laser, int ripple,
                 int weapon) {
    ship->SpeedLevel = static_cast<int16_t>(speed);
    ship->MaxSpeed = maxSpeed;
    ship->BeamLevel = static_cast<int16_t>(beam);
    ship->MissileLevel = static_cast<int16_t>(missile);
    ship->UpLaserLevel = static_cast<int16_t>(up);
    ship->DiagonalLevel = static_cast<int16_t>(diagonal);
    ship->LaserLevel = static_cast<int16_t>(laser);
    ship->RippleLevel = static_cast<int16_t>(ripple);
    ship->MaxShots = 1;
    ship->MainWeapon = static_cast<uint8_t>(weapon);
    fillOptions();
    ship->BarCursor = 0;
    ship->BarText.clear();
  };

  if (number == 4 || number == 5) {
    // Cheats 4 and 5 share a single use until FullSetCheatUsed is cleared.
    if (FullSetCheatUsed) return false;
    FullSetCheatUsed = true;
    // The values match what the item cheats would give. Speed 3 gives 3 × 0.5 + 1.5 = 3, and laser
    // 2 gives main weapon 2 + 2 = 4. For cheat 5, speed 2 gives 2.5 and laser 1 gives weapon 3.
    // Cheat 4 raises the option limit to 4 before filling.
    if (number == 4) {
      raiseOptions(4);
      set(3, 3, 0, 4, 0, 3, 2, 0, 4);
      shield(2);
    } else {
      set(2, 2.5, 0, 2, 0, 0, 1, 0, 3);
      shield(1);
    }
    ship->QueueWeaponsMessage();
    return true;
  }

  // Cheat 16 has no use limit and does not set ItemCheatUsed.
  if (number == 16) {
    TakeCapsule(*ship);
    return true;
  }
  // Cheats 6 to 15 share one use until ItemCheatUsed is cleared. A cheat refused at its cap,
  // below, does not use it up.
  if (ItemCheatUsed) return false;
  TJugador& s = *ship;
  switch (number) {
    case 6:
      if (s.SpeedLevel >= 6) return false;
      ++s.SpeedLevel;
      // The maximum speed follows the level. For example, level 3 gives 3 × 0.5 + 1.5 = 3.
      s.MaxSpeed = s.SpeedLevel * 0.5 + 1.5;
      break;
    case 7:
      if (s.MissileLevel >= 4) return false;
      ++s.MissileLevel;
      break;
    case 8:
      if (s.BeamLevel >= 2) return false;
      ++s.BeamLevel;
      // Beam, ripple and laser exclude one another, and so do up laser and diagonal. Raising one
      // zeroes the others and sets the shot limit and main weapon for the new one.
      s.RippleLevel = s.LaserLevel = 0;
      s.MaxShots = 4;
      s.MainWeapon = 0;
      break;
    case 9:
      if (s.UpLaserLevel >= 2) return false;
      ++s.UpLaserLevel;
      s.DiagonalLevel = 0;
      break;
    case 10:
      if (s.DiagonalLevel >= 3) return false;
      ++s.DiagonalLevel;
      s.UpLaserLevel = 0;
      break;
    case 11:
      if (s.RippleLevel >= 1) return false;
      ++s.RippleLevel;
      s.LaserLevel = 0;
      s.MaxShots = 2;
      s.MainWeapon = 1;
      break;
    case 12:
      if (s.LaserLevel >= 3) return false;
      ++s.LaserLevel;
      s.RippleLevel = 0;
      s.MaxShots = 1;
      // The laser's main weapon is its level plus 2: levels 1 to 3 give weapons 3 to 5.
      s.MainWeapon = static_cast<uint8_t>(s.LaserLevel + 2);
      break;
    case 13:
      if (s.OptionCount >= t.MaxOptions) return false;
      fillOptions();
      break;
    case 14:
      // Refused at level 2 or higher. Otherwise the shield is set to level 1, and cheat 15 sets it
      // to 2 with no check.
      if (s.ShieldLevel >= 2) return false;
      shield(1);
      break;
    case 15:
      shield(2);
      break;
    default:
      return false;
  }
  ItemCheatUsed = true;
  s.QueueWeaponsMessage();
  return true;
}

}  // namespace game
