// The screen held on X11 (ScreenHold.h).
#pragma once

#include "platform/display/ScreenHold.h"

std::unique_ptr<TScreenHold> HoldX11Screen(SDL_Window* window, const TScreenMode& wanted,
                                           std::function<void()> rebase);
