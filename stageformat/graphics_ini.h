#pragma once
// Graficos.ini of a stage: one section per image of Graficos\, named by the file name with its
// extension ([roca.bmp]). Both programs cut the image by FramesH x FramesV and key it by
// Transparent; the other four keys are the editor's defaults for new map objects.
#include <string>

#include "platform/ini.h"
#include "stageformat/issues.h"

namespace stage {

struct GraphicSettings {
  int FramesH = 1;  // at least 1
  int FramesV = 1;
  bool Transparent = true;
  int Tipo = 0;
  int AnimSpeed = 200;
  int Alpha = 255;
  int TipoDraw = 0;

  long long Frames() const { return static_cast<long long>(FramesH) * FramesV; }
};

GraphicSettings ReadGraphicSettings(const platform::IniFile& ini, const std::string& image, const IssueScope& scope);
// Rewrites the image's section with all seven keys (the editor's scan does this).
void WriteGraphicSettings(platform::IniFile& ini, const std::string& image, const GraphicSettings& settings);

}  // namespace stage
