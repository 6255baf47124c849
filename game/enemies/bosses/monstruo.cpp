/*
 * Runs the shared side of every boss. The constructor reads the boss record into the collision
 * box, laser emitters and cores. Each step either sinks a dying boss through DeathStep, or runs
 * the kind's own KindStep and then CoreStep, before the base enemy step. Hits go to the cores.
 * Every core but core 1, the heart, can be hurt at once, and the heart only once it alone is left
 * and has fully opened. Its damage becomes the body's Damage, and destroying it starts the death.
 * Drift gives kinds a shared roaming motion, the free helpers move their arms, and a guest follows
 * the host through reported damage and ApplySync.
 */
#include "game/enemies/bosses/monstruo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/enemies/enemy_shots.h"
#include "game/enemies/explosion.h"
#include "game/player/jugador.h"
#include "game/shell/frame_loop.h"
#include "game/stage/mapa.h"
#include "platform/image_list.h"

namespace game {
namespace {

// This is returned when the tables are missing or the kind or variant is out of range. It is
// static, so the returned reference stays valid.
const stage::TInfoBoss kDefaultBoss{};
// Opening the heart's four frames takes 4 x 512 = 2048 ms.
constexpr double kHeartRate = 1.0 / 512;   // opening frames per ms
constexpr double kDeathLine = 460;         // the sinking boss is destroyed below this world Y

// Pads with a zero to two digits: kind 5 gives "05".
std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

}  // namespace

const stage::TInfoBoss& BossRecord(const EnemyContext& context, int kind, char variant) {
  const stage::EnemyTables* tables = EnemyTablesOf(context);
  if (!tables || kind < 1 || kind > stage::kBossKinds || variant < 'A' || variant > 'D') return kDefaultBoss;
  return tables->Bosses[kind - 1][variant - 'A'];
}

Held<TParte> MakeArmPart(EnemyContext& context, std::string_view name, std::string_view variant, int z, int death,
                         double speed) {
  Held<TParte> held = MakePart(context, name, variant, z);
  TParte& p = *held.get();
  MakeIndestructible(p);
  p.HitExplosion = 5;
  p.DeathExplosion = static_cast<int16_t>(death);
  Animated(p, true, speed);
  return held;
}

TMonstruo::TMonstruo(EnemyContext& context, const stage::TEvento& event, int kind)
    : TEnemigo(context, event.Valor, event.Variante, kind, 'M'), Info(BossRecord(context, kind, VarianteLetter())) {
  Z = event.Z;
  Networked = true;
  DecisionTime = 3000;
  CanShoot = false;
  ShotInterval = 3000;
  MuzzleX = Info.NormalShootX;
  MuzzleY = Info.NormalShootY;
  CoreLeft = Info.ColisionX1;
  CoreRight = Info.ColisionX2;
  CoreTop = Info.ColisionY1;
  CoreBottom = Info.ColisionY2;
  Emitters = Info.Lasers;
  const std::string nn = TwoDigits(kind);
  for (int j = 1; j <= stage::kCores; ++j) {
    const stage::TInfoCore& info = Info.Cores[j - 1];
    BossCore& core = Cores[j - 1];
    core.Exists = info.Enabled && (j == 1 || !info.Gfx.empty());
    if (!core.Exists) continue;
    core.XCore = info.X;
    core.YCore = info.Y;
    core.GfxCore = info.Gfx;
    core.FramesH = info.FramesH;
    core.FramesV = info.FramesV;
    // A core takes NHits per frame of its sheet, clamped to 1..32000: a 2x3 sheet with NHits 10
    // gives 60.
    core.HitPoints = static_cast<int16_t>(std::clamp(info.FramesH * info.FramesV * Info.NHits, 1, 32000));
    platform::Picture* picture = nullptr;
    if (context.enemyImages) {
      // A missing variant picture falls back to variant A's.
      picture = context.enemyImages->Find("BosCo" + nn + Variante + std::to_string(j));
      if (!picture) picture = context.enemyImages->Find("BosCo" + nn + "A" + std::to_string(j));
    }
    core.Sprite = MakePiece(context, picture, Z + 1);
    // Any existing core besides the heart keeps the heart shut until CoreStep finds all of them
    // destroyed.
    if (j > 1) OnlyHeartLeft = false;
  }
  // The kind's picture and settings.
  EndsStage = event.FinFase;
  SetPicture(EnemyImage(context, "Boss_" + nn, Variante));
  // Only the host runs the body's animation from the record; a guest's body does not animate on
  // its own.
  if (OnHost()) {
    AnimLooped = Info.Animado && AnimCount > 1;
    AnimSpeed = Info.AnimSpeed;
  } else {
    AnimLooped = false;
    AnimSpeed = 0;
  }
  HitScore = 100;
  KillScore = 5000;
  HitExplosion = 1;
  DeathExplosion = 4;
  CoreExplosion = 4;
}

TMonstruo::~TMonstruo() {
  for (BossCore& core : Cores) core.Sprite.Release();
}

// Builds part names like "Bos2_07" for part 2 of kind 7.
Held<TParte> TMonstruo::MakeBossPart(int i, int z) {
  return MakePart(Context(), "Bos" + std::to_string(i) + "_" + TwoDigits(KindNumber), Variante, z);
}

// ---- lasers ----

void TMonstruo::FireEmitter(int i, bool withSound) {
  if (i < 1 || i > stage::kLaserEmitters) return;
  stage::TInfoLaserEmitter& slot = Emitters[i - 1];
  if (!slot.Enabled) return;
  const double sx = ScreenX(), sy = ScreenY();
  // Emitters fire only while the boss's screen position lies within the on-screen area.
  if (sx < 0 || sx > kOnScreenWidth || sy < 0 || sy > kOnScreenHeight) return;
  EnemyContext& c = Context();
  TDisparoEnemigo* laser = nullptr;
  // Types 1 to 3 use LaserKinds 0 to 2, and ShotInterval takes the delay of the type last fired.
  // An unknown type disables the slot without firing.
  switch (slot.Type) {
    case 1: {
      const stage::TInfoLaser& l = Info.LaserKinds[0];
      laser = c.engine->Make<TDisparoEnemigo1>(c, withSound, l.Speed, l.Power, l.Height, l.Width);
      ShotInterval = l.Delay;
      break;
    }
    case 2: {
      const stage::TInfoLaser& l = Info.LaserKinds[1];
      laser = c.engine->Make<TDisparoEnemigo2>(c, withSound, l.Speed, l.Power, l.Height, l.Width);
      ShotInterval = l.Delay;
      break;
    }
    case 3: {
      const stage::TInfoLaser& l = Info.LaserKinds[2];
      laser = c.engine->Make<TDisparoEnemigo3>(c, withSound, l.Speed, l.Power, true);
      ShotInterval = l.Delay;
      break;
    }
    default:
      slot.Enabled = false;   // a slot of no known type is switched off
      return;
  }
  laser->ShotOffsetX = static_cast<int16_t>(slot.X);
  // Each laser is centred vertically on the slot's Y, measured from the boss's origin.
  laser->ShotOffsetY = static_cast<int16_t>(slot.Y - laser->Height / 2);
  laser->X = X + laser->ShotOffsetX;
  laser->Y = Y + laser->ShotOffsetY;
  laser->SetShooter(this);
}

// Only the first emitter plays a sound, and only when the boss is right of the screen's left edge.
// own marks a volley decided here by setting ShotFired.
void TMonstruo::Volley(int first, int last, bool own) {
  FireNow = false;
  ShotTimer = 0;
  if (own) ShotFired = true;
  Trace("boss_volley", {{"id", EnemyId}, {"kind", KindNumber}, {"first", first}, {"last", last}});
  for (int i = first; i <= last; ++i) FireEmitter(i, i == first && ScreenX() > 0);
}

// ---- hits ----

void TMonstruo::MissSound() {
  // Frame sound slot 0 is shared, so misses sound at most once per kMissSoundGapMs.
  int& clock = Context().frame->SoundThrottle[0];
  if (clock >= kMissSoundGapMs) {
    clock = 0;
    Context().PlaySound("DisparoFallado");
  }
}

int TMonstruo::Hit(TJugador* attacker, double x, int damage, double y) {
  // Every path returns the full damage, whether the shot hurt a core, the body, or nothing.
  if (Dying) return damage;
  if (!HasHeart()) {
    if (BodyInvulnerable) return damage;
    TEnemigo::Hit(attacker, x, damage, y);
    return damage;
  }
  // Hit points are measured from the boss's origin, rounded, so they compare with the core
  // offsets.
  const long dx = std::lround(x - X), dy = std::lround(y - Y);
  for (int j = 1; j <= stage::kCores; ++j) {
    const BossCore& core = Cores[j - 1];
    if (!core.Exists) continue;
    const TPieza* sprite = core.Sprite.get();
    const int w = sprite ? sprite->Width : 0, h = sprite ? sprite->Height : 0;
    // Cores get a 5 px vertical allowance above and below their sprite.
    const bool inside = dx >= core.XCore && dx <= core.XCore + w && dy >= core.YCore - 5 && dy <= core.YCore + h + 5;
    const bool hittable = j > 1 || (HeartOpening >= 4 && OnlyHeartLeft);
    if (inside && hittable) HitCore(j, attacker, x, damage, y);
    else MissSound();
  }
  return damage;
}

void TMonstruo::HitCore(int j, TJugador* attacker, double x, int damage, double y) {
  BossCore& core = Cores[j - 1];
  const bool local = attacker && attacker->IsLocal;
  // A networked boss only counts damage from local ships; remote hits show explosions but leave
  // damage to the host's report.
  const bool counts = !Networked || local;
  const TPieza* sprite = core.Sprite.get();
  const int w = sprite ? sprite->Width : 0, h = sprite ? sprite->Height : 0;
  NoteAttacker(attacker);
  if (core.Damage < core.HitPoints) {
    if (local) {
      attacker->Score += HitScore;
      attacker->TotalScore += HitScore;
    }
    TExplosion::Create(Context(), HitExplosion, x + Random(16), y + Random(std::max(1, h / 2)) - h / 4.0);
    if (counts) {
      // Damage saturates at INT16_MAX instead of wrapping.
      core.Damage = static_cast<int16_t>(std::min<int>(core.Damage + damage, INT16_MAX));
      if (core.Damage >= core.HitPoints) ExplodeCore(core);
    }
    Trace("core_hit", {{"id", EnemyId}, {"core", j}, {"damage", core.Damage}, {"hits", core.HitPoints}});
  }
  // The heart's damage is the boss's damage, and destroying it awards KillScore once and sets
  // Dying.
  if (j == 1) {
    if (core.Damage < core.HitPoints) {
      if (counts) Damage = core.Damage;
    } else if (!Dying) {
      if (local) {
        attacker->Score += KillScore;
        attacker->TotalScore += KillScore;
      }
      Dying = true;
      Trace("boss_dying", {{"id", EnemyId}, {"kind", KindNumber}});
    }
  }
  if (counts) QueueEnemyMessage(j, SyncB);
  if (Info.NormalShoot && attacker) {
    const TMapa* mapa = Context().Stage();
    // Without a map, the default StageConfig supplies the retaliation shot's speed and precision.
    const int v = mapa ? mapa->Config().VelocidadDisparo : stage::StageConfig{}.VelocidadDisparo;
    const int precision = mapa ? mapa->Config().PrecisionDisparo : stage::StageConfig{}.PrecisionDisparo;
    Context().engine->Make<TDisparoEnemigoNormal1>(Context(), *this, Random(v) + v, Random(precision), attacker);
  }
}

void TMonstruo::ExplodeCore(const BossCore& core) {
  const TPieza* sprite = core.Sprite.get();
  const int w = sprite ? sprite->Width : 0, h = sprite ? sprite->Height : 0;
  TExplosion* blast = TExplosion::Create(Context(), CoreExplosion, 0, Y + core.YCore + h / 2.0);
  // The blast is moved after creation so it sits flush with the core's right edge.
  blast->X = X + core.XCore + w - blast->Width;   // flush with the core's right edge
}

// Parts 1 to kCores report core damage, and any other part reports the body's Damage.
int TMonstruo::MessageDamage(int part) const {
  if (part >= 1 && part <= stage::kCores) return Cores[part - 1].Damage;
  return Damage;
}

// ---- the step ----

void TMonstruo::Step(double a) {
  // A boss's speed has no direction of its own (every kind gives it one): a negative Velocidad
  // counts by its size, so no boss runs away from the play for ever.
  EnemySpeed = std::fabs(EnemySpeed);
  if (Dying) {
    DeathStep(a);
    if (IsDead()) return;
  } else {
    KindStep(a);
    // CoreStep is skipped when KindStep has just set Dying, so the cores are not redrawn for a
    // boss that is already dying.
    if (!Dying) CoreStep(a);
  }
  TEnemigo::Step(a);
}

void TMonstruo::CoreStep(double a) {
  if (Age > kBossInvulnerableMs) BodyInvulnerable = false;
  bool othersAlive = false;
  // Cores are scanned from the last to the first, so othersAlive is settled before the heart, core
  // 1, is handled.
  for (int j = stage::kCores; j >= 1; --j) {
    BossCore& core = Cores[j - 1];
    TPieza* sprite = core.Sprite.get();
    if (!core.Exists || !sprite) continue;
    sprite->X = X + core.XCore;
    sprite->Y = Y + core.YCore;
    sprite->Visible = true;
    const int frames = std::max(1, sprite->AnimCount);
    if (j > 1) {
      if (core.Damage < core.HitPoints) {
        othersAlive = true;
        // Damage maps onto frames 0 to frames-2, keeping the last frame for a destroyed core. With
        // 5 frames, 30 of 60 damage shows frame 2.
        const int frame = static_cast<int>(static_cast<double>(core.Damage) / core.HitPoints * (frames - 1));
        sprite->AnimPos = std::max(0, std::min(frame, frames - 2));
      } else {
        sprite->AnimPos = frames - 1;
      }
      continue;
    }
    // While another core lives or the body is invulnerable, the heart stays shut and its opening
    // restarts from zero.
    if (othersAlive || BodyInvulnerable) {
      sprite->AnimPos = 0;
      HeartOpening = 0;
      continue;
    }
    if (HeartOpening < 4) {
      HeartOpening += a * kHeartRate;
      if (HeartOpening >= 4) {
        // Setting 4.5 ends the opening for good, so the trace fires only once.
        HeartOpening = 4.5;
        Trace("heart_open", {{"id", EnemyId}});
      } else {
        sprite->AnimPos = std::min<int>(static_cast<int>(HeartOpening), frames - 1);
      }
    }
    if (HeartOpening >= 4) {
      // An open heart shows frames 4 onward by damage. With 8 frames, half damage shows 4 + 1 = 5.
      const int frame = static_cast<int>(static_cast<double>(core.Damage) / core.HitPoints * (frames - 5)) + 4;
      sprite->AnimPos = std::clamp(frame, 0, frames - 1);
    }
  }
  // Once no other core lives, the heart becomes hittable on a later Hit.
  if (!othersAlive) OnlyHeartLeft = true;
}

void TMonstruo::DeathStep(double a) {
  if (DiesAtOnce()) {
    Die();
    return;
  }
  for (BossCore& core : Cores)
    if (TPieza* sprite = core.Sprite.get()) sprite->Visible = false;
  // Angle grows by the step's whole milliseconds divided by 8, with integer division: a step of 20
  // ms adds 2, and one under 8 ms adds nothing.
  Angle += static_cast<int>(a) / 8;
  if (std::lround(Angle) % 4 == 1) {
    TExplosion::Create(Context(), DeathExplosion, CentreX() + Random(std::max(1, Width / 2)) - Width / 4.0,
                       CentreY() + Random(std::max(1, Height / 2)) - Height / 4.0);
  }
  // The sink speeds up as Angle grows: Angle 40 with a 16 ms step moves the boss down 1.25 px.
  const double dy = a * Angle / 512;
  Y += dy;
  Sink(dy);
  if (Y > kDeathLine) Die();
}

// ---- the drift motion ----

void TMonstruo::Drift(const DriftRule& rule, double a) {
  const FrameState& frame = *Context().frame;
  const double left = frame.LeadPosition + rule.margin;
  // The play area runs from the lead position plus the margin, to the scaled bound less the boss's
  // width, and vertically from 30 to 450 minus its height.
  const double right = frame.LeadPosition + rule.bound * frame.LayoutScale - Width;
  const bool outside = Y < 30 || Y > 450 - Height || X < left || X > right;
  // A new direction is chosen when DecisionTime runs out, or early once the boss strays outside
  // after rule.least ms.
  if (AuxTimer > DecisionTime || (outside && AuxTimer > rule.least)) {
    AuxTimer = 0;
    DecisionTime = rule.period + Random(2000);
    Target = PlayerAt(Context(), PickTarget(Context(), Y, X));
    const double ty = Target ? Target->CentreY() : CentreY();
    const double tx = Target ? Target->CentreX() : CentreX();
    if (Y < 30) DirV = 1;
    else if (Y > 450 - Height) DirV = -1;
    else DirV = CentreY() - ty > 40 ? -1 : ty - CentreY() > 40 ? 1 : 0;
    if (X < left) DirH = 1;
    else if (X > right) DirH = -1;
    else DirH = CentreX() - tx > 40 ? -1 : tx - CentreX() > 40 ? 1 : 0;
    DriftDecided();
  }
  // The boss stands still for rule.pause ms after each decision, and while the kind holds the
  // drift.
  if (AuxTimer > rule.pause && !HoldsDrift()) {
    const double dx = DirH * EnemySpeed * a, dy = DirV * EnemySpeed * a;
    X += dx;
    Y += dy;
    Moved(dx, dy);
  }
}

// ---- arms ----

void MoveArms(std::vector<Arm>& arms, double dx, double dy) {
  // Shifts every part of every arm by the same amount.
  for (Arm& arm : arms)
    for (Held<TParte>& p : arm)
      if (TParte* part = p.get()) {
        part->X += dx;
        part->Y += dy;
      }
}

// Part n sinks by dy times (span - n) / span. The root takes the full dy, and with span 5, part 2
// takes 0.6 of it.
void SinkArms(std::vector<Arm>& arms, double dy, double span) {
  for (Arm& arm : arms)
    for (size_t n = 0; n < arm.size(); ++n)
      if (TParte* part = arm[n].get()) part->Y += dy * (span - static_cast<double>(n)) / span;
}

void AdoptAttackers(TEnemigo& boss, const Arm& parts) {
  for (const Held<TParte>& part : parts)
    if (TParte* p = part.get()) boss.AdoptAttacker(*p);
}

void FollowBoss(std::vector<Arm>& arms, const TEnemigo& boss, double& lastX, double& lastY, bool& known) {
  // The first call only records the boss's position, and later calls carry the arms along by the
  // boss's movement since then.
  if (known) MoveArms(arms, boss.X - lastX, boss.Y - lastY);
  lastX = boss.X;
  lastY = boss.Y;
  known = true;
}

// ---- a guest follows the host ----

void TMonstruo::TakeReportedDamage(int part, int damage) {
  if (part < 1 || part > stage::kCores) {
    TEnemigo::TakeReportedDamage(part, damage);
    return;
  }
  BossCore& core = Cores[part - 1];
  const int16_t received = static_cast<int16_t>(std::clamp(damage, 0, INT16_MAX));
  // Reported core damage only ever rises; a lower or equal report, or one for a missing core, is
  // dropped.
  if (!core.Exists || received <= core.Damage) return;
  const TPieza* sprite = core.Sprite.get();
  const int w = sprite ? sprite->Width : 0, h = sprite ? sprite->Height : 0;
  TExplosion::Create(Context(), HitExplosion, X + core.XCore + Random(std::max(1, w)), Y + core.YCore + h / 2.0);
  // The core's explosion plays only on the report that first crosses its hit points.
  if (received >= core.HitPoints && core.Damage < core.HitPoints) ExplodeCore(core);
  core.Damage = received;
  // The body's Damage follows the heart but never goes down.
  if (part == 1) Damage = std::max(Damage, received);
}

void TMonstruo::ApplySync(int part, int extra) {
  // Core parts carry damage, which arrives through TakeReportedDamage instead.
  if (part >= 1 && part <= stage::kCores) return;   // the core's damage (TakeReportedDamage)
  if (part == kInPlacePart) Age = 0;
  if (part == kPartsGone) {
    RemovalOrders(extra);
    return;
  }
  KindSync(part, extra);
}

}  // namespace game
