#pragma once
// The game's settings file "Skarnid Online.ini": the in-memory record of every value the game
// uses after start-up, read (and clamped) from the open file and written back at exit.
// Field names are the file's key names; one struct per section.
#include <string>
#include <string_view>

#include "platform/ini.h"

namespace game {

inline constexpr const char* kSettingsFileName = "Skarnid Online.ini";
inline constexpr double kVersion = 0.44;       // written at every exit
inline constexpr const char* kSubVersion = "B";
inline constexpr const char* kDefaultServiceUrl = "http://127.0.0.1:8080/skarnid/online/";   // skarnid-lobby here

struct PantallaSettings {
  bool PantallaCompleta = true;   // saved from the current display mode
  bool VerFrames = false;   // the counters are for testers: F11 shows them
  bool Transparencias = true;
  bool VTransparentes = false;
  bool Corte43 = false;           // read, never written
  bool Panoramico = false;        // default and honoured only when the display offers 720 x 480
  int CanalAlpha = 1;             // 0..1
  // Device options of the old display layer: kept and written back; SetDisplayMode maps
  // AceleracionHardware to the accelerated renderer and doWaitVBlank to vsync.
  bool AceleracionHardware = true;
  bool do3D = true;
  bool doSelectDriver = true;
  bool doAllowReboot = true;
  bool doWaitVBlank = false;
  bool doAllowPalette256 = true;
  bool doRetainedMode = false;
  bool doZBuffer = false;
  // An SDL renderer by name ("software", "opengl", ...), read only: empty lets the display choose.
  std::string Renderizador;
};

struct VolumenSettings {
  bool MusicaOn = true;
  bool SonidosOn = true;
  int Sonido = 25;    // per cent, 0..100
  int Musica = 100;   // per cent, 0..100
};

struct PerfilSettings {
  std::string Nombre;        // account name, kept lower-case
  // The password's MD5 digest (32 lower-case hex digits), never the password itself; written
  // only by the log-in and options windows. A clear password of an older file becomes its digest.
  std::string Contrasenya;
  std::string Pais = "es";
  bool SubirOffline = true;
  bool Teclado = true;
  bool Joystick = true;
  int IDJoystick = 0;
  bool InvertirDireccion = false;
  int Record = 0;
};

// The ship's own keys (virtual key codes) and joystick buttons.
struct ShipKeys {
  int TeclaArriba = 38;
  int TeclaAbajo = 40;
  int TeclaDerecha = 39;
  int TeclaIzquierda = 37;
  int TeclaDisparo = 32;
  int TeclaArma = 77;
  int TeclaVelocidad = 16;
  int TeclaDisparoJoy = 1;
  int TeclaArmaJoy = 2;
  int TeclaVelocidadJoy = 3;
};

// The command bindings: key codes in section Teclas, joystick buttons (0 = none) in Joystick.
struct CommandBindings {
  int Pause, Ayuda, Nombres, VerChat, Chat, VerFrames, Captura, JugadorSiguiente, JugadorAnterior,
      Salir;
};
inline constexpr CommandBindings kDefaultCommandKeys{112, 113, 114, 115, 116, 122, 123, 34, 33, 27};
inline constexpr CommandBindings kDefaultCommandButtons{5, 4, 3, 6, 7, 8, 9, 10, 11, 12};

struct ConexionesSettings {
  int Puerto = 6500;
  int TiempoTramas = 60;
  int TiempoCaida = 30000;
  int TiempoSemiCaida = 10000;
  std::string URL = kDefaultServiceUrl;
  std::string IP;                  // the last address typed to join ("host" or "host:port")
  bool Comprobar = true;           // test after hosting that the game is reachable
  bool NuncaHaConectado = true;    // no guest has ever joined a game hosted here
  int UltimoPuerto = 6500;         // the port on which a guest last joined
  int UltimaConexion = 0;          // the day (since 30 December 1899) a guest last joined; 0 none
  bool MapearPuerto = true;        // ask the router (UPnP IGD, NAT-PMP) to forward the port when hosting
  bool CompartirFases = true;      // host: send the chosen stage to a guest that lacks it
  int RecibirFases = 1;            // guest: a stage the host offers is 0 refused, 1 asked about in the room, 2 taken
  int TiempoFases = 600000;        // guest: ms a stage transfer may take (and 30 s at most without a piece)
};

struct TrucosSettings {
  int MaxOptions = 2;
  int MaxOptionsTotal = 4;
  bool Invulnerable = false;
  int NumVidas = 3;
};

struct FontsSettings {
  // The classic orders, then the Latin-1 letters the shipped font pictures also draw.
  std::string AlfabetoPeques =
      "0123456789 ?!©'_-=.,:;()<>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
      "ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝßàáâãäåçèéêëìíîïñòóôõöøùúûüýÿ¡";
  std::string AlfabetoGrandes = "0123456789?!©®[]ABCDEFGHIJKLMNOPQRSTUVWXYZ      ¿_-=.,:;()<>{}#*"
                                "ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝ¡";
};

struct ConfiguracionSettings {
  int Intervalo = 15;        // FrameInterval, 0..50
  bool LiberarMemoria = true;
  bool Prioridad = false;
  std::string Skin = "Default";
  std::string Idioma = "Español";  // written back lower-cased
  int IndiC = 0;
};

struct Settings {
  PantallaSettings Pantalla;
  VolumenSettings Volumen;
  PerfilSettings Perfil;
  ShipKeys Teclas;
  CommandBindings TeclasComandos = kDefaultCommandKeys;
  CommandBindings Joystick = kDefaultCommandButtons;
  ConexionesSettings Conexiones;
  TrucosSettings Trucos;
  FontsSettings Fonts;
  ConfiguracionSettings Configuracion;
};

// True for 32 lower-case hexadecimal digits, the form in which the game keeps a password.
bool IsPasswordDigest(std::string_view text);
// The digest to keep for a password field: empty stays empty, a digest stays as it is, anything
// else is a clear password and becomes its digest.
std::string PasswordDigestOf(const std::string& text);

// Reads every key of the record from `ini`, clamping ranged values. `wideAvailable` tells
// whether the display offers a wide-screen mode: it is the default of Panoramico, and without
// it Panoramico is off whatever the file says.
Settings ReadSettings(const platform::IniFile& ini, bool wideAvailable);
// Rereads only the device options of section Pantalla (SetDisplayMode takes them from the file).
void ReadDisplayOptions(const platform::IniFile& ini, PantallaSettings& pantalla);
// Writes every saved key, then Version and SubVersion, and flushes the file to disk.
// False when the file could not be written; the run goes on.
bool WriteSettings(platform::IniFile& ini, const Settings& settings);

}  // namespace game
