// Windows lends every window a framebuffer (a GDI one, through SDL).
#include "platform/Presenter.h"

Uint32 PresentedWindowFlags() { return 0; }

std::unique_ptr<TPresenter> MakePresenter(SDL_Window* /*window*/) { return nullptr; }
