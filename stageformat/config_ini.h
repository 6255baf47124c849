#pragma once
// Config.ini of a stage: the settings both programs read with the same defaults and the editor
// writes in full on every save.
#include <array>
#include <cstdint>
#include <string>

#include "platform/ini.h"
#include "stageformat/issues.h"

namespace stage {

inline constexpr int kEditorVersion = 12;  // the format the current programs read and write

// One boss laser's replacement picture, [Laser1] ... [Laser3].
struct LaserConfig {
  std::string Grafico;  // file in Lasers\; empty = the picture of enemigos.dxg
  int FramesH = 1;
  int FramesV = 1;
  int AnimSpeed = 200;  // 1/8192 frames per millisecond

  bool operator==(const LaserConfig&) const = default;
};

// One background layer, [Fondo1] ... [Fondo4].
struct BackgroundConfig {
  std::string Grafico;  // image name in Graficos\; empty = no picture
  int FramesH = 1;
  int FramesV = 1;
  int AnimSpeed = 200;
  bool Trasparente = false;
  int Speed = 10;          // scroll factor x 10
  uint16_t Alpha = 255;    // opacity the layer fades up to
  uint16_t TipoDraw = 0;   // 0 normal, 1 additive, 2 subtractive

  bool operator==(const BackgroundConfig&) const = default;
};

struct StageConfig {
  std::string Version = "1";  // the stage's own version text
  int16_t Nivel = 1;          // at least 1
  int16_t PrecisionDisparo = 64;
  int16_t VelocidadDisparo = 8;
  int16_t Tiempo = 300;       // seconds
  std::array<std::string, 5> Musica;  // Musica1 ... Musica5: file names in the Musicas folder
  bool Estrellas = true;
  bool Nuves = true;
  std::array<LaserConfig, 3> Laser;
  std::array<BackgroundConfig, 4> Fondo;
  int VersionEditor = 1;  // the stage's format, as read
  int MaxAncho = 999999;
  int MaxAlto = 999999;

  bool operator==(const StageConfig&) const = default;
};

StageConfig ReadConfigIni(const platform::IniFile& ini, const IssueScope& scope);
// Writes every key; VersionEditor is always written as kEditorVersion. Other lines stay.
void WriteConfigIni(platform::IniFile& ini, const StageConfig& config);

}  // namespace stage
