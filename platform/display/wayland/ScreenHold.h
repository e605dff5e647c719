// The screen held on Wayland (ScreenHold.h).
#pragma once

#include "platform/display/ScreenHold.h"

// No mode to switch to: the compositor scales; nothing moves the pointer.
std::unique_ptr<TScreenHold> HoldWaylandScreen(SDL_Window* window, const TScreenMode& wanted,
                                               std::function<void()> rebase);
