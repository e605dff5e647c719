// The screen held on Wayland (ScreenHold.h).
#pragma once

#include "platform/display/ScreenHold.h"

std::unique_ptr<TScreenHold> HoldWaylandScreen(SDL_Window* window);
