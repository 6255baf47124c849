#pragma once
// The pictures of the default skin and the splash: Graficos/Logo.bmp, the menu timeline's
// pictures and the room's cockpit, chat panel, buttons, LEDs, life icon and radar.
#include <string>
#include <vector>

#include "platform/dxg.h"

namespace art {

// Writes every picture into <distDir>/Graficos as BMP files; `sheet` receives each picture as
// an image-list entry (frames as the skin cuts them) for the contact sheet.
bool WriteSkinPictures(const std::string& distDir, std::vector<platform::DxgEntry>& sheet, std::string* error);

}  // namespace art
