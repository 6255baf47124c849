/*
 * Drives SDL's pointer. Current reads visibility from SDL and the shape from the last Set; Set
 * picks the busy or default pointer, then shows or hides it.
 */
#include "game/frontend/cursor.h"

#include <SDL2/SDL_events.h>

namespace game {

CursorLook SdlCursor::Current() const { return {SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, shape_}; }

void SdlCursor::Set(const CursorLook& look) {
  SDL_Cursor* cursor = SDL_GetDefaultCursor();
  if (look.shape == CursorShape::Busy) {
    // Created on first need and reused after.
    if (!busy_) busy_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    if (busy_) cursor = busy_;  // a video driver without system pointers keeps the arrow
  }
  if (cursor) SDL_SetCursor(cursor);
  shape_ = look.shape;
  SDL_ShowCursor(look.visible ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace game
