// Windows: frames through the GDI framebuffer SDL lends each window, the mode
// switched and guarded by a process of its own, the other monitors covered.
#include "platform/display/Backend.h"

#include "platform/display/sdl/FramebufferPresenter.h"
#include "platform/display/windows/ScreenHold.h"
#include "platform/display/windows/SingleSaver.h"

extern const TBackend kWindowsBackend{
    .videoDriver = "windows",
    .displayVariable = "DISPLAY",
    .lendsFramebuffer = true,
    .guardsScreenMode = true,
    .failedTakeEnds = nullptr,
    .windowFlags = [] { return Uint32{0}; },
    .claimDisplay = ClaimSessionMutex,
    .makePresenter = MakeFramebufferPresenter,
    .holdScreen = HoldWindowsScreen,
};
