#pragma once
// Enemy art and the shared enemy defaults: every kind's picture list
// (Enemigos/enemigos.dxg), the kind sections of Enemigos/Enemigos.ini and a contact sheet.
#include <string>

// Writes <distDir>/Enemigos/enemigos.dxg, <distDir>/Enemigos/Enemigos.ini and the contact sheet
// <distDir>/../contact_sheets/enemigos.png (layout in docs/enemies.md). Returns false with
// `error` set when a file cannot be written or a picture breaks the transparent-colour rule.
bool GenerateEnemies(const std::string& distDir, std::string* error);
