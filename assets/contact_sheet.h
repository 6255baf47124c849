#pragma once
// Contact sheets: one PNG per image list showing every picture with its name, its frame size
// and its frames separated, so the art can be reviewed at a glance.
#include <string>
#include <vector>

#include "platform/dxg.h"

// Draws every entry (frames laid out side by side on a checkerboard, with the name and the
// frame layout above) and writes the sheet to `pngPath`. False when the file cannot be written.
bool WriteContactSheet(const std::vector<platform::DxgEntry>& entries, const std::string& pngPath);
