/*
 * Checks how a settings INI file is read into a Settings value and written back. ReadSettings
 * parses an IniFile and takes a flag for whether the display offers wide screen. WriteSettings
 * stores the fields into that same IniFile and saves it, and ReadDisplayOptions rereads only the
 * display fields. Each fixture test gets a fresh temporary folder whose settings path is built in
 * SetUp and removed in TearDown. The tests cover a full round trip with clamping, defaults for a
 * missing file, the wide-screen rule, garbage values, unwritable targets and the password digest
 * rule.
 */
#include "game/shell/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ini.h"
#include "platform/md5.h"
#include "platform/paths.h"

namespace game {
namespace {

// The fixture never creates the settings file itself, so a test that does not call WriteFile or
// save starts from a missing file.
class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the trailing six X characters in place, so the template must be a writable
    // array and not a string literal.
    char tmpl[] = "/tmp/skarnid_settings_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // path_ is the file that ReadSettings and WriteSettings work on through an IniFile opened on
    // it.
    path_ = dir_ + "/" + kSettingsFileName;
  }
  // Removes the folder and everything in it, including the directory that the unwritable test
  // creates at path_.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // Writes raw bytes, so a test can supply CRLF line ends and malformed lines that IniFile itself
  // would never write.
  void WriteFile(const std::string& text) { ASSERT_TRUE(platform::WriteFileBytes(path_, text)); }

  std::string dir_, path_;
};

// One key of the file: what the file holds before the run and what it must hold after
// SaveSettings. Keys the game does not save keep their text untouched.
struct KeyCase {
  const char* section;
  const char* key;
  // Text the test stores before reading; the expected text after saving is in after, and
  // "<missing>" there means the key must be absent.
  const char* before;
  const char* after;
};

// The same table fills the file and then checks it after the save, so a row added here is tested
// in both steps. The Version rows show that both version keys are replaced by the game's own
// values whatever the file held.
constexpr KeyCase kRoundTrip[] = {
    {"Pantalla", "PantallaCompleta", "0", "0"},
    {"Pantalla", "VerFrames", "0", "0"},
    {"Pantalla", "Transparencias", "0", "0"},
    {"Pantalla", "VTransparentes", "5", "1"},       // any non-zero integer is true
    {"Pantalla", "Corte43", "1", "1"},              // not saved: kept as it was
    {"Pantalla", "Panoramico", "1", "1"},
    {"Pantalla", "CanalAlpha", "7", "1"},           // clamped to 0..1
    {"Pantalla", "AceleracionHardware", "0", "0"},
    {"Pantalla", "do3D", "0", "0"},
    {"Pantalla", "doSelectDriver", "0", "0"},
    {"Pantalla", "doAllowReboot", "0", "0"},
    {"Pantalla", "doWaitVBlank", "1", "1"},
    {"Pantalla", "doAllowPalette256", "0", "0"},
    {"Pantalla", "doRetainedMode", "1", "1"},
    {"Pantalla", "doZBuffer", "1", "1"},
    {"Volumen", "MusicaOn", "0", "0"},
    {"Volumen", "SonidosOn", "0", "0"},
    {"Volumen", "Sonido", "150", "100"},            // clamped to 0..100
    {"Volumen", "Musica", "-5", "0"},
    {"Perfil", "NombreJugador", "Ace", "Ace"},      // read at creation, never written
    {"Perfil", "Nombre", "PePe", "pepe"},           // kept lower-case
    {"Perfil", "Contrasenya", "secret", "secret"},  // only the log-in window writes it
    {"Perfil", "Pais", "fr", "fr"},
    {"Perfil", "SubirOffline", "0", "0"},
    {"Perfil", "Teclado", "0", "0"},
    {"Perfil", "Joystick", "0", "0"},
    {"Perfil", "IDJoystick", "2", "2"},
    {"Perfil", "InvertirDireccion", "1", "1"},
    {"Perfil", "Record", "123456", "123456"},
    {"Teclas", "TeclaArriba", "87", "87"},
    {"Teclas", "TeclaAbajo", "83", "83"},
    {"Teclas", "TeclaDerecha", "68", "68"},
    {"Teclas", "TeclaIzquierda", "65", "65"},
    {"Teclas", "TeclaDisparo", "17", "17"},
    {"Teclas", "TeclaArma", "78", "78"},
    {"Teclas", "TeclaVelocidad", "18", "18"},
    {"Teclas", "TeclaDisparoJoy", "4", "4"},
    {"Teclas", "TeclaArmaJoy", "5", "5"},
    {"Teclas", "TeclaVelocidadJoy", "6", "6"},
    {"Teclas", "Pause", "80", "80"},
    {"Teclas", "Ayuda", "72", "72"},
    {"Teclas", "Nombres", "78", "78"},
    {"Teclas", "VerChat", "86", "86"},
    {"Teclas", "Chat", "67", "67"},
    {"Teclas", "VerFrames", "70", "70"},
    {"Teclas", "Captura", "44", "44"},
    {"Teclas", "JugadorSiguiente", "190", "190"},
    {"Teclas", "JugadorAnterior", "188", "188"},
    {"Teclas", "Salir", "81", "81"},
    {"Joystick", "Pause", "1", "1"},
    {"Joystick", "Ayuda", "2", "2"},
    {"Joystick", "Nombres", "0", "0"},
    {"Joystick", "VerChat", "13", "13"},
    {"Joystick", "Chat", "14", "14"},
    {"Joystick", "VerFrames", "15", "15"},
    {"Joystick", "Captura", "16", "16"},
    {"Joystick", "JugadorSiguiente", "17", "17"},
    {"Joystick", "JugadorAnterior", "18", "18"},
    {"Joystick", "Salir", "19", "19"},
    {"Conexiones", "Puerto", "7000", "7000"},
    {"Conexiones", "IP", "10.0.0.7", "10.0.0.7"},
    {"Conexiones", "TiempoTramas", "90", "90"},
    {"Conexiones", "TiempoCaida", "20000", "20000"},
    {"Conexiones", "TiempoSemiCaida", "5000", "5000"},
    {"Conexiones", "URL", "http://example.test", "http://example.test"},
    {"Conexiones", "Comprobar", "0", "0"},
    {"Trucos", "MaxOptions", "3", "3"},
    {"Trucos", "MaxOptionsTotal", "6", "6"},
    {"Trucos", "Invulnerable", "1", "1"},
    {"Trucos", "NumVidas", "9", "9"},
    {"Fonts", "AlfabetoPeques", "ABC", "ABC"},
    {"Configuracion", "Intervalo", "80", "80"},     // used as 50, never written
    {"Configuracion", "LiberarMemoria", "0", "0"},
    {"Configuracion", "Prioridad", "1", "1"},
    {"Configuracion", "Skin", "Night", "Night"},
    {"Configuracion", "Idioma", "English", "english"},
    {"Configuracion", "IndiC", "41", "41"},
    {"Graficos", "Logo", "Other.bmp", "Other.bmp"},
    {"Version", "Version", "0.43", "0.44"},
    {"Version", "SubVersion", "A", "B"},
    {"Extra", "Unknown", "kept", "kept"},
    {"Pantalla", "FutureKey", "kept too", "kept too"},
};

// Keys are written through one IniFile and saved, then read through a second one on the same path,
// so the test goes through the bytes on disk.
TEST_F(SettingsFile, RoundTripWritesBackWhatWasReadAfterClamping) {
  platform::IniFile before(path_);
  for (const KeyCase& c : kRoundTrip) before.WriteString(c.section, c.key, c.before);
  ASSERT_TRUE(before.Save());

  platform::IniFile ini(path_);
  // The display offers wide screen here, so Panoramico=1 from the file is kept.
  Settings s = ReadSettings(ini, /*wideAvailable=*/true);
  EXPECT_EQ(s.Volumen.Sonido, 100);
  // The file holds 80, but the field holds 50, and the key's text is left as it was on save.
  EXPECT_EQ(s.Configuracion.Intervalo, 50);
  // The file holds clear text; the reader turns it into its MD5 hex digest. Since the row still
  // expects "secret" after the save, the digest is not written back.
  EXPECT_EQ(s.Perfil.Contrasenya, platform::Md5Hex("secret")) << "a clear password is kept as its digest";
  EXPECT_EQ(s.Teclas.TeclaArma, 78);
  EXPECT_EQ(s.Joystick.Salir, 19);
  EXPECT_EQ(s.Fonts.AlfabetoPeques, "ABC");
  EXPECT_EQ(s.Conexiones.URL, "http://example.test");
  // WriteSettings writes into the same object that was read, which is why keys it does not save
  // survive.
  ASSERT_TRUE(WriteSettings(ini, s));

  platform::IniFile after(path_);
  for (const KeyCase& c : kRoundTrip)
    EXPECT_EQ(after.ReadString(c.section, c.key, "<missing>"), c.after) << c.section << "/" << c.key;
}

// No file exists, so every field takes its default, and the save must create the file.
TEST_F(SettingsFile, MissingFileGivesDefaultsAndSaveCreatesIt) {
  platform::IniFile ini(path_);
  Settings s = ReadSettings(ini, /*wideAvailable=*/false);
  EXPECT_TRUE(s.Pantalla.PantallaCompleta);
  EXPECT_FALSE(s.Pantalla.Panoramico);
  EXPECT_EQ(s.Volumen.Sonido, 25);
  EXPECT_EQ(s.Configuracion.Intervalo, 15);
  // The default large-font alphabet is compared byte for byte with this literal.
  EXPECT_EQ(s.Fonts.AlfabetoGrandes, "0123456789?!©®[]ABCDEFGHIJKLMNOPQRSTUVWXYZ      ¿_-=.,:;()<>{}#*ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝ¡");
  ASSERT_TRUE(WriteSettings(ini, s));

  platform::IniFile after(path_);
  // Only the after text is used here; before stays empty because nothing was on disk.
  const KeyCase written[] = {
      {"Pantalla", "Panoramico", "", "0"},       {"Volumen", "Musica", "", "100"},
      {"Teclas", "TeclaArma", "", "77"},         {"Teclas", "Captura", "", "123"},
      {"Joystick", "Salir", "", "12"},           {"Conexiones", "Puerto", "", "6500"},
      {"Configuracion", "Skin", "", "Default"},  {"Configuracion", "Idioma", "", "español"},
      {"Perfil", "Pais", "", "es"},              {"Version", "Version", "", "0.44"},
      {"Perfil", "Contrasenya", "", "<missing>"},  // a password is never written here
      {"Configuracion", "Intervalo", "", "<missing>"},
  };
  // "<missing>" is the fallback, so keys never written, such as Contrasenya and Intervalo, read as
  // that marker.
  for (const KeyCase& c : written)
    EXPECT_EQ(after.ReadString(c.section, c.key, "<missing>"), c.after) << c.section << "/" << c.key;
  // Texts are in the Windows western code page on disk.
  std::string bytes;
  // ReadString gave back the test's own text, but on disk the ñ must be the single byte 0xF1
  // followed by a CRLF line end.
  ASSERT_TRUE(platform::ReadFileBytes(path_, bytes));
  EXPECT_NE(bytes.find("Idioma=espa\xF1ol\r\n"), std::string::npos);
}

TEST_F(SettingsFile, WideScreenOnlyWhereTheDisplayOffersIt) {
  WriteFile("[Pantalla]\r\nPanoramico=1\r\n");
  platform::IniFile ini(path_);
  EXPECT_TRUE(ReadSettings(ini, true).Pantalla.Panoramico);
  // When the display lacks wide screen, a stored 1 reads as false.
  Settings narrow = ReadSettings(ini, false);
  EXPECT_FALSE(narrow.Pantalla.Panoramico);
  // Saving then writes 0, replacing the stored choice.
  ASSERT_TRUE(WriteSettings(ini, narrow));
  EXPECT_EQ(platform::IniFile(path_).ReadString("Pantalla", "Panoramico", ""), "0");
  // Without the key the default follows the display.
  platform::IniFile empty;
  EXPECT_TRUE(ReadSettings(empty, true).Pantalla.Panoramico);
}

// Values that fail to parse fall back to defaults, and numbers that parse are clamped. The
// malformed lines at the end must be skipped without disturbing the keys read before them.
TEST_F(SettingsFile, GarbageValuesGiveDefaultsAndRangesAreClamped) {
  WriteFile(
      "[Volumen]\r\nSonido=loud\r\nMusica=1e9\r\nMusicaOn=yes\r\n"
      "[Configuracion]\r\nIntervalo=-5\r\nSkin=\r\n"
      "[Pantalla]\r\nCanalAlpha=-3\r\nVerFrames=\r\n"
      "[Teclas]\r\nTeclaArriba=up\r\n"
      "garbage line\r\n[unterminated\r\n=no key\r\n");
  platform::IniFile ini(path_);
  Settings s = ReadSettings(ini, true);
  // "loud" is not a number, so the default 25 applies.
  EXPECT_EQ(s.Volumen.Sonido, 25);
  // 100 is both the top of the range and the default, so this check does not tell which rule
  // applied.
  EXPECT_EQ(s.Volumen.Musica, 100);
  EXPECT_TRUE(s.Volumen.MusicaOn);
  // -5 parses as a number and is clamped to 0, not replaced by the default 15.
  EXPECT_EQ(s.Configuracion.Intervalo, 0);
  EXPECT_EQ(s.Configuracion.Skin, "");  // an empty text is a value, not a missing key
  EXPECT_EQ(s.Pantalla.CanalAlpha, 0);
  EXPECT_FALSE(s.Pantalla.VerFrames) << "garbage gives the default: the counters hidden";
  // "up" is not a key code, so the default 38 applies.
  EXPECT_EQ(s.Teclas.TeclaArriba, 38);
}

// ReadDisplayOptions updates the given Pantalla in place from the IniFile's current contents,
// including writes made after ReadSettings with no Save in between.
TEST_F(SettingsFile, DisplayOptionsAreRereadFromTheFile) {
  platform::IniFile ini(path_);
  Settings s = ReadSettings(ini, true);
  ini.WriteBool("Pantalla", "doWaitVBlank", true);
  ini.WriteBool("Pantalla", "AceleracionHardware", false);
  ReadDisplayOptions(ini, s.Pantalla);
  EXPECT_TRUE(s.Pantalla.doWaitVBlank);
  EXPECT_FALSE(s.Pantalla.AceleracionHardware);
}

TEST_F(SettingsFile, UnwritableFilesNeverCrashAndReportFailure) {
  // A read-only file with foreign content, and a settings name that is a folder.
  ASSERT_TRUE(platform::CreateDirectories(path_));
  // /proc/version is readable but not writable, and its text has no settings keys; path_ is now a
  // folder.
  for (const std::string& path : {std::string("/proc/version"), path_}) {
    platform::IniFile ini(path);
    Settings s = ReadSettings(ini, true);
    EXPECT_EQ(s.Volumen.Sonido, 25) << path;
    // WriteSettings reports a failed save by returning false.
    EXPECT_FALSE(WriteSettings(ini, s)) << path;
  }
}

}  // namespace
}  // namespace game

// A value already made of 32 lower-case hex characters is kept as it is. An empty value stays
// empty, and anything else is replaced by its MD5 hex digest. The upper-case and 31-character
// cases show that both the case and the exact length decide this.
TEST(PasswordDigest, OnlyTheDigestOfAPasswordIsKept) {
  const std::string digest = platform::Md5Hex("hunter2");
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},                                       // no password
      {"hunter2", digest},                            // a clear password of an older file
      {digest, digest},                               // already a digest: not hashed twice
      {"0123456789ABCDEF0123456789ABCDEF", platform::Md5Hex("0123456789ABCDEF0123456789ABCDEF")},  // upper case
      {digest.substr(0, 31), platform::Md5Hex(digest.substr(0, 31))},                                // too short
  };
  for (const Case& c : cases) EXPECT_EQ(game::PasswordDigestOf(c.in), c.out) << c.in;
}
