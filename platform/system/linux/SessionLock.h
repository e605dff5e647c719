// One saver a Wayland session: an advisory lock (flock) on a file of the
// session's own in $XDG_RUNTIME_DIR, named after the compositor's socket,
// held for the life of the process; a crash releases it too. A native
// Wayland saver and an X one through Xwayland both take it, so each sees the
// other.
#pragma once

// True when this process now holds the lock, or when there is nowhere to
// keep one; false when another process holds it. `alone`: the lock is the
// only check there is, and a lock that cannot be kept is said on stderr.
bool ClaimSessionLock(bool alone);
