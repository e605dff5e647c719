/*
 * Hands out SDL's own tick count as the millisecond clock.
 */
#include "platform/base/Clock.h"

#include <SDL.h>

std::uint32_t SystemMilliseconds() { return SDL_GetTicks(); }
