/*
 * SDL's millisecond tick count, a 32-bit value that wraps round to 0.
 */
#include "platform/framework/Clock.h"

#include <SDL.h>

std::uint32_t SystemMilliseconds() { return SDL_GetTicks(); }
