// The screen's layout mended once the desktop's mode is back.
#pragma once

#include <SDL.h>

// Once the desktop's mode is back on the monitor that showed the saver in
// `held` (its area in the saver's mode): a monitor switched on meanwhile and
// placed against that monitor's right or bottom edge, as it was then, would
// now overlap it; it moves out by as much as the monitor grew, as a monitor
// placed there under the desktop's mode would lie.
void MakeRoomBeside(SDL_Window* window, const SDL_Rect& held);
