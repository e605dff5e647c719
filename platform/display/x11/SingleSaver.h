// One saver a display on X: the running saver owns an X selection (`name`
// and the screen's number) on its screen, for as long as its own connection
// lives; on a Wayland session (through Xwayland) it holds the session's lock
// besides (SessionLock.h), so a native saver sees it too. A crash releases
// both.
#pragma once

// As TBackend::claimDisplay.
bool ClaimX11Display(const char* name);
