// Frames through the framebuffer SDL lends a window (X11 shared memory,
// Windows GDI): see Presenter.h.
#pragma once

#include <memory>

#include "platform/display/Presenter.h"

std::unique_ptr<TPresenter> MakeFramebufferPresenter(SDL_Window* window, const TPresentation& how);
