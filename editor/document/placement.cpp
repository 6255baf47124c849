/*
 * Arithmetic of placing things on the map with the mouse, kept free of windows. MakeEnemyEvents
 * reads the kind and variant from the picture name. It gives each new enemy the next free Id and
 * puts a row of normal enemies in a new group.
 */
#include "editor/document/placement.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>

namespace editor {

int SnapToGrid(double x, int grid, int offset) {
  grid = std::max(1, grid);
  // Rounded first, then divided towards zero: x 27.6, grid 10, offset 5 gives 23, then 20, then
  // 25; x -7, offset 0 gives 0.
  const long long shifted = std::llround(x - offset);
  return static_cast<int>(offset + shifted / grid * grid);
}

Span DragSpan(int anchor, int pointer, int tile) {
  tile = std::max(1, tile);
  Span span;
  // Anchor 100, pointer 35, tile 32: 65 / 32 is 2, so count 3 and start 36.
  span.count = std::abs(pointer - anchor) / tile + 1;
  span.start = pointer < anchor ? anchor - (span.count - 1) * tile : anchor;
  return span;
}

double EdgeScroll(double origin, int pointer, int size, int band, int step, double lowest) {
  if (pointer >= size - band && origin > lowest) return std::max(lowest, origin - step);
  if (pointer < band && origin < 0) return std::min(0.0, origin + step);
  return origin;
}

NewEnemies MakeEnemyEvents(const EnemyPlacement& p, int largestId, int largestGrupo) {
  NewEnemies out;
  // Seven characters of kind, two digits at 5 and 6, then one variant letter.
  if (p.picture.size() != 8) return out;
  const std::string kind = p.picture.substr(0, 7);
  char clase = 'N';
  if (kind.rfind("Boss_", 0) == 0) clase = 'M';
  else if (kind.rfind("Base_", 0) == 0) clase = 'B';
  else if (kind.rfind("Enemy", 0) != 0) return out;
  if (!std::isdigit(static_cast<unsigned char>(kind[5])) || !std::isdigit(static_cast<unsigned char>(kind[6])))
    return out;
  const char variante = p.picture[7];

  stage::TEvento first;
  first.Tipo = 0;
  first.X = p.x;
  first.Y = p.y;
  first.Z = 7;
  first.Numero = (kind[5] - '0') * 10 + (kind[6] - '0');
  first.Variante = std::string(1, variante);
  first.Clase = std::string(1, clase);
  first.Velocidad = p.velocidad;
  first.ProbDisparo = p.disparo;
  first.Capsula = clase == 'N' && (variante == 'B' || variante == 'D') && p.instances == 0;
  first.FinFase = clase == 'M';
  first.Valor = largestId + 1;
  // A click at x 500 gives PosInicial 1.
  first.PosInicial = first.PosFinal = std::max(1, p.x - kCreationLead);
  first.Param1 = p.param1;
  first.Param2 = p.param2;
  first.Grupo = clase == 'N' && p.instances >= 1 ? largestGrupo + 1 : 0;
  out.enemies.push_back(first);

  // instances counts the first enemy: 3 makes two copies, each frameWidth + 8 further right.
  if (clase == 'N')
    for (int j = 1; j < p.instances; ++j) {
      stage::TEvento copy = first;
      copy.X = first.X + j * (p.frameWidth + kRowGap);
      copy.Valor = largestId + 1 + j;
      copy.Capsula = false;
      copy.FinFase = false;
      copy.Orden = first.Numero == 7 ? j : first.Orden;
      out.enemies.push_back(copy);
    }

  if (clase == 'M') {
    stage::TEvento stop;
    stop.Tipo = 9;
    stop.Valor = first.Valor;
    // At least two past the boss's creation: X 2000, frameWidth 200 gives max(1202, 1580) = 1580.
    stop.PosInicial = std::max(1, std::max(first.PosInicial + 2, first.X + p.frameWidth - 620));
    stop.PosFinal = stop.PosInicial;
    stop.Variante.clear();
    stop.Clase.clear();
    stop.Z = 0;
    out.stop = stop;
  }
  return out;
}

}  // namespace editor
