// The screen held on Windows (ScreenHold.h).
#pragma once

#include "platform/display/ScreenHold.h"

// `rebase`: called when the covers were made anew.
std::unique_ptr<TScreenHold> HoldWindowsScreen(SDL_Window* window, const TScreenMode& wanted,
                                               std::function<void()> rebase);
