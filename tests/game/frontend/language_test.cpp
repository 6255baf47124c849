/*
 * Tests the game's language texts: the built-in Spanish table, the conversion between stored .lng
 * values and the text the game shows, charset names to numbers, and the Language class reading,
 * listing, saving and switching .lng files in a program folder. ExpectedKeys builds the full key
 * set that the table and each shipped file must match exactly. ExpectLanguageFileFormat checks a
 * file's line ends and that each expected key's raw value ends in "@". LanguageFolder gives each
 * test a folder of its own under the temp dir, so files one test writes never reach another. A
 * Language pointed at a folder with no Lenguajes directory answers from the built-in table alone.
 */
#include "game/frontend/language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"

using game::Language;

namespace {

using Key = std::pair<std::string, std::string>;

// Every key a language file has, built from the key ranges of each section.
std::set<Key> ExpectedKeys() {
  std::set<Key> keys;
  // Both ends are inclusive, so range("Botones", "b", 1, 12) adds the twelve keys b1 to b12.
  auto range = [&](const char* section, const char* prefix, int from, int to) {
    for (int i = from; i <= to; ++i) keys.emplace(section, prefix + std::to_string(i));
  };
  range("Botones", "b", 1, 12);
  range("Mensajes", "m", 1, 25);
  // m26 exists only as m26a and m26b, so no plain m26 key is added.
  keys.emplace("Mensajes", "m26a");
  keys.emplace("Mensajes", "m26b");
  range("Mensajes", "m", 27, 41);
  // Ten keys, m42a to m42j, and no plain m42.
  for (char c = 'a'; c <= 'j'; ++c) keys.emplace("Mensajes", std::string("m42") + c);
  // m108: a guest typing faster than its chat budget; m109: the marks after the places of the
  // results; m110-m119 and m140-m148: a stage the host sends; m120-m123: a record whose replay
  // the service refused, the replays window.
  range("Mensajes", "m", 43, 123);
  // Added beside m82, which the 43-123 range already holds; the set would drop a duplicate, so
  // order does not matter.
  keys.emplace("Mensajes", "m82b");   // the service answers but its database is down
  range("Mensajes", "m", 140, 148);
  // m160-m166: online, why a joiner was turned away, a link not heard from.
  range("Mensajes", "m", 160, 166);
  range("Textos", "t", 1, 27);   // the F2 help, a replay's label and keys, the room's preview marks
  // Opciones has l1 and l3 to l30 but no l2, which the table test relies on when it expects an
  // empty text for l2.
  keys.emplace("Opciones", "l1");
  range("Opciones", "l", 3, 30);
  range("Opciones", "b", 1, 4);
  range("Conectarse", "l", 1, 5);
  range("Conectarse", "b", 1, 2);
  range("PartidasOnline", "l", 1, 8);
  range("PartidasOnline", "b", 1, 3);
  return keys;
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  platform::ReadFileBytes(path, bytes);
  return bytes;
}

// Checks the shape every language file keeps: CR LF line ends and "@" after each text.
void ExpectLanguageFileFormat(const std::string& path) {
  std::string bytes = ReadBytes(path);
  ASSERT_FALSE(bytes.empty()) << path;
  // Every LF must follow a CR; the i > 0 test keeps a file that starts with LF from reading before
  // its first byte.
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << path << ": bare LF at byte " << i;
    }
  }
  // ISO-8859-1 maps each byte to one character, so any code page's bytes read here without failing
  // and the "@" check sees the raw value.
  platform::IniFile file(path, "ISO-8859-1");
  for (const Key& k : ExpectedKeys()) {
    ASSERT_TRUE(file.ValueExists(k.first, k.second)) << path << ": " << k.first << "/" << k.second;
    std::string value = file.ReadString(k.first, k.second, "");
    // The "@" is what FromLngText strips; its absence would cost the text its last character.
    EXPECT_EQ(value.back(), '@') << path << ": " << k.first << "/" << k.second;
  }
}

// A profile file does not keep the blanks that start a value, so " se ha unido a la sesión."
// reads back from a file as "se ha unido a la sesión." (the game puts blanks around names itself).
std::string AsReadFromAFile(const std::string& text) { return text.substr(text.find_first_not_of(' ')); }

// A program folder of its own for each test.
class LanguageFolder : public testing::Test {
protected:
  // The folder is named after the running test; files left by an earlier run of the same test are
  // removed before the directory is made, so each test starts from an empty Lenguajes folder.
  void SetUp() override {
    root_ = testing::TempDir() + "/lang_" + testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const std::string& f : platform::ListFiles(root_ + "/Lenguajes", ""))
      std::remove((root_ + "/Lenguajes/" + f).c_str());
    ASSERT_TRUE(platform::CreateDirectories(root_ + "/Lenguajes"));
  }
  std::string LngPath(const std::string& file) const { return root_ + "/Lenguajes/" + file; }
  void WriteLng(const std::string& file, std::string_view bytes) const {
    ASSERT_TRUE(platform::WriteFileBytes(LngPath(file), bytes));
  }
  void CopyLng(const std::string& from, const std::string& file) const { WriteLng(file, ReadBytes(from)); }

  std::string root_;
};

}  // namespace

// The table must hold each section/key pair once, with no empty text, and exactly the keys of
// ExpectedKeys.
TEST(LanguageTexts, TableHoldsEveryKeyOnceWithItsSpanishText) {
  std::set<Key> seen;
  for (const game::LanguageText& t : game::DefaultLanguageTexts()) {
    EXPECT_TRUE(seen.emplace(t.section, t.key).second) << "twice: " << t.section << "/" << t.key;
    EXPECT_FALSE(t.text.empty()) << t.section << "/" << t.key;
  }
  EXPECT_EQ(seen, ExpectedKeys());

  // The folder does not exist, so every answer comes from the built-in table and CharSet is 1, the
  // DEFAULT_CHARSET number of CharSetNumber.
  Language lang(testing::TempDir() + "/lang_no_folder");
  EXPECT_EQ(lang.Button(3), "si");
  EXPECT_EQ(lang.Message("m24"), "¿ desea salir del juego ?");
  EXPECT_EQ(lang.Message("m42a"), "el jugador ");  // a trailing blank survives
  // Lookups ignore the case of both section and key.
  EXPECT_EQ(lang.Text("MENSAJES", "M42A"), lang.Message("m42a"));
  EXPECT_EQ(lang.Message("m38"),
            "el servidor de las partidas no responde. intentelo mas tarde.\n\nla partida se ha creado pero no esta "
            "visible en internet.\nindique su direccion IP a los jugadores.");
  EXPECT_EQ(lang.Text("Opciones", "l27"), "objetos  transparentes");
  EXPECT_EQ(lang.Text("Opciones", "l2"), "");  // there is no l2
  EXPECT_EQ(lang.Message("m129"), "");   // there is no m129
  EXPECT_EQ(lang.CharSet(), 1);
}

// FromLngText drops a final "@", or else the last character; each "|" becomes a line break and the
// blanks after it are dropped while blanks before it stay, so "uno |dos  |  tres@" gives "uno
// \ndos  \ntres".
TEST(LanguageTexts, FromLngTextTable) {
  const std::string longTail(1500, 'x');
  struct Case {
    std::string value, text;
  } cases[] = {
      {"aceptar@", "aceptar"},
      {"aceptar", "acepta"},                 // without the "@" the last character is lost
      {"el jugador @", "el jugador "},       // the "@" keeps trailing blanks
      {"uno|  dos@", "uno\ndos"},            // text after "|" is trimmed
      {"uno |dos  |  tres@", "uno \ndos  \ntres"},
      {"uno|  dos @", "uno\ndos "},
      {"a||b@", "a\n\nb"},
      {"|@", "\n"},
      {"", ""},
      {"@", ""},
      {"привет", "приве"},                   // the last character, not the last byte
      {"no@|", "no@"},
      {"a|" + longTail + "@", "a\n" + std::string(1000, 'x')},
      {"a|" + std::string(999, 'x') + "ñé@", "a\n" + std::string(999, 'x') + "ñ"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::FromLngText(c.value), c.text) << c.value.substr(0, 40);
}

// ToLngText turns each LF or CR LF into "|", drops the blanks that start the next line (reading
// would trim them anyway) and appends "@".
TEST(LanguageTexts, ToLngTextTableAndEveryTextSurvivesAFile) {
  struct Case {
    std::string text, value;
  } cases[] = {
      {"aceptar", "aceptar@"},
      {"el jugador ", "el jugador @"},
      {"uno\n  dos", "uno|dos@"},
      {"uno\r\ndos", "uno|dos@"},
      {"uno\rdos", "uno\rdos@"},   // a lone CR read from a file stays one, not a line break
      {"a\n\nb", "a||b@"},  // an empty line survives
      {"a \n b \nc", "a |b |c@"},
      {"uno\ndos ", "uno|dos @"},
      {"", "@"},
  };
  for (const Case& c : cases) EXPECT_EQ(game::ToLngText(c.text), c.value) << c.text;
  // A lone CR and a literal "|" come back unchanged from a read followed by a save.
  EXPECT_EQ(game::ToLngText(game::FromLngText("a\rb|c@")), "a\rb|c@") << "a value survives a save";

  // Every built-in text must come back unchanged after ToLngText then FromLngText.
  Language lang(testing::TempDir() + "/lang_no_folder");
  for (const game::LanguageText& t : game::DefaultLanguageTexts()) {
    const std::string& text = lang.Text(t.section, t.key);
    EXPECT_EQ(game::FromLngText(game::ToLngText(text)), text) << t.section << "/" << t.key;
  }
}

// The names give the Windows GDI charset numbers; an unknown or empty name gives 1, and blanks
// around a name are ignored.
TEST(LanguageTexts, CharSetNumbersTable) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {
      {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},       {"SYMBOL_CHARSET", 2},    {"MAC_CHARSET", 77},
      {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},     {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},
      {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},     {"TURKISH_CHARSET", 162}, {"HEBREW_CHARSET", 177},
      {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},      {"RUSSIAN_CHARSET", 204}, {"THAI_CHARSET", 222},
      {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},        {"KLINGON_CHARSET", 1},   {"", 1},
      {" RUSSIAN_CHARSET ", 204},
  };
  for (const Case& c : cases) EXPECT_EQ(game::CharSetNumber(c.name), c.number) << c.name;
}

// With an empty Lenguajes folder only the configured name is listed, and Español.lng exists with
// every key once ListLanguages returns.
TEST_F(LanguageFolder, EmptyFolderStartsInSpanishAndWritesEspanolLng) {
  Language lang(root_);
  EXPECT_EQ(lang.ListLanguages("Español"), std::vector<std::string>{"Español"});
  EXPECT_EQ(lang.LanguageIndex(), 0);
  EXPECT_EQ(lang.Button(1), "aceptar");

  const std::string path = LngPath("Español.lng");
  ASSERT_TRUE(platform::FileExists(path));
  ExpectLanguageFileFormat(path);
  std::string bytes = ReadBytes(path);
  // The two newlines inside m38 are stored as "||".
  EXPECT_NE(bytes.find("m3=debe especificar la contrase\xF1" "a anterior.@\r\n"), std::string::npos);  // code page 1252
  EXPECT_NE(bytes.find("m38=el servidor de las partidas no responde. intentelo mas tarde.||la partida"),
            std::string::npos);
  EXPECT_EQ(bytes.find("[Idioma]"), std::string::npos);  // Idioma is never written

  // The next start finds the file and reads the same texts back.
  Language again(root_);
  // Names found on disk are listed in lower case, so the second start lists "español", not the
  // "Español" first given.
  EXPECT_EQ(again.ListLanguages("Español"), std::vector<std::string>{"español"});
  EXPECT_TRUE(again.LoadLanguage(again.CurrentName()));
  // Texts read back match the built-in ones except for leading blanks, which a file does not keep.
  for (const game::LanguageText& t : game::DefaultLanguageTexts())
    EXPECT_EQ(again.Text(t.section, t.key), AsReadFromAFile(lang.Text(t.section, t.key))) << t.section << "/" << t.key;
}

// Only entries ending in .lng, matched whatever their case, are listed, in lower case and in
// order: notes.txt, the folder.lng directory and the name holding "..\\" are left out.
TEST_F(LanguageFolder, ListsLanguageFilesAndSelectsTheConfiguredOne) {
  WriteLng("English.lng", "[Botones]\r\nb1=ok@\r\n");
  WriteLng("Español.lng", "[Botones]\r\nb1=vale@\r\n");
  WriteLng("RUSO.LNG", "");
  WriteLng("notes.txt", "not a language");
  WriteLng("..\\evil.lng", "");  // a Linux file name that would read as a path
  ASSERT_TRUE(platform::CreateDirectories(LngPath("folder.lng")));

  struct Case {
    const char* configured;
    int index;
  } cases[] = {{"Español", 1}, {"ESPAÑOL", 1}, {"english", 0}, {"Ruso", 2}, {"klingon", 0}, {"", 0}};
  for (const Case& c : cases) {
    Language lang(root_);
    EXPECT_EQ(lang.ListLanguages(c.configured), (std::vector<std::string>{"english", "español", "ruso"}));
    EXPECT_EQ(lang.LanguageIndex(), c.index) << c.configured;
  }
  EXPECT_FALSE(platform::FileExists(LngPath("Español.lng.tmp")));
}

// LoadLanguage succeeds even on damaged files; a key missing or unreadable in the file falls back
// to its built-in text.
TEST_F(LanguageFolder, DamagedFilesLoadWithDefaultsWhereNeeded) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::pair<Key, std::string>> texts;
    int charSet;
  } cases[] = {
      {"missing key", "[Botones]\r\nb1=ok@\r\n", {{{"Botones", "b1"}, "ok"}, {{"Botones", "b2"}, "cancelar"}}, 1},
      {"empty file", "", {{{"Mensajes", "m98"}, "NIVEL"}}, 1},
      {"broken lines",
       "[Botones\r\nb1=ok@\r\n[Mensajes]\r\ngarbage without equals\r\n=no key@\r\n\x01\xff\xfe\r\nm24=quit?@\r\n",
       {{{"Botones", "b1"}, "aceptar"}, {{"Mensajes", "m24"}, "quit?"}, {{"Mensajes", "m1"}, "no se encuentra el fichero "}},
       1},
      {"value without @", "[Botones]\r\nb1=okay\r\nb2=\r\n", {{{"Botones", "b1"}, "oka"}, {{"Botones", "b2"}, ""}}, 1},
      {"line breaks", "[Mensajes]\nm13=one|  two@\n", {{{"Mensajes", "m13"}, "one\ntwo"}}, 1},
      {"last line without line end", "[Opciones]\r\nl1=online info@", {{{"Opciones", "l1"}, "online info"}}, 1},
      {"unknown CharSet", "[Idioma]\r\nCharSet=KLINGON_CHARSET\r\n[Botones]\r\nb3=s\xED@\r\n",
       {{{"Botones", "b3"}, "sí"}}, 1},
      {"Greek CharSet", "[Idioma]\r\nCharSet=GREEK_CHARSET\r\n[Botones]\r\nb3=\xCD\xE1\xE9@\r\n",
       {{{"Botones", "b3"}, "Ναι"}}, 161},
      {"ANSI CharSet", "[Idioma]\r\nCharSet=ANSI_CHARSET\r\n", {{{"Botones", "b3"}, "si"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteLng("Prueba.lng", c.bytes);
    Language lang(root_);
    EXPECT_TRUE(lang.LoadLanguage("prueba"));
    EXPECT_EQ(lang.CharSet(), c.charSet);
    for (const auto& [key, text] : c.texts) EXPECT_EQ(lang.Text(key.first, key.second), text) << key.second;
  }
}

// CharSet 204 makes the file's bytes read as code page 1251 and come back as UTF-8; a save writes
// them back in that code page.
TEST_F(LanguageFolder, RussianFileArrivesAsUtf8AndIsWrittenBackInCodePage1251) {
  CopyLng(SKARNID_TEST_DATA "/lang/Russian.lng", "Russian.lng");
  Language lang(root_);
  lang.ListLanguages("russian");
  ASSERT_TRUE(lang.LoadLanguage(lang.CurrentName()));
  EXPECT_EQ(lang.CharSet(), 204);
  EXPECT_EQ(lang.Button(1), "принять");
  EXPECT_EQ(lang.Button(4), "нет");
  EXPECT_EQ(lang.Message("m98"), "УРОВЕНЬ");
  EXPECT_EQ(lang.Message("m42a"), "игрок ");
  EXPECT_EQ(lang.Message("m13"), "этот уровень сделан старой версией.\nскачайте новую версию уровня.");
  EXPECT_EQ(lang.Button(5), "reintentar");  // not in the file: the built-in text

  // Saving keeps the Idioma section and the comments as they were and adds each missing key with
  // the text in use.
  ASSERT_TRUE(lang.SaveLanguage("russian"));
  std::string bytes = ReadBytes(LngPath("Russian.lng"));
  EXPECT_NE(bytes.find(platform::FromUtf8("b1=принять@\r\n", "CP1251")), std::string::npos);
  EXPECT_NE(bytes.find("CharSet=RUSSIAN_CHARSET\r\nBandera=ru\r\n"), std::string::npos);  // Idioma kept as it was
  EXPECT_NE(bytes.find("; Russian texts"), std::string::npos);                           // so are comments
  EXPECT_NE(bytes.find("b5=reintentar@\r\n"), std::string::npos);                        // missing keys added
  EXPECT_EQ(bytes.find("принять"), std::string::npos);                                   // not as UTF-8
  ExpectLanguageFileFormat(LngPath("Russian.lng"));

  Language reread(root_);
  ASSERT_TRUE(reread.LoadLanguage("russian"));
  EXPECT_EQ(reread.Button(1), "принять");
  EXPECT_EQ(reread.Message("m13"), lang.Message("m13"));
}

// ChangeLanguage saves the language in use first, then loads the new one, whose missing keys take
// built-in texts.
TEST_F(LanguageFolder, ChangingLanguageSavesTheOneInUseFirst) {
  WriteLng("English.lng", "[Idioma]\r\nCharSet=ANSI_CHARSET\r\n[Botones]\r\nb1=ok@\r\n[Mensajes]\r\nm24=quit?@\r\n");
  WriteLng("Español.lng", "[Botones]\r\nb1=vale@\r\n");
  Language lang(root_);
  lang.ListLanguages("english");
  lang.LoadLanguage(lang.CurrentName());
  ASSERT_EQ(lang.Button(1), "ok");

  EXPECT_TRUE(lang.ChangeLanguage(1));
  EXPECT_EQ(lang.CurrentName(), "español");
  EXPECT_EQ(lang.Button(1), "vale");
  EXPECT_EQ(lang.Message("m24"), "¿ desea salir del juego ?");
  // English.lng gained every key it lacked, with the texts that were in use.
  ExpectLanguageFileFormat(LngPath("English.lng"));
  platform::IniFile english(LngPath("English.lng"));
  EXPECT_EQ(english.ReadString("Mensajes", "m24", ""), "quit?@");
  // English.lng had no m98, so the save filled it with the built-in text that was in use.
  EXPECT_EQ(english.ReadString("Mensajes", "m98", ""), "NIVEL@");

  // Only English and Español exist, so index 2 and -1 are refused and the current language stays.
  EXPECT_FALSE(lang.ChangeLanguage(2));
  EXPECT_FALSE(lang.ChangeLanguage(-1));
  EXPECT_EQ(lang.CurrentName(), "español");
}

// A name with a path separator, "..", or nothing at all reaches no file: loading and saving fail,
// the built-in texts stay, and the flag is "xx".
TEST_F(LanguageFolder, NamesThatAreNotPlainFileNamesReachNoFile) {
  WriteLng("Español.lng", "[Botones]\r\nb1=vale@\r\n");
  platform::WriteFileBytes(root_ + "/outside.lng", "[Botones]\r\nb1=outside@\r\n");
  Language lang(root_);
  for (const char* name : {"../outside", "..\\outside", "sub/name", "", ".."}) {
    EXPECT_FALSE(lang.LoadLanguage(name)) << name;
    EXPECT_EQ(lang.Button(1), "aceptar") << name;
    EXPECT_FALSE(lang.SaveLanguage(name)) << name;
    EXPECT_EQ(lang.FlagOf(name), "xx") << name;
  }
  EXPECT_EQ(ReadBytes(root_ + "/outside.lng"), "[Botones]\r\nb1=outside@\r\n");
}

// The flag is the Idioma section's Bandera in lower case; a file without one, or a missing file,
// gives "xx".
TEST_F(LanguageFolder, FlagComesFromTheIdiomaSection) {
  WriteLng("English.lng", "[Idioma]\r\nCharSet=ANSI_CHARSET\r\nBandera=GB\r\n");
  WriteLng("Otro.lng", "[Botones]\r\nb1=x@\r\n");
  Language lang(root_);
  EXPECT_EQ(lang.FlagOf("english"), "gb");
  EXPECT_EQ(lang.FlagOf("otro"), "xx");
  EXPECT_EQ(lang.FlagOf("missing"), "xx");
}

// The shipped English file must hold exactly ExpectedKeys besides Idioma, so a misspelt key shows
// up as an extra one.
TEST(ShippedLanguages, EnglishHasEveryTextInTheFileFormat) {
  const std::string folder = SKARNID_SOURCE_DIR "/data/Lenguajes";
  const std::string path = folder + "/English.lng";
  ExpectLanguageFileFormat(path);
  platform::IniFile file(path, "ISO-8859-1");
  std::set<Key> present;
  for (const std::string& section : file.ReadSections())
    if (section != "Idioma")
      for (const std::string& key : file.ReadSection(section)) present.emplace(section, key);
  EXPECT_EQ(present, ExpectedKeys());  // nothing missing, nothing misspelt

  Language lang(SKARNID_SOURCE_DIR "/data");
  EXPECT_TRUE(lang.LoadLanguage("english"));
  EXPECT_EQ(lang.CharSet(), 0);
  EXPECT_EQ(lang.FlagOf("english"), "gb");
  int translated = 0;
  // Each built-in entry goes through FromLngText with an "@" so it compares as the same kind of
  // text that Text returns.
  for (const game::LanguageText& t : game::DefaultLanguageTexts())
    translated += lang.Text(t.section, t.key) != game::FromLngText(std::string(t.text) + "@");
  EXPECT_GT(translated, 170);  // only words such as "chat", "IP" and "RECORDS" stay the same
}

// The shipped Spanish file must match the built-in table, allowing for the leading blanks a file
// drops.
TEST(ShippedLanguages, SpanishFileHoldsTheBuiltInTexts) {
  ExpectLanguageFileFormat(SKARNID_SOURCE_DIR "/data/Lenguajes/Español.lng");
  Language builtIn(testing::TempDir() + "/lang_no_folder");
  Language shipped(SKARNID_SOURCE_DIR "/data");
  ASSERT_TRUE(shipped.LoadLanguage("español"));
  EXPECT_EQ(shipped.FlagOf("español"), "es");
  for (const game::LanguageText& t : game::DefaultLanguageTexts())
    EXPECT_EQ(shipped.Text(t.section, t.key), AsReadFromAFile(builtIn.Text(t.section, t.key)))
        << t.section << "/" << t.key;
}
