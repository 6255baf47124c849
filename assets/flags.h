#pragma once
// Country flags for the player profile and the language choice: Paises/<code>.gif, with "xx"
// standing for an unknown country.
#include <string>

namespace art {

// Writes <distDir>/Paises/<code>.gif for every code.
bool WriteFlags(const std::string& distDir, std::string* error);

}  // namespace art
