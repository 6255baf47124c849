/*
 * Converts between the live game and a replay's records. When a replay is taken, TakeStart and
 * TakeOnline copy the stage, settings, ship, random state, time limit and, for an online game, the
 * other players into the Replay. When it is played, ReplayRun calls the Give functions in a fixed
 * order: GiveScreen before the display opens, GiveSettings and then GiveOnline before the stage
 * starts, and GiveStart once the game state reaches 5. Each frame's input is stored as a byte of
 * bits by BitsOf and read back by StatesOf. The end or a refusal goes both to the trace and to
 * standard output.
 */
#include "game/replay/replay_state.h"

#include <cstdio>
#include <ctime>

#include "game/net/session.h"
#include "game/play/simulation.h"
#include "game/player/jugador.h"
#include "game/player/power_bar.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "game/shell/settings.h"
#include "platform/automation.h"
#include "platform/paths.h"
#include "stageformat/digest.h"

namespace game::replay {
namespace {

using platform::ButtonState;
using platform::InputState;

// Bit i is the direction i (up, down, left, right), then the ship's buttons 1 to 3 (fire, weapon,
// the speed key).
constexpr uint8_t kBits[] = {kBitUp, kBitDown, kBitLeft, kBitRight, kBitFire, kBitWeapon, kBitSpeedKey};

// Indices 0 to 3 are used directly as direction states, and indices 4 to 6 become ButtonState 1 to
// 3. For example, i = 5 gives ButtonState(2), the weapon button in kBits.
InputState StateOfBit(size_t i) { return i < 4 ? static_cast<InputState>(i) : ButtonState(static_cast<int>(i) - 3); }

// The formatted text is 23 characters, so it fits the 32-byte buffer with room to spare.
std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

}  // namespace

// The initializers must follow ShipStart's member order. The next extra life is not part of the
// ship, so the caller passes it in; TakeOnline passes 0 for the other players.
ShipStart ShipOf(const TJugador& p, int nextExtraLife) {
  return {p.Score,       p.Lives,        nextExtraLife,  p.ShipNumber,    p.PlayState,
          p.SpeedLevel,  p.MissileLevel, p.BeamLevel,    p.UpLaserLevel,  p.DiagonalLevel,
          p.RippleLevel, p.LaserLevel,   p.OptionCount,  p.ShieldLevel,   p.ShieldStrength,
          p.MaxShots,    p.MainWeapon,   p.BarCursor};
}

// Lives, ship number and play state are left to the callers, which set them around this call.
void GiveShip(TJugador& me, const ShipStart& s, int maxOptions) {
  me.Score = s.score;
  me.SpeedLevel = static_cast<int16_t>(s.speed);
  me.MissileLevel = static_cast<int16_t>(s.missile);
  me.BeamLevel = static_cast<int16_t>(s.beam);
  me.UpLaserLevel = static_cast<int16_t>(s.upLaser);
  me.DiagonalLevel = static_cast<int16_t>(s.diagonal);
  me.RippleLevel = static_cast<int16_t>(s.ripple);
  me.LaserLevel = static_cast<int16_t>(s.laser);
  me.MaxShots = static_cast<int16_t>(s.maxShots);
  me.MainWeapon = static_cast<uint8_t>(s.mainWeapon);
  // The top speed is derived from the level rather than stored. For example, level 2 gives 2 * 0.5
  // + 1.5 = 2.5.
  me.MaxSpeed = me.SpeedLevel * 0.5 + 1.5;
  // The options are rebuilt only when their count differs: all are removed, then added one at a
  // time until the count is reached.
  if (me.OptionCount != s.options) {
    me.RemoveOptions(false);
    me.OptionCount = 0;
    while (me.OptionCount < s.options) me.AddOption();
  }
  me.SetShield(s.shieldLevel);
  me.ShieldStrength = static_cast<int16_t>(s.shieldStrength);
  me.BarCursor = static_cast<int16_t>(s.barCursor);
  // The bar text is computed last, because it depends on the cursor and levels set above.
  me.BarText = BarTextFor(me, me.BarCursor, maxOptions);
}

// Each of the seven states that is held sets its bit. Any other input state is not kept.
uint8_t BitsOf(const platform::InputStates& states) {
  uint8_t bits = 0;
  for (size_t i = 0; i < std::size(kBits); ++i)
    if (states.Has(StateOfBit(i))) bits |= kBits[i];
  return bits;
}

// This is the inverse of BitsOf: each of the seven states is set from its own bit.
platform::InputStates StatesOf(uint8_t bits) {
  platform::InputStates states;
  for (size_t i = 0; i < std::size(kBits); ++i) states.Set(StateOfBit(i), (bits & kBits[i]) != 0);
  return states;
}

// ReplayRun compares this digest with the one recorded in TakeStart and refuses the replay when
// they differ.
std::string StageFilesDigest(const std::string& programFolder, const std::string& folder) {
  return stage::StageDigest(platform::ResolvePath(programFolder, "Mapas\\" + folder));
}

void ReportEnd(platform::Automation& automation, const Replay& r, const TJugador* me, size_t frames,
               const std::string& digest) {
  // With no local player, the report gives score 0, total 0 and not cleared.
  const int score = me ? me->Score : 0, total = me ? me->TotalScore : 0;
  const bool cleared = me && me->ResultCode == kResultCompleted;
  automation.TraceEvent("replay_end", {{"stage", r.stage},
                                       {"score", score},
                                       {"total", total},
                                       {"cleared", cleared},
                                       {"frames", static_cast<int>(frames)}});
  std::printf("replay_result score=%d total=%d cleared=%d frames=%zu digest=%s\n", score, total, cleared ? 1 : 0,
              frames, digest.c_str());
  // The output is flushed at once so that a process reading the line sees it even when the program
  // quits right after.
  std::fflush(stdout);
}

void ReportRefused(platform::Automation& automation, const Replay& r, const std::string& reason) {
  automation.TraceEvent("replay_refused", {{"stage", r.stage}, {"reason", reason}});
  std::printf("replay_refused %s\n", reason.c_str());
  std::fflush(stdout);
}

std::string ProgramVersion() {
  char text[32];
  // The version is printed with two decimals, followed directly by the subversion text.
  std::snprintf(text, sizeof text, "%.2f%s", kVersion, kSubVersion);
  return text;
}

// This needs a local player, since it is dereferenced below.
void TakeStart(TF_Principal& w, Replay& r) {
  GameFlow& flow = w.Flow();
  r.stage = flow.ChosenStage;
  r.stageDigest = StageFilesDigest(w.ProgramFolder(), r.stage);
  const int index = flow.StageIndex(r.stage);
  // A stage missing from the list leaves stageVersion as it was.
  if (index >= 0) r.stageVersion = flow.Stages[index].info.Version;
  r.program = ProgramVersion();
  r.player = w.Config.Perfil.Nombre;
  r.date = UtcNow();
  r.random = w.Automation().GetRandom().State();
  r.from = flow.StartFrom();
  // The time limit is stored as time left and rebased in GiveStart. For example, TimeLimitEnd
  // 190000 at tick 10000 gives 180000; at playback tick 5000 the new end is 185000.
  r.timeLeftMs = static_cast<int>(w.Frame.TimeLimitEnd - static_cast<int64_t>(w.Frame.FrameTick));
  const TrucosSettings& t = w.Config.Trucos;
  const TJugador& me = *w.LocalPlayer();
  r.settings = {t.NumVidas, t.MaxOptions, t.MaxOptionsTotal, t.Invulnerable, me.InvertirDireccion,
                w.Frame.LayoutOffset > 0};
  r.ship = ShipOf(me, w.NextExtraLife);
  // The keys held before the first frame are kept, so the first frame played back sees the same
  // previous input.
  r.held = BitsOf(w.DXInput.Previous());
}

// Only the other players are recorded. The local ship comes from TakeStart.
void TakeOnline(TF_Principal& w, const NetSession& session, Replay& r) {
  const ConexionesSettings& c = w.Config.Conexiones;
  OnlineStart o;
  o.host = session.Hosting();
  o.index = w.LocalPlayer()->PlayerIndex;
  o.utf8 = session.Utf8Agreed();
  o.silenceMs = session.SilenceTimer;
  o.sendPeriodMs = c.TiempoTramas;
  o.dropMs = c.TiempoCaida;
  o.halfDropMs = c.TiempoSemiCaida;
  for (PlayerState* entry : w.Frame.Players) {
    const TJugador& p = *Ship(entry);
    if (p.IsLocal) continue;
    OnlinePlayer other;
    other.index = p.PlayerIndex;
    other.name = p.Nombre;
    other.ship = ShipOf(p, 0);
    other.total = p.TotalScore;
    other.result = p.ResultCode;
    other.lifeTimer = p.LifeTimer;
    other.sinceUpdate = p.SinceUpdate;
    other.hostSinceUpdate = p.HostSinceUpdate;
    other.lastInterval = p.LastInterval;
    other.stageMatch = p.StageMatch;
    other.x = p.X;
    other.y = p.Y;
    other.velocityX = p.VelocityX;
    other.velocityY = p.VelocityY;
    other.scrollOffset = p.ScrollOffset;
    o.others.push_back(std::move(other));
  }
  r.online = std::move(o);
}

// This requires r.online and an open session; Start refuses the replay before this call when
// either is absent.
void GiveOnline(TF_Principal& w, const Replay& r) {
  const OnlineStart& o = *r.online;
  ConexionesSettings& c = w.Config.Conexiones;
  c.TiempoTramas = o.sendPeriodMs;
  c.TiempoCaida = o.dropMs;
  c.TiempoSemiCaida = o.halfDropMs;
  w.Session()->OpenPlayback(o.host, o.index, o.utf8, o.silenceMs);
  for (const OnlinePlayer& other : o.others) {
    // A ship is created for each recorded player. Its image is loaded before GiveShip so that the
    // options and shield are set on a loaded ship.
    TJugador& p = *TJugador::Create(w.Ships(), other.index, false, other.name);
    p.ShipNumber = static_cast<int16_t>(other.ship.shipNumber);
    p.LoadShipImage(true);
    GiveShip(p, other.ship, w.Config.Trucos.MaxOptions);
    p.PlayState = other.ship.playState;
    p.TotalScore = other.total;
    p.ResultCode = static_cast<uint8_t>(other.result);
    p.LifeTimer = other.lifeTimer;
    p.SinceUpdate = other.sinceUpdate;
    p.HostSinceUpdate = other.hostSinceUpdate;
    p.LastInterval = other.lastInterval;
    p.StageMatch = other.stageMatch;
    p.X = other.x;
    p.Y = other.y;
    p.VelocityX = other.velocityX;
    p.VelocityY = other.velocityY;
    p.ScrollOffset = other.scrollOffset;
    // Only players that were playing or flying out are shown.
    p.ShowShip(p.PlayState == kPlayStatePlaying || p.PlayState == kPlayStateFlyingOut);
  }
  // Sorting happens once, after every player has been added.
  SortPlayers(w.Frame.Players, w.Frame.GameRunning);
}

void GiveScreen(TF_Principal& w, const Replay& r) { w.Config.Pantalla.Panoramico = r.settings.wide; }

// ReplayRun::End puts these settings back from its saved copy when the replay was started from the
// menu.
void GiveSettings(Simulation& play, const Replay& r) {
  TrucosSettings& t = play.Config().Trucos;
  t.NumVidas = r.settings.lives;
  t.MaxOptions = r.settings.maxOptions;
  t.MaxOptionsTotal = r.settings.maxOptionsTotal;
  t.Invulnerable = r.settings.invulnerable;
  play.LocalPlayer()->InvertirDireccion = r.settings.invertDirection;
}

void GiveStart(Simulation& play, const Replay& r) {
  TJugador& me = *play.LocalPlayer();
  const ShipStart& s = r.ship;
  // The ship image is reloaded only when the ship number changes.
  if (me.ShipNumber != s.shipNumber) {
    me.ShipNumber = static_cast<int16_t>(s.shipNumber);
    me.LoadShipImage(false);
  }
  me.Lives = static_cast<int16_t>(s.lives);
  play.NextExtraLife = s.nextExtraLife;
  me.PlayState = s.playState;
  GiveShip(me, s, play.Config().Trucos.MaxOptions);
  // The random generator is replaced with the recorded state, so play draws the same numbers that
  // the recorded game drew.
  play.Automation().GetRandom() = platform::Random(r.random);
  play.Frame.TimeLimitEnd = static_cast<int64_t>(play.Frame.FrameTick) + r.timeLeftMs;
  play.Input().OverridePrevious(StatesOf(r.held));
}

}  // namespace game::replay
