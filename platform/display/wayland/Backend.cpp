// Wayland: frames to the compositor in shared-memory buffers of ours on SDL's
// surface; no modes to switch or guard; the other outputs covered. A saver
// that cannot show its frames here ends: a compositor's window shows nothing
// of ours until a frame is presented, and nothing else would be seen.
#include "platform/display/Backend.h"

#include <SDL.h>

#include "platform/display/wayland/Presenter.h"
#include "platform/display/wayland/ScreenHold.h"
#include "platform/display/wayland/WindowFlags.h"
#include "platform/system/linux/SessionLock.h"

extern const TBackend kWaylandBackend{
    .videoDriver = "wayland",
    .displayVariable = "WAYLAND_DISPLAY",
    .lendsFramebuffer = false,
    .guardsScreenMode = false,
    .failedTakeEnds = "cannot show frames on this Wayland display",
    .windowFlags = WaylandWindowFlags,
    // The session's lock is the only check there is.
    .claimDisplay = [](const char*) { return ClaimSessionLock(true); },
    .makePresenter = MakeWaylandPresenter,
    .holdScreen = HoldWaylandScreen,
};
