/*
 * Runs a player's ship. Creation adds it to the engine, builds its flame, its two shields and the
 * fire point, and enters it in the frame's players and the by-index table; the destructor undoes
 * each of these. Each Step either counts a remote ship's silence, flies a live ship, or plays out
 * its destruction. The local ship flies from input and a remote ship from its last velocity. After
 * that, Step moves the option trail, applies the scroll and places the parts. Positions and
 * weapons go out as queued messages while online. Score, lives and the extra-ship threshold live
 * in the shared context.
 */
#include "game/player/jugador.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/enemies/enemigo.h"
#include "game/enemies/enemy_context.h"
#include "game/enemies/explosion.h"
#include "game/net/messages.h"
#include "game/player/collision.h"
#include "game/player/pickups.h"
#include "game/player/power_bar.h"
#include "game/player/shots/volley.h"
#include "game/player/watch.h"
#include "game/shell/frame_loop.h"
#include "game/shell/settings.h"
#include "platform/automation.h"
#include "platform/image_list.h"
#include "platform/input.h"
#include "platform/text.h"

namespace game {
namespace {

using platform::InputState;

// Tilts stay within -512..512: VTilt / 128 + 4 gives frames 0..8, and HTilt / 16 gives a flame
// change of -32..32.
constexpr int kTiltLimit = 512;
// Starting strengths set by SetShield: 10 for the front shield (level 1) and 5 for the force field
// (level 2).
constexpr int kShieldStrength = 10, kForceFieldStrength = 5;
constexpr int kFireIntervalMs = 79;     // a volley when the fire timer passes it
constexpr int kTrailSampleMs = 30;      // the option trail takes a sample this often
constexpr int kFirePointGlowInset = 16, kOptionGlowInset = 20;

int ClampTilt(int v) { return std::clamp(v, -kTiltLimit, kTiltLimit); }

// A tilt value with its key released: moves back toward 0 by `a`.
int Relax(int v, int a) {
  // Out-of-range values snap to the limit. Values at or below 0 step up by a, and positive ones
  // step down by a. Near 0 the value swings: with a = 16, 0 becomes 16 and 16 becomes 0 again on
  // the next call.
  if (v < -kTiltLimit) return -kTiltLimit;
  if (v < 1) return v + a;
  if (v <= kTiltLimit) return v - a;
  return kTiltLimit;
}

}  // namespace

// The engine takes the ship first, and Construct runs after that, so the parts and registrations
// it makes see a ship the engine already holds.
TJugador* TJugador::Create(ShipContext& context, int playerIndex, bool isLocal, std::string_view name) {
  TJugador* ship = context.Engine().Add(std::unique_ptr<TJugador>(new TJugador(context, playerIndex, isLocal, name)));
  ship->Construct();
  return ship;
}

// The name is stored lower-cased, as ApplySettings also does, so that SortPlayers' tie-break
// compares names in one case.
TJugador::TJugador(ShipContext& context, int playerIndex, bool isLocal, std::string_view name)
    : context_(context) {
  PlayerIndex = static_cast<int16_t>(playerIndex);
  IsLocal = isLocal;
  Nombre = platform::ToLowerUtf8(name);
}

void TJugador::Construct() {
  // Off screen at -100 and hidden until ResetShip places it. ShowShip(false) below hides it again,
  // leaving it waiting in the room.
  X = Y = -100;
  LifeTimer = 0;
  Visible = false;
  PlayState = kPlayStateInRoom;
  platform::SpriteEngine& engine = context_.Engine();
  platform::ImageList& images = context_.Images();
  Flame = engine.Make<TLlama>(this, images.Find("Llama"));
  FrontShield = engine.Make<TShield>(this, images.Find("Shield1"), 0);
  ForceField = engine.Make<TShield>(this, images.Find("Shield2"), 1);
  // Options[0] is the fire point: never shown, with a one-entry trail. ShowShip, RemoveOptions and
  // the trail's follow-the-scroll step all skip it.
  TOption* firePoint = engine.Make<TOption>(this, images.Find("Option"), PositionText(ScreenX(), ScreenY()));
  firePoint->Visible = false;
  firePoint->AnimLooped = false;
  firePoint->Trail.resize(1);
  Options.push_back(firePoint);
  if (!IsLocal) {
    context_.PlaySound("JugadorEntra");
    if (!(*context_.watchedPlayer)) (*context_.watchedPlayer) = this;
  }
  // An index outside 0..kMaxPlayers-1 still plays but gets no by-index slot.
  if (PlayerIndex >= 0 && PlayerIndex < kMaxPlayers) (*context_.game->playerByIndex)[PlayerIndex] = this;
  StageMatch = true;
  GameOverDone = false;
  // Strips the weapons and starts a new game: score 0, lives from the cheat setting, and the
  // extra-ship threshold back to its first value.
  ResetShip(true, true);
  ShowShip(false);
  // Sorted by Score, with the name breaking ties.
  context_.Frame().Players.push_back(this);
  SortPlayers(context_.Frame().Players, false);
}

TJugador::~TJugador() {
  // Every reference to the ship is cleared first. The watch moves to another ship, or to none when
  // the search returns this one. The index slot is cleared only if it still holds this ship.
  // Enemies targeting it drop it, and the local-player pointer is cleared.
  if ((*context_.watchedPlayer) == this) {
    TJugador* next = FindWatchTarget(context_.Frame().Players, this, context_.LocalPlayer(), true);
    (*context_.watchedPlayer) = next == this ? nullptr : next;
  }
  if (PlayerIndex >= 0 && PlayerIndex < kMaxPlayers && (*context_.game->playerByIndex)[PlayerIndex] == this)
    (*context_.game->playerByIndex)[PlayerIndex] = nullptr;
  std::erase(context_.Frame().Players, static_cast<PlayerState*>(this));
  for (TEnemigo* enemy : *context_.game->enemies)
    if (enemy->Target == this) enemy->Target = nullptr;
  if (context_.LocalPlayer() == this) *context_.localPlayer = nullptr;
  for (ShipPart* part : {static_cast<ShipPart*>(Flame), static_cast<ShipPart*>(FrontShield),
                         static_cast<ShipPart*>(ForceField)}) {
    if (!part) continue;
    part->Detach();
    part->Dead();
  }
  for (TOption* option : Options) {
    option->EndShots();
    option->Detach();
    option->Dead();
  }
  Options.clear();
}

// Nulls whichever pointer holds the given part, so that PlaceParts, ShowShip and SetShield skip it
// from then on. A part that matches none of them changes nothing.
void TJugador::PartGone(ShipPart* part) {
  if (part == Flame) Flame = nullptr;
  if (part == FrontShield) FrontShield = nullptr;
  if (part == ForceField) ForceField = nullptr;
  std::erase_if(Options, [part](TOption* option) { return static_cast<ShipPart*>(option) == part; });
}

// Screen = world + WorldX: at world X 1000 with WorldX -800, the ship is at screen X 200.
double TJugador::ScreenX() const { return X + context_.Engine().WorldX; }
double TJugador::ScreenY() const { return Y + context_.Engine().WorldY; }

// Each shield shows only at its own level. Options[0], the fire point, keeps its own visibility.
void TJugador::ShowShip(bool visible) {
  Visible = visible;
  if (Flame) Flame->Visible = visible;
  if (FrontShield) FrontShield->Visible = visible && ShieldLevel == 1;
  if (ForceField) ForceField->Visible = visible && ShieldLevel == 2;
  for (size_t i = 1; i < Options.size(); ++i) {
    Options[i]->Visible = visible;
    Options[i]->HideGlow();
  }
}

// strip returns to the starting kit (beam level 1, four shots) and drops the options without
// leaving loose ones. newGame also resets score, lives and the threshold and puts the ship at
// world X 0. Otherwise the ship comes back in just left of the screen. Either way it starts
// protected, translucent and at rest.
void TJugador::ResetShip(bool strip, bool newGame) {
  if (strip) {
    SpeedLevel = MissileLevel = 0;
    BeamLevel = 1;
    UpLaserLevel = DiagonalLevel = RippleLevel = LaserLevel = OptionCount = ShieldLevel = 0;
    MaxShots = 4;
    MainWeapon = 0;
    RemoveOptions(false);
    // A cursor past 0 is set to 0, and AdvanceBar then moves it on from there. A cursor already at
    // 0 only has its bar text cleared.
    if (BarCursor > 0) {
      BarCursor = 0;
      AdvanceBar(*this);
    } else {
      BarCursor = 0;
      BarText.clear();
    }
  }
  if (newGame) {
    Score = 0;
    (*context_.nextExtraLife) = kFirstExtraLife;
    Lives = static_cast<int16_t>((*context_.config).Trucos.NumVidas);
    BarCursor = 0;
    BarText.clear();
    X = 0;
  } else {
    // Just left of the screen's left edge.
    X = -context_.Engine().WorldX - Width;
  }
  VelocityX = VelocityY = Speed = ExitSpeed = 0;
  FlameLevel = 6;
  // MaxSpeed is 1.5 plus 0.5 per speed level, so level 2 gives 2.5. Since a step moves a * Speed *
  // 0.1 px, level 0 at full speed moves 2.4 px in 16 ms.
  MaxSpeed = SpeedLevel * 0.5 + 1.5;
  // Ships start 40 px apart by index (index 0 at Y 80, index 2 at 160). A local ship coming back,
  // not a new game, is moved to the nearest height with a lane free of terrain.
  Y = PlayerIndex * 40 + 80;
  if (!newGame && IsLocal) Y = FreeHeight(Y);
  ShowShip(true);
  for (platform::ImageSprite* s : {static_cast<platform::ImageSprite*>(this), static_cast<platform::ImageSprite*>(Flame)}) {
    if (!s) continue;
    s->Mode = platform::DrawMode::Alpha;
    s->Alpha = 100;
  }
  // A negative LifeTimer is the protection, counted up to 0 in Step. 0 means alive and
  // unprotected, and 1 or more means destroyed.
  LifeTimer = -kRespawnProtectionMs;
  HTilt = VTilt = FireTimer = 0;
  PlaceParts();
  for (TOption* option : Options) {
    option->HideGlow();
    option->MainShots = option->SideShots = option->Missiles = 0;
    option->X = X;
    option->Y = Y;
  }
  Fired = RemoteFire = false;
  QueueWeaponsMessage();
}

// Rebuilds the option chain for a new stage. The fire point's trail collapses to its current
// place, then as many options as before are made again, each starting at the trail head of the one
// before.
void TJugador::StartStage() {
  OptionTimer = SpeedKeyTimer = WeaponsTimer = 0;
  // Frame 4 is the level frame, the middle of 0..8.
  TiltFrame = 4;
  FlameDelta = 0;
  AnimPos = TiltFrame;
  if (Options.empty()) return;
  TOption* firePoint = Options.front();
  firePoint->LaserLength = 0;
  const platform::SpriteEngine& engine = context_.Engine();
  firePoint->Trail.assign(1, PositionText(firePoint->X + engine.WorldX, firePoint->Y + engine.WorldY));
  const size_t count = Options.size() - 1;
  RemoveOptions(false);
  while (Options.size() <= count) MakeOption();
}

// pickNew takes the lowest ship number no other player uses: with 1 and 3 taken, it gets 2.
void TJugador::LoadShipImage(bool pickNew) {
  if (pickNew) {
    int n = 1;
    auto taken = [&](int number) {
      return std::any_of(context_.Frame().Players.begin(), context_.Frame().Players.end(), [&](PlayerState* p) {
        return p != this && Ship(p)->ShipNumber == number;
      });
    };
    while (taken(n)) ++n;
    ShipNumber = static_cast<int16_t>(n);
  }
  SetPicture(context_.Images().Find("Nave" + std::to_string(ShipNumber)));
  // Only the local ship binds the input, giving each action the same key in all three slots. It
  // also draws above remote ships (Z 10 against 9).
  if (IsLocal) {
    Z = 10;
    platform::Input& input = (*context_.input);
    input.SetJoystickEnabled(Joystick);
    input.SetKeyboardEnabled(Teclado);
    input.SetJoystickIndex(IDJoystick);
    auto bind = [&](InputState s, int key) { input.SetKeys(s, {key, key, key}); };
    bind(InputState::Up, TeclaArriba);
    bind(InputState::Down, TeclaAbajo);
    bind(InputState::Left, TeclaIzquierda);
    bind(InputState::Right, TeclaDerecha);
    bind(platform::ButtonState(1), TeclaDisparo);
    bind(platform::ButtonState(2), TeclaArma);
    bind(platform::ButtonState(3), TeclaVelocidad);
  } else {
    Z = 9;
  }
  // With the alpha channel on, the force field draws translucent and above the ship. Without it,
  // the field is opaque and at Z 8, below the ship.
  if (ForceField) {
    const bool alpha = (*context_.config).Pantalla.CanalAlpha == 1;
    ForceField->Z = alpha ? 11 : 8;
    ForceField->Alpha = alpha ? 150 : 255;
    ForceField->Mode = alpha ? platform::DrawMode::Alpha : platform::DrawMode::Normal;
  }
}

void TJugador::ApplySettings(const Settings& settings) {
  const PerfilSettings& p = settings.Perfil;
  Nombre = platform::ToLowerUtf8(p.Nombre);
  Contrasenya = p.Contrasenya;
  Pais = p.Pais;
  SubirOffline = p.SubirOffline;
  Teclado = p.Teclado;
  Joystick = p.Joystick;
  IDJoystick = static_cast<int16_t>(p.IDJoystick);
  InvertirDireccion = p.InvertirDireccion;
  const ShipKeys& k = settings.Teclas;
  TeclaArriba = static_cast<int16_t>(k.TeclaArriba);
  TeclaAbajo = static_cast<int16_t>(k.TeclaAbajo);
  TeclaDerecha = static_cast<int16_t>(k.TeclaDerecha);
  TeclaIzquierda = static_cast<int16_t>(k.TeclaIzquierda);
  TeclaDisparo = static_cast<int16_t>(k.TeclaDisparo);
  TeclaArma = static_cast<int16_t>(k.TeclaArma);
  TeclaVelocidad = static_cast<int16_t>(k.TeclaVelocidad);
  TeclaDisparoJoy = static_cast<int16_t>(k.TeclaDisparoJoy);
  TeclaArmaJoy = static_cast<int16_t>(k.TeclaArmaJoy);
  TeclaVelocidadJoy = static_cast<int16_t>(k.TeclaVelocidadJoy);
}

// A new option starts at the oldest trail entry of the last option, so it joins the chain's end.
// With no options, it starts at the ship's screen place.
void TJugador::MakeOption() {
  const TOption* last = Options.empty() ? nullptr : Options.back();
  const std::string head = last && !last->Trail.empty() ? last->Trail.front() : PositionText(ScreenX(), ScreenY());
  TOption* option = context_.Engine().Make<TOption>(this, context_.Images().Find("Option"), head);
  option->Visible = Visible;
  Options.push_back(option);
}

// Only AddOption counts into OptionCount. StartStage calls MakeOption alone, since its options are
// already counted.
void TJugador::AddOption() {
  MakeOption();
  ++OptionCount;
  context_.Automation().TraceEvent("option_gained", {{"player", int(PlayerIndex)}, {"count", int(OptionCount)}});
}

// Level 0 leaves ShieldStrength unchanged. Level 1 sets it to 10 and level 2 to 5. Each shield is
// visible only when the ship is visible.
void TJugador::SetShield(int level) {
  ShieldLevel = static_cast<int16_t>(level);
  if (level > 0) ShieldStrength = level == 1 ? kShieldStrength : kForceFieldStrength;
  if (FrontShield) FrontShield->Visible = Visible && level == 1;
  if (ForceField) ForceField->Visible = Visible && level == 2;
}

// Removes options from the end until only the fire point is left. With leaveLoose, each one leaves
// a loose option where it was; StepDestroyed asks for this only in game state 6.
void TJugador::RemoveOptions(bool leaveLoose) {
  while (Options.size() > 1) {
    TOption* option = Options.back();
    Options.pop_back();
    if (leaveLoose) TOptionSuelto::Leave(context_, option->X, option->Y);
    option->Detach();
    option->Dead();
  }
}

// Trail entries are screen places, sampled once the accumulated time reaches 30 ms. Between
// samples the options only follow the scroll, so they keep their screen place. Each sample moves
// the fire point to the ship's right edge, pushes its new place and drops its oldest.
void TJugador::UpdateOptionTrail(int a, bool moved) {
  const FrameState& frame = context_.Frame();
  const platform::SpriteEngine& engine = context_.Engine();
  auto keepOnScreen = [&] {
    for (size_t i = 1; i < Options.size(); ++i) {
      Options[i]->X += frame.ScrollDX;
      Options[i]->Y += frame.ScrollDY;
      Options[i]->PlaceGlow(kOptionGlowInset);
    }
  };
  OptionTimer += a;
  if (OptionTimer < kTrailSampleMs) {
    keepOnScreen();
    return;
  }
  // At most one sample per call: from 0, a = 50 leaves 20, and a further 16 brings it to 36 for
  // the next sample.
  OptionTimer -= kTrailSampleMs;
  if (Options.empty()) return;
  TOption* firePoint = Options.front();
  firePoint->X = X + Width - firePoint->Width;
  firePoint->Y = CentreY() - firePoint->Height / 2.0;
  firePoint->PlaceGlow(kFirePointGlowInset);
  std::string current = PositionText(firePoint->X + engine.WorldX, firePoint->Y + engine.WorldY);
  firePoint->Trail.push_back(current);
  firePoint->Trail.pop_front();
  // A ship that did not move during stage play keeps its chain in place. Outside stage play, the
  // chain always advances.
  if (!moved && frame.GameState == 6) {
    keepOnScreen();
    return;
  }
  // Each option steps along the trail of the one before it.
  for (size_t i = 1; i < Options.size(); ++i) {
    TOption* option = Options[i];
    option->Trail.push_back(current);
    current = option->Trail.front();
    option->MoveTo(current);
    option->PlaceGlow(kOptionGlowInset);
    option->Trail.pop_front();
  }
}

// Only marks the ship. LifeTimer 1 makes the next Step run StepDestroyed; the invulnerable cheat
// sets a local ship's LifeTimer back to 0 first.
void TJugador::Destroy(std::string_view cause) {
  LifeTimer = 1;
  DestroyCause = cause;
}

// ---- messages ----

std::string TJugador::PositionMessage() {
  // With the invulnerable cheat on, the protected and destroyed flags are not set here. Fired is
  // reported once and then cleared.
  net::ShipPosition p;
  p.x = static_cast<int>(std::lround(X));
  p.y = static_cast<int>(std::lround(Y));
  p.frame = static_cast<int>(std::lround(AnimPos));
  if (!(*context_.config).Trucos.Invulnerable) {
    p.protectedNow = LifeTimer < 0;
    p.destroyed = LifeTimer > 0;
  }
  p.fired = Fired;
  Fired = false;
  p.flameWidth = Flame ? Flame->Width : 1;
  return net::PositionMessage(PlayerIndex, p, ScreenX());
}

std::string TJugador::WeaponsMessage() {
  WeaponsTimer = 0;
  net::ShipWeapons w{MissileLevel, BeamLevel, UpLaserLevel, DiagonalLevel, RippleLevel, LaserLevel, OptionCount};
  // The shield travels as one number: the front shield's strength as is, and the force field's
  // plus 10 (strength 5 is sent as 15).
  if (ShieldLevel == 1) w.shield = ShieldStrength;
  if (ShieldLevel == 2) w.shield = ShieldStrength + 10;
  w.scoreUnits = net::ScoreUnits(TotalScore);
  return net::WeaponsMessage(PlayerIndex, w);
}

std::string TJugador::ScoreMessage() const { return net::ScoreMessage(PlayerIndex, Score); }

// Messages only leave an online game: offline nothing empties the buffer, so nothing is queued.
// The host passes on the positions of every ship; the weapons of a ship come only from its own copy.
void TJugador::QueuePositionMessage() {
  // The message is built even offline, because building it also clears Fired.
  std::string m = PositionMessage();
  if (context_.Online()) context_.OutBuffer() += m;
}

void TJugador::QueueWeaponsMessage() {
  std::string m = WeaponsMessage();
  if (IsLocal && context_.Online()) context_.OutBuffer() += m;
}

// ---- the frame ----

void TJugador::Step(double moveCount) {
  // The elapsed time is rounded to whole steps; every timer below counts in it.
  const int a = static_cast<int>(std::lround(moveCount));
  const ConexionesSettings& net = (*context_.config).Conexiones;
  const FrameState& frame = context_.Frame();

  // A remote ship silent for longer than TiempoCaida is handed to removePlayer with cause "2" and
  // moves no further. While hosting, the host's own silence counter counts as well.
  if (!IsLocal) {
    SinceUpdate += a;
    if (context_.Hosting()) HostSinceUpdate += a;
    if (SinceUpdate > net.TiempoCaida || (context_.Hosting() && HostSinceUpdate > net.TiempoCaida)) {
      if (context_.removePlayer) context_.removePlayer(PlayerIndex, "2");
      return;
    }
  }
  // Only a ship that is playing or flying out goes further.
  if (PlayState != kPlayStatePlaying && PlayState != kPlayStateFlyingOut) return;

  // The local ship, and, while hosting, a remote ship heard from within TiempoSemiCaida, queue
  // their position once the frame's send timer reaches TiempoTramas.
  if ((IsLocal || (context_.Hosting() && SinceUpdate < net.TiempoSemiCaida)) && frame.SendTimer >= net.TiempoTramas)
    QueuePositionMessage();

  if (IsLocal && (*context_.config).Trucos.Invulnerable && LifeTimer > 0) LifeTimer = 0;

  if (LifeTimer >= 1) {
    StepDestroyed(a);
    return;
  }

  // A protected ship is kept out of the terrain: a move that would take it from free space into
  // solid ground is taken back (the vertical part first). The protection still ends on time: a
  // ship the scroll has buried in the terrain meets it then, as any ship touching it does.
  const bool guarded = IsLocal && LifeTimer < 0;
  const double fromX = X, fromY = Y;
  const bool wasInside = guarded && HitsTerrain();
  if (IsLocal) {
    StepLocalAlive(a);
  } else if (SinceUpdate < 1.2 * net.TiempoTramas) {
    X += a * VelocityX;
    Y += a * VelocityY;
  }

  FireTimer += a;
  const bool fire = IsLocal ? (*context_.input).IsOn(platform::ButtonState(1)) : RemoteFire;
  // A volley needs both the fire input and more than 79 since the last one. The flag passed to
  // Volley says whether fire was already held on the previous input.
  if (FireTimer > kFireIntervalMs && fire) {
    FireTimer = 0;
    Volley(*this, IsLocal && (*context_.input).Previous().Has(platform::ButtonState(1)));
  }
  // Remote fire counts for one step only.
  RemoteFire = false;

  if (LifeTimer < 0) {
    const bool leftHeld = (*context_.input).IsOn(InvertirDireccion ? InputState::Right : InputState::Left);
    // While more than 2500 of protection remain, the local ship flies in on its own at MaxSpeed *
    // 0.1 per unit. It stops only when it is already on screen and left is held.
    if (IsLocal && LifeTimer < -2500 && (ScreenX() < 0 || !leftHeld)) X += a * MaxSpeed * 0.1;
    if (guarded && !wasInside && HitsTerrain()) {
      Y = fromY;
      if (HitsTerrain()) X = fromX;
    }
    LifeTimer += a;
    // When the protection ends, ship and flame go opaque.
    if (LifeTimer >= 0) {
      LifeTimer = 0;
      for (platform::ImageSprite* s : {static_cast<platform::ImageSprite*>(this), static_cast<platform::ImageSprite*>(Flame)}) {
        if (!s) continue;
        s->Alpha = 255;
        s->Mode = platform::DrawMode::Normal;
      }
      Trace("ship_protection_end");
    }
  }
  // Only the local ship is destroyed by terrain here, and only once unprotected. HitsTerrain also
  // finds nothing outside game state 6.
  if (LifeTimer == 0 && IsLocal && HitsTerrain()) {
    Destroy("terrain");
    Trace("ship_hit_terrain");
  }

  UpdateOptionTrail(a, IsLocal ? moving_ : RemoteMoving);

  // The scroll is applied after all moves, so an unsteered ship keeps its screen place.
  X += frame.ScrollDX;
  Y += frame.ScrollDY;
  // Flame width is 4 px per flame level plus the sideways tilt, at least 1: level 6 with
  // FlameDelta 8 gives 32.
  if (IsLocal && Flame) Flame->Width = std::max(FlameLevel * 4 + FlameDelta, 1);
  PlaceParts();
}

void TJugador::StepLocalAlive(int a) {
  platform::Input& input = (*context_.input);
  const FrameState& frame = context_.Frame();
  WeaponsTimer += a;
  // Every 5000 the weapons are sent again even without a change; WeaponsMessage resets the timer.
  if (WeaponsTimer > 5000) QueueWeaponsMessage();
  ScrollOffset = X - ScreenX();

  const bool up = input.IsOn(InputState::Up), down = input.IsOn(InputState::Down);
  const bool right = input.IsOn(InvertirDireccion ? InputState::Left : InputState::Right);
  const bool left = input.IsOn(InvertirDireccion ? InputState::Right : InputState::Left);
  const bool speedKey = input.IsOn(platform::ButtonState(3));
  moving_ = up || down || left || right;
  // Speed rises or falls by a / 64 per step, so from rest level 0's cap of 1.5 is reached after
  // 96.
  if (up || down || left || right)
    Speed = std::min(Speed + a / 64.0, MaxSpeed);
  else
    Speed = std::max(Speed - a / 64.0, 0.0);
  const double step = a * Speed * 0.1;

  // Left and right move the ship, or with the speed key held change the scroll speed.
  auto sideways = [&](bool moveAllowed, double dx, int flameStep) {
    // With the speed key held, left and right do not move the ship. After 1000 held, each further
    // 300 changes FlameLevel by one within 1..16, because the timer falls back to 700.
    if (!speedKey) {
      if (moveAllowed) X += dx;
      SpeedKeyTimer = 0;
    } else {
      SpeedKeyTimer += a;
      if (SpeedKeyTimer > 999) {
        SpeedKeyTimer = 700;
        FlameLevel = std::clamp(FlameLevel + flameStep, 1, 16);
      }
    }
  };
  if (right) {
    // The right limit scales with the layout: 590 at scale 1.
    sideways(ScreenX() < 590 * frame.LayoutScale, step, 1);
    HTilt = ClampTilt(HTilt + a);
  }
  if (left) {
    sideways(ScreenX() > 0, -step, -1);
    HTilt = ClampTilt(HTilt - a);
  }
  if (up) {
    if (ScreenY() > kHighestShipY) Y -= step;
    // Up pushes VTilt toward 512 (frame 8) and down toward -512 (frame 0).
    VTilt = ClampTilt(VTilt + a);
  }
  if (down) {
    if (ScreenY() < kLowestShipY) Y += step;
    VTilt = ClampTilt(VTilt - a);
  }
  if (!up && !down) VTilt = Relax(VTilt, a);
  if (!left && !right) HTilt = Relax(HTilt, a);
  TiltFrame = static_cast<int16_t>(VTilt / 128 + 4);
  FlameDelta = static_cast<int16_t>(HTilt / 16);

  // A fresh press of the weapon button takes the bar's current slot and sends the new weapons.
  if (input.WentDown(platform::ButtonState(2))) {
    TakeBarSlot(*this);
    QueueWeaponsMessage();
  }
  AnimPos = TiltFrame;
  AwardScoreEffects();
}

// Keeps the profile record at the best Score and the run record at the best TotalScore. Reaching
// the threshold gives one ship and raises the threshold by kExtraLifeStep. Only one ship is given
// per call, even if Score passed several thresholds at once.
void TJugador::AwardScoreEffects() {
  int& record = (*context_.config).Perfil.Record;
  record = std::max(record, static_cast<int>(Score));
  (*context_.stageRecord) = std::max((*context_.stageRecord), static_cast<int>(TotalScore));
  if (Score >= (*context_.nextExtraLife)) {
    ++Lives;
    (*context_.nextExtraLife) += kExtraLifeStep;
    context_.PlaySound("Vida");
    context_.Automation().TraceEvent("ship_extra_life", {{"player", int(PlayerIndex)}, {"lives", int(Lives)}, {"score", Score}});
  }
}

void TJugador::StepDestroyed(int a) {
  // LifeTimer is still 1, as Destroy left it, only on the first destroyed step. That step hides
  // the ship, leaves loose options in stage play and explodes it at its centre.
  if (LifeTimer == 1) {
    ShowShip(false);
    RemoveOptions(context_.Frame().GameState == 6);
    TExplosion::Create(*context_.game, 0, CentreX(), CentreY());
    context_.Automation().TraceEvent("ship_destroyed", {{"player", int(PlayerIndex)},
                                                       {"lives", int(Lives)},
                                                       {"life_timer", LifeTimer},
                                                       {"x", std::lround(X)},
                                                       {"y", std::lround(Y)},
                                                       {"cause", DestroyCause.empty() ? "other" : DestroyCause}});
    DestroyCause.clear();
  }
  LifeTimer += a;
  // Only the local ship goes on, and only after kDestroyedWaitMs, to respawn or game over.
  if (!IsLocal || LifeTimer <= kDestroyedWaitMs) return;
  // A spare life respawns the ship stripped, just left of the screen, on a free lane.
  if (Lives > 0) {
    --Lives;
    context_.PlaySound("Vida");
    ResetShip(true, false);
    Trace("ship_respawn");
    return;
  }
  // Lives reaches 0 here only once. Setting it to -1 keeps the game-over music, the position
  // message and the trace from repeating.
  if (Lives == 0) {
    if (context_.playTrack) context_.playTrack("GameOver");
    Lives = -1;
    BarCursor = 0;
    X = 0;
    QueuePositionMessage();
    Trace("ship_game_over");
  }
  // The fire button leaves the game-over screen early, but only pressed anew once it has shown
  // for a moment: a press meant for the ship that was lost does not skip it.
  const bool fire = (*context_.input).WentDown(platform::ButtonState(1)) && LifeTimer > kGameOverSkipMs;
  // Game over ends after kGameOverWaitMs, or earlier on a fresh fire press past kGameOverSkipMs
  // with FireTimer over 199. Game state 3 then takes over, and the ship is reset as for a new
  // game.
  if (LifeTimer > kGameOverWaitMs || (fire && FireTimer > 199)) {
    context_.Frame().GameState = 3;
    GameOverDone = true;
    ResultCode = kResultGameOver;
    ResetShip(true, true);
    Trace("ship_game_over_done");
  }
}

// Parts sit at fixed offsets from the ship's top-left. The shields' first frame shows their wear:
// the front shield at strength 4 starts at frame 36, and the force field at strength 2 at frame
// 30. Full strength starts both at frame 0.
void TJugador::PlaceParts() {
  if (Flame) {
    Flame->X = X - Flame->Width;
    Flame->Y = Y + 11;
  }
  if (FrontShield) {
    FrontShield->X = X + 42;
    FrontShield->Y = Y - 9;
    FrontShield->AnimStart = std::max(0, 60 - 6 * ShieldStrength);
  }
  if (ForceField) {
    ForceField->X = X - 35;
    ForceField->Y = Y - 8;
    ForceField->AnimStart = std::max(0, 50 - 10 * ShieldStrength);
  }
}

// Without a map scanner nothing is terrain. Otherwise the scanner, given the ship's X, reports
// whether any map object it offers collides with the ship.
bool TJugador::HitsTerrain() {
  const auto& scan = context_.scanMapObjects;
  if (!scan) return false;
  return scan(X, [this](platform::Sprite& object) { return CollidesWith(*this, object, 0, 0, 0, 0); });
}

// Tries heights 4 px apart, the preferred one first, then alternately above and below. A height is
// free when the ship, stepped in 8 px from its X to kFreeLaneAhead past its right edge, touches no
// terrain. X and Y are restored afterwards. With no free lane, the preferred height is returned.
double TJugador::FreeHeight(double preferredY) {
  if (!context_.scanMapObjects) return preferredY;
  const double x = X, y = Y;
  // The lane from the ship's place (left of the screen) to well inside the screen: the fly-in
  // and what the scroll brings during the protection.
  const auto laneFree = [&](double laneY) {
    Y = laneY;
    for (double probe = x; probe <= x + Width + kFreeLaneAhead; probe += 8) {
      X = probe;
      if (HitsTerrain()) return false;
    }
    return true;
  };
  double found = preferredY;
  // The band's limits are screen heights; y - ScreenY() turns them into world heights.
  const double toWorld = y - ScreenY(), top = kHighestShipY + toWorld, bottom = kLowestShipY + toWorld;
  // The preferred height, then heights ever further from it, up and down, within the flying band.
  for (int k = 0; k <= (kLowestShipY - kHighestShipY) / 4; ++k) {
    const double up = preferredY - 4 * k, down = preferredY + 4 * k;
    if (up >= top && up <= bottom && laneFree(up)) {
      found = up;
      break;
    }
    if (k > 0 && down >= top && down <= bottom && laneFree(down)) {
      found = down;
      break;
    }
  }
  X = x;
  Y = y;
  return found;
}

void TJugador::Trace(std::string_view event) {
  context_.Automation().TraceEvent(event, {{"player", int(PlayerIndex)},
                                          {"lives", int(Lives)},
                                          {"life_timer", LifeTimer},
                                          {"x", std::lround(X)},
                                          {"y", std::lround(Y)}});
}

// Highest score first, by TotalScore or Score. Equal scores go by name, and stable_sort keeps the
// order of players whose score and name both match.
void SortPlayers(std::vector<PlayerState*>& players, bool byTotal) {
  std::stable_sort(players.begin(), players.end(), [byTotal](PlayerState* a, PlayerState* b) {
    const int32_t sa = byTotal ? Ship(a)->TotalScore : Ship(a)->Score;
    const int32_t sb = byTotal ? Ship(b)->TotalScore : Ship(b)->Score;
    return sa != sb ? sa > sb : a->Nombre < b->Nombre;
  });
}

}  // namespace game
