// One saver a display: the running saver owns an X selection on its screen,
// for as long as its own connection lives (a crash releases it too).
#pragma once

// True when this process now owns the selection named `name` on the display
// of $DISPLAY, or when there is no display to ask (the caller then fails on
// its own); false when another process owns it.
bool ClaimDisplaySelection(const char* name);
