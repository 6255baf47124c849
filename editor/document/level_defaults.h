#pragma once
// What a new boss starts with, by the stage's level (Config.ini Nivel 1...6): the speed and shot
// chance of the boss events and the pause between laser volleys of the bosses of the shipped
// stages at that level (Orbita 1, Superficie 2, Caverna 3, Estacion 4, Flota 5, Nucleo 6; their
// mid-bosses where two differ). The shared kind values (500 ms lasers) are far harsher than
// anything shipped. Estacion leaves its lasers at the shared value, and Orbita's guardian is the
// only boss of level 1: those two levels take the pause of their neighbours.
#include <algorithm>
#include <array>

namespace editor {

struct LevelBossDefaults {
  int velocidad;   // boss event Velocidad
  int disparo;     // boss event ProbDisparo
  int laserDelay;  // Laser1Delay, Laser2Delay, Laser3Delay (ms) of the first boss of a kind added
};

inline LevelBossDefaults BossDefaultsForLevel(int nivel) {
  static constexpr std::array<LevelBossDefaults, 6> kLevels{{
      {0, 12, 3000}, {17, 43, 1500}, {18, 46, 2500}, {12, 49, 2500}, {26, 52, 3000}, {22, 55, 4000}}};
  return kLevels[static_cast<size_t>(std::clamp(nivel, 1, 6) - 1)];
}

}  // namespace editor
