// XRandR's screen resources where the server has the extension, nullptr where
// it has none. Asked first with XQueryExtension, which says nothing: XRandR's
// own calls print Xlib's "extension missing" lines on stderr, outside our
// messages.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

inline XRRScreenResources* CurrentScreenResources(Display* display, Window root) {
  int opcode = 0;
  int eventBase = 0;
  int errorBase = 0;
  if (XQueryExtension(display, "RANDR", &opcode, &eventBase, &errorBase) == 0) return nullptr;
  return XRRGetScreenResourcesCurrent(display, root);
}
