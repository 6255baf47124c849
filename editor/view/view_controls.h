#pragma once
// What the controls of the editor choose and the map view reads: the tab shown, the picture or
// enemy kind to place with its defaults, the grid, the view switches and the selection. The
// controls panel owns the values and sets them; the view only reads them, except the selection,
// the mouse position and the scroll range, which it reports back.
#include <string>

namespace editor {

enum class PanelTab { Stage, Info, Backgrounds, Objects, Enemies, Lasers, Music, Events };

struct ViewControls {
  PanelTab tab = PanelTab::Objects;
  // Map objects: the picture to place and its defaults.
  std::string objectPicture;
  int plano = 0;             // depth choice 0...3
  int defaultTipo = 0;       // Tipo of new objects
  int defaultAnimSpeed = 0;  // AnimSpeed of new objects
  // Enemies: the kind ("Enemy07") and variant to place, and the kind's defaults.
  std::string enemyKind;
  char variant = 'A';
  int instances = 0, velocidad = 32, disparo = 25, animSpeed = 50;
  // Grid step 1...512 and offset 0...step.
  int gridX = 20, gridY = 20, gridXDesp = 0, gridYDesp = 0;
  // View switches.
  bool showBackground = false, showObjects = true, showEnemies = true, scrollWithMouse = false;
  int scrollSpeed = 16, scrollBand = 20;  // VelocidadScroll, MarcoScroll
  // Reported by the view.
  int selectedObject = -1, selectedEnemy = -1, selectedEvent = -1;
  int mapX = 0, mapY = 0;
  int scrollMax = 1;
};

}  // namespace editor
