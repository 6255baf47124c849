#pragma once
// The sample stage's pictures: terrain tiles of every map object type, decorations for the
// parallax planes, the background layers and the stage preview, written as BMP files into
// Mapas/Orbita/ (the stage's text files come from data/).
#include <string>
#include <vector>

#include "platform/dxg.h"

namespace art {

constexpr const char* kSampleStage = "Orbita";

// `sheet` receives each picture, cut into its frames, for the contact sheet.
bool WriteStagePictures(const std::string& distDir, std::vector<platform::DxgEntry>& sheet, std::string* error);

}  // namespace art
