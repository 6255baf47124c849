/*
 * Implements the sprites that travel with a player ship, and the fixed-width position text that
 * option trails store. Each part keeps a pointer to its ship and the ship's context. A part's
 * destructor calls its owner back (PartGone, GlowGone) so the owner drops its pointer, and Detach
 * lets the owner clear the back-pointer first. A TOption places itself from a position text
 * relative to the engine's world origin and creates its laser-origin glow when it is built. It
 * also keeps the shots registered with it, and when it goes it leaves them without a source or
 * ends them.
 */
#include "game/player/ship_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/player/jugador.h"
#include "game/player/lit_render.h"
#include "game/player/ship_context.h"
#include "game/player/shots/disparo.h"
#include "game/shell/settings.h"
#include "platform/image_list.h"

namespace game {
namespace {

constexpr double kPartAnimSpeed = 0.006103515625;


// Seven characters: "0000123", or a minus sign and six digits.
std::string Seven(double value) {
  // Truncates toward zero before formatting, so 12.9 becomes 12 and -3.7 becomes -3.
  const long v = static_cast<long>(std::trunc(value));
  char buffer[24];
  // The zero padding keeps every in-range number at seven characters, so X and Y sit at fixed
  // offsets; -12 becomes "-000012".
  if (v >= 0)
    std::snprintf(buffer, sizeof buffer, "%07ld", v);
  else
    std::snprintf(buffer, sizeof buffer, "-%06ld", -v);
  return buffer;
}

double ReadNumber(const std::string& text, size_t from) {
  // A text too short to hold seven characters from `from` reads as 0.
  if (text.size() < from + 7) return 0;
  const std::string part = text.substr(from, 7);
  char* end = nullptr;
  const long v = std::strtol(part.c_str(), &end, 10);
  // All seven characters must belong to the number, so "-000012" reads -12 and "00x0012" reads 0.
  return end && *end == '\0' ? static_cast<double>(v) : 0;
}

}  // namespace

std::string PositionText(double screenX, double screenY) { return Seven(screenX) + Seven(screenY); }

// X comes from characters 0 to 6 and Y from characters 7 to 13.
void ParsePositionText(const std::string& text, double& screenX, double& screenY) {
  screenX = ReadNumber(text, 0);
  screenY = ReadNumber(text, 7);
}

// ---- ShipPart ----

ShipPart::ShipPart(TJugador* ship, platform::Picture* picture)
    : ImageSprite(picture), ship_(ship), context_(ship->Context()) {}

// ship_ is null after Detach, so a ship that was freed first is not called back.
ShipPart::~ShipPart() {
  if (ship_) ship_->PartGone(this);
}

// Only the value 1 turns additive drawing on.
bool ShipPart::CanalAlpha() const { return context_.config->Pantalla.CanalAlpha == 1; }

TLlama::TLlama(TJugador* ship, platform::Picture* picture) : ShipPart(ship, picture) {
  Z = 10;
  AnimLooped = true;
  AnimSpeed = 0.0078125;
}

void TLlama::Render(const platform::DrawContext& context) {
  // The width passed is at least 1, even when the ship has set Width to 0.
  RenderLit(*this, context, CanalAlpha(), std::max(Width, 1));   // stretched to the width its ship gives it
}

TShield::TShield(TJugador* ship, platform::Picture* picture, int kind) : ShipPart(ship, picture), Kind(kind) {
  // The front shield (kind 0) draws above the ship at depth 11 and the force field at depth 8;
  // each kind also gets its own frames per strength step.
  Z = kind == 0 ? 11 : 8;
  AnimCount = kind == 0 ? 6 : 10;
  AnimLooped = true;
  AnimSpeed = 0.00390625;
  Visible = false;
}

void TShield::Render(const platform::DrawContext& context) {
  // Only the force field draws additively; the front shield always draws plainly.
  RenderLit(*this, context, Kind == 1 && CanalAlpha());
}

// ---- the laser-origin glow ----

TDisparoLaserOrigen::TDisparoLaserOrigen(TOption* option, platform::Picture* picture)
    : ImageSprite(picture), option_(option) {
  Z = 12;
  AnimSpeed = 0.0078125;
  AnimLooped = false;
  Visible = false;
}

TDisparoLaserOrigen::~TDisparoLaserOrigen() {
  // Clears the option's LaserOrigin so that the option's destructor does not touch this freed
  // glow.
  if (option_) option_->GlowGone();
}

// A null picture keeps the current one; the glow always restarts at frame 0 and, not looping,
// plays once.
void TDisparoLaserOrigen::Show(platform::Picture* picture) {
  if (picture) SetPicture(picture);
  AnimPos = 0;
  Visible = true;
}

void TDisparoLaserOrigen::Render(const platform::DrawContext& context) {
  // Without additive drawing the glow draws nothing, even while Visible is set.
  if (option_ && option_->CanalAlpha()) RenderLit(*this, context, true);
}

// ---- options ----

TOption::TOption(TJugador* ship, platform::Picture* picture, const std::string& positionText)
    : ShipPart(ship, picture) {
  Z = 8;
  AnimLooped = true;
  AnimSpeed = kPartAnimSpeed;
  // Six copies of the start position give followers a full trail from the first frame.
  Trail.assign(kTrailLength, positionText);
  platform::SpriteEngine& engine = Context().Engine();
  double sx = 0, sy = 0;
  ParsePositionText(positionText, sx, sy);
  // Converts screen to world: with text position (100, 50) and WorldX 20, WorldY 0, the option
  // sits at X 80, Y 50.
  X = sx - engine.WorldX;
  Y = sy - engine.WorldY;
  LaserOrigin = engine.Make<TDisparoLaserOrigen>(this, Context().Images().Find("DisparoLaserOrigen"));
}

TOption::~TOption() {
  if (LaserOrigin) {
    // Detaching first keeps the glow's destructor from calling GlowGone on this option while it is
    // being destroyed.
    LaserOrigin->Detach();
    LaserOrigin->Dead();
  }
  // Shots in flight keep flying with no source; their destructors then skip RemoveShot and the
  // counters.
  for (TDisparo* shot : shots_) shot->SourceGone();
  Trail.clear();
}

void TOption::MoveTo(const std::string& positionText) {
  double sx = 0, sy = 0;
  ParsePositionText(positionText, sx, sy);
  const platform::SpriteEngine& engine = Context().Engine();
  X = sx - engine.WorldX;
  Y = sy - engine.WorldY;
}

void TOption::PlaceGlow(int fromRight) {
  if (!LaserOrigin) return;
  // With X 100, Width 32 and fromRight 8, the glow's left edge is at 124.
  LaserOrigin->X = X + Width - fromRight;
  LaserOrigin->Y = CentreY() - LaserOrigin->Height / 2.0;
}

void TOption::HideGlow() {
  if (LaserOrigin) LaserOrigin->Visible = false;
}

void TOption::RemoveShot(TDisparo* shot) { std::erase(shots_, shot); }

// Each shot is left without a source and then ended; shots_ is cleared afterwards, because ended
// shots no longer remove themselves.
void TOption::EndShots() {
  for (TDisparo* shot : shots_) {
    shot->SourceGone();
    shot->OwnerGone();
  }
  shots_.clear();
}

}  // namespace game
