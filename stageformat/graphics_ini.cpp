/*
 * Reads one image's section of Graficos.ini into GraphicSettings, with each key falling back to
 * the struct's default, and writes all seven keys back. Frame counts go through ReadFramesNoted;
 * the other keys go through ReadIntNoted or ReadBoolNoted, which get the scope for their notes.
 */
#include "stageformat/graphics_ini.h"

#include "stageformat/ini_values.h"

namespace stage {

GraphicSettings ReadGraphicSettings(const platform::IniFile& ini, const std::string& image, const IssueScope& scope) {
  GraphicSettings g;
  // No default is passed for frame counts; ReadFramesNoted supplies its own.
  g.FramesH = ReadFramesNoted(ini, image, "FramesH", scope);
  g.FramesV = ReadFramesNoted(ini, image, "FramesV", scope);
  g.Transparent = ReadBoolNoted(ini, image, "Transparent", true, scope);
  g.Tipo = ReadIntNoted(ini, image, "Tipo", 0, scope);
  g.AnimSpeed = ReadIntNoted(ini, image, "AnimSpeed", 200, scope);
  g.Alpha = ReadIntNoted(ini, image, "Alpha", 255, scope);
  g.TipoDraw = ReadIntNoted(ini, image, "TipoDraw", 0, scope);
  return g;
}

void WriteGraphicSettings(platform::IniFile& ini, const std::string& image, const GraphicSettings& g) {
  ini.WriteInteger(image, "FramesH", g.FramesH);
  ini.WriteInteger(image, "FramesV", g.FramesV);
  ini.WriteBool(image, "Transparent", g.Transparent);
  ini.WriteInteger(image, "Tipo", g.Tipo);
  ini.WriteInteger(image, "AnimSpeed", g.AnimSpeed);
  ini.WriteInteger(image, "Alpha", g.Alpha);
  ini.WriteInteger(image, "TipoDraw", g.TipoDraw);
}

}  // namespace stage
