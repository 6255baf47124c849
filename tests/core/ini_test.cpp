#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/ini.h"
#include "platform/paths.h"

using platform::IniFile;

namespace {

IniFile FromText(const char* text) {
  IniFile ini;
  ini.LoadFromString(text);
  return ini;
}

}  // namespace

TEST(Ini, ReadsWithProfileSemantics) {
  IniFile ini = FromText(
      "; comment\n"
      "[Config]\n"
      "  Name  =  Skarnid  \n"
      "name=second\n"
      "Count=12\n"
      "Bad=12abc\n"
      "Hex=$1F\n"
      "Neg=-7\n"
      "broken line without equals\n"
      "Flag=1\r\n"
      "[config]\n"
      "Late=1\n");
  EXPECT_EQ(ini.ReadString("CONFIG", "NAME", "x"), "Skarnid");  // case, first wins, trimmed
  EXPECT_EQ(ini.ReadInteger("config", "count", 0), 12);
  EXPECT_EQ(ini.ReadInteger("config", "bad", 5), 5);            // not a number -> default
  EXPECT_EQ(ini.ReadInteger("config", "hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("config", "neg", 0), -7);
  EXPECT_EQ(ini.ReadInteger("config", "missing", 42), 42);
  EXPECT_EQ(ini.ReadString("nosection", "Name", "def"), "def");
  EXPECT_TRUE(ini.ReadBool("Config", "Flag", false));
  EXPECT_FALSE(ini.ReadBool("Config", "Nope", false));
  // The first section of a duplicated name is the one read.
  EXPECT_EQ(ini.ReadInteger("Config", "Late", 0), 0);
}

TEST(Ini, IntegerParsingTable) {
  struct Case { const char* text; int def; int want; } cases[] = {
      {"0", 9, 0}, {"+15", 9, 15}, {"2147483647", 9, 2147483647}, {"2147483648", 9, 9},
      {"-2147483648", 9, -2147483647 - 1}, {"0x10", 9, 16}, {"$", 9, 9}, {"", 9, 9},
      {"1.5", 9, 9}, {" 33 ", 9, 33}, {"--1", 9, 9}, {"-0x80000000", 9, -2147483647 - 1},
      {"-$80000000", 9, -2147483647 - 1}, {"-0xFFFFFFFF", 9, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ParseIntDef(c.text, c.def), c.want) << c.text;
  EXPECT_DOUBLE_EQ(platform::ParseFloatDef("0,44", 0), 0.44);
  EXPECT_DOUBLE_EQ(platform::ParseFloatDef("x", 1.5), 1.5);
  EXPECT_EQ(platform::FormatFloat(0.44), "0.44");
}

TEST(Ini, WritingKeepsEverythingElseInPlace) {
  IniFile ini = FromText(
      "; top comment\n"
      "[A]\n"
      "One=1\n"
      "Unknown=keep me\n"
      "\n"
      "[B]\n"
      "Two=2\n");
  ini.WriteInteger("a", "ONE", 10);   // replaces in place, keeps the existing line position
  ini.WriteString("A", "New", "n");   // new key at the end of its section, before the blank line
  ini.WriteString("C", "Three", "3"); // new section at the end
  EXPECT_EQ(ini.ToString(),
            "; top comment\r\n[A]\r\nONE=10\r\nUnknown=keep me\r\nNew=n\r\n\r\n[B]\r\nTwo=2\r\n\r\n[C]\r\nThree=3\r\n");
  ini.WriteBool("B", "Flag", true);
  EXPECT_EQ(ini.ReadString("B", "Flag", ""), "1");
}

TEST(Ini, FileRoundTripInCodePage) {
  std::string path = testing::TempDir() + "/ini_roundtrip.ini";
  platform::WriteFileBytes(path, "[Perfil]\nNombreJugador=Espa\xf1ol\n");  // Windows-1252 on disk
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("perfil", "nombrejugador", ""), "Espa\xc3\xb1ol");
  ini.WriteString("Perfil", "Pais", "es");
  ASSERT_TRUE(ini.Save());
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(path, bytes));
  EXPECT_EQ(bytes, "[Perfil]\r\nNombreJugador=Espa\xf1ol\r\nPais=es\r\n");
  IniFile missing(testing::TempDir() + "/does_not_exist.ini");
  EXPECT_EQ(missing.ReadInteger("x", "y", 3), 3);
  std::remove(path.c_str());
}

// Lookups go through an index of the section headers: it must follow every edit of the lines.
TEST(Ini, LookupsStayRightAcrossEdits) {
  IniFile ini = FromText(
      "top=ignored\n"
      "[Enemy07B]\nNHits=2\n; note\n  FramesH = 3 \n"
      "[ boss_01a ]\nCore1=1\n"
      "[ENEMY07B]\nNHits=9\n"  // a second section of the same name is never read
      "[\xC3\x91" "and\xC3\xBA]\n\xC3\x81rbol=7\n"          // letters beyond ASCII match in either case
      "[\xD0\x94\xD0\xBE\xD0\xBC]\nKey=8\n"
      "[Empty]\n"
      "[broken\nNHits=5\n");   // not a header: the line belongs to [Empty]
  struct Case { const char* section; const char* key; int want; } before[] = {
      {"Enemy07B", "NHits", 2}, {"enemy07b", "FramesH", 3}, {"Boss_01A", "Core1", 1},
      {"Boss_01A", "NHits", -1}, {"Empty", "NHits", 5}, {"Nothing", "NHits", -1},
      {"\xC3\xB1" "AND\xC3\x9A", "\xC3\xA1RBOL", 7}, {"\xD0\xB4\xD0\xBE\xD0\xBC", "key", 8},
      {"\xC3\xB1" "and", "\xC3\xA1rbol", -1},
  };
  for (const Case& c : before) EXPECT_EQ(ini.ReadInteger(c.section, c.key, -1), c.want) << c.section << c.key;

  ini.WriteInteger("Enemy07B", "Late", 4);     // inserted: every later header moves down a line
  ini.WriteInteger("Added", "One", 1);         // a new section at the end
  ini.EraseSection("boss_01a");                // removed: the headers after it move up
  ini.WriteString("Empty", "[x]", "v");        // a key that looks like a header, written in place
  ini.DeleteKey("Enemy07B", "FramesH");
  Case after[] = {
      {"Enemy07B", "Late", 4}, {"Enemy07B", "NHits", 2}, {"Enemy07B", "FramesH", -1}, {"Boss_01A", "Core1", -1},
      {"Empty", "NHits", 5}, {"Added", "One", 1}, {"x", "NHits", -1},
  };
  for (const Case& c : after) EXPECT_EQ(ini.ReadInteger(c.section, c.key, -1), c.want) << c.section << c.key;
  EXPECT_FALSE(ini.SectionExists("boss_01a"));
  EXPECT_TRUE(ini.SectionExists("Added"));
}

// A stage from another player may hold bytes Windows-1252 leaves undefined; writing its record
// must keep them, and every other byte, as they were.
TEST(Ini, RewritingKeepsBytesTheCodePageLeavesUndefined) {
  const std::string path = testing::TempDir() + "/ini_undefined_bytes.ini";
  const std::string odd = "a\x81\x8D\x8F\x90\x9D\xf1z";
  ASSERT_TRUE(platform::WriteFileBytes(path, "[Datos]\r\nNombre=" + odd + "\r\n[Record]\r\nFase=1\r\n"));
  IniFile ini(path);
  ini.WriteInteger("Record", "Fase", 2);
  ASSERT_TRUE(ini.Save());
  std::string bytes;
  ASSERT_TRUE(platform::ReadFileBytes(path, bytes));
  EXPECT_EQ(bytes, "[Datos]\r\nNombre=" + odd + "\r\n[Record]\r\nFase=2\r\n");
  std::remove(path.c_str());
}

// The settings file: UTF-8 keeps a name in any script; a Windows-1252 file of an older version
// still reads.
TEST(Ini, Utf8ProfileKeepsAnyScriptAndReadsOldFiles) {
  const std::string path = testing::TempDir() + "/ini_utf8_profile.ini";
  const std::string ivan = "\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD";   // иван
  {
    IniFile ini(path, platform::kUtf8Profile);
    ini.WriteString("Perfil", "Nombre", ivan);
    ASSERT_TRUE(ini.Save());
  }
  EXPECT_EQ(IniFile(path, platform::kUtf8Profile).ReadString("Perfil", "Nombre", ""), ivan);
  ASSERT_TRUE(platform::WriteFileBytes(path, "[Perfil]\r\nNombre=pe\xf1" "a\r\n"));
  EXPECT_EQ(IniFile(path, platform::kUtf8Profile).ReadString("Perfil", "Nombre", ""), "pe\xC3\xB1" "a");
  std::remove(path.c_str());
}
