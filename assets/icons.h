#pragma once
// The desktop icons of the game and the editor, written to OUTDIR/Icons as PNG files.
#include <string>

namespace art {

bool WriteIcons(const std::string& outDir, std::string* error);

}  // namespace art
