/*
 * Converts a stage's Config.ini to and from StageConfig. ReadConfigIni walks [Datos],
 * [Laser1]-[Laser3], [Fondo1]-[Fondo4], [Configuracion] and [Tamanyo], falls back to the struct's
 * defaults, and notes odd values through `scope`. WriteConfigIni puts every field back under the
 * same section and key names. The two functions share only those names and Numbered, which builds
 * names like "Musica3" or "Fondo2" from a base and a one-based index.
 */
#include "stageformat/config_ini.h"

#include <string>

#include "stageformat/ini_values.h"

namespace stage {
namespace {

// Appends the number in decimal. Callers pass i + 1 so names start at 1: Numbered("Laser", 1)
// gives "Laser1".
std::string Numbered(const char* base, int n) { return base + std::to_string(n); }

}  // namespace

StageConfig ReadConfigIni(const platform::IniFile& ini, const IssueScope& scope) {
  StageConfig c;
  // Version is free text and is read without notes; an absent key gives "1".
  c.Version = ini.ReadString("Datos", "Version", "1");
  // The value is narrowed to int16_t before the check, so the check sees what will be stored. For
  // example, 65537 wraps to 1 and passes, while 40000 wraps to -25536 and is noted and replaced by
  // 1.
  int nivel = static_cast<int16_t>(ReadIntNoted(ini, "Datos", "Nivel", 1, scope));
  if (nivel < 1) scope.Note(Outcome::ValueChanged, 0, "[Datos] Nivel is " + std::to_string(nivel) + "; level 1 is used");
  c.Nivel = static_cast<int16_t>(nivel < 1 ? 1 : nivel);
  c.PrecisionDisparo = static_cast<int16_t>(ReadIntNoted(ini, "Datos", "PrecisionDisparo", 64, scope));
  c.VelocidadDisparo = static_cast<int16_t>(ReadIntNoted(ini, "Datos", "VelocidadDisparo", 8, scope));
  c.Tiempo = static_cast<int16_t>(ReadIntNoted(ini, "Datos", "Tiempo", 300, scope));
  // Music names are read plainly: a missing key gives an empty name and nothing is noted.
  for (int i = 0; i < 5; ++i) c.Musica[i] = ini.ReadString("Datos", Numbered("Musica", i + 1), "");
  c.Estrellas = ReadBoolNoted(ini, "Datos", "Estrellas", true, scope);
  c.Nuves = ReadBoolNoted(ini, "Datos", "Nuves", true, scope);
  for (int i = 0; i < 3; ++i) {
    std::string sec = Numbered("Laser", i + 1);
    LaserConfig& l = c.Laser[i];
    l.Grafico = ini.ReadString(sec, "Grafico", "");
    l.FramesH = ReadFramesNoted(ini, sec, "FramesH", scope);
    l.FramesV = ReadFramesNoted(ini, sec, "FramesV", scope);
    l.AnimSpeed = ReadIntNoted(ini, sec, "AnimSpeed", 200, scope);
  }
  for (int i = 0; i < 4; ++i) {
    std::string sec = Numbered("Fondo", i + 1);
    BackgroundConfig& f = c.Fondo[i];
    f.Grafico = ini.ReadString(sec, "Grafico", "");
    f.FramesH = ReadFramesNoted(ini, sec, "FramesH", scope);
    f.FramesV = ReadFramesNoted(ini, sec, "FramesV", scope);
    f.AnimSpeed = ReadIntNoted(ini, sec, "AnimSpeed", 200, scope);
    f.Trasparente = ReadBoolNoted(ini, sec, "Trasparente", false, scope);
    f.Speed = ReadIntNoted(ini, sec, "Speed", 10, scope);
    // Alpha and TipoDraw are narrowed to 16 unsigned bits without a range check, so -1 is stored
    // as 65535.
    f.Alpha = static_cast<uint16_t>(ReadIntNoted(ini, sec, "Alpha", 255, scope));
    f.TipoDraw = static_cast<uint16_t>(ReadIntNoted(ini, sec, "TipoDraw", 0, scope));
  }
  // A Config.ini without this key reads as format 1.
  c.VersionEditor = ReadIntNoted(ini, "Configuracion", "VersionEditor", 1, scope);
  c.MaxAncho = ReadIntNoted(ini, "Tamanyo", "MaxAncho", 999999, scope);
  c.MaxAlto = ReadIntNoted(ini, "Tamanyo", "MaxAlto", 999999, scope);
  return c;
}

void WriteConfigIni(platform::IniFile& ini, const StageConfig& c) {
  ini.WriteString("Datos", "Version", c.Version);
  ini.WriteInteger("Datos", "Nivel", c.Nivel);
  ini.WriteInteger("Datos", "PrecisionDisparo", c.PrecisionDisparo);
  ini.WriteInteger("Datos", "VelocidadDisparo", c.VelocidadDisparo);
  ini.WriteInteger("Datos", "Tiempo", c.Tiempo);
  for (int i = 0; i < 5; ++i) ini.WriteString("Datos", Numbered("Musica", i + 1), c.Musica[i]);
  ini.WriteBool("Datos", "Estrellas", c.Estrellas);
  ini.WriteBool("Datos", "Nuves", c.Nuves);
  for (int i = 0; i < 3; ++i) {
    std::string sec = Numbered("Laser", i + 1);
    const LaserConfig& l = c.Laser[i];
    ini.WriteString(sec, "Grafico", l.Grafico);
    ini.WriteInteger(sec, "FramesH", l.FramesH);
    ini.WriteInteger(sec, "FramesV", l.FramesV);
    ini.WriteInteger(sec, "AnimSpeed", l.AnimSpeed);
  }
  for (int i = 0; i < 4; ++i) {
    std::string sec = Numbered("Fondo", i + 1);
    const BackgroundConfig& f = c.Fondo[i];
    ini.WriteString(sec, "Grafico", f.Grafico);
    ini.WriteInteger(sec, "FramesH", f.FramesH);
    ini.WriteInteger(sec, "FramesV", f.FramesV);
    ini.WriteInteger(sec, "AnimSpeed", f.AnimSpeed);
    ini.WriteBool(sec, "Trasparente", f.Trasparente);
    ini.WriteInteger(sec, "Speed", f.Speed);
    ini.WriteInteger(sec, "Alpha", f.Alpha);
    ini.WriteInteger(sec, "TipoDraw", f.TipoDraw);
  }
  // The format the stage had when read is not written back here; the in-memory c.VersionEditor is
  // not consulted.
  ini.WriteInteger("Configuracion", "VersionEditor", kEditorVersion);
  ini.WriteInteger("Tamanyo", "MaxAncho", c.MaxAncho);
  ini.WriteInteger("Tamanyo", "MaxAlto", c.MaxAlto);
}

}  // namespace stage
