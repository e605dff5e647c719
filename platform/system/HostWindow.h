// Host-window mode: XScreenSaver (its screens and its settings preview) starts a
// saver with the id of a window to draw into in $XSCREENSAVER_WINDOW. Then the
// saver makes no window of its own, changes no screen mode, leaves the cursor
// alone, and leaves input to the host, which ends it with SIGTERM.
#pragma once

#include <string>

// The window named by $XSCREENSAVER_WINDOW (decimal, or hexadecimal after 0x):
// 0 when the variable is unset or empty; 0 with `error` set when it names no
// window of this display that can be drawn into.
unsigned long HostWindowFromEnvironment(std::string& error);
