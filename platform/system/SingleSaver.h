// One saver a display: on X, the running saver owns an X selection on its
// screen, for as long as its own connection lives; on a Wayland session, it
// holds an advisory lock (flock) on a file of the session's own in
// $XDG_RUNTIME_DIR, named after the compositor's socket; an X saver on a
// Wayland session (through Xwayland) holds both. Either way a crash releases
// them too.
#pragma once

// True when this process now holds the display's claim named `name`, or when
// there is no display to ask (the caller then fails on its own); false when
// another process holds it.
bool ClaimDisplaySelection(const char* name);
