// The options window in the real program, headless: the first start opens it, a script changes
// every kind of field, and the settings file holds the corrected values (never a clear password);
// a cancelled window leaves no key held in the log-in window that follows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini.h"
#include "platform/md5.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

const std::string kDist = SKARNID_DIST_DIR;

// A program folder with the flags, the language files and the splash picture, and `settings`.
// With its sounds and music, so no start-up notice of missing files comes before the window.
void MakeProgramFolder(const std::string& root, const std::string& settings) {
  ASSERT_TRUE(platform::CreateDirectories(root));
  for (const char* folder : {"Paises", "Lenguajes", "Graficos", "Fonts", "Sonidos", "Musica"})
    std::filesystem::copy(kDist + "/" + folder, root + "/" + folder, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(platform::WriteFileBytes(root + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=0\r\n" + settings));
}

e2e::RunResult RunGame(const e2e::TempFolder& temp, const std::string& root, const std::string& script, int frames,
                       std::vector<std::string> extra = {}, const std::string& stepMs = "15") {
  EXPECT_TRUE(platform::WriteFileBytes(temp / "run.script", script));
  std::vector<std::string> args = {"--root", root, "--script", temp / "run.script", "--fixed-step", stepMs,
                                   "--frames", std::to_string(frames), "--trace", temp / "run.trace"};
  args.insert(args.end(), extra.begin(), extra.end());
  return e2e::RunProgram(kDist + "/SkarnidOnline", args);
}

std::string SettingsText(const std::string& root) {
  std::string bytes;
  EXPECT_TRUE(platform::ReadFileBytes(root + "/Skarnid Online.ini", bytes));
  return bytes;
}

// The window opens at the first start (no name yet), centred at (33, 37) in the 640 x 480 game.
// A click leaves the name (Enter there saves at the first start), Enter moves through the other
// edits; each one is corrected when left; a key pressed in a key field binds it and moves on;
// the remember box is ticked, the hardware box unticked, the English flag clicked and the
// window saved.
TEST(OptionsWindow, AScriptChangesEveryKindOfFieldAndTheFileHoldsTheCorrectedValues) {
  e2e::TempFolder temp("options_window");
  const std::string root = temp / "program";
  MakeProgramFolder(root, "");
  const std::string shot = temp / "options.png";
  const e2e::RunResult run = RunGame(temp, root,
                                     "at 3 text \"Ace\"\nat 4 mouse click 232 122\n"   // Enter would save: click the password
                                     "at 6 text \"secret1\"\nat 7 key PRESS Return\n"
                                     "at 9 text \"zz\"\nat 10 key PRESS Return\n"       // no such flag
                                     "at 12 key PRESS Return\nat 14 key PRESS Return\n"  // new, confirm
                                     "at 16 text \"70000\"\nat 17 key PRESS Return\n"    // port
                                     "at 19 text \"250\"\nat 20 key PRESS Return\n"      // music volume
                                     "at 22 text \"abc\"\nat 23 key PRESS Return\n"      // sound volume
                                     "at 25 text \"7\"\nat 26 key PRESS Return\n"        // joystick
                                     "at 28 key PRESS W\nat 30 key PRESS S\nat 32 key PRESS A\nat 34 key PRESS D\n"
                                     "at 36 mouse click 55 168\n"     // remember the password
                                     "at 38 mouse click 342 144\n"    // hardware acceleration off
                                     "at 40 mouse click 57 330\n"     // the English flag
                                     "at 46 mouse click 110 418\n",   // save
                                     60, {"--screenshot", "44:" + shot});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "run.trace");
  ASSERT_EQ(e2e::FindLines(trace, {"\"event\":\"options\"", "\"result\":\"ok\""}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"options_key\""}).size(), 4u);
  // The language change shows the wait window, in the language left, while it loads.
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"wait_box\"", "\"open\":true", "cargando lenguaje..."}).size(), 1u);
  EXPECT_EQ(e2e::FindLines(trace, {"\"event\":\"wait_box\"", "\"open\":false", "cargando lenguaje..."}).size(), 1u);

  platform::IniFile ini(root + "/Skarnid Online.ini");
  struct Key {
    const char* section;
    const char* key;
    std::string value;
  } expected[] = {
      {"Perfil", "Nombre", "ace"},
      {"Perfil", "Contrasenya", platform::Md5Hex("secret1")},
      {"Perfil", "Pais", "xx"},
      {"Perfil", "IDJoystick", "7"},
      {"Conexiones", "Puerto", "65535"},   // ports end there
      {"Volumen", "Musica", "100"},
      {"Volumen", "Sonido", "0"},
      {"Teclas", "TeclaArriba", "87"},
      {"Teclas", "TeclaAbajo", "83"},
      {"Teclas", "TeclaIzquierda", "65"},
      {"Teclas", "TeclaDerecha", "68"},
      {"Teclas", "TeclaDisparo", "32"},    // untouched
      {"Pantalla", "do3D", "0"},
      {"Pantalla", "CanalAlpha", "0"},     // cleared with the hardware box
      {"Pantalla", "Transparencias", "0"},
      {"Configuracion", "Idioma", "english"},
  };
  for (const Key& k : expected) EXPECT_EQ(ini.ReadString(k.section, k.key, "<missing>"), k.value) << k.key;
  EXPECT_EQ(SettingsText(root).find("secret1"), std::string::npos) << "the clear password is never stored";
  e2e::Picture picture;
  ASSERT_TRUE(picture.Load(shot));
  // The window's navy-framed edits and white captions are on the screen.
  EXPECT_GT(picture.Count(33, 37, 606, 442, [](uint32_t c) { return c == 0xFFFFFF; }), 500);
}

// Wide screen and hardware acceleration unticked in one save both stick: setting the display mode
// again for the wide screen reads the file, which then already holds the new hardware choice.
TEST(OptionsWindow, WideScreenAndHardwareChangedInOneSaveBothStick) {
  e2e::TempFolder temp("options_display");
  const std::string root = temp / "program";
  MakeProgramFolder(root, "");
  ASSERT_TRUE(platform::WriteFileBytes(root + "/Skarnid Online.ini",
                                       "[Pantalla]\r\nPantallaCompleta=0\r\nPanoramico=1\r\ndo3D=1\r\n"));
  const e2e::RunResult run = RunGame(temp, root,
                                     // The wide game (720 pixels): the window at (73, 37).
                                     "at 3 text \"Ace\"\n"
                                     "at 6 mouse click 382 144\n"    // hardware acceleration off
                                     "at 8 mouse click 382 259\n"    // wide screen off
                                     "at 12 mouse click 150 418\n",  // save
                                     30);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_EQ(e2e::FindLines(e2e::ReadLines(temp / "run.trace"), {"\"event\":\"options\"", "\"result\":\"ok\""}).size(),
            1u);
  platform::IniFile ini(root + "/Skarnid Online.ini");
  EXPECT_EQ(ini.ReadString("Pantalla", "Panoramico", "<missing>"), "0");
  EXPECT_EQ(ini.ReadString("Pantalla", "do3D", "<missing>"), "0");
}

// Escape cancels the options window from the menu; its release reaches the game, not the
// window. The log-in window opened next (join) still takes the typed password: the remembered
// digest is the one of what was typed. Frames of 100 ms: the menu takes keys after 5 s.
TEST(OptionsWindow, AfterACancelledWindowTheLogInWindowTakesTheTypedPassword) {
  e2e::TempFolder temp("options_then_log_in");
  const std::string root = temp / "program";
  MakeProgramFolder(root, "[Perfil]\r\nNombre=pilot\r\n[Conexiones]\r\nURL=http://127.0.0.1:1/skarnid/online/\r\n");
  const e2e::RunResult run = RunGame(temp, root,
                                     "at 60 key PRESS Down\nat 62 key PRESS Down\nat 64 key PRESS Down\n"
                                     "at 66 key PRESS Down\nat 68 key PRESS Space\n"   // options
                                     "at 72 key PRESS Escape\n"                         // cancelled
                                     "at 76 key PRESS Up\nat 78 key PRESS Up\nat 80 key PRESS Up\n"
                                     "at 82 key PRESS Space\n"                          // join: log in
                                     "at 86 key PRESS Return\n"                         // on to the password
                                     "at 88 text \"abc123\"\n"
                                     "at 90 mouse click 185 256\n"                      // remember it
                                     "at 92 key PRESS Return\n",                        // connect
                                     100, {}, "100");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto trace = e2e::ReadLines(temp / "run.trace");
  ASSERT_EQ(e2e::FindLines(trace, {"\"event\":\"options\"", "\"result\":\"cancel\""}).size(), 1u);
  ASSERT_FALSE(e2e::FindLines(trace, {"\"event\":\"log_in\"", "\"result\":\"ok\""}).empty());
  platform::IniFile ini(root + "/Skarnid Online.ini");
  EXPECT_EQ(ini.ReadString("Perfil", "Contrasenya", "<missing>"), platform::Md5Hex("abc123"));
}

// A file of an older version with a clear password keeps only its digest from the first run on.
TEST(OptionsWindow, AClearPasswordInAnOlderFileBecomesItsDigest) {
  e2e::TempFolder temp("options_password");
  const std::string root = temp / "program";
  MakeProgramFolder(root, "[Perfil]\r\nNombre=pilot\r\nContrasenya=hunter2\r\n");
  const e2e::RunResult run = RunGame(temp, root, "", 4);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string text = SettingsText(root);
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("Contrasenya=" + platform::Md5Hex("hunter2")), std::string::npos) << text;
}

}  // namespace
