/*
 * Backs the real clock with SDL's millisecond counter and sleep.
 */
#include "platform/clock.h"

#include <SDL2/SDL_timer.h>

namespace platform {

uint32_t RealClock::Ticks() const { return SDL_GetTicks(); }
void RealClock::Delay(uint32_t ms) { SDL_Delay(ms); }

}  // namespace platform
