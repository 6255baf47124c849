/*
 * Forwards each accessor to the enemies' context, so `game` must be set before any of them is
 * called; the engine, images, frame, automation and out buffer are dereferenced without a check.
 */
#include "game/player/ship_context.h"

#include "game/enemies/enemy_context.h"

namespace game {

platform::SpriteEngine& ShipContext::Engine() const { return *game->engine; }
platform::ImageList& ShipContext::Images() const { return *game->images; }
FrameState& ShipContext::Frame() const { return *game->frame; }
platform::Automation& ShipContext::Automation() const { return *game->automation; }
bool ShipContext::Online() const { return game->Online(); }
bool ShipContext::Hosting() const { return game->Hosting(); }
void ShipContext::PlaySound(std::string_view name) const { game->PlaySound(name); }
std::string& ShipContext::OutBuffer() const { return *game->outBuffer; }

}  // namespace game
