#pragma once
// Enemy, base and boss settings: a stage's Enemigos.ini ([Enemy07B], [Base_03A], [Boss_11D])
// over the shared Enemigos\Enemigos.ini of the program folder ([Enemy07], [Base_03], [Boss_11]).
// Every number or flag is looked up in three steps: the stage section, the shared kind section,
// the built-in default. Grafico (and the part and core pictures) come from the stage section only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ini.h"
#include "stageformat/issues.h"

namespace stage {

inline constexpr int kNormalKinds = 30;
inline constexpr int kBaseKinds = 15;
inline constexpr int kBossKinds = 11;
inline constexpr int kVariants = 4;  // A ... D
inline constexpr int kExtraParts = 5;  // parts 2 ... 6 of bases and bosses
inline constexpr int kCores = 5;
inline constexpr int kLaserEmitters = 10;

struct TInfoEnemy {
  std::string Grafico;            // replacement picture in the stage's Enemigos\ folder
  int FramesH = 1;                // at least 1
  int FramesV = 1;
  bool FreeFrames = true;
  float AnimSpeed = 1.0f / 8192;  // frames per millisecond (file value / 8192)
  bool Animado = true;
  int NHits = 1;                  // -1 = indestructible
  bool GraphicsLoaded = false;    // the game sets it once the variant's pictures are loaded
};

// Extra part i (2...6) of a base (Bas<i>...) or a boss (Bos<i>...).
struct TInfoPart {
  bool Enabled = false;
  std::string Gfx;
  int FramesH = 1;
  int FramesV = 1;
};

struct TInfoBase : TInfoEnemy {
  int ColisionX1 = 0, ColisionX2 = 640, ColisionY1 = 0, ColisionY2 = 480;
  int XDisparo = 25, YDisparo = 25;
  bool NormalShoot = false;
  std::array<TInfoPart, kExtraParts> Parts;  // [0] is part 2
};

struct TInfoCore {
  bool Enabled = false;
  int X = 0, Y = 0;
  std::string Gfx;
  int16_t FramesH = 1;
  int16_t FramesV = 1;
};

struct TInfoLaserEmitter {
  bool Enabled = false;
  int X = 0, Y = 0;
  int16_t Type = 1;  // which boss laser it fires, 1...3 in a well-formed file
};

// Size, timing, speed and strength of one boss laser. Laser 3 has no size keys.
struct TInfoLaser {
  int Width = 0, Height = 0;
  int Delay = 500, Speed = 35, Power = 5;
};

struct TInfoBoss : TInfoEnemy {
  int ColisionX1 = 0, ColisionX2 = 640, ColisionY1 = 0, ColisionY2 = 480;
  std::array<TInfoCore, kCores> Cores;
  std::array<TInfoLaserEmitter, kLaserEmitters> Lasers;
  std::array<TInfoLaser, 3> LaserKinds{{{162, 59, 500, 50, 10}, {75, 12, 500, 35, 5}, {0, 0, 500, 35, 5}}};
  bool NormalShoot = false;
  int NormalShootX = 0, NormalShootY = 0;
  std::array<TInfoPart, kExtraParts> Parts;  // [0] is part 2
};

// Number of kinds of a class letter ('N' 30, 'B' 15, 'M' 11; 0 for any other letter).
int KindCount(char clase);
// True for a class letter, kind number and variant letter 'A'...'D' the game knows.
bool KnownKind(char clase, int numero, char variante);
// "Enemy07", "Base_03", "Boss_11"; empty for an unknown class letter.
std::string KindSection(char clase, int numero);
// KindSection + variant letter: "Enemy07B".
std::string VariantSection(char clase, int numero, char variante);

// The three-step lookup of one number for the editor's panel: the stage section
// ("Boss_02A"), else its kind section in the shared file ("Boss_02"), else `def`.
int LookupEnemyInteger(const platform::IniFile& stageIni, const platform::IniFile& sharedIni,
                       std::string_view variantSection, std::string_view key, int def);

struct EnemyTables {
  std::array<std::array<TInfoEnemy, kVariants>, kNormalKinds> Normal;
  std::array<std::array<TInfoBase, kVariants>, kBaseKinds> Bases;
  std::array<std::array<TInfoBoss, kVariants>, kBossKinds> Bosses;

  // The record of a kind and variant; none outside the known kinds.
  const TInfoEnemy* Find(char clase, int numero, char variante) const;
  TInfoEnemy* Find(char clase, int numero, char variante);
};

// Fills every record of every kind and variant; every graphics-loaded flag is clear. Values that
// are present but not numbers are noted and fall through to the next step.
std::unique_ptr<EnemyTables> ReadEnemyTables(const platform::IniFile& stageIni, const platform::IniFile& sharedIni,
                                             const IssueScope& stageScope, const IssueScope& sharedScope);

// Parametro1Value (which 1) or Parametro2Value (which 2) of the kind's shared section, default 0.
int SharedParameter(const platform::IniFile& sharedIni, char clase, int numero, int which);

// What the editor's boss and base dialogs write into the stage section, in their order.
void WriteBossSection(platform::IniFile& stageIni, const std::string& section, const TInfoBoss& boss);
void WriteBaseSection(platform::IniFile& stageIni, const std::string& section, const TInfoBase& base);

}  // namespace stage
