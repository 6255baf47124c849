/*
 * Tests the readers and writers of the stage's INI files: level settings, stage info, per-image
 * graphics settings and the enemy tables, plus the day-number date helpers they rely on. Each test
 * builds an IniFile from literal text, reads it into a settings struct and checks the defaults,
 * limits and 16-bit wrapping that reading applies. Where an IssueLog is passed, the test also
 * checks which Outcome was recorded. The write tests write into an IniFile, reread it through
 * ToString and check that the values come back and that keys the writer does not own stay
 * untouched.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ini.h"
#include "stageformat/config_ini.h"
#include "stageformat/day_numbers.h"
#include "stageformat/enemy_ini.h"
#include "stageformat/graphics_ini.h"
#include "stageformat/info_ini.h"

using platform::IniFile;
using stage::IssueLog;
using stage::IssueScope;
using stage::Outcome;

namespace {

// Turns literal INI text into a loaded IniFile, so each test can state its input inline.
IniFile Ini(const std::string& text) {
  IniFile ini;
  ini.LoadFromString(text);
  return ini;
}

// Fixed day number handed to the info reader as today, so any date that falls back to today has a
// known value to compare against.
constexpr int kToday = 45000;

IssueScope Noted(IssueLog* log) { return IssueScope{log, stage::Rules::Game, "test.ini"}; }

}  // namespace

TEST(ConfigIni, DefaultsOfAnEmptyFile) {
  stage::StageConfig c = stage::ReadConfigIni(Ini(""), IssueScope{});
  EXPECT_EQ(c.Version, "1");
  EXPECT_EQ(c.Nivel, 1);
  EXPECT_EQ(c.PrecisionDisparo, 64);
  EXPECT_EQ(c.VelocidadDisparo, 8);
  EXPECT_EQ(c.Tiempo, 300);
  EXPECT_TRUE(c.Estrellas);
  EXPECT_TRUE(c.Nuves);
  EXPECT_EQ(c.Laser[2].AnimSpeed, 200);
  EXPECT_EQ(c.Fondo[3].Speed, 10);
  EXPECT_EQ(c.Fondo[3].Alpha, 255);
  EXPECT_FALSE(c.Fondo[0].Trasparente);
  EXPECT_EQ(c.VersionEditor, 1);  // a missing format is refused by the game
  EXPECT_EQ(c.MaxAncho, 999999);
}

// A value of 0 or below is raised to 1 and noted as ValueChanged, and text that is not a number
// takes the default with DefaultTaken. 32768 wraps to -32768 and is then raised to 1. 65543 -
// 65536 = 7, so it wraps to a valid level and nothing is logged.
TEST(ConfigIni, LevelIsAtLeastOneAndSixteenBit) {
  struct Case {
    const char* text;
    int nivel;
    std::optional<Outcome> note;
  } cases[] = {
      {"7", 7, std::nullopt},               {"0", 1, Outcome::ValueChanged},
      {"-5", 1, Outcome::ValueChanged},     {"abc", 1, Outcome::DefaultTaken},
      {"32768", 1, Outcome::ValueChanged},  // wraps to -32768 in 16 bits
      {"65543", 7, std::nullopt},           // wraps to 7
  };
  // A fresh log for each case keeps an earlier case's entry from satisfying Has. When no note is
  // expected, the log must stay empty.
  for (const Case& c : cases) {
    IssueLog log;
    stage::StageConfig cfg = stage::ReadConfigIni(Ini(std::string("[Datos]\nNivel=") + c.text), Noted(&log));
    EXPECT_EQ(cfg.Nivel, c.nivel) << c.text;
    if (c.note) EXPECT_TRUE(log.Has(*c.note)) << c.text;
    else EXPECT_TRUE(log.Items().empty()) << c.text;
  }
}

// Section numbers start at 1 while the arrays start at 0, so [Fondo2] fills Fondo[1] and [Laser1]
// fills Laser[0]. Both 0 and -3 become 1.
TEST(ConfigIni, FrameCountsBelowOneReadAsOne) {
  IssueLog log;
  stage::StageConfig c = stage::ReadConfigIni(Ini("[Fondo2]\nFramesH=0\nFramesV=-3\n[Laser1]\nFramesH=4\n"),
                                              Noted(&log));
  EXPECT_EQ(c.Fondo[1].FramesH, 1);
  EXPECT_EQ(c.Fondo[1].FramesV, 1);
  EXPECT_EQ(c.Laser[0].FramesH, 4);
  EXPECT_TRUE(log.Has(Outcome::ValueChanged));
}

TEST(ConfigIni, WrittenSettingsReadBackAndOtherLinesStay) {
  stage::StageConfig c;
  c.Version = "2.1b";
  c.Nivel = 4;
  c.Tiempo = 120;
  c.Musica[4] = "final.mp3";
  c.Nuves = false;
  // Positional initializers follow the struct's field order: Grafico comes first and AnimSpeed
  // fourth here, while Trasparente, Alpha and TipoDraw are the fifth, seventh and eighth fields of
  // a Fondo.
  c.Laser[1] = {"laser2.bmp", 3, 2, 400};
  c.Fondo[2] = {"cielo.bmp", 2, 1, 100, true, 5, 128, 2};
  c.VersionEditor = 9;  // the document's format; the file always gets 12
  IniFile ini = Ini("; made by hand\n[Datos]\nExtra=keep me\n");
  stage::WriteConfigIni(ini, c);
  stage::StageConfig back = stage::ReadConfigIni(Ini(ini.ToString()), IssueScope{});
  EXPECT_EQ(back.VersionEditor, 12);
  back.VersionEditor = 9;
  EXPECT_EQ(back.Version, c.Version);
  EXPECT_EQ(back.Nivel, c.Nivel);
  EXPECT_EQ(back.Tiempo, c.Tiempo);
  EXPECT_EQ(back.Musica, c.Musica);
  EXPECT_EQ(back.Nuves, c.Nuves);
  EXPECT_EQ(back.Laser[1].Grafico, "laser2.bmp");
  EXPECT_EQ(back.Laser[1].AnimSpeed, 400);
  EXPECT_EQ(back.Fondo[2].Grafico, "cielo.bmp");
  EXPECT_EQ(back.Fondo[2].Alpha, 128);
  EXPECT_EQ(back.Fondo[2].TipoDraw, 2);
  EXPECT_TRUE(back.Fondo[2].Trasparente);
  EXPECT_EQ(ini.ReadString("Datos", "Extra", ""), "keep me");
  EXPECT_EQ(ini.ReadString("Datos", "Estrellas", ""), "1");  // booleans as 1 / 0
}

// Day 0 is 1899-12-30, so 1900-01-01 is day 2. The loop checks that CivilFromDayNumber inverts
// DayNumber for negative, zero and large day numbers.
TEST(DayNumbers, CalendarAndOldDateText) {
  EXPECT_EQ(stage::DayNumber(1899, 12, 30), 0);
  EXPECT_EQ(stage::DayNumber(1900, 1, 1), 2);
  EXPECT_EQ(stage::DayNumber(2000, 1, 1), 36526);
  for (int day : {-700000, -1, 0, 36526, 45000, 2958465}) {
    int y, m, d;
    stage::CivilFromDayNumber(day, &y, &m, &d);
    EXPECT_EQ(stage::DayNumber(y, m, d), day);
  }
  // '/', '-' and '.' separators are accepted, as is year-first order. Two-digit years 04 and 99
  // become 2004 and 1999, and a time after the date is ignored. Impossible calendar dates, mixed
  // separators, a missing year and a bare number are all refused.
  struct Case {
    const char* text;
    int day;  // -1: not a date
  } cases[] = {
      {"15/03/2004", stage::DayNumber(2004, 3, 15)}, {"15-03-2004", stage::DayNumber(2004, 3, 15)},
      {"2004-03-15", stage::DayNumber(2004, 3, 15)}, {"5.3.04", stage::DayNumber(2004, 3, 5)},
      {"5/3/99", stage::DayNumber(1999, 3, 5)},      {"15/03/2004 10:20:00", stage::DayNumber(2004, 3, 15)},
      {"29/02/2004", stage::DayNumber(2004, 2, 29)}, {"29/02/2003", -1},
      {"31/04/2004", -1},                            {"15/13/2004", -1},
      {"15/03-2004", -1},                            {"15/03", -1},
      {"", -1},                                      {"abc", -1},
      {"38000", -1},
  };
  // day is compared only when parsing succeeds, since a failed parse gives no day to check.
  for (const Case& c : cases) {
    int day = -1;
    bool ok = stage::ParseDateText(c.text, &day);
    EXPECT_EQ(ok, c.day != -1) << c.text;
    if (ok) {
      EXPECT_EQ(day, c.day) << c.text;
    }
  }
}

// From format 12 on, a date must be a day number, and text falls back to today. Format 11 reads
// date text, and a bare number falls back to today. Both date keys get the same input and must
// agree.
TEST(InfoIni, DatesByFormatAndDefaults) {
  struct Case {
    const char* date;
    int versionEditor;
    int want;
  } cases[] = {
      {"38000", 12, 38000},
      {"abc", 12, kToday},
      {"15/03/2004", 12, kToday},  // day numbers from format 12 on
      {"15/03/2004", 11, stage::DayNumber(2004, 3, 15)},
      {"38000", 11, kToday},
      {nullptr, 12, kToday},  // missing
  };
  for (const Case& c : cases) {
    std::string text = "[Datos]\n";
    if (c.date) text += std::string("FechaCreacion=") + c.date + "\nFechaActualizacion=" + c.date + "\n";
    stage::StageInfo i = stage::ReadInfoIni(Ini(text), c.versionEditor, kToday, IssueScope{});
    EXPECT_EQ(i.FechaCreacion, c.want) << (c.date ? c.date : "missing");
    EXPECT_EQ(i.FechaActualizacion, c.want);
  }
  stage::StageInfo empty = stage::ReadInfoIni(Ini(""), 12, kToday, IssueScope{});
  EXPECT_EQ(empty.Nombre, "");
  EXPECT_EQ(empty.AutorNombre, "Desconocido");
  EXPECT_EQ(empty.AutorEmail, "Desconocido");
  EXPECT_EQ(empty.XGrid, 1);
  EXPECT_EQ(empty.YGridDesp, 0);
}

// The file is read as format 11 so that the text date parses, then reread as 12. Writing stores
// the creation date as a day number. The [Record] score and the Mapa key, which the writer does
// not set, survive. "cueva" is the folder name used when Nombre is empty.
TEST(InfoIni, EditorWritesItsKeysAndLeavesTheGamesScore) {
  IniFile ini = Ini("[Datos]\nMapa=mapa.pmg\nFechaCreacion=15/03/2004\n[Record]\nFase=12345\n");
  stage::StageInfo i = stage::ReadInfoIni(ini, 11, kToday, IssueScope{});
  i.CRC = "0123456789abcdef0123456789abcdef";
  i.XGrid = 16;
  stage::WriteInfoIni(ini, i, "cueva");
  stage::StageInfo back = stage::ReadInfoIni(Ini(ini.ToString()), 12, kToday, IssueScope{});
  EXPECT_EQ(back.Nombre, "cueva");  // an empty name is written as the folder name
  EXPECT_EQ(back.FechaCreacion, stage::DayNumber(2004, 3, 15));
  EXPECT_EQ(ini.ReadString("Datos", "FechaCreacion", ""), std::to_string(stage::DayNumber(2004, 3, 15)));
  EXPECT_EQ(back.CRC, i.CRC);
  EXPECT_EQ(back.XGrid, 16);
  EXPECT_EQ(ini.ReadInteger("Record", "Fase", 0), 12345);
  EXPECT_EQ(ini.ReadString("Datos", "Mapa", ""), "mapa.pmg");
}

// The section is found regardless of case, and FramesV 0 reads as 1, so Frames() is 4 × 1 = 4. An
// image with no section gets the built-in values.
TEST(GraficosIni, DefaultsLimitsAndWriting) {
  IniFile ini = Ini("[roca.bmp]\nFramesH=4\nFramesV=0\nTransparent=0\n");
  stage::GraphicSettings g = stage::ReadGraphicSettings(ini, "ROCA.BMP", IssueScope{});
  EXPECT_EQ(g.FramesH, 4);
  EXPECT_EQ(g.FramesV, 1);
  EXPECT_FALSE(g.Transparent);
  EXPECT_EQ(g.Frames(), 4);
  stage::GraphicSettings none = stage::ReadGraphicSettings(ini, "agua.bmp", IssueScope{});
  EXPECT_TRUE(none.Transparent);
  EXPECT_EQ(none.AnimSpeed, 200);
  EXPECT_EQ(none.Alpha, 255);

  g.Tipo = 2;
  stage::WriteGraphicSettings(ini, "agua.bmp", g);
  // Writing puts seven keys in the image's section.
  EXPECT_EQ(ini.ReadSection("agua.bmp").size(), 7u);
  stage::GraphicSettings back = stage::ReadGraphicSettings(ini, "agua.bmp", IssueScope{});
  EXPECT_EQ(back.Tipo, 2);
  EXPECT_EQ(back.FramesH, 4);
  EXPECT_FALSE(back.Transparent);
}

// The Enemy, Base and Boss prefixes take a two-digit number, and a variant section appends its
// letter. Known kinds are normal enemies 1–30, bases 1–15 and bosses 1–11, with variants A to D in
// upper case only. EnemyTables::Find must agree with KnownKind on every case.
TEST(EnemyIni, SectionNamesAndKnownKinds) {
  EXPECT_EQ(stage::KindSection('N', 7), "Enemy07");
  EXPECT_EQ(stage::VariantSection('B', 3, 'A'), "Base_03A");
  EXPECT_EQ(stage::VariantSection('M', 11, 'D'), "Boss_11D");
  EXPECT_EQ(stage::KindSection('X', 1), "");
  struct Case {
    char clase;
    int numero;
    char variante;
    bool known;
  } cases[] = {
      {'N', 1, 'A', true},  {'N', 30, 'D', true}, {'N', 31, 'A', false}, {'N', 0, 'A', false},
      {'B', 15, 'B', true}, {'B', 16, 'B', false}, {'M', 11, 'C', true}, {'M', 12, 'C', false},
      {'N', 5, 'E', false}, {'N', 5, 'a', false}, {'X', 1, 'A', false}, {'\0', 1, 'A', false},
  };
  stage::EnemyTables tables;
  for (const Case& c : cases) {
    EXPECT_EQ(stage::KnownKind(c.clase, c.numero, c.variante), c.known) << c.clase << c.numero << c.variante;
    EXPECT_EQ(tables.Find(c.clase, c.numero, c.variante) != nullptr, c.known);
  }
}

// Each value is looked up first in the stage's variant section, then in the shared kind section,
// then in the built-in value. The tables are indexed by number minus one and variant A as 0, so
// Normal[6][1] is Enemy07B. AnimSpeed is stored divided by 8192, so Normal[7][0] with no section
// has a built-in raw speed of 1.
TEST(EnemyIni, ThreeStepLookup) {
  IniFile shared = Ini(
      "[Enemy07]\nFramesH=3\nNHits=5\nGrafico=shared.bmp\nAnimSpeed=8192\n"
      "[Base_02]\nColisionX2=64\nBas3Enabled=1\n"
      "[Boss_01]\nCore1=1\nXCore1=40\nLaser2Power=9\n");
  IniFile stageIni = Ini(
      "[Enemy07B]\nNHits=2\nGrafico=mine.bmp\n"
      "[Enemy07C]\nNHits=lots\n"
      "[Base_02A]\nColisionX2=100\nBas3Gfx=torre.bmp\n"
      "[Boss_01A]\nFramesH1=70000\nFramesV1=0\nLaserType03=2\n");
  IssueLog log;
  auto t = stage::ReadEnemyTables(stageIni, shared, Noted(&log), Noted(&log));

  const stage::TInfoEnemy& b = t->Normal[6][1];
  EXPECT_EQ(b.FramesH, 3);  // no FramesH in [Enemy07B]: from [Enemy07]
  EXPECT_EQ(b.FramesV, 1);  // in neither: built in
  EXPECT_EQ(b.NHits, 2);    // the stage section first
  EXPECT_EQ(b.Grafico, "mine.bmp");
  EXPECT_FLOAT_EQ(b.AnimSpeed, 1.0f);  // 8192 / 8192
  EXPECT_FALSE(b.GraphicsLoaded);
  EXPECT_EQ(t->Normal[6][0].Grafico, "");  // Grafico is never taken from the shared file
  EXPECT_EQ(t->Normal[6][0].NHits, 5);
  EXPECT_EQ(t->Normal[6][2].NHits, 5);  // an unreadable stage value falls through to the kind
  EXPECT_TRUE(log.Has(Outcome::DefaultTaken));
  EXPECT_EQ(t->Normal[7][0].NHits, 1);
  EXPECT_FLOAT_EQ(t->Normal[7][0].AnimSpeed, 1.0f / 8192);

  // Base_02D has no stage section and so takes 64 from the shared [Base_02]. Base_01A has neither
  // section and keeps the built-in 640.
  const stage::TInfoBase& base = t->Bases[1][0];
  EXPECT_EQ(base.ColisionX2, 100);
  EXPECT_EQ(t->Bases[1][3].ColisionX2, 64);
  EXPECT_EQ(t->Bases[0][0].ColisionX2, 640);
  EXPECT_EQ(base.XDisparo, 25);
  EXPECT_TRUE(base.Parts[1].Enabled);  // part 3
  EXPECT_EQ(base.Parts[1].Gfx, "torre.bmp");
  EXPECT_FALSE(base.Parts[0].Enabled);

  const stage::TInfoBoss& boss = t->Bosses[0][0];
  EXPECT_TRUE(boss.Cores[0].Enabled);
  EXPECT_EQ(boss.Cores[0].X, 40);
  // 70000 - 65536 = 4464.
  EXPECT_EQ(boss.Cores[0].FramesH, 4464);  // kept in 16 bits
  EXPECT_EQ(boss.Cores[0].FramesV, 1);
  // LaserType03 fills Lasers[2], and Laser2Power fills LaserKinds[1].
  EXPECT_EQ(boss.Lasers[2].Type, 2);
  EXPECT_EQ(boss.Lasers[0].Type, 1);
  EXPECT_EQ(boss.LaserKinds[0].Width, 162);
  EXPECT_EQ(boss.LaserKinds[0].Speed, 50);
  EXPECT_EQ(boss.LaserKinds[1].Power, 9);
  EXPECT_EQ(boss.LaserKinds[2].Delay, 500);
  EXPECT_EQ(boss.ColisionY2, 480);
}

// The sections are reread with an empty shared file, so every value must come from what was
// written. Boss_04C lands in Bosses[3][2], and Laser10 in Lasers[9]. The base's XDisparo of 0 must
// survive even though the built-in value is 25.
TEST(EnemyIni, DialogSectionsReadBack) {
  stage::TInfoBoss boss;
  boss.NormalShoot = true;
  boss.NormalShootX = 12;
  boss.Parts[4] = {true, "cola.bmp", 2, 3};
  boss.Cores[2] = {true, 10, 20, "core.bmp", 4, 1};
  boss.Lasers[9] = {true, 5, 6, 3};
  boss.LaserKinds[1].Delay = 900;
  stage::TInfoBase base;
  base.ColisionY2 = 64;
  base.XDisparo = 0;
  base.Parts[0] = {true, "", 1, 2};
  IniFile ini;
  stage::WriteBossSection(ini, "Boss_04C", boss);
  stage::WriteBaseSection(ini, "Base_01A", base);
  EXPECT_EQ(ini.ReadSection("Boss_04C").front(), "NormalShoot");  // the dialog's order
  auto t = stage::ReadEnemyTables(ini, IniFile(), IssueScope{}, IssueScope{});
  const stage::TInfoBoss& b = t->Bosses[3][2];
  EXPECT_TRUE(b.NormalShoot);
  EXPECT_EQ(b.NormalShootX, 12);
  EXPECT_TRUE(b.Parts[4].Enabled);
  EXPECT_EQ(b.Parts[4].Gfx, "cola.bmp");
  EXPECT_EQ(b.Parts[4].FramesV, 3);
  EXPECT_EQ(b.Cores[2].Gfx, "core.bmp");
  EXPECT_EQ(b.Cores[2].Y, 20);
  EXPECT_EQ(b.Cores[2].FramesH, 4);
  EXPECT_TRUE(b.Lasers[9].Enabled);
  EXPECT_EQ(b.Lasers[9].Type, 3);
  EXPECT_EQ(b.LaserKinds[1].Delay, 900);
  EXPECT_EQ(ini.ReadString("Boss_04C", "Laser10", ""), "1");
  const stage::TInfoBase& a = t->Bases[0][0];
  EXPECT_EQ(a.ColisionY2, 64);
  EXPECT_EQ(a.XDisparo, 0);
  EXPECT_TRUE(a.Parts[0].Enabled);
  EXPECT_EQ(a.Parts[0].FramesV, 2);
}

// The kind section comes from the variant name, so Enemy07A, which has no stage section, falls to
// [Enemy07]. An unreadable shared value gives the caller's default, not an error, and so does a
// key missing everywhere.
TEST(EnemyIni, PanelLookupOfOneValue) {
  IniFile shared = Ini("[Enemy07]\nDisparo=40\nVelocidad=x\n");
  IniFile stageIni = Ini("[Enemy07B]\nDisparo=10\n");
  EXPECT_EQ(stage::LookupEnemyInteger(stageIni, shared, "Enemy07B", "Disparo", 25), 10);
  EXPECT_EQ(stage::LookupEnemyInteger(stageIni, shared, "Enemy07A", "Disparo", 25), 40);
  EXPECT_EQ(stage::LookupEnemyInteger(stageIni, shared, "Enemy07B", "Velocidad", 32), 32);
  EXPECT_EQ(stage::LookupEnemyInteger(stageIni, shared, "Enemy07B", "Instancias", 0), 0);
}
