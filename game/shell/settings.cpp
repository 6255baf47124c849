/*
 * Reads and writes the game's settings in an INI file through one key list, VisitSettings, walked
 * by either a Reader or a Writer. The Reader replaces each field with the file's value, using the
 * field's current value as the default. It clamps integers to their range and lower-cases texts
 * marked Case::Lower. The Writer writes only keys marked Saved::Yes. ReadSettings then limits the
 * wide mode to what is available and keeps the password as an MD5 hex digest; WriteSettings adds
 * the version keys and saves the file.
 */
#include "game/shell/settings.h"

#include <algorithm>
#include <climits>

#include "platform/md5.h"
#include "platform/text.h"

namespace game {
namespace {

// Keys marked No are read but never written back, so hand edits to them survive a save.
enum class Saved { No, Yes };
enum class Case { AsIs, Lower };

// Reads each key into the record; the value already in the record is the default.
struct Reader {
  const platform::IniFile& ini;
  // The Reader ignores Saved; every listed key is read.
  void Bool(const char* s, const char* k, bool& v, Saved) { v = ini.ReadBool(s, k, v); }
  // Out-of-range values are clamped, not rejected: a volume of 150 reads as 100. With no range
  // given, the full int range leaves the value as read.
  void Int(const char* s, const char* k, int& v, Saved, int lo = INT_MIN, int hi = INT_MAX) {
    v = std::clamp(ini.ReadInteger(s, k, v), lo, hi);
  }
  void Text(const char* s, const char* k, std::string& v, Saved, Case c = Case::AsIs) {
    v = ini.ReadString(s, k, v);
    if (c == Case::Lower) v = platform::ToLowerUtf8(v);
  }
};

// Writes each saved key from the record.
struct Writer {
  platform::IniFile& ini;
  void Bool(const char* s, const char* k, bool v, Saved saved) {
    if (saved == Saved::Yes) ini.WriteBool(s, k, v);
  }
  // The unnamed range parameters keep the Writer's calls the same shape as the Reader's; the
  // Writer itself does no clamping.
  void Int(const char* s, const char* k, int v, Saved saved, int = 0, int = 0) {
    if (saved == Saved::Yes) ini.WriteInteger(s, k, v);
  }
  void Text(const char* s, const char* k, const std::string& v, Saved saved, Case c = Case::AsIs) {
    // Case::Lower also lower-cases on write, so the file holds the same text the Reader would
    // produce.
    if (saved == Saved::Yes) ini.WriteString(s, k, c == Case::Lower ? platform::ToLowerUtf8(v) : v);
  }
};

// Shared by VisitSettings and ReadDisplayOptions, which reads only these keys into an existing
// record.
template <class V, class P>
void VisitDisplayOptions(P& p, V& v) {
  v.Bool("Pantalla", "AceleracionHardware", p.AceleracionHardware, Saved::Yes);
  v.Bool("Pantalla", "do3D", p.do3D, Saved::Yes);
  v.Bool("Pantalla", "doSelectDriver", p.doSelectDriver, Saved::Yes);
  v.Bool("Pantalla", "doAllowReboot", p.doAllowReboot, Saved::Yes);
  v.Bool("Pantalla", "doWaitVBlank", p.doWaitVBlank, Saved::Yes);
  v.Bool("Pantalla", "doAllowPalette256", p.doAllowPalette256, Saved::Yes);
  v.Bool("Pantalla", "doRetainedMode", p.doRetainedMode, Saved::Yes);
  v.Bool("Pantalla", "doZBuffer", p.doZBuffer, Saved::Yes);
  v.Text("Pantalla", "Renderizador", p.Renderizador, Saved::No, Case::Lower);
}

// The same command keys are read and written under both the Teclas and Joystick sections.
template <class V, class B>
void VisitCommands(const char* section, B& b, V& v) {
  v.Int(section, "Pause", b.Pause, Saved::Yes);
  v.Int(section, "Ayuda", b.Ayuda, Saved::Yes);
  v.Int(section, "Nombres", b.Nombres, Saved::Yes);
  v.Int(section, "VerChat", b.VerChat, Saved::Yes);
  v.Int(section, "Chat", b.Chat, Saved::Yes);
  v.Int(section, "VerFrames", b.VerFrames, Saved::Yes);
  v.Int(section, "Captura", b.Captura, Saved::Yes);
  v.Int(section, "JugadorSiguiente", b.JugadorSiguiente, Saved::Yes);
  v.Int(section, "JugadorAnterior", b.JugadorAnterior, Saved::Yes);
  v.Int(section, "Salir", b.Salir, Saved::Yes);
}

// The one list of keys: section, name, whether SaveSettings writes it, range and case rules.
// `S` is Settings or const Settings so that reading and writing share it.
template <class V, class S>
void VisitSettings(S& s, V& v) {
  auto& p = s.Pantalla;
  v.Bool("Pantalla", "PantallaCompleta", p.PantallaCompleta, Saved::Yes);
  v.Bool("Pantalla", "VerFrames", p.VerFrames, Saved::Yes);
  v.Bool("Pantalla", "Transparencias", p.Transparencias, Saved::Yes);
  v.Bool("Pantalla", "VTransparentes", p.VTransparentes, Saved::Yes);
  v.Bool("Pantalla", "Corte43", p.Corte43, Saved::No);
  v.Bool("Pantalla", "Panoramico", p.Panoramico, Saved::Yes);
  // Clamped to 0 or 1.
  v.Int("Pantalla", "CanalAlpha", p.CanalAlpha, Saved::Yes, 0, 1);
  VisitDisplayOptions(p, v);

  auto& vol = s.Volumen;
  v.Bool("Volumen", "MusicaOn", vol.MusicaOn, Saved::Yes);
  v.Bool("Volumen", "SonidosOn", vol.SonidosOn, Saved::Yes);
  v.Int("Volumen", "Sonido", vol.Sonido, Saved::Yes, 0, 100);
  v.Int("Volumen", "Musica", vol.Musica, Saved::Yes, 0, 100);

  auto& pr = s.Perfil;
  v.Text("Perfil", "Nombre", pr.Nombre, Saved::Yes, Case::Lower);
  v.Text("Perfil", "Contrasenya", pr.Contrasenya, Saved::No);
  v.Text("Perfil", "Pais", pr.Pais, Saved::Yes);
  v.Bool("Perfil", "SubirOffline", pr.SubirOffline, Saved::Yes);
  v.Bool("Perfil", "Teclado", pr.Teclado, Saved::Yes);
  v.Bool("Perfil", "Joystick", pr.Joystick, Saved::Yes);
  v.Int("Perfil", "IDJoystick", pr.IDJoystick, Saved::Yes);
  v.Bool("Perfil", "InvertirDireccion", pr.InvertirDireccion, Saved::Yes);
  v.Int("Perfil", "Record", pr.Record, Saved::Yes);

  auto& t = s.Teclas;
  v.Int("Teclas", "TeclaArriba", t.TeclaArriba, Saved::Yes);
  v.Int("Teclas", "TeclaAbajo", t.TeclaAbajo, Saved::Yes);
  v.Int("Teclas", "TeclaDerecha", t.TeclaDerecha, Saved::Yes);
  v.Int("Teclas", "TeclaIzquierda", t.TeclaIzquierda, Saved::Yes);
  v.Int("Teclas", "TeclaDisparo", t.TeclaDisparo, Saved::Yes);
  v.Int("Teclas", "TeclaArma", t.TeclaArma, Saved::Yes);
  v.Int("Teclas", "TeclaVelocidad", t.TeclaVelocidad, Saved::Yes);
  v.Int("Teclas", "TeclaDisparoJoy", t.TeclaDisparoJoy, Saved::Yes);
  v.Int("Teclas", "TeclaArmaJoy", t.TeclaArmaJoy, Saved::Yes);
  v.Int("Teclas", "TeclaVelocidadJoy", t.TeclaVelocidadJoy, Saved::Yes);
  VisitCommands("Teclas", s.TeclasComandos, v);
  VisitCommands("Joystick", s.Joystick, v);

  auto& c = s.Conexiones;
  v.Int("Conexiones", "Puerto", c.Puerto, Saved::Yes);
  v.Int("Conexiones", "TiempoTramas", c.TiempoTramas, Saved::No);
  v.Int("Conexiones", "TiempoCaida", c.TiempoCaida, Saved::No);
  v.Int("Conexiones", "TiempoSemiCaida", c.TiempoSemiCaida, Saved::No);
  v.Text("Conexiones", "URL", c.URL, Saved::No);
  v.Text("Conexiones", "IP", c.IP, Saved::Yes);
  v.Bool("Conexiones", "Comprobar", c.Comprobar, Saved::Yes);
  v.Bool("Conexiones", "NuncaHaConectado", c.NuncaHaConectado, Saved::Yes);
  v.Int("Conexiones", "UltimoPuerto", c.UltimoPuerto, Saved::Yes);
  v.Int("Conexiones", "UltimaConexion", c.UltimaConexion, Saved::Yes);
  v.Bool("Conexiones", "MapearPuerto", c.MapearPuerto, Saved::No);
  v.Bool("Conexiones", "CompartirFases", c.CompartirFases, Saved::No);
  v.Int("Conexiones", "RecibirFases", c.RecibirFases, Saved::No);
  v.Int("Conexiones", "TiempoFases", c.TiempoFases, Saved::No);

  auto& tr = s.Trucos;
  v.Int("Trucos", "MaxOptions", tr.MaxOptions, Saved::No);
  v.Int("Trucos", "MaxOptionsTotal", tr.MaxOptionsTotal, Saved::No);
  v.Bool("Trucos", "Invulnerable", tr.Invulnerable, Saved::No);
  v.Int("Trucos", "NumVidas", tr.NumVidas, Saved::No);

  // The profile reader trims the alphabets' outer blanks; the inner ones are characters.
  v.Text("Fonts", "AlfabetoPeques", s.Fonts.AlfabetoPeques, Saved::No);
  v.Text("Fonts", "AlfabetoGrandes", s.Fonts.AlfabetoGrandes, Saved::No);

  auto& cf = s.Configuracion;
  // Clamped to 0..50.
  v.Int("Configuracion", "Intervalo", cf.Intervalo, Saved::No, 0, 50);
  v.Bool("Configuracion", "LiberarMemoria", cf.LiberarMemoria, Saved::No);
  v.Bool("Configuracion", "Prioridad", cf.Prioridad, Saved::Yes);
  v.Text("Configuracion", "Skin", cf.Skin, Saved::Yes);
  v.Text("Configuracion", "Idioma", cf.Idioma, Saved::Yes, Case::Lower);
  v.Int("Configuracion", "IndiC", cf.IndiC, Saved::No);
}

}  // namespace

// Exactly 32 lower-case hex digits; an upper-case digest does not match.
bool IsPasswordDigest(std::string_view text) {
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string PasswordDigestOf(const std::string& text) {
  // An empty password stays empty, and a text that is already a digest is returned as is, so
  // reading the same file again does not hash it twice.
  if (text.empty() || IsPasswordDigest(text)) return text;
  return platform::Md5Hex(text);
}

Settings ReadSettings(const platform::IniFile& ini, bool wideAvailable) {
  Settings s;
  // Setting the default to wideAvailable before reading makes a missing key follow availability;
  // ANDing afterwards keeps a stored true from turning the mode on when it is not available.
  s.Pantalla.Panoramico = wideAvailable;
  Reader reader{ini};
  VisitSettings(s, reader);
  s.Pantalla.Panoramico = s.Pantalla.Panoramico && wideAvailable;
  // Contrasenya is marked Saved::No, so WriteSettings never writes this digest back.
  s.Perfil.Contrasenya = PasswordDigestOf(s.Perfil.Contrasenya);
  return s;
}

void ReadDisplayOptions(const platform::IniFile& ini, PantallaSettings& pantalla) {
  Reader reader{ini};
  VisitDisplayOptions(pantalla, reader);
}

// The version keys are written on every save, and the result is whatever ini.Save() returns.
bool WriteSettings(platform::IniFile& ini, const Settings& settings) {
  Writer writer{ini};
  VisitSettings(settings, writer);
  ini.WriteFloat("Version", "Version", kVersion);
  ini.WriteString("Version", "SubVersion", kSubVersion);
  return ini.Save();
}

}  // namespace game
