// Frames to a Wayland compositor in shared-memory buffers of our own
// (Presenter.cpp says how).
#pragma once

#include <memory>

#include "platform/display/Presenter.h"

std::unique_ptr<TPresenter> MakeWaylandPresenter(SDL_Window* window, const TPresentation& how);
