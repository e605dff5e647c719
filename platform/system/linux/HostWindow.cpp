/*
 * Reads a window id from the environment and checks it with the X server. The text is parsed
 * first; then a short-lived connection asks for the window's attributes while a temporary error
 * handler notes a refusal in Refused. Each failure returns 0 with error filled in, while an unset
 * or empty variable returns 0 and leaves error as it was.
 */
#include "platform/system/HostWindow.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdlib>

namespace {

// A global because Xlib hands an error handler no data of the caller's; cleared before each query.
bool Refused = false;

int NoteRefusal(Display*, XErrorEvent*) {
  Refused = true;
  return 0;
}

// Decimal or 0x hexadecimal, the whole text, within X's 29-bit ids.
unsigned long ParseWindowId(const std::string& text) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return 0;
  // A bare "0x" is too short to count as hexadecimal; read as decimal it stops at the x and is
  // refused.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char* end = nullptr;
  errno = 0;
  const unsigned long long id = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || id == 0 || id > 0x1FFFFFFFull) return 0;
  return static_cast<unsigned long>(id);
}

}  // namespace

unsigned long HostWindowFromEnvironment(std::string& error) {
  const char* named = std::getenv("XSCREENSAVER_WINDOW");
  if (named == nullptr || named[0] == '\0') return 0;
  const unsigned long window = ParseWindowId(named);
  if (window == 0) {
    error = std::string("XSCREENSAVER_WINDOW: '") + named + "' is not a window id";
    return 0;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "XSCREENSAVER_WINDOW: cannot open the display to find the window";
    return 0;
  }
  // A bad id is an X error: caught here, not Xlib's exit.
  Refused = false;
  const XErrorHandler previous = XSetErrorHandler(NoteRefusal);
  XWindowAttributes attributes{};
  const Status found = XGetWindowAttributes(display, window, &attributes);
  // Makes any pending error arrive while NoteRefusal is still installed.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  if (found == 0 || Refused) {
    error = std::string("XSCREENSAVER_WINDOW: there is no window ") + named + " on this display";
    return 0;
  }
  // An InputOnly window exists but takes no drawing.
  if (attributes.c_class != InputOutput || attributes.width <= 0 || attributes.height <= 0) {
    error = std::string("XSCREENSAVER_WINDOW: window ") + named + " cannot be drawn into";
    return 0;
  }
  return window;
}
