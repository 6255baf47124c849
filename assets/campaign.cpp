#include "assets/campaign.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "assets/rng.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "stageformat/config_ini.h"
#include "stageformat/enemy_ini.h"
#include "stageformat/events_file.h"
#include "stageformat/graphics_ini.h"
#include "stageformat/map_file.h"

namespace art {

namespace {

namespace fs = std::filesystem;

constexpr int kTile = 64;
constexpr int kWorldBottom = 480;   // the bottom of the view in play (the world origin's y stays 0)
constexpr int kAhead = 680;         // an enemy created at scroll P at world X P + 680 enters from the right
constexpr int kBossAhead = 440;     // a boss is created inside the view

// Picture heights of the enemies the builder stands on a floor or hangs from a ceiling.
int AirHeight(int kind) {
  switch (kind) {
    case 5: return 36;
    case 6: case 10: case 24: case 25: case 28: return 32;
    case 8: case 9: return 30;
    case 13: case 21: return 20;
    case 23: return 28;
    default: return 24;
  }
}
int BaseHeight(int kind) {
  static const int heights[16] = {0, 32, 40, 40, 40, 96, 64, 40, 64, 40, 64, 80, 48, 96, 56, 64};
  return heights[std::clamp(kind, 1, 15)];
}

enum class Place { Floor, Ceiling, Air };

// Builds one stage: the ground profile in 64-pixel columns, map objects and events, and the
// enemies' speeds and shot chances from the shared kind records scaled by the stage's level.
class StageBuilder {
public:
  StageBuilder(const CampaignStage& stage, int length, const platform::IniFile& shared)
      : stage_(stage), decor_(DecorOf(stage.scenery)), shared_(shared),
        ground_(static_cast<size_t>(length / kTile + 16), Column{1, 1}) {}

  // ---- ground
  void Ground(int fromX, int toX, int floorRows, int ceilRows) {
    for (int c = std::max(0, fromX / kTile); c < toX / kTile && c < static_cast<int>(ground_.size()); ++c)
      ground_[static_cast<size_t>(c)] = {floorRows, ceilRows};
  }
  int FloorTop(int x) const { return kWorldBottom - kTile * ColumnAt(x).floor; }
  int CeilingBottom(int x) const { return kTile * ColumnAt(x).ceil; }

  void Put(int x, int y, int cols, int rows, int z, const char* picture, int tipo, int anim = 0, int plane = 0,
           int alpha = 255, int draw = 0) {
    stage::MapObject o;
    o.X = x;
    o.Y = y;
    o.Columnas = cols;
    o.Filas = rows;
    o.Z = z;
    o.Grafico = picture;
    o.Tipo = tipo;
    o.AnimSpeed = anim;
    o.Plano = plane;
    o.Alpha = alpha;
    o.TipoDraw = draw;
    objects_.push_back(o);
  }
  // A wall across the passage at x, two tiles thick: shoot a way through it.
  void Gate(int x) {
    const int top = CeilingBottom(x), bottom = FloorTop(x);
    Put(x, top, 2, (bottom - top) / 32, 2, "muro.bmp", 2);
  }
  // Regenerating growth on the floor or the ceiling.
  void Growth(int x, int cols, int rows, bool ceiling) {
    Put(x, ceiling ? CeilingBottom(x) : FloorTop(x) - 32 * rows, cols, rows, 1, "regenera.bmp", 3, 40);
  }
  // A column of solid blocks with a light at its end.
  void Pillar(int x, int rows, bool ceiling) {
    const int y = ceiling ? CeilingBottom(x) : FloorTop(x) - 32 * rows;
    Put(x, y, 1, rows, 1, "bloque.bmp", 0);
    Put(x + 8, ceiling ? y + 32 * rows : y - 16, 1, 1, 2, "luz.bmp", 1, 60, 0, 220, 1);
  }

  // ---- enemies
  // `count` air enemies of a kind from scroll position `pos`, entering at height y, `dx` apart;
  // the last of a group carries a capsule.
  void Air(int pos, int kind, int y, int count = 1, const char* variant = "A", int dx = 44, int dy = 0,
           int param1 = -1, int param2 = -1) {
    const int group = count > 1 ? ++groups_ : 0;
    for (int i = 0; i < count; ++i) {
      stage::TEvento e = Enemy(pos, 'N', kind, variant, pos + kAhead + i * dx, y + i * dy, param1, param2);
      e.Grupo = group;
      e.Orden = kind == 7 ? i : 0;
      e.Capsula = count > 1 ? i == count - 1 : capsules_++ % 3 == 0;
      enemies_.push_back(e);
    }
  }
  // A kind that stands on the floor (variants A, B) or hangs from the ceiling (C, D), `count`
  // of them 70 px apart.
  void Grounded(int pos, int kind, const char* variant, int count = 1, int param1 = -1, int param2 = -1) {
    const bool ceiling = variant[0] == 'C' || variant[0] == 'D';
    for (int i = 0; i < count; ++i) {
      const int x = pos + kAhead + i * 70;
      const int y = ceiling ? CeilingBottom(x) : FloorTop(x) - AirHeight(kind);
      stage::TEvento e = Enemy(pos, 'N', kind, variant, x, y, param1, param2);
      e.Capsula = i == count - 1 && capsules_++ % 2 == 0;
      enemies_.push_back(e);
    }
  }
  // One air enemy every `step` px of scroll from `from` to `to`, each entering from the right
  // edge at height y (+- varY). (A repeating event would create its later ones at its first
  // one's world x, ever further inside the view as the scroll goes on.)
  void Trickle(int from, int to, int step, int kind, int y, int varY, const char* variant = "A") {
    for (int pos = from; pos < to; pos += step) {
      stage::TEvento e = Enemy(pos, 'N', kind, variant, pos + kAhead, y, -1, -1);
      e.VarY = varY;
      enemies_.push_back(e);
    }
  }
  void Base(int pos, int kind, Place place, const char* variant = "A", int y = 0, int ahead = kAhead,
            int param1 = -1, int param2 = -1) {
    const int x = pos + ahead;
    if (place == Place::Floor) y = FloorTop(x) - BaseHeight(kind);
    if (place == Place::Ceiling) y = CeilingBottom(x);
    stage::TEvento e = Enemy(pos, 'B', kind, variant, x, y, param1, param2);
    e.Capsula = capsules_++ % 2 == 0;
    enemies_.push_back(e);
  }
  // A boss created at scroll position `pos` with the scroll stopped until it dies; the boss
  // that ends the stage carries FinFase. `speed` and `shots` (the event's Velocidad and
  // ProbDisparo) over the level's when given.
  void Boss(int pos, int kind, bool endsStage, int speed = -1, int shots = -1) {
    // The walker's y is its ground line: it stands on the floor; the gate fortress fills the height.
    const int y = kind == 5 ? FloorTop(pos + kBossAhead + 80) - 144 : kind == 6 ? 60 : 150;
    stage::TEvento e = Enemy(pos, 'M', kind, "A", pos + kBossAhead, y, -1, -1);
    e.FinFase = endsStage;
    if (speed >= 0) e.Velocidad = speed;
    if (shots >= 0) e.ProbDisparo = shots;
    enemies_.push_back(e);
    // The stop comes a little after the boss, so the boss is alive when the stop looks for it.
    Stage(pos + 12, 9, e.Valor);
    bossKinds_.push_back({kind, endsStage});
  }

  // ---- stage events
  void Stage(int pos, int tipo, int valor) {
    stage::TEvento e;
    e.PosInicial = e.PosFinal = pos;
    e.Tipo = tipo;
    e.Valor = valor;
    e.Variante = "";
    e.Clase = "";
    e.Z = 0;
    stageEvents_.push_back(e);
  }
  void ShowLayer(int pos, int layer, int fade) { Stage(pos, layer, fade); }
  void HideLayer(int pos, int layer, int fade) { Stage(pos, 4 + layer, fade); }
  void StopFor(int pos, int seconds) { Stage(pos, 10, seconds); }
  void ScrollSpeed(int pos, int factor) { Stage(pos, 11, factor); }
  void Music(int pos, int track) { Stage(pos, 11 + track, 0); }

  // ---- output
  // The ground objects, one per run of equal columns, and the decorations along it.
  void LayGround(uint64_t seed) {
    size_t c = 0;
    while (c < ground_.size()) {
      size_t end = c + 1;
      while (end < ground_.size() && ground_[end].floor == ground_[c].floor) ++end;
      const int x = static_cast<int>(c) * kTile, cols = static_cast<int>(end - c), rows = ground_[c].floor;
      if (rows > 0) {
        Put(x, kWorldBottom - kTile * rows, cols, 1, 1, "suelo.bmp", 0);
        if (rows > 1) Put(x, kWorldBottom - kTile * (rows - 1), cols, rows - 1, 1, "relleno.bmp", 0);
      }
      c = end;
    }
    c = 0;
    while (c < ground_.size()) {
      size_t end = c + 1;
      while (end < ground_.size() && ground_[end].ceil == ground_[c].ceil) ++end;
      const int x = static_cast<int>(c) * kTile, cols = static_cast<int>(end - c), rows = ground_[c].ceil;
      if (rows > 0) {
        if (rows > 1) Put(x, 0, cols, rows - 1, 1, "relleno.bmp", 0);
        Put(x, kTile * (rows - 1), cols, 1, 1, "techo.bmp", 0);
      }
      c = end;
    }
    // Decorations standing on the floor behind the ground, and loose rocks: lying on the
    // floor, or drifting on the far plane (which lags, so they spread a little past the stage).
    Rng rng(seed);
    const int width = static_cast<int>(ground_.size()) * kTile;
    for (int x = 300; x < width; x += rng.Int(420, 760))
      Put(x, FloorTop(x + decor_.decoWidth / 2) - decor_.decoHeight + 6, 1, 1, -2, "deco.bmp", 1);
    // Farther ones on planes 1 and 2 stand on the lowest floor line, so that a higher floor in
    // front hides their feet and none floats over a lower one.
    for (int x = 500; x < width; x += rng.Int(700, 1100)) {
      const int plane = rng.Int(1, 2);
      Put(x, kWorldBottom - kTile - decor_.decoHeight + 10, 1, 1, -4 - plane, "deco.bmp", 1, 0, plane, 255 - 50 * plane);
    }
    if (decor_.rocks == SceneryDecor::None) return;
    for (int x = 150; x < width; x += rng.Int(260, 520)) {
      if (decor_.rocks == SceneryDecor::Floating) Put(x, rng.Int(50, 340), 1, 1, -6, "roca.bmp", 1, 0, 3);
      else Put(x, FloorTop(x + decor_.rockWidth / 2) - decor_.rockHeight + 10, 1, 1, -1, "roca.bmp", 1);
    }
  }

  std::string MapText() const { return stage::FormatMap(stage::kEditorVersion, objects_); }
  std::string EventsText() {
    std::vector<stage::TEvento> enemies = enemies_, events = stageEvents_;
    // A boss reads its parameters from its event, not from the stage's Enemigos.ini: a
    // Parametro1Value set for its kind goes into the event.
    for (stage::TEvento& e : enemies)
      for (const BossSetting& s : bossSettings_)
        if (e.Clase == "M" && e.Numero == s.kind && std::string(s.key) == "Parametro1Value") e.Param1 = s.value;
    stage::RenumberIds(&enemies, &events);
    return stage::FormatEvents(enemies, events);
  }
  const std::vector<std::pair<int, bool>>& BossKinds() const { return bossKinds_; }
  // A number of a boss's record in this stage (Enemigos.ini) set over the one the level gives it,
  // e.g. a slower laser or fewer hits for a boss this stage makes hard enough by other means.
  struct BossSetting {
    int kind;
    const char* key;
    int value;
  };
  void SetBoss(int kind, const char* key, int value) { bossSettings_.push_back({kind, key, value}); }
  // More shots from the enemies made from here on: `bonus` over the shot chance the level gives.
  void ShotBonus(int bonus) { shotBonus_ = bonus; }
  // The aim (smaller is more precise) and speed of the stage's aimed shots over the level's.
  void AimedShots(int precision, int speed) { aim_ = {precision, speed}; }
  std::optional<std::pair<int, int>> Aim() const { return aim_; }
  const std::vector<BossSetting>& BossSettings() const { return bossSettings_; }

private:
  struct Column {
    int floor, ceil;
  };
  Column ColumnAt(int x) const {
    return ground_[static_cast<size_t>(std::clamp(x / kTile, 0, static_cast<int>(ground_.size()) - 1))];
  }
  // One enemy event with the kind's speed, shot chance and parameters from the shared records;
  // shots come more often on later levels, and enemies move a little faster.
  stage::TEvento Enemy(int pos, char clase, int kind, const char* variant, int x, int y, int param1, int param2) {
    char section[16];
    std::snprintf(section, sizeof section, clase == 'N' ? "Enemy%02d" : clase == 'B' ? "Base_%02d" : "Boss_%02d",
                  kind);
    const int level = stage_.level;
    stage::TEvento e;
    e.PosInicial = e.PosFinal = pos;
    e.Tipo = 0;
    e.X = x;
    e.Y = y;
    e.Numero = kind;
    const int speed = shared_.ReadInteger(section, "Velocidad", 16);
    const int shots = shared_.ReadInteger(section, "Disparo", 0);
    e.Velocidad = std::min(stage::kMaxEventValue, speed + speed * (level - 1) / 12);
    e.ProbDisparo = shots == 0 ? 0 : std::min(90, shots + 3 * (level - 1) + shotBonus_);
    e.Param1 = param1 >= 0 ? param1 : shared_.ReadInteger(section, "Parametro1Value", 0);
    e.Param2 = param2 >= 0 ? param2 : shared_.ReadInteger(section, "Parametro2Value", 0);
    e.Valor = ++ids_;
    e.Variante = variant;
    e.Clase = std::string(1, clase);
    return e;
  }

  const CampaignStage& stage_;
  SceneryDecor decor_;
  const platform::IniFile& shared_;
  std::vector<Column> ground_;
  std::vector<stage::MapObject> objects_;
  std::vector<stage::TEvento> enemies_, stageEvents_;
  std::vector<std::pair<int, bool>> bossKinds_;
  std::vector<BossSetting> bossSettings_;
  int ids_ = 0, groups_ = 0, capsules_ = 0, shotBonus_ = 0;
  std::optional<std::pair<int, int>> aim_;
};

// Every stage opens with its backdrop, and the boss's arena turns red with the boss's music.
void Opening(StageBuilder& b) { b.ShowLayer(1, 1, 200); }
void BossArena(StageBuilder& b, int pos, int kind, int speed = -1) {
  b.HideLayer(pos - 300, 2, 16);
  b.ShowLayer(pos - 200, 3, 6);
  b.Music(pos - 60, 2);
  b.Boss(pos, kind, true, speed);
}
void MidBoss(StageBuilder& b, int pos, int kind, int speed = -1, int shots = -1) {
  b.Music(pos - 40, 2);
  b.Boss(pos, kind, false, speed, shots);
  b.Music(pos + 40, 1);
}

// ---------------------------------------------------------------- level 2: planet surface
int Surface(StageBuilder& b) {
  b.Ground(0, 9000, 1, 0);
  b.Ground(1280, 2048, 2, 0);
  b.Ground(2560, 3200, 3, 0);
  b.Ground(3200, 3584, 2, 0);
  b.Ground(5120, 5760, 2, 0);
  b.Ground(5760, 6400, 1, 1);
  b.Ground(6400, 6784, 2, 2);
  Opening(b);
  b.Air(450, 4, 200, 4);
  b.Air(800, 3, 150, 5);
  b.Grounded(950, 6, "A", 2);
  b.Base(1150, 3, Place::Floor);
  b.Air(1350, 2, 160, 3, "A", 60, 80);
  b.Base(1500, 12, Place::Floor);
  b.Grounded(1800, 9, "A", 2);
  b.Grounded(2100, 13, "A", 3);
  b.StopFor(2300, 6);
  b.Air(2300, 14, 400, 2, "A", 50);
  b.Air(2400, 4, 120, 3, "B", 44, 0, 60);
  b.ShowLayer(2600, 2, 16);
  b.Base(2700, 1, Place::Floor, "A", 0, kAhead, 100, 12);
  b.Base(3000, 7, Place::Air, "A", 220);
  b.Air(3150, 3, 330, 5, "B");
  b.Base(3350, 2, Place::Air, "A", 200);
  b.ScrollSpeed(3600, 2);
  b.Trickle(3700, 4300, 150, 2, 240, 160);
  b.ScrollSpeed(4400, 1);
  // The walker walks at 12/256 px per ms and drops one bomb after a volley (the level gives 17
  // and 8).
  MidBoss(b, 4600, 5, 12, 5);
  // The walker: 7 s between volleys (the level gives 2 s), its lasers at half their speed, no
  // heavy laser, 4 hits to its cores.
  b.SetBoss(5, "Parametro1Value", 70);
  b.SetBoss(5, "Laser2Speed", 18);
  b.SetBoss(5, "Laser01", 0);
  b.SetBoss(5, "NHits", 4);
  b.Grounded(4900, 6, "B", 3);
  b.Air(5000, 3, 200, 5);
  b.Pillar(5500, 4, false);
  b.Base(5300, 3, Place::Floor, "B");
  b.Gate(5900);
  b.Growth(6100, 3, 1, false);
  b.Base(5700, 12, Place::Floor);
  b.Air(6000, 14, 380, 3, "A", 60);
  b.Air(6300, 4, 300, 5, "C", 44, 0, 40);
  b.Grounded(6500, 9, "B", 2);
  b.Air(6750, 2, 250, 3, "A", 70, -60);
  BossArena(b, 7300, 2);
  // The battleship: its lasers every 1.5 s, no shot back at each hit.
  b.SetBoss(2, "Laser1Delay", 1500);
  b.SetBoss(2, "Laser2Delay", 1500);
  b.SetBoss(2, "NormalShoot", 0);
  b.Ground(6784, 9000, 1, 0);
  return 7300 + kBossAhead;
}

// ---------------------------------------------------------------- level 3: cave
int Cave(StageBuilder& b) {
  b.ShotBonus(20);
  b.Ground(0, 9000, 1, 1);
  b.Ground(896, 1664, 2, 1);
  b.Ground(1664, 2432, 1, 2);
  b.Ground(2432, 3200, 2, 2);
  b.Ground(4416, 4736, 1, 2);
  b.Ground(5248, 6016, 2, 1);
  b.Ground(6016, 6784, 2, 2);
  Opening(b);
  b.ShowLayer(1, 2, 8);
  b.Air(300, 11, 250, 4, "A", 50, 40);
  b.Air(600, 5, 200, 2, "A", 300, 120);
  b.Grounded(800, 8, "A", 2);
  b.Grounded(1000, 8, "C", 2);
  b.Base(1200, 6, Place::Floor, "A", 0, kAhead, 2);
  b.Air(1350, 12, 200, 3, "A", 80, 80);
  b.Base(1500, 9, Place::Ceiling);
  b.Grounded(1700, 25, "A", 2, 15);
  b.Grounded(1900, 25, "C", 1, 15);
  b.Growth(2200, 3, 2, false);
  b.Growth(2300, 3, 1, true);
  b.Air(2000, 29, 240, 4, "A", 60, 30);
  b.Grounded(2300, 24, "A", 2);
  b.StopFor(2600, 5);
  b.Air(2600, 26, 200, 2, "A", 120, 120);
  b.Air(2650, 11, 300, 5, "B", 40, -20);
  b.Grounded(2900, 28, "A", 1, 4, 1);
  b.Grounded(3000, 28, "C", 1, 4, 3);
  b.Base(3200, 14, Place::Floor, "A", 0, kAhead, 3, 150);
  b.HideLayer(3400, 2, 8);
  MidBoss(b, 3600, 4, -1, 20);   // fewer spine fans than the level's shot chance (46) gives
  // The beetle: its two small lasers every 4 s instead of 0.5 s and at half their speed, no
  // heavy lasers, no shot back at each hit (its spine fan stays), 4 hits to its cores.
  b.SetBoss(4, "Laser1Delay", 4000);
  b.SetBoss(4, "Laser2Delay", 4000);
  b.SetBoss(4, "Laser1Speed", 25);
  b.SetBoss(4, "Laser2Speed", 18);
  b.SetBoss(4, "Laser03", 0);
  b.SetBoss(4, "Laser04", 0);
  b.SetBoss(4, "NormalShoot", 0);
  b.SetBoss(4, "NHits", 4);
  b.ShowLayer(3700, 2, 8);
  b.Gate(4300);
  b.Grounded(3900, 24, "C", 2);
  b.Air(4100, 5, 250, 3, "B", 200, 0);
  b.Base(4400, 8, Place::Air, "C", 200);
  b.Air(4700, 12, 300, 4, "B", 60, -40, 6);
  b.ScrollSpeed(4900, 2);
  b.Trickle(5000, 5500, 125, 11, 260, 150, "A");
  b.ScrollSpeed(5600, 1);
  b.Base(5650, 9, Place::Ceiling, "B");
  b.Grounded(5800, 8, "B", 1);
  b.Air(6400, 29, 200, 5, "B", 50, 40);
  b.Growth(6500, 2, 2, true);
  b.Grounded(6700, 25, "A", 2, 10);
  b.Air(4550, 11, 150, 5, "B", 40, 40);
  b.Air(6850, 29, 300, 5, "A", 50, -30);
  b.Air(1100, 11, 200, 5, "A", 40, 30);
  b.Air(3300, 12, 250, 4, "B", 60, -40, 8);
  b.Air(5300, 29, 150, 5, "B", 50, 30);
  // The crab drifts and its arms reach at 7/256 px per ms (the level gives 18).
  BossArena(b, 7300, 7, 7);
  // The crab: no heavy laser, its small ones every 4 s, no shot back at each hit, 3 hits to its
  // cores (the level gives 12): its arms, which take the shots flying level with them, stay.
  b.SetBoss(7, "Laser2Delay", 4000);
  b.SetBoss(7, "Laser03", 0);
  b.SetBoss(7, "NormalShoot", 0);
  b.SetBoss(7, "NHits", 3);
  b.Ground(6784, 9000, 1, 1);
  return 7300 + kBossAhead;
}

// ---------------------------------------------------------------- level 4: space station
int Station(StageBuilder& b) {
  b.ShotBonus(32);
  b.AimedShots(30, 14);   // the level gives 49 and 11
  b.Ground(0, 9000, 1, 1);
  b.Ground(1536, 2304, 1, 2);
  b.Ground(3072, 3840, 2, 1);
  b.Ground(4608, 5376, 2, 2);
  b.Ground(6144, 6912, 1, 2);
  Opening(b);
  b.Air(300, 19, 200, 4, "A", 60, 50);
  b.Air(550, 15, 150, 5, "A", 30, 40);
  b.Grounded(2450, 10, "A", 1, 20);
  b.Base(900, 4, Place::Floor);
  b.Base(1100, 5, Place::Floor, "A", 0, kAhead + 120);
  b.Air(1200, 18, 200, 2, "A", 200);
  b.Pillar(2000, 3, true);
  b.Pillar(2300, 3, false);
  b.Air(1500, 20, 250, 1);
  b.Base(1600, 11, Place::Floor);
  b.Air(1700, 23, 200, 3, "A", 160, 100);
  b.Air(1900, 21, 400, 3, "A", 120);
  b.Base(2200, 13, Place::Floor);
  b.ShowLayer(2400, 2, 16);
  b.Air(2500, 17, 180, 5, "A", 36, 30);
  b.Air(2700, 1, 300, 4, "A", 50);
  b.Base(2900, 10, Place::Floor);
  b.Gate(3400);
  b.Gate(3700);
  b.Base(3100, 4, Place::Ceiling, "C");
  b.Air(3300, 15, 350, 5, "B", 30, -40);
  MidBoss(b, 3900, 6, -1, 30);   // a dart volley every 2.3 s (the level's shot chance gives 1.7 s)
  b.StopFor(4200, 6);
  b.Air(4200, 18, 250, 3, "B", 120);
  b.Air(4250, 20, 200, 2, "A", 150, 120);
  b.ScrollSpeed(4500, 2);
  b.Trickle(4600, 5300, 120, 15, 300, 180);
  b.Base(4800, 5, Place::Floor, "A", 0, kAhead + 60);
  b.ScrollSpeed(5400, 1);
  b.Base(5500, 13, Place::Floor, "B");
  b.Base(5600, 11, Place::Floor, "A", 0, kAhead + 200);
  b.Air(5700, 19, 220, 5, "B", 50, 30);
  b.Growth(6000, 4, 1, false);
  b.Air(6100, 21, 380, 3, "B", 100);
  b.Base(6300, 10, Place::Floor, "B");
  b.Air(6500, 23, 300, 2, "B", 150, -100);
  b.Air(6700, 17, 200, 5, "B", 36, 40);
  b.Air(2050, 15, 260, 5, "A", 30, -30);
  b.Air(5900, 19, 150, 5, "A", 50, 40);
  b.Air(700, 19, 350, 3, "B", 50, -40);
  b.Air(2600, 15, 380, 5, "A", 30, -40);
  b.Air(5200, 1, 200, 4, "B", 50);
  b.Trickle(6100, 6800, 160, 19, 250, 150);
  BossArena(b, 7300, 9);
  b.SetBoss(9, "NHits", 40);   // its level would give the pods 20
  b.Ground(6912, 9000, 1, 1);
  return 7300 + kBossAhead;
}

// ---------------------------------------------------------------- level 5: the fleet
int Fleet(StageBuilder& b) {
  b.ShotBonus(22);
  b.AimedShots(35, 13);   // the level gives 44 and 12
  b.Ground(0, 9000, 1, 0);
  b.Ground(1024, 1920, 2, 0);
  b.Ground(2560, 3328, 1, 2);
  b.Ground(4096, 4864, 2, 1);
  b.Ground(5632, 6400, 3, 0);
  Opening(b);
  b.Air(300, 7, 200, 5, "A", 44, 0, 30);
  b.Air(600, 19, 150, 4, "A", 60, 60);
  b.Air(850, 22, 250, 5);
  b.Base(1000, 15, Place::Air, "A", 120);
  b.Air(1200, 16, 180, 1);
  b.Air(1350, 27, 300, 3, "A", 80, 0, 3);
  b.Base(1500, 12, Place::Floor);
  b.Air(1650, 30, 200, 4, "A", 70, 60);
  b.Base(1800, 4, Place::Floor, "B");
  b.Air(2000, 7, 350, 5, "B", 44, 0, 40);
  b.Air(2200, 22, 200, 5, "B");
  b.StopFor(2400, 6);
  b.Air(2400, 27, 300, 2, "C", 60, 0, 3);
  b.Air(2450, 19, 400, 3, "B", 60, -60);
  b.ShowLayer(2700, 2, 16);
  b.Base(2900, 2, Place::Air, "B", 300);
  b.Air(3000, 16, 350, 1, "B");
  b.Air(3200, 3, 250, 5, "C");
  b.Air(3400, 14, 380, 2, "A", 50);
  MidBoss(b, 3700, 10);
  // The dasher: its lasers every 4.5 s instead of 0.5 s and at half their speed (a volley fired
  // as it dashes at the ship can be dodged), only its two front emitters, no shot back at each
  // hit, 3 hits to its cores.
  b.SetBoss(10, "Laser1Delay", 4500);
  b.SetBoss(10, "Laser2Delay", 4500);
  b.SetBoss(10, "Laser1Speed", 25);
  b.SetBoss(10, "Laser2Speed", 18);
  b.SetBoss(10, "Laser03", 0);
  b.SetBoss(10, "Laser04", 0);
  b.SetBoss(10, "Laser05", 0);
  b.SetBoss(10, "NormalShoot", 0);
  b.SetBoss(10, "NHits", 3);
  b.ScrollSpeed(4000, 2);
  b.Trickle(4100, 4900, 200, 30, 300, 180);
  b.Trickle(4300, 4900, 300, 19, 200, 150, "B");
  b.ScrollSpeed(5000, 1);
  b.Base(5050, 15, Place::Air, "B", 300);
  b.Air(5200, 22, 150, 5, "C");
  b.Air(5400, 27, 250, 2, "D", 60, 0, 4);
  b.Base(5500, 4, Place::Floor);
  b.Growth(5300, 3, 1, false);
  b.Gate(6000);
  b.Air(5800, 7, 300, 5, "C", 44, 0, 20);
  b.Air(6100, 16, 200, 1, "A", 200, 150);
  b.Air(6300, 30, 250, 5, "B", 50, 30);
  b.Air(6500, 2, 300, 4, "B", 60, -50);
  b.Stage(6600, 18, 16);   // clouds come in over the fleet's wake
  b.Air(500, 22, 300, 5, "B");
  b.Air(1100, 19, 300, 4, "B", 60, -50);
  b.Air(3100, 7, 200, 5, "D", 44, 0, 30);
  b.Trickle(5600, 6500, 450, 27, 300, 150);
  b.Air(6800, 22, 300, 3, "A");
  // The hull ends: the turret fortress waits in open space, where the ship can fly under it.
  BossArena(b, 7300, 3);
  // The turret fortress: its lasers every 6 s and at half their speed, no shot back at each
  // hit, 8 hits to its cores (the level gives 14).
  b.SetBoss(3, "Laser1Delay", 6000);
  b.SetBoss(3, "Laser2Delay", 6000);
  b.SetBoss(3, "Laser1Speed", 25);
  b.SetBoss(3, "Laser2Speed", 18);
  b.SetBoss(3, "NormalShoot", 0);
  b.SetBoss(3, "NHits", 8);
  b.Ground(6400, 7040, 1, 0);
  b.Ground(7040, 9000, 0, 0);
  return 7300 + kBossAhead;
}

// ---------------------------------------------------------------- level 6: the core
int Core(StageBuilder& b) {
  b.ShotBonus(14);
  b.AimedShots(25, 15);   // the level gives 39 and 13
  b.Ground(0, 9000, 1, 1);
  b.Ground(768, 1536, 2, 1);
  b.Ground(1536, 2304, 1, 2);
  b.Ground(2304, 3072, 2, 2);
  b.Ground(3840, 4608, 3, 1);
  b.Ground(4608, 5376, 1, 3);
  b.Ground(5376, 6144, 2, 2);
  Opening(b);
  b.ShowLayer(1, 2, 12);
  b.Air(250, 30, 200, 5, "A", 50, 40);
  b.Air(500, 26, 250, 2, "A", 150, 100);
  b.Air(700, 22, 220, 5, "C");
  b.Base(850, 10, Place::Floor);
  b.Air(1000, 17, 150, 5, "B", 36, 40);
  b.Air(1150, 11, 300, 3, "A", 40, -30);
  b.Base(1300, 7, Place::Air, "B", 260);
  b.Air(1450, 18, 200, 2, "B", 200);
  b.Grounded(1600, 28, "A", 2, 4, 1);
  b.Base(1750, 14, Place::Floor, "B", 0, kAhead, 3, 400);
  b.Air(1900, 12, 250, 4, "A", 70, 40, 6);
  b.Growth(2100, 3, 2, false);
  b.Growth(2300, 3, 2, true);
  b.Air(2200, 23, 250, 3, "B", 140, 60);
  b.Air(2400, 20, 220, 2, "B", 200, 100);
  b.StopFor(2700, 6);
  b.Air(2700, 27, 250, 4, "B", 60, 0, 3);
  b.Air(2750, 29, 300, 5, "C", 40, 20);
  b.Stage(2900, 19, 16);   // the stars go out
  b.Base(3000, 5, Place::Floor, "A", 0, kAhead + 40);
  b.Base(3200, 8, Place::Air, "A", 260);
  MidBoss(b, 3500, 8, 14);
  // The hexapod's curtain of lasers every 0.5 s from four emitters walls off the way to its
  // joints: here from the two middle ones every 6 s at half their speed, and its arms reach at
  // 14/256 px per ms (the level gives 22). (With joints that broke with 2 hits, the
  // invulnerable flights' boss hits at 10, 15 and 33 ms frames lay far more than 20 % apart.)
  b.SetBoss(8, "Laser2Delay", 6000);
  b.SetBoss(8, "Laser2Speed", 18);
  b.SetBoss(8, "Laser03", 0);
  b.SetBoss(8, "Laser04", 0);
  b.Gate(4300);
  b.Air(3800, 21, 400, 3, "B", 80);
  b.Air(4000, 30, 300, 5, "C", 44, -30);
  b.Grounded(4200, 28, "C", 2, 5, 3);
  b.ScrollSpeed(4500, 2);
  b.Trickle(4600, 5300, 120, 11, 300, 180);
  b.Trickle(4660, 5300, 200, 17, 200, 150, "B");
  b.ScrollSpeed(5400, 1);
  b.Base(5450, 10, Place::Floor, "B");
  b.Air(5900, 22, 200, 5, "B");
  b.Air(6100, 27, 300, 4, "A", 60, 0, 3);
  b.Air(6300, 18, 250, 2, "A", 150);
  b.Air(6500, 30, 220, 5, "A", 44, 40);
  b.Air(3750, 22, 250, 5, "A");
  b.Trickle(1200, 1900, 350, 30, 250, 150);
  b.Trickle(5800, 6700, 250, 15, 250, 180);
  BossArena(b, 7300, 11);
  b.Ground(6144, 9000, 1, 1);
  return 7300 + kBossAhead;
}

const std::vector<CampaignStage> kStages = {
    {"Superficie", 2, Scenery::Surface}, {"Caverna", 3, Scenery::Cave}, {"Estacion", 4, Scenery::Station},
    {"Flota", 5, Scenery::Fleet},        {"Nucleo", 6, Scenery::Core},
};

int BuildStage(const CampaignStage& s, StageBuilder& b) {
  switch (s.scenery) {
    case Scenery::Surface: return Surface(b);
    case Scenery::Cave: return Cave(b);
    case Scenery::Station: return Station(b);
    case Scenery::Fleet: return Fleet(b);
    case Scenery::Core: return Core(b);
  }
  return 0;
}

// An empty ini file at `name` in `dir`: what an earlier run wrote there is dropped, so the
// stage's files depend on its builder alone.
platform::IniFile FreshIni(const std::string& dir, const char* name) {
  platform::IniFile ini(platform::ResolvePath(dir, name));
  ini.LoadFromString("");
  return ini;
}

// Config.ini: level, enemy shots, time, music, stars and clouds, and the three layers.
bool WriteConfig(const CampaignStage& s, const StageBuilder& builder, int length, const std::string& dir) {
  platform::IniFile ini = FreshIni(dir, "Config.ini");
  stage::StageConfig c;
  c.Nivel = static_cast<int16_t>(s.level);
  c.PrecisionDisparo = static_cast<int16_t>(64 - 5 * (s.level - 1));   // smaller is more precise
  c.VelocidadDisparo = static_cast<int16_t>(8 + s.level - 1);
  if (const auto aim = builder.Aim()) {
    c.PrecisionDisparo = static_cast<int16_t>(aim->first);
    c.VelocidadDisparo = static_cast<int16_t>(aim->second);
  }
  // The scroll's time over the stage at 47 px/s, and the stops and fights, which grow with the
  // level's tougher bosses; an invulnerable autopilot clears each stage in at most about 3/4 of it.
  const double scrollSeconds = length / (6.0 * 1000 / 128);
  c.Tiempo = static_cast<int16_t>(scrollSeconds + 220 + 5 * s.level);
  c.Musica[0] = kStageSong;
  c.Musica[1] = kBossSong;
  c.Estrellas = s.scenery == Scenery::Fleet || s.scenery == Scenery::Core;
  c.Nuves = false;
  c.Fondo[0] = {"fondo_cielo.bmp", 1, 1, 200, false, 1, 255, 0};
  c.Fondo[1] = {"fondo_luz.bmp", 1, 1, 200, false, s.scenery == Scenery::Station ? 10 : 4, 200, 1};
  c.Fondo[2] = {"fondo_alerta.bmp", 1, 1, 200, false, 0, 200, 2};
  stage::WriteConfigIni(ini, c);
  return ini.Save();
}

// Graficos.ini: frames and transparency of every picture, and the editor's defaults.
bool WriteGraphics(const std::vector<StagePicture>& pictures, const std::string& dir) {
  platform::IniFile ini = FreshIni(dir, "Graficos.ini");
  for (const auto& p : pictures) {
    stage::GraphicSettings g;
    g.FramesH = p.framesH;
    g.Transparent = p.look != StagePicture::Opaque;
    g.TipoDraw = p.look == StagePicture::Light ? 1 : 0;
    const std::string name = p.file;
    g.Tipo = name == "muro.bmp" ? 2 : name == "regenera.bmp" ? 3 : name.rfind("suelo", 0) == 0 || name == "techo.bmp" ||
                                                                       name == "relleno.bmp" || name == "bloque.bmp"
                                                                   ? 0
                                                                   : 1;
    stage::WriteGraphicSettings(ini, name, g);
  }
  return ini.Save();
}

// Enemigos.ini: the bosses grow tougher with the level (the sample stage's level-1 boss has its
// kind's hits); a mid-boss takes half as many hits as a last boss of its level.
bool WriteEnemyRecords(const CampaignStage& s, const StageBuilder& builder, const platform::IniFile& shared,
                       const std::string& dir) {
  platform::IniFile ini = FreshIni(dir, "Enemigos.ini");
  for (const auto& [kind, last] : builder.BossKinds()) {
    char kindSection[16], section[16];
    std::snprintf(kindSection, sizeof kindSection, "Boss_%02d", kind);
    std::snprintf(section, sizeof section, "Boss_%02dA", kind);
    const int hits = shared.ReadInteger(kindSection, "NHits", 10);
    // A heart takes NHits per frame of its picture (8); the leviathan's maw takes NHits, so it
    // gets more to last about as long. The hexapod's six joints take NHits each: small and
    // swinging, they are slow to hit, so their NHits stay as they are.
    const double parts = kind == 11 ? 5 : 1;
    const double factor = parts * (last ? 1.0 : 0.5) * (0.9 + 0.1 * s.level);
    ini.WriteInteger(section, "NHits", std::max(1, static_cast<int>(hits * factor + 0.5)));
    // The side cores the kind is drawn with stand in the fight, as the editor's boss window writes
    // them: each names its picture (none in the stage's folder: the game's own is drawn).
    for (int j = 2; j <= stage::kCores; ++j) {
      const std::string picture = shared.ReadString(kindSection, "GfxCore" + std::to_string(j), "");
      if (!picture.empty() && shared.ReadBool(kindSection, "Core" + std::to_string(j), false))
        ini.WriteString(section, "GfxCore" + std::to_string(j), picture);
    }
  }
  for (const auto& setting : builder.BossSettings()) {
    char section[16];
    std::snprintf(section, sizeof section, "Boss_%02dA", setting.kind);
    ini.WriteInteger(section, setting.key, setting.value);
  }
  return ini.Save();
}

}  // namespace

const std::vector<CampaignStage>& CampaignStages() { return kStages; }

bool WriteCampaignStages(const std::string& distDir, std::vector<platform::DxgEntry>& sheet, std::string* error) {
  const platform::IniFile shared(platform::ResolvePath(distDir, "Enemigos/Enemigos.ini"));
  for (const CampaignStage& s : kStages) {
    const std::string dir = (fs::path(distDir) / "Mapas" / s.folder).string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    StageBuilder builder(s, 9000, shared);
    const int length = BuildStage(s, builder);
    builder.LayGround(static_cast<uint64_t>(s.level) * 1000 + 17);
    const std::shared_ptr<Canvas> backdrop = DrawBackdrop(s.scenery);
    const std::vector<StagePicture> pictures = SceneryPictures(s.scenery, backdrop);
    if (!platform::WriteFileBytes(platform::ResolvePath(dir, "mapa.pmg"), builder.MapText()) ||
        !platform::WriteFileBytes(platform::ResolvePath(dir, "eventos.pme"), builder.EventsText()) ||
        !WriteConfig(s, builder, length, dir) || !WriteGraphics(pictures, dir) ||
        !WriteEnemyRecords(s, builder, shared, dir)) {
      if (error) *error = std::string("cannot write the files of the stage ") + s.folder;
      return false;
    }
    Canvas preview(120, 96);
    DrawSceneryPreview(preview, s.scenery, *backdrop);
    if (!WriteStageFolderPictures(dir, pictures, preview, sheet, error)) return false;
  }
  return true;
}

}  // namespace art
