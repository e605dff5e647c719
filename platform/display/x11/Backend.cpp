// X11: frames through the framebuffer SDL lends each window (X shared
// memory), the mode switched and guarded, the other monitors covered, the
// input held.
#include "platform/display/Backend.h"

#include "platform/display/sdl/FramebufferPresenter.h"
#include "platform/display/x11/ScreenHold.h"
#include "platform/display/x11/SingleSaver.h"

extern const TBackend kX11Backend{
    .videoDriver = "x11",
    .displayVariable = "DISPLAY",
    .lendsFramebuffer = true,
    .guardsScreenMode = true,
    .failedTakeEnds = nullptr,
    .windowFlags = [] { return Uint32{0}; },
    .claimDisplay = ClaimX11Display,
    .makePresenter = MakeFramebufferPresenter,
    .holdScreen = HoldX11Screen,
};
