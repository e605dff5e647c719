// The screen held on Windows (ScreenHold.h).
#pragma once

#include "platform/ScreenHold.h"

std::unique_ptr<TScreenHold> HoldWindowsScreen(SDL_Window* window, const TScreenMode& wanted);
