// Frames to a Wayland compositor in shared-memory buffers of our own
// (Presenter.cpp says how).
#pragma once

#include <memory>

#include "platform/display/Presenter.h"

// What a window for it is made with, beside its own flags: what keeps SDL
// from making it an OpenGL one (0 where nothing does).
Uint32 PlainSurfaceFlags();
std::unique_ptr<TPresenter> MakeWaylandPresenter(SDL_Window* window, const TPresentation& how);
