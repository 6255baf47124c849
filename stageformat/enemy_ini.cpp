/*
 * Builds the enemy, base and boss tables by laying INI sections over the records' built-in
 * defaults, and writes base and boss sections back. An Overlay binds one section of one file. For
 * each key it reads with the record's current value as the default, so a missing key keeps what an
 * earlier layer set. The Read overloads walk one record type's keys through an Overlay. ReadClass
 * reads a kind's shared section once, copies that record into every variant, and then lays each
 * variant's stage section over its copy. The remaining functions map a class letter, kind number
 * and variant letter to section names, table slots and single values.
 */
#include "stageformat/enemy_ini.h"

#include <cmath>
#include <cstdio>

#include "stageformat/ini_values.h"

namespace stage {
namespace {

// Pads to at least two digits: 7 gives "07" and 10 gives "10". Used for kind section names and the
// boss emitter keys.
std::string Two(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Joins without padding: Key("Laser", 2, "Width") gives "Laser2Width", unlike the padded "Laser02"
// emitter keys.
std::string Key(const char* a, int n, const char* b = "") { return a + std::to_string(n) + b; }

// One section of an enemy file read over the values a record already holds (the built-in
// defaults, then the shared kind section, then the stage's variant section). Pictures are read
// from stage sections only.
class Overlay {
public:
  // Keeps references to the file and the scope, so both must outlive the Overlay; ReadClass builds
  // it as a temporary for one Read call.
  Overlay(const platform::IniFile& file, std::string section, const IssueScope& scope, bool pictures)
      : file_(file), section_(std::move(section)), scope_(scope), pictures_(pictures) {}

  // Passing the current value as the default is what lets each layer override only the keys its
  // section has.
  void Int(std::string_view key, int* value) const { *value = ReadIntNoted(file_, section_, key, *value, scope_); }
  // The read is truncated to 16 bits, so 70000 is stored as 4464.
  void Int16(std::string_view key, int16_t* value) const { *value = static_cast<int16_t>(ReadIntNoted(file_, section_, key, *value, scope_)); }
  void Bool(std::string_view key, bool* value) const { *value = ReadBoolNoted(file_, section_, key, *value, scope_); }
  // The read value goes through AtLeastOne, which gets the setting's name and the scope.
  void Frames(std::string_view key, int* value) const {
    *value = AtLeastOne(ReadIntNoted(file_, section_, key, *value, scope_), SettingName(section_, key), scope_);
  }
  void Frames16(std::string_view key, int16_t* value) const {
    // Narrowing comes before AtLeastOne, so a value that wraps to 0, such as 65536, still reaches
    // that check instead of being stored as 0.
    int v = static_cast<int16_t>(ReadIntNoted(file_, section_, key, *value, scope_));
    *value = static_cast<int16_t>(AtLeastOne(v, SettingName(section_, key), scope_));
  }
  void Rate(std::string_view key, float* perMs) const {
    // Stored as file value / 8192; the current value converts back exactly.
    int current = static_cast<int>(std::lround(static_cast<double>(*perMs) * 8192.0));
    int v = ReadIntNoted(file_, section_, key, current, scope_);
    // Assigning only on a change leaves the float bit for bit as it was when the key is missing. A
    // file value of 16 gives 16 / 8192 = 0.001953125 frames per millisecond.
    if (v != current) *perMs = static_cast<float>(v / 8192.0);
  }
  void Picture(std::string_view key, std::string* value) const {
    // In a stage section a missing picture key yields an empty string, not the previous value;
    // with pictures_ false nothing is read.
    if (pictures_) *value = file_.ReadString(section_, key, "");
  }

private:
  const platform::IniFile& file_;
  std::string section_;
  const IssueScope& scope_;
  bool pictures_;
};

// Keys every class has; bases and bosses reach this through their TInfoEnemy base.
void ReadCommon(const Overlay& o, TInfoEnemy* e) {
  o.Picture("Grafico", &e->Grafico);
  o.Frames("FramesH", &e->FramesH);
  o.Frames("FramesV", &e->FramesV);
  o.Bool("FreeFrames", &e->FreeFrames);
  o.Rate("AnimSpeed", &e->AnimSpeed);
  o.Bool("Animado", &e->Animado);
  o.Int("NHits", &e->NHits);
}

// Parts 2...6: prefix "Bas" for bases, "Bos" for bosses.
void ReadParts(const Overlay& o, const char* prefix, std::array<TInfoPart, kExtraParts>* parts) {
  // Part i lands at index i - 2, so "Bas2..." fills Parts[0] and "Bos6..." fills Parts[4], the
  // five entries of kExtraParts.
  for (int i = 2; i <= 6; ++i) {
    TInfoPart& p = (*parts)[i - 2];
    std::string base = prefix + std::to_string(i);
    o.Bool(base + "Enabled", &p.Enabled);
    o.Picture(base + "Gfx", &p.Gfx);
    o.Frames(base + "FramesH", &p.FramesH);
    o.Frames(base + "FramesV", &p.FramesV);
  }
}

// A template because TInfoBase and TInfoBoss each declare their own collision fields instead of
// sharing them through TInfoEnemy.
template <typename T>
void ReadCollision(const Overlay& o, T* r) {
  o.Int("ColisionX1", &r->ColisionX1);
  o.Int("ColisionX2", &r->ColisionX2);
  o.Int("ColisionY1", &r->ColisionY1);
  o.Int("ColisionY2", &r->ColisionY2);
}

void Read(const Overlay& o, TInfoEnemy* e) { ReadCommon(o, e); }

void Read(const Overlay& o, TInfoBase* b) {
  ReadCommon(o, b);
  ReadCollision(o, b);
  o.Int("XDisparo", &b->XDisparo);
  o.Int("YDisparo", &b->YDisparo);
  o.Bool("NormalShoot", &b->NormalShoot);
  ReadParts(o, "Bas", &b->Parts);
}

void Read(const Overlay& o, TInfoBoss* b) {
  ReadCommon(o, b);
  ReadCollision(o, b);
  // Core keys are unpadded ("Core1", "XCore1", "FramesH1"), so a core's frame keys differ from the
  // record's own FramesH only by the digit.
  for (int j = 1; j <= kCores; ++j) {
    TInfoCore& c = b->Cores[j - 1];
    o.Bool(Key("Core", j), &c.Enabled);
    o.Int(Key("XCore", j), &c.X);
    o.Int(Key("YCore", j), &c.Y);
    o.Picture(Key("GfxCore", j), &c.Gfx);
    o.Frames16(Key("FramesH", j), &c.FramesH);  // kept in 16 bits, at least 1
    o.Frames16(Key("FramesV", j), &c.FramesV);
  }
  // Emitter keys run from "Laser01" to "Laser10" through Two, so they never clash with the
  // unpadded "Laser1Delay" keys of the laser kinds.
  for (int n = 1; n <= kLaserEmitters; ++n) {
    TInfoLaserEmitter& e = b->Lasers[n - 1];
    o.Bool("Laser" + Two(n), &e.Enabled);
    o.Int("XLaser" + Two(n), &e.X);
    o.Int("YLaser" + Two(n), &e.Y);
    o.Int16("LaserType" + Two(n), &e.Type);
  }
  for (int k = 1; k <= 3; ++k) {
    TInfoLaser& z = b->LaserKinds[k - 1];
    // Laser 3 skips the size keys and keeps Width and Height from earlier layers, which are 0 by
    // default.
    if (k < 3) {
      o.Int(Key("Laser", k, "Width"), &z.Width);
      o.Int(Key("Laser", k, "Height"), &z.Height);
    }
    o.Int(Key("Laser", k, "Delay"), &z.Delay);
    o.Int(Key("Laser", k, "Speed"), &z.Speed);
    o.Int(Key("Laser", k, "Power"), &z.Power);
  }
  o.Bool("NormalShoot", &b->NormalShoot);
  o.Int("NormalShootX", &b->NormalShootX);
  o.Int("NormalShootY", &b->NormalShootY);
  ReadParts(o, "Bos", &b->Parts);
}

// Every variant of every kind of one class: the kind's record from the built-in defaults and the
// shared section, then each variant's stage section over it.
template <typename Record, size_t Kinds>
void ReadClass(char clase, const platform::IniFile& stage, const platform::IniFile& shared, const IssueScope& stageScope,
               const IssueScope& sharedScope, std::array<std::array<Record, kVariants>, Kinds>* out) {
  for (size_t k = 1; k <= Kinds; ++k) {
    // Default-constructed, so it starts from the built-in defaults, including the boss laser
    // table.
    Record kind;
    std::string kindSection = KindSection(clase, static_cast<int>(k));
    // Read from the shared file without pictures; if the kind section is missing, the built-in
    // defaults stay.
    if (shared.SectionExists(kindSection)) Read(Overlay(shared, kindSection, sharedScope, false), &kind);
    for (int v = 0; v < kVariants; ++v) {
      Record& r = (*out)[k - 1][v];
      // Copying first lets a variant that has no stage section still get the shared values.
      r = kind;
      // Variant index 0 to 3 gives the letters 'A' to 'D'; for example "Base_03" with v 2 becomes
      // "Base_03C".
      std::string section = kindSection + static_cast<char>('A' + v);
      if (stage.SectionExists(section)) Read(Overlay(stage, section, stageScope, true), &r);
    }
  }
}

// Mirrors ReadParts key for key, including the picture names.
void WriteParts(platform::IniFile& ini, const std::string& sec, const char* prefix,
                const std::array<TInfoPart, kExtraParts>& parts) {
  for (int i = 2; i <= 6; ++i) {
    const TInfoPart& p = parts[i - 2];
    std::string base = prefix + std::to_string(i);
    ini.WriteBool(sec, base + "Enabled", p.Enabled);
    ini.WriteString(sec, base + "Gfx", p.Gfx);
    ini.WriteInteger(sec, base + "FramesH", p.FramesH);
    ini.WriteInteger(sec, base + "FramesV", p.FramesV);
  }
}

}  // namespace

// An unknown letter gives 0, which makes KnownKind reject every kind number for it.
int KindCount(char clase) {
  switch (clase) {
    case 'N': return kNormalKinds;
    case 'B': return kBaseKinds;
    case 'M': return kBossKinds;
    default: return 0;
  }
}

bool KnownKind(char clase, int numero, char variante) {
  return numero >= 1 && numero <= KindCount(clase) && variante >= 'A' && variante <= 'D';
}

// The kind number is not range-checked here; Two only pads it, so 123 gives "Enemy123".
std::string KindSection(char clase, int numero) {
  switch (clase) {
    case 'N': return "Enemy" + Two(numero);
    case 'B': return "Base_" + Two(numero);
    case 'M': return "Boss_" + Two(numero);
    default: return {};
  }
}

std::string VariantSection(char clase, int numero, char variante) {
  std::string s = KindSection(clase, numero);
  // An unknown class stays empty instead of becoming a one-letter section name.
  return s.empty() ? s : s + variante;
}

int LookupEnemyInteger(const platform::IniFile& stageIni, const platform::IniFile& sharedIni,
                       std::string_view variantSection, std::string_view key, int def) {
  if (variantSection.empty()) return def;
  // Drops the last character as the variant letter: "Boss_02A" gives "Boss_02".
  std::string_view kindSection = variantSection.substr(0, variantSection.size() - 1);
  int fromShared = ReadIntNoted(sharedIni, kindSection, key, def, IssueScope{});
  // The shared result is the default of the stage read, so the stage value wins, then the shared
  // one, then def. Both reads note into a default-constructed IssueScope, not one from the caller.
  return ReadIntNoted(stageIni, variantSection, key, fromShared, IssueScope{});
}

const TInfoEnemy* EnemyTables::Find(char clase, int numero, char variante) const {
  // Checking first keeps both indexes in range: numero - 1 within the kind count and v from 0 to
  // 3.
  if (!KnownKind(clase, numero, variante)) return nullptr;
  int v = variante - 'A';
  switch (clase) {
    case 'N': return &Normal[numero - 1][v];
    case 'B': return &Bases[numero - 1][v];
    // Only 'M' reaches this branch, because KnownKind has already rejected every other letter.
    default: return &Bosses[numero - 1][v];
  }
}

TInfoEnemy* EnemyTables::Find(char clase, int numero, char variante) {
  // Runs the const lookup and removes the const it added, so the range checks live in one place.
  return const_cast<TInfoEnemy*>(static_cast<const EnemyTables*>(this)->Find(clase, numero, variante));
}

std::unique_ptr<EnemyTables> ReadEnemyTables(const platform::IniFile& stageIni, const platform::IniFile& sharedIni,
                                             const IssueScope& stageScope, const IssueScope& sharedScope) {
  // Allocated on the heap. No Read touches GraphicsLoaded, so it keeps its default false.
  auto t = std::make_unique<EnemyTables>();
  ReadClass('N', stageIni, sharedIni, stageScope, sharedScope, &t->Normal);
  ReadClass('B', stageIni, sharedIni, stageScope, sharedScope, &t->Bases);
  ReadClass('M', stageIni, sharedIni, stageScope, sharedScope, &t->Bosses);
  return t;
}

int SharedParameter(const platform::IniFile& sharedIni, char clase, int numero, int which) {
  std::string sec = KindSection(clase, numero);
  if (sec.empty()) return 0;
  // Any which other than 1 reads Parametro2Value; the plain ReadInteger records no note.
  return sharedIni.ReadInteger(sec, which == 1 ? "Parametro1Value" : "Parametro2Value", 0);
}

// Writes the shot settings, the parts, the cores, the emitters and the laser kinds in that order;
// collision and the common TInfoEnemy keys are not written.
void WriteBossSection(platform::IniFile& ini, const std::string& sec, const TInfoBoss& b) {
  ini.WriteBool(sec, "NormalShoot", b.NormalShoot);
  ini.WriteInteger(sec, "NormalShootX", b.NormalShootX);
  ini.WriteInteger(sec, "NormalShootY", b.NormalShootY);
  WriteParts(ini, sec, "Bos", b.Parts);
  for (int j = 1; j <= kCores; ++j) {
    const TInfoCore& c = b.Cores[j - 1];
    ini.WriteBool(sec, Key("Core", j), c.Enabled);
    ini.WriteInteger(sec, Key("XCore", j), c.X);
    ini.WriteInteger(sec, Key("YCore", j), c.Y);
    ini.WriteString(sec, Key("GfxCore", j), c.Gfx);
    ini.WriteInteger(sec, Key("FramesH", j), c.FramesH);
    ini.WriteInteger(sec, Key("FramesV", j), c.FramesV);
  }
  for (int n = 1; n <= kLaserEmitters; ++n) {
    const TInfoLaserEmitter& e = b.Lasers[n - 1];
    ini.WriteBool(sec, "Laser" + Two(n), e.Enabled);
    ini.WriteInteger(sec, "XLaser" + Two(n), e.X);
    ini.WriteInteger(sec, "YLaser" + Two(n), e.Y);
    ini.WriteInteger(sec, "LaserType" + Two(n), e.Type);
  }
  // Only laser kinds 1 and 2 are written; keys of laser 3 already in the file stay as they are.
  for (int k = 1; k <= 2; ++k) {
    const TInfoLaser& z = b.LaserKinds[k - 1];
    ini.WriteInteger(sec, Key("Laser", k, "Width"), z.Width);
    ini.WriteInteger(sec, Key("Laser", k, "Height"), z.Height);
    ini.WriteInteger(sec, Key("Laser", k, "Delay"), z.Delay);
    ini.WriteInteger(sec, Key("Laser", k, "Speed"), z.Speed);
    ini.WriteInteger(sec, Key("Laser", k, "Power"), z.Power);
  }
}

// Writes the shot, the collision box and the parts, but none of the common TInfoEnemy keys.
void WriteBaseSection(platform::IniFile& ini, const std::string& sec, const TInfoBase& b) {
  ini.WriteBool(sec, "NormalShoot", b.NormalShoot);
  ini.WriteInteger(sec, "XDisparo", b.XDisparo);
  ini.WriteInteger(sec, "YDisparo", b.YDisparo);
  ini.WriteInteger(sec, "ColisionX1", b.ColisionX1);
  ini.WriteInteger(sec, "ColisionX2", b.ColisionX2);
  ini.WriteInteger(sec, "ColisionY1", b.ColisionY1);
  ini.WriteInteger(sec, "ColisionY2", b.ColisionY2);
  WriteParts(ini, sec, "Bas", b.Parts);
}

}  // namespace stage
