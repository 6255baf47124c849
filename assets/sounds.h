#pragma once
// The 27 sound effects of the game's sound table, synthesised and written as
// Sonidos/<Name>.wav (22050 Hz, 16-bit, mono).
#include <string>

namespace audio {

bool WriteSounds(const std::string& distDir, std::string* error);

}  // namespace audio
