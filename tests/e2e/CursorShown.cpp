// Says whether the X server's cursor shows anything where the pointer is now:
// prints "shown" or "hidden" (every pixel of its image clear). For the e2e
// suite: a saver hides the cursor while it runs.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fputs("cursor-shown: cannot open the display\n", stderr);
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) {
    std::fputs("cursor-shown: no cursor image\n", stderr);
    return 2;
  }
  bool shown = false;
  for (int i = 0; i < image->width * image->height && !shown; ++i) {
    shown = (image->pixels[i] >> 24) != 0;  // ARGB, one a long
  }
  std::puts(shown ? "shown" : "hidden");
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
