// The screen held on Wayland (ScreenHold.h).
#pragma once

#include "platform/ScreenHold.h"

std::unique_ptr<TScreenHold> HoldWaylandScreen(SDL_Window* window);
