#pragma once
// The game's one palette: every group of pictures takes its colours from here so ships, shots,
// HUD, skin and stage read as one design.
#include <cstdint>

#include "assets/canvas.h"

namespace art::palette {

constexpr uint32_t kOutline = 0x0b0d18;     // dark rim around sprites
constexpr uint32_t kHull = 0xc9d2de;        // light steel of the fighters
constexpr uint32_t kCanopy = 0x39c6f0;
constexpr uint32_t kEnergy = 0x5ff3ff;      // player beams and shields
constexpr uint32_t kEnergyDeep = 0x1a7bff;
constexpr uint32_t kFire = 0xff9a2e;        // flames, explosions, options
constexpr uint32_t kFireDeep = 0xd8321c;
constexpr uint32_t kYellow = 0xffe15a;
constexpr uint32_t kRed = 0xe8383a;
constexpr uint32_t kGreen = 0x4cf06a;
constexpr uint32_t kGold = 0xffc940;
constexpr uint32_t kPanelDark = 0x0f1426;   // HUD and skin panels
constexpr uint32_t kPanel = 0x1f2c4f;
constexpr uint32_t kPanelLight = 0x4a6aa8;
constexpr uint32_t kHighlight = 0x8fe2ff;
constexpr uint32_t kEnemyShot = 0xff4fa0;   // enemy glows: magenta, unlike anything of the player
// Enemy bullets: acid yellow-green in a black ring with a white halo and a red heart, a colour
// and a pattern no player shot, star, lava or wall has, readable on dark and bright ground.
constexpr uint32_t kEnemyBullet = 0xd8ff1e;
constexpr uint32_t kEnemyBulletHeart = 0xff2a00;

// The eight players' colours, Nave1 .. Nave8 (blue, red, green, yellow, purple, orange, cyan, pink).
constexpr uint32_t kPlayers[8] = {0x3f7fe8, 0xe23c3c, 0x3fcf5f, 0xf0e040,
                                  0x9b55e6, 0xf06a1c, 0x33d3d0, 0xe852b0};

inline Rgb C(uint32_t rgb) { return FromHex(rgb); }

}  // namespace art::palette
