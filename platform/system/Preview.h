// What a preview request does with its host window's handle: reads the
// window's rectangle and takes a drawing context of it, given back at once.
// Nothing is drawn and nothing of it is used again. On Windows the handle is
// the host window's HWND; on X11 a preview request comes with no window of a
// host (XScreenSaver names its windows in XSCREENSAVER_WINDOW), so nothing is
// done there.
#pragma once

void TouchPreviewHost(int handle);
